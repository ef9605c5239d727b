#pragma once
// What the options dialog's tests share: the dialog over a fake main window, a fresh program
// directory and the scripted boxes for each test, its controls by name, and picking a list's
// entry as a user does.

#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "options/ViewControl.h"
#include "options/options.h"
#include "print/PrintStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QSpinBox>
#include <array>
#include <functional>
#include <memory>

// The main window as the dialog sees it: three toggles and writers that record each call.
class FakeView : public options::ViewControl
{
public:
    bool toolbar = true;
    bool statusBar = true;
    QList<std::array<bool, 3>> writes;
    // Runs inside the writer: shows its box, or fails.
    std::function<void()> duringWrite;

    bool toolbarShown() const override { return toolbar; }
    bool statusBarShown() const override { return statusBar; }
    void applyToolbar(bool shown) override { toolbar = shown; }
    void applyHints(bool on) override;
    void applyStatusBar(bool shown) override { statusBar = shown; }
    void writeViewSettingsFile(const platform::ViewToggles& t) override;
    // The print styles written, one for each call.
    QList<print::PrintStyle> styleWrites;
    void writePrintStyleFile(const print::PrintStyle& s) override { styleWrites.append(s); }
};

class OptionsFixture : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<TestProgramDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<FakeView> view;
    std::unique_ptr<print::PrintStyle> style;
    std::unique_ptr<TOptionsDialog> dialog;

    template <typename T> T* w(const char* name)
    {
        T* found = dialog->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    QCheckBox* box(int n) { return w<QCheckBox>(QByteArray("CheckBox" + QByteArray::number(n))); }
    QComboBox* fonts() { return w<QComboBox>("ComboBox1"); }
    QComboBox* colours() { return w<QComboBox>("ComboBox2"); }
    QComboBox* styles() { return w<QComboBox>("ComboBox3"); }
    QSpinBox* size() { return w<QSpinBox>("SpinEdit1"); }
    QLabel* sample() { return w<QLabel>("Label7"); }
    QPushButton* ok() { return w<QPushButton>("Button3"); }
    QPushButton* cancel() { return w<QPushButton>("Button2"); }
    QPushButton* apply() { return w<QPushButton>("Button1"); }
    // "11" when OK and Apply are both enabled, "00" when neither is.
    QString buttons();
    QColor sampleColour() { return sample()->palette().color(QPalette::WindowText); }

    void open();
    // Picks an entry of a list the way a user does: opens it and clicks the entry.
    void pick(QComboBox* list, const QString& text);
    // Two fonts that the list offers; the first becomes the print font.
    bool twoFonts(QString& first, QString& second);

private slots:
    void initTestCase();
    void init();
    void cleanup();
};
