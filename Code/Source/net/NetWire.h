// The message IDs of the session, staging-room and service messages, and the
// little writer that lays out a message's fields (packed, little-endian).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ByteStream.h"

struct cNetMessage;
struct NetCastleRecord;

enum NetMessageId : uint8_t
{
    MsgAllowedTick = 1,
    MsgChat = 107,
    MsgYourPlayerID = 108,
    MsgJoinRequest = 110,
    MsgLaunchGame = 111,
    MsgStartReady = 112,
    MsgEvent = 114,
    MsgServerExitGame = 115,
    MsgPlayerLeft = 116,
    MsgGameInfo = 117,
    MsgSlotName = 121,
    MsgPlayerReady = 122,
    MsgSlotPlayer = 123,
    MsgKeepAlive = 124,
    MsgCastleList = 130,
    MsgChooseHouse = 131,
    MsgSlotHouse = 132,
    MsgNextColor = 133,
    MsgPrevColor = 134,
    MsgSlotColor = 135,
    MsgNextPattern = 136,
    MsgPrevPattern = 137,
    MsgSlotPattern = 138,
    MsgNextPortrait = 139,
    MsgPrevPortrait = 140,
    MsgSlotPortrait = 141,
    MsgNextTrim = 142,
    MsgPrevTrim = 143,
    MsgSlotTrim = 144,
    MsgPing = 145,
    MsgPong = 146,
    MsgOpenPlayerSetup = 147,
};

// Message lengths (without the frame) of the fixed messages.
constexpr int32_t kJoinRequestBytes = 126;
constexpr int32_t kEventBytes = 89;
constexpr int32_t kEventRecordBytes = 88;

// Writes fields at a position the caller has sized.
class cWireWriter
{
public:
    explicit cWireWriter(uint8_t* p) : m_pStart(p), m_p(p) {}
    void U8(uint8_t v) { *m_p++ = v; }
    void U16(uint16_t v)
    {
        PutLE16(m_p, v);
        m_p += 2;
    }
    void U32(uint32_t v)
    {
        PutLE32(m_p, v);
        m_p += 4;
    }
    void S32(int32_t v) { U32(uint32_t(v)); }
    void Chars(const char16_t* text, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            U16(uint16_t(text[i]));
    }
    void Bytes(const void* data, size_t n)
    {
        std::memcpy(m_p, data, n);
        m_p += n;
    }
    int32_t Length() const { return int32_t(m_p - m_pStart); }
    uint8_t* Data() const { return m_pStart; }

private:
    uint8_t* m_pStart;
    uint8_t* m_p;
};

// Reads a UTF-16 text of n characters, the last one its zero, into out;
// false when it does not fit the reader's bytes or does not end in a zero.
bool ReadWireText(cByteReader& in, int32_t n, std::u16string& out);

// The castle records of a message 130, every count and name checked against
// the message (names of at most 259 characters); false for a malformed one.
bool ReadCastleList(const cNetMessage& message, int32_t& origin, std::vector<NetCastleRecord>& out);
