/*
 * Works out on each working tick what a fief yields for its knight's army, and hands it over when
 * the fief member's own counter has passed the recruitment period. UpdateRevenue has to run before
 * DistributeRevenue, which spends the figures just stored. The leftovers of a distribution are
 * kept in the parcel and saved, so they carry over to the next one. Both steps release the knight
 * when the parcel has no vassal. The frequencies are set in seconds and count only after
 * ConvertRealTimeVars.
 */
#include "resource/cServerResourceFiefParcel.h"

#include <iterator>

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalAbility.h"
#include "resource/cKnightData.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"

// Static tuning shared by all fiefs. The tick values are derived from the frequencies by
// ConvertRealTimeVars and have no tuning command of their own.
float cServerResourceFiefParcel::s_RecruitmentFrequency[kPlaces] = {};
int32_t cServerResourceFiefParcel::s_RecruitmentTicks[kPlaces] = {};
int32_t cServerResourceFiefParcel::s_RecruitmentRevenue[kLevels] = {};
float cServerResourceFiefParcel::s_SiegeEngineRevenue[kLevels] = {};
int32_t cServerResourceFiefParcel::s_BaseMoraleRecovery[kLevels] = {};
int32_t cServerResourceFiefParcel::s_FoodStorageCapacity[kLevels] = {};
int32_t cServerResourceFiefParcel::s_ConstructionPoints[kLevels] = {};
int32_t cServerResourceFiefParcel::s_NumCompany[kPlaces] = {};
float cServerResourceFiefParcel::s_fConstructionPointsFrequency = 0.0f;
int32_t cServerResourceFiefParcel::s_iConstructionPointsTicks = 0;
float cServerResourceFiefParcel::s_fFoodProducedModifier = 0.0f;
float cServerResourceFiefParcel::s_fFoodProducedAtMaxRetinueModifier = 0.0f;
int32_t cServerResourceFiefParcel::s_iPercentStartingFood = 0;

namespace
{
// A SwordMaster retainer serves at the parcel.
constexpr uint32_t kFlagSwordMaster = 0x800;
// The Armorer value of the SwordMaster retainer.
constexpr int32_t kSwordMasterArmorerLevel = 7;

// Guards the level tables: a level outside them yields 0 or no revenue instead of a read past the
// array.
bool IsLevel(int32_t level) { return level >= 0 && level < cServerResourceParcel::kLevels; }

// The counter one higher, running over from the largest value to the smallest.
int32_t Increment(int32_t& counter) { return counter = int32_t(uint32_t(counter) + 1u); }
}  // namespace

// ---- construction ------------------------------------------------------------------------

cServerResourceFiefParcel::cServerResourceFiefParcel(int32_t id) : cGarrisonParcel(KIND_FIEF, id)
{
    Init();
    m_Fief.Init(this);
    if (id != -1 && !gbNetworkClient)
        CreateGarrisonArmy();
}

cServerResourceFiefParcel::cServerResourceFiefParcel(const cServerResourceParcel& from) : cGarrisonParcel(KIND_FIEF, from)
{
    Init();
    m_Fief.Init(this);
    if (gbNetworkClient)
        return;
    // The old parcel is read only; GetFief is not a const operation.
    if (const cServerResourceFief* old = const_cast<cServerResourceParcel&>(from).GetFief())
    {
        // The knight pointer is shared with the old parcel's fief member, not cloned. Taking the
        // counter too lets the recruitment period go on where it stood.
        m_Fief.m_pKnight = old->m_pKnight;
        m_Fief.m_iValue = old->m_iValue;
    }
    // Raised after the takeover, so the fief member is complete by then.
    CreateGarrisonArmy();
}

void cServerResourceFiefParcel::Init()
{
    InitGarrison();
    m_iRecruitRevenue = m_iRecruitLeftover = 0;
    m_fSiegeRevenue = m_fSiegeLeftover = 0.0f;
    // A new fief starts in the starter layout; Load may put another one in its place.
    m_pCastleLayout = GetStarterCastleLayout();
}

const cCastleLayout* cServerResourceFiefParcel::GetStarterCastleLayout()
{
    // The layout list keeps ownership; the parcel holds a plain pointer.
    return cCastleLayoutList::Get().FindByName(kStarterLayoutName).m_pLayout.get();
}

// ---- the parcel operations ---------------------------------------------------------------

void cServerResourceFiefParcel::SetLevel(int32_t level)
{
    cGarrisonParcel::SetLevel(level);
    CreateGarrisonArmy();
}

std::vector<int32_t> cServerResourceFiefParcel::GetAllowedBuildingTypes() const
{
    return {eBuilding_Farmhouse1, eBuilding_Farmhouse2, eBuilding_Farmhouse3,
            eBuilding_Farmhouse4, eBuilding_Blacksmith,  eBuilding_Quarry};
}

int32_t cServerResourceFiefParcel::GetFoodStorageCapacity() const
{
    const int32_t level = m_pParcelData->m_iLevel;
    return IsLevel(level) ? s_FoodStorageCapacity[level] : 0;
}

void cServerResourceFiefParcel::GetRazeLoot(int32_t& food, int32_t& crowns) const
{
    // Levels count from 0: level 0 gives 25 crowns and level 4 gives 625.
    const int32_t l = m_pParcelData->m_iLevel + 1;
    food = int32_t(m_pParcelData->m_fFoodStored);
    crowns = l * l * 25;
}

bool cServerResourceFiefParcel::Tick(double)
{
    cServerResourceParcelData& data = *m_pParcelData;
    if (data.m_uFlags & cServerResourceParcelData::FLAG_NOT_PRODUCING)
        return true;
    // Unlike the fief member's counter, this one is not reset here. It only gates the work: a
    // value of 0 or below skips the tick until the count is positive again.
    if (Increment(data.m_iTickCounter) <= 0)
        return true;
    // The order matters: the revenue is worked out afresh and then, if the period is over, spent
    // in the same tick.
    UpdateRevenue();
    DistributeRevenue();
    DoGarrisonRecruitment();
    // An occupied fief keeps its present layout. A free one goes back to the starter layout, for
    // example after a load that named another, and nothing changes when the list has no starter
    // layout.
    if (!(data.m_uFlags & cServerResourceParcelData::FLAG_OCCUPIED))
        if (const cCastleLayout* starter = GetStarterCastleLayout(); GetCastleLayout() != starter)
            m_pCastleLayout = starter;
    return true;
}

cPlayer* cServerResourceFiefParcel::VassalHouse() const
{
    const cVassal* vassal = m_pParcelData->GetVassal();
    // Null can come from a missing vassal or from the vassal's own house, so callers test the
    // result.
    return vassal ? vassal->GetPlayer() : nullptr;
}

// ---- revenue ---------------------------------------------------------------------------------

void cServerResourceFiefParcel::UpdateRevenue()
{
    // Cleared first, so that each early return below leaves no revenue from an earlier tick to be
    // spent.
    m_iRecruitRevenue = 0;
    m_fSiegeRevenue = 0.0f;
    cKnight* knight = m_Fief.m_pKnight;
    if (!knight)
        return;
    if (!m_pParcelData->GetVassal())
    {
        // A knight cannot stay in the fief without a vassal; letting him go here also makes
        // DistributeRevenue clear its counter.
        m_Fief.SetKnight(nullptr);
        return;
    }
    const int32_t level = m_pParcelData->m_iLevel;
    if (!IsLevel(level))
        return;
    int32_t revenue = s_RecruitmentRevenue[level];
    float siege = s_SiegeEngineRevenue[level];
    // Every step of the bonus is a 32-bit float.
    float bonus = 0.0f;
    if (m_pRegion)
    {
        // Development counts in percent: 25 with a cathedral bonus of 0.05 makes about 0.3.
        // Without a region this part stays 0.
        bonus = float(m_pRegion->m_iDevelopment) * 0.01f;
        bonus = bonus + m_pRegion->GetCathedralBonus();
    }
    // Siege revenue is raised at this point on purpose of order: it gets the region's part of the
    // bonus alone. With a bonus of 0.5 and a base of 10 it becomes 15, and the additions below
    // affect recruitment only.
    if (siege > 0.0f)
    {
        const float raised = bonus * siege;
        siege = raised + siege;
    }
    m_fSiegeRevenue = siege;
    if (m_pParcelData->m_uFlags & kFlagSwordMaster)
        bonus = bonus + float(GetArmorerValue(kSwordMasterArmorerLevel)) * 0.01f;
    if (const cPlayer* house = VassalHouse())
    {
        // The house's values are whole percents and are added to the bonus, not multiplied with
        // one another, so 10 and 5 together add 0.15.
        if (const int32_t armorer = house->GetArmorerBonus(GetId(), knight); armorer != 0)
            bonus = bonus + float(armorer) * 0.01f;
        if (const int32_t modifier = GetChivalryRecruitmentModifier(HouseChivalryLevel(house)); modifier != 0)
            bonus = bonus + float(modifier) * 0.01f;
    }
    if (revenue > 0)
    {
        // The product in double precision: 40 x 0.7f stays below 28.
        revenue += int32_t(double(revenue) * double(bonus));
        // A bonus below -1 would turn the sum negative: 40 with -1.5 gives 40 - 60 = -20, stored
        // as 0.
        if (revenue < 0)
            revenue = 0;
    }
    m_iRecruitRevenue = revenue;
}

void cServerResourceFiefParcel::DistributeRevenue()
{
    cKnight* knight = m_Fief.m_pKnight;
    if (!knight)
    {
        // With no knight the count goes back to 0, so the next one waits a full period.
        m_Fief.m_iValue = 0;
        return;
    }
    if (!m_pParcelData->GetVassal())
    {
        m_Fief.SetKnight(nullptr);
        return;
    }
    // Looked up on each call, so an army that moves is measured at once by its new place's period.
    // A place outside the table pauses the count without resetting it.
    const int32_t place = knight->GetArmyRecruitmentPlace();
    if (place < 0 || place >= kPlaces)
        return;
    // A frequency of 0 ticks (never set) never distributes.
    const int32_t frequency = s_RecruitmentTicks[place];
    if (frequency <= 0)
        return;
    // With 10 ticks and a count of 0, eleven calls raise it to 11 and the twelfth distributes.
    if (m_Fief.m_iValue <= frequency)
    {
        ++m_Fief.m_iValue;
        return;
    }
    cKnightData& d = knight->GetData();
    const cServerResourceArmyData* army = d.GetArmy();
    // The count stays past the limit here, so the distribution is tried again on the next tick
    // rather than after another period.
    if (!army || army->IsInCombat())
        return;

    // The revenue passed is that of the current tick alone, not a sum over the period, since
    // UpdateRevenue overwrites it on each run.
    knight->ReinforceWithRevenue(m_iRecruitRevenue, m_fSiegeRevenue, m_iRecruitLeftover, m_fSiegeLeftover);

    const int32_t level = m_pParcelData->m_iLevel;
    float morale = IsLevel(level) ? float(s_BaseMoraleRecovery[level]) : 0.0f;
    if (const cPlayer* house = VassalHouse())
    {
        // These percents multiply one after the other, unlike the recruitment bonus: a base of 10
        // with loyalty 20 gives 12, and a modifier of 50 then makes 18.
        if (const int32_t loyalty = house->GetLoyaltyBonus(GetId(), knight); loyalty != 0)
            morale = (float(loyalty) * 0.01f + 1.0f) * morale;
        if (const int32_t modifier = GetChivalryGarrisonModifier(HouseChivalryLevel(house)); modifier != 0)
            morale = (float(modifier) * 0.01f + 1.0f) * morale;
    }
    d.RecoverMorale(morale);
    m_Fief.m_iValue = 0;
}

// ---- saving ------------------------------------------------------------------------------

void cServerResourceFiefParcel::Save(cByteWriter& out) const
{
    cGarrisonParcel::Save(out);
    // The layout is saved by file name, because a pointer means nothing in another run. A layout
    // the list does not know is written with the default entry's name.
    out.WriteTextOrNone(cCastleLayoutList::Get().FindByLayoutOrDefault(m_pCastleLayout).m_FileName);
    out.WriteS32(m_iRecruitRevenue);
    out.WriteF32(m_fSiegeRevenue);
    out.WriteS32(m_iRecruitLeftover);
    out.WriteF32(m_fSiegeLeftover);
    SaveGarrison(out);
}

bool cServerResourceFiefParcel::Load(cByteReader& in)
{
    if (!cGarrisonParcel::Load(in))
        return false;
    const int32_t version = g_iParcelSaveVersion;
    // Older records hold no name, and the layout set by Init stays.
    if (version >= 3)
    {
        std::u16string name;
        if (!in.ReadText(name))
            return false;
        m_pCastleLayout = cCastleLayoutList::Get().FindByName(name.c_str()).m_pLayout.get();
    }
    if (version < 2)
    {
        int32_t dropped = 0;
        in.ReadS32(dropped);
    }
    // The single reads are not tested; the check of the reader's failure state at the end covers
    // them all before the garrison part is read.
    in.ReadS32(m_iRecruitRevenue);
    in.ReadF32(m_fSiegeRevenue);
    // Cleared first, so a record without leftovers does not keep values from before the load.
    m_iRecruitLeftover = 0;
    m_fSiegeLeftover = 0.0f;
    if (version >= 6)
    {
        in.ReadS32(m_iRecruitLeftover);
        in.ReadF32(m_fSiegeLeftover);
    }
    return !in.Failed() && LoadGarrison(in);
}

void cServerResourceFiefParcel::PostLoad() { PostLoadGarrison(); }

void cServerResourceFiefParcel::ConvertRealTimeVars()
{
    const double secondsPerTick = gGame.m_Clock.m_dSecondsPerTick;
    // Each place has its own period, so the ticks are converted one by one with the clock's
    // present tick length. A later change of that length needs another call.
    for (int32_t place = 0; place < kPlaces; ++place)
        s_RecruitmentTicks[place] = SecondsToTicks(s_RecruitmentFrequency[place], secondsPerTick);
    s_iConstructionPointsTicks = SecondsToTicks(s_fConstructionPointsFrequency, secondsPerTick);
    g_FiefGarrison.ConvertRealTimeVars();
}

// ---- tuning commands ---------------------------------------------------------------------------

namespace
{
using Fief = cServerResourceFiefParcel;

// Values in script order (by place 0..2 or level 0..4).
template <auto* tTable>
int32_t SF_SetTable(GSInterpreter* p)
{
    // The count comes from the array's own size, so a table of 3 places and one of 5 levels share
    // this code, and a script must give the whole table at once.
    PopSettings(p, *tTable, int32_t(std::size(*tTable)));
    return 0;
}

template <auto* tTarget>
int32_t SF_SetValue(GSInterpreter* p)
{
    // A single setting is popped as a table of one value.
    PopSettings(p, tTarget, 1);
    return 0;
}

int32_t SF_FiefSetRealTimeVars2TickTime(GSInterpreter*)
{
    Fief::ConvertRealTimeVars();
    return 0;
}
}  // namespace

// Table commands take all their values in one call, in contrast to commands that name a level. The
// null pair marks the end.
const GSOperatorEntry g_FiefFunctions[] = {
    {"SetFiefRecruitmentFrequency", SF_SetTable<&Fief::s_RecruitmentFrequency>},
    {"SetFiefRecruitmentRevenue", SF_SetTable<&Fief::s_RecruitmentRevenue>},
    {"SetFiefSiegeEngineRevenue", SF_SetTable<&Fief::s_SiegeEngineRevenue>},
    {"SetFiefBaseMoraleRecovery", SF_SetTable<&Fief::s_BaseMoraleRecovery>},
    {"SetFiefFoodStorageCapacity", SF_SetTable<&Fief::s_FoodStorageCapacity>},
    {"SetFiefNumCompany", SF_SetTable<&Fief::s_NumCompany>},
    {"SetFiefConstructionPoints", SF_SetTable<&Fief::s_ConstructionPoints>},
    {"SetFiefConstructionPointsFrequency", SF_SetValue<&Fief::s_fConstructionPointsFrequency>},
    {"SetFiefFoodProducedModifier", SF_SetValue<&Fief::s_fFoodProducedModifier>},
    {"SetFiefFoodProducedAtMaxRetinueModifier", SF_SetValue<&Fief::s_fFoodProducedAtMaxRetinueModifier>},
    {"SetFiefPercentStartingFood", SF_SetValue<&Fief::s_iPercentStartingFood>},
    {"FiefSetRealTimeVars2TickTime", SF_FiefSetRealTimeVars2TickTime},
    {nullptr, nullptr},
};
