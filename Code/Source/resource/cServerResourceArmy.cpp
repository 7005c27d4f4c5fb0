/*
 * Creates, finds, ticks, saves and destroys the realm's armies, which one linked list owns. Adding
 * or removing an army sets a shared changed flag; the passes that may alter the list as they go
 * clear that flag, test it after each army and start again from the head when it is set. Server
 * and client have their own ways to create and remove armies, but both go through the same list
 * functions. RelinkAfterLoad belongs after Load, once the armies exist.
 */
#include "resource/cServerResourceArmy.h"

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/WideFormat.h"
#include "core/cLogFile.h"
#include "client/cClientGame.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"
#include "shell/ShellUtil.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kErrorInvalidOperand = 18;
// The smallest army record a file can hold: the base record (20 bytes), the
// fields (80), the knight and order counts (8), no knight and no order, and
// an empty path queue (12).
constexpr size_t kMinArmyRecordBytes = 20 + 80 + 8 + 12;

// The kingdom map's parcel ID at the army's tile (-1 without a map).
int32_t ParcelUnder(const cServerResourceArmyData& army, const cBaseMap* map)
{
    int32_t x = 0, y = 0;
    army.GetTilePosition(x, y);
    return map ? map->GetParcelAtTile(x, y) : -1;
}

int32_t Relation(int32_t a, int32_t b) { return GetPoliticalRelationships().GetRelation(a, b); }

// The parcel in slot id of the table, null for IDs outside 0..499 or an empty slot.
cServerResourceParcel* ParcelOf(int32_t id)
{
    return g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id)
                                                                              : nullptr;
}

const cServerResourceArmyData& DataOf(const cServerResourceArmy* army) { return army->GetArmyData(); }
}  // namespace

bool ArmiesLogOn() { return (gGame.m_uDebugFlags & 0x400000u) != 0; }

// ---------------------------------------------------------------------------
// the army object

cServerResourceArmy::cServerResourceArmy()
{
    auto data = std::make_unique<cServerResourceArmyData>();
    data->m_pObject = this;
    m_pData = std::move(data);
    m_pAI = std::make_unique<cServerResourceArmyAI>(this);
}

cServerResourceArmy::~cServerResourceArmy()
{
    if (m_pData)
    {
        cServerResourceArmyData& d = GetArmyData();
        // Looked up before RemoveFromParcelBuilding runs, so the check below does not depend on
        // what that call leaves in the army's data.
        cServerResourceParcel* home = d.IsGarrison() ? ParcelOf(d.m_iTargetParcelId) : nullptr;
        RemoveFromParcelBuilding();
        // No parcel keeps a garrison army that is gone (a saved game may name
        // any army as a parcel's garrison army).
        if (home && home->GetGarrisonArmy() == this)
            home->DetachGarrisonArmy();
        for (int32_t id = 0; g_pServerParcelTable && id < cServerParcelTable::kSlots; ++id)
            if (cServerResourceParcel* parcel = g_pServerParcelTable->GetParcel(id);
                parcel && parcel->GetGarrisonArmy() == this)
                parcel->DetachGarrisonArmy();
        ArmiesLog(u"Destroy iArmyID = %d\n", d.GetID());
        if (gGame.m_User.m_pResourceInterface->m_iSelectedArmy == d.GetID())
            gGame.m_User.m_pResourceInterface->ClearSelection();
        if ((d.m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP) && g_pServerShipList)
            if (cServerResourceShip* ship = g_pServerShipList->GetShipCarryingArmy(this))
                ship->GetShipData().ClearArmyAboard();
    }
    m_pAI.reset();
    m_pData.reset();
}

bool cServerResourceArmy::IsOnTile(int32_t x, int32_t y) const
{
    int32_t ax = 0, ay = 0;
    GetTilePosition(ax, ay);
    return ax == x && ay == y;
}

// Takes the army out of its target parcel first, then searches the whole table for parcels whose
// garrison list still holds it. The second pass covers an army whose target ID does not name the
// parcel it is in. The message box about it appears only with army logging on.
void cServerResourceArmy::RemoveFromParcelBuilding()
{
    if (!m_pData)
        return;
    if (cServerResourceParcel* parcel = ParcelOf(GetArmyData().m_iTargetParcelId))
    {
        ArmiesLog(u"cServerResourceArmy::RemoveFromParcelBuilding#1 calls RemoveKingdomArmyFromBuilding\n");
        parcel->RemoveKingdomArmyFromBuilding(this, false);
    }
    if (!g_pServerParcelTable)
        return;
    for (cServerResourceParcel* parcel : g_pServerParcelTable->GetAll())
    {
        if (!parcel->GetGarrisonList().Contains(this))
            continue;
        if (ArmiesLogOn())
        {
            const std::u16string text =
                WFormat(u"ERROR cServerArmyList::DestroyAndRemoveArmy iArmyID=%d is still in iParcelID=%d", GetID(),
                           parcel->GetId());
            ShowOkMessageBox(text.c_str(), false, false);
        }
        ArmiesLog(u"cServerResourceArmy::RemoveFromParcelBuilding#2 calls RemoveKingdomArmyFromBuilding\n");
        parcel->RemoveKingdomArmyFromBuilding(this, false);
    }
}

void cServerResourceArmy::ClientTickAI()
{
    if (cServerResourceArmyAI* ai = GetArmyAI())
        ai->ResumePath();
}

// ---------------------------------------------------------------------------
// creation and removal

cServerArmyList::~cServerArmyList() { Clear(); }

// Makes an army without adding it to the list; that is left to the caller. An ID of -1 draws from
// the counter: at 5, the army gets 5 and the counter becomes 6. An explicit ID leaves the counter
// as it is.
cServerResourceArmy* cServerArmyList::CreateArmy(int32_t id, const float position[3])
{
    auto* army = new cServerResourceArmy;
    cServerResourceArmyData& d = army->GetArmyData();
    d.m_iObjectId = id == -1 ? m_iNextArmyID++ : id;
    const float none[3] = {0, 0, 0};
    d.SetMotion(position, GetServerGame().m_iTick, none);
    d.ResetMoveTarget();
    return army;
}

cServerResourceArmy* cServerArmyList::CreateEmptyArmy() { return new cServerResourceArmy; }

cServerResourceArmy* cServerArmyList::ServerCreateArmy(const float position[3])
{
    cServerResourceArmy* army = CreateArmy(-1, position);
    mAddArmy2List(army);
    ArmiesLog(u"Tick = %d Server creates an army ID = %d\n", GetServerGame().m_iTick, army->GetID());
    return army;
}

cServerResourceArmy* cServerArmyList::ClientCreateArmy(int32_t id, const float position[3])
{
    cServerResourceArmy* army = CreateArmy(id, position);
    mAddArmy2List(army);
    ArmiesLog(u"Client creates an army ID = %d\n", id);
    return army;
}

// From here on the list owns the army, and Clear will delete it. An army must be added only once,
// or Clear would delete it twice. Setting the changed flag makes a running pass start again from
// the head.
void cServerArmyList::mAddArmy2List(cServerResourceArmy* army)
{
    if (!army)
        return;
    ArmiesLog(u"cServerArmyList::mAddArmy2List ID = %d\n", army->GetID());
    m_Armies.PushBack(army);
    ++m_iArmyCount;
    m_bServerArmyListChanged = true;
    ArmiesLog(u"cServerArmyList::mAddArmy2List m_bServerArmyListChanged = true\n");
}

// Only unlinks the army; deleting it is left to the caller. False means it was not on the list.
bool cServerArmyList::mRemoveArmyFromList(cServerResourceArmy* army)
{
    if (m_Armies.IsEmpty() || !m_Armies.Remove(army))
        return false;
    ArmiesLog(u"cServerArmyList::mRemoveArmyFromList ID = %d\n", army->GetID());
    --m_iArmyCount;
    m_bServerArmyListChanged = true;
    ArmiesLog(u"cServerArmyList::mRemoveArmyFromList m_bServerArmyListChanged = true\n");
    return true;
}

namespace
{
void LogRemoval(const cServerResourceArmy* army)
{
    // The tests run from castle to fief and the first match wins, so flags of 0x18 are logged as a
    // castle garrison. The callers log before deleting because the flags are read from the army.
    const uint32_t f = DataOf(army).m_uFlags;
    ArmiesLog(f & 0x10   ? u"\tREMOVE CastleGarrison ID = %d\n"
              : f & 0x08 ? u"\tREMOVE CityGarrison ID = %d\n"
              : f & 0x04 ? u"\tREMOVE FiefGarrison ID = %d\n"
                         : u"\tREMOVE Army ID = %d\n",
              army->GetID());
}
}  // namespace

// An army that is not on the list is left alone and not deleted. For one that is, the routes and
// the combat entry are dropped while its data still exists, and the delete comes last.
void cServerArmyList::DestroyAndRemoveArmy(cServerResourceArmy* army)
{
    if (!army)
        return;
    ArmiesLog(u"Server cServerArmyList::DestroyAndRemoveArmy ID = %d\n", army->GetID());
    if (!mRemoveArmyFromList(army))
        return;
    LogRemoval(army);
    // Its routes leave the move buffer. Clearing the whole list (a game left or
    // loaded) leaves the buffer alone: a loaded buffer holds the new game's routes.
    army->GetArmyData().CancelPathRequests();
    // An army merged away or destroyed while in a combat leaves the combat's
    // list, which would otherwise keep a dangling entry.
    if (const int32_t combat = army->GetArmyData().m_iCombatID; combat != -1 && g_pResourceBattleSystem)
        if (cServerResourceBattleData* c = g_pResourceBattleSystem->GetCombat(combat))
            c->ForgetArmy(&army->GetArmyData());
    delete army;
}

// Unlike the server's removal, this clears the garrison pointer of the parcel that holds the army,
// releases the knights itself and does not ask the battle system to forget the army. The parcel is
// matched by army ID, and the search stops at the first match.
void cServerArmyList::ClientDestroyAndRemoveArmy(cServerResourceArmy* army)
{
    if (!army)
        return;
    ArmiesLog(u"Client cServerArmyList::DestroyAndRemoveArmy ID = %d\n", army->GetID());
    if (army->IsGarrison() && g_pServerParcelTable)
        for (cServerResourceParcel* parcel : g_pServerParcelTable->GetParcelList())
            if (const cServerResourceArmy* g = parcel->GetGarrisonArmy(); g && g->GetID() == army->GetID())
            {
                parcel->SetGarrisonArmy(nullptr);
                break;
            }
    if (!mRemoveArmyFromList(army))
        return;
    LogRemoval(army);
    army->GetArmyData().ReleaseAllKnights();
    army->GetArmyData().CancelPathRequests();
    delete army;
}

void cServerArmyList::ServerRemoveArmyObject(int32_t id)
{
    ArmiesLog(u"Server remove client army object ID = %d\n", id);
    if (g_pClientGame)
        g_pClientGame->RemoveResourceArmy(id);
    if (cServerResourceArmy* army = GetArmy(id))
    {
        ArmiesLog(u"Server removes server army object ID = %d\n", id);
        DestroyAndRemoveArmy(army);
    }
}

void cServerArmyList::ClientRemoveArmyObject(int32_t id)
{
    // Looked up first because the owner decides whether the local player's selection has to
    // change.
    cServerResourceArmy* army = GetArmy(id);
    if (army && army->GetOwnerPlayerID() == gGame.m_User.m_iPlayerID)
        gGame.m_User.RemoveSelectedArmy(gGame.m_User.m_iPlayerID, id);
    ArmiesLog(u"Client remove client army object ID = %d\n", id);
    if (g_pClientGame)
        g_pClientGame->RemoveResourceArmy(id);
    if (army)
    {
        ArmiesLog(u"Client removes server army object ID = %d\n", id);
        ClientDestroyAndRemoveArmy(army);
    }
}

void cServerArmyList::ClientRemoveKnight(cKnight* knight)
{
    for (auto* node = m_Armies.Head(); node; node = node->next)
        if (node->item->GetArmyData().ClientRemoveKnight(knight))
            return;
}

// Sends home the knights of the player's available field armies. An army flagged for removal
// afterwards is taken out of its parcel building and reported to the message system.
void cServerArmyList::DisbandPlayerArmies(int32_t player)
{
    m_bServerArmyListChanged = false;
    for (auto* node = m_Armies.Head(); node;)
    {
        cServerResourceArmy* army = node->item;
        node = node->next;
        cServerResourceArmyData& d = army->GetArmyData();
        if (d.m_iOwnerPlayerId == player && d.IsAvailableFieldArmy())
        {
            d.SendAllKnightsHome();
            if (d.m_uFlags & cServerResourceArmyData::FLAG_TO_BE_REMOVED)
            {
                d.m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_TO_BE_REMOVED);
                army->RemoveFromParcelBuilding();
                ArmiesLog(u"cServerArmyList::DisbandPlayerArmies GameServerMessageResourceRemoveArmy iArmyID = %d \n",
                          army->GetID());
                if (cMessageSystem* messages = gGame.GetMessageSystem())
                    messages->GameServerMessageResourceRemoveArmy(player, army->GetID());
            }
        }
        // The change may have removed the saved next node too. With A, B and C in the list, if
        // handling A removed B, node would point at freed memory, so the walk starts again at the
        // head.
        if (m_bServerArmyListChanged)
        {
            m_bServerArmyListChanged = false;
            ArmiesLog(u"cServerArmyList::DisbandPlayerArmies resetIteration\n");
            node = m_Armies.Head();
        }
    }
}

// ---------------------------------------------------------------------------
// queries

cServerResourceArmy* cServerArmyList::GetArmy(int32_t id) const
{
    if (m_iArmyCount == 0)
        return nullptr;
    for (auto* node = m_Armies.Head(); node; node = node->next)
        if (node->item->GetID() == id)
            return node->item;
    return nullptr;
}

// A field army wins over a garrison on the same tile, wherever each stands in the list. The first
// garrison found is returned only when no field army is there.
cServerResourceArmy* cServerArmyList::GetArmyOnTile(int32_t x, int32_t y) const
{
    cServerResourceArmy* garrison = nullptr;
    for (auto* node = m_Armies.Head(); node; node = node->next)
        if (node->item->IsOnTile(x, y))
        {
            if (!node->item->IsGarrison())
                return node->item;
            if (!garrison)
                garrison = node->item;
        }
    return garrison;
}

// Prefers the player's own army. If armies of players 2 and 1 stand there in that order, player 1
// gets the second and player 3 gets the first. Garrisons are passed over.
cServerResourceArmy* cServerArmyList::PickFieldArmyAt(int32_t x, int32_t y, int32_t player) const
{
    cServerResourceArmy* first = nullptr;
    for (auto* node = m_Armies.Head(); node; node = node->next)
    {
        cServerResourceArmy* a = node->item;
        if (a->IsGarrison() || !a->IsOnTile(x, y))
            continue;
        if (a->GetOwnerPlayerID() == player)
            return a;
        if (!first)
            first = a;
    }
    return first;
}

bool cServerArmyList::IsArmyOnTile(int32_t x, int32_t y, const cServerResourceArmy* excluded) const
{
    for (auto* node = m_Armies.Head(); node; node = node->next)
        if (node->item != excluded && node->item->IsOnTile(x, y))
            return true;
    return false;
}

// An army that is about to leave does not block its tile. Garrisons, wooed armies, armies in
// combat or flagged as post-combat, and those without an order do block it.
bool cServerArmyList::IsTileTakenByOtherArmy(int32_t x, int32_t y, const cServerResourceArmy* excluded) const
{
    for (auto* node = m_Armies.Head(); node; node = node->next)
    {
        cServerResourceArmy* a = node->item;
        if (a == excluded || !a->IsOnTile(x, y))
            continue;
        cServerResourceArmyData& d = a->GetArmyData();
        if (d.IsGarrison() || (d.m_uFlags & (cServerResourceArmyData::FLAG_WOOED | cServerResourceArmyData::FLAG_POST_COMBAT)) ||
            d.IsInCombat() || !d.GetCurrentOrder())
            return true;
        if (d.HasCurrentPath())
            continue;
        // This query can set another army moving: one that has an order but no current path is
        // asked to start its queued path, and it blocks the tile only if that fails.
        if (!d.StartQueuedPath())
            return true;
    }
    return false;
}

// Only an army with exactly one knight matches, so a vassal who marches with other knights is not
// found here.
cServerResourceArmy* cServerArmyList::GetArmyOfVassal(int32_t vassalID) const
{
    for (auto* node = m_Armies.Head(); node; node = node->next)
        if (const cServerResourceArmyData& d = node->item->GetArmyData();
            d.GetKnightCount() == 1 && d.GetKnight(0)->GetData().GetVassalID() == vassalID)
            return node->item;
    return nullptr;
}

// Peace counts as hostile too, as does a relation with a lower value. A negative ID on either side
// gives false.
bool cServerArmyList::AreHostile(int32_t a, int32_t b)
{
    return a >= 0 && b >= 0 && Relation(a, b) <= cPoliticalRelationships::RELATION_PEACE;
}

// Compares the strongest single field army of each side, not the sums: own armies of 30 and 50
// against 20 and 25 give 50 / 25 = 2, which has to reach the overwhelm threshold. Armies of owners
// not allied with the player count as opponents, including owners with a negative ID.
bool cServerArmyList::IsPlayerDominantOnParcel(int32_t player, int32_t parcelID, bool requireEnemy) const
{
    const cBaseMap* map = gGame.GetKingdomMap();
    float own = 0.0f, hostile = 0.0f;
    bool hasOwn = false, hasHostile = false;
    for (auto* node = m_Armies.Head(); node; node = node->next)
    {
        const cServerResourceArmyData& d = node->item->GetArmyData();
        if (d.IsGarrison() || ParcelUnder(d, map) != parcelID)
            continue;
        const float strength = d.GetStrength();
        if (d.m_iOwnerPlayerId == player)
            own = hasOwn ? std::max(own, strength) : strength, hasOwn = true;
        else if (player < 0 || d.m_iOwnerPlayerId < 0 ||
                 Relation(player, d.m_iOwnerPlayerId) != cPoliticalRelationships::RELATION_ALLIANCE)
            hostile = hasHostile ? std::max(hostile, strength) : strength, hasHostile = true;
    }
    // With no opponent present the result depends on requireEnemy alone, even if the player has no
    // army here.
    if (!hasHostile)
        return !requireEnemy;
    return hasOwn && hostile > 0.0f ? own / hostile >= g_KnightTuning.m_fOverwhelmThreshold : hasOwn && own > 0.0f;
}

// Weighs each hostile field army on its own: 45 against two armies of 20 is tested as 2.25 twice,
// not as 45 against 40. One army that is not outmatched is enough for false. An opponent of
// strength 0 passes but still satisfies requireEnemy.
bool cServerArmyList::IsStrongEnoughToEnterParcel(const cServerResourceArmyData& army, int32_t parcelID,
                                                  bool requireEnemy) const
{
    const cBaseMap* map = gGame.GetKingdomMap();
    const float own = army.GetStrength();
    bool met = false;
    for (auto* node = m_Armies.Head(); node; node = node->next)
    {
        const cServerResourceArmyData& d = node->item->GetArmyData();
        if (d.IsGarrison() || !AreHostile(army.m_iOwnerPlayerId, d.m_iOwnerPlayerId) || ParcelUnder(d, map) != parcelID)
            continue;
        met = true;
        const float other = d.GetStrength();
        if (other > 0.0f && own / other < g_KnightTuning.m_fOverwhelmThreshold)
            return false;
    }
    return !(requireEnemy && !met);
}

// Garrisons count here, unlike in the strength tests above. Without a map no position can be
// checked, and the answer is then true.
bool cServerArmyList::IsEnemyArmyOnParcel(int32_t parcelID, int32_t player) const
{
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!map)
        return true;
    for (auto* node = m_Armies.Head(); node; node = node->next)
        if (const cServerResourceArmyData& d = node->item->GetArmyData();
            AreHostile(player, d.m_iOwnerPlayerId) && ParcelUnder(d, map) == parcelID)
            return true;
    return false;
}

// Returns the ID of the closest hostile field army on the parcel, or -1. Besieging armies are
// passed over, and a player of -1 admits all hostile owners.
int32_t cServerArmyList::FindNearestEnemyOnParcel(const cServerResourceArmy* army, int32_t parcelID,
                                                  int32_t player) const
{
    if (!army)
        return -1;
    const cBaseMap* map = gGame.GetKingdomMap();
    const cServerResourceArmyData& own = army->GetArmyData();
    const float strength = own.GetStrength();
    int32_t ox = 0, oy = 0;
    own.GetTilePosition(ox, oy);
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (auto* node = m_Armies.Head(); node; node = node->next)
    {
        const cServerResourceArmyData& d = node->item->GetArmyData();
        if (node->item == army || d.IsGarrison() || (d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) ||
            d.m_iOwnerPlayerId == own.m_iOwnerPlayerId || !AreHostile(own.m_iOwnerPlayerId, d.m_iOwnerPlayerId) ||
            (player != -1 && d.m_iOwnerPlayerId != player) || ParcelUnder(d, map) != parcelID)
            continue;
        // Opponents whose strength divided by ours reaches the threshold are left out. An army of
        // strength 0 skips this test, which avoids a division by zero and lets them all through.
        if (strength > 0.0f && !(d.GetStrength() / strength < g_KnightTuning.m_fOverwhelmThreshold))
            continue;
        int32_t x = 0, y = 0;
        d.GetTilePosition(x, y);
        // Squared distances are enough to find the smallest: 3 tiles by 4 gives 25. The 64-bit
        // type leaves room for the products, and on a tie the army earlier in the list stays.
        const int64_t dx = x - ox, dy = y - oy, distance = dx * dx + dy * dy;
        if (best == -1 || distance < bestDistance)
            best = d.GetID(), bestDistance = distance;
    }
    return best;
}

// The army already on the tile takes in the given one, not the other way round. The first army of
// the same owner that CanMergeWith accepts is used.
bool cServerArmyList::MergeWithArmyOnTile(cServerResourceArmy* army, int32_t x, int32_t y, int32_t flag)
{
    if (!army)
        return false;
    cServerResourceArmyData& d = army->GetArmyData();
    for (auto* node = m_Armies.Head(); node; node = node->next)
    {
        cServerResourceArmy* other = node->item;
        int32_t troops = 0, others = 0;
        if (other == army || other->GetOwnerPlayerID() != army->GetOwnerPlayerID() || !other->IsOnTile(x, y) ||
            !d.CanMergeWith(other->GetArmyData(), troops, others, 0))
            continue;
        other->GetArmyData().MergeArmy(d, flag);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// per-tick passes

void cServerArmyList::Tick()
{
    if (m_Armies.IsEmpty())
        return;
    // Cleared for all armies before the walk, because a restart passes the same armies again and
    // this flag keeps them from running their AI twice in one tick.
    for (auto* node = m_Armies.Head(); node; node = node->next)
        node->item->GetArmyData().m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_TICKED);
    m_bServerArmyListChanged = false;
    for (auto* node = m_Armies.Head(); node;)
    {
        cServerResourceArmy* army = node->item;
        node = node->next;
        cServerResourceArmyData& d = army->GetArmyData();
        if (!(d.m_uFlags & cServerResourceArmyData::FLAG_TICKED))
        {
            // Set before TickAI, since the army may no longer exist when that call returns.
            d.m_uFlags |= cServerResourceArmyData::FLAG_TICKED;
            army->TickAI();
        }
        // If B's tick destroys C in a list of A, B and C, the walk restarts at A, finds A and B
        // already ticked and ends.
        if (m_bServerArmyListChanged)
        {
            m_bServerArmyListChanged = false;
            ArmiesLog(u"cServerArmyList::Tick resetIteration\n");
            node = m_Armies.Head();
        }
    }
}

void cServerArmyList::ClientTick()
{
    // There is no restart here, and the next node is read after the call, so ClientTickAI must not
    // remove its army from the list.
    for (auto* node = m_Armies.Head(); node; node = node->next)
        node->item->ClientTickAI();
}

// Sets bits in the parcel under each army, garrisons included, over the whole map; the parameter
// is not used. Bits are only added here, so those of an earlier pass stay until something else
// clears them.
void cServerArmyList::MarkOccupiedParcels(int32_t /*parcelID*/)
{
    const cBaseMap* map = gGame.GetKingdomMap();
    if (m_Armies.IsEmpty() || !map)
        return;
    for (auto* node = m_Armies.Head(); node; node = node->next)
    {
        const cServerResourceArmyData& d = node->item->GetArmyData();
        cServerResourceParcel* parcel = ParcelOf(ParcelUnder(d, map));
        if (!parcel)
            continue;
        uint32_t& flags = parcel->GetParcelData().m_uFlags;
        const int32_t house = d.m_iOwnerPlayerId;
        const int32_t lord = parcel->GetOwnerPlayerID();
        const int32_t occupier = parcel->m_pRegion ? parcel->m_pRegion->m_iOccupier : -1;
        if (parcel->IsEstate() && occupier != -1 && house == occupier)
            flags |= 0x40;
        else if (house == lord)
            flags |= 0x20;
        else if (house >= 0 && lord >= 0)
        {
            // The relation is read after this call because the call may change it. Between two
            // valid houses, only an alliance leaves the parcel unmarked.
            GetPoliticalRelationships().DeclareWarIfAtPeace(house, lord);
            if (Relation(house, lord) != cPoliticalRelationships::RELATION_ALLIANCE)
                flags |= cServerResourceParcelData::FLAG_OCCUPIED;
        }
        else
            flags |= cServerResourceParcelData::FLAG_OCCUPIED;
    }
}

// Troop companies have a limit of their own inside the limit for all companies. With tuning values
// of 10 and 4, 11 troop companies are too many, 10 plus 4 others fit, and 8 plus 7 do not, since
// 15 exceeds 14.
bool cServerArmyList::IsTooBig(const cServerResourceArmyData& army)
{
    const int32_t troops = army.GetTroopCompanyCount();
    const int32_t all = army.GetCompanyCount();
    const cArmyTuning& t = g_ArmyTuning;
    return troops > t.m_iMaxCompaniesPerArmy || all > t.m_iMaxCompaniesPerArmy + t.m_iMaxSiegeCompaniesPerArmy ||
           army.GetSiegeEngineCount() > kMaxSiegeEngines;
}

void cServerArmyList::CheckArmySize()
{
    m_bServerArmyListChanged = false;
    for (auto* node = m_Armies.Head(); node;)
    {
        cServerResourceArmy* army = node->item;
        node = node->next;
        cServerResourceArmyData& d = army->GetArmyData();
        // Splits off one knight per visit. When that changes the list, the restart brings the walk
        // back to the same army, so one that is far too big is cut down step by step.
        if (d.IsAvailableFieldArmy() && IsTooBig(d))
            d.SplitOffLastKnight();
        if (m_bServerArmyListChanged)
        {
            m_bServerArmyListChanged = false;
            ArmiesLog(u"cServerArmyList::CheckArmySize resetIteration\n");
            node = m_Armies.Head();
        }
    }
}

// ---------------------------------------------------------------------------
// saving

bool cServerArmyList::Save(cByteWriter& out) const
{
    // The count has to equal the number of records that follow, because Load reads exactly that
    // many.
    out.WriteS32(m_iNextArmyID);
    out.WriteS32(m_iArmyCount);
    for (auto* node = m_Armies.Head(); node; node = node->next)
        node->item->GetArmyData().Save(out);
    return true;
}

bool cServerArmyList::Load(cByteReader& in, int32_t version)
{
    // The old armies go before anything is read, so a failed load leaves only the armies read up
    // to the failure.
    Clear();
    int32_t next = 0, count = 0;
    in.ReadS32(next);
    // Checks the count against the bytes left before any army is made: with 1200 bytes left and at
    // least 120 for each record, a count of 11 is refused.
    if (!in.ReadS32(count) || count < 0 || count > kMaxLoadedArmies || size_t(count) > in.Remaining() / kMinArmyRecordBytes)
        return false;
    m_iNextArmyID = next;
    for (int32_t i = 0; i < count; ++i)
    {
        cServerResourceArmy* army = CreateEmptyArmy();
        if (!army->GetArmyData().Load(in, version))
        {
            delete army;
            return false;
        }
        mAddArmy2List(army);
    }
    return !in.Failed();
}

void cServerArmyList::RelinkAfterLoad()
{
    for (auto* node = m_Armies.Head(); node; node = node->next)
        node->item->GetArmyData().ResolveAfterLoad();
}

void cServerArmyList::Clear()
{
    m_iNextArmyID = 0;
    // All armies release their knight links before the first one is deleted, so none is destroyed
    // while another still has links to release.
    for (auto* node = m_Armies.Head(); node; node = node->next)
        node->item->GetArmyData().ReleaseKnightLinks();
    while (!m_Armies.IsEmpty())
    {
        cServerResourceArmy* army = m_Armies.Head()->item;
        m_Armies.RemoveNode(m_Armies.Head());
        delete army;
    }
    m_iArmyCount = 0;
    m_bServerArmyListChanged = true;
}

// ---------------------------------------------------------------------------
// script functions

namespace
{
// Null stands for a bad operand, an absent list and an unknown ID alike; the callers turn it into
// 0.
cServerResourceArmy* PopArmy(GSInterpreter* p)
{
    int32_t id = 0;
    return p->PopInteger(id) && g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr;
}

// army -> -1 when it is in combat, else 0
int32_t SF_is_army_in_combat(GSInterpreter* p)
{
    const cServerResourceArmy* army = PopArmy(p);
    p->PushInteger(army && army->GetArmyData().IsInCombat() ? -1 : 0);
    return 0;
}

// army -> its men; 0 for no army
int32_t SF_GetArmyTroops(GSInterpreter* p)
{
    const cServerResourceArmy* army = PopArmy(p);
    p->PushInteger(army ? army->GetArmyData().GetTotalMen() : 0);
    return 0;
}

// player procedure: the procedure runs with each field army's ID of the player.
int32_t SF_EnumPlayerArmies(GSInterpreter* p)
{
    // The procedure is on top of the stack and the player below it. If the top is no procedure,
    // the error is raised and the player is not popped.
    const GSObject procedure = p->PopObject();
    if (!procedure.IsProcedure())
    {
        p->RaiseErrorCode(kErrorInvalidOperand);
        return 0;
    }
    int32_t player = 0;
    if (!p->PopInteger(player) || !g_pServerArmyList)
        return 0;
    for (auto* node = g_pServerArmyList->GetArmies().Head(); node;)
    {
        const cServerResourceArmy* army = node->item;
        // Read before the script runs, so the walk can go on when the procedure removes the army
        // it was given.
        node = node->next;
        if (army->GetOwnerPlayerID() != player || army->IsGarrison())
            continue;
        p->PushInteger(army->GetID());
        p->Execute(procedure);
    }
    return 0;
}
}  // namespace

const GSOperatorEntry g_ArmyListFunctions[] = {
    {"is_army_in_combat", SF_is_army_in_combat},
    {"GetArmyTroops", SF_GetArmyTroops},
    {"EnumPlayerArmies", SF_EnumPlayerArmies},
    {nullptr, nullptr},
};
