// The state record of one knight on the kingdom map (cKnightData) with his
// companies (cKnightCompany), and the knight object that owns the record
// (cKnight). Whom he serves, which vassal he is, the army and parcel he is
// bound to, his companies and their men, his morale and his garrison kind.
//
// Flag word: 0x01 bound to a parcel's army, 0x08 in use, 0x10 fief, 0x20 city
// and 0x40 castle garrison knight, 0x80 dead, 0x200 mercenary knight.
//
// Save record (after the base record): uint32 flags, int32 vassal ID, int8
// player, int32 idle ticks, int32 reserved, float32 morale, float32 maximum
// morale, uint8 morale level, int32 parcel ID, int32 army ID, then the
// companies: from resource-data version 3 on an int32 count and that many
// records, before it exactly three slots of a presence byte and, when it is
// non-zero, a record. A company record is current, base and full men, unit
// type ID and linked company ID, int32 each.
//
// The morale, strength, siege supply and ransom operations and the knight
// tuning values are in cKnightMorale.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/cServerResourceKnightAI.h"
#include "core/cLogFile.h"
#include "resource/cServerResourceObject.h"

// The knights log, "knights_debug.txt", written while debug flag 0x400000 is on.
bool KnightsLogOn();
template <class... A> void KnightsLog(const char16_t* format, A... args)
{
    if (KnightsLogOn())
        LogPrintf(u"knights_debug.txt", u"a", format, args...);
}

class cByteReader;
class cByteWriter;
class cKnight;
class cPlayer;
class cServerBattleCompany;
class cServerResourceArmyData;
class cServerResourceParcel;
class cUnitType;
class cVassal;
struct sArmyUnitWire;

// One company of a knight: its unit type, its three men counts, the battle
// companies that stand for it in a tactical battle, and the vassal ability
// that added it (-1 and 255 for the knight's own companies).
struct cKnightCompany
{
    const cUnitType* m_pUnitType = nullptr;
    int32_t m_iBaseMen = 0;
    int32_t m_iFullMen = 0;
    int32_t m_iCurrentMen = 0;
    std::vector<cServerBattleCompany*> m_LinkedCompanies;
    int32_t m_iUnitTypeID = -1;
    int32_t m_iSourceVassalID = -1;
    uint8_t m_uSourceAbility = 255;
    int32_t m_iLinkedCompanyID = -1;
    // The battle ID of the first linked battle company (set with the first link).
    int32_t m_iFirstLinkID = -1;

    // Unit class below 6: a troop company; 6 or more: a siege company. A company
    // without a unit type is neither.
    bool IsTroop() const;
    bool IsSiege() const;
    bool IsMounted() const;
    // A network client's mirror takes the men counts of the unit record the
    // host sent for the company (its unit type stays).
    void ReadFromMessage(const sArmyUnitWire& record);
    // The battle company linked at that index; null beyond the count.
    cServerBattleCompany* GetLinkedObject(int32_t i) const
    {
        return i >= 0 && size_t(i) < m_LinkedCompanies.size() ? m_LinkedCompanies[size_t(i)] : nullptr;
    }
};

// The knight tuning values (process-wide, set by the start-up scripts).
struct cKnightTuning
{
    float m_fMoraleToGoHome = 33.0f;
    float m_fMercenaryDisbandMorale = 33.0f;
    int32_t m_iMinMenForMercenaryToDisband = 5;
    int32_t m_iFoodSupplyRange = 5;
    float m_fForcedMarchMoraleMultiplier = -5.0f;
    float m_fForagingMoralePenalty = 1.0f;
    float m_fOutOfSupplyForagingMoralePenalty = 4.0f;
    float m_fOverwhelmThreshold = 5.0f;
    float m_fOverwhelmMoraleModifier = 100.0f;
    float m_fOverwhelmBaseMoraleClassModifier = 10.0f;
    int32_t m_RansomCost[4] = {500, 1000, 1500, 2000};
    int32_t m_iAdditionalRansomCostForSpecialVassal = 500;
    // The unassigned knights' drift: every drift period (the drift time in
    // ticks; 0 never) a knight loses the drift men from his troop companies.
    float m_fDriftTime = 60.0f;
    int32_t m_iDriftMen = 5;
    int32_t m_iDriftTicks = 900;
};
extern cKnightTuning g_KnightTuning;
// The drift time in ticks by the seconds-to-ticks rule (KnightSetRealTimeVars2TickTime).
void ComputeKnightDriftTicks();
struct GSOperatorEntry;
// The knight tuning commands (SetMoraleValueToGoHome and the rest).
extern const GSOperatorEntry g_KnightTuningFunctions[];
// The morale-level factor: 0 for level 0, 1.5 - 0.125 x level for 1..10.
float GetMoraleLevelFactor(int32_t level);

class cKnightData : public cServerResourceObjectData
{
public:
    enum : uint32_t
    {
        FLAG_CALLED_TO_ARMS = 0x01,
        FLAG_IN_USE = 0x08,
        FLAG_FIEF_GARRISON = 0x10,
        FLAG_CITY_GARRISON = 0x20,
        FLAG_CASTLE_GARRISON = 0x40,
        FLAG_GARRISON = 0x70,
        FLAG_DEAD = 0x80,
        FLAG_MERCENARY = 0x200,
    };
    // Save records of this version and below hold three company slots.
    static constexpr int32_t kLastSlotVersion = 2;
    static constexpr int32_t kOldCompanySlots = 3;
    // A count from a file above this is refused.
    static constexpr int32_t kMaxLoadedCompanies = 1024;

    explicit cKnightData(cKnight* owner) : m_pOwner(owner) {}
    ~cKnightData() override;
    cKnightData(const cKnightData&) = delete;
    cKnightData& operator=(const cKnightData&) = delete;

    // ---- links and identity
    void Reset();
    cKnight* GetOwner() const { return m_pOwner; }
    cVassal* GetVassal() const;
    int32_t GetVassalID() const { return m_iVassalID; }
    void SetVassalID(int32_t id);
    cPlayer* GetOwnerPlayer() const;
    int32_t GetPlayerID() const { return m_iPlayer; }
    // A computer house that loses the knight forgets him first.
    void SetPlayer(int32_t player);
    // Binds the knight to the parcel (null unbinds him; the idle count restarts
    // when a link is dropped).
    void ClearParcelLink(cServerResourceParcel* parcel);
    cServerResourceParcel* GetParcel() const { return m_pParcel; }
    cServerResourceArmyData* GetArmy() const { return m_pArmy; }
    void SetArmy(cServerResourceArmyData* army) { m_pArmy = army; }
    void SetCalledToArms() { m_uFlags |= FLAG_CALLED_TO_ARMS; }
    void ClearCalledToArms() { m_uFlags &= ~uint32_t(FLAG_CALLED_TO_ARMS); }
    uint32_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint32_t bits) { m_uFlags |= bits; }
    void ClearFlags(uint32_t bits) { m_uFlags &= ~bits; }
    bool IsGarrisonKnight() const { return (m_uFlags & FLAG_GARRISON) != 0; }
    bool IsMercenaryKnight() const { return (m_uFlags & FLAG_MERCENARY) != 0; }
    bool HasMediatorAtHome() const;
    void UseMediatorAtHome();

    // ---- companies (0-based; company 0 is the knight's own)
    int32_t GetCompanyCount() const { return int32_t(m_Companies.size()); }
    cKnightCompany* GetCompany(int32_t i) const
    {
        return i >= 0 && i < GetCompanyCount() ? m_Companies[size_t(i)].get() : nullptr;
    }
    cKnightCompany* AddCompany();
    cKnightCompany* GetFreeCompany();
    void RemoveUnusedCompanies();
    void DeleteCompanies();
    void SetLeaderUnitType(const char16_t* name);
    const cUnitType* GetCompanyUnitType(int32_t i);
    cServerBattleCompany* GetCompanyLinkedObject(int32_t i) const;
    cKnightCompany* GetFirstLinkedCompany() const;
    // Links a battle company (of that battle ID) to company i.
    void LinkBattleCompany(int32_t i, cServerBattleCompany* company, int32_t battleID);
    void ClearCompanyLinks();
    void SetCompanyFullStrength(int32_t men, int32_t i);
    void SetCompanyBaseMen(int32_t men, int32_t i);
    void SetCompanyMen(int32_t men, int32_t i);
    int32_t GetCompanyMen(int32_t i) const;
    int32_t GetFullStrength() const;
    int32_t GetCurrentStrength() const;
    void GetStrengthBreakdown(int32_t& troopFull, int32_t& troopCurrent, int32_t& siegeFull,
                              int32_t& siegeCurrent) const;
    int32_t GetTroopShortfall() const;
    int32_t GetSiegeShortfall() const;
    int32_t GetSiegeEngineCount() const;
    int32_t GetSiegeEngineCurrent() const;
    int32_t GetTroopCompanyCount() const;
    int32_t GetSiegeCompanyCount() const;
    cKnightCompany* FindCompany(int32_t sourceVassalID, int32_t abilityIndex, bool siege) const;
    static void AddMenToCompany(cKnightCompany* company, int32_t n);
    void RemoveMenFromCompany(int32_t i, int32_t n);
    void RemoveMenFromEnd(int32_t n);
    void RemoveTroopMen(int32_t n);
    void RefillCompanyToBase(int32_t i);
    void RefillCompanyToFull(int32_t i);
    void ClearAllMen();
    void ReduceToLeader();
    void RemoveCompaniesBySource(int32_t vassalID);
    void RemoveForeignAbilityCompanies();

    // ---- company building
    void BuildCompaniesFromVassal();
    // The company abilities of the vassal's house's other vassals that reach the parcel.
    void AddAbilityCompanies(const cVassal* vassal, int32_t parcelID);
    // Those of the house's vassals other than 'except' (null: all of them).
    void AddAbilityCompanies(const cPlayer* house, const cVassal* except, int32_t parcelID);

    // ---- release and death
    void ReleaseFromArmy();
    void ReleaseAndClearMen();
    void Killed();

    // ---- morale, strength, supply and ransom (cKnightMorale.cpp)
    void InitMorale();
    void ChangeMorale(float delta);
    void ApplyMoralePenalty(float x);
    void ApplyForcedMarchMorale();
    void AddMorale(float x);
    // The morale a fief or garrison gives back, as AddMorale.
    void RecoverMorale(float x) { AddMorale(x); }
    void LowerMoraleToMaximum(float x);
    float GetCombatStrength();
    // The parcel's food ration and food stored (two reals of its data record).
    void ConsumeSiegeSupply(float ration, float& foodStored);
    int32_t GetRansomCost() const;

    // ---- saving
    bool Load(cByteReader& in, int32_t version) override;
    void Save(cByteWriter& out) const override;
    void RelinkAfterLoad();

    uint32_t m_uFlags = 0;
    int32_t m_iVassalID = -1;
    int8_t m_iPlayer = -1;
    int32_t m_iIdleTicks = 0;
    int32_t m_iReserved = 0;
    float m_fMorale = 0.0f;
    float m_fMaxMorale = 0.0f;
    int32_t m_iMoraleLevel = 0;
    int32_t m_iSupplyTicks = 0;
    int32_t m_iSavedParcelID = -1;
    int32_t m_iSavedArmyID = -1;

private:
    // Takes n men from the companies the filter accepts, from the last to the first.
    template <class Filter> void TakeMenFromEnd(int32_t n, Filter accept);
    // Deletes the companies the predicate picks; then an emptied knight gets one man.
    template <class Pick> void RemoveCompaniesWhere(Pick pick);

    cKnight* m_pOwner;
    cServerResourceParcel* m_pParcel = nullptr;
    cServerResourceArmyData* m_pArmy = nullptr;
    std::vector<std::unique_ptr<cKnightCompany>> m_Companies;
};

// A knight: a kingdom-map server object (type code 1) with his record and his
// AI. Made for a vassal (-1 none): the record is reset, then bound to the vassal.
class cServerResourceArmy;

class cKnight : public cServerResourceObject
{
public:
    explicit cKnight(int32_t vassalID);
    ~cKnight() override;

    cKnightData& GetData() { return static_cast<cKnightData&>(*m_pData); }
    const cKnightData& GetData() const { return static_cast<const cKnightData&>(*m_pData); }
    int32_t GetID() const { return GetData().GetID(); }
    void ResetData() { GetData().Reset(); }
    bool Load(cByteReader& in, int32_t version) { return GetData().Load(in, version); }
    bool Save(cByteWriter& out) const
    {
        GetData().Save(out);
        return true;
    }

    // True without an army, or when the army stays inside the building of the
    // knight's own parcel.
    bool IsArmyInOwnParcel() const;
    // Where his army stands for the recruitment of fiefs and castles: 0 none
    // or at home, 1 on his house's land, 2 elsewhere, -1 in combat, aboard or
    // foraging elsewhere.
    int32_t GetArmyRecruitmentPlace() const;
    // The per-tick step of a knight in his house's pool: his foreign companies
    // go, his men drift away every drift period (never while it is 0), and his
    // morale drifts down while his record's drift switch (his morale level) is set.
    void UpdateIdle();
    // The knight is called to arms with a new army on the tile, which marches
    // to the destination when it differs; the army.
    cServerResourceArmy* DoCallToArms(int32_t x, int32_t y, int32_t destX, int32_t destY);
    // The knight leaves his army for a new one on the tile (released from the
    // old one first when asked); the army.
    cServerResourceArmy* CreateArmyAt(int32_t x, int32_t y, int32_t destX, int32_t destY, bool releaseFirst);
    // The unit cost and unit type of company i (0 and null when none).
    float GetCompanyUnitCost(int32_t i) const;
    const cUnitType* GetCompanyUnitType(int32_t i) const;
    // Men bought for the points into the troop companies, in order; the points
    // left. "full" tells whether no troop company misses men afterwards.
    int32_t ReinforceTroopCompanies(int32_t points, bool& full);
    // The same for the siege companies with fractional points.
    float ReinforceSiegeCompanies(float points, bool& full);
    // A holding's revenue of one period with what the last one left: the troop
    // companies take troops + troopLeftover points, the siege companies siege
    // + the whole siege points left. While a company still misses men, what
    // it could not take is the new leftover; otherwise the leftovers are 0.
    void ReinforceWithRevenue(int32_t troops, float siege, int32_t& troopLeftover, float& siegeLeftover);

private:
    cServerResourceArmy* PlaceNewArmy(int32_t x, int32_t y);
};
