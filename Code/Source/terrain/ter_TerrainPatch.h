// The drawable ground of one 8 x 8 block of tiles.
//
// cVertexPatch is the interface of everything the patch grid keeps per cell;
// cTerrainPatch is the ground itself: its 9 x 9 vertices computed from the tile
// grid, face and vertex normals kept in system memory, a bounding box, and a
// vertex buffer borrowed from the grid's cache while it is drawn.
//
// Space: a vertex is stored as (world y, height, world x): the map's x axis runs
// along the renderer's z axis, the map's y axis along its x axis.
#pragma once

#include <cstdint>
#include <memory>

#include "client/cClientObjectList.h"
#include "platform/d3d/D3DDevice.h"
#include "platform/d3d/D3DXMath.h"

class cBaseMap;
class cDXVertexBuffer;
class cMaterial;
class cShallowWaterPatch;
class cTileMap;

// Fixed geometry of every patch.
constexpr int32_t kPatchTiles = 8;
constexpr int32_t kPatchSide = kPatchTiles + 1;            // vertices per row
constexpr int32_t kPatchVertices = kPatchSide * kPatchSide; // 81
constexpr int32_t kPatchQuads = kPatchTiles * kPatchTiles;  // 64
constexpr int32_t kPatchIndexCount = 162;

// The terrain vertex: position, normal, specular colour, two coordinate pairs.
constexpr DWORD kTerrainFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_SPECULAR | D3DFVF_TEX2;
struct cTerrainVertex
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t specular;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(cTerrainVertex) == 44);

// The four corners of tile (x, y) in renderer space: (x0, y0), (x1, y0),
// (x0, y1), (x1, y1) of the map's axes, each with the height of its vertex.
struct cTileCorners
{
    cTileCorners(int32_t x, int32_t y, int32_t tileWidth, int32_t tileDepth, const cBaseMap& map);
    D3DXVECTOR3 corner[4];
};

class cVertexPatch
{
public:
    virtual bool Lock(bool) { return false; }
    virtual bool Unlock() { return false; }
    virtual bool Reserved2() { return false; }
    virtual bool Reserved3() { return false; }
    virtual bool DrawStrips();
    virtual void GetFaceNormal(D3DXVECTOR3& out, int32_t, int32_t) const { out = D3DXVECTOR3(0, 0, 0); }
    virtual void SetVertexNormal(int32_t, int32_t, const D3DXVECTOR3&) {}
    virtual void GetVertexNormal(D3DXVECTOR3& out, int32_t, int32_t) const { out = D3DXVECTOR3(0, 0, 0); }
    virtual void SetVertexPosition(int32_t, int32_t, const D3DXVECTOR3&) {}
    virtual void GetVertexPosition(D3DXVECTOR3& out, int32_t, int32_t) const { out = D3DXVECTOR3(0, 0, 0); }
    virtual bool ComputeBounds(bool) { return false; }
    virtual bool Setup(int32_t, int32_t) { return false; }
    virtual bool DrawWithMaterial(const cMaterial* pMaterial);
    virtual bool FillFromMap(const cBaseMap&, int32_t) { return false; }
    virtual bool FillVertexBuffer() { return false; }
    virtual void SetTileCorners(int32_t, int32_t, const cTileCorners&) {}
    virtual bool ComputeFaceNormals(int32_t) { return false; }
    // Draws the block's shallow water when it has some (true), else false.
    virtual bool DrawShallowWater() { return false; }
    virtual cShallowWaterPatch* GetShallowWaterPatch() const { return nullptr; }
    virtual int32_t GetDeepOceanPatch() const { return 0; }
    virtual ~cVertexPatch() = default;
    virtual void SetFlags(uint8_t bits) { m_uFlags |= bits; }
    // The water of the block, after the grid's vertices and normals are final
    // (map, map width in tiles, tiles per side); always false.
    virtual bool BuildWater(const cBaseMap&, int32_t, int32_t) { return false; }

    float m_Box[8][3] = {};
    cDXVertexBuffer* m_SrcVertexBuffer = nullptr;
    IDirect3DIndexBuffer8* m_lpIndexBuffer = nullptr;
    int16_t m_iRenderSlot = -1;
    uint16_t m_uVertexCount = 0;
    uint16_t m_uIndexCount = 0;
    uint16_t m_uQuadCount = 0;
    uint8_t m_SrcVertStride = kPatchSide;
    uint8_t m_uFlags = 0;
    uint8_t m_uColumn = 0;
    uint8_t m_uRow = 0;
    uint8_t m_bAllWater = 0;
    uint8_t m_bUsingShader = 0;
    // The client graphics standing on the block (the map fills it; the objects
    // belong to their own lists).
    cClientObjectList m_ClientObjects;
    float m_fWaterHeight = 0.0f;
};

class cTerrainPatch : public cVertexPatch
{
public:
    cTerrainPatch(int32_t column, int32_t row);
    ~cTerrainPatch() override;

    bool Lock(bool bWasPreviouslyUsed) override;
    bool Unlock() override;
    void GetFaceNormal(D3DXVECTOR3& out, int32_t x, int32_t y) const override;
    void SetVertexNormal(int32_t x, int32_t y, const D3DXVECTOR3& v) override;
    void GetVertexNormal(D3DXVECTOR3& out, int32_t x, int32_t y) const override;
    void SetVertexPosition(int32_t x, int32_t y, const D3DXVECTOR3& v) override;
    void GetVertexPosition(D3DXVECTOR3& out, int32_t x, int32_t y) const override;
    // Box of the vertices; with bRaise its top is raised by the box's extent
    // along the renderer's x axis (combat maps: walls and towers stand above
    // the ground).
    bool ComputeBounds(bool bRaise) override;
    bool Setup(int32_t vertexCount, int32_t quadCount) override;
    bool FillFromMap(const cBaseMap& map, int32_t tilesPerSide) override;
    bool FillVertexBuffer() override;
    void SetTileCorners(int32_t x, int32_t y, const cTileCorners& corners) override;
    bool ComputeFaceNormals(int32_t tilesPerSide) override;

    // The vertices as written into the vertex buffer (also used by tools and
    // benchmarks that draw the same data directly).
    void WriteVertices(cTerrainVertex* pOut) const;
    const float* GetPositions() const { return m_pPositions.get(); }

    bool DrawShallowWater() override;
    cShallowWaterPatch* GetShallowWaterPatch() const override { return m_pShallowWater.get(); }
    // The all-water flag (every tile of the block uses only the two water
    // layers), and the shallow water patch when a tile uses the shallow layer
    // (7) without the deep one (8). The shallow patch is made once: the grid's
    // later refreshes of the ground leave it as it was built.
    bool BuildWater(const cBaseMap& map, int32_t mapWidth, int32_t tilesPerSide) override;

private:
    void ReleaseAll();
    void ComputeFaceNormal(int32_t x, int32_t y);

    std::unique_ptr<float[]> m_pPositions;
    std::unique_ptr<float[]> m_pNormals;
    std::unique_ptr<float[]> m_pFaceNormals;
    BYTE* m_pVertexArray = nullptr;
    int32_t m_iLockCount = 0;
    bool m_bHoldsIndexBuffer = false;
    std::unique_ptr<cShallowWaterPatch> m_pShallowWater;
};
