// Small image files made in memory for the image readers' tests: DDS files
// of any layout, PNG pictures and picture ".gr2" files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "platform/d3d/ImageReader.h"
#include "platform/granny/GlbWriter.h"

namespace image_files {

constexpr uint32_t kDdpfAlphaPixels = 0x1;
constexpr uint32_t kDdpfFourCC = 0x4;
constexpr uint32_t kDdpfRgb = 0x40;

struct DdsSpec {
    uint32_t width = 4, height = 4;
    uint32_t mips = 1;
    uint32_t pfFlags = kDdpfFourCC;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
    uint32_t caps2 = 0;
    uint32_t headerSize = 124;
};

// The header of spec followed by data.
inline std::vector<uint8_t> MakeDds(const DdsSpec& s, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    cByteWriter w(out);
    w.WriteU32(0x20534444);
    w.WriteU32(s.headerSize);
    w.WriteU32(0x1007 | (s.mips > 1 ? 0x20000 : 0));
    w.WriteU32(s.height);
    w.WriteU32(s.width);
    w.WriteU32(0);
    w.WriteU32(0);
    w.WriteU32(s.mips);
    for (int i = 0; i < 11; ++i)
        w.WriteU32(0);
    w.WriteU32(32);
    w.WriteU32(s.pfFlags);
    w.WriteU32(s.fourCC);
    w.WriteU32(s.bitCount);
    for (uint32_t m : s.masks)
        w.WriteU32(m);
    w.WriteU32(0x1000);
    w.WriteU32(s.caps2);
    for (int i = 0; i < 3; ++i)
        w.WriteU32(0);
    w.WriteBytes(data.data(), data.size());
    return out;
}

// A32-bit A8R8G8B8 DDS of the texels (rows top first).
inline std::vector<uint8_t> MakeArgbDds(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
{
    DdsSpec s;
    s.width = width;
    s.height = height;
    s.pfFlags = kDdpfRgb | kDdpfAlphaPixels;
    s.bitCount = 32;
    s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
    std::vector<uint8_t> data;
    cByteWriter w(data);
    for (uint32_t t : argb)
        w.WriteU32(t);
    return MakeDds(s, data);
}

inline std::vector<uint8_t> Png(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> png;
    platform::d3d::EncodePng(argb, width, height, png);
    return png;
}

// A picture file of one image.
inline std::vector<uint8_t> PictureGr2(const std::string& name, const std::string& mimeType,
                                       std::vector<uint8_t> bytes, int mipLevels = 0)
{
    return platform::granny::PackPictures({{name, mimeType, std::move(bytes)}}, mipLevels);
}

}  // namespace image_files
