// The terrain patch grid of a map: one patch per 8 x 8 tiles, drawn by the terrain
// renderer, and the map's rivers.
//
// So far the grid keeps its patch count and the river block of the map record as
// it was read, and writes it back unchanged: a river block is a 32-bit byte count
// followed by that many bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/D3DTypes.h"

class cByteReader;
class cByteWriter;

// Called by the patch grid once it has built its patches.
class IPostTerrainPatchCallback
{
public:
    virtual ~IPostTerrainPatchCallback() = default;
    virtual void PostTerrainPatch() = 0;
};

class cTerrainPatchGrid
{
public:
    void SetPostPatchCallback(IPostTerrainPatchCallback* p) { m_pCallback = p; }

    // Deletes every patch (the rivers go with them).
    void Clear();
    // n x n patches (n a power of two, n x n at most 4096); then the post-patch
    // callback. False for any other n.
    bool Build(int32_t patchesPerSide);
    int32_t GetPatchesPerSide() const { return m_iPatchesPerSide; }
    int32_t GetPatchCount() const { return m_iPatchesPerSide * m_iPatchesPerSide; }

    // The river block; reading fails (and keeps no rivers) when the byte count is
    // negative or more than the stream holds.
    bool ReadRivers(cByteReader& in);
    void WriteRivers(cByteWriter& out) const;

    // (Re)creates the index buffers all patches share; with force also when
    // they exist. The lost-device recovery calls it.
    static HRESULT CreateSharedIndexBuffers(bool bForce);

private:
    IPostTerrainPatchCallback* m_pCallback = nullptr;
    int32_t m_iPatchesPerSide = 0;
    std::vector<uint8_t> m_RiverBlock;
};
