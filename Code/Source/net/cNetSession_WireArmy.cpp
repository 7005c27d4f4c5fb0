// The wire of the kingdom map's state: army messages 15 to 21, 155 and 156, ship
// messages 23 to 27, parcel messages 70 to 76 and the house messages 77 and
// 153; their layouts, the session's sending operations and the decoders,
// which check lengths, counts and the IDs that index tables (houses 0..15,
// parcels 0..499) before the message system applies anything.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/cLogFile.h"
#include "houses/cPlayer.h"
#include "net/NetWireDecode.h"
#include "net/NetWireGame.h"
#include "net/NetWireState.h"
#include "net/cArmyMotionMessage.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceParcel.h"

// ---------------------------------------------------------------------------
// armies

namespace
{
// Holds at the ends of a byte instead of wrapping: 300 becomes 255 and -5 becomes 0.
uint8_t Clamp8(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// The unit records: for each knight (a company of the army) one per company
// of his; the first names the knight.
void CollectUnits(const cServerResourceArmyData& army, sArmyWire& w, int64_t& baseSum, int64_t& fullSum)
{
    baseSum = fullSum = 0;
    // The number travels in one byte, so at most 255 knights are counted.
    const int32_t knights = std::min(army.GetKnightCount(), 255);
    w.m_uCompanies = uint8_t(knights);
    for (int32_t k = 0; k < knights; ++k)
    {
        cKnight* knight = army.GetKnight(k);
        const cKnightData& d = knight->GetData();
        const uint8_t condition = Clamp8(int32_t(std::clamp(d.m_fMorale, 0.0f, 100.0f)));
        // A knight without companies still gets one record, because the record is what carries his
        // ID; ApplyArmyWire removes knights from the mirror that no record names.
        const int32_t units = std::max(d.GetCompanyCount(), 1);
        // The limit holds for the whole army, not for each knight. Once it is reached no more
        // records are made, while m_uCompanies keeps the number of knights.
        for (int32_t u = 0; u < units && int32_t(w.m_Units.size()) < kWireMaxArmyUnits; ++u)
        {
            sArmyUnitWire r;
            // Follow-on records carry -1, which the reader takes as the same knight's next
            // company. Knight 12 with two companies and knight 15 with one give the IDs 12, -1, 15
            // and the company indexes 0, 0, 1.
            r.m_iId = u == 0 ? knight->GetID() : -1;
            r.m_uCompany = uint8_t(k);
            r.m_uCondition = condition;
            if (const cKnightCompany* c = d.GetCompany(u))
            {
                r.m_uUnitType = uint16_t(c->m_iUnitTypeID);
                r.m_uMen = Clamp8(c->m_iCurrentMen);
                r.m_uBaseMen = Clamp8(c->m_iBaseMen);
                // The base sum adds the clamped bytes that go into the records, the full sum the
                // unclamped numbers.
                baseSum += r.m_uBaseMen;
                fullSum += c->m_iFullMen;
            }
            w.m_Units.push_back(r);
        }
    }
}
}

// Builds the one record from which every army message is written; each message then picks its own
// fields. With store set, the empty bit is also written back into the army's flags, and that is
// the one change made to the army.
sArmyWire ArmyWireOf(cServerResourceArmyData& army, bool store)
{
    sArmyWire w;
    w.m_iArmy = army.GetID();
    w.m_iOwner = army.m_iOwnerPlayerId;
    // The broadcast's own marks stay on the host.
    uint32_t flags = army.m_uFlags & ~(kArmyWireEmptyBit | kArmyWireSupplyBits | kArmyMarkSent | kArmyMarkUpdated);
    // The empty bit is worked out anew from m_iValueB each time, which is why the old one was
    // masked off above.
    if (army.m_iValueB == 0)
        flags |= kArmyWireEmptyBit;
    if (store)
        army.m_uFlags = (army.m_uFlags & ~kArmyWireEmptyBit) | (flags & kArmyWireEmptyBit);
    // The two low bits of the supply state share the word with the flags; their place was cleared
    // above, so nothing old mixes in.
    w.m_uFlagWord = flags | (uint32_t(army.m_iSupplyState & 3) << kArmyWireSupplyShift);
    std::copy(army.m_Position, army.m_Position + 3, w.m_Position);
    w.m_iValue1 = int16_t(army.m_iHeading);
    w.m_iValue2 = int16_t(army.m_iSupplyStage);
    w.m_iValue3 = army.m_iCombatID;
    // Two numbers of 0..15 in one byte, the move state below and the size class above: state 3 and
    // class 2 give 0x23.
    w.m_uFlagByte = uint8_t((army.m_uMoveState & 0xF) | ((army.GetSizeClass() & 0xF) << 4));
    int64_t baseSum = 0, fullSum = 0;
    CollectUnits(army, w, baseSum, fullSum);
    // Three sums folded into one number: 2 companies, 50 base men and 60 full men give 2 + 5000 +
    // 6000000 = 6005002. The sum is formed in 64 bits and cut to its low 32, so a very large army
    // wraps without signed overflow.
    w.m_iStrength = int32_t(uint32_t(int64_t(w.m_uCompanies) + 100 * baseSum + 100000 * fullSum));
    if (cKnight* lead = army.GetLeadingKnight())
    {
        w.m_iLeadCompany = lead->GetID();
        int32_t men = 0;
        for (int32_t i = 0; i < lead->GetData().GetCompanyCount(); ++i)
            men += lead->GetData().GetCompanyMen(i);
        // The sum travels as a signed 16-bit value and stops at 32767 instead of turning negative.
        w.m_iLeadValue = int16_t(std::min(men, 0x7FFF));
        w.m_uLeadCondition = Clamp8(int32_t(std::clamp(lead->GetData().m_fMorale, 0.0f, 100.0f)));
    }
    return w;
}

// Lengths include the ID byte. A unit record takes 4 + 1 + 2 + 1 + 1 + 1 = 10 bytes; the summaries
// have none, so their length ignores units. 0 marks an ID that is no army message, and both
// WriteArmyMessage and ReadArmyMessage use that as their test.
int32_t ArmyMessageLength(uint8_t id, int32_t units)
{
    switch (id)
    {
    case MsgCreateArmy: return 24 + 10 * units;
    // ID 1, army 4, flags 4, position 12, two 16-bit values 4, combat 4, flag byte 1 and two
    // counts 2 make 32.
    case MsgArmyDetail: return 32 + 10 * units;
    case MsgArmyDetailB: return 30 + 10 * units;
    case MsgArmySummaryShort: return 29;
    case MsgArmySummary: return 41;
    case MsgArmySummaryShortB: return 27;
    case MsgArmySummaryB: return 39;
    default: return 0;
    }
}

namespace
{
bool IsDetail(uint8_t id) { return id == MsgArmyDetail || id == MsgArmyDetailB; }
// This family leaves out the 16-bit m_iValue2, so each of its messages is 2 bytes shorter than its
// counterpart: 30 for 32, 27 for 29, 39 for 41.
bool IsFamilyB(uint8_t id) { return id == MsgArmyDetailB || id == MsgArmySummaryShortB || id == MsgArmySummaryB; }
bool IsLongSummary(uint8_t id) { return id == MsgArmySummary || id == MsgArmySummaryB; }
}

// The order of the writes is the wire layout, and ReadArmyMessage repeats the same conditions in
// the same order: a field added or moved here must change there and in ArmyMessageLength. An ID
// that is no army message leaves out empty.
void WriteArmyMessage(uint8_t id, const sArmyWire& a, std::vector<uint8_t>& out)
{
    out.clear();
    const int32_t units = std::min(int32_t(a.m_Units.size()), kWireMaxArmyUnits);
    if (ArmyMessageLength(id, units) == 0)
        return;
    cByteWriter w(out);
    w.WriteU8(id);
    w.WriteS32(a.m_iArmy);
    // The create message has the owner's byte in this place and brings its flags after the counts;
    // the others start with the flags and carry no owner.
    if (id == MsgCreateArmy)
        w.WriteU8(uint8_t(a.m_iOwner));
    else
        w.WriteU32(a.m_uFlagWord);
    for (float f : a.m_Position)
        w.WriteF32(f);
    if (id == MsgCreateArmy)
    {
        w.WriteU8(a.m_uCompanies), w.WriteU8(uint8_t(units)), w.WriteU32(a.m_uFlagWord);
    }
    else
    {
        w.WriteS16(a.m_iValue1);
        if (!IsFamilyB(id))
            w.WriteS16(a.m_iValue2);
        if (id != MsgArmySummaryShort && id != MsgArmySummaryShortB)
            w.WriteS32(a.m_iValue3), w.WriteU8(a.m_uFlagByte);
        if (IsDetail(id))
            w.WriteU8(a.m_uCompanies), w.WriteU8(uint8_t(units));
        if (IsLongSummary(id))
            w.WriteS32(a.m_iStrength), w.WriteS16(a.m_iLeadValue), w.WriteU8(a.m_uLeadCondition);
        // The summaries name the leading knight in a field of their own; the details leave it out
        // and name their knights in the unit records.
        if (!IsDetail(id))
            w.WriteS32(a.m_iLeadCompany);
    }
    if (id == MsgCreateArmy || IsDetail(id))
        for (int32_t i = 0; i < units; ++i)
        {
            const sArmyUnitWire& r = a.m_Units[size_t(i)];
            w.WriteS32(r.m_iId), w.WriteU8(r.m_uCompany), w.WriteU16(r.m_uUnitType);
            w.WriteU8(r.m_uMen), w.WriteU8(r.m_uBaseMen), w.WriteU8(r.m_uCondition);
        }
}

// Expects the reader just behind the ID, which the caller passes separately. The result can be
// used only after true: on failure it may be partly filled.
bool ReadArmyMessage(uint8_t id, cByteReader& in, sArmyWire& a)
{
    // Fields that this kind of message lacks keep their defaults instead of values from an earlier
    // read.
    a = sArmyWire{};
    if (ArmyMessageLength(id, 0) == 0)
        return false;
    in.ReadS32(a.m_iArmy);
    uint8_t owner = 0, units = 0;
    if (id == MsgCreateArmy)
        in.ReadU8(owner), a.m_iOwner = owner;
    else
        in.ReadU32(a.m_uFlagWord);
    for (float& f : a.m_Position)
        in.ReadF32(f);
    if (id == MsgCreateArmy)
    {
        in.ReadU8(a.m_uCompanies), in.ReadU8(units), in.ReadU32(a.m_uFlagWord);
        if (owner >= kWireHouses)
            return false;
    }
    else
    {
        in.ReadS16(a.m_iValue1);
        if (!IsFamilyB(id))
            in.ReadS16(a.m_iValue2);
        if (id != MsgArmySummaryShort && id != MsgArmySummaryShortB)
            in.ReadS32(a.m_iValue3), in.ReadU8(a.m_uFlagByte);
        if (IsDetail(id))
            in.ReadU8(a.m_uCompanies), in.ReadU8(units);
        if (IsLongSummary(id))
            in.ReadS32(a.m_iStrength), in.ReadS16(a.m_iLeadValue), in.ReadU8(a.m_uLeadCondition);
        if (!IsDetail(id))
            in.ReadS32(a.m_iLeadCompany);
    }
    // The records the count announces must fill the message exactly.
    if (in.Failed() || in.Remaining() != size_t(units) * 10)
        return false;
    // Sized only after the byte count has been proved, and the count is a byte, so at most 255
    // records are made.
    a.m_Units.resize(units);
    for (sArmyUnitWire& r : a.m_Units)
    {
        in.ReadS32(r.m_iId), in.ReadU8(r.m_uCompany), in.ReadU16(r.m_uUnitType);
        in.ReadU8(r.m_uMen), in.ReadU8(r.m_uBaseMen), in.ReadU8(r.m_uCondition);
        // Higher values are lowered to 100 and not refused; the number becomes a knight's morale,
        // which the sender keeps within 0..100.
        r.m_uCondition = std::min<uint8_t>(r.m_uCondition, 100);
    }
    return netwire::Done(in);
}

namespace
{
// On the host an army's knights serve its owner (raising or garrisoning a
// knight gives him the house); the records do not carry it, so the mirror's
// knights take it from their army. A battle's entry morale reads it.
void FollowArmyOwner(cServerResourceArmyData& army)
{
    for (int32_t i = 0; i < army.GetKnightCount(); ++i)
        if (cKnight* k = army.GetKnight(i); k && k->GetData().GetPlayerID() != army.m_iOwnerPlayerId)
            k->GetData().SetPlayer(army.m_iOwnerPlayerId);
}
}  // namespace

// Puts a message's record into the client's mirror of the army. Which fields are touched depends
// on the ID, because those the message lacks hold mere defaults in w and would wipe good values.
void ApplyArmyWire(uint8_t id, const sArmyWire& w, cServerResourceArmyData& army)
{
    // The two marks are this side's own bookkeeping and survive; all other flags come from the
    // message.
    army.m_uFlags = w.m_uFlagWord | (army.m_uFlags & (kArmyMarkSent | kArmyMarkUpdated));
    army.m_iSupplyState = int32_t((w.m_uFlagWord & kArmyWireSupplyBits) >> kArmyWireSupplyShift);
    // The wire tells only whether the value was zero, so 1 stands for any other value.
    army.m_iValueB = (w.m_uFlagWord & kArmyWireEmptyBit) ? 0 : 1;
    army.SetPosition(w.m_Position);
    if (id == MsgCreateArmy)
        army.m_iOwnerPlayerId = w.m_iOwner;
    else
    {
        army.m_iHeading = w.m_iValue1;
        if (!IsFamilyB(id))
            army.m_iSupplyStage = w.m_iValue2;
        // The short summaries carry neither field, so the mirror keeps what it had. From the flag
        // byte the low half is applied; the size class in the upper half is not stored here.
        if (id != MsgArmySummaryShort && id != MsgArmySummaryShortB)
            army.m_iCombatID = w.m_iValue3, army.m_uMoveState = w.m_uFlagByte & 0xF;
    }
    // Summaries end here: they have no unit records, and going on with an empty list would take
    // every knight out of the mirror.
    if (id != MsgCreateArmy && !IsDetail(id))
        return;
    // A garrison's knights are the client's own: the mirror keeps as many as
    // the message counts and refreshes them in place, by the company index
    // of each record.
    if (army.IsGarrison())
    {
        army.ClientTrimKnights(w.m_uCompanies);
        int32_t company = -1, unit = 0;
        for (const sArmyUnitWire& r : w.m_Units)
        {
            // Counts the records of one company in a row: company indexes 0, 0, 1 give the units
            // 0, 1, 0. The start value of -1 makes the first record begin at unit 0.
            unit = r.m_uCompany == company ? unit + 1 : 0;
            company = r.m_uCompany;
            cKnight* knight = army.GetKnight(company);
            if (!knight)
                continue;
            if (cKnightCompany* c = knight->GetData().GetCompany(unit))
                c->ReadFromMessage(r);
            knight->GetData().m_fMorale = float(r.m_uCondition);
        }
        FollowArmyOwner(army);
        return;
    }
    // The companies: the knights the records name make up the mirror's
    // list (a knight the client does not know is left out, and so is one of
    // the client's own garrison knights), and their companies take the men
    // the records carry.
    cKnightList& knights = GetKnightList();
    // -1 marks a follow-on record and is no knight's ID, so it is not looked up.
    const auto find = [&knights](int32_t id) {
        cKnight* k = id == -1 ? nullptr : knights.FindKnight(id);
        return k && !k->GetData().IsGarrisonKnight() ? k : nullptr;
    };
    // Each knight once, in the order of first mention, so a repeated ID cannot add him to the army
    // twice.
    std::vector<cKnight*> named;
    for (const sArmyUnitWire& r : w.m_Units)
        if (cKnight* k = find(r.m_iId); k && std::find(named.begin(), named.end(), k) == named.end())
            named.push_back(k);
    // From the end to the start, because removing a knight shortens the list and would shift the
    // ones still to be visited.
    for (int32_t i = army.GetKnightCount() - 1; i >= 0; --i)
        if (cKnight* k = army.GetKnight(i); std::find(named.begin(), named.end(), k) == named.end())
            army.ClientRemoveKnight(k);
    for (cKnight* k : named)
        if (cServerResourceArmyData* before = k->GetData().GetArmy(); before != &army)
        {
            // He leaves his former army before he joins this one, so that no two mirrors hold the
            // same knight.
            if (before)
                before->ClientRemoveKnight(k);
            army.ClientAddKnight(k);
        }
    cKnight* knight = nullptr;
    int32_t unit = 0;
    for (const sArmyUnitWire& r : w.m_Units)
    {
        // A new ID picks the knight and starts at his first company. If he is unknown, knight
        // becomes null and his follow-on records are skipped as well, instead of going to the
        // knight before him.
        if (r.m_iId != -1)
            knight = find(r.m_iId), unit = 0;
        if (!knight)
            continue;
        if (cKnightCompany* c = knight->GetData().GetCompany(unit))
            c->ReadFromMessage(r);
        knight->GetData().m_fMorale = float(r.m_uCondition);
        ++unit;
    }
    // The message's count has the last word on the number of knights. The owner is passed on after
    // this, when the list is final.
    army.ClientTrimKnights(w.m_uCompanies);
    FollowArmyOwner(army);
}

sArmyStateWire ArmyStateOf(const cServerResourceArmyData& army)
{
    sArmyStateWire s;
    s.m_iArmy = army.GetID();
    s.m_uFlags = army.m_uFlags;
    s.m_iOwner = army.m_iOwnerPlayerId;
    std::copy(army.m_Position, army.m_Position + 3, s.m_Position);
    s.m_iHeading = army.m_iHeading;
    std::copy(army.m_MoveTarget, army.m_MoveTarget + 3, s.m_MoveTarget);
    s.m_iTargetHeading = army.m_iTargetHeading;
    s.m_iCombat = army.m_iCombatID;
    return s;
}

// Always 49 bytes with the ID: army, flags and owner 12, position 12, heading 4, target 12, target
// heading and combat 8.
void WriteArmyState(const sArmyStateWire& s, std::vector<uint8_t>& out)
{
    out.clear();
    cByteWriter w(out);
    w.WriteU8(MsgArmyState);
    w.WriteS32(s.m_iArmy), w.WriteU32(s.m_uFlags), w.WriteS32(s.m_iOwner);
    for (float f : s.m_Position)
        w.WriteF32(f);
    w.WriteS32(s.m_iHeading);
    for (float f : s.m_MoveTarget)
        w.WriteF32(f);
    w.WriteS32(s.m_iTargetHeading), w.WriteS32(s.m_iCombat);
}

bool ReadArmyState(cByteReader& in, sArmyStateWire& s)
{
    in.ReadS32(s.m_iArmy), in.ReadU32(s.m_uFlags), in.ReadS32(s.m_iOwner);
    for (float& f : s.m_Position)
        in.ReadF32(f);
    in.ReadS32(s.m_iHeading);
    for (float& f : s.m_MoveTarget)
        in.ReadF32(f);
    in.ReadS32(s.m_iTargetHeading), in.ReadS32(s.m_iCombat);
    // Owner -1 is allowed here, as the field is a full signed number, unlike the byte of the
    // create message.
    return netwire::Done(in) && s.m_iOwner >= -1 && s.m_iOwner < kWireHouses;
}

void ApplyArmyState(const sArmyStateWire& s, cServerResourceArmyData& army)
{
    // Replaces the whole flag word, this side's marks included, and sets the updated mark on top;
    // ApplyArmyWire keeps the marks instead.
    army.m_uFlags = s.m_uFlags | kArmyMarkUpdated;
    army.m_iOwnerPlayerId = s.m_iOwner;
    army.SetPosition(s.m_Position);
    army.m_iHeading = s.m_iHeading;
    std::copy(s.m_MoveTarget, s.m_MoveTarget + 3, army.m_MoveTarget);
    army.m_iTargetHeading = s.m_iTargetHeading;
    army.m_iCombatID = s.m_iCombat;
}

// ---------------------------------------------------------------------------
// parcels by kind

uint8_t ParcelMessageId(int32_t kind)
{
    switch (kind)
    {
    case cServerResourceParcel::KIND_CATHEDRAL: return MsgParcelStateCathedralId;
    case cServerResourceParcel::KIND_MANOR: return MsgParcelStateManorId;
    case cServerResourceParcel::KIND_TOWN: return MsgParcelStateTownId;
    case cServerResourceParcel::KIND_CITY: return MsgParcelStateCityId;
    case cServerResourceParcel::KIND_FIEF: return MsgParcelStateFiefId;
    case cServerResourceParcel::KIND_CASTLE: return MsgParcelStateCastleId;
    default: return MsgParcelStateId;   // normal, estate, farm, church
    }
}

// With the ID byte. The common part is 1 + 2 + 2 + 4 = 9; a level byte adds 1, the linked object
// 4, the value 4 and the castle's four extra numbers 16. A castle has all of them: 9 + 1 + 4 + 4 +
// 16 = 34. 0 marks an ID that is no parcel message.
int32_t ParcelMessageLength(uint8_t id)
{
    switch (id)
    {
    case MsgParcelStateId: return 9;
    case MsgParcelStateCathedralId: return 10;
    case MsgParcelStateManorId: return 14;
    case MsgParcelStateTownId: return 13;
    case MsgParcelStateCityId: return 18;
    case MsgParcelStateFiefId: return 17;
    case MsgParcelStateCastleId: return 34;
    default: return 0;
    }
}

namespace
{
// The extended messages carry the linked building's ID and put the parcel kind into the state
// word.
bool IsExtended(uint8_t id)
{
    return id == MsgParcelStateCityId || id == MsgParcelStateFiefId || id == MsgParcelStateCastleId;
}
// A town and a fief have no level byte, so for them the three bits in the state word are the sole
// source of the level.
bool HasLevelByte(uint8_t id)
{
    return id == MsgParcelStateCathedralId || id == MsgParcelStateManorId || id == MsgParcelStateCityId ||
           id == MsgParcelStateCastleId;
}
// -1 stands both for no object and for one without data, which must not be asked for its ID.
int32_t ObjectID(const cServerResourceObject* o) { return o && o->HasData() ? o->GetData().GetID() : -1; }
}

sParcelWire ParcelWireOf(const cServerResourceParcel& parcel)
{
    const cServerResourceParcelData& data = parcel.GetParcelData();
    sParcelWire p;
    p.m_uId = ParcelMessageId(parcel.GetKind());
    p.m_iParcel = parcel.GetId();
    p.m_uHalfScale = data.m_uHalfScale;
    // Level 2 gives 2 << 20 = 0x200000 in the plain form. The extended form with kind 5 gives (2
    // << 3 | 5) << 17 = 0x2A0000: the level is again at bit 20, with the kind in bits 17 to 19.
    const uint32_t level = uint32_t(data.m_iLevel & 7);
    // The level sits above the flags; the extended form adds the kind below it.
    p.m_uStateWord = (data.m_uFlags & kParcelStateLowBits) |
                     (IsExtended(p.m_uId) ? (level << 3 | uint32_t(parcel.GetKind() & 7)) << 17 : level << 20);
    p.m_uLevel = uint8_t(data.m_iLevel);
    p.m_iLinked = ObjectID(parcel.GetOwnBuilding());
    // m_iValue means something else for each kind: crowns for a fief, construction cost for a
    // castle, the vassal for the rest. ApplyParcelWire must make the same choice.
    switch (p.m_uId)
    {
    case MsgParcelStateFiefId: p.m_iValue = data.m_iCrownsProduced; break;
    case MsgParcelStateCastleId:
    {
        // If the parcel is not of the castle class its numbers go out as 0, and the message keeps
        // its fixed length.
        auto* castle = dynamic_cast<const cServerResourceCastleParcel*>(&parcel);
        p.m_iValue = castle ? castle->m_iConstructionCost : 0;
        p.m_Castle[0] = castle ? castle->m_iRecruitRevenue : 0;
        p.m_Castle[1] = data.m_iCrownsProduced;
        // For the garrison and the knight, 0 stands for none on the wire, while the linked
        // building above keeps its -1.
        p.m_Castle[2] = std::max(ObjectID(parcel.GetGarrisonArmy()), 0);
        p.m_Castle[3] = std::max(ObjectID(parcel.GetFiefKnight()), 0);
        break;
    }
    default: p.m_iValue = data.m_iVassalID; break;
    }
    return p;
}

// The optional fields follow in a fixed order: level byte, linked object, value, castle numbers.
// ReadParcelMessage tests the same conditions in the same order, and the two must change together.
void WriteParcelMessage(const sParcelWire& p, std::vector<uint8_t>& out)
{
    out.clear();
    cByteWriter w(out);
    w.WriteU8(p.m_uId);
    w.WriteU16(uint16_t(p.m_iParcel)), w.WriteU16(p.m_uHalfScale), w.WriteU32(p.m_uStateWord);
    if (HasLevelByte(p.m_uId))
        w.WriteU8(p.m_uLevel);
    if (IsExtended(p.m_uId))
        w.WriteS32(p.m_iLinked);
    if (p.m_uId != MsgParcelStateId && p.m_uId != MsgParcelStateCathedralId)
        w.WriteS32(p.m_iValue);
    if (p.m_uId == MsgParcelStateCastleId)
        for (int32_t v : p.m_Castle)
            w.WriteS32(v);
}

bool ReadParcelMessage(uint8_t id, cByteReader& in, sParcelWire& p)
{
    p = sParcelWire{};
    p.m_uId = id;
    if (ParcelMessageLength(id) == 0)
        return false;
    uint16_t parcel = 0;
    in.ReadU16(parcel), in.ReadU16(p.m_uHalfScale), in.ReadU32(p.m_uStateWord);
    p.m_iParcel = parcel;
    if (HasLevelByte(id))
        in.ReadU8(p.m_uLevel);
    if (IsExtended(id))
        in.ReadS32(p.m_iLinked);
    if (id != MsgParcelStateId && id != MsgParcelStateCathedralId)
        in.ReadS32(p.m_iValue);
    if (id == MsgParcelStateCastleId)
        for (int32_t& v : p.m_Castle)
            in.ReadS32(v);
    // The level indexes the kind's building tables on the client.
    const uint32_t level = HasLevelByte(id) ? p.m_uLevel : (p.m_uStateWord >> 20) & 7;
    // The level tested is the one ApplyParcelWire will store: the byte where the message has one,
    // otherwise the three bits of the state word.
    return netwire::Done(in) && parcel < kWireParcels && level < uint32_t(cServerResourceParcel::kLevels);
}

void ApplyParcelWire(const sParcelWire& p, cServerResourceParcel& parcel)
{
    cServerResourceParcelData& data = parcel.GetParcelData();
    data.m_uHalfScale = p.m_uHalfScale;
    // Only the low flag bits come from the message. The level and kind bits above them are not
    // flags and stay out, and the parcel's own higher flags are kept.
    data.m_uFlags = (data.m_uFlags & ~kParcelStateLowBits) | (p.m_uStateWord & kParcelStateLowBits);
    // Both forms hold the level at bit 20.
    data.m_iLevel = int32_t((p.m_uStateWord >> 20) & 7);
    // Where there is a level byte it replaces the three bits, which hold no more than 0..7.
    if (HasLevelByte(p.m_uId))
        data.m_iLevel = p.m_uLevel;
    switch (p.m_uId)
    {
    case MsgParcelStateManorId:
    case MsgParcelStateTownId:
    case MsgParcelStateCityId: data.m_iVassalID = p.m_iValue; break;
    case MsgParcelStateFiefId: data.m_iCrownsProduced = p.m_iValue; break;
    case MsgParcelStateCastleId:
        if (auto* castle = dynamic_cast<cServerResourceCastleParcel*>(&parcel))
            castle->m_iConstructionCost = p.m_iValue, castle->m_iRecruitRevenue = p.m_Castle[0];
        data.m_iCrownsProduced = p.m_Castle[1];
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// houses

sPlayerStateWire PlayerStateOf(const cPlayer& player)
{
    sPlayerStateWire s;
    s.m_iTreasury = player.GetTreasury();
    s.m_Stats[0] = int16_t(player.GetStatistic(0));
    s.m_Stats[1] = int16_t(player.GetStatistic(1));
    s.m_iConqueredBy = player.GetConqueredBy();
    // The house number takes the low seven bits and bit 7 says that the house is out of the game:
    // house 3 gives 0x03 while it plays and 0x83 afterwards.
    s.m_uPlayer = uint8_t((player.GetPlayerId() & 0x7F) | (player.IsInGame() ? 0 : 0x80));
    // Two bits for each house, so 16 houses fill the 32-bit word exactly. Mode 2 towards house 5
    // sits at bit 10 and adds 2 << 10 = 2048.
    for (int32_t k = 0; k < kWireHouses; ++k)
        s.m_uModes |= uint32_t(player.m_FightingModes[k] & 3) << (2 * k);
    return s;
}

void WritePlayerState(const sPlayerStateWire& s, std::vector<uint8_t>& out)
{
    out.clear();
    cByteWriter w(out);
    w.WriteU8(MsgPlayerState);
    w.WriteS32(s.m_iTreasury), w.WriteS16(s.m_Stats[0]), w.WriteS16(s.m_Stats[1]), w.WriteS32(s.m_iConqueredBy);
    w.WriteU8(s.m_uPlayer), w.WriteU32(s.m_uModes);
}

bool ReadPlayerState(cByteReader& in, sPlayerStateWire& s)
{
    in.ReadS32(s.m_iTreasury), in.ReadS16(s.m_Stats[0]), in.ReadS16(s.m_Stats[1]), in.ReadS32(s.m_iConqueredBy);
    in.ReadU8(s.m_uPlayer), in.ReadU32(s.m_uModes);
    // The out-of-game bit is masked off first; with it, house 3 would read as 131 and be refused.
    return netwire::Done(in) && (s.m_uPlayer & 0x7F) < kWireHouses;
}

void ApplyPlayerState(const sPlayerStateWire& s, cPlayer& player)
{
    player.m_iTreasury = s.m_iTreasury;
    player.m_Statistics[0] = s.m_Stats[0], player.m_Statistics[1] = s.m_Stats[1];
    player.m_iConqueredBy = s.m_iConqueredBy;
    // The flag is set or cleared by every message, so the mirror follows the host in both
    // directions.
    if (s.m_uPlayer & 0x80)
        player.m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    else
        player.m_uFlags &= uint8_t(~cPlayer::FLAG_OUT_OF_GAME);
    for (int32_t k = 0; k < kWireHouses; ++k)
        player.m_FightingModes[k] = int32_t((s.m_uModes >> (2 * k)) & 3);
}

namespace
{
// The status record's statistics in their order; 0 and 1 are 16-bit.
constexpr int32_t kStatusOrder[9] = {4, 5, 2, 3, 9, 0, 1, 6, 7};
}

void WritePlayerStatus(const cPlayer& player, std::vector<uint8_t>& out)
{
    out.clear();
    cByteWriter w(out);
    w.WriteU8(MsgPlayerStatus);
    w.WriteU8(uint8_t(player.GetPlayerId()));
    // Seven statistics of 4 bytes and two of 2 make 32 bytes, 34 with the ID and the house.
    // ReadStatus skips exactly these 32, so a change of the order list or of a width must be
    // carried over there.
    for (int32_t i : kStatusOrder)
        if (i <= 1)
            w.WriteS16(int16_t(player.GetStatistic(i)));
        else
            w.WriteS32(player.GetStatistic(i));
}

// Expects the reader behind the house byte. The values are gathered first and stored only when the
// record is complete, so a malformed message leaves all statistics as they were.
bool ApplyPlayerStatus(cByteReader& in, cPlayer& player)
{
    int32_t values[9] = {};
    for (int32_t k = 0; k < 9; ++k)
    {
        if (kStatusOrder[k] <= 1)
        {
            int16_t v = 0;
            in.ReadS16(v), values[k] = v;
        }
        else
            in.ReadS32(values[k]);
    }
    if (!netwire::Done(in))
        return false;
    for (int32_t k = 0; k < 9; ++k)
        player.m_Statistics[kStatusOrder[k]] = values[k];
    return true;
}

// ---------------------------------------------------------------------------
// the session's sending operations

void cNetSession::SendBytes(NetConnection* to, const std::vector<uint8_t>& message)
{
    // An ID that WriteArmyMessage does not know leaves the buffer empty, and then nothing is sent.
    if (to && !message.empty())
        SendMessage(to, message.data(), int32_t(message.size()));
}

// The army's owner gets the detail message with the unit records; the other clients get a summary.
// Both are written from one record, so they describe the same moment.
void cNetSession::SendArmyDetail(cServerResourceArmyData& army, bool bPeriodic)
{
    NetConnection* all = m_pClientConnections;
    // Without clients it returns before the army is marked as sent or its refresh record is
    // touched.
    if (!all)
        return;
    army.m_uFlags |= kArmyMarkSent;
    const bool bFamilyB = (army.m_uFlags & kArmyFamilyBFlags) != 0;
    const sArmyWire wire = ArmyWireOf(army, true);
    std::vector<uint8_t> m;
    NetConnection* owner = FindConnectionByPlayer(army.m_iOwnerPlayerId);
    if (owner)
    {
        WriteArmyMessage(bFamilyB ? MsgArmyDetailB : MsgArmyDetail, wire, m);
        SendBytes(owner, m);
    }
    sArmyRefresh& refresh = m_ArmyRefresh[army.GetID()];
    uint8_t id = bFamilyB ? MsgArmySummaryB : MsgArmySummary;
    // Periodic sends let the army's own counter choose between the summaries; a send outside that
    // rhythm uses the long one.
    if (bPeriodic)
        id = uint8_t(cMessageSystemMultiplayerServer::NextArmySummaryId(refresh.m_uCounter, bFamilyB));
    // Stored only when the long summary goes out, so the record holds what the clients were last
    // told; a short summary leaves it alone.
    if (id == MsgArmySummary || id == MsgArmySummaryB)
    {
        // The long summary's values are kept with the army.
        refresh.m_iLeadCompany = wire.m_iLeadCompany, refresh.m_iStrength = wire.m_iStrength;
        refresh.m_iLeadValue = wire.m_iLeadValue, refresh.m_uLeadCondition = wire.m_uLeadCondition;
    }
    WriteArmyMessage(id, wire, m);
    SendToListExcept(all, owner, m.data(), int32_t(m.size()));
}

// ---------------------------------------------------------------------------
// decoders

namespace
{
using namespace netwire;
using M = cMessageSystem;

// A message checked by its reader before the operation sees it.
template <class Wire, bool (*Read)(cByteReader&, Wire&), void (M::*Apply)(const cNetMessage&)>
bool DecodeRead(DecodeContext& c, cByteReader& in)
{
    // Filled only to prove the message sound and then dropped: the operation gets the raw message
    // and reads it again.
    Wire w;
    if (!Read(in, w))
        return false;
    (c.messages.*Apply)(c.message);
    return true;
}

// Fixes the message ID at compile time, which gives ReadArmyMessage the two-argument form that
// DecodeRead takes as its reader.
template <uint8_t Id>
bool ReadArmy(cByteReader& in, sArmyWire& w) { return ReadArmyMessage(Id, in, w); }
template <uint8_t Id>
bool ReadParcel(cByteReader& in, sParcelWire& w) { return ReadParcelMessage(Id, in, w); }

bool ReadCreateShip(cByteReader& in, int32_t& owner)
{
    uint8_t player = 0;
    // After the ID come 4 bytes, the owner and 14 more, 20 bytes in all. The owner is stored and
    // tested last, once the length has been proved.
    return in.Skip(4) && in.ReadU8(player) && in.Skip(2 + 12) && Done(in) && (owner = player) < kWireHouses;
}

bool ReadParcelID(cByteReader& in, int32_t& parcel)
{
    uint16_t id = 0;
    return in.ReadU16(id) && Done(in) && (parcel = id) < kWireParcels;
}

// Length includes the ID, which the reader has already passed, hence the - 1: ReadFixed<5> expects
// 4 more bytes. Nothing but the length is checked.
template <size_t Length>
bool ReadFixed(cByteReader& in, int32_t&) { return in.Skip(Length - 1) && Done(in); }

bool ReadSelectArmy(cByteReader& in, int32_t& player)
{
    uint8_t id = 0;
    return in.ReadU8(id) && in.Skip(4) && Done(in) && (player = id) < kWireHouses;
}

bool ReadStatus(cByteReader& in, int32_t& player)
{
    uint8_t id = 0;
    return in.ReadU8(id) && in.Skip(32) && Done(in) && (player = id) < kWireHouses;
}

// The seven parcel messages keep their record types apart.
template <class Record, uint8_t Id>
bool DecodeParcel(DecodeContext& c, cByteReader& in)
{
    sParcelWire w;
    if (!ReadParcelMessage(Id, in, w))
        return false;
    Record r;
    // Copies the message into the base part of the record; the record's type then tells
    // ClientProcessParcelState which kind of parcel message it is.
    static_cast<cNetMessage&>(r) = c.message;
    c.messages.ClientProcessParcelState(r);
    return true;
}
}

void netwire::RegisterStateDecoders(DecoderEntry (&entries)[256])
{
    // Every entry goes to the client, so a client that sends one of these IDs to the server is
    // refused in DispatchMessage before a decoder runs.
    const auto set = [&](uint8_t id, Decoder d) { entries[id] = DecoderEntry{d, kToClient}; };
    set(MsgCreateArmy, DecodeRead<sArmyWire, ReadArmy<MsgCreateArmy>, &M::ClientProcessCreateArmy>);
    set(MsgArmyDetail, DecodeRead<sArmyWire, ReadArmy<MsgArmyDetail>, &M::ClientProcessArmyState>);
    set(MsgArmyDetailB, DecodeRead<sArmyWire, ReadArmy<MsgArmyDetailB>, &M::ClientProcessArmyState>);
    set(MsgArmySummaryShort, DecodeRead<sArmyWire, ReadArmy<MsgArmySummaryShort>, &M::ClientProcessArmyState>);
    set(MsgArmySummary, DecodeRead<sArmyWire, ReadArmy<MsgArmySummary>, &M::ClientProcessArmyState>);
    set(MsgArmySummaryShortB, DecodeRead<sArmyWire, ReadArmy<MsgArmySummaryShortB>, &M::ClientProcessArmyState>);
    set(MsgArmySummaryB, DecodeRead<sArmyWire, ReadArmy<MsgArmySummaryB>, &M::ClientProcessArmyState>);
    set(MsgArmyState, DecodeRead<sArmyStateWire, ReadArmyState, &M::ClientProcessArmyPosition>);
    set(MsgCreateShip, DecodeRead<int32_t, ReadCreateShip, &M::ClientProcessCreateShip>);
    set(MsgRemoveEmptyParcelShip, DecodeRead<int32_t, ReadParcelID, &M::ClientProcessRemoveEmptyParcelShip>);
    set(MsgRemoveShip, DecodeRead<int32_t, ReadFixed<5>, &M::ClientProcessRemoveShip>);
    set(MsgShipMotion, DecodeRead<int32_t, ReadFixed<cArmyMotion::kSize>, &M::ClientProcessShipMotion>);
    set(MsgArmyAboardShip, DecodeRead<int32_t, ReadFixed<6>, &M::ClientProcessArmyAboardShip>);
    set(MsgParcelStateId, DecodeParcel<MsgParcelState, MsgParcelStateId>);
    set(MsgParcelStateCathedralId, DecodeParcel<MsgParcelStateCathedral, MsgParcelStateCathedralId>);
    set(MsgParcelStateManorId, DecodeParcel<MsgParcelStateManor, MsgParcelStateManorId>);
    set(MsgParcelStateTownId, DecodeParcel<MsgParcelStateTown, MsgParcelStateTownId>);
    set(MsgParcelStateCityId, DecodeParcel<MsgParcelStateCity, MsgParcelStateCityId>);
    set(MsgParcelStateFiefId, DecodeParcel<MsgParcelStateFief, MsgParcelStateFiefId>);
    set(MsgParcelStateCastleId, DecodeParcel<MsgParcelStateCastle, MsgParcelStateCastleId>);
    set(MsgPlayerState, DecodeRead<sPlayerStateWire, ReadPlayerState, &M::ClientProcessPlayerState>);
    set(MsgPlayerStatus, DecodeRead<int32_t, ReadStatus, &M::ClientProcessPlayerStatus>);
    set(MsgSelectArmy, DecodeRead<int32_t, ReadSelectArmy, &M::ClientProcessSelectArmy>);
}
