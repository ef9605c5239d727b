#pragma once
// The bar a recipe window shows above its fields when its file was changed by another program
// while the window holds changes of the user's: it says so and offers to read the file again
// ("Reload") or to go on with the window's text ("Keep mine"). Either answer hides it.

#include <QFrame>

class QPushButton;

namespace recipe::watch {

class ChangedBar : public QFrame
{
    Q_OBJECT
public:
    explicit ChangedBar(QWidget* parent = nullptr);

    QPushButton* reloadButton() const { return reload_; }
    QPushButton* keepButton() const { return keep_; }

signals:
    void reloadChosen();
    void keepChosen();

private:
    QPushButton* reload_;
    QPushButton* keep_;
};

} // namespace recipe::watch
