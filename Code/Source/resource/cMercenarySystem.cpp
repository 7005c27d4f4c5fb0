/*
 * Runs the stock of mercenaries: it places new ones at the houses' towns, counts down those for
 * hire, lets hired agents work and removes whoever is used up. The table owns the records, hashed
 * by ID, while m_Hired and m_Unhired hold plain pointers into it, so a pointer has to leave its
 * list when its record is dropped. The host makes a change and sends a message; the ClientProcess
 * methods repeat it on a client under the host's IDs. A load is finished by RelinkAfterLoad, which
 * turns the saved IDs back into pointers once the vassals exist.
 */
#include "resource/cMercenarySystem.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>

#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
#include "core/TextUtil.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cAgentInfo.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

// The one set of placing times, weights and troop tables that Tick, PlaceNewMercenaries and
// CreateMercenary read.
cMercenaryTuning g_MercenaryTuning;

// Takes a printf format, so the arguments must match it in number and type; the compiler does not
// check them through the va_list.
void MercLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendDebugLogV(GAME_FLAG_DEBUG_MERCS, u"Merc_debug.txt", format, args);
    va_end(args);
}

namespace
{
cMessageSystem* MsMessages() { return gGame.GetMessageSystem(); }

// Null for no vassal or a knight ID of -1, so callers test the result before they use it.
cKnight* MsKnightOf(const cVassal* v)
{
    return v && v->m_iKnightID != -1 ? GetKnightList().FindKnight(v->m_iKnightID) : nullptr;
}

// Drops the pointer wherever it occurs and keeps the order of the rest; a mercenary who is not
// listed changes nothing. The record itself stays in the table.
void MsUnlink(std::vector<cMercenary*>& list, const cMercenary* m)
{
    list.erase(std::remove(list.begin(), list.end(), m), list.end());
}

bool MsIsTroopKind(int32_t type) { return type == VASSAL_MERCENARY_CAPTAIN || type == VASSAL_SIEGE_ENGINEER; }

// The nationality is the index into the table: 3 gives Chevalier. No house counts as -1, and any
// number outside 0..6 falls back to Genoese Crossbowmen.
const char* MsNationalTroop(const cPlayer* house)
{
    static const char* const kTroops[] = {"Welsh Longbowmen", "Highlanders", "Gallowglass",    "Chevalier",
                                          "Goedendag",        "Swiss Pikemen", "Teutonic Knights"};
    const int32_t n = house ? house->GetNationality() : -1;
    return n >= 0 && n < int32_t(std::size(kTroops)) ? kTroops[n] : "Genoese Crossbowmen";
}

// An empty name or a missing unit type database gives null rather than a lookup.
const cUnitType* MsUnitTypeNamed(const std::string& name)
{
    return gGame.m_pUnitTypes && !name.empty() ? gGame.m_pUnitTypes->FindUnitType(name.c_str()) : nullptr;
}

// Every parcel of the house (the parcels of the regions it holds), in the
// parcel table's order.
template <class F> void ForEachParcelOf(int32_t player, F f)
{
    if (g_pServerParcelTable)
        for (cServerResourceParcel* p : g_pServerParcelTable->GetParcelList())
            if (p && p->GetOwnerPlayerID() == player)
                f(*p);
}

// The house's town or city that can take another mercenary for hire: the
// first whose offered mercenaries are below its capacity.
cServerResourceParcel* FindRecruitmentParcel(const cPlayer& house)
{
    // The walk cannot stop early, so the test of found keeps the first match while the later
    // parcels go by. Null means that no town or city has room.
    cServerResourceParcel* found = nullptr;
    ForEachParcelOf(house.GetPlayerId(), [&found](cServerResourceParcel& p) {
        const cServerResourceParcelMercenaryData* lists = p.GetMercenaryData();
        if (!found && p.IsTownOrCity() && lists && lists->GetMercenaryCount(false) < p.GetMercenaryCapacity())
            found = &p;
    });
    return found;
}
}  // namespace

// ---- the table -----------------------------------------------------------------------------------

cMercenarySystem::cMercenarySystem() { ResetValues(); }

// Clear also resets the mercenary ID of the vassals that are still held, so none is left naming a
// record that goes here.
cMercenarySystem::~cMercenarySystem() { Clear(); }

// The low bits of the ID choose the bucket and the bucket is searched in turn; null when no record
// has the ID.
cMercenary* cMercenarySystem::FindMercenaryByID(int32_t id) const
{
    for (const auto& m : m_Table[size_t(id & (kBuckets - 1))])
        if (m->m_iID == id)
            return m.get();
    return nullptr;
}

// Visits each bucket from its last record to its first, an order that Save writes and Load
// rebuilds. The callback must not add or remove records, as that would invalidate the iterators.
template <class F> void cMercenarySystem::ForEachInTable(F f) const
{
    for (const auto& bucket : m_Table)
        for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
            f(**it);
}

int32_t cMercenarySystem::GetMercenaryCount() const
{
    int32_t n = 0;
    ForEachInTable([&n](const cMercenary&) { ++n; });
    return n;
}

// The ID must be set before this call, since it chooses the bucket, and must not change
// afterwards, or the record could no longer be found. Duplicates are not looked for here.
void cMercenarySystem::Enter(std::unique_ptr<cMercenary> m)
{
    m_Table[size_t(m->m_iID & (kBuckets - 1))].push_back(std::move(m));
}

// Hands the ownership to the caller. A caller that ignores the result destroys the record at once,
// and m must not be used after that.
std::unique_ptr<cMercenary> cMercenarySystem::TakeFromTable(const cMercenary* m)
{
    auto& bucket = m_Table[size_t(m->m_iID & (kBuckets - 1))];
    for (auto it = bucket.begin(); it != bucket.end(); ++it)
        if (it->get() == m)
        {
            std::unique_ptr<cMercenary> owned = std::move(*it);
            bucket.erase(it);
            return owned;
        }
    return nullptr;
}

// Empties the table and all four lists but destroys no vassal or knight. Each vassal is looked up
// by ID and compared with the stored pointer before it is written to, because that pointer may
// outlive its vassal.
void cMercenarySystem::Clear()
{
    m_Hired.clear();
    m_Unhired.clear();
    m_LoadedHired.clear();
    m_LoadedUnhired.clear();
    for (auto& bucket : m_Table)
    {
        // A vassal the vassal system no longer holds is not touched.
        for (auto& m : bucket)
            if (cVassal* v = g_pVassalSystem ? g_pVassalSystem->FindVassal(m->m_iVassalID) : nullptr;
                v && v == m->m_pVassal && v->m_iMercenaryID == m->m_iID)
                v->m_iMercenaryID = -1;
        bucket.clear();
    }
}

// ---- the lists -----------------------------------------------------------------------------------

void cMercenarySystem::AddMercenary2HiredList(cMercenary* m)
{
    MsUnlink(m_Unhired, m);
    // A mercenary who is already hired is neither listed nor logged a second time.
    if (std::find(m_Hired.begin(), m_Hired.end(), m) != m_Hired.end())
        return;
    m_Hired.push_back(m);
    MercLog("cMercenarySystem::AddMercenary2HiredList MercenaryID = %d\n", m->m_iID);
}

// Taking him off both lists first leaves him listed exactly once, at the end of the list for hire.
void cMercenarySystem::ReturnToUnhired(cMercenary* m)
{
    MsUnlink(m_Hired, m);
    MsUnlink(m_Unhired, m);
    m_Unhired.push_back(m);
}

// False when he is not on the hired list. With destroy set the record is freed too, but his
// vassal, knight and parcel entry are left as they are; the full removal is
// DestroyHiredMercenaryAndVassalAndKnight.
bool cMercenarySystem::RemoveMercenaryFromHiredList(cMercenary* m, bool destroy)
{
    const auto it = std::find(m_Hired.begin(), m_Hired.end(), m);
    if (it == m_Hired.end())
        return false;
    m_Hired.erase(it);
    MercLog("cMercenarySystem::RemoveMercenaryFromHiredList MercenaryID = %d\n", m->m_iID);
    if (destroy)
    {
        // Logged before the record is taken from the table, because m is freed by the next
        // statement.
        MercLog("\tcMercenarySystem::RemoveMercenaryFromHiredList destroys MercenaryID = %d\n", m->m_iID);
        TakeFromTable(m);
    }
    return true;
}

namespace
{
// His knight deleted and his vassal destroyed.
void MsDestroyVassalAndKnight(cMercenary& m)
{
    // The knight goes first, since he is found through the vassal's knight ID.
    if (cKnight* knight = MsKnightOf(m.m_pVassal))
        GetKnightList().DeleteKnight(knight);
    if (m.m_pVassal)
    {
        // The link back to the mercenary is cut while the vassal still exists; afterwards the
        // mercenary's own pointer is cleared so that nothing follows it to a vassal that is gone.
        m.m_pVassal->m_iMercenaryID = -1;
        if (g_pVassalSystem)
            g_pVassalSystem->DestroyInGameVassal(m.m_pVassal);
        m.m_pVassal = nullptr;
    }
}
}  // namespace

// Leaves m_Hired alone, so the caller must have taken him off it first, as HiredGoes does. The
// record is freed on return.
void cMercenarySystem::DestroyHiredMercenaryAndVassalAndKnight(cMercenary* m)
{
    MsDestroyVassalAndKnight(*m);
    m->RemoveFromParcel();
    TakeFromTable(m);
}

// Unlike its hired counterpart this one also takes him off his list. The parcel is left before the
// record is freed because LeaveParcel works on the record.
void cMercenarySystem::DestroyUnhiredMercenaryAndVassalAndKnight(cMercenary* m)
{
    MercLog("cMercenarySystem::DestroyUnhiredMercenaryAndVassalAndKnight MercenaryID = %d\n", m->m_iID);
    MsDestroyVassalAndKnight(*m);
    m->LeaveParcel();
    MsUnlink(m_Unhired, m);
    TakeFromTable(m);
}

void cMercenarySystem::HiredGoes(cMercenary* m, const char* log)
{
    // The ID is copied because the record is gone by the time it is logged and sent. The log
    // format must take exactly this one integer.
    const int32_t id = m->m_iID;
    MsUnlink(m_Hired, m);
    DestroyHiredMercenaryAndVassalAndKnight(m);
    MercLog(log, id);
    if (cMessageSystem* messages = MsMessages())
        messages->GameServerMessageMercenaryHiredDestroyed(id);
}

void AskForMercenaryTarget(int32_t player, const cMercenary& mercenary)
{
    const cVassal* vassal = mercenary.m_pVassal;
    if (!vassal || (vassal->m_iType != VASSAL_AGENT && vassal->m_iType != VASSAL_RETAINER))
        return;
    // Read as a signed byte, so a stored 255 goes out as -1.
    const int32_t sub = int8_t(vassal->m_uSubType);
    if (cMessageSystem* messages = MsMessages())
        messages->GameServerMessageReplaceRetainer(player, vassal->m_iType, sub, vassal->m_iVassalID, 0, -1);
    // A subtype without a name is logged as an empty string.
    const char16_t* name = GetMercenarySubtypeName(vassal->m_iType, sub);
    MercLog(vassal->m_iType == VASSAL_AGENT
                ? "GameServerMessageSelectMercenaryTarget iPlayerID = %d MercenaryID = %d iVassalID = %d %s\n"
                : "GameServerMessageSelectMercenaryTarget iPlayerID = %d iMercenaryID = %d iVassalID = %d %s\n",
            player, mercenary.m_iID, vassal->m_iVassalID, U16ToCp1252(name ? name : u"").c_str());
}

// Uses up an agent whose work is over at once, rather than over several ticks with a record.
// HiredGoes destroys his vassal along with him, so the caller must treat the vassal passed in as
// gone.
void cMercenarySystem::ConsumeInstantAgent(cVassal* vassal)
{
    if (!vassal || vassal->m_iType != VASSAL_AGENT)
        return;
    const int32_t sub = vassal->m_uSubType;
    if (sub != cAgentInfo::MINSTREL && sub != cAgentInfo::DESTITUTE_MONK && sub != cAgentInfo::TRAVELING_TROUPE)
        return;
    if (cMercenary* m = FindMercenaryByID(vassal->m_iMercenaryID))
        HiredGoes(m, "cMercenarySystem::Tick() sends MercenaryHiredDestroyed iMercID = %d \n");
}

// Ownership is read from the vassal, not from m_iHiredBy. Agents and retainers do not count, so
// they take no share of the house's capacity in PlaceNewMercenaries.
int32_t cMercenarySystem::CountTroopMercenariesFor(int32_t player) const
{
    return int32_t(std::count_if(m_Hired.begin(), m_Hired.end(), [player](const cMercenary* m) {
        return m->m_pVassal && MsIsTroopKind(m->m_pVassal->m_iType) && m->m_pVassal->m_iPlayerID == player;
    }));
}

// ---- the tick ------------------------------------------------------------------------------------

void cMercenarySystem::mCheckForDepartedHiredMercenaries()
{
    // Walks a copy, because HiredGoes removes entries from m_Hired.
    const std::vector<cMercenary*> hired = m_Hired;
    for (cMercenary* m : hired)
        if (m->m_pVassal && (m->m_pVassal->m_iFlags & cVassal::FLAG_DEAD))
            HiredGoes(m, "cMercenarySystem::mCheckForDepartedHiredMercenaries sends MercenaryHiredDestroyed iMercID = %d \n");
}

void cMercenarySystem::Tick()
{
    mCheckForDepartedHiredMercenaries();

    // A period of no ticks (a time of 0 s or less) places nobody.
    const int32_t period = gGame.m_Clock.ToTicks(g_MercenaryTuning.m_fTimeToCreateNewMercenary);
    // The test for a positive period comes first and so keeps a zero divisor out of the remainder.
    // With a period of 600 ticks mercenaries are placed on ticks 0, 600, 1200 and so on.
    if (period > 0 && gGame.m_Clock.m_iTickCount % period == 0)
        PlaceNewMercenaries();

    // Again a copy, as those who run out leave m_Unhired during the walk. It is made after the
    // placing, so newcomers already lose a tick in the call that places them.
    const std::vector<cMercenary*> unhired = m_Unhired;
    for (cMercenary* m : unhired)
        if (m->CountDown())
        {
            // The message is sent first because it needs the ID and the record is freed below.
            MercLog("Server sends message MercenaryUnhiredDestroyed MercenaryID = %d\n", m->m_iID);
            if (cMessageSystem* messages = MsMessages())
                messages->GameServerMessageMercenaryUnhiredDestroyed(m->m_iID);
            DestroyUnhiredMercenaryAndVassalAndKnight(m);
        }

    // The hired list may lose members while an agent works: walk the IDs.
    std::vector<int32_t> hired;
    for (const cMercenary* m : m_Hired)
        hired.push_back(m->m_iID);
    for (int32_t id : hired)
    {
        cMercenary* m = FindMercenaryByID(id);
        // An agent who worked earlier in this loop may have removed this one or moved him off the
        // hired list; he is then skipped.
        if (!m || std::find(m_Hired.begin(), m_Hired.end(), m) == m_Hired.end())
            continue;
        bool goes = false;
        if (m->m_pAgent)
        {
            // The record is held here while it works: an agent that uses his
            // mercenary up (and with him the mercenary's records) is then done
            // once, and this record goes with this scope.
            std::unique_ptr<cAgentInfo> agent = std::move(m->m_pAgent);
            const bool done = agent->Tick();
            // The agent's work may have freed the mercenary, so the old pointer is not used again
            // until the ID has been looked up anew.
            m = FindMercenaryByID(id);
            if (!m)
                continue;
            // An unfinished record goes back to its owner, unless the work gave him a new one,
            // which then stays.
            if (!done && !m->m_pAgent)
                m->m_pAgent = std::move(agent);
            goes = done;
        }
        else if (m->m_pVassal && MsIsTroopKind(m->m_pVassal->m_iType) && m->m_pVassal->m_iPlayerID == -1)
        {
            const cKnight* knight = MsKnightOf(m->m_pVassal);
            // A hired troop that belongs to no house lasts as long as its knight leads an army;
            // without a knight or an army it goes.
            goes = !knight || !knight->GetData().GetArmy();
        }
        if (goes)
            HiredGoes(m, "cMercenarySystem::Tick() sends MercenaryHiredDestroyed iMercID = %d \n");
    }
}

// Fills each house towards its capacity in steps: the share already filled sets how many are added
// in one call, and the free places limit that number.
void cMercenarySystem::PlaceNewMercenaries()
{
    if (s_bDisabledInGame)
        return;
    const cMercenaryTuning& t = g_MercenaryTuning;
    for (int32_t player = 0; player < gGame.GetPlayerCount(); ++player)
    {
        cPlayer* house = gGame.GetPlayer(player);
        if (!house)
            continue;
        // Hired mercenaries count when they are troops, while those on offer count whatever their
        // kind, by the owner of the parcel they wait at.
        const int32_t hired = CountTroopMercenariesFor(player);
        int32_t offered = 0;
        for (const cMercenary* m : m_Unhired)
        {
            const cServerResourceParcel* p =
                g_pServerParcelTable && m->m_iParcelID != -1 ? g_pServerParcelTable->GetParcel(m->m_iParcelID) : nullptr;
            if (p && p->GetOwnerPlayerID() == player)
                ++offered;
        }
        int32_t capacity = 0;
        ForEachParcelOf(player, [&capacity](const cServerResourceParcel& p) { capacity += p.GetMercenaryCapacity(); });
        const int32_t have = hired + offered;
        // Also catches a capacity of 0, which would otherwise be the divisor below.
        if (have >= capacity)
            continue;
        // Whole percent, rounded down: 3 of 8 places give 300 / 8 = 37. The levels are tried from
        // index 2 to index 0 and the first that fits wins, so their percentages must rise in that
        // order for each to have an effect. A share above all three keeps the default number.
        const int32_t filled = have * 100 / capacity;
        int32_t n = t.m_iDefaultNumToPlace;
        if (filled <= t.m_LevelPercentage[2])
            n = t.m_LevelCount[2];
        else if (filled <= t.m_LevelPercentage[1])
            n = t.m_LevelCount[1];
        else if (filled <= t.m_LevelPercentage[0])
            n = t.m_LevelCount[0];
        // With 6 of 8 places taken, a level count of 5 becomes 2.
        n = std::min(n, capacity - have);
        for (int32_t i = 0; i < n; ++i)
        {
            // Searched anew for each mercenary, since the last one may have filled the parcel
            // found before.
            cServerResourceParcel* parcel = FindRecruitmentParcel(*house);
            if (!parcel)
                break;
            // The pick is added to the first kind's value, so the type weights must stand in the
            // order in which the vassal kinds are numbered.
            const int32_t kind = VASSAL_MERCENARY_CAPTAIN + g_randomGenerator.PickWeightedFloat(t.m_TypeWeights, 4, 0.0f);
            const int32_t grade = g_randomGenerator.PickWeightedFloat(t.m_GradeWeights, 4, 0.0f);
            // A failed creation uses up its turn; the rest of the loop goes on.
            if (cMercenary* m = CreateMercenary(kind, grade, player))
                m->MoveToParcel(parcel->GetId());
        }
    }
}

// The percentages are running upper bounds and not single shares, so the table must be in rising
// order. With entries of 50, 80 and 100 a roll of 50 takes the first and a roll of 65 the second.
// Null when the roll is above the last bound or the table is empty.
template <class Entry>
const Entry* cMercenarySystem::PickTableEntry(const std::vector<std::unique_ptr<Entry>>& table)
{
    const int32_t roll = g_randomGenerator.Next(100);
    for (const auto& e : table)
        if (e->m_iPercentage >= roll)
            return e.get();
    MercLog("cMercenarySystem::PickTableEntry finds no entry for the roll %d in a table of %d entries\n", roll,
            int32_t(table.size()));
    return nullptr;
}
// The template's body is in this source file, so the two entry types are instantiated explicitly
// for use from elsewhere.
template const cMercTroopEntry* cMercenarySystem::PickTableEntry(const std::vector<std::unique_ptr<cMercTroopEntry>>&);
template const cMercSiegeEntry* cMercenarySystem::PickTableEntry(const std::vector<std::unique_ptr<cMercSiegeEntry>>&);

// Builds the vassal, fills up his knight's companies, then enters the record as for hire and tells
// the clients. He has no parcel yet; the caller places him. Every failure returns null before a
// record or an ID is used.
cMercenary* cMercenarySystem::CreateMercenary(int32_t kind, int32_t grade, int32_t player)
{
    // The grade indexes the troop and siege tables below, so it is checked before anything else.
    if (!g_pVassalSystem || grade < 0 || grade >= cMercenaryTuning::kGrades)
        return nullptr;
    const cMercenaryTuning& t = g_MercenaryTuning;
    const cMercTroopEntry* troop = nullptr;
    const cMercSiegeEntry* siege = nullptr;
    std::string unitType;
    int32_t men = 0;
    // Stays -1 for captains and engineers, who have no subtype.
    int32_t subType = -1;
    switch (kind)
    {
    case VASSAL_MERCENARY_CAPTAIN:
        troop = PickTableEntry(t.m_Troops[grade]);
        if (!troop)
            return nullptr;
        // An entry with an empty unit type stands for the national troop of the house he is made
        // for.
        unitType = troop->m_UnitType.empty() ? MsNationalTroop(gGame.GetPlayer(player)) : troop->m_UnitType;
        men = troop->m_iMenPerCompany;
        break;
    case VASSAL_SIEGE_ENGINEER:
        siege = PickTableEntry(t.m_Siege[grade]);
        if (!siege)
            return nullptr;
        // The first unit goes into the vassal's creation; the entry's other two become extra
        // companies further down.
        unitType = siege->m_UnitType[0];
        men = siege->m_iCount[0];
        break;
    // Agents and retainers are drawn by weights that are saved with the game. They keep an empty
    // unit type and 0 men.
    case VASSAL_AGENT: subType = g_randomGenerator.PickWeighted(s_AgentValues, kAgentValues, 0); break;
    case VASSAL_RETAINER: subType = g_randomGenerator.PickWeighted(s_RetainerValues, kRetainerValues, 0); break;
    default: return nullptr;
    }
    cVassal* vassal = g_pVassalSystem->InGameCreateMercenaryVassal(kind, subType, grade,
                                                                   unitType.empty() ? nullptr : unitType.c_str(), men, men);
    if (!vassal)
        return nullptr;
    if (cKnight* knight = MsKnightOf(vassal))
    {
        cKnightData& d = knight->GetData();
        // Adds a company at full strength, its base, full and current men all equal. When the
        // knight can take no more companies the request is dropped.
        auto addCompany = [&d](const cUnitType* type, int32_t n) {
            cKnightCompany* c = d.AddCompany();
            if (!c)
                return;
            c->m_pUnitType = type;
            c->m_iUnitTypeID = type ? type->m_iID : -1;
            c->m_iBaseMen = c->m_iFullMen = c->m_iCurrentMen = n;
        };
        // Both loops start at 1 because the first unit was already handed to the vassal's
        // creation: a troop entry of 3 companies adds two here. A siege unit name that is not
        // found still adds a company, with type ID -1, whereas an unknown troop type adds none.
        if (siege)
            for (int32_t i = 1; i < 3; ++i)
                if (!siege->m_UnitType[i].empty() && siege->m_iCount[i] > 0)
                    addCompany(MsUnitTypeNamed(siege->m_UnitType[i]), siege->m_iCount[i]);
        if (troop && troop->m_iCompanies > 1)
            if (const cUnitType* type = MsUnitTypeNamed(unitType))
                for (int32_t i = 1; i < troop->m_iCompanies; ++i)
                    addCompany(type, troop->m_iMenPerCompany);
    }
    auto owned = std::make_unique<cMercenary>();
    // The plain pointer stays valid after the move below, since only the ownership passes to the
    // table.
    cMercenary* m = owned.get();
    // The ID is set before Enter, which needs it to choose the bucket, and the vassal and the
    // record are linked both ways before anyone is told.
    m->m_iID = s_iNextMercenaryID++;
    m->m_pVassal = vassal;
    m->m_iVassalID = vassal->m_iVassalID;
    vassal->m_iMercenaryID = m->m_iID;
    Enter(std::move(owned));
    m_Unhired.push_back(m);
    const int32_t unitTypeID = MsIsTroopKind(kind) ? vassal->m_iTroopUnitType : -1;
    // Sent before the caller moves him to a parcel, because a client ignores a move for an ID it
    // does not know.
    if (cMessageSystem* messages = MsMessages())
        messages->GameServerMessageMercenaryCreateVassal(m->m_iID, vassal->m_iVassalID, kind, subType, grade,
                                                         unitTypeID, men, men);
    MercLog("Server sends message MercenaryCreateVassal MercenaryID = %d VassalID = %d UnitTypeID = %d\n", m->m_iID,
            vassal->m_iVassalID, unitTypeID);
    return m;
}

// ---- network client mirrors -----------------------------------------------------------------------

void cMercenarySystem::ClientProcessCreateMercenaryVassal(int32_t mercID, int32_t vassalID, int32_t type,
                                                          int32_t subType, int32_t grade, int32_t unitTypeID,
                                                          int32_t fullMen, int32_t baseMen)
{
    // A message for an ID already in the table is ignored, so a repeated one makes no second
    // vassal.
    if (!g_pVassalSystem || FindMercenaryByID(mercID))
        return;
    // The message carries the unit type's ID, while the vassal's creation wants its name; an
    // unknown ID passes null.
    const cUnitType* unit = gGame.m_pUnitTypes && unitTypeID != -1 ? gGame.m_pUnitTypes->FindUnitTypeByID(unitTypeID)
                                                                   : nullptr;
    cVassal* vassal = g_pVassalSystem->ClientInGameCreateMercenaryVassal(
        vassalID, type, subType, grade, unit ? unit->m_Name.c_str() : nullptr, fullMen, baseMen);
    if (!vassal)
        return;
    auto owned = std::make_unique<cMercenary>();
    cMercenary* m = owned.get();
    // The host's ID is taken over and the local ID counter is not advanced, so later messages find
    // the same mercenary.
    m->m_iID = mercID;
    m->m_pVassal = vassal;
    m->m_iVassalID = vassal->m_iVassalID;
    vassal->m_iMercenaryID = mercID;
    Enter(std::move(owned));
    m_Unhired.push_back(m);
    MercLog("ClientProcessCreateMercenaryVassal MercenaryID = %d iVassalID = %d iUnitTypeID = %d \n", mercID, vassalID,
            unitTypeID);
}

void cMercenarySystem::ClientProcessMercenaryMovedToParcel(int32_t mercID, int32_t parcelID, int32_t hireCost)
{
    cMercenary* m = FindMercenaryByID(mercID);
    if (!m)
        return;
    // A parcel ID of -1 means that he leaves his parcel, and the hire cost in the message is then
    // not used.
    if (parcelID == -1)
        m->LeaveParcel();
    else
    {
        // The parcel ID and the host's price are stored even when the parcel or its lists cannot
        // be found; the price is not worked out again here.
        m->m_iParcelID = parcelID;
        cServerResourceParcel* p = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(parcelID) : nullptr;
        if (cServerResourceParcelMercenaryData* lists = p ? p->GetMercenaryData() : nullptr)
            lists->AddMercenary(m, false);
        m->m_iPrice = hireCost;
    }
    MercLog("ClientProcessMercenaryMovedToParcel iMercID = %d iParcelID = %d \n", mercID, parcelID);
}

void cMercenarySystem::ClientProcessMercenaryHiredByPlayer(int32_t mercID, int32_t player)
{
    cMercenary* m = FindMercenaryByID(mercID);
    if (!m)
        return;
    // The hiring house is kept twice, in the record and in the vassal, and
    // CountTroopMercenariesFor reads the vassal's.
    m->m_iHiredBy = player;
    if (m->m_pVassal)
        m->m_pVassal->SetPlayerID(player);
    cServerResourceParcel* p = g_pServerParcelTable && m->m_iParcelID != -1 ? g_pServerParcelTable->GetParcel(m->m_iParcelID) : nullptr;
    if (cServerResourceParcelMercenaryData* lists = p ? p->GetMercenaryData() : nullptr)
    {
        // He changes lists but keeps his parcel ID, so his parcel can still be found when he is
        // removed or given back.
        lists->RemoveMercenary(m, false);
        lists->AddMercenary(m, true);
    }
    MsUnlink(m_Unhired, m);
    // Keeps him listed once if the message comes again.
    if (std::find(m_Hired.begin(), m_Hired.end(), m) == m_Hired.end())
        m_Hired.push_back(m);
    MercLog("ClientProcessMercenaryHiredByPlayer iMercID = %d iPlayerID = %d \n", mercID, player);
}

// Takes him off m_Hired itself, where the host leaves that to HiredGoes, and sends no message.
void cMercenarySystem::ClientDestroyHiredMercenaryAndVassalAndKnight(cMercenary* m)
{
    MercLog("cMercenarySystem::ClientDestroyHiredMercenaryAndVassalAndKnight MercenaryID = %d\n", m->m_iID);
    MsDestroyVassalAndKnight(*m);
    m->RemoveFromParcel();
    MsUnlink(m_Hired, m);
    TakeFromTable(m);
}

void cMercenarySystem::ClientDestroyUnhiredMercenaryAndVassalAndKnight(cMercenary* m)
{
    MercLog("cMercenarySystem::ClientDestroyUnhiredMercenaryAndVassalAndKnight MercenaryID = %d\n", m->m_iID);
    MsDestroyVassalAndKnight(*m);
    // His entry is removed from the parcel's list directly, where the host's counterpart calls
    // LeaveParcel.
    if (cServerResourceParcel* p =
            g_pServerParcelTable && m->m_iParcelID != -1 ? g_pServerParcelTable->GetParcel(m->m_iParcelID) : nullptr)
        if (cServerResourceParcelMercenaryData* lists = p->GetMercenaryData())
            lists->RemoveMercenary(m, false);
    MsUnlink(m_Unhired, m);
    TakeFromTable(m);
}

// An ID that is not in the table is ignored. The log uses the parameter because the record no
// longer exists by then.
void cMercenarySystem::ClientProcessMercenaryHiredDestroyed(int32_t mercID)
{
    if (cMercenary* m = FindMercenaryByID(mercID))
    {
        ClientDestroyHiredMercenaryAndVassalAndKnight(m);
        MercLog("ClientProcessMercenaryHiredDestroyed iMercID = %d \n", mercID);
    }
}

void cMercenarySystem::ClientProcessMercenaryUnhiredDestroyed(int32_t mercID)
{
    if (cMercenary* m = FindMercenaryByID(mercID))
    {
        ClientDestroyUnhiredMercenaryAndVassalAndKnight(m);
        MercLog("ClientProcessMercenaryUnhiredDestroyed iMercID = %d \n", mercID);
    }
}

// The message names the vassal, so the mercenary is reached through the vassal's mercenary ID. The
// new record replaces and destroys any agent record he had.
void cMercenarySystem::ClientCreateSpyInfo(int32_t vassalID, int32_t player, int32_t region)
{
    const cVassal* vassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(vassalID) : nullptr;
    cMercenary* m = vassal ? FindMercenaryByID(vassal->m_iMercenaryID) : nullptr;
    if (!m)
        return;
    m->m_pAgent = NewAgentRecord<cSpyInfo>(vassalID, player, region);
}

// ---- saving ---------------------------------------------------------------------------------------

void cMercenarySystem::Save(cByteWriter& out) const
{
    // The order of the writes is the format: Load must read the same fields in the same order, and
    // a change to them needs a new version number with a matching branch there.
    out.WriteS32(kVersion);
    out.WriteS32(s_iNextMercenaryID);
    out.WriteS32(GetMercenaryCount());
    ForEachInTable([&out](const cMercenary& m) {
        // The hiring house is not written; RelinkAfterLoad takes it from the vassal.
        out.WriteS32(m.m_iID);
        out.WriteS32(m.m_iParcelID);
        out.WriteS32(m.m_iTimeLeft);
        out.WriteS32(m.m_iPrice);
        out.WriteS32(m.m_pVassal ? m.m_pVassal->m_iVassalID : -1);
        // A byte of 0 or 1 tells whether an agent record follows, and its type byte comes before
        // its body so that Load can create the right class first.
        out.WriteU8(m.m_pAgent ? 1 : 0);
        if (m.m_pAgent)
        {
            out.WriteU8(uint8_t(m.m_pAgent->GetType()));
            m.m_pAgent->Save(out);
        }
    });
    // Each list is a count followed by IDs, the hired before the unhired.
    for (const std::vector<cMercenary*>* list : {&m_Hired, &m_Unhired})
    {
        out.WriteS32(int32_t(list->size()));
        for (const cMercenary* m : *list)
            out.WriteS32(m->m_iID);
    }
    // The weights are written without a count, so changing the length of either array changes the
    // format.
    for (int32_t v : s_RetainerValues)
        out.WriteS32(v);
    for (int32_t v : s_AgentValues)
        out.WriteS32(v);
    out.WriteU8(s_bDisabledInGame ? 1 : 0);
}

namespace
{
// Refuses a negative count or one above the limit, so that a damaged stream cannot ask for a huge
// allocation in MsReadIDs.
bool MsReadCount(cByteReader& in, int32_t& n)
{
    return in.ReadS32(n) && n >= 0 && n <= cMercenarySystem::kMaxLoadedCount;
}
bool MsReadIDs(cByteReader& in, std::vector<int32_t>& ids)
{
    int32_t n = 0;
    if (!MsReadCount(in, n))
        return false;
    ids.resize(size_t(n));
    for (int32_t& id : ids)
        if (!in.ReadS32(id))
            return false;
    return true;
}
}  // namespace

// Returns false at the first field that is missing or out of range; the old contents are gone by
// then and the records read so far stay in the table. After a success the vassal pointers and both
// working lists are still empty until RelinkAfterLoad runs.
bool cMercenarySystem::Load(cByteReader& in)
{
    // Comes before any reading, so values that an older version does not carry keep what the reset
    // gave them.
    ResetValues();
    Clear();
    int32_t version = 0, next = 0, dropped = 0, count = 0;
    if (!in.ReadS32(version) || !in.ReadS32(next))
        return false;
    s_iNextMercenaryID = next;
    // The version decides what is present. Below 1, two integers are read and dropped here; below
    // 0, two more ID lists follow the usual ones; from 1 on the weights are stored, and from 2 on
    // each record has its price. A version 1 stream thus has weights but leaves the prices at 0.
    if (version <= 0 && !(in.ReadS32(dropped) && in.ReadS32(dropped)))
        return false;
    if (!MsReadCount(in, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        auto m = std::make_unique<cMercenary>();
        uint8_t hasAgent = 0;
        if (!in.ReadS32(m->m_iID) || !in.ReadS32(m->m_iParcelID) || !in.ReadS32(m->m_iTimeLeft))
            return false;
        if (version > 1 && !in.ReadS32(m->m_iPrice))
            return false;
        if (!in.ReadS32(m->m_iVassalID) || !in.ReadU8(hasAgent))
            return false;
        if (hasAgent > 0)
        {
            uint8_t type = 0;
            if (!in.ReadU8(type))
                return false;
            // An unknown type byte ends the load, since the length of its body cannot be known.
            m->m_pAgent = cAgentInfo::Create(type);
            if (!m->m_pAgent || !m->m_pAgent->Load(in))
                return false;
        }
        if (FindMercenaryByID(m->m_iID))
            return false;   // one record per ID
        // The table is walked from each bucket's newest record, so a loaded
        // record goes below those read before it: a save after the load
        // writes the records in the order they were read.
        auto& bucket = m_Table[size_t(m->m_iID & (kBuckets - 1))];
        bucket.insert(bucket.begin(), std::move(m));
    }
    // Kept as IDs for now, because the working lists are filled together with the vassal links.
    if (!MsReadIDs(in, m_LoadedHired) || !MsReadIDs(in, m_LoadedUnhired))
        return false;
    if (version < 0)
    {
        // Read only to reach the fields behind them; the contents are thrown away.
        std::vector<int32_t> old;
        if (!MsReadIDs(in, old) || !MsReadIDs(in, old))
            return false;
    }
    if (version >= 1)
    {
        for (int32_t& v : s_RetainerValues)
            if (!in.ReadS32(v))
                return false;
        for (int32_t& v : s_AgentValues)
            if (!in.ReadS32(v))
                return false;
    }
    uint8_t disabled = 0;
    if (!in.ReadU8(disabled))
        return false;
    s_bDisabledInGame = disabled != 0;
    return true;
}

// Must run after both this table and the vassals have been loaded, since it looks up each vassal
// by its saved ID.
void cMercenarySystem::RelinkAfterLoad()
{
    ForEachInTable([](const cMercenary& record) {
        // The walk hands out const references, but the records themselves are not const, so
        // writing through the cast is allowed.
        cMercenary& m = const_cast<cMercenary&>(record);
        m.m_pVassal = g_pVassalSystem && m.m_iVassalID != -1 ? g_pVassalSystem->FindVassal(m.m_iVassalID)
                                                                  : nullptr;
        if (m.m_pVassal)
        {
            // Restores the link from the vassal and takes the hiring house from him, -1 when he
            // serves none. A record whose vassal is not found keeps a null pointer, which the
            // other methods test for.
            m.m_pVassal->m_iMercenaryID = m.m_iID;
            m.m_iHiredBy = m.m_pVassal->m_iPlayerID;
        }
    });
    // An ID listed twice, or in both lists, is kept once.
    auto relink = [this](const std::vector<int32_t>& ids, std::vector<cMercenary*>& list) {
        // IDs without a record are dropped, and the saved order of the others is kept.
        list.clear();
        for (int32_t id : ids)
            if (cMercenary* m = FindMercenaryByID(id);
                m && std::find(m_Hired.begin(), m_Hired.end(), m) == m_Hired.end() &&
                std::find(m_Unhired.begin(), m_Unhired.end(), m) == m_Unhired.end())
                list.push_back(m);
    };
    // The hired list is rebuilt first, so an ID found in both lists ends up as hired.
    relink(m_LoadedHired, m_Hired);
    relink(m_LoadedUnhired, m_Unhired);
    m_LoadedHired.clear();
    m_LoadedUnhired.clear();
}
