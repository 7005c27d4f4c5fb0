// The wire: the sending operation of each session, staging-room and service
// message, and the dispatcher that decodes a received frame by its ID into
// one operation of the message system.
//
// The dispatcher trusts nothing of a frame: its length must be 1..49,995 and
// its trailer 0x45, a decoder reads only the frame's message and its fields
// must fill the message exactly, counts and texts are checked against the
// message and against the fields they go into, and a message that goes the
// wrong way (a server's message from a client, or back) is refused. A refused
// frame is skipped by its length and logged; a peer that sends a second one
// is dropped.
#include <algorithm>
#include <cstring>

#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "net/NetWire.h"
#include "net/NetWireDecode.h"
#include "net/cMessageSystem.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetMessage.h"
#include "net/cNetSession.h"
#include "platform/win/WinApi.h"
#include "resource/cServerGame.h"

namespace
{
// The shared work buffer of the variable messages up to kWorkBufferBytes.
uint8_t g_aWorkBuffer[cNetSession::kWorkBufferBytes];

// Counts the UTF-16 units before the zero. Null counts as 0, so SendChat turns a null text into an
// empty one; SendSlotName tests for null itself, because there null and empty differ.
int32_t TextLength(const char16_t* text)
{
    int32_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

using namespace netwire;

// On the server a client speaks only for its own slot; a joiner without one
// yet speaks for none (its message is dropped without offence).
bool SenderSlot(DecodeContext& c, int32_t& slot)
{
    // On a client the slot stays as the message gave it, since the server reports on all players.
    if (!c.bServer)
        return true;
    if (!c.from || c.from->m_iSlot < 0)
        return false;
    // Overwrites the slot the message claimed, so a client that names another player's slot still
    // acts for its own.
    slot = c.from->m_iSlot;
    return true;
}

// The pattern of most decoders here: read all fields, ask Done once, and touch the game's state
// only after that, so a short or overlong message changes nothing.
bool DecodeAllowedTick(DecodeContext&, cByteReader& in)
{
    int32_t tick;
    in.ReadS32(tick);
    if (!Done(in))
        return false;
    GetServerGame().m_iClientAllowedTick = tick;
    return true;
}

bool DecodeChat(DecodeContext& c, cByteReader& in)
{
    int32_t slot, kind, target;
    in.ReadS32(slot);
    in.ReadS32(kind);
    in.ReadS32(target);
    // The text fills the rest of the message: whole 16-bit units and at least the closing zero.
    // "Hi" leaves 6 bytes, which gives ReadWireText a count of 3.
    if (in.Failed() || in.Remaining() < 2 || in.Remaining() % 2 != 0)
        return false;
    // One text buffer serves every chat message (main thread only).
    static std::u16string s_Text;
    // The pointer handed to ShowChatMessage points into this buffer, so its contents last only
    // until the next chat message is decoded.
    std::u16string& text = s_Text;
    if (!ReadWireText(in, int32_t(in.Remaining() / 2), text) || !Done(in))
        return false;
    // True means the message was well formed, even though it is not applied. False would make
    // DispatchMessage count it against the sender as a bad frame.
    if (!SenderSlot(c, slot))
        return true;
    c.messages.ShowChatMessage(slot, text.c_str(), kind, target);
    return true;
}

bool DecodeYourPlayerID(DecodeContext& c, cByteReader& in)
{
    // Read as signed, so the byte 255 that SendYourPlayerID makes of -1 arrives as -1 again.
    int8_t player;
    in.ReadS8(player);
    if (!Done(in))
        return false;
    c.messages.ClientProcessLocalPlayer(player);
    return true;
}

// The layout is fixed: the ID, 73 bytes that are skipped, 24 units of password and the version, 1
// + 73 + 48 + 4 = 126 bytes. SendJoinRequest places its fields at the same offsets.
bool DecodeJoinRequest(DecodeContext& c, cByteReader& in)
{
    if (!in.Skip(73))
        return false;
    char16_t password[24] = {};
    for (char16_t& ch : password)
    {
        uint16_t v;
        in.ReadU16(v);
        ch = char16_t(v);
    }
    int32_t version;
    in.ReadS32(version);
    // CheckJoinRequest compares the password as zero-terminated text. With 24 units and no zero
    // among them the comparison could run past the array, so such a request counts as malformed.
    if (!Done(in) || std::find(std::begin(password), std::end(password), u'\0') == std::end(password))
        return false;
    // The result is not looked at: a wrong password or version is answered by CheckJoinRequest
    // itself and is no fault of the frame.
    c.session.CheckJoinRequest(c.from, password, version);
    return true;
}

bool DecodeLaunchGame(DecodeContext& c, cByteReader& in)
{
    if (!Done(in))
        return false;
    c.messages.ClientProcessStartGame();
    return true;
}

bool DecodeStartReady(DecodeContext& c, cByteReader& in)
{
    uint8_t count;
    in.ReadU8(count);
    if (!Done(in))
        return false;
    if (c.from)
        c.from->m_bReady = 1;
    c.session.m_iGamePlayerCount = count;
    return true;
}

// For messages whose operation reads the raw bytes itself: size counts the bytes after the ID.
// Skip fails on a shorter message and Done on a longer one.
bool DecodeWhole(cByteReader& in, int32_t size) { return in.Skip(size_t(size)) && Done(in); }

bool DecodeEvent(DecodeContext& c, cByteReader& in)
{
    if (!DecodeWhole(in, kEventRecordBytes))
        return false;
    c.messages.ClientProcessEvent(c.message);
    return true;
}

bool DecodeServerExitGame(DecodeContext& c, cByteReader& in)
{
    if (!Done(in))
        return false;
    c.messages.ClientProcessServerExitGame(c.message);
    return true;
}

bool DecodePlayerLeft(DecodeContext& c, cByteReader& in)
{
    if (!DecodeWhole(in, 1))
        return false;
    if (!c.bServer)
    {
        c.messages.ProcessPlayerLeft(c.message);
        return true;
    }
    // A client leaves for its own house only, whatever it names; the sweep
    // that closes its connection does not hand the house over again.
    if (!c.from)
        return true;
    // -1 means the connection holds no house; then there is nothing to hand over, but the
    // connection is still closed below.
    if (c.from->m_iPlayerID != -1)
    {
        // The message is rebuilt from the connection's own house, so the byte the client sent has
        // no effect. It lives on the stack and holds for this call only.
        const uint8_t own[2] = {MsgPlayerLeft, uint8_t(c.from->m_iPlayerID)};
        c.messages.ProcessPlayerLeft(cNetMessage{own, 2, c.from});
        // Cleared after the operation, which may still need the house; a second leave message then
        // finds -1 and hands nothing over.
        c.from->m_iPlayerID = -1;
    }
    c.from->m_bDead = 1;
    return true;
}

bool DecodeGameInfo(DecodeContext& c, cByteReader&)
{
    NetGameInfoFields fields;
    // ParseGameInfo takes the whole message with its ID, so the reader goes unused here. The
    // fields land in a local record first, and a message that fails to parse leaves the game info
    // as it was.
    if (!cNetSession::ParseGameInfo(c.message.pData, c.message.iSize, false, fields))
        return false;
    if (g_pMultiplayerInterface)
    {
        MultiplayerGameInfo& info = *g_pMultiplayerInterface->m_pGameInfo;
        CopyGameInfoText(info.m_szGameName, fields.m_GameName.c_str());
        CopyGameInfoText(info.m_szScenario, fields.m_Scenario.c_str());
        CopyGameInfoText(info.m_szPassword, fields.m_Password.c_str());
        info.m_iGameSpeed = fields.m_iGameSpeed;
        info.m_bCustomCastles = fields.m_bCustomCastles != 0;
        info.m_bLockTeams = fields.m_bLockTeams != 0;
        info.m_iMaxPlayers = fields.m_iMaxPlayers;
        info.m_iGameVersion = fields.m_iGameVersion;
    }
    // Bits 2 and 4 are the version and password refusals of CheckJoinRequest, 2 | 4 = 6. A refusal
    // also carries slot -1, so the local slot keeps its old value. It is set before
    // ClientProcessGameSettings so that the operation already finds the new slot.
    if ((fields.m_uReason & 6) == 0 && fields.m_iSlot >= 0 && fields.m_iSlot < cNetSession::kPlayerSlots)
        g_iLocalNetSlot = fields.m_iSlot;
    c.messages.ClientProcessGameSettings(fields.m_uReason);
    return true;
}

bool DecodeSlotName(DecodeContext& c, cByteReader& in)
{
    int32_t slot, n;
    in.ReadS32(slot);
    in.ReadS32(n);
    // n counts the closing zero, and 0 stands for no name. The rest of the message must be exactly
    // the text: "Bob" has n = 4 and 8 bytes.
    if (in.Failed() || n < 0 || n - 1 > cNetSession::kMaxNameChars || in.Remaining() != size_t(n) * 2)
        return false;
    std::u16string name;
    if (n > 0 && !ReadWireText(in, n, name))
        return false;
    // SenderSlot comes before the range test because on the server it replaces the slot. A
    // well-formed message with an unusable slot returns true and is ignored without counting as a
    // bad frame.
    if (!Done(in) || !SenderSlot(c, slot) || slot < 0 || slot >= cNetSession::kPlayerSlots)
        return Done(in);
    c.messages.ProcessPlayerName(n > 0 ? name.c_str() : nullptr, slot);
    return true;
}

bool DecodePlayerReady(DecodeContext& c, cByteReader& in)
{
    int32_t slot;
    uint8_t ready;
    in.ReadS32(slot);
    in.ReadU8(ready);
    if (!Done(in))
        return false;
    if (SenderSlot(c, slot) && slot >= 0 && slot < cNetSession::kPlayerSlots)
        c.messages.ProcessPlayerReady(ready != 0, slot);
    return true;
}

// A slot and a 32-bit value, for one of the client's slot operations.
template <void (cMessageSystem::*Apply)(int32_t, int32_t)>
bool DecodeSlotValue(DecodeContext& c, cByteReader& in)
{
    int32_t slot, value;
    in.ReadS32(slot);
    in.ReadS32(value);
    if (!Done(in))
        return false;
    // Slots outside the table are ignored without blame, while the value goes on as read. The
    // template argument picks the operation, so one decoder serves house, colour, pattern,
    // portrait and trim messages.
    if (slot >= 0 && slot < cNetSession::kPlayerSlots)
        (c.messages.*Apply)(slot, value);
    return true;
}

// A request without fields for the sender's slot.
template <void (cMessageSystem::*Apply)(int32_t)>
bool DecodeSlotRequest(DecodeContext& c, cByteReader& in)
{
    if (!Done(in))
        return false;
    // The message names no slot, so it starts at -1 and the operation runs only if SenderSlot
    // fills in the connection's own.
    int32_t slot = -1;
    if (SenderSlot(c, slot) && slot >= 0)
        (c.messages.*Apply)(slot);
    return true;
}

bool DecodeKeepAlive(DecodeContext&, cByteReader& in) { return Done(in); }

bool DecodeCastleList(DecodeContext& c, cByteReader&)
{
    int32_t origin;
    std::vector<NetCastleRecord> castles;
    // The read serves as a check of the whole list; its result is dropped, and ProcessCastleList
    // gets the raw message.
    if (!ReadCastleList(c.message, origin, castles))
        return false;
    c.messages.ProcessCastleList(c.message);
    return true;
}

bool DecodeChooseHouse(DecodeContext& c, cByteReader& in)
{
    int32_t player;
    in.ReadS32(player);
    if (!Done(in))
        return false;
    int32_t slot = -1;
    if (SenderSlot(c, slot) && slot >= 0)
        c.messages.ServerProcessPositionRequest(slot, player);
    return true;
}

bool DecodePing(DecodeContext& c, cByteReader& in)
{
    uint32_t ms;
    in.ReadU32(ms);
    if (!Done(in))
        return false;
    // The sender's time goes back unchanged, so the other side can take the round trip from its
    // own clock alone and the two clocks need not agree.
    if (c.from)
        c.session.SendPong(c.from, ms);
    return true;
}

bool DecodePong(DecodeContext& c, cByteReader& in)
{
    uint32_t ms;
    in.ReadU32(ms);
    if (!Done(in))
        return false;
    const uint32_t now = timeGetTime();
    // A ping stamped 1000 whose pong arrives at 1045 gives 45 ms. A stamp that is not below the
    // current time, as after timeGetTime wraps to 0, gives 0 instead of a huge unsigned
    // difference.
    if (c.from)
        c.from->m_iRoundTripMs = ms < now ? now - ms : 0;
    return true;
}

bool DecodeOpenPlayerSetup(DecodeContext& c, cByteReader& in)
{
    if (!Done(in))
        return false;
    c.messages.ClientProcessAdvanceToPlayerSetup();
    return true;
}

struct DecoderTable
{
    // One entry for each value of the ID byte, so DispatchMessage can index it without a range
    // check. An ID without a decoder is refused there as unknown.
    DecoderEntry entries[256];
    DecoderTable()
    {
        const auto set = [this](uint8_t id, Decoder d, Direction dir) { entries[id] = DecoderEntry{d, dir}; };
        set(MsgAllowedTick, DecodeAllowedTick, kToClient);
        set(MsgChat, DecodeChat, kBoth);
        set(MsgYourPlayerID, DecodeYourPlayerID, kToClient);
        set(MsgJoinRequest, DecodeJoinRequest, kToServer);
        set(MsgLaunchGame, DecodeLaunchGame, kToClient);
        set(MsgStartReady, DecodeStartReady, kBoth);
        set(MsgEvent, DecodeEvent, kToClient);
        set(MsgServerExitGame, DecodeServerExitGame, kToClient);
        set(MsgPlayerLeft, DecodePlayerLeft, kBoth);
        set(MsgGameInfo, DecodeGameInfo, kToClient);
        set(MsgSlotName, DecodeSlotName, kBoth);
        set(MsgPlayerReady, DecodePlayerReady, kBoth);
        set(MsgSlotPlayer, DecodeSlotValue<&cMessageSystem::ClientProcessPlayerPosition>, kToClient);
        set(MsgKeepAlive, DecodeKeepAlive, kBoth);
        set(MsgCastleList, DecodeCastleList, kBoth);
        set(MsgChooseHouse, DecodeChooseHouse, kToServer);
        set(MsgSlotHouse, DecodeSlotValue<&cMessageSystem::ClientProcessPositionGranted>, kToClient);
        set(MsgNextColor, DecodeSlotRequest<&cMessageSystem::ServerProcessNextColor>, kToServer);
        set(MsgPrevColor, DecodeSlotRequest<&cMessageSystem::ServerProcessPrevColor>, kToServer);
        set(MsgSlotColor, DecodeSlotValue<&cMessageSystem::ClientProcessColor>, kToClient);
        set(MsgNextPattern, DecodeSlotRequest<&cMessageSystem::ServerProcessNextPattern>, kToServer);
        set(MsgPrevPattern, DecodeSlotRequest<&cMessageSystem::ServerProcessPrevPattern>, kToServer);
        set(MsgSlotPattern, DecodeSlotValue<&cMessageSystem::ClientProcessPattern>, kToClient);
        set(MsgNextPortrait, DecodeSlotRequest<&cMessageSystem::ServerProcessNextPortrait>, kToServer);
        set(MsgPrevPortrait, DecodeSlotRequest<&cMessageSystem::ServerProcessPrevPortrait>, kToServer);
        set(MsgSlotPortrait, DecodeSlotValue<&cMessageSystem::ClientProcessPortrait>, kToClient);
        set(MsgNextTrim, DecodeSlotRequest<&cMessageSystem::ServerProcessNextTrim>, kToServer);
        set(MsgPrevTrim, DecodeSlotRequest<&cMessageSystem::ServerProcessPrevTrim>, kToServer);
        set(MsgSlotTrim, DecodeSlotValue<&cMessageSystem::ClientProcessTrim>, kToClient);
        set(MsgPing, DecodePing, kBoth);
        set(MsgPong, DecodePong, kBoth);
        set(MsgOpenPlayerSetup, DecodeOpenPlayerSetup, kToClient);
        // The other groups of messages enter the same table. They run last, so an ID they set
        // again would replace the entry made above.
        RegisterGameDecoders(entries);
        RegisterStateDecoders(entries);
    }
};

const DecoderTable g_Decoders;
}

// Reads n units, the last of which must be the zero, and leaves the text without it: n = 3 for
// "Hi" gives two characters. A zero inside the text is refused, since users of c_str() would see a
// shorter text than the count says. After a failure out may hold part of the text.
bool ReadWireText(cByteReader& in, int32_t n, std::u16string& out)
{
    out.clear();
    if (n < 1 || size_t(n) * 2 > in.Remaining())
        return false;
    // Taken before Skip moves the position past the text.
    const uint8_t* p = in.Data() + in.Position();
    in.Skip(size_t(n) * 2);
    out.resize(size_t(n) - 1);
    for (int32_t i = 0; i < n - 1; ++i)
    {
        const char16_t c = char16_t(GetLE16(p + 2 * i));
        if (c == 0)
            return false;
        out[size_t(i)] = c;
    }
    return GetLE16(p + 2 * (n - 1)) == 0;
}

// Takes the whole message, ID included, and builds its own reader, so it does not depend on the
// one DispatchMessage made. After a failure out may hold the records read so far.
bool ReadCastleList(const cNetMessage& message, int32_t& origin, std::vector<NetCastleRecord>& out)
{
    out.clear();
    cByteReader in(message.pData, size_t(message.iSize));
    uint8_t id;
    int32_t count;
    in.ReadU8(id);
    in.ReadS32(origin);
    in.ReadS32(count);
    // Every record takes at least 10 bytes (value, count, the zero).
    if (in.Failed() || id != MsgCastleList || count < 0 || size_t(count) > in.Remaining() / 10)
        return false;
    // The count was held against the bytes present above, so a made-up one cannot ask for a huge
    // block: 95 bytes left allow at most 9 records.
    out.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        NetCastleRecord record;
        int32_t c;
        in.ReadS32(record.m_iValue);
        in.ReadS32(c);
        // Here c leaves out the closing zero, unlike the count of a slot name, hence c + 1. The
        // upper limit is tested first, so the addition cannot overflow.
        if (in.Failed() || c < 0 || c > cNetSession::kMaxNameChars || !ReadWireText(in, c + 1, record.m_Name))
            return false;
        out.push_back(std::move(record));
    }
    return Done(in);
}

void cNetSession::RejectFrame(NetConnection* connection, const char16_t* why, int32_t id)
{
    ++m_iBadFramesSeen;
    const int32_t number = connection ? connection->m_iNumber : -1;
    LogPrintf(kMessagesLog, u"a", u"Network: connection %d sent a frame with %s (ID %d): skipped\n", number, why, id);
    // One bad frame is forgiven; the second marks the connection dead. Without a connection the
    // frame counts in the session's total alone.
    if (connection && ++connection->m_iBadFrames >= 2)
    {
        LogPrintf(kMessagesLog, u"a", u"Network: connection %d sent a bad frame again: dropped\n", number);
        connection->m_bDead = 1;
    }
}

// A frame is a 4-byte little-endian length L, then L bytes: the message and its trailer. A ready
// message of 6 bytes has L = 7, its trailer at frame[10] and the next frame at frame + 11. Returns
// where the next frame starts, or null when reading cannot go on.
const uint8_t* cNetSession::DispatchMessage(NetConnection* connection, const uint8_t* frame, int32_t avail)
{
    if (avail < 4)
        return nullptr;
    const int32_t L = int32_t(GetLE32(frame));
    // A length of 0x80000000 or more turns negative and fails the first test, and the upper limit
    // is tested before L + 4 is formed, so the sum cannot overflow. A frame that has not fully
    // arrived is refused too: the caller must hand over complete ones.
    if (L < 1 || L > kMaxFrameLength || avail < L + 4)
    {
        RejectFrame(connection, u"a bad length", L);
        // Without a usable length the start of the next frame is unknown, so the connection ends
        // at the first such frame instead of the second.
        if (connection)
            connection->m_bDead = 1;
        return nullptr;
    }
    const uint8_t* next = frame + L + 4;
    if (frame[L + 3] != kFrameTrailer)
    {
        // With L = 1 the byte at frame[4] is the trailer's place, not an ID, so the log gets -1.
        RejectFrame(connection, u"a bad trailer", L > 1 ? frame[4] : -1);
        return next;
    }
    if (L == 1)
    {
        RejectFrame(connection, u"no message", -1);
        return next;
    }
    const uint8_t id = frame[4];
    cMessageSystem* pMessages = GetMessageSystem();
    const DecoderEntry& entry = g_Decoders.entries[id];
    if (!entry.decode || !pMessages)
    {
        RejectFrame(connection, u"an unknown ID", id);
        return next;
    }
    const bool bServer = pMessages->IsServer();
    // The direction is a set of bits, which lets kBoth pass on either side.
    if (!(entry.direction & (bServer ? kToServer : kToClient)))
    {
        RejectFrame(connection, u"the wrong direction", id);
        return next;
    }
    // The context holds the message with its ID, L - 1 bytes; the reader starts behind the ID with
    // L - 2. L is at least 2 here, so a message of the ID alone gives an empty reader.
    DecodeContext context{*this, connection, *pMessages, bServer, cNetMessage{frame + 4, L - 1, connection}};
    cByteReader in(frame + 5, size_t(L - 2));
    if (!entry.decode(context, in))
        RejectFrame(connection, u"malformed fields", id);
    return next;
}

// ---------------------------------------------------------------------------
// sending

void cNetSession::SendMessage(NetConnection* to, const uint8_t* message, int32_t length)
{
    SendToList(to, message, length);
}

void cNetSession::SendAllowedTick(NetConnection* to, int32_t tick)
{
    uint8_t m[5];
    cWireWriter w(m);
    w.U8(MsgAllowedTick);
    w.S32(tick);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendChat(NetConnection* to, int32_t slot, int32_t kind, int32_t target, const char16_t* text)
{
    const int32_t n = TextLength(text);
    // 15 is the ID, three 32-bit fields and the closing zero, 1 + 12 + 2; "Hi" makes 19 bytes.
    const int32_t length = 15 + 2 * n;
    std::vector<uint8_t> heap;
    // The buffer is shared with SendCastleList, so no other variable message may be built in it
    // until this one has been passed to SendMessage. Longer texts get a block of their own.
    uint8_t* p = g_aWorkBuffer;
    if (length > kWorkBufferBytes)
    {
        heap.resize(size_t(length));
        p = heap.data();
    }
    cWireWriter w(p);
    w.U8(MsgChat);
    w.S32(slot);
    w.S32(kind);
    w.S32(target);
    w.Chars(text, n);
    w.U16(0);
    SendMessage(to, p, w.Length());
}

void cNetSession::SendYourPlayerID(NetConnection* to, int32_t playerID)
{
    const uint8_t m[2] = {MsgYourPlayerID, uint8_t(playerID)};
    SendMessage(to, m, 2);
}

void cNetSession::SendJoinRequest(NetConnection* to, const char16_t* password, int32_t version)
{
    // Zeroed as a whole: the 73 bytes that stay unset go out as zeros, and so does the password's
    // tail, which supplies the zero DecodeJoinRequest looks for.
    uint8_t m[kJoinRequestBytes] = {};
    cWireWriter w(m);
    w.U8(MsgJoinRequest);
    uint8_t* pPassword = m + 1 + 73;
    const int32_t n = std::min(TextLength(password), kMaxPasswordChars);
    cWireWriter pw(pPassword);
    pw.Chars(password, n);
    PutLE32(m + 1 + 73 + 48, uint32_t(version));
    SendMessage(to, m, kJoinRequestBytes);
}

void cNetSession::SendLaunchGame(NetConnection* to)
{
    const uint8_t m = MsgLaunchGame;
    SendMessage(to, &m, 1);
}

void cNetSession::SendStartReady(NetConnection* to, int32_t count)
{
    const uint8_t m[2] = {MsgStartReady, uint8_t(count)};
    SendMessage(to, m, 2);
}

void cNetSession::SendServerExitGame(NetConnection* to)
{
    const uint8_t m = MsgServerExitGame;
    SendMessage(to, &m, 1);
}

void cNetSession::SendPlayerLeft(NetConnection* to, int32_t playerID)
{
    const uint8_t m[2] = {MsgPlayerLeft, uint8_t(playerID)};
    SendMessage(to, m, 2);
}

void cNetSession::SendSlotName(NetConnection* to, int32_t slot, const char16_t* name)
{
    // A null name gives -1 and so n = 0, which empties the slot; an empty name gives 0 and n = 1,
    // a text of just its zero.
    const int32_t chars = name ? std::min(TextLength(name), kMaxNameChars) : -1;
    const int32_t n = chars + 1;   // with its zero; 0 empties the slot
    uint8_t m[9 + 2 * (kMaxNameChars + 1)];
    cWireWriter w(m);
    w.U8(MsgSlotName);
    w.S32(slot);
    w.S32(n);
    if (n > 0)
    {
        w.Chars(name, chars);
        w.U16(0);
    }
    SendMessage(to, m, w.Length());
}

void cNetSession::SendPlayerReady(NetConnection* to, int32_t slot, bool ready)
{
    uint8_t m[6];
    cWireWriter w(m);
    w.U8(MsgPlayerReady);
    w.S32(slot);
    w.U8(ready ? 1 : 0);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendSlotPlayer(NetConnection* to, int32_t slot, int32_t playerID)
{
    SendSlotValue(to, MsgSlotPlayer, slot, playerID);
}

void cNetSession::SendKeepAlive(NetConnection* to)
{
    // Sent on this one connection directly, as ping and pong are, and not through SendMessage,
    // which passes it to SendToList.
    const uint8_t m = MsgKeepAlive;
    if (to)
        to->Send(&m, 1);
}

void cNetSession::SendCastleList(NetConnection* to, int32_t origin, const std::vector<NetCastleRecord>& castles)
{
    size_t length = 9;
    // Must count exactly what the loop below writes, with the same cut at kMaxNameChars, because
    // the buffer is chosen by this sum. A castle named "York" takes 8 + 2 * 5 = 18 bytes.
    for (const NetCastleRecord& c : castles)
        length += 8 + 2 * (std::min(c.m_Name.size(), size_t(kMaxNameChars)) + 1);
    std::vector<uint8_t> heap;
    uint8_t* p = g_aWorkBuffer;
    if (length > size_t(kWorkBufferBytes))
    {
        heap.resize(length);
        p = heap.data();
    }
    cWireWriter w(p);
    w.U8(MsgCastleList);
    w.S32(origin);
    w.S32(int32_t(castles.size()));
    for (const NetCastleRecord& c : castles)
    {
        const int32_t n = int32_t(std::min(c.m_Name.size(), size_t(kMaxNameChars)));
        w.S32(c.m_iValue);
        w.S32(n);
        w.Chars(c.m_Name.c_str(), n);
        w.U16(0);
    }
    SendMessage(to, p, w.Length());
}

void cNetSession::SendChooseHouse(NetConnection* to, int32_t playerID)
{
    uint8_t m[5];
    cWireWriter w(m);
    w.U8(MsgChooseHouse);
    w.S32(playerID);
    SendMessage(to, m, 5);
}

// The request is its ID alone; the server takes the slot from the connection in DecodeSlotRequest.
void cNetSession::SendSetupRequest(NetConnection* to, uint8_t id)
{
    SendMessage(to, &id, 1);
}

void cNetSession::SendSlotValue(NetConnection* to, uint8_t id, int32_t slot, int32_t value)
{
    uint8_t m[9];
    cWireWriter w(m);
    w.U8(id);
    w.S32(slot);
    w.S32(value);
    SendMessage(to, m, 9);
}

void cNetSession::SendPing(NetConnection* to, uint32_t ms)
{
    uint8_t m[5];
    cWireWriter w(m);
    w.U8(MsgPing);
    w.U32(ms);
    if (to)
        to->Send(m, 5);
}

void cNetSession::SendPong(NetConnection* to, uint32_t ms)
{
    uint8_t m[5];
    cWireWriter w(m);
    w.U8(MsgPong);
    w.U32(ms);
    if (to)
        to->Send(m, 5);
}

void cNetSession::SendOpenPlayerSetup(NetConnection* to)
{
    const uint8_t m = MsgOpenPlayerSetup;
    SendMessage(to, &m, 1);
}
