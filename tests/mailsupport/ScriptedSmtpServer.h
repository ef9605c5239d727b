#pragma once
// An SMTP peer of our own on a loopback port, run on a thread of its own (the sender blocks the
// test's thread). It plays a script: the first step answers the connection, each later step
// answers the next command (or the message, after a 354 to DATA). A step is the bytes to send,
// optionally followed by "|" and what to do next:
//   close     close the connection        reset     abort it (the peer sees a reset)
//   silent    answer nothing more         dropdata  take a little of the message, then reset
//   flood     send the bytes over and over, 100 MB in all (less if the client goes), then close
//   trickle   send the bytes one at a time, kTrickleMs apart, until the client goes, then close
//   stall     answer nothing more and read nothing more, until wait() is called
// Once the script is played it takes whatever comes until the client closes. Everything the
// client sent is kept, byte for byte.

#include <QByteArray>
#include <QByteArrayList>
#include <chrono>
#include <mutex>
#include <thread>

class ScriptedSmtpServer
{
public:
    enum class Pieces { Whole, OneBytePerSegment, CodeThenRest };

    static constexpr int kTrickleMs = 150;
    static constexpr qint64 kFloodBytes = 100'000'000;

    explicit ScriptedSmtpServer(QByteArrayList script, Pieces pieces = Pieces::Whole);
    ~ScriptedSmtpServer();

    quint16 port() const { return port_; }
    // Ends a stall (or the wait for a client that has not connected), then waits until the
    // conversation is over and the server's sockets are closed.
    void wait();
    // What the client sent; call after wait().
    QByteArray received() const;
    bool accepted() const { return accepted_; }
    // When the server last sent something (or took the connection, or began a flood or a
    // trickle): the client's phase that follows began after it. Call after wait().
    std::chrono::steady_clock::time_point lastSentTime() const { return lastSent_; }

private:
    void run();
    bool readUnit(int fd, bool data, QByteArray& buffer);
    void sendReply(int fd, const QByteArray& bytes, quint16 clientPort);
    void flood(int fd, const QByteArray& bytes);
    void trickle(int fd, const QByteArray& bytes);
    void stall(int fd);

    QByteArrayList script_;
    Pieces pieces_;
    int listener_ = -1;
    int release_ = -1; // an event that ends a stall
    quint16 port_ = 0;
    bool accepted_ = false;
    std::chrono::steady_clock::time_point lastSent_;
    mutable std::mutex mutex_;
    QByteArray received_;
    std::thread thread_;
};

// A loopback port where nothing listens.
quint16 closedLoopbackPort();

// The number of open file descriptors of this process.
int openDescriptors();
