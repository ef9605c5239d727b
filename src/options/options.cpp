/*
 * Lets the user edit the view toggles and the print style beside a live sample, and applies and
 * saves them on request. Each control's signal goes through command() to its handler, which
 * compares the new state with baseline_ to switch Button1 and Button3 on or off. The main window
 * and the print style stay as they are until one of these two is clicked; ApplyOptions then puts
 * the values into effect before they are written to their files. Each showing runs LoadPrintStyle
 * before FormActivate, because the baseline is copied from what the former fills in.
 */
#include "options/options.h"

#include "options/PrintChoices.h"
#include "platform/DialogRules.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "platform/TextGrowth.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>

TOptionsDialog::TOptionsDialog(options::ViewControl& view, print::PrintStyle& printStyle,
                               platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), view_(view), printStyle_(printStyle), dialogs_(dialogs)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(427, 177);
    platform::growWithText(*this);
    for (QLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6})
        label->adjustSize();
    // The title style's label ends before its list: where this desktop's font makes it wider
    // than the room it had, it starts further left (never over the size field).
    const int labelRoom = ComboBox3->x() - 3 - Label6->x();
    if (Label6->width() > labelRoom) {
        // With the list at x 300 and a label 60 wide, the label moves to 300 - 3 - 60 = 237; if
        // the size field's right edge is at 240, 244 wins instead.
        const int left =
            std::max(SpinEdit1->geometry().right() + 4, ComboBox3->x() - 3 - Label6->width());
        Label6->move(left, Label6->y());
    }
    // A check box whose caption is wider in this desktop's font than its place grows, as far as
    // the line between the columns, so the caption is never cut.
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3}) {
        const int room = Bevel2->x() - box->x();
        const int wanted = std::min(box->sizeHint().width(), room);
        if (wanted > box->width())
            box->resize(wanted, box->height());
    }

    // No default button and no cancel button: Enter and Escape press nothing.
    platform::applyDialogRules(*this, platform::DialogRule::CentredOnScreen |
                                          platform::DialogRule::EscapeStaysOpen |
                                          platform::DialogRule::NoDefaultButton);

    platform::hints::setHint(CheckBox1,
                             QStringLiteral("Clicking here will toggle the toolbar on or off"));
    platform::hints::setHint(CheckBox2,
                             QStringLiteral("Clicking here will toggle the hints on or off"));
    platform::hints::setHint(CheckBox3,
                             QStringLiteral("Clicking here will toggle the status bar on or off"));
    platform::hints::setHint(
        Button3, QStringLiteral("Click here to apply your changes and close this dialog"));
    platform::hints::setHint(Button1, QStringLiteral("Click here to apply your changes"));
    // The hints of the dialog's controls reach the status bar, never a tooltip.
    platform::hints::setWindowShowsHints(this, false);

    // The design values of the print controls; each showing replaces them.
    ComboBox1->setEditText(QStringLiteral("MS Sans Serif"));
    ComboBox2->setCurrentIndex(ComboBox2->findText(QStringLiteral("Black")));
    ComboBox3->setCurrentIndex(ComboBox3->findText(QStringLiteral("Normal")));
    sample_ = {QStringLiteral("MS Sans Serif"), QColor(0, 0, 0), print::TitleStyle::Normal};
    showSample();

    connectHandlers();
    FormCreate();
}

void TOptionsDialog::connectHandlers()
{
    // Makes a slot without arguments from a member handler, so signals with different arguments
    // can share it and each handler runs inside command().
    const auto on = [this](void (TOptionsDialog::*handler)()) {
        return [this, handler] { command([this, handler] { (this->*handler)(); }); };
    };
    connect(CheckBox1, &QCheckBox::toggled, this, on(&TOptionsDialog::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::toggled, this, on(&TOptionsDialog::CheckBox2Click));
    connect(CheckBox3, &QCheckBox::toggled, this, on(&TOptionsDialog::CheckBox3Click));
    connect(SpinEdit1, &QSpinBox::valueChanged, this, on(&TOptionsDialog::SpinEdit1Change));
    connect(Button1, &QPushButton::clicked, this, on(&TOptionsDialog::Button1Click));
    connect(Button2, &QPushButton::clicked, this, on(&TOptionsDialog::Button2Click));
    connect(Button3, &QPushButton::clicked, this, on(&TOptionsDialog::Button3Click));

    // A list changes when the user picks one of its entries or types into its edit field.
    const auto list = [this, &on](QComboBox* box, const QLabel* label, bool& picked,
                                  void (TOptionsDialog::*handler)()) {
        // The list's edit field takes the keys: a screen reader names it by the list's label.
        box->lineEdit()->setAccessibleName(label->text());
        bool* flag = &picked;
        const auto run = on(handler);
        // The flag is set before the handler runs, because the handler reads it through
        // selectedText. The signals activated and textEdited come only from the user's actions, so
        // filling the lists in code runs no handler.
        connect(box, &QComboBox::activated, this, [flag, run] {
            *flag = true;
            run();
        });
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [flag, run] {
            *flag = false;
            run();
        });
    };
    list(ComboBox1, Label3, fontPicked_, &TOptionsDialog::ComboBox1Change);
    list(ComboBox2, Label4, colourPicked_, &TOptionsDialog::ComboBox2Change);
    list(ComboBox3, Label6, stylePicked_, &TOptionsDialog::ComboBox3Change);
}

void TOptionsDialog::command(const std::function<void()>& handler)
{
    // The count of boxes before and after tells whether the handler showed one: going from 4 to 5
    // activates the dialog again. After accept() or reject() the dialog is hidden, and the
    // visibility test leaves it alone.
    const int boxes = dialogs_.boxesShown();
    platform::runCommand(dialogs_, handler);
    if (dialogs_.boxesShown() != boxes && isVisible())
        FormActivate();
}

void TOptionsDialog::FormCreate()
{
    platform::help::setContext(this, platform::help::Context::Options, platform::helpFile());
}

void TOptionsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // loading again then would throw away choices not yet applied.
    if (event->spontaneous())
        return;
    command([this] {
        LoadPrintStyle();
        FormActivate();
    });
}

void TOptionsDialog::LoadPrintStyle()
{
    ComboBox1->setEditText(printStyle_.PrintFontName);
    ComboBox2->setCurrentIndex(
        ComboBox2->findText(options::nameOfColour(printStyle_.PrintFontColor)));
    // A colour outside the named ones leaves the field blank, but sample_ still holds the real
    // colour, so applying without a new pick keeps it.
    if (ComboBox2->currentIndex() < 0)
        ComboBox2->setEditText(QString());
    {
        // Unlike the lists' signals, valueChanged also fires when code sets the value; unblocked,
        // it would run SpinEdit1Change against the old baseline and the old sample.
        const QSignalBlocker quiet(SpinEdit1);
        SpinEdit1->setValue(printStyle_.PrintFontSize);
    }
    ComboBox3->setCurrentIndex(
        ComboBox3->findText(options::nameOfTitleStyle(printStyle_.PrintFontStyle)));
    fontPicked_ = colourPicked_ = stylePicked_ = false;
    // Taken from the settings themselves and not from the lists' texts, which may have no entry
    // for the font or the colour.
    sample_ = {printStyle_.PrintFontName, printStyle_.PrintFontColor, printStyle_.PrintFontStyle};
    showSample();
}

void TOptionsDialog::FormActivate()
{
    QStringList families = QFontDatabase::families();
    families.removeIf([](const QString& family) { return QFontDatabase::isPrivateFamily(family); });
    families = options::fontListEntries(families);
    // Clearing the list also clears its edit field, and adding entries to an empty list selects
    // the first one. So the text is saved here, the selection dropped after the refill, and the
    // text put back.
    const QString shown = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->addItems(families);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(shown);
    fontPicked_ = false;

    // Comes after the refill and takes the present state as the reference; nothing differs from it
    // yet, so both apply buttons start disabled.
    TakeBaseline();
    Button1->setEnabled(false);
    Button3->setEnabled(false);
}

void TOptionsDialog::TakeBaseline()
{
    {
        // The boxes are set to the main window's state, which may have changed through its pop-up
        // menu. Without the blockers, toggled would run the handlers while baseline_ still holds
        // the old values.
        const QSignalBlocker quiet1(CheckBox1);
        const QSignalBlocker quiet2(CheckBox2);
        const QSignalBlocker quiet3(CheckBox3);
        CheckBox1->setChecked(view_.toolbarShown());
        CheckBox2->setChecked(platform::hints::enabled());
        CheckBox3->setChecked(view_.statusBarShown());
    }
    baseline_.toolbar = CheckBox1->isChecked();
    baseline_.hints = CheckBox2->isChecked();
    baseline_.statusBar = CheckBox3->isChecked();
    baseline_.size = SpinEdit1->value();
    // Colour, font and style come from the sample, the record of what was picked, since a list's
    // field may hold half-typed text.
    baseline_.colour = sample_.colour;
    baseline_.fontName = sample_.fontName;
    baseline_.style = sample_.style;
}

void TOptionsDialog::MarkChanged()
{
    Button1->setEnabled(true);
    Button3->setEnabled(true);
}

void TOptionsDialog::CheckUnchanged()
{
    // All seven values must match, as one control returning to its old value says nothing of the
    // others: with the toolbar box toggled and the size gone from 12 to 14 and back, the buttons
    // stay enabled.
    const bool same = CheckBox1->isChecked() == baseline_.toolbar &&
                      CheckBox2->isChecked() == baseline_.hints &&
                      CheckBox3->isChecked() == baseline_.statusBar &&
                      SpinEdit1->value() == baseline_.size && sample_.colour == baseline_.colour &&
                      sample_.fontName == baseline_.fontName && sample_.style == baseline_.style;
    if (same) {
        Button1->setEnabled(false);
        Button3->setEnabled(false);
    }
}

void TOptionsDialog::checkBox(bool now, bool baseline)
{
    // One difference is enough to enable the buttons; the full comparison is needed only when this
    // box is back at its baseline.
    if (now != baseline)
        MarkChanged();
    else
        CheckUnchanged();
}

void TOptionsDialog::CheckBox1Click()
{
    checkBox(CheckBox1->isChecked(), baseline_.toolbar);
}

void TOptionsDialog::CheckBox2Click()
{
    checkBox(CheckBox2->isChecked(), baseline_.hints);
}

void TOptionsDialog::CheckBox3Click()
{
    checkBox(CheckBox3->isChecked(), baseline_.statusBar);
}

void TOptionsDialog::SpinEdit1Change()
{
    if (SpinEdit1->value() != baseline_.size)
        MarkChanged();
    else
        CheckUnchanged();
    // The sample's size is read from SpinEdit1 and is not kept in sample_, so the label must be
    // redrawn on each change.
    showSample();
}

QString TOptionsDialog::selectedText(const QComboBox* list, bool picked)
{
    // Typing leaves the list's current index on the entry chosen before, so the index alone would
    // report an old entry; the flag tells the two cases apart.
    if (!picked || list->currentIndex() < 0)
        return {};
    return list->itemText(list->currentIndex());
}

void TOptionsDialog::ComboBox1Change()
{
    const QString name = selectedText(ComboBox1, fontPicked_);
    if (!name.isEmpty()) {
        sample_.fontName = name;
        showSample();
    }
    // Compares the picked name and not the sample: with baseline "Arial", typing "Ari" gives an
    // empty name and enables the buttons, while the sample stays at the last picked font.
    if (name != baseline_.fontName)
        MarkChanged();
    else
        CheckUnchanged();
}

void TOptionsDialog::ComboBox2Change()
{
    const auto colour = options::colourOfName(selectedText(ComboBox2, colourPicked_));
    // Typed text counts as no colour, even when it spells a listed name, and leaves both the
    // sample and the buttons as they were.
    if (!colour)
        return;
    sample_.colour = *colour;
    showSample();
    if (sample_.colour != baseline_.colour)
        MarkChanged();
    else
        CheckUnchanged();
}

void TOptionsDialog::ComboBox3Change()
{
    if (const auto style = options::titleStyleOfName(selectedText(ComboBox3, stylePicked_))) {
        sample_.style = *style;
        showSample();
    }
    // Runs after typing too, but then compares the unchanged sample, so typed text by itself makes
    // no difference to the style.
    if (sample_.style != baseline_.style)
        MarkChanged();
    else
        CheckUnchanged();
}

void TOptionsDialog::showSample()
{
    QFont font(sample_.fontName);
    font.setPointSize(SpinEdit1->value());
    // At most one of the three attributes is on; Normal turns all of them off.
    font.setBold(sample_.style == print::TitleStyle::Bold);
    font.setItalic(sample_.style == print::TitleStyle::Italic);
    font.setUnderline(sample_.style == print::TitleStyle::Underline);
    Label7->setFont(font);
    QPalette palette = Label7->palette();
    palette.setColor(QPalette::WindowText, sample_.colour);
    Label7->setPalette(palette);
    // The label's size does not follow its font by itself, so a larger font would be cut without
    // this.
    Label7->adjustSize();
}

void TOptionsDialog::ApplyOptions()
{
    view_.applyToolbar(CheckBox1->isChecked());
    view_.applyHints(CheckBox2->isChecked());
    view_.applyStatusBar(CheckBox3->isChecked());
    // printStyle_ is a reference to the settings in effect, so these assignments change them at
    // once, and WritePrintStyle relies on them having been made.
    printStyle_.PrintFontSize = SpinEdit1->value();
    printStyle_.PrintFontColor = sample_.colour;
    printStyle_.PrintFontName = sample_.fontName;
    printStyle_.PrintFontStyle = sample_.style;
}

void TOptionsDialog::WriteViewSettings()
{
    view_.writeViewSettingsFile({.toolbar = CheckBox1->isChecked(),
                                 .hints = CheckBox2->isChecked(),
                                 .statusBar = CheckBox3->isChecked()});
}

void TOptionsDialog::WritePrintStyle()
{
    view_.writePrintStyleFile(printStyle_);
}

void TOptionsDialog::Button1Click()
{
    // The order matters: the print style file is written from printStyle_, which ApplyOptions
    // fills. An IoError from either writer skips the steps after it, though the options are
    // already in effect.
    ApplyOptions();
    WriteViewSettings();
    WritePrintStyle();
    // The applied values become the new reference, so later changes are judged against them.
    TakeBaseline();
}

void TOptionsDialog::Button2Click()
{
    // Nothing needs undoing: the edits live only in the controls and sample_, and the next showing
    // loads both afresh.
    reject();
}

void TOptionsDialog::Button3Click()
{
    ApplyOptions();
    WriteViewSettings();
    WritePrintStyle();
    // Reached only when both writers return; an IoError leaves the dialog open.
    accept();
}
