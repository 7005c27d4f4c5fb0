/*
 * Moves vassals between the available, homeless, captured and dead pools and the courts of the
 * houses, and creates, kills, saves and restores them. The pools and the in-game list hold plain
 * pointers, while the vassal objects themselves belong to m_DB, so a vassal has to leave the lists
 * before m_DB destroys him. Server-side moves change the lists first and then send a message where
 * a message system is present; the ClientProcess handlers look the vassal up by ID and repeat the
 * move locally. Loading goes through m_DB first and fills the pools afterwards, because the saved
 * pools are lists of IDs. Per-type and per-level counters run beside the available pool and have
 * to change with it.
 */
#include "houses/cVassalSystem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "houses/VassalLists.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "shell/util_Game.h"

namespace
{
// Writes the length and then one 32-bit ID per vassal, the layout Load expects for its four pool
// lists. Pointers mean nothing in a file, so the ID stands for the vassal.
void WriteVassalIDs(cByteWriter& out, const std::vector<cVassal*>& list)
{
    out.WriteU32(uint32_t(list.size()));
    for (const cVassal* v : list)
        out.WriteS32(v->m_iVassalID);
}
}  // namespace

void AppendDebugLogV(uint32_t flag, const char16_t* pFile, const char* format, va_list args)
{
    // The flag is tested before the file is opened, so with logging off a call neither creates nor
    // touches a file.
    if (!(gGame.m_uFlags & flag))
        return;
    // The file is opened for appending and closed again on every call, so earlier lines stay and
    // no handle is held between calls.
    FILE* file = cFileSystem::Open(pFile, "a");
    if (!file)
        return;
    // This uses up args. The variadic wrappers own the list and close it with va_end, so it must
    // not be read a second time here.
    std::vfprintf(file, format, args);
    std::fclose(file);
}

void ArmiesDebugLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendDebugLogV(GAME_FLAG_DEBUG_KNIGHTS, u"armies_debug.txt", format, args);
    va_end(args);
}

void VassalLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendDebugLogV(GAME_FLAG_DEBUG_VASSALS, u"vassals_debug.txt", format, args);
    va_end(args);
}

// A region that cannot be found gives -1, the same value DisbandedHomelessArmy treats as having no
// owner, so callers need no separate null test.
int32_t RegionOwner(int32_t region)
{
    const cRegion* r = gGame.GetRegion(region);
    return r ? r->m_iOwner : -1;
}

int32_t KingdomOwner(int32_t kingdom)
{
    const cKingdom* k = gGame.GetKingdom(kingdom);
    return k ? k->m_iOwner : -1;
}

// ---- available pool

void cVassalSystem::Count(const cVassal* v, int32_t step)
{
    // A vassal with requirements goes into his own counter instead of a level counter, but still
    // counts towards his type. With step 1, a vassal of level 2 and type 5 without requirements
    // raises m_LevelCounts[2] and m_TypeCounts[5]; with requirements he raises m_iRequirementCount
    // and m_TypeCounts[5]. His type, level and requirements must be the same when he is counted
    // out as when he was counted in, or the counters drift.
    if (v->HasRequirements())
        m_iRequirementCount += step;
    else if (v->m_iPowerLevel >= 0 && v->m_iPowerLevel < 4)
        m_LevelCounts[v->m_iPowerLevel] += step;
    // The bounds tests keep a level or type outside the arrays from writing past them; such a
    // vassal is simply left out of that counter.
    if (v->m_iType >= 0 && v->m_iType < 8)
        m_TypeCounts[v->m_iType] += step;
}

// Returns false when the vassal is already in the pool, in which case neither the list nor the
// counters change.
bool cVassalSystem::AddAvailableVassal(cVassal* vassal)
{
    // The barred house is cleared before the duplicate test, so it is lost even when the call
    // returns false. Load has to save the value and put it back around this call.
    vassal->m_iBarredHouse = -1;
    VassalLog("cVassalSystem::AddAvailableVassal VassalID = %d\n", vassal->m_iVassalID);
    if (HoldsVassal(m_Available, vassal))
        return false;
    m_Available.push_back(vassal);
    VassalLog("\tAdds to m_AvailableVassalList\n");
    Count(vassal, 1);
    return true;
}

// Changes the counters and not the list, so it belongs next to a successful unlink from
// m_Available, once per vassal removed.
void cVassalSystem::UncountAvailableVassal(const cVassal* vassal) { Count(vassal, -1); }

// Gives the first vassal in list order with exactly this type and level, or null. With take false
// he stays in the pool and the same call would find him again.
cVassal* cVassalSystem::GetAvailableVassal(int32_t type, int32_t powerLevel, bool take)
{
    // The counters are asked first, so the walk over the pool is skipped when one of them already
    // rules out a match.
    if (GetAvailableByType(type) <= 0 || GetAvailableByLevel(powerLevel) <= 0)
        return nullptr;
    for (cVassal* v : m_Available)
        if (v->m_iType == type && v->m_iPowerLevel == powerLevel)
        {
            if (take)
            {
                // Unlinking inside the range-for is allowed here because the function returns
                // straight afterwards; going on with the loop after the vector has changed would
                // use invalid iterators.
                UnlinkVassal(m_Available, v);
                UncountAvailableVassal(v);
                VassalLog("cVassalSystem::GetAvailableVassal iVassalID = %d\n", v->m_iVassalID);
            }
            return v;
        }
    return nullptr;
}

// Picks by level and by who holds the vassal's home, not by type. Vassals with requirements are
// passed over, and the first match in list order wins.
cVassal* cVassalSystem::GetPlayerNonSpecialVassal(int32_t player, int32_t powerLevel, bool take)
{
    if (GetAvailableByLevel(powerLevel) <= 0)
        return nullptr;
    for (cVassal* v : m_Available)
        if (!v->HasRequirements() && v->m_iPowerLevel == powerLevel && v->IsHomeHeldBy(player))
        {
            if (take)
            {
                UnlinkVassal(m_Available, v);
                UncountAvailableVassal(v);
                VassalLog("cVassalSystem::GetPlayerNonSpecialVassal iVassalID = %d\n", v->m_iVassalID);
            }
            return v;
        }
    return nullptr;
}

// With take false this is a plain lookup that leaves the pool and counters alone. An ID that is
// not in the pool gives null even if the vassal exists elsewhere.
cVassal* cVassalSystem::TakeAvailableVassalByID(int32_t id, bool take)
{
    cVassal* v = FindVassalIn(m_Available, id);
    if (v && take)
    {
        UnlinkVassal(m_Available, v);
        UncountAvailableVassal(v);
        VassalLog("cVassalSystem::GetPlayerNonSpecialVassal iVassalID = %d\n", v->m_iVassalID);
    }
    return v;
}

void cVassalSystem::ClearAvailablePool()
{
    // The counters describe this list, so they are zeroed together with it; old counts would let
    // the Get methods search for vassals that are gone.
    m_Available.clear();
    std::fill(std::begin(m_LevelCounts), std::end(m_LevelCounts), 0);
    std::fill(std::begin(m_TypeCounts), std::end(m_TypeCounts), 0);
    m_iRequirementCount = 0;
}

// ---- creation during play

void cVassalSystem::AddInGameVassal(std::unique_ptr<cVassal> vassal, int32_t id)
{
    // The plain pointer is taken before the unique_ptr is moved into m_DB, since vassal is empty
    // after that. From then on m_DB owns the object and m_InGame merely points to it.
    cVassal* v = vassal.get();
    m_InGame.push_back(v);
    m_DB.RegisterVassal(std::move(vassal), id);
    // His set-up made his knight before he had an ID: the knight learns it
    // now, or he would serve no vassal (no name, abilities or traits).
    if (cKnight* knight = v->m_iKnightID == -1 ? nullptr : GetKnightList().FindKnight(v->m_iKnightID);
        knight && knight->GetData().GetVassalID() != v->m_iVassalID)
        knight->GetData().SetVassalID(v->m_iVassalID);
}

cVassal* cVassalSystem::InGameCreateVassal(int32_t type, int32_t powerLevel, const char* troopName, int32_t fullMen,
                                           int32_t baseMen)
{
    auto owned = std::make_unique<cVassal>(nullptr, type, powerLevel, -1, troopName, fullMen, baseMen);
    cVassal* v = owned.get();
    // Registration comes before the log line and the message because both carry the vassal's ID,
    // which the -1 leaves to m_DB.
    AddInGameVassal(std::move(owned), -1);
    VassalLog("Server sends message VassalCreated VassalID = %d\n", v->m_iVassalID);
    // For types other than these three the message carries -1 as the troop type, which the client
    // turns into a null troop name.
    const bool troops = type == VASSAL_KNIGHT || type == VASSAL_MERCENARY_CAPTAIN || type == VASSAL_SIEGE_ENGINEER;
    // The three g_VassalNaming values travel with the message so that the client can set the same
    // ones before it constructs its own copy.
    if (cMessageSystem* m = VassalMessages())
        m->GameServerMessageVassalCreated(v->m_iVassalID, type, powerLevel, troops ? v->m_iTroopUnitType : -1,
                                          v->m_iFullMen, v->m_iBaseMen, g_VassalNaming.m_iHouse,
                                          g_VassalNaming.m_iNameIndex, g_VassalNaming.m_iOrdinal, v->m_uPortrait);
    return v;
}

cVassal* cVassalSystem::ClientInGameCreateVassal(int32_t id, int32_t type, int32_t powerLevel, int32_t troopType,
                                                 int32_t fullMen, int32_t baseMen, int32_t namingHouse,
                                                 int32_t nameIndex, int32_t ordinal, int32_t portrait)
{
    // A troop type of -1, a missing unit table or an unknown ID all end in a null unit, and the
    // vassal is then built without a troop name.
    const cUnitType* unit =
        troopType != -1 && gGame.m_pUnitTypes ? gGame.m_pUnitTypes->FindUnitTypeByID(troopType) : nullptr;
    VassalLog("ClientInGameCreateVassal VassalID = %d\n", id);
    // The naming values must be in place before the constructor runs and are reset after
    // registration, so that they do not carry over to the next vassal created.
    g_VassalNaming = {namingHouse, nameIndex, ordinal};
    auto owned =
        std::make_unique<cVassal>(nullptr, type, powerLevel, -1, unit ? unit->m_Name.c_str() : nullptr, fullMen, baseMen);
    cVassal* v = owned.get();
    AddInGameVassal(std::move(owned), id);
    g_VassalNaming = {};
    // The server's portrait replaces whatever construction chose. It is stored in 8 bits, so the
    // value has to lie between 0 and 255.
    v->m_uPortrait = uint8_t(portrait);
    return v;
}

cVassal* cVassalSystem::InGameCreateMercenaryVassal(int32_t type, int32_t subType, int32_t powerLevel,
                                                    const char* troopName, int32_t fullMen, int32_t baseMen)
{
    // The range test leans on the order of the enum: the allowed types are those from
    // VASSAL_MERCENARY_CAPTAIN to VASSAL_RETAINER. A new type placed between them would be let
    // through.
    if (type < VASSAL_MERCENARY_CAPTAIN || type > VASSAL_RETAINER)
        return nullptr;
    // An agent takes subtypes 0 to 9 and a retainer 0 to 6, so subtype 8 passes for an agent and
    // returns null for a retainer. For the other allowed types the subtype is not tested.
    if ((type == VASSAL_AGENT && (subType < 0 || subType > 9)) ||
        (type == VASSAL_RETAINER && (subType < 0 || subType > 6)))
        return nullptr;
    auto owned = std::make_unique<cVassal>(nullptr, type, powerLevel, subType, troopName, fullMen, baseMen);
    cVassal* v = owned.get();
    AddInGameVassal(std::move(owned), -1);
    VassalLog("cVassalSystem::InGameCreateMercenaryVassal iMercenaryVassalID = %d \n", v->m_iVassalID);
    return v;
}

cVassal* cVassalSystem::ClientInGameCreateMercenaryVassal(int32_t id, int32_t type, int32_t subType,
                                                          int32_t powerLevel, const char* troopName, int32_t fullMen,
                                                          int32_t baseMen)
{
    auto owned = std::make_unique<cVassal>(nullptr, type, powerLevel, subType, troopName, fullMen, baseMen);
    cVassal* v = owned.get();
    // The vassal is registered under the ID passed in, not -1, so that later messages naming this
    // ID find him.
    AddInGameVassal(std::move(owned), id);
    VassalLog("cVassalSystem::ClientInGameCreateMercenaryVassal iVassalID = %d \n", v->m_iVassalID);
    return v;
}

// The pointer is invalid once this returns, so callers must not use it again. Null is accepted and
// does nothing.
void cVassalSystem::DestroyInGameVassal(cVassal* vassal)
{
    if (!vassal)
        return;
    UnlinkVassal(m_InGame, vassal);
    // Nothing keeps a vassal that is gone: not a pool, not a house's court
    // (a client's notifications may have put him anywhere).
    std::vector<std::vector<cVassal*>*> lists = {&m_Available, &m_Dead, &m_Homeless, &m_Captured};
    // The courts of all houses are searched, not just that of the vassal's own player, so a
    // pointer left in another house's list is found as well.
    for (int32_t i = 0; i < gGame.m_PlayerList.GetCount(); ++i)
        if (cPlayer* house = gGame.m_PlayerList.GetPlayer(i))
            lists.push_back(&house->m_AssignedVassals), lists.push_back(&house->m_UnassignedVassals);
    // The inner loop repeats until the unlink finds nothing more, since one list may hold the same
    // vassal twice; AddHomelessVassal, for one, appends without looking for a duplicate.
    for (std::vector<cVassal*>* list : lists)
        while (UnlinkVassal(*list, vassal))
        {
        }
    // Logged before the removal below because it still reads the vassal.
    VassalLog(vassal->IsSpecial() ? "cVassalSystem::DestroyInGameVassal iVassalID = %d (Mercenary)\n"
                                  : "cVassalSystem::DestroyInGameVassal iVassalID = %d \n",
              vassal->m_iVassalID);
    m_DB.RemoveVassal(vassal);  // destroyed here
}

// ---- homeless, captured, dead

void cVassalSystem::AddHomelessVassal(cVassal* vassal)
{
    // The knights' parcel links come with the knight registry.
    vassal->SetHomeless(true);
    // A homeless vassal stands in no parcel. Load also enters the pool through this method, so a
    // parcel read from the file is reset here too.
    vassal->m_iAssignedParcel = -1;
    VassalLog("cVassalSystem::AddHomelessVassal iVassalID = %d SetAssignedParcel = %d \n", vassal->m_iVassalID, -1);
    m_Homeless.push_back(vassal);
}

// Sets the homeless flag directly instead of going through SetHomeless, and otherwise makes the
// same changes as AddHomelessVassal.
void cVassalSystem::ClientAddHomelessVassal(cVassal* vassal)
{
    vassal->SetFlags(cVassal::FLAG_HOMELESS, true);
    vassal->m_iAssignedParcel = -1;
    m_Homeless.push_back(vassal);
}

cVassal* cVassalSystem::TakeHomelessVassalByID(int32_t id, bool take)
{
    cVassal* v = FindVassalIn(m_Homeless, id);
    if (v && take)
    {
        // Flag and list change together. KillSteps looks at the flag to decide whether to search
        // m_Homeless, so a vassal in the list without his flag would stay there after his death.
        v->SetHomeless(false);
        UnlinkVassal(m_Homeless, v);
    }
    return v;
}

bool cVassalSystem::IsHomeless(const cVassal* vassal) const { return HoldsVassal(m_Homeless, vassal); }

void cVassalSystem::DisbandedHomelessArmy()
{
    // Without knights no homeless vassal stands in an army, so each goes home.
    const std::vector<cVassal*> pool = m_Homeless;
    // The loop runs over a copy because each pass takes a vassal out of m_Homeless, here or
    // through KillVassal.
    for (cVassal* v : pool)
    {
        if (v->m_iFlags & cVassal::FLAG_DEAD)
        {
            // The player ID is read before the kill because KillSteps sets it to -1, and the
            // message has to name the house that lost him.
            const int32_t p = v->m_iPlayerID;
            KillVassal(v);
            VassalLog("cVassalSystem::DisbandedHomelessArmy Server sends message VassalKilled VassalID = %d PlayerID = "
                      "%d\n",
                      v->m_iVassalID, p);
            if (cMessageSystem* m = VassalMessages())
                m->GameServerMessageVassalKilled(v->m_iVassalID, p, v->m_iKilledBy);
        }
        else
        {
            auto toAvailable = [&](const char* line) {
                VassalLog(line);
                AddAvailableVassal(v);
            };
            // Falls back to the available pool when there is no owner, the player is not found, or
            // the house is out of the game. The line passed in is logged on that fallback alone; a
            // successful move logs its own.
            auto toHouse = [&](int32_t owner, const char* line) {
                cPlayer* house = owner == -1 ? nullptr : gGame.GetPlayer(owner);
                if (house && house->IsInGame())
                {
                    house->AddVassal2UnassignedPool(v, true);
                    VassalLog("Server sends message VassalMovedFromHomelessToPlayer VassalID = %d PlayerID = %d\n",
                              v->m_iVassalID, owner);
                    if (cMessageSystem* m = VassalMessages())
                        m->GameServerMessageVassalMovedFromHomelessToPlayer(v->m_iVassalID, owner);
                }
                else
                    toAvailable(line);
            };
            // The order of these tests decides where he goes. Requirements win over a home, so
            // such a vassal goes back to the pool even if his region has an owner. A kingdom or
            // region vassal goes to whoever owns his home now: with m_iPlayerID 2 and a region
            // owned by player 5, he joins house 5. Without such a home he returns to his last
            // house, or to the pool if that is -1.
            if (v->HasRequirements())
                toAvailable("cVassalSystem::DisbandedHomelessArmy#1 calls AddAvailableVassal\n");
            else if (v->IsKingdomVassal())
                toHouse(KingdomOwner(v->m_iHomeID), "cVassalSystem::DisbandedHomelessArmy#2 calls AddAvailableVassal\n");
            else if (v->IsRegionVassal())
                toHouse(RegionOwner(v->m_iHomeID), "cVassalSystem::DisbandedHomelessArmy#3 calls AddAvailableVassal\n");
            else if (v->m_iPlayerID == -1)
                toAvailable("cVassalSystem::DisbandedHomelessArmy#4 calls AddAvailableVassal\n");
            else
                toHouse(v->m_iPlayerID, "cVassalSystem::DisbandedHomelessArmy#5 calls AddAvailableVassal\n");
        }
        // Reached by the dead as well as the living. KillVassal may have unlinked him already, and
        // then the second unlink has nothing to remove.
        v->SetHomeless(false);
        UnlinkVassal(m_Homeless, v);
    }
}

void cVassalSystem::AddCapturedKnightVassal(cVassal* vassal)
{
    if (!vassal)
        return;
    // Kept from before the move, so that the message names the house he was captured from.
    const int32_t p = vassal->m_iPlayerID;
    cPlayer* house = vassal->GetPlayer();
    // The parcel tells which court list he is in: -1 means the unassigned one, anything else the
    // assigned one. The field must therefore still be correct when this is called.
    if (vassal->m_iAssignedParcel == -1)
    {
        if (house)
            house->RemoveUnassignedVassal(vassal->m_iVassalID);
    }
    else
    {
        VassalLog("cVassalSystem::AddCapturedKnightVassal calls RemoveAssignedVassal VassalID = %d\n",
                  vassal->m_iVassalID);
        if (house)
            house->RemoveAssignedVassal(vassal);
    }
    m_Captured.push_back(vassal);
    VassalLog("Server sends message add to captured pool VassalID = %d PlayerID = %d\n", vassal->m_iVassalID, p);
    if (cMessageSystem* m = VassalMessages())
        m->GameServerMessageVassalMovedToCapturePool(vassal->m_iVassalID, p);
}

void cVassalSystem::RemoveFromCapturedPool(cVassal* vassal) { UnlinkVassal(m_Captured, vassal); }

// The lookup goes through m_DB, not m_Captured, so a known vassal is returned even if he was not a
// captive. Null means the ID itself is unknown.
cVassal* cVassalSystem::TakeCapturedVassalByID(int32_t id)
{
    cVassal* v = m_DB.Find(id);
    if (v)
        UnlinkVassal(m_Captured, v);
    return v;
}

// Judges by the dead list and not by FLAG_DEAD. A homeless vassal who carries the flag but is not
// yet listed therefore still passes through KillVassal in full.
bool cVassalSystem::IsDead(int32_t id) const { return FindVassalIn(m_Dead, id) != nullptr; }

// Appends without a duplicate test; KillVassal, MPClientKillVassal and Load each ask IsDead first.
void cVassalSystem::AddToDeadList(cVassal* vassal)
{
    vassal->SetFlags(cVassal::FLAG_DEAD, true);
    m_Dead.push_back(vassal);
}

// The part of a death that server and client share: he leaves the captured and homeless pools and
// his house. Putting him on the dead list is left to the caller.
void cVassalSystem::KillSteps(cVassal* vassal, bool client)
{
    // The mercenary records of hired special vassals come with the mercenary system.
    UnlinkVassal(m_Captured, vassal);
    if (vassal->m_iFlags & cVassal::FLAG_HOMELESS)
        UnlinkVassal(m_Homeless, vassal);
    if (cPlayer* house = vassal->GetPlayer())
    {
        // The assigned list is tried first and the unassigned one only if he was not there. The
        // client flag merely selects the client's variant of the first removal.
        const bool assigned = client ? house->ClientRemoveAssignedVassal(vassal) : house->RemoveAssignedVassal(vassal);
        if (!assigned)
            house->RemoveUnassignedVassal(vassal->m_iVassalID);
    }
    // Cleared after the house has been dealt with, since the house is found through the vassal
    // himself.
    vassal->SetPlayerID(-1);
    VassalLog(client ? "cVassalSystem::MPClientKillVassal VassalID = %d SetPlayerID = %d \n"
                     : "cVassalSystem::KillVassal iVassalID = %d SetPlayerID =%d \n",
              vassal->m_iVassalID, -1);
}

// A second call for the same vassal does nothing, because IsDead finds him on the list. The sender
// of the kill message is the caller, not this method.
void cVassalSystem::KillVassal(cVassal* vassal)
{
    if (!vassal || IsDead(vassal->m_iVassalID))
        return;
    KillSteps(vassal, false);
    if (vassal->m_iHomeID != -1)
    {
        const int32_t id = vassal->m_iVassalID;
        // The server also looks him up in the vassal list of his home region or kingdom, and logs
        // when he was found there. A vassal of neither kind skips this step, and m_iHomeID itself
        // keeps its value.
        if (vassal->IsRegionVassal())
        {
            cRegion* region = gGame.GetRegion(vassal->m_iHomeID);
            if (region && region->FindRegionVassal(id, true))
                VassalLog("cVassalSystem::KillVassal iVassalID = %d IsRegionVassal \n", id);
        }
        else if (vassal->IsKingdomVassal())
        {
            cKingdom* kingdom = gGame.GetKingdom(vassal->m_iHomeID);
            if (kingdom && kingdom->FindKingdomVassal(id, true))
                VassalLog("cVassalSystem::KillVassal iVassalID = %d IsKingdomVassal \n", id);
        }
    }
    AddToDeadList(vassal);
}

// Differs from KillVassal in using the client's house removal and in leaving the region and
// kingdom lists alone.
void cVassalSystem::MPClientKillVassal(cVassal* vassal)
{
    if (!vassal || IsDead(vassal->m_iVassalID))
        return;
    KillSteps(vassal, true);
    AddToDeadList(vassal);
}

// ---- game start and reset

void cVassalSystem::StartingGameCheckAll()
{
    // A copy is walked because vassals who join a player are unlinked from m_Available during the
    // loop.
    const std::vector<cVassal*> pool = m_Available;
    for (cVassal* v : pool)
    {
        // Set for the whole pool before the check, so those who stay behind carry the flag as well
        // as those who leave.
        v->SetFlags(cVassal::FLAG_STARTING_POOL, true);
        if (v->StartingGameCheckAdded2Player())
        {
            UnlinkVassal(m_Available, v);
            UncountAvailableVassal(v);
        }
    }
}

void cVassalSystem::CreateAllKnights()
{
    // Goes through the whole database and not a pool, so it makes no difference where a vassal
    // currently is.
    m_DB.ForEachVassal([](cVassal& v) { v.CreateKnight(); });
}

void cVassalSystem::ClearScenarioBindings()
{
    m_DB.ForEachVassal([](cVassal& v) {
        v.m_iPlacement = -1;
        v.MakeHouseVassal(-1);
        // The category flags and then the home ID are cleared after MakeHouseVassal, so nothing
        // that call may set in them survives.
        v.SetFlags(cVassal::FLAGS_CATEGORY, false);
        v.m_iHomeID = -1;
    });
}

void cVassalSystem::ResetForLoad()
{
    // The scratch vassal may be one of the in-game vassals deleted here.
    m_pScratch = nullptr;
    // m_InGame points at the objects deleted here, so it is emptied immediately afterwards, before
    // anything can follow those pointers.
    m_DB.DeleteInGameVassals();
    ClearInGameList();
}

void cVassalSystem::Reset()
{
    ResetForLoad();
    ClearDeadList();
    ClearHomelessPool();
    ClearCapturedPool();
    ResetAvailablePool();
}

// ---- saving

void cVassalSystem::Save(cByteWriter& out) const
{
    // The order is the file format: next ID, binding records for the whole database, full records
    // for vassals made in play, then the available, dead, homeless and captured IDs. Load reads in
    // exactly this order, so a change here needs the same change there and a test on version.
    out.WriteS32(m_DB.m_iNextVassalID);
    out.WriteU32(uint32_t(m_DB.GetCount()));
    m_DB.ForEachVassal([&](cVassal& v) { v.SaveBindings(out); });
    out.WriteU32(uint32_t(m_InGame.size()));
    for (const cVassal* v : m_InGame)
        v->Save(out);
    WriteVassalIDs(out, m_Available);
    WriteVassalIDs(out, m_Dead);
    WriteVassalIDs(out, m_Homeless);
    WriteVassalIDs(out, m_Captured);
}

// Returns false as soon as the data runs short or a count cannot fit. By then the in-game vassals
// are already gone and some bindings may be applied, so a failed load does not bring the previous
// state back.
bool cVassalSystem::Load(cByteReader& in, int32_t version)
{
    ResetForLoad();
    int32_t next = 0;
    uint32_t n = 0;
    if (!in.ReadS32(next) || !in.ReadU32(n))
        return false;
    // A binding record is at least 29 bytes.
    if (n > in.Remaining() / 29)
        return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        int32_t id = 0, knight = 0, merc = 0, flags = 0, parcel = 0, player = 0, killed = 0, home = -1;
        int8_t barred = -1;
        if (!in.ReadS32(id) || !in.ReadS32(knight) || !in.ReadS32(merc) || !in.ReadS32(flags) || !in.ReadS32(parcel) ||
            !in.ReadS32(player) || !in.ReadS32(killed))
            return false;
        // The barred house exists from version 4 and the home ID from version 3, with the barred
        // byte first. A version 4 record is thus 7 * 4 + 1 + 4 = 33 bytes, and a version 3 record
        // lacks the single byte.
        if (version >= 4 && !in.ReadS8(barred))
            return false;
        if (version >= 3 && !in.ReadS32(home))
            return false;
        // Looked up after the whole record has been read, so that skipping an unknown ID leaves
        // the reader at the start of the next record. Vassals made in play were deleted by
        // ResetForLoad and get their data from the full records further down.
        cVassal* v = m_DB.Find(id);
        if (!v)
            continue;  // an in-game vassal, or a vassal this table does not have
        v->m_iKnightID = knight;
        v->m_iMercenaryID = merc;
        v->m_iAssignedParcel = parcel;
        v->SetPlayerID(player);
        // Whether a vassal was made in play is his own, never the file's: a
        // table vassal marked so would be deleted as one at the next load.
        v->m_iFlags = (flags & ~cVassal::FLAG_IN_GAME) | (v->m_iFlags & cVassal::FLAG_IN_GAME);
        v->m_iKilledBy = killed;
        // For older files the field is left as it is; the local default of -1 is not written over
        // it.
        if (version >= 4)
            v->m_iBarredHouse = barred;
        if (version >= 3)
            v->m_iHomeID = home;
    }
    m_DB.m_iNextVassalID = next;
    uint32_t m = 0;
    // A count is refused unless the rest of the file could hold that many records of 100 bytes.
    // With 1000 bytes left, 10 passes and 11 fails, so a damaged count cannot start a huge loop.
    if (!in.ReadU32(m) || m > in.Remaining() / 100)
        return false;
    for (uint32_t i = 0; i < m; ++i)
    {
        auto v = std::make_unique<cVassal>();
        if (!v->Load(in, version))
            return false;
        // The full records are of vassals made in play, whatever flags they carry.
        v->m_iFlags |= cVassal::FLAG_IN_GAME;
        // The record has been read completely by now, so dropping it keeps the reader in step. The
        // unique_ptr frees the duplicate, and it never reaches m_InGame.
        if (m_DB.Find(v->m_iVassalID))
        {
            gGame.m_MainLog.Printf(u"%s", WidenBytes("cVassalSystem::Load: vassal " + std::to_string(v->m_iVassalID) +
                                                     " is in the table twice; the second record is dropped\n")
                                              .c_str());
            continue;
        }
        m_InGame.push_back(v.get());
        m_DB.AddVassal(std::move(v));
    }
    // The pools are emptied and refilled only after both kinds of record are in, because the IDs
    // below are resolved through m_DB.
    ResetAvailablePool();
    m_Dead.clear();
    m_Homeless.clear();
    m_Captured.clear();
    // The index follows the order in Save: 0 available, 1 dead, 2 homeless, 3 captured.
    for (int32_t list = 0; list < 4; ++list)
    {
        uint32_t count = 0;
        // An ID takes 4 bytes, so with 40 bytes left a count above 10 is refused.
        if (!in.ReadU32(count) || count > in.Remaining() / 4)
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            int32_t id = 0;
            if (!in.ReadS32(id))
                return false;
            cVassal* v = m_DB.Find(id);
            if (!v)
            {
                gGame.m_MainLog.Printf(
                    u"%s", WidenBytes("cVassalSystem::Load: unknown vassal ID " + std::to_string(id) + " ignored\n").c_str());
                continue;
            }
            switch (list)
            {
            case 0:
            {
                // The barred house the binding record gave him survives the pool's re-entry.
                const int8_t barred = v->m_iBarredHouse;
                // Going through the normal entry also rebuilds the type and level counters, which
                // are not in the file, and ignores an ID listed twice.
                AddAvailableVassal(v);
                v->m_iBarredHouse = barred;
                break;
            }
            case 1:
                // The tests here and in the next two cases keep a repeated ID from entering the
                // same pool twice.
                if (!IsDead(id))
                    AddToDeadList(v);
                break;
            case 2:
                if (!IsHomeless(v))
                    AddHomelessVassal(v);
                break;
            default:
                if (std::find(m_Captured.begin(), m_Captured.end(), v) == m_Captured.end())
                    m_Captured.push_back(v);
                break;
            }
        }
    }
    return true;
}

// Kept apart from Load because relinking runs over the finished database; call it after Load has
// succeeded.
void cVassalSystem::AfterLoad()
{
    m_DB.ForEachVassal([](cVassal& v) { v.RelinkAfterLoad(); });
}

// ---- client mirrors

cVassal* cVassalSystem::NotifiedVassal(int32_t id, const char* handler) const
{
    // An unknown ID is logged under the handler's name and gives null, which the handlers take as
    // a reason to ignore the message.
    cVassal* v = m_DB.Find(id);
    if (!v)
        gGame.m_MainLog.Printf(
            u"%s", WidenBytes(std::string(handler) + ": unknown vassal ID " + std::to_string(id) + " ignored\n").c_str());
    return v;
}

// Tries the unassigned list first and the assigned one if he was not there, so the caller need not
// know which it was. An unknown player changes nothing.
void cVassalSystem::ClientLeaveHouse(cVassal* v, int32_t player)
{
    cPlayer* house = gGame.GetPlayer(player);
    if (house && !house->RemoveUnassignedVassal(v->m_iVassalID))
        house->ClientRemoveAssignedVassal(v);
}

namespace
{
// The house of a player ID takes the vassal into its court (client).
void JoinCourt(cVassal& v, int32_t player)
{
    // If the player ID is unknown the vassal joins no court, though the handler may already have
    // taken him from his old pool.
    if (cPlayer* house = gGame.GetPlayer(player))
        house->ClientAddVassal2UnassignedPoolVassalID(&v);
}
}  // namespace

void cVassalSystem::ClientProcessVassalAssignedToPlayer(int32_t vassal, int32_t player)
{
    VassalLog("ClientProcessVassalAssignedToPlayer VassalID = %d iPlayerID = %d\n", vassal, player);
    if (cVassal* v = NotifiedVassal(vassal, "ClientProcessVassalAssignedToPlayer"))
    {
        // The message does not say where he came from, so both pools are tried; the one that does
        // not hold him stays unchanged.
        TakeAvailableVassalByID(vassal, true);
        TakeHomelessVassalByID(vassal, true);
        JoinCourt(*v, player);
    }
}

void cVassalSystem::ClientProcessVassalMovedFromPlayerToPlayer(int32_t vassal, int32_t from, int32_t to)
{
    VassalLog("ClientProcessVassalMovedFromPlayerToPlayer VassalID = %d iFromPlayer = %d iToPlayer = %d\n", vassal, from,
              to);
    if (cVassal* v = NotifiedVassal(vassal, "ClientProcessVassalMovedFromPlayerToPlayer"))
    {
        // Only the unassigned list of the old house is searched. An unknown old house does not
        // stop him from joining the new one.
        if (cPlayer* house = gGame.GetPlayer(from))
            house->RemoveUnassignedVassal(vassal);
        JoinCourt(*v, to);
    }
}

void cVassalSystem::ClientProcessVassalMovedToHomelessPool(int32_t vassal, int32_t from)
{
    VassalLog("ClientProcessVassalMovedToHomelessPool VassalID = %d iFromPlayer = %d\n", vassal, from);
    if (cVassal* v = NotifiedVassal(vassal, "ClientProcessVassalMovedToHomelessPool"))
    {
        // He leaves the house while his assigned parcel is still set; the next call resets it to
        // -1.
        ClientLeaveHouse(v, from);
        ClientAddHomelessVassal(v);
    }
}

void cVassalSystem::ClientProcessVassalMovedToCapturePool(int32_t vassal, int32_t from)
{
    VassalLog("ClientProcessVassalMovedToCapturePool VassalID = %d iFromPlayer = %d\n", vassal, from);
    if (cVassal* v = NotifiedVassal(vassal, "ClientProcessVassalMovedToCapturePool"))
    {
        ClientLeaveHouse(v, from);
        // A repeated message must not list him twice, since one unlink on his release might then
        // leave an entry behind.
        if (!HoldsVassal(m_Captured, v))
            m_Captured.push_back(v);
    }
}

void cVassalSystem::ClientProcessVassalRemovedFromPlayer(int32_t vassal, int32_t from)
{
    VassalLog("ClientProcessVassalRemovedFromPlayer VassalID = %d iFromPlayer = %d\n", vassal, from);
    if (cVassal* v = NotifiedVassal(vassal, "ClientProcessVassalRemovedFromPlayer"))
    {
        ClientLeaveHouse(v, from);
        AddAvailableVassal(v);
    }
}

void cVassalSystem::ClientProcessVassalMovedFromHomelessToPlayer(int32_t vassal, int32_t player)
{
    VassalLog("ClientProcessVassalMovedFromHomelessToPlayer VassalID = %d iPlayerID = %d\n", vassal, player);
    if (cVassal* v = NotifiedVassal(vassal, "ClientProcessVassalMovedFromHomelessToPlayer"))
    {
        TakeHomelessVassalByID(vassal, true);
        JoinCourt(*v, player);
    }
}

void cVassalSystem::ClientProcessVassalMovedFromCapturedToPlayer(int32_t vassal, int32_t player)
{
    VassalLog("ClientProcessVassalMovedFromCapturedToPlayer VassalID = %d iPlayerID = %d\n", vassal, player);
    if (cVassal* v = NotifiedVassal(vassal, "ClientProcessVassalMovedFromCapturedToPlayer"))
    {
        UnlinkVassal(m_Captured, v);
        JoinCourt(*v, player);
    }
}

void cVassalSystem::ClientProcessVassalMovedFromCapturedToVoid(int32_t vassal)
{
    if (cVassal* v = NotifiedVassal(vassal, "cVassalSystem::ClientProcessVassalMovedFromCapturedToVoid"))
    {
        v->SetPlayerID(-1);
        VassalLog("cVassalSystem::ClientProcessVassalMovedFromCapturedToVoid VassalID = %d SetPlayerID = %d \n", vassal,
                  -1);
    }
}

void cVassalSystem::ClientProcessVassalMovedFromAssigned2UnassignedPool(int32_t vassal, int32_t player)
{
    VassalLog("ClientProcessVassalMovedFromAssigned2UnassignedPool VassalID = %d iPlayerID = %d\n", vassal, player);
    cVassal* v = NotifiedVassal(vassal, "ClientProcessVassalMovedFromAssigned2UnassignedPool");
    cPlayer* house = gGame.GetPlayer(player);
    // Both lookups are made before the test, so an unknown vassal is logged even when the player
    // is unknown too.
    if (v && house)
        house->ClientRemoveAssignedVassal2UnassignedVassal(v);
}

void cVassalSystem::ClientProcessPlayersVassalKilled(int32_t vassal, int32_t player, int32_t killedBy)
{
    VassalLog("ClientProcessPlayersVassalKilled VassalID = %d iPlayerID = %d\n", vassal, player);
    if (cVassal* v = NotifiedVassal(vassal, "ClientProcessPlayersVassalKilled"))
    {
        // A player of -1 means that no house has to give him up. Otherwise he leaves the house
        // named in the message, which need not be the one his own record names; KillSteps deals
        // with that one.
        if (player != -1)
            ClientLeaveHouse(v, player);
        // Written before the kill, so the killer is recorded even if he is already on the dead
        // list and MPClientKillVassal returns early.
        v->m_iKilledBy = killedBy;
        MPClientKillVassal(v);
    }
}

// The shared first step of the captive messages: log, look up, and take him out of the captured
// pool. The message name also labels the log line for an unknown ID, and null tells the caller to
// stop.
cVassal* cVassalSystem::ClientReleaseCaptive(int32_t vassal, const char* message)
{
    VassalLog("Client process message %s VassalID = %d\n", message, vassal);
    cVassal* v = NotifiedVassal(vassal, message);
    if (v)
        TakeCapturedVassalByID(vassal);
    return v;
}

void cVassalSystem::ClientProcessKnightExecuted(int32_t executioner, int32_t vassal, int32_t player)
{
    // The executioner is passed on as killedBy, so an execution ends like any other death on the
    // client.
    if (ClientReleaseCaptive(vassal, "KnightExecuted"))
        ClientProcessPlayersVassalKilled(vassal, player, executioner);
}

void cVassalSystem::ClientProcessKnightReparented(int32_t vassal, int32_t player)
{
    if (cVassal* v = ClientReleaseCaptive(vassal, "KnightReparented"))
    {
        JoinCourt(*v, player);
        // He joins the new house without a parcel, since a parcel from before his capture no
        // longer applies.
        v->m_iAssignedParcel = -1;
    }
}

void cVassalSystem::ClientProcessKnightReturnedHome(int32_t vassal, int32_t player)
{
    cVassal* v = ClientReleaseCaptive(vassal, "KnightReturnedHome");
    cPlayer* house = gGame.GetPlayer(player);
    // He goes straight to the assigned list, unlike the other releases, which use the unassigned
    // one. If the player is unknown he has still left the captured pool.
    if (v && house)
        house->AddVassal2AssignedPool(v);
}

void cVassalSystem::ClientProcessKnightReturnedToUnassignedVassalPool(int32_t vassal, int32_t player)
{
    if (cVassal* v = ClientReleaseCaptive(vassal, "KnightReturnedToUnassignedVassalPool"))
        JoinCourt(*v, player);
}

void cVassalSystem::WriteScenarioRecords(std::u16string& out) const
{
    // A row is a keyword followed by IDs, with a tab after each and a newline at the end. A pool
    // of vassals 12 and 40 gives the keyword, tab, 12, tab, 40, tab, newline; an empty pool still
    // gets its row.
    out += u"SCENARIO_VASSAL_POOL\t";
    for (const cVassal* v : m_Available)
        out += WFormat(u"%d\t", v->m_iVassalID);
    out += u"\n";
    if (cRegionList* pRegions = gGame.GetRegionList())
        pRegions->ForEachRegion([&](cRegion& r) {
            out += u"REGION_VASSAL_LIST\t" + r.m_Name + u"\t";
            for (const cVassal* v : r.m_Vassals)
                out += WFormat(u"%d\t", v->m_iVassalID);
            out += u"\n";
            return true;
        });
    if (const cKingdomList* pKingdoms = gGame.GetKingdomList())
        pKingdoms->WriteKingdomVassalRecords(out);
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        if (const cPlayer* house = gGame.GetPlayer(i))
        {
            const char16_t* name = cPlayer::GetDisplayName(house);
            out += u"HOUSE_VASSAL_LIST\t" + std::u16string(name ? name : u"") + u"\t";
            // House rows are picked out of the available pool by matching the home ID with the
            // player index, so a house vassal appears here and in the pool row as well.
            for (const cVassal* v : m_Available)
                if (v->IsHouseVassal() && v->m_iHomeID == i)
                    out += WFormat(u"%d\t", v->m_iVassalID);
            out += u"\n";
        }
    out += u"\n";
}

// Goes on after the first problem, so the report lists every misplaced vassal in the pool at once.
// Text is appended to what report already holds.
bool cVassalSystem::ValidateScenarioVassals(std::u16string& report) const
{
    bool valid = true;
    for (const cVassal* v : m_Available)
    {
        const char16_t* name = v->GetName() ? v->GetName() : u"";
        // The category and the home ID must both fit the level. A regional vassal with home 7
        // passes if he is marked as a region vassal, while home 0 or -1 is reported. Levels other
        // than regional and kingdom are not checked.
        if (v->m_iPowerLevel == POWER_REGIONAL && (!v->IsRegionVassal() || v->m_iHomeID <= 0))
        {
            report += WFormat(u"\nRegion Vassal %d Name = %s is not assigned to a Region!", v->m_iVassalID, name);
            valid = false;
        }
        else if (v->m_iPowerLevel == POWER_KINGDOM && (!v->IsKingdomVassal() || v->m_iHomeID <= 0))
        {
            report += WFormat(u"\nKingdom Vassal %d Name = %s is not assigned to a Kingdom!", v->m_iVassalID, name);
            valid = false;
        }
    }
    return valid;
}
