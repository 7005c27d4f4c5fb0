// BMP files written by hand for the map bitmap tests: any bit depth, palette and
// row order.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ByteStream.h"

struct cBmpSpec
{
    int32_t width = 0;
    int32_t height = 0;           // negative: rows top first
    uint16_t bpp = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> palette;   // 0xRRGGBB entries
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;     // bit fields after the header
    // Pixels rows top first: palette indexes, or 0xAARRGGBB (16 bits: the raw value).
    std::vector<uint32_t> pixels;
};

inline std::vector<uint8_t> MakeBmp(const cBmpSpec& s)
{
    const int32_t h = s.height < 0 ? -s.height : s.height;
    const uint32_t stride = ((uint32_t(s.width) * s.bpp + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + uint32_t(s.masks.size()) * 4 + uint32_t(s.palette.size()) * 4;
    std::vector<uint8_t> out;
    cByteWriter w(out);
    w.WriteU8('B');
    w.WriteU8('M');
    w.WriteU32(offset + stride * uint32_t(h));
    w.WriteU32(0);
    w.WriteU32(offset);
    w.WriteU32(40);
    w.WriteS32(s.width);
    w.WriteS32(s.height);
    w.WriteU16(1);
    w.WriteU16(s.bpp);
    w.WriteU32(s.compression);
    w.WriteU32(stride * uint32_t(h));
    w.WriteU32(0);
    w.WriteU32(0);
    w.WriteU32(s.colorsUsed);
    w.WriteU32(0);
    for (uint32_t m : s.masks)
        w.WriteU32(m);
    for (uint32_t c : s.palette)
        w.WriteU32(c);
    for (int32_t r = 0; r < h; ++r)
    {
        const int32_t y = s.height < 0 ? r : h - 1 - r;   // file row r holds picture row y
        std::vector<uint8_t> row(stride, 0);
        for (int32_t x = 0; x < s.width; ++x)
        {
            const uint32_t v = s.pixels[size_t(y) * size_t(s.width) + size_t(x)];
            const uint32_t bit = uint32_t(x) * s.bpp;
            switch (s.bpp)
            {
            case 1:
            case 4:
            case 8: row[bit / 8] |= uint8_t(v << (8 - s.bpp - bit % 8)); break;
            case 16: PutLE16(&row[x * 2], uint16_t(v)); break;
            case 24:
                row[x * 3] = uint8_t(v);
                row[x * 3 + 1] = uint8_t(v >> 8);
                row[x * 3 + 2] = uint8_t(v >> 16);
                break;
            default: PutLE32(&row[x * 4], v); break;
            }
        }
        w.WriteBytes(row.data(), row.size());
    }
    return out;
}
