// libFuzzer target for the network session's receive loop with the
// dispatcher: the input is a byte stream a peer sends on its connection, cut
// in two receives at the place its first byte names, decoded on a host (by
// the server's message system, every ID) and on a client. Whatever arrives,
// the carry-over stays below one receive buffer, every slot name fits its
// field, and a dropped peer is dropped for good.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "platform/sockets/Sockets.h"

namespace
{
struct Machine
{
    cNetSession session;
    std::unique_ptr<cMessageSystem> messages;
};

void Feed(Machine& m, bool bServer, const uint8_t* data, size_t size, size_t cut)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        std::abort();
    sockets::SetNonBlocking(fds[0]);
    NetConnection* pConnection = new NetConnection(&m.session, fds[0]);
    if (bServer)
    {
        m.session.m_iMaxPlayers = 20;
        m.session.AddClientConnection(pConnection);
    }
    else
        m.session.m_pServerConnection = pConnection;
    for (const auto& part : {std::make_pair(data, cut), std::make_pair(data + cut, size - cut)})
    {
        if (part.second > 0 && ::send(fds[1], part.first, part.second, MSG_NOSIGNAL) != long(part.second))
            std::abort();
        const bool bWasDead = pConnection->m_bDead;
        m.session.Receive(pConnection);
        if (bWasDead && !pConnection->m_bDead)
            std::abort();
        if (pConnection->m_iCarryLength < 0 || pConnection->m_iCarryLength >= cNetSession::kReceiveBufferBytes)
            std::abort();
    }
    for (const NetPlayerSlot& slot : m.session.m_aSlots)
        if (slot.HasName())
        {
            size_t n = 0;
            while (slot.GetName()[n])
                ++n;
            if (n > size_t(cNetSession::kMaxNameChars))
                std::abort();
        }
    ::close(fds[1]);
    m.session.Shutdown();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 60000)
        return 0;
    const size_t cut = size > 1 ? 1 + data[0] * (size - 1) / 256 : 1;
    {
        Machine host;
        host.messages = std::make_unique<cMessageSystemMultiplayerServer>(&host.session);
        Feed(host, true, data + 1, size - 1, cut - 1);
    }
    {
        Machine client;
        client.messages = std::make_unique<cMessageSystemMultiplayerClient>(&client.session);
        Feed(client, false, data + 1, size - 1, cut - 1);
    }
    return 0;
}
