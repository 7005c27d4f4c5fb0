/*
 * Wraps the POSIX IPv4 calls so that callers deal in host-order addresses and small result codes
 * instead of sockaddr_in and errno. A client opens a socket, calls Connect and, on 0, repeats
 * PollConnect until it answers 1 or 2; a server goes through Bind, Listen and Accept. Sockets from
 * OpenTcp, OpenUdp and Accept are already non-blocking. No state is kept here: the caller owns
 * each handle and gives it back through Close.
 */
#include "platform/sockets/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sockets
{
namespace
{
sockaddr_in ToSockAddr(const Address& a)
{
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = htons(a.m_uPort);
    s.sin_addr.s_addr = htonl(a.m_uAddress);
    return s;
}

Address FromSockAddr(const sockaddr_in& s)
{
    return Address{ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)};
}

// An interrupted call counts as one that would wait, so the caller's next try repeats it and no
// retry loop is needed here.
bool WouldBlock(int e)
{
    return e == EAGAIN || e == EWOULDBLOCK || e == EINTR;
}

Handle Open(int type)
{
    const Handle h = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (h < 0)
        return kInvalidHandle;
    if (!SetNonBlocking(h))
    {
        ::close(h);
        return kInvalidHandle;
    }
    return h;
}

bool SetInt(Handle h, int level, int name, int value)
{
    return ::setsockopt(h, level, name, &value, sizeof value) == 0;
}
}

// Fills in only the address: out's port stays as it was, and on failure out is not touched at all.
bool ParseAddress(const char* text, Address& out)
{
    in_addr a{};
    if (!text || ::inet_pton(AF_INET, text, &a) != 1)
        return false;
    out.m_uAddress = ntohl(a.s_addr);
    return true;
}

void FormatAddress(const Address& address, char* out, size_t size)
{
    const uint32_t a = address.m_uAddress;
    std::snprintf(out, size, "%d.%d.%d.%d", int(a >> 24), int((a >> 16) & 0xFF), int((a >> 8) & 0xFF),
                  int(a & 0xFF));
}

Handle OpenTcp() { return Open(SOCK_STREAM); }
Handle OpenUdp() { return Open(SOCK_DGRAM); }

void Close(Handle h)
{
    if (h != kInvalidHandle)
        ::close(h);
}

bool SetNonBlocking(Handle h)
{
    // The present flags are read first because F_SETFL replaces the whole set.
    const int flags = ::fcntl(h, F_GETFL, 0);
    return flags >= 0 && ::fcntl(h, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool SetReuseAddress(Handle h) { return SetInt(h, SOL_SOCKET, SO_REUSEADDR, 1); }
bool SetBroadcast(Handle h) { return SetInt(h, SOL_SOCKET, SO_BROADCAST, 1); }
bool SetNoDelay(Handle h, bool on) { return SetInt(h, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }
bool SetSendBufferSize(Handle h, int32_t size) { return SetInt(h, SOL_SOCKET, SO_SNDBUF, size); }

int32_t GetSendBufferSize(Handle h)
{
    int value = 0;
    socklen_t n = sizeof value;
    // Linux reports twice the size that was set, since it counts its own bookkeeping, so this need
    // not equal the value given to SetSendBufferSize.
    return ::getsockopt(h, SOL_SOCKET, SO_SNDBUF, &value, &n) == 0 ? value : -1;
}

bool Bind(Handle h, const Address& address)
{
    const sockaddr_in s = ToSockAddr(address);
    return ::bind(h, reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0;
}

bool Listen(Handle h, int32_t backlog) { return ::listen(h, backlog) == 0; }

uint16_t GetLocalPort(Handle h)
{
    sockaddr_in s{};
    socklen_t n = sizeof s;
    if (::getsockname(h, reinterpret_cast<sockaddr*>(&s), &n) != 0)
        return 0;
    return ntohs(s.sin_port);
}

Handle Accept(Handle h, Address* from)
{
    sockaddr_in s{};
    socklen_t n = sizeof s;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
    // are asked for here.
    const Handle c = ::accept4(h, reinterpret_cast<sockaddr*>(&s), &n, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0)
        return kInvalidHandle;
    if (from)
        *from = FromSockAddr(s);
    return c;
}

int32_t Connect(Handle h, const Address& address)
{
    const sockaddr_in s = ToSockAddr(address);
    if (::connect(h, reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0)
        return 1;
    // After EINTR the connection attempt carries on in the background, so it is reported as
    // pending and left to PollConnect.
    return errno == EINPROGRESS || errno == EALREADY || errno == EINTR ? 0 : -1;
}

int32_t PollConnect(Handle h)
{
    // A timeout of 0 makes poll answer at once, so this can be called every frame.
    pollfd p{h, POLLOUT, 0};
    const int n = ::poll(&p, 1, 0);
    if (n < 0)
        return WouldBlock(errno) ? 0 : 2;
    if (n == 0)
        return 0;
    // A refused connection also makes the socket writable, so POLLOUT alone does not prove
    // success; SO_ERROR is read before revents decides.
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(h, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        return 2;
    if (error == EINPROGRESS || error == EALREADY)
        return 0;
    if (error != 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
        return 2;
    return (p.revents & POLLOUT) ? 1 : 0;
}

long Send(Handle h, const void* data, size_t size)
{
    // The count may be less than size when the send buffer is nearly full; the caller must send
    // the rest itself.
    const ssize_t n = ::send(h, data, size, MSG_NOSIGNAL);
    if (n >= 0)
        return long(n);
    return WouldBlock(errno) ? kWouldBlock : kError;
}

long Recv(Handle h, void* data, size_t size)
{
    const ssize_t n = ::recv(h, data, size, 0);
    if (n >= 0)
        return long(n);
    return WouldBlock(errno) ? kWouldBlock : kError;
}

long SendTo(Handle h, const void* data, size_t size, const Address& to)
{
    const sockaddr_in s = ToSockAddr(to);
    const ssize_t n = ::sendto(h, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&s), sizeof s);
    if (n >= 0)
        return long(n);
    return WouldBlock(errno) ? kWouldBlock : kError;
}

long RecvFrom(Handle h, void* data, size_t size, Address* from)
{
    sockaddr_in s{};
    socklen_t n = sizeof s;
    // On a UDP socket each call takes one datagram: what does not fit in size is lost, and 0 means
    // an empty datagram, not a closed peer.
    const ssize_t k = ::recvfrom(h, data, size, 0, reinterpret_cast<sockaddr*>(&s), &n);
    if (k < 0)
        return WouldBlock(errno) ? kWouldBlock : kError;
    if (from)
        *from = FromSockAddr(s);
    return long(k);
}
}
