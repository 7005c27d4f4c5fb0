#include "ai/cPoliticalBehavior.h"

#include <cmath>
#include <cstdlib>

#include "ai/AIEvaluation.h"
#include "ai/cAIPersonality.h"
#include "ai/cAIPlayer.h"
#include "ai/cResourceBehaviorManager.h"
#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
#include "core/TuningCommands.h"
#include "houses/cAgreementSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

sPoliticalTuning g_PoliticalTuning;

namespace
{
constexpr float kOfferValue = 60.0f;
constexpr float kDefaultRansomValues[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};

int32_t Now() { return int32_t(gGame.m_Clock.m_iTickCount); }
int32_t Ticks(double seconds) { return gGame.m_Clock.ToTicks(seconds); }
int32_t Relation(int32_t a, int32_t b) { return GetPoliticalRelationships().GetRelation(a, b); }
bool AtWar(int32_t a, int32_t b) { return Relation(a, b) <= cPoliticalRelationships::RELATION_WAR; }
int32_t Level(int32_t player, int32_t type) { return g_pRatingSystem ? g_pRatingSystem->GetRatingLevel(player, type) : 0; }
// A float in [-v, +v] from the shared generator.
float Spread(float v) { return float(g_randomGenerator.FloatRange(-v, v)); }

cPlayer* ActiveHouse(int32_t id)
{
    cPlayer* p = gGame.GetPlayer(id);
    return p && p->IsInGame() ? p : nullptr;
}

bool RegionsTouch(const cPlayer* a, const cPlayer* b)
{
    const cRegionList* regions = gGame.GetRegionList();
    if (!a || !b || !regions)
        return false;
    for (int32_t ra : a->GetOwnedRegions())
        if (const cRegion* r = regions->GetRegion(ra))
            for (int32_t rb : b->GetOwnedRegions())
                if (r->IsAdjacentToRegion(rb))
                    return true;
    return false;
}

// At war with a house other than the one named.
bool AtWarWithThird(int32_t house, int32_t other)
{
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        if (ActiveHouse(i) && i != house && i != other && AtWar(house, i))
            return true;
    return false;
}

bool HoldsCastleSiteKind(const cPlayer* p, bool townOrCityOnly)
{
    const cRegionList* regions = gGame.GetRegionList();
    if (!p || !regions)
        return false;
    for (int32_t id : p->GetOwnedRegions())
        if (const cRegion* r = regions->GetRegion(id))
            for (const cServerResourceParcel* parcel : r->GetParcelObjects())
                if (parcel && parcel->HasCastleSite() && (!townOrCityOnly || parcel->IsTownOrCity()))
                    return true;
    return false;
}

cServerResourceParcel* ParcelById(int32_t id)
{
    return g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id)
                                                                              : nullptr;
}
}  // namespace

float sPoliticalTuning::RansomValue(int32_t index) const
{
    if (index < 0 || index > 4)
        return 0.0f;
    return m_RansomingVassalStrengthValues.size() >= 5 ? m_RansomingVassalStrengthValues[size_t(index)]
                                                       : kDefaultRansomValues[index];
}

int32_t CountActiveHouses()
{
    int32_t n = 0;
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        n += ActiveHouse(i) ? 1 : 0;
    return n;
}

cPoliticalBehaviorImp::cPoliticalBehaviorImp(cResourceBehaviorManager* manager)
    : cPoliticalBehavior(manager), m_pResourceManager(manager), m_pController(manager->GetController())
{
    for (int32_t i = 0; i < kHouses; ++i)
    {
        m_AllianceCountdowns[i] = kCountdownRearm;
        RestartStateTimer(i);
        m_GiftTimers[i] = -1;
        m_GiftGiven[i] = 0;
    }
}

int32_t cPoliticalBehaviorImp::Me() const { return m_pController->GetPlayerID(); }
cPlayer* cPoliticalBehaviorImp::House() const { return m_pController->GetPlayer(); }
cAIPersonality& cPoliticalBehaviorImp::Personality() const { return m_pController->GetInstantPersonality(); }

float cPoliticalBehaviorImp::Weigh(const cHouseRatings& after) const
{
    const cTempHouseRatings now(Me());
    return m_pController->GetCorePersonality().GetRatingModifier(now, after);
}

void cPoliticalBehaviorImp::RestartStateTimer(int32_t house)
{
    if (house < 0 || house >= kHouses)
        return;
    const sPoliticalTuning& t = g_PoliticalTuning;
    m_StateTimers[house] =
        Now() + Ticks(t.m_fAIPoliticalStateDontChangePeriod + Spread(t.m_fAIPoliticalStateDontChangeVariance));
}

float cPoliticalBehaviorImp::OwnCapacity() const
{
    return float(GetHouseHoldings(House())) * Personality().fArmyWarDeclarationBrashnessFactor;
}

bool cPoliticalBehaviorImp::IsOfferPending(int32_t type, int32_t from, int32_t to) const
{
    if (!g_pAgreementSystem)
        return false;
    for (const auto& a : g_pAgreementSystem->GetAgreements())
        if (a->m_iType == type && a->m_iFromPlayer == from && a->m_iToPlayer == to)
            return true;
    return false;
}

void cPoliticalBehaviorImp::ReactToAgreement(const cAgreement& a, int32_t phase)
{
    const int32_t sender = a.m_iFromPlayer;
    if (phase == AGREEMENT_PHASE_OFFERED && a.m_iType == AGREEMENT_DECLARE_WAR)
        RestartStateTimer(sender);
    else if (phase == AGREEMENT_PHASE_ACCEPTED &&
             (a.m_iType == AGREEMENT_OFFER_ALLIANCE || a.m_iType == AGREEMENT_OFFER_PEACE))
        RestartStateTimer(sender);
    else if ((phase == AGREEMENT_PHASE_EXPIRED || phase == AGREEMENT_PHASE_DECLINED) &&
             a.m_iType == AGREEMENT_OFFER_PEACE)
    {
        const int32_t receiver = a.m_iToPlayer;
        if (receiver < 0 || receiver >= kHouses || receiver == Me())
            return;
        const sPoliticalTuning& t = g_PoliticalTuning;
        const bool pressed = SumEnemyHoldingsShare(Me()) > OwnCapacity();
        if ((pressed || House()->GetDisposition(receiver) > t.m_iBaseOfferPeaceRating) && !m_GiftGiven[receiver])
            m_GiftTimers[receiver] = Now() + Ticks(t.m_fAIGiveGiftOnPeaceOfferRejectionDelay +
                                                   Spread(t.m_fAIGiveGiftOnPeaceOfferRejectionVariance));
    }
}

void cPoliticalBehaviorImp::OnRegionOccupied(int32_t house)
{
    if (house >= 0 && house < kHouses)
        m_AllianceCountdowns[house] = kCountdownOccupied;
}

void cPoliticalBehaviorImp::OnRegionLostTo(int32_t house)
{
    if (house >= 0 && house < kHouses)
        m_AllianceCountdowns[house] = kCountdownLost;
}

void cPoliticalBehaviorImp::RequestAllianceCheck(int32_t house)
{
    if (house >= 0 && house < kHouses)
        m_AllianceCountdowns[house] = kCountdownCheckNow;
}

bool cPoliticalBehaviorImp::IsAcceptableEnemy(int32_t house)
{
    const int32_t r = Relation(Me(), house);
    if (r >= cPoliticalRelationships::RELATION_ALLIANCE || r <= cPoliticalRelationships::RELATION_WAR)
        return true;
    cTempHouseRatings t(Me());
    t.DeclareWar(house);
    return Weigh(t) != 0.0f;
}

void cPoliticalBehaviorImp::PrepareAttackOn(int32_t h)
{
    cPlayer* house = House();
    if (!house || h < 0 || h >= kHouses)
        return;
    const cCorePersonality& core = m_pController->GetCorePersonality();
    const sPoliticalTuning& t = g_PoliticalTuning;
    const float v = float(house->GetDisposition(h)) +
                    2.0f / 3.0f *
                        float(Level(Me(), RATING_HONOR) + core.iMinimumTolerableHonor + core.iMaximumTolerableHonor);
    if (Relation(Me(), h) == cPoliticalRelationships::RELATION_ALLIANCE &&
        v >= float(t.m_iBreakAllianceHonorDispositionThreshold) && g_pAgreementSystem)
        g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_BREAK_ALLIANCE, Me(), h, 0.0f, -1, -1, 0);
    if (v >= float(t.m_iDeclareWarHonorDispositionThreshold))
        DeclareWarOn(h);
}

void cPoliticalBehaviorImp::ChooseFightingMode(int32_t h)
{
    cPlayer* house = House();
    const sPoliticalTuning& t = g_PoliticalTuning;
    const int32_t l = house->GetDisposition(h) + 2 + 2 * Level(h, RATING_HONOR);
    if (l <= t.m_iDeclareNoQuarterHonorDispositionThreshold)
    {
        cTempHouseRatings preview(Me());
        preview.DeclareNoQuarter(h);
        if (Weigh(preview) != 0.0f)
            house->DeclareNoQuarter(h);
        else
            house->SetFightingModeNeutral(h);
    }
    else if (l <= t.m_iDeclareNeutralHonorDispositionThreshold)
        house->SetFightingModeNeutral(h);
    else if (l <= t.m_iDeclareFightingHonorablyHonorDispositionThreshold)
        house->DeclareFightHonorably(h);
}

void cPoliticalBehaviorImp::DeclareWarOn(int32_t h)
{
    const int32_t r = Relation(Me(), h);
    if (r == cPoliticalRelationships::RELATION_PEACE || r == cPoliticalRelationships::RELATION_ALLIANCE)
    {
        cTempHouseRatings preview(Me());
        preview.DeclareWar(h);
        if (Weigh(preview) == 0.0f)
            return;
    }
    ChooseFightingMode(h);
    if (g_pAgreementSystem)
        g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_DECLARE_WAR, Me(), h, 0.0f, -1, -1, 0);
}

float cPoliticalBehaviorImp::GetArmyAttackMultiplier(int32_t h)
{
    const cAIPersonality& p = Personality();
    const int32_t d = House() ? House()->GetDisposition(h) : 0;
    const float disposition = d >= 1 && d <= 7 ? p.fPoliticalDispositionArmyAttackPriorityMultiplier[d - 1] : 1.0f;
    float state = 1.0f;
    const int32_t r = Relation(Me(), h);
    const bool meLower = Me() < h;
    if ((r == cPoliticalRelationships::RELATION_CRUSADE_BY_LOWER && meLower) ||
        (r == cPoliticalRelationships::RELATION_CRUSADE_BY_HIGHER && !meLower))
        state = p.fPoliticalStateArmyTaskPriorityMultiplierCrusade;
    else if (r <= cPoliticalRelationships::RELATION_WAR)
        state = p.fPoliticalStateArmyTaskPriorityMultiplierWar;
    else if (r == cPoliticalRelationships::RELATION_PEACE)
        state = p.fPoliticalStateArmyTaskPriorityMultiplierPeace;
    else if (r == cPoliticalRelationships::RELATION_ALLIANCE)
        state = p.fPoliticalStateArmyTaskPriorityMultiplierAlly;
    const float goal = m_pController->IsHouseToDefeat(h) ? g_PoliticalTuning.m_fArmyTaskPriorityMultiplierForScenarioWinGoal
                                                         : 1.0f;
    return disposition * m_pController->GetCorePersonality().fOffenseSensitivity * state * goal;
}

float cPoliticalBehaviorImp::GetTaskPriorityMultiplier(int32_t kind, int32_t target)
{
    float m = 1.0f;
    cTempHouseRatings t(Me());
    int32_t owner = -1;
    auto previewStance = [&](int32_t o) {
        const int32_t r = Relation(Me(), o);
        if (r == cPoliticalRelationships::RELATION_ALLIANCE)
            t.BreakAlliance();
        else if (r == cPoliticalRelationships::RELATION_PEACE)
            t.DeclareWar(o);
    };
    switch (kind)
    {
    case TASK_ATTACK_ARMY:
        if (cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmy(target) : nullptr)
        {
            owner = army->GetOwnerPlayerID();
            const cServerResourceParcel* parcel = ParcelById(army->GetArmyData().GetParcelID());
            if (parcel && parcel->GetOwnerPlayerID() == Me())
                previewStance(owner);
            t.StartBattle(parcel, owner);
        }
        break;
    case TASK_ATTACK_ESTATE:
        if (const cServerResourceParcel* parcel = ParcelById(target))
        {
            owner = parcel->GetOwnerPlayerID();
            t.StartBattle(parcel, owner);
        }
        break;
    case TASK_PILLAGE_PARCEL:
        if (const cServerResourceParcel* parcel = ParcelById(target))
        {
            owner = parcel->GetOwnerPlayerID();
            t.Pillage(target, parcel->GetCultivatedCount());
        }
        break;
    case TASK_RAZE_PARCEL:
        if (const cServerResourceParcel* parcel = ParcelById(target))
        {
            owner = parcel->GetOwnerPlayerID();
            t.Raze(target);
        }
        break;
    case TASK_DEFEND_PARCEL:
        m = m_pController->GetCorePersonality().fDefenseSensitivity;
        break;
    default:
        // A combat to reinforce is weighed once the combats can name their armies here.
        break;
    }
    if (kind != TASK_DEFEND_PARCEL && owner >= 0 && owner < kHouses)
    {
        m *= GetArmyAttackMultiplier(owner);
        previewStance(owner);
    }
    return m * Weigh(t);
}

bool cPoliticalBehaviorImp::IsPeaceAcceptable()
{
    cTempHouseRatings t(Me());
    t.MakePeace();
    return Weigh(t) != 0.0f && CountActiveHouses() > 2;
}

int32_t cPoliticalBehaviorImp::ChooseDesperatePeaceTarget() const
{
    int32_t best = -1, bestDisposition = 0;
    const cPlayer* house = House();
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
    {
        if (i == Me() || !ActiveHouse(i) || !AtWar(Me(), i))
            continue;
        const int32_t d = house->GetDisposition(i);
        if (d >= 3 && Level(i, RATING_HONOR) >= 3 && (best < 0 || d > bestDisposition))
            best = i, bestDisposition = d;
    }
    return best;
}

void cPoliticalBehaviorImp::OfferPeace(int32_t k)
{
    if (IsPeaceAcceptable() && !IsOfferPending(AGREEMENT_OFFER_PEACE, Me(), k) && g_pAgreementSystem)
        g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_OFFER_PEACE, Me(), k, kOfferValue, -1, -1, 0);
}

void cPoliticalBehaviorImp::TryDesperatePeace()
{
    const int32_t target = ChooseDesperatePeaceTarget();
    if (target < 0 || Now() < m_iDesperatePeaceTimer)
        return;
    const sPoliticalTuning& t = g_PoliticalTuning;
    m_iDesperatePeaceTimer =
        Now() + Ticks(t.m_fDesperatePeaceOfferFrequency + g_randomGenerator.Unit(t.m_fDesperatePeaceOfferRandomness));
    OfferPeace(target);
}

bool cPoliticalBehaviorImp::CanReachForWar(int32_t i) const
{
    const cPlayer* target = gGame.GetPlayer(i);
    const bool targetSite = HoldsCastleSiteKind(target, false);
    for (int32_t k = 0; k < gGame.GetPlayerCount(); ++k)
    {
        const cPlayer* side = ActiveHouse(k);
        if (!side || (k != Me() && Relation(Me(), k) != cPoliticalRelationships::RELATION_ALLIANCE))
            continue;
        if (RegionsTouch(side, target) || (targetSite && HoldsCastleSiteKind(side, true)))
            return true;
    }
    return false;
}

void cPoliticalBehaviorImp::ConsiderHouse(int32_t i)
{
    cPlayer* house = House();
    const sPoliticalTuning& t = g_PoliticalTuning;
    const cAIPersonality& p = Personality();
    const int32_t now = Now();
    // a. the gift after a refused peace offer
    if (m_GiftTimers[i] != -1 && m_GiftTimers[i] <= now)
    {
        const float fraction = p.fGiveGiftBaseAsFractionOfTotalCrowns + Spread(p.fGiveGiftVarianceAsFractionOfTotalCrowns);
        int32_t amount = int32_t(std::lround(double(house->GetTreasury()) * fraction));
        if (amount > p.iGiveGiftMinimum)
        {
            amount = std::max(0, std::min(amount, p.iGiveGiftMaximum));
            if (g_pAgreementSystem)
                g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_GIFT, Me(), i, 0.0f, -1, -1, amount);
        }
        m_GiftTimers[i] = -1;
        m_GiftGiven[i] = 1;
    }
    // b. a change of the relation once the state timer has passed
    if (m_StateTimers[i] > now)
        return;
    const int32_t r = Relation(Me(), i);
    const int32_t d = house->GetDisposition(i);
    if (r == cPoliticalRelationships::RELATION_ALLIANCE && d <= t.m_iBreakAllianceOutOfAnimosityDispositionThreshold)
    {
        cTempHouseRatings preview(Me());
        preview.BreakAlliance();
        if (Weigh(preview) != 0.0f && g_pAgreementSystem)
            g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_BREAK_ALLIANCE, Me(), i, 0.0f, -1, -1, 0);
    }
    else if (r == cPoliticalRelationships::RELATION_PEACE && d <= t.m_iDeclareWarOutOfAnimosityDispositionThreshold)
    {
        if (p.iCheckForAdjacencyBeforeDeclaringWarOutOfAnimosity != 0 && !CanReachForWar(i))
            return;
        const float v = float(GetHouseHoldings(gGame.GetPlayer(i))) / float(CountWarOpponents(i) + 1);
        const float x = SumEnemyHoldingsShare(Me());
        if (v + x <= OwnCapacity())
        {
            cTempHouseRatings preview(Me());
            preview.DeclareWar(i);
            if (Weigh(preview) == 0.0f)
                return;
            ChooseFightingMode(i);
            if (g_pAgreementSystem)
                g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_DECLARE_WAR, Me(), i, 0.0f, -1, -1, 0);
        }
        else
        {
            cTempHouseRatings preview(Me());
            preview.MakePeace();
            if (Weigh(preview) != 0.0f && CountActiveHouses() > 2)
                TryDesperatePeace();
        }
    }
    else if (r <= cPoliticalRelationships::RELATION_WAR && d > t.m_iBaseOfferPeaceRating)
    {
        cTempHouseRatings preview(Me());
        preview.MakePeace();
        if (Weigh(preview) != 0.0f && CountActiveHouses() > 2 && !IsOfferPending(AGREEMENT_OFFER_PEACE, Me(), i) &&
            g_pAgreementSystem)
            g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_OFFER_PEACE, Me(), i, kOfferValue, -1, -1, 0);
    }
}

int32_t cPoliticalBehaviorImp::PeaceModifiers(int32_t n, int32_t m) const
{
    const sPoliticalTuning& t = g_PoliticalTuning;
    const cPlayer* receiving = gGame.GetPlayer(m);
    int32_t sum = 0;
    if (!receiving || n < 0 || n >= kHouses)
        return sum;
    if (AtWarWithThird(m, n))
        sum += t.m_iPeaceRatingModifierAtWarWithThirdNobleHouse;
    const float atWar = receiving->m_DispositionsAtWar[n];
    if (atWar > 0.0f && int32_t(atWar) < receiving->GetDisposition(n))
        sum += t.m_iPeaceRatingModifierDispositionIncreaseDuringWar;
    if (receiving->GetOwnedRegions().size() == 1)
        sum += t.m_iPeaceRatingModifierOnlyHasOneRegionLeft;
    const int32_t mine = GetHouseHoldings(receiving), theirs = GetHouseHoldings(gGame.GetPlayer(n));
    if (mine < theirs)
        sum += t.m_iPeaceRatingModifierOfferingHouseMorePowerful;
    else if (mine > theirs)
        sum += t.m_iPeaceRatingModifierOfferingHouseLessPowerful;
    return sum;
}

int32_t cPoliticalBehaviorImp::AllianceModifiers(int32_t n, int32_t m) const
{
    const sPoliticalTuning& t = g_PoliticalTuning;
    const cPlayer* target = gGame.GetPlayer(m);
    const cPlayer* offering = gGame.GetPlayer(n);
    int32_t sum = 0;
    if (!target || !offering)
        return sum;
    if (AtWarWithThird(m, n))
        sum += t.m_iAllianceRatingModifierAtWarWithThirdNobleHouse;
    const int32_t honor = Level(m, RATING_HONOR) + 1;
    if (honor > 5)
        sum += t.m_iAllianceRatingModifierTargetHouseHonorMoreThanFive;
    else if (honor < 3)
        sum += t.m_iAllianceRatingModifierTargetHouseHonorLessThanThree;
    if (RegionsTouch(target, offering))
        sum += t.m_iAllianceRatingModifierRegionContiguousWithMine;
    for (int32_t e = 0; e < gGame.GetPlayerCount(); ++e)
        if (e != n && e != m && ActiveHouse(e) && AtWar(m, e) && RegionsTouch(gGame.GetPlayer(e), offering))
        {
            sum += t.m_iAllianceRatingModifierRegionContiguousWithEnemy;
            break;
        }
    if (GetHouseHoldings(target) < GetHouseHoldings(offering))
        sum += t.m_iAllianceRatingModifierOfferingHouseMorePowerful;
    return sum;
}

bool cPoliticalBehaviorImp::WouldAcceptAlliance(int32_t s)
{
    if (CountActiveHouses() <= 2 || !ActiveHouse(s) || s == Me())
        return false;
    if (Relation(Me(), s) != cPoliticalRelationships::RELATION_ALLIANCE)
    {
        cTempHouseRatings preview(Me());
        preview.MakeAlliance(s);
        if (Weigh(preview) == 0.0f)
            return false;
    }
    return House()->GetDisposition(s) >= AllianceModifiers(s, Me()) + g_PoliticalTuning.m_iBaseAcceptAllianceRating;
}

bool cPoliticalBehaviorImp::WouldAccept(const cAgreement& a)
{
    const int32_t s = a.m_iFromPlayer;
    if (s < 0 || s >= kHouses || m_StateTimers[s] > Now())
        return false;
    if (a.m_iType == AGREEMENT_OFFER_ALLIANCE)
        return WouldAcceptAlliance(s);
    if (a.m_iType != AGREEMENT_OFFER_PEACE)
        return false;
    if (Relation(Me(), s) == cPoliticalRelationships::RELATION_PEACE || !IsPeaceAcceptable())
        return false;
    const cAIPersonality& p = Personality();
    const float x = SumEnemyHoldingsShare(Me());
    if (x > float(GetHouseHoldings(House())) * p.fCurrentAdversarialStrengthRatioAtWhichToOfferPeace *
                p.fArmyWarDeclarationBrashnessFactor)
        return true;
    return House()->GetDisposition(s) >= PeaceModifiers(s, Me()) + g_PoliticalTuning.m_iBaseAcceptPeaceRating;
}

void cPoliticalBehaviorImp::AnswerOneAgreement()
{
    if (!g_pAgreementSystem)
        return;
    const int32_t d = Ticks(g_randomGenerator.FloatRange(5.0f, 10.0f));
    for (const auto& a : g_pAgreementSystem->GetAgreements())
    {
        if (a->m_iToPlayer != Me() || Now() - a->m_iCreationTick <= d)
            continue;
        const bool accept = WouldAccept(*a);
        g_pAgreementSystem->ServerResolveAgreement(a.get(), accept);
        return;
    }
    // No agreement answered: the ransom choice of the first negotiation that
    // has waited that long for this house's choice as captor.
    if (!g_pServerResourceRansomSystem)
        return;
    for (const auto& n : g_pServerResourceRansomSystem->GetNegotiations())
    {
        if (n->m_iCaptor != Me() || n->m_iState != cServerResourceRansomNegotiation::STATE_WAIT_CHOICE ||
            n->m_iTicks < d)
            continue;
        std::vector<const cVassal*> captives;
        for (int32_t id : n->m_Captured)
            captives.push_back(g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr);
        const std::vector<bool> chosen = ChooseRansomedKnights(captives, n->m_iOwner);
        std::vector<int32_t> offered;
        for (size_t i = 0; i < chosen.size(); ++i)
            if (chosen[i])
                offered.push_back(n->m_Captured[i]);
        n->Choose(offered.data(), int32_t(offered.size()));
        return;
    }
}

std::vector<bool> cPoliticalBehaviorImp::ChooseRansomedKnights(const std::vector<const cVassal*>& captives,
                                                               int32_t captiveHouse)
{
    std::vector<bool> chosen(captives.size(), false);
    for (const cVassal* v : captives)
        for (int32_t goal : m_pController->m_FurtherGoalValues)
            if (v && v->m_iVassalID == goal)
                return chosen;
    cTempHouseRatings execute(Me());
    for (const cVassal* v : captives)
        if (v)
            execute.ExecuteKnight(*v);
    const float we = Weigh(execute);
    if (we > 1.0f)
        return chosen;
    if (we == 0.0f)
        return std::vector<bool>(captives.size(), true);
    cTempHouseRatings offer(Me());
    for (const cVassal* v : captives)
        if (v)
            offer.OfferKnightForRansom(*v);
    const float wo = Weigh(offer);
    if (wo > 1.0f)
        return std::vector<bool>(captives.size(), true);
    if (wo == 0.0f)
        return chosen;
    const sPoliticalTuning& t = g_PoliticalTuning;
    const cPlayer* theirs = gGame.GetPlayer(captiveHouse);
    const float disposition = float(8 - House()->GetDisposition(captiveHouse));
    for (size_t i = 0; i < captives.size(); ++i)
    {
        const cVassal* v = captives[i];
        if (!v)
            continue;
        const int32_t k = v->IsSpecial() ? 4 : std::max(0, std::min(3, v->m_iPowerLevel));
        const float divisor = float(GetHouseHoldings(House())) * t.RansomValue(k) * Personality().fHonorRPRatio;
        const float r = divisor < 0.0001f ? t.m_fAIExecutionThreshold + 1.0f
                                          : disposition * disposition * float(GetHouseHoldings(theirs)) / divisor;
        chosen[i] = r < t.m_fAIExecutionThreshold;
    }
    return chosen;
}

void cPoliticalBehaviorImp::RestartAllianceCountdown(int32_t i)
{
    const sPoliticalTuning& t = g_PoliticalTuning;
    m_AllianceCountdowns[i] = float(t.m_iSecondsOfPeaceForAllianceCheck) + Spread(t.m_fSecondsOfPeaceForAllianceCheckSpread);
}

void cPoliticalBehaviorImp::UpdateAllianceCountdowns()
{
    const int32_t now = Now();
    if (now <= m_iLastAllianceCheck)
        return;
    const float elapsed = float(double(now - m_iLastAllianceCheck) * gGame.m_Clock.m_dSecondsPerTick);
    const sPoliticalTuning& t = g_PoliticalTuning;
    for (int32_t i = 0; i < gGame.GetPlayerCount() && i < kHouses; ++i)
    {
        if (i == Me())
            continue;
        float& c = m_AllianceCountdowns[i];
        if (c == kCountdownOccupied || c == kCountdownLost)
            c = kCountdownRearm;
        if (Relation(Me(), i) != cPoliticalRelationships::RELATION_PEACE)
        {
            c = kCountdownRearm;
            continue;
        }
        if (c == kCountdownRearm)
        {
            RestartAllianceCountdown(i);
            continue;
        }
        bool check = c == kCountdownCheckNow;
        if (!check && c >= 0.0f)
        {
            c -= elapsed;
            check = c <= 0.0f;
        }
        if (!check)
            continue;
        if (WouldAcceptAlliance(i) &&
            House()->GetDisposition(i) >= AllianceModifiers(Me(), i) + t.m_iBaseOfferAllianceRating &&
            !IsOfferPending(AGREEMENT_OFFER_ALLIANCE, Me(), i) && g_pAgreementSystem)
        {
            g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_OFFER_ALLIANCE, Me(), i, kOfferValue, -1, -1, 0);
            c = kCountdownOffered;
        }
        else
            RestartAllianceCountdown(i);
    }
    m_iLastAllianceCheck = now;
}

void cPoliticalBehaviorImp::UpdateSimilarity()
{
    const int32_t now = Now();
    if (now <= 0 || now < m_iNextSimilarityCheck)
        return;
    m_iNextSimilarityCheck += Ticks(g_PoliticalTuning.m_iPoliticalDispositionRatingSimilarityCheckPeriod);
    const cAIPersonality& p = Personality();
    cPlayer* house = House();
    for (int32_t j = 0; j < gGame.GetPlayerCount() && j < kHouses; ++j)
    {
        if (j == Me() || !gGame.GetPlayer(j))
            continue;
        auto diff = [&](int32_t type) {
            return std::min(6, std::abs(Level(Me(), type) - Level(j, type)));
        };
        const float s = p.afPoliticalDispositionHonorSimilarityScores[size_t(diff(RATING_HONOR))] +
                        p.afPoliticalDispositionChristianitySimilarityScores[size_t(diff(RATING_CHRISTIANITY))] +
                        p.afPoliticalDispositionChivalrySimilarityScores[size_t(diff(RATING_CHIVALRY))];
        const int32_t k = int32_t(std::lround(s));
        if (k > 0)
            house->RaiseDisposition(j, k);
        else if (k < 0)
            house->LowerDisposition(j, -k);
    }
}

void cPoliticalBehaviorImp::DropGoneArmies()
{
    for (auto it = m_Armies.begin(); it != m_Armies.end();)
    {
        const cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmy(*it) : nullptr;
        const cServerResourceParcel* parcel = army ? ParcelById(army->GetArmyData().GetParcelID()) : nullptr;
        if (!parcel || parcel->GetOwnerPlayerID() != Me())
            it = m_Armies.erase(it);
        else
            ++it;
    }
}

void cPoliticalBehaviorImp::Update()
{
    m_fPeriod = 10.0f + float(g_randomGenerator.Unit(1.0f));
    cPlayer* house = House();
    if (m_pResourceManager->IsActive() || !house)
        return;
    DropGoneArmies();
    UpdateSimilarity();
    for (int32_t i = 0; i < gGame.GetPlayerCount() && i < kHouses; ++i)
        if (i != Me() && ActiveHouse(i))
            ConsiderHouse(i);
    const cAIPersonality& p = Personality();
    if (SumEnemyHoldingsShare(Me()) > float(GetHouseHoldings(house)) *
                                          p.fCurrentAdversarialStrengthRatioAtWhichToOfferPeace *
                                          p.fArmyWarDeclarationBrashnessFactor &&
        IsPeaceAcceptable())
        TryDesperatePeace();
    AnswerOneAgreement();
    UpdateAllianceCountdowns();
}

void cPoliticalBehaviorImp::Save(cByteWriter& out) const
{
    out.WriteS32(kSaveVersion);
    out.WriteS32(kHouses);
    for (float c : m_AllianceCountdowns)
        out.WriteF32(c);
    for (int32_t t : m_StateTimers)
        out.WriteS32(t);
    for (int32_t t : m_GiftTimers)
        out.WriteS32(t);
    for (uint8_t g : m_GiftGiven)
        out.WriteU8(g);
    out.WriteS32(m_iDesperatePeaceTimer);
    out.WriteS32(m_iLastAllianceCheck);
    out.WriteS32(int32_t(m_Armies.size()));
    for (int32_t id : m_Armies)
        out.WriteS32(id);
}

bool cPoliticalBehaviorImp::Load(cByteReader& in)
{
    int32_t version = 0, n = 0;
    if (!in.ReadS32(version) || !in.ReadS32(n) || n < 0 || n > kHouses)
        return false;
    for (int32_t i = 0; i < n; ++i)
        in.ReadF32(m_AllianceCountdowns[i]);
    if (version > 2)
    {
        for (int32_t i = 0; i < n; ++i)
            in.ReadS32(m_StateTimers[i]);
        for (int32_t i = 0; i < n; ++i)
            in.ReadS32(m_GiftTimers[i]);
        for (int32_t i = 0; i < n; ++i)
            in.ReadU8(m_GiftGiven[i]);
        in.ReadS32(m_iDesperatePeaceTimer);
    }
    in.ReadS32(m_iLastAllianceCheck);
    if (version >= 2)
    {
        int32_t count = 0;
        if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / 4)
            return false;
        m_Armies.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t id = 0;
            if (in.ReadS32(id))
                m_Armies.insert(id);
        }
    }
    return !in.Failed();
}

namespace
{
sPoliticalTuning& T() { return g_PoliticalTuning; }

template <int32_t sPoliticalTuning::*tField>
int32_t SF_Int(GSInterpreter* p)
{
    return PopIntegerSetting(p, T().*tField);
}
template <float sPoliticalTuning::*tField>
int32_t SF_Float(GSInterpreter* p)
{
    return PopRealSetting(p, T().*tField);
}

int32_t SF_SetRansomingVassalStrengthValues(GSInterpreter* p)
{
    float values[5] = {};
    if (PopReals(p, values, 5))
        T().m_RansomingVassalStrengthValues.assign(values, values + 5);
    return 0;
}
}  // namespace

#define POL_INT(name) {"Set" #name, SF_Int<&sPoliticalTuning::m_i##name>}
#define POL_FLOAT(name) {"Set" #name, SF_Float<&sPoliticalTuning::m_f##name>}
const GSOperatorEntry g_PoliticalBehaviorFunctions[] = {
    POL_INT(DeclareWarHonorDispositionThreshold),
    POL_INT(DeclareWarOutOfAnimosityDispositionThreshold),
    POL_INT(BreakAllianceHonorDispositionThreshold),
    POL_INT(BreakAllianceOutOfAnimosityDispositionThreshold),
    POL_INT(RequestRemovalDispositionHonorThreshold),
    POL_INT(BaseAcceptPeaceRating),
    POL_INT(BaseOfferPeaceRating),
    POL_INT(PeaceRatingModifierAtWarWithThirdNobleHouse),
    POL_INT(PeaceRatingModifierDispositionIncreaseDuringWar),
    POL_INT(PeaceRatingModifierOnlyHasOneRegionLeft),
    POL_INT(PeaceRatingModifierOfferingHouseMorePowerful),
    POL_INT(PeaceRatingModifierOfferingHouseLessPowerful),
    POL_INT(BaseAcceptAllianceRating),
    POL_INT(SecondsOfPeaceForAllianceCheck),
    POL_FLOAT(SecondsOfPeaceForAllianceCheckSpread),
    POL_INT(PoliticalDispositionRatingSimilarityCheckPeriod),
    POL_INT(BaseOfferAllianceRating),
    POL_INT(AllianceRatingModifierAtWarWithThirdNobleHouse),
    POL_INT(AllianceRatingModifierTargetHouseHonorMoreThanFive),
    POL_INT(AllianceRatingModifierTargetHouseHonorLessThanThree),
    POL_INT(AllianceRatingModifierRegionContiguousWithMine),
    POL_INT(AllianceRatingModifierRegionContiguousWithEnemy),
    POL_INT(AllianceRatingModifierOfferingHouseMorePowerful),
    POL_INT(DeclareNoQuarterHonorDispositionThreshold),
    POL_INT(DeclareNeutralHonorDispositionThreshold),
    POL_INT(DeclareFightingHonorablyHonorDispositionThreshold),
    POL_FLOAT(ArmyTaskPriorityMultiplierForScenarioWinGoal),
    {"SetRansomingVassalStrengthValues", SF_SetRansomingVassalStrengthValues},
    POL_FLOAT(AIExecutionThreshold),
    POL_FLOAT(AIPoliticalStateDontChangePeriod),
    POL_FLOAT(AIPoliticalStateDontChangeVariance),
    POL_FLOAT(AIGiveGiftOnPeaceOfferRejectionDelay),
    POL_FLOAT(AIGiveGiftOnPeaceOfferRejectionVariance),
    POL_FLOAT(DesperatePeaceOfferFrequency),
    POL_FLOAT(DesperatePeaceOfferRandomness),
    {nullptr, nullptr},
};
#undef POL_INT
#undef POL_FLOAT
