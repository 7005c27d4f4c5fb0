/*
 * Draws flat pictures as textured screen quads collected in one batch that all sprites share. A
 * draw call refreshes the sprite's texture scale (UseMaterial), appends a quad (AddQuad) and
 * flushes; the flush locks room in a dynamic vertex buffer, writes the corners, sets material and
 * states and draws. The vertex buffer is filled from front to back and then started over, while
 * the index buffer is written once. InitQuadBuffers has to run with a device present before
 * anything is drawn, and ReleaseQuadBuffers before that device is reset or released.
 */
#include "render/cBillboardSprite.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "render/DirectXInfo.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cRenderStateManager.h"
#include "render/cTexture.h"
#include "render/cTextureManager.h"
#include "render/gfx_BaseGraphics.h"

namespace
{
// Pending quads do not remember who added them: a flush draws them with the material of the sprite
// it is given. Quads of different materials therefore need a flush in between.
cSpriteQuadBatch s_SpriteBatch;

constexpr UINT kQuadVertexBytes = 4 * sizeof(cScreenVertex);  // 112
constexpr UINT kQuadIndexBytes = 6 * sizeof(uint16_t);         // 12
constexpr int32_t kSpriteMaterialType = 1;
constexpr int32_t kInterfaceTextureClass = 1;
// Carries no alpha; AddQuad puts the alpha into the top byte.
constexpr D3DCOLOR kWhite = 0xFFFFFF;


cTexture* Texture0(const cMaterial* pMaterial) { return pMaterial ? pMaterial->GetTexture(0) : nullptr; }

// Leaves capacity and writePosition alone; the callers set those to fit.
void ReleaseBuffers()
{
    if (s_SpriteBatch.vertexBuffer)
        s_SpriteBatch.vertexBuffer->Release();
    if (s_SpriteBatch.indexBuffer)
        s_SpriteBatch.indexBuffer->Release();
    s_SpriteBatch.vertexBuffer = nullptr;
    s_SpriteBatch.indexBuffer = nullptr;
}

// The states both layouts share: the vertex format, the batch's buffers, no
// depth and no lighting. False when a source cannot be set.
bool SetBatchSources()
{
    // The call stands before "&& ok" in the lines below, so each source is still set after an
    // earlier one failed. The base vertex is 0, which makes the indices absolute positions in the
    // vertex buffer.
    bool ok = SUCCEEDED(DXCALL(g_pRenderStateManager->SetVertexShader(kScreenVertexFVF)));
    ok = SUCCEEDED(DXCALL(g_pRenderStateManager->SetIndices(s_SpriteBatch.indexBuffer, 0))) && ok;
    ok = SUCCEEDED(DXCALL(g_pRenderStateManager->SetStreamSource(0, s_SpriteBatch.vertexBuffer, sizeof(cScreenVertex)))) &&
         ok;
    return ok;
}

// Switches the alpha test on without choosing its function or reference value; both callers set
// those themselves.
void SetSourceAlphaBlending()
{
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE));
}

void SetNormalStates(const cBillboardSprite* pSprite)
{
    // A flush may come without a sprite; it then takes the ordinary blended path.
    const cMaterial* pMaterial = pSprite ? pSprite->m_pMaterial : nullptr;
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZWRITEENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHAREF, 0));
    // A tinted material is drawn opaque, with the sprite deciding whether fully transparent pixels
    // are cut out. Its stage 0 alpha settings are left as they stand.
    if (pMaterial && (pMaterial->m_uFlags & cMaterial::kFlagTinted))
    {
        DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE));
        DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHATESTENABLE, pSprite->m_bAlphaTest ? TRUE : FALSE));
    }
    else
    {
        SetSourceAlphaBlending();
        // Texture alpha times vertex alpha, which is how SetAlpha fades a picture: an opaque texel
        // with vertex alpha 127 ends up about half transparent.
        DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE));
        DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE));
        DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE));
    }
}

void SetDiamondStates()
{
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZWRITEENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, FALSE));
    SetSourceAlphaBlending();
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER));
    // With D3DCMP_GREATER, pixels of alpha 0 to 31 are dropped and 32 and up are drawn.
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHAREF, 31));
    // Colour and alpha are both taken from the texture alone in this stage, so the quad's vertex
    // colour and SetAlpha do not show in the diamond layout.
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE));
}

// The four vertices of a quad in the normal layout: top-left, top-right,
// bottom-right, bottom-left.
void WriteNormal(const cSpriteQuad& q, cScreenVertex* v)
{
    v[0] = {q.left, q.top, 0.0f, 1.0f, q.color, q.uMin, q.vMin};
    v[1] = {q.right, q.top, 0.0f, 1.0f, q.color, q.uMax, q.vMin};
    v[2] = {q.right, q.bottom, 0.0f, 1.0f, q.color, q.uMax, q.vMax};
    v[3] = {q.left, q.bottom, 0.0f, 1.0f, q.color, q.uMin, q.vMax};
}

// The texture's corners on the midpoints of the rectangle's edges.
void WriteDiamond(const cSpriteQuad& q, cScreenVertex* v)
{
    // A rectangle from (0, 0) to (64, 32) gives the corners (0, 16), (32, 0), (64, 16) and (32,
    // 32): the picture turned onto its tip. The corner order matches WriteNormal, so the same
    // indices serve both.
    const float midX = (q.left + q.right) / 2.0f, midY = (q.top + q.bottom) / 2.0f;
    v[0] = {q.left, midY, 0.0f, 1.0f, q.color, q.uMin, q.vMin};
    v[1] = {midX, q.top, 0.0f, 1.0f, q.color, q.uMax, q.vMin};
    v[2] = {q.right, midY, 0.0f, 1.0f, q.color, q.uMax, q.vMax};
    v[3] = {midX, q.bottom, 0.0f, 1.0f, q.color, q.uMin, q.vMax};
}

// Writes, states and draws the pending quads in draws of at most
// kMaxSpriteQuads; the pending quads are used up in every case.
void Flush(cBillboardSprite* pSprite, bool bDiamond)
{
    // Taken and cleared before the first possible return, so a failed flush cannot leave quads
    // that a later sprite would draw with its own material.
    const int32_t total = s_SpriteBatch.pendingCount;
    s_SpriteBatch.pendingCount = 0;
    if (!s_SpriteBatch.enabled || total <= 0)
        return;
    for (int32_t first = 0; first < total;)
    {
        const int32_t count = std::min(total - first, kMaxSpriteQuads);
        // May replace the buffers or move writePosition back to 0, so both are read only after
        // this call.
        cScreenVertex* v = LockQuads(count);
        if (!v)
            return;
        for (int32_t i = 0; i < count; ++i)
            (bDiamond ? WriteDiamond : WriteNormal)(s_SpriteBatch.quads[size_t(first + i)], v + 4 * i);
        if (FAILED(DXCALL(s_SpriteBatch.vertexBuffer->Unlock())))
            return;
        // Material and states are set once and hold for the remaining draws of this flush. The
        // material comes first so that the sprite's own states have the last word.
        if (first == 0)
        {
            if (pSprite && pSprite->m_pMaterial)
                pSprite->m_pMaterial->Apply(0.0f, false);
            if (bDiamond)
                SetDiamondStates();
            else
                SetNormalStates(pSprite);
        }
        // Repeated for each draw because LockQuads may have made new buffers since the last one.
        if (!SetBatchSources())
            return;
        IDirect3DDevice8* device = DirectXDevice();
        if (!device)
            return;
        // Each quad takes 4 vertices, 6 indices and 2 triangles. With writePosition 10 and count
        // 3, the draw uses vertices 40 to 51, starts at index 60 and makes 6 triangles.
        DXCALL(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, UINT(s_SpriteBatch.writePosition) * 4, UINT(count) * 4,
                                            UINT(s_SpriteBatch.writePosition) * 6, UINT(count) * 2));
        // Moves past the vertices the card may still be reading, so the next lock writes behind
        // them.
        s_SpriteBatch.writePosition += count;
        first += count;
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// The quad batch

const cSpriteQuadBatch& GetSpriteQuadBatch() { return s_SpriteBatch; }

void InitQuadBuffers()
{
    // Without a device the batch is switched off, and Flush then discards quads instead of trying
    // to draw them.
    s_SpriteBatch.enabled = DirectXDevice() != nullptr;
    if (!s_SpriteBatch.enabled)
        return;
    // Must be set first, since CreateQuadBuffers takes its size from here. A failed creation needs
    // no handling: LockQuads tries again.
    s_SpriteBatch.capacity = cSpriteQuadBatch::kStartCapacity;
    CreateQuadBuffers();
}

// A bound buffer is still referenced by the device and would outlive its Release, so it is unbound
// first. This works only while the state manager still has the device.
void UnbindDeviceSources()
{
    if (!g_pRenderStateManager->GetDevice())
        return;
    DXCALL(g_pRenderStateManager->SetStreamSource(0, nullptr, 0));
    DXCALL(g_pRenderStateManager->SetIndices(nullptr, 0));
}

// Leaves the batch enabled: with the capacity at 0, the next flush on a working device makes new
// buffers. quadCapacity has to go to 0 together with the emptied storage, or AddQuad would write
// past its end.
void ReleaseQuadBuffers()
{
    UnbindDeviceSources();
    ReleaseBuffers();
    s_SpriteBatch.quads.clear();
    s_SpriteBatch.quads.shrink_to_fit();
    s_SpriteBatch.capacity = 0;
    s_SpriteBatch.quadCapacity = 0;
    s_SpriteBatch.pendingCount = 0;
    s_SpriteBatch.writePosition = 0;
}

// Makes both buffers for the current capacity, at most kMaxSpriteQuads, replacing the old ones.
// False when there is no device, the capacity is 0 or Direct3D refuses a step; no half-made pair
// is kept.
bool CreateQuadBuffers()
{
    ReleaseBuffers();
    s_SpriteBatch.writePosition = 0;
    IDirect3DDevice8* device = DirectXDevice();
    const UINT quads = UINT(std::clamp(s_SpriteBatch.capacity, 0, kMaxSpriteQuads));
    // The vertex buffer is dynamic because LockQuads uses the discard and no-overwrite locks,
    // which Direct3D allows just for dynamic buffers. The index buffer never changes after this
    // and needs no such flag.
    bool ok = device && quads > 0 &&
              SUCCEEDED(DXCALL(device->CreateVertexBuffer(quads * kQuadVertexBytes,
                                                          D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kScreenVertexFVF,
                                                          D3DPOOL_DEFAULT, &s_SpriteBatch.vertexBuffer))) &&
              SUCCEEDED(DXCALL(device->CreateIndexBuffer(quads * kQuadIndexBytes, D3DUSAGE_WRITEONLY,
                                                         D3DFMT_INDEX16, D3DPOOL_DEFAULT, &s_SpriteBatch.indexBuffer)));
    BYTE* data = nullptr;
    ok = ok && SUCCEEDED(DXCALL(s_SpriteBatch.indexBuffer->Lock(0, quads * kQuadIndexBytes, &data, 0)));
    if (ok)
    {
        // Quad q: two triangles 4q, 4q+3, 4q+1 and 4q+1, 4q+3, 4q+2.
        for (UINT q = 0; q < quads; ++q)
        {
            // Indices have 16 bits, so kMaxSpriteQuads must not exceed 16384: the last quad then
            // ends at vertex 65535. Quad 2 gets 8, 11, 9 and 9, 11, 10.
            const uint16_t f = uint16_t(4 * q);
            const uint16_t indices[6] = {f, uint16_t(f + 3), uint16_t(f + 1), uint16_t(f + 1), uint16_t(f + 3),
                                         uint16_t(f + 2)};
            std::memcpy(data + q * kQuadIndexBytes, indices, sizeof indices);
        }
        ok = SUCCEEDED(DXCALL(s_SpriteBatch.indexBuffer->Unlock()));
    }
    if (!ok)
    {
        // The next flush tries again.
        ReleaseBuffers();
        s_SpriteBatch.capacity = 0;
    }
    return ok;
}

// Returns room for count quads at writePosition, or null when count is out of range or a buffer
// cannot be made or locked. The caller has to unlock the buffer and, after drawing, advance
// writePosition itself.
cScreenVertex* LockQuads(int32_t count)
{
    if (count <= 0 || count > kMaxSpriteQuads)
        return nullptr;
    // Promises Direct3D that vertices already handed out for drawing stay untouched, so the lock
    // need not wait for the card.
    DWORD flags = D3DLOCK_NOOVERWRITE;
    if (count > s_SpriteBatch.capacity || !s_SpriteBatch.vertexBuffer)
    {
        int32_t capacity = std::max(s_SpriteBatch.capacity, 0);
        // Grows in whole steps until the quads fit. A capacity of 0, left by a failed creation or
        // by ReleaseQuadBuffers, also comes through here and so leads to new buffers.
        while (capacity < count)
            capacity += cSpriteQuadBatch::kGrowStep;
        s_SpriteBatch.capacity = std::min(capacity, kMaxSpriteQuads);
        if (!CreateQuadBuffers())
            return nullptr;
    }
    else if (s_SpriteBatch.writePosition + count > s_SpriteBatch.capacity)
    {
        // The rest of the buffer is too short, so writing starts over. With capacity 100, position
        // 95 and 10 quads, 105 is too much: the quads go to the front, and the discard gives fresh
        // memory while earlier draws still read the old.
        s_SpriteBatch.writePosition = 0;
        flags = D3DLOCK_DISCARD;
    }
    BYTE* data = nullptr;
    // Locks just the part needed: position 10 with 3 quads means 336 bytes from byte 1120.
    if (FAILED(DXCALL(s_SpriteBatch.vertexBuffer->Lock(UINT(s_SpriteBatch.writePosition) * kQuadVertexBytes,
                                                 UINT(count) * kQuadVertexBytes, &data, flags))))
        return nullptr;
    return reinterpret_cast<cScreenVertex*>(data);
}

void FlushQuads(cBillboardSprite* pSprite) { Flush(pSprite, false); }

void FlushDiamondQuads(cBillboardSprite* pSprite) { Flush(pSprite, true); }

// ---------------------------------------------------------------------------
// cBillboardSprite

cBillboardSprite::~cBillboardSprite()
{
    if (m_bOwnsMaterial)
        ReleaseMaterial();
}

// Releases whatever material is held without asking whose it is, so callers test m_bOwnsMaterial
// first.
void cBillboardSprite::ReleaseMaterial()
{
    if (m_pMaterial)
        m_pMaterial->Release();
    m_pMaterial = nullptr;
    m_bOwnsMaterial = false;
}

void cBillboardSprite::TakeLoadedMaterial(cMaterial* pMaterial)
{
    m_pMaterial = pMaterial;
    m_bOwnsMaterial = pMaterial != nullptr;
    // The size is that of the image, not of the surface holding it, which may be larger. Without a
    // texture the sprite keeps its earlier size.
    if (const cTexture* texture = Texture0(pMaterial))
    {
        m_iWidth = texture->m_sImageWidth;
        m_iHeight = texture->m_sImageHeight;
    }
    // A sprite divided into frames keeps its frame layout across a load. If the new image has
    // another size, SetFrameSize has to be called again.
    if (m_uFrameCount == 1)
    {
        m_uFrameWidth = uint32_t(std::max(m_iWidth, 0));
        m_uFrameHeight = uint32_t(std::max(m_iHeight, 0));
        RecomputeSourceRect();
    }
}

void cBillboardSprite::DropMaterial()
{
    // Only an owned material is released: a borrowed one belongs to others.
    if (m_bOwnsMaterial)
        ReleaseMaterial();
    // A borrowed material is merely forgotten here; after an owned one the pointer is null
    // already.
    m_pMaterial = nullptr;
}

bool cBillboardSprite::Load(const char16_t* pImageFile, const char16_t* pSecondImageFile)
{
    // The old picture goes before the new one is looked up, so a failed load leaves the sprite
    // without a material.
    DropMaterial();
    if (!g_pMaterialManager)
        return false;
    const int32_t previousClass = g_iTextureClass;
    // The class is a global that texture loading elsewhere reads too, so it is changed just for
    // this call and put back afterwards, also when no material came back.
    g_iTextureClass = kInterfaceTextureClass;
    cMaterial* material = g_pMaterialManager->GetMaterial(pImageFile, pSecondImageFile, kSpriteMaterialType, false);
    g_iTextureClass = previousClass;
    TakeLoadedMaterial(material);
    return material != nullptr;
}

// Gives the sprite a new material of the stated size instead of one from a file; ownership and
// failure work as in Load.
bool cBillboardSprite::Create(int32_t width, int32_t height)
{
    DropMaterial();
    if (!g_pMaterialManager)
        return false;
    cMaterial* material =
        g_pMaterialManager->CreateMaterial(width, height, 1, u"cBillboardSprite::Create()", nullptr, false);
    TakeLoadedMaterial(material);
    return material != nullptr;
}

void cBillboardSprite::RecomputeSourceRect()
{
    if (m_uFrameCount == 1)
    {
        const cTexture* texture = Texture0(m_pMaterial);
        if (!texture)
            return;
        m_iSourceLeft = 0;
        m_iSourceTop = 0;
        m_iSourceRight = texture->m_sImageWidth;
        m_iSourceBottom = texture->m_sImageHeight;
    }
    else
    {
        // No frame grid (a frame larger than the image, or of side 0) leaves
        // the rectangle as it is.
        if (m_uFramesPerRow == 0)
            return;
        // Frames are numbered row by row from the top left. With 32 x 32 frames and 4 per row,
        // frame 5 is column 1, row 1: the rectangle from (32, 32) to (64, 64).
        m_iSourceLeft = int32_t(m_uFrameWidth * (m_uCurrentFrame % m_uFramesPerRow));
        m_iSourceRight = m_iSourceLeft + int32_t(m_uFrameWidth);
        m_iSourceTop = int32_t((m_uCurrentFrame / m_uFramesPerRow) * m_uFrameHeight);
        m_iSourceBottom = m_iSourceTop + int32_t(m_uFrameHeight);
    }
    m_iSourceWidth = m_iSourceRight - m_iSourceLeft;
    m_iSourceHeight = m_iSourceBottom - m_iSourceTop;
}

// Shows a free part of the image and takes its size as the sprite's own. It lasts until
// RecomputeSourceRect next runs, for example through SetFrame with a different frame.
SIZE cBillboardSprite::SetSourceRect(const RECT& rect)
{
    m_iSourceLeft = rect.left;
    m_iSourceTop = rect.top;
    m_iSourceRight = rect.right;
    m_iSourceBottom = rect.bottom;
    m_iSourceWidth = rect.right - rect.left;
    m_iSourceHeight = rect.bottom - rect.top;
    m_iWidth = m_iSourceWidth;
    m_iHeight = m_iSourceHeight;
    return {m_iSourceWidth, m_iSourceHeight};
}

void cBillboardSprite::SetFrame(uint32_t n)
{
    // Numbers past the end are ignored. Asking for the current frame does nothing, so a rectangle
    // from SetSourceRect survives it.
    if (n < m_uFrameCount && n != m_uCurrentFrame)
    {
        m_uCurrentFrame = n;
        RecomputeSourceRect();
    }
}

void cBillboardSprite::SetFrameSize(uint32_t frameWidth, uint32_t frameHeight)
{
    const cTexture* texture = Texture0(m_pMaterial);
    const uint32_t imageWidth = texture ? uint32_t(std::max<int32_t>(texture->m_sImageWidth, 0)) : 0;
    const uint32_t imageHeight = texture ? uint32_t(std::max<int32_t>(texture->m_sImageHeight, 0)) : 0;
    m_uFrameWidth = frameWidth;
    m_uFrameHeight = frameHeight;
    // Whole frames alone count: a 130 x 64 image with 32 x 32 frames has 4 per row and 2 rows, 8
    // in all, and the last 2 columns of pixels are unused. Without a texture, or with a side of 0,
    // the count is 0 and SetFrame accepts nothing.
    m_uFramesPerRow = frameWidth ? imageWidth / frameWidth : 0;
    m_iFrameRows = frameHeight ? int32_t(imageHeight / frameHeight) : 0;
    m_uFrameCount = m_uFramesPerRow * uint32_t(m_iFrameRows);
    RecomputeSourceRect();
}

void cBillboardSprite::SetPosition(int32_t x, int32_t y)
{
    m_fX = float(x);
    m_fY = float(y);
}

// Does not stretch the picture by itself: a quad drawn without a destination takes its extent from
// the source rectangle.
void cBillboardSprite::SetSize(int32_t width, int32_t height)
{
    m_iWidth = width;
    m_iHeight = height;
}

// Cuts off the fraction, so 0.5 gives 127. Nothing is clamped, so the value has to lie between 0
// and 1.
void cBillboardSprite::SetAlpha(float fraction) { m_uAlpha = uint32_t(fraction * 255.0f); }

// Borrows the given material, giving up an owned one; null keeps the current material. Either way
// the inverse surface sizes are brought up to date, and AddQuad needs them, so this runs before
// it.
void cBillboardSprite::UseMaterial(cMaterial* pMaterial)
{
    if (pMaterial)
    {
        if (m_bOwnsMaterial)
            ReleaseMaterial();
        m_pMaterial = pMaterial;
    }
    const cTexture* texture = Texture0(m_pMaterial);
    if (!texture)
        return;
    // A texture without a surface keeps the inverses it had.
    const float width = float(texture->m_sSurfaceWidth), height = float(texture->m_sSurfaceHeight);
    // Texture coordinates are fractions of the surface, not of the image: pixel 64 of a 100-pixel
    // image on a 128-pixel surface lies at 0.5. The division is repeated just when the size
    // changes.
    if (width != m_fCachedSurfaceWidth && width > 0.0f)
    {
        m_fCachedSurfaceWidth = width;
        m_fInverseSurfaceWidth = 1.0f / width;
    }
    if (height != m_fCachedSurfaceHeight && height > 0.0f)
    {
        m_fCachedSurfaceHeight = height;
        m_fInverseSurfaceHeight = 1.0f / height;
    }
}

// Appends one quad to the shared batch without drawing it. A null destination means the sprite's
// position at source size, a null source the current source rectangle, and kOwnAlpha the value set
// by SetAlpha.
void cBillboardSprite::AddQuad(const RECT* pDest, const RECT* pSource, D3DCOLOR rgb, uint32_t alpha)
{
    if (s_SpriteBatch.pendingCount >= s_SpriteBatch.quadCapacity)
    {
        try
        {
            s_SpriteBatch.quads.resize(size_t(s_SpriteBatch.quadCapacity) + cSpriteQuadBatch::kGrowStep);
        }
        catch (const std::bad_alloc&)
        {
            return;  // the quad is dropped; the count never passes the storage
        }
        // The storage stays at its largest size between flushes, so the allocation is rare;
        // ReleaseQuadBuffers gives it back.
        s_SpriteBatch.quadCapacity = int32_t(s_SpriteBatch.quads.size());
    }
    if (alpha == kOwnAlpha)
        alpha = m_uAlpha;

    cSpriteQuad& q = s_SpriteBatch.quads[size_t(s_SpriteBatch.pendingCount)];
    if (pDest)
    {
        q.left = float(pDest->left);
        q.right = float(pDest->right);
        q.top = float(pDest->top);
        q.bottom = float(pDest->bottom);
    }
    else
    {
        q.left = m_fX;
        q.right = m_fX + float(m_iSourceWidth);
        q.top = m_fY;
        q.bottom = m_fY + float(m_iSourceHeight);
    }
    // Converts interface coordinates to screen pixels: with scaleX 1.28, a left edge of 100 lands
    // on 128. Position and size are scaled alike, as both edges are multiplied.
    if (m_bScaleToScreen)
    {
        if (s_SpriteBatch.scaleXActive)
        {
            q.left *= s_SpriteBatch.scaleX;
            q.right *= s_SpriteBatch.scaleX;
        }
        if (s_SpriteBatch.scaleYActive)
        {
            q.top *= s_SpriteBatch.scaleY;
            q.bottom *= s_SpriteBatch.scaleY;
        }
    }
    // For example, source columns 0 to 64 on a 128-pixel surface give u from 0.5 / 128 to 63.5 /
    // 128.
    const RECT source = pSource ? *pSource : GetSourceRect();
    // Half a texel in on every side, so filtering never reaches a neighbour.
    q.uMin = (float(source.left) + 0.5f) * m_fInverseSurfaceWidth;
    q.vMin = (float(source.top) + 0.5f) * m_fInverseSurfaceHeight;
    q.uMax = (float(source.right) - 0.5f) * m_fInverseSurfaceWidth;
    q.vMax = (float(source.bottom) - 0.5f) * m_fInverseSurfaceHeight;
    // The caller's top byte is masked off so that alpha alone decides: alpha 127 with white gives
    // 0x7FFFFFFF.
    q.color = (alpha << 24) + (rgb & 0xFFFFFF);
    ++s_SpriteBatch.pendingCount;
}

// Null keeps the current material and just refreshes the inverse sizes. Quads added earlier and
// not yet flushed are drawn along with this one.
void cBillboardSprite::Draw(const RECT* pDest)
{
    UseMaterial(nullptr);
    AddQuad(pDest, nullptr, kWhite, kOwnAlpha);
    FlushQuads(this);
}

// The material stays with the sprite afterwards, so a later Draw uses it too. It is borrowed and
// must live as long as the sprite may draw with it.
void cBillboardSprite::DrawWithMaterial(cMaterial* pMaterial, const RECT* pDest)
{
    UseMaterial(pMaterial);
    AddQuad(pDest, nullptr, kWhite, kOwnAlpha);
    FlushQuads(this);
}

void cBillboardSprite::DrawDiamond(cMaterial* pMaterial, const RECT* pDest)
{
    UseMaterial(pMaterial);
    AddQuad(pDest, nullptr, kWhite, kOwnAlpha);
    FlushDiamondQuads(this);
}

void cBillboardSprite::ClearRect(D3DCOLOR color, const RECT& rect)
{
    LONG left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    if (m_bScaleToScreen)
    {
        // Multiplies without looking at the active flags, which makes no difference as an inactive
        // scale is 1. Fractions are cut off: 101 at 1.28 becomes 129.
        left = LONG(float(left) * s_SpriteBatch.scaleX);
        right = LONG(float(right) * s_SpriteBatch.scaleX);
        top = LONG(float(top) * s_SpriteBatch.scaleY);
        bottom = LONG(float(bottom) * s_SpriteBatch.scaleY);
    }
    // An inverted rectangle is refused here, before clamping could turn it into something else.
    if (top > bottom || left > right)
        return;
    DirectXInfo* info = GetDirectXInfo();
    IDirect3DDevice8* device = DirectXDevice();
    // A device implies a record, because DirectXDevice reads it from the same pointer; info needs
    // no test of its own below.
    if (!device)
        return;
    const LONG width = LONG(info->m_PresentParameters.BackBufferWidth);
    const LONG height = LONG(info->m_PresentParameters.BackBufferHeight);
    // Limits the rectangle to the back buffer: edges at -10 and 50 become 0 and 50. Just the
    // colour is cleared; depth stays.
    const D3DRECT clipped{std::clamp<LONG>(left, 0, width), std::clamp<LONG>(top, 0, height),
                          std::clamp<LONG>(right, 0, width), std::clamp<LONG>(bottom, 0, height)};
    DXCALL(device->Clear(1, &clipped, D3DCLEAR_TARGET, color, 1.0f, 0));
}

void cBillboardSprite::SetInterfaceScale(double scaleX, double scaleY)
{
    s_SpriteBatch.interfaceScaleX = scaleX;
    s_SpriteBatch.interfaceScaleY = scaleY;
    s_SpriteBatch.scaleX = float(scaleX);
    s_SpriteBatch.scaleY = float(scaleY);
    // Compared after the conversion to float, so a double that differs from 1 by less than float
    // can hold counts as unscaled and AddQuad skips the multiplication.
    s_SpriteBatch.scaleXActive = s_SpriteBatch.scaleX != 1.0f;
    s_SpriteBatch.scaleYActive = s_SpriteBatch.scaleY != 1.0f;
}
