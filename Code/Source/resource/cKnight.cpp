/*
 * Handles a knight's service: putting him into a new army, filling his companies with men and
 * wearing him down while he is idle. DoCallToArms and CreateArmyAt share the same steps: place an
 * army, link knight and army in both directions, then announce it and let it march. The
 * reinforcement methods differ in the companies they accept and the type of their points, and
 * share the template Reinforce, which reports leftover points and whether men are still missing.
 * Garrison recruitment and ReinforceWithRevenue base their next step on those two answers.
 */
#include <algorithm>
#include <cmath>

#include "ai/cAIPlayer.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientGame.h"
#include "core/GSObject.h"
#include "core/cLogFile.h"
#include "houses/cPlayer.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
constexpr double kMoraleDriftSeconds = 60.0;
constexpr float kMoraleDriftStep = 5.0f;

// The world position of the tile's centre on the kingdom map (its column and
// row without a map).
void TileWorldPosition(int32_t x, int32_t y, float out[3])
{
    if (const cBaseMap* map = gGame.GetKingdomMap())
        return map->GetTileWorldPosition(x, y, out);
    out[0] = float(x), out[1] = float(y), out[2] = 0.0f;
}

// Missing men of the companies the filter accepts.
template <class Accept> bool MissesMen(const cKnightData& d, Accept accept)
{
    for (int32_t i = 0; i < d.GetCompanyCount(); ++i)
        if (const cKnightCompany* c = d.GetCompany(i); accept(*c) && c->m_iCurrentMen < c->m_iFullMen)
            return true;
    return false;
}

// Buys men for the points into the companies the filter accepts; with whole
// points the price of n men is truncated to a whole number. The points left
// (0 once they run out).
template <class Points, class Accept>
Points Reinforce(cKnight& knight, Points points, bool& full, Accept accept)
{
    // True also covers the cases where nothing is bought: morale too low, no points, or nobody
    // missing. Callers therefore read false as "men are still wanted".
    full = true;
    cKnightData& d = knight.GetData();
    if (d.m_fMorale < g_KnightTuning.m_fMoraleToGoHome)
        return points;
    if (points <= 0)
        return 0;
    if (!MissesMen(d, accept))
        return points;
    full = false;
    // Earlier companies are served first, and later ones get what is left.
    for (int32_t i = 0; i < d.GetCompanyCount(); ++i)
    {
        cKnightCompany* c = d.GetCompany(i);
        if (!accept(*c))
            continue;
        const float cost = knight.GetCompanyUnitCost(i);
        const int32_t missing = std::max(0, c->m_iFullMen - c->m_iCurrentMen);
        // The cost test prevents a division by zero. A company without a price still counts in
        // MissesMen, so full stays false while it lacks men.
        if (cost <= 0.0f || missing == 0)
            continue;
        // Only whole men are bought, and no more than are missing. With 9 whole points, a cost of
        // 2.5 and 5 missing, n is 3; the price 7.5 is cut to 7, which leaves 2 points.
        const int32_t n = std::min(int32_t(std::floor(float(points) / cost)), missing);
        if (n <= 0)
            continue;
        c->m_iCurrentMen += n;
        points -= std::is_integral_v<Points> ? Points(int32_t(cost * float(n))) : Points(cost * float(n));
        // Here full stays false even if the last purchase filled the last gap; with 0 points left
        // there is nothing more to spend anyway.
        if (points <= 0)
            return 0;
    }
    full = !MissesMen(d, accept);
    return points;
}
}  // namespace

cKnight::cKnight(int32_t vassalID) : cServerResourceObject(std::make_unique<cKnightData>(this))
{
    m_pAI = std::make_unique<cServerResourceKnightAI>(this);
    // The reset precedes the vassal ID, so it cannot wipe it.
    GetData().Reset();
    GetData().SetVassalID(vassalID);
}

cKnight::~cKnight()
{
    // The house is found through the knight's data, so its AI has to forget him while that data is
    // intact.
    if (const cPlayer* house = GetData().GetOwnerPlayer(); house && house->GetAIController())
        house->GetAIController()->ForgetKnight(this);
    ArmiesLog(u"\t~cKnight iKnightID = %d\n", GetID());
    m_pAI.reset();
    if (gbNetworkClient && g_pServerArmyList)
        g_pServerArmyList->ClientRemoveKnight(this);
    // An army that still holds the knight lets him go.
    if (cServerResourceArmyData* army = GetData().GetArmy())
        army->RemoveKnight(this, false);
}

// Also true for a knight without an army. With one, it is true only while the army besieges the
// knight's own parcel.
bool cKnight::IsArmyInOwnParcel() const
{
    const cKnightData& d = GetData();
    const cServerResourceArmyData* army = d.GetArmy();
    if (!army)
        return true;
    return (army->m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) && d.GetParcel() &&
           army->m_iTargetParcelId == d.GetParcel()->GetId();
}

// The tests run from strongest to weakest. Combat or a ship gives -1 before any place counts;
// besieging his own parcel gives 0, as having no army does; a parcel of his own house gives 1,
// whatever the supply state.
int32_t cKnight::GetArmyRecruitmentPlace() const
{
    const cKnightData& d = GetData();
    const cServerResourceArmyData* army = d.GetArmy();
    if (!army)
        return 0;
    if (army->m_uFlags & (cServerResourceArmyData::FLAG_IN_COMBAT | cServerResourceArmyData::FLAG_ON_SHIP))
        return -1;
    if ((army->m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) && d.GetParcel() &&
        army->m_iTargetParcelId == d.GetParcel()->GetId())
        return 0;
    const cServerResourceParcel* parcel = army->GetParcel();
    if (parcel && d.GetPlayerID() != -1 && parcel->GetOwnerPlayerID() == d.GetPlayerID())
        return 1;
    // In another's parcel the result is 2 unless the supply state is 2. What remains is -1 for
    // that state and 0 for an army outside any parcel.
    if (parcel && army->m_iSupplyState != 2)
        return 2;
    return army->m_iSupplyState == 2 ? -1 : 0;
}

void cKnight::UpdateIdle()
{
    cKnightData& d = GetData();
    if (d.IsGarrisonKnight() || d.GetParcel())
        return;
    // Tested before the counter rises, so it applies only while the count is still 0 or 1.
    if (d.m_iIdleTicks < 2)
        d.RemoveForeignAbilityCompanies();
    // Counting up first keeps the remainder tests below from matching at a count of 0: with a
    // drift of 100 ticks men leave at 100, 200 and so on.
    ++d.m_iIdleTicks;
    const int32_t drift = g_KnightTuning.m_iDriftTicks;
    if (drift > 0 && d.m_iIdleTicks % drift == 0)
        d.RemoveTroopMen(g_KnightTuning.m_iDriftMen);
    // Converted on each call, so a changed tick length takes effect at once. The test for more
    // than 0 guards the remainder.
    const int32_t minute = SecondsToTicks(kMoraleDriftSeconds, gGame.m_Clock.m_dSecondsPerTick);
    if (d.m_iMoraleLevel != 0 && minute > 0 && d.m_iIdleTicks % minute == 0)
        d.LowerMoraleToMaximum(kMoraleDriftStep);
}

// Gives null when there is no army list, and both callers then stop. Without a map the tile is
// written into the army directly.
cServerResourceArmy* cKnight::PlaceNewArmy(int32_t x, int32_t y)
{
    float position[3];
    TileWorldPosition(x, y, position);
    cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->ServerCreateArmy(position) : nullptr;
    if (army && !gGame.GetKingdomMap())
        army->GetArmyData().m_iTileX = x, army->GetArmyData().m_iTileY = y;
    return army;
}

namespace
{
// The clients hear of the army; it marches on when the destination is elsewhere.
void AnnounceAndMarch(cServerResourceArmy* army, int32_t x, int32_t y, int32_t destX, int32_t destY)
{
    const cServerResourceArmyData& d = army->GetArmyData();
    // The creation is announced before the move is requested, so the army is known before it is
    // ordered to march.
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageCreateArmy(d.GetID(), d.m_iOwnerPlayerId, d.GetPosition());
    if ((destX != x || destY != y) && g_pClientGame)
        g_pClientGame->RequestArmyMove(d.GetID(), destX, destY);
}

void GiveOneManWhenEmpty(cKnightData& d)
{
    // One man in the first company keeps the new army from starting with no strength at all.
    if (d.GetCurrentStrength() == 0 && d.GetCompany(0))
        d.GetCompany(0)->m_iCurrentMen = 1;
}
}  // namespace

cServerResourceArmy* cKnight::DoCallToArms(int32_t x, int32_t y, int32_t destX, int32_t destY)
{
    cServerResourceArmy* army = PlaceNewArmy(x, y);
    if (!army)
        return nullptr;
    cKnightData& d = GetData();
    // The flags change only once the army exists, so a failed call to arms leaves the knight as he
    // was.
    d.SetFlags(cKnightData::FLAG_CALLED_TO_ARMS | cKnightData::FLAG_IN_USE);
    army->GetArmyData().AddKnight(this);
    d.SetArmy(&army->GetArmyData());
    GiveOneManWhenEmpty(d);
    ArmiesLog(u"cKnight::DoCallToArms - Server sends message to create an army \n");
    AnnounceAndMarch(army, x, y, destX, destY);
    return army;
}

cServerResourceArmy* cKnight::CreateArmyAt(int32_t x, int32_t y, int32_t destX, int32_t destY, bool releaseFirst)
{
    cKnightData& d = GetData();
    cServerResourceArmyData* before = d.GetArmy();
    if (releaseFirst)
    {
        // He leaves the old army first; his house and his army mark stay his.
        const int32_t player = d.GetPlayerID();
        // Player and flags are read before ReleaseFromArmy and written back after it. Only the two
        // army flags survive, and any others are dropped.
        const uint32_t flags = d.GetFlags() & (cKnightData::FLAG_CALLED_TO_ARMS | cKnightData::FLAG_IN_USE);
        if (before)
            before->RemoveKnight(this, false);
        d.ReleaseFromArmy();
        // Stored in eight bits, so the player ID has to fit that range.
        d.m_iPlayer = int8_t(player);
        d.SetFlags(flags);
    }
    cServerResourceArmy* army = PlaceNewArmy(x, y);
    if (!army)
        return nullptr;
    army->GetArmyData().AddKnight(this);
    d.SetArmy(&army->GetArmyData());
    GiveOneManWhenEmpty(d);
    // The neighbours are looked up after the knight has joined and before the army is announced.
    army->GetArmyData().FindNearestParcels();
    army->GetArmyData().FindNearestArmies();
    AnnounceAndMarch(army, x, y, destX, destY);
    return army;
}

float cKnight::GetCompanyUnitCost(int32_t i) const
{
    const cUnitType* type = GetCompanyUnitType(i);
    // A company without a unit type costs 0. Reinforce skips it, while the price checks in
    // garrison recruitment let it pass.
    return type ? type->m_fUnitCost : 0.0f;
}

const cUnitType* cKnight::GetCompanyUnitType(int32_t i) const
{
    const cKnightCompany* c = GetData().GetCompany(i);
    return c ? c->m_pUnitType : nullptr;
}

int32_t cKnight::ReinforceTroopCompanies(int32_t points, bool& full)
{
    return Reinforce(*this, points, full, [](const cKnightCompany& c) { return c.IsTroop(); });
}

float cKnight::ReinforceSiegeCompanies(float points, bool& full)
{
    return Reinforce(*this, points, full, [](const cKnightCompany& c) { return c.IsSiege(); });
}

// Each leftover is taken in, set to 0 and written again only if men are still missing, so points
// beyond a full knight are not saved up. With 50 troop points, 20 left over and 5 men missing at
// 30 each, 70 points buy 2 men and 10 are kept.
void cKnight::ReinforceWithRevenue(int32_t troops, float siege, int32_t& troopLeftover, float& siegeLeftover)
{
    const int32_t troopPoints = troops + troopLeftover;
    troopLeftover = 0;
    if (troopPoints > 0)
    {
        bool full = true;
        const int32_t left = ReinforceTroopCompanies(troopPoints, full);
        if (!full && left >= 0)
            troopLeftover = left;
    }
    // Only whole siege points are carried over.
    const float siegePoints = siege + float(GSTruncateToInt(siegeLeftover));
    siegeLeftover = 0.0f;
    if (siegePoints > 0.0f)
    {
        bool full = true;
        const float left = ReinforceSiegeCompanies(siegePoints, full);
        // Stored with its fraction, which is cut at the next call: 3.75 kept now counts as 3 then.
        if (!full && left >= 0.0f)
            siegeLeftover = left;
    }
}
