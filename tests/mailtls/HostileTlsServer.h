#pragma once
// A server of our own on loopback that misbehaves where the TLS handshake should be: at once
// after connecting (TLS at once), or after it has offered STARTTLS and answered 220 to it. It
// runs on a thread of its own and keeps what happened.
//   Reset    reads the client's first handshake bytes, then aborts the connection
//   Garbage  sends bytes that are no TLS at all, then reads until the client goes
//   Trickle  sends the beginning of a handshake record one byte every kTrickleMs, far longer
//            than any time-out, until the client goes

#include <QByteArray>
#include <atomic>
#include <thread>

class HostileTlsServer
{
public:
    enum class Fault { Reset, Garbage, Trickle };
    static constexpr int kTrickleMs = 1500;

    HostileTlsServer(bool startTls, Fault fault);
    ~HostileTlsServer();
    quint16 port() const { return port_; }
    // Waits until the conversation is over.
    void wait();
    // Whether the client closed its end (it read 0 bytes, or a reset) before the server gave up
    // waiting for it; and what it sent in the clear before the handshake.
    bool clientClosed() const { return clientClosed_; }
    QByteArray clearText() const { return clearText_; }

private:
    void run();
    bool readLine(int fd, QByteArray& line);
    bool waitForClose(int fd, int ms);

    bool startTls_;
    Fault fault_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> clientClosed_ = false;
    QByteArray clearText_;
    std::thread thread_;
};
