// The end of a resource-level combat: the settlement of a decided tactical
// battle (DoBattleOver), the post-combat step that takes the armies out of
// the combat and deletes it (DoPostCombat), and the tuning commands the
// settlement reads.
#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/cUIMessageEvent.h"
#include "net/cMessageSystem.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "scenario/cScenarioGoalList.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

// Before the scripts run all values are zero, so no man is lost to attrition, no loot is paid and
// a weight row of three zeros leaves the knight's fate at escaped.
cCombatTuning g_CombatTuning;

const GSOperatorEntry g_CombatTuningFunctions[] = {
    {"SetProbabilityOfAttritionDueToFlight",
     [](GSInterpreter* p) { return PopRealSetting(p, g_CombatTuning.m_fAttritionDueToFlight); }},
    {"SetProbabilityOfAttritionDueToRetreat",
     [](GSInterpreter* p) { return PopRealSetting(p, g_CombatTuning.m_fAttritionDueToRetreat); }},
    {"SetIncreaseInAttritionDueToNoQuarter",
     [](GSInterpreter* p) { return PopRealSetting(p, g_CombatTuning.m_fAttritionIncreaseNoQuarter); }},
    {"SetPostBattleLootingLossFactor",
     [](GSInterpreter* p) { return PopRealSetting(p, g_CombatTuning.m_fLootingLossFactor); }},
    {"SetMoraleBonusForWinningArmyPerCompanyDefeated",
     [](GSInterpreter* p) { return PopRealSetting(p, g_CombatTuning.m_fMoraleBonusPerCompanyDefeated); }},
    // Six weights, then the state: (killed, captured, escaped) for the winning
    // side's knights, then for the losing side's.
    {"SetKnightCapturePercentage",
     [](GSInterpreter* p) {
         // The state is the seventh value. For example 10, 20, 70, 5, 60, 35, 3 gives state 3 and
         // fills row 6 with 10, 20, 70 and row 7 with 5, 60, 35.
         int32_t v[7] = {};
         if (!PopIntegers(p, v, 7))
             return 0;
         const int32_t state = v[6];
         // Checked before any write, because state 16 would address rows 32 and 33 of a table that
         // ends at row 31. A refused call leaves the table as it was.
         if (state < 0 || state >= cCombatTuning::kFateStates)
         {
             p->RaiseErrorCode(18);
             return 0;
         }
         for (int32_t i = 0; i < 3; ++i)
         {
             g_CombatTuning.m_KnightFate[2 * state][i] = v[i];
             g_CombatTuning.m_KnightFate[2 * state + 1][i] = v[3 + i];
         }
         return 0;
     }},
    {nullptr, nullptr},
};

namespace
{
using Army = cServerResourceArmyData;

constexpr int32_t kEventBattleWon = 1;
constexpr int32_t kEventBattleLost = 2;
constexpr int32_t kEventMediatorUsed = 19;
constexpr int32_t kEventRetreat = 22;
constexpr int32_t kKeywordHouse = 2;
constexpr int32_t kKeywordRegion = 5;
constexpr int32_t kKeywordVassal = 15;
constexpr int32_t kAgreementHonorableWithdrawal = 9;
// This limit sizes both the killed list of sReport and the entries array of the post-battle
// message, so the two stay in step when it changes.
constexpr int32_t kMaxKilledInReport = 10;
// Knight fates drawn from the fate weights.
enum : int32_t
{
    // The values are the column numbers of m_KnightFate: DoBattleOver takes the result of
    // PickWeighted directly as the fate. Reordering them without the columns would swap the fates.
    FATE_KILLED = 0,
    FATE_CAPTURED = 1,
    FATE_ESCAPED = 2,
};
constexpr int32_t kVassalNotCapturable = 0x20 | 0x40;

int32_t CombatEndTick() { return GetServerGame().m_iTick; }
bool BattlesLogOn() { return (gGame.m_uDebugFlags & 0x20000000u) != 0; }

void AddEndStatistic(int32_t player, int32_t stat, int32_t amount)
{
    if (cPlayer* p = gGame.GetPlayer(player))
        p->AddStatistic(stat, amount);
}

// The fighting mode one house has set towards another. DoBattleOver treats 0 as no quarter and 1
// as honourable; a missing player or a house out of range yields 2, which triggers neither.
int32_t FightingMode(int32_t from, int32_t to)
{
    const cPlayer* p = gGame.GetPlayer(from);
    return p && to >= 0 && to < cPlayer::kHouses ? p->m_FightingModes[to] : 2;
}

// The position must point to at least two floats. Without a message system the event is dropped.
void SendEvent(int32_t type, int32_t player, int32_t other, int32_t vassal, int32_t region, const float* at)
{
    cUIMessageEvent event(type);
    event.AddRecipient(player);
    event.AddKeywordValue(kKeywordHouse, other);
    event.AddKeywordValue(kKeywordVassal, vassal);
    event.AddKeywordValue(kKeywordRegion, region);
    event.SetPosition(at[0], at[1]);
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageEvent(event);
}

void RemoveArmyFromGame(Army& army, const char16_t* log)
{
    // An army without an object has no building to leave; the log, the cleared combat ID and the
    // removal message still follow.
    if (army.m_pObject)
        army.m_pObject->RemoveFromParcelBuilding();
    ArmiesLog(log, army.GetID());
    // The combat takes the army out of its own list itself.
    army.m_iCombatID = -1;
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageResourceRemoveArmy(army.m_iOwnerPlayerId, army.GetID());
}

// The garrison's building parcel takes it out of its building and forgets it.
void TakeGarrisonOutOfBuilding(Army& army, const char16_t* log)
{
    // The building is looked up by the army's own target parcel, not by the combat's parcel ID.
    // Without a table, parcel or army object nothing happens.
    cServerResourceParcel* parcel =
        g_pServerParcelTable ? g_pServerParcelTable->GetParcel(army.m_iTargetParcelId) : nullptr;
    if (!parcel || !army.m_pObject)
        return;
    ArmiesLog(log);
    // An army that was merely kept in the building is just taken out. The garrison link is cut in
    // addition, and just when the parcel's garrison is this very army.
    parcel->RemoveKingdomArmyFromBuilding(army.m_pObject, false);
    if (army.IsGarrison() && parcel->GetGarrisonArmy() == army.m_pObject)
        parcel->DetachGarrisonArmy();
}

// The men of the battle units of the company, one fewer for a unit that carries the knight.
int32_t Survivors(const cKnightCompany& company)
{
    // The knight is not one of the company's men, so he is taken off the count: units of 30 and
    // 12, the second carrying him, give 30 + 11 = 41.
    int32_t men = 0;
    for (const cServerBattleCompany* unit : company.m_LinkedCompanies)
        if (unit)
            men += unit->m_iUnitCount - (unit->m_bCarriesKnight ? 1 : 0);
    return men;
}

// A company without a unit type is worth nothing and so adds nothing to the loot.
float LootValuePerMan(const cKnightCompany& company)
{
    return company.m_pUnitType ? company.m_pUnitType->m_fUnitCost : 0.0f;
}

// What one house is told after the battle. The killed and captured counts are the opponent's
// knights, not its own.
struct sReport
{
    float rating = 0.0f;
    int32_t killed[kMaxKilledInReport] = {};
    int32_t killedCount = 0;
    int32_t captured = 0;
    int32_t loot = 0;
};
}  // namespace

// ---------------------------------------------------------------------------
// Battle over

void cServerResourceBattleData::SendBattleEndEvents(int32_t winner, int32_t loser)
{
    // The region comes from the combat's first army; -2 stands in when the list is empty.
    const int32_t region = m_Armies.empty() ? -2 : m_Armies.front()->GetRegionIDForEvents();
    SendEvent(kEventBattleWon, winner, loser, GetPlayerLeaderVassal(winner), region, m_Position);
    SendEvent(kEventBattleLost, loser, winner, GetPlayerLeaderVassal(loser), region, m_Position);
}

// Settles the battle while the knights' companies are still linked to their battle units: result,
// statistics and ratings first, then losses, morale and fate knight by knight, then loot and the
// reports. The links are cleared along the way, so a second run would find no units for the
// knights already settled.
bool cServerResourceBattleData::DoBattleOver()
{
    // The battle's own result goes before the stored one; the members serve a combat that has a
    // result but no battle record.
    const int32_t W = m_pBattle ? m_pBattle->m_iWinner : m_iWinner;
    int32_t L = m_pBattle ? m_pBattle->m_iLoser : m_iLoser;
    // A missing loser is the first participant other than the winner: participants 3 and 5 with
    // winner 3 give 5. If that finds nobody, the owners of the armies decide through
    // GetOtherPlayer.
    if (L == -1)
        for (int32_t p : m_Participants)
            if (p != W)
            {
                L = p;
                break;
            }
    if (L == -1)
        L = GetOtherPlayer(W);
    m_iWinner = W;
    m_iLoser = L;
    // From here on the value is just compared with -1: once somebody conceded, the losing side L
    // is treated as the side that withdrew.
    const int32_t withdrew = m_pBattle ? m_pBattle->m_iConcedingPlayer : -1;
    const bool attackerLost = m_pBattle && m_pBattle->m_iAttackerPlayerID == L;

    ClearArmyCombatIDs();
    if (BattlesLogOn())
        gGame.m_BattlesLog.Printf(u"----- iCombatID = %d -----\n", GetID());
    // Taking part in a castle or city fight gives the winner statistic 10 on top of the ordinary
    // win, statistic 0; the loser gets statistic 1.
    if (m_iKind == KIND_CASTLE || m_iKind == KIND_CITY)
        AddEndStatistic(W, 10, 1);
    AddEndStatistic(W, 0, 1);
    AddEndStatistic(L, 1, 1);
    SendBattleEndEvents(W, L);

    sReport report[2];   // 0 the winner's, 1 the loser's
    // The ratings are worked out before the loops below remove men and knights, so they are given
    // the armies at their strength before the settlement. Moving this down would change what they
    // measure.
    if (g_pRatingSystem)
    {
        if (cHouseRatings* r = g_pRatingSystem->GetHouseRatings(W))
            report[0].rating = float(r->BattleOver(*this));
        if (cHouseRatings* r = g_pRatingSystem->GetHouseRatings(L))
            report[1].rating = r->BattleOverChivalry(*this);
    }
    bool noQuarter = false, honourable = false;
    if (withdrew != -1)
    {
        // The winner's mode towards the loser counts here, and just when somebody conceded. In a
        // battle fought to its end both switches stay false, whatever the mode.
        const int32_t mode = FightingMode(W, L);
        noQuarter = mode == 0;
        honourable = mode == 1;
        if (honourable && g_pAgreementSystem)
            g_pAgreementSystem->ServerCreateAgreement(kAgreementHonorableWithdrawal, W, L, 0.0f, -1, -1, -1);
    }

    // The ransom of the captured knights: one negotiation with the loser as
    // captor of the winner's knights, one with the winner as captor of the
    // loser's; each captured knight's ID goes into the one his house does not hold.
    cServerResourceRansomNegotiation* captorL =
        g_pServerResourceRansomSystem ? g_pServerResourceRansomSystem->CreateNegotiation(L, W) : nullptr;
    cServerResourceRansomNegotiation* captorW =
        g_pServerResourceRansomSystem ? g_pServerResourceRansomSystem->CreateNegotiation(W, L) : nullptr;

    // The loser's companies that fought.
    int32_t defeated = 0;
    // A pass of its own, because the next loop clears the links tested here and takes knights out
    // of their armies. The winner's morale bonus needs the full count even when his army stands
    // first in the list.
    for (Army* army : m_Armies)
    {
        if (army->m_iOwnerPlayerId != L)
        {
            // Any army not owned by the loser gets the winner flag, including one of a third
            // house.
            army->m_uFlags |= ARMY_BATTLE_WINNER;
            continue;
        }
        for (int32_t k = 0; k < army->GetKnightCount(); ++k)
        {
            const cKnightData& kd = army->GetKnight(k)->GetData();
            for (int32_t c = 0; c < kd.GetCompanyCount(); ++c)
                if (!kd.GetCompany(c)->m_LinkedCompanies.empty())
                    ++defeated;
        }
    }

    // With a battle the draws come from its own generator. Attrition and fates share one sequence,
    // so adding, dropping or reordering a draw changes the results that follow.
    RandomGenerator& random = m_pBattle ? m_pBattle->m_Random : g_randomGenerator;
    float lootSum = 0.0f;
    cMessageSystem* messages = gGame.GetMessageSystem();
    for (Army* army : m_Armies)
    {
        const bool isLoser = army->m_iOwnerPlayerId == L;
        const int32_t owner = army->m_iOwnerPlayerId;
        const int32_t other = isLoser ? W : L;
        if (withdrew != -1 && isLoser)
            army->m_uFlags |= attackerLost ? ARMY_ATTACKER_WITHDREW : ARMY_DEFENDER_WITHDREW;
        for (int32_t k = 0; k < army->GetKnightCount();)
        {
            cKnight* knight = army->GetKnight(k);
            cKnightData& kd = knight->GetData();
            // K is the first battle unit of the knight's first linked company and stands for the
            // knight himself: its state decides his fate. A knight without such a unit took no
            // part and keeps his men, morale and place.
            const cKnightCompany* first = kd.GetFirstLinkedCompany();
            cServerBattleCompany* K = first ? first->GetLinkedObject(0) : nullptr;
            if (!K)
            {
                ++k;
                continue;
            }
            int32_t alive = 0;
            float moraleSum = 0.0f;
            for (int32_t c = 0; c < kd.GetCompanyCount(); ++c)
            {
                cKnightCompany& company = *kd.GetCompany(c);
                const cServerBattleCompany* linked = company.GetLinkedObject(0);
                // A company without a battle unit did not fight; it loses nobody and does not
                // enter the morale average.
                if (!linked)
                    continue;
                const cServerBattleCompany& unit0 = *linked;
                int32_t survivors = Survivors(company);
                if (isLoser)
                {
                    // Chance for each surviving man of the loser to be lost after the fight. A
                    // concession overrides the unit's own state, and an honourable one costs
                    // nothing. With a retreat chance of 0.2 and a no-quarter increase of 0.1, a
                    // concession without quarter gives 0.3, so about 30 of 100 survivors go.
                    float p = 0.0f;
                    if (withdrew != -1)
                        p = honourable ? 0.0f : g_CombatTuning.m_fAttritionDueToRetreat;
                    else if (unit0.m_iState == cServerBattleCompany::STATE_SURRENDERED)
                        p = g_CombatTuning.m_fAttritionDueToFlight;
                    else if (unit0.m_iState == cServerBattleCompany::STATE_WITHDRAWN)
                        p = g_CombatTuning.m_fAttritionDueToRetreat;
                    if (noQuarter)
                        p += g_CombatTuning.m_fAttritionIncreaseNoQuarter;
                    // The loop runs over the starting number while survivors shrinks, so that each
                    // man gets exactly one draw.
                    if (p > 0.0f)
                        for (int32_t n = survivors; n > 0; --n)
                            if (random.FloatRange(0.0f, 1.0f) < p)
                                --survivors;
                }
                // Men before the battle less those left: 50 men with 38 survivors is a loss of 12,
                // booked as statistic 4 for the owner and statistic 2 for the opponent.
                int32_t loss = company.m_iCurrentMen - survivors;
                AddEndStatistic(owner, 4, loss);
                AddEndStatistic(other, 2, loss);
                // A troop company whose knight's unit was wiped out keeps one man. Of 40 men with
                // no survivors 40 are booked as lost but 39 are removed. The statistics stand
                // above this line so that they count the full loss.
                if (&unit0 == K && K->m_iUnitCount <= 0 && company.IsTroop())
                    --loss;
                if (loss > 0)
                    kd.RemoveMenFromCompany(c, loss);
                // Losses of both sides feed the loot, valued at unit cost and after the deduction
                // above: 39 men at a cost of 2 add 78. The lower bound keeps a negative loss from
                // reducing the sum.
                lootSum += LootValuePerMan(company) * float(std::max(loss, 0));
                // Companies are counted, not men, so the average below gives a company of 5 the
                // same weight as one of 50.
                if (company.m_iCurrentMen > 0)
                {
                    ++alive;
                    moraleSum += unit0.m_fMorale;
                }
            }
            if (alive > 0)
            {
                // Average morale of the companies that still have men, plus 5 per defeated company
                // for the winner. Units at 60 and 80 average 70; four defeated companies make it
                // 90, eight would make 110, which is cut to 100. A knight with no men left keeps
                // his old morale.
                float morale = moraleSum / float(alive);
                if (owner == W)
                    morale += cCombatTuning::kMoraleBonusPerCompany * float(defeated);
                kd.m_fMorale = std::clamp(morale, 0.0f, 100.0f);
            }

            // The knight's fate.
            if ((m_uFlags & FLAG_OVERWHELMED) && isLoser)
                K->m_iState = cServerBattleCompany::STATE_WITHDRAWN;
            // A surrendered unit involves no draw: the knight escapes if the unit still carries
            // him or has men, and dies otherwise. In an overwhelmed combat the loser's state was
            // just set to withdrawn, which selects the weight row used below.
            int32_t fate = FATE_ESCAPED;
            if (K->m_iState == cServerBattleCompany::STATE_SURRENDERED)
                fate = K->m_bCarriesKnight || K->m_iUnitCount > 0 ? FATE_ESCAPED : FATE_KILLED;
            else
            {
                // The state is clamped to stay inside the table, then picks the row: state 3 reads
                // row 6 for a winner's knight and row 7 for a loser's. A row without weights draws
                // nothing and leaves him escaped.
                const int32_t s = std::clamp(K->m_iState, 0, cCombatTuning::kFateStates - 1);
                const int32_t* weights = g_CombatTuning.m_KnightFate[2 * s + (isLoser ? 1 : 0)];
                // Shifted by the house's combat ability bonus for him (none yet).
                const int32_t bonus = 0;
                if (weights[0] + weights[1] + weights[2] > 0)
                    fate = random.PickWeighted(weights, 3, bonus);
            }
            // These corrections touch just an escape; a knight already killed stays dead. A
            // surrendered second state turns it into capture, and so does losing as an attacker
            // who conceded away from the open field.
            if (K->m_iSecondState == cServerBattleCompany::STATE_SURRENDERED)
            {
                if (fate == FATE_ESCAPED)
                    fate = FATE_CAPTURED;
            }
            else if (withdrew != -1 && isLoser && fate == FATE_ESCAPED && m_iKind != KIND_OPEN_FIELD && attackerLost)
                fate = FATE_CAPTURED;
            cVassal* vassal = kd.GetVassal();
            // Garrison and mercenary knights, knights of an inactive house and vassals named by a
            // matching scenario goal are killed instead of captured. The test has to come after
            // the corrections above, since they can produce a capture.
            if (fate == FATE_CAPTURED &&
                (kd.IsGarrisonKnight() || kd.IsMercenaryKnight() || !gGame.IsPlayerActive(owner) ||
                 (vassal && (GetScenarioGoalList().IsVassalGoalTarget(other, vassal->m_iVassalID, true) ||
                             GetScenarioGoalList().IsVassalGoalTarget(owner, vassal->m_iVassalID, false)))))
                fate = FATE_KILLED;
            if (vassal && (vassal->m_iFlags & kVassalNotCapturable))
                fate = FATE_KILLED;
            if (kd.GetCurrentStrength() <= 0 && kd.GetCompanyCount() > 0)
                kd.SetCompanyMen(1, 0);

            // Entries go into the opponent's report: a fallen knight of the winner is listed for
            // the loser, index 1, and the other way round.
            sReport& theirs = report[owner == W ? 1 : 0];
            if (fate == FATE_KILLED)
            {
                // From the eleventh on, killed vassals are neither listed nor counted, so the
                // report shows at most ten. A knight without a vassal is left out as well.
                if (vassal && theirs.killedCount < kMaxKilledInReport)
                    theirs.killed[theirs.killedCount++] = vassal->m_iVassalID;
                // The links must be cleared while the knight is still at hand; neither he nor his
                // data is used after the call below.
                kd.ClearCompanyLinks();
                KillKnightInCombat(army, knight, other,
                                   u"cServerResourceBattleData::DoBattleOver - Server sends message "
                                   u"UnlinkVassalFromParcel ParcelID = %d\n",
                                   u"cServerResourceBattleData::DoBattleOver - Server sends message RemovedFromParcel "
                                   u"ParcelID = %d\n",
                                   u"cServerResourceBattleData::DoBattleOver() Server sends message VassalKilled "
                                   u"VassalID = %d PlayerID = %d\n",
                                   true);
                // The knights counted: statistics 5 and 3 once, not his men again.
                continue;   // the knight left the army: the same index is the next knight
            }
            if (fate == FATE_CAPTURED)
            {
                // Capture has three outcomes. A mediator at home is used up, his house is told and
                // the knight stays with his army. A vassal of type 0 goes to the captor and leaves
                // the army. Any other knight falls through and stays, as if he had escaped.
                if (kd.HasMediatorAtHome())
                {
                    kd.UseMediatorAtHome();
                    cUIMessageEvent event(kEventMediatorUsed);
                    event.AddRecipient(owner);
                    if (messages)
                        messages->GameServerMessageEvent(event);
                }
                else if (vassal && vassal->m_iType == 0)
                {
                    if (cServerResourceRansomNegotiation* held = owner == W ? captorL : captorW)
                        held->m_Captured.push_back(vassal->m_iVassalID);
                    // The knight becomes a captive even when there is no negotiation to list him
                    // in.
                    if (g_pVassalSystem)
                        g_pVassalSystem->AddCapturedKnightVassal(vassal);
                    // Counted for the captor when he could be offered back to his house.
                    if (cServerResourceRansomSystem::CanOfferKnight(vassal, other, owner))
                        ++theirs.captured;
                    kd.ClearCompanyLinks();
                    army->RemoveKnight(knight, false);
                    continue;
                }
            }
            // Reached by the knights that stay in the army, so here, unlike after a death or
            // capture, the index moves on.
            kd.ClearCompanyLinks();
            ++k;
        }
    }

    // The fraction is cut off: a factor of 0.25 on a sum of 1503 gives 375.75, paid as 375.
    const int32_t loot = int32_t(g_CombatTuning.m_fLootingLossFactor * lootSum);
    if (cPlayer* winner = gGame.GetPlayer(W))
        winner->AddTreasury(loot);
    if (BattlesLogOn())
        gGame.m_BattlesLog.Printf(u"Loot amount = %d \n", loot);
    report[0].loot = loot;

    m_iPhaseCounter = 0;
    const int32_t region = m_Armies.empty() ? -2 : m_Armies.front()->GetRegionIDForEvents();
    const int32_t sides[2] = {W, L};
    for (int32_t s = 0; s < 2; ++s)
    {
        sReport& r = report[s];
        // A side fighting in mode 0 or 1 is shown no captives. This changes just the number in its
        // report; knights taken above and their negotiation remain.
        const int32_t mode = FightingMode(sides[s], sides[1 - s]);
        if (mode == 0 || mode == 1)
            r.captured = 0;
        if (!messages || !gGame.IsPlayerActive(sides[s]))
            continue;
        // The number of killed IDs shifts what follows, so a reader needs the count at index 2:
        // with two killed, the captives are at index 5, the loot at 6 and n is 7. Ten killed use
        // 15 of the 16 places.
        int32_t entries[4 + kMaxKilledInReport + 2] = {};
        int32_t n = 0;
        entries[n++] = int32_t(r.rating);
        entries[n++] = region;
        entries[n++] = r.killedCount;
        for (int32_t i = 0; i < r.killedCount; ++i)
            entries[n++] = r.killed[i];
        entries[n++] = r.captured;
        entries[n++] = r.loot;
        // Each side is given the negotiation in which it is the captor, or -1 when there is none.
        const cServerResourceRansomNegotiation* held = s == 0 ? captorW : captorL;
        messages->GameServerMessagePostBattleInfo(sides[s], entries, n, held ? held->m_iID : -1);
    }
    m_uFlags |= FLAG_BATTLE_OVER_DONE;
    return true;
}

// ---------------------------------------------------------------------------
// Post-combat

void cServerResourceBattleData::mRemoveArmiesFromList()
{
    // Armies that still have knights stay in the list; those without any leave their building, the
    // game and the list. Without a battle the winner is -1 and no victory sound is played.
    const int32_t winner = m_pBattle ? GetBattleWinner() : -1;
    for (auto it = m_Armies.begin(); it != m_Armies.end();)
    {
        Army& army = **it;
        army.m_iCombatID = -1;
        if (army.GetKnightCount() > 0)
        {
            // The local user hears his own victory where he can see the army.
            if (m_pBattle && army.m_iOwnerPlayerId == gGame.m_User.m_iPlayerID && army.m_iOwnerPlayerId == winner &&
                army.IsInVisibleCell())
                GetSoundManager().PlayRealmSoundFile(army.GetVictorySound(), 100);
            // Set just when the combat ends without a tactical battle.
            if (!m_pBattle)
                army.m_uFlags |= ARMY_PAUSE_OVER;
            ++it;
            continue;
        }
        if (army.IsGarrison() || (army.m_uFlags & ARMY_KEPT_IN_BUILDING))
            TakeGarrisonOutOfBuilding(army,
                                      u"cServerResourceBattleData::mRemoveArmiesFromList calls "
                                      u"RemoveKingdomArmyFromBuilding\n");
        RemoveArmyFromGame(army,
                           u"cServerResourceBattleData::mRemoveArmiesFromList GameServerMessageResourceRemoveArmy "
                           u"iArmyID = %d\n");
        // The erase supplies the next position, and the separate army count is lowered with it so
        // that it keeps matching the list.
        it = m_Armies.erase(it);
        --m_iArmyCount;
    }
}

// Closes the combat: empty armies go, the rest are sent off as losers or winners, then the battle
// and this record are destroyed. With a battle system and an object the record is gone on return,
// so a caller must not touch it again.
bool cServerResourceBattleData::DoPostCombat(bool afterBattle)
{
    // Copied now because the record no longer exists when the parcel is used at the end. IDs
    // outside 0 to 499 become -1. Winner and loser are likewise read before the battle is
    // destroyed.
    const int32_t parcelID = m_iParcelID >= 0 && m_iParcelID < 500 ? m_iParcelID : -1;
    const int32_t winner = afterBattle && m_pBattle ? GetBattleWinner() : -1;
    const int32_t loser = GetBattleLoser();
    ClearArmyCombatIDs();
    mRemoveArmiesFromList();
    if (ArmiesLogOn())
    {
        ArmiesLog(u"Tick = %d cServerResourceBattleData::DoPostCombat iCombatID = %d\n", CombatEndTick(), GetID());
        for (const Army* army : m_Armies)
        {
            ArmiesLog(u"\t iArmyID = %d\n", army->GetID());
            for (int32_t k = 0; k < army->GetKnightCount(); ++k)
                ArmiesLog(u"\t iKnightID = %d has %d \n", army->GetKnight(k)->GetID(),
                          army->GetKnight(k)->GetData().GetCompanyCount());
        }
    }
    const double secondsPerTick = gGame.m_Clock.m_dSecondsPerTick;
    for (Army* army : m_Armies)
    {
        army->LeaveCombat();
        army->m_uFlags |= ARMY_CELEBRATING;
        // The losing pause is given to every army first; the winning branch below replaces it.
        army->m_iPostCombatPause = SecondsToTicks(g_ArmyTuning.m_fPostCombatDelayTimeLosing, secondsPerTick);
        // A withdrawal flag is enough to count as beaten, so this also works when no loser is
        // known.
        const bool lost = (army->m_uFlags & (ARMY_ATTACKER_WITHDREW | ARMY_DEFENDER_WITHDREW)) ||
                          (loser != -1 && army->m_iOwnerPlayerId == loser);
        if (lost)
        {
            if (afterBattle)
                army->KnightsMayGoHome(true);
            // A beaten garrison has nowhere to retreat to and leaves the game, as does an army
            // marked for removal. It stays in the combat's list, which goes away with the record.
            if (army->IsGarrison() || (army->m_uFlags & ARMY_TO_BE_REMOVED))
            {
                if (army->IsGarrison())
                    TakeGarrisonOutOfBuilding(*army,
                                              u"cServerResourceBattleData::DoPostCombat calls "
                                              u"RemoveKingdomArmyFromBuilding\n");
                army->m_uFlags &= ~uint32_t(ARMY_TO_BE_REMOVED);
                RemoveArmyFromGame(*army, u"cServerResourceBattleData::DoPostCombat#1 "
                                          u"GameServerMessageResourceRemoveArmy iArmyID = %d \n");
            }
            else if (!(army->m_uFlags & ARMY_KEPT_IN_BUILDING))
            {
                // A beaten field army is ordered to retreat and its owner is told. One kept in a
                // building gets neither order nor message.
                army->CreateOrderRetreat();
                const cKnight* leader = army->GetLeadingKnight();
                SendEvent(kEventRetreat, army->m_iOwnerPlayerId, -1, leader ? leader->GetData().GetVassalID() : -1,
                          army->GetRegionIDForEvents(), army->m_Position);
            }
            continue;
        }
        // Winners drop their orders and wait out the winning pause; an army marked for removal
        // still leaves the game.
        army->CancelOrders();
        army->m_iPostCombatPause = SecondsToTicks(g_ArmyTuning.m_fPostCombatDelayTimeWinning, secondsPerTick);
        if (afterBattle)
            army->KnightsMayGoHome(false);
        if (army->m_uFlags & ARMY_TO_BE_REMOVED)
        {
            army->m_uFlags &= ~uint32_t(ARMY_TO_BE_REMOVED);
            RemoveArmyFromGame(*army, u"cServerResourceBattleData::DoPostCombat#2 "
                                      u"GameServerMessageResourceRemoveArmy iArmyID = %d \n");
        }
    }
    // The battle has to go first, since destroying it works through this record, which the next
    // step deletes.
    if (m_pBattle)
    {
        ArmiesLog(u"\tcServerResourceBattleData::DoPostCombat calls gGameServer.DestroyBattleServer\n");
        DestroyTacticalBattle();
    }
    ArmiesLog(u"\tcServerResourceBattleData::DoPostCombat calls gpClientResourceBattleSystem->DestroyAndRemoveCombat\n");
    // The ID is saved because the following call deletes the record, while the removal message and
    // the log still need it. Below that call just locals and globals may be used.
    const int32_t combatID = GetID();
    if (g_pResourceBattleSystem && m_pObject)
        g_pResourceBattleSystem->DestroyAndRemoveCombat(m_pObject);   // deletes this record
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageRemoveCombat(combatID);
    ArmiesLog(u"Tick = %d Server sends message to remove iCombatID = %d\n", CombatEndTick(), combatID);
    // After a tactical battle the winner occupies the region, provided the parcel is one of its
    // main kinds: kind 5 passes, kind 4 does not. This happens whether the winner attacked or
    // defended, and not for a combat closed without a battle.
    if (afterBattle && winner != -1 && g_pServerParcelTable)
        if (cServerResourceParcel* parcel = g_pServerParcelTable->GetParcel(parcelID);
            parcel && IsEstateParcelKind(parcel->GetKind()))
            if (cPlayer* house = gGame.GetPlayer(winner))
                house->OccupyRegion(parcel, true, nullptr);
    return true;
}
