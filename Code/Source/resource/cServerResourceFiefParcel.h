// The fief (parcel kind 2): an ordinary parcel held by a knight vassal. Every
// tick it works out a recruitment revenue and a siege engine revenue for its
// knight's army and, every recruitment period (whose length depends on where
// the knight's army stands), spends them on the knight's troop and siege
// companies and lets him recover morale. It keeps a garrison army and the
// lord's armies inside its walls (cGarrisonParcel.h) and always stands in the
// starter castle layout "Castle_Starter.cas".
//
// Revenue of a tick, with L the level: R = recruitment revenue [L] and S =
// siege engine revenue [L]; a bonus B (32-bit float, rounded after every step,
// 0.01 as the float nearest it) of the region's development x 0.01 plus its
// cathedral bonus raises S to B x S + S; the SwordMaster retainer (Armorer
// value 7), the house's Armorer bonus and the chivalry recruitment modifier
// add to B, each x 0.01; R becomes R + (R x B, truncated), never below 0.
//
// A recruitment frequency of 0 ticks (never set) distributes nothing.
//
// Saved record (after the common part): int32 layout name length n (UTF-16
// characters with the terminating zero, 0 without a name) and n characters,
// int32 recruitment revenue, float siege engine revenue, int32 leftover troop
// points, float leftover siege points, then the garrison part. Reading: the
// layout name from parcel save version 3 on (a name no layout has gives none),
// one dropped int32 before version 2, the leftover points from version 6 on.
#pragma once

#include <cstdint>

#include "resource/cGarrisonParcel.h"

class cCastleLayout;
struct GSOperatorEntry;

class cServerResourceFiefParcel : public cGarrisonParcel<cServerResourceParcel, sFiefGarrisonKind>
{
public:
    // The recruitment places of cKnight::GetArmyRecruitmentPlace.
    static constexpr int32_t kPlaces = 3;
    static constexpr const char16_t* kStarterLayoutName = u"Castle_Starter.cas";

    // Plain (id -1, a game being read): the fief member, no garrison army.
    // With an ID: unless gbNetworkClient is set, the garrison of its level.
    explicit cServerResourceFiefParcel(int32_t id = -1);
    // From an existing parcel: unless gbNetworkClient is set, the old fief
    // member's knight and value (when it had one) and the garrison.
    explicit cServerResourceFiefParcel(const cServerResourceParcel& from);

    int32_t GetKind() const override { return KIND_FIEF; }
    int32_t GetVassalType() const override { return VASSAL_KNIGHT; }
    int32_t GetAssignableVassalType() const override { return VASSAL_KNIGHT; }
    // The level is stored, then the garrison of that level is raised.
    void SetLevel(int32_t level) override;
    int32_t GetMainBuildingType() const override { return m_pParcelData->m_iLevel + eBuilding_Fief_Stronghold_1; }
    std::vector<int32_t> GetAllowedBuildingTypes() const override;
    int32_t GetFoodStorageCapacity() const override;
    bool Tick(double dSecondsPerTick) override;
    const cCastleLayout* GetCastleLayout() const override { return m_pCastleLayout; }
    // Food: the food store truncated; crowns: (level + 1)^2 x 25.
    void GetRazeLoot(int32_t& food, int32_t& crowns) const override;
    bool Load(cByteReader& in) override;
    void Save(cByteWriter& out) const override;
    void PostLoad() override;

    void Init();
    void UpdateRevenue();
    void DistributeRevenue();
    // The layout of the castle layout list's "Castle_Starter.cas" (null when none).
    static const cCastleLayout* GetStarterCastleLayout();
    // The recruitment, construction points and garrison frequencies into ticks.
    static void ConvertRealTimeVars();

    int32_t m_iRecruitRevenue = 0;
    int32_t m_iRecruitLeftover = 0;
    float m_fSiegeRevenue = 0.0f;
    float m_fSiegeLeftover = 0.0f;
    const cCastleLayout* m_pCastleLayout = nullptr;

    // Tuning (process-wide, 0 at program start); by place 0..2 or level 0..4.
    static float s_RecruitmentFrequency[kPlaces];
    static int32_t s_RecruitmentTicks[kPlaces];
    static int32_t s_RecruitmentRevenue[kLevels];
    static float s_SiegeEngineRevenue[kLevels];
    static int32_t s_BaseMoraleRecovery[kLevels];
    static int32_t s_FoodStorageCapacity[kLevels];
    static int32_t s_ConstructionPoints[kLevels];
    static int32_t s_NumCompany[kPlaces];
    static float s_fConstructionPointsFrequency;
    static int32_t s_iConstructionPointsTicks;
    static float s_fFoodProducedModifier;
    static float s_fFoodProducedAtMaxRetinueModifier;
    static int32_t s_iPercentStartingFood;

private:
    // The vassal's house, null without one.
    cPlayer* VassalHouse() const;
};

// The fief tuning commands and FiefSetRealTimeVars2TickTime.
extern const GSOperatorEntry g_FiefFunctions[];
