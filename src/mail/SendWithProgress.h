#pragma once
// A send beside the user interface: the dialogue runs on a thread of its own while the progress
// window over `parent` keeps painting, shows the step and the bytes that have gone, and offers
// Cancel up to the end of data. Returns once the send has ended, as deliverMail does.

#include "mail/Mailu.h"

class QWidget;

namespace mail {

SendResult sendWithProgress(QWidget* parent, const QByteArray& server, const MessageFields& fields,
                            const SmtpOptions& options);

} // namespace mail
