#include "category/CategoryIcon.h"

#include <QPainter>
#include <QPixmap>

namespace category {
namespace {

QPixmap drawFolder(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const qreal u = size / 16.0;
    const QColor edge(128, 96, 0);
    const QColor face(255, 214, 90);
    p.setPen(QPen(edge, 0));
    p.setBrush(face.darker(110));
    p.drawRect(QRectF(1 * u, 2 * u, 6 * u, 2 * u)); // tab
    p.setBrush(face);
    p.drawRect(QRectF(1 * u, 4 * u, 14 * u - 1, 10 * u - 1)); // body
    return pixmap;
}

} // namespace

QIcon folderPicture()
{
    QIcon own;
    own.addPixmap(drawFolder(16));
    own.addPixmap(drawFolder(32));
    return QIcon::fromTheme(QStringLiteral("folder"), own);
}

} // namespace category
