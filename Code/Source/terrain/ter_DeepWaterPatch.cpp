/*
 * Turns one patch's record into Direct3D 8 buffers and draws them, and answers edge lookups while
 * the water mesh is being built. CreateBuffers runs the whole drawing setup: it releases the old
 * buffers, makes the index data, then locks a new vertex buffer so that the ocean or river
 * FillVertexBuffer can write through m_pLocked. Render depends on what that left behind and draws
 * nothing without a vertex buffer. The strip for full patches is static state shared by all
 * instances, and the instance count decides when it goes. The edge lookups use only the helper,
 * which ResetVertexBufferHelper must have made first.
 */
#include "terrain/ter_DeepWaterPatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/cDXVertexBuffer.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "terrain/ter_DeepWaterRecord.h"
#include "terrain/ter_RiverVertices.h"

// The call's own text and line go to CheckDXResult, and the macro's value is what FAILED and
// SUCCEEDED test.
#define DW_CHECK(expr) CheckDXResult((expr), #expr, "ter_dw", __LINE__)

cDeepWaterPatch::cDeepWaterPatch()
{
    ++s_iInstances;
}

// The last patch to go also frees the shared strip. Pointer and count are cleared so that a patch
// made later builds the strip again.
cDeepWaterPatch::~cDeepWaterPatch()
{
    ReleaseBuffers();
    if (--s_iInstances == 0 && m_lpDeepWaterIndexBuffer)
    {
        m_lpDeepWaterIndexBuffer->Release();
        m_lpDeepWaterIndexBuffer = nullptr;
        m_nNumIndices = 0;
    }
}

// verticesPerSide matters only on the first call; a later call keeps the existing helper and
// passes it just the new neighbours.
void cDeepWaterPatch::ResetVertexBufferHelper(int32_t verticesPerSide, const sDeepWaterNeighbours* neighbours)
{
    if (!m_pHelper)
    {
        m_pHelper = std::make_unique<cVertexBufferHelper>(verticesPerSide, neighbours);
        m_pHelper->Init();
    }
    else
        m_pHelper->Reset(neighbours);
}

// In all four lookups the guard keeps the neighbouring vertex inside the grid. With a = 9, y = 7
// still reads row 8, while y = 8 has nothing below it and gives false.
bool cDeepWaterPatch::FindEdgeVertexFromBelow(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const
{
    return m_pHelper && y < a - 1 && m_pHelper->FindEdgeVertex(x, y + 1, d, 0, pos);
}

bool cDeepWaterPatch::FindEdgeVertexFromAbove(int32_t, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const
{
    return m_pHelper && y > 0 && m_pHelper->FindEdgeVertex(x, y - 1, d, 3, pos);
}

bool cDeepWaterPatch::FindEdgeVertexFromRight(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const
{
    return m_pHelper && x < a - 1 && m_pHelper->FindEdgeVertex(x + 1, y, d, 5, pos);
}

bool cDeepWaterPatch::FindEdgeVertexFromLeft(int32_t, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const
{
    return m_pHelper && x > 0 && m_pHelper->FindEdgeVertex(x - 1, y, d, 2, pos);
}

// Gives an empty list for a g outside 1 to 180. At 180 the largest index is 181 x 181 - 1 = 32760,
// which fits the 16-bit indices.
std::vector<uint16_t> cDeepWaterPatch::BuildStripIndices(int32_t g)
{
    std::vector<uint16_t> out;
    if (g <= 0 || g > 180)
        return out;
    const int32_t a = g + 1;
    // For g = 8 this is 9 x 17 - 2 = 151: eight rows of 18 indices and seven repeats.
    out.reserve(size_t(a * (2 * g + 1) - 2));
    for (int32_t j = 0; j < g; ++j)
    {
        for (int32_t i = 0; i <= g; ++i)
        {
            // Odd rows run backwards, so each row starts in the column where the previous one
            // ended and no long jump across the patch is needed.
            const int32_t c = (j % 2 == 0) ? i : g - i;
            out.push_back(uint16_t(j * a + c));
            out.push_back(uint16_t((j + 1) * a + c));
        }
        // For g = 8 the first turn reads 8, 17, 17, 17, 26, 16; triangles with a repeated index
        // have no area. The single extra index also starts the next row at an odd position, where
        // a strip flips its winding, and this cancels the flip caused by the reversed direction.
        // Without it every second row would face the other way.
        if (j + 1 < g)
            out.push_back(out.back());
    }
    return out;
}

// ---------------------------------------------------------------------------
// Drawing

IDirect3DIndexBuffer8* cDeepWaterPatch::m_lpDeepWaterIndexBuffer = nullptr;
int32_t cDeepWaterPatch::m_nNumIndices = 0;
int32_t cDeepWaterPatch::s_iInstances = 0;

namespace
{

// Overwrites ib without releasing it, so callers pass a null pointer. If Lock or Unlock fails, the
// new buffer is released and ib is null again, which lets callers take a non-null pointer as a
// filled buffer.
bool FillIndexBuffer(IDirect3DIndexBuffer8*& ib, const uint16_t* indices, size_t count)
{
    IDirect3DDevice8* dev = RenderStateDevice();
    if (!dev || count == 0)
        return false;
    if (FAILED(DW_CHECK(dev->CreateIndexBuffer(UINT(count * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                               &ib))))
        return false;
    BYTE* data = nullptr;
    if (FAILED(DW_CHECK(ib->Lock(0, 0, &data, 0))))
    {
        ib->Release();
        ib = nullptr;
        return false;
    }
    std::memcpy(data, indices, count * 2);
    if (FAILED(DW_CHECK(ib->Unlock())))
    {
        ib->Release();
        ib = nullptr;
        return false;
    }
    return true;
}
}  // namespace

// An existing strip is kept and the argument ignored, so all full patches must use the same grid
// size. The count is set only once the buffer is filled.
bool cDeepWaterPatch::CreateSharedIndexBuffer(const std::vector<uint16_t>& indices)
{
    if (m_lpDeepWaterIndexBuffer)
        return true;
    if (!FillIndexBuffer(m_lpDeepWaterIndexBuffer, indices.data(), indices.size()))
        return false;
    m_nNumIndices = int32_t(indices.size());
    return true;
}

// out must have room for one vertex per record position; meanHeight may be null.
void cDeepWaterPatch::WriteVertices(const sDeepWaterPatchRecord& record, bool river, float repeatX, float repeatZ,
                                    float farX, float farZ, sDeepWaterVertex* out, float* meanHeight)
{
    double sum = 0.0;
    const size_t n = record.positions.size();
    for (size_t i = 0; i < n; ++i)
    {
        const sWaterPos& p = record.positions[i];
        sDeepWaterVertex& v = out[i];
        v.x = p.v[0], v.y = p.v[1], v.z = p.v[2];
        // The shift leaves the colour bits zero, so alpha 128 gives 0x80000000. A vertex without a
        // stored alpha counts as opaque.
        v.colour = uint32_t(i < record.alphas.size() ? record.alphas[i] : 255) << 24;
        float u = 0.0f, t = 0.0f;
        if (river)
        {
            u = i < record.u.size() ? record.u[i] : 0.0f;
            t = i < record.v.size() ? record.v[i] : 0.0f;
        }
        else if (repeatX > 0.0f && repeatZ > 0.0f)
        {
            u = std::fmod(p.v[0], repeatX) / repeatX;
            t = std::fmod(p.v[2], repeatZ) / repeatZ;
            // With a repeat of 64 and the far side at 128, a vertex at 128 has remainder 0 and
            // would pull the texture backwards across the last tile; it takes 1 instead. The next
            // patch has a larger far corner, so its vertex at 128 keeps 0.
            if (std::fabs(u) < 0.0001f && p.v[0] >= farX)
                u = 1.0f;
            if (std::fabs(t) < 0.0001f && p.v[2] >= farZ)
                t = 1.0f;
        }
        v.u0 = v.u1 = u;
        v.v0 = v.v1 = t;
        sum += p.v[1];
    }
    if (meanHeight)
        *meanHeight = n ? float(sum / double(n)) : 0.0f;
}

void cDeepWaterPatch::WriteShaderVertices(const sDeepWaterPatchRecord& record, bool river,
                                          const sDeepWaterShaderLayout& layout, uint8_t* out, float* meanHeight)
{
    // Moves the corner back by whole periods, which leaves the phase of a repeating pattern
    // unchanged while keeping the numbers small. For c = 100 and f = 0.0625 the offset is -96,
    // leaving 4 within a period of 16. A frequency of zero or less gives 0 and avoids the
    // division.
    auto offset = [](float c, float f) { return f > 0.0f ? -std::floor(c * f) / f : 0.0f; };
    const float o1 = offset(layout.c0x, layout.f2), o2 = offset(layout.c0z, layout.f2);
    const float o3 = offset(layout.c0x, layout.f1), o4 = offset(layout.c0z, layout.f1);
    double sum = 0.0;
    const size_t n = record.positions.size();
    for (size_t i = 0; i < n; ++i)
    {
        const sWaterPos& p = record.positions[i];
        const uint8_t alpha = i < record.alphas.size() ? record.alphas[i] : 255;
        float f[12] = {p.v[0], p.v[1], p.v[2], 0.0f, 1.0f, 0.0f, 1.0f - float(alpha) / 255.0f, o1, o2};
        // Nine floats are common to both kinds. The ocean adds two and the river three, and the
        // colour follows, hence 48 and 52 bytes; layout.vertexSize must be at least that large, as
        // it is the stride.
        int32_t count = 9;
        uint32_t colour = uint32_t(alpha) << 24;
        if (river)
        {
            f[count++] = i < record.u.size() ? record.u[i] : 0.0f;
            f[count++] = i < record.v.size() ? record.v[i] : 0.0f;
            f[count++] = layout.speed;
            const float foam = i < record.foam.size() ? record.foam[i] : 0.0f;
            // Foam 0.5 becomes 127 in the red byte; the mask keeps larger values out of the alpha
            // bits.
            colour |= (uint32_t(int32_t(foam * 255.0f)) & 0xFF) << 16;
        }
        else
        {
            f[count++] = o3;
            f[count++] = o4;
        }
        uint8_t* v = out + i * layout.vertexSize;
        std::memcpy(v, f, size_t(count) * 4);
        std::memcpy(v + count * 4, &colour, 4);
        sum += p.v[1];
    }
    if (meanHeight)
        *meanHeight = n ? float(sum / double(n)) : 0.0f;
}

bool cDeepWaterPatch::Lock()
{
    if (!m_SrcVertexBuffer)
        return false;
    // Only the outermost call locks the buffer; nested calls raise the count and share m_pLocked.
    if (m_iLockCount++ > 0)
        return true;
    BYTE* data = nullptr;
    if (FAILED(DW_CHECK(m_SrcVertexBuffer->lock(&data, 0))))
    {
        m_iLockCount = 0;
        return false;
    }
    m_pLocked = data;
    return true;
}

void cDeepWaterPatch::Unlock()
{
    // An Unlock without a matching Lock does nothing, and m_pLocked stays valid until the
    // outermost one.
    if (m_iLockCount <= 0 || --m_iLockCount > 0)
        return;
    m_SrcVertexBuffer->unlock();
    m_pLocked = nullptr;
}

// Must run between Lock and Unlock, since it writes through m_pLocked. It also sets m_fWaterHeight
// to the mean height of the vertices.
void cDeepOceanPatch::FillVertexBuffer(const sDeepWaterPatchRecord& record, const sDeepWaterFill& fill)
{
    m_pVertexArray = m_pLocked;
    if (fill.layout.vertexSize > 0)
        WriteShaderVertices(record, false, fill.layout, m_pVertexArray, &m_fWaterHeight);
    else
        WriteVertices(record, false, fill.repeatX, fill.repeatZ, fill.farX, fill.farZ,
                      reinterpret_cast<sDeepWaterVertex*>(m_pVertexArray), &m_fWaterHeight);
    m_pVertexArray = nullptr;
}

void cDeepRiverPatch::FillVertexBuffer(const sDeepWaterPatchRecord& record, const sDeepWaterFill& fill)
{
    m_pVertexArray = m_pLocked;
    if (fill.layout.vertexSize > 0)
    {
        // The layout is copied because fill is const and each river puts in its own speed.
        sDeepWaterShaderLayout layout = fill.layout;
        layout.speed = m_fSpeed;
        WriteShaderVertices(record, true, layout, m_pVertexArray, &m_fWaterHeight);
    }
    else
        WriteVertices(record, true, 0.0f, 0.0f, fill.farX, fill.farZ,
                      reinterpret_cast<sDeepWaterVertex*>(m_pVertexArray), &m_fWaterHeight);
    m_pVertexArray = nullptr;
}

// The caller owns the result and hands it back to ReleaseIntersectionData.
cDeepRiverPatchTerrainIntersectionData* cDeepRiverPatch::CreateIntersectionData(cRiverVertHeap* heap,
                                                                                 const uint32_t* grid,
                                                                                 int32_t verticesPerSide)
{
    return new cDeepRiverPatchTerrainIntersectionData(heap, grid, verticesPerSide, m_iRiverIndex);
}

void cDeepRiverPatch::ReleaseIntersectionData(cDeepRiverPatchTerrainIntersectionData* pData)
{
    delete pData;
}

// Subtracting a whole number leaves a repeating texture where it was: u of 3.25 and 4.5 become
// 0.25 and 1.5, and a least value of -1.25 becomes 0.75. Empty lists are skipped because they have
// no least element to read.
void cDeepRiverPatch::NormalizeTextureCoordinates(std::vector<float>& u, std::vector<float>& v)
{
    if (!u.empty())
    {
        const float umin = std::floor(*std::min_element(u.begin(), u.end()));
        for (float& x : u)
            x -= umin;
    }
    if (!v.empty())
    {
        const float vmin = std::floor(*std::min_element(v.begin(), v.end()));
        for (float& x : v)
            x -= vmin;
    }
}

bool cDeepWaterPatch::CreateBuffers(const sDeepWaterPatchRecord& record, float repeatX, float repeatZ, float farX,
                                    float farZ, const sDeepWaterShaderLayout& layout)
{
    ReleaseBuffers();
    m_bFull = record.full;
    m_NumSrcVerts = int32_t(record.positions.size());
    m_NumVertexBatchIndices = m_bFull ? 0 : int32_t(record.indices.size());
    // A record with nothing to draw counts as success but leaves no vertex buffer, so Render
    // returns false for it.
    if (m_NumSrcVerts == 0 || (!m_bFull && m_NumVertexBatchIndices < 3))
        return true;
    // The strip addresses vertices as row x 9 + column, so a full record must hold all 81
    // positions in that order.
    if (m_bFull && !CreateSharedIndexBuffer(BuildStripIndices(8)))
        return false;
    if (!m_bFull && !FillIndexBuffer(m_lpIndexBuffer, record.indices.data(), record.indices.size()))
        return false;
    const bool shader = layout.vertexSize > 0;
    m_fvf = shader ? DWORD(layout.handle) : kDeepWaterFVF;
    m_fvfSize = shader ? layout.vertexSize : uint32_t(sizeof(sDeepWaterVertex));

    auto vb = std::make_unique<cDXVertexBuffer>();
    if (FAILED(DW_CHECK(vb->initialize(UINT(m_NumSrcVerts), shader, m_fvf, m_fvfSize, true, false, true, nullptr))))
        return false;
    // The member takes the buffer only after initialize succeeds, so a failure before this leaves
    // Render nothing to draw.
    m_SrcVertexBuffer = std::move(vb);
    if (!Lock())
    {
        m_SrcVertexBuffer.reset();
        return false;
    }
    const sDeepWaterFill fill{repeatX, repeatZ, farX, farZ, layout};
    FillVertexBuffer(record, fill);
    m_bUsingShader = shader;
    Unlock();
    return true;
}

bool cDeepWaterPatch::Render()
{
    if (!m_SrcVertexBuffer)
        return false;

    if (m_bFull)
    {
        if (!m_lpDeepWaterIndexBuffer || m_nNumIndices < 3)
            return false;
        // A strip of n indices has n - 2 triangles, here 149 for 151 indices, counting those
        // without area at the turns.
        return SUCCEEDED(DW_CHECK(m_SrcVertexBuffer->renderIndexed(D3DPT_TRIANGLESTRIP, m_lpDeepWaterIndexBuffer, 0,
                                                                   UINT(m_nNumIndices - 2))));
    }
    if (!m_lpIndexBuffer || m_NumVertexBatchIndices < 3)
        return false;
    return SUCCEEDED(DW_CHECK(
        m_SrcVertexBuffer->renderIndexed(D3DPT_TRIANGLELIST, m_lpIndexBuffer, 0, UINT(m_NumVertexBatchIndices / 3))));
}

void cDeepWaterPatch::ReleaseBuffers()
{
    // One unlock is enough at any nesting depth, because only the outermost Lock reached the
    // buffer. It has to come before the buffer is destroyed.
    if (m_iLockCount > 0 && m_SrcVertexBuffer)
        m_SrcVertexBuffer->unlock();
    m_iLockCount = 0;
    m_pLocked = nullptr;
    m_SrcVertexBuffer.reset();
    // Only the patch's own triangle list is released here; the shared strip may still serve other
    // patches.
    if (m_lpIndexBuffer)
        m_lpIndexBuffer->Release();
    m_lpIndexBuffer = nullptr;
}

#undef DW_CHECK
