// The image readers of the d3d layer: DXT blocks, DDS layouts and the DDS
// files they refuse, and the stb-read kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "platform/d3d/ImageReader.h"

namespace {

using namespace image_files;
using namespace platform::d3d;

// The tests build files in memory with the helpers of ImageFiles.h, run them through the readers
// and compare the texels with 32-bit ARGB values, alpha in the top byte. Bare DXT blocks go
// straight to DecodeDxtBlock. For DDS files ReadDdsInfo must succeed first, because DecodeDdsLevel
// takes the DdsInfo it fills in, while DecodeImage takes a whole file and finds its kind itself.
// The refusal tests damage a header or a length and expect false together with an error text.
TEST(DxtBlock, DecodesColoursAndAlphaOfEveryKind)
{
    // Colour endpoints: red 0xF800 and blue 0x001F; indices 0, 1, 2, 3 on the first row.
    const uint8_t colour[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
    // The index byte 0xE4 is 11 10 01 00 in binary and the lowest two bits belong to texel 0, so
    // the first row walks through the whole palette. Index 2 is two thirds red and one third blue,
    // 170 and 85, or 0xFFAA0055; index 3 is the reverse.
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    struct Case {
        const char* what;
        D3DFORMAT format;
        std::vector<uint8_t> block;
        uint32_t first4[4];
    };
    // DXT3 keeps four alpha bits per texel, low nibble first, ahead of the colour block. A nibble
    // is widened by repeating it: 3 becomes 0x33 and 15 becomes 0xFF. Texels 2 and 3 keep alpha 0.
    std::vector<uint8_t> dxt3(8, 0);
    dxt3[0] = 0x3F;  // alphas 15 and 3 for texels 0 and 1
    dxt3.insert(dxt3.end(), colour, colour + 8);
    // The two alpha endpoints come first, then three index bits per texel from the lowest bit up.
    // 0x08 is 001 000, so texel 1 takes 100 (0x64) and the others of the row take 200 (0xC8).
    std::vector<uint8_t> dxt5 = {200, 100, 0x08, 0, 0, 0, 0, 0};  // texel 0 index 0, texel 1 index 1
    dxt5.insert(dxt5.end(), colour, colour + 8);
    // DXT1 with color0 <= color1: three colours and transparent black.
    const std::vector<uint8_t> dxt1Alpha = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
    // In the three-colour case the endpoints are swapped, so index 0 is blue. Index 2 is their
    // average, 255 / 2 = 127 (0x7F), and index 3 has alpha 0.
    const Case cases[] = {
        {"DXT1 four colours", D3DFMT_DXT1, std::vector<uint8_t>(colour, colour + 8),
         {red, blue, 0xFFAA0055, 0xFF5500AA}},
        {"DXT1 three colours", D3DFMT_DXT1, dxt1Alpha, {blue, red, 0xFF7F007F, 0x00000000}},
        {"DXT3", D3DFMT_DXT3, dxt3, {0xFFFF0000, 0x330000FF, 0x00AA0055, 0x005500AA}},
        {"DXT5", D3DFMT_DXT5, dxt5, {0xC8FF0000, 0x640000FF, 0xC8AA0055, 0xC85500AA}},
    };
    for (const Case& c : cases) {
        uint32_t texels[16];
        DecodeDxtBlock(c.format, c.block.data(), texels);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texels[i], c.first4[i]) << c.what << " texel " << i;
    }
    // DXT5 interpolated alphas: six steps between 200 and 100.
    const std::vector<uint8_t> steps = {200, 100, 0x88, 0xC6, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The bytes 0x88, 0xC6, 0xFA read as one little-endian number hold the indices 0 to 7 in texel
    // order, so eight texels cover the whole alpha palette.
    uint32_t texels[16];
    DecodeDxtBlock(D3DFMT_DXT5, steps.data(), texels);
    // Index 2 is (6 * 200 + 100) / 7 = 185.7, cut to 185, and index 7 is (200 + 6 * 100) / 7 =
    // 114. The expected values are rounded down, so a decoder that rounds to nearest would fail
    // here.
    const uint32_t alphas[8] = {200, 100, 185, 171, 157, 142, 128, 114};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(texels[i] >> 24, alphas[i]) << i;
}

TEST(DdsReader, ReadsLevelsOfCompressedAndMaskedFiles)
{
    DdsSpec dxt;
    dxt.width = 6;
    dxt.height = 5;
    dxt.mips = 3;
    dxt.fourCC = D3DFMT_DXT5;
    // Sizes halve rounding down, 6x5, 3x2 and 1x1, and part blocks count as whole ones: 2 * 2, 1
    // and 1 blocks of 16 bytes each.
    const std::vector<uint8_t> dxtFile = MakeDds(dxt, std::vector<uint8_t>((4 + 1 + 1) * 16, 0));
    DdsInfo info;
    std::string error;
    ASSERT_TRUE(ReadDdsInfo(dxtFile.data(), dxtFile.size(), info, error)) << error;
    ASSERT_EQ(info.levels.size(), 3u);
    EXPECT_EQ(info.levels[1].width, 3u);
    EXPECT_EQ(info.levels[1].height, 2u);
    // Level 1 starts after the 4-byte signature, the 124-byte header and the 64 bytes of level 0.
    EXPECT_EQ(info.levels[1].offset, 128u + 64u);
    EXPECT_EQ(info.levels[2].size, 16u);

    // 16-bit R5G6B5 and A4R4G4B4 texels decode to full 8-bit channels.
    struct Case {
        std::array<uint32_t, 4> masks;
        uint32_t flags;
        uint16_t texel;
        D3DFORMAT format;
        uint32_t argb;
    };
    // 0xF81F has red and blue full and no alpha mask, so alpha reads as 0xFF. In 0x8F70 the
    // nibbles double: 8 to 0x88, F to 0xFF, 7 to 0x77. 0x7FFF has its single alpha bit clear,
    // which gives white with alpha 0.
    const Case cases[] = {
        {{0xF800, 0x7E0, 0x1F, 0}, kDdpfRgb, 0xF81F, D3DFMT_R5G6B5, 0xFFFF00FF},
        {{0xF00, 0xF0, 0xF, 0xF000}, kDdpfRgb | kDdpfAlphaPixels, 0x8F70, D3DFMT_A4R4G4B4, 0x88FF7700},
        {{0x7C00, 0x3E0, 0x1F, 0x8000}, kDdpfRgb | kDdpfAlphaPixels, 0x7FFF, D3DFMT_A1R5G5B5, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        DdsSpec s;
        s.width = 1;
        s.height = 1;
        s.pfFlags = c.flags;
        s.bitCount = 16;
        s.masks = c.masks;
        // The texel is stored low byte first, as DDS data is little-endian.
        const std::vector<uint8_t> file = MakeDds(s, {uint8_t(c.texel), uint8_t(c.texel >> 8)});
        ASSERT_TRUE(ReadDdsInfo(file.data(), file.size(), info, error)) << error;
        EXPECT_EQ(info.format, c.format);
        std::vector<uint32_t> argb;
        ASSERT_TRUE(DecodeDdsLevel(file.data(), file.size(), info, 0, 0, argb));
        EXPECT_EQ(argb[0], c.argb);
    }
}

TEST(DdsReader, RefusesFilesThatClaimMoreThanTheyHold)
{
    // Starts from a valid 4x4 DXT1 file of one level, which needs 8 bytes of data, so that each
    // case states only what it changes.
    auto dxt1 = [](auto change) {
        DdsSpec s;
        s.fourCC = D3DFMT_DXT1;
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        DdsSpec spec;
        size_t dataBytes;
    };
    // Several cases carry enough data on purpose, so that size alone can't explain the refusal: a
    // 4x4 image has only the levels 4, 2 and 1 however many bytes follow, and the one-faced cube
    // has the 48 bytes of six faces. The missing level is a matter of size: 8x8 with four levels
    // needs 32 + 8 + 8 + 8 bytes and gets 48.
    const Case cases[] = {
        {"data cut short", dxt1([](DdsSpec&) {}), 7},
        {"a level missing", dxt1([](DdsSpec& s) { s.width = s.height = 8, s.mips = 4; }), 4 * 8 + 8 + 8},
        {"more levels than the chain", dxt1([](DdsSpec& s) { s.mips = 4; }), 64},
        {"too wide", dxt1([](DdsSpec& s) { s.width = 8192; }), 8},
        {"zero height", dxt1([](DdsSpec& s) { s.height = 0; }), 8},
        {"header size", dxt1([](DdsSpec& s) { s.headerSize = 100; }), 8},
        {"other compression", dxt1([](DdsSpec& s) { s.fourCC = D3DFMT_DXT2; }), 16},
        {"cube of one face", dxt1([](DdsSpec& s) { s.caps2 = 0x200 | 0x400; }), 6 * 8},
        {"odd texel size", dxt1([](DdsSpec& s) { s.pfFlags = kDdpfRgb, s.bitCount = 12; }), 64},
        {"mask outside the texel", dxt1([](DdsSpec& s) { s.pfFlags = kDdpfRgb, s.bitCount = 16, s.masks = {0xF0000, 0, 0, 0}; }), 64},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = MakeDds(c.spec, std::vector<uint8_t>(c.dataBytes, 0));
        DdsInfo info;
        std::string error;
        EXPECT_FALSE(ReadDdsInfo(file.data(), file.size(), info, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The general entry point must refuse the same file, so a caller can't get round the
        // header checks by going through DecodeImage.
        DecodedImage image;
        EXPECT_FALSE(DecodeImage(file.data(), file.size(), image, error)) << c.what;
    }
    // A whole cube of six faces reads.
    const std::vector<uint8_t> cube = MakeDds(dxt1([](DdsSpec& s) { s.caps2 = 0xFE00; }), std::vector<uint8_t>(48));
    DdsInfo info;
    std::string error;
    ASSERT_TRUE(ReadDdsInfo(cube.data(), cube.size(), info, error)) << error;
    EXPECT_EQ(info.faces, 6u);
}

TEST(ImageReader, DecodesPngAndDdsAlike)
{
    // Opaque, half transparent and empty texels differ in alpha, so a reader that drops it or
    // multiplies the colour by it would not return the same list.
    const std::vector<uint32_t> texels = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFFF0000};
    const std::vector<uint8_t> files[] = {Png(2, 2, texels), MakeArgbDds(2, 2, texels)};
    const ImageFileKind kinds[] = {ImageFileKind::Png, ImageFileKind::Dds};
    for (int i = 0; i < 2; ++i) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(files[i].data(), files[i].size(), image, error)) << error;
        EXPECT_EQ(image.kind, kinds[i]);
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.argb, texels);
    }
    DecodedImage image;
    std::string error;
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(DecodeImage(junk, sizeof junk, image, error));
}

// A chunk that claims more bytes than the file holds is refused before the decoder
// sees it (the decoder would first grow a buffer to the claim); bytes after the end
// chunk are not looked at.
TEST(ImageReader, RefusesPngChunksLongerThanTheFile)
{
    const std::vector<uint32_t> texels = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFFF0000};
    const std::vector<uint8_t> good = Png(2, 2, texels);
    // Finds the first place where the type name occurs. A PNG chunk is length, type, data and
    // checksum, so the length field starts four bytes before the name.
    auto chunkAt = [&](const char* type) {
        const auto it = std::search(good.begin(), good.end(), type, type + 4);
        EXPECT_NE(it, good.end()) << type;
        return size_t(it - good.begin()) - 4;  // its length field
    };
    // Works on a copy of the good file. PNG lengths are big-endian, so the shifts run 24, 16, 8, 0
    // and 0x6E400000 is written as 6E 40 00 00.
    auto withLength = [&](size_t at, uint32_t length) {
        std::vector<uint8_t> f = good;
        for (int i = 0; i < 4; ++i)
            f[at + i] = uint8_t(length >> (24 - 8 * i));
        return f;
    };
    // The length that reaches one byte past the end of the file.
    auto pastEnd = [&](size_t at) { return uint32_t(good.size() - at - 8 + 1); };
    // For the end chunk, whose length field lies 12 bytes before the end of the file, pastEnd
    // gives 12 - 8 + 1 = 5: the four checksum bytes and one more.
    const size_t idat = chunkAt("IDAT"), iend = chunkAt("IEND");
    // The added bytes look like the start of another chunk with a huge length, so a check that
    // walks on past the end chunk would refuse this file.
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), {0xFF, 0xFF, 0xFF, 0xFF, 'I', 'D', 'A', 'T'});

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool decodes;
    } cases[] = {
        {"as written", good, true},
        {"bytes after the end chunk", trailing, true},
        {"image data claiming 1.85 GB", withLength(idat, 0x6E400000u), false},
        {"image data claiming 4 GB", withLength(idat, 0xFFFFFFFFu), false},
        {"image data one byte past the file", withLength(idat, pastEnd(idat)), false},
        {"end chunk one byte past the file", withLength(iend, pastEnd(iend)), false},
        {"header one byte past the file", withLength(chunkAt("IHDR"), pastEnd(chunkAt("IHDR"))), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedImage image;
        std::string error;
        // Both entry points must give the same answer, as reading only the size of a picture also
        // has to walk its chunks.
        EXPECT_EQ(ReadImageInfo(c.file.data(), c.file.size(), image, error), c.decodes) << error;
        EXPECT_EQ(DecodeImage(c.file.data(), c.file.size(), image, error), c.decodes) << error;
        if (c.decodes)
            EXPECT_EQ(image.argb, texels);
        else
            EXPECT_EQ(error, "PNG chunk longer than the file");
    }
}

}  // namespace
