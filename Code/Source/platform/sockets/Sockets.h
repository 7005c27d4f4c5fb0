// Non-blocking IPv4 sockets over the POSIX socket calls: the TCP connections
// and the UDP broadcast endpoint of the network session. Every call answers at
// once; a call that would have to wait says so (kWouldBlock) and is tried
// again on a later frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sockets
{
using Handle = int;
constexpr Handle kInvalidHandle = -1;

// Results of Send, Recv, SendTo and RecvFrom besides a byte count.
constexpr long kWouldBlock = -1;
constexpr long kError = -2;

// An IPv4 address and port, both in host order.
struct Address
{
    uint32_t m_uAddress = 0;
    uint16_t m_uPort = 0;
};

// The dotted form "a.b.c.d"; false for anything else.
bool ParseAddress(const char* text, Address& out);
// "%d.%d.%d.%d" into out (at least 16 bytes).
void FormatAddress(const Address& address, char* out, size_t size);

// A new non-blocking socket (kInvalidHandle on failure).
Handle OpenTcp();
Handle OpenUdp();
void Close(Handle h);

bool SetNonBlocking(Handle h);
bool SetReuseAddress(Handle h);
bool SetBroadcast(Handle h);
// TCP_NODELAY: false keeps the Nagle algorithm on.
bool SetNoDelay(Handle h, bool on);
// SO_SNDBUF: the size the system reports (-1 on failure), and a new size.
int32_t GetSendBufferSize(Handle h);
bool SetSendBufferSize(Handle h, int32_t size);

bool Bind(Handle h, const Address& address);
bool Listen(Handle h, int32_t backlog);
// The port the socket is bound to (a socket bound to port 0 gets one from the
// system); 0 on failure.
uint16_t GetLocalPort(Handle h);
// A pending connection (kInvalidHandle when none is waiting or on failure),
// made non-blocking; from is the peer's address when given.
Handle Accept(Handle h, Address* from = nullptr);

// Starts a connection: 1 connected at once, 0 still connecting, -1 failed.
int32_t Connect(Handle h, const Address& address);
// A pending connect: 0 still trying, 1 connected, 2 failed (the socket's
// pending error, SO_ERROR, tells a refused connection from one in progress).
int32_t PollConnect(Handle h);

// A byte count, kWouldBlock or kError. Recv answers 0 when the peer has closed
// the connection. Send never raises a signal for a connection the peer closed.
long Send(Handle h, const void* data, size_t size);
long Recv(Handle h, void* data, size_t size);
long SendTo(Handle h, const void* data, size_t size, const Address& to);
long RecvFrom(Handle h, void* data, size_t size, Address* from);
}
