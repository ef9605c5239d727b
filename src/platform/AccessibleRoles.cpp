#include "platform/AccessibleRoles.h"

#include "platform/LinkLabel.h"
#include "platform/TextAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace platform {
namespace {

class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return link()->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            link()->activate();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    LinkLabel* link() const { return static_cast<LinkLabel*>(widget()); }
};

// Qt asks each factory with the class names of an object from its own class up. The name
// "QWidget" is reached only by a widget that no class between has answered for: a widget of
// a class of the program's own made straight from QWidget (a QDialog, a QMainWindow or any Qt
// control is answered for at its own class). Of those, a top-level window or dialog is a
// window; a pop-up, a tooltip or a part of another window keeps Qt's role.
QAccessibleInterface* roleOf(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (QAccessibleInterface* text = textAccessible(className, widget))
        return text;
    if (className == QLatin1String(LinkLabel::staticMetaObject.className()))
        return new LinkAccessible(static_cast<LinkLabel*>(widget));
    if (className != QLatin1String("QWidget"))
        return nullptr;
    const Qt::WindowType type = widget->windowType();
    if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void installAccessibleRoles()
{
    QAccessible::installFactory(roleOf);
}

} // namespace platform
