// The camera-facing batch: every instance of a single-mesh "AlwaysFaceCamera"
// model queued into render list 6 is drawn as one textured quad turned towards
// the camera, all quads of one material in one draw call.
//
// Vertices are 24 bytes (position, diffuse colour, u, v) in one dynamic
// buffer; quad q uses the indices 4q, 4q+3, 4q+1, 4q+1, 4q+3, 4q+2. The
// buffers start with room for 256 quads and grow by 256 at a time.
#pragma once

#include <cstdint>

#include "platform/d3d/D3DDevice.h"
#include "platform/d3d/D3DXMath.h"

class cMaterial;
class cModelInstance;

class cFacingModelBatch
{
public:
    static constexpr int32_t kBuckets = 256;
    static constexpr int32_t kMaxGroups = 256;
    static constexpr int32_t kMaxEntries = 2048;
    static constexpr int32_t kCapacityStep = 256;
    static constexpr UINT kVertexBytes = 24;
    static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    // Added to every instance position (game order).
    static constexpr float kOffsetX = -1.55f, kOffsetY = -1.55f, kOffsetZ = 0.0f;

    struct Group
    {
        cMaterial* material;
        int32_t firstEntry;  // -1: none
        int32_t count;
        int32_t next;        // next group of the bucket, -1: none
    };
    struct Entry
    {
        cModelInstance* instance;
        int32_t next;
    };

    cFacingModelBatch();
    ~cFacingModelBatch();
    cFacingModelBatch(const cFacingModelBatch&) = delete;
    cFacingModelBatch& operator=(const cFacingModelBatch&) = delete;

    void Add(cModelInstance* pInstance);
    void Render(const D3DXMATRIX& viewMatrix);
    void ReleaseBuffers();
    // Creates the buffers for the current capacity (256 quads after a release).
    HRESULT CreateBuffers(int32_t quads);

    int32_t GetGroupCount() const { return m_iGroupCount; }
    int32_t GetEntryCount() const { return m_iEntryCount; }
    int32_t GetCapacity() const { return m_iCapacity; }
    const D3DXVECTOR3& GetUp() const { return m_Up; }
    const D3DXVECTOR3& GetRight() const { return m_Right; }
    IDirect3DVertexBuffer8* GetVertexBuffer() const { return m_pVertexBuffer; }

    // The colour of an instance: 0xFF000000 + level * 0x010101, level the
    // integer part of databaseBrightness * instanceBrightness * 2.55 (low 8 bits).
    static D3DCOLOR Colour(float databaseBrightness, float instanceBrightness);

private:
    void DrawGroup(const Group& group, int32_t firstQuad);

    int32_t m_Buckets[kBuckets];
    Group m_Groups[kMaxGroups];
    Entry m_Entries[kMaxEntries];
    int32_t m_iGroupCount = 0;
    int32_t m_iEntryCount = 0;
    D3DXVECTOR3 m_Up{0, 0, 0};
    D3DXVECTOR3 m_Right{0, 0, 0};
    IDirect3DVertexBuffer8* m_pVertexBuffer = nullptr;
    IDirect3DIndexBuffer8* m_pIndexBuffer = nullptr;
    int32_t m_iCapacity = 0;
};
