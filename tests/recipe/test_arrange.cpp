// The recipe windows' placement and the Window menu's arrangements, on a bare work area.

#include "recipe/Arrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <memory>

namespace {

// A window's content that asks for a size of its own, as a recipe's fields do.
class Content : public QWidget
{
public:
    QSize sizeHint() const override { return {200, 100}; }
};

} // namespace

// Each test function gets a fresh, exposed area from init(), and cleanup() deletes it together
// with its windows, so no arrangement carries over into the next test.
class TestArrange : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> area;
    // Plain pointers: the area owns the windows and deletes them with itself, so the entries
    // dangle from cleanup() until init() clears the list.
    QList<QMdiSubWindow*> frames; // in the order they were made

    void make(int n)
    {
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow* f =
                area->addSubWindow(new Content, Qt::SubWindow | Qt::MSWindowsFixedSizeDialogHint);
            f->setObjectName(QStringLiteral("w%1").arg(i + 1));
            f->resize(f->sizeHint());
            f->show();
            frames << f;
        }
    }

    // Sub-windows are placed in the viewport's coordinates, so the expected strips and icon rows
    // are measured here.
    QRect space() const { return area->viewport()->rect(); }

private slots:
    void init()
    {
        area = std::make_unique<QMdiArea>();
        area->resize(600, 400);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        frames.clear();
    }

    void cleanup() { area.reset(); }

    void cascadePlace_data()
    {
        QTest::addColumn<QRect>("last");
        QTest::addColumn<QPoint>("place");
        const QRect area(0, 0, 600, 400);
        QTest::newRow("first window") << QRect() << QPoint(0, 0);
        QTest::newRow("room below and right") << QRect(0, 0, 200, 100) << QPoint(24, 24);
        // 376 + 24 + 200 = 600 and 276 + 24 + 100 = 400: the next window touches both far edges
        // and still fits.
        QTest::newRow("just fits") << QRect(376, 276, 200, 100) << QPoint(400, 300);
        // 377 + 24 + 200 = 601, one past the width, so the cascade starts over at the top left.
        QTest::newRow("one pixel too far right") << QRect(377, 0, 200, 100) << QPoint(0, 0);
        // 277 + 24 + 100 = 401 overshoots the height alone, and that is enough to start over in
        // both directions.
        QTest::newRow("one pixel too low") << QRect(0, 277, 200, 100) << QPoint(0, 0);
    }

    void cascadePlace()
    {
        QFETCH(QRect, last);
        QFETCH(QPoint, place);
        // The null rectangle of the first row stands for having no window to step on from.
        const auto from = last.isNull() ? std::nullopt : std::optional<QRect>(last);
        QCOMPARE(recipe::cascadePlace(QRect(0, 0, 600, 400), from, QSize(200, 100), 24), place);
    }

    void tileStacksTheShownWindowsActiveOnTop()
    {
        make(4);
        frames[3]->showMinimized();
        // Most recently active first, with the minimised window in second place to show that it is
        // passed over and gets no strip.
        const QList<QMdiSubWindow*> byActivation{frames[1], frames[3], frames[0], frames[2]};
        recipe::tile(*area, byActivation);
        // Three of the four windows are shown. The division rounds down: a height of 400 gives
        // strips of 133 and leaves one pixel row free at the bottom.
        const int h = space().height() / 3;
        QCOMPARE(frames[1]->geometry(), QRect(0, 0, space().width(), h));
        QCOMPARE(frames[0]->geometry(), QRect(0, h, space().width(), h));
        QCOMPARE(frames[2]->geometry(), QRect(0, 2 * h, space().width(), h));
        QVERIFY(frames[3]->isMinimized()); // left as it was

        // Cascade gives each its own size back.
        recipe::cascade(*area, frames);
        for (QMdiSubWindow* f : frames.mid(0, 3))
            QCOMPARE(f->size(), f->sizeHint());
        QVERIFY(frames[1]->pos().x() > frames[0]->pos().x());
        QVERIFY(frames[1]->pos().y() > frames[0]->pos().y());
    }

    void tileWithEveryWindowMinimisedDoesNothing()
    {
        make(2);
        for (QMdiSubWindow* f : frames)
            f->showMinimized();
        const QList<QRect> before{frames[0]->geometry(), frames[1]->geometry()};
        recipe::tile(*area, frames);
        QCOMPARE(QList<QRect>({frames[0]->geometry(), frames[1]->geometry()}), before);
    }

    void minimizeAllGoesFromTheLeastRecentlyActive()
    {
        make(3);
        QStringList order;
        for (QMdiSubWindow* f : frames) {
            connect(f, &QMdiSubWindow::windowStateChanged, this,
                    [&order, f](Qt::WindowStates before, Qt::WindowStates now) {
                        // The signal reports changes of activation too, so only the step from not
                        // minimised to minimised is recorded.
                        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
                            order << f->objectName();
                    });
        }
        // The list reads w3, w1, w2 from the most recently active on; working from its end gives
        // w2, w1, w3.
        recipe::minimizeAll({frames[2], frames[0], frames[1]});
        QCOMPARE(order, QStringList({"w2", "w1", "w3"}));
    }

    void arrangeIconsLinesTheMinimisedUpAlongTheBottom()
    {
        make(3);
        frames[0]->showMinimized();
        frames[2]->showMinimized();
        frames[0]->move(300, 40); // icons left where the user dropped them
        frames[2]->move(10, 10);
        const QRect shown = frames[1]->geometry();
        recipe::arrangeIcons(*area, frames);
        QCOMPARE(frames[0]->geometry().bottomLeft(), QPoint(0, space().bottom()));
        // The second icon starts where the first one ends. The order is the list's, not that of
        // the dropped positions, where frames[2] at x 10 lay left of frames[0] at x 300.
        QCOMPARE(frames[2]->geometry().bottomLeft(), QPoint(frames[0]->width(), space().bottom()));
        QCOMPARE(frames[1]->geometry(), shown);
    }
};

QTEST_MAIN(TestArrange)
#include "test_arrange.moc"
