/*
 * Cuts the two triangles of a tile where water and terrain meet and turns what is left into
 * polygons of helper vertex numbers. ClipWaterQuad picks the diagonal and passes each triangle to
 * ClipWaterTriangle, which sorts the corners into wet and dry, finds the cuts with EdgeCrossing
 * and adds points where alpha passes 1. The helper must have its slot table, because it creates
 * and shares the vertices. Cuts are named from their wet corner, which lets two triangles with a
 * common edge get the same vertex.
 */
#include "terrain/ter_WaterClip.h"

#include <cmath>

namespace
{
// Terrain this little above the water still counts as wet, so that rounding does not make a corner
// at water level dry.
constexpr float kWetTolerance = 0.0001f;
constexpr float kCornerSnap = 0.0001f;
constexpr float kSqrt2 = 1.4142135f;
constexpr float kHalfSqrt2 = 0.70710677f;
constexpr int kY = 0, kH = 1, kX = 2;

sWaterPos Lerp(const sWaterPos& a, const sWaterPos& b, float f)
{
    sWaterPos r;
    for (int i = 0; i < 3; ++i)
        r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * f;
    return r;
}

struct sVec
{
    float x, y, z;
};
sVec Sub(const sWaterPos& a, const sWaterPos& b) { return {a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}; }
sVec UnitCross(const sVec& a, const sVec& b)
{
    sVec c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float len = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    // Corners in one line give a zero product, which stays a zero vector instead of being divided
    // by its length.
    if (len > 0.0f)
        c = {c.x / len, c.y / len, c.z / len};
    return c;
}
float Dot(const sVec& a, const sVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The six pairs computed directly; the other six are these reversed.
bool IsForward(int32_t a, int32_t b)
{
    return (a == 0 && (b == 1 || b == 2 || b == 3)) || (a == 1 && b == 2) || (a == 2 && b == 3) ||
           (a == 3 && b == 1);
}

// The arrays are indexed by quad corner, not by place in the triangle; the corner the triangle
// does not use keeps alpha 0 and counts as dry.
struct sTri
{
    const sWaterQuad* terrain;
    const sWaterQuad* water;
    float tileWidth;
    cVertexBufferHelper* helper;
    float alpha[4];
    bool wet[4];
};

int32_t Grid(const sTri& t, int32_t k)
{
    const sQuadCorner& c = t.water->c[k];
    return t.helper->AddGridVertex(c.x, c.y, c.pos);
}

int32_t Edge(const sTri& t, int32_t k, int32_t n, const sWaterPos& p, int32_t slot, float value, float fraction)
{
    const sQuadCorner& a = t.water->c[k];
    const sQuadCorner& b = t.water->c[n];
    return t.helper->AddEdgeVertex(a.x, a.y, b.x, b.y, p, slot, value, fraction);
}

// The point on edge k -> n where the linear alpha is 1, named from k.
int32_t AlphaOnePoint(const sTri& t, int32_t k, int32_t n, int32_t slot)
{
    // Callers ask only when exactly one end is above 1, so the divisors below cannot be zero.
    const float ak = t.alpha[k], an = t.alpha[n];
    const sWaterPos& pk = t.water->c[k].pos;
    const sWaterPos& pn = t.water->c[n].pos;
    // The interpolation starts at the end with the lower alpha whichever way the edge is named, so
    // both directions give the same position. With alpha 3 at k and 0.5 at n, f is 0.5 / 2.5 = 0.2
    // from n, and the fraction from k is 0.8.
    if (an <= 1.0f)
    {
        const float f = (1.0f - an) / (ak - an);
        return Edge(t, k, n, Lerp(pn, pk, f), slot, 1.0f, 1.0f - f);
    }
    const float f = (1.0f - ak) / (an - ak);
    return Edge(t, k, n, Lerp(pk, pn, f), slot, 1.0f, f);
}
}  // namespace

// Treats both surfaces as straight lines along the edge and solves for the distance at which their
// heights agree. Terrain rising from 0 to 4 over a length of 10 under flat water at 1 has slope
// 0.4, so the distance is 1 / 0.4 = 2.5 and the fraction 0.25.
sWaterPos EdgeCrossing(int32_t a, int32_t b, const sWaterQuad& terrain, const sWaterQuad& water, float tileWidth,
                       float& fraction)
{
    a &= 3;
    b &= 3;
    if (a == b)
    {
        fraction = 0.0f;
        return water.c[a].pos;
    }
    // A reversed pair is computed forwards and its fraction turned round, so an edge gives the
    // same point from either end.
    if (!IsForward(a, b))
    {
        const sWaterPos p = EdgeCrossing(b, a, terrain, water, tileWidth, fraction);
        fraction = 1.0f - fraction;
        return p;
    }
    const sWaterPos& ta = terrain.c[a].pos;
    const sWaterPos& tb = terrain.c[b].pos;
    const sWaterPos& wa = water.c[a].pos;
    const sWaterPos& wb = water.c[b].pos;
    const bool diagonal = (a == 0 && b == 2) || (a == 3 && b == 1);
    const int axis = (a == 0 && b == 1) || (a == 2 && b == 3) ? kX : kY;
    // The length is signed: edge 2 to 3 runs towards smaller x, so len is negative there, and so
    // is dist for a cut within the edge, which keeps the fraction positive. The diagonal length
    // takes the tile to be square.
    const float len = diagonal ? tileWidth * kSqrt2 : tb.v[axis] - ta.v[axis];
    sWaterPos p = wa;
    if (len == 0.0f)
    {
        fraction = 0.0f;
        return p;
    }
    const float st = (tb.v[kH] - ta.v[kH]) / len;
    const float sw = (wb.v[kH] - wa.v[kH]) / len;
    // Parallel surfaces never cross: the point stays at a.
    const float dist = st != sw ? (wa.v[kH] - ta.v[kH]) / (st - sw) : 0.0f;
    p.v[kH] = ta.v[kH] + st * dist;
    if (!diagonal)
        p.v[axis] = wa.v[axis] + dist;
    else if (a == 0)
    {
        p.v[kX] = wa.v[kX] + dist * kHalfSqrt2;
        p.v[kY] = wa.v[kY] + dist * kHalfSqrt2;
    }
    else
    {
        // dist runs along the diagonal, so each axis gets it times half the root of two; from
        // corner 3 to corner 1 world y falls while x rises.
        p.v[kX] = wa.v[kX] + dist * kHalfSqrt2;
        p.v[kY] = wa.v[kY] - dist * kHalfSqrt2;
    }
    fraction = dist / len;
    // A water line through a corner: the corner's own terrain position, so that
    // the patches on both sides of a border, which reach that corner along
    // different edges, make exactly the same vertex.
    if (std::fabs(fraction) <= kCornerSnap)
    {
        fraction = 0.0f;
        return ta;
    }
    if (std::fabs(1.0f - fraction) <= kCornerSnap)
    {
        fraction = 1.0f;
        return tb;
    }
    return p;
}

// Corners 0 and 2 strictly on the same side of the water are joined at once. Otherwise the split
// with the flatter fold wins: the dot product of the two unit normals is 1 for a flat quad and
// falls as the fold sharpens. A tie keeps the diagonal 1-3.
bool ChooseQuadDiagonal(const sWaterQuad& terrain, const sWaterQuad& water)
{
    const float t0 = terrain.c[0].pos.v[kH], w0 = water.c[0].pos.v[kH];
    const float t2 = terrain.c[2].pos.v[kH], w2 = water.c[2].pos.v[kH];
    if ((t0 < w0 && t2 < w2) || (t0 > w0 && t2 > w2))
        return true;
    const sWaterPos* T[4] = {&terrain.c[0].pos, &terrain.c[1].pos, &terrain.c[2].pos, &terrain.c[3].pos};
    const float d13 = Dot(UnitCross(Sub(*T[0], *T[1]), Sub(*T[3], *T[1])),
                          UnitCross(Sub(*T[3], *T[1]), Sub(*T[2], *T[1])));
    const float d02 = Dot(UnitCross(Sub(*T[3], *T[0]), Sub(*T[2], *T[0])),
                          UnitCross(Sub(*T[2], *T[0]), Sub(*T[1], *T[0])));
    return d02 > d13;
}

// Leaves the corners in the triangle's turning order. The polygon's count, not the result, tells
// whether anything remains: three dry corners return true with count 0.
bool ClipWaterTriangle(sWaterPolygon& polygon, const int32_t tri[3], const sWaterQuad& terrain,
                       const sWaterQuad& water, float tileWidth, int32_t patchColumn, int32_t patchRow,
                       const sWaterClipContext& context, cVertexBufferHelper& helper)
{
    sTri t{&terrain, &water, tileWidth, &helper, {0, 0, 0, 0}, {false, false, false, false}};
    const int32_t g = context.tilesPerPatch;
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t k = tri[i] & 3;
        t.wet[k] = terrain.c[k].pos.v[kH] - water.c[k].pos.v[kH] <= kWetTolerance;
        // The quad counts in patch coordinates and the alpha array in map coordinates: local x 3
        // in patch column 2 of 8 tiles is map column 19. Off the map, or without an array, alpha
        // stays 0.
        const int64_t mx = int64_t(patchColumn) * g + water.c[k].x;
        const int64_t my = int64_t(patchRow) * g + water.c[k].y;
        const int64_t side = int64_t(context.width) + 1;
        if (context.vertices && mx >= 0 && my >= 0 && mx < side && my < side)
            t.alpha[k] = context.vertices[my * side + mx].alpha;
    }
    auto over = [&](int32_t k) { return t.alpha[k] > 1.0f; };
    polygon.count = 0;
    // Six is also the most the cases below can put: the four corners left by one dry corner and
    // two points at alpha 1.
    auto put = [&](int32_t v) {
        if (polygon.count < 6)
            polygon.v[polygon.count++] = v;
    };

    int32_t dry = 0;
    for (int32_t i = 0; i < 3; ++i)
        dry += t.wet[tri[i] & 3] ? 0 : 1;
    const int32_t a = tri[0] & 3, b = tri[1] & 3, c = tri[2] & 3;
    const int32_t cyc[3] = {a, b, c};

    if (dry == 0)
    {
        // Round three corners the alpha passes 1 on no edge or on two, so the polygon gets three
        // or five corners.
        bool marked[3];
        bool any = false;
        for (int32_t i = 0; i < 3; ++i)
        {
            marked[i] = over(cyc[i]) != over(cyc[(i + 1) % 3]);
            any = any || marked[i];
        }
        for (int32_t i = 0; i < 3; ++i)
        {
            put(Grid(t, cyc[i]));
            if (any && marked[i])
                put(AlphaOnePoint(t, cyc[i], cyc[(i + 1) % 3], 0));
        }
        return any;
    }
    if (dry == 3)
        return true;
    if (dry == 2)
    {
        int32_t i = 0;
        while (!t.wet[cyc[i]])
            ++i;
        const int32_t w = cyc[i], n = cyc[(i + 1) % 3], p = cyc[(i + 2) % 3];
        float f1 = 0, f2 = 0;
        const sWaterPos x1 = EdgeCrossing(w, n, terrain, water, tileWidth, f1);
        const sWaterPos x2 = EdgeCrossing(w, p, terrain, water, tileWidth, f2);
        const float aw = t.alpha[w];
        put(Grid(t, w));
        if (aw <= 1.0f)
        {
            put(Edge(t, w, n, x1, 0, 0.0f, f1));
            put(Edge(t, w, p, x2, 0, 0.0f, f2));
            return true;
        }
        // Alpha falls from aw at the corner to 0 at the cut, so it is 1 after 1 - 1 / aw of the
        // way, 0.75 for an alpha of 4. s is measured to the cut, hence s x f1 as the fraction of
        // the whole edge.
        const float s = 1.0f - 1.0f / aw;
        const sWaterPos& pw = water.c[w].pos;
        // The alpha point takes slot 1, because slot 0 of the same edge holds the water line.
        const int32_t a1 = Edge(t, w, n, Lerp(pw, x1, s), 1, 1.0f, s * f1);
        const int32_t a2 = Edge(t, w, p, Lerp(pw, x2, s), 1, 1.0f, s * f2);
        put(a1);
        put(Edge(t, w, n, x1, 0, 0.0f, f1));
        put(Edge(t, w, p, x2, 0, 0.0f, f2));
        put(a2);
        return true;
    }
    // One dry corner D; W1, W2, D in the triangle's cycle.
    int32_t i = 0;
    while (t.wet[cyc[i]])
        ++i;
    // Taking the wet corners in the order after the dry one keeps the turning sense: w1, w2, the
    // cut on w2's edge, the cut on w1's edge.
    const int32_t d = cyc[i], w1 = cyc[(i + 1) % 3], w2 = cyc[(i + 2) % 3];
    float f1 = 0, f2 = 0;
    const sWaterPos x1 = EdgeCrossing(w1, d, terrain, water, tileWidth, f1);
    const sWaterPos x2 = EdgeCrossing(w2, d, terrain, water, tileWidth, f2);
    const bool markW = over(w1) != over(w2);
    const bool mark2 = over(w2);
    const bool mark1 = over(w1);
    const int32_t gw1 = Grid(t, w1);
    if (!markW && !mark1 && !mark2)
    {
        put(gw1);
        put(Grid(t, w2));
        put(Edge(t, w2, d, x2, 0, 0.0f, f2));
        put(Edge(t, w1, d, x1, 0, 0.0f, f1));
        return true;
    }
    put(gw1);
    if (markW)
        put(AlphaOnePoint(t, w1, w2, 1));
    put(Grid(t, w2));
    if (mark2)
    {
        const float s = 1.0f - 1.0f / t.alpha[w2];
        put(Edge(t, w2, d, Lerp(water.c[w2].pos, x2, s), 1, 1.0f, s * f2));
    }
    put(Edge(t, w2, d, x2, 0, 0.0f, f2));
    put(Edge(t, w1, d, x1, 0, 0.0f, f1));
    if (mark1)
    {
        const float s = 1.0f - 1.0f / t.alpha[w1];
        put(Edge(t, w1, d, Lerp(water.c[w1].pos, x1, s), 1, 1.0f, s * f1));
    }
    return true;
}

bool ClipWaterQuad(const sWaterQuad& terrain, const sWaterQuad& water, float tileWidth, sWaterPolygon& a,
                   sWaterPolygon& b, cVertexBufferHelper& helper, int32_t patchColumn, int32_t patchRow,
                   const sWaterClipContext& context, bool& swapped)
{
    // The usual split runs along 1-3. Both this pair and the swapped one turn the same way round
    // as the quad's corners.
    int32_t first[3] = {0, 1, 3};
    int32_t second[3] = {2, 3, 1};
    swapped = false;
    // The comparisons are strict: a corner exactly at water level is neither below nor above, and
    // the usual split stays.
    const bool below1 = terrain.c[1].pos.v[kH] < water.c[1].pos.v[kH];
    const bool below3 = terrain.c[3].pos.v[kH] < water.c[3].pos.v[kH];
    const bool above1 = terrain.c[1].pos.v[kH] > water.c[1].pos.v[kH];
    const bool above3 = terrain.c[3].pos.v[kH] > water.c[3].pos.v[kH];
    if (((below1 && above3) || (above1 && below3)) && ChooseQuadDiagonal(terrain, water))
    {
        const int32_t f[3] = {0, 2, 3}, s[3] = {2, 0, 1};
        for (int i = 0; i < 3; ++i)
        {
            first[i] = f[i];
            second[i] = s[i];
        }
        swapped = true;
    }
    // Both calls finish before their results are combined; a short-circuited second call would
    // leave polygon b unfilled.
    const bool ca = ClipWaterTriangle(a, first, terrain, water, tileWidth, patchColumn, patchRow, context, helper);
    const bool cb = ClipWaterTriangle(b, second, terrain, water, tileWidth, patchColumn, patchRow, context, helper);
    return ca || cb;
}
