// The host's notifications of vassals, knights, mercenaries, agreements,
// combat news and the ends of games and scenarios. Most are a row of fixed
// fields; their layouts are one letter a field:
//   b  8-bit value            h  8-bit house, 0..15     o  8-bit house or -1
//   w  16-bit value           r  16-bit parcel, 0..499  d  32-bit value
// Values travel signed and are sign-extended when read.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/ByteStream.h"
#include "net/NetWireDecode.h"

class cNetSession;
class NetConnection;
class cPlayer;

enum NetVassalMessageId : uint8_t
{
    MsgCastleUnderAttack = 33,
    MsgLeaveCombatView = 36,
    MsgAddCompanyToBattle = 37,
    MsgVassalCreated = 38,
    MsgVassalAssignedToPlayer = 39,
    MsgRemovedFromParcel = 40,
    MsgUnlinkVassalFromParcel = 41,
    MsgVassalMovedFromPlayerToPlayer = 42,
    MsgVassalMovedToHomelessPool = 43,
    MsgVassalMovedToUnassignedPool = 44,
    MsgVassalRemovedFromPlayer = 45,
    MsgVassalMovedFromHomelessToPlayer = 46,
    MsgVassalMovedFromCapturedToPlayer = 47,
    MsgVassalMovedFromCapturedToVoid = 48,
    MsgVassalKilled = 49,
    MsgVassalMovedToCapturePool = 50,
    MsgMercenaryCreateVassal = 51,
    MsgMercenaryMovedToParcel = 52,
    MsgMercenaryHiredByPlayer = 53,
    MsgMercenaryDestroyed = 54,
    MsgVassalLeaving = 59,
    MsgVassalAvailable = 60,
    MsgRemoveKnightsFromRansomUI = 62,
    MsgKnightExecuted = 64,
    MsgKnightReparented = 65,
    MsgKnightReturnedHome = 66,
    MsgKnightReturnedToUnassigned = 67,
    MsgReplaceRetainer = 68,
    MsgAgentReport = 69,
    MsgAgreementRefused = 98,
    MsgRemoveAgreement = 99,
    MsgAgreementNews = 102,
    MsgPostBattleInfo = 118,
    MsgRansomDialog = 119,
    MsgGameEnd = 125,
    MsgPlayerDefeated = 126,
    MsgGameCallback53 = 127,
    MsgSelectMercenaryTarget = 148,
    MsgCombatNews = 149,
    MsgRegionVassals = 150,
    MsgCombatMarked = 151,
    MsgReleaseCapturedVassal = 152,
};

// The most fields a row message holds (37: an 8-bit value and seventeen 32-bit).
constexpr int32_t kWireMaxRowFields = 18;
// The most men of a company entering a battle (37).
constexpr int32_t kWireMaxCompanyUnits = 200;
// The post-battle record of 118: a count and room for 40 entries.
constexpr int32_t kWirePostBattleEntries = 40;
constexpr int32_t kWirePostBattleRecordBytes = 4 + 4 * kWirePostBattleEntries;
// The house summary of 125 and 126.
constexpr int32_t kWireHouseSummaryBytes = 85;

// The layout of a row message, null for any other ID.
const char* RowLayout(uint8_t id);
// The message's length, ID byte included (0 for no row message).
int32_t RowLength(uint8_t id);
// Lays the row out (the buffer holds RowLength(id) bytes); missing values are 0.
// Answers the length, 0 for no row message.
int32_t WriteRow(uint8_t id, const int32_t* values, int32_t count, uint8_t* out);
// Reads the fields after the ID into values (kWireMaxRowFields of room);
// false unless they fill the message exactly and every house and parcel
// field names one of the tables.
bool ReadRow(uint8_t id, cByteReader& in, int32_t* values);

// The house summary record of the player as 125 and 126 carry it: treasury,
// conquered-by, statistics 0 and 1 (16-bit), 2..9, the end time (a double),
// the nine battle statistics.
void WriteHouseSummary(const cPlayer& player, uint8_t (&out)[kWireHouseSummaryBytes]);

// Sends a row message of the values to one connection or the list from it.
void SendRow(cNetSession& session, NetConnection* to, uint8_t id, std::initializer_list<int32_t> values);
// 118: the player, the record (count, then the entries, at most 40), the value.
void SendPostBattleInfo(cNetSession& session, NetConnection* to, int32_t player, const int32_t* entries,
                        int32_t count, int32_t value);
// 125 (player, value) and 126 (value, player), then the player's summary.
void SendHouseSummary(cNetSession& session, NetConnection* to, uint8_t id, int32_t player, int32_t value);

// 129 (with the winner) and 154: the battle scenario's results, one record
// of 40 bytes a house, to every client of the session.
void SendScenarioResults(cNetSession& session, uint8_t id);

namespace netwire
{
void RegisterVassalDecoders(DecoderEntry (&entries)[256]);
}
