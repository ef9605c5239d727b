#include "MailFaults.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace faults {

FullListener::FullListener()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // A backlog of 0 holds one connection; the first filler takes it and the second is left
    // waiting, which shows that the queue is full.
    for (int& fd : fillers_) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    pollfd first{fillers_[0], POLLOUT, 0};
    pollfd second{fillers_[1], POLLOUT, 0};
    ok_ = ::poll(&first, 1, 2000) == 1 && ::poll(&second, 1, 200) == 0;
}

FullListener::~FullListener()
{
    for (int fd : fillers_)
        if (fd >= 0)
            ::close(fd);
    if (listener_ >= 0)
        ::close(listener_);
}

} // namespace faults
