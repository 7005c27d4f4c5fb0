/*
 * Holds the state records behind the server objects: their stream layouts, their place on the
 * kingdom map and the mercenary lists of a parcel. Derived records read and write the base fields
 * first and their own after them, so Load and Save must change together. Positions are turned into
 * tiles by one method, on which the parcel and visibility queries rest. Mercenary lists load in
 * two steps, first as IDs and then, through ResolveAfterLoad, as pointers.
 */
#include "resource/cServerResourceObjectData.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "houses/cVassalSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cMapList.h"
#include "maps/cTileMap.h"
#include "maps/cTileRenderMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

bool cServerResourceObjectData::Load(cByteReader& in, int32_t version)
{
    // The reads are not tested one by one; the reader's failure state is asked once at the end.
    // After a failure the fields may be partly filled.
    in.ReadS32(m_iTypeId);
    for (float& f : m_Position)
        in.ReadF32(f);
    // For version 0 the ID stays as it was, which keeps the number LoadResourceObjects gave the
    // object before this call.
    if (version >= 1)
        in.ReadS32(m_iObjectId);
    return !in.Failed();
}

void cServerResourceObjectData::Save(cByteWriter& out) const
{
    out.WriteS32(m_iTypeId);
    for (float f : m_Position)
        out.WriteF32(f);
    out.WriteS32(m_iObjectId);
}

void cServerResourceObjectData::GetTilePosition(const cBaseMap* map, int32_t& column, int32_t& row) const
{
    // Both stay -1 when there is no map or it has no tiles; callers test for that.
    column = row = -1;
    if (!map || map->GetWidthInTiles() <= 0 || map->GetHeightInTiles() <= 0)
        return;
    float w = 0, d = 0;
    map->GetTileSize(w, d);
    // Position over tile size: 25 with tiles 10 wide gives 2.5, which is then clamped to the map's
    // columns. A tile size of 0 passes 0 instead of dividing. The third coordinate plays no part.
    column = cTileMap::ClampTileCoordinate(w > 0 ? m_Position[0] * (1.0f / w) : 0.0f, map->GetWidthInTiles());
    row = cTileMap::ClampTileCoordinate(d > 0 ? m_Position[1] * (1.0f / d) : 0.0f, map->GetHeightInTiles());
}

int32_t cServerResourceObjectData::GetParcelIDUnder() const
{
    const cBaseMap* map = gGame.GetKingdomMap();
    int32_t x = -1, y = -1;
    GetTilePosition(map, x, y);
    const int32_t id = map && x >= 0 ? map->GetParcelAtTilePoint(x, y) : -1;
    // Parcel 0 counts as no parcel, just like a negative ID.
    return id > 0 ? id : -1;
}

bool cServerResourceObjectData::IsInVisibleCell() const
{
    int32_t x = -1, y = -1;
    GetTilePosition(gGame.GetKingdomMap(), x, y);
    const cTileRenderMap& render = gGame.GetMapList().GetTileRenderMap();
    const int32_t perRow = render.GetBlocksPerRow();
    // Visibility is kept per block of 8 by 8 tiles, numbered row by row. Tile (17, 9) with 10
    // blocks per row is block 17 / 8 + 9 / 8 * 10 = 12.
    return x >= 0 && y >= 0 && perRow > 0 && render.IsBlockVisible(x / 8 + y / 8 * perRow);
}

// Stricter than GetParcelIDUnder in that the parcel must exist in the server's table, and wider in
// that the eight tiles around are tried when the object's own tile gives none.
int32_t cServerResourceObjectData::FindParcelID() const
{
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!map || map->GetWidthInTiles() <= 0)
        return -1;
    int32_t x = -1, y = -1;
    GetTilePosition(map, x, y);
    auto accepted = [&](int32_t tx, int32_t ty) {
        const int32_t id = map->GetParcelAtTile(tx, ty);
        return id > 0 && id < cServerParcelTable::kSlots && g_pServerParcelTable && g_pServerParcelTable->GetParcel(id)
                   ? id
                   : -1;
    };
    if (const int32_t id = accepted(x, y); id != -1)
        return id;
    // Goes once round the tile, starting at the corner (-1, -1). The first accepted neighbour
    // wins, so this order decides between several parcels.
    static constexpr int32_t kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                                  {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
    for (const auto& n : kNeighbours)
    {
        const int32_t tx = x + n[0], ty = y + n[1];
        // An object on the map's edge has neighbours outside it.
        if (!map->IsValidTile(tx, ty))
            continue;
        if (const int32_t id = accepted(tx, ty); id != -1)
            return id;
    }
    return -1;
}

// ---- moving objects ----------------------------------------------------------------

void cServerResourceMobileObjectData::SetPosition(const float position[3])
{
    // Must run before the new position is stored, or the difference would be 0. Moving from 10 to
    // 12 records 2.
    for (int i = 0; i < 3; ++i)
        m_LastDisplacement[i] = position[i] - m_Position[i];
    m_iLastMoveTick = GetServerGame().m_iTick;
    cServerResourceObjectData::SetPosition(position);
}

void cServerResourceMobileObjectData::SetMotion(const float position[3], int32_t tick, const float displacement[3])
{
    // Uses the base setter, so the given tick and displacement are stored as they are and not
    // derived from the server's tick and the old position.
    cServerResourceObjectData::SetPosition(position);
    m_iLastMoveTick = tick;
    for (int i = 0; i < 3; ++i)
        m_LastDisplacement[i] = displacement[i];
}

// ---- parcels -------------------------------------------------------------------------

bool cServerResourceParcelData::Load(cByteReader& in, int32_t version)
{
    cServerResourceObjectData::Load(in, version);
    // The level takes one signed byte in the stream and is widened afterwards, so only -128 to 127
    // survive a save.
    int8_t level = 0;
    in.ReadU32(m_uFlags);
    in.ReadS32(m_iTickCounter);
    in.ReadS8(level);
    m_iLevel = level;
    in.ReadU16(m_uHalfScale);
    in.ReadS32(m_iVassalID);
    // Older data lacks the ration and the store; the defaults are set first so that a reused
    // record keeps no old values.
    m_fFoodRation = 1.0f;
    if (version >= 4)
        in.ReadF32(m_fFoodRation);
    m_fFoodStored = 0.0f;
    if (version >= 2)
        in.ReadF32(m_fFoodStored);
    // Versions 2 to 5 hold one more int32 here. It is read and thrown away so that whatever
    // follows is read from the right place.
    if (version >= 2 && version <= 5)
    {
        int32_t dropped = 0;
        in.ReadS32(dropped);
    }
    return !in.Failed();
}

void cServerResourceParcelData::Save(cByteWriter& out) const
{
    cServerResourceObjectData::Save(out);
    // Same order as Load, without the extra int32, so this is the layout Load expects for version
    // 6 and above.
    out.WriteU32(m_uFlags);
    out.WriteS32(m_iTickCounter);
    out.WriteS8(int8_t(m_iLevel));
    out.WriteU16(m_uHalfScale);
    out.WriteS32(m_iVassalID);
    out.WriteF32(m_fFoodRation);
    out.WriteF32(m_fFoodStored);
}

cVassal* cServerResourceParcelData::GetVassal() const
{
    // An ID of -1 stands for no vassal; null also comes back while there is no vassal system.
    return m_iVassalID != -1 && g_pVassalSystem ? g_pVassalSystem->FindVassal(m_iVassalID) : nullptr;
}

void cServerResourceParcelData::InitFrom(const cServerResourceParcelData& source)
{
    // A default record supplies the starting values, so they are defined in one place. Only the
    // ID, position, level and half scale come from the source; vassal, food, flags and counters
    // start afresh.
    const cServerResourceParcelData fresh;
    m_uFlags = fresh.m_uFlags;
    m_iTickCounter = fresh.m_iTickCounter;
    m_iVassalID = fresh.m_iVassalID;
    m_iCrownsProduced = fresh.m_iCrownsProduced;
    m_fFoodRation = fresh.m_fFoodRation;
    m_fFoodStored = fresh.m_fFoodStored;
    m_iObjectId = source.m_iObjectId;
    SetPosition(source.m_Position);
    m_iLevel = source.m_iLevel;
    m_uHalfScale = source.m_uHalfScale;
}

// ---- mercenary lists ---------------------------------------------------------------

cMercenary* cServerResourceParcelMercenaryData::GetMercenary(int32_t i, bool hired) const
{
    const auto& list = List(hired);
    // The sign is tested before the cast to an unsigned size. An index outside the list gives
    // null.
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : nullptr;
}

bool cServerResourceParcelMercenaryData::FindMercenary(const cMercenary* m, bool hired) const
{
    const auto& list = List(hired);
    return std::find(list.begin(), list.end(), m) != list.end();
}

void cServerResourceParcelMercenaryData::AddMercenary(cMercenary* m, bool hired)
{
    // Keeps each list free of duplicates, on which RemoveMercenary relies, since it takes out one
    // entry. The hired and for-hire lists are checked separately.
    if (!FindMercenary(m, hired))
        List(hired).push_back(m);
}

// The last entry fills the gap, so removing B from A, B, C, D leaves A, D, C. Indexes into the
// list do not stay valid across a removal.
void cServerResourceParcelMercenaryData::RemoveMercenary(const cMercenary* m, bool hired)
{
    auto& list = List(hired);
    auto it = std::find(list.begin(), list.end(), m);
    if (it == list.end())
        return;
    *it = list.back();
    list.pop_back();
}

bool cServerResourceParcelMercenaryData::Load(cByteReader& in)
{
    m_Hired.clear();
    m_ForHire.clear();
    m_HiredIDs.clear();
    m_ForHireIDs.clear();
    // Hired first, then for hire, as Save writes them.
    for (auto* ids : {&m_HiredIDs, &m_ForHireIDs})
    {
        uint32_t count = 0;
        // Tested before the resize, so a bad count cannot cause a huge allocation. Each ID takes 4
        // bytes: 40 bytes left allow at most 10.
        if (!in.ReadU32(count) || count > kMaxListCount || count > in.Remaining() / 4)
            return false;
        ids->resize(count);
        for (int32_t& id : *ids)
            in.ReadS32(id);
    }
    return !in.Failed();
}

void cServerResourceParcelMercenaryData::Save(cByteWriter& out) const
{
    for (const auto* list : {&m_Hired, &m_ForHire})
    {
        out.WriteS32(int32_t(list->size()));
        // Pointers mean nothing in a later run, so the IDs are stored.
        for (const cMercenary* m : *list)
            out.WriteS32(cMercenarySystem::GetMercenaryID(m));
    }
}

// Turns the loaded IDs into pointers and must run once the mercenary system can find its
// mercenaries. An ID it does not find is left out without an error.
void cServerResourceParcelMercenaryData::ResolveAfterLoad()
{
    m_Hired.clear();
    m_ForHire.clear();
    for (int32_t id : m_HiredIDs)
        if (cMercenary* m = g_pMercenarySystem ? g_pMercenarySystem->FindMercenaryByID(id) : nullptr)
            m_Hired.push_back(m);
    for (int32_t id : m_ForHireIDs)
        if (cMercenary* m = g_pMercenarySystem ? g_pMercenarySystem->FindMercenaryByID(id) : nullptr)
            m_ForHire.push_back(m);
    // The IDs are used up here. A second call without a new Load would therefore leave both lists
    // empty.
    m_HiredIDs = {};
    m_ForHireIDs = {};
}

// ---- buildings -------------------------------------------------------------------------

bool cServerResourceBuildingData::Load(cByteReader& in, int32_t version)
{
    cServerResourceObjectData::Load(in, version);
    // The first value is the one SetBaseType sets; both follow the base fields in every version.
    in.ReadS32(m_iCreationValue);
    in.ReadS32(m_iSecondValue);
    return !in.Failed();
}

void cServerResourceBuildingData::Save(cByteWriter& out) const
{
    cServerResourceObjectData::Save(out);
    out.WriteS32(m_iCreationValue);
    out.WriteS32(m_iSecondValue);
}
