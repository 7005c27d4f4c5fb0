/*
 * Keeps the realm's parcels in a fixed array of slots indexed by parcel ID, with a second list of
 * the same pointers beside it. The array owns the parcels, so whatever creates, replaces or
 * deletes one has to update both. BuildForMap fills the slots from the map's regions and Load from
 * a saved game, while passes such as TickAll walk the list. The functions at the end let scripts
 * reach parcels through the global table.
 */
#include <algorithm>

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"
#include "houses/cParcelRegion.h"
#include "houses/cVassalSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cTileMap.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

cServerParcelTable::cServerParcelTable() { Allocate(); }

cServerParcelTable::~cServerParcelTable()
{
    // The smart pointer frees only the array of pointers, so the parcels themselves have to be
    // deleted here.
    DeleteAll();
}

bool cServerParcelTable::Allocate()
{
    // A new array holds no parcels, so the list is emptied with it. Call this only while no array
    // is held, since parcels in an old one would not be deleted; CreateParcel and Load both test
    // for that.
    m_ParcelList.clear();
    m_ppParcels = std::make_unique<cServerResourceParcel*[]>(size_t(kSlots));
    std::fill(m_ppParcels.get(), m_ppParcels.get() + kSlots, nullptr);
    return true;
}

// Deletes the parcels but keeps the array, with null in each slot, so the table can be filled
// again at once. The highest ID and the port list stay as they were.
void cServerParcelTable::DeleteAll()
{
    m_ParcelList.clear();
    if (!m_ppParcels)
        return;
    for (int32_t i = 0; i < kSlots; ++i)
    {
        delete m_ppParcels[i];
        m_ppParcels[i] = nullptr;
    }
}

// Puts a new parcel into slot id and returns it; the table owns it. An ID outside the slots, or a
// kind that CreateByKind does not make, gives null and leaves the slot as it was.
cServerResourceParcel* cServerParcelTable::CreateParcel(int32_t kind, int32_t id, const float position[3])
{
    if (id < 0 || id >= kSlots)
        return nullptr;
    if (!m_ppParcels)
        Allocate();
    std::unique_ptr<cServerResourceParcel> made = cServerResourceParcel::CreateByKind(kind, id);
    if (!made)
        return nullptr;
    m_iHighestParcelID = std::max(m_iHighestParcelID, id);
    made->GetParcelData().m_iObjectId = id;
    made->GetParcelData().SetPosition(position);
    // An occupied slot is reused: the old parcel leaves the list before it is deleted, since the
    // list would otherwise keep a pointer to freed memory.
    if (cServerResourceParcel* old = m_ppParcels[id])
    {
        RemoveFromList(old);
        delete old;
    }
    m_ppParcels[id] = made.release();
    m_ParcelList.push_back(m_ppParcels[id]);
    return m_ppParcels[id];
}

cServerResourceParcel& cServerParcelTable::Add(int32_t id)
{
    static constexpr float kOrigin[3] = {0, 0, 0};
    return *CreateParcel(cServerResourceParcel::KIND_NORMAL, id < 0 || id >= kSlots ? 0 : id, kOrigin);
}

// Puts pNew into the slot named by pOld's ID and deletes pOld. Nothing here sets pNew's ID, so it
// has to carry the same one already. It joins the end of the list, not the old parcel's place.
void cServerParcelTable::ReplaceParcel(cServerResourceParcel* pOld, cServerResourceParcel* pNew)
{
    const int32_t id = pOld->GetId();
    if (id >= 0 && id < kSlots && m_ppParcels)
        m_ppParcels[id] = pNew;
    RemoveFromList(pOld);
    m_ParcelList.push_back(pNew);
    delete pOld;
}

void cServerParcelTable::RemoveFromList(cServerResourceParcel* parcel)
{
    auto it = std::find(m_ParcelList.begin(), m_ParcelList.end(), parcel);
    if (it != m_ParcelList.end())
        m_ParcelList.erase(it);
}

// Creates a parcel for each region that has a seed tile and a region byte, starting at region 1.
// The highest ID begins again at -1 and CreateParcel raises it.
void cServerParcelTable::BuildForMap()
{
    m_PortParcelIDs = {};
    m_iHighestParcelID = -1;
    cParcelRegionlist* regions = GetParcelRegionlist();
    if (!regions)
        return;
    regions->ClearUnusedParcelIDs();
    const cBaseMap* map = gGame.GetKingdomMap();
    for (int32_t i = 1; i < kParcelRegionCount; ++i)
    {
        cParcelRegion* r = regions->Get(i);
        if (!r)
            continue;
        if (!r->HasSeedTile() || r->m_uRegionID == kNoRegionByte)
        {
            r->m_uRegionID = r->m_uKingdomID = kNoRegionByte;
            continue;
        }
        // Without a map, or with a seed outside it, the parcel is still created, at the origin.
        float position[3] = {0, 0, 0};
        if (map && map->IsValidTile(r->m_Seed[0], r->m_Seed[1]))
        {
            const cMapTile& tile = map->GetTileMap().GetTile(r->m_Seed[0], r->m_Seed[1]);
            position[0] = tile.x, position[1] = tile.y, position[2] = tile.z;
        }
        const int32_t kind = (r->m_uFlags & PARCEL_REGION_ESTATE) ? cServerResourceParcel::KIND_ESTATE
                                                                  : cServerResourceParcel::KIND_NORMAL;
        if (!CreateParcel(kind, r->m_iParcelId, position))
            continue;
        if (r->HasCastleSite())
            m_PortParcelIDs.push_back(i);
    }
}

// Moves the cursor to the next region with a seed tile and returns the parcel of that ID. From
// cursor 7, with region 8 unseeded and 9 seeded, the cursor becomes 9. At the end it returns null,
// keeps the cursor and does not wrap round.
cServerResourceParcel* cServerParcelTable::NextParcelOnMap()
{
    const cParcelRegionlist* regions = GetParcelRegionlist();
    for (int32_t id = std::max(m_iCursor + 1, 1); regions && id < kSlots; ++id)
        if (const cParcelRegion* r = regions->Get(id); r && r->HasSeedTile())
        {
            m_iCursor = id;
            return GetParcel(id);
        }
    return nullptr;
}

cServerResourceParcel* cServerParcelTable::FirstParcelOnMap()
{
    const int32_t before = m_iCursor;
    m_iCursor = 0;
    cServerResourceParcel* p = NextParcelOnMap();
    // The search starts at region 1, so a cursor still at 0 means none was found, and the earlier
    // position is put back.
    if (m_iCursor == 0)
        m_iCursor = before;
    return p;
}

void cServerParcelTable::ClearOccupationAll()
{
    for (cServerResourceParcel* p : m_ParcelList)
        p->ClearOccupationFlags();
}

void cServerParcelTable::CheckLiberationAll()
{
    for (cServerResourceParcel* p : m_ParcelList)
        p->CheckLiberation();
}

void cServerParcelTable::TickAll(double dSecondsPerTick)
{
    for (cServerResourceParcel* p : m_ParcelList)
        p->Tick(dSecondsPerTick);
}

void cServerParcelTable::PrepareAllForNewGame()
{
    for (cServerResourceParcel* p : GetAll())
        p->PrepareForNewGame();
}

void cServerParcelTable::PostLoadAll()
{
    for (cServerResourceParcel* p : GetAll())
        p->PostLoad();
}

// Returns true even when no parcel has this ID, so the result does not tell whether a vassal was
// assigned.
bool cServerParcelTable::AssignVassal(int32_t parcelID, int32_t vassalID, int32_t development)
{
    if (GetParcel(parcelID))
        cServerResourceParcel::AssignVassal(m_ppParcels[parcelID], vassalID, development);
    return true;
}

bool cServerParcelTable::ClientAssignVassal(int32_t parcelID, int32_t vassalID, int32_t development)
{
    if (GetParcel(parcelID))
        cServerResourceParcel::ClientAssignVassal(m_ppParcels[parcelID], vassalID, development);
    return true;
}

bool cServerParcelTable::ClientUnlinkVassal(int32_t parcelID)
{
    if (cServerResourceParcel* parcel = GetParcel(parcelID))
        cServerResourceParcel::ClientUnlinkVassal(parcel);
    return true;
}

void cServerParcelTable::RefreshMainBuildings()
{
    for (cServerResourceParcel* p : m_ParcelList)
    {
        // Only a castle without a vassal (-1) gets the vacant update; other kinds take the normal
        // one even when their vassal is -1.
        if (p->GetKind() == cServerResourceParcel::KIND_CASTLE && p->GetVassal() == -1)
            p->UpdateMainBuildingVacant();
        else
            p->UpdateMainBuilding();
    }
}

void cServerParcelTable::ReportMissingCastleLayouts()
{
    if (m_iMissingCastleLayout == 1)
        QueueDialogCallback(CB_LOADING_ERROR_MISSING_CASTLE, nullptr, nullptr, 0, false);
}

// Writes a version of 0, the highest ID and the port list, then for each slot the kind and the
// parcel's record, or just -1 when it is empty. Load reads in exactly this order, so the two have
// to change together.
void cServerParcelTable::Save(cByteWriter& out) const
{
    out.WriteS32(0);
    out.WriteS32(m_iHighestParcelID);
    out.WriteS32(int32_t(m_PortParcelIDs.size()));
    for (int32_t id : m_PortParcelIDs)
        out.WriteS32(id);
    for (int32_t i = 0; i < kSlots; ++i)
    {
        const cServerResourceParcel* p = GetParcel(i);
        out.WriteS32(p ? p->GetKind() : -1);
        if (p)
            p->Save(out);
    }
}

// Replaces the table's contents with the saved ones. On failure it returns false with no parcels
// left, so a half-read table does not remain.
bool cServerParcelTable::Load(cByteReader& in)
{
    m_iMissingCastleLayout = 0;
    m_PortParcelIDs.clear();
    int32_t version = 0, highest = -1;
    std::vector<int32_t> ports;
    if (!in.ReadS32(version) || !in.ReadS32(highest) ||
        !ReadIdList(in, ports, 0, kSlots - 1, size_t(kSlots)))
    {
        DeleteAll();
        return false;
    }
    m_iVersion = version;
    m_iHighestParcelID = highest;
    m_PortParcelIDs = std::move(ports);
    DeleteAll();
    if (!m_ppParcels)
        Allocate();
    for (int32_t i = 0; i < kSlots; ++i)
    {
        int32_t kind = -1;
        if (!in.ReadS32(kind) || kind < -1 || kind >= cServerResourceParcel::KIND_COUNT)
        {
            DeleteAll();
            return false;
        }
        if (kind == -1)
            continue;
        std::unique_ptr<cServerResourceParcel> p = cServerResourceParcel::CreateByKind(kind, -1);
        // A record whose parcel ID is not its slot is a corrupt file.
        if (!p->Load(in) || p->GetId() != i)
        {
            DeleteAll();
            return false;
        }
        m_ppParcels[i] = p.release();
        m_ParcelList.push_back(m_ppParcels[i]);
    }
    return true;
}

// ---- script functions -------------------------------------------------------------------------

namespace
{
// value, index 0..4: the threshold of the kinds that are not of manor level. An
// operand error or an index outside 0..4 stores nothing.
int32_t SF_ParcelSetProductivityLevel(GSInterpreter* p)
{
    int32_t index = 0, value = 0;
    const bool okIndex = p->PopInteger(index);
    const bool okValue = p->PopInteger(value);
    if (okIndex && okValue && index >= 0 && index < cServerResourceParcel::kLevels)
        cServerResourceParcel::s_ProductivityLevels[index] = value;
    return 0;
}

int32_t SF_ParcelGetType(GSInterpreter* p)
{
    int32_t id = -1;
    p->PopInteger(id);
    const cServerResourceParcel* parcel = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(id) : nullptr;
    p->PushInteger(parcel ? parcel->GetKind() : -1);
    return 0;
}

// (mercenary vassal ID, parcel ID): the local player hires a mercenary at a
// town or city of his own.
int32_t SF_PurchaseMercenary(GSInterpreter* p)
{
    int32_t parcelId = -1, vassalId = -1;
    // The parcel ID is on top of the stack, so it is popped first; the vassal ID is popped even
    // when that fails.
    const bool bParcel = p->PopInteger(parcelId);
    if (!p->PopInteger(vassalId) || !bParcel)
        return 0;
    const User& user = gGame.m_User;
    const cServerResourceParcel* parcel = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(parcelId) : nullptr;
    if (!parcel || !user.IsInGame() || parcel->GetOwnerPlayerID() != user.m_iPlayerID)
        return 0;
    if (!parcel->IsTownOrCity())
        return 0;
    // A parcel in combat leads to the same message as a mercenary that cannot be found. Nothing is
    // hired here: a request goes to the message system, if there is one.
    const bool bAvailable = g_pVassalSystem && g_pVassalSystem->FindVassal(vassalId);
    if (bAvailable && !(parcel->GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_COMBAT))
    {
        gGame.m_User.ClearSelection();
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->RequestHireMercenary(user.m_iPlayerID, parcelId, vassalId);
        GetSoundManager().PlayRealmSoundFile(u"Audio\\Res - Interface\\RLFXHire.wav", 80);
    }
    else
        QueueMessageBoxCall(u"T_ThisMercIsNoLongerAvailable", true, false, nullptr, false);
    return 0;
}

// Names without effect: their number operands are taken and checked.
template <int tCount>
int32_t SF_TakeNumbers(GSInterpreter* p)
{
    for (int i = 0; i < tCount; ++i)
    {
        int32_t v = 0;
        p->PopInteger(v);
    }
    return 0;
}
}  // namespace

// The null pair ends the table. Both productivity level names share one function, so they write
// the same thresholds.
const GSOperatorEntry g_ParcelFunctions[] = {
    {"ParcelSetProductivityLevel", SF_ParcelSetProductivityLevel},
    {"ParcelSetEstateProductivityLevel", SF_ParcelSetProductivityLevel},
    {"ParcelSetMaxParcelProductivity", SF_SetIntegerSetting<&cServerResourceParcel::s_iMaxParcelProductivity>},
    {"ParcelSetMaxEstateParcelProductivity",
     SF_SetIntegerSetting<&cServerResourceParcel::s_iMaxEstateParcelProductivity>},
    {"SetDefaultPercentChanceSpawningBuildingModifier",
     SF_SetIntegerSetting<&cServerResourceParcel::s_iBuildingSpawnChanceModifier>},
    {"ParcelGetType", SF_ParcelGetType},
    {"PurchaseMercenary", SF_PurchaseMercenary},
    {"ToggleCovertTrading", SF_TakeNumbers<2>},
    {"CanParcelCovertTrade", SF_TakeNumbers<2>},
    {"GetFiefKnight", SF_TakeNumbers<2>},
    {"give_permission_to_become_city", SF_TakeNumbers<2>},
    {"give_permission_to_become_league", SF_TakeNumbers<2>},
    {"GiveParcelToKnight", SF_TakeNumbers<3>},
    {nullptr, nullptr},
};
