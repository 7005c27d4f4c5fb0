// cTexture: one Direct3D texture with the size of the picture it holds, its
// format, its memory cost and a nested lock for reading and writing texels on
// the CPU. Textures are shared, counted objects of the texture cache
// (cTextureManager.h): a texture starts with one reference, callers that share
// it add one to m_iReferences directly, and Release deletes it (after taking it
// out of the cache) when the last reference goes.
//
// Texels are 32-bit ARGB values (alpha in bits 24-31, red 16-23, green 8-15,
// blue 0-7) for every CPU access; the pixel operations work only on a 32-bit
// surface (A8R8G8B8 or X8R8G8B8) and inside it: on any other surface, without
// a surface, or outside it, reads give 0 and writes do nothing.
//
// The lock: Lock adds one to the lock count and only the outermost Lock locks
// level 0 of the device texture; only the matching outermost Unlock unlocks
// it. An Unlock without a Lock does nothing. GetPixel and SetPixel lock
// (read-write) when no lock is held and leave that lock held for the caller to
// end with Unlock, so many texel calls can run under one device lock. (A
// texture whose lock found no texels is not locked again by them, so the
// count cannot grow call by call.)
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d/D3DDevice.h"

struct granny_texture;

class cTexture
{
public:
    enum Flags : uint8_t
    {
        kFlagHasAlpha = 1,
        kFlagLockedReadOnly = 2,
        kFlagSystemMemory = 4,  // D3DPOOL_SYSTEMMEM instead of D3DPOOL_MANAGED
        kFlagReducible = 8,     // its top mip levels may be skipped by the global level skip
    };

    cTexture();
    virtual ~cTexture();
    cTexture(const cTexture&) = delete;
    cTexture& operator=(const cTexture&) = delete;

    // Loads an image file (a ".gr2" picture, or BMP, TGA, PNG, JPEG, DDS
    // through D3DX) and, when alphaFileName is given, takes the alpha of
    // every texel from that file's red channel. A Direct3D result, negative
    // on failure; 0 or 1 with no surface for a ".gr2" without a usable texture.
    HRESULT LoadFromFile(const char16_t* fileName, const char16_t* alphaFileName, bool bSystemMemory);
    // Uploads a texture of a ".gr2" file: 0 for an encoding other than raw
    // and S3TC (named in "badTexes.txt"), 1 when there is nothing to create,
    // else the Direct3D result.
    HRESULT CreateFromGrannyTexture(const granny_texture* pGrannyTexture, bool bSystemMemory);
    // A one-level A8R8G8B8 surface of the next powers of two of the size.
    HRESULT CreateBlank(int32_t width, int32_t height, bool bSystemMemory);

    void Lock(bool bReadOnly);
    void Unlock();

    uint32_t GetPixel(int32_t x, int32_t y);
    void SetPixel(int32_t x, int32_t y, uint32_t argb);
    // lockedBits + y * lockedPitch + 4 * x; valid only while locked.
    uint8_t* GetPixelAddress(int32_t x, int32_t y) const;
    uint8_t GetAlpha(int32_t x, int32_t y) { return uint8_t(GetPixel(x, y) >> 24); }
    uint8_t GetRed(int32_t x, int32_t y) { return uint8_t(GetPixel(x, y) >> 16); }
    uint8_t GetGreen(int32_t x, int32_t y) { return uint8_t(GetPixel(x, y) >> 8); }
    uint8_t GetBlue(int32_t x, int32_t y) { return uint8_t(GetPixel(x, y)); }
    void SetRed(int32_t x, int32_t y, uint8_t value);
    void SetGreen(int32_t x, int32_t y, uint8_t value);
    void SetBlue(int32_t x, int32_t y, uint8_t value);
    // Every texel of the image rectangle (imageWidth x imageHeight).
    void Fill(uint32_t argb);
    // Copies the source rectangle (null: the whole source surface) to
    // (destX, destY). The rectangle is clipped to the source surface and the
    // destination to this surface; what lies outside either is not copied.
    void CopyRect(int32_t destX, int32_t destY, cTexture* pSource, const RECT* pSourceRect);
    // The same addressing; each colour channel becomes
    // min(255, src * a / 256 + dst * (255 - a) / 256) with the source alpha a
    // (both divisions rounding down), the alpha min(255, src alpha + dst alpha).
    void BlendRect(int32_t destX, int32_t destY, cTexture* pSource, const RECT* pSourceRect);

    // Takes one reference away; at 0 or below the texture leaves the cache
    // and is deleted. The references left.
    int32_t Release();

    IDirect3DBaseTexture8* GetD3DTexture() const { return m_pTexture; }
    bool HasAlpha() const { return (m_uFlags & kFlagHasAlpha) != 0; }
    bool IsSystemMemory() const { return (m_uFlags & kFlagSystemMemory) != 0; }
    bool IsReducible() const { return (m_uFlags & kFlagReducible) != 0; }
    void SetReducible(bool bReducible);

    std::string m_Name;  // a Granny texture's source file name, else empty
    int16_t m_sImageWidth = 0;
    int16_t m_sImageHeight = 0;
    int16_t m_sSurfaceWidth = 0;
    int16_t m_sSurfaceHeight = 0;
    IDirect3DBaseTexture8* m_pTexture = nullptr;
    D3DFORMAT m_Format = D3DFMT_UNKNOWN;
    uint8_t* m_pLockedBits = nullptr;
    uint16_t m_uLockedPitch = 0;
    int32_t m_iReferences = 1;
    int32_t m_iMemoryBytes = 0;
    uint8_t m_uLevelCount = 0;
    uint8_t m_uSkippedLevels = 0;
    uint16_t m_uLockCount = 0;
    uint8_t m_uFlags = 0;
    // The name the cache holds the texture under (see cTextureManager).
    std::u16string m_CacheName;

private:
    // The plain texture behind m_pTexture (null for none).
    IDirect3DTexture8* Plain() const;
    bool HasTexels() const;
    HRESULT UploadRaw(const granny_texture* pGrannyTexture, IDirect3DDevice8* pDevice, D3DPOOL pool);
    HRESULT UploadS3TC(const granny_texture* pGrannyTexture, IDirect3DDevice8* pDevice, D3DPOOL pool);
    HRESULT MergeAlphaFile(const char* pAlphaFile, IDirect3DDevice8* pDevice, D3DPOOL pool);
    HRESULT ConvertToBumpMap(IDirect3DDevice8* pDevice);
    void SetTexture(IDirect3DTexture8* pTexture);
    // The rectangle both surfaces hold; false when nothing is left.
    // Clips, then locks the source read-only and this texture read-write;
    // false (nothing left locked) when no texels are to be touched.
    bool BeginRect(int32_t& destX, int32_t& destY, cTexture* pSource, const RECT* pSourceRect, RECT& r);
    void EndRect(cTexture* pSource);
    bool ClipRect(int32_t& destX, int32_t& destY, const cTexture* pSource, const RECT* pSourceRect, RECT& out) const;
};

// The smallest of 1, 2, 4, ... 4096 that is not below n; -1 above 4096.
int32_t TextureSideFor(int32_t n);
