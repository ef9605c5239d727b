/*
 * Shows how far a send has come and lets the user ask for its end. setState feeds the label and
 * the bar, while reject() passes the cancel on and leaves the window open, because the send still
 * has to wind up. The window closes through finish().
 */
#include "mail/SendProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace mail {

QString stepText(SendStep step)
{
    switch (step) {
    case SendStep::Connecting:
        return QStringLiteral("Connecting to the mail server...");
    case SendStep::Securing:
        return QStringLiteral("Securing the connection...");
    case SendStep::LoggingIn:
        return QStringLiteral("Logging in...");
    case SendStep::Sending:
        return QStringLiteral("Sending the message...");
    case SendStep::Waiting:
        return QStringLiteral("Waiting for the server...");
    }
    return {};
}

SendProgress::SendProgress(QWidget* parent, std::function<void()> cancel)
    : QDialog(parent), cancel_(std::move(cancel))
{
    setObjectName(QStringLiteral("sending"));
    setWindowTitle(QStringLiteral("Sending E-mail"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    step_ = new QLabel(stepText(SendStep::Connecting), this);
    step_->setObjectName(QStringLiteral("Step"));
    step_->setMinimumWidth(300);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("Progress"));
    // Thousandths rather than bytes, since the bar counts in int and the sizes are qint64.
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("Cancel"));
    // Otherwise Enter could press Cancel.
    cancelButton_->setAutoDefault(false);
    layout->addWidget(step_);
    layout->addWidget(bar_);
    layout->addWidget(cancelButton_, 0, Qt::AlignRight);
    connect(cancelButton_, &QPushButton::clicked, this, &SendProgress::reject);
}

void SendProgress::setState(SendStep step, qint64 total, qint64 sent)
{
    // Once cancelled, "Cancelling..." stays until the send has ended.
    if (!cancelling_)
        step_->setText(stepText(step));
    // Past the end of the message nothing can be called back.
    if (step == SendStep::Waiting)
        cancelButton_->setEnabled(false);
    // 500 of 2000 bytes give 250; the count is capped at the total, and an unknown total shows 0.
    bar_->setValue(total > 0 ? int(std::min(sent, total) * 1000 / total) : 0);
}

void SendProgress::finish()
{
    // From here on reject() closes the window like that of a plain dialog.
    finished_ = true;
    done(QDialog::Accepted);
}

void SendProgress::reject()
{
    if (finished_) {
        QDialog::reject();
        return;
    }
    // The disabled button is also the guard for Escape and the close button, so cancel_ runs at
    // most once.
    if (!cancelButton_->isEnabled())
        return;
    cancelButton_->setEnabled(false);
    cancelling_ = true;
    step_->setText(QStringLiteral("Cancelling..."));
    if (cancel_)
        cancel_();
}

} // namespace mail
