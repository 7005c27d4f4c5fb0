// Which terrain patches can be seen: a quadtree of bounding boxes over the
// patch table walked with the view frustum, and the screen projection of the
// visible patches' box corners that the picking tests points against.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d/D3DXMath.h"

class cVertexPatch;

// The eight corners of an axis-aligned box: (max x, min y, min z), (max x,
// max y, min z), (min x, max y, min z), (min x, min y, min z), then the same
// four with max z. Minima and maxima read back from corners 0, 2 and 4.
void SetBoxCorners(float box[8][3], float minX, float maxX, float minY, float maxY, float minZ, float maxZ);

class cPatchBoxNode
{
public:
    ~cPatchBoxNode() { DeleteChildren(); }
    void SetBox(float minX, float maxX, float minY, float maxY, float minZ, float maxZ)
    {
        SetBoxCorners(m_Box, minX, maxX, minY, maxY, minZ, maxZ);
    }
    // The union box of the four children (a 2 x 2 block of cells).
    void Merge();
    void DeleteChildren();
    bool IsLeaf() const { return !(m_pChildren[0] && m_pChildren[1] && m_pChildren[2] && m_pChildren[3]); }

    float m_Box[8][3] = {};
    cPatchBoxNode* m_pChildren[4] = {};
};

// The view frustum in the camera's space: a point (x, y, z) lies inside when
// near <= z <= far, |x| <= h z s and |y| <= v z s.
class cViewFrustum
{
public:
    // From the view and a left-handed perspective projection matrix.
    void Set(const D3DXMATRIX& view, const D3DXMATRIX& projection);
    bool IsBoxOutside(const float box[8][3]);

    float m_fScale = 1.0f;
    float m_fNear = 1.0f;
    float m_fFar = 1000.0f;
    float m_fHorizontal = 1.0f;
    float m_fVertical = 1.0f;
    D3DXMATRIX m_View;
};

class cPatchVisibilityTree
{
public:
    // One leaf per patch of the n x n table (row-major); n a power of two >= 2.
    void Build(cVertexPatch* const* patches);
    // Fills list with (column, row) pairs of the cells whose boxes are not
    // outside the frustum, high-column high-row quarters first; returns the count.
    int32_t CollectVisible(cViewFrustum& frustum, int32_t firstColumn, int32_t endColumn, int32_t firstRow,
                           int32_t endRow, int32_t (*list)[2]);

    cPatchBoxNode m_Root;
    int32_t m_iPatchesPerSide = 0;

private:
    int32_t Walk(cPatchBoxNode* node, cViewFrustum& frustum, int32_t c0, int32_t c1, int32_t r0, int32_t r1,
                 int32_t (*list)[2], int32_t count);
};

// The visible patches' box corners on the screen.
class cPatchScreenBounds
{
public:
    bool Allocate(int32_t patchCount);
    void Release();
    // Copies the eight corners of each listed patch; refused (old points kept)
    // when the capacity is too small or an argument is missing.
    bool Collect(cVertexPatch* const* patches, const int32_t (*list)[2], int32_t count, int32_t n);
    // Projects the collected corners with m_Matrix.
    bool Project();
    // Inside the screen rectangle spanned by visible patch i's projected corners.
    bool ContainsPoint(int32_t x, int32_t y, int32_t i) const;

    int32_t m_iCapacity = 0;
    int32_t m_iPointCount = 0;
    std::unique_ptr<float[]> m_pPoints;     // 3 per point
    std::unique_ptr<float[]> m_pProjected;  // screen x, y, depth, 1/w per point
    D3DXMATRIX m_Matrix;
};

// world x view x projection x the viewport's screen mapping.
D3DXMATRIX CombinedScreenMatrix(const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection,
                                float left, float top, float width, float height);
