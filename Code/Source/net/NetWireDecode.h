// What a decoder of the wire sees: the session, the connection a frame came
// on, the current message system and the frame's message. A decoder reads the
// fields through the bounded reader (positioned after the ID byte), answers
// false for a message whose fields do not fill it exactly or whose counts do
// not fit, and calls one operation of the message system otherwise.
#pragma once

#include <cstdint>

#include "core/ByteStream.h"
#include "net/cNetMessage.h"

class cMessageSystem;
class cNetSession;
class NetConnection;

namespace netwire
{
// Where a message may arrive: on the server, on a client, or on both.
enum Direction : uint8_t
{
    kNone = 0,
    kToServer = 1,
    kToClient = 2,
    kBoth = 3,
};

struct DecodeContext
{
    cNetSession& session;
    NetConnection* from;
    cMessageSystem& messages;
    bool bServer;
    cNetMessage message;
};

using Decoder = bool (*)(DecodeContext&, cByteReader&);

struct DecoderEntry
{
    Decoder decode = nullptr;
    Direction direction = kNone;
};

inline bool Done(const cByteReader& in) { return !in.Failed() && in.Remaining() == 0; }

// The decoders of the game's messages (battle orders, requests and
// notifications), entered into the dispatcher's table.
void RegisterGameDecoders(DecoderEntry (&entries)[256]);
// The decoders of the kingdom map's state: armies, ships, parcels, houses.
void RegisterStateDecoders(DecoderEntry (&entries)[256]);
}
