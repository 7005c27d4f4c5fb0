/*
 * Converts between BMP file bytes and an array of 32-bit pixels held top row first. Load reads a
 * file and hands its bytes to Decode, which checks the headers, then the palette, then the extent
 * of the pixel rows, and fills a local array that replaces the members at the very end. Create
 * followed by SetPixel is the other way to obtain pixels. Save passes the bytes from Encode to the
 * file system; Encode writes one fixed layout, which Decode reads back through its plain 32-bit
 * path.
 */
#include "maps/cMapBitmap.h"

#include <algorithm>
#include <climits>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"

namespace
{
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// One channel of a bit-field pixel scaled to 0..255.
struct sChannel
{
    uint32_t mask = 0;
    int32_t shift = 0;
    int32_t bits = 0;

    // Finds the lowest set bit of the mask and the length of the run of ones from there: 0x7C00
    // gives shift 10 and bits 5. A zero mask must leave early, as the search for a set bit would
    // never end.
    explicit sChannel(uint32_t m) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    uint32_t Get(uint32_t v) const
    {
        if (!bits)
            return 0;
        const uint32_t c = (v & mask) >> shift;
        // The cap at 31 avoids a shift by 32, which is undefined, for a full 32-bit mask; top is
        // used only below 8 bits.
        const uint32_t top = (1u << std::min(bits, 31)) - 1;
        // Wide channels keep their top 8 bits. Narrow ones are scaled with rounding so that the
        // largest value becomes 255: with 5 bits, 16 gives (16 * 255 + 15) / 31 = 132.
        return bits >= 8 ? (c >> (bits - 8)) & 0xFF : (c * 255 + top / 2) / top;
    }
};

bool BitmapFail(std::string& error, const char* text)
{
    error = text;
    return false;
}
}

bool cMapBitmap::Load(const char16_t* path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!path || !cFileSystem::ReadWholeFile(path, bytes))
        return BitmapFail(error, "file not found");
    return Decode(bytes.data(), bytes.size(), error);
}

bool cMapBitmap::Decode(const uint8_t* data, size_t size, std::string& error)
{
    // Emptied before the first check, so each refusal below leaves no stale pixels.
    m_iWidth = m_iHeight = 0;
    m_Pixels.clear();
    cByteReader in(data, size);
    uint8_t b = 0, m = 0;
    uint32_t fileSize = 0, reserved = 0, pixelOffset = 0, headerSize = 0;
    in.ReadU8(b);
    in.ReadU8(m);
    in.ReadU32(fileSize);
    in.ReadU32(reserved);
    in.ReadU32(pixelOffset);
    in.ReadU32(headerSize);
    if (in.Failed() || b != 'B' || m != 'M')
        return BitmapFail(error, "not a BMP file");
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bpp = 0;
    uint32_t compression = kBiRgb, colorsUsed = 0;
    uint32_t masks[4] = {};
    bool hasMasks = false;
    if (headerSize == kCoreHeaderBytes)
    {
        uint16_t w = 0, h = 0;
        in.ReadU16(w);
        in.ReadU16(h);
        in.ReadU16(planes);
        in.ReadU16(bpp);
        width = w;
        height = h;
    }
    else if (headerSize == kInfoHeaderBytes || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124)
    {
        uint32_t ignored = 0;
        in.ReadS32(width);
        in.ReadS32(height);
        in.ReadU16(planes);
        in.ReadU16(bpp);
        in.ReadU32(compression);
        for (int i = 0; i < 3; ++i)
            in.ReadU32(ignored);
        in.ReadU32(colorsUsed);
        in.ReadU32(ignored);
        const uint32_t maskCount = compression == kBiAlphaBitfields ? 4 : 3;
        if (compression == kBiBitfields || compression == kBiAlphaBitfields)
        {
            // Masks follow a 40-byte header, or lie inside a longer one.
            for (uint32_t i = 0; i < maskCount; ++i)
                in.ReadU32(masks[i]);
            if (headerSize >= 56 && maskCount == 3)
                in.ReadU32(masks[3]);
            hasMasks = true;
        }
        // With a 40-byte header and three masks the reader stands at 66, past the header end of
        // 54, so nothing is skipped. A 108-byte header is skipped up to 122, where a palette would
        // start.
        const size_t headerEnd = kFileHeaderBytes + headerSize;
        const size_t afterMasks = in.Position();
        if (!in.Failed() && afterMasks < headerEnd && !in.Seek(headerEnd))
            return BitmapFail(error, "header past the end of the file");
    }
    else
        return BitmapFail(error, "unknown BMP header size");
    if (in.Failed())
        return BitmapFail(error, "header past the end of the file");
    if (planes != 1)
        return BitmapFail(error, "bad plane count");
    const bool topDown = height < 0;
    // INT32_MIN has no positive counterpart, so it is refused before the negation below.
    if (height == INT32_MIN || width <= 0 || height == 0)
        return BitmapFail(error, "bad bitmap size");
    if (topDown)
        height = -height;
    if (width > kMaxMapBitmapSide || height > kMaxMapBitmapSide)
        return BitmapFail(error, "bitmap larger than 4096 pixels on a side");

    const bool palettised = bpp == 1 || bpp == 4 || bpp == 8;
    if (!palettised && bpp != 16 && bpp != 24 && bpp != 32)
        return BitmapFail(error, "unsupported bits per pixel");
    if (compression != kBiRgb && !((compression == kBiBitfields || compression == kBiAlphaBitfields) &&
                                   (bpp == 16 || bpp == 32)))
        return BitmapFail(error, "compressed bitmaps are not supported");
    // Plain 16-bit pixels take the same channel path as bit fields. The fourth mask stays 0, so
    // their alpha is 0.
    if (!hasMasks && bpp == 16)
    {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
        hasMasks = true;
    }

    std::vector<uint32_t> palette;
    if (palettised)
    {
        const uint32_t maxColors = 1u << bpp;
        // A count of 0 means a full palette; the 12-byte header, which has no count field, ends up
        // here too.
        const uint32_t count = colorsUsed ? colorsUsed : maxColors;
        if (count > maxColors)
            return BitmapFail(error, "palette larger than the pixel format allows");
        const size_t entryBytes = headerSize == kCoreHeaderBytes ? 3 : 4;
        palette.resize(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            uint8_t c[4] = {};
            if (!in.ReadBytes(c, entryBytes))
                return BitmapFail(error, "palette past the end of the file");
            palette[i] = (uint32_t(c[2]) << 16) | (uint32_t(c[1]) << 8) | c[0];
        }
        if (in.Position() > pixelOffset)
            return BitmapFail(error, "palette overlaps the pixels");
    }

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes for 15 bytes of pixels.
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    // The loops below read through raw pointers without the reader's checks, so this test is what
    // bounds them. The 64-bit arithmetic keeps the sum from wrapping.
    if (pixelOffset < in.Position() || uint64_t(pixelOffset) + stride * uint64_t(height) > size)
        return BitmapFail(error, "pixel rows past the end of the file");

    const sChannel channels[4] = {sChannel(masks[0]), sChannel(masks[1]), sChannel(masks[2]), sChannel(masks[3])};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int32_t row = 0; row < height; ++row)
    {
        const uint8_t* p = data + pixelOffset + stride * uint64_t(row);
        const int32_t y = topDown ? row : height - 1 - row;
        uint32_t* out = &pixels[size_t(y) * size_t(width)];
        for (int32_t x = 0; x < width; ++x)
        {
            uint32_t v = 0;
            if (palettised)
            {
                const uint32_t bit = uint32_t(x) * bpp;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits per pixel, x =
                // 3 gives bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half.
                const uint32_t index = (p[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // A file may define fewer colours than its index bits can name, say 16 colours at
                // 8 bits.
                if (index >= palette.size())
                    return BitmapFail(error, "pixel index beyond the palette");
                v = palette[index];
            }
            else if (bpp == 24)
                v = (uint32_t(p[x * 3 + 2]) << 16) | (uint32_t(p[x * 3 + 1]) << 8) | p[x * 3];
            else
            {
                const uint32_t raw = bpp == 16 ? GetLE16(p + x * 2) : GetLE32(p + x * 4);
                if (hasMasks)
                    v = (channels[3].Get(raw) << 24) | (channels[0].Get(raw) << 16) | (channels[1].Get(raw) << 8) |
                        channels[2].Get(raw);
                else
                    v = raw;
            }
            out[x] = v;
        }
    }
    m_iWidth = width;
    m_iHeight = height;
    m_Pixels = std::move(pixels);
    return true;
}

bool cMapBitmap::Create(int32_t width, int32_t height)
{
    m_Pixels.clear();
    m_iWidth = m_iHeight = 0;
    if (width <= 0 || height <= 0 || width > kMaxMapBitmapSide || height > kMaxMapBitmapSide)
        return false;
    m_Pixels.assign(size_t(width) * size_t(height), 0);
    m_iWidth = width;
    m_iHeight = height;
    return true;
}

std::vector<uint8_t> cMapBitmap::Encode() const
{
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    // Fits 32 bits because Create and Decode limit the sides: 4096 * 4096 * 4 = 67,108,864.
    const uint32_t imageBytes = uint32_t(m_iWidth) * uint32_t(m_iHeight) * 4;
    w.WriteU8('B');
    w.WriteU8('M');
    w.WriteU32(kFileHeaderBytes + kInfoHeaderBytes + imageBytes);
    w.WriteU32(0);
    w.WriteU32(kFileHeaderBytes + kInfoHeaderBytes);
    w.WriteU32(kInfoHeaderBytes);
    w.WriteS32(m_iWidth);
    w.WriteS32(m_iHeight);   // bottom-up
    w.WriteU16(1);
    w.WriteU16(32);
    w.WriteU32(kBiRgb);
    w.WriteU32(imageBytes);
    w.WriteS32(2835);
    w.WriteS32(2835);
    w.WriteU32(0);
    w.WriteU32(0);
    // The last row goes out first to agree with the positive height in the header. At four bytes a
    // pixel the rows need no padding.
    for (int32_t y = m_iHeight - 1; y >= 0; --y)
        for (int32_t x = 0; x < m_iWidth; ++x)
            w.WriteU32(GetPixel(x, y));
    return bytes;
}

bool cMapBitmap::Save(const char16_t* path) const
{
    if (!path || m_Pixels.empty())
        return false;
    std::u16string name = path;
    // The length test comes first, since size() - 4 would wrap for a shorter name.
    if (name.size() < 4 || WStrICmp(name.substr(name.size() - 4).c_str(), u".bmp") != 0)
        return false;
    const std::vector<uint8_t> bytes = Encode();
    return cFileSystem::WriteWholeFile(name, bytes.data(), bytes.size());
}
