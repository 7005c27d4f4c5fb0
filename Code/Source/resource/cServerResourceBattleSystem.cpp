/*
 * Holds the running combats and the loaded combat maps in two owning lists and hands out raw
 * pointers to their entries. A server combat passes through CreateCombat, the parcel's combat
 * flag, AddCombat and then a message; DestroyAndRemoveCombat takes it off the list, drops its
 * client battle, deletes it and clears the flag. m_bCombatListChanged ties AddCombat and
 * RemoveCombat to Tick, which walks the list while combat AI may be changing it. Load refills the
 * list and relinks the records once all are listed. On teardown the combats must go before the
 * maps.
 */
#include "resource/cServerResourceBattleSystem.h"

#include <algorithm>

#include "ai/cServerResourceCombatAI.h"
#include "battle/cServerBattle.h"
#include "client/cClientBattle.h"
#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "maps/cBaseMap.h"
#include "maps/cMapObjectDatabase.h"
#include "net/cMessageSystem.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceParcel.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

namespace
{
// The process-wide numbers of the loaded combat maps.
int32_t g_iCombatMapNumber = 0;

int32_t RegistryTick() { return GetServerGame().m_iTick; }

cServerResourceParcel* CombatParcelOf(int32_t parcelID)
{
    // The range is tested before the table is asked, so the -1 of a combat without a parcel gives
    // null and callers simply skip the flag.
    return g_pServerParcelTable && parcelID >= 0 && parcelID < cServerParcelTable::kSlots
               ? g_pServerParcelTable->GetParcel(parcelID)
               : nullptr;
}
}  // namespace

cServerResourceBattleSystem::cServerResourceBattleSystem() = default;

cServerResourceBattleSystem::~cServerResourceBattleSystem() { Clear(); }

// ---------------------------------------------------------------------------
// combats

std::unique_ptr<cServerResourceBattleObject> cServerResourceBattleSystem::CreateEmptyCombat()
{
    return std::make_unique<cServerResourceBattleObject>();
}

std::unique_ptr<cServerResourceBattleObject> cServerResourceBattleSystem::CreateCombat(int32_t kind, int32_t combatID,
                                                                                       const float position[3],
                                                                                       int32_t parcelID)
{
    auto combat = CreateEmptyCombat();
    cServerResourceBattleData& data = combat->GetBattleData();
    // With the counter at 5 and combatID -1 the record gets 5 and the counter moves to 6. An
    // explicit ID leaves the counter as it is.
    data.m_iObjectId = combatID == -1 ? m_iNextCombatID++ : combatID;
    data.SetPosition(position);
    data.SetParcelID(parcelID);
    data.m_iKind = kind;
    return combat;
}

cServerResourceBattleObject* cServerResourceBattleSystem::CreateAndAddCombat(int32_t kind, const float position[3],
                                                                             int32_t parcelID)
{
    auto owned = CreateCombat(kind, -1, position, parcelID);
    // The raw pointer is taken before the unique_ptr is moved into the list. The object itself
    // does not move, so the pointer stays good for the log, the message and the return value.
    cServerResourceBattleObject* combat = owned.get();
    const int32_t id = combat->GetBattleData().GetID();
    if (cServerResourceParcel* parcel = CombatParcelOf(parcelID))
    {
        parcel->GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_COMBAT;
        ArmiesLog(u"\tcServerResourceBattleSystem::CreateAndAddCombat iCombatID = %d set iParcelID = %d IN_COMBAT\n",
                  id, parcelID);
    }
    AddCombat(std::move(owned));
    ArmiesLog(u"Tick = %d cServerResourceBattleSystem::CreateAndAddCombat iCombatID = %d (iParcelID=%d)\n", RegistryTick(), id,
              parcelID);
    // The message goes out last, when the combat is already listed and its parcel marked, so a
    // lookup by this ID succeeds from here on.
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageCastleUnderAttack(kind, id, position, parcelID);
    return combat;
}

cServerResourceBattleObject* cServerResourceBattleSystem::CreateAndAddCombat(int32_t kind, int32_t combatID,
                                                                             const float position[3], int32_t parcelID)
{
    // The ID comes from the server, so the two sides name the same combat alike. Unlike the form
    // without an ID, this one sends no message.
    auto owned = CreateCombat(kind, combatID, position, parcelID);
    cServerResourceBattleObject* combat = owned.get();
    if (cServerResourceParcel* parcel = CombatParcelOf(parcelID))
    {
        parcel->GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_COMBAT;
        ArmiesLog(u"Tick = %d cServerResourceBattleSystem::CreateAndAddCombat set iParcelID=%d IN_COMBAT\n", RegistryTick(),
                  parcelID);
    }
    ArmiesLog(u"Tick = %d cServerResourceBattleSystem::CreateAndAddCombat iCombatID = %d (iParcelID=%d)\n", RegistryTick(),
              combatID, parcelID);
    AddCombat(std::move(owned));
    return combat;
}

cServerResourceBattleData* cServerResourceBattleSystem::CreateAndAddCombat(int32_t kind, const float position[3],
                                                                           const cServerResourceParcel* parcel)
{
    // A null parcel becomes ID -1: the combat is still created and listed, but no parcel gets the
    // combat flag.
    return &CreateAndAddCombat(kind, position, parcel ? parcel->GetId() : -1)->GetBattleData();
}

void cServerResourceBattleSystem::AddCombat(std::unique_ptr<cServerResourceBattleObject> combat)
{
    // Null is dropped here because the loops over m_Combats dereference their entries without a
    // test.
    if (!combat)
        return;
    m_Combats.push_back(std::move(combat));
    // Tells a Tick that is under way to restart its walk, so that it also reaches the new combat.
    m_bCombatListChanged = true;
}

bool cServerResourceBattleSystem::RemoveCombat(cServerResourceBattleObject* combat,
                                               std::unique_ptr<cServerResourceBattleObject>* out)
{
    // The search compares addresses, not IDs. The null test below keeps a null argument from
    // counting as found.
    const auto it = std::find_if(m_Combats.begin(), m_Combats.end(), [combat](const auto& c) { return c.get() == combat; });
    if (!combat || it == m_Combats.end())
        return false;
    // Ownership is moved out before the erase; erasing first would delete the combat together with
    // its list node.
    std::unique_ptr<cServerResourceBattleObject> owned = std::move(*it);
    m_Combats.erase(it);
    m_bCombatListChanged = true;
    // The registry must not keep pointing at a combat whose owner may delete it at once.
    if (m_pCurrentCombat == combat)
        m_pCurrentCombat = nullptr;
    if (out)
        *out = std::move(owned);
    else
        (void)owned.release();   // the caller keeps the object
    return true;
}

void cServerResourceBattleSystem::DestroyAndRemoveCombat(cServerResourceBattleObject* combat)
{
    if (!combat)
        return;
    // Read now, because the combat may be deleted by the time the parcel's flag is cleared below.
    const int32_t parcelID = combat->GetBattleData().GetParcelID();
    std::unique_ptr<cServerResourceBattleObject> owned;
    if (RemoveCombat(combat, &owned))
    {
        const int32_t combatID = owned->GetBattleData().GetID();
        ArmiesLog(u"Tick = %d cServerResourceBattleSystem::DestroyAndRemoveCombat destroy iCombatID = %d\n", RegistryTick(),
                  combatID);
        // The client side of its battle (companies, soldiers and their models)
        // goes first: it finds itself by the combat.
        if (g_pClientBattleList)
            g_pClientBattleList->RemoveBattleObject(combatID);
        owned.reset();
    }
    // This stands outside the test above, so the parcel loses its mark even if the combat was not
    // in the list.
    if (cServerResourceParcel* parcel = CombatParcelOf(parcelID))
    {
        parcel->GetParcelData().m_uFlags &= ~uint32_t(cServerResourceParcelData::FLAG_COMBAT);
        ArmiesLog(u"Tick = %d cServerResourceBattleSystem::DestroyAndRemoveCombat reset iParcelID=%d IN_COMBAT\n",
                  RegistryTick(), parcelID);
    }
}

void cServerResourceBattleSystem::MPClientDestroyAndRemoveCombat(cServerResourceBattleObject* combat)
{
    // The combat is deleted when this pointer leaves scope, which is after the log line has read
    // its ID.
    std::unique_ptr<cServerResourceBattleObject> owned;
    if (RemoveCombat(combat, &owned))
        ArmiesLog(u"Tick = %d cServerResourceBattleSystem::MPClientDestroyAndRemoveCombat destroy iCombatID = %d\n",
                  RegistryTick(), owned->GetBattleData().GetID());
}

cServerResourceBattleObject* cServerResourceBattleSystem::GetCombatObject(int32_t combatID) const
{
    // A linear search in list order. Load also uses it to find out whether an ID is already taken.
    for (const auto& c : m_Combats)
        if (c->GetBattleData().GetID() == combatID)
            return c.get();
    return nullptr;
}

cServerResourceBattleData* cServerResourceBattleSystem::GetCombat(int32_t combatID) const
{
    cServerResourceBattleObject* combat = GetCombatObject(combatID);
    return combat ? &combat->GetBattleData() : nullptr;
}

cServerResourceBattleObject* cServerResourceBattleSystem::GetCombatAtTile(int32_t x, int32_t y) const
{
    const cBaseMap* map = gGame.GetKingdomMap();
    for (const auto& c : m_Combats)
    {
        // Each combat's tile is worked out again through the kingdom map on every call; the
        // registry keeps no index by tile.
        int32_t cx = -1, cy = -1;
        c->GetBattleData().GetTilePosition(map, cx, cy);
        if (cx == x && cy == y)
            return c.get();
    }
    return nullptr;
}

cServerResourceBattleData* cServerResourceBattleSystem::GetCombatAtParcel(int32_t parcelID) const
{
    // If several combats share a parcel, the one added first wins, since AddCombat appends at the
    // end.
    for (const auto& c : m_Combats)
        if (c->GetBattleData().GetParcelID() == parcelID)
            return &c->GetBattleData();
    return nullptr;
}

void cServerResourceBattleSystem::Tick()
{
    // The flags are cleared in a pass of their own. Clearing them during the walk below would let
    // a restart tick the same combat twice.
    for (const auto& c : m_Combats)
        c->GetBattleData().m_uFlags &= ~uint32_t(cServerResourceBattleData::FLAG_TICKED);
    // A change made between two ticks needs no restart, as the walk begins at the head anyway.
    m_bCombatListChanged = false;
    for (auto it = m_Combats.begin(); it != m_Combats.end();)
    {
        cServerResourceBattleObject* combat = it->get();
        // The iterator steps on before TickAI, because the AI may remove its own combat and erase
        // the node the iterator stood on.
        ++it;
        cServerResourceBattleData& data = combat->GetBattleData();
        if (!(data.m_uFlags & cServerResourceBattleData::FLAG_TICKED))
        {
            // Marked before the AI runs: afterwards the combat may be gone, so neither combat nor
            // data is touched again in this round.
            data.m_uFlags |= cServerResourceBattleData::FLAG_TICKED;
            combat->TickAI();
        }
        // Any change may have erased the node that the iterator now points to, so the walk starts
        // over. With A, B, C listed, if ticking A removes B, the restart passes over the marked A
        // and goes on to C.
        if (m_bCombatListChanged)
        {
            m_bCombatListChanged = false;
            it = m_Combats.begin();
        }
    }
}

void cServerResourceBattleSystem::HandOverBattlesToComputer(int32_t player)
{
    // The battle AI of a tactical battle takes over the house's side once it
    // runs; until then the sides are recorded as they are.
    (void)player;
}

// ---------------------------------------------------------------------------
// combat maps

cServerCombatMap* cServerResourceBattleSystem::LoadCombatMap(const char* fileName)
{
    // The list owns the map from the start; callers get a raw pointer that is good until
    // RemoveCombatMap or ClearCombatMaps.
    m_CombatMaps.push_back(std::make_unique<cServerCombatMap>());
    cServerCombatMap* map = m_CombatMaps.back().get();
    // Numbers count up across loads and are not reused after RemoveCombatMap; only ClearCombatMaps
    // starts them at 0 again.
    map->m_iMapNumber = g_iCombatMapNumber++;
    map->m_pszFileName = Cp1252ToU16(fileName ? fileName : "");
    // Names the map being filled for as long as the load runs; it is set back to null once the
    // objects are placed.
    m_pLoadingCombatMap = map;
    if (gGame.m_uFlags & GAME_FLAG_DEBUG_COMBAT)
        LogPrintf(u"Combat_debug.txt", u"a", u"cServerResourceBattleSystem::LoadCombatMap : %hs \n",
                  fileName ? fileName : "");
    cSerializeServerCombatMap reader(map->m_pszFileName.c_str());
    cCombatMapObjectList objects;
    cChunkOwners owners;
    // The reader is told where to put what it reads: the game's map list, this map and the local
    // object list, which is placed on the map after the load.
    owners.pMapList = &gGame.GetMapList();
    owners.pServerCombatMap = map;
    owners.pCombatObjects = &objects;
    reader.SetOwners(owners);
    (void)reader.Load();
    // The map's objects are placed while the record still takes them.
    PlaceSavedMapObjects(GetMapObjectDatabase(), objects, nullptr);
    m_pLoadingCombatMap = nullptr;
    m_pLoadingBattle = nullptr;
    return map;
}

void cServerResourceBattleSystem::RemoveCombatMap(cServerCombatMap* map)
{
    // This deletes the map. The test below only compares the old address and does not follow it.
    m_CombatMaps.remove_if([map](const auto& m) { return m.get() == map; });
    if (m_pCurrentCombatMap == map)
        m_pCurrentCombatMap = nullptr;
}

void cServerResourceBattleSystem::ClearCombatMaps()
{
    m_CombatMaps.clear();
    m_pCurrentCombatMap = nullptr;
    g_iCombatMapNumber = 0;
}

// ---------------------------------------------------------------------------
// saving

void cServerResourceBattleSystem::Save(cByteWriter& out) const
{
    // Load reads these fields in exactly this order, so a change here needs the same change there.
    out.WriteS32(kChunkVersion);
    out.WriteS32(m_iNextCombatID);
    out.WriteS32(int32_t(m_Combats.size()));
    for (const auto& c : m_Combats)
        c->GetBattleData().Save(out);
}

bool cServerResourceBattleSystem::Load(cByteReader& in)
{
    // The registry is emptied first, and again on a bad record, so a failed load leaves no combats
    // behind rather than half a list.
    Clear();
    int32_t version = 0, nextID = 0, count = 0;
    if (!in.ReadS32(version) || !in.ReadS32(nextID) || !in.ReadS32(count))
        return false;
    // A record is at least 20 + 21 bytes.
    if (count < 0 || count > kMaxSavedCombats || size_t(count) * 41 > in.Remaining() || nextID < 0)
        return false;
    // By here the count has been held against the bytes left: 3 combats, for example, need at
    // least 123 bytes.
    for (int32_t i = 0; i < count; ++i)
    {
        auto combat = CreateEmptyCombat();
        if (!combat->GetBattleData().Load(in, kResourceDataVersion))
        {
            Clear();
            return false;
        }
        // Saved IDs stay below the next ID; a combat ID is not given twice.
        const int32_t id = combat->GetBattleData().GetID();
        // With a next ID of 7 the IDs 0 to 6 are accepted. GetCombatObject searches the records
        // loaded so far and so finds duplicates.
        if (id < 0 || id >= nextID || GetCombatObject(id))
        {
            Clear();
            return false;
        }
        AddCombat(std::move(combat));
    }
    // Set only after all records are in, since Clear has put the counter back to 0.
    m_iNextCombatID = nextID;
    // AddCombat has raised the flag for each loaded combat; no walk is under way that would need
    // it.
    m_bCombatListChanged = false;
    RelinkAfterLoad();
    return true;
}

void cServerResourceBattleSystem::RelinkAfterLoad()
{
    // A second pass after loading, so that each record is resolved with the whole list in place.
    for (const auto& c : m_Combats)
        c->GetBattleData().ResolveAfterLoad();
}

void cServerResourceBattleSystem::Clear()
{
    // The borrowed pointers are dropped before anything is deleted, so that destructors reaching
    // into the registry find null and not a dying object.
    m_pStandAloneBattle = nullptr;
    m_pCurrentCombatMap = nullptr;
    m_pCurrentCombat = nullptr;
    m_pLoadingCombatMap = nullptr;
    m_pLoadingBattle = nullptr;
    // A combat's record releases its combat map through the registry: the
    // combats go first, one by one, off the list.
    while (!m_Combats.empty())
    {
        std::unique_ptr<cServerResourceBattleObject> combat = std::move(m_Combats.front());
        m_Combats.pop_front();
        // The client's battle is found by the combat's ID, so it is removed while the combat can
        // still be asked for it.
        if (g_pClientBattleList)
            g_pClientBattleList->RemoveBattleObject(combat->GetBattleData().GetID());
        combat.reset();
    }
    m_bCombatListChanged = false;
    m_iNextCombatID = 0;
    ClearCombatMaps();
}
