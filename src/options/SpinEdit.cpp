#include "options/SpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace options {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent)
{
    // The field shows the value but takes no typing, pasting or dropping; stepping still
    // rewrites it.
    lineEdit()->setReadOnly(true);
    setAcceptDrops(false);
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void SpinEdit::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

} // namespace options
