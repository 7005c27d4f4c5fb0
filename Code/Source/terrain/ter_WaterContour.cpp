/*
 * Works out a water height and an alpha for the map vertices from the tiles and the terrain
 * heights. MarkSamples flags the vertices and puts samples, whose terrain height stands for the
 * water level, into a grid of buckets; Run then interpolates the other water vertices from these
 * and derives alpha from the depth. BuildWaterContour fills in the terrain heights first, because
 * choosing samples already reads them. Separately, GrowWaterTiles turns land tiles near water into
 * water, and cGrownTiles remembers them so that Restore can undo it.
 */
#include "terrain/ter_WaterContour.h"

#include <algorithm>
#include <cmath>

namespace
{
// The buckets span 16 x 33 = 528 vertices each way; vertices further out go into the last row or
// column, which simply gets fuller on a larger map.
constexpr int32_t kBuckets = 16;
constexpr int32_t kBucketSize = 33;
// kSample marks a vertex picked as a sample, and kInterpolated one whose own water height still
// comes from the others. kWaterVertex allows interpolation, kShore lets alpha follow the depth,
// and kFarGrown marks a grown tile's corner that no plain water tile touches.
constexpr uint8_t kSample = 0x01, kInterpolated = 0x02, kWaterVertex = 0x04, kShore = 0x10, kFarGrown = 0x20;

struct sVertex
{
    // Stays the terrain height throughout, so that an interpolated height does not depend on the
    // order in which vertices are evaluated.
    float height = 0.0f;
    float result = 0.0f;
    uint8_t flags = 0;
};

struct sPoint
{
    int32_t x, y;
};

// The other tiles around each corner (top-left, top-right, bottom-right, bottom-left).
const int32_t kCornerDx[4] = {0, 1, 1, 0}, kCornerDy[4] = {0, 0, 1, 1};
const int32_t kAround[4][3][2] = {{{-1, 0}, {-1, -1}, {0, -1}},
                                  {{0, -1}, {1, -1}, {1, 0}},
                                  {{1, 0}, {1, 1}, {0, 1}},
                                  {{0, 1}, {-1, 1}, {-1, 0}}};

// Keeps references to the caller's tiles and parameters, so both must outlive it. Vertex rows are
// w + 1 long, tile rows w.
class cContour
{
public:
    cContour(int32_t w, int32_t g, const std::vector<sContourTile>& tiles, const sContourParameters& p)
        : m_w(w), m_g(g), m_n(w / g), m_tiles(tiles), m_p(p), m_v(size_t(w + 1) * size_t(w + 1)),
          m_buckets(kBuckets * kBuckets)
    {
    }

    std::vector<sVertex>& Vertices() { return m_v; }
    sVertex& V(int32_t x, int32_t y) { return m_v[size_t(y) * size_t(m_w + 1) + size_t(x)]; }
    const sContourTile* Tile(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < m_w && y < m_w ? &m_tiles[size_t(y) * size_t(m_w) + size_t(x)] : nullptr;
    }
    bool Eligible(const sContourTile& t) const
    {
        return (t.flags & m_p.requiredFlags) == m_p.requiredFlags && (t.flags & m_p.forbiddenFlags) == 0;
    }
    // Water that growth did not add. A null tile, off the map, is not plain either, so callers
    // that treat the map's edge differently test for null first.
    bool Plain(const sContourTile* t) const
    {
        return t && t->water && !t->grown && (t->flags & m_p.forbiddenFlags) == 0;
    }

    void MarkSamples();
    void Run(std::vector<sWaterVertex>& out);

private:
    void AddSample(int32_t x, int32_t y, bool nearLand);
    float Interpolate(int32_t x, int32_t y);
    float Evaluate(int32_t x, int32_t y);

    int32_t m_w, m_g, m_n;
    const std::vector<sContourTile>& m_tiles;
    const sContourParameters& m_p;
    std::vector<sVertex> m_v;
    std::vector<std::vector<sPoint>> m_buckets;
    // Corner heights in the order top-left, top-right, bottom-right, bottom-left, worked out on
    // first use and used where the patch has no sample.
    struct sPatch
    {
        float c[4] = {0, 0, 0, 0};
        bool computed = false;
        bool noSample = false;
    };
    std::vector<sPatch> m_patches;
};

// The caller has already set kSample, which also keeps a vertex from being added twice; this
// decides whether its height goes into the buckets that Interpolate reads.
void cContour::AddSample(int32_t x, int32_t y, bool nearLand)
{
    if (nearLand)
    {
        // Over the plain water tiles around the vertex: the range of their corner heights.
        float least = 0, greatest = 0;
        bool any = false;
        const int32_t tx[4] = {x - 1, x, x - 1, x}, ty[4] = {y - 1, y - 1, y, y};
        for (int i = 0; i < 4; ++i)
        {
            if (!Plain(Tile(tx[i], ty[i])))
                continue;
            for (int k = 0; k < 4; ++k)
            {
                const float h = V(tx[i] + kCornerDx[k], ty[i] + kCornerDy[k]).height;
                least = any ? std::min(least, h) : h;
                greatest = any ? std::max(greatest, h) : h;
                any = true;
            }
        }
        // With corner heights from 10 to 20, a vertex at 18 has the ratio 0.8 and is left out
        // under a filter of 0.5. Equal heights would divide by zero, so they skip the test and the
        // sample is kept.
        if (any && greatest != least && (V(x, y).height - least) / (greatest - least) > m_p.heightRatioFilter)
            return;  // keeps its own height and lends it to nobody
    }
    const int32_t bx = std::min(x / kBucketSize, kBuckets - 1), by = std::min(y / kBucketSize, kBuckets - 1);
    m_buckets[size_t(by * kBuckets + bx)].push_back({x, y});
}

// The first tile to make a vertex a sample, in row order, decides whether it is interpolated;
// later tiles find kSample set and leave that choice alone.
void cContour::MarkSamples()
{
    for (int32_t y = 0; y < m_w; ++y)
        for (int32_t x = 0; x < m_w; ++x)
        {
            const sContourTile& t = *Tile(x, y);
            if (!t.grown || !Eligible(t))
                continue;
            for (int k = 0; k < 4; ++k)
            {
                // Looks for plain water among the three other tiles at this corner. Where there is
                // none, Run lets the water surface lie below the ground.
                bool open = false;
                for (const auto& d : kAround[k])
                    open = open || Plain(Tile(x + d[0], y + d[1]));
                if (!open)
                    V(x + kCornerDx[k], y + kCornerDy[k]).flags |= kFarGrown;
            }
        }
    for (int32_t y = 0; y < m_w; ++y)
        for (int32_t x = 0; x < m_w; ++x)
        {
            const sContourTile& t = *Tile(x, y);
            if (!t.water)
                continue;
            if (t.grown)
            {
                // A grown tile adds no samples; its corners take their height from the surrounding
                // water unless another tile samples them.
                for (int k = 0; k < 4; ++k)
                    V(x + kCornerDx[k], y + kCornerDy[k]).flags |= kWaterVertex | kShore;
                continue;
            }
            if (!Eligible(t))
                continue;
            if (!t.landLayer)
            {
                for (int k = 0; k < 4; ++k)
                {
                    const int32_t vx = x + kCornerDx[k], vy = y + kCornerDy[k];
                    sVertex& v = V(vx, vy);
                    // In open water a corner becomes a sample where it meets the map's edge or a
                    // tile that is not plain water. The first such tile found decides: the edge
                    // skips the height ratio filter, land applies it.
                    if (!(v.flags & kSample))
                        for (const auto& d : kAround[k])
                        {
                            const sContourTile* o = Tile(x + d[0], y + d[1]);
                            if (!o)
                            {
                                v.flags |= kSample;
                                AddSample(vx, vy, false);
                                break;
                            }
                            if (!Plain(o))
                            {
                                v.flags |= kSample;
                                AddSample(vx, vy, true);
                                break;
                            }
                        }
                }
                for (int k = 0; k < 4; ++k)
                    V(x + kCornerDx[k], y + kCornerDy[k]).flags |= kWaterVertex;
                continue;
            }
            // A shore tile.
            uint8_t mode[4];
            // One corner at land or at the map's edge makes samples of all four. A mode of 0 holds
            // the corner at its own terrain height, while kInterpolated lends that height to
            // others and takes the corner's water height from them.
            bool nearLand[4] = {false, false, false, false};
            bool newSamples = false;
            for (int k = 0; k < 4; ++k)
            {
                sVertex& v = V(x + kCornerDx[k], y + kCornerDy[k]);
                v.flags |= kShore;
                if (v.flags & kSample)
                {
                    mode[k] = v.flags & kInterpolated;
                    continue;
                }
                mode[k] = kInterpolated;
                bool openWater = false;
                for (const auto& d : kAround[k])
                {
                    const sContourTile* o = Tile(x + d[0], y + d[1]);
                    if (!o)
                    {
                        mode[k] = 0;
                        newSamples = true;
                        break;
                    }
                    if (!Plain(o))
                    {
                        newSamples = true;
                        nearLand[k] = true;
                    }
                    else if (!o->landLayer)
                        openWater = true;
                }
                // A corner between land and open water is held at its own height, as it would be
                // if the open water tile had come to it first.
                if (nearLand[k] && openWater)
                    mode[k] = 0;
            }
            if (newSamples)
                for (int k = 0; k < 4; ++k)
                {
                    const int32_t vx = x + kCornerDx[k], vy = y + kCornerDy[k];
                    sVertex& v = V(vx, vy);
                    if (v.flags & kSample)
                        continue;
                    v.flags |= kSample | mode[k];
                    AddSample(vx, vy, nearLand[k]);
                }
            for (int k = 0; k < 4; ++k)
                V(x + kCornerDx[k], y + kCornerDy[k]).flags |= kWaterVertex;
        }
}

// Averages sample heights weighted by 1 / distance, searching rings of buckets outwards from the
// vertex. Heights 10 and 20 at distances 1 and 3 have weights 1 and 1/3 and give 16.67 / 1.33 =
// 12.5.
float cContour::Interpolate(int32_t x, int32_t y)
{
    sVertex& q = V(x, y);
    // Vertices off the water and samples held at their own height need no search.
    if (!(q.flags & kWaterVertex) || ((q.flags & kSample) && !(q.flags & kInterpolated)))
        return q.height;
    const int32_t bx = std::min(x / kBucketSize, kBuckets - 1), by = std::min(y / kBucketSize, kBuckets - 1);
    double s = 0.0, t = 0.0;
    bool done[4] = {false, false, false, false};  // top, bottom, left, right
    auto sumBucket = [&](int32_t cx, int32_t cy, double& weight) {
        for (const sPoint& p : m_buckets[size_t(cy * kBuckets + cx)])
        {
            // An interpolated sample may be in the buckets itself, and its distance of 0 would
            // divide by zero.
            if (p.x == x && p.y == y)
                continue;
            const double dx = double(x - p.x), dy = double(y - p.y);
            const double w = 1.0 / std::sqrt(dx * dx + dy * dy);
            weight += w;
            t += w * double(V(p.x, p.y).height);
        }
    };
    for (int32_t r = 0; r < kBuckets; ++r)
    {
        if (done[0] && done[1] && done[2] && done[3])
            break;
        // R is one over the weight gathered before this ring. While there is none, the large
        // number keeps a side from being closed by the first samples it finds.
        const double R = s > 0.0 ? 1.0 / s : 9999999.0;
        const int32_t x0 = std::max(bx - r, 0), x1 = std::min(bx + r, kBuckets - 1);
        const int32_t y0 = std::max(by - r, 0), y1 = std::min(by + r, kBuckets - 1);
        // Ring 0 is just the vertex's own bucket, so a single side covers it.
        for (int side = 0; side < (r == 0 ? 1 : 4); ++side)
        {
            if (done[side])
                continue;
            double weight = 0.0;
            if (side < 2)
            {
                const int32_t row = side == 0 ? by - r : by + r;
                for (int32_t cx = x0; cx <= x1; ++cx)
                    sumBucket(cx, row, weight);
            }
            else
            {
                const int32_t column = side == 2 ? bx - r : bx + r;
                for (int32_t cy = y0; cy <= y1; ++cy)
                    sumBucket(column, cy, weight);
            }
            // A side is finished when its ring adds less than a tenth of the earlier weight: 0.15
            // after 2.0 is a ratio of 0.075. That last weight still counts. A side without samples
            // stays open and looks further out.
            if (weight > 0.0 && weight * R < 0.1)
                done[side] = true;
            s += weight;
        }
        // Sides the next ring would put outside the buckets are finished.
        if (by - (r + 1) < 0)
            done[0] = true;
        if (by + (r + 1) > kBuckets - 1)
            done[1] = true;
        if (bx - (r + 1) < 0)
            done[2] = true;
        if (bx + (r + 1) > kBuckets - 1)
            done[3] = true;
    }
    if (s > 0.0)
    {
        q.result = float(t / s);
        return q.result;
    }
    // No other sample was found, so the terrain height stands in for an average over zero weight.
    return q.height;
}

// A patch without samples is filled from its four corner heights, so the bucket search runs four
// times for it instead of once per vertex.
float cContour::Evaluate(int32_t x, int32_t y)
{
    // The last row and column of vertices lie past the last patch and are counted to it: with w 16
    // and g 8, x 16 gives 2 and is lowered to 1.
    const int32_t px = std::min(x / m_g, m_n - 1), py = std::min(y / m_g, m_n - 1);
    sPatch& p = m_patches[size_t(py * m_n + px)];
    if (!p.noSample)
        return Interpolate(x, y);
    const int32_t x0 = px * m_g, y0 = py * m_g;
    if (!p.computed)
    {
        p.c[0] = Interpolate(x0, y0);
        p.c[1] = Interpolate(x0 + m_g, y0);
        p.c[2] = Interpolate(x0 + m_g, y0 + m_g);
        p.c[3] = Interpolate(x0, y0 + m_g);
        p.computed = true;
    }
    const float fx = float(x - x0) / float(m_g + 1), fy = float(y - y0) / float(m_g + 1);
    const float top = p.c[0] + fx * (p.c[1] - p.c[0]);
    const float bottom = p.c[3] + fx * (p.c[2] - p.c[3]);
    const float h = top + fy * (bottom - top);
    V(x, y).result = h;
    return h;
}

void cContour::Run(std::vector<sWaterVertex>& out)
{
    m_patches.assign(size_t(m_n) * size_t(m_n), sPatch{});
    for (int32_t py = 0; py < m_n; ++py)
        for (int32_t px = 0; px < m_n; ++px)
        {
            // The test includes the far border, which the next patch shares. One sample or one
            // vertex off the water is enough to have each vertex of the patch interpolated by
            // itself.
            bool noSample = true;
            for (int32_t y = py * m_g; y <= (py + 1) * m_g && noSample; ++y)
                for (int32_t x = px * m_g; x <= (px + 1) * m_g && noSample; ++x)
                {
                    const uint8_t f = V(x, y).flags;
                    noSample = (f & kWaterVertex) && !(f & kSample);
                }
            m_patches[size_t(py * m_n + px)].noSample = noSample;
        }
    out.assign(m_v.size(), sWaterVertex{});
    // Alpha is 0 at depth lo and 1 at hi, with no upper limit, because the clipping uses values
    // above 1 to find where the ramp reaches 1. With lo 1 and hi 5, depth 3 gives 0.5 and depth 11
    // gives 2.5.
    const float lo = m_p.minDepthForAlpha, hi = m_p.maxDepthForAlpha;
    for (int32_t y = 0; y <= m_w; ++y)
        for (int32_t x = 0; x <= m_w; ++x)
        {
            const sVertex& v = V(x, y);
            float h = Evaluate(x, y) + m_p.globalAltOffset;
            float depth = h - v.height;
            float alpha = 1.0f;
            // The ramp is for shore vertices with an interpolated height; open water and samples
            // held at their own height keep alpha 1.
            if ((v.flags & kShore) && (!(v.flags & kSample) || (v.flags & kInterpolated)))
            {
                // Here the surface is lifted to the ground. Samples and far grown corners are left
                // out, so their water can stay below the terrain.
                if (!(v.flags & kSample) && !(v.flags & kFarGrown) && depth < 0.0f)
                {
                    depth = 0.0f;
                    h = v.height;
                }
                // An empty alpha range is a step at its depth instead of a division by zero.
                alpha = hi != lo ? std::max((depth - lo) / (hi - lo), 0.0f) : (depth >= lo ? 1.0f : 0.0f);
            }
            out[size_t(y) * size_t(m_w + 1) + size_t(x)] = {h, alpha};
        }
}
}  // namespace

// Refuses anything but w x w tiles in whole patches with (w + 1) x (w + 1) heights, and leaves out
// empty then. On success out has the same row order as the heights.
bool BuildWaterContour(int32_t w, int32_t g, const std::vector<sContourTile>& tiles,
                       const std::vector<float>& terrainHeights, const sContourParameters& parameters,
                       std::vector<sWaterVertex>& out)
{
    out.clear();
    // g must be known to be above 0 before the remainder is taken, so the order of these tests
    // matters.
    if (w <= 0 || g <= 0 || w % g != 0 || w > 4096 || tiles.size() != size_t(w) * size_t(w) ||
        terrainHeights.size() != size_t(w + 1) * size_t(w + 1))
        return false;
    cContour c(w, g, tiles, parameters);
    for (size_t i = 0; i < terrainHeights.size(); ++i)
        c.Vertices()[i].height = terrainHeights[i];
    c.MarkSamples();
    c.Run(out);
    return true;
}

int32_t cGrownTiles::Add(uint32_t tile)
{
    // Room is made for 64 entries at a time. The result is the new count, not the index of the
    // entry.
    if (m_Tiles.size() == m_Tiles.capacity())
        m_Tiles.reserve(m_Tiles.size() + 64);
    m_Tiles.push_back(tile);
    return int32_t(m_Tiles.size());
}

// Needs the same array that was grown, since tiles are remembered by index. The flags stay as
// growth left them; with water false the contour passes over the tile. The list is emptied, so a
// second call changes nothing and returns 0.
int32_t cGrownTiles::Restore(std::vector<sContourTile>& tiles)
{
    const int32_t before = GetCount();
    for (uint32_t i : m_Tiles)
        if (i < tiles.size())
        {
            tiles[i].grown = false;
            tiles[i].water = false;
        }
    m_Tiles.clear();
    return before;
}

// Drops the list and its memory without touching the tiles, so Restore has to come first if they
// are to become land again.
void cGrownTiles::Free()
{
    m_Tiles.clear();
    m_Tiles.shrink_to_fit();
}

void GrowWaterTiles(int32_t w, int32_t r, uint32_t required, uint32_t forbidden, std::vector<sContourTile>& tiles,
                    cGrownTiles& grown)
{
    // A negative radius or an array of the wrong size leaves the tiles and the list unchanged.
    if (w <= 0 || tiles.size() != size_t(w) * size_t(w) || r < 0)
        return;
    std::vector<uint8_t> grewHere(tiles.size(), 0);
    for (int32_t y = 0; y < w; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            sContourTile& t = tiles[size_t(y * w + x)];
            if (t.water || t.grown)
                continue;
            bool grows = false;
            for (int32_t ny = std::max(y - r, 0); ny <= std::min(y + r, w - 1) && !grows; ++ny)
                for (int32_t nx = std::max(x - r, 0); nx <= std::min(x + r, w - 1) && !grows; ++nx)
                {
                    // Tiles in the same row or column do not count: with r 1 just the four
                    // diagonal ones do, and with r 0 nothing grows.
                    if (ny == y || nx == x)
                        continue;
                    const size_t ni = size_t(ny * w + nx);
                    const sContourTile& o = tiles[ni];
                    // Grown tiles do not make others grow, whether from this scan or an earlier
                    // one, so the water spreads no further than r tiles whatever the scan order.
                    grows = o.water && !o.grown && !grewHere[ni] && (o.flags & required) == required &&
                            (o.flags & forbidden) == 0;
                }
            if (!grows)
                continue;
            // With the required flags set, the grown tile passes Eligible in MarkSamples unless it
            // carries a forbidden flag.
            t.flags |= required;
            t.water = true;
            t.grown = true;
            grewHere[size_t(y * w + x)] = 1;
            grown.Add(uint32_t(y * w + x));
        }
}
