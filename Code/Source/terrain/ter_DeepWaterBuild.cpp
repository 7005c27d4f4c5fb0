/*
 * Turns a map's tile layers, flags and vertex heights into the ocean and river patches of a deep
 * water record, block by block. Run grows the water tiles, computes the water surface, marks the
 * river tiles and then creates the patches of every block. Only after all patches exist and are
 * linked to their neighbours does BuildGeometry fill them, first the oceans of the whole map and
 * then the rivers. The later stages read members filled by the earlier ones, so the order of the
 * steps in Run matters.
 */
#include "terrain/ter_DeepWaterBuild.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "maps/cBaseMap.h"
#include "terrain/ter_DeepWaterPatch.h"
#include "terrain/ter_RiverVertices.h"
#include "terrain/ter_WaterClip.h"
#include "terrain/ter_WaterContour.h"

namespace
{
constexpr uint16_t kLayerShallow = 1u << 7;
constexpr uint16_t kLayerDeep = 1u << 8;
constexpr uint16_t kWaterLayers = kLayerShallow | kLayerDeep;
constexpr uint16_t kNoDeepWaterFlag = 0x2000;
// Marks an unused grid point. Real numbers run from 0 to 80 at most, so 255 can't collide with
// one.
constexpr uint8_t kNoVertex = 255;
// A block of 8 by 8 tiles has 9 by 9 corners, which is why the tile count per block must stay 8.
constexpr int32_t kPatchGridPoints = 81;

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The fraction is cut off, not rounded: 0.5 gives 127. Values of 0 or less give 0, and values
// above 1 give 255.
uint8_t AlphaByte(float a)
{
    if (a > 1.0f)
        return 255;
    return a > 0.0f ? uint8_t(a * 255.0f) : 0;
}

// One deep water patch while it is built: the ocean or the k-th river of a block.
struct sBuildPatch
{
    std::unique_ptr<cDeepWaterPatch> patch;  // helper and border lookups
    // Set when the block's 64 tiles all qualify; such a patch can be stored as the plain grid
    // unless clipping touches it.
    bool full = false;
    int32_t river = -1;     // -1 for the ocean
    // Per grid point, row by row, its number in order of first use, or kNoVertex when no tile of
    // the patch touches it.
    uint8_t vertexMap[kPatchGridPoints];
    // Its address is handed to the patch's vertex helper, so it lives here beside the patch, at a
    // place that stays put while the list of rivers grows.
    sDeepWaterNeighbours neighbours;
};

struct sBlock
{
    std::unique_ptr<sBuildPatch> ocean;
    std::vector<std::unique_ptr<sBuildPatch>> rivers;
};

// Does one build. It keeps references to the input and the record, so both must outlive it.
class cBuild
{
public:
    cBuild(const sDeepWaterBuildInput& in, cDeepWaterRecord& record)
        : m_In(in), m_Record(record), m_W(in.width), m_G(in.tilesPerPatch), m_N(in.width / in.tilesPerPatch)
    {
    }

    void Run();

private:
    int32_t Tile(int32_t x, int32_t y) const { return y * m_W + x; }
    bool IsWater(int32_t t) const { return m_Tiles[size_t(t)].water; }
    // Meaningful only after Run has copied the result of the river pass into the marks; before
    // that no tile counts as a river tile.
    bool IsRiverTile(int32_t t) const { return m_Marks[size_t(t)] & DW_MARK_BUILD; }
    // Water is read from the working tiles, so tiles turned into water by the growing step count
    // too, while the flag comes from the unchanged input.
    bool Eligible(int32_t t) const { return IsWater(t) && !(m_In.flags[size_t(t)] & kNoDeepWaterFlag); }
    // Any bit besides the two water layers counts: 0x180 gives false, 0x101 gives true. It decides
    // whether a tile's water has to be clipped against the terrain.
    bool HasLandLayer(int32_t t) const { return m_In.usedLayers[size_t(t)] & ~kWaterLayers; }
    const sRiverVertex* RiverRecord(int32_t c, int32_t r, int32_t lx, int32_t ly) const;
    bool CornerInRiver(int32_t c, int32_t r, int32_t lx, int32_t ly, int32_t river) const;
    bool TileInRiver(int32_t c, int32_t r, int32_t lx, int32_t ly, int32_t river) const;
    sWaterPos TerrainPos(int32_t mx, int32_t my) const;
    sWaterPos WaterPos(int32_t mx, int32_t my) const;

    void CreatePatches(int32_t c, int32_t r);
    void BuildVertexList(sBuildPatch& p, int32_t c, int32_t r);
    void BuildGeometry(sBuildPatch& p, int32_t c, int32_t r, sDeepWaterPatchRecord& out);
    void FinishGeometry(sBuildPatch& p, int32_t c, int32_t r, bool clipped,
                        const cDeepRiverPatchTerrainIntersectionData* provider, sDeepWaterPatchRecord& out);
    sBuildPatch* Neighbour(int32_t c, int32_t r, int32_t river) const;

    const sDeepWaterBuildInput& m_In;
    cDeepWaterRecord& m_Record;
    int32_t m_W, m_G, m_N;
    std::vector<sContourTile> m_Tiles;
    std::vector<uint8_t> m_Marks;
    std::vector<sWaterVertex> m_Water;
    sRiverPassOutput m_Rivers;
    std::vector<sBlock> m_Blocks;
};

// The river data of one block corner, or null when the block has no grid or the corner no record.
// lx and ly run from 0 to 8 inclusive, since the grid holds corners and not tiles.
const sRiverVertex* cBuild::RiverRecord(int32_t c, int32_t r, int32_t lx, int32_t ly) const
{
    const std::vector<uint32_t>& grid = m_Rivers.grids[size_t(r * m_N + c)];
    if (grid.empty())
        return nullptr;
    const uint32_t i = grid[size_t(ly * (m_G + 1) + lx)];
    // The cast is there only to call Get on a const object; callers receive a const pointer and
    // just read through it.
    return i == cRiverVertHeap::kNone ? nullptr : const_cast<cRiverVertHeap&>(m_Rivers.heap).Get(i);
}

bool cBuild::CornerInRiver(int32_t c, int32_t r, int32_t lx, int32_t ly, int32_t river) const
{
    const sRiverVertex* v = RiverRecord(c, r, lx, ly);
    return v && v->nearRiver[river] && v->inside[river];
}

// One corner inside the river is enough, so a tile on the bank belongs to it as a whole, and a
// tile where two rivers meet can belong to both.
bool cBuild::TileInRiver(int32_t c, int32_t r, int32_t lx, int32_t ly, int32_t river) const
{
    return CornerInRiver(c, r, lx, ly, river) || CornerInRiver(c, r, lx + 1, ly, river) ||
           CornerInRiver(c, r, lx + 1, ly + 1, river) || CornerInRiver(c, r, lx, ly + 1, river);
}

// Rows run along the first axis and columns along the third: corner mx 3, my 2 lies at (2 x
// tileDepth, height, 3 x tileWidth). The height array has one more entry per row than there are
// tiles.
sWaterPos cBuild::TerrainPos(int32_t mx, int32_t my) const
{
    sWaterPos p;
    p.v[0] = float(my * m_In.tileDepth);
    p.v[1] = m_In.vertexHeights[size_t(my * (m_W + 1) + mx)];
    p.v[2] = float(mx * m_In.tileWidth);
    return p;
}

// Same place as the terrain corner but at the height of the water surface, so the contour must
// have been built first.
sWaterPos cBuild::WaterPos(int32_t mx, int32_t my) const
{
    sWaterPos p = TerrainPos(mx, my);
    p.v[1] = m_Water[size_t(my * (m_W + 1) + mx)].height;
    return p;
}

// Numbers the corners used by the patch's tiles. When the first tile is (0,0), its corners 0, 1,
// 10 and 9 become 0 to 3; tile (1,0) then reuses corners 1 and 10 and adds 2 and 11 as 4 and 5.
void cBuild::BuildVertexList(sBuildPatch& p, int32_t c, int32_t r)
{
    const int32_t a = m_G + 1;
    if (p.full)
    {
        for (int32_t i = 0; i < a * a; ++i)
            p.vertexMap[i] = uint8_t(i);
        return;
    }
    std::memset(p.vertexMap, kNoVertex, sizeof p.vertexMap);
    uint8_t next = 0;
    const int32_t cdx[4] = {0, 1, 1, 0}, cdy[4] = {0, 0, 1, 1};
    for (int32_t y = 0; y < m_G; ++y)
        for (int32_t x = 0; x < m_G; ++x)
        {
            const int32_t t = Tile(c * m_G + x, r * m_G + y);
            if (!Eligible(t))
                continue;
            // The ocean takes the tiles outside the rivers, a river those river tiles with a
            // corner inside it.
            if (p.river < 0 ? IsRiverTile(t) : (!IsRiverTile(t) || !TileInRiver(c, r, x, y, p.river)))
                continue;
            for (int k = 0; k < 4; ++k)
            {
                uint8_t& v = p.vertexMap[(y + cdy[k]) * a + x + cdx[k]];
                if (v == kNoVertex)
                    v = next++;
            }
        }
}

// Decides which patches a block gets and whether they are full. It needs the river marks and
// corner records, and present has four slots, so the record may hold at most four rivers.
void cBuild::CreatePatches(int32_t c, int32_t r)
{
    sBlock& b = m_Blocks[size_t(r * m_N + c)];
    bool anyOcean = false, allOcean = true, anyRiverTile = false, allRiverWater = true;
    bool present[4] = {false, false, false, false};
    for (int32_t y = 0; y < m_G; ++y)
        for (int32_t x = 0; x < m_G; ++x)
        {
            const int32_t t = Tile(c * m_G + x, r * m_G + y);
            const bool eligible = Eligible(t);
            const bool ocean = eligible && !IsRiverTile(t);
            const bool river = eligible && IsRiverTile(t);
            anyOcean = anyOcean || ocean;
            allOcean = allOcean && ocean;
            allRiverWater = allRiverWater && IsWater(t) && IsRiverTile(t);
            if (river)
            {
                anyRiverTile = true;
                for (int32_t k = 0; k < m_Record.m_iRiverCount; ++k)
                    present[k] = present[k] || TileInRiver(c, r, x, y, k);
            }
        }
    if (anyOcean)
    {
        b.ocean = std::make_unique<sBuildPatch>();
        b.ocean->patch = std::make_unique<cDeepOceanPatch>();
        b.ocean->full = allOcean;
        BuildVertexList(*b.ocean, c, r);
    }
    // Only rivers that reach a tile of this block get a patch, so the list can be shorter than the
    // record's list and is empty for most purposes of a pure ocean block.
    if (anyRiverTile)
        for (int32_t k = 0; k < m_Record.m_iRiverCount; ++k)
        {
            if (!present[k])
                continue;
            auto p = std::make_unique<sBuildPatch>();
            p->full = allRiverWater;
            p->river = k;
            p->patch = std::make_unique<cDeepRiverPatch>(k);
            BuildVertexList(*p, c, r);
            b.rivers.push_back(std::move(p));
        }
}

sBuildPatch* cBuild::Neighbour(int32_t c, int32_t r, int32_t k) const
{
    // Blocks at the edge of the map have no neighbour on that side; the caller passes the null on
    // as a missing link.
    if (c < 0 || r < 0 || c >= m_N || r >= m_N)
        return nullptr;
    const sBlock& b = m_Blocks[size_t(r * m_N + c)];
    if (k < 0)
        return b.ocean.get();
    return size_t(k) < b.rivers.size() ? b.rivers[size_t(k)].get() : nullptr;
}

// Fills the patch's helper with the polygons of its tiles and has FinishGeometry copy them to the
// record. Tiles with a land layer are clipped against the terrain, the others go in as two
// triangles.
void cBuild::BuildGeometry(sBuildPatch& p, int32_t c, int32_t r, sDeepWaterPatchRecord& out)
{
    cVertexBufferHelper& helper = *p.patch->GetHelper();
    cDeepRiverPatchTerrainIntersectionData* provider = nullptr;
    if (p.river >= 0)
    {
        std::vector<uint32_t>& grid = m_Rivers.grids[size_t(r * m_N + c)];
        // The intersection data needs a full array of corners, so a block without one gets 81
        // empty entries. RiverRecord answers null for these just as it does for a missing grid.
        if (grid.empty())
            grid.assign(size_t(m_G + 1) * size_t(m_G + 1), cRiverVertHeap::kNone);
        provider = p.patch->CreateIntersectionData(&m_Rivers.heap, grid.data(), m_G + 1);
    }
    helper.SetIntersectionData(provider);
    const sWaterClipContext context{m_Water.data(), m_W, m_G};
    const int32_t a = m_G + 1;
    const int32_t cdx[4] = {0, 1, 1, 0}, cdy[4] = {0, 0, 1, 1};
    bool clipped = false;
    for (int32_t y = 0; y < m_G; ++y)
        for (int32_t x = 0; x < m_G; ++x)
        {
            const int32_t mx = c * m_G + x, my = r * m_G + y, t = Tile(mx, my);
            // One bit per tile: tile 13 is bit 5 of byte 1. It is cleared here and set again below
            // when clipping reports a swap.
            m_Record.m_TileBitmap[size_t(t) / 8] &= uint8_t(~(1u << (t % 8)));
            bool inPatch = true;
            // The test is on corners, not on the tile itself, so a tile whose four corners were
            // all numbered by its neighbours is built as well.
            for (int k = 0; k < 4; ++k)
                inPatch = inPatch && p.vertexMap[(y + cdy[k]) * a + x + cdx[k]] != kNoVertex;
            if (!inPatch)
                continue;
            sWaterQuad terrain, water;
            for (int k = 0; k < 4; ++k)
            {
                terrain.c[k].x = water.c[k].x = x + cdx[k];
                terrain.c[k].y = water.c[k].y = y + cdy[k];
                terrain.c[k].pos = TerrainPos(mx + cdx[k], my + cdy[k]);
                water.c[k].pos = WaterPos(mx + cdx[k], my + cdy[k]);
            }
            if (HasLandLayer(t))
            {
                sWaterPolygon pa, pb;
                bool swapped = false;
                // The call stands left of the || on purpose: with clipped first, the tiles after
                // the first clipped one would never be clipped at all.
                clipped = ClipWaterQuad(terrain, water, float(m_In.tileWidth), pa, pb, helper, c, r, context,
                                        swapped) ||
                          clipped;
                // Clipping may leave either polygon empty or with fewer than three vertices, and
                // those enclose no area.
                for (const sWaterPolygon* poly : {&pa, &pb})
                    if (poly->count >= 3)
                        helper.AddPolygon(poly->v, poly->count);
                if (swapped)
                    m_Record.m_TileBitmap[size_t(t) / 8] |= uint8_t(1u << (t % 8));
            }
            else
            {
                int32_t v[4];
                for (int k = 0; k < 4; ++k)
                    v[k] = helper.AddGridVertex(water.c[k].x, water.c[k].y, water.c[k].pos);
                // The corners go round the tile, so these two triangles share the diagonal from
                // corner 1 to corner 3 and have the same winding.
                const int32_t t1[3] = {v[0], v[1], v[3]}, t2[3] = {v[1], v[2], v[3]};
                helper.AddPolygon(t1, 3);
                helper.AddPolygon(t2, 3);
            }
        }
    // The copy must come before the release because it still reads the provider's entries. The
    // helper is detached before the release too, so it doesn't keep a pointer to released data.
    FinishGeometry(p, c, r, clipped, provider, out);
    helper.SetIntersectionData(nullptr);
    p.patch->ReleaseIntersectionData(provider);
}

// Writes positions, alphas and, for a river, foam and texture coordinates. An unclipped full patch
// becomes the 81 grid corners without indices of its own; any other patch is copied from the
// helper with its indices.
void cBuild::FinishGeometry(sBuildPatch& p, int32_t c, int32_t r, bool clipped,
                            const cDeepRiverPatchTerrainIntersectionData* provider, sDeepWaterPatchRecord& out)
{
    const int32_t a = m_G + 1;
    const bool river = p.river >= 0;
    // Turns a block's corner number into the map's: point 20 is row 2, column 2 of the block, and
    // block (1, 0) adds 8 to the column.
    auto gridAlpha = [&](int32_t point) {
        return AlphaByte(m_Water[size_t((r * m_G + point / a) * (m_W + 1) + c * m_G + point % a)].alpha);
    };
    out = sDeepWaterPatchRecord{};
    if (p.full && !clipped)
    {
        out.full = true;
        out.positions.resize(size_t(a * a));
        out.alphas.resize(size_t(a * a));
        for (int32_t i = 0; i < a * a; ++i)
        {
            out.positions[size_t(i)] = WaterPos(c * m_G + i % a, r * m_G + i / a);
            out.alphas[size_t(i)] = gridAlpha(i);
            if (river)
            {
                const sRiverVertex* rv = RiverRecord(c, r, i % a, i / a);
                out.foam.push_back(rv ? rv->foam[p.river] : 0.0f);
                out.u.push_back(rv ? rv->u[p.river] : 0.0f);
                out.v.push_back(rv ? rv->v[p.river] : 0.0f);
            }
        }
    }
    else
    {
        const cVertexBufferHelper& helper = *p.patch->GetHelper();
        const int32_t count = helper.GetVertexCount();
        out.full = false;
        // A patch that clipping left without triangles keeps its arrays empty.
        if (count > 0 && helper.GetIndexCount() > 0)
        {
            out.positions.resize(size_t(count));
            helper.CopyPositions(out.positions.data(), int32_t(sizeof(sWaterPos)), 0);
            out.indices.resize(size_t(helper.GetIndexCount()));
            helper.CopyIndices(out.indices.data());
            out.alphas.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
            {
                float value = 0.0f;
                const int32_t code = helper.GetEdgeVertexValue(i, value);
                // A negative code means the vertex is no grid corner and brings its own alpha in
                // value; otherwise the code is the corner's number and the alpha comes from the
                // water surface.
                float alpha = code < 0 ? std::clamp(value, 0.0f, 1.0f) * 255.0f : float(gridAlpha(code));
                if (river)
                {
                    float factor = 0.0f, foam = 0.0f, u = 0.0f, v = 0.0f;
                    if (code < 0)
                    {
                        // The entry holds alpha factor, foam, u and v in this order. Without an
                        // entry or a corner record the factor stays 0 and the vertex is fully
                        // transparent.
                        if (const float* e = provider ? provider->GetEntry(helper.GetIntersectionIndex(i)) : nullptr)
                            factor = e[0], foam = e[1], u = e[2], v = e[3];
                    }
                    else if (const sRiverVertex* rv = RiverRecord(c, r, code % a, code / a))
                        factor = rv->alphaFactor[p.river], foam = rv->foam[p.river], u = rv->u[p.river],
                        v = rv->v[p.river];
                    // The factor scales the alpha within 0 to 255: an edge value of 0.5 gives
                    // 127.5, a factor of 0.5 makes it 63.75, and 63 is stored.
                    alpha *= std::clamp(factor, 0.0f, 1.0f);
                    out.foam.push_back(foam);
                    out.u.push_back(u);
                    out.v.push_back(v);
                }
                out.alphas[size_t(i)] = uint8_t(std::clamp(alpha, 0.0f, 255.0f));
            }
        }
    }
    // Done once per patch after the last vertex, since it works on the patch's complete lists of
    // coordinates.
    if (river)
        cDeepRiverPatch::NormalizeTextureCoordinates(out.u, out.v);
}

void cBuild::Run()
{
    const size_t tiles = size_t(m_W) * size_t(m_W);
    m_Tiles.assign(tiles, {});
    m_Marks.assign(tiles, 0);
    for (size_t i = 0; i < tiles; ++i)
    {
        const uint16_t used = m_In.usedLayers[i];
        // Only the deep layer makes a tile water here. The shallow layer counts neither as water
        // nor as land.
        m_Tiles[i].water = used & kLayerDeep;
        m_Tiles[i].landLayer = used & 0x7F;
        m_Tiles[i].flags = m_In.flags[i];
        m_Marks[i] = (used & ~kWaterLayers) ? 0 : DW_MARK_WATER_ONLY;
    }
    m_Record.m_TileBitmap.assign(tiles / 8, 0);
    cGrownTiles grown;
    // The distance is held to 0 to 64 whatever the record says. What this step changes is noted in
    // grown, so that it can be undone at the end.
    GrowWaterTiles(m_W, std::clamp(GetWaterParameterInt(m_Record, WP_MAX_TILE_DIST), 0, 64), 0, kNoDeepWaterFlag,
                   m_Tiles, grown);
    sContourParameters cp;
    const bool bl = m_In.combatMap;
    cp.maxDepthForAlpha = GetWaterParameterFloat(m_Record, bl ? WP_MAX_DEPTH_FOR_ALPHA_BL : WP_MAX_DEPTH_FOR_ALPHA);
    cp.minDepthForAlpha = GetWaterParameterFloat(m_Record, bl ? WP_MIN_DEPTH_FOR_ALPHA_BL : WP_MIN_DEPTH_FOR_ALPHA);
    cp.heightRatioFilter = GetWaterParameterFloat(m_Record, WP_HEIGHT_RATIO_FILTER);
    cp.globalAltOffset = GetWaterParameterFloat(m_Record, WP_GLOBAL_ALT_OFFSET);
    BuildWaterContour(m_W, m_G, m_Tiles, m_In.vertexHeights, cp, m_Water);

    std::vector<uint8_t> waterTiles(tiles, 0);
    // Taken after the growing step, so the river pass sees the grown water as well.
    for (size_t i = 0; i < tiles; ++i)
        waterTiles[i] = m_Tiles[i].water ? 1 : 0;
    sRiverPassInput rin;
    rin.width = m_W;
    rin.tilesPerPatch = m_G;
    rin.tileSizeX = m_In.tileWidth;
    rin.tileSizeY = m_In.tileDepth;
    rin.waterTiles = &waterTiles;
    rin.rivers = m_Record.m_Rivers;
    rin.riverCount = m_Record.m_iRiverCount;
    rin.whitewaterDistance = GetWaterParameterFloat(m_Record, WP_WHITEWATER_DISTANCE);
    BuildRiverVertices(rin, m_Rivers);
    for (size_t i = 0; i < tiles; ++i)
        if (m_Rivers.riverTiles[i])
            m_Marks[i] |= DW_MARK_BUILD;

    m_Blocks.clear();
    m_Blocks.resize(size_t(m_N) * size_t(m_N));
    for (int32_t r = 0; r < m_N; ++r)
        for (int32_t c = 0; c < m_N; ++c)
            CreatePatches(c, r);
    // Every helper is empty before the first patch is built, so a patch finds
    // border vertices only in the patches built before it.
    const int32_t dc[4] = {0, 1, 0, -1}, dr[4] = {-1, 0, 1, 0};
    // All patches of all blocks exist by now, so each link can be set whichever block comes first.
    // The sides go in the order row above, next column, row below, previous column.
    for (int32_t r = 0; r < m_N; ++r)
        for (int32_t c = 0; c < m_N; ++c)
        {
            sBlock& b = m_Blocks[size_t(r * m_N + c)];
            auto reset = [&](sBuildPatch& p, int32_t k) {
                for (int d = 0; d < 4; ++d)
                {
                    sBuildPatch* n = Neighbour(c + dc[d], r + dr[d], k);
                    p.neighbours.p[d] = n ? n->patch.get() : nullptr;
                }
                p.patch->ResetVertexBufferHelper(m_G + 1, &p.neighbours);
            };
            if (b.ocean)
                reset(*b.ocean, -1);
            for (size_t k = 0; k < b.rivers.size(); ++k)
                reset(*b.rivers[k], int32_t(k));
        }
    m_Record.m_Patches.assign(size_t(m_N) * size_t(m_N), {});
    // Blocks are built row by row, so a patch can meet border vertices of the blocks above and
    // before it, while those after and below are still empty.
    for (int32_t r = 0; r < m_N; ++r)
        for (int32_t c = 0; c < m_N; ++c)
        {
            sBlock& b = m_Blocks[size_t(r * m_N + c)];
            sTerrainPatchDeepWater& rec = m_Record.m_Patches[size_t(r * m_N + c)];
            rec.hasOcean = b.ocean != nullptr;
            if (b.ocean)
                BuildGeometry(*b.ocean, c, r, rec.ocean);
        }
    for (int32_t r = 0; r < m_N; ++r)
        for (int32_t c = 0; c < m_N; ++c)
        {
            sBlock& b = m_Blocks[size_t(r * m_N + c)];
            sTerrainPatchDeepWater& rec = m_Record.m_Patches[size_t(r * m_N + c)];
            for (auto& p : b.rivers)
            {
                sRiverPatchRecord rp;
                rp.river = uint32_t(p->river);
                BuildGeometry(*p, c, r, rp.patch);
                rec.rivers.push_back(std::move(rp));
            }
        }
    // Must wait until the last patch is built, because Eligible reads the grown tiles.
    grown.Restore(m_Tiles);
    m_Record.m_SharedIndices = cDeepWaterPatch::BuildStripIndices(m_G);
}
}  // namespace

// Parameters are stored as 32-bit words and a float is kept by its bit pattern: 1.0 is the word
// 0x3F800000. Reading an index with the accessor of the other type gives a meaningless number, and
// the index isn't checked.
float GetWaterParameterFloat(const cDeepWaterRecord& r, int32_t i)
{
    float f;
    std::memcpy(&f, &r.m_Parameters[i], 4);
    return f;
}

int32_t GetWaterParameterInt(const cDeepWaterRecord& r, int32_t i)
{
    return int32_t(r.m_Parameters[i]);
}

void SetWaterParameterFloat(cDeepWaterRecord& r, int32_t i, float v)
{
    r.m_Parameters[i] = Bits(v);
}

void SetWaterParameterInt(cDeepWaterRecord& r, int32_t i, int32_t v)
{
    r.m_Parameters[i] = uint32_t(v);
}

void SetDefaultWaterParameters(cDeepWaterRecord& r)
{
    SetWaterParameterFloat(r, WP_MAX_DEPTH_FOR_ALPHA, 0.00001f);
    SetWaterParameterFloat(r, WP_MAX_DEPTH_FOR_ALPHA_BL, 0.00001f);
    SetWaterParameterFloat(r, WP_MIN_DEPTH_FOR_ALPHA, 0.0f);
    SetWaterParameterFloat(r, WP_MIN_DEPTH_FOR_ALPHA_BL, 0.0f);
    SetWaterParameterFloat(r, WP_HEIGHT_RATIO_FILTER, 0.4f);
    SetWaterParameterFloat(r, WP_GLOBAL_ALT_OFFSET, 0.0f);
    SetWaterParameterInt(r, WP_MAX_TILE_DIST, 4);
    SetWaterParameterFloat(r, WP_WHITEWATER_DISTANCE, 2.0f);
    // Every parameter numbered from the first to the last of these, both included, is set to the
    // integer 4, so a float parameter must not be placed between them.
    for (int32_t i = WP_NUM_OCEAN_NON_SHADER; i <= WP_NUM_MOAT_SHADER; ++i)
        SetWaterParameterInt(r, i, 4);
}

// Copies what the build needs out of the map. It returns false and leaves the input untouched
// unless the map has tiles, is square and has a width divisible by 8. A width of 8 passes here but
// is refused by BuildDeepWaterGeometry, which wants at least 16.
bool GatherDeepWaterInput(const cBaseMap& map, sDeepWaterBuildInput& in)
{
    const cTileMap& tiles = map.GetTileMap();
    const int32_t w = map.GetWidthInTiles();
    if (!tiles.HasTiles() || w <= 0 || w != map.GetHeightInTiles() || w % 8 != 0 || tiles.GetWidth() != w)
        return false;
    in.width = w;
    in.tilesPerPatch = 8;
    in.tileWidth = map.GetTileSizeX();
    in.tileDepth = map.GetTileSizeY();
    in.combatMap = map.GetMapKind() == 1;
    in.usedLayers.resize(size_t(w) * size_t(w));
    in.flags.resize(size_t(w) * size_t(w));
    for (int32_t i = 0; i < w * w; ++i)
    {
        in.usedLayers[size_t(i)] = tiles.GetTileAt(i).usedLayers;
        in.flags[size_t(i)] = tiles.GetTileAt(i).flags;
    }
    // Heights belong to corners, so a map of 16 tiles a side has 17 by 17 of them.
    in.vertexHeights.resize(size_t(w + 1) * size_t(w + 1));
    for (int32_t y = 0; y <= w; ++y)
        for (int32_t x = 0; x <= w; ++x)
            in.vertexHeights[size_t(y * (w + 1) + x)] = map.GetVertexElevation(x, y);
    return true;
}

// Checks sizes before anything is written, so on false the record is unchanged. The record must
// already hold its parameters and rivers, because the build reads both from it. The array sizes
// are tested here because the build indexes them unchecked.
bool BuildDeepWaterGeometry(const sDeepWaterBuildInput& in, cDeepWaterRecord& record)
{
    const int32_t w = in.width, g = in.tilesPerPatch;
    if (g != 8 || w < 16 || w > 512 || w % g != 0 || in.tileWidth <= 0 || in.tileDepth <= 0 ||
        in.usedLayers.size() != size_t(w) * size_t(w) || in.flags.size() != size_t(w) * size_t(w) ||
        in.vertexHeights.size() != size_t(w + 1) * size_t(w + 1))
        return false;
    cBuild(in, record).Run();
    return true;
}
