/*
 * Drives the options dialog through its own controls, with clicks and key presses, and checks what
 * reaches the sample label, the print style and the main window behind it. init() builds a new
 * dialog over a fake window, a print style and scripted message boxes. A test may still change
 * these before open(), because the dialog loads its controls when it is shown. The test then acts,
 * reads the state of OK and Apply through buttons(), and compares the print style and the writes
 * the fake recorded. cleanup() fails a test that left a scripted answer unused or met an
 * unexpected box.
 */
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "options/options.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolTip>
#include <QtTest>
#include <array>
#include <memory>

namespace {

// The offscreen platform cannot raise a list's pop-up or grab the keyboard for it, and says so
// each time; the pop-up works all the same.
QtMessageHandler testLibHandler = nullptr;

// Drops only warnings that begin with this text and passes everything else to the handler that was
// in place before, so other warnings still reach the test log. testLibHandler has to be set by
// then, which initTestCase() does as it installs this function.
void quietPopupWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    testLibHandler(type, context, text);
}

const QString kCannotWrite =
    QStringLiteral("File could not be written to!  Please make sure you have enough drive space.");

// The main window as the dialog sees it: three toggles and a writer that records each call.
class FakeView : public options::ViewControl
{
public:
    bool toolbar = true;
    bool statusBar = true;
    // Each entry holds toolbar, hints and status bar, in that order: {false, true, true} means
    // that only the toolbar was off when the dialog wrote.
    QList<std::array<bool, 3>> writes;
    // Runs inside the writer: shows its box, or fails.
    std::function<void()> duringWrite;

    bool toolbarShown() const override { return toolbar; }
    bool statusBarShown() const override { return statusBar; }
    void applyToolbar(bool shown) override { toolbar = shown; }
    // The hints have no field here: the switch belongs to the whole application and outlives this
    // object, so init() and cleanup() both turn it on again.
    void applyHints(bool on) override { platform::hints::setEnabled(on); }
    void applyStatusBar(bool shown) override { statusBar = shown; }
    void writeViewSettingsFile(const platform::ViewToggles& t) override
    {
        // Recorded before the hook runs, so a write that throws still counts.
        writes.append({t.toolbar, t.hints, t.statusBar});
        if (duringWrite)
            duringWrite();
    }
};

// Ends the whole test program when the dialog has no child of this type and name, so callers use
// the result without a null check. findChild() searches all levels, which is how Label7 is found
// inside Panel1.
template <typename T> T* child(QWidget& dialog, const char* name)
{
    T* w = dialog.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

} // namespace

// QTest runs the private slots as tests in the order they are declared, except for initTestCase(),
// init() and cleanup(), which it calls around them, and the slots ending in _data, which supply
// rows to the test of the same name. The helpers above the slots are not run by themselves.
class TestOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<FakeView> view;
    std::unique_ptr<print::PrintStyle> style;
    // Keeps using view, style and dialogs after it is built, so they must outlive it. Being
    // declared last, it is also the first to be destroyed with the test object.
    std::unique_ptr<TOptionsDialog> dialog;

    template <typename T> T* w(const char* name) { return child<T>(*dialog, name); }
    // 1 is the toolbar, 2 the hints, 3 the status line. The temporary QByteArray lives until w()
    // has returned, so the pointer passed to it stays valid.
    QCheckBox* box(int n) { return w<QCheckBox>(QByteArray("CheckBox" + QByteArray::number(n))); }
    QComboBox* fonts() { return w<QComboBox>("ComboBox1"); }
    QComboBox* colours() { return w<QComboBox>("ComboBox2"); }
    QComboBox* styles() { return w<QComboBox>("ComboBox3"); }
    QSpinBox* size() { return w<QSpinBox>("SpinEdit1"); }
    QLabel* sample() { return w<QLabel>("Label7"); }
    QPushButton* ok() { return w<QPushButton>("Button3"); }
    QPushButton* cancel() { return w<QPushButton>("Button2"); }
    QPushButton* apply() { return w<QPushButton>("Button1"); }
    // OK comes first, Apply second, so a state where the two disagree would read "10" or "01" and
    // fail a comparison with either "11" or "00".
    QString buttons()
    {
        return QStringLiteral("%1%2").arg(int(ok()->isEnabled())).arg(int(apply()->isEnabled()));
    }
    QColor sampleColour() { return sample()->palette().color(QPalette::WindowText); }

    // Waits until the window is really on screen before a test sends it events. A failed check
    // returns from this helper only, and the calling test would go on. Calling it again after the
    // dialog has closed shows the same object once more, which the reopening tests use.
    void open()
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Picks an entry of a list the way a user does: opens it and clicks the entry.
    void pick(QComboBox* list, const QString& text)
    {
        // findText() matches the whole text and its case by default: "red" would not find "Red".
        const int index = list->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        list->showPopup();
        QAbstractItemView* view = list->view();
        QTRY_VERIFY(view->isVisible());
        const QModelIndex item = view->model()->index(index, list->modelColumn());
        // visualRect() is given in the viewport's coordinates, and for an entry further down a
        // long list it lies outside the visible part. Without the scroll, the click would miss.
        view->scrollTo(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
        // The click has to close the pop-up; the text is compared only after that, when the choice
        // has been made.
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(list->currentText(), text);
    }

    // Two fonts that the list offers; the first becomes the print font.
    bool twoFonts(QString& first, QString& second)
    {
        // With fewer than two families this returns false and leaves both arguments as they were;
        // the callers then skip their test.
        const QStringList f = QFontDatabase::families();
        if (f.size() < 2)
            return false;
        first = f.at(0);
        second = f.at(1);
        return true;
    }

private slots:
    // Runs once, before the first test. The handler that qInstallMessageHandler() returns is the
    // one quietPopupWarnings() passes messages on to.
    void initTestCase()
    {
        platform::hints::install(*qApp);
        testLibHandler = qInstallMessageHandler(quietPopupWarnings);
    }

    // Runs before each test and before each data row, so rows do not see each other's changes. The
    // dialog comes last because it is built from the three objects above it; the hints start on,
    // and a test that wants them off turns them off before open().
    void init()
    {
        dir = std::make_unique<TestProgramDir>();
        dialogs = std::make_unique<ScriptedDialogs>();
        view = std::make_unique<FakeView>();
        style = std::make_unique<print::PrintStyle>();
        platform::hints::setEnabled(true);
        dialog = std::make_unique<TOptionsDialog>(*view, *style, *dialogs);
    }

    // The dialog is released before the checks because a failed QCOMPARE returns at once. The
    // hints and the directory would then be left as they are, and the next init() sets both again.
    // pending() must be 0: an answer that was scripted but not used means that an expected box did
    // not appear.
    void cleanup()
    {
        dialog.reset();
        QCOMPARE(dialogs->unexpected.join(" / "), QString());
        QCOMPARE(dialogs->pending(), 0);
        platform::hints::setEnabled(true);
        dir.reset();
    }

    void form()
    {
        open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Options for Marjolet"));
        QCOMPARE(dialog->size(), QSize(427, 177));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(platform::help::contextOf(dialog.get()), 1005);
        QCOMPARE(platform::help::fileOf(dialog.get()), platform::programDir() + "/mjl.hlp");
        QVERIFY(dialog->isModal());
        // autoDefault has to be off as well, since QDialog can make such a button its default.
        // With both off on all three buttons, Return in a field presses none of them.
        QVERIFY(!ok()->isDefault() && !ok()->autoDefault());
        QVERIFY(!cancel()->isDefault() && !cancel()->autoDefault());
        QVERIFY(!apply()->isDefault() && !apply()->autoDefault());
        // The typing tests depend on this: lineEdit() is null for a list that is not editable.
        QCOMPARE(colours()->isEditable() && fonts()->isEditable() && styles()->isEditable(), true);
        QCOMPARE(size()->minimum(), 8);
        QCOMPARE(size()->maximum(), 36);
        QCOMPARE(size()->singleStep(), 1);
        QCOMPARE(w<QLabel>("Label1")->font().bold(), true);
        QCOMPARE(w<QLabel>("Label2")->font().bold(), true);
        QCOMPARE(sample()->parentWidget(), w<QWidget>("Panel1"));
        QCOMPARE(sample()->pos(), QPoint(0, 0));
        // The sample takes the size its text needs, not a fixed one, so controls_data() gives it
        // an empty size.
        QCOMPARE(sample()->size(), sample()->sizeHint());

        QStringList colourItems;
        for (int i = 0; i < colours()->count(); ++i)
            colourItems << colours()->itemText(i);
        // Lists are compared entry by entry, so this fixes the alphabetical order as well as the
        // names. eachColour_data() has a row for each of them but Black, the colour the dialog
        // starts with.
        QCOMPARE(colourItems,
                 QStringList({"Aqua", "Black", "Blue", "Fuchsia", "Gray", "Green", "Lime", "Maroon",
                              "Navy", "Olive", "Purple", "Red", "Silver", "Teal"}));
        QStringList styleItems;
        for (int i = 0; i < styles()->count(); ++i)
            styleItems << styles()->itemText(i);
        QCOMPARE(styleItems, QStringList({"Bold", "Italic", "Normal", "Underline"}));
    }

    // One row for each control. Positions are relative to the control's parent, so Label7 is at
    // (0, 0) inside Panel1. The hint column is expected as both tool tip and status tip, and is
    // empty where the control has none.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // an empty size: the label sizes itself
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Label1") << "Label1" << QRect(8, 8, 0, 0) << "Main:"
                                << "";
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(24, 24, 89, 17) << "Show toolbar"
                                   << "Clicking here will toggle the toolbar on or off";
        QTest::newRow("CheckBox2") << "CheckBox2" << QRect(24, 48, 89, 17) << "Show hints"
                                   << "Clicking here will toggle the hints on or off";
        QTest::newRow("CheckBox3") << "CheckBox3" << QRect(24, 72, 97, 17) << "Show status line"
                                   << "Clicking here will toggle the status bar on or off";
        QTest::newRow("Bevel2") << "Bevel2" << QRect(136, 8, 9, 121) << ""
                                << "";
        QTest::newRow("Label2") << "Label2" << QRect(144, 8, 0, 0) << "Printing:"
                                << "";
        QTest::newRow("Label3") << "Label3" << QRect(152, 32, 0, 0) << "Font:"
                                << "";
        QTest::newRow("ComboBox1") << "ComboBox1" << QRect(184, 24, 233, 21) << ""
                                   << "";
        QTest::newRow("Label4") << "Label4" << QRect(152, 56, 0, 0) << "Color:"
                                << "";
        QTest::newRow("ComboBox2") << "ComboBox2" << QRect(184, 48, 233, 21) << ""
                                   << "";
        QTest::newRow("Label5") << "Label5" << QRect(152, 80, 0, 0) << "Size:"
                                << "";
        QTest::newRow("SpinEdit1") << "SpinEdit1" << QRect(184, 72, 41, 22) << ""
                                   << "";
        QTest::newRow("Label6") << "Label6" << QRect(232, 80, 0, 0) << "Title Style:"
                                << "";
        QTest::newRow("ComboBox3") << "ComboBox3" << QRect(288, 72, 129, 21) << ""
                                   << "";
        QTest::newRow("Panel1") << "Panel1" << QRect(152, 96, 265, 33) << ""
                                << "";
        QTest::newRow("Label7") << "Label7" << QRect(0, 0, 0, 0) << "Sample of font"
                                << "";
        QTest::newRow("Bevel1") << "Bevel1" << QRect(8, 128, 409, 9) << ""
                                << "";
        QTest::newRow("Button3") << "Button3" << QRect(8, 144, 75, 25) << "OK"
                                 << "Click here to apply your changes and close this dialog";
        QTest::newRow("Button2") << "Button2" << QRect(96, 144, 75, 25) << "Cancel"
                                 << "";
        QTest::newRow("Button1") << "Button1" << QRect(184, 144, 75, 25) << "Apply"
                                 << "Click here to apply your changes";
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        open();
        QWidget* c = dialog->findChild<QWidget*>(name);
        QVERIFY(c);
        // Label6 is the one control whose x may differ from its row, so it is checked by itself
        // below.
        if (name != QLatin1String("Label6"))
            QCOMPARE(c->pos(), geometry.topLeft());
        if (name == QLatin1String("Label6")) {
            // Where the font allows, at its place; else moved left so it ends before its list.
            QCOMPARE(c->y(), geometry.y());
            // The title style list begins at x = 288, and the size field takes 184 + 41, up to
            // 225. The label normally starts at 232; a wider font may push it left, but no further
            // than 228, just clear of the size field.
            QVERIFY(c->x() <= geometry.x());
            // (or, in a font too wide even for that, as far left as the size field allows)
            QVERIFY(c->x() == geometry.x() || c->geometry().right() < 288 || c->x() == 228);
        } else if (name.startsWith(QLatin1String("CheckBox"))) {
            // At least its place; wider where the font needs it, up to the column line.
            QCOMPARE(c->height(), geometry.height());
            QVERIFY(c->width() >= geometry.width());
            QVERIFY(c->x() + c->width() <= 136);
            // The column line is at 136 and the boxes start at 24, which leaves 136 - 24 = 112
            // pixels. A box that needs 100 must get at least 100; one that needs 130 gets the
            // whole 112.
            QVERIFY(c->width() >= std::min(c->sizeHint().width(), 136 - c->x()));
        } else if (!geometry.size().isEmpty()) {
            QCOMPARE(c->size(), geometry.size());
        }
        // Check boxes are QAbstractButtons too, so their captions are compared here. Lists and the
        // size field are neither labels nor buttons, and their text column is not looked at.
        if (auto* label = qobject_cast<QLabel*>(c))
            QCOMPARE(label->text(), text);
        else if (auto* button = qobject_cast<QAbstractButton*>(c))
            QCOMPARE(button->text(), text);
        QCOMPARE(c->toolTip(), hint);
        QCOMPARE(c->statusTip(), hint);
    }

    // The focus chain is a ring with no beginning of its own, so the walk starts at Button1 and
    // ends on reaching it again. Widgets not in the expected list, such as labels or the edit
    // fields inside the lists, are passed over; only the order of the named controls counts.
    void tabOrder()
    {
        open();
        const QStringList expected = {"Button1",   "Button2",   "Button3",   "CheckBox1",
                                      "CheckBox2", "CheckBox3", "ComboBox1", "ComboBox2",
                                      "SpinEdit1", "ComboBox3", "Panel1"};
        QStringList chain;
        QWidget* start = w<QWidget>("Button1");
        QWidget* at = start;
        do {
            if (expected.contains(at->objectName()) && !chain.contains(at->objectName()))
                chain << at->objectName();
            at = at->nextInFocusChain();
        } while (at != start);
        QCOMPARE(chain, expected);
    }

    void dialogShowsNoTooltips()
    {
        open();
        QWidget* target = box(1);
        // Sent by hand, the event needs no resting mouse and no waiting for the tool tip delay.
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        QVERIFY(!QToolTip::isVisible());
        // The same event does show one in a window that shows hints.
        platform::hints::setWindowShowsHints(dialog.get(), true);
        QApplication::sendEvent(target, &event);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(),
                 QStringLiteral("Clicking here will toggle the toolbar on or off"));
        // The tool tip belongs to the application and not to this dialog, so it is put away here.
        QToolTip::hideText();
    }

    void firstOpeningShowsThePrintStyleInEffect()
    {
        // Changed after init() has built the dialog: the boxes must follow the state at the time
        // of opening, not that at construction.
        view->toolbar = false;
        view->statusBar = true;
        platform::hints::setEnabled(false);
        open();
        QCOMPARE(buttons(), QStringLiteral("00"));
        QCOMPARE(box(1)->isChecked(), false);
        QCOMPARE(box(2)->isChecked(), false);
        QCOMPARE(box(3)->isChecked(), true);
        QCOMPARE(fonts()->currentText(), QStringLiteral("Courier New"));
        // The font name stands in the edit field with no entry selected, so it can be shown
        // whether or not the system has that font.
        QCOMPARE(fonts()->currentIndex(), -1);
        QCOMPARE(colours()->currentText(), QStringLiteral("Black"));
        QCOMPARE(size()->value(), 12);
        QCOMPARE(styles()->currentText(), QStringLiteral("Normal"));
        QCOMPARE(sample()->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(sample()->font().pointSize(), 12);
        QVERIFY(!sample()->font().bold() && !sample()->font().italic() &&
                !sample()->font().underline());
        QCOMPARE(sampleColour(), QColor(0, 0, 0));
    }

    void okAfterOnlyACheckBoxLeavesThePrintStyleAlone()
    {
        // A name no font on this system has: kept as it stands, not as the family put in for it.
        style->PrintFontName = QStringLiteral("No Such Font");
        // These are the components of Teal, and the list must find its name from them. All four
        // values differ from the defaults, so an OK that put defaults back would be noticed.
        style->PrintFontColor = QColor(0, 128, 128);
        style->PrintFontSize = 20;
        style->PrintFontStyle = print::TitleStyle::Underline;
        open();
        QCOMPARE(fonts()->currentText(), QStringLiteral("No Such Font"));
        QCOMPARE(colours()->currentText(), QStringLiteral("Teal"));
        QCOMPARE(size()->value(), 20);
        QCOMPARE(styles()->currentText(), QStringLiteral("Underline"));
        QVERIFY(sample()->font().underline());
        QCOMPARE(sample()->font().pointSize(), 20);
        // OK is disabled until something differs, and a click on a disabled button does nothing,
        // so a change is needed first. This one has nothing to do with printing.
        box(1)->click();
        QCOMPARE(buttons(), QStringLiteral("11"));
        ok()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(style->PrintFontName, QStringLiteral("No Such Font"));
        QCOMPARE(style->PrintFontColor, QColor(0, 128, 128));
        QCOMPARE(style->PrintFontSize, 20);
        QCOMPARE(style->PrintFontStyle, print::TitleStyle::Underline);
        QCOMPARE(view->toolbar, false);
        // The toolbar was just turned off; the hints are on from init() and the status bar from
        // the fake's default.
        QCOMPARE(view->writes, (QList<std::array<bool, 3>>{{false, true, true}}));
    }

    // Steps: "box1" clicks a check box, "up"/"down" press the key in the size field,
    // "colour:Red" and "style:Bold" pick an entry, "font:0"/"font:1" pick the first or second
    // font, "type:xyz" types into the font list's edit field, "typecolour:xyz" into the
    // colour's. After each step: OK and Apply enabled (1) or not (0).
    void enabling_data()
    {
        // Both lists need the same length: enabling() reads states.at(i) after step i.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("untick toolbar, tick again")
            << QStringList{"box1", "box1"} << QStringList{"11", "00"};
        QTest::newRow("untick hints, tick again")
            << QStringList{"box2", "box2"} << QStringList{"11", "00"};
        QTest::newRow("untick status line, tick again")
            << QStringList{"box3", "box3"} << QStringList{"11", "00"};
        // The size is back at its start after the fourth key, yet the buttons stay enabled because
        // the toolbar box still differs. Only the last click brings everything back to the
        // baseline.
        QTest::newRow("untick, size away and back, tick")
            << QStringList{"box1", "up", "up", "down", "down", "box1"}
            << QStringList{"11", "11", "11", "11", "11", "00"};
        QTest::newRow("two boxes, back one at a time")
            << QStringList{"box1", "box3", "box1", "box3"} << QStringList{"11", "11", "11", "00"};
        QTest::newRow("size away and back") << QStringList{"up", "down"} << QStringList{"11", "00"};
        QTest::newRow("another font, then the first")
            << QStringList{"font:1", "font:0"} << QStringList{"11", "00"};
        QTest::newRow("the same font") << QStringList{"font:0"} << QStringList{"00"};
        QTest::newRow("colour away and back")
            << QStringList{"colour:Red", "colour:Black"} << QStringList{"11", "00"};
        QTest::newRow("the same colour") << QStringList{"colour:Black"} << QStringList{"00"};
        QTest::newRow("style away and back")
            << QStringList{"style:Bold", "style:Italic", "style:Normal"}
            << QStringList{"11", "11", "00"};
        QTest::newRow("typed after picking the first font")
            << QStringList{"font:0", "type:x"} << QStringList{"00", "11"};
        QTest::newRow("typed font name") << QStringList{"type:Zz"} << QStringList{"11"};
        // Text typed into the colour field does not count as a change, while the row above shows
        // that text typed into the font field does.
        QTest::newRow("typed colour name") << QStringList{"typecolour:Re"} << QStringList{"00"};
        // The box alone decides here: back at its first state it gives "00", although the colour
        // field still holds the typed text.
        QTest::newRow("typed then a box back")
            << QStringList{"box1", "typecolour:Gr", "box1"} << QStringList{"11", "11", "00"};
    }

    void enabling()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, states);
        QString font0, font1;
        if (!twoFonts(font0, font1))
            QSKIP("this system offers fewer than two fonts");
        // Set before open(), so the first font is the baseline and "font:0" is the way back to it.
        style->PrintFontName = font0;
        open();
        QCOMPARE(buttons(), QStringLiteral("00"));
        for (int i = 0; i < steps.size(); ++i) {
            const QString step = steps.at(i);
            // Everything after the first colon: "colour:Red" gives "Red", while "box1" and "up"
            // have no colon and give an empty text.
            const QString arg = step.section(QLatin1Char(':'), 1);
            // The prefixes include their colon, so "typecolour:Re" does not match "type:". For
            // "box3", mid(3) leaves "3".
            if (step.startsWith("box"))
                box(step.mid(3).toInt())->click();
            else if (step == "up" || step == "down")
                QTest::keyClick(size(), step == "up" ? Qt::Key_Up : Qt::Key_Down);
            else if (step.startsWith("font:"))
                pick(fonts(), arg == "0" ? font0 : font1);
            else if (step.startsWith("colour:"))
                pick(colours(), arg);
            else if (step.startsWith("style:"))
                pick(styles(), arg);
            else if (step.startsWith("type:"))
                QTest::keyClicks(fonts()->lineEdit(), arg);
            else if (step.startsWith("typecolour:"))
                QTest::keyClicks(colours()->lineEdit(), arg);
            // A failed check inside pick() leaves only pick(), so the loop has to ask here;
            // otherwise it would go on with a list in the wrong state.
            QVERIFY(!QTest::currentTestFailed());
            QVERIFY2(buttons() == states.at(i),
                     qPrintable(QStringLiteral("after %1: %2").arg(step, buttons())));
        }
    }

    void eachColour_data()
    {
        // No row equals the black that the dialog starts with, so each pick is a change and must
        // enable OK and Apply.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Aqua") << "Aqua" << QColor(0, 255, 255);
        QTest::newRow("Blue") << "Blue" << QColor(0, 0, 255);
        QTest::newRow("Fuchsia") << "Fuchsia" << QColor(255, 0, 255);
        QTest::newRow("Gray") << "Gray" << QColor(128, 128, 128);
        QTest::newRow("Green") << "Green" << QColor(0, 128, 0);
        QTest::newRow("Lime") << "Lime" << QColor(0, 255, 0);
        QTest::newRow("Maroon") << "Maroon" << QColor(128, 0, 0);
        QTest::newRow("Navy") << "Navy" << QColor(0, 0, 128);
        QTest::newRow("Olive") << "Olive" << QColor(128, 128, 0);
        QTest::newRow("Purple") << "Purple" << QColor(128, 0, 128);
        QTest::newRow("Red") << "Red" << QColor(255, 0, 0);
        QTest::newRow("Silver") << "Silver" << QColor(192, 192, 192);
        QTest::newRow("Teal") << "Teal" << QColor(0, 128, 128);
    }

    // The sample takes the colour at once; OK makes it the print colour and writes mjl.ini from
    // the three boxes.
    void eachColour()
    {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        // Makes one toggle differ from the others, so the record must read {true, true, false} and
        // a status bar written in the wrong place would show.
        view->statusBar = false;
        open();
        pick(colours(), name);
        QCOMPARE(sampleColour(), colour);
        QCOMPARE(buttons(), QStringLiteral("11"));
        // The pick has changed the sample only; the print style waits for OK.
        QCOMPARE(style->PrintFontColor, QColor(0, 0, 0));
        ok()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(style->PrintFontColor, colour);
        QCOMPARE(view->writes, (QList<std::array<bool, 3>>{{true, true, false}}));
    }

    // The title style is a single value, not a set of flags, so each pick must clear the attribute
    // set by the one before. After Bold, Italic, Underline and Italic, OK stores Italic alone.
    void boldThenItalicIsItalicAlone()
    {
        open();
        pick(styles(), "Bold");
        QVERIFY(sample()->font().bold());
        pick(styles(), "Italic");
        QVERIFY(sample()->font().italic());
        QVERIFY(!sample()->font().bold());
        QVERIFY(!sample()->font().underline());
        pick(styles(), "Underline");
        QVERIFY(sample()->font().underline() && !sample()->font().italic());
        pick(styles(), "Italic");
        ok()->click();
        QCOMPARE(style->PrintFontStyle, print::TitleStyle::Italic);
    }

    // Editing the style text by hand changes neither the sample nor the state of the buttons; both
    // stay as the last pick left them. This is tried from a changed style, where the buttons must
    // stay enabled, and from the baseline, where they must stay disabled.
    void typedStyleLeavesTheStyleAndStillChecks()
    {
        open();
        pick(styles(), "Bold");
        QTest::keyClick(styles()->lineEdit(), Qt::Key_Backspace);
        QVERIFY(sample()->font().bold());
        QCOMPARE(buttons(), QStringLiteral("11"));
        pick(styles(), "Normal");
        QCOMPARE(buttons(), QStringLiteral("00"));
        QTest::keyClicks(styles()->lineEdit(), "Bol");
        QVERIFY(!sample()->font().bold());
        QCOMPARE(buttons(), QStringLiteral("00"));
    }

    void sizeLimits_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("up at 36") << 36 << int(Qt::Key_Up) << 36;
        QTest::newRow("down at 8") << 8 << int(Qt::Key_Down) << 8;
        QTest::newRow("up at 35") << 35 << int(Qt::Key_Up) << 36;
        QTest::newRow("down at 9") << 9 << int(Qt::Key_Down) << 8;
        // Page Up does nothing here. A plain QSpinBox would go up ten steps, from 12 to 22, which
        // is within the range.
        QTest::newRow("page up") << 12 << int(Qt::Key_PageUp) << 12;
    }

    void sizeLimits()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        // Set before open(), so the start value is also the baseline.
        style->PrintFontSize = start;
        open();
        QTest::keyClick(size(), Qt::Key(key));
        QCOMPARE(size()->value(), expected);
        QCOMPARE(sample()->font().pointSize(), expected);
        // A key stopped at a limit changes nothing and leaves the buttons off, as with Up at 36;
        // Up at 35 gives 36 and turns them on.
        QCOMPARE(buttons(), expected == start ? QStringLiteral("00") : QStringLiteral("11"));
    }

    void sizeCannotBeTypedOrPasted()
    {
        open();
        size()->setFocus();
        QTest::keyClick(size(), Qt::Key_End);
        QTest::keyClicks(size(), "5");
        QTest::keyClick(size(), Qt::Key_Backspace);
        QTest::keyClick(size(), Qt::Key_Return);
        // 20 lies between 8 and 36, so the range alone would not reject it; if pasting worked, the
        // value would change. Ctrl+A comes first so that the paste would replace the 12, not add
        // to it.
        QGuiApplication::clipboard()->setText(QStringLiteral("20"));
        QTest::keyClick(size(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(size(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(size(), Qt::Key_Return);
        QCOMPARE(size()->value(), 12);
        QCOMPARE(size()->text(), QStringLiteral("12"));
        QCOMPARE(buttons(), QStringLiteral("00"));
    }

    void typingAFontNameLeavesTheSample()
    {
        open();
        const QFont before = sample()->font();
        QTest::keyClicks(fonts()->lineEdit(), "Ari");
        // A typed name enables the buttons but is not taken as the font: the sample keeps its own,
        // and OK leaves the print style's name as it was.
        QCOMPARE(buttons(), QStringLiteral("11"));
        QCOMPARE(sample()->font(), before);
        QCOMPARE(sample()->font().family(), QStringLiteral("Courier New"));
        ok()->click();
        QCOMPARE(style->PrintFontName, QStringLiteral("Courier New"));
    }

    // The counterpart to typing a name: an entry picked from the list does reach the sample at
    // once, and the print style on OK.
    void pickedFontGoesToTheSampleAndThePrintStyle()
    {
        QString font0, font1;
        if (!twoFonts(font0, font1))
            QSKIP("this system offers fewer than two fonts");
        open();
        pick(fonts(), font1);
        QCOMPARE(sample()->font().family(), font1);
        ok()->click();
        QCOMPARE(style->PrintFontName, font1);
    }

    void applyActsAtOnceAndTakesANewBaseline()
    {
        open();
        box(1)->click();
        box(2)->click();
        QTest::keyClick(size(), Qt::Key_Up);
        apply()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(view->toolbar, false);
        QCOMPARE(platform::hints::enabled(), false);
        QCOMPARE(view->statusBar, true);
        QCOMPARE(style->PrintFontSize, 13);
        QCOMPARE(view->writes, (QList<std::array<bool, 3>>{{false, false, true}}));
        // Apply takes the new baseline but does not work out the buttons again, so they stay
        // enabled until the next change. In abortedWrite() they go off after Apply because a
        // message box closes over the dialog; here none appears.
        QCOMPARE(buttons(), QStringLiteral("11"));
        // The new baseline: the toolbar ticked differs from it, unticked again equals it.
        box(1)->click();
        QCOMPARE(buttons(), QStringLiteral("11"));
        box(1)->click();
        QCOMPARE(buttons(), QStringLiteral("00"));
    }

    void cancelledSizeDoesNotComeBack()
    {
        open();
        // Eight steps from the starting 12 give 20.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(size(), Qt::Key_Up);
        QCOMPARE(size()->value(), 20);
        pick(colours(), "Red");
        pick(styles(), "Bold");
        cancel()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(style->PrintFontSize, 12);
        QCOMPARE(style->PrintFontColor, QColor(0, 0, 0));
        QVERIFY(view->writes.isEmpty());

        // The same dialog object is shown again, without init(), so anything left in its controls
        // or its sample from the cancelled round would appear here.
        open();
        QCOMPARE(size()->value(), 12);
        QCOMPARE(sample()->font().pointSize(), 12);
        QCOMPARE(colours()->currentText(), QStringLiteral("Black"));
        QCOMPARE(sampleColour(), QColor(0, 0, 0));
        QCOMPARE(styles()->currentText(), QStringLiteral("Normal"));
        QVERIFY(!sample()->font().bold());
        QCOMPARE(buttons(), QStringLiteral("00"));
        // Needed to enable OK. OK then stores the size, colour and style the dialog now holds,
        // which shows whether a cancelled value was kept somewhere out of sight.
        box(3)->click();
        ok()->click();
        QCOMPARE(style->PrintFontSize, 12);
        QCOMPARE(style->PrintFontColor, QColor(0, 0, 0));
        QCOMPARE(style->PrintFontStyle, print::TitleStyle::Normal);
    }

    void eachOpeningReloadsTheBoxesAndTheFontList()
    {
        open();
        box(1)->click();
        // Empties the list so that entries found after the second opening must have been filled in
        // by it.
        fonts()->clear();
        cancel()->click();
        view->statusBar = false;
        open();
        QCOMPARE(box(1)->isChecked(), true);
        QCOMPARE(box(3)->isChecked(), false);
        QStringList items;
        for (int i = 0; i < fonts()->count(); ++i)
            items << fonts()->itemText(i);
        QStringList families = QFontDatabase::families();
        // Private families are left out of the dialog's list, so they have to go from the expected
        // one too.
        families.removeIf([](const QString& f) { return QFontDatabase::isPrivateFamily(f); });
        // The same number of entries, with each family among them, means that nothing is missing
        // and, as the names differ, nothing is added.
        QCOMPARE(items.size(), families.size());
        for (const QString& f : families)
            QVERIFY(items.contains(f));
        // Each neighbouring pair must be in order with case ignored; equal is allowed, for names
        // that differ only in case.
        for (int i = 1; i < items.size(); ++i)
            QVERIFY(items.at(i - 1).compare(items.at(i), Qt::CaseInsensitive) <= 0);
        QCOMPARE(fonts()->currentIndex(), -1);
        QCOMPARE(fonts()->currentText(), QStringLiteral("Courier New"));
    }

    void switchingBackFromAnotherProgramKeepsTheBaseline()
    {
        open();
        box(1)->click();
        // Imitates the user going to another program and back. If this activation took a new
        // baseline, as the one after a message box does, the unticked box would count as unchanged
        // and the buttons would read "00".
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(dialog.get(), &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(dialog.get(), &activate);
        QCOMPARE(buttons(), QStringLiteral("11"));
        QCOMPARE(box(1)->isChecked(), false);
    }

    void escapeDoesNotCloseTheCloseBoxCancels()
    {
        open();
        box(1)->click();
        pick(colours(), "Red");
        // A plain QDialog is rejected by Escape. The key goes to the dialog itself and then to a
        // check box, since a key that a child does not use is passed up to its parent.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QTest::keyClick(box(2), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        // Stands for the window's close box and must have the effect of Cancel: rejected, with
        // neither the toolbar nor the print style changed and nothing written.
        QVERIFY(dialog->close());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(view->toolbar, true);
        QCOMPARE(style->PrintFontColor, QColor(0, 0, 0));
        QVERIFY(view->writes.isEmpty());
    }

    void writeFailureKeepsTheDialogOpen()
    {
        // The exception leaves the writer while the dialog is handling OK. The dialog must catch
        // it and show its text in a box, which the answer scripted below closes.
        view->duringWrite = [] {
            throw platform::IoError(QStringLiteral("No space left on device"));
        };
        dialogs->answer(platform::Answer::Ok);
        open();
        box(1)->click();
        pick(colours(), "Red");
        // Emptied so that the refill on the next activation can be seen.
        fonts()->clear();
        ok()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialogs->messages(), QStringList{"Error: No space left on device"});
        // Already applied when the write failed, and kept.
        QCOMPARE(view->toolbar, false);
        QCOMPARE(style->PrintFontColor, QColor(255, 0, 0));
        // The box closing activated the dialog again: a new baseline, a refilled font list.
        QCOMPARE(buttons(), QStringLiteral("00"));
        QVERIFY(fonts()->count() > 0);
        QCOMPARE(box(1)->isChecked(), false);

        // An empty function counts as false, so the writer now records the call and returns.
        view->duringWrite = {};
        // The new baseline has turned OK off, and a click on it would do nothing without another
        // change.
        box(2)->click();
        ok()->click();
        QVERIFY(!dialog->isVisible());
        // The failed write and the good one; the fake records a call before it runs the hook.
        QCOMPARE(view->writes.size(), 2);
    }

    void abortedWrite_data()
    {
        QTest::addColumn<bool>("viaOk");
        QTest::newRow("OK") << true;
        QTest::newRow("Apply") << false;
    }

    // The file cannot be created: the writer's box, then Abort. The button goes on; the box
    // closing over the dialog activated it again.
    void abortedWrite()
    {
        QFETCH(bool, viaOk);
        // The lambda captures the ScriptedDialogs object itself, not the unique_ptr member.
        // cleanup() releases the dialog, which calls the writer, while that object still exists.
        ScriptedDialogs& boxes = *dialogs;
        // Unlike a hook that throws, this one returns normally after its box, so the dialog sees
        // no failure and carries on: OK closes it and Apply leaves it open.
        view->duringWrite = [&boxes] {
            boxes.message(platform::BoxKind::Error, kCannotWrite, platform::Buttons::AbortRetry);
        };
        dialogs->answer(platform::Answer::Abort);
        open();
        box(3)->click();
        (viaOk ? ok() : apply())->click();
        QCOMPARE(dialogs->messages(), QStringList{"Error: " + kCannotWrite});
        // The status bar is changed before the write, so Abort does not undo it.
        QCOMPARE(view->statusBar, false);
        QCOMPARE(dialog->isVisible(), !viaOk);
        if (!viaOk) {
            // The box closing activated the dialog, which took the unticked state as its baseline.
            // Without a box, Apply leaves the buttons enabled, as
            // applyActsAtOnceAndTakesANewBaseline() checks.
            QCOMPARE(buttons(), QStringLiteral("00"));
            QCOMPARE(box(3)->isChecked(), false);
        }
    }
};

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOptions)
#include "test_options.moc"
