#pragma once
// The window over the mail dialog while a message goes out: the step the send is at, a bar for
// the message's bytes, and Cancel, which abandons the send until the end of the message has
// gone; after that the send completes and Cancel is disabled.

#include "mail/Mailu.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace mail {

QString stepText(SendStep step);

class SendProgress : public QDialog
{
    Q_OBJECT
public:
    // `cancel` is called once when the user abandons the send.
    SendProgress(QWidget* parent, std::function<void()> cancel);

    // Where the send is: its step, and how many of the message's bytes have gone.
    void setState(SendStep step, qint64 total, qint64 sent);
    // The send has ended: the window closes.
    void finish();

    void reject() override; // Escape and the close button cancel, as Cancel does

private:
    QLabel* step_;
    QProgressBar* bar_;
    QPushButton* cancelButton_;
    std::function<void()> cancel_;
    bool finished_ = false;
    bool cancelling_ = false;
};

} // namespace mail
