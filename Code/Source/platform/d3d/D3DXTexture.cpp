/*
 * Loads image files or memory blocks into Direct3D 8 textures and reports what the source held.
 * The entry points check arguments and read the file, then CreateFromMemory does the work along
 * one of two paths. DXT data that needs no change is copied block by block. Everything else is
 * decoded to 32-bit ARGB, fitted to the texture size, colour-keyed, and written level by level in
 * the target format, each smaller level averaged from the one before. Files that cannot be read or
 * decoded are logged with a reason.
 */
#include "platform/d3d/D3DXTexture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "platform/d3d/ImageReader.h"

namespace {

using platform::d3d::DdsInfo;
using platform::d3d::DecodedImage;
using platform::d3d::ImageFileKind;

void LogRefusal(const char* name, const std::string& reason)
{
    LogPrintf(u"Logs\\main_log.txt", u"a", u"Image file refused: %hs (%hs)\n", name ? name : "(memory)",
              reason.c_str());
}

// Rounds up: 300 gives 512, 256 stays 256, 0 gives 1. The second test stops the growth at the size
// limit and also keeps the shift from overflowing for huge n, so the result can be smaller than n.
UINT NextPowerOfTwo(UINT n)
{
    UINT p = 1;
    while (p < n && p < platform::d3d::kMaxImageSide)
        p <<= 1;
    return p;
}

D3DXIMAGE_FILEFORMAT FileFormat(ImageFileKind kind)
{
    switch (kind) {
    case ImageFileKind::Bmp: return D3DXIFF_BMP;
    case ImageFileKind::Jpg: return D3DXIFF_JPG;
    case ImageFileKind::Png: return D3DXIFF_PNG;
    case ImageFileKind::Dds: return D3DXIFF_DDS;
    // Every kind not listed above is reported as TGA.
    default: return D3DXIFF_TGA;
    }
}

// Describes the source image, not the texture made from it: size and format are those of the file
// even after scaling or conversion. A null info is allowed and skipped.
void FillInfo(const DecodedImage& image, D3DXIMAGE_INFO* info, D3DRESOURCETYPE type)
{
    if (!info)
        return;
    *info = {image.width, image.height, 1, image.levels, image.sourceFormat, type, FileFormat(image.kind)};
}

// Bytes a texel takes in the formats this loader writes; 0 for the others.
UINT TexelBytes(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: case D3DFMT_A8L8: case D3DFMT_V8U8: return 2;
    case D3DFMT_A8: case D3DFMT_L8: return 1;
    // Zero tells CreateFromMemory that the format cannot be written texel by texel, so it switches
    // to A8R8G8B8.
    default: return 0;
    }
}

// Packs one 0xAARRGGBB texel into the low bits of the result by cutting low bits from each
// channel. For R5G6B5, 0xFFFF8000 has r = 255, g = 128, b = 0, giving 31 << 11 | 32 << 5 = 0xFC00.
uint32_t Convert(D3DFORMAT f, uint32_t argb)
{
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // The weights add up to 256 and 128 rounds, so white gives exactly 255 and the result always
    // fits a byte.
    const uint32_t luminance = (r * 54 + g * 183 + b * 19 + 128) >> 8;
    switch (f) {
    case D3DFMT_A8R8G8B8: return argb;
    // The unused bits of the X formats are set to ones, here and in the 16-bit cases.
    case D3DFMT_X8R8G8B8: return argb | 0xFF000000u;
    case D3DFMT_R8G8B8: return argb & 0xFFFFFF;
    case D3DFMT_R5G6B5: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case D3DFMT_X1R5G5B5: return 0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    // One bit of alpha: 128 and above becomes opaque, anything lower transparent.
    case D3DFMT_A1R5G5B5: return ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case D3DFMT_A4R4G4B4: return ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    case D3DFMT_X4R4G4B4: return 0xF000 | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    case D3DFMT_A8L8: return (a << 8) | luminance;
    case D3DFMT_V8U8: return (g << 8) | r;  // u from red, v from green
    case D3DFMT_A8: return a;
    case D3DFMT_L8: return luminance;
    default: return argb;
    }
}

// The 2 x 2 average of the level above (odd sides repeat their last texel).
std::vector<uint32_t> HalfLevel(const std::vector<uint32_t>& src, UINT w, UINT h, UINT& nw, UINT& nh)
{
    // A side of 1 stays 1 while the other keeps shrinking. The index clamps below matter only for
    // such a side; a 5-wide level becomes 2 wide from columns 0 to 3.
    nw = std::max(1u, w / 2);
    nh = std::max(1u, h / 2);
    std::vector<uint32_t> dst(size_t(nw) * nh);
    for (UINT y = 0; y < nh; ++y)
        for (UINT x = 0; x < nw; ++x) {
            uint32_t out = 0;
            // Channels are summed one at a time so that carries cannot spill into a neighbour.
            // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 / 4 gives 11.
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (UINT dy = 0; dy < 2; ++dy)
                    for (UINT dx = 0; dx < 2; ++dx)
                        sum += (src[size_t(std::min(h - 1, 2 * y + dy)) * w + std::min(w - 1, 2 * x + dx)] >> shift) &
                               0xFF;
                out |= ((sum + 2) / 4) << shift;
            }
            dst[size_t(y) * nw + x] = out;
        }
    return dst;
}

// Bits of red, green, blue and alpha of the 16-bit formats; null for the others.
const uint8_t* ChannelBits(D3DFORMAT f)
{
    // The order red, green, blue, alpha must match kShift in Dither. An entry of 8 means the
    // channel is left undithered, used here for alpha that the format does not store.
    static constexpr uint8_t k565[4] = {5, 6, 5, 8}, k555[4] = {5, 5, 5, 8}, k1555[4] = {5, 5, 5, 1},
                             k4444[4] = {4, 4, 4, 4};
    switch (f) {
    case D3DFMT_R5G6B5: return k565;
    case D3DFMT_X1R5G5B5: return k555;
    case D3DFMT_A1R5G5B5: return k1555;
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: return k4444;
    // A8L8 and V8U8 also take two bytes but keep 8 bits per channel, so they get null and no
    // dither.
    default: return nullptr;
    }
}

// An ordered (4 x 4 Bayer) dither: each channel gets a position-dependent
// part of its lost low bits before they are cut.
uint32_t Dither(uint32_t argb, const uint8_t bits[4], UINT x, UINT y)
{
    static constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    static constexpr int kShift[4] = {16, 8, 0, 24};
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        uint32_t v = (argb >> kShift[c]) & 0xFF;
        // The added amount stays below one output step, so exact levels are kept. With 5 bits a
        // step is 8: for v = 100, a matrix entry of 8 adds 4 and gives 104 >> 3 = 13, while an
        // entry of 4 adds 2 and gives 12. The cap at 255 prevents a carry into the next channel.
        if (bits[c] < 8)
            v = std::min(255u, v + ((kBayer[y & 3][x & 3] * (256u >> bits[c])) >> 4));
        out |= v << kShift[c];
    }
    return out;
}

// Fills one whole level. texels must hold w * h entries matching the size of that level, and
// format must be one TexelBytes knows. On failure the texture is left for the caller to release.
HRESULT WriteLevel(IDirect3DTexture8* texture, UINT level, D3DFORMAT format, const std::vector<uint32_t>& texels,
                   UINT w, UINT h, bool dither)
{
    const uint8_t* bits = dither ? ChannelBits(format) : nullptr;
    D3DLOCKED_RECT locked{};
    const HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr))
        return hr;
    const UINT bytes = TexelBytes(format);
    for (UINT y = 0; y < h; ++y) {
        // Rows are stepped by the locked pitch, which may be larger than the width in bytes.
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
        for (UINT x = 0; x < w; ++x) {
            const uint32_t source = texels[size_t(y) * w + x];
            const uint32_t t = Convert(format, bits ? Dither(source, bits, x, y) : source);
            // Writes the low byte first, so 0xFC00 is stored as 00 FC and an R8G8B8 texel as blue,
            // green, red.
            for (UINT b = 0; b < bytes; ++b)
                row[size_t(x) * bytes + b] = uint8_t(t >> (8 * b));
        }
    }
    return texture->UnlockRect(level);
}

// DXT levels of a DDS copied block row by block row.
HRESULT CopyDxtLevels(IDirect3DTexture8* texture, const uint8_t* data, const DdsInfo& dds)
{
    // Taking the smaller count keeps the loop inside both the texture and the levels found in the
    // file.
    const UINT levels = std::min<UINT>(texture->GetLevelCount(), UINT(dds.levels.size()));
    // A block covers 4 x 4 texels: 8 bytes in DXT1, 16 in DXT3 and DXT5.
    const size_t blockBytes = dds.format == D3DFMT_DXT1 ? 8 : 16;
    for (UINT i = 0; i < levels; ++i) {
        const platform::d3d::DdsLevel& l = dds.levels[i];
        D3DLOCKED_RECT locked{};
        HRESULT hr = texture->LockRect(i, &locked, nullptr, 0);
        if (FAILED(hr))
            return hr;
        // Partial blocks count as whole ones. A 10 x 6 DXT1 level has 3 blocks per row, 24 bytes,
        // in 2 rows. For these formats the pitch spans a row of blocks, not a row of texels.
        const size_t rowBytes = size_t(std::max(1u, (l.width + 3) / 4)) * blockBytes;
        const UINT rows = std::max(1u, (l.height + 3) / 4);
        for (UINT r = 0; r < rows; ++r)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(r) * size_t(locked.Pitch),
                        data + l.offset + r * rowBytes, rowBytes);
        hr = texture->UnlockRect(i);
        if (FAILED(hr))
            return hr;
    }
    return D3D_OK;
}

bool IsDxt(D3DFORMAT f) { return f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5; }

HRESULT CreateFromMemory(IDirect3DDevice8* device, const char* name, const uint8_t* data, size_t size, UINT width,
                         UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, IDirect3DTexture8** out)
{
    if (!device || !out || (!data && size))
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    DecodedImage image;
    std::string error;
    if (!platform::d3d::DecodeImage(data, size, image, error)) {
        LogRefusal(name, error);
        return D3DXERR_INVALIDDATA;
    }
    // A size left to the loader is rounded up to a power of two; an explicit size is used as
    // given.
    const UINT sw = width == 0 || width == D3DX_DEFAULT ? NextPowerOfTwo(image.width) : width;
    const UINT sh = height == 0 || height == D3DX_DEFAULT ? NextPowerOfTwo(image.height) : height;
    // Zero asks the device for the full mip chain.
    const UINT levels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
    if (format == D3DFMT_UNKNOWN)
        format = image.sourceFormat;

    IDirect3DTexture8* texture = nullptr;
    // Compressed blocks cannot be resized, keyed or converted by a plain copy, so each of these
    // conditions must hold. If the header read or the texture creation fails, control falls
    // through to the decoded path.
    if (image.kind == ImageFileKind::Dds && IsDxt(format) && format == image.sourceFormat && sw == image.width &&
        sh == image.height && colorKey == 0) {
        DdsInfo dds;
        // With no level count given, this path takes as many levels as the file holds, not a full
        // chain.
        if (platform::d3d::ReadDdsInfo(data, size, dds, error) &&
            SUCCEEDED(device->CreateTexture(sw, sh, levels == 0 ? UINT(dds.levels.size()) : levels, usage, format,
                                            pool, &texture))) {
            const HRESULT hr = CopyDxtLevels(texture, data, dds);
            if (FAILED(hr)) {
                texture->Release();
                return hr;
            }
            FillInfo(image, srcInfo, D3DRTYPE_TEXTURE);
            *out = texture;
            return D3D_OK;
        }
    }
    // Formats the loader cannot write, DXT included, and formats the device refuses are replaced
    // by A8R8G8B8. The texture may thus differ from the requested format, and WriteLevel must use
    // the updated value.
    if (TexelBytes(format) == 0 || FAILED(device->CreateTexture(sw, sh, levels, usage, format, pool, &texture))) {
        format = D3DFMT_A8R8G8B8;
        const HRESULT hr = device->CreateTexture(sw, sh, levels, usage, format, pool, &texture);
        if (FAILED(hr))
            return hr;
    }

    // Level 0: the image placed or scaled onto the surface.
    std::vector<uint32_t> texels(size_t(sw) * sh, 0);
    // Only the low byte selects the filter. Without scaling, the image sits at the top left and
    // texels outside it stay 0; every other filter value uses the same nearest-texel pick.
    const bool scale = (filter & 0xFF) != D3DX_FILTER_NONE;
    for (UINT y = 0; y < sh; ++y)
        for (UINT x = 0; x < sw; ++x) {
            UINT sx = x, sy = y;
            if (scale) {
                // The product is widened to 64 bits so it cannot overflow before the division. For
                // a 100-wide image on 128 texels, x = 127 reads column 12700 / 128 = 99, the last
                // one.
                sx = UINT(uint64_t(x) * image.width / sw);
                sy = UINT(uint64_t(y) * image.height / sh);
            } else if (x >= image.width || y >= image.height)
                continue;
            uint32_t t = image.argb[size_t(sy) * image.width + sx];
            // The key is compared with all 32 bits, alpha included, so opaque black is 0xFF000000;
            // a key of 0 turns keying off. Matches become transparent black before the smaller
            // levels are averaged.
            if (colorKey != 0 && t == colorKey)
                t = 0;
            texels[size_t(y) * sw + x] = t;
        }
    UINT w = sw, h = sh;
    // Asked from the texture, because a requested count of 0 leaves the number to the device.
    const UINT count = texture->GetLevelCount();
    for (UINT i = 0; i < count; ++i) {
        const HRESULT hr = WriteLevel(texture, i, format, texels, w, h, (filter & D3DX_FILTER_DITHER) != 0);
        if (FAILED(hr)) {
            texture->Release();
            return hr;
        }
        // The halving works on the 32-bit texels, not on what was written, so dither and lost bits
        // do not build up from level to level. w and h go in by value and come back halved, ready
        // for the next pass.
        if (i + 1 < count)
            texels = HalfLevel(texels, w, h, w, h);
    }
    // srcInfo and out are set only once every level has been written; a failure above releases the
    // texture first.
    FillInfo(image, srcInfo, D3DRTYPE_TEXTURE);
    *out = texture;
    return D3D_OK;
}

bool ReadFile(const char* name, std::vector<uint8_t>& bytes)
{
    // Preset so that a null name, which skips the read, still has a reason to log.
    std::string error = "no name";
    if (!name ||
        !platform::d3d::ReadBoundedFile(Cp1252ToU16(name), platform::d3d::kMaxImageFileBytes, bytes, error)) {
        LogRefusal(name, error);
        return false;
    }
    return true;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileA(const char* srcFile, D3DXIMAGE_INFO* srcInfo)
{
    if (!srcInfo)
        return D3DERR_INVALIDCALL;
    std::vector<uint8_t> bytes;
    // A missing or unreadable file is reported with the same code as a damaged one; the log holds
    // the actual reason.
    if (!ReadFile(srcFile, bytes))
        return D3DXERR_INVALIDDATA;
    DecodedImage image;
    std::string error;
    if (!platform::d3d::ReadImageInfo(bytes.data(), bytes.size(), image, error)) {
        LogRefusal(srcFile, error);
        return D3DXERR_INVALIDDATA;
    }
    FillInfo(image, srcInfo, D3DRTYPE_TEXTURE);
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    // An open size becomes 256, and explicit sizes are rounded too, unlike in the loading
    // functions: 300 x 0 makes a 512 x 256 texture.
    const UINT w = NextPowerOfTwo(width == 0 || width == D3DX_DEFAULT ? 256 : width);
    const UINT h = NextPowerOfTwo(height == 0 || height == D3DX_DEFAULT ? 256 : height);
    return device->CreateTexture(w, h, mipLevels == D3DX_DEFAULT ? 0 : mipLevels, usage, format, pool, texture);
}

// The unnamed mip filter and palette arguments have no effect. The texture pointer is cleared
// first, so it is null after any failure.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                     IDirect3DTexture8** texture)
{
    if (texture)
        *texture = nullptr;
    std::vector<uint8_t> bytes;
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    if (!ReadFile(srcFile, bytes))
        return D3DXERR_INVALIDDATA;
    return CreateFromMemory(device, srcFile, bytes.data(), bytes.size(), width, height, mipLevels, usage, format,
                            pool, filter, colorKey, srcInfo, texture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* srcData, UINT srcDataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*, IDirect3DTexture8** texture)
{
    // The null name makes refusals appear in the log as "(memory)".
    return CreateFromMemory(device, nullptr, static_cast<const uint8_t*>(srcData), srcDataSize, width, height,
                            mipLevels, usage, format, pool, filter, colorKey, srcInfo, texture);
}

HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice8* device, const char* srcFile, UINT, UINT, DWORD,
                                         D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO* srcInfo,
                                         PALETTEENTRY*, IDirect3DCubeTexture8** cubeTexture)
{
    if (!device || !cubeTexture)
        return D3DERR_INVALIDCALL;
    *cubeTexture = nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadFile(srcFile, bytes))
        return D3DXERR_INVALIDDATA;
    DdsInfo dds;
    std::string error;
    // A file that parses but holds no cube faces is refused as well; with no parser message to
    // show, the log gets "not a cube map".
    if (!platform::d3d::ReadDdsInfo(bytes.data(), bytes.size(), dds, error) || !dds.cube) {
        LogRefusal(srcFile, error.empty() ? "not a cube map" : error);
        return D3DXERR_INVALIDDATA;
    }
    DecodedImage image;
    platform::d3d::ReadImageInfo(bytes.data(), bytes.size(), image, error);
    FillInfo(image, srcInfo, D3DRTYPE_CUBETEXTURE);
    return D3DERR_NOTAVAILABLE;
}
