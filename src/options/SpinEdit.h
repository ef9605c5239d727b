#pragma once
// A number field with up and down arrows whose value cannot be typed or pasted: it changes
// only by its arrows and the Up and Down keys.

#include <QSpinBox>

namespace options {

class SpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace options
