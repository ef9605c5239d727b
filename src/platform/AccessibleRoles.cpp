#include "platform/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace platform {
namespace {

// Qt asks each factory with the class names of an object from its own class up. The name
// "QWidget" is reached only by a widget that no class between has answered for: a widget of
// a class of the program's own made straight from QWidget (a QDialog, a QMainWindow or any Qt
// control is answered for at its own class). Of those, a top-level window or dialog is a
// window; a pop-up, a tooltip or a part of another window keeps Qt's role.
QAccessibleInterface* windowRole(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const Qt::WindowType type = widget->windowType();
    if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void installAccessibleRoles()
{
    QAccessible::installFactory(windowRole);
}

} // namespace platform
