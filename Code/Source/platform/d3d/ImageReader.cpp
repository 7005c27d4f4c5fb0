/*
 * Turns image bytes in memory into 32-bit ARGB texels, and writes such texels back out as PNG. The
 * leading bytes choose the path: DDS data is parsed and unpacked here, by channel masks or 4x4
 * blocks, while other data goes to stb_image after size and PNG chunk checks. A DDS header has to
 * be parsed into a DdsInfo before a level can be decoded, because level offsets, masks and the
 * distance between cube faces come from it. Full decoding begins with the info pass, so the side
 * limits apply before pixel memory is allocated.
 */
#include "platform/d3d/ImageReader.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/ByteStream.h"
#include "core/FileSystem.h"

namespace platform::d3d {

namespace {

constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr uint32_t kDdsHeaderSize = 124;
constexpr uint32_t kDdsPixelFormatSize = 32;
// Level data starts at byte 128: 4 bytes of magic plus the 124-byte header.
constexpr size_t kDdsDataOffset = 4 + kDdsHeaderSize;
constexpr uint32_t kDdsdMipMapCount = 0x20000;
constexpr uint32_t kDdpfAlphaPixels = 0x1;
constexpr uint32_t kDdpfAlpha = 0x2;
constexpr uint32_t kDdpfFourCC = 0x4;
constexpr uint32_t kDdpfRgb = 0x40;
constexpr uint32_t kDdpfLuminance = 0x20000;
constexpr uint32_t kDdpfBumpDuDv = 0x80000;
constexpr uint32_t kDdsCaps2CubeMap = 0x200;
// Bits 10 to 15, one for each of the six cube faces.
constexpr uint32_t kDdsCaps2AllFaces = 0xFC00;
constexpr uint32_t kMaxLevels = 13;  // 4096 down to 1

// Scales a channel of the given bit width to 0..255. Narrow channels are rounded so that their
// largest value lands exactly on 255; a 5-bit 16 gives (16 * 255 + 15) / 31 = 132. Widths of 8 and
// more keep their top 8 bits, and leaving early there also keeps the 1u << bits below from
// reaching 32.
uint32_t Expand(uint32_t value, uint32_t bits)
{
    if (bits == 0)
        return 0;
    if (bits >= 8)
        return value >> (bits - 8);
    return uint32_t((uint64_t(value) * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

// One channel of a texel by its mask, scaled to 8 bits.
uint32_t Channel(uint32_t texel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    // The mask is nonzero here. For zero, countr_zero would give 32, and shifting a 32-bit value
    // by that is undefined.
    const int shift = std::countr_zero(mask);
    const uint32_t bits = uint32_t(std::popcount(mask));
    return Expand((texel & mask) >> shift, bits);
}

// Widens 5 and 6 bits to 8 by repeating the top bits in the low ones, so 31 becomes 248 | 7 = 255
// and 16 becomes 128 | 4 = 132.
void Color565(uint16_t c, uint32_t rgb[3])
{
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Assembled byte by byte, so the pointer needs no alignment and the host byte order does not
// matter.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// Names the D3D format matching a bit count and masks in the order red, green, blue, alpha.
// D3DFMT_UNKNOWN does not reject the file: uncompressed levels are decoded from the masks, not
// from this name.
D3DFORMAT MaskFormat(uint32_t bits, const uint32_t m[4], bool luminance)
{
    if (luminance)
        return bits == 8 && m[3] == 0 ? D3DFMT_L8 : (bits == 16 && m[3] == 0xFF00 ? D3DFMT_A8L8 : D3DFMT_UNKNOWN);
    if (bits == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF)
        return m[3] == 0xFF000000u ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (bits == 24 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF)
        return D3DFMT_R8G8B8;
    if (bits == 16 && m[0] == 0xF800 && m[1] == 0x7E0 && m[2] == 0x1F)
        return D3DFMT_R5G6B5;
    if (bits == 16 && m[0] == 0x7C00 && m[1] == 0x3E0 && m[2] == 0x1F)
        return m[3] == 0x8000 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    if (bits == 16 && m[0] == 0xF00 && m[1] == 0xF0 && m[2] == 0xF)
        return m[3] == 0xF000 ? D3DFMT_A4R4G4B4 : D3DFMT_X4R4G4B4;
    if (bits == 8 && m[0] == 0 && m[1] == 0 && m[2] == 0 && m[3] == 0xFF)
        return D3DFMT_A8;
    return D3DFMT_UNKNOWN;
}

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// Walks the chunks of a PNG file up to its "IEND": the data of every chunk must
// lie inside the file. The decoder grows its buffer to a chunk's claimed length
// before it finds the bytes missing, which for a claim of gigabytes takes seconds.
bool PngChunksFit(const uint8_t* data, size_t size, std::string& error)
{
    constexpr size_t kSignature = 8, kChunkHead = 8; // length and type
    // The loop condition guarantees a whole chunk head, so the subtraction below cannot wrap
    // around. A file that ends without "IEND" still passes and is left to the decoder to judge.
    for (size_t pos = kSignature; pos + kChunkHead <= size;) {
        const uint32_t length = Be32(data + pos);
        const bool end = std::memcmp(data + pos + 4, "IEND", 4) == 0;
        if (length > size - pos - kChunkHead) {
            error = "PNG chunk longer than the file";
            return false;
        }
        if (end)
            break;
        pos += kChunkHead + length + 4; // and its CRC
    }
    return true;
}

// Fills in size, a nominal source format and a single level from the header alone, without
// decoding pixels. Gray with alpha (2 channels) is reported as A8R8G8B8, the same as 4 channels.
bool StbInfo(const uint8_t* data, size_t size, DecodedImage& info, std::string& error)
{
    int w = 0, h = 0, comp = 0;
    // stb_image takes the length as an int, so a larger buffer is refused before the cast could
    // truncate it.
    if (size > size_t(INT_MAX) || !stbi_info_from_memory(data, int(size), &w, &h, &comp)) {
        error = "not a readable image";
        return false;
    }
    if (w <= 0 || h <= 0 || uint32_t(w) > kMaxImageSide || uint32_t(h) > kMaxImageSide) {
        error = "image size out of range";
        return false;
    }
    info.width = uint32_t(w);
    info.height = uint32_t(h);
    info.sourceFormat = comp == 4 || comp == 2 ? D3DFMT_A8R8G8B8 : (comp == 1 ? D3DFMT_L8 : D3DFMT_R8G8B8);
    info.levels = 1;
    return true;
}

}  // namespace

// Each test checks the size first, so short or empty input reads nothing out of bounds. Unknown is
// not yet a failure: TGA has no leading signature, and ReadImageInfo reports Tga when stb_image
// accepts such data.
ImageFileKind SniffImageKind(const uint8_t* data, size_t size)
{
    if (size >= 4 && Le32(data) == kDdsMagic)
        return ImageFileKind::Dds;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageFileKind::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFileKind::Jpg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return ImageFileKind::Bmp;
    return ImageFileKind::Unknown;
}

// Checks the header and lays out the levels of one face. On failure info may be partly filled and
// must not be used. The faces field is written only for cube maps, so its default in DdsInfo has
// to be 1 for DecodeDdsLevel to accept face 0 of a plain texture.
bool ReadDdsInfo(const uint8_t* data, size_t size, DdsInfo& info, std::string& error)
{
    info = DdsInfo{};
    cByteReader in(data, size);
    uint32_t magic = 0, headerSize = 0, flags = 0, height = 0, width = 0, pitch = 0, depth = 0, mipCount = 0;
    in.ReadU32(magic);
    in.ReadU32(headerSize);
    in.ReadU32(flags);
    in.ReadU32(height);
    in.ReadU32(width);
    in.ReadU32(pitch);
    in.ReadU32(depth);
    in.ReadU32(mipCount);
    // Skips 11 reserved words, which puts the pixel format at byte 4 + 28 + 44 = 76.
    in.Skip(11 * 4);
    uint32_t pfSize = 0, pfFlags = 0, fourCC = 0, bitCount = 0, masks[4] = {}, caps = 0, caps2 = 0;
    in.ReadU32(pfSize);
    in.ReadU32(pfFlags);
    in.ReadU32(fourCC);
    in.ReadU32(bitCount);
    for (uint32_t& m : masks)
        in.ReadU32(m);
    in.ReadU32(caps);
    in.ReadU32(caps2);
    in.Skip(3 * 4);
    // One check covers all the reads above; the fields must not be trusted before it.
    if (in.Failed() || magic != kDdsMagic) {
        error = "not a DDS file";
        return false;
    }
    if (headerSize != kDdsHeaderSize || pfSize != kDdsPixelFormatSize) {
        error = "bad DDS header size";
        return false;
    }
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        error = "DDS size out of range";
        return false;
    }
    info.width = width;
    info.height = height;
    uint32_t blockBytes = 0;
    if (pfFlags & kDdpfFourCC) {
        if (fourCC == D3DFMT_DXT1)
            blockBytes = 8;
        else if (fourCC == D3DFMT_DXT3 || fourCC == D3DFMT_DXT5)
            blockBytes = 16;
        else {
            error = "unsupported DDS compression";
            return false;
        }
        info.format = D3DFORMAT(fourCC);
        info.compressed = true;
    } else if ((pfFlags & kDdpfBumpDuDv) && bitCount == 16 && masks[0] == 0xFF && masks[1] == 0xFF00) {
        // Signed (u, v) pairs: read as the red and green bytes.
        info.bitCount = 16;
        info.masks[0] = 0xFF;
        info.masks[1] = 0xFF00;
        info.format = D3DFMT_V8U8;
    } else if (pfFlags & (kDdpfRgb | kDdpfLuminance | kDdpfAlpha)) {
        if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
            error = "unsupported DDS texel size";
            return false;
        }
        // Shifting 1u by 32 is undefined, so the 32-bit limit is written out.
        const uint32_t limit = bitCount == 32 ? 0xFFFFFFFFu : ((1u << bitCount) - 1);
        for (int c = 0; c < 4; ++c) {
            // Masks whose flag is absent are cleared before the checks, so leftover values in them
            // cannot reject the file.
            if (c == 3 && !(pfFlags & (kDdpfAlphaPixels | kDdpfAlpha)))
                masks[c] = 0;
            if (c < 3 && !(pfFlags & (kDdpfRgb | kDdpfLuminance)))
                masks[c] = 0;
            if ((masks[c] & ~limit) != 0) {
                error = "DDS mask outside the texel";
                return false;
            }
            // Channels must be one run of bits.
            if (masks[c] && std::popcount(masks[c] >> std::countr_zero(masks[c])) !=
                                std::countr_one(masks[c] >> std::countr_zero(masks[c]))) {
                error = "DDS mask not contiguous";
                return false;
            }
        }
        const bool luminance = (pfFlags & kDdpfLuminance) != 0;
        // Copying the one luminance mask to green and blue makes the general decoding path produce
        // gray.
        if (luminance)
            masks[1] = masks[2] = masks[0];
        info.bitCount = bitCount;
        std::copy(masks, masks + 4, info.masks);
        info.format = MaskFormat(bitCount, masks, luminance);
    } else {
        error = "unsupported DDS pixel format";
        return false;
    }

    if (caps2 & kDdsCaps2CubeMap) {
        if ((caps2 & kDdsCaps2AllFaces) != kDdsCaps2AllFaces || width != height) {
            error = "DDS cube map without six square faces";
            return false;
        }
        info.cube = true;
        info.faces = 6;
    }
    // Length of the full chain down to 1x1, where the shorter side stays at 1: 256x64 halves eight
    // times and gives 9 levels.
    uint32_t chain = 1;
    for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++chain;
    // The count is used only when its flag is set; a missing flag or a count of zero means the
    // base level alone.
    uint32_t levels = (flags & kDdsdMipMapCount) && mipCount > 0 ? mipCount : 1;
    if (levels > chain || levels > kMaxLevels) {
        error = "DDS mip count out of range";
        return false;
    }
    size_t offset = kDdsDataOffset;
    for (uint32_t i = 0; i < levels; ++i) {
        DdsLevel level;
        level.width = std::max(1u, width >> i);
        level.height = std::max(1u, height >> i);
        level.offset = offset;
        // Compressed sizes count whole 4x4 blocks, so a 10x10 DXT1 level takes 3 * 3 * 8 = 72
        // bytes. Uncompressed rows are taken as tightly packed; the header's pitch is not used.
        if (info.compressed)
            level.size = size_t(std::max(1u, (level.width + 3) / 4)) * std::max(1u, (level.height + 3) / 4) *
                         blockBytes;
        else
            level.size = size_t(level.width) * (bitCount / 8) * level.height;
        offset += level.size;
        info.levels.push_back(level);
    }
    // Faces follow one another, each with its complete chain, so this is also the distance from
    // one face to the next.
    info.faceBytes = offset - kDdsDataOffset;
    // Dividing the available bytes avoids a product that could overflow. Extra bytes after the
    // last level are accepted.
    if (size < kDdsDataOffset || (size - kDdsDataOffset) / info.faces < info.faceBytes) {
        error = "DDS file shorter than its levels";
        info.levels.clear();
        return false;
    }
    return true;
}

// Decodes one 4x4 block into ARGB, row by row. The caller must provide 8 readable bytes for DXT1
// and 16 for the other formats, where 8 alpha bytes precede the colors.
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint32_t texels[16])
{
    uint32_t alpha[16];
    const uint8_t* colorBlock = block;
    if (format == D3DFMT_DXT3) {
        for (int i = 0; i < 16; ++i) {
            // Two texels share a byte, low nibble first. Multiplying by 17 maps 0..15 onto 0..255,
            // so 8 becomes 136.
            const uint32_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
            alpha[i] = nibble * 17;
        }
        colorBlock = block + 8;
    } else if (format == D3DFMT_DXT5) {
        uint32_t a[8];
        a[0] = block[0];
        a[1] = block[1];
        // The order of the endpoints selects the palette: six blends between them, or four blends
        // plus fixed 0 and 255. With 200 and 60 the first blend is (6 * 200 + 60) / 7 = 180.
        if (a[0] > a[1]) {
            for (int i = 1; i <= 6; ++i)
                a[1 + i] = ((7 - i) * a[0] + i * a[1]) / 7;
        } else {
            for (int i = 1; i <= 4; ++i)
                a[1 + i] = ((5 - i) * a[0] + i * a[1]) / 5;
            a[6] = 0;
            a[7] = 255;
        }
        // The 3-bit indices cross byte boundaries (texel 5 uses bits 15 to 17), so all 48 bits are
        // gathered first.
        uint64_t bits = 0;
        for (int i = 0; i < 6; ++i)
            bits |= uint64_t(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i)
            alpha[i] = a[(bits >> (3 * i)) & 7];
        colorBlock = block + 8;
    } else {
        std::fill(alpha, alpha + 16, 255u);
    }

    const uint16_t c0 = Le16(colorBlock), c1 = Le16(colorBlock + 2);
    uint32_t rgb[4][3];
    Color565(c0, rgb[0]);
    Color565(c1, rgb[1]);
    bool transparentThird = false;
    for (int c = 0; c < 3; ++c) {
        // The raw 565 values are compared, so the choice is the same for all three channels. Only
        // DXT1 has the second mode, with a midpoint and a transparent black entry; otherwise red
        // 255 and 0 blend to 170 and 85.
        if (format != D3DFMT_DXT1 || c0 > c1) {
            rgb[2][c] = (2 * rgb[0][c] + rgb[1][c]) / 3;
            rgb[3][c] = (rgb[0][c] + 2 * rgb[1][c]) / 3;
        } else {
            rgb[2][c] = (rgb[0][c] + rgb[1][c]) / 2;
            rgb[3][c] = 0;
            transparentThird = true;
        }
    }
    const uint32_t indices = Le32(colorBlock + 4);
    for (int i = 0; i < 16; ++i) {
        const uint32_t k = (indices >> (2 * i)) & 3;
        const uint32_t a = transparentThird && k == 3 ? 0 : alpha[i];
        texels[i] = Argb(a, rgb[k][0], rgb[k][1], rgb[k][2]);
    }
}

// Here rowPitch is the byte distance between rows of blocks, not of texels, and may exceed the
// packed width.
void DecodeDxtBlocks(D3DFORMAT format, const uint8_t* blocks, size_t size, size_t rowPitch, uint32_t width,
                     uint32_t height, std::vector<uint32_t>& argb)
{
    argb.assign(size_t(width) * height, 0);
    const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    const uint32_t blocksX = std::max(1u, (width + 3) / 4), blocksY = std::max(1u, (height + 3) / 4);
    uint32_t texels[16];
    for (uint32_t by = 0; by < blocksY; ++by)
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            const size_t at = size_t(by) * rowPitch + size_t(bx) * blockBytes;
            // Testing at > size first keeps the subtraction from wrapping. A block that does not
            // fit is skipped and its texels stay 0, transparent black.
            if (at > size || size - at < blockBytes)
                continue;
            DecodeDxtBlock(format, blocks + at, texels);
            // Edge blocks are clipped: at width 10 the third block writes only columns 8 and 9.
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                    argb[size_t(by * 4 + y) * width + bx * 4 + x] = texels[y * 4 + x];
        }
}

// Expects info from ReadDdsInfo for the same bytes, yet checks the range against size again before
// reading. Returns false without setting an error text.
bool DecodeDdsLevel(const uint8_t* data, size_t size, const DdsInfo& info, uint32_t face, uint32_t level,
                    std::vector<uint32_t>& argb)
{
    if (face >= info.faces || level >= info.levels.size())
        return false;
    const DdsLevel& l = info.levels[level];
    const size_t offset = l.offset + size_t(face) * info.faceBytes;
    if (offset > size || size - offset < l.size)
        return false;
    const uint8_t* bits = data + offset;
    argb.assign(size_t(l.width) * l.height, 0);
    if (info.compressed) {
        const size_t rowPitch = size_t(std::max(1u, (l.width + 3) / 4)) * (info.format == D3DFMT_DXT1 ? 8 : 16);
        DecodeDxtBlocks(info.format, bits, l.size, rowPitch, l.width, l.height, argb);
        return true;
    }
    const uint32_t bytes = info.bitCount / 8;
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t texel = 0;
        for (uint32_t b = 0; b < bytes; ++b)
            texel |= uint32_t(bits[i * bytes + b]) << (8 * b);
        // Without an alpha mask the texel is opaque; Channel alone would return 0 and make it
        // invisible.
        const uint32_t a = info.masks[3] ? Channel(texel, info.masks[3]) : 255;
        argb[i] = Argb(a, Channel(texel, info.masks[0]), Channel(texel, info.masks[1]), Channel(texel, info.masks[2]));
    }
    return true;
}

// Clears info first, so texels from an earlier decode are dropped as well.
bool ReadImageInfo(const uint8_t* data, size_t size, DecodedImage& info, std::string& error)
{
    info = DecodedImage{};
    info.kind = SniffImageKind(data, size);
    if (info.kind == ImageFileKind::Dds) {
        DdsInfo dds;
        if (!ReadDdsInfo(data, size, dds, error))
            return false;
        info.width = dds.width;
        info.height = dds.height;
        info.sourceFormat = dds.format;
        info.levels = uint32_t(dds.levels.size());
        return true;
    }
    const ImageFileKind kind = info.kind;
    // Has to come before the first stb_image call, which already reads chunks.
    if (kind == ImageFileKind::Png && !PngChunksFit(data, size, error))
        return false;
    if (!StbInfo(data, size, info, error))
        return false;
    info.kind = kind == ImageFileKind::Unknown ? ImageFileKind::Tga : kind;
    return true;
}

// For DDS only the largest level of the first face is decoded.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& image, std::string& error)
{
    if (!ReadImageInfo(data, size, image, error))
        return false;
    if (image.kind == ImageFileKind::Dds) {
        DdsInfo dds;
        // The header is parsed again because DecodedImage does not keep the offsets and masks.
        if (!ReadDdsInfo(data, size, dds, error) || !DecodeDdsLevel(data, size, dds, 0, 0, image.argb)) {
            error = "DDS level unreadable";
            return false;
        }
        return true;
    }
    int w = 0, h = 0, comp = 0;
    // Asking for 4 channels gives RGBA whatever the file holds; comp still reports the file's own
    // count. StbInfo has already refused sizes beyond INT_MAX, so the cast keeps the value.
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error = reason ? reason : "image decoding failed";
        return false;
    }
    // The buffer belongs to stb_image and must be freed on this exit too.
    if (uint32_t(w) != image.width || uint32_t(h) != image.height) {
        stbi_image_free(pixels);
        error = "image size changed while decoding";
        return false;
    }
    image.argb.resize(size_t(w) * h);
    for (size_t i = 0; i < image.argb.size(); ++i) {
        const stbi_uc* p = pixels + i * 4;
        image.argb[i] = Argb(p[3], p[0], p[1], p[2]);
    }
    stbi_image_free(pixels);
    return true;
}

// Reads a whole file of at most maxBytes, the limit itself included. An empty file succeeds with
// empty bytes; on failure bytes is left empty.
bool ReadBoundedFile(std::u16string_view path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    FILE* f = cFileSystem::Open(path, "rb");
    if (!f) {
        error = "cannot be read";
        return false;
    }
    // Stays -1 when seeking fails, and ftell also returns -1 on error, so both end in the same
    // failure branch.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    bool ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    // The limit is tested before the resize, so an oversized file costs no memory.
    if (ok && size_t(size) > maxBytes) {
        error = "file too large";
        ok = false;
    } else if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (!ok)
            error = "cannot be read";
    } else
        error = "cannot be read";
    std::fclose(f);
    if (!ok)
        bytes.clear();
    return ok;
}

// Requires exactly width * height texels, since the writer trusts the dimensions when it reads the
// buffer.
bool EncodePng(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, std::vector<uint8_t>& png)
{
    png.clear();
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        argb.size() != size_t(width) * height)
        return false;
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        // PNG wants bytes in the order R, G, B, A: 0x80FF0000 becomes FF 00 00 80.
        rgba[i * 4 + 0] = uint8_t(argb[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(argb[i]);
        rgba[i * 4 + 3] = uint8_t(argb[i] >> 24);
    }
    // Appends, so the output is complete however many pieces the writer delivers it in.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* p = static_cast<const uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    };
    return stbi_write_png_to_func(append, &png, int(width), int(height), 4, rgba.data(), int(width * 4)) != 0;
}

}  // namespace platform::d3d
