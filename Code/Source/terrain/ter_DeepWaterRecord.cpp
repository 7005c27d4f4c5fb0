/*
 * Turns a map's finished water data into bytes and back, and edits its list of rivers. Load
 * empties the record and then reads parameters, rivers, shared strip, patches and bitmap in the
 * order Save writes them, so a change on one side needs the same change on the other. ReadPatch
 * and WritePatch handle the patch body for ocean and river alike, a river patch having three more
 * float arrays. The size of the patch grid is not in the stream, so both directions depend on the
 * caller passing it.
 */
#include "terrain/ter_DeepWaterRecord.h"

#include <utility>

#include "core/ByteStream.h"

namespace
{
constexpr uint32_t kOldParameterCount = 8;
constexpr uint32_t kOldDefault = 4;  // parameters 8..11 of a version 1 record

// Carries the stream and the first error message through nested reads. Later messages are dropped,
// so when ReadPatch has given a precise reason, the general "bad ocean patch" that Load adds after
// it does not replace it.
struct sReader
{
    cByteReader& in;
    std::string error;

    bool Fail(const char* what)
    {
        if (error.empty())
            error = what;
        return false;
    }
};

bool ReadPatch(sReader& r, sDeepWaterPatchRecord& p, bool river)
{
    uint8_t full = 0;
    if (!r.in.ReadU8(full))
        return r.Fail("deep water patch cut short");
    if (full > 1)
        return r.Fail("deep water patch with a bad full flag");
    p.full = full != 0;
    if (!p.full)
    {
        uint16_t count = 0;
        // With the bytes known to be there, the loop below need not test each read.
        if (!r.in.ReadU16(count) || r.in.Remaining() < size_t(count) * 2)
            return r.Fail("deep water patch indices cut short");
        if (count % 3 != 0)
            return r.Fail("deep water patch index count not whole triangles");
        p.indices.resize(count);
        for (uint16_t& i : p.indices)
            r.in.ReadU16(i);
        if (count == 0)
            return true;
    }
    uint16_t vertices = 0;
    if (!r.in.ReadU16(vertices))
        return r.Fail("deep water patch vertex count cut short");
    // Twelve bytes of position and one of alpha, plus twelve for foam, u and v on a river: 81
    // vertices take 1053 bytes in an ocean patch and 2025 in a river patch.
    const size_t perVertex = 12 + 1 + (river ? 12 : 0);
    if (r.in.Remaining() < size_t(vertices) * perVertex)
        return r.Fail("deep water patch vertices cut short");
    if (p.full && vertices != 81)
        return r.Fail("full deep water patch without its 9 x 9 vertices");
    // The indices precede the vertex count in the stream, so their range can only be tested here.
    // A full patch has no indices and skips the loop.
    for (uint16_t i : p.indices)
        if (i >= vertices)
            return r.Fail("deep water patch index outside its vertices");
    p.positions.resize(vertices);
    for (sWaterPos& pos : p.positions)
        for (float& f : pos.v)
            r.in.ReadF32(f);
    p.alphas.resize(vertices);
    r.in.ReadBytes(p.alphas.data(), p.alphas.size());
    // All foam values come first, then all u, then all v; they are not interleaved per vertex.
    if (river)
        for (std::vector<float>* a : {&p.foam, &p.u, &p.v})
        {
            a->resize(vertices);
            for (float& f : *a)
                r.in.ReadF32(f);
        }
    return !r.in.Failed() || r.Fail("deep water patch cut short");
}

void WritePatch(cByteWriter& out, const sDeepWaterPatchRecord& p, bool river)
{
    out.WriteU8(p.full ? 1 : 0);
    if (!p.full)
    {
        out.WriteU16(uint16_t(p.indices.size()));
        for (uint16_t i : p.indices)
            out.WriteU16(i);
        if (p.indices.empty())
            return;
    }
    const size_t n = p.positions.size();
    out.WriteU16(uint16_t(n));
    for (const sWaterPos& pos : p.positions)
        for (float f : pos.v)
            out.WriteF32(f);
    // Arrays shorter than the positions are padded with zeros, because ReadPatch expects exactly n
    // entries of each.
    for (size_t i = 0; i < n; ++i)
        out.WriteU8(i < p.alphas.size() ? p.alphas[i] : 0);
    if (river)
        for (const std::vector<float>* a : {&p.foam, &p.u, &p.v})
            for (size_t i = 0; i < n; ++i)
                out.WriteF32(i < a->size() ? (*a)[i] : 0.0f);
}
}  // namespace

void cDeepWaterRecord::Clear()
{
    for (uint32_t& p : m_Parameters)
        p = 0;
    m_iRiverCount = 0;
    for (cRiver& r : m_Rivers)
        r.Init();
    m_SharedIndices.clear();
    m_Patches.clear();
    m_TileBitmap.clear();
}

int32_t cDeepWaterRecord::AddRiver()
{
    if (m_iRiverCount >= kMaxRivers)
        return -1;
    cRiver& r = m_Rivers[m_iRiverCount];
    // Init leaves a texture scale of 0.03125 and a width of 30, so the values for a new river must
    // be set after it.
    r.Init();
    r.m_fTextureScale = 1.0f;
    r.m_fWidth = 12.0f;
    r.m_fSpeed = 1.0f;
    return m_iRiverCount++;
}

bool cDeepWaterRecord::DeleteRiver(int32_t i)
{
    if (i < 0 || i >= m_iRiverCount)
        return false;
    // Deleting river 1 of 4 copies 2 to 1 and 3 to 2; slot 3 is then reset so that no stale copy
    // stays beyond the count.
    for (int32_t k = i; k + 1 < m_iRiverCount; ++k)
        m_Rivers[k] = m_Rivers[k + 1];
    --m_iRiverCount;
    m_Rivers[m_iRiverCount].Init();
    return true;
}

bool cDeepWaterRecord::SwapRivers(int32_t i, int32_t j)
{
    if (i < 0 || j < 0 || i >= m_iRiverCount || j >= m_iRiverCount)
        return false;
    std::swap(m_Rivers[i], m_Rivers[j]);
    return true;
}

bool cDeepWaterRecord::Load(cByteReader& in, int32_t n, std::string* error)
{
    Clear();
    sReader r{in, {}};
    // A failure can come after rivers or patches were filled in, so the whole record is emptied
    // again before returning.
    auto fail = [&](const char* what) {
        r.Fail(what);
        if (error)
            *error = r.error;
        Clear();
        return false;
    };
    // A map narrower than one patch writes a record of no patches; it reads back.
    if (n < 0 || n > 64)
        return fail("deep water record for a bad patch count");
    uint32_t version = 0;
    if (!in.ReadU32(version))
        return fail("deep water record cut short");
    if (version != 1 && version != 2)
        return fail("deep water record of an unknown version");
    const uint32_t params = version == 1 ? kOldParameterCount : uint32_t(kParameterCount);
    for (uint32_t i = 0; i < params; ++i)
        if (!in.ReadU32(m_Parameters[i]))
            return fail("deep water parameters cut short");
    // The parameters are raw bit patterns, so this stores the integer 4, not the float 4.0.
    for (uint32_t i = params; i < uint32_t(kParameterCount); ++i)
        m_Parameters[i] = kOldDefault;

    uint32_t rivers = 0;
    if (!in.ReadU32(rivers))
        return fail("river count cut short");
    if (rivers > uint32_t(kMaxRivers))
        return fail("more than four rivers");
    for (uint32_t i = 0; i < rivers; ++i)
        if (!m_Rivers[i].Load(in))
            return fail("bad river record");
    m_iRiverCount = int32_t(rivers);

    uint32_t shared = 0;
    if (!in.ReadU32(shared) || in.Remaining() < size_t(shared) * 2)
        return fail("shared strip cut short");
    if (shared > 65535)
        return fail("shared strip too long");
    m_SharedIndices.resize(shared);
    for (uint16_t& i : m_SharedIndices)
        in.ReadU16(i);

    m_Patches.resize(size_t(n) * size_t(n));
    for (sTerrainPatchDeepWater& patch : m_Patches)
    {
        uint8_t hasOcean = 0;
        uint32_t count = 0;
        if (!in.ReadU8(hasOcean) || !in.ReadU32(count))
            return fail("terrain patch deep water record cut short");
        if (hasOcean > 1)
            return fail("terrain patch deep water record with a bad ocean flag");
        if (count > uint32_t(rivers))
            return fail("more river patches than rivers");
        patch.hasOcean = hasOcean != 0;
        if (patch.hasOcean && !ReadPatch(r, patch.ocean, false))
            return fail("bad ocean patch");
        patch.rivers.resize(count);
        for (sRiverPatchRecord& rp : patch.rivers)
        {
            if (!in.ReadU32(rp.river))
                return fail("river patch cut short");
            if (rp.river >= rivers)
                return fail("river patch of a river that is not there");
            if (!ReadPatch(r, rp.patch, true))
                return fail("bad river patch");
        }
    }
    const int32_t w = n * 8;
    // One bit for each of the w x w tiles: n = 16 gives w = 128 and 128 x 16 = 2048 bytes.
    const size_t bitmap = size_t(w) * size_t(w / 8);
    if (in.Remaining() < bitmap)
        return fail("tile bitmap cut short");
    m_TileBitmap.resize(bitmap);
    in.ReadBytes(m_TileBitmap.data(), bitmap);
    return true;
}

void cDeepWaterRecord::Save(cByteWriter& out, int32_t n) const
{
    out.WriteU32(kVersion);
    for (uint32_t p : m_Parameters)
        out.WriteU32(p);
    out.WriteU32(uint32_t(m_iRiverCount));
    for (int32_t i = 0; i < m_iRiverCount; ++i)
        m_Rivers[i].Save(out);
    out.WriteU32(uint32_t(m_SharedIndices.size()));
    for (uint16_t i : m_SharedIndices)
        out.WriteU16(i);
    // Patches are found by their running number alone, so n must be the one the record was loaded
    // with for them to keep their cells: entry 9 is column 1 of row 1 when n is 8, but column 9 of
    // row 0 when n is 16.
    const size_t patches = n > 0 ? size_t(n) * size_t(n) : 0;
    for (size_t k = 0; k < patches; ++k)
    {
        if (k >= m_Patches.size())
        {
            out.WriteU8(0);
            out.WriteU32(0);
            continue;
        }
        const sTerrainPatchDeepWater& p = m_Patches[k];
        out.WriteU8(p.hasOcean ? 1 : 0);
        out.WriteU32(uint32_t(p.rivers.size()));
        if (p.hasOcean)
            WritePatch(out, p.ocean, false);
        for (const sRiverPatchRecord& rp : p.rivers)
        {
            out.WriteU32(rp.river);
            WritePatch(out, rp.patch, true);
        }
    }
    const size_t bitmap = patches * 8;  // w x (w / 8) bytes with w = 8n
    for (size_t i = 0; i < bitmap; ++i)
        out.WriteU8(i < m_TileBitmap.size() ? m_TileBitmap[i] : 0);
}
