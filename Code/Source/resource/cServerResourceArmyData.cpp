/*
 * Holds the working state of one army on the kingdom map: its knights, its queue of orders, its
 * supply, march and rest timers, its place and heading, and its saved form. A knight and his army
 * are linked from both sides, through m_Knights here and the army link in the knight's data, and
 * the two sides change in separate steps whose order matters. The front of the order queue is the
 * current order, and the Order methods empty the queue and let the paths go before they add a new
 * one. Flags in m_uFlags, such as those for combat and sea travel, decide what the other methods
 * allow. Loading takes two steps: Load keeps only knight IDs, and ResolveAfterLoad turns them into
 * pointers once the knights exist.
 */
#include "resource/cServerResourceArmyData.h"

#include <algorithm>
#include <cmath>

#include "ai/cFindMove.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "core/Geometry.h"
#include "core/cLogFile.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "interface/cUIMessageEvent.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace
{
// An exclusive limit: CanMergeWith tests with "less than", so 22 engines together still pass and
// 23 do not.
constexpr int32_t kMaxSiegeEnginesTogether = 23;
// Event types given to PostEvent. CanMergeWith also uses the two refusal values as its "refused"
// test, so neither of them may be 0.
constexpr int32_t kRefusedGarrison = 18;
constexpr int32_t kRefusedInCombat = 16;
constexpr int32_t kEventStartedForaging = 5;
constexpr int32_t kEventStoppedForaging = 6;
constexpr int32_t kEventKnightWentHome = 20;
constexpr int32_t kEventMercenaryLeft = 21;
constexpr int32_t kRegionKeyword = 5;
// The vassal flag of a homeless vassal: his knight has no home to go to.
constexpr int32_t kHomelessVassal = 0x40;


// Durations are given in seconds but the timers below count calls, so limits go through the game
// clock before they are compared.
int32_t Ticks(double seconds) { return gGame.m_Clock.ToTicks(seconds); }
}

cServerResourceArmyData* FindServerArmyData(int32_t id)
{
    // Null both when no army list exists yet and when the list finds no army of that ID.
    cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr;
    return army ? &army->GetArmyData() : nullptr;
}

// Both values are per-second amounts divided by the tick rate: 360 for the turn and 3.0 for the
// step. The turn rate is an integer division, so a remainder is dropped.
cServerResourceArmyData::cServerResourceArmyData()
    : m_iTurnRate(360 / cServerGame::kTicksPerSecond), m_fStepLength(3.0f / float(cServerGame::kTicksPerSecond))
{
}

// Knights still naming the army lose the link.
cServerResourceArmyData::~cServerResourceArmyData() { ReleaseKnightLinks(); }

// Returns the text key of the first state that blocks orders, or null when none does. The order of
// the tests is the priority: an army in combat while on a ship reports the combat.
// CanReceiveOrders tests the same states and has to be kept in step.
const char16_t* cServerResourceArmyData::GetNoOrdersReason() const
{
    if (m_uFlags & FLAG_IN_COMBAT)
        return u"T_No_Orders_InCombat";
    if (m_uFlags & FLAG_ON_SHIP)
        return u"T_No_Orders_OnShip";
    if (m_uFlags & FLAG_WOOED)
        return u"T_No_Orders_Wooed";
    if (m_uFlags & FLAG_POST_COMBAT)
        return u"T_No_Orders_CelebrateVictory";
    if (IsRetreating())
        return u"T_No_Orders_Retreating";
    return nullptr;
}

// Decides whether both armies fit into one. On the way it adds this army's own troop and other
// company counts to troops and others, so the caller sets them up first; on an early refusal or
// with either army on a ship they stay as they were. A nonzero report tells the player why the
// merge is refused.
bool cServerResourceArmyData::CanMergeWith(const cServerResourceArmyData& other, int32_t& troops, int32_t& others,
                                           int32_t report) const
{
    // The garrison test comes before the combat test, so a garrison in combat is refused as a
    // garrison.
    int32_t refusal = 0;
    if (IsGarrison() || other.IsGarrison())
        refusal = kRefusedGarrison;
    else if (IsInCombat() || other.IsInCombat())
        refusal = kRefusedInCombat;
    if (refusal)
    {
        if (report)
            PostEvent(refusal, -1);
        return false;
    }
    // An army on a ship skips the size check and falls through to the general refusal message.
    if (!(m_uFlags & FLAG_ON_SHIP) && !(other.m_uFlags & FLAG_ON_SHIP))
    {
        const int32_t t = GetTroopCompanyCount(), c = GetCompanyCount();
        troops += t;
        others += c - t;
        const int32_t allTroops = t + other.GetTroopCompanyCount();
        // The company count includes the troop companies, so taking the troops off the sum leaves
        // the rest. With 6 companies here, 4 of them troops, and 5 there, 3 of them troops,
        // allTroops is 7 and allOthers is 6 + 5 - 7 = 4.
        const int32_t allOthers = c + other.GetCompanyCount() - allTroops;
        const int32_t engines = GetSiegeEngineCount() + other.GetSiegeEngineCount();
        if (g_ArmyTuning.m_iMaxCompaniesPerArmy >= allTroops && g_ArmyTuning.m_iMaxSiegeCompaniesPerArmy >= allOthers &&
            engines < kMaxSiegeEnginesTogether)
            return true;
    }
    if (report)
        cUIMessageSystem::Get().PostUIMessage(u"T_Cannot_Merge_Armies", true);
    return false;
}

// Sends an event to the owning player only, marked with the army's region and place. The vassal ID
// is accepted but does not reach the event. Without a message system nothing is sent.
void cServerResourceArmyData::PostEvent(int32_t type, int32_t /*vassalID*/) const
{
    cUIMessageEvent event(type);
    event.AddRecipient(m_iOwnerPlayerId);
    event.AddKeywordValue(kRegionKeyword, GetRegionIDForEvents());
    event.SetPosition(m_Position[0], m_Position[1]);
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageEvent(event);
}

// ---------------------------------------------------------------------------
// knights

void cServerResourceArmyData::UpdateSizeClass()
{
    // Up to 3 knights give class 0, 4 to 6 give class 1 and 7 or more give class 2. Whatever
    // changes m_Knights has to call this afterwards.
    const int32_t n = GetKnightCount();
    m_iSizeClass = n <= 3 ? 0 : n > 6 ? 2 : 1;
}

// Takes the knight out of his former army and lists him here, but does not set his army link: the
// caller does that afterwards, as MergeArmy shows. There is no check for a knight who is already
// listed, so he must not be added twice.
void cServerResourceArmyData::AddKnight(cKnight* knight)
{
    if (!knight)
        return;
    cKnightData& d = knight->GetData();
    if (cServerResourceArmyData* before = d.GetArmy(); before && before != this)
    {
        // Passing false keeps him from being released, since he only changes armies. The call also
        // clears his link to the old army.
        before->RemoveKnight(knight, false);
        if (before->GetKnightCount() == 0)
        {
            KnightsLog(u"cServerResourceArmyData::AddKnight GameServerMessageResourceRemoveArmy iArmyID = %d\n",
                       before->GetID());
            // The emptied army may be deleted by this message, so its ID is logged before it and
            // nothing reads the old army afterwards.
            if (cMessageSystem* messages = gGame.GetMessageSystem())
                messages->GameServerMessageResourceRemoveArmy(before->m_iOwnerPlayerId, before->GetID());
        }
    }
    d.InitMorale();
    m_Knights.push_back(knight);
    UpdateSizeClass();
    KnightsLog(u"cServerResourceArmyData::AddKnight (Player=%d) iArmyId = %d - Knight ID=%d used\n",
               m_iOwnerPlayerId, GetID(), knight->GetID());
    // An army without an owner takes over the player of the first knight who joins it.
    if (m_iOwnerPlayerId == -1)
        m_iOwnerPlayerId = d.GetPlayerID();
}

// Drops the knight from the list and clears his link, but only if the link still names this army.
// With release set he is also handed back through ReleaseFromArmy. A null or unlisted knight
// changes nothing.
void cServerResourceArmyData::RemoveKnight(cKnight* knight, bool release)
{
    const auto it = std::find(m_Knights.begin(), m_Knights.end(), knight);
    if (!knight || it == m_Knights.end())
        return;
    m_Knights.erase(it);
    // A knight no longer in the army does not keep pointing at it.
    if (knight->GetData().GetArmy() == this)
        knight->GetData().SetArmy(nullptr);
    KnightsLog(u"cServerResourceArmyData::RemoveKnight (Player=%d) iArmyID = %d - Knight ID=%d\n",
               m_iOwnerPlayerId, GetID(), knight->GetID());
    // Runs after the erase and the unlinking, so by now neither side of the link ties him to this
    // army.
    if (release)
        knight->GetData().ReleaseFromArmy();
    UpdateSizeClass();
}

// Hands every knight back and empties the army. The list is cleared only after the walk, so
// ReleaseFromArmy must not add to or erase from m_Knights, which would invalidate the loop.
void cServerResourceArmyData::ReleaseKnights()
{
    KnightsLog(u"\tcServerResourceArmyData::ReleaseKnights calls ReleaseFromArmy iArmyID = %d \n", GetID());
    for (cKnight* k : m_Knights)
        k->GetData().ReleaseFromArmy();
    m_Knights.clear();
    UpdateSizeClass();
}

// Differs from ReleaseKnights: ordinary knights merely lose their army link, and only garrison
// knights are released and emptied of men.
void cServerResourceArmyData::ReleaseAllKnights()
{
    for (cKnight* k : m_Knights)
    {
        k->GetData().SetArmy(nullptr);
        if (k->GetData().IsGarrisonKnight())
            k->GetData().ReleaseAndClearMen();
    }
    m_Knights.clear();
    UpdateSizeClass();
}

// Leaves m_Knights as it is and clears only links that still name this army, so a knight who has
// since been linked to another army keeps that link. The destructor relies on this to leave no
// knight pointing at a deleted record.
void cServerResourceArmyData::ReleaseKnightLinks()
{
    for (cKnight* k : m_Knights)
        if (k->GetData().GetArmy() == this)
            k->GetData().SetArmy(nullptr);
}

void cServerResourceArmyData::MergeArmy(cServerResourceArmyData& other, int32_t /*flag*/)
{
    if (&other == this)
        return;
    // AddKnight takes each knight out of the other army; its last one tells the
    // clients that the other army is gone, which may delete it: it is not
    // touched after that.
    const std::vector<cKnight*> knights = other.m_Knights;
    // The walk runs over a copy because AddKnight erases each knight from the other army's own
    // list.
    for (cKnight* k : knights)
    {
        AddKnight(k);
        // Must follow AddKnight, which finds the former army through the old link and has it
        // cleared. Set earlier, the link would already name this army and the knight would stay
        // listed in both.
        k->GetData().SetArmy(this);
    }
}

void cServerResourceArmyData::SplitOffLastKnight()
{
    // A lone knight stays, so the split does not leave an army without knights.
    if (GetKnightCount() < 2)
        return;
    int32_t x = 0, y = 0;
    GetTilePosition(x, y);
    // The new army gets this army's own tile for both pairs of coordinates.
    m_Knights.back()->CreateArmyAt(x, y, x, y, true);
}

// Starts from the army's own m_iTroopCompanies and adds what the knights lead.
int32_t cServerResourceArmyData::GetTroopCompanyCount() const
{
    int32_t n = m_iTroopCompanies;
    for (const cKnight* k : m_Knights)
        n += k->GetData().GetTroopCompanyCount();
    return n;
}

// Counts troop and siege companies together, on top of the army's own m_iCompanies. CanMergeWith
// depends on the troop companies being included.
int32_t cServerResourceArmyData::GetCompanyCount() const
{
    int32_t n = m_iCompanies;
    for (const cKnight* k : m_Knights)
        n += k->GetData().GetTroopCompanyCount() + k->GetData().GetSiegeCompanyCount();
    return n;
}

int32_t cServerResourceArmyData::GetSiegeEngineCount() const
{
    int32_t n = 0;
    for (const cKnight* k : m_Knights)
        n += k->GetData().GetSiegeEngineCount();
    return n;
}

// Going from the back keeps the lower indexes valid when the visited knight is erased: with 4
// knights, losing index 3 leaves 2, 1 and 0 in place. The bound test covers the case that several
// leave at once.
void cServerResourceArmyData::ChangeMorale(float amount)
{
    // A knight may leave while the walk goes on.
    for (size_t i = m_Knights.size(); i-- > 0;)
        if (i < m_Knights.size())
            m_Knights[i]->GetData().ChangeMorale(amount);
}

// Applies a morale penalty to the knights, from the back because one may leave during the walk.
// With skipSome set, mercenaries, knights without an army link and the knights described below are
// spared.
void cServerResourceArmyData::ApplyMoraleLoss(float amount, bool skipSome)
{
    for (size_t i = m_Knights.size(); i-- > 0;)
    {
        if (i >= m_Knights.size())
            continue;
        cKnightData& d = m_Knights[i]->GetData();
        if (skipSome)
        {
            const cServerResourceArmyData* army = d.GetArmy();
            if (d.IsMercenaryKnight() || !army)
                continue;
            // Spares a knight whose own parcel is the very parcel the army targets while
            // FLAG_BESIEGING is set.
            if ((army->m_uFlags & FLAG_BESIEGING) && d.GetParcel() && d.GetParcel()->GetId() == army->m_iTargetParcelId)
                continue;
        }
        d.ApplyMoralePenalty(amount);
    }
}

// ---------------------------------------------------------------------------
// orders

void cServerResourceArmyData::AddOrder(cServerArmyOrder* order)
{
    // The army takes ownership of the order and deletes it when it is popped or cleared. A null
    // order is ignored, so the result of CreateArmyOrder can be passed on unchecked.
    if (!order)
        return;
    // An order to go to a combat jumps the queue and becomes the current order, while others wait
    // at the end.
    if (order->GetKind() == cServerArmyOrder::KIND_GOTO_COMBAT)
        m_Orders.insert(m_Orders.begin(), std::unique_ptr<cServerArmyOrder>(order));
    else
        m_Orders.emplace_back(order);
}

void cServerResourceArmyData::ClearOrders() { m_Orders.clear(); }

void cServerResourceArmyData::PopOrder()
{
    // Removes the front order only; paths requested for it stay in m_PathQueue until
    // CancelPathRequests is called.
    if (!m_Orders.empty())
        m_Orders.erase(m_Orders.begin());
}

bool cServerResourceArmyData::CurrentOrderIs(int32_t kind, int32_t id) const
{
    const cServerArmyOrder* order = GetCurrentOrder();
    // With no orders the answer is false, whatever kind and ID are asked for.
    return order && order->GetKind() == kind && order->IsTarget(id);
}

// ---------------------------------------------------------------------------
// supply, morale, forced march, rest

void cServerResourceArmyData::SetSupplyStage(int32_t stage)
{
    // Values outside the range are pulled to the nearest limit rather than refused.
    m_iSupplyStage = std::clamp(stage, kMinSupplyStage, kMaxSupplyStage);
}

// Sets the supply state (0 means supplied) and the stage, and tells the owner when foraging starts
// or stops. Only a change between 0 and nonzero makes an event: going from state 1 to 2 is silent.
void cServerResourceArmyData::SetForaging(int32_t state, int32_t stage)
{
    // An army without knights is left unchanged, which also keeps the front() call below valid.
    if (m_Knights.empty())
        return;
    int32_t event = 0;
    if (m_iSupplyState == 0 && state != 0)
        event = kEventStartedForaging, m_iForagingAnnounced = 1;
    else if (m_iSupplyState != 0 && state == 0)
        event = kEventStoppedForaging, m_iForagingAnnounced = 0;
    // On a ship the event is left out, but the state still changes.
    if (event && !(m_uFlags & FLAG_ON_SHIP))
        PostEvent(event, m_Knights.front()->GetData().GetVassalID());
    m_iSupplyState = state;
    SetSupplyStage(stage);
    if (state != 0 && m_iForagingAnnounced == 0)
        m_iForagingAnnounced = 1;
    // The leftover fraction of food ends with the foraging, so the next spell starts counting from
    // zero.
    if (state == 0)
        m_fForageAccumulator = 0.0f;
    // The timer runs from 1 because 0 means stopped. One that is already running is not restarted,
    // so a change from state 1 to 2 does not put off the next morale penalty.
    if (state > 0 && m_iSupplyMoraleTimer == 0)
        m_iSupplyMoraleTimer = 1;
}

// Puts the army back into supply without an event, unlike SetForaging with state 0. The morale
// timer stops at once here. An army already in supply keeps its stage.
void cServerResourceArmyData::ResetSupply()
{
    if (m_iSupplyState == 0)
        return;
    m_iSupplyState = 0;
    m_iForagingAnnounced = 0;
    m_iSupplyStage = 1;
    m_iSupplyMoraleTimer = 0;
}

// Scales the penalty by the bonus in percent, dividing when it is negative so that the result can
// shrink but not reach zero or change sign. A penalty of 3 with bonus 50 becomes 3 * 1.5 = 4.5;
// with bonus -50 it becomes 3 / 1.5 = 2.
float cServerResourceArmyData::ApplyScroungerBonus(float penalty, int32_t bonus)
{
    return bonus < 0 ? penalty / (float(100 - bonus) * 0.01f) : penalty * float(bonus + 100) * 0.01f;
}

// Expects one call per server tick and lowers morale each time the period is over. The timer goes
// back to 1, not 0, so with a period of 10 ticks the tenth call raises it to 11, fires and starts
// again.
void cServerResourceArmyData::SupplyMoraleTick()
{
    if (m_iSupplyMoraleTimer <= 0)
        return;
    if (++m_iSupplyMoraleTimer <= Ticks(kSupplyMoraleSeconds))
        return;
    m_iSupplyMoraleTimer = 1;
    // SetForaging with state 0 leaves the timer running, so it is stopped here, when it next comes
    // due, and no penalty is applied.
    if (m_iSupplyState == 0)
    {
        m_iSupplyMoraleTimer = 0;
        return;
    }
    float penalty = m_iSupplyState == 1   ? g_KnightTuning.m_fForagingMoralePenalty
                    : m_iSupplyState == 2 ? g_KnightTuning.m_fOutOfSupplyForagingMoralePenalty
                                          : 0.0f;
    penalty = ApplyScroungerBonus(penalty, GetScroungerBonus());
    // The true lets ApplyMoraleLoss spare mercenaries and the other knights it exempts.
    ApplyMoraleLoss(penalty, true);
}

// Gives the whole units of food due at this call and carries the fraction over. 300 men in state 1
// add 1.5 per call: the first call returns 1 and keeps 0.5, the second reaches 2.0 and returns 2.
// State 2 counts twice as fast. Each call advances the sum, so it must not be used as a mere
// query.
int32_t cServerResourceArmyData::ForagingFoodDue()
{
    if (m_iSupplyState != 1 && m_iSupplyState != 2)
        return 0;
    m_fForageAccumulator += float(GetTotalMen()) * (m_iSupplyState == 1 ? 0.005f : 0.01f);
    const float whole = std::floor(m_fForageAccumulator);
    m_fForageAccumulator -= whole;
    return int32_t(whole);
}

// One knight below the minimum morale is enough to rule the march out, as is any supply state
// other than 0. An army without knights passes.
bool cServerResourceArmyData::CanForceMarch() const
{
    if (m_iSupplyState != 0)
        return false;
    for (const cKnight* k : m_Knights)
        if (k->GetData().m_fMorale < float(g_ArmyTuning.m_iMinimumMoraleForForcedMarch))
            return false;
    return true;
}

// Switches the forced march and restarts its timer either way. When the army may not march, the
// flag stays as it was.
void cServerResourceArmyData::SetForcedMarch(bool on)
{
    m_iForcedMarchTimer = 0;
    if (!on)
    {
        m_uFlags &= ~uint32_t(FLAG_FORCE_MARCH);
        return;
    }
    if (!CanForceMarch())
        return;
    m_uFlags |= FLAG_FORCE_MARCH;
    // With count false this skips the timer and charges the first morale change at once, so
    // starting a march is not free.
    ForcedMarchTick(false);
}

// With count true this is the per-tick step: it ends the march when its conditions no longer hold,
// and otherwise changes morale once per period. With count false it changes morale immediately.
void cServerResourceArmyData::ForcedMarchTick(bool count)
{
    if (!(m_uFlags & FLAG_FORCE_MARCH))
        return;
    if (count)
    {
        // Checked before the timer, so a march that ends here costs no further morale.
        if (!CanForceMarch())
        {
            m_uFlags &= ~uint32_t(FLAG_FORCE_MARCH);
            return;
        }
        if (++m_iForcedMarchTimer < Ticks(kForcedMarchSeconds))
            return;
        m_iForcedMarchTimer = 0;  // the next change comes 15 s later again
    }
    for (size_t i = m_Knights.size(); i-- > 0;)
        if (i < m_Knights.size())
            m_Knights[i]->GetData().ApplyForcedMarchMorale();
}

// Gives mercenary knights morale after a long enough quiet spell. Forced march, combat or a
// running supply timer sets the count back to zero, so the spell has to be unbroken.
void cServerResourceArmyData::RestTick()
{
    if ((m_uFlags & (FLAG_FORCE_MARCH | FLAG_IN_COMBAT)) || m_iSupplyMoraleTimer > 0)
    {
        m_iRestTimer = 0;
        return;
    }
    // Goes on only once the count exceeds the limit: with 10 ticks, the eleventh quiet call gives
    // the morale.
    if (++m_iRestTimer <= Ticks(kRestSeconds))
        return;
    for (cKnight* k : m_Knights)
    {
        cKnightData& d = k->GetData();
        if (!d.IsMercenaryKnight())
            continue;
        const cVassal* v = d.GetVassal();
        // The gain follows the vassal's power level: level 3 gives (3 + 1) * 2 = 8, and a knight
        // without a vassal counts as level 0 and gets 2.
        d.AddMorale(float(((v ? v->m_iPowerLevel : 0) + 1) * 2));
    }
    m_iRestTimer = 0;
}

// ---------------------------------------------------------------------------
// going home

void cServerResourceArmyData::SendAllKnightsHome()
{
    // A garrison belongs to its place, so its knights are not sent away.
    if (IsGarrison())
        return;
    // KnightGoHome can take the knight out of m_Knights, hence the walk from the back with the
    // bound tested each time.
    for (size_t i = m_Knights.size(); i-- > 0;)
        if (i < m_Knights.size())
            KnightGoHome(m_Knights[i], false);
}

// Lets unhappy or worn-out knights leave. An ordinary knight goes only after a battle, with morale
// at or below the limit. A mercenary can go at any call, either for low morale or for having too
// few men.
void cServerResourceArmyData::KnightsMayGoHome(bool afterBattle)
{
    if (IsGarrison())
        return;
    const cKnightTuning& t = g_KnightTuning;
    for (size_t i = m_Knights.size(); i-- > 0;)
    {
        if (i >= m_Knights.size())
            continue;
        cKnight* k = m_Knights[i];
        const cKnightData& d = k->GetData();
        bool goes = false;
        if (!d.IsMercenaryKnight())
            goes = afterBattle && d.m_fMorale <= t.m_fMoraleToGoHome;
        else
        {
            int32_t tf, tc, sf, sc;
            d.GetStrengthBreakdown(tf, tc, sf, sc);
            // For a mercenary the morale limit is exclusive and counts only while his morale level
            // is not 0. Having few men lets him go only if the last count of the strength
            // breakdown is zero as well.
            goes = (d.m_iMoraleLevel != 0 && d.m_fMorale < t.m_fMercenaryDisbandMorale) ||
                   (d.GetCurrentStrength() < t.m_iMinMenForMercenaryToDisband && sc == 0);
        }
        if (goes)
            KnightGoHome(k, true);
    }
}

namespace
{
// The army stays inside the building of the parcel.
bool heldAtHome(const cServerResourceArmyData& army, const cServerResourceParcel* home)
{
    return home && (army.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) && army.m_iTargetParcelId == home->GetId();
}
}  // namespace

void cServerResourceArmyData::EnterHome(cKnight* knight, cServerResourceParcel& home, int32_t seedX, int32_t seedY,
                                        bool report)
{
    // Brings this army into the building of its knight's home. It ties the knight and his vassal
    // to the parcel, leaves the old building, then either absorbs the army found inside or sends
    // it out, and finally drops the order that led here.
    cVassal* vassal = knight->GetData().GetVassal();
    knight->GetData().ClearParcelLink(&home);
    if (cServerResourceFief* fief = home.GetFief())
        fief->SetKnight(knight);
    if (vassal)
        home.GetParcelData().m_iVassalID = vassal->m_iVassalID;
    // Done before entering, so that the army is not still held by an earlier parcel's garrison
    // list.
    if (m_pObject)
        m_pObject->RemoveFromParcelBuilding();
    // Without a map the tile numbers themselves serve as the position; with one they are replaced
    // by the tile's world position.
    float seat[3] = {float(seedX), float(seedY), 0.0f};
    if (const cBaseMap* map = gGame.GetKingdomMap())
        map->GetTileWorldPosition(seedX, seedY, seat);
    // Only the first field army in the building is looked at; -1 means there is none.
    cServerResourceArmy* other = g_pServerArmyList && home.GetFirstFieldArmyInBuilding() != -1
                                     ? g_pServerArmyList->GetArmy(home.GetFirstFieldArmyInBuilding())
                                     : nullptr;
    int32_t troops = 0, others = 0;
    // The army may already be inside, so it must not be merged with itself. The report of 0 keeps
    // a refusal silent, and the two counts are not used afterwards.
    if (other && &other->GetArmyData() != this && CanMergeWith(other->GetArmyData(), troops, others, 0))
    {
        // The other army leaves the building before the merge, because taking its last knight may
        // delete it.
        home.RemoveKingdomArmyFromBuilding(other, false);
        home.AddKingdomArmyToBuilding(m_pObject);
        PlaceAt(seat);
        MergeArmy(other->GetArmyData(), 0);
        if (report)
            m_uFlags |= FLAG_MERGED_AT_HOME;
    }
    else
    {
        int32_t free[2] = {seedX, seedY};
        const auto* kingdom = dynamic_cast<const cKingdomMap*>(gGame.GetKingdomMap());
        // An army that cannot be merged makes room by moving to a free neighbouring tile. If there
        // is none, it gets no order and stays.
        if (other && &other->GetArmyData() != this && kingdom && kingdom->FindFreeAdjacentTile(seedX, seedY, free))
            other->GetArmyData().OrderMove(free[0], free[1]);
        home.AddKingdomArmyToBuilding(m_pObject);
        PlaceAt(seat);
    }
    // The current order is finished: its paths are let go and it is removed.
    CancelPathRequests();
    PopOrder();
}

// Sends one knight home. If he is the army's only knight the whole army goes; otherwise he leaves
// it and forms a new army at home. A home that cannot be entered leaves a departing knight without
// an army, and marks the army of a lone knight for removal.
void cServerResourceArmyData::KnightGoHome(cKnight* knight, bool report)
{
    if (!knight)
        return;
    cKnightData& d = knight->GetData();
    cVassal* vassal = d.GetVassal();
    // Garrison knights and those whose vassal is homeless have nowhere to go and stay in the army.
    if (d.IsGarrisonKnight() || (vassal && (vassal->m_iFlags & kHomelessVassal)))
        return;
    const bool mercenary = d.IsMercenaryKnight();
    // A mercenary who leaves stops belonging to the player. The flag read above still picks the
    // right event at the end.
    if (mercenary && vassal)
        vassal->SetPlayerID(-1);
    // Home: the vassal's parcel, a free fief or an unoccupied castle not in combat.
    cServerResourceParcel* home =
        vassal && g_pServerParcelTable ? g_pServerParcelTable->GetParcel(vassal->m_iAssignedParcel) : nullptr;
    bool canEnter = false;
    // A home can only have been found through a vassal, so vassal is not null here. The parcel
    // must be empty or already his, and free of combat.
    if (home && (home->GetVassal() == -1 || home->GetVassal() == vassal->m_iVassalID) &&
        !(home->GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_COMBAT))
    {
        const cRegion* region = gGame.GetRegion(home->m_iRegionId);
        // A fief can be entered whatever its region's state, a castle only while its region has no
        // occupier; a region that is not found counts as unoccupied. Other kinds of parcel cannot
        // be entered.
        canEnter = home->m_iKind == cServerResourceParcel::KIND_FIEF ||
                   (home->m_iKind == cServerResourceParcel::KIND_CASTLE && (!region || region->m_iOccupier == -1));
    }
    int32_t seedX = -1, seedY = -1;
    if (home)
        home->GetSeedColRow(seedX, seedY);
    cServerResourceArmyData* going = this;
    // True when others remain or the knight is not listed here. He then has to leave, and going
    // changes from this army to the one he forms.
    if (GetKnightCount() != 1 || m_Knights.front() != knight)
    {
        if (heldAtHome(*this, home))
            return;
        RemoveKnight(knight, false);
        // RemoveKnight clears only a link to this army, so this also covers a knight linked
        // elsewhere.
        d.SetArmy(nullptr);
        // He forms a new army at home, which then enters the building.
        cServerResourceArmy* formed = canEnter ? knight->CreateArmyAt(seedX, seedY, seedX, seedY, false) : nullptr;
        going = formed ? &formed->GetArmyData() : nullptr;
    }
    // A new army is formed only when the home can be entered. If going is set without that, it is
    // therefore this army, whose only knight has no home to enter, and the army is flagged for
    // removal.
    if (going && canEnter)
    {
        if (heldAtHome(*going, home))
            return;
        going->EnterHome(knight, *home, seedX, seedY, report);
    }
    else if (going)
        m_uFlags |= FLAG_TO_BE_REMOVED;
    if (report)
        PostEvent(mercenary ? kEventMercenaryLeft : kEventKnightWentHome, vassal ? vassal->m_iVassalID : -1);
}

// ---------------------------------------------------------------------------
// saving

void cServerResourceArmyData::Save(cByteWriter& out) const
{
    // The order and width of the fields have to match Load exactly. Those written as S8 keep only
    // 8 bits, so they must stay within -128 to 127.
    cServerResourceObjectData::Save(out);
    out.WriteU32(m_uFlags);
    out.WriteS32(m_iOwnerPlayerId);
    out.WriteS32(m_iForagingAnnounced);
    out.WriteS8(int8_t(m_iSupplyState));
    out.WriteS8(int8_t(m_iSupplyStage));
    out.WriteS32(m_iValueA);
    out.WriteF32(m_fForageAccumulator);
    for (int32_t v : {m_iOwnSupply, m_iForcedMarchTimer, m_iSupplyMoraleTimer, m_iTargetParcelId, m_iCombatID})
        out.WriteS32(v);
    out.WriteS8(int8_t(m_iValueB));
    out.WriteS32(m_iTurnRate);
    out.WriteF32(m_fStepLength);
    for (float f : m_MoveTarget)
        out.WriteF32(f);
    for (int32_t v : {m_iTargetHeading, m_iHeading, m_iPostCombatPause, m_iValueC})
        out.WriteS32(v);
    out.WriteS8(int8_t(m_iSizeClass));
    // Knights are saved as IDs only; their own records are not written here.
    out.WriteS32(GetKnightCount());
    for (const cKnight* k : m_Knights)
        out.WriteS32(k->GetID());
    out.WriteS32(GetOrderCount());
    for (const auto& order : m_Orders)
    {
        // The kind goes in front of each order, because Load must know which class to create
        // before it can read the rest.
        out.WriteU8(uint8_t(order->GetKind()));
        order->Save(out);
    }
    m_PathQueue.Save(out);
}

bool cServerResourceArmyData::Load(cByteReader& in, int32_t version)
{
    if (!cServerResourceObjectData::Load(in, version))
        return false;
    // These fields are one byte wide in the save but wider in memory, so they pass through locals
    // that keep the sign.
    int8_t state = 0, stage = 0, valueB = 0, sizeClass = 0;
    in.ReadU32(m_uFlags);
    in.ReadS32(m_iOwnerPlayerId);
    in.ReadS32(m_iForagingAnnounced);
    in.ReadS8(state);
    in.ReadS8(stage);
    in.ReadS32(m_iValueA);
    in.ReadF32(m_fForageAccumulator);
    for (int32_t* v : {&m_iOwnSupply, &m_iForcedMarchTimer, &m_iSupplyMoraleTimer, &m_iTargetParcelId, &m_iCombatID})
        in.ReadS32(*v);
    in.ReadS8(valueB);
    in.ReadS32(m_iTurnRate);
    in.ReadF32(m_fStepLength);
    for (float& f : m_MoveTarget)
        in.ReadF32(f);
    for (int32_t* v : {&m_iTargetHeading, &m_iHeading, &m_iPostCombatPause, &m_iValueC})
        in.ReadS32(*v);
    in.ReadS8(sizeClass);
    m_iSupplyState = state, m_iSupplyStage = stage, m_iValueB = valueB, m_iSizeClass = sizeClass;
    int32_t knights = 0;
    // The count is checked before anything is allocated. Testing for a negative value first keeps
    // the conversion to size_t from turning it into a huge number, and each ID needs 4 bytes, so
    // 1000 knights need at least 4000 bytes left.
    if (!in.ReadS32(knights) || knights < 0 || knights > kMaxLoadedEntries || size_t(knights) * 4 > in.Remaining())
        return false;
    // The IDs wait here until ResolveAfterLoad; m_Knights is not touched by the load.
    m_LoadedKnightIDs.assign(size_t(knights), -1);
    for (int32_t& id : m_LoadedKnightIDs)
        in.ReadS32(id);
    ClearOrders();
    int32_t orders = 0;
    // Assumes that an order takes at least two bytes, the kind and one more, to refuse counts that
    // the remaining data cannot hold.
    if (!in.ReadS32(orders) || orders < 0 || orders > kMaxLoadedEntries || size_t(orders) * 2 > in.Remaining())
        return false;
    for (int32_t i = 0; i < orders; ++i)
    {
        uint8_t kind = 0;
        in.ReadU8(kind);
        std::unique_ptr<cServerArmyOrder> order(CreateArmyOrder(kind));
        // An order kind this game does not know fails the army.
        if (!order || !order->Load(in, version))
            return false;
        m_Orders.push_back(std::move(order));
    }
    // The routes live in the path finder's move buffer, loaded from its own chunk.
    if (!m_PathQueue.Load(in, g_pFindMove ? g_pFindMove->GetMoveBuffer().GetLength() : 0))
        return false;
    // The tile is not saved: it follows the loaded position (the kingdom map
    // loads before the armies).
    FollowPositionWithTile();
    // Most single reads above are not checked one by one; data that ran short shows up here.
    return !in.Failed();
}

// Turns the loaded IDs into knights in their saved order, so the knight list has to be filled
// first. An ID without a knight is dropped silently. The knights' own army links are not set here.
void cServerResourceArmyData::ResolveAfterLoad()
{
    m_Knights.clear();
    for (int32_t id : m_LoadedKnightIDs)
        if (cKnight* k = GetKnightList().FindKnight(id))
            m_Knights.push_back(k);
    m_LoadedKnightIDs.clear();
    m_LoadedKnightIDs.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// more knights and counts

namespace
{
// A vassal's rank among the knights of an army: kingdom 10, region 9, else his power level.
int32_t VassalRank(const cVassal& v)
{
    if (v.IsKingdomVassal())
        return 10;
    if (v.IsRegionVassal())
        return 9;
    return v.m_iPowerLevel;
}

const char16_t* const kMarchingSound = u"Audio\\Res - Army Actions\\RLFXMarchingMediumArmy.wav";
const char16_t* const kVictorySound = u"Audio\\Res - Army Actions\\RLFXVictoriousLargeArmy.wav";
}

// Picks the knight whose vassal has the most requirements, then the one of higher rank; on a full
// tie the earlier knight stays. With equal requirements, a region vassal (9) leads over one of
// power level 4. A knight without a vassal leads only if he stands first and nobody else has one.
cKnight* cServerResourceArmyData::GetLeadingKnight() const
{
    if (m_Knights.empty())
        return nullptr;
    cKnight* best = m_Knights.front();
    const cVassal* bestVassal = best->GetData().GetVassal();
    for (size_t i = 1; i < m_Knights.size(); ++i)
    {
        const cVassal* v = m_Knights[i]->GetData().GetVassal();
        if (!v)
            continue;
        const size_t req = v->m_Requirements.size();
        const size_t bestReq = bestVassal ? bestVassal->m_Requirements.size() : 0;
        if (!bestVassal || req > bestReq || (req == bestReq && VassalRank(*v) > VassalRank(*bestVassal)))
        {
            best = m_Knights[i];
            bestVassal = v;
        }
    }
    return best;
}

void cServerResourceArmyData::RefreshCompanyTypes()
{
    for (cKnight* k : m_Knights)
        k->GetData().RemoveUnusedCompanies();
}

void cServerResourceArmyData::ClearCompanyLinks()
{
    for (cKnight* k : m_Knights)
        k->GetData().ClearCompanyLinks();
}

void cServerResourceArmyData::RemoveCompaniesBySource(int32_t vassalID)
{
    for (cKnight* k : m_Knights)
        k->GetData().RemoveCompaniesBySource(vassalID);
}

void cServerResourceArmyData::ClearKnightParcelLinks() { PassParcelToKnights(nullptr); }

// Passes the parcel on to each knight's ClearParcelLink; ClearKnightParcelLinks is the same call
// with null.
void cServerResourceArmyData::PassParcelToKnights(cServerResourceParcel* parcel)
{
    for (cKnight* k : m_Knights)
        k->GetData().ClearParcelLink(parcel);
}

void cServerResourceArmyData::FeedKnightsFromParcel(float ration, float& foodStored)
{
    // The same foodStored is handed on in list order, so what is left of it after one knight is
    // what the next one meets.
    for (cKnight* k : m_Knights)
        k->GetData().ConsumeSiegeSupply(ration, foodStored);
}

// Reports on the first knight behind the front one who has a company with a unit type. It yields
// -1, -1 and 0 when there is none, and cuts the fraction off the morale, so 57.9 becomes 57.
void cServerResourceArmyData::GetSecondKnightInfo(int32_t& vassalID, int32_t& unitTypeID, int32_t& morale) const
{
    vassalID = unitTypeID = -1;
    morale = 0;
    for (size_t i = 1; i < m_Knights.size(); ++i)
    {
        const cKnightData& d = m_Knights[i]->GetData();
        for (int32_t c = 0; c < d.GetCompanyCount(); ++c)
        {
            const cKnightCompany* company = d.GetCompany(c);
            if (!company->m_pUnitType)
                continue;
            vassalID = d.GetVassal() ? d.GetVassalID() : -1;
            unitTypeID = company->m_pUnitType->m_iID;
            morale = int32_t(d.m_fMorale);
            return;
        }
    }
}

int32_t cServerResourceArmyData::GetTotalMen() const
{
    int32_t men = 0;
    for (const cKnight* k : m_Knights)
        men += k->GetData().GetCurrentStrength();
    return men;
}

float cServerResourceArmyData::GetStrength() const
{
    float strength = 0.0f;
    for (cKnight* k : m_Knights)
        strength += k->GetData().GetCombatStrength();
    return strength;
}

// A knight without a vassal is not counted, neither as special nor as ordinary.
int32_t cServerResourceArmyData::CountNonSpecialKnights() const
{
    return int32_t(std::count_if(m_Knights.begin(), m_Knights.end(), [](const cKnight* k) {
        const cVassal* v = k->GetData().GetVassal();
        return v && !v->IsSpecial();
    }));
}

// Compares the ratio of strengths with the overwhelm threshold: 300 against 100 is a ratio of 3,
// enough if the threshold is 3 or less. An opponent without strength is handled apart to avoid
// dividing by zero, and two armies without strength do not overwhelm each other.
bool cServerResourceArmyData::IsStrongEnoughAgainst(const cServerResourceArmyData& other) const
{
    const float theirs = other.GetStrength();
    const float ours = GetStrength();
    // Any strength overwhelms none.
    return theirs <= 0.0f ? ours > 0.0f : ours / theirs >= g_KnightTuning.m_fOverwhelmThreshold;
}

bool cServerResourceArmyData::HasOnlySpecialVassals() const
{
    // The empty case needs its own test because all_of is true for an empty range.
    if (IsGarrison() || m_Knights.empty())
        return false;
    return std::all_of(m_Knights.begin(), m_Knights.end(), [](const cKnight* k) {
        const cVassal* v = k->GetData().GetVassal();
        return v && v->IsSpecial();
    });
}

bool cServerResourceArmyData::NeedsFood() const
{
    // Pillaging armies, those with supply of their own left and those made up of special vassals
    // alone draw no food.
    return IsFieldArmy() && !IsPillaging() && m_iOwnSupply <= 0 && !HasOnlySpecialVassals();
}

// The client's counterpart of AddKnight: it sets the link itself, but does not take the knight out
// of another army, start his morale or set the owner.
void cServerResourceArmyData::ClientAddKnight(cKnight* knight)
{
    if (!knight)
        return;
    m_Knights.push_back(knight);
    knight->GetData().SetArmy(this);
    UpdateSizeClass();
}

namespace
{
// A knight dropped by a mirror army: unlinked, a garrison knight handed back.
void DropMirroredKnight(cKnight* knight)
{
    knight->GetData().SetArmy(nullptr);
    if (knight->GetData().IsGarrisonKnight())
        knight->GetData().ReleaseAndClearMen();
}
}

// Tells the caller whether the knight was in this army, so a false result means that nothing
// changed.
bool cServerResourceArmyData::ClientRemoveKnight(cKnight* knight)
{
    const auto it = std::find(m_Knights.begin(), m_Knights.end(), knight);
    if (!knight || it == m_Knights.end())
        return false;
    m_Knights.erase(it);
    DropMirroredKnight(knight);
    LogPrintf(u"armies_debug.txt", u"a", u"cServerResourceArmyData::ClientRemoveKnight iKnightID = %d\n",
              knight->GetID());
    UpdateSizeClass();
    return true;
}

// Brings the mirrored army to n knights. Extra ones are dropped from the back, and a negative n
// counts as 0, which empties the army.
void cServerResourceArmyData::ClientTrimKnights(int32_t n)
{
    n = std::max(n, 0);
    while (GetKnightCount() > n)
    {
        DropMirroredKnight(m_Knights.back());
        m_Knights.pop_back();
    }
    // Only a garrison is filled up to n, with garrison knights from the knight list picked by its
    // flag: 0x4 fief, 0x8 city, otherwise castle. A field army with too few knights stays short.
    const uint32_t kind = m_uFlags & FLAG_GARRISONS;
    while (kind && GetKnightCount() < n)
    {
        cKnightList& list = GetKnightList();
        cKnight* k = (kind & 0x4)   ? list.GetFiefGarrisonKnight(nullptr, 0)
                     : (kind & 0x8) ? list.GetCityGarrisonKnight(nullptr, 0)
                                    : list.GetCastleGarrisonKnight(nullptr, 0);
        ClientAddKnight(k);
    }
    UpdateSizeClass();
}

const char16_t* cServerResourceArmyData::GetMarchingSound() const { return kMarchingSound; }
const char16_t* cServerResourceArmyData::GetVictorySound() const { return kVictorySound; }

// ---------------------------------------------------------------------------
// position and heading

void cServerResourceArmyData::PlaceAt(const float position[3])
{
    // Goes straight to the basic object's setter and bypasses the one for mobile objects, which
    // SetPosition below uses.
    cServerResourceObjectData::SetPosition(position);
    FollowPositionWithTile();
}

void cServerResourceArmyData::SetPosition(const float position[3])
{
    cServerResourceMobileObjectData::SetPosition(position);
    FollowPositionWithTile();
}

void cServerResourceArmyData::SetMotion(const float position[3], int32_t tick, const float displacement[3])
{
    // Motion changes the position too, so the tile has to be brought up to date here as well.
    cServerResourceMobileObjectData::SetMotion(position, tick, displacement);
    FollowPositionWithTile();
}

void cServerResourceArmyData::FollowPositionWithTile()
{
    // Whatever changes the position must end here, or the tile queries answer for the old place.
    // Without a map, or with one that has no width yet, the old tile stays.
    if (const cBaseMap* map = gGame.GetKingdomMap(); map && map->GetWidthInTiles() > 0)
        cServerResourceObjectData::GetTilePosition(map, m_iTileX, m_iTileY);
}

bool cServerResourceArmyData::StartQueuedPath()
{
    return m_PathQueue.StartQueued();
}

// Gives the queued paths back to the path finder's move buffer. Without a path finder there is no
// buffer to return them to, so the queue is simply reset.
void cServerResourceArmyData::CancelPathRequests()
{
    if (g_pFindMove)
        m_PathQueue.ReleaseAll(g_pFindMove->GetMoveBuffer());
    else
        m_PathQueue = cPathQueue();
}

void cServerResourceArmyData::TurnTo(int32_t degrees)
{
    // Taken before m_iHeading is overwritten: a turn from 90 to 120 records 30, and the way back
    // records -30.
    m_iLastTurn = degrees - m_iHeading;
    m_iLastTurnTick = GetServerGame().m_iTick;
    m_iHeading = degrees;
}

// Makes the present place and heading the target, so nothing is left to move or turn.
void cServerResourceArmyData::ResetMoveTarget()
{
    std::copy(std::begin(m_Position), std::end(m_Position), m_MoveTarget);
    m_iTargetHeading = m_iHeading;
}

bool cServerResourceArmyData::IsNearTile(int32_t column, int32_t row) const
{
    int32_t x = 0, y = 0;
    GetTilePosition(x, y);
    const int64_t dx = int64_t(x) - column, dy = int64_t(y) - row;
    // Compares squared distances: two tiles straight away (4) or one diagonal step (2) are near,
    // while two across and one down (5) is not. The 64-bit differences keep far-off coordinates
    // from overflowing.
    return dx * dx + dy * dy < 5;
}

bool cServerResourceArmyData::IsNearArmy(const cServerResourceArmyData& other) const
{
    int32_t x = 0, y = 0;
    other.GetTilePosition(x, y);
    return IsNearTile(x, y);
}

// ---------------------------------------------------------------------------
// more orders and states

void cServerResourceArmyData::AppendOrderOfKind(int32_t kind) { AddOrder(CreateArmyOrder(kind)); }

// ClearOrders alone would leave the paths requested for those orders in the queue, so they are
// released first.
void cServerResourceArmyData::CancelOrders()
{
    CancelPathRequests();
    ClearOrders();
}

// Replaces everything the army was doing with one move and records the tile it starts from.
// AddOrder takes over the new object.
void cServerResourceArmyData::OrderMove(int32_t column, int32_t row)
{
    CancelOrders();
    auto* order = new cServerArmyOrderMove;
    order->m_iTargetColumn = column, order->m_iTargetRow = row;
    GetTilePosition(order->m_iStartColumn, order->m_iStartRow);
    AddOrder(order);
}

void cServerResourceArmyData::OrderAttackArmy(int32_t armyID)
{
    CancelOrders();
    auto* order = new cServerArmyOrderAttackArmy;
    // The target is kept as an ID rather than a pointer, so the order itself does not dangle if
    // that army is deleted.
    order->m_iArmyID = armyID;
    AddOrder(order);
}

void cServerResourceArmyData::OrderMergeArmy(int32_t armyID)
{
    CancelOrders();
    auto* order = new cServerArmyOrderMergeArmy;
    order->m_iArmyID = armyID;
    AddOrder(order);
}

void cServerResourceArmyData::OrderMoveToParcel(int32_t parcelID, int32_t column, int32_t row)
{
    CancelOrders();
    auto* order = new cServerArmyOrderMoveToParcel;
    order->m_iParcelID = parcelID, order->m_iTargetColumn = column, order->m_iTargetRow = row;
    AddOrder(order);
}

void cServerResourceArmyData::OrderAttackParcel(int32_t parcelID, int32_t column, int32_t row)
{
    CancelOrders();
    auto* order = new cServerArmyOrderAttackParcel;
    order->m_iParcelID = parcelID, order->m_iTargetColumn = column, order->m_iTargetRow = row;
    AddOrder(order);
}

void cServerResourceArmyData::OrderSeaTravel(int32_t boardingParcelID, int32_t destinationParcelID)
{
    CancelOrders();
    auto* order = new cServerArmyOrderSeaTravel;
    order->m_iBoardingParcelID = boardingParcelID, order->m_iDestinationParcelID = destinationParcelID;
    AddOrder(order);
}

// Only names the combat the army is heading for; FLAG_IN_COMBAT is set later by JoinCombat.
void cServerResourceArmyData::OrderGotoCombat(int32_t combatID)
{
    CancelOrders();
    auto* order = new cServerArmyOrderGotoCombat;
    order->m_iCombatID = combatID;
    AddOrder(order);
    m_iCombatID = combatID;
}

bool cServerResourceArmyData::IsPillaging() const
{
    const cServerArmyOrder* order = GetCurrentOrder();
    return order && order->GetKind() == cServerArmyOrder::KIND_PILLAGING;
}

// Finds the closest parcel on each side, measured from the army's tile to each parcel's seed
// point. Hostility goes by the controlling player, and whatever is not hostile counts as friendly.
void cServerResourceArmyData::FindNearestParcels()
{
    int32_t x = 0, y = 0;
    GetTilePosition(x, y);
    NearestPointTracker hostile, friendly;
    hostile.Init(x, y);
    friendly.Init(x, y);
    if (g_pServerParcelTable)
        for (const cServerResourceParcel* parcel : g_pServerParcelTable->GetParcelList())
        {
            int32_t sx = -1, sy = -1;
            parcel->GetSeedPoint(sx, sy);
            (cServerArmyList::AreHostile(m_iOwnerPlayerId, parcel->GetControllingPlayerID()) ? hostile : friendly)
                .ConsiderXY(parcel->GetId(), sx, sy);
        }
    m_iNearestHostileParcel = hostile.m_iBestId;
    m_iNearestFriendlyParcel = friendly.m_iBestId;
}

// Finds the nearest hostile and friendly field armies in one pass over the list, leaving out
// garrisons and this army itself. It also writes to the armies it found, so it is more than a
// query.
void cServerResourceArmyData::FindNearestArmies()
{
    int32_t x = 0, y = 0;
    GetTilePosition(x, y);
    const int32_t parcel = GetParcelID();
    NearestPointTracker hostileHere, hostile, friendly;
    hostileHere.Init(x, y);
    hostile.Init(x, y);
    friendly.Init(x, y);
    if (g_pServerArmyList)
        for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
        {
            const cServerResourceArmyData& other = node->item->GetArmyData();
            if (&other == this || other.IsGarrison())
                continue;
            int32_t ox = 0, oy = 0;
            other.GetTilePosition(ox, oy);
            if (!cServerArmyList::AreHostile(m_iOwnerPlayerId, other.m_iOwnerPlayerId))
                friendly.ConsiderXY(other.GetID(), ox, oy);
            else
            {
                hostile.ConsiderXY(other.GetID(), ox, oy);
                if (other.GetParcelID() == parcel)
                    hostileHere.ConsiderXY(other.GetID(), ox, oy);
            }
        }
    // A hostile army on the same parcel wins over a closer one elsewhere: one 8 tiles away on this
    // parcel is chosen before one 3 tiles away across the border.
    m_iNearestHostileArmy = hostileHere.m_iBestId != -1 ? hostileHere.m_iBestId : hostile.m_iBestId;
    m_iNearestFriendlyArmy = friendly.m_iBestId;
    // Makes the found army name this one as its nearest in turn, replacing whatever it had noted
    // before.
    const auto noteThis = [this](int32_t id, int32_t cServerResourceArmyData::*field) {
        if (cServerResourceArmy* army = id != -1 && g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr)
            army->GetArmyData().*field = GetID();
    };
    noteThis(m_iNearestHostileArmy, &cServerResourceArmyData::m_iNearestHostileArmy);
    noteThis(m_iNearestFriendlyArmy, &cServerResourceArmyData::m_iNearestFriendlyArmy);
}

// Requires a parcel with no armies kept in it, no other player's army on its land, and something
// cultivated to destroy.
bool cServerResourceArmyData::CanPillageParcel(int32_t parcelID) const
{
    const cServerResourceParcel* parcel = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(parcelID) : nullptr;
    if (!parcel)
        return false;
    const cMessageSystem* ms = gGame.GetMessageSystem();
    const bool client = ms && ms->IsMultiplayer() && !ms->IsServer();
    // A multiplayer client has to ask the mirrored count, while the server and single player read
    // the real one.
    if ((client ? parcel->GetKeptArmyCountMirror() : parcel->GetKeptArmyCount()) > 0)
        return false;
    // Ownership alone is compared here, so an ally's army or a garrison on the parcel prevents
    // pillaging too.
    if (g_pServerArmyList)
        for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
            if (node->item->GetOwnerPlayerID() != m_iOwnerPlayerId && node->item->GetArmyData().GetParcelID() == parcelID)
                return false;
    const cParcelCultivation* record = g_pCultivationSystem ? g_pCultivationSystem->GetParcelCultivation(parcelID) : nullptr;
    return record && record->GetCultivatedTileCount() > 0 && parcel->GetCultivatedCount() > 0;
}

bool cServerResourceArmyData::CanStartPillaging() const
{
    return IsCommandable() && !IsPillaging() && GetParcel() && CanPillageParcel(GetParcelID());
}

// Starts or stops pillaging the parcel under the army. Stopping cancels orders only if the army is
// pillaging, so an unrelated order survives.
void cServerResourceArmyData::SetPillaging(bool on)
{
    if (!IsCommandable())
        return;
    if (!on)
    {
        if (IsPillaging())
            CancelOrders();
        return;
    }
    if (IsPillaging())
        return;
    // Comes before the parcel checks, so an army that may not pillage here ends up without orders.
    CancelOrders();
    const cServerResourceParcel* parcel = GetParcel();
    if (!parcel || !CanPillageParcel(parcel->GetId()))
        return;
    // Pillaging an ally's land breaks the alliance with a declaration of war.
    const cPoliticalRelationships& relations = GetPoliticalRelationships();
    const int32_t owner = parcel->GetOwnerPlayerID();
    if (g_pAgreementSystem && owner >= 0 && relations.GetRelation(m_iOwnerPlayerId, owner) ==
                                                 cPoliticalRelationships::RELATION_ALLIANCE)
        g_pAgreementSystem->ServerCreateAgreement(0, m_iOwnerPlayerId, owner, 0.0f, -1, -1, -1);
    const cRegion* region = parcel->m_pRegion;
    // The occupier of the region is tested besides the owner of the parcel, as the two can be
    // different players. An army in a region occupied by its own player skips this step.
    const int32_t occupier = region ? region->m_iOccupier : -1;
    if (g_pAgreementSystem && occupier >= 0 && occupier != m_iOwnerPlayerId &&
        relations.GetRelation(m_iOwnerPlayerId, occupier) == cPoliticalRelationships::RELATION_ALLIANCE)
        g_pAgreementSystem->ServerCreateAgreement(0, m_iOwnerPlayerId, occupier, 0.0f, -1, -1, -1);
    auto* order = new cServerArmyOrderPillaging;
    order->m_iParcelID = parcel->GetId();
    AddOrder(order);
    // Ends foraging, with its event if it was going on. It also stores the lowest stage, so the
    // stage of 1 has to be set after it.
    SetForaging(0, 0);
    SetSupplyStage(1);
}

// The bonuses here and below come from the owning player, who is given this army to work them out;
// an army whose owner is not found gets 0.
int32_t cServerResourceArmyData::GetQuartermasterBonus() const
{
    const cPlayer* owner = gGame.GetPlayer(m_iOwnerPlayerId);
    return owner ? owner->GetQuartermasterBonus(this) : 0;
}

int32_t cServerResourceArmyData::GetSpeedBonus() const
{
    const cPlayer* owner = gGame.GetPlayer(m_iOwnerPlayerId);
    return owner ? owner->GetSpeedBonus(this) : 0;
}

int32_t cServerResourceArmyData::GetScroungerBonus() const
{
    const cPlayer* owner = gGame.GetPlayer(m_iOwnerPlayerId);
    return owner ? owner->GetScroungerBonus(this) : 0;
}

float cServerResourceArmyData::GetLootMultiplier() const
{
    const cPlayer* owner = gGame.GetPlayer(m_iOwnerPlayerId);
    // The bonus is in percent: 25 gives 1.25, and no owner gives 1.0.
    return 1.0f + 0.01f * float(owner ? owner->GetLootBonus(this) : 0);
}

bool cServerResourceArmyData::IsOnOwnChurchParcel(int32_t player) const
{
    const int32_t id = GetParcelID();
    // IDs below 1 are not looked up, so an army off the map or on parcel 0 gets false.
    const cServerResourceParcel* parcel = id >= 1 ? GetParcel() : nullptr;
    if (!parcel)
        return false;
    const int32_t kind = parcel->GetKind();
    return (kind == cServerResourceParcel::KIND_CHURCH || kind == cServerResourceParcel::KIND_CATHEDRAL) &&
           parcel->GetOwnerPlayerID() == player;
}

bool cServerResourceArmyData::CanReceiveOrders() const
{
    return !(m_uFlags & (FLAG_IN_COMBAT | FLAG_ON_SHIP | FLAG_WOOED | FLAG_POST_COMBAT)) && !IsRetreating();
}

// Looser than CanReceiveOrders: an army that is being wooed or is pausing after combat still
// counts as free to move.
bool cServerResourceArmyData::IsFreeToMove() const
{
    return !(m_uFlags & (FLAG_IN_COMBAT | FLAG_ON_SHIP)) && !IsRetreating();
}

void cServerResourceArmyData::JoinCombat(cServerResourceBattleData& combat, bool inPosition)
{
    // The combat ID and flags are set before AddArmy, so the combat receives an army that already
    // shows as taking part.
    m_iCombatID = combat.GetID();
    m_uFlags |= FLAG_IN_COMBAT | (inPosition ? uint32_t(FLAG_IN_POSITION) : 0u);
    combat.AddArmy(this);
}

// Clears only the army's side of the link, as the battle's own data is not touched here. It also
// removes the knights' companies with source -1.
void cServerResourceArmyData::LeaveCombat()
{
    m_iCombatID = -1;
    m_uFlags &= ~uint32_t(FLAG_IN_COMBAT | FLAG_IN_POSITION | FLAG_COMBAT_STATES);
    RemoveCompaniesBySource(-1);
}

bool cServerResourceArmyData::IsRetreating() const
{
    const cServerArmyOrder* order = GetCurrentOrder();
    // Either the army's own mark or a current retreat order is enough; a retreat order further
    // back in the queue does not count yet.
    return m_bRetreating || (order && order->GetKind() == cServerArmyOrder::KIND_RETREAT);
}

// Besides a relation better than peace with the owner, the parcel must have a port. The ID is
// checked against the table size before the lookup because GetParcelID can give -1.
bool cServerResourceArmyData::IsOnFriendlyParcel() const
{
    const int32_t id = GetParcelID();
    const cServerResourceParcel* parcel =
        g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id) : nullptr;
    return parcel && parcel->HasPort() &&
           GetPoliticalRelationships().GetRelation(m_iOwnerPlayerId, parcel->GetOwnerPlayerID()) >
               cPoliticalRelationships::RELATION_PEACE;
}

// Asks the map for the parcel under the army's tile; without a map the answer is -1.
int32_t cServerResourceArmyData::GetParcelID() const
{
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!map)
        return -1;
    int32_t x = 0, y = 0;
    GetTilePosition(x, y);
    return map->GetParcelAtTile(x, y);
}

cServerResourceParcel* cServerResourceArmyData::GetParcel() const
{
    return g_pServerParcelTable ? g_pServerParcelTable->GetParcel(GetParcelID()) : nullptr;
}

cRegion* cServerResourceArmyData::GetRegion() const
{
    const cServerResourceParcel* parcel = GetParcel();
    return parcel ? gGame.GetRegion(parcel->m_iRegionId) : nullptr;
}

// Gives -4 at sea and -2 where no parcel or region is found, so callers must not use the result as
// a region index. The ship is tested first, so the tile beneath it does not matter.
int32_t cServerResourceArmyData::GetRegionIDForEvents() const
{
    if (m_uFlags & FLAG_ON_SHIP)
        return -4;
    const cServerResourceParcel* parcel = GetParcel();
    return parcel && GetRegion() ? parcel->m_iRegionId : -2;
}
