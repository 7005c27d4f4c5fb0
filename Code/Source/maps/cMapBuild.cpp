// cBaseMap: building a map from its bitmaps, writing them back, and the drivers
// of the tile matching pass.
#include "maps/cBaseMap.h"

#include <cmath>
#include <string>

#include "core/CrtRand.h"
#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/RandomGenerator.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "core/cFrameTimer.h"
#include "core/cLogFile.h"
#include "maps/cMapBitmap.h"
#include "maps/cMapList.h"
#include "maps/cOverviewMap.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTileset.h"
#include "render/BaseMouseCursor.h"
#include "render/ter_BaseScene.h"
#include "shell/util_Game.h"

namespace
{
// Layer given to a pixel whose colour matches no defined terrain type.
constexpr int32_t kUnknownTerrain = 8;
// Elevation of a tile whose bitmap value lies in none of the ranges.
constexpr float kNoRangeElevation = -10.0f;
constexpr int32_t kRoadPage = 6;
constexpr int32_t kImportedRoadValue = 8;
constexpr int32_t kMatchTimer = 19;
const char16_t* const kMatchLog = u"Logs\\TextureExportLog.txt";

// One list shared by all maps, constructed on the first call.
std::vector<cBaseMap::sElevationRange>& ElevationRanges()
{
    static std::vector<cBaseMap::sElevationRange> s_Ranges;
    return s_Ranges;
}

// Loads a map bitmap; a file that cannot be read is logged with its reason.
bool LoadBitmap(const char16_t* pPath, cMapBitmap& bitmap)
{
    std::string error;
    if (bitmap.Load(pPath, error))
        return true;
    LogMapMessage(u"cMapBitmap::Load - %s: %hs\n", pPath ? pPath : u"(none)", error.c_str());
    return false;
}

// A signed 32-bit integer for a float quotient; out of range (or not a number): 0.
int32_t TruncatedOrZero(float f)
{
    // Converting a float outside the int32_t range is undefined behaviour, hence the test. The
    // upper bound is 2147483648 because 2147483647 has no exact float.
    return std::isfinite(f) && f > -2147483648.0f && f < 2147483648.0f ? int32_t(f) : 0;
}
}

// Always answers false, so that a caller can show the box and fail in one return statement.
bool cBaseMap::MapError(const char16_t* pText)
{
    GetBaseGame()->MessageBox(pText, u" Error", 0, false);
    return false;
}

// ---------------------------------------------------------------------------
// Elevation ranges

void cBaseMap::AddElevationRange(int32_t low, int32_t high, int32_t elevation)
{
    std::vector<sElevationRange>& r = ElevationRanges();
    if (r.size() == r.capacity())
        r.reserve(r.size() + 5);
    // Order matters: BuildElevation takes the first range that holds a value, both ends included.
    // With 0..100 added before 50..150, the value 60 gets the elevation of the first.
    r.push_back({low, high, elevation});
}

void cBaseMap::ClearElevationRanges()
{
    ElevationRanges().clear();
}

const std::vector<cBaseMap::sElevationRange>& cBaseMap::GetElevationRanges()
{
    return ElevationRanges();
}

// ---------------------------------------------------------------------------
// Building from bitmaps

bool cBaseMap::BuildTerrain(const char16_t* pPath)
{
    cMapBitmap bitmap;
    if (!LoadBitmap(pPath, bitmap))
        return MapError(u"cBaseMap::BuildTerrain - can't load terrain bitmap");
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // A map without tiles takes its size from the bitmap, up to kMaxMapTiles a side. One that has
    // tiles keeps them and goes on to the size test, so a refused bitmap changes no tile.
    if (!m_TileMap.HasTiles() && (w > kMaxMapTiles || h > kMaxMapTiles || !CreateTileMap(w, h)))
        return MapError(u"cBaseMap::BuildTerrain - can't create map");
    if (!IsSize(w, h))
        return MapError(u"cBaseMap::BuildTerrain - wrong size");
    // The colour keys of the defined types, first type first.
    const cTileset* pTileset = GetTileset();
    // Without a tileset the list stays empty and every tile becomes kUnknownTerrain. A negative
    // key turns into a value above 0xFFFFFF and so matches no pixel.
    std::vector<std::pair<uint32_t, int32_t>> keys;
    for (int32_t t = 0; pTileset && t < std::min(pTileset->GetTypeCount(), int32_t(kTileLayers)); ++t)
        if (pTileset->IsTerrainTypeDefined(t))
            keys.emplace_back(uint32_t(pTileset->GetTerrainColorRGB(t)), t);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            SetTileLayer(x, y, 0);
            // A 32-bit file may carry alpha in the fourth byte; left in, it would spoil the
            // comparison with the keys.
            const uint32_t rgb = bitmap.GetPixel(x, y) & 0xFFFFFF;
            int32_t type = kUnknownTerrain;
            for (const auto& k : keys)
                if (k.first == rgb)
                {
                    type = k.second;
                    break;
                }
            SetTileLayer(x, y, type);
            UpdateTileFlagsFromTerrain(x, y);
        }
    BuildMoveGrids();
    CreateTileIdGrid(m_TileMap.GetWidth(), m_TileMap.GetHeight(), true);
    return true;
}

// Works in one of two modes, chosen by size. In a bitmap of the grid's size the low byte of each
// pixel picks an elevation from the ranges. A bitmap of another size is sampled over the grid, and
// z becomes fScale * (pixel - iOffset), taken from the whole pixel.
bool cBaseMap::BuildElevation(const char16_t* pPath, float fScale, int32_t iOffset)
{
    cMapBitmap bitmap;
    if (!LoadBitmap(pPath, bitmap))
        return MapError(u"cBaseMap::BuildElevation - can't load elvation bitmap");
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (!m_TileMap.HasTiles() && (w > kMaxMapTiles || h > kMaxMapTiles || !CreateTileMap(w, h)))
        return MapError(u"cBaseMap::BuildElevation - can't create map");
    const int32_t width = m_TileMap.GetWidth(), height = m_TileMap.GetHeight();
    const std::vector<sElevationRange>& ranges = ElevationRanges();
    if (w == width && h == height)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const int32_t v = int32_t(bitmap.GetPixel(x, y) & 0xFF);
                float z = kNoRangeElevation;
                for (const sElevationRange& r : ranges)
                    if (r.low <= v && v <= r.high)
                    {
                        z = float(r.elevation);
                        break;
                    }
                m_TileMap.GetTile(x, y).z = z;
            }
    }
    else
    {
        // Both ratios are taken against the grid width and kept fractional (a bitmap
        // smaller than the grid stretches over it); each product is truncated. Pixels
        // outside the bitmap (a tall grid over a short bitmap) are not read.
        const float rx = float(w) / float(width), ry = float(h) / float(width);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                // With a bitmap 64 wide over a grid 128 wide, rx is 0.5 and tile x 5 reads pixel
                // 2.
                const int32_t px = int32_t(float(x) * rx), py = int32_t(float(y) * ry);
                if (px >= w || py >= h)
                    continue;
                // The subtraction is unsigned so that it wraps instead of overflowing, and the
                // cast turns a pixel below the offset into a negative difference. Pixel 144 with
                // offset 128 and scale 0.5 gives 16, so z is 8.
                const int32_t diff = int32_t(uint32_t(bitmap.GetPixel(px, py)) - uint32_t(iOffset));
                m_TileMap.GetTile(x, y).z = fScale * float(diff);
            }
    }
    // Stored in both modes, although the ranges do not use them: ExportElevation divides by the
    // scale and adds the offset, and ImportBitmaps passes both to its elevation build.
    m_fElevationScale = fScale;
    m_iElevationOffset = iOffset;
    return true;
}

bool cBaseMap::BuildRoads(const char16_t* pPath)
{
    cMapBitmap bitmap;
    if (!LoadBitmap(pPath, bitmap))
        return MapError(u"cBaseMap::BuildRoads - can't load elvation bitmap");
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (!m_TileMap.HasTiles() && (w > kMaxMapTiles || h > kMaxMapTiles || !CreateTileMap(w, h)))
        return MapError(u"cBaseMap::BuildRoads - can't create map");
    if (!IsSize(w, h))
        return MapError(u"cBaseMap::BuildRoads - wrong size");
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            cMapTile& t = m_TileMap.GetTile(x, y);
            // Clearing the flag and the overlay first lets a new bitmap remove roads that an
            // earlier import left.
            t.flags &= uint16_t(~TILE_FLAG_IMPORTED_ROAD);
            m_TileMap.SetOverlayTileset(x, y, kRoadPage, -1);
            // Only the low byte, the blue component, counts: pure red 0xFF0000 is no road, while
            // the white that ExportRoads writes is one.
            if (bitmap.GetPixel(x, y) & 0xFF)
            {
                t.flags |= TILE_FLAG_IMPORTED_ROAD;
                m_TileMap.SetOverlayTileset(x, y, kRoadPage, kImportedRoadValue);
            }
        }
    return true;
}

bool cBaseMap::ApplyTileElevation(bool bNegate, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float fScale,
                                  int32_t iBase)
{
    if (!m_TileMap.HasTiles())
        return MapError(u"cBaseMap::ApplyTileElevation - map does not exist to apply elevation to");
    const cTileset* pTileset = GetTileset();
    if (!pTileset)
        return MapError(u"cBaseMap::ApplyTileElevation - no tileset");
    if (pTileset->GetSetupA() < 1)
        return MapError(u"cBaseMap::ApplyTileElevation - invalid tileset");
    ClampTileRect(x0, y0, x1, y1);
    // Each tile of the rectangle gets the same amount added: iBase 100 and fScale 0.5 give (128 -
    // 100) * 0.5 = 14, or -14 with bNegate. Repeated calls add up, and a call with the opposite
    // bNegate takes one back, apart from float rounding.
    const float s = bNegate ? -fScale : fScale;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            m_TileMap.GetTile(x, y).z += float(128 - iBase) * s;
    return true;
}

bool cBaseMap::ApplyTileElevationToMap(bool bNegate, float fScale, int32_t iBase)
{
    return ApplyTileElevation(bNegate, 0, 0, m_TileMap.GetWidth() - 1, m_TileMap.GetHeight() - 1, fScale, iBase);
}

void cBaseMap::BuildBlankMap(int32_t n)
{
    // A map that already has tiles keeps its size and is blanked whole. A failed creation returns
    // without a message box.
    if (!m_TileMap.HasTiles() && !CreateTileMap(n, n))
        return;
    for (int32_t y = 0; y < m_TileMap.GetHeight(); ++y)
        for (int32_t x = 0; x < m_TileMap.GetWidth(); ++x)
        {
            SetTileLayer(x, y, 0);
            m_TileMap.GetTile(x, y).z = 0.0f;
            UpdateTileFlagsFromTerrain(x, y);
        }
    BuildMoveGrids();
    CreateTileIdGrid(n, n, true);
}

// ---------------------------------------------------------------------------
// Export

namespace
{
// Shared body of the three exports: pixel(x, y, tile) supplies the colour of each tile, and the
// bitmap is as large as the grid. A grid without tiles, or beyond the bitmap's side limit, shows
// pError; a failed save is only logged.
template <class tPixel>
bool ExportBitmap(const cTileMap& grid, const char16_t* pPath, const char16_t* pError, tPixel&& pixel)
{
    cMapBitmap bitmap;
    if (!grid.HasTiles() || !bitmap.Create(grid.GetWidth(), grid.GetHeight()))
        return cBaseMap::MapError(pError), false;
    for (int32_t y = 0; y < grid.GetHeight(); ++y)
        for (int32_t x = 0; x < grid.GetWidth(); ++x)
            bitmap.SetPixel(x, y, pixel(x, y, grid.GetTile(x, y)));
    if (!bitmap.Save(pPath))
    {
        LogMapMessage(u"cBaseMap::Export - can't write %s\n", pPath ? pPath : u"(none)");
        return false;
    }
    return true;
}
}

bool cBaseMap::ExportTerrain(const char16_t* pPath)
{
    const cTileset* pTileset = GetTileset();
    return ExportBitmap(m_TileMap, pPath, u"cBaseMap::ExportTerrain - can't load terrain bitmap",
                        [&](int32_t x, int32_t y, const cMapTile&) {
                            // The reverse of the colour lookup in BuildTerrain, for the top layer.
                            // No tileset, or a negative key, gives black.
                            const int32_t key = pTileset ? pTileset->GetTerrainColorRGB(GetTopTileLayer(x, y)) : -1;
                            return key < 0 ? 0u : uint32_t(key);
                        });
}

bool cBaseMap::ExportElevation(const char16_t* pPath)
{
    // Without a scale (no elevation build has set one) every elevation is written as
    // the offset: there is no quotient to write.
    if (m_fElevationScale == 0.0f)
        LogMapMessage(u"cBaseMap::ExportElevation - elevation scale 0, elevations written as the offset %d\n",
                      m_iElevationOffset);
    const float scale = m_fElevationScale;
    const int32_t offset = m_iElevationOffset;
    return ExportBitmap(m_TileMap, pPath, u"cBaseMap::ExportElevation - can't load terrain bitmap",
                        [scale, offset](int32_t, int32_t, const cMapTile& t) {
                            // Reverses the sampled mode of BuildElevation: z 8 with scale 0.5 and
                            // offset 128 gives 16 + 128 = 144. The quotient is truncated toward
                            // zero.
                            const int32_t q = scale == 0.0f ? 0 : TruncatedOrZero(t.z / scale);
                            return uint32_t(q) + uint32_t(offset);
                        });
}

bool cBaseMap::ExportRoads(const char16_t* pPath)
{
    return ExportBitmap(m_TileMap, pPath, u"cBaseMap::ExportElevation - can't load terrain bitmap",
                        [](int32_t, int32_t, const cMapTile& t) {
                            return (t.flags & TILE_FLAG_IMPORTED_ROAD) ? 0x00FFFFFFu : 0u;
                        });
}

bool cBaseMap::ExportMap(const char16_t* pName)
{
    if (pName && *pName)
    {
        // The three results are not looked at: a failed export neither stops the others nor
        // changes the answer true.
        ExportTerrain(WFormat(u"map\\bmp\\%sTerrain.bmp", pName).c_str());
        ExportElevation(WFormat(u"map\\bmp\\%sElev.bmp", pName).c_str());
        ExportRoads(WFormat(u"map\\bmp\\%sRoads.bmp", pName).c_str());
        // The terrain preview of the scenario list, under the name without its extension.
        if (cBaseMap* pCurrent = gGame.GetCurrentMap())
            if (cOverviewMap* pOverview = pCurrent->GetOverviewMap())
            {
                std::u16string stem(pName);
                stem.resize(StripFileExtension(stem.data()));
                pOverview->SavePreviewImage(WFormat(u"Scenarios\\PreviewMaps\\%s.tga", stem.c_str()).c_str(), true);
            }
        return true;
    }
    // The previous bitmap moves to its numbered name; the new one takes the recorded
    // name, so both are kept.
    const int32_t slots[3] = {0, 2, 3};
    // The numbers index m_BitmapNames: 0 terrain, 2 elevation, 3 roads.
    for (int32_t slot : slots)
    {
        std::u16string backup;
        // Without a backup the slot is skipped, so that the export does not overwrite the old
        // bitmap.
        if (!BackupBitmapFile(slot, backup))
            continue;
        const char16_t* pPath = m_BitmapNames[slot].c_str();
        if (slot == 0)
            ExportTerrain(pPath);
        else if (slot == 2)
            ExportElevation(pPath);
        else
            ExportRoads(pPath);
    }
    return true;
}

void cBaseMap::GetObjectGroundPosition(const float objectPosition[3], float out[3]) const
{
    out[0] = objectPosition[0];
    out[1] = objectPosition[1];
    // The z passed in is not used. Input and output may be the same array, since x and y are
    // copied unchanged.
    out[2] = GetElevationAtPoint(objectPosition[0], objectPosition[1]);
}

void cBaseMap::ResetOverviewMap()
{
    if (BaseScene* scene = GetCurrentBaseScene(); scene && scene->m_pCursor)
        scene->m_pCursor->HideMouseHelp();
    if (cOverviewMap* pOverview = GetOverviewMap())
    {
        pOverview->UpdateColours();
        pOverview->Rebuild();
    }
}

void cBaseMap::ImportBitmaps(const char16_t* pName, int32_t size, bool bParcels)
{
    Clear();
    m_PatchGrid.Clear();
    if (pName)
    {
        const std::u16string elev = WFormat(u"map\\bmp\\%sElev.bmp", pName);
        const std::u16string terrain = WFormat(u"map\\bmp\\%sTerrain.bmp", pName);
        const std::u16string roads = WFormat(u"map\\bmp\\%sRoads.bmp", pName);
        // A bitmap that does not exist is passed over silently, and the results of the builds are
        // not checked. If the map has no tiles at this point, the first bitmap built sets its
        // size, which terrain and roads must then match.
        if (cFileSystem::Exists(elev.c_str()))
            BuildElevation(elev.c_str(), m_fElevationScale, m_iElevationOffset);
        if (cFileSystem::Exists(terrain.c_str()))
            BuildTerrain(terrain.c_str());
        if (cFileSystem::Exists(roads.c_str()))
            BuildRoads(roads.c_str());
        if (bParcels)
        {
            const std::u16string parcels = WFormat(u"map\\bmp\\%sParcels.bmp", pName);
            if (cFileSystem::Exists(parcels.c_str()))
                BuildParcels(parcels.c_str());
        }
    }
    else
        BuildBlankMap(size);
    // Must follow the builds, which can set the width. One patch covers eight tiles, so a width of
    // 128 gives 16, and the render map is reset to the same count.
    BuildTerrainPatches(GetWidthInTiles() / 8);
    gGame.GetMapList().GetTileRenderMap().Reset(GetWidthInTiles() / 8);
    if (cOverviewMap* pOverview = GetOverviewMap())
        pOverview->RedrawRegion(-1, -1, -1, -1);
}

// ---------------------------------------------------------------------------
// Matching drivers

void cBaseMap::PrepareMatching()
{
    // MatchTiles and RematchTiles replace this seed with 0 before they match; RematchAllTiles
    // keeps it.
    CrtSrand(unsigned(g_randomGenerator.NextSeed()));
}

// The map travels through the matcher as void*, so pMap must be the this pointer given to Match or
// MatchRect.
void cBaseMap::OnTileMatched(void* pMap, int32_t x, int32_t y)
{
    cBaseMap* p = static_cast<cBaseMap*>(pMap);
    p->SetTileId(x, y, p->m_TileMap.GetTile(x, y).layerGraphic[0]);
}

void cBaseMap::OnTileMatchedRect(void* pMap, int32_t x, int32_t y)
{
    OnTileMatched(pMap, x, y);
    cBaseMap* p = static_cast<cBaseMap*>(pMap);
    p->InvalidateTerrain(true);
    if (cTileRenderMap* pRender = p->GetOwnRenderMap())
        pRender->MarkTileDirty(x, y);
}

// Grows the rectangle by one tile on each side and then clamps it, so callers may pass corners
// just outside the map.
void cBaseMap::InvalidateTileRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    x0 -= 1;
    y0 -= 1;
    x1 += 1;
    y1 += 1;
    ClampTileRect(x0, y0, x1, y1);
    m_PatchGrid.SetDirtyRect(x0, y0, x1, y1);
}

void cBaseMap::InvalidateTerrain(bool)
{
    // Every caller asks for the full refresh: the dirty rectangle is rebuilt at the
    // grid's next draw and the visible set is worked out again.
    m_PatchGrid.Invalidate();
}

// One render map serves all the maps of the list. Null unless it is set to this map, which keeps
// callers from marking or redrawing blocks of another one.
cTileRenderMap* cBaseMap::GetOwnRenderMap() const
{
    cTileRenderMap& r = gGame.GetMapList().GetTileRenderMap();
    return r.GetMap() == this ? &r : nullptr;
}

void cBaseMap::MatchTiles()
{
    if (!m_TileMap.HasTiles())
        return;
    PrepareMatching();
    m_TileMap.UpdateTileCenters();
    ComputeWorldBounds();
    (void)g_randomGenerator.NextSeed();
    // Overrides the seed from PrepareMatching with a fixed one, so that CRT random numbers drawn
    // while matching repeat from run to run. The two NextSeed calls still draw from the shared
    // generator; dropping one would shift what its later users get.
    CrtSrand(0);
    cFrameTimer& timer = cFrameTimer::Instance();
    LogPrintf(kMatchLog, u"a", u"START pTileMap->Match = %0.2f\n", double(timer.ElapsedMs(kMatchTimer)));
    m_TileMap.Match(GetTileset(), GetOverlayTileset(), &cBaseMap::OnTileMatched, this);
    LogPrintf(kMatchLog, u"a", u"END pTileMap->Match = %0.2f\n", double(timer.ElapsedMs(kMatchTimer)));
}

// The parameters run x0, x1, y0, y1, unlike the x0, y0, x1, y1 of MatchRect and ClampTileRect.
void cBaseMap::RematchTiles(int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    if (!m_TileMap.HasTiles())
        return;
    PrepareMatching();
    // Widened by one tile each way, so that the neighbours of the given tiles are matched again
    // too.
    x0 -= 1;
    y0 -= 1;
    x1 += 1;
    y1 += 1;
    ClampTileRect(x0, y0, x1, y1);
    (void)g_randomGenerator.NextSeed();
    CrtSrand(0);
    m_TileMap.MatchRect(GetTileset(), GetOverlayTileset(), x0, y0, x1, y1, &cBaseMap::OnTileMatchedRect, this);
    // Away from the map's edges, columns 10..12 are matched as 9..13; this passes 8..13, which
    // InvalidateTileRect grows to 7..14.
    InvalidateTileRect(x0 - 1, y0 - 1, x1, y1);
    InvalidateTerrain(true);
    if (cTileRenderMap* pRender = GetOwnRenderMap())
        pRender->RedrawDirtyBlocks();
}

void cBaseMap::RematchAllTiles()
{
    if (!m_TileMap.HasTiles())
        return;
    // No fixed seed follows here, so random choices made while matching can differ between calls.
    PrepareMatching();
    m_TileMap.MatchRect(GetTileset(), GetOverlayTileset(), 0, 0, m_TileMap.GetWidth() - 1,
                        m_TileMap.GetHeight() - 1, &cBaseMap::OnTileMatchedRect, this);
    InvalidateTileRect(0, 0, m_TileMap.GetWidth() - 1, m_TileMap.GetHeight() - 1);
    InvalidateTerrain(true);
    if (cTileRenderMap* pRender = GetOwnRenderMap())
        pRender->RedrawAllBlocks();
}
