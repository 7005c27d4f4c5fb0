// The wire of the game's messages: battle orders, the requests of a house and
// the notifications of changes; their layouts, sending operations and
// decoders. A decoder checks the message against its layout (fixed length,
// or counted parts that fill the message exactly and fit their tables) and
// IDs that index tables (houses 0..15, parcels 0..499) before it calls the
// message system; the message system's server side then checks that the
// connection may make the request at all.
#include <algorithm>
#include <cstring>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObject.h"
#include "core/cLogFile.h"
#include "net/NetWireDecode.h"
#include "net/NetWireGame.h"
#include "net/NetWireVassal.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cServerGame.h"

// ---------------------------------------------------------------------------
// battle orders

int32_t BattleOrderLength(uint8_t id)
{
    // Lengths count the ID byte and must equal what WriteBattleOrder writes and ReadBattleOrder
    // consumes. MsgMoveCompany, for example, is 1 ID + 4 battle + 1 company + 8 point + 4 value +
    // 4 tick + 1 request + 4 speed = 27. An ID that is no battle order gives 0, so callers can use
    // the result as a test as well.
    switch (id)
    {
    case MsgGateCommand: return 13;
    case MsgMoveCompany: return 27;
    case MsgEnterContainer:
    case MsgAttackCompany:
    case MsgAttackObject: return 14;
    case MsgSetMeleeMode: return 11;
    case MsgAttack: return 10;
    case MsgFillMoat: return 18;
    case MsgHold:
    case MsgCharge:
    case MsgToggleKnightPosition: return 13;
    case MsgChangeFormation: return 17;
    case MsgPlayerPresence:
    case MsgWithdrawOrSurrender: return 11;
    default: return 0;
    }
}

namespace
{
uint32_t FloatBits(float f)
{
    // Copying the bytes keeps the exact bit pattern and avoids the undefined behaviour of reading
    // a float through an integer pointer. The decoder does the reverse copy, so a coordinate or
    // speed arrives bit for bit as it was sent.
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
}

// Writes the ID and then the fields in the order of that ID's layout. The fields of sBattleOrder
// are shared between orders, so their meaning depends on m_uId: m_iCompany is a company in most
// orders, an object in the gate command and a house in the last two. The caller's buffer must hold
// the longest order, 27 bytes. A change of order or width here needs the same change in
// ReadBattleOrder and BattleOrderLength.
int32_t WriteBattleOrder(const sBattleOrder& o, uint8_t* out)
{
    cWireWriter w(out);
    w.U8(o.m_uId);
    switch (o.m_uId)
    {
    case MsgGateCommand:
        w.S32(o.m_iBattle), w.S32(o.m_iCompany), w.S32(o.m_iTick);
        break;
    case MsgMoveCompany:
        // Here the company takes a single byte, so only IDs 0..255 survive the trip; 300 would
        // arrive as 44. The gate command, hold, charge, knight position and formation orders carry
        // all 32 bits instead.
        w.S32(o.m_iBattle), w.U8(uint8_t(o.m_iCompany));
        w.U32(FloatBits(o.m_Point[0])), w.U32(FloatBits(o.m_Point[1]));
        w.S32(o.m_iValue), w.S32(o.m_iTick), w.U8(o.m_uRequest), w.U32(FloatBits(o.m_fSpeed));
        break;
    case MsgEnterContainer:
    case MsgAttackCompany:
    case MsgAttackObject:
        w.S32(o.m_iBattle), w.U8(uint8_t(o.m_iCompany)), w.S32(o.m_iValue), w.S32(o.m_iTick);
        break;
    case MsgSetMeleeMode:
        w.S32(o.m_iBattle), w.U8(uint8_t(o.m_iCompany)), w.U8(uint8_t(o.m_iValue)), w.S32(o.m_iTick);
        break;
    case MsgAttack:
        w.S32(o.m_iBattle), w.U8(uint8_t(o.m_iCompany)), w.S32(o.m_iTick);
        break;
    case MsgFillMoat:
        w.S32(o.m_iBattle), w.U8(uint8_t(o.m_iCompany));
        w.U32(FloatBits(o.m_Point[0])), w.U32(FloatBits(o.m_Point[1])), w.S32(o.m_iTick);
        break;
    case MsgHold:
    case MsgCharge:
    case MsgToggleKnightPosition:
        w.S32(o.m_iBattle), w.S32(o.m_iCompany), w.S32(o.m_iTick);
        break;
    case MsgChangeFormation:
        w.S32(o.m_iBattle), w.S32(o.m_iCompany), w.S32(o.m_iValue), w.S32(o.m_iTick);
        break;
    case MsgPlayerPresence:
        // This layout puts the house and the request before the battle, unlike the other orders,
        // which begin with the battle.
        w.U8(uint8_t(o.m_iCompany)), w.U8(o.m_uRequest), w.S32(o.m_iBattle), w.S32(o.m_iTick);
        break;
    case MsgWithdrawOrSurrender:
        w.S32(o.m_iBattle), w.U8(uint8_t(o.m_iCompany)), w.S32(o.m_iTick), w.U8(o.m_uRequest);
        break;
    // The ID byte has already been put into the buffer at this point, but the length 0 tells the
    // caller that there is no message to send.
    default: return 0;
    }
    return w.Length();
}

// Expects the reader to stand just after the ID byte, which the caller passes separately. The
// single reads are not checked one by one; the test at the end covers them all, so the contents of
// the order mean nothing when the result is false.
bool ReadBattleOrder(uint8_t id, cByteReader& in, sBattleOrder& o)
{
    // Fields that the layout of this ID does not carry keep their defaults, so nothing is left
    // over from an earlier use of the same order.
    o = sBattleOrder{};
    o.m_uId = id;
    uint8_t u8 = 0;
    int8_t s8 = 0;
    uint32_t bits = 0;
    const auto point = [&] {
        in.ReadU32(bits), std::memcpy(&o.m_Point[0], &bits, 4);
        in.ReadU32(bits), std::memcpy(&o.m_Point[1], &bits, 4);
    };
    switch (id)
    {
    case MsgGateCommand:
        in.ReadS32(o.m_iBattle), in.ReadS32(o.m_iCompany), in.ReadS32(o.m_iTick);
        break;
    case MsgMoveCompany:
        // The byte goes through an unsigned variable, so a company ID of 200 stays 200 and does
        // not turn negative.
        in.ReadS32(o.m_iBattle), in.ReadU8(u8), o.m_iCompany = u8;
        point();
        in.ReadS32(o.m_iValue), in.ReadS32(o.m_iTick), in.ReadU8(o.m_uRequest);
        in.ReadU32(bits), std::memcpy(&o.m_fSpeed, &bits, 4);
        break;
    case MsgEnterContainer:
    case MsgAttackCompany:
    case MsgAttackObject:
        in.ReadS32(o.m_iBattle), in.ReadU8(u8), o.m_iCompany = u8, in.ReadS32(o.m_iValue), in.ReadS32(o.m_iTick);
        break;
    case MsgSetMeleeMode:
        in.ReadS32(o.m_iBattle), in.ReadU8(u8), o.m_iCompany = u8, in.ReadU8(u8), o.m_iValue = u8;
        in.ReadS32(o.m_iTick);
        break;
    case MsgAttack:
        in.ReadS32(o.m_iBattle), in.ReadU8(u8), o.m_iCompany = u8, in.ReadS32(o.m_iTick);
        break;
    case MsgFillMoat:
        in.ReadS32(o.m_iBattle), in.ReadU8(u8), o.m_iCompany = u8;
        point();
        in.ReadS32(o.m_iTick);
        break;
    case MsgHold:
    case MsgCharge:
    case MsgToggleKnightPosition:
        in.ReadS32(o.m_iBattle), in.ReadS32(o.m_iCompany), in.ReadS32(o.m_iTick);
        break;
    case MsgChangeFormation:
        in.ReadS32(o.m_iBattle), in.ReadS32(o.m_iCompany), in.ReadS32(o.m_iValue), in.ReadS32(o.m_iTick);
        break;
    case MsgPlayerPresence:
        // The house is read as a signed byte, so that a sender's -1, which travels as 255, comes
        // back as -1. With an unsigned read it would become 255 and no longer compare equal to "no
        // house". MsgWithdrawOrSurrender does the same.
        in.ReadS8(s8), o.m_iCompany = s8, in.ReadU8(o.m_uRequest), in.ReadS32(o.m_iBattle), in.ReadS32(o.m_iTick);
        break;
    case MsgWithdrawOrSurrender:
        in.ReadS32(o.m_iBattle), in.ReadS8(s8), o.m_iCompany = s8, in.ReadS32(o.m_iTick), in.ReadU8(o.m_uRequest);
        break;
    default: return false;
    }
    // Rejects a message that was too short for the reads above as well as one with bytes left over
    // after the last field.
    return netwire::Done(in);
}

namespace
{
// Resolves an object ID to a gatehouse in steps, each of which passes a null on: battle, object,
// castle component, gatehouse. The component kind must be tested before the static_cast, since the
// cast itself checks nothing and would turn a wall or tower into a bad pointer.
cServerBattleCastleComponentGatehouse* Gatehouse(cServerGame& server, int32_t battle, int32_t object)
{
    cServerBattle* pBattle = server.GetServerBattle(battle);
    cServerBattleGameObject* o = pBattle ? pBattle->FindObject(object) : nullptr;
    cServerBattleCastleComponent* c = o ? o->AsCastleComponent() : nullptr;
    return c && c->m_iComponentKind == cServerBattleCastleComponent::kGatehouse
               ? static_cast<cServerBattleCastleComponentGatehouse*>(c)
               : nullptr;
}
}

// Enters an order into the queues of the given game without sending anything. The result is false
// for an ID that is no battle order and for a gate command whose object is not a gatehouse of that
// battle; otherwise it is the answer of the message system.
bool QueueBattleOrder(cServerGame& server, const sBattleOrder& o)
{
    const int32_t b = o.m_iBattle, c = o.m_iCompany, t = o.m_iTick;
    switch (o.m_uId)
    {
    case MsgGateCommand:
        // The gate command has no operation in the message system: it goes straight to the
        // gatehouse, and m_iCompany holds the object ID of that gatehouse.
        if (cServerBattleCastleComponentGatehouse* g = Gatehouse(server, b, c))
        {
            g->QueueGateCommand(t);
            return true;
        }
        return false;
    case MsgMoveCompany:
        return cMessageSystem::QueueMoveCompany(server, b, c, o.m_Point, o.m_iValue, o.m_uRequest, o.m_fSpeed, t);
    case MsgEnterContainer: return cMessageSystem::QueueEnterContainer(server, b, c, o.m_iValue, t);
    case MsgAttackCompany: return cMessageSystem::QueueAttackCompany(server, b, c, o.m_iValue, t);
    case MsgAttackObject: return cMessageSystem::QueueAttackObject(server, b, c, o.m_iValue, t);
    case MsgSetMeleeMode: return cMessageSystem::QueueSetMeleeMode(server, b, c, o.m_iValue, t);
    case MsgAttack: return cMessageSystem::QueueAttack(server, b, c, t);
    case MsgFillMoat: return cMessageSystem::QueueFillMoat(server, b, c, o.m_Point, t);
    case MsgHold: return cMessageSystem::QueueHold(server, b, c, t);
    case MsgCharge: return cMessageSystem::QueueCharge(server, b, c, t);
    case MsgChangeFormation: return cMessageSystem::QueueChangeFormation(server, b, c, o.m_iValue, t);
    case MsgToggleKnightPosition: return cMessageSystem::QueueToggleKnightPosition(server, b, c, t);
    // The argument order differs from its neighbours: the house comes first and the battle only
    // after the request.
    case MsgPlayerPresence: return cMessageSystem::QueuePlayerPresence(server, c, o.m_uRequest, b, t);
    case MsgWithdrawOrSurrender:
        return cMessageSystem::QueueWithdrawOrSurrender(server, b, c, o.m_uRequest != 0, t);
    default: return false;
    }
}

// Finds the house that an order speaks for, which DecodeBattleOrder compares with the house of the
// connection. Presence and withdrawal name the house themselves; a gate command belongs to the
// owner of the gatehouse, and the rest to the owner of the company. If the battle, gatehouse or
// company cannot be found, the result is -1.
int32_t BattleOrderHouse(cServerGame& server, const sBattleOrder& o)
{
    switch (o.m_uId)
    {
    case MsgPlayerPresence:
    case MsgWithdrawOrSurrender: return o.m_iCompany;
    case MsgGateCommand:
    {
        cServerBattleCastleComponentGatehouse* g = Gatehouse(server, o.m_iBattle, o.m_iCompany);
        return g ? g->GetPlayerID() : -1;
    }
    default:
    {
        cServerBattle* pBattle = server.GetServerBattle(o.m_iBattle);
        cServerBattleCompany* c = pBattle ? pBattle->FindCompany(o.m_iCompany) : nullptr;
        return c ? c->GetPlayerID() : -1;
    }
    }
}

void cNetSession::SendBattleOrder(NetConnection* to, const sBattleOrder& order)
{
    // The longest battle order takes 27 bytes, so 32 is enough. A new order with a longer layout
    // must raise this size, as WriteBattleOrder is not told how large the buffer is.
    uint8_t m[32];
    // A length of 0 means an unknown order ID, and then nothing is sent.
    if (const int32_t n = WriteBattleOrder(order, m))
        SendMessage(to, m, n);
}

// ---------------------------------------------------------------------------
// the opening of a tactical battle

int32_t WriteOpenTacticalBattle(const sOpenTacticalBattle& b, std::vector<uint8_t>& out)
{
    // Cuts a text to the limit that ReadOpenTacticalBattle enforces. Without the cut, an overlong
    // map name would make the receiver reject the whole message.
    const auto chars = [](const std::string& t) {
        return int32_t(std::min(t.size(), size_t(sOpenTacticalBattle::kMaxTextChars)));
    };
    const int32_t k = chars(b.m_CombatMap), m = chars(b.m_CastleLayout);
    // 63 covers the fixed fields and the end mark of the combat map; each character adds two
    // bytes. The castle layout brings its own end mark, but only when it is not empty. With a map
    // name of 5 characters and no layout this gives 63 + 10 = 73 bytes; a layout of 3 characters
    // adds 2 * 4 = 8, making 81.
    out.assign(size_t(63 + 2 * k + (m > 0 ? 2 * (m + 1) : 0)), 0);
    cWireWriter w(out.data());
    const auto text = [&w](const std::string& t, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            w.U16(uint8_t(t[size_t(i)]));
        w.U16(0);
    };
    w.U8(MsgOpenTacticalBattle), w.S32(b.m_iCombat);
    for (float f : b.m_Position)
        w.U32(FloatBits(f));
    // The length on the wire counts the characters without the end mark, so an empty combat map is
    // sent as 0 followed by a lone zero unit.
    w.S32(b.m_iParcel), w.S32(k);
    text(b.m_CombatMap, k);
    w.S32(m);
    // Only the castle layout may be left out altogether: at length 0 not even the end mark is
    // written, and the reader skips the text under the same condition.
    if (m > 0)
        text(b.m_CastleLayout, m);
    for (int32_t v : b.m_Values)
        w.S32(v);
    w.S32(b.m_iSeed), w.S32(b.m_iStartTick);
    // Trims the buffer to what was really written, because SendOpenTacticalBattle sends the vector
    // by its size and the receiver accepts no trailing bytes.
    out.resize(size_t(w.Length()));
    return w.Length();
}

// Mirrors WriteOpenTacticalBattle field by field and starts after the ID byte. The two text
// lengths decide where the following fields lie, so each is checked before anything behind it is
// read.
bool ReadOpenTacticalBattle(cByteReader& in, sOpenTacticalBattle& b)
{
    const auto text = [&in](std::string& t, int32_t n) {
        std::u16string u;
        // The range test comes first, so that a negative or huge length never reaches the text
        // read. n + 1 includes the end mark that the writer appends after the characters.
        if (n < 0 || n > sOpenTacticalBattle::kMaxTextChars || !ReadWireText(in, n + 1, u))
            return false;
        for (char16_t c : u)
            if (c > 0x7F)
                return false;
        t.clear();
        for (char16_t c : u)
            t.push_back(char(c));
        return true;
    };
    in.ReadS32(b.m_iCombat);
    for (float& f : b.m_Position)
        in.ReadF32(f);
    // Both lengths start at an invalid value, so a length that could not be read does not pass for
    // an empty text.
    int32_t k = -1, m = -1;
    in.ReadS32(b.m_iParcel), in.ReadS32(k);
    if (in.Failed() || !text(b.m_CombatMap, k))
        return false;
    in.ReadS32(m);
    b.m_CastleLayout.clear();
    if (in.Failed() || m < 0 || (m > 0 && !text(b.m_CastleLayout, m)))
        return false;
    for (int32_t& v : b.m_Values)
        in.ReadS32(v);
    in.ReadS32(b.m_iSeed), in.ReadS32(b.m_iStartTick);
    return netwire::Done(in);
}

void cNetSession::SendOpenTacticalBattle(NetConnection* to, const sOpenTacticalBattle& battle)
{
    std::vector<uint8_t> m;
    if (WriteOpenTacticalBattle(battle, m) > 0)
        SendMessage(to, m.data(), int32_t(m.size()));
}

void cNetSession::SendRatingChanged(NetConnection* to, int32_t player, int32_t type, int32_t level, int32_t value)
{
    // 1 ID + 1 house + 4 type + 4 level + 1 value = 11, the length under which
    // RegisterGameDecoders enters this message. The value is narrowed to one byte.
    uint8_t m[11];
    cWireWriter w(m);
    w.U8(MsgRatingChanged), w.U8(uint8_t(player)), w.S32(type), w.S32(level), w.U8(uint8_t(value));
    SendMessage(to, m, w.Length());
}

void cNetSession::SendRelationshipChanged(NetConnection* to, int32_t from, int32_t toPlayer, int32_t relationship)
{
    uint8_t m[7];
    cWireWriter w(m);
    w.U8(MsgRelationshipChanged), w.U8(uint8_t(from)), w.U8(uint8_t(toPlayer)), w.S32(relationship);
    SendMessage(to, m, w.Length());
}

// ---------------------------------------------------------------------------
// knight lists

void WriteKnightList(cWireWriter& w, const int32_t* knights, int32_t count)
{
    // A null pointer or a negative count gives an empty list, and a longer list is cut to
    // kWireKnightIDs, which leaves room for at least one end mark.
    const int32_t n = knights ? std::clamp(count, 0, kWireKnightIDs) : 0;
    // The list always fills kWireKnightList values, with -1 in the unused places. Two knights are
    // sent as their two IDs followed by nineteen times -1, so the message length does not depend
    // on the count.
    for (int32_t i = 0; i < kWireKnightList; ++i)
        w.S32(i < n ? knights[i] : -1);
}

// Reads the whole fixed block and takes the position of the first -1 as the count, so {7, 9, -1,
// ...} gives 2 and a leading -1 gives 0. Values behind the first end mark are read but do not
// alter the count. A block without an end mark leaves the count at -1 and is refused.
bool ReadKnightList(cByteReader& in, int32_t (&knights)[kWireKnightList], int32_t& count)
{
    count = -1;
    for (int32_t i = 0; i < kWireKnightList; ++i)
    {
        in.ReadS32(knights[i]);
        if (count < 0 && knights[i] == -1)
            count = i;
    }
    // The end mark must come by the 21st value.
    return !in.Failed() && count >= 0;
}

// ---------------------------------------------------------------------------
// requests and notifications: the sending operations

namespace
{
bool IsHouseID(int32_t v) { return v >= 0 && v < kWireHouses; }
bool IsParcelID(int32_t v) { return v >= 0 && v < kWireParcels; }
}

void cNetSession::SendArmyDetachKnights(NetConnection* to, int32_t army, const int32_t* knights, int32_t count)
{
    // 1 ID + 4 army + 20 * 4 knights + 1 count = 86. This is the counted form: unused places hold
    // 0, not -1, and the receiver learns the number of knights from the last byte.
    uint8_t m[86];
    cWireWriter w(m);
    const int32_t n = knights ? std::clamp(count, 0, kWireKnightIDs) : 0;
    w.U8(MsgArmyDetachKnights);
    w.S32(army);
    for (int32_t i = 0; i < kWireKnightIDs; ++i)
        w.S32(i < n ? knights[i] : 0);
    w.U8(uint8_t(n));
    SendMessage(to, m, w.Length());
}

void cNetSession::SendAssignVassal(NetConnection* to, int32_t player, int32_t parcel, int32_t vassal)
{
    uint8_t m[8];
    cWireWriter w(m);
    w.U8(MsgAssignVassal), w.U8(uint8_t(player)), w.U16(uint16_t(parcel)), w.S32(vassal);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendAssignVassalRefused(NetConnection* to, int32_t player, int32_t parcel, int32_t vassal,
                                          int32_t code, bool removal)
{
    uint8_t m[13];
    cWireWriter w(m);
    w.U8(MsgAssignVassalRefused), w.U8(uint8_t(player)), w.U16(uint16_t(parcel)), w.S32(vassal), w.S32(code);
    w.U8(removal ? 1 : 0);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendArmyPoint(NetConnection* to, uint8_t id, int32_t army, int32_t x, int32_t y)
{
    uint8_t m[13];
    cWireWriter w(m);
    w.U8(id), w.S32(army);
    // A sea destination travels as two 16-bit coordinates, so the message has 9 bytes and x and y
    // must lie in 0..65535. Other points take 32 bits each, 13 bytes in all. The decoders test
    // these two lengths exactly.
    if (id == MsgArmySeaTravelTo)
        w.U16(uint16_t(x)), w.U16(uint16_t(y));
    else
        w.S32(x), w.S32(y);
    SendMessage(to, m, w.Length());
}

// Serves several army requests that differ only in the width of the value: 32 bits for another
// army or the AI control (9 bytes), 16 bits for a parcel (7 bytes), one byte for a switch (6
// bytes). An ID added to the wrong group gives a length that its decoder refuses.
void cNetSession::SendArmyValue(NetConnection* to, uint8_t id, int32_t army, int32_t value)
{
    uint8_t m[9];
    cWireWriter w(m);
    w.U8(id), w.S32(army);
    switch (id)
    {
    case MsgArmyAttackArmy:
    case MsgArmyMerge:
    case MsgSetArmyAIControl: w.S32(value); break;
    case MsgArmyMoveToParcel:
    case MsgArmyAttackParcel:
    case MsgArmyRaze:
    case MsgArmySeaTravelToParcel:
    case MsgShipToParcel: w.U16(uint16_t(value)); break;
    case MsgArmyForcedMarch:
    case MsgArmyPillage: w.U8(value ? 1 : 0); break;
    default: break;   // 82: the army alone
    }
    SendMessage(to, m, w.Length());
}

void cNetSession::SendRansomList(NetConnection* to, uint8_t id, int32_t negotiation, int32_t a, int32_t b,
                                 const int32_t* knights, int32_t count)
{
    // The longest form: 1 ID + 4 negotiation + 2 single bytes + 21 * 4 for the knight list = 91.
    uint8_t m[91];
    cWireWriter w(m);
    w.U8(id), w.S32(negotiation), w.U8(uint8_t(a));
    // Only the two notifications to captor and captive carry the second byte; for the other IDs b
    // is ignored. That is why their decoders are registered with a head of 6 and those of the
    // choice and the answer with 5.
    if (id == MsgRansomCaptor || id == MsgRansomCaptive)
        w.U8(uint8_t(b));
    WriteKnightList(w, knights, count);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendSelectMercenaryTargetRequest(NetConnection* to, int32_t player, int32_t t1, int32_t t2,
                                                   int32_t vassal, int32_t t3, int32_t extra)
{
    uint8_t m[19];
    cWireWriter w(m);
    w.U8(MsgSelectMercenaryTargetRequest), w.U8(uint8_t(player)), w.S32(t1), w.S32(t2), w.S32(vassal), w.S32(t3);
    w.U8(uint8_t(extra));
    SendMessage(to, m, w.Length());
}

void cNetSession::SendHireMercenary(NetConnection* to, int32_t player, int32_t parcel, int32_t mercenary)
{
    uint8_t m[8];
    cWireWriter w(m);
    w.U8(MsgHireMercenary), w.U8(uint8_t(player)), w.U16(uint16_t(parcel)), w.S32(mercenary);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendReleaseMercenary(NetConnection* to, int32_t player, int32_t mercenary)
{
    uint8_t m[6];
    cWireWriter w(m);
    w.U8(MsgReleaseMercenary), w.U8(uint8_t(player)), w.S32(mercenary);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendBatchCallToArms(NetConnection* to, const int32_t* parcels, int32_t count, int32_t x, int32_t y)
{
    // The count is settled before the buffer is sized, so that a null list or an excessive count
    // cannot make the size and the loop disagree. With 3 parcels the message is 13 + 12 = 25
    // bytes: ID, count, parcels and the point at the end.
    const int32_t n = parcels ? std::clamp(count, 0, kWireMaxCallToArms) : 0;
    std::vector<uint8_t> m(size_t(13 + 4 * n));
    cWireWriter w(m.data());
    w.U8(MsgBatchCallToArms), w.S32(n);
    for (int32_t i = 0; i < n; ++i)
        w.S32(parcels[i]);
    w.S32(x), w.S32(y);
    SendMessage(to, m.data(), w.Length());
}

void cNetSession::SendStartCastleConstruction(NetConnection* to, int32_t parcel, int32_t layout, int32_t cost)
{
    uint8_t m[11];
    cWireWriter w(m);
    w.U8(MsgStartCastleConstruction), w.U16(uint16_t(parcel)), w.S32(layout), w.S32(cost);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendCastleRepair(NetConnection* to, int32_t player, int32_t parcel)
{
    uint8_t m[4];
    cWireWriter w(m);
    w.U8(MsgCastleRepair), w.U8(uint8_t(player)), w.U16(uint16_t(parcel));
    SendMessage(to, m, w.Length());
}

void cNetSession::SendCastleRepairGranted(NetConnection* to, int32_t player, int32_t parcel, const int32_t* offers,
                                          int32_t count)
{
    // One offer is a pair of 32-bit values. The count on the wire counts pairs, so the array must
    // hold 2 * count values, and each offer adds 8 bytes.
    const int32_t n = offers ? std::clamp(count, 0, kWireMaxRepairOffers) : 0;
    std::vector<uint8_t> m(size_t(6 + 8 * n));
    cWireWriter w(m.data());
    w.U8(MsgCastleRepairGranted), w.U8(uint8_t(player)), w.U16(uint16_t(parcel)), w.U16(uint16_t(n));
    for (int32_t i = 0; i < 2 * n; ++i)
        w.S32(offers[i]);
    SendMessage(to, m.data(), w.Length());
}

void cNetSession::SendProposeAgreement(NetConnection* to, int32_t agreement, int32_t type, int32_t from, int32_t toPlayer,
                                       int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    // The fields have mixed widths: b is cut to 16 bits and c to 8, while a, d and e keep all 32.
    // Together with the ID, the agreement, its type and the two houses this makes the 26 bytes
    // that the decoder demands.
    uint8_t m[26];
    cWireWriter w(m);
    w.U8(MsgProposeAgreement), w.S32(agreement), w.S32(type), w.U8(uint8_t(from)), w.U8(uint8_t(toPlayer));
    w.S32(a), w.U16(uint16_t(b)), w.U8(uint8_t(c)), w.S32(d), w.S32(e);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendAgreementResponse(NetConnection* to, int32_t agreement, bool accept)
{
    uint8_t m[6];
    cWireWriter w(m);
    w.U8(MsgAgreementResponse), w.S32(agreement), w.U8(accept ? 1 : 0);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendAgreementResponseResult(NetConnection* to, int32_t code)
{
    uint8_t m[5];
    cWireWriter w(m);
    w.U8(MsgAgreementResponseResult), w.S32(code);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendSetDisposition(NetConnection* to, int32_t player, int32_t other, int32_t value)
{
    uint8_t m[7];
    cWireWriter w(m);
    w.U8(MsgSetDisposition), w.U8(uint8_t(player)), w.U8(uint8_t(other)), w.S32(value);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendSetFightingModes(NetConnection* to, int32_t player, const int32_t modes[16])
{
    uint8_t m[66];
    cWireWriter w(m);
    w.U8(MsgSetFightingModes), w.U8(uint8_t(player));
    for (int32_t i = 0; i < 16; ++i)
        w.S32(modes ? modes[i] : 0);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendConfirmPendingPlayer(NetConnection* to, int32_t player, int32_t claims)
{
    const uint8_t m[3] = {MsgConfirmPendingPlayer, uint8_t(player), uint8_t(claims)};
    SendMessage(to, m, 3);
}

// The common form of a message that is just an ID and one 32-bit value. It fits only IDs whose
// decoder is registered with a length of 5, such as MsgRemoveArmy or MsgRemoveCombat.
void cNetSession::SendOneValue(NetConnection* to, uint8_t id, int32_t value)
{
    uint8_t m[5];
    cWireWriter w(m);
    w.U8(id), w.S32(value);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendRegionOwner(NetConnection* to, int32_t player, int32_t region)
{
    uint8_t m[4];
    cWireWriter w(m);
    w.U8(MsgRegionOwner), w.U8(uint8_t(player)), w.U16(uint16_t(region));
    SendMessage(to, m, w.Length());
}

void cNetSession::SendGainedVassals(NetConnection* to, int32_t player, const int32_t* vassals, int32_t count)
{
    // The count travels in one byte, so a longer list is cut to its first 255 vassals; otherwise
    // 256 would be announced as 0 and the receiver would refuse the message.
    const int32_t n = vassals ? std::clamp(count, 0, 255) : 0;
    uint8_t m[3 + 4 * 255];
    cWireWriter w(m);
    w.U8(MsgGainedVassals), w.U8(uint8_t(player)), w.U8(uint8_t(n));
    for (int32_t i = 0; i < n; ++i)
        w.S32(vassals[i]);
    SendMessage(to, m, w.Length());
}

void cNetSession::SendPaidRansom(NetConnection* to, int32_t player, int32_t other, int32_t amount,
                                 const int32_t* knights, int32_t count)
{
    // 1 ID + 2 houses + 4 amount + 80 for the knights + 1 count = 88, with zeros in the unused
    // places as in SendArmyDetachKnights.
    uint8_t m[88];
    cWireWriter w(m);
    const int32_t n = knights ? std::clamp(count, 0, kWireKnightIDs) : 0;
    w.U8(MsgPaidRansom), w.U8(uint8_t(player)), w.U8(uint8_t(other)), w.S32(amount);
    for (int32_t i = 0; i < kWireKnightIDs; ++i)
        w.S32(i < n ? knights[i] : 0);
    w.U8(uint8_t(n));
    SendMessage(to, m, w.Length());
}

void cNetSession::SendScenarioRecords(NetConnection* to, uint8_t id, int32_t value, const uint8_t* records,
                                      int32_t count)
{
    const int32_t n = records ? std::clamp(count, 0, kWireScenarioRecords) : 0;
    // The 3 stands for the ID, the optional value and the count. The records are copied as raw
    // bytes, so the caller must supply count * kWireScenarioRecordBytes of them, already in wire
    // form.
    uint8_t m[3 + kWireScenarioRecords * kWireScenarioRecordBytes];
    cWireWriter w(m);
    w.U8(id);
    // Only MsgScenarioEnd has the value in front of the count; for the other ID it is dropped. The
    // WithValue parameter of DecodeScenarioRecords makes the same distinction.
    if (id == MsgScenarioEnd)
        w.U8(uint8_t(value));
    w.U8(uint8_t(n));
    // With no records the pointer may be null, so the copy is left out.
    if (n > 0)
        w.Bytes(records, size_t(n) * kWireScenarioRecordBytes);
    SendMessage(to, m, w.Length());
}

// ---------------------------------------------------------------------------
// decoders

namespace
{
using namespace netwire;

// A message of one fixed length for the receive operation.
template <int32_t Length, void (cMessageSystem::*Apply)(const cNetMessage&)>
bool DecodeFixed(DecodeContext& c, cByteReader& in)
{
    // The ID byte has been consumed before the decoder runs, hence Length - 1. The fields
    // themselves are not looked at here: the operation of the message system gets the whole
    // message and reads them itself.
    if (!in.Skip(size_t(Length - 1)) || !Done(in))
        return false;
    (c.messages.*Apply)(c.message);
    return true;
}

// The same, with a 16-bit parcel ID at the offset (after the ID byte) that
// must name a parcel of the table.
template <int32_t Length, int32_t ParcelAt, void (cMessageSystem::*Apply)(const cNetMessage&)>
bool DecodeWithParcel(DecodeContext& c, cByteReader& in)
{
    uint16_t parcel;
    // The last skip is what remains after the ID byte, the bytes before the parcel and its two
    // bytes. For <13, 1> that is 13 - 3 - 1 = 9: skip 1, read 2, skip 9. A parcel of -1 on the
    // sending side arrives as 65535 and fails the range test.
    if (!in.Skip(size_t(ParcelAt)) || !in.ReadU16(parcel) || !in.Skip(size_t(Length - 3 - ParcelAt)) || !Done(in) ||
        !IsParcelID(parcel))
        return false;
    (c.messages.*Apply)(c.message);
    return true;
}

// Handles all battle orders in three steps: read the layout, on the server compare the order with
// the house of the connection, then hand it to the receive operation. The result false stands for
// a malformed message; an order that is well formed but dropped or refused still returns true.
bool DecodeBattleOrder(DecodeContext& c, cByteReader& in)
{
    const uint8_t id = c.message.pData[0];
    sBattleOrder o;
    if (!ReadBattleOrder(id, in, o))
        return false;
    cServerGame& server = GetServerGame();
    // An order for a battle that is gone is dropped on every machine (the
    // melee mode and the attack go on unchecked).
    if (id != MsgSetMeleeMode && id != MsgAttack && !server.GetServerBattle(o.m_iBattle))
        return true;
    if (c.bServer)
    {
        // A message without a connection, or from one that has no house yet, counts as house -1
        // and may give no battle order.
        const int32_t house = c.from ? c.from->m_iPlayerID : -1;
        const int32_t owner = BattleOrderHouse(server, o);
        // An owner of -1 means the target was not found, which does not refuse the order at this
        // point. Presence and withdrawal therefore need the extra comparison: an order naming
        // house -1 would have owner -1 and slip past the second test, but the third sees that -1
        // differs from the sender's house.
        if (house == -1 || (owner != -1 && owner != house) ||
            ((id == MsgPlayerPresence || id == MsgWithdrawOrSurrender) && o.m_iCompany != house))
        {
            cNetSession::LogRefused(c.from, id, u"an order for what its house does not command");
            return true;
        }
    }
    cMessageSystem& m = c.messages;
    switch (id)
    {
    case MsgGateCommand: m.ReceiveGateCommand(o.m_iBattle, o.m_iCompany, o.m_iTick); break;
    case MsgMoveCompany:
        m.ReceiveMoveCompany(o.m_iBattle, o.m_iCompany, o.m_Point, o.m_iValue, o.m_uRequest, o.m_fSpeed, o.m_iTick);
        break;
    case MsgEnterContainer: m.ReceiveEnterContainer(o.m_iBattle, o.m_iCompany, o.m_iValue, o.m_iTick); break;
    case MsgAttackCompany: m.ReceiveAttackCompany(o.m_iBattle, o.m_iCompany, o.m_iValue, o.m_iTick); break;
    case MsgAttackObject: m.ReceiveAttackObject(o.m_iBattle, o.m_iCompany, o.m_iValue, o.m_iTick); break;
    case MsgSetMeleeMode: m.ReceiveSetMeleeMode(o.m_iBattle, o.m_iCompany, o.m_iValue, o.m_iTick); break;
    case MsgAttack: m.ReceiveAttack(o.m_iBattle, o.m_iCompany, o.m_iTick); break;
    case MsgFillMoat: m.ReceiveFillMoat(o.m_iBattle, o.m_iCompany, o.m_Point, o.m_iTick); break;
    case MsgHold: m.ReceiveHold(o.m_iBattle, o.m_iCompany, o.m_iTick); break;
    case MsgCharge: m.ReceiveCharge(o.m_iBattle, o.m_iCompany, o.m_iTick); break;
    case MsgChangeFormation: m.ReceiveChangeFormation(o.m_iBattle, o.m_iCompany, o.m_iValue, o.m_iTick); break;
    case MsgToggleKnightPosition: m.ReceiveToggleKnightPosition(o.m_iBattle, o.m_iCompany, o.m_iTick); break;
    case MsgPlayerPresence: m.ReceivePlayerPresence(o.m_iCompany, o.m_uRequest, o.m_iBattle, o.m_iTick); break;
    case MsgWithdrawOrSurrender:
        m.ReceiveWithdrawOrSurrender(o.m_iBattle, o.m_iCompany, o.m_uRequest != 0, o.m_iTick);
        break;
    default: return false;
    }
    return true;
}

// 28 and 63: twenty 32-bit values and a count of at most 20 at the end.
template <int32_t Head, void (cMessageSystem::*Apply)(const cNetMessage&)>
bool DecodeCountedTwenty(DecodeContext& c, cByteReader& in)
{
    uint8_t n;
    // The count stands behind the values, so it can only be checked once they have been skipped.
    // With a head of 4 the message has 1 + 4 + 80 + 1 = 86 bytes; with a head of 6 it has 88. A
    // count of exactly 20 is still valid.
    if (!in.Skip(size_t(Head + 4 * kWireKnightIDs)) || !in.ReadU8(n) || !Done(in) || n > kWireKnightIDs)
        return false;
    (c.messages.*Apply)(c.message);
    return true;
}

// 55, 56, 57, 58: the head, then a knight list with its end mark.
template <int32_t Head, void (cMessageSystem::*Apply)(const cNetMessage&)>
bool DecodeKnightList(DecodeContext& c, cByteReader& in)
{
    // The list is read only to prove that it has its end mark. The operation called below decodes
    // the message again, so these values are thrown away.
    int32_t knights[kWireKnightList];
    int32_t n;
    if (!in.Skip(size_t(Head)) || !ReadKnightList(in, knights, n) || !Done(in))
        return false;
    (c.messages.*Apply)(c.message);
    return true;
}

bool DecodeGainedVassals(DecodeContext& c, cByteReader& in)
{
    uint8_t player, n;
    in.ReadU8(player), in.ReadU8(n);
    // The failure test stands first, so the count is used only if it was really read. The rest
    // must then be exactly 4 bytes per vassal: a count of 3 demands 12 bytes, and both 11 and 13
    // are refused.
    if (in.Failed() || in.Remaining() != size_t(n) * 4 || !IsHouseID(player))
        return false;
    c.messages.ClientProcessGainedVassals(c.message);
    return true;
}

bool DecodeBatchCallToArms(DecodeContext& c, cByteReader& in)
{
    int32_t n;
    in.ReadS32(n);
    // The range is tested before the multiplication, because a negative count cast to size_t would
    // become huge. The 8 bytes on top are the two coordinates behind the parcels.
    if (in.Failed() || n < 0 || n > kWireMaxCallToArms || in.Remaining() != size_t(n) * 4 + 8)
        return false;
    c.messages.ServerProcessBatchCallToArms(c.message);
    return true;
}

bool DecodeCastleRepairGranted(DecodeContext& c, cByteReader& in)
{
    uint8_t player;
    uint16_t parcel, n;
    in.ReadU8(player), in.ReadU16(parcel), in.ReadU16(n);
    // Each offer is two 32-bit values, hence 8 bytes per counted offer. A count of 0 is accepted
    // and then nothing may follow it.
    if (in.Failed() || n > kWireMaxRepairOffers || in.Remaining() != size_t(n) * 8 || !IsParcelID(parcel))
        return false;
    c.messages.ClientProcessCastleRepairGranted(c.message);
    return true;
}

template <bool WithValue, void (cMessageSystem::*Apply)(const cNetMessage&)>
bool DecodeScenarioRecords(DecodeContext& c, cByteReader& in)
{
    // The value is read only to move past it to the count; the operation takes it from the message
    // again.
    uint8_t value = 0, n;
    if (WithValue)
        in.ReadU8(value);
    in.ReadU8(n);
    if (in.Failed() || n > kWireScenarioRecords || in.Remaining() != size_t(n) * kWireScenarioRecordBytes)
        return false;
    (c.messages.*Apply)(c.message);
    return true;
}

bool DecodeParcelState(DecodeContext& c, cByteReader& in)
{
    uint16_t parcel;
    if (!in.ReadU16(parcel) || !in.Skip(6) || !Done(in) || !IsParcelID(parcel))
        return false;
    // This operation wants the derived message type, so the general part of the received message
    // is assigned into a fresh MsgParcelState before the call.
    MsgParcelState m;
    static_cast<cNetMessage&>(m) = c.message;
    c.messages.ClientProcessParcelState(m);
    return true;
}

bool DecodeOpenTacticalBattle(DecodeContext& c, cByteReader& in)
{
    // The parsed battle serves only as a check of lengths and characters; the operation receives
    // the raw message, not this object.
    sOpenTacticalBattle b;
    if (!ReadOpenTacticalBattle(in, b))
        return false;
    c.messages.ClientProcessOpenTacticalBattle(c.message);
    return true;
}

// 105 and 106: a house ID (two for 106) that must be 0..15 before it indexes anything.
template <int32_t Length, int32_t Houses, void (cMessageSystem::*Apply)(const cNetMessage&)>
bool DecodeWithHouses(DecodeContext& c, cByteReader& in)
{
    // Both entries start at 0, a valid house, so that a message with a single house passes the
    // test of the second entry below.
    uint8_t house[2] = {0, 0};
    for (int32_t i = 0; i < Houses; ++i)
        in.ReadU8(house[i]);
    // What is skipped is the message without its ID byte and its houses: 11 - 1 - 1 = 9 bytes for
    // the rating, 7 - 1 - 2 = 4 for the relationship.
    if (!in.Skip(size_t(Length - 1 - Houses)) || !Done(in) || !IsHouseID(house[0]) || !IsHouseID(house[1]))
        return false;
    (c.messages.*Apply)(c.message);
    return true;
}

bool DecodeRegionOwner(DecodeContext& c, cByteReader& in)
{
    uint8_t player;
    uint16_t region;
    in.ReadU8(player), in.ReadU16(region);
    if (!Done(in) || !IsHouseID(player))
        return false;
    c.messages.ClientProcessRegionOwner(c.message);
    return true;
}
}

// Enters a decoder and its permitted direction for each ID in this group. The lengths and offsets
// in the template arguments repeat the layouts of the sending operations above, so a changed
// layout has to be changed in both places, or the receiver refuses the message.
void netwire::RegisterGameDecoders(DecoderEntry (&entries)[256])
{
    // An entry is overwritten without notice if its ID is set again, so IDs must be unique across
    // the groups; the vassal decoders are entered last and would win.
    const auto set = [&](uint8_t id, Decoder d, Direction dir) { entries[id] = DecoderEntry{d, dir}; };
    for (uint8_t id : {MsgGateCommand, MsgMoveCompany, MsgEnterContainer, MsgAttackCompany, MsgSetMeleeMode, MsgAttack,
                       MsgAttackObject, MsgFillMoat, MsgHold, MsgCharge, MsgChangeFormation, MsgToggleKnightPosition,
                       MsgPlayerPresence, MsgWithdrawOrSurrender})
        set(id, DecodeBattleOrder, kBoth);

    using M = cMessageSystem;
    // requests
    set(MsgArmyDetachKnights, DecodeCountedTwenty<4, &M::ServerProcessArmyDetachKnights>, kToServer);
    set(MsgAssignVassal, DecodeWithParcel<8, 1, &M::ProcessAssignVassal>, kBoth);
    set(MsgAssignVassalRefused, DecodeWithParcel<13, 1, &M::ProcessVassalAssignRefused>, kToClient);
    set(MsgArmyMove, DecodeFixed<13, &M::ServerProcessArmyMove>, kToServer);
    set(MsgRansomChoice, DecodeKnightList<5, &M::ServerProcessRansomChoice>, kToServer);
    set(MsgRansomAnswer, DecodeKnightList<5, &M::ServerProcessRansomAnswer>, kToServer);
    set(MsgArmyAttackArmy, DecodeFixed<9, &M::ServerProcessArmyAttackArmy>, kToServer);
    set(MsgArmyMerge, DecodeFixed<9, &M::ServerProcessArmyMerge>, kToServer);
    set(MsgArmyMoveToParcel, DecodeWithParcel<7, 4, &M::ServerProcessArmyMoveToParcel>, kToServer);
    set(MsgArmyAttackParcel, DecodeWithParcel<7, 4, &M::ServerProcessArmyAttackParcel>, kToServer);
    set(MsgArmySplit, DecodeFixed<5, &M::ServerProcessArmySplit>, kToServer);
    set(MsgArmyRaze, DecodeWithParcel<7, 4, &M::ServerProcessArmyRaze>, kToServer);
    set(MsgArmySeaTravelToParcel, DecodeWithParcel<7, 4, &M::ServerProcessArmySeaTravelToParcel>, kToServer);
    set(MsgShipToParcel, DecodeWithParcel<7, 4, &M::ServerProcessShipToParcel>, kToServer);
    set(MsgArmySeaTravelTo, DecodeFixed<9, &M::ServerProcessArmySeaTravelTo>, kToServer);
    set(MsgSelectMercenaryTargetRequest, DecodeFixed<19, &M::ServerProcessSelectMercenaryTarget>, kToServer);
    set(MsgHireMercenary, DecodeWithParcel<8, 1, &M::ServerProcessHireMercenary>, kToServer);
    set(MsgReleaseMercenary, DecodeFixed<6, &M::ProcessReleaseMercenary>, kBoth);
    set(MsgSetArmyAIControl, DecodeFixed<9, &M::ServerProcessSetArmyAIControl>, kToServer);
    set(MsgArmyForcedMarch, DecodeFixed<6, &M::ServerProcessArmyForcedMarch>, kToServer);
    set(MsgArmyPillage, DecodeFixed<6, &M::ServerProcessArmyPillage>, kToServer);
    set(MsgBatchCallToArms, DecodeBatchCallToArms, kToServer);
    set(MsgStartCastleConstruction, DecodeWithParcel<11, 0, &M::ServerProcessStartCastleConstruction>, kToServer);
    set(MsgCastleRepair, DecodeFixed<4, &M::ServerProcessCastleRepair>, kToServer);
    set(MsgCastleRepairGranted, DecodeCastleRepairGranted, kToClient);
    set(MsgProposeAgreement, DecodeFixed<26, &M::ProcessProposeAgreement>, kBoth);
    set(MsgAgreementResponse, DecodeFixed<6, &M::ServerProcessAgreementResponse>, kToServer);
    set(MsgAgreementResponseResult, DecodeFixed<5, &M::ClientProcessAgreementRefusalNotice>, kToClient);
    set(MsgSetDisposition, DecodeFixed<7, &M::ServerProcessSetDisposition>, kToServer);
    set(MsgSetFightingModes, DecodeFixed<66, &M::ServerProcessSetFightingModes>, kToServer);
    set(MsgConfirmPendingPlayer, DecodeFixed<3, &M::ServerProcessConfirmPendingPlayer>, kToServer);
    // notifications
    set(MsgRemoveArmy, DecodeFixed<5, &M::ClientProcessRemoveArmy>, kToClient);
    set(MsgRegionOwner, DecodeRegionOwner, kToClient);
    set(MsgOpenTacticalBattle, DecodeOpenTacticalBattle, kToClient);
    set(MsgRatingChanged, DecodeWithHouses<11, 1, &M::ClientProcessRatingChanged>, kToClient);
    set(MsgRelationshipChanged, DecodeWithHouses<7, 2, &M::ClientProcessRelationshipChanged>, kToClient);
    set(MsgParcelStateId, DecodeParcelState, kToClient);
    set(MsgRemoveCombat, DecodeFixed<5, &M::ClientProcessRemoveCombat>, kToClient);
    set(MsgRansomCaptor, DecodeKnightList<6, &M::ClientProcessRansomCaptor>, kToClient);
    set(MsgRansomCaptive, DecodeKnightList<6, &M::ClientProcessRansomCaptive>, kToClient);
    set(MsgGainedVassals, DecodeGainedVassals, kToClient);
    set(MsgPaidRansom, DecodeCountedTwenty<6, &M::ClientProcessPaidRansom>, kToClient);
    set(MsgScenarioEnd, DecodeScenarioRecords<true, &M::ClientProcessScenarioEnd>, kToClient);
    set(MsgScenarioRecords, DecodeScenarioRecords<false, &M::ClientProcessScenarioRecords>, kToClient);
    // vassals, knights, mercenaries, agreements, combat news, game ends
    RegisterVassalDecoders(entries);
}

// Only writes to the log; the caller must still return without carrying out the message. The text
// in why completes the words "sent message N with", so it has to be a noun phrase.
void cNetSession::LogRefused(const NetConnection* from, int32_t id, const char16_t* why)
{
    LogPrintf(kMessagesLog, u"a", u"Network: connection %d sent message %d with %s: refused\n",
              from ? from->m_iNumber : -1, id, why);
}
