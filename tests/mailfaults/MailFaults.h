#pragma once
// What the mail fault tests share: the dialogue's commands as the client sends them, the boxes
// of a failed send, and servers that misbehave on purpose.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <chrono>

namespace faults {

using std::chrono::milliseconds;

inline const QByteArray kHelo = "HELO nimbra\r\n";
inline const QByteArray kMail = "MAIL FROM:<cook@example.org>\r\n";
inline const QByteArray kRcpt = "RCPT TO:<friend@example.net>\r\n";
inline const QByteArray kData = "DATA\r\n";
inline const QByteArray kQuit = "QUIT\r\n";

inline const QString kSmtpFailure = QStringLiteral("Error: Error SMTP Send Failure");
inline const QString kSendFailed = QStringLiteral(
    "Error: Send was a failure, please double check your out-going (SMTP) mail server or your "
    "internet connections.");

inline QByteArrayList goodScript()
{
    return {"220 ready\r\n",    "250 hello\r\n",       "250 sender ok\r\n", "250 recipient ok\r\n",
            "354 go ahead\r\n", "250 queued as 1\r\n", "221 bye\r\n"};
}

// The good script up to `step`, which is replaced; the rest follows unless the step ends the
// conversation with an action.
inline QByteArrayList with(int step, const QByteArray& reply)
{
    QByteArrayList script = goodScript();
    script[step] = reply;
    return script.mid(0, step + 1) +
           (reply.contains('|') ? QByteArrayList() : script.mid(step + 1));
}

// A loopback listener whose queue of connections waiting to be accepted is full: a further
// connect gets no answer to its SYN, so it neither succeeds nor fails until its time-out.
class FullListener
{
public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    quint16 port() const { return port_; }
    bool ok() const { return ok_; }

private:
    int listener_ = -1;
    int fillers_[2] = {-1, -1};
    quint16 port_ = 0;
    bool ok_ = false;
};

} // namespace faults
