// The game's messages between the host and its clients: battle orders (both
// ways, stamped by the host with its effect tick), the requests of a house
// (client to host) and the notifications of changes (host to clients).
// Fields are packed little-endian; the lengths below are those of the
// message without its frame, ID byte included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "net/NetWire.h"

class cServerGame;

enum NetGameMessageId : uint8_t
{
    // battle orders
    MsgGateCommand = 2,
    MsgMoveCompany = 3,
    MsgEnterContainer = 4,
    MsgAttackCompany = 5,
    MsgSetMeleeMode = 6,
    MsgAttack = 7,
    MsgAttackObject = 8,
    MsgFillMoat = 9,
    MsgHold = 10,
    MsgCharge = 11,
    MsgChangeFormation = 12,
    MsgToggleKnightPosition = 13,
    MsgPlayerPresence = 14,
    MsgWithdrawOrSurrender = 120,
    // requests
    MsgArmyDetachKnights = 28,
    MsgAssignVassal = 30,
    MsgAssignVassalRefused = 31,
    MsgArmyMove = 32,
    MsgRansomChoice = 56,
    MsgRansomAnswer = 58,
    MsgArmyAttackArmy = 78,
    MsgArmyMerge = 79,
    MsgArmyMoveToParcel = 80,
    MsgArmyAttackParcel = 81,
    MsgArmySplit = 82,
    MsgArmyRaze = 83,
    MsgArmySeaTravelToParcel = 84,
    MsgShipToParcel = 85,
    MsgArmySeaTravelTo = 86,
    MsgSelectMercenaryTargetRequest = 87,
    MsgHireMercenary = 88,
    MsgReleaseMercenary = 89,
    MsgSetArmyAIControl = 90,
    MsgArmyForcedMarch = 91,
    MsgArmyPillage = 92,
    MsgBatchCallToArms = 93,
    MsgStartCastleConstruction = 94,
    MsgCastleRepair = 95,
    MsgCastleRepairGranted = 96,
    MsgProposeAgreement = 97,
    MsgAgreementResponse = 100,
    MsgAgreementResponseResult = 101,
    MsgSetDisposition = 103,
    MsgSetFightingModes = 104,
    MsgConfirmPendingPlayer = 128,
    // notifications
    MsgRemoveArmy = 22,
    MsgRegionOwner = 29,
    MsgRemoveCombat = 34,
    MsgOpenTacticalBattle = 35,
    MsgRatingChanged = 105,
    MsgRelationshipChanged = 106,
    MsgRansomCaptor = 55,
    MsgRansomCaptive = 57,
    MsgGainedVassals = 61,
    MsgPaidRansom = 63,
    MsgScenarioEnd = 129,
    MsgScenarioRecords = 154,
    // the state re-sent between ticks
    MsgArmySummaryShort = 18,
    MsgArmySummary = 19,
    MsgArmySummaryShortB = 20,
    MsgArmySummaryB = 21,
    MsgParcelStateId = 70,
    // armies, ships, parcels by kind and houses (NetWireState.h)
    MsgCreateArmy = 15,
    MsgArmyDetail = 16,
    MsgArmyDetailB = 17,
    MsgCreateShip = 23,
    MsgRemoveEmptyParcelShip = 24,
    MsgRemoveShip = 25,
    MsgShipMotion = 26,
    MsgArmyAboardShip = 27,
    MsgParcelStateCathedralId = 71,
    MsgParcelStateManorId = 72,
    MsgParcelStateTownId = 73,
    MsgParcelStateCityId = 74,
    MsgParcelStateFiefId = 75,
    MsgParcelStateCastleId = 76,
    MsgPlayerState = 77,
    MsgPlayerStatus = 153,
    MsgArmyState = 156,
    MsgSelectArmy = 155,
};

// The bits of a parcel's flag word that its state message carries.
constexpr uint32_t kParcelStateLowBits = 0x1FFFF;

// Lists and records of fixed room.
constexpr int32_t kWireKnightList = 21;        // 20 IDs and the end mark -1
constexpr int32_t kWireKnightIDs = 20;
constexpr int32_t kWireScenarioRecords = 16;   // one per house
constexpr int32_t kWireScenarioRecordBytes = 40;
constexpr int32_t kWireHouses = 16;
constexpr int32_t kWireParcels = 500;
// The largest counted parcel list of 93 and offer list of 96 a frame can hold.
constexpr int32_t kWireMaxCallToArms = 4096;
constexpr int32_t kWireMaxRepairOffers = 64;

// One battle order as it travels: which message, and the values it carries
// (each message uses those of its layout).
struct sBattleOrder
{
    uint8_t m_uId = 0;
    int32_t m_iBattle = -1;
    int32_t m_iCompany = -1;   // gatehouse object for 2, player for 14 and 120
    int32_t m_iValue = 0;      // target, object, formation, mode or facing
    float m_Point[2] = {0.0f, 0.0f};
    uint8_t m_uRequest = 0;    // the run flag of 3, the flag of 14 and 120
    float m_fSpeed = 0.0f;
    int32_t m_iTick = 0;
};

// The message's length, 0 for an ID that is no battle order.
int32_t BattleOrderLength(uint8_t id);
// Lays the order out (the buffer holds at least 27 bytes); answers its length.
int32_t WriteBattleOrder(const sBattleOrder& order, uint8_t* out);
// Reads the fields after the ID; false unless they fill the message exactly.
bool ReadBattleOrder(uint8_t id, cByteReader& in, sBattleOrder& order);
// The order queued on the battle for its tick; false when it names what is not there.
bool QueueBattleOrder(cServerGame& server, const sBattleOrder& order);
// The house that may give the order: the company's (the gatehouse's for 2),
// the named player for 14 and 120; -1 when the battle or what it names is missing.
int32_t BattleOrderHouse(cServerGame& server, const sBattleOrder& order);

// A knight list of 21 values: the first count IDs (at most 20), then -1.
void WriteKnightList(cWireWriter& w, const int32_t* knights, int32_t count);
// Reads a knight list; the IDs before the first -1 (none after the 20th).
bool ReadKnightList(cByteReader& in, int32_t (&knights)[kWireKnightList], int32_t& count);

// The values of 35: the combat's eleven (its two texts narrow here, UTF-16 on
// the wire), then the battle's seed and start tick.
struct sOpenTacticalBattle
{
    static constexpr int32_t kMaxTextChars = 259;
    int32_t m_iCombat = -1;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_iParcel = -1;
    std::string m_CombatMap;
    std::string m_CastleLayout;   // empty: none
    int32_t m_Values[6] = {};     // c, d, attacker, f, defender, h
    int32_t m_iSeed = 0;
    int32_t m_iStartTick = 0;
};
// Answers the message's length (0 when the buffer is too small).
int32_t WriteOpenTacticalBattle(const sOpenTacticalBattle& battle, std::vector<uint8_t>& out);
// The fields after the ID; false unless the counted texts (at most 259
// characters, zero-ended) and the eight values fill the message exactly.
bool ReadOpenTacticalBattle(cByteReader& in, sOpenTacticalBattle& battle);
