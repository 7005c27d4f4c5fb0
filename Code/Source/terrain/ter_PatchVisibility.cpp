/*
 * Finds the terrain patches inside the view and projects their boxes to the screen for picking.
 * Build copies the patch boxes into a quadtree, so it must run again when a box changes, and
 * m_iPatchesPerSide must be set before it. CollectVisible walks that tree against a frustum
 * prepared by cViewFrustum::Set and yields a list of cells. cPatchScreenBounds takes the list:
 * Allocate, Collect, then Project with m_Matrix set, and only then does ContainsPoint give answers
 * for the current view.
 */
#include "terrain/ter_PatchVisibility.h"

#include <algorithm>
#include <cfloat>
#include <new>
#include <vector>

#include "terrain/ter_TerrainPatch.h"

void SetBoxCorners(float b[8][3], float minX, float maxX, float minY, float maxY, float minZ, float maxZ)
{
    const float xs[4] = {maxX, maxX, minX, minX};
    const float ys[4] = {minY, maxY, maxY, minY};
    // Corners i and i + 4 share x and y and differ only in z.
    for (int i = 0; i < 4; ++i)
    {
        b[i][0] = b[i + 4][0] = xs[i];
        b[i][1] = b[i + 4][1] = ys[i];
        b[i][2] = minZ;
        b[i + 4][2] = maxZ;
    }
}

// ---------------------------------------------------------------------------
// cPatchBoxNode

void cPatchBoxNode::DeleteChildren()
{
    // Each delete runs the child's destructor, which frees its own subtree. The pointers are
    // nulled so that the node is a leaf again and can be reused, as Build does with the root.
    for (cPatchBoxNode*& c : m_pChildren)
    {
        delete c;
        c = nullptr;
    }
}

void cPatchBoxNode::Merge()
{
    // Children: (high column, high row), (high column, low row), (low column,
    // high row), (low column, low row). Columns run along the renderer's z axis,
    // rows along its x axis.
    const cPatchBoxNode* hcLr = m_pChildren[1];
    const cPatchBoxNode* lcHr = m_pChildren[2];
    float minY = FLT_MAX, maxY = -FLT_MAX;
    for (const cPatchBoxNode* c : m_pChildren)
    {
        minY = std::min(minY, c->m_Box[0][1]);
        maxY = std::max(maxY, c->m_Box[2][1]);
    }
    // In x and z two diagonal children span the block, as the cells form a grid; only the heights
    // need all four. With cells 8 wide, one child covers x 0..8 and z 8..16, the other x 8..16 and
    // z 0..8, giving 0..16 on both axes.
    SetBox(hcLr->m_Box[2][0], lcHr->m_Box[0][0], minY, maxY, lcHr->m_Box[0][2], hcLr->m_Box[4][2]);
}

// ---------------------------------------------------------------------------
// cViewFrustum

void cViewFrustum::Set(const D3DXMATRIX& view, const D3DXMATRIX& proj)
{
    m_View = view;
    m_fScale = 1.0f;
    m_fHorizontal = proj._11 != 0.0f ? 1.0f / proj._11 : 1.0f;
    m_fVertical = proj._22 != 0.0f ? 1.0f / proj._22 : 1.0f;
    // Solves the depth terms for the two planes: near 1 and far 1000 give _33 = 1.001 and _43 =
    // -1.001, from which 1 and 1000 come back. Where a division would be by zero, the former
    // planes stay.
    if (proj._33 != 0.0f && proj._33 != 1.0f)
    {
        m_fNear = -proj._43 / proj._33;
        m_fFar = proj._43 / (1.0f - proj._33);
    }
}

// A box counts as outside only when all eight corners lie beyond the same plane. A box near a
// frustum edge may therefore be kept though no part of it is visible, but one that reaches into
// the view is not dropped. The side planes pass through the eye, so their tests also hold for
// corners with negative z.
bool cViewFrustum::IsBoxOutside(const float box[8][3])
{
    float px[8], py[8], pz[8];
    const D3DXMATRIX& m = m_View;
    for (int i = 0; i < 8; ++i)
    {
        const float x = box[i][0], y = box[i][1], z = box[i][2];
        px[i] = x * m._11 + y * m._21 + z * m._31 + m._41;
        py[i] = x * m._12 + y * m._22 + z * m._32 + m._42;
        pz[i] = x * m._13 + y * m._23 + z * m._33 + m._43;
    }
    auto all = [](auto&& pred) {
        for (int i = 0; i < 8; ++i)
            if (!pred(i))
                return false;
        return true;
    };
    if (all([&](int i) { return pz[i] < m_fNear; }))
        return true;
    if (all([&](int i) { return pz[i] > m_fFar; }))
        return true;
    if (all([&](int i) { return px[i] > m_fHorizontal * pz[i] * m_fScale; }) ||
        all([&](int i) { return px[i] < -m_fHorizontal * pz[i] * m_fScale; }))
        return true;
    if (all([&](int i) { return py[i] > m_fVertical * pz[i] * m_fScale; }) ||
        all([&](int i) { return py[i] < -m_fVertical * pz[i] * m_fScale; }))
        return true;
    return false;
}

// ---------------------------------------------------------------------------
// cPatchVisibilityTree

void cPatchVisibilityTree::Build(cVertexPatch* const* patches)
{
    m_Root.DeleteChildren();
    int32_t m = m_iPatchesPerSide;
    // The old tree is already gone here, so the root stays a leaf and CollectVisible returns 0.
    if (m < 2 || !patches)
        return;
    std::vector<cPatchBoxNode*> level(size_t(m) * size_t(m));
    for (size_t i = 0; i < level.size(); ++i)
    {
        level[i] = new cPatchBoxNode;
        std::copy(&patches[i]->m_Box[0][0], &patches[i]->m_Box[0][0] + 24, &level[i]->m_Box[0][0]);
    }
    // This child order is shared with Merge and Walk; changing it in one place breaks the others.
    auto adopt = [&](cPatchBoxNode* parent, int32_t k, int32_t j, int32_t side) {
        parent->m_pChildren[0] = level[size_t((2 * j + 1) * side + 2 * k + 1)];
        parent->m_pChildren[1] = level[size_t((2 * j) * side + 2 * k + 1)];
        parent->m_pChildren[2] = level[size_t((2 * j + 1) * side + 2 * k)];
        parent->m_pChildren[3] = level[size_t((2 * j) * side + 2 * k)];
        parent->Merge();
    };
    // Each pass joins 2 x 2 blocks: 8 per side gives 64 leaves, then 16 nodes, then 4 for the
    // root. The side must be a power of two to end at exactly 2.
    while (m > 2)
    {
        const int32_t h = m / 2;
        std::vector<cPatchBoxNode*> up(size_t(h) * size_t(h));
        for (int32_t j = 0; j < h; ++j)
            for (int32_t k = 0; k < h; ++k)
            {
                cPatchBoxNode* node = new cPatchBoxNode;
                adopt(node, k, j, m);
                up[size_t(j * h + k)] = node;
            }
        level.swap(up);
        m = h;
    }
    adopt(&m_Root, 0, 0, 2);
}

int32_t cPatchVisibilityTree::CollectVisible(cViewFrustum& frustum, int32_t c0, int32_t c1, int32_t r0, int32_t r1,
                                             int32_t (*list)[2])
{
    if (m_Root.IsLeaf())
        return 0;
    return Walk(&m_Root, frustum, c0, c1, r0, r1, list, 0);
}

int32_t cPatchVisibilityTree::Walk(cPatchBoxNode* node, cViewFrustum& frustum, int32_t c0, int32_t c1, int32_t r0,
                                   int32_t r1, int32_t (*list)[2], int32_t count)
{
    if (frustum.IsBoxOutside(node->m_Box))
        return count;
    if (node->IsLeaf())
    {
        list[count][0] = c0;
        list[count][1] = r0;
        return count + 1;
    }
    // The cell range is halved in step with the tree, so at a leaf c0 and r0 name its patch,
    // provided the walk began with the full range of the table. The list needs room for every
    // patch.
    const int32_t mc = (c0 + c1) / 2, mr = (r0 + r1) / 2;
    count = Walk(node->m_pChildren[0], frustum, mc, c1, mr, r1, list, count);
    count = Walk(node->m_pChildren[1], frustum, mc, c1, r0, mr, list, count);
    count = Walk(node->m_pChildren[2], frustum, c0, mc, mr, r1, list, count);
    return Walk(node->m_pChildren[3], frustum, c0, mc, r0, mr, list, count);
}

// ---------------------------------------------------------------------------
// cPatchScreenBounds

bool cPatchScreenBounds::Allocate(int32_t patchCount)
{
    if (patchCount <= 0)
        return false;
    Release();
    m_iCapacity = 8 * patchCount;
    m_pPoints.reset(new (std::nothrow) float[size_t(m_iCapacity) * 3]());
    m_pProjected.reset(new (std::nothrow) float[size_t(m_iCapacity) * 4]());
    if (!m_pPoints || !m_pProjected)
    {
        Release();
        return false;
    }
    return true;
}

void cPatchScreenBounds::Release()
{
    m_pPoints.reset();
    m_pProjected.reset();
    m_iCapacity = 0;
    m_iPointCount = 0;
}

bool cPatchScreenBounds::Collect(cVertexPatch* const* patches, const int32_t (*list)[2], int32_t count, int32_t n)
{
    if (!patches || !list || !m_pPoints || count < 0 || m_iCapacity < 8 * count)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        // List entries are (column, row). The corners are stored by list position, so
        // ContainsPoint takes that position, not the patch's table index.
        const cVertexPatch* p = patches[list[i][1] * n + list[i][0]];
        std::copy(&p->m_Box[0][0], &p->m_Box[0][0] + 24, &m_pPoints[size_t(i) * 24]);
    }
    m_iPointCount = 8 * count;
    return true;
}

bool cPatchScreenBounds::Project()
{
    if (m_iPointCount == 0)
        return false;
    const D3DXMATRIX& m = m_Matrix;
    for (int32_t i = 0; i < m_iPointCount; ++i)
    {
        const float* p = &m_pPoints[size_t(i) * 3];
        const float X = p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41;
        const float Y = p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42;
        const float Z = p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43;
        const float W = p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + m._44;
        // A w of zero is stored as 0, which ContainsPoint treats like a corner behind the eye.
        const float rw = W != 0.0f ? 1.0f / W : 0.0f;
        float* o = &m_pProjected[size_t(i) * 4];
        o[0] = X * rw, o[1] = Y * rw, o[2] = Z * rw, o[3] = rw;
    }
    return true;
}

bool cPatchScreenBounds::ContainsPoint(int32_t x, int32_t y, int32_t i) const
{
    if (i < 0 || 8 * (i + 1) > m_iPointCount)
        return false;
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
    for (int32_t k = 0; k < 8; ++k)
    {
        const float* o = &m_pProjected[size_t(8 * i + k) * 4];
        // A corner behind the eye has no screen place: the box may cover any point.
        if (o[3] <= 0.0f)
            return true;
        minX = std::min(minX, o[0]), maxX = std::max(maxX, o[0]);
        minY = std::min(minY, o[1]), maxY = std::max(maxY, o[1]);
    }
    return float(x) >= minX && float(x) <= maxX && float(y) >= minY && float(y) <= maxY;
}

D3DXMATRIX CombinedScreenMatrix(const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection,
                                float left, float top, float width, float height)
{
    D3DXMATRIX screen;
    D3DXMatrixIdentity(&screen);
    screen._11 = width * 0.5f;
    screen._22 = -height * 0.5f;
    // Maps clip x of -1..1 to left..left + width, and flips y so that 1 lands on top. The offsets
    // sit in the fourth row, so they are scaled by w and come out right after Project divides by
    // it.
    screen._41 = left + width * 0.5f;
    screen._42 = top + height * 0.5f;
    D3DXMATRIX a, b, c;
    D3DXMatrixMultiply(&a, &world, &view);
    D3DXMatrixMultiply(&b, &a, &projection);
    D3DXMatrixMultiply(&c, &b, &screen);
    return c;
}
