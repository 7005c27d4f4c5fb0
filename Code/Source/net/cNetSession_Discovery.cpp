// The local-network discovery: the UDP endpoint, and the game-info packet
// that a host broadcasts every 3 seconds and that also answers a joiner
// (message 117, the same bytes without the final 0x45).
#include <algorithm>
#include <cstring>

#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "net/NetWire.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"

namespace
{
// 0x75 is 117, so the UDP packet and the TCP message start with the same byte and ParseGameInfo
// can read both.
constexpr uint8_t kGameInfoId = 0x75;
// Ample room: the longest packet ParseGameInfo accepts, with a 519-character game text, 259 of
// scenario and 23 of password, is 1,656 bytes.
constexpr int32_t kMaxDatagramBytes = 5000;

// Stops at n even when the field holds no zero, so a completely filled field is not read past its
// end.
int32_t FieldLength(const char16_t* field, int32_t n)
{
    int32_t i = 0;
    while (i < n && field[i])
        ++i;
    return i;
}

// The count leaves out the closing zero: "ab" goes out as 2, 'a', 'b', 0, and an empty text still
// takes a count and a zero.
void PutText(cByteWriter& out, const char16_t* text, int32_t n)
{
    out.WriteS32(n);
    for (int32_t i = 0; i < n; ++i)
        out.WriteU16(uint16_t(text[i]));
    out.WriteU16(0);
}

// A counted text: the count, then count + 1 characters ending in the zero.
bool GetText(cByteReader& in, int32_t maxChars, std::u16string& out)
{
    int32_t n;
    // The count comes from the network, so it is bounded before n + 1 is formed and before any
    // character is read.
    return in.ReadS32(n) && n >= 0 && n <= maxChars && ReadWireText(in, n + 1, out);
}
}

// n is the field's whole capacity and must be at least 1, since the zero is written in every case.
// With n = 4, "abcdef" is stored as "abc"; a null text gives an empty field.
void CopyGameInfoText(char16_t* field, int32_t n, const char16_t* text)
{
    int32_t i = 0;
    if (text)
        for (; i < n - 1 && text[i]; ++i)
            field[i] = text[i];
    field[i] = 0;
}

bool cNetSession::OpenDiscoverySocket()
{
    const sockets::Handle h = sockets::OpenUdp();
    if (h == sockets::kInvalidHandle)
        return false;
    // Every program on the machine that looks for games binds the same port.
    sockets::SetReuseAddress(h);
    sockets::Address target;
    // Sending to a broadcast address needs the broadcast option, and address reuse has to be set
    // before the bind to have any effect on it.
    if (!sockets::SetBroadcast(h) || !sockets::Bind(h, sockets::Address{0, m_Settings.m_uDiscoveryPort}) ||
        !sockets::ParseAddress(m_Settings.m_szDiscoveryTarget, target))
    {
        sockets::Close(h);
        return false;
    }
    // The old endpoint goes only once the new socket is fully set up, so a failed call leaves it
    // in place.
    delete m_pDiscoveryConnection;
    m_pDiscoveryConnection = new NetConnection(this, h);
    target.m_uPort = m_Settings.m_uDiscoveryPort;
    m_pDiscoveryConnection->m_Address = target;
    return true;
}

std::vector<uint8_t> cNetSession::BuildGameInfo(const MultiplayerGameInfo& info, int32_t players, uint16_t reason,
                                                int32_t slot)
{
    const int32_t nName = FieldLength(info.m_szGameName, 260);
    const int32_t nHost = FieldLength(info.m_szPlayerName, 260);
    // Game and host name share one text, "Castle" and "Ann" becoming "Castle*Ann"; ParseGameInfo
    // splits it again.
    std::u16string game(info.m_szGameName, size_t(nName));
    game += u'*';
    game.append(info.m_szPlayerName, size_t(nHost));
    cByteWriter out;
    out.WriteU8(kGameInfoId);
    PutText(out, game.c_str(), int32_t(game.size()));
    PutText(out, info.m_szScenario, FieldLength(info.m_szScenario, 260));
    PutText(out, u"", 0);   // the password field always goes empty
    // The order and widths from here on must match the reads in ParseGameInfo.
    out.WriteS32(info.m_iGameSpeed);
    out.WriteS32(info.m_bCustomCastles ? 1 : 0);
    out.WriteS32(info.m_bLockTeams ? 1 : 0);
    out.WriteS32(info.m_iStartingResources);
    out.WriteS32(info.m_iMaxPlayers);
    out.WriteS32(info.m_iGameVersion);
    out.WriteS32(players);
    out.WriteU16(reason);
    out.WriteS32(slot);
    // Must stay the last byte: SendGameInfo drops it for TCP by shortening the length by one.
    out.WriteU8(kFrameTrailer);
    return out.Take();
}

// On false, out may already be partly filled, so its contents count only after true.
bool cNetSession::ParseGameInfo(const uint8_t* data, int32_t size, bool bWithTrailer, NetGameInfoFields& out)
{
    if (!data || size < 1)
        return false;
    cByteReader in(data, size_t(size));
    uint8_t id;
    std::u16string game;
    in.ReadU8(id);
    // 2 * 259 + 1 = 519 characters: two full names and the star between them.
    if (id != kGameInfoId || !GetText(in, 2 * kMaxNameChars + 1, game) ||
        !GetText(in, kMaxNameChars, out.m_Scenario) || !GetText(in, kMaxPasswordChars, out.m_Password))
        return false;
    // These reads are not checked one by one; the Failed() test below covers them all before
    // success is reported.
    in.ReadS32(out.m_iGameSpeed);
    in.ReadS32(out.m_bCustomCastles);
    in.ReadS32(out.m_bLockTeams);
    in.ReadS32(out.m_iStartingResources);
    in.ReadS32(out.m_iMaxPlayers);
    in.ReadS32(out.m_iGameVersion);
    in.ReadS32(out.m_iNumPlayers);
    in.ReadU16(out.m_uReason);
    in.ReadS32(out.m_iSlot);
    if (bWithTrailer)
    {
        uint8_t end;
        if (!in.ReadU8(end) || end != kFrameTrailer)
            return false;
    }
    // Leftover bytes are refused too, so bWithTrailer must match how the packet arrived.
    if (in.Failed() || in.Remaining() != 0)
        return false;
    const size_t star = game.find(u'*');
    out.m_bHasHostName = star != std::u16string::npos;
    // Without a star, substr(0, npos) takes the whole text as the game name.
    out.m_GameName = game.substr(0, star);
    out.m_HostName = out.m_bHasHostName ? game.substr(star + 1) : std::u16string();
    // The limit on the joined text would let one half run past 259 characters, so each is checked
    // separately.
    if (out.m_GameName.size() > size_t(kMaxNameChars) || out.m_HostName.size() > size_t(kMaxNameChars))
        return false;
    out.m_bCustomCastles = out.m_bCustomCastles != 0;
    out.m_bLockTeams = out.m_bLockTeams != 0;
    return true;
}

void cNetSession::SendGameInfo(NetConnection* connection, const MultiplayerGameInfo& info, uint16_t reason,
                               int32_t slot)
{
    // The host has no connection to itself, hence the + 1.
    const std::vector<uint8_t> packet = BuildGameInfo(info, m_iConnectionCount + 1, reason, slot);
    if (connection)
    {
        // Send frames the message and adds its own trailer, so the packet's is left off.
        connection->Send(packet.data(), int32_t(packet.size()) - 1);
        return;
    }
    if (m_pDiscoveryConnection)
        sockets::SendTo(m_pDiscoveryConnection->m_hSocket, packet.data(), packet.size(),
                        m_pDiscoveryConnection->m_Address);
}

void cNetSession::BroadcastGameInfo(const MultiplayerGameInfo& info)
{
    SendGameInfo(nullptr, info, 0, -1);
}

// Takes at most one datagram per call; false means either that none was read or that the one read
// was rejected.
bool cNetSession::ReceiveGameInfo(NetGameInfoFields& out)
{
    if (!m_pDiscoveryConnection)
        return false;
    uint8_t datagram[kMaxDatagramBytes];
    sockets::Address from;
    const long n = sockets::RecvFrom(m_pDiscoveryConnection->m_hSocket, datagram, sizeof datagram, &from);
    if (n <= 0)
        return false;
    out = NetGameInfoFields();
    if (!ParseGameInfo(datagram, int32_t(n), true, out))
        return false;
    // Fits the longest dotted address, 15 characters and the zero.
    char address[16];
    sockets::FormatAddress(from, address, sizeof address);
    out.m_Address = Utf8ToU16(address);
    return true;
}
