// The renderer's two-dimensional image: a textured rectangle drawn in screen
// pixels over the scene. Dialogs, fonts, heraldry, portraits, the combat
// overview map and the two-dimensional cursors draw through it.
//
// A sprite holds a material, an optional grid of animation frames cut from the
// material's first texture, a source rectangle (texels of texture 0), a
// position and an alpha. Coordinates are pixels of the interface's design
// space; while scaleToScreen is set they are multiplied by the interface scale
// factors (screen size over the dialog system's design size) before drawing.
// Every vertex is pre-transformed: there is no world-space sprite.
//
// All sprites share one quad batch: a dynamic vertex buffer written as a ring
// (no-overwrite locks behind the last quads, a discarding lock when full) and
// an index buffer filled once. AddQuad appends a quad to the batch, a flush
// writes, states and draws the pending quads with the sprite's material. A
// font appends many glyph quads and flushes them once.
//
// Indices are 16-bit, so one draw addresses at most kMaxSpriteQuads quads: the
// buffers never hold more, and a flush of more pending quads draws them in
// several draws of at most that many.
//
// Rectangles are RECTs: left, top, right, bottom.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/D3DDevice.h"

class cMaterial;

// A pre-transformed, coloured, textured vertex (28 bytes), the vertex of the
// sprite batch and of the diagram overlays.
struct cScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
static_assert(sizeof(cScreenVertex) == 28);

constexpr DWORD kScreenVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 324

// Quads one 16-bit index buffer can address (4 vertices each).
constexpr int32_t kMaxSpriteQuads = 16384;

// One pending quad: texture coordinates of the top-left and bottom-right
// corners, the ARGB colour and the screen rectangle.
struct cSpriteQuad
{
    float uMin, vMin, uMax, vMax;
    D3DCOLOR color;
    float left, right, top, bottom;
};

// The one quad batch of the program.
struct cSpriteQuadBatch
{
    static constexpr int32_t kStartCapacity = 4096;
    static constexpr int32_t kGrowStep = 512;

    bool enabled = false;  // a device existed at start-up
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    int32_t capacity = 0;       // quads the two buffers hold
    int32_t writePosition = 0;  // first free quad of the vertex buffer since the last discard
    std::vector<cSpriteQuad> quads;  // pending quads; its size is quadCapacity
    int32_t quadCapacity = 0;
    int32_t pendingCount = 0;
    float scaleX = 1.0f, scaleY = 1.0f;  // interface scale factors
    bool scaleXActive = false, scaleYActive = false;
    // The factors as the dialog system handed them over.
    double interfaceScaleX = 1.0, interfaceScaleY = 1.0;
};

class cBillboardSprite
{
public:
    // Alpha argument of AddQuad that stands for the sprite's own alpha.
    static constexpr uint32_t kOwnAlpha = 0xF0000000u;

    cBillboardSprite() = default;
    // Releases the material when the sprite owns it.
    virtual ~cBillboardSprite();
    cBillboardSprite(const cBillboardSprite&) = delete;
    cBillboardSprite& operator=(const cBillboardSprite&) = delete;

    // Takes the material of an image file (an interface image) and owns it;
    // the size becomes the image size of texture 0. A material the sprite
    // owned is released first; a borrowed one is only let go.
    bool Load(const char16_t* pImageFile, const char16_t* pSecondImageFile);
    // A material with one blank texture of that size, owned as after Load.
    bool Create(int32_t width, int32_t height);

    // Stores the source rectangle; the nominal size becomes its size, which
    // is returned.
    SIZE SetSourceRect(const RECT& rect);
    // Ignored unless n < frameCount.
    void SetFrame(uint32_t n);
    // Cuts the image into frames of that size (a side of 0 gives no frames).
    void SetFrameSize(uint32_t frameWidth, uint32_t frameHeight);
    void SetPosition(int32_t x, int32_t y);
    void SetSize(int32_t width, int32_t height);
    // alpha = fraction x 255, truncated.
    void SetAlpha(float fraction);
    // With a material: the sprite borrows it from now on (an owned one is
    // released first). Then the inverse surface size follows texture 0.
    void UseMaterial(cMaterial* pMaterial);

    // Appends one quad: the destination (or the position and the source
    // size), the source rectangle's texels (or the sprite's own), colour
    // 0xRRGGBB and alpha 0..255 or kOwnAlpha.
    void AddQuad(const RECT* pDest, const RECT* pSource, D3DCOLOR rgb, uint32_t alpha);
    void Draw(const RECT* pDest);
    void DrawWithMaterial(cMaterial* pMaterial, const RECT* pDest);
    // The picture turned by 45 degrees into the rectangle (combat overview).
    void DrawDiamond(cMaterial* pMaterial, const RECT* pDest);
    // Clears a rectangle of the render target (Z 1.0, stencil 0).
    void ClearRect(D3DCOLOR color, const RECT& rect);

    // The dialog system's factors: screen size over its design size.
    static void SetInterfaceScale(double scaleX, double scaleY);

    cMaterial* GetMaterial() const { return m_pMaterial; }
    bool OwnsMaterial() const { return m_bOwnsMaterial; }
    RECT GetSourceRect() const { return {m_iSourceLeft, m_iSourceTop, m_iSourceRight, m_iSourceBottom}; }
    uint32_t GetFrameCount() const { return m_uFrameCount; }
    uint32_t GetCurrentFrame() const { return m_uCurrentFrame; }
    uint32_t GetAlpha() const { return m_uAlpha; }

    cMaterial* m_pMaterial = nullptr;
    float m_fX = 0.0f, m_fY = 0.0f;
    int32_t m_iWidth = 0, m_iHeight = 0;
    uint32_t m_uFrameCount = 1;
    uint32_t m_uFramesPerRow = 1;
    int32_t m_iFrameRows = 1;
    uint32_t m_uFrameWidth = 0, m_uFrameHeight = 0;
    uint32_t m_uCurrentFrame = 0;
    uint32_t m_uAlpha = 255;
    int32_t m_iSourceLeft = 0, m_iSourceTop = 0, m_iSourceRight = 0, m_iSourceBottom = 0;
    int32_t m_iSourceWidth = 0, m_iSourceHeight = 0;
    float m_fInverseSurfaceWidth = 1.0f, m_fInverseSurfaceHeight = 1.0f;
    float m_fCachedSurfaceWidth = 0.0f, m_fCachedSurfaceHeight = 0.0f;
    bool m_bScaleToScreen = true;
    bool m_bAlphaTest = false;  // alpha test for a tinted material
    bool m_bOwnsMaterial = false;

private:
    void ReleaseMaterial();
    // Before a new picture: releases an owned material, forgets a borrowed one.
    void DropMaterial();
    // Size, frame size and source rectangle from texture 0; owns the material.
    void TakeLoadedMaterial(cMaterial* pMaterial);
    void RecomputeSourceRect();
};

// The quad batch. InitQuadBuffers runs at graphics start-up (no device: the
// batch stays disabled); ReleaseQuadBuffers before a device reset (the next
// flush creates the buffers again, as large as the pending quads need).
void InitQuadBuffers();
void ReleaseQuadBuffers();
bool CreateQuadBuffers();
// Makes room for `count` quads and locks them in the vertex buffer at the
// write position; null on failure.
cScreenVertex* LockQuads(int32_t count);
void FlushQuads(cBillboardSprite* pSprite);
void FlushDiamondQuads(cBillboardSprite* pSprite);
const cSpriteQuadBatch& GetSpriteQuadBatch();
// Unbinds stream 0 and the indices through the render-state cache, so that
// buffers released for a device reset are not still held by the device.
void UnbindDeviceSources();
