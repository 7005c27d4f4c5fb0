/*
 * Plans what a computer-controlled house does with its armies. Update refreshes the threat map and
 * runs GenerateTasks, which offers the house's usable knights as resources, turns estates,
 * parcels, enemy armies and running combats into weighted tasks, and hands both to the planner.
 * The planner calls back here to build plans, score knights, assign them, release surplus ones and
 * fall back to a lower strength; committed plans become missions. The planner holds pointers into
 * m_Resources and m_Tasks, so both lists must stay unchanged until its groups are cleared.
 * Strengths are kept as separate normal and siege parts throughout.
 */
#include "ai/cArmyBehavior.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "ai/cAIPersonality.h"
#include "ai/cAIPlayer.h"
#include "ai/cParcelThreatMap.h"
#include "ai/cPoliticalBehavior.h"
#include "ai/cResourceBehaviorManager.h"
#include "ai/cServerResourceArmyAI.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/RandomGenerator.h"
#include "core/TuningCommands.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "houses/cRegionIterator.h"
#include "maps/cKingdomMap.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cParcelGarrisonList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

// ---- troop mixture and combat arithmetic

bool SetDesiredTroopMixtureRow(int32_t row, const float weights[5])
{
    // A row outside the table is refused before anything is written, so the caller can report it
    // and the old mixture stays.
    if (row < 0 || row >= kTroopMixtureRows)
        return false;
    // The weights are stored as shares of their sum: 1, 1, 2, 0, 0 becomes 0.25, 0.25, 0.5, 0, 0.
    // A zero or non-finite sum clears the row instead of dividing by it, and TroopMixtureFit then
    // finds no class wanted.
    float sum = 0.0f;
    for (int32_t i = 0; i < 5; ++i)
        sum += weights[i];
    for (int32_t i = 0; i < 5; ++i)
        g_DesiredTroopMixture[row][i] = sum != 0.0f && std::isfinite(sum) ? weights[i] / sum : 0.0f;
    return true;
}

namespace
{
int32_t ArmySF_SetDesiredTroopMixture(GSInterpreter* p)
{
    // The first value is the row and the other five are its weights.
    float values[6];
    if (!PopReals(p, values, 6))
        return 0;
    const int32_t row = int32_t(values[0]);
    // The row arrives as a real number, so it must survive the round trip through an integer: 2.0
    // is taken, while 2.5 becomes 2, no longer matches and raises the error, as does a row outside
    // the table.
    if (float(row) != values[0] || !SetDesiredTroopMixtureRow(row, values + 1))
        p->RaiseErrorCode(18);
    return 0;
}
}  // namespace

// The null pair ends the table, so new commands must go above it.
const GSOperatorEntry g_ArmyBehaviorFunctions[] = {
    {"SetDesiredTroopMixture", ArmySF_SetDesiredTroopMixture},
    {"SetMinTroopMixtureBias", SF_SetRealSetting<&g_fMinTroopMixtureBias>},
    {"SetMaxTroopMixtureBias", SF_SetRealSetting<&g_fMaxTroopMixtureBias>},
    {nullptr, nullptr},
};

// What is left of strength b after fighting strength a, by a square law: with a = 3 and b = 5 it
// is 5 * (1 - 0.36) = 3.2. When a is equal or stronger the result is held at 0, never negative.
// The order of the arguments matters, as the second is the side whose remainder is returned.
float CombatRemainder(float a, float b)
{
    if (b == 0.0f)
        return 0.0f;
    const float r = a / b;
    return std::max(0.0f, b * (1.0f - r * r));
}

// Normal strength is set against normal and siege against siege; a surplus in one part does not
// help the other.
cStrengthVector CombatRemainderPair(const cStrengthVector& a, const cStrengthVector& b)
{
    return {CombatRemainder(a.m_fNormal, b.m_fNormal), CombatRemainder(a.m_fSiege, b.m_fSiege)};
}

// Splits a knight's companies by basic class and returns the summed strength of the classed troop
// companies, men times unit strength. Siege companies are only counted and add nothing to the sum.
// mix is cleared here, but troops and siege are added to, so callers must start them at 0. A null
// knight gives a cleared mix and 0.
float KnightClassStrengths(const cKnight* knight, float mix[kTroopClasses], int32_t& troops, int32_t& siege)
{
    std::fill(mix, mix + kTroopClasses, 0.0f);
    float total = 0.0f;
    if (!knight)
        return 0.0f;
    const cKnightData& data = knight->GetData();
    for (int32_t i = 0; i < data.GetCompanyCount(); ++i)
    {
        const cUnitType* type = knight->GetCompanyUnitType(i);
        const int32_t c = type ? type->m_Stats.m_iBasicType : BASIC_NONE;
        if (c >= kSiegeClass)
        {
            ++siege;
            continue;
        }
        ++troops;
        // A company of unknown class counts as a troop company but fills no class.
        if (c < 0)
            continue;
        const float s = float(data.GetCompanyMen(i)) * GetUnitTypeStrength(type);
        mix[c] += s;
        total += s;
    }
    return total;
}

// Rates how well a knight's classes fill the gaps in a plan's wanted mixture. Each class still
// short of its share adds up to 1, and classes already at their share add nothing. With wanted
// shares of 0.5 and 0.5 and a plan of 100 in the first class, the second is short by 0.5; a knight
// with 100 of the second gives 100 / 200 / 0.5 = 1.
float TroopMixtureFit(const float mix[kTroopClasses], const float* row, const float planClass[kTroopClasses],
                      float planRegular)
{
    float total = 0.0f;
    for (int32_t c = 0; c < kTroopClasses; ++c)
        total += mix[c];
    float fit = 0.0f;
    // A knight without classed troops, or a plan without a mixture row, fits nothing; this also
    // keeps the division below away from zero.
    if (!(total > 0.0001f) || !row)
        return 0.0f;
    for (int32_t c = 0; c < kTroopClasses; ++c)
    {
        float shortfall = row[c];
        // An empty plan has no shares yet, so the whole wanted share counts as shortfall.
        if (planRegular > 0.0001f)
            shortfall -= planClass[c] / planRegular;
        if (shortfall > 0.0001f)
        {
            // The knight's part is measured against the plan's strength after he joins, and capped
            // so that a large surplus in one class cannot make up for another class he lacks.
            const float f = mix[c] / (total + planRegular) / shortfall;
            fit += f > 1.0f ? 1.0f : std::max(f, 0.0f);
        }
    }
    return fit;
}

// ---- helpers

namespace
{
const cPoliticalRelationships& ArmyRel() { return GetPoliticalRelationships(); }


// A negative ID, an unknown parcel and a parcel without a region all give null, so callers need
// not check the ID first.
const cRegion* ArmyRegionOf(int32_t parcelID)
{
    const cParcelRegion* r = parcelID >= 0 ? gGame.GetParcelRegion(parcelID) : nullptr;
    return r ? r->GetRegion() : nullptr;
}

// The owner of the parcel's region, -1 when none.
int32_t ArmyRegionHolder(int32_t parcelID)
{
    const cRegion* r = ArmyRegionOf(parcelID);
    return r ? r->m_iOwner : -1;
}

bool ArmyIsEstateKind(const cServerResourceParcel* p)
{
    return p && cServerResourceBattleData::IsEstateParcelKind(p->GetKind());
}

// The parcel must not be null here, unlike in ArmyIsEstateKind and ArmyGarrisonCount.
uint32_t ArmyParcelFlags(const cServerResourceParcel* p) { return p->GetParcelData().m_uFlags; }

cStrengthVector ArmyGarrisonStrength(const cServerResourceParcel* p) { return GetParcelStrengthVector(p); }

int32_t ArmyGarrisonCount(const cServerResourceParcel* p)
{
    return p ? const_cast<cServerResourceParcel*>(p)->GetGarrisonList().GetArmyCount() : 0;
}

// Calls visit for the parcels of the house's owned regions, or for just the estate parcel of each
// region when estatesOnly is set. IDs that resolve to no region or parcel are skipped, so the
// visitor always receives a valid pointer. A null house or a missing region list gives no visits.
template <class tVisit>
void ArmyForEachRegionParcel(const cPlayer* house, bool estatesOnly, tVisit visit)
{
    const cRegionList* regions = gGame.GetRegionList();
    if (!house || !regions)
        return;
    for (int32_t id : house->GetOwnedRegions())
        if (const cRegion* r = regions->GetRegion(id))
        {
            if (estatesOnly)
            {
                if (cServerResourceParcel* p = FindServerParcel(r->m_iEstateParcelId))
                    visit(p);
                continue;
            }
            for (int32_t pid : r->m_Parcels)
                if (cServerResourceParcel* p = FindServerParcel(pid))
                    visit(p);
        }
}

cStrengthVector ArmyArmyStrength(const cServerResourceArmyData* a)
{
    // An army record without its object counts as zero strength.
    return a && a->m_pObject ? GetArmyStrengthVector(a->m_pObject) : cStrengthVector{};
}

// The strength of the house's side and of the others in a combat.
void ArmyCombatSides(const cServerResourceBattleData& combat, int32_t house, cStrengthVector& own, cStrengthVector& foe)
{
    own = foe = {};
    // Every army not owned by the house counts as foe here, whatever the relation between the
    // houses.
    for (int32_t i = 0; i < combat.GetArmyCount(); ++i)
        if (const cServerResourceArmyData* a = combat.GetArmy(i))
            (a->m_iOwnerPlayerId == house ? own : foe) += ArmyArmyStrength(a);
}

const cServerResourceBattleData* ArmyCombatOf(const cServerResourceArmyData& a)
{
    // Combat ID -1 means the army is in no combat; otherwise the running combats are searched for
    // the ID, and null is returned when it is not among them.
    if (!g_pResourceBattleSystem || a.m_iCombatID == -1)
        return nullptr;
    for (const auto& c : g_pResourceBattleSystem->GetCombats())
        if (c && c->GetBattleData().GetID() == a.m_iCombatID)
            return &c->GetBattleData();
    return nullptr;
}
}  // namespace

// ---- the behavior

cArmyBehaviorImp::cArmyBehaviorImp(cResourceBehaviorManager* manager)
    : cArmyBehavior(manager), m_pResourceManager(manager),
      m_pPersonality(&manager->GetController()->GetInstantPersonality())
{
    // Only a starting capacity. The list may grow beyond it without harm, because GenerateTasks
    // gives out task addresses only after the list is complete.
    m_Tasks.reserve(32);
}

cArmyBehaviorImp::~cArmyBehaviorImp() { m_Missions.Clear(); }

// Looked up through the controller on each call and not stored, so the result can be null and the
// entry points test it before they start work.
cPlayer* cArmyBehaviorImp::House() const { return m_pResourceManager->GetController()->GetPlayer(); }

void cArmyBehaviorImp::ReleaseKnight(cKnight* knight)
{
    if (knight)
        m_Missions.ReleaseKnight(knight);
}

bool cArmyBehaviorImp::IsKnightInMission(const cKnight* knight) const
{
    for (const cMission* m : m_Missions.m_Missions)
        if (m->HoldsKnight(knight))
            return true;
    return false;
}

namespace
{
// Writes the control mark into each army the house owns at this moment; armies that join the house
// later are not marked by it.
void ArmySetHouseArmyControl(const cPlayer* house, int32_t value)
{
    if (!house || !g_pServerArmyList)
        return;
    for (auto* n = g_pServerArmyList->GetArmies().Head(); n; n = n->next)
        if (n->item && n->item->GetOwnerPlayerID() == house->GetPlayerId())
            n->item->GetArmyData().m_iAIControl = value;
}
}  // namespace

void cArmyBehaviorImp::TakeControlOfArmies() { ArmySetHouseArmyControl(House(), 1); }

void cArmyBehaviorImp::ReleaseControlOfArmies() { ArmySetHouseArmyControl(House(), 0); }

void cArmyBehaviorImp::Update()
{
    // The period is drawn anew on each call, even when the checks below end it early, so that
    // houses do not settle into thinking in step.
    m_fPeriod = 3.0f + float(g_randomGenerator.Unit(1.0f));
    if (m_pResourceManager->GetThinkCountdown() > 0.0f || m_pResourceManager->IsActive())
        return;
    cPlayer* house = House();
    if (!house)
        return;
    cPoliticalBehaviorImp* politics = m_pResourceManager->GetPoliticalBehavior();
    int32_t block[kHouses] = {};
    // Houses that politics accepts as enemies go in as -1 and the others as 0. Without a political
    // behavior all stay 0.
    for (int32_t i = 0; i < kHouses; ++i)
        block[i] = politics && politics->IsAcceptableEnemy(i) ? -1 : 0;
    // This comes before GenerateTasks because planning asks the same threat map for its route
    // estimates, and these should reflect the current position of this house.
    cParcelThreatMap::Evaluate(house->GetPlayerId(), block);
    GenerateTasks();
    int32_t total = 0;
    // Entries left at -1 are raised to 0, so only those the evaluation made positive carry weight.
    // When none did, no alliance check is requested; otherwise one house is drawn in proportion to
    // its entry.
    for (int32_t& b : block)
        total += (b = std::max(b, 0));
    if (total > 0 && politics)
        politics->RequestAllianceCheck(g_randomGenerator.PickWeighted(block, kHouses, 0));
}

// Gathers the knights whose armies can be planned with this round. The house must exist, which
// GenerateTasks checks before calling.
void cArmyBehaviorImp::AddResources()
{
    m_Resources.clear();
    cPlayer* house = House();
    m_Resources.reserve(size_t(std::max(house->CountArmyKnights(), 0)));
    cPlayerVassalKnightIterator it;
    it.Init(house);
    cKnight* knight = nullptr;
    while (it.Next(knight))
    {
        cServerResourceArmyData* army = knight ? knight->GetData().GetArmy() : nullptr;
        if (!army || !army->IsCommandable() || !army->IsAvailableFieldArmy())
            continue;
        cArmyResource r;
        bool started = false;
        // Records the mission the knight already belongs to, which ScoreResource uses later. A
        // knight whose mission has started is left out, while one still waiting to start may be
        // planned anew.
        m_Missions.FindMissionOfKnight(knight, r.m_iMissionKind, r.m_iMissionTarget, started);
        if (started)
            continue;
        // An army that stands on no parcel cannot be planned with, as its route would have no
        // starting parcel. If it is idle it is sent to an open tile nearby, and it is passed over
        // for this round either way.
        if (army->GetParcelID() == -1)
        {
            if (r.m_iMissionKind == TASK_NONE && !army->GetCurrentOrder() && army->IsCommandable() && army->m_pObject)
            {
                int32_t x = 0, y = 0, tx = 0, ty = 0;
                army->GetTilePosition(x, y);
                if (FindOpenTileNear(x, y, -10, 10, tx, ty))
                    army->m_pObject->GetArmyAI()->OrderMove(tx, ty);
            }
            continue;
        }
        if (m_Resources.size() == m_Resources.capacity())
            continue;  // more knights lead armies than the house counted
        r.m_Strength = MakeKnightStrengthVector(knight);
        r.m_pKnight = knight;
        r.m_pArmy = army;
        m_Resources.push_back(r);
    }
    // The pointers are handed out only once the vector is complete, so growth cannot invalidate
    // them. They stay in use until GenerateTasks clears the planner's groups.
    for (cArmyResource& r : m_Resources)
        m_Planner.AddResource(&r);
}

// Marks the houses at relation 3 that are too strong to take on now; IsEnemyHouse then leaves them
// out. A candidate's holdings are divided by its war opponents plus one, for this house joining
// them, and added to the share already faced. With own holdings of 10 and a brashness of 1.5 the
// limit is 15: a candidate with 20 holdings and one opponent counts 10, and with 6 already faced
// the 16 restrains it.
void cArmyBehaviorImp::ComputeRestrainedHouses()
{
    std::fill(m_Restrained, m_Restrained + kHouses, false);
    const cPlayer* house = House();
    if (!house)
        return;
    const int32_t me = house->GetPlayerId();
    const float x = SumEnemyHoldingsShare(me);
    const float own = float(GetHouseHoldings(house)) * m_pPersonality->fArmyWarDeclarationBrashnessFactor;
    for (int32_t i = 0; i < gGame.GetPlayerCount() && i < kHouses; ++i)
    {
        const cPlayer* p = gGame.GetPlayer(i);
        if (!p || p->GetPlayerId() == me || p->GetPlayerId() < 0 || p->GetPlayerId() >= kHouses ||
            ArmyRel().GetRelation(me, p->GetPlayerId()) != 3)
            continue;
        const float share = float(GetHouseHoldings(p)) / float(CountWarOpponents(p->GetPlayerId()) + 1);
        m_Restrained[p->GetPlayerId()] = share + x > own;
    }
}

// A house is a target when it is still in the game, is not this house, stands at a relation below
// 4 and is not restrained. The restraint marks must be current, so ComputeRestrainedHouses has to
// run before the generators that ask this.
bool cArmyBehaviorImp::IsEnemyHouse(int32_t id) const
{
    const cPlayer* house = House();
    const cPlayer* p = id >= 0 ? gGame.GetPlayer(id) : nullptr;
    return house && p && p->IsInGame() && id != house->GetPlayerId() &&
           ArmyRel().GetRelation(house->GetPlayerId(), id) < 4 && !IsRestrained(id);
}

// The common exit of the generators. Politics scales the priority first, so it can bring a task
// down to 0 and have it dropped. A task that a mission already serves is dropped too, which keeps
// a second force from being planned for it.
void cArmyBehaviorImp::FinishTask(cArmyTask& task)
{
    if (cPoliticalBehaviorImp* politics = m_pResourceManager->GetPoliticalBehavior())
        task.m_fPriority *= politics->GetTaskPriorityMultiplier(task.m_iKind, task.m_iTargetID);
    if (!(task.m_fPriority > 0.0f) || m_Missions.HasMissionForTask(task.m_iKind, task.m_iTargetID))
        return;
    // Planning starts by asking for the preferred strength; Fallback lowers this to the minimum
    // when that cannot be met.
    task.m_Required = task.m_Preferred;
    m_Tasks.push_back(task);
}

// Sums the strength of other houses' armies near a point, leaving out owners at relation 4 and
// armies that are garrisoned or besieging. Armies that can neither take orders nor are in combat
// are ignored as well.
cStrengthVector cArmyBehaviorImp::EstimateArmyStrengthNear(const float position[2], int32_t house) const
{
    cStrengthVector sum;
    if (!g_pServerArmyList)
        return sum;
    const float full = m_pPersonality->fFullThreatDistance, none = m_pPersonality->fNoThreatDistance;
    for (auto* n = g_pServerArmyList->GetArmies().Head(); n; n = n->next)
    {
        const cServerResourceArmy* army = n->item;
        if (!army)
            continue;
        const cServerResourceArmyData& a = army->GetArmyData();
        const int32_t owner = a.m_iOwnerPlayerId;
        if (owner == house || ArmyRel().GetRelation(house, owner) == 4)
            continue;
        if (!(a.CanReceiveOrders() || (a.m_uFlags & cServerResourceArmyData::FLAG_IN_COMBAT)) ||
            (a.m_uFlags & (cServerResourceArmyData::FLAG_GARRISONS | cServerResourceArmyData::FLAG_BESIEGING)))
            continue;
        const float d = ThreatDistance(a.GetPosition()[0] - position[0], a.GetPosition()[1] - position[1]);
        if (d >= none)
            continue;
        cStrengthVector s = GetArmyStrengthVector(army);
        // For an army in combat its own strength is replaced by what the fight would leave of the
        // side opposing the house.
        if (const cServerResourceBattleData* combat = ArmyCombatOf(a))
        {
            cStrengthVector own, foe;
            ArmyCombatSides(*combat, house, own, foe);
            s = CombatRemainderPair(own, foe);
        }
        // Between the two distances the strength fades in a straight line: with full threat up to
        // 10 and none from 30, an army at 20 counts half. The divisor cannot be zero, because d is
        // above full and below none here.
        if (d > full)
            s = s.Scaled(1.0f - (d - full) / (none - full));
        sum += s;
    }
    return sum;
}

void cArmyBehaviorImp::GenerateAttackEstateTasks()
{
    const cPlayer* house = House();
    const cAIPersonality& k = *m_pPersonality;
    const int32_t me = house->GetPlayerId();
    const int32_t ownRegions = int32_t(house->GetOwnedRegions().size());
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
    {
        cPlayer* enemy = gGame.GetPlayer(i);
        if (!enemy || !IsEnemyHouse(enemy->GetPlayerId()))
            continue;
        const int32_t enemyRegions = int32_t(enemy->GetOwnedRegions().size());
        ArmyForEachRegionParcel(enemy, true,
                            [&](cServerResourceParcel* p)
                            {
                                // An estate carrying either of these flag bits gets no attack
                                // task.
                                if (ArmyParcelFlags(p) & (0x10 | 0x40))
                                    return;
                                float pr = k.fAttackEstateTaskBasePriority;
                                if (enemyRegions == 1)
                                    pr *= k.fAttackEnemysOnlyEstatePriority;
                                // Holding more regions than the enemy raises the priority and
                                // holding fewer lowers it, within 0.75 to 1.75. With 5 regions
                                // against 3 and an increase of 0.1 per region the factor is 1.2.
                                pr *= std::clamp(1.0f + float(ownRegions - enemyRegions) *
                                                            k.fAttackEstatePriorityIncreasePerExtraRegion,
                                                 0.75f, 1.75f);
                                float at[2] = {0, 0};
                                ParcelSeedCentre(p, at);
                                cStrengthVector d = ArmyGarrisonStrength(p);
                                d += EstimateArmyStrengthNear(at, me);
                                // The siege strength wanted is derived from the defenders' normal
                                // strength, not from their siege strength. With 100 defending and
                                // a ratio of 0.5 it is 50; at a decrease of 0.002 per point the
                                // factor below becomes 1 - 150 * 0.002 = 0.7.
                                const float s = d.m_fNormal * k.fAttackEstateSiegeStrengthToDefendingMeleeStrengthRatio;
                                const float f = std::clamp(
                                    1.0f - (d.m_fNormal + s) * k.fAttackEstatePriorityDecreaseWithEnemyStrength, 0.5f,
                                    1.5f);
                                cArmyTask t;
                                t.m_iKind = TASK_ATTACK_ESTATE;
                                t.m_fPriority = f * pr;
                                t.m_fFallbackPriority = f * pr * k.fAttackEstateAtMinStrengthPriority;
                                t.m_Preferred = {d.m_fNormal * k.fPreferredStrengthToAttackEstate,
                                                 s * k.fPreferredStrengthToAttackEstate};
                                t.m_Minimum = {d.m_fNormal * k.fMinimumStrengthToAttackEstate,
                                               s * k.fMinimumStrengthToAttackEstate};
                                t.m_pTargetParcel = p;
                                t.m_pTargetHouse = enemy;
                                t.m_iTargetID = p->GetId();
                                FinishTask(t);
                            });
    }
}

void cArmyBehaviorImp::GenerateDefendParcelTasks()
{
    const cPlayer* house = House();
    const cAIPersonality& k = *m_pPersonality;
    ArmyForEachRegionParcel(house, false,
                        [&](cServerResourceParcel* p)
                        {
                            if (ArmyParcelFlags(p) & 0x20)
                                return;
                            const bool estate = ArmyIsEstateKind(p);
                            float at[2] = {0, 0};
                            ParcelSeedCentre(p, at);
                            // The threat the garrison cannot match: 80 nearby against a garrison
                            // of 30 leaves 50, and a preferred factor of 1.5 then asks for 75.
                            // Zero or more counts as not yet defended, so a parcel with neither
                            // threat nor garrison falls in that group.
                            const float n = EstimateArmyStrengthNear(at, house->GetPlayerId()).m_fNormal -
                                            ArmyGarrisonStrength(p).m_fNormal;
                            const float base = estate ? k.fDefendEstateParcelTaskPriority
                                                      : k.fDefendNormalParcelTaskPriority;
                            cArmyTask t;
                            t.m_iKind = TASK_DEFEND_PARCEL;
                            t.m_fPriority = base * (n >= 0.0f ? k.fDefendParcelNotYetDefendedPriorityModifier
                                                              : k.fDefendParcelAlreadyDefendedPriorityModifier);
                            const float pref =
                                estate ? k.fPreferredStrengthToDefendEstate : k.fPreferredStrengthToDefendNormalParcel;
                            const float min =
                                estate ? k.fMinimumStrengthToDefendEstate : k.fMinimumStrengthToDefendNormalParcel;
                            t.m_Preferred = {n * pref, 0.0f};
                            t.m_Minimum = {n * min, 0.0f};
                            t.m_fFallbackPriority =
                                t.m_fPriority * (estate ? k.fDefendEstateAtMinStrengthPriority
                                                        : k.fDefendNormalParcelAtMinStrengthPriority);
                            t.m_pTargetParcel = p;
                            t.m_pTargetHouse = const_cast<cPlayer*>(house);
                            t.m_iTargetID = p->GetId();
                            FinishTask(t);
                        });
}

void cArmyBehaviorImp::GenerateAttackArmyTasks()
{
    if (!g_pServerArmyList)
        return;
    const cPlayer* house = House();
    const int32_t me = house->GetPlayerId();
    const cAIPersonality& k = *m_pPersonality;
    for (auto* n = g_pServerArmyList->GetArmies().Head(); n; n = n->next)
    {
        cServerResourceArmy* army = n->item;
        if (!army)
            continue;
        const cServerResourceArmyData& a = army->GetArmyData();
        const int32_t owner = a.m_iOwnerPlayerId;
        const int32_t parcel = a.GetParcelID();
        // Skips armies that are not enemies, are garrisoned or besieging, cannot take orders, or
        // stand on a parcel hidden from this house, so the AI does not act on armies it cannot
        // see.
        if (!IsEnemyHouse(owner) ||
            (a.m_uFlags & (cServerResourceArmyData::FLAG_GARRISONS | cServerResourceArmyData::FLAG_BESIEGING)) ||
            !a.CanReceiveOrders() || IsParcelHiddenFrom(parcel, me))
            continue;
        const int32_t h = ArmyRegionHolder(parcel);
        const bool estate = ArmyIsEstateKind(FindServerParcel(parcel));
        // The priority depends on whose land the army stands on. If a third house that is not at
        // relation 4 holds it, no case applies, the priority stays 0 and the army is passed over.
        // On an estate of this house the extra factors stack: base 10 times 2 gives 20, and the
        // fallback is 20 * 0.5 * 0.8 = 8.
        float p = 0.0f, fallback = 0.0f;
        if (h == me)
        {
            p = k.fAttackArmyOnMyLandPriority * (estate ? k.fAttackArmyOnMyEstateParcelPriority : 1.0f);
            fallback = p * k.fAttackArmyOnMyLandAtMinStrengthPriority *
                       (estate ? k.fAttackArmyOnMyEstateParcelAtMinStrengthPriority : 1.0f);
        }
        else if (h == owner)
            p = k.fAttackArmyOnOwnLandPriority, fallback = p * k.fAttackArmyOnOwnLandAtMinStrengthPriority;
        else if (h == -1 || ArmyRel().GetRelation(me, h) == 4)
            p = k.fAttackArmyOnNeutralLandPriority, fallback = p * k.fAttackArmyOnNeutralLandAtMinStrengthPriority;
        if (!(p > 0.0f))
            continue;
        const cStrengthVector s = GetArmyStrengthVector(army);
        cArmyTask t;
        t.m_iKind = TASK_ATTACK_ARMY;
        t.m_fPriority = p;
        t.m_fFallbackPriority = fallback;
        t.m_Preferred = {s.m_fNormal * k.fPreferredStrengthToAttackArmy, 0.0f};
        t.m_Minimum = {s.m_fNormal * k.fMinimumStrengthToAttackArmy, 0.0f};
        t.m_pTargetArmy = army;
        t.m_pTargetHouse = gGame.GetPlayer(owner);
        t.m_iTargetID = a.GetID();
        FinishTask(t);
    }
}

void cArmyBehaviorImp::GeneratePillageAndRazeTasks()
{
    const cPlayer* house = House();
    const int32_t me = house->GetPlayerId();
    const cAIPersonality& k = *m_pPersonality;
    // Pillage tasks are listed for all enemies before the raze tasks. A parcel can receive one of
    // each, except that estates are never razed.
    for (const bool raze : {false, true})
        for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        {
            cPlayer* enemy = gGame.GetPlayer(i);
            if (!enemy || !IsEnemyHouse(enemy->GetPlayerId()))
                continue;
            ArmyForEachRegionParcel(
                enemy, false,
                [&](cServerResourceParcel* p)
                {
                    if ((ArmyParcelFlags(p) & (0x10 | 0x20 | 0x40)) || (raze && ArmyIsEstateKind(p)))
                        return;
                    float at[2] = {0, 0};
                    ParcelSeedCentre(p, at);
                    cStrengthVector d = ArmyGarrisonStrength(p);
                    d += EstimateArmyStrengthNear(at, me);
                    // Only parcels with no garrison and no threat nearby qualify. Both strengths
                    // taken from d below are therefore zero, and any strength needed comes from
                    // the route, as worked out in TryAssign.
                    if (d.m_fNormal != 0.0f || d.m_fSiege != 0.0f)
                        return;
                    cArmyTask t;
                    t.m_iKind = raze ? TASK_RAZE_PARCEL : TASK_PILLAGE_PARCEL;
                    const float level = float(p->GetProductivity());
                    // Priority grows with productivity above the minimum: level 8 with a minimum
                    // of 5, 0.1 per unit and a base of 2 gives 0.6. With positive factors, a
                    // parcel at or below the minimum reaches FinishTask without a positive
                    // priority and is dropped there.
                    if (raze)
                        t.m_fPriority = (level - float(k.iMinimumParcelProductivityToRaze)) *
                                        k.fRazePriorityIncreasePerUnitProductivity * k.fRazeParcelTaskBasePriority;
                    else
                        t.m_fPriority = (level - float(k.iMinimumParcelProductivityToPillage)) *
                                        k.fPillagePriorityIncreasePerUnitProductivity * k.fPillageParcelTaskBasePriority;
                    t.m_fFallbackPriority =
                        t.m_fPriority * (raze ? k.fRazeParcelAtMinStrengthPriority : k.fPillageParcelAtMinStrengthPriority);
                    t.m_Preferred =
                        d.Scaled(raze ? k.fPreferredStrengthToRazeParcel : k.fPreferredStrengthToPillageParcel);
                    t.m_Minimum = d.Scaled(raze ? k.fMinimumStrengthToRazeParcel : k.fMinimumStrengthToPillageParcel);
                    t.m_pTargetParcel = p;
                    t.m_pTargetHouse = enemy;
                    t.m_iTargetID = p->GetId();
                    FinishTask(t);
                });
        }
}

void cArmyBehaviorImp::GenerateReinforceBattleTasks()
{
    if (!g_pResourceBattleSystem)
        return;
    const cPlayer* house = House();
    const int32_t me = house->GetPlayerId();
    const cAIPersonality& k = *m_pPersonality;
    for (const auto& c : g_pResourceBattleSystem->GetCombats())
    {
        if (!c)
            continue;
        const cServerResourceBattleData& combat = c->GetBattleData();
        // Finds whether the house takes part and who it fights. With several other owners in the
        // combat, the last one listed stands as the enemy.
        int32_t e = -1;
        bool mine = false;
        for (int32_t i = 0; i < combat.GetArmyCount(); ++i)
            if (const cServerResourceArmyData* a = combat.GetArmy(i))
            {
                if (a->m_iOwnerPlayerId == me)
                    mine = true;
                else
                    e = a->m_iOwnerPlayerId;
            }
        if (!mine)
            continue;
        const int32_t parcel = ParcelAtPoint(combat.GetPosition()[0], combat.GetPosition()[1]);
        const int32_t h = ArmyRegionHolder(parcel);
        const bool estate = ArmyIsEstateKind(FindServerParcel(parcel));
        float p = 0.0f, fallback = 0.0f;
        if (h == me)
        {
            p = k.fReinforceBattleOnMyLandPriority * (estate ? k.fReinforceBattleOnMyEstateParcelPriority : 1.0f);
            fallback = p * k.fReinforceBattleOnMyLandAtMinStrengthPriority *
                       (estate ? k.fReinforceBattleOnMyEstateParcelAtMinStrengthPriority : 1.0f);
        }
        else if (h == e)
            p = k.fReinforceBattleOnEnemyLandPriority, fallback = p * k.fReinforceBattleOnEnemyLandAtMinStrengthPriority;
        else
        {
            p = k.fReinforceBattleOnNeutralLandPriority;
            const bool neutral = h == -1 || ArmyRel().GetRelation(me, h) == 4;
            fallback = neutral ? p * k.fReinforceBattleOnNeutralLandAtMinStrengthPriority : p;
        }
        if (!(p > 0.0f))
            continue;
        cStrengthVector own, foe;
        ArmyCombatSides(combat, me, own, foe);
        // The strength asked for is what would remain of the foe after the present fight. If the
        // house's side is already equal or stronger, the need is 0.
        const cStrengthVector need = CombatRemainderPair(own, foe);
        cArmyTask t;
        t.m_iKind = TASK_REINFORCE_BATTLE;
        t.m_fPriority = p;
        t.m_fFallbackPriority = fallback;
        t.m_Preferred = {need.m_fNormal * k.fPreferredStrengthToReinforceBattle, 0.0f};
        // The minimum here is a fraction of the preferred strength, not of the need itself: a need
        // of 40 with a preferred factor of 1.5 gives 60, and a minimum factor of 0.5 then gives
        // 30.
        t.m_Minimum = t.m_Preferred.Scaled(k.fMinimumStrengthToReinforceBattle);
        t.m_pTargetCombat = c.get();
        t.m_pTargetHouse = e >= 0 ? gGame.GetPlayer(e) : nullptr;
        t.m_iTargetID = combat.GetID();
        FinishTask(t);
    }
}

void cArmyBehaviorImp::GenerateTaskList()
{
    m_Tasks.clear();
    if (!House())
        return;
    // This must come first, because the generators below choose their targets through
    // IsEnemyHouse, which reads these marks.
    ComputeRestrainedHouses();
    GenerateAttackEstateTasks();
    GenerateDefendParcelTasks();
    GenerateAttackArmyTasks();
    GeneratePillageAndRazeTasks();
    GenerateReinforceBattleTasks();
}

// One full planning round, whose steps depend on their order: resources and tasks are listed, the
// planner matches them, and missions are updated from the committed plans.
void cArmyBehaviorImp::GenerateTasks()
{
    cPlayer* house = House();
    if (!house)
        return;
    AddResources();
    // The mission knights are noted before pruning, so that those whose missions end in this round
    // are still known to ReturnIdleArmies at the end.
    std::vector<cKnight*> remembered;
    m_Missions.CollectMissionKnights(remembered);
    // Pruning comes before the task list, since FinishTask drops any task that still has a
    // mission.
    m_Missions.PruneMissions();
    GenerateTaskList();

    cAIPlayer* ai = m_pResourceManager->GetController();
    // The house counts as stuck when no task other than defending a parcel rises above the
    // threshold.
    bool active = false;
    for (const cArmyTask& t : m_Tasks)
        if (t.m_iKind != TASK_DEFEND_PARCEL && t.m_fPriority > ai->GetCorePersonality().fStuckPriorityThreshold)
            active = true;
    ai->SetStuck(!active);
    // The planner receives addresses inside m_Tasks, so nothing may be added to the list from here
    // until the groups are cleared.
    for (cArmyTask& t : m_Tasks)
        m_Planner.AddTask(0, &t);

    m_Planner.Plan(*this);
    // The planner must let go of its pointers before m_Resources and m_Tasks are emptied below.
    m_Planner.ClearGroups();

    const float d = m_Missions.UpdateMissions();
    m_Missions.ReturnIdleArmies(remembered);
    // The time returned by the missions sets the bounds of the next delay: a value of 2 gives a
    // range from 2 to 6.
    m_pResourceManager->SetRandomDelay(d, 3.0f * d);
    m_Resources.clear();
    m_Tasks.clear();
}

// ---- planner callbacks

void cArmyBehaviorImp::BeginPlanning(int32_t /*plannableTasks*/)
{
    // Starts the round with the summed strength of all offered knights. OnPlanCommitted draws it
    // down, and IsStillFeasible measures the remaining plans against it.
    m_Available = {};
    for (const cArmyResource* r : m_Planner.GetResources())
        m_Available += r->m_Strength;
}

// Creates the plan on the heap; DestroyPlan is its counterpart and frees it. The target position
// comes from the parcel if there is one, otherwise from the army or the combat.
cArmyTaskPlan* cArmyBehaviorImp::CreatePlan(cArmyTask* task)
{
    auto* plan = new cArmyTaskPlan;
    plan->m_pTask = task;
    if (task->m_pTargetParcel)
        ParcelSeedCentre(task->m_pTargetParcel, plan->m_TargetPos);
    else if (task->m_iKind == TASK_ATTACK_ARMY && task->m_pTargetArmy)
        plan->m_TargetPos[0] = task->m_pTargetArmy->GetArmyData().GetPosition()[0],
        plan->m_TargetPos[1] = task->m_pTargetArmy->GetArmyData().GetPosition()[1];
    else if (task->m_iKind == TASK_REINFORCE_BATTLE && task->m_pTargetCombat)
        plan->m_TargetPos[0] = task->m_pTargetCombat->GetBattleData().GetPosition()[0],
        plan->m_TargetPos[1] = task->m_pTargetCombat->GetBattleData().GetPosition()[1];
    // The mixture rows come in pairs, the first for an empty target parcel and the second for a
    // garrisoned one: attacking an estate uses row 1, or 2 with a garrison. Attacking an army and
    // reinforcing a battle use row 0, which has no pair.
    int32_t row = 0;
    switch (task->m_iKind)
    {
    case TASK_ATTACK_ESTATE: row = 1; break;
    case TASK_PILLAGE_PARCEL: row = 3; break;
    case TASK_RAZE_PARCEL: row = 5; break;
    case TASK_DEFEND_PARCEL: row = 7; break;
    default: row = 0; break;
    }
    if (row > 0 && ArmyGarrisonCount(task->m_pTargetParcel) > 0)
        ++row;
    plan->m_pMixture = g_DesiredTroopMixture[row];
    plan->ResetAssignment();
    // Until a first army joins, the rally point and parcel are those of the target. TryAssign
    // relies on this, as it reads the target parcel from m_iRallyParcel before replacing it with
    // an estate.
    plan->m_RallyPoint[0] = plan->m_TargetPos[0], plan->m_RallyPoint[1] = plan->m_TargetPos[1];
    plan->m_iRallyParcel = ParcelAtPoint(plan->m_TargetPos[0], plan->m_TargetPos[1]);
    return plan;
}

void cArmyBehaviorImp::DestroyPlan(cArmyTaskPlan* plan) { delete plan; }

// Rates a knight for a plan from the task's priority, the distance to the rally point and the fit
// of his troops; 0 means he should not be used.
float cArmyBehaviorImp::ScoreResource(cArmyTaskPlan* plan, cArmyResource* resource)
{
    const cArmyTask& task = *plan->m_pTask;
    // While the plan has no normal strength, knights who bring only siege companies score 0, so
    // siege troops join a force that can already protect them.
    if (plan->m_Assigned.m_fNormal == 0.0f)
    {
        if (HasOnlySiegeCompanies(resource->m_pKnight))
            return 0.0f;
        if (task.m_iKind == TASK_ATTACK_ESTATE && IsSiegeOnlyKnight(resource->m_pKnight))
            return 0.0f;
    }
    const float* pos = resource->m_pArmy->GetPosition();
    const float d = ThreatDistance(plan->m_RallyPoint[0] - pos[0], plan->m_RallyPoint[1] - pos[1]);
    const float falloff = m_pPersonality->GetDistanceFalloff(d);
    float mix[kTroopClasses];
    int32_t troops = 0, siege = 0;
    KnightClassStrengths(resource->m_pKnight, mix, troops, siege);
    const float fit = TroopMixtureFit(mix, plan->m_pMixture, plan->m_ClassStrength, plan->m_fRegularStrength);
    // The fit moves the factor between the two biases: with biases of 0.5 and 1.5, a fit of 3
    // gives 0.5 + 1 * 3 / 6 = 1.
    const float a = (g_fMinTroopMixtureBias + (g_fMaxTroopMixtureBias - g_fMinTroopMixtureBias) * fit / 6.0f) * falloff;
    // A free knight counts in full, one already on this very task double, and one who would have
    // to leave another task 0.3. For a = 0.4 and a priority of 10 that is 4, 8 and 1.2, which
    // keeps knights from switching between tasks each round.
    if (resource->m_iMissionKind == TASK_NONE)
        return a * task.m_fPriority;
    if (resource->m_iMissionKind == task.m_iKind && resource->m_iMissionTarget == task.m_iTargetID)
        return 2.0f * a * task.m_fPriority;
    return 0.3f * a * task.m_fPriority;
}

// Picks the owned estate with the cheapest route from parcel a through it to parcel t; equal costs
// are settled by the shorter travel distance. The first estate is taken even when its cost is
// infinite, so -1 means that the house has no usable estate, not that no route exists. The house
// must not be null.
int32_t cArmyBehaviorImp::ChooseRallyEstate(int32_t a, int32_t t, const float armyPos[2], const float targetPos[2]) const
{
    const cPlayer* house = House();
    cRegionEstateIterator it(house->GetOwnedRegions());
    int32_t best = -1;
    float bestCost = 0.0f, bestTravel = 0.0f;
    cServerResourceParcel* estate = nullptr;
    // The loop itself steps the iterator's index, so passing over a null estate still moves on.
    for (; it.Next(estate); --it.m_iIndex)
    {
        if (!estate)
            continue;
        float c[2] = {0, 0};
        ParcelSeedCentre(estate, c);
        const float cost = RallyCost(a, t, estate->GetId());
        const float travel = OctileTravelDistance(armyPos, c, targetPos);
        if (best == -1 || cost < bestCost || (cost == bestCost && travel < bestTravel))
            best = estate->GetId(), bestCost = cost, bestTravel = travel;
    }
    return best;
}

// Adds the threat on both legs for a force of zero strength, without ports. If either leg has no
// route the cost is infinite, so any reachable estate is preferred.
float cArmyBehaviorImp::RallyCost(int32_t a, int32_t t, int32_t estate) const
{
    const float zero = 0.0f;
    bool ok1 = false, ok2 = false;
    const float c1 = cParcelThreatMap::EstimateRoute(&zero, a, estate, false, cParcelThreatMap::kNoPorts, ok1);
    const float c2 = cParcelThreatMap::EstimateRoute(&zero, estate, t, false, cParcelThreatMap::kNoPorts, ok2);
    return ok1 && ok2 ? c1 + c2 : std::numeric_limits<float>::infinity();
}

// Tries to add one knight to the plan. It returns false without having changed the plan, since
// every refusal comes before the first write, and sets complete once the plan is satisfied. It
// updates only the totals and does not add the knight to plan->m_Resources.
bool cArmyBehaviorImp::TryAssign(bool& complete, cArmyTaskPlan* plan, cArmyResource* resource)
{
    complete = false;
    float mix[kTroopClasses];
    int32_t troops = 0, siege = 0;
    const float regular = KnightClassStrengths(resource->m_pKnight, mix, troops, siege);
    if (plan->m_iTroopCompanies + troops >= g_ArmyTuning.m_iMaxCompaniesPerArmy ||
        plan->m_iSiegeCompanies + siege >= g_ArmyTuning.m_iMaxSiegeCompaniesPerArmy)
        return false;
    const cArmyTask& task = *plan->m_pTask;
    // What is still missing is the strength for the route plus the preferred strength, less what
    // is assigned: 20 + 60 - 50 leaves 30. The small extra lets a task that asks for zero
    // strength, such as pillaging an empty parcel, still accept a first army.
    const float needN = plan->m_Base.m_fNormal + task.m_Preferred.m_fNormal + 0.0001f - plan->m_Assigned.m_fNormal;
    const float needS = plan->m_Base.m_fSiege + task.m_Preferred.m_fSiege - plan->m_Assigned.m_fSiege;
    // The knight must bring some of a kind that is still missing; normal troops do not help a plan
    // that lacks only siege strength.
    if (!((needN > 0.0f && resource->m_Strength.m_fNormal > 0.0f) ||
          (needS > 0.0f && resource->m_Strength.m_fSiege > 0.0f)))
        return false;
    // The first army fixes the plan's rally estate and the strength its route needs; later armies
    // join on those terms.
    if (plan->m_Resources.empty())
    {
        const float* pos = resource->m_pArmy->GetPosition();
        const int32_t a = ParcelAtPoint(pos[0], pos[1]);
        const int32_t t = plan->m_iRallyParcel;
        int32_t estate = ChooseRallyEstate(a, t, pos, plan->m_TargetPos);
        if (estate == -1 || t == -1)
            return false;
        int32_t ports[2] = {-1, -1};
        bool ok = false;
        float u = cParcelThreatMap::EstimateRoute(&resource->m_Strength.m_fNormal, estate, t, true, ports, ok);
        if (!ok)
            return false;
        // If the route goes by sea, the estate is chosen again with the first port as the
        // destination, because the best place to gather lies on the way to that port and not to
        // the target. The route is then estimated afresh from the new estate.
        if (ports[0] != -1)
        {
            float portPos[2] = {plan->m_TargetPos[0], plan->m_TargetPos[1]};
            ParcelSeedCentre(FindServerParcel(ports[0]), portPos);
            estate = ChooseRallyEstate(a, ports[0], pos, portPos);
            if (estate == -1)
                return false;
            u = cParcelThreatMap::EstimateRoute(&resource->m_Strength.m_fNormal, estate, t, true, ports, ok);
            if (!ok)
                return false;
        }
        // Pillaging and razing are given up if the route calls for any strength at all, so raiders
        // do not have to fight their way through.
        if ((task.m_iKind == TASK_PILLAGE_PARCEL || task.m_iKind == TASK_RAZE_PARCEL) && u > 0.0f)
            return false;
        // The route's strength is kept apart from the task's own need and added to it in later
        // checks.
        plan->m_Base = {u, 0.0f};
        plan->m_iRallyParcel = estate;
        // Later knights are scored by their distance to this first army, which keeps the force
        // close together.
        plan->m_RallyPoint[0] = pos[0], plan->m_RallyPoint[1] = pos[1];
    }
    plan->m_Assigned += resource->m_Strength;
    plan->m_iTroopCompanies += troops;
    plan->m_iSiegeCompanies += siege;
    for (int32_t c = 0; c < kTroopClasses; ++c)
        plan->m_ClassStrength[c] += mix[c];
    plan->m_fRegularStrength += regular;
    complete = plan->IsSatisfied(false);
    return true;
}

namespace
{
// Adds a knight to the plan's totals or takes him out again. sign must be 1 or -1, as it is turned
// into an integer for the company counts. The fields must match those TryAssign updates, or the
// totals drift apart.
void ArmyChangeAssignment(cArmyTaskPlan& plan, const cArmyResource& r, float sign)
{
    float mix[kTroopClasses];
    int32_t troops = 0, siege = 0;
    const float regular = KnightClassStrengths(r.m_pKnight, mix, troops, siege);
    plan.m_Assigned += r.m_Strength.Scaled(sign);
    plan.m_iTroopCompanies += int32_t(sign) * troops;
    plan.m_iSiegeCompanies += int32_t(sign) * siege;
    for (int32_t c = 0; c < kTroopClasses; ++c)
        plan.m_ClassStrength[c] += sign * mix[c];
    plan.m_fRegularStrength += sign * regular;
}
}  // namespace

// Frees knights a satisfied plan can spare, trying each in list order. If 50 is needed and 30, 40
// and 20 are assigned, the 30 is released, leaving 60, while dropping the 40 or the 20 would leave
// too little. Released knights are already out of the totals, but plan->m_Resources is not changed
// here.
void cArmyBehaviorImp::ReleaseSurplus(cArmyTaskPlan* plan, std::vector<cArmyResource*>& out)
{
    if (!plan->IsSatisfied(false))
        return;
    for (cArmyResource* r : plan->m_Resources)
    {
        // Keeps at least one knight in the plan, counting on out being empty at the start.
        if (out.size() + 1 >= plan->m_Resources.size())
            break;
        ArmyChangeAssignment(*plan, *r, -1.0f);
        if (plan->IsSatisfied(false))
            out.push_back(r);
        else
            ArmyChangeAssignment(*plan, *r, 1.0f);
    }
}

// Gives a plan its one second chance at the minimum strength and returns the priority for it. The
// fallback priority is set to 0 afterwards, so a second call returns 0 and the plan is not retried
// endlessly.
float cArmyBehaviorImp::Fallback(cArmyTaskPlan* plan)
{
    cArmyTask& task = *plan->m_pTask;
    const float f = task.m_fFallbackPriority;
    if (f > 0.0f)
    {
        // The plan starts over with the target as its rally point, as after CreatePlan, because
        // the next first army chooses its estate anew.
        plan->ResetAssignment();
        plan->m_RallyPoint[0] = plan->m_TargetPos[0], plan->m_RallyPoint[1] = plan->m_TargetPos[1];
        plan->m_iRallyParcel = ParcelAtPoint(plan->m_TargetPos[0], plan->m_TargetPos[1]);
        task.m_fFallbackPriority = 0.0f;
        // Only the required strength drops; TryAssign still accepts knights up to the preferred
        // one.
        task.m_Required = task.m_Minimum;
    }
    return f;
}

// Checks that the missions accept the plan and that the strength not yet committed covers both
// parts of its need. With 100 left, a route of 10 and a requirement of 80 pass; once another plan
// has taken 30, the same plan fails against 70.
bool cArmyBehaviorImp::IsStillFeasible(cArmyTaskPlan* plan)
{
    if (!m_Missions.AcceptPlan(*plan))
        return false;
    const cArmyTask& task = *plan->m_pTask;
    return plan->m_Base.m_fNormal + task.m_Required.m_fNormal <= m_Available.m_fNormal &&
           plan->m_Base.m_fSiege + task.m_Required.m_fSiege <= m_Available.m_fSiege;
}

void cArmyBehaviorImp::OnPlanCommitted(cArmyTaskPlan* plan)
{
    m_Missions.AddPlan(*plan);
    // The committed knights leave the pool, so plans still waiting are measured only against what
    // remains.
    for (const cArmyResource* r : plan->m_Resources)
        m_Available += r->m_Strength.Scaled(-1.0f);
}
