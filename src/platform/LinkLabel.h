#pragma once
// A label that stands for a link, its text the address as the user sees it. A click with the
// left button activates it, and so do Enter and Space while it has the focus; it takes the focus
// with Tab (a click leaves the focus where it was, so Enter still answers the default button),
// and shows it with the style's focus frame around its text. A screen reader is told it is a link
// that can be pressed (AccessibleRoles).

#include <QLabel>

namespace platform {

class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

    // What a click does: emits activated().
    void activate();

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false; // the left button went down over the label
};

} // namespace platform
