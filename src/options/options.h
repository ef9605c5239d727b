#pragma once
// The options dialog: the three view toggles and the print style settings in one place. Created
// once with the main window and shown modally by the Options command (exec()); its controls
// keep their state between openings, but every opening loads the print controls and the sample
// from the print style settings in effect.

#include "options/ViewControl.h"
#include "print/PrintStyle.h"
#include "ui_options.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <functional>

namespace platform {
class Dialogs;
}

class TOptionsDialog : public QDialog, private Ui::TOptionsDialog
{
    Q_OBJECT
public:
    // `dialogs` must be the one the main window's writer shows its boxes through: a box of the
    // program closing over the dialog activates it again.
    TOptionsDialog(options::ViewControl& view, print::PrintStyle& printStyle,
                   platform::Dialogs& dialogs, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The values recorded at activation, against which every change is judged.
    struct Baseline
    {
        bool toolbar = true;
        bool hints = true;
        bool statusBar = true;
        int size = 12;
        QColor colour;
        QString fontName;
        print::TitleStyle style = print::TitleStyle::Normal;
    };

    // The sample's font as chosen: the record of the print choice. The name is kept as it was
    // picked, never as the family the font system substitutes for it. Its size is SpinEdit1's.
    struct Sample
    {
        QString fontName;
        QColor colour;
        print::TitleStyle style = print::TitleStyle::Normal;
    };

    void FormCreate();
    void FormActivate();
    void LoadPrintStyle();

    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void SpinEdit1Change();
    void ComboBox3Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();

    void TakeBaseline();
    void MarkChanged();
    void CheckUnchanged();
    void ApplyOptions();
    void WriteViewSettings();
    // Keeps the print style in effect for the next run.
    void WritePrintStyle();

    void connectHandlers();
    // Runs one handler inside the command boundary; a box of the program that was shown over
    // the dialog meanwhile activates the dialog once it has closed.
    void command(const std::function<void()>& handler);
    void checkBox(bool now, bool baseline);
    void showSample();
    // The text of the list's selected entry; empty when none is selected, as after typing.
    static QString selectedText(const QComboBox* list, bool picked);

    options::ViewControl& view_;
    print::PrintStyle& printStyle_;
    platform::Dialogs& dialogs_;
    Baseline baseline_;
    Sample sample_;
    // Whether the shown text of each list is an entry the user picked (not typed).
    bool fontPicked_ = false;
    bool colourPicked_ = false;
    bool stylePicked_ = false;
};
