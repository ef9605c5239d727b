// What a screen reader is told each kind of window and control is, with the program's rule for
// windows installed as at start-up, and what it reads of a status bar.

#include "platform/AccessibleRoles.h"
#include "platform/StatusMessages.h"

#include <QAccessible>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// A window of the program's own class, as the recipe book and the shopping list are.
class OwnWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace

using Make = std::function<std::unique_ptr<QWidget>(QWidget* parent)>;
Q_DECLARE_METATYPE(Make)

class TestAccessibleRoles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::installAccessibleRoles(); }

    void roles_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<int>("role");
        const auto own = [](Qt::WindowFlags flags) {
            return Make(
                [flags](QWidget* parent) { return std::make_unique<OwnWindow>(parent, flags); });
        };
        // Windows of the program's own class, with a dialog's type (kept above the main window)
        // or an ordinary window's, and with no parent at all.
        QTest::newRow("own window, dialog type") << own(Qt::Dialog) << int(QAccessible::Window);
        QTest::newRow("own window, window type") << own(Qt::Window) << int(QAccessible::Window);
        QTest::newRow("plain QWidget without a parent")
            << Make([](QWidget*) { return std::make_unique<QWidget>(); })
            << int(QAccessible::Window);
        // What Qt already names rightly keeps its role.
        QTest::newRow("dialog") << Make([](QWidget* parent) {
            return std::make_unique<QDialog>(parent);
        }) << int(QAccessible::Dialog);
        QTest::newRow("main window")
            << Make([](QWidget*) { return std::make_unique<QMainWindow>(); })
            << int(QAccessible::Window);
        QTest::newRow("field") << Make([](QWidget* parent) {
            return std::make_unique<QLineEdit>(parent);
        }) << int(QAccessible::EditableText);
        // A part of a window, and a pop-up, are not windows.
        QTest::newRow("part of a window") << own({}) << int(QAccessible::Client);
        QTest::newRow("pop-up") << own(Qt::Popup) << int(QAccessible::Client);
        QTest::newRow("tool tip") << own(Qt::ToolTip) << int(QAccessible::Client);
    }
    void roles()
    {
        QFETCH(Make, make);
        QFETCH(int, role);
        QWidget owner;
        const std::unique_ptr<QWidget> widget = make(&owner);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget.get());
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
    }

    // What a status bar shows is what a screen reader reads of it, and nothing once it is gone.
    void statusBarSaysItsMessage()
    {
        QStatusBar bar;
        platform::tellMessagesToScreenReaders(bar);
        bar.show();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::StatusBar);
        const auto read = [iface] { return iface->text(QAccessible::Name); };
        QCOMPARE(read(), QString());
        const QString moved = QStringLiteral("\"Tea\" is now kept in Soups.");
        bar.showMessage(moved);
        QCOMPARE(read(), moved);
        bar.showMessage(QStringLiteral("Create a new recipe"), 50);
        QCOMPARE(read(), QStringLiteral("Create a new recipe"));
        // A message shown for a while goes, and with it what is read.
        QTRY_COMPARE(read(), QString());
        bar.showMessage(moved);
        bar.clearMessage();
        QCOMPARE(read(), QString());
    }
};

QTEST_MAIN(TestAccessibleRoles)
#include "test_accessibleroles.moc"
