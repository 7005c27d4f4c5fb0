/*
 * Builds Direct3D textures from image files, Granny pictures or a blank size, and gives the CPU
 * access to their texels. Each loading path chooses a format and pool, creates the surface, hands
 * it to SetTexture and records the size, format and memory cost that the pixel code relies on
 * later. Texel work runs under a counted lock: Lock fills m_pLockedBits and m_uLockedPitch,
 * HasTexels tests that those bits are 32-bit texels, and the rectangle operations bracket
 * themselves with BeginRect and EndRect. Globals such as g_iTextureClass, g_iClassQuality and
 * g_iLevelSkip trade quality for memory at load time.
 */
#include "render/cTexture.h"

#include <algorithm>
#include <cstring>

#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "platform/d3d/D3DXTexture.h"
#include "platform/granny/GrannyApi.h"
#include "render/DirectXInfo.h"
#include "render/cTextureManager.h"

namespace
{
constexpr size_t kMaxTextureNameBytes = 259;

enum class TextureFileKind
{
    Dds,
    Jpg,
    Bmp,
    Tga,
    Png,
    Gr2,
    Other
};

// The 8-bit form of a wide name, cut to 259 bytes.
std::string TextureNarrowName(const char16_t* name)
{
    // A null name becomes an empty string, which Classify then reports as Other.
    std::string narrow = U16ToCp1252(name ? std::u16string_view(name) : std::u16string_view());
    if (narrow.size() > kMaxTextureNameBytes)
        narrow.resize(kMaxTextureNameBytes);
    return narrow;
}

// Works on the text after the last dot and accepts only three-letter extensions, in either case:
// "tree.jpg" gives Jpg, while "tree.jpeg" or a name without a dot gives Other. Other is no
// refusal, since LoadFromFile still passes such a file to D3DX.
TextureFileKind Classify(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return TextureFileKind::Other;
    std::string ext = name.substr(dot);
    if (ext.size() != 4)
        return TextureFileKind::Other;
    for (char& c : ext)
        c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (ext == ".GR2") return TextureFileKind::Gr2;
    if (ext == ".DDS") return TextureFileKind::Dds;
    if (ext == ".JPG") return TextureFileKind::Jpg;
    if (ext == ".BMP") return TextureFileKind::Bmp;
    if (ext == ".TGA") return TextureFileKind::Tga;
    if (ext == ".PNG") return TextureFileKind::Png;
    return TextureFileKind::Other;
}


// Does nothing when there is no DirectXInfo to hold the status.
void SetDeviceError(int32_t code)
{
    if (DirectXInfo* info = GetDirectXInfo())
        info->m_iStatus = code;
}

// Both out-of-memory results, video and system, become one status; every other failure is recorded
// as a missing texture.
void RecordCreateFailure(HRESULT hr)
{
    SetDeviceError(hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY ? DirectXInfo::kStatusOutOfMemory
                                                                          : DirectXInfo::kStatusNoTexture);
}

bool Is32Bit(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

// Steps a side down one mip level without reaching zero: 5 gives 2, then 1, then stays 1.
int32_t Half(int32_t n) { return std::max(1, n / 2); }

// The copy avoids reading a 32-bit value through a byte pointer, which could break alignment and
// aliasing rules.
uint32_t ReadTexel(const uint8_t* p)
{
    uint32_t t;
    std::memcpy(&t, p, 4);
    return t;
}

void WriteTexel(uint8_t* p, uint32_t t) { std::memcpy(p, &t, 4); }
}  // namespace

// Zero and negative sizes give 1, not -1, so callers must test the size itself as well as the
// result. For example 100 gives 128, and 4097 gives -1.
int32_t TextureSideFor(int32_t n)
{
    for (int32_t p = 1; p <= 4096; p <<= 1)
        if (p >= n)
            return p;
    return -1;
}

cTexture::cTexture() = default;

cTexture::~cTexture()
{
    if (m_uLockCount > 0)
    {
        // Cuts any nesting down to one level so that the single Unlock below really unlocks the
        // device surface before it is released.
        m_uLockCount = 1;
        Unlock();
    }
    SetTexture(nullptr);
    m_iMemoryBytes = 0;
}

IDirect3DTexture8* cTexture::Plain() const
{
    // The type test is what makes the downcast valid, because m_pTexture is held through the base
    // interface that other texture kinds share.
    return m_pTexture && m_pTexture->GetType() == D3DRTYPE_TEXTURE ? static_cast<IDirect3DTexture8*>(m_pTexture)
                                                                   : nullptr;
}

// Takes over the caller's reference to the new texture without adding one, and releases the old.
// Size, format and memory fields are left alone, so the caller must update them.
void cTexture::SetTexture(IDirect3DTexture8* pTexture)
{
    if (m_pTexture)
        m_pTexture->Release();
    m_pTexture = pTexture;
}

// Changes only the flag. The upload methods read it while they create the surface, so it has to be
// set before loading to have an effect.
void cTexture::SetReducible(bool bReducible)
{
    m_uFlags = uint8_t(bReducible ? (m_uFlags | kFlagReducible) : (m_uFlags & ~kFlagReducible));
}

// Drops the old surface first, then takes one of two routes: a ".gr2" file goes through
// CreateFromGrannyTexture, anything else through D3DX. g_bLoadingFile is true for the whole load,
// so each way out has to clear it.
HRESULT cTexture::LoadFromFile(const char16_t* fileName, const char16_t* alphaFileName, bool bSystemMemory)
{
    SetTexture(nullptr);
    g_bLoadingFile = true;
    m_uFlags = uint8_t(bSystemMemory ? (m_uFlags | kFlagSystemMemory) : (m_uFlags & ~kFlagSystemMemory));
    const std::string name = TextureNarrowName(fileName);
    const TextureFileKind ext = Classify(name);

    // The alpha file plays no part on this route. The result stays 0 when the file cannot be read
    // or holds no textures, so success here does not prove that a surface exists.
    if (ext == TextureFileKind::Gr2)
    {
        HRESULT hr = 0;
        if (granny_file* file = GrannyReadEntireFile(name.c_str()))
        {
            granny_file_info* info = GrannyGetFileInfo(file);
            if (!info)
                hr = 1;
            else if (info->TextureCount >= 1)
                hr = CreateFromGrannyTexture(info->Textures[0], bSystemMemory);
            // Freed only after the upload, since the texture's pixels are read out of this file's
            // memory.
            GrannyFreeFile(file);
        }
        g_bLoadingFile = false;
        return hr;
    }

    IDirect3DDevice8* device = DirectXDevice();
    DirectXInfo* dx = GetDirectXInfo();
    if (alphaFileName && !*alphaFileName)
        alphaFileName = nullptr;  // an empty name is no alpha file
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    bool reduced = false;
    // Only classes 1 and 2 at quality 0 drop to 16 bits. With an alpha file the format must keep
    // alpha bits for MergeAlphaFile to fill, hence A4R4G4B4; without one, only a JPEG, which
    // carries no alpha, may use R5G6B5.
    if (g_iTextureClass > 0 && g_iTextureClass < 3 && g_iClassQuality[g_iTextureClass] == 0 && dx)
    {
        if (alphaFileName && dx->m_bCanA4R4G4B4)
            format = D3DFMT_A4R4G4B4, reduced = true;
        else if (!alphaFileName && ext == TextureFileKind::Jpg && dx->m_bCanR5G6B5)
            format = D3DFMT_R5G6B5, reduced = true;
    }
    const D3DPOOL pool = bSystemMemory ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED;
    // Unlike the extension test, this match is case-sensitive and looks at the whole name, folders
    // included.
    const bool bump = name.find("_bump") != std::string::npos;
    D3DXIMAGE_INFO info{};
    HRESULT hr;
    IDirect3DTexture8* texture = nullptr;
    // A DDS bump map is read straight into V8U8, so it skips ConvertToBumpMap further down.
    if (ext == TextureFileKind::Dds && bump)
        hr = D3DXCreateTextureFromFileExA(device, name.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_V8U8,
                                          D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr,
                                          &texture);
    else if (ext == TextureFileKind::Dds && name.find("_cube") != std::string::npos)
    {
        // The devices make no cube textures, so this fails and the cache
        // gives the dummy.
        IDirect3DCubeTexture8* cube = nullptr;
        hr = D3DXCreateCubeTextureFromFileExA(device, name.c_str(), D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                              D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr,
                                              &cube);
        if (SUCCEEDED(hr) && cube)
            cube->Release();
        // A cube file that does load is still turned into a failure, because no plain texture was
        // produced for the steps below to use.
        hr = SUCCEEDED(hr) ? E_NOTIMPL : hr;
    }
    else
    {
        // Other bump files hold heights, so they are loaded as 8-bit luminance, overriding any
        // format chosen above, and converted once the surface is stored.
        if (bump)
            format = D3DFMT_L8;
        const DWORD filter = D3DX_FILTER_NONE | (reduced ? D3DX_FILTER_DITHER : 0);
        hr = D3DXCreateTextureFromFileExA(device, name.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, format, pool,
                                          filter, D3DX_FILTER_NONE, 0, &info, nullptr, &texture);
    }
    if (SUCCEEDED(hr))
    {
        // Must come before the conversion, which finds its height map through Plain().
        SetTexture(texture);
        if (bump && ext != TextureFileKind::Dds)
            hr = ConvertToBumpMap(device);
    }
    if (SUCCEEDED(hr) && Plain())
    {
        m_uFlags |= kFlagHasAlpha;
        // The image size comes from the file and the surface size from the device. D3DX rounds the
        // default size up to powers of two, so a 100 x 60 picture sits unscaled in a 128 x 64
        // surface.
        m_sImageWidth = int16_t(info.Width);
        m_sImageHeight = int16_t(info.Height);
        m_Name.clear();
        D3DSURFACE_DESC desc{};
        Plain()->GetLevelDesc(0, &desc);
        m_sSurfaceWidth = int16_t(desc.Width);
        m_sSurfaceHeight = int16_t(desc.Height);
        m_iMemoryBytes = int32_t(desc.Size);
        m_Format = desc.Format;
        m_uLevelCount = 1;
        m_uSkippedLevels = 0;
        // Runs last because it reads m_Format and the surface size set above. Its result is not
        // passed on: if the alpha file cannot be loaded, the colour texture stays as it is and the
        // load still succeeds.
        if (alphaFileName)
            MergeAlphaFile(TextureNarrowName(alphaFileName).c_str(), device, pool);
    }
    g_bLoadingFile = false;
    return hr;
}

// Loads the alpha picture as a temporary 32-bit texture, copies its red channel into the alpha
// bits of the colour surface and releases it. When either format is unsuitable or a lock fails,
// the colour texture is left unchanged and the result is still D3D_OK.
HRESULT cTexture::MergeAlphaFile(const char* pAlphaFile, IDirect3DDevice8* pDevice, D3DPOOL pool)
{
    IDirect3DTexture8* alpha = nullptr;
    D3DXIMAGE_INFO info{};
    const HRESULT hr =
        D3DXCreateTextureFromFileExA(pDevice, pAlphaFile, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, pool,
                                     D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr, &alpha);
    if (FAILED(hr))
        return hr;
    D3DSURFACE_DESC alphaDesc{};
    alpha->GetLevelDesc(0, &alphaDesc);
    const bool b16 = m_Format == D3DFMT_A4R4G4B4;
    D3DLOCKED_RECT a{}, c{};
    if ((b16 || Is32Bit(m_Format)) && Is32Bit(alphaDesc.Format) && SUCCEEDED(alpha->LockRect(0, &a, nullptr, 0)))
    {
        if (SUCCEEDED(Plain()->LockRect(0, &c, nullptr, 0)))
        {
            // The alpha image's size, kept inside the colour surface.
            const int32_t w = std::min<int32_t>(int32_t(info.Width), m_sSurfaceWidth);
            const int32_t h = std::min<int32_t>(int32_t(info.Height), m_sSurfaceHeight);
            for (int32_t y = 0; y < h; ++y)
            {
                const uint8_t* arow = static_cast<const uint8_t*>(a.pBits) + size_t(y) * size_t(a.Pitch);
                uint8_t* crow = static_cast<uint8_t*>(c.pBits) + size_t(y) * size_t(c.Pitch);
                for (int32_t x = 0; x < w; ++x)
                {
                    // A 32-bit texel lies in memory as blue, green, red, alpha, so red is byte 2
                    // and alpha byte 3.
                    const uint8_t red = arow[size_t(x) * 4 + 2];
                    // The high byte of an A4R4G4B4 texel holds alpha in its upper half and red in
                    // its lower half. Only the upper half is replaced: with red 0xC7, a byte of
                    // 0xF3 becomes 0xC3.
                    if (b16)
                        crow[size_t(x) * 2 + 1] = uint8_t((crow[size_t(x) * 2 + 1] & 0x0F) | (red & 0xF0));
                    else
                        crow[size_t(x) * 4 + 3] = red;
                }
            }
            Plain()->UnlockRect(0);
        }
        alpha->UnlockRect(0);
    }
    alpha->Release();
    return D3D_OK;
}

// Replaces the stored height map with a V8U8 map of its slopes, taken from the differences between
// neighbouring heights. On every failure the height map remains the stored texture and the new
// surface is released.
HRESULT cTexture::ConvertToBumpMap(IDirect3DDevice8* pDevice)
{
    IDirect3DTexture8* height = Plain();
    D3DSURFACE_DESC desc{};
    if (!height || FAILED(height->GetLevelDesc(0, &desc)))
        return E_FAIL;
    IDirect3DTexture8* bump = nullptr;
    if (!pDevice || FAILED(pDevice->CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump)))
        return E_FAIL;
    // Heights are 8-bit luminance texels, or the low byte of 32-bit texels
    // when the device gave another format.
    const size_t step = desc.Format == D3DFMT_L8 ? 1 : (Is32Bit(desc.Format) ? 4 : 0);
    D3DLOCKED_RECT src{}, dst{};
    if (step == 0 || FAILED(height->LockRect(0, &src, nullptr, D3DLOCK_READONLY)))
    {
        bump->Release();
        return E_FAIL;
    }
    if (FAILED(bump->LockRect(0, &dst, nullptr, 0)))
    {
        height->UnlockRect(0);
        bump->Release();
        return E_FAIL;
    }
    const int32_t w = int32_t(desc.Width), h = int32_t(desc.Height);
    // Wraps coordinates round the edges so that a tiled map has no seam. Adding the side first
    // keeps the remainder from going negative: with w = 64, x = -1 reads column 63 and x = 64
    // reads column 0.
    auto at = [&](int32_t x, int32_t y) {
        x = (x + w) % w;
        y = (y + h) % h;
        return int32_t(static_cast<const uint8_t*>(src.pBits)[size_t(y) * size_t(src.Pitch) + size_t(x) * step]);
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            // Halving keeps the slope within -127 to 127, which fits a signed byte. Heights of 200
            // on the left and 100 on the right give 50; ground rising to the right gives a
            // negative u.
            const int32_t u = (at(x - 1, y) - at(x + 1, y)) / 2;
            const int32_t v = (at(x, y - 1) - at(x, y + 1)) / 2;
            uint8_t* texel = static_cast<uint8_t*>(dst.pBits) + size_t(y) * size_t(dst.Pitch) + size_t(x) * 2;
            // V8U8 stores U in the low byte and V in the high byte.
            texel[0] = uint8_t(int8_t(u));
            texel[1] = uint8_t(int8_t(v));
        }
    bump->UnlockRect(0);
    height->UnlockRect(0);
    // Releases the height map, so both surfaces had to be unlocked before this.
    SetTexture(bump);
    return 0;
}

// Records name, alpha flag and sizes, rejects what cannot be uploaded, then hands over to
// UploadRaw or UploadS3TC. The early results 0 and 1 both pass SUCCEEDED, so a caller has to look
// at the surface to know whether there is a texture. The descriptive fields are already filled in
// when a texture is rejected.
HRESULT cTexture::CreateFromGrannyTexture(const granny_texture* pGrannyTexture, bool bSystemMemory)
{
    if (!pGrannyTexture)
        return 1;
    m_Name = pGrannyTexture->FromFileName ? pGrannyTexture->FromFileName : "";
    m_uFlags = uint8_t(GrannyTextureHasAlpha(pGrannyTexture) ? (m_uFlags | kFlagHasAlpha) : (m_uFlags & ~kFlagHasAlpha));
    m_sImageWidth = int16_t(pGrannyTexture->Width);
    m_sImageHeight = int16_t(pGrannyTexture->Height);
    const int32_t sw = TextureSideFor(pGrannyTexture->Width), sh = TextureSideFor(pGrannyTexture->Height);
    m_sSurfaceWidth = int16_t(sw);
    m_sSurfaceHeight = int16_t(sh);
    if (pGrannyTexture->TextureType != GrannyColorMapTextureType || pGrannyTexture->ImageCount != 1)
        return 1;
    if (pGrannyTexture->Encoding != GrannyRawTextureEncoding && pGrannyTexture->Encoding != GrannyS3TCTextureEncoding)
    {
        LogPrintf(u"badTexes.txt", u"a", u"%hs\n", m_Name.c_str());
        return 0;
    }
    // The sides need their own test because TextureSideFor answers 1 for sizes of zero or less.
    if (pGrannyTexture->Width <= 0 || pGrannyTexture->Height <= 0 || sw < 0 || sh < 0)
        return 1;

    // The upload methods add to this level by level, so it has to start from zero.
    m_iMemoryBytes = 0;
    m_uFlags = uint8_t(bSystemMemory ? (m_uFlags | kFlagSystemMemory) : (m_uFlags & ~kFlagSystemMemory));
    const int32_t levels = pGrannyTexture->Images[0].MIPLevelCount;
    if (levels < 1)
        return 1;
    // The count is kept in one byte, hence the cap at 255.
    m_uLevelCount = uint8_t(std::min(levels, 255));
    m_uSkippedLevels = 0;
    const D3DPOOL pool = bSystemMemory ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED;
    return pGrannyTexture->Encoding == GrannyRawTextureEncoding ? UploadRaw(pGrannyTexture, DirectXDevice(), pool)
                                                                 : UploadS3TC(pGrannyTexture, DirectXDevice(), pool);
}

// Creates the surface and lets Granny convert each mip level into the surface's pixel layout.
// Class 1 textures keep only their top level and follow the class 1 quality setting; the rest stay
// at 32 bits.
HRESULT cTexture::UploadRaw(const granny_texture* pGrannyTexture, IDirect3DDevice8* pDevice, D3DPOOL pool)
{
    int32_t quality = 2;
    if (g_iTextureClass == 1)
    {
        m_uLevelCount = 1;
        quality = g_iClassQuality[1];
    }
    // Skips top levels by halving the sizes, but keeps at least one level and stops once a side is
    // below 5. With a skip of 2, a 256 x 64 texture of 7 levels becomes 64 x 16 with 5 levels.
    // Class 1 is never reduced here, as its level count is already 1.
    if (IsReducible() && g_iLevelSkip > 0)
        while (m_uSkippedLevels < g_iLevelSkip && m_uSkippedLevels + 1 < m_uLevelCount && m_sSurfaceWidth >= 5 &&
               m_sSurfaceHeight >= 5)
        {
            m_sImageWidth = int16_t(Half(m_sImageWidth));
            m_sImageHeight = int16_t(Half(m_sImageHeight));
            m_sSurfaceWidth = int16_t(Half(m_sSurfaceWidth));
            m_sSurfaceHeight = int16_t(Half(m_sSurfaceHeight));
            ++m_uSkippedLevels;
        }

    D3DFORMAT format = D3DFMT_A8R8G8B8;
    const granny_pixel_layout* layout = GrannyBGRA8888PixelFormat;
    DirectXInfo* dx = GetDirectXInfo();
    if (quality == 0 && dx)
    {
        if (HasAlpha() && dx->m_bCanA4R4G4B4)
            format = D3DFMT_A4R4G4B4, layout = GrannyBGRA4444PixelFormat;
        else if (!HasAlpha() && dx->m_bCanR5G6B5)
            format = D3DFMT_R5G6B5, layout = GrannyBGR565PixelFormat;
    }
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = D3DXCreateTexture(pDevice, UINT(m_sSurfaceWidth), UINT(m_sSurfaceHeight),
                                         UINT(m_uLevelCount - m_uSkippedLevels), 0, format, pool, &texture);
    if (FAILED(hr))
    {
        RecordCreateFailure(hr);
        return hr;
    }
    SetTexture(texture);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    // D3DX may create a different format from the one asked for, and the layout given to Granny
    // must describe the real surface or the texels would be written in the wrong shape.
    if (desc.Format != format)
    {
        format = desc.Format;
        layout = format == D3DFMT_R8G8B8 ? GrannyBGR888PixelFormat
                 : format == D3DFMT_A1R5G5B5 ? GrannyBGRA5551PixelFormat
                                             : GrannyBGRA8888PixelFormat;
    }
    m_Format = format;
    int32_t width = m_sImageWidth, height = m_sImageHeight;
    // i counts levels in the Granny image, while surface levels start at 0, so the skipped count
    // is subtracted. Width and height already belong to the first level kept.
    for (int32_t i = m_uSkippedLevels; i < m_uLevelCount; ++i)
    {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(texture->LockRect(UINT(i - m_uSkippedLevels), &locked, nullptr, 0)))
        {
            GrannyCopyTextureImage(pGrannyTexture, 0, i, layout, width, height, locked.Pitch, locked.pBits);
            texture->UnlockRect(UINT(i - m_uSkippedLevels));
            // Counts rows up to the next power of two, so a level 100 texels high is charged for
            // 128 rows.
            m_iMemoryBytes += TextureSideFor(height) * locked.Pitch;
        }
        width = Half(width);
        height = Half(height);
    }
    return hr;
}

// Copies the compressed blocks as they are, without any conversion, so the surface format must
// match the encoding of the source.
HRESULT cTexture::UploadS3TC(const granny_texture* pGrannyTexture, IDirect3DDevice8* pDevice, D3DPOOL pool)
{
    // Stops when either side reaches 4, the side of one S3TC block: an 8 x 8 texture skips at most
    // one level, whatever the global skip is.
    if (IsReducible() && g_iLevelSkip > 0)
        while (m_uSkippedLevels < g_iLevelSkip && m_uSkippedLevels + 1 < m_uLevelCount && m_sImageWidth > 4 &&
               m_sImageHeight > 4)
        {
            m_sImageWidth = int16_t(Half(m_sImageWidth));
            m_sImageHeight = int16_t(Half(m_sImageHeight));
            m_sSurfaceWidth = int16_t(Half(m_sSurfaceWidth));
            m_sSurfaceHeight = int16_t(Half(m_sSurfaceHeight));
            ++m_uSkippedLevels;
        }
    D3DFORMAT format;
    switch (pGrannyTexture->SubFormat)
    {
    case GrannyS3TCBGR565:
    case GrannyS3TCBGRA5551: format = D3DFMT_DXT1; break;
    case GrannyS3TCBGRA8888MappedAlpha: format = D3DFMT_DXT3; break;
    case GrannyS3TCBGRA8888InterpolatedAlpha: format = D3DFMT_DXT5; break;
    default:
        LogPrintf(u"badTexes.txt", u"a", u"%hs\n", m_Name.c_str());
        return 0;
    }
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = pDevice ? pDevice->CreateTexture(UINT(m_sSurfaceWidth), UINT(m_sSurfaceHeight),
                                                        UINT(m_uLevelCount - m_uSkippedLevels), 0, format, pool,
                                                        &texture)
                               : D3DERR_INVALIDCALL;
    if (FAILED(hr))
    {
        RecordCreateFailure(hr);
        DirectXInfo* dx = GetDirectXInfo();
        // Replaces the status just recorded with a more exact one when the device is known to lack
        // this compressed format, so it must follow RecordCreateFailure.
        if (hr == D3DERR_INVALIDCALL && dx &&
            ((format == D3DFMT_DXT1 && !dx->m_bCanDXT1) || (format == D3DFMT_DXT3 && !dx->m_bCanDXT3)))
            SetDeviceError(DirectXInfo::kStatusNoCompressedTexture);
        return hr;
    }
    SetTexture(texture);
    m_Format = format;
    const granny_texture_image& image = pGrannyTexture->Images[0];
    for (int32_t i = m_uSkippedLevels; i < m_uLevelCount && i < image.MIPLevelCount; ++i)
    {
        const granny_texture_mip_level& level = image.MIPLevels[i];
        const UINT surfaceLevel = UINT(i - m_uSkippedLevels);
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->GetLevelDesc(surfaceLevel, &desc)) ||
            FAILED(texture->LockRect(surfaceLevel, &locked, nullptr, 0)))
            continue;
        // The level's block rows, each kept inside the surface's row.
        if (level.Stride > 0 && locked.Pitch > 0)
        {
            // Stride covers one row of 4 x 4 blocks, not one row of texels. A 64 x 64 DXT1 level
            // has a stride of 128 and 2048 bytes, which makes 16 rows.
            const size_t rows = std::min<size_t>(size_t(level.PixelByteCount) / size_t(level.Stride),
                                                 desc.Size / size_t(locked.Pitch));
            const size_t rowBytes = std::min<size_t>(size_t(level.Stride), size_t(locked.Pitch));
            for (size_t r = 0; r < rows; ++r)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + r * size_t(locked.Pitch),
                            level.PixelBytes + r * size_t(level.Stride), rowBytes);
        }
        texture->UnlockRect(surfaceLevel);
        m_iMemoryBytes += level.PixelByteCount;
    }
    return hr;
}

HRESULT cTexture::CreateBlank(int32_t width, int32_t height, bool bSystemMemory)
{
    m_uFlags |= kFlagHasAlpha;
    m_uFlags = uint8_t(bSystemMemory ? (m_uFlags | kFlagSystemMemory) : (m_uFlags & ~kFlagSystemMemory));
    m_Name.clear();
    m_sImageWidth = int16_t(width);
    m_sImageHeight = int16_t(height);
    const int32_t sw = TextureSideFor(width), sh = TextureSideFor(height);
    m_iMemoryBytes = 0;
    m_uLevelCount = 1;
    // Checked before the surface sizes are stored, since a side of -1 or a size of zero must not
    // reach the device.
    if (width <= 0 || height <= 0 || sw < 0 || sh < 0)
        return D3DERR_INVALIDCALL;
    m_sSurfaceWidth = int16_t(sw);
    m_sSurfaceHeight = int16_t(sh);
    IDirect3DDevice8* device = DirectXDevice();
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = device ? device->CreateTexture(UINT(sw), UINT(sh), 1, 0, D3DFMT_A8R8G8B8,
                                                      bSystemMemory ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED, &texture)
                              : D3DERR_INVALIDCALL;
    if (FAILED(hr))
    {
        RecordCreateFailure(hr);
        return hr;
    }
    SetTexture(texture);
    m_Format = D3DFMT_A8R8G8B8;
    // Four bytes per texel of the surface, not the image: a 100 x 50 request costs 128 * 64 * 4 =
    // 32768.
    m_iMemoryBytes = sw * sh * 4;
    return hr;
}

// The outermost call alone decides between read-only and read-write; a nested call just counts.
// The count rises even when there is no surface or the device refuses, in which case m_pLockedBits
// stays null, so each Lock still needs its Unlock.
void cTexture::Lock(bool bReadOnly)
{
    if (++m_uLockCount != 1)
        return;
    m_uFlags = uint8_t(bReadOnly ? (m_uFlags | kFlagLockedReadOnly) : (m_uFlags & ~kFlagLockedReadOnly));
    D3DLOCKED_RECT locked{};
    if (IDirect3DTexture8* texture = Plain())
        if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, bReadOnly ? D3DLOCK_READONLY : 0)))
        {
            m_pLockedBits = static_cast<uint8_t*>(locked.pBits);
            m_uLockedPitch = uint16_t(locked.Pitch);
        }
}

void cTexture::Unlock()
{
    if (m_uLockCount == 0)
        return;
    if (--m_uLockCount != 0)
        return;
    // Null bits mean the outermost Lock never got the device lock, so there is nothing to give
    // back.
    if (m_pLockedBits)
        Plain()->UnlockRect(0);
    m_pLockedBits = nullptr;
}

bool cTexture::HasTexels() const { return m_pLockedBits && Is32Bit(m_Format); }

// Does no checks of its own, so callers test HasTexels and the bounds first. With a pitch of 512,
// texel (3, 2) lies 2 * 512 + 12 = 1036 bytes in.
uint8_t* cTexture::GetPixelAddress(int32_t x, int32_t y) const
{
    return m_pLockedBits + size_t(y) * m_uLockedPitch + size_t(x) * 4;
}

uint32_t cTexture::GetPixel(int32_t x, int32_t y)
{
    if (!m_pLockedBits && m_uLockCount == 0)
        Lock(false);
    // The bounds are those of the surface, so the padding beyond the image can be read too.
    if (!HasTexels() || x < 0 || y < 0 || x >= m_sSurfaceWidth || y >= m_sSurfaceHeight)
        return 0;
    return ReadTexel(GetPixelAddress(x, y));
}

void cTexture::SetPixel(int32_t x, int32_t y, uint32_t argb)
{
    if (!m_pLockedBits && m_uLockCount == 0)
        Lock(false);
    if (!HasTexels() || x < 0 || y < 0 || x >= m_sSurfaceWidth || y >= m_sSurfaceHeight)
        return;
    WriteTexel(GetPixelAddress(x, y), argb);
}

// Reads the texel, swaps one byte and writes it back: 0x80123456 with value 0xFF becomes
// 0x80FF3456. Like SetPixel, it leaves a lock held if none was held before.
void cTexture::SetRed(int32_t x, int32_t y, uint8_t value)
{
    SetPixel(x, y, (GetPixel(x, y) & 0xFF00FFFFu) | (uint32_t(value) << 16));
}

void cTexture::SetGreen(int32_t x, int32_t y, uint8_t value)
{
    SetPixel(x, y, (GetPixel(x, y) & 0xFFFF00FFu) | (uint32_t(value) << 8));
}

void cTexture::SetBlue(int32_t x, int32_t y, uint8_t value)
{
    SetPixel(x, y, (GetPixel(x, y) & 0xFFFFFF00u) | value);
}

void cTexture::Fill(uint32_t argb)
{
    // Holding a lock here stops SetPixel from taking one that would outlive the call. Padding
    // outside the image keeps its old texels.
    Lock(false);
    for (int32_t y = 0; y < m_sImageHeight; ++y)
        for (int32_t x = 0; x < m_sImageWidth; ++x)
            SetPixel(x, y, argb);
    Unlock();
}

// Trims the rectangle to the source, then to this surface, moving the opposite corner by the same
// amount so that texels keep their places. A source left of -3 with destX 10 becomes 0 and 13; a
// destX of -5 with left 0 becomes 0 and 5. The destination arguments are changed in place.
bool cTexture::ClipRect(int32_t& destX, int32_t& destY, const cTexture* pSource, const RECT* pSourceRect,
                        RECT& r) const
{
    r = pSourceRect ? *pSourceRect : RECT{0, 0, pSource->m_sSurfaceWidth, pSource->m_sSurfaceHeight};
    // Inside the source surface.
    if (r.left < 0)
        destX -= r.left, r.left = 0;
    if (r.top < 0)
        destY -= r.top, r.top = 0;
    r.right = std::min<LONG>(r.right, pSource->m_sSurfaceWidth);
    r.bottom = std::min<LONG>(r.bottom, pSource->m_sSurfaceHeight);
    // Inside this surface.
    if (destX < 0)
        r.left -= destX, destX = 0;
    if (destY < 0)
        r.top -= destY, destY = 0;
    // Comes last because the room left depends on the final left edge and destination. With a
    // surface 64 wide, destX 60 and left 5, right is at most 9; a destination beyond the surface
    // leaves an empty rectangle.
    r.right = std::min<LONG>(r.right, r.left + (m_sSurfaceWidth - destX));
    r.bottom = std::min<LONG>(r.bottom, r.top + (m_sSurfaceHeight - destY));
    return r.right > r.left && r.bottom > r.top;
}

bool cTexture::BeginRect(int32_t& destX, int32_t& destY, cTexture* pSource, const RECT* pSourceRect, RECT& r)
{
    if (!pSource || !ClipRect(destX, destY, pSource, pSourceRect, r))
        return false;
    pSource->Lock(true);
    Lock(false);
    if (HasTexels() && pSource->HasTexels())
        return true;
    // Both locks were counted even if one of them gave no texels, so both are undone here.
    EndRect(pSource);
    return false;
}

void cTexture::EndRect(cTexture* pSource)
{
    Unlock();
    pSource->Unlock();
}

void cTexture::CopyRect(int32_t destX, int32_t destY, cTexture* pSource, const RECT* pSourceRect)
{
    RECT r;
    if (BeginRect(destX, destY, pSource, pSourceRect, r))
    {
        const size_t rowBytes = size_t(r.right - r.left) * 4;
        const size_t rows = size_t(r.bottom - r.top);
        const uint8_t* src = pSource->GetPixelAddress(r.left, r.top);
        uint8_t* dst = GetPixelAddress(destX, destY);
        if (pSource->m_uLockedPitch == m_uLockedPitch)
            std::memmove(dst, src, (rows - 1) * m_uLockedPitch + rowBytes);
        else
            for (size_t y = 0; y < rows; ++y)
                std::memmove(dst + y * m_uLockedPitch, src + y * pSource->m_uLockedPitch, rowBytes);
        EndRect(pSource);
    }
}

void cTexture::BlendRect(int32_t destX, int32_t destY, cTexture* pSource, const RECT* pSourceRect)
{
    RECT r;
    if (!BeginRect(destX, destY, pSource, pSourceRect, r))
        return;
    for (LONG y = r.top; y < r.bottom; ++y)
    {
        const uint8_t* src = pSource->GetPixelAddress(r.left, y);
        uint8_t* dst = GetPixelAddress(destX, destY + (y - r.top));
        for (LONG x = r.left; x < r.right; ++x, src += 4, dst += 4)
        {
            const uint32_t a = src[3];
            // With source 200, alpha 128 and destination 100, the result is 100 + 49 = 149.
            for (int c = 0; c < 3; ++c)
                dst[c] = uint8_t(std::min<uint32_t>(255, src[c] * a / 256 + dst[c] * (255 - a) / 256));
            dst[3] = uint8_t(std::min<uint32_t>(255, uint32_t(src[3]) + dst[3]));
        }
    }
    EndRect(pSource);
}

int32_t cTexture::Release()
{
    // The count is kept in a local because the member is gone once the object is deleted.
    const int32_t left = --m_iReferences;
    if (left <= 0)
    {
        // The cache entry has to go before the delete, or the cache would keep a pointer to freed
        // memory.
        if (g_pTextureManager)
            g_pTextureManager->Remove(this);
        delete this;
    }
    return left;
}
