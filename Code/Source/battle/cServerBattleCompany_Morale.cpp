// A company's morale: what casualties cost it, the break check a crossed
// morale level starts, the gains for victories and how a resting company
// rallies. Engines and cauldrons (classes 5 and above) keep full morale and
// never break.
#include "battle/cServerBattleCompany.h"

#include <algorithm>

#include "battle/cCompanyMoraleTuning.h"
#include "battle/cMoraleClassTuning.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cVector2f.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"

namespace
{
constexpr int32_t kMinMoraleClass = 1;
constexpr int32_t kMaxMoraleClass = 10;
// By morale class 1..10.
constexpr float kBreakResistance[kMaxMoraleClass] = {-12, -8, -4, 0, 4, 8, 12, 16, 20, 24};
// Falls by 0.125 per class, so the higher the class, the less a knight's loss hurts. As with the
// resistances above, class 4 is the neutral one.
constexpr float kKnightLossFactor[kMaxMoraleClass] = {1.375f, 1.25f, 1.125f, 1.0f,  0.875f,
                                                      0.75f,  0.625f, 0.5f,  0.375f, 0.25f};
// How near (feet, less the enemy's range) an enemy keeps a resting company
// from regaining morale.
constexpr float kRallyThreatDistance = 100.0f;
// The break factor of the check a knight's death always runs.
constexpr float kKnightDeathBreakFactor = 32.0f;

// The clamp comes before the step from 1-based classes to 0-based tables, so a class out of range
// still picks an entry: 0 gives index 0 and 12 gives index 9.
int32_t ClassIndex(int32_t moraleClass) { return std::clamp(moraleClass, kMinMoraleClass, kMaxMoraleClass) - 1; }

int32_t RallyPeriodTicks() { return cServerGame::kTicksPerSecond * g_CompanyMoraleTuning.m_iRallyPeriodInSeconds; }
}  // namespace

int32_t cServerBattleCompany::GetMoraleClass() const
{
    // Level 5 stands in when there is no unit type. The knight then shifts the class one way or
    // the other: leading from the front counts only while he lives, and a dead knight weighs the
    // same as none.
    int32_t moraleClass = m_pUnitType ? m_pUnitType->m_Stats.m_iLevel : 5;
    if (!m_pKnight || !m_pKnight->IsAlive())
        moraleClass += g_MoraleClassTuning.m_iLostCompanyLeader;
    else if (m_bKnightLeadsFromFront)
        moraleClass += g_MoraleClassTuning.m_iKnightLeadingFromFront;
    return std::clamp(moraleClass, kMinMoraleClass, kMaxMoraleClass);
}

float cServerBattleCompany::GetBreakResistance(int32_t moraleClass) const
{
    float resistance = kBreakResistance[ClassIndex(moraleClass)];
    if (!m_pBattle)
        return resistance;
    // Nearness is measured between the companies' bounds, on both axes, and not between their
    // centres. With r = 50 and these bounds ending at x = 100, a friend whose bounds start at 149
    // is near in x and one at 150 is not. Each such friend adds the modifier once.
    const float r = g_CompanyMoraleTuning.m_fRadiusForFriendlyCompanyBonus;
    for (const auto& c : m_pBattle->GetCompanies())
        if (c.get() != this && c->m_iPlayerID == m_iPlayerID && c->m_fMinX < m_fMaxX + r && c->m_fMaxX > m_fMinX - r &&
            c->m_fMinY < m_fMaxY + r && c->m_fMaxY > m_fMinY - r)
            resistance += g_CompanyMoraleTuning.m_fBreakModifierForNearbyFriendlyCompany;
    return resistance;
}

// Class 1 gives 13.75, class 4 gives 10 and class 10 gives 2.5. The class is worked out at the
// call, so it matters whether the knight still counts as alive at that moment.
float cServerBattleCompany::GetKnightLoss() const { return kKnightLossFactor[ClassIndex(GetMoraleClass())] * 10.0f; }

void cServerBattleCompany::LoseMorale(cServerBattleCompany* other, float amount)
{
    if (m_iBasicType >= kFirstNonFightingType)
        return;
    const cCompanyMoraleTuning& t = g_CompanyMoraleTuning;
    // 1.
    const float now = std::max(m_fMorale - amount, 1.0f);
    // 2. The first level crossed, from level 1 up; level 1 only when reached.
    for (int32_t k = 0; k < cCompanyMoraleTuning::kLevels; ++k)
    {
        // The old morale must lie above the level, so a company already resting on a level does
        // not set it off again: for a level of 50, going from 55 to 48 does and from 50 to 48 does
        // not. Index 0 needs an exact hit, which the floor of 1 makes possible for a level of 1.
        const float level = t.m_fLevelBreakCheck[k];
        if (m_fMorale > level && (k == 0 ? now == level : now <= level))
        {
            // Runs before m_fMorale is written, hence the new morale as an argument. Whatever the
            // check sets off still sees the old value in the member, and a change made to it there
            // is overwritten below.
            BreakCheck(other, now, t.m_fLevelBreakFactor[k]);
            break;
        }
    }
    // 3., 4.
    m_fMorale = now;
    // The permanent loss is a share of the combat loss with the same floor of 1: at a ratio of
    // 0.25, losing 8 points costs 2 permanent ones.
    m_fPermanentMorale = std::max(m_fPermanentMorale - amount * t.m_fPermanentLossToCombatLossRatio, 1.0f);
}

void cServerBattleCompany::BreakCheck(cServerBattleCompany* other, float morale, float factor)
{
    if (m_iBasicType >= kFirstNonFightingType)
        return;
    const cCompanyMoraleTuning& t = g_CompanyMoraleTuning;
    // A divisor of 0 or less (a weak class at low morale) counts as 1.
    const float divisor = GetBreakResistance(GetMoraleClass()) + morale;
    // The ratio grows as morale and class fall. Class 4 with no friends near and morale 20 turns a
    // factor of 32 into 1.6; class 1 at morale 5 has a divisor of -7, taken as 1, and gets the
    // full 32.
    const float ratio = factor / (divisor > 0.0f ? divisor : 1.0f);
    // The outcomes are tested from the harshest down, so the thresholds have to fall in the same
    // order or a milder one is never reached.
    if (ratio >= t.m_fBreakCheckRatioSurrender)
        Surrender();
    else if (ratio >= t.m_fBreakCheckRatioRout)
    {
        // The company routs before the other one is rewarded for it. Without another company only
        // the award is left out.
        Rout();
        if (other)
            other->AwardRout(this);
    }
    else if (ratio >= t.m_fBreakCheckRatioBreakFormation)
    {
        if (other)
            other->AwardBreak(this);
    }
}

void cServerBattleCompany::GainMorale(float amount)
{
    // Permanent morale is won back at the ratio at which LoseMorale takes it. The cap here is 100
    // and not m_fMoraleCeiling, so a victory can lift morale above the ceiling that binds
    // RegainMorale.
    m_fPermanentMorale =
        std::min(m_fPermanentMorale + amount * g_CompanyMoraleTuning.m_fPermanentLossToCombatLossRatio, 100.0f);
    m_fMorale = std::min(m_fMorale + amount, 100.0f);
}

void cServerBattleCompany::RegainMorale(float amount) { m_fMorale = std::min(m_fMorale + amount, m_fMoraleCeiling); }

void cServerBattleCompany::AwardKill(const cServerBattleUnit* victim)
{
    const cServerBattleCompany* company = victim ? CompanyUnits::CompanyOf(victim) : nullptr;
    // A null victim, one without a company and one of the same player all end here, so the victim
    // can be read freely below.
    if (!company || company->m_iPlayerID == m_iPlayerID)
        return;
    const cCompanyMoraleTuning& t = g_CompanyMoraleTuning;
    // The comparison is with the knight the company started with, so it does not depend on what
    // the victim's company has since done with m_pKnight.
    const bool knight = company->m_pStartKnight == victim;
    const bool engine = victim->m_iUnitClass >= 6;
    if (knight)
        GainMorale(t.m_fBonusForDestroyingEnemyKnight);
    else if (engine)
        GainMorale(t.m_fBonusForDestroyingEnemySiegeEngine);
    if (CompanyUnits::CountsBattleStats())
    {
        // Each kill counts under 4, and a knight or an engine once more under 5 or 8. Outside
        // battle scenarios only engines count, under the player's statistic 9.
        CompanyUnits::AddStat(m_iPlayerID, 4, 1);
        if (knight)
            CompanyUnits::AddStat(m_iPlayerID, 5, 1);
        else if (engine)
            CompanyUnits::AddStat(m_iPlayerID, 8, 1);
    }
    else if (engine)
        if (cPlayer* player = GetPlayerList().GetPlayer(m_iPlayerID))
            player->AddStatistic(9, 1);
}

void cServerBattleCompany::AwardRout(const cServerBattleCompany* broken)
{
    if (broken && broken->m_iPlayerID != m_iPlayerID)
        GainMorale(g_CompanyMoraleTuning.m_fBonusForCausingEnemyCompanyToRout);
}

void cServerBattleCompany::AwardBreak(const cServerBattleCompany* broken)
{
    if (broken && broken->m_iPlayerID != m_iPlayerID)
        GainMorale(g_CompanyMoraleTuning.m_fBonusForCausingEnemyCompanyToBreak);
}

void cServerBattleCompany::RallyStep()
{
    const int32_t period = RallyPeriodTicks();
    // 1. Under missile fire.
    if (m_bUnderAttack)
    {
        // Missile fire and a near enemy both restart the full period, so each gain needs a whole
        // period without a disturbance.
        m_iRallyTimer = period;
        return;
    }
    // 2. An enemy near the leader.
    const cServerBattleGameObjectData* leaderData = m_pLeader ? m_pLeader->GetData() : nullptr;
    // The leader's AI does the search, so without a leader, its data or its AI no enemy holds the
    // rally back.
    if (leaderData)
        if (const cServerBattleUnitAI* ai = m_pLeader->GetUnitAI();
            ai && ai->FindThreat(kRallyThreatDistance, leaderData->GetPosition()))
        {
            m_iRallyTimer = period;
            return;
        }
    // 3.
    if (--m_iRallyTimer >= 1)
        return;
    // Rewound at once, so that the gains repeat: with a period of 3 ticks, every third quiet call
    // gives one.
    m_iRallyTimer = period;
    RegainMorale(g_CompanyMoraleTuning.m_fRegainedPerRallyPeriod);
    if (m_iState == STATE_RESTING && m_fMorale >= g_CompanyMoraleTuning.m_fRallyThreshold && leaderData)
    {
        // The state changes before the order is given, so the order finds the company no longer
        // resting. It leads to the leader's own position and facing, which is why a company
        // without leader data regains morale here but does not rally.
        SetState(STATE_RALLIED);
        const float point[2] = {leaderData->m_Position[0], leaderData->m_Position[1]};
        OrderMove(point, leaderData->m_Facing, false, -1.0f);
        SetRallyFormation(false);
    }
}
