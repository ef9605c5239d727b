/*
 * Gives each test function a newly built options dialog, with the objects it works on, and takes
 * it down afterwards, failing a test that left scripted answers unused or met an unexpected box.
 * In between, the helpers show the dialog, pick list entries with real mouse clicks and report
 * whether OK and Apply are enabled.
 */
#include "OptionsFixture.h"

#include "options/PrintChoices.h"
#include "platform/Hints.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QtTest>

namespace {

// The offscreen platform cannot raise a list's pop-up or grab the keyboard for it, and says so
// each time; the pop-up works all the same.
QtMessageHandler testLibHandler = nullptr;

void quietPopupWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    testLibHandler(type, context, text);
}

} // namespace

void FakeView::applyHints(bool on)
{
    platform::hints::setEnabled(on);
}

void FakeView::writeViewSettingsFile(const platform::ViewToggles& t)
{
    writes.append({t.toolbar, t.hints, t.statusBar});
    if (duringWrite)
        duringWrite();
}

QString OptionsFixture::buttons()
{
    return QStringLiteral("%1%2").arg(int(ok()->isEnabled())).arg(int(apply()->isEnabled()));
}

void OptionsFixture::open()
{
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
}

void OptionsFixture::pick(QComboBox* list, const QString& text)
{
    const int index = list->findText(text);
    // A failed check returns from pick() alone, so a caller that must stop has to look at
    // QTest::currentTestFailed().
    QVERIFY2(index >= 0, qPrintable(text));
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = view->model()->index(index, list->modelColumn());
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(list->currentText(), text);
}

bool OptionsFixture::twoFonts(QString& first, QString& second)
{
    const QStringList f = options::fontListEntries(QFontDatabase::families());
    // With fewer than two entries both arguments stay as they were.
    if (f.size() < 2)
        return false;
    first = f.at(0);
    second = f.at(1);
    return true;
}

void OptionsFixture::initTestCase()
{
    platform::hints::install(*qApp);
    testLibHandler = qInstallMessageHandler(quietPopupWarnings);
}

void OptionsFixture::init()
{
    dir = std::make_unique<TestProgramDir>();
    dialogs = std::make_unique<ScriptedDialogs>();
    view = std::make_unique<FakeView>();
    style = std::make_unique<print::PrintStyle>();
    platform::hints::setEnabled(true);
    dialog = std::make_unique<TOptionsDialog>(*view, *style, *dialogs);
}

void OptionsFixture::cleanup()
{
    // The dialog was built on references to view, style and dialogs, so it goes before them. A
    // failed check below returns at once; init() then sets the hints and the directory anew.
    dialog.reset();
    QCOMPARE(dialogs->unexpected.join(" / "), QString());
    QCOMPARE(dialogs->pending(), 0);
    platform::hints::setEnabled(true);
    dir.reset();
}
