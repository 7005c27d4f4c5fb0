/*
 * Decides what a computer house spends its crowns on. Each update turns the house's situation into
 * competing needs (castle rebuild, mercenary, savings, ransom, agent) and records the candidate
 * behind each in a shared sPurchases. One need is then drawn by weight, and Purchase carries out
 * the recorded candidate at once. Hiring an agent also needs a target, picked by scoring houses,
 * parcels, regions or armies according to political relations. Hires and thefts that would alter
 * the house's ratings are first tried on a temporary copy. The mercenary need has to be computed
 * before the agent need, because its scan of the regions collects the agents.
 */
#include "ai/cPurchasingBehavior.h"

#include <cmath>
#include <limits>

#include "ai/AIEvaluation.h"
#include "ai/cAIPersonality.h"
#include "ai/cAIPlayer.h"
#include "ai/cResourceBehaviorManager.h"
#include "core/RandomGenerator.h"
#include "core/cPtrList.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/CastleRansomDialogs.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace
{
// Replaces a need that is not positive before the weighted draw. Update writes it into the array
// that ChooseWeighted receives.
constexpr float kPbNoNeed = -std::numeric_limits<float>::infinity();
// Parcel-data flags that keep a parcel from taking a retainer, and the flag of
// an occupying house's army standing on it.
constexpr uint32_t kRetainerBlockingFlags = 0xfe00;
constexpr uint32_t kOccupyingArmyFlag = 0x40;
// Knight flags of a garrison knight.
constexpr uint32_t kGarrisonKnightFlags = 0x70;
// Added to a parcel's productivity in target scores. The gap to the other bonus is 2.5, so a less
// favoured parcel wins only when its productivity is more than 2.5 higher.
constexpr float kEstateTargetBonus = 10.0f;
constexpr float kOtherTargetBonus = 7.5f;
// Makes dearer agents score higher: a price of 300 adds 30 points to the agent's three rating
// values.
constexpr float kAgentPriceWeight = 0.1f;
// A ransom candidate's knights weigh their strongest three times.
constexpr float kRansomStrongestWeight = 3.0f;

// Mercenary subtypes. The agent and retainer numbers both start at 0, so a subtype means nothing
// until the vassal's type has been checked; ChooseAgentTarget does that first.
enum : int32_t
{
    AGENT_SPY = 0,
    AGENT_SABOTEUR = 1,
    AGENT_ASSASSIN = 2,
    AGENT_FAIR_MAIDEN = 3,
    AGENT_MINSTREL = 4,
    AGENT_DESTITUTE_MONKS = 5,
    AGENT_TRAVELLING_TROUPE = 6,
    AGENT_THIEVES = 7,
    AGENT_CORRUPT_CARDINAL = 8,
    AGENT_DISILLUSIONED_PEASANTRY = 9,
    RETAINER_MERCHANT = 0,
    RETAINER_ALEWIFE = 1,
    RETAINER_SWORD_MASTER = 2,
    RETAINER_ARTISTS = 3,
    RETAINER_HOLY_SCHOLARS = 4,
    RETAINER_MASON = 5,
    RETAINER_MEDIATOR = 6,
};

using PbKind = cServerResourceParcel;

bool PbIsEstateTypeKind(int32_t kind)
{
    return kind == PbKind::KIND_ESTATE || kind == PbKind::KIND_CASTLE || kind == PbKind::KIND_MANOR ||
           kind == PbKind::KIND_CITY || kind == PbKind::KIND_CATHEDRAL;
}
// The estate-type kinds without the plain estate. ChooseOwnParcel requires one of these as the
// region's estate before a retainer may be placed in that region.
bool PbIsManorLevelKind(int32_t kind)
{
    return kind == PbKind::KIND_CASTLE || kind == PbKind::KIND_MANOR || kind == PbKind::KIND_CITY ||
           kind == PbKind::KIND_CATHEDRAL;
}
bool PbTakesVassal(int32_t kind) { return kind != PbKind::KIND_NORMAL && kind != PbKind::KIND_ESTATE; }
bool PbHasVassal(const cServerResourceParcel& p) { return p.GetVassal() != -1; }

// A missing parcel table gives null just as an unknown parcel may, so callers need a single null
// test.
cServerResourceParcel* PbParcelOf(int32_t id)
{
    return g_pServerParcelTable ? g_pServerParcelTable->GetParcel(id) : nullptr;
}

cVassal* PbVassalOf(int32_t id) { return g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr; }

// Accepts null, which lets callers pass the result of PbVassalOf straight in. The result is null
// for a vassal without a knight ID.
cKnight* PbKnightOf(const cVassal* v)
{
    return v && v->m_iKnightID != -1 ? GetKnightList().FindKnight(v->m_iKnightID) : nullptr;
}

int32_t PbRelation(int32_t a, int32_t b) { return GetPoliticalRelationships().GetRelation(a, b); }

// Whether a crusade between the two houses is led by the first.
bool PbLeadsCrusade(int32_t leader, int32_t other)
{
    // The relation value stores which index leads, not which house. With RELATION_CRUSADE_BY_LOWER
    // between houses 2 and 5, the call (2, 5) is true and (5, 2) is false, so the argument order
    // matters.
    const int32_t r = PbRelation(leader, other);
    return (r == cPoliticalRelationships::RELATION_CRUSADE_BY_LOWER && leader < other) ||
           (r == cPoliticalRelationships::RELATION_CRUSADE_BY_HIGHER && leader > other);
}

// War -1, peace -2, alliance -3, self -4.
float PbPlainRelationScore(int32_t r)
{
    return r == cPoliticalRelationships::RELATION_WAR        ? -1.0f
           : r == cPoliticalRelationships::RELATION_PEACE    ? -2.0f
           : r == cPoliticalRelationships::RELATION_ALLIANCE ? -3.0f
                                                             : -4.0f;
}

// Ranks houses as targets: a crusade led by h gives 0, a crusade led by the other house gives -1
// like a plain war, and peace gives -2. A house at peace is therefore the rival only when there is
// no crusade or war with anyone.
float PbRivalScore(int32_t h, int32_t o)
{
    const int32_t r = PbRelation(h, o);
    if (r <= cPoliticalRelationships::RELATION_CRUSADE_BY_HIGHER)
        return PbLeadsCrusade(h, o) ? 0.0f : -1.0f;
    return PbPlainRelationScore(r);
}

// Unlike the rival score, this favours the house leading a crusade against h (10) and puts one
// that h itself leads a crusade against (-10) below the limit of ChooseHouse, so that house is not
// picked.
float PbCardinalScore(int32_t h, int32_t o)
{
    const int32_t r = PbRelation(h, o);
    if (r <= cPoliticalRelationships::RELATION_CRUSADE_BY_HIGHER)
        return PbLeadsCrusade(o, h) ? 10.0f : -10.0f;
    return PbPlainRelationScore(r);
}

// The other house in the game with the strictly largest score above -3, -1 none.
template <class tScore> int32_t ChooseHouse(int32_t h, tScore score)
{
    int32_t best = -1;
    // Starting at the alliance score with a strict comparison keeps allies out. With scores of -3,
    // -2 and -1 the last house wins; on equal scores the lower index stays.
    float bestScore = -3.0f;
    for (int32_t o = 0; o < gGame.GetPlayerCount(); ++o)
    {
        const cPlayer* other = gGame.GetPlayer(o);
        if (o == h || !other || !other->IsInGame())
            continue;
        const float s = score(h, o);
        if (s > bestScore)
            best = o, bestScore = s;
    }
    return best;
}

// Over the given parcels: the first with a score of 0 or more, replaced by
// strictly higher scores; -1 none.
template <class tAccept, class tScore> int32_t PbBestParcel(tAccept accept, tScore score)
{
    int32_t best = -1;
    float bestScore = 0.0f;
    for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
    {
        const cServerResourceParcel* p = PbParcelOf(id);
        if (!p || !accept(*p))
            continue;
        const float s = score(*p);
        // A negative score is how a scorer rejects a parcel. The test for -1 lets a first parcel
        // scoring exactly 0 be taken, which the strict comparison alone would refuse.
        if (s >= 0.0f && (best == -1 || s > bestScore))
            best = id, bestScore = s;
    }
    return best;
}

// Gives -1 when no house qualifies as rival or when the scorer rejects all of the rival's parcels.
// The rival is worked out once, before the parcel scan.
template <class tScore> int32_t ChooseParcelOfRival(int32_t h, tScore score)
{
    const int32_t rival = ChooseHouse(h, PbRivalScore);
    if (rival < 0)
        return -1;
    return PbBestParcel([rival](const cServerResourceParcel& p) { return p.GetOwnerPlayerID() == rival; }, score);
}

// Two separate conditions apply. The parcel itself must belong to the house and have no occupying
// army, while the manor level and the retainer-blocking flags are tested on the estate parcel of
// its region. A parcel without a region record is refused.
template <class tScore> int32_t ChooseOwnParcel(int32_t h, tScore score)
{
    return PbBestParcel(
        [h](const cServerResourceParcel& p) {
            if (p.GetOwnerPlayerID() != h || (p.GetParcelData().m_uFlags & kOccupyingArmyFlag) != 0)
                return false;
            const cParcelRegion* record = gGame.GetParcelRegion(p.GetParcelData().GetID());
            const cRegion* region = record ? record->GetRegion() : nullptr;
            const cServerResourceParcel* estate = region ? PbParcelOf(region->m_iEstateParcelId) : nullptr;
            return estate && PbIsManorLevelKind(estate->GetKind()) &&
                   (estate->GetParcelData().m_uFlags & kRetainerBlockingFlags) == 0;
        },
        score);
}

// Productivity plus a bonus for the two parcel kinds, -1 for every other kind.
auto PbKindBonusScore(int32_t best, int32_t second)
{
    // Example for a merchant: a city of productivity 4 scores 14 and a town of productivity 4
    // scores 11.5, so the town needs more than 6.5 to win. The -1 makes PbBestParcel skip the
    // other kinds.
    return [best, second](const cServerResourceParcel& p) {
        const int32_t k = p.GetKind();
        return k == best     ? float(p.GetProductivity()) + kEstateTargetBonus
               : k == second ? float(p.GetProductivity()) + kOtherTargetBonus
                             : -1.0f;
    };
}

// Declares the war on a temporary copy of the ratings and compares it with the present ones. A
// modifier of exactly 0 is the personality's refusal; any other value counts as consent.
bool PbAcceptsWarOn(cAIPlayer& controller, int32_t h, int32_t o)
{
    const cTempHouseRatings now(h);
    cTempHouseRatings after(h);
    after.DeclareWar(o);
    return controller.GetCorePersonality().GetRatingModifier(now, after) != 0.0f;
}

bool IsThiefTargetAcceptable(cAIPlayer& controller, int32_t h, int32_t o)
{
    // Depends on relation values rising from crusade through war and peace to alliance. Alliance
    // and higher are refused, war and crusades are accepted outright, and peace between them needs
    // the personality's consent to a war.
    const int32_t r = PbRelation(h, o);
    if (r >= cPoliticalRelationships::RELATION_ALLIANCE)
        return false;
    if (r <= cPoliticalRelationships::RELATION_WAR)
        return true;
    return PbAcceptsWarOn(controller, h, o);
}

// Finds the army whose knights' vassals have the highest total power level, and returns its ID or
// -1. Allied armies are passed over, and those of houses at peace count only if the personality
// would accept war with the owner. The army must also be able to receive orders. On equal totals
// the first one met stays.
int32_t ChooseHostileArmy(cAIPlayer& controller, const cPlayer& house)
{
    const int32_t h = house.GetPlayerId();
    cHostileArmyIterator it;
    it.Init(&house);
    int32_t best = -1;
    int32_t bestScore = 0;
    for (cServerResourceArmy* army = nullptr; it.Next(army); it.Advance())
    {
        const int32_t o = army->GetOwnerPlayerID();
        const int32_t r = PbRelation(h, o);
        if (r >= cPoliticalRelationships::RELATION_ALLIANCE)
            continue;
        if (r == cPoliticalRelationships::RELATION_PEACE && !PbAcceptsWarOn(controller, h, o))
            continue;
        const cServerResourceArmyData& data = army->GetArmyData();
        if (!data.CanReceiveOrders())
            continue;
        int32_t score = 0;
        for (int32_t i = 0; i < data.GetKnightCount() && score >= 0; ++i)
        {
            const cKnight* knight = data.GetKnight(i);
            const cVassal* v = knight ? knight->GetData().GetVassal() : nullptr;
            // One garrison knight without a vassal rules out the whole army: the score of -1 ends
            // the loop and fails the test below. Other knights without a vassal add nothing, so an
            // army made up of them scores 0 and can still be chosen.
            if (v)
                score += v->m_iPowerLevel;
            else if (knight && (knight->GetData().m_uFlags & kGarrisonKnightFlags) != 0)
                score = -1;
        }
        if (score >= 0 && (best == -1 || score > bestScore))
            best = data.GetID(), bestScore = score;
    }
    return best;
}

// The Euclidean distance of two share vectors over the eleven castle kinds.
float DistributionDistance(const float* a, const float* b)
{
    float s = 0.0f;
    for (int32_t k = 0; k < cPurchasingBehaviorImp::kCastleKinds; ++k)
        s += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(s);
}

// The region with the most parcels the house is marked on (none for its own
// regions), a quarter more for the rival's; the first on ties.
int32_t PbChooseSpyRegion(int32_t h)
{
    // May be -1 when every other house is an ally or out of the game; the quarter bonus is then
    // skipped and the marked parcels alone decide.
    const int32_t rival = ChooseHouse(h, PbRivalScore);
    const cParcelRegionlist* records = gGame.GetParcelRegionList();
    int32_t best = -1, bestWeight = 0;
    for (int32_t id = 1; id < kRegionCount; ++id)
    {
        const cRegion* region = gGame.GetRegion(id);
        if (!region)
            continue;
        int32_t w = 0;
        if (region->m_iOwner != h)
            for (int32_t parcel : region->m_Parcels)
                if (const cParcelRegion* r = records ? records->Get(parcel) : nullptr; r && r->HasPlayer(h))
                    ++w;
        // Integer division: 8 marked parcels in a rival region count as 10, while fewer than 4
        // gain nothing.
        if (rival >= 0 && region->m_iOwner == rival)
            w += w / 4;
        if (best == -1 || w > bestWeight)
            best = id, bestWeight = w;
    }
    return best;
}
}  // namespace

// The casts here and in Update and Purchase are unchecked, so the manager passed in must be a
// cResourceBehaviorManager.
cPurchasingBehaviorImp::cPurchasingBehaviorImp(cBaseBehaviorManager* manager)
    : cBaseBehavior(manager, "Purchasing", kBasePeriod),
      m_pController(static_cast<cResourceBehaviorManager*>(manager)->GetController())
{
}

cAIPersonality& cPurchasingBehaviorImp::Personality() const { return m_pController->GetInstantPersonality(); }

int32_t cPurchasingBehaviorImp::Me() const { return m_pController->GetPlayerID(); }

// The house is fetched here and not in the constructor. Until it is set, Update returns early, and
// the need methods rely on that because they use m_pHouse without a test.
bool cPurchasingBehaviorImp::OnStart()
{
    m_pHouse = m_pController->GetPlayer();
    return true;
}

// Runs one purchase decision. It does nothing while the manager's think countdown is running or
// the manager is active, and at most one need is acted on per call. The candidates are held in a
// local sPurchases, so their raw pointers are not kept for a later update.
void cPurchasingBehaviorImp::Update()
{
    SetPeriod(kBasePeriod + float(g_randomGenerator.Unit(1.0f)));
    auto* manager = static_cast<cResourceBehaviorManager*>(m_pManager);
    if (manager->GetThinkCountdown() > 0.0f || manager->IsActive() || !m_pHouse)
        return;
    float needs[kNeeds];
    sPurchases what;
    ComputeNeeds(needs, what);
    bool any = false;
    for (float& n : needs)
    {
        // Written as a negated comparison so that a NaN is excluded along with zero and negative
        // needs. The loop variable is a reference, because the draw below must see the replaced
        // values.
        if (!(n > 0.0f))
            n = kPbNoNeed;
        any = any || n > 0.0f;
    }
    if (!any)
        return;
    const int32_t choice =
        ChooseWeighted(needs, kNeeds, Personality().fPurchasingRandomness, float(g_randomGenerator.Unit(1.0f)));
    Purchase(choice, what);
}

// Fills one need per kind and the matching candidate in out. The order matters for the agents:
// ComputeMercenaryNeed fills the list that ComputeAgentNeed reads, so calling them the other way
// round would leave no agent to consider.
void cPurchasingBehaviorImp::ComputeNeeds(float needs[kNeeds], sPurchases& out) const
{
    std::vector<cMercenary*> agents;
    needs[NEED_CASTLE] = ComputeCastleNeed(out);
    needs[NEED_MERCENARY] = ComputeMercenaryNeed(out, agents);
    needs[NEED_SAVINGS] = ComputeSavingsNeed();
    needs[NEED_RANSOM] = ComputeRansomNeed(out);
    needs[NEED_AGENT] = ComputeAgentNeed(agents, out);
}

// Identifies a castle by comparing its layout pointer with the entries of the standard list. A
// castle under construction counts as the layout it is being built into, so a rebuild already
// ordered shows up in the shares and is not ordered again for the same gap.
int32_t cPurchasingBehaviorImp::ClassifyCastle(const cServerResourceCastleParcel& castle)
{
    const cCastleLayout* layout =
        castle.m_fConstructionPointsLeft > 0.0f && castle.m_pTargetLayout ? castle.m_pTargetLayout : castle.m_pCastleLayout;
    if (!layout)
        return kOtherCastleKind;
    for (int32_t k = 0; k < kCastleKinds; ++k)
        if (cCastleLayoutList::Get().FindByName(kStandardCastleLayouts[k]).m_pLayout.get() == layout)
            return k;
    return kOtherCastleKind;
}

// Compares the house's mix of castle kinds with the personality's desired mix and proposes turning
// one castle of the most over-represented kind into the most lacking one. The need grows with the
// distance between the two mixes. It is 0 when there is nothing to gain, the layout is missing or
// too dear, or no castle is free to rebuild.
float cPurchasingBehaviorImp::ComputeCastleNeed(sPurchases& out) const
{
    int32_t counts[kCastleKinds] = {};
    cServerResourceCastleParcel* free[kCastleKinds + 1] = {};
    int32_t n = 0;
    for (int32_t id : m_pHouse->GetOwnedRegions())
    {
        const cRegion* region = gGame.GetRegion(id);
        auto* castle = region ? dynamic_cast<cServerResourceCastleParcel*>(PbParcelOf(region->m_iEstateParcelId)) : nullptr;
        if (!castle || !PbHasVassal(*castle))
            continue;
        // Counts every castle with a vassal, including nonstandard ones and those being built. The
        // standard shares may therefore sum to less than 1.
        ++n;
        const int32_t kind = ClassifyCastle(*castle);
        if (kind < kCastleKinds)
            ++counts[kind];
        // A castle being built or repaired still counts in the mix but cannot be the one rebuilt.
        // A later free castle of the same kind replaces the earlier one.
        if (!(castle->m_fConstructionPointsLeft > 0.0f) && !castle->m_bRepairing)
            free[kind] = castle;
    }
    const std::vector<cCastleRatio>& ratios = Personality().castleRatios;
    if (n == 0 || ratios.empty())
        return 0.0f;

    float current[kCastleKinds], desired[kCastleKinds];
    for (int32_t k = 0; k < kCastleKinds; ++k)
        current[k] = float(counts[k]) / float(n);
    size_t next = 0;
    // Stops at the first entry whose threshold exceeds n, so the ratios must be sorted by rising
    // threshold. Below the first or from the last threshold onward, that end entry is used
    // unchanged.
    while (next < ratios.size() && ratios[next].m_iThreshold <= n)
        ++next;
    if (next == ratios.size() || next == 0)
    {
        const cCastleRatio& r = next == 0 ? ratios.front() : ratios.back();
        std::copy(std::begin(r.m_Shares), std::end(r.m_Shares), desired);
    }
    else
    {
        const cCastleRatio &a = ratios[next - 1], &b = ratios[next];
        // Linear blend between the neighbouring entries. With thresholds 2 and 6 and n = 3 the
        // weight is 0.25, so shares of 0.4 and 0.8 give 0.5. The divisor is positive because a's
        // threshold is at most n and b's is above it.
        const float w = float(n - a.m_iThreshold) / float(b.m_iThreshold - a.m_iThreshold);
        for (int32_t k = 0; k < kCastleKinds; ++k)
            desired[k] = a.m_Shares[k] + (b.m_Shares[k] - a.m_Shares[k]) * w;
    }
    float sum = 0.0f;
    for (float d : desired)
        sum += d;
    // Scales the desired shares to a sum of 1, the same scale as the current ones. An all-zero
    // entry is left alone to avoid dividing by zero.
    if (sum > 0.0f)
        for (float& d : desired)
            d /= sum;

    auto distance = [&desired](const float* c) { return DistributionDistance(c, desired); };
    const float v = distance(current);
    int32_t surplus = -1, deficit = -1;
    float most = 0.0f, least = 0.0f;
    for (int32_t k = 0; k < kCastleKinds; ++k)
    {
        const float d = current[k] - desired[k];
        if (d > most)
            most = d, surplus = k;
        else if (d < least)
            least = d, deficit = k;
    }
    if (deficit < 0)
        return 0.0f;
    // A layout the game does not have cannot be built.
    const cCastleLayoutEntry& wanted = cCastleLayoutList::Get().FindByName(kStandardCastleLayouts[deficit]);
    if (!wanted.m_pLayout || wanted.m_iPrice > m_pHouse->GetTreasury())
        return 0.0f;
    cServerResourceCastleParcel* rebuild = nullptr;
    // No standard kind exceeds its share, so only a castle of a nonstandard layout can be given
    // up.
    if (surplus < 0)
        rebuild = free[kOtherCastleKind];
    else
    {
        // Simulates the rebuild by moving one castle's share. With shares 0.75 and 0.25 against
        // 0.5 each and n = 4, the distance falls to 0 and the rebuild is taken. With a single
        // castle the shares merely swap from 1 and 0 to 0 and 1, the distance stays equal, and the
        // strict test prevents endless switching.
        current[surplus] -= 1.0f / float(n);
        current[deficit] += 1.0f / float(n);
        if (distance(current) < v)
            rebuild = free[surplus];
    }
    if (!rebuild)
        return 0.0f;
    out.m_pCastle = rebuild;
    out.m_iCastleKind = deficit;
    return v * Personality().fCastleUpgradeNeedWeight;
}

// Tries the hire on a temporary copy of the house's ratings. A modifier of 0 from the core
// personality means refusal, as does a mercenary without a vassal.
bool cPurchasingBehaviorImp::AcceptsHire(const cMercenary& m) const
{
    if (!m.m_pVassal)
        return false;
    const cTempHouseRatings now(Me());
    cTempHouseRatings after(Me());
    after.HireMercenary(*m.m_pVassal);
    return m_pController->GetCorePersonality().GetRatingModifier(now, after) != 0.0f;
}

// Scans the house's regions once for three results: the number of mercenaries hired, the best one
// on offer, and the agents and retainers, which go into the agents list for ComputeAgentNeed. The
// need shrinks as the hired count approaches the number the personality wants.
float cPurchasingBehaviorImp::ComputeMercenaryNeed(sPurchases& out, std::vector<cMercenary*>& agents) const
{
    int32_t hired = 0;
    cMercenary* best = nullptr;
    cServerResourceParcel* bestParcel = nullptr;
    bool bestFits = false;
    float bestStrength = 0.0f;
    const bool needSiege = m_pController->NeedsMoreSiege();
    for (int32_t id : m_pHouse->GetOwnedRegions())
    {
        const cRegion* region = gGame.GetRegion(id);
        if (!region)
            continue;
        for (int32_t parcelID : region->m_Parcels)
        {
            cServerResourceParcel* parcel = PbParcelOf(parcelID);
            const cServerResourceParcelMercenaryData* data = parcel ? parcel->GetMercenaryData() : nullptr;
            if (!data)
                continue;
            hired += data->GetMercenaryCount(true);
            for (int32_t i = 0; i < data->GetMercenaryCount(false); ++i)
            {
                cMercenary* m = data->GetMercenary(i, false);
                if (!m || !m->m_pVassal)
                    continue;
                const int32_t type = m->m_pVassal->m_iType;
                if (type == VASSAL_AGENT || type == VASSAL_RETAINER)
                {
                    // Agents and retainers are collected before the hire and target tests;
                    // ComputeAgentNeed applies its own. The vassal test above guarantees that each
                    // listed entry has a vassal, which that method dereferences.
                    agents.push_back(m);
                    continue;
                }
                if (!parcel->CanHireMercenary(m) || !MercenaryHasTarget(Me(), m))
                    continue;
                // Fitting means having a siege company when more siege is needed and having none
                // when it is not. A fitting candidate beats any unfitting one: strength 3 that
                // fits wins over strength 10 that does not. Strength decides only between
                // candidates of equal fit.
                const bool fits = m->m_pVassal->HasSiegeCompany() == needSiege;
                const cStrengthVector s = MakeKnightStrengthVector(PbKnightOf(m->m_pVassal));
                const float strength = s.m_fNormal + s.m_fSiege;
                if (!best || (fits == bestFits && strength > bestStrength) || (fits && !bestFits))
                    best = m, bestParcel = parcel, bestFits = fits, bestStrength = strength;
            }
        }
    }
    // Only the winner is tried against the ratings. If it is refused, the mercenary need is 0 for
    // this update.
    if (best && !AcceptsHire(*best))
        best = nullptr;
    const cAIPersonality& p = Personality();
    // The wanted number is the larger of two quotas. With 10 army knights at 0.3 and 4 regions at
    // 0.5 it is 3, not 2; one hired mercenary then leaves a need of 2/3 of the weight. More hired
    // than wanted gives a negative need, which Update discards.
    const float m = std::max(float(m_pHouse->CountArmyKnights()) * p.fRatioOfMercenariesToKnights,
                             float(m_pHouse->GetOwnedRegions().size()) * p.fRatioOfMercenariesToRegions);
    if (!best || m == 0.0f)
        return 0.0f;
    out.m_pMercenary = best;
    out.m_pMercenaryParcel = bestParcel;
    return (1.0f - float(hired) / m) * p.fMercenaryNeedWeight;
}

// The need to buy nothing. It competes in the same draw as the purchases, and when it wins,
// Purchase has no case for it and the crowns stay. With a target of 1000 and a treasury of 250 it
// is 0.75 of the weight; at or above the target it is not positive and drops out.
float cPurchasingBehaviorImp::ComputeSavingsNeed() const
{
    const float target = float(std::max(m_pController->m_iGoalValue1, Personality().iCrownsToKeepOnHand));
    if (target == 0.0f)
        return 0.0f;
    return (1.0f - float(m_pHouse->GetTreasury()) / target) * Personality().fMaintainSavingsNeedWeight;
}

// Walks the offered knights in order and pays for each from a running balance, so the order
// affects the score. With 100 crowns, a knight of power 3 costing 80 followed by one of power 2
// costing 50 gives (3 - 2) * 3 + (3 - 2) = 4. In the reverse order the stronger one is out of
// reach and the score is -4.
float cPurchasingBehaviorImp::ScoreRansomOffer(const cServerResourceRansomNegotiation& offer, int32_t treasury)
{
    int32_t t = treasury;
    float affordable = 0.0f, unaffordable = 0.0f, strongestAffordable = 0.0f, strongestUnaffordable = 0.0f;
    for (int32_t id : offer.m_Offered)
    {
        const cVassal* v = PbVassalOf(id);
        const cKnight* knight = PbKnightOf(v);
        if (!v || !knight || v->m_iPowerLevel <= 0)
            continue;
        const float p = float(v->m_iPowerLevel);
        const int32_t ransom = knight->GetData().GetRansomCost();
        if (t < ransom)
            unaffordable += p, strongestUnaffordable = std::max(strongestUnaffordable, p);
        else
            affordable += p, strongestAffordable = std::max(strongestAffordable, p), t -= ransom;
    }
    return (strongestAffordable - strongestUnaffordable) * kRansomStrongestWeight + (affordable - unaffordable);
}

// Considers the negotiations addressed to this house that await its answer and have reached a
// randomly drawn waiting time, redrawn on each call, so the moment of replying varies. The best
// offer becomes the candidate only if its score is above 0.
float cPurchasingBehaviorImp::ComputeRansomNeed(sPurchases& out) const
{
    const int32_t wait = gGame.m_Clock.ToTicks(g_randomGenerator.FloatRange(kRansomWaitMin, kRansomWaitMax));
    if (!g_pServerResourceRansomSystem)
        return 0.0f;
    int32_t knights = 0;
    float bestScore = 0.0f;
    for (const auto& offer : g_pServerResourceRansomSystem->GetNegotiations())
    {
        if (!offer || offer->m_iOwner != Me() || offer->m_iState != cServerResourceRansomNegotiation::STATE_WAIT_ANSWER ||
            offer->m_iTicks < wait)
            continue;
        // Counts the knights of every waiting offer, not just the chosen one. Offers of 3 and 1
        // knights against 8 army knights give half the weight.
        knights += int32_t(offer->m_Offered.size());
        const float score = ScoreRansomOffer(*offer, m_pHouse->GetTreasury());
        if (score > bestScore)
            bestScore = score, out.m_pRansom = offer.get();
    }
    if (!out.m_pRansom)
        return 0.0f;
    // A house whose army knights are all captured weighs its offers as one knight's.
    const int32_t armyKnights = std::max(1, m_pHouse->CountArmyKnights());
    return float(knights) / float(armyKnights) * Personality().fPayOffRansomNeedWeight;
}

// The meaning of the returned number depends on the mercenary: a region for a spy, an army for a
// fair maiden, a house for thieves and the cardinal, and a parcel for the saboteur, assassin,
// peasantry and retainers. A negative result means there is no target, and the caller drops the
// agent.
int32_t cPurchasingBehaviorImp::ChooseAgentTarget(const cMercenary& agent) const
{
    const int32_t h = Me();
    const int32_t sub = agent.GetSubType();
    if (agent.m_pVassal && agent.m_pVassal->m_iType == VASSAL_RETAINER)
    {
        switch (sub)
        {
        case RETAINER_MERCHANT: return ChooseOwnParcel(h, PbKindBonusScore(PbKind::KIND_CITY, PbKind::KIND_TOWN));
        case RETAINER_ALEWIFE: return ChooseOwnParcel(h, PbKindBonusScore(PbKind::KIND_MANOR, PbKind::KIND_FARM));
        case RETAINER_SWORD_MASTER: return ChooseOwnParcel(h, PbKindBonusScore(PbKind::KIND_CASTLE, PbKind::KIND_FIEF));
        case RETAINER_ARTISTS: return ChooseOwnParcel(h, PbKindBonusScore(PbKind::KIND_CATHEDRAL, PbKind::KIND_CHURCH));
        case RETAINER_HOLY_SCHOLARS:
        case RETAINER_MASON:
        case RETAINER_MEDIATOR:
        {
            const int32_t kind = sub == RETAINER_HOLY_SCHOLARS ? PbKind::KIND_CATHEDRAL : PbKind::KIND_CASTLE;
            const int32_t parcel = ChooseOwnParcel(h, [kind](const cServerResourceParcel& p) {
                return p.GetKind() == kind ? float(p.GetProductivity()) : -1.0f;
            });
            if (sub != RETAINER_MEDIATOR || parcel < 0)
                return parcel;
            // The mediator is matched to the best own castle, but its target is the estate parcel
            // recorded for that castle's region.
            const cParcelRegion* record = gGame.GetParcelRegion(parcel);
            const cRegion* region = record ? record->GetRegion() : nullptr;
            return region ? region->m_iEstateParcelId : -1;
        }
        default: return -1;
        }
    }
    switch (sub)
    {
    case AGENT_SPY: return PbChooseSpyRegion(h);
    case AGENT_SABOTEUR:
        return ChooseParcelOfRival(h, [](const cServerResourceParcel& p) {
            const int32_t k = p.GetKind();
            const float b = PbIsEstateTypeKind(k) ? kEstateTargetBonus : kOtherTargetBonus;
            // Parcels that can hold a vassal get the bonus twice. At productivity 5 a castle
            // scores 25, a town 20, a plain estate 15 and a normal parcel 12.5.
            return float(p.GetProductivity()) + (PbTakesVassal(k) ? 2.0f * b : b);
        });
    case AGENT_ASSASSIN:
    case AGENT_DISILLUSIONED_PEASANTRY:
        return ChooseParcelOfRival(h, [](const cServerResourceParcel& p) {
            // These two agents act on a parcel with a vassal, so parcels without one are rejected
            // by the negative score.
            if (!PbHasVassal(p))
                return -1.0f;
            return float(p.GetProductivity()) + (PbIsEstateTypeKind(p.GetKind()) ? kEstateTargetBonus : kOtherTargetBonus);
        });
    case AGENT_FAIR_MAIDEN: return ChooseHostileArmy(*m_pController, *m_pHouse);
    case AGENT_MINSTREL:
    case AGENT_DESTITUTE_MONKS:
    // These need no chosen target. 0 is returned because ComputeAgentNeed would discard a negative
    // value.
    case AGENT_TRAVELLING_TROUPE: return 0;
    case AGENT_THIEVES:
    {
        int32_t best = -1, richest = 0;
        for (int32_t o = 0; o < gGame.GetPlayerCount(); ++o)
        {
            const cPlayer* other = gGame.GetPlayer(o);
            if (!other || !other->IsInGame() || !IsThiefTargetAcceptable(*m_pController, h, o))
                continue;
            // The first acceptable house is taken even with an empty treasury; after that only a
            // strictly richer one replaces it.
            if (best == -1 || other->GetTreasury() > richest)
                best = o, richest = other->GetTreasury();
        }
        return best;
    }
    case AGENT_CORRUPT_CARDINAL: return ChooseHouse(h, PbCardinalScore);
    default: return -1;
    }
}

// Picks the best agent that the treasury can pay for, that has a target and whose hire the
// personality accepts. The score only ranks the agents among themselves; the need returned is the
// personality's fixed priority, whatever the score.
float cPurchasingBehaviorImp::ComputeAgentNeed(const std::vector<cMercenary*>& agents, sPurchases& out) const
{
    float bestScore = 0.0f;
    for (cMercenary* m : agents)
    {
        if (m->GetHireCost() > m_pHouse->GetTreasury() || !MercenaryHasTarget(Me(), m) || !AcceptsHire(*m))
            continue;
        const int32_t target = ChooseAgentTarget(*m);
        if (target < 0)
            continue;
        const cVassal& v = *m->m_pVassal;
        const float score = kAgentPriceWeight * float(m->GetHireCost()) + float(v.m_iChivalry + v.m_iChristianity + v.m_iHonor);
        if (!out.m_pAgent || score > bestScore)
            out.m_pAgent = m, out.m_iAgentTarget = target, bestScore = score;
    }
    return out.m_pAgent ? Personality().fAgentHiringPriority : 0.0f;
}

// Carries out the chosen need using the candidate recorded for it, and returns without effect when
// that candidate is missing. Each purchase also asks the manager for a random delay.
void cPurchasingBehaviorImp::Purchase(int32_t need, const sPurchases& what)
{
    auto* manager = static_cast<cResourceBehaviorManager*>(m_pManager);
    switch (need)
    {
    case NEED_CASTLE:
        if (!what.m_pCastle || what.m_iCastleKind < 0)
            return;
        GetServerGame().ProcessMessageBuildCastle(what.m_pCastle->GetParcelData().GetID(),
                                                  kStandardCastleLayouts[what.m_iCastleKind]);
        manager->SetRandomDelay(5.0f, 10.0f);
        return;
    case NEED_MERCENARY:
        if (!what.m_pMercenaryParcel || !what.m_pMercenary)
            return;
        what.m_pMercenaryParcel->HireMercenary(what.m_pMercenary);
        manager->SetRandomDelay(3.0f, 10.0f);
        return;
    case NEED_RANSOM:
    {
        if (!what.m_pRansom)
            return;
        std::vector<int32_t> paid;
        for (int32_t id : what.m_pRansom->m_Offered)
        {
            const cVassal* v = PbVassalOf(id);
            const cKnight* knight = PbKnightOf(v);
            if (v && knight && v->m_iPowerLevel >= 1 && knight->GetData().GetRansomCost() <= m_pHouse->GetTreasury())
                paid.push_back(id);
        }
        what.m_pRansom->Answer(paid.data(), int32_t(paid.size()));
        manager->SetRandomDelay(3.0f, 10.0f);
        return;
    }
    case NEED_AGENT:
    {
        cMercenary* m = what.m_pAgent;
        if (!m || !m->m_pVassal || !g_pMercenarySystem)
            return;
        manager->SetRandomDelay(3.0f, 10.0f);
        // The price is taken here directly from the treasury; ComputeAgentNeed has checked in the
        // same update that it is covered. The target chosen there is handed over after the agent
        // has been hired for this house.
        m_pHouse->SpendTreasury(m->GetHireCost());
        m->HireBy(Me());
        int32_t present = 0;
        g_pMercenarySystem->SetMercenaryTarget(Me(), m->m_pVassal->m_iType, m->GetSubType(), m->m_pVassal->m_iVassalID,
                                               what.m_iAgentTarget, present, false);
        return;
    }
    default: return;
    }
}
