// The running work of a hired agent: a spy watches a region, a fair maiden
// holds an army still, disillusioned peasantry stop a parcel's work, each for
// a time; the other kinds act at once (their records come only from older
// saved games and apply themselves on their first tick).
//
// Record in a save (after the agent type byte): vassal ID, player, time left
// (int32 each); a target int32 for sub-types 0, 1, 2, 7 and 8; a target int32
// and a started byte for 3 and 9; nothing more for 4, 5 and 6.
#pragma once

#include <cstdint>
#include <memory>

class cByteReader;
class cByteWriter;

class cAgentInfo
{
public:
    enum : int32_t
    {
        SPY = 0,
        SABOTEUR,
        ASSASSIN,
        FAIR_MAIDEN,
        MINSTREL,
        DESTITUTE_MONK,
        TRAVELING_TROUPE,
        THIEF,
        CORRUPT_CARDINAL,
        DISILLUSIONED_PEASANTRY,
        kSubTypes
    };
    // Ticks of work a new record has: 300 s of game time.
    static int32_t WorkTicks();

    virtual ~cAgentInfo() = default;
    virtual int32_t GetType() const { return 255; }
    // One tick of work; true when the work is over.
    virtual bool Tick() { return true; }
    virtual bool Load(cByteReader& in);
    virtual void Save(cByteWriter& out) const;

    // An empty record of the sub-type (vassal ID and player -1); null for another.
    static std::unique_ptr<cAgentInfo> Create(int32_t subType);

    int32_t m_iVassalID = -1;
    int32_t m_iPlayer = -1;
    int32_t m_iTimeLeft = 0;
};

// An agent that applies himself once and is done: the kinds that only come
// from saved games (the target is -1 for those without one).
class cInstantAgentInfo : public cAgentInfo
{
public:
    cInstantAgentInfo(int32_t subType, bool hasTarget) : m_iSubType(subType), m_bHasTarget(hasTarget) {}
    int32_t GetType() const override { return m_iSubType; }
    bool Tick() override;
    bool Load(cByteReader& in) override;
    void Save(cByteWriter& out) const override;
    int32_t m_iTarget = -1;

private:
    int32_t m_iSubType;
    bool m_bHasTarget;
};

// The kinds that act at once, by name.
#define AGENT_INFO_INSTANT(Name, SubType, HasTarget)                                                             \
    class Name : public cInstantAgentInfo                                                                       \
    {                                                                                                           \
    public:                                                                                                     \
        Name() : cInstantAgentInfo(SubType, HasTarget) {}                                                       \
    };
AGENT_INFO_INSTANT(cSaboteurInfo, SABOTEUR, true)
AGENT_INFO_INSTANT(cAssassinInfo, ASSASSIN, true)
AGENT_INFO_INSTANT(cMinstrelInfo, MINSTREL, false)
AGENT_INFO_INSTANT(cDestituteMonkInfo, DESTITUTE_MONK, false)
AGENT_INFO_INSTANT(cTravelingTroupeInfo, TRAVELING_TROUPE, false)
AGENT_INFO_INSTANT(cThiefInfo, THIEF, true)
AGENT_INFO_INSTANT(cCorruptCardinalInfo, CORRUPT_CARDINAL, true)
#undef AGENT_INFO_INSTANT

class cSpyInfo : public cAgentInfo
{
public:
    int32_t GetType() const override { return SPY; }
    bool Tick() override;
    bool Load(cByteReader& in) override;
    void Save(cByteWriter& out) const override;
    int32_t m_iTarget = -1;   // region ID
};

// The fair maiden and the disillusioned peasantry: a target and a started byte.
class cStartedAgentInfo : public cAgentInfo
{
public:
    bool Load(cByteReader& in) override;
    void Save(cByteWriter& out) const override;
    int32_t m_iTarget = -1;
    uint8_t m_uStarted = 0;
};

class cWooInfo : public cStartedAgentInfo
{
public:
    int32_t GetType() const override { return FAIR_MAIDEN; }
    bool Tick() override;   // m_iTarget: the army ID
};

class cDisillusionedPeasantryInfo : public cStartedAgentInfo
{
public:
    int32_t GetType() const override { return DISILLUSIONED_PEASANTRY; }
    bool Tick() override;   // m_iTarget: the parcel ID
};

// The parcel data flag set while disillusioned peasantry work at the parcel.
inline constexpr uint32_t kPeasantryFlag = 0x100;
// The retainer flags of a parcel's data record, Merchant 0x200 .. Mediator 0x8000.
inline constexpr uint32_t kRetainerFlags = 0xfe00;

// A retainer's target parcel kinds (-1 for none), whether his flag goes to the
// estate parcel of the target's region (else to the target) and the flag.
struct sRetainerTarget
{
    int32_t kinds[2];
    bool bOnEstateParcel;
    uint32_t uFlag;
};
extern const sRetainerTarget kRetainerTargets[7];

// A new record of the class for the agent's vassal and house at the target,
// with the full time of work.
template <class tInfo> std::unique_ptr<tInfo> NewAgentRecord(int32_t vassalID, int32_t player, int32_t target)
{
    auto record = std::make_unique<tInfo>();
    record->m_iVassalID = vassalID;
    record->m_iPlayer = player;
    record->m_iTimeLeft = cAgentInfo::WorkTicks();
    record->m_iTarget = target;
    return record;
}
