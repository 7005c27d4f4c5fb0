#include "terrain/ter_TerrainPatchGrid.h"

#include "core/ByteStream.h"

namespace
{
constexpr int32_t kMaxPatches = 4096;
}

void cTerrainPatchGrid::Clear()
{
    m_iPatchesPerSide = 0;
    m_RiverBlock.clear();
}

bool cTerrainPatchGrid::Build(int32_t n)
{
    const bool powerOfTwo = n > 0 && (n & (n - 1)) == 0;
    if (!powerOfTwo || n * n > kMaxPatches)
        return false;
    m_iPatchesPerSide = n;
    if (m_pCallback)
        m_pCallback->PostTerrainPatch();
    return true;
}

bool cTerrainPatchGrid::ReadRivers(cByteReader& in)
{
    m_RiverBlock.clear();
    int32_t size = 0;
    if (!in.ReadS32(size) || size < 0 || size_t(size) > in.Remaining())
        return false;
    m_RiverBlock.resize(size_t(size));
    return size == 0 || in.ReadBytes(m_RiverBlock.data(), m_RiverBlock.size());
}

void cTerrainPatchGrid::WriteRivers(cByteWriter& out) const
{
    out.WriteS32(int32_t(m_RiverBlock.size()));
    if (!m_RiverBlock.empty())
        out.WriteBytes(m_RiverBlock.data(), m_RiverBlock.size());
}

HRESULT cTerrainPatchGrid::CreateSharedIndexBuffers(bool)
{
    // The patches are not drawn yet, so there are no shared index buffers.
    return 0;
}
