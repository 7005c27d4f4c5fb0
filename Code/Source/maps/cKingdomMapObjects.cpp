#include "maps/cKingdomMapObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/cClientGame.h"
#include "core/CrtRand.h"
#include "core/WideFormat.h"
#include "houses/cParcelRegion.h"
#include "maps/cDecorationSprites.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapObjectDatabase.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"

namespace {

constexpr uint16_t kFlagTreeObject = 0x120;  // as a loaded tree object marks its tile
constexpr uint16_t kFlagBuilding = 0x200;
constexpr uint16_t kFlagLand = 0x10;
constexpr uint16_t kFlagRoads = 0x808;
constexpr int32_t kSiteSide = 5;  // the 5 x 5 tile square of a parcel site
constexpr int32_t kCastleSpacing = 20;  // tiles between castles at least
constexpr int32_t kCastleGap = 2;  // free tiles between a seed's square and the castle site

// The tile's centre moved by (dx, dy) tiles, at the ground height there.
void TilePoint(const cBaseMap& map, int32_t x, int32_t y, float dx, float dy, float out[3])
{
    const cMapTile& tile = map.GetTileMap().GetTile(x, y);
    float w = 0, d = 0;
    map.GetTileSize(w, d);
    out[0] = tile.x + dx * w;
    out[1] = tile.y + dy * d;
    out[2] = map.GetElevationAtPoint(out[0], out[1]);
}

bool Known(const cMapObjectDatabase& db, int32_t typeId) { return typeId != 0 && db.FindObjectType(typeId); }

int32_t TypeId(const cMapObjectDatabase& db, const char* name)
{
    const cMapObjectType* type = db.FindObjectTypeByName(name);
    return type ? type->typeId : 0;
}

// A building of the named type at tile (x, y) moved by (dx, dy) tiles; its
// footprint's tiles are marked as built on.
bool PlaceBuilding(cBaseMap& map, cServerResourceLevel& level, const cMapObjectDatabase& db, const char* name,
                   int32_t x, int32_t y, float dx, float dy, int32_t value)
{
    const cMapObjectType* type = db.FindObjectTypeByName(name);
    if (!type || !map.ContainsTile(x, y))
        return false;
    float p[3];
    TilePoint(map, x, y, dx, dy, p);
    level.CreateBuilding(type->typeId, p, value);
    int32_t w = 0, d = 0;
    type->GetFootprint(w, d, false);
    for (int32_t j = 0; j < std::max(d, 1); ++j)
        for (int32_t i = 0; i < std::max(w, 1); ++i)
            map.SetTileFlags(x + i - (w - 1) / 2, y + j - (d - 1) / 2, kFlagBuilding, true);
    return true;
}

// Land without water, road or building.
bool IsBuildable(const cBaseMap& map, int32_t x, int32_t y)
{
    if (!map.ContainsTile(x, y) || map.IsWaterTileAt(x, y))
        return false;
    const int32_t flags = map.GetTileFlags(x, y);
    return (flags & kFlagLand) && !(flags & (kFlagRoads | kFlagBuilding));
}

// The centre of mass of the tiles the predicate picks; false when it picks none.
template <typename Pick>
bool CentreOf(const cBaseMap& map, Pick pick, double& cx, double& cy)
{
    double sx = 0, sy = 0;
    int32_t n = 0;
    for (int32_t y = 0; y < map.GetHeightInTiles(); ++y)
        for (int32_t x = 0; x < map.GetWidthInTiles(); ++x)
            if (pick(x, y))
                sx += x, sy += y, ++n;
    if (n == 0)
        return false;
    cx = sx / n, cy = sy / n;
    return true;
}

// The top-left tile of a side x side square of the parcel nearest (cx, cy)
// (its top-left tile's distance from there, ties in row order) whose tiles all
// belong to the parcel, are buildable and pass the test; false when none does.
template <typename Test>
bool FindSquareNear(const cKingdomMap& map, int32_t parcel, int32_t side, double cx, double cy, Test test,
                    int32_t site[2])
{
    const int32_t width = map.GetWidthInTiles(), height = map.GetHeightInTiles();
    std::vector<std::pair<double, int32_t>> candidates;
    for (int32_t y = 0; y + side <= height; ++y)
        for (int32_t x = 0; x + side <= width; ++x)
            candidates.push_back({(x - cx) * (x - cx) + (y - cy) * (y - cy), x + y * width});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& c : candidates) {
        const int32_t x = c.second % width, y = c.second / width;
        bool ok = test(x, y);
        for (int32_t j = 0; j < side && ok; ++j)
            for (int32_t i = 0; i < side && ok; ++i)
                ok = map.GetParcelAtTile(x + i, y + j) == parcel && IsBuildable(map, x + i, y + j);
        if (ok) {
            site[0] = x, site[1] = y;
            return true;
        }
    }
    return false;
}

// The top-left tile of a 5 x 5 site of the parcel nearest its centre of mass
// whose tiles all belong to it and are buildable; false when it has none.
bool FindParcelSite(const cKingdomMap& map, int32_t parcel, int32_t site[2])
{
    double cx = 0, cy = 0;
    if (!CentreOf(map, [&](int32_t x, int32_t y) { return map.GetParcelAtTile(x, y) == parcel; }, cx, cy))
        return false;
    return FindSquareNear(map, parcel, kSiteSide, cx - (kSiteSide - 1) / 2.0, cy - (kSiteSide - 1) / 2.0,
                          [](int32_t, int32_t) { return true; }, site);
}

// The castle site of a parcel whose seed tile's square (side tiles) is at
// seed: the nearest castle-sized square of the parcel that keeps kCastleGap
// tiles off the seed's square, so that the village at the seed has its land
// and the castle its own; false when the parcel has no room for one.
bool FindCastleSite(const cKingdomMap& map, int32_t parcel, const int32_t seed[2], int32_t side, int32_t site[2])
{
    const int32_t castle = cParcelRegion::FootprintSide(0);
    const int32_t x0 = seed[0] - kCastleGap - castle, x1 = seed[0] + side + kCastleGap;
    const int32_t y0 = seed[1] - kCastleGap - castle, y1 = seed[1] + side + kCastleGap;
    const auto apart = [&](int32_t x, int32_t y) { return x <= x0 || x >= x1 || y <= y0 || y >= y1; };
    return FindSquareNear(map, parcel, castle, seed[0], seed[1], apart, site);
}

// Sets the parcel's seed tile and, where it has room, its castle site apart
// from the seed (none where it has not).
void SetParcelSites(const cKingdomMap& map, int32_t parcel, cParcelRegion& record, const int32_t seed[2],
                    int32_t side)
{
    record.m_Seed[0] = seed[0], record.m_Seed[1] = seed[1];
    int32_t castle[2];
    if (FindCastleSite(map, parcel, seed, side, castle))
        record.m_Castle[0] = castle[0], record.m_Castle[1] = castle[1];
    else
        record.m_Castle[0] = record.m_Castle[1] = -1;
}

}  // namespace

namespace {

// A tree object for each prepared slot whose type is in the table, at the tile
// centre moved by its offset; the tile gets the flags when any was placed.
template <typename Slot>
int32_t PlaceSlots(cBaseMap& map, cServerResourceLevel& level, const cMapObjectDatabase& db, int32_t x, int32_t y,
                   int32_t count, uint16_t flags, Slot slotAt)
{
    int32_t placed = 0;
    for (int32_t slot = 0; slot < count; ++slot) {
        int32_t typeId = 0;
        float dx = 0, dy = 0;
        if (!slotAt(slot, typeId, dx, dy) || !Known(db, typeId))
            continue;
        float p[3];
        TilePoint(map, x, y, dx, dy, p);
        level.CreateTree(typeId, p);
        ++placed;
    }
    if (placed)
        map.SetTileFlags(x, y, flags, true);
    return placed;
}

}  // namespace

int32_t PlaceTreeLayout(cBaseMap& map, cServerResourceLevel& level, const cMapObjectDatabase& db, int32_t x,
                        int32_t y, int32_t column, uint32_t tileFlag)
{
    if (!map.ContainsTile(x, y))
        return 0;
    cTreeSpriteTypes& trees = GetTreeSpriteTypes();
    trees.SetupTile(tileFlag, column);
    return PlaceSlots(map, level, db, x, y, trees.GetDensity(), kFlagTreeObject,
                      [&](int32_t slot, int32_t& typeId, float& dx, float& dy) {
                          return trees.GetTree(slot, typeId, dx, dy);
                      });
}

int32_t PlaceScrubScatter(cBaseMap& map, cServerResourceLevel& level, const cMapObjectDatabase& db, int32_t x,
                          int32_t y, int32_t count)
{
    if (count <= 0 || !map.ContainsTile(x, y))
        return 0;
    cScrubSpriteTypes& scrub = GetScrubSpriteTypes();
    scrub.SetupTile(count);
    return PlaceSlots(map, level, db, x, y, scrub.GetCount(), kFlagTreeObject,
                      [&](int32_t slot, int32_t& typeId, float& dx, float& dy) {
                          return scrub.GetScrub(0, slot, typeId, dx, dy);
                      });
}

cKingdomMapObjectCounts PlaceKingdomMapObjects(cKingdomMap& map, cServerResourceLevel& level,
                                               const cMapObjectDatabase& db, int32_t woodLayer, int32_t rockLayer,
                                               unsigned seed)
{
    cKingdomMapObjectCounts counts;
    const int32_t width = map.GetWidthInTiles(), height = map.GetHeightInTiles();
    if (width <= 0 || height <= 0)
        return counts;
    CrtSrand(seed);

    // Parcel buildings first, so that no tree grows on a site. A parcel whose
    // site lies far enough from every castle before it (in parcel order) gets
    // a castle keep on its site; the others a building there.
    cParcelRegionlist& records = map.GetParcelRegions();
    std::vector<std::pair<int32_t, int32_t>> castles;
    std::vector<int32_t> parcels = records.GetActive();
    std::sort(parcels.begin(), parcels.end());
    for (int32_t parcel : parcels) {
        cParcelRegion* record = records.Get(parcel);
        int32_t site[2];
        if (!record)
            continue;
        if (!FindParcelSite(map, parcel, site)) {
            // No square fits: the seed on the parcel's tile nearest its
            // middle, and no building.
            double cx = 0, cy = 0, best = -1.0;
            if (!CentreOf(map, [&](int32_t x, int32_t y) { return map.GetParcelAtTile(x, y) == parcel; }, cx, cy))
                continue;
            int32_t seed[2] = {-1, -1};
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if (map.GetParcelAtTile(x, y) == parcel) {
                        const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                        if (best < 0.0 || d < best)
                            best = d, seed[0] = x, seed[1] = y;
                    }
            SetParcelSites(map, parcel, *record, seed, 1);
            continue;
        }
        // The site is the parcel's seed tile; its castle site lies beside it.
        SetParcelSites(map, parcel, *record, site, kSiteSide);
        const int32_t cx = site[0] + kSiteSide / 2, cy = site[1] + kSiteSide / 2;
        const bool castle = std::none_of(castles.begin(), castles.end(), [&](const auto& c) {
            return (c.first - cx) * (c.first - cx) + (c.second - cy) * (c.second - cy) < kCastleSpacing * kCastleSpacing;
        });
        if (castle) {
            castles.push_back({cx, cy});
            counts.buildings += PlaceBuilding(map, level, db, "Castle_Keep", cx, cy, 0.5f, 0.5f, parcel);
            counts.buildings += PlaceBuilding(map, level, db, "House", cx - 2, cy + 2, 0, 0, parcel);
            counts.buildings += PlaceBuilding(map, level, db, "House", cx + 2, cy + 2, 0, 0, parcel);
            counts.buildings += PlaceBuilding(map, level, db, "Church", cx - 1, cy - 2, 0.5f, 0, parcel);
        } else {
            static const char* const kKinds[] = {"Farmstead", "House", "Church", "Farmstead"};
            counts.buildings += PlaceBuilding(map, level, db, kKinds[parcel % 4], cx, cy, 0.5f, 0, parcel);
            counts.buildings += PlaceBuilding(map, level, db, "House", cx - 2, cy + 1, 0, 0, parcel);
        }
    }

    // A mountain on the middle of the rock.
    double rx = 0, ry = 0;
    if (CentreOf(map, [&](int32_t x, int32_t y) { return map.GetTopTileLayer(x, y) == rockLayer; }, rx, ry)) {
        const int32_t mx = int32_t(std::lround(rx)), my = int32_t(std::lround(ry));
        const int32_t mountain = TypeId(db, "Mountain_1");
        if (map.GetTopTileLayer(mx, my) == rockLayer && mountain) {
            float p[3];
            TilePoint(map, mx, my, 0, 0, p);
            level.CreateTree(mountain, p);
            ++counts.mountains;
        }
    }

    // A tree on every wood tile, pines and broad-leaved trees in stands, and
    // scrub under them and on the open land at the edge of the woods.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (map.GetTileFlags(x, y) & (kFlagRoads | kFlagBuilding) || map.IsWaterTileAt(x, y))
                continue;
            if (map.GetTopTileLayer(x, y) == woodLayer) {
                const bool pines = ((x / 6) * 7 + (y / 5) * 3) % 3 == 0;
                counts.trees += PlaceTreeLayout(map, level, db, x, y, CrtRand() % 3,
                                                pines ? kTileFlagPine : kTileFlagDeciduous);
                counts.scrub += PlaceScrubScatter(map, level, db, x, y, 3);
                continue;
            }
            bool edge = false;
            for (int32_t j = -1; j <= 1 && !edge; ++j)
                for (int32_t i = -1; i <= 1 && !edge; ++i)
                    edge = map.ContainsTile(x + i, y + j) && map.GetTopTileLayer(x + i, y + j) == woodLayer;
            if (edge && map.GetTopTileLayer(x, y) != rockLayer)
                counts.scrub += PlaceScrubScatter(map, level, db, x, y, 2);
        }
    return counts;
}

// ---------------------------------------------------------------------------
// The editor's sprite brushes on the kingdom map

namespace {

// The client models of the objects from firstId on.
void CreateBrushModels(const cServerResourceLevel& level, int32_t firstId)
{
    if (!g_pClientGame)
        return;
    for (const auto& object : level.GetObjects()) {
        const cServerResourceObjectData& data = object->GetData();
        if (data.GetID() >= firstId)
            g_pClientGame->CreateResourceObject(cClientGame::KIND_TREE, object.get(), data.GetTypeID(),
                                                data.GetPosition());
    }
}

// A brush on tile (x, y): what stands there goes, place(level) puts the new
// objects there, and they get their client models.
template <typename tPlace>
void PaintTileObjects(cKingdomMap& map, int32_t x, int32_t y, tPlace place)
{
    if (!map.ContainsTile(x, y))
        return;
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    map.RemoveObjectAtTile(x, y);
    const int32_t firstId = level.GetNextObjectID();
    place(level);
    CreateBrushModels(level, firstId);
}

}  // namespace

void cKingdomMap::RemoveObjectAtTile(int32_t x, int32_t y)
{
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    while (cServerResourceObject* pTree = level.GetResourceObjectAt(this, x, y)) {
        const int32_t id = pTree->GetData().GetID();
        if (g_pClientGame)
            g_pClientGame->RemoveClientObject(id);
        level.RemoveResourceObject(id);
    }
    ClearTreeTileFlags(x, y);
}

void cKingdomMap::PlaceSpriteLayout(int32_t x, int32_t y, int32_t column, uint32_t tileFlag)
{
    PaintTileObjects(*this, x, y, [&](cServerResourceLevel& level) {
        PlaceTreeLayout(*this, level, GetMapObjectDatabase(), x, y, column, tileFlag);
    });
}

void cKingdomMap::PlaceSpriteScatter(int32_t x, int32_t y, int32_t count)
{
    PaintTileObjects(*this, x, y, [&](cServerResourceLevel& level) {
        PlaceScrubScatter(*this, level, GetMapObjectDatabase(), x, y, count);
    });
}

void cKingdomMap::DrawDebugInfo()
{
    gGraphics.DrawDebugText(10, 66, WFormat(u"Grid %0.1fx%0.1f ft ", double(m_fTileSizeX), double(m_fTileSizeY)).c_str());
}
