// A received network message as the session hands it to a receive operation of
// the message system: the message's bytes (its ID byte first), their count, and
// the connection it came on (null for a message the machine made itself). The
// receive operation reads the fields through the bounded reader of core; the
// bytes stay the session's and are valid only during the call.
//
// The seven parcel-state messages share one receive operation name; each has a
// record type of its own so that the seven operations stay apart.
#pragma once

#include <cstdint>

class NetConnection;

struct cNetMessage
{
    const uint8_t* pData = nullptr;
    int32_t iSize = 0;
    NetConnection* pFrom = nullptr;
};

struct MsgParcelState : cNetMessage {};           // 70: normal, estate, farm, church
struct MsgParcelStateCathedral : cNetMessage {};  // 71
struct MsgParcelStateManor : cNetMessage {};      // 72
struct MsgParcelStateTown : cNetMessage {};       // 73
struct MsgParcelStateCity : cNetMessage {};       // 74
struct MsgParcelStateFief : cNetMessage {};       // 75
struct MsgParcelStateCastle : cNetMessage {};     // 76
