#include "app/ToolbarIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app {
namespace {

using Painter = void (*)(QPainter&);

void page(QPainter& p)
{
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

void folder(QPainter& p)
{
    p.setBrush(QColor(230, 190, 60));
    p.drawPolygon(QPolygon({{1, 4}, {5, 4}, {6, 5}, {14, 5}, {14, 13}, {1, 13}}));
}

void disk(QPainter& p)
{
    p.setBrush(QColor(40, 60, 140));
    p.drawRect(2, 2, 12, 12);
    p.setBrush(Qt::white);
    p.drawRect(4, 2, 8, 5);
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(5, 10, 6, 4);
}

void printer(QPainter& p)
{
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 8, 5);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(1, 6, 14, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 8, 4);
}

void printerSetup(QPainter& p)
{
    printer(p);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(10, 8, 5, 5);
}

void options(QPainter& p)
{
    p.setBrush(QColor(120, 120, 120));
    p.drawEllipse(3, 3, 10, 10);
    p.setBrush(Qt::white);
    p.drawEllipse(6, 6, 4, 4);
}

void undo(QPainter& p)
{
    QPainterPath path;
    path.moveTo(4, 7);
    path.cubicTo(6, 2, 14, 3, 13, 10);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({{1, 7}, {7, 7}, {4, 11}}));
}

void cut(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    p.drawLine(5, 1, 10, 10);
    p.drawLine(11, 1, 6, 10);
    p.drawEllipse(2, 10, 4, 4);
    p.drawEllipse(10, 10, 4, 4);
}

void copy(QPainter& p)
{
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 8, 10);
    p.drawRect(6, 5, 8, 10);
}

void paste(QPainter& p)
{
    p.setBrush(QColor(170, 120, 60));
    p.drawRect(2, 2, 10, 12);
    p.setBrush(Qt::white);
    p.drawRect(6, 6, 8, 9);
}

void about(QPainter& p)
{
    p.setBrush(QColor(40, 80, 200));
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(Qt::white);
    p.drawLine(8, 7, 8, 12);
    p.drawPoint(8, 4);
}

void exitDoor(QPainter& p)
{
    p.setBrush(QColor(150, 90, 40));
    p.drawRect(3, 1, 8, 14);
    p.setBrush(Qt::NoBrush);
    p.drawLine(9, 8, 15, 8);
    p.drawLine(13, 6, 15, 8);
    p.drawLine(13, 10, 15, 8);
}

QIcon drawn(Painter paint)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    paint(p);
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon toolbarIcon(const QString& button)
{
    struct Picture
    {
        const char* theme;
        Painter fallback;
    };
    static const QHash<QString, Picture> pictures = {
        {QStringLiteral("SpeedButton1"), {"document-new", page}},
        {QStringLiteral("OpenBtn"), {"document-open", folder}},
        {QStringLiteral("SaveBtn"), {"document-save", disk}},
        {QStringLiteral("SpeedButton2"), {"document-print", printer}},
        {QStringLiteral("SpeedButton3"), {"document-page-setup", printerSetup}},
        {QStringLiteral("SpeedButton4"), {"preferences-system", options}},
        {QStringLiteral("SpeedButton5"), {"edit-undo", undo}},
        {QStringLiteral("SpeedButton6"), {"edit-cut", cut}},
        {QStringLiteral("SpeedButton7"), {"edit-copy", copy}},
        {QStringLiteral("SpeedButton8"), {"edit-paste", paste}},
        {QStringLiteral("SpeedButton13"), {"help-about", about}},
        {QStringLiteral("ExitBtn"), {"application-exit", exitDoor}},
    };
    const auto it = pictures.find(button);
    if (it == pictures.end())
        return {};
    return QIcon::fromTheme(QLatin1String(it->theme), drawn(it->fallback));
}

QIcon programIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(190, 70, 40));
    p.drawRoundedRect(QRectF(5, 12, 22, 15), 4, 4); // the pot
    p.drawLine(1, 15, 5, 15);                       // its handles
    p.drawLine(27, 15, 31, 15);
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(4, 9, 24, 3)); // the lid
    p.setPen(QPen(QColor(170, 170, 170), 1.5));
    p.drawLine(12, 6, 13, 2); // steam
    p.drawLine(19, 6, 20, 2);
    p.end();
    return QIcon(pixmap);
}

} // namespace app
