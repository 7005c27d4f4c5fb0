/*
 * Keeps a grid of parcel ids beside the base map's tiles, and saves, loads or builds it from a
 * coloured bitmap. CreateTileIdGrid must have made the grid first, because SetTileParcel drops
 * writes while there is none. Load reads the base record before the parcel cells, since their
 * number comes from the tile map's width and height. BuildParcels goes over the bitmap twice, once
 * to collect colours and once to turn them into ids, then has the borders rebuilt from the counted
 * tiles.
 */
#include "maps/cKingdomMap.h"

#include "client/cClientObjectList.h"
#include "core/ByteStream.h"
#include "core/cProfileTimerSet.h"
#include "maps/cMapBitmap.h"
#include "maps/cTileset.h"

#include <vector>

cKingdomMap::cKingdomMap() : m_pMovingObjects(std::make_unique<cClientObjectList>())
{
    m_BorderSystem.SetMap(this);
}

cKingdomMap::~cKingdomMap()
{
    cKingdomMap::Clear();
}

void cKingdomMap::UpdateClientObjects(float time)
{
    cBaseMap::UpdateClientObjects(time);
    m_pMovingObjects->Update(time);
    m_pMovingObjects->DrawVisible(time);
}

cOverviewMap* cKingdomMap::GetOverviewMap()
{
    if (!m_pOverview)
        m_pOverview = std::make_unique<cKingdomOverview>(this);
    return m_pOverview.get();
}

void cKingdomMap::FreeParcelGrid()
{
    m_pParcels.reset();
    m_iParcelRows = m_iParcelColumns = m_iParcelCount = 0;
}

bool cKingdomMap::CreateTileIdGrid(int32_t columns, int32_t rows, bool bRematch)
{
    if (!AllocateTileIdGrid(columns, rows))
        return false;
    // The old parcel grid stays when the base allocation fails, as that returns first.
    FreeParcelGrid();
    const int32_t count = columns * rows;
    // Without a parcel grid every parcel query answers -1.
    m_pParcels.reset(new (std::nothrow) int32_t[size_t(count)]());
    if (!m_pParcels)
        return false;
    m_iParcelColumns = columns;
    m_iParcelRows = rows;
    m_iParcelCount = count;
    if (bRematch)
        MatchTiles();
    return true;
}

bool cKingdomMap::BuildTerrainPatches(int32_t patchesPerSide)
{
    return BuildPatchGrid(patchesPerSide);
}

void cKingdomMap::Clear()
{
    cBaseMap::Clear();
    m_pMovingObjects->DeleteAll();
    m_bCreated = false;
    m_BorderSystem.Reset();
    FreeParcelGrid();
}

void cKingdomMap::SetTileParcel(int32_t x, int32_t y, int32_t parcel)
{
    const int32_t i = x + y * m_iParcelColumns;
    // x needs its own upper test: with 10 columns, (12, 0) would give cell 12, which is tile (2,
    // 1). For y the cell count does that job, as y = rows gives at least rows x columns.
    if (!m_pParcels || x < 0 || y < 0 || x >= m_iParcelColumns || i >= m_iParcelCount)
        return;
    m_pParcels[size_t(i)] = parcel;
}

int32_t cKingdomMap::GetParcelAtTile(int32_t x, int32_t y) const
{
    const int32_t i = x + y * m_iParcelColumns;
    if (!m_pParcels || x < 0 || y < 0 || x >= m_iParcelColumns || i >= m_iParcelCount)
        return -1;
    const int32_t p = m_pParcels[size_t(i)];
    // Stored ids outside 1..499 read as no parcel, so both 0 and 500 answer -1.
    return (p >= 1 && p <= kMaxParcelId) ? p : -1;
}

int32_t cKingdomMap::GetParcelAtTilePoint(int32_t x, int32_t y) const
{
    return GetParcelAtTile(x, y);
}

void cKingdomMap::Save(cByteWriter& out)
{
    out.WriteS32(kKingdomMapVersion);
    cBaseMap::Save(out);
    WriteTiles(out);
    WriteRivers(out);
    const size_t count = size_t(m_TileMap.GetWidth()) * size_t(m_TileMap.GetHeight());
    std::vector<uint8_t> bytes(count * 4);
    // Cells without a grid entry go out as 0, so the block has width x height x 4 bytes even with
    // no grid, the length Load expects for version 8.
    for (size_t i = 0; i < count; ++i)
        PutLE32(&bytes[i * 4], m_pParcels && i < size_t(m_iParcelCount) ? uint32_t(m_pParcels[i]) : 0);
    out.WriteBytes(bytes.data(), bytes.size());
}

bool cKingdomMap::Load(cByteReader& in)
{
    cProfileScope timer(u"Kingdom map load");
    int32_t version = 0;
    if (!in.ReadS32(version) || version < 0)
        return false;
    m_iVersion = version;
    BeginLoadProgress();
    bool ok = cBaseMap::Load(in);
    StepLoadProgress();
    if (ok && version >= 6)
    {
        const int32_t w = m_TileMap.GetWidth();
        const int32_t h = m_TileMap.GetHeight();
        const size_t cell = version == 6 ? 1 : 4;
        const size_t need = size_t(w) * size_t(h) * cell;
        // Checked before the first cell is read: a 64 x 64 map needs 4096 bytes at version 6 and
        // 16384 at 7 or later. When too few remain, ok turns false and the loop never starts.
        ok = need <= in.Remaining();
        const uint8_t* p = in.Data() + in.Position();
        for (int32_t y = 0; ok && y < h; ++y)
            for (int32_t x = 0; x < w; ++x, p += cell)
                SetTileParcel(x, y, cell == 1 ? int32_t(*p) : int32_t(GetLE32(p)));
        ok = ok && in.Skip(need);
    }
    EndLoadProgress();
    return ok;
}

bool cKingdomMap::BuildParcels(const char16_t* pPath)
{
    cMapBitmap bitmap;
    std::string error;
    if (!bitmap.Load(pPath, error))
    {
        LogMapMessage(u"cKingdomMap::BuildParcels - %s: %hs\n", pPath ? pPath : u"(none)", error.c_str());
        return false;
    }
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (!IsSize(w, h))
        return false;
    // The posts' models go first; then the whole border system is reset.
    m_BorderSystem.DestroyPosts(true);
    m_BorderSystem.Reset();
    m_ParcelRegions.Clear();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            m_BorderSystem.RegisterColour(bitmap.GetPixel(x, y));
    if (m_BorderSystem.GetLeftOutColorCount() > 0)
        LogMapMessage(u"cKingdomMap::BuildParcels - more than %d parcel colours: %d colours get no parcel\n",
                      kMaxParcelColors, m_BorderSystem.GetLeftOutColorCount());
    // Sorting moves the records: the cache of the registering pass is dropped.
    m_BorderSystem.SortColours();
    m_BorderSystem.ResetColourCache();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const uint32_t rgb = bitmap.GetPixel(x, y) & 0xFFFFFF;
            // Ranks are final only after SortColours, hence the second pass. Black and white were
            // registered too but become 0 here; tiles of parcel 0 are still handed to
            // RecordParcelTile.
            const int32_t parcel = rgb == 0 || rgb == 0xFFFFFF ? 0 : m_BorderSystem.FindColour(rgb);
            SetTileParcel(x, y, parcel);
            m_BorderSystem.RecordParcelTile(parcel, x, y);
        }
    RebuildBorders();
    return true;
}
