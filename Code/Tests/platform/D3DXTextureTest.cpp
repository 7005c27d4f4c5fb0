// The D3DX texture loaders on the null device: placement on the surface, the
// requested-format conversions, colour keys, mip levels, DXT blocks kept or
// decoded, and the image information.
#include <gtest/gtest.h>

#include <cstring>

#include "ImageFiles.h"
#include "platform/d3d/D3DXTexture.h"
#include "render/NullDevice.h"

namespace {

using namespace image_files;

// Feeds small in-memory images to the texture loaders and reads the resulting texels back through
// LockRect, so the expected values can be worked out by hand. A test builds its file bytes, passes
// them to Load, compares formats and texels through GetLevelDesc and Texel, then releases the
// texture. DXT blocks are compared as raw bytes in the test itself, because Texel understands only
// whole-byte uncompressed texels. The refusal test calls the loaders directly, since Load expects
// success.
class D3DXTextureTest : public NullDeviceTest {
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        CreateDevice();
    }

    // One size serves as both width and height, so an explicit size gives a square surface, while
    // D3DX_DEFAULT takes each from the image. A levels value of 0 asks for the full mip chain, and
    // a key of 0 turns colour keying off. The caller owns the returned reference and must release
    // it.
    IDirect3DTexture8* Load(const std::vector<uint8_t>& file, D3DFORMAT format, UINT size = D3DX_DEFAULT,
                            UINT levels = 1, DWORD filter = D3DX_FILTER_NONE, D3DCOLOR key = 0,
                            D3DXIMAGE_INFO* info = nullptr)
    {
        IDirect3DTexture8* t = nullptr;
        // A failed load is recorded without stopping the test, because the ASSERT macros cannot be
        // used in a function that returns a value; t may then still be null.
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_pDevice, file.data(), UINT(file.size()), size, size, levels, 0,
                                                      format, D3DPOOL_MANAGED, filter, D3DX_FILTER_NONE, key, info,
                                                      nullptr, &t),
                  D3D_OK);
        return t;
    }

    // The first bytes of texel (x, y) of a level.
    static uint32_t Texel(IDirect3DTexture8* t, UINT level, UINT x, UINT y)
    {
        D3DSURFACE_DESC desc{};
        t->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        t->LockRect(level, &locked, nullptr, D3DLOCK_READONLY);
        // Formats not named here count as 2 bytes, which fits the 16-bit ones; a new format of
        // another size needs its own case.
        const UINT bytes = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8 ? 4
                           : desc.Format == D3DFMT_R8G8B8                                     ? 3
                           : desc.Format == D3DFMT_L8 || desc.Format == D3DFMT_A8             ? 1
                                                                                               : 2;
        // Starting from zero keeps the upper bytes clear when fewer than 4 are copied, so an
        // R5G6B5 texel compares directly with 0xFC08.
        uint32_t v = 0;
        // Rows are Pitch bytes apart, which may be more than width times texel size.
        std::memcpy(&v, static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch) + size_t(x) * bytes,
                    bytes);
        t->UnlockRect(level);
        return v;
    }
};

// Alpha 0x80, red 0xFF, green 0x80, blue 0x40: four channels that differ enough for a swapped or
// dropped one to show.
const uint32_t kTexel = 0x80FF8040;

TEST_F(D3DXTextureTest, ConvertsToTheRequestedFormat)
{
    const std::vector<uint8_t> png = Png(1, 1, {kTexel});
    struct Case {
        D3DFORMAT format;
        uint32_t texel;
    };
    // In R5G6B5 the channels shrink to 31, 32 and 8, giving 0xF800 + 0x0400 + 0x0008 = 0xFC08.
    // Formats with an X channel expect its bits set, and A1R5G5B5 gives the same 0xFE08 because
    // alpha 0x80 becomes 1. The luminance weights sum to 256, so the shift by 8 normalises: 38538
    // >> 8 = 150.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, kTexel},
        {D3DFMT_X8R8G8B8, 0xFFFF8040},
        {D3DFMT_R8G8B8, 0xFF8040},
        {D3DFMT_R5G6B5, 0xFC08},
        {D3DFMT_A1R5G5B5, 0xFE08},
        {D3DFMT_X1R5G5B5, 0xFE08},
        {D3DFMT_A4R4G4B4, 0x8F84},
        {D3DFMT_A8, 0x80},
        {D3DFMT_L8, (0xFF * 54 + 0x80 * 183 + 0x40 * 19 + 128) >> 8},
        {D3DFMT_UNKNOWN, kTexel},  // the file's own: 32-bit with alpha
    };
    for (const Case& c : cases) {
        IDirect3DTexture8* t = Load(png, c.format);
        // Stops here on null, as the following lines dereference the texture.
        ASSERT_NE(t, nullptr) << c.format;
        D3DSURFACE_DESC desc{};
        t->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.format == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : c.format);
        EXPECT_EQ(Texel(t, 0, 0, 0), c.texel) << c.format;
        t->Release();
    }
    // A format the device does not create falls back to A8R8G8B8.
    IDirect3DTexture8* t = Load(png, D3DFMT_X4R4G4B4);
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    t->Release();
}

TEST_F(D3DXTextureTest, DitherSpreadsTheLostBitsOverSixteenBitTexels)
{
    // Red 12 lies between the 5-bit steps 8 and 16: half the texels round up.
    const std::vector<uint8_t> png = Png(4, 4, std::vector<uint32_t>(16, 0xFF0C0000));
    for (DWORD filter : {D3DX_FILTER_NONE, D3DX_FILTER_NONE | D3DX_FILTER_DITHER}) {
        IDirect3DTexture8* t = Load(png, D3DFMT_R5G6B5, D3DX_DEFAULT, 1, filter);
        // Counts texels whose 5-bit red became 2 (16 in 8 bits) rather than 1; red sits in the top
        // five bits, hence the shift by 11.
        int up = 0;
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 4; ++x)
                up += (Texel(t, 0, x, y) >> 11) == 2;
        EXPECT_EQ(up, filter & D3DX_FILTER_DITHER ? 8 : 0);
        t->Release();
    }
}

TEST_F(D3DXTextureTest, PlacesOrScalesTheImageAndBuildsLevels)
{
    // Blue is i * 40, from 0 to 200, so a texel's value tells which image position it came from;
    // row 1 starts at index 3.
    std::vector<uint32_t> texels(3 * 2);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | uint32_t(i * 40);
    const std::vector<uint8_t> png = Png(3, 2, texels);
    D3DXIMAGE_INFO info{};
    IDirect3DTexture8* placed = Load(png, D3DFMT_A8R8G8B8, D3DX_DEFAULT, 1, D3DX_FILTER_NONE, 0, &info);
    // The information describes the file, 3 x 2, while the surface below is widened to 4, the next
    // power of two.
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    D3DSURFACE_DESC desc{};
    placed->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(Texel(placed, 0, 2, 1), texels[5]);
    // Column 3 lies beyond the image, and unfiltered placement leaves it transparent black instead
    // of stretching the picture.
    EXPECT_EQ(Texel(placed, 0, 3, 1), 0u);
    placed->Release();

    IDirect3DTexture8* scaled = Load(png, D3DFMT_A8R8G8B8, 6, 0, D3DX_FILTER_POINT);
    EXPECT_EQ(scaled->GetLevelCount(), 3u);  // 6 x 6, 3 x 3, 1 x 1
    EXPECT_EQ(Texel(scaled, 0, 5, 5), texels[5]);
    // Column 1 of 6 maps to 1 * 3 / 6 = 0 and row 3 to 3 * 2 / 6 = 1, which is index 3.
    EXPECT_EQ(Texel(scaled, 0, 1, 3), texels[3]) << "each texel the nearest of the image";
    // Level 1 averages 2 x 2 texels of level 0.
    const uint32_t a = Texel(scaled, 0, 0, 0) & 0xFF, b = Texel(scaled, 0, 1, 0) & 0xFF;
    const uint32_t c = Texel(scaled, 0, 0, 1) & 0xFF, d = Texel(scaled, 0, 1, 1) & 0xFF;
    // Adding 2 before dividing by 4 rounds to the nearest value.
    EXPECT_EQ(Texel(scaled, 1, 0, 0) & 0xFF, (a + b + c + d + 2) / 4);
    scaled->Release();

    // A colour key clears the texels of its colour.
    IDirect3DTexture8* keyed = Load(png, D3DFMT_A8R8G8B8, D3DX_DEFAULT, 1, D3DX_FILTER_NONE, texels[1]);
    // The key is the full ARGB value 0xFF000028, alpha included, and a match becomes zero in all
    // four channels.
    EXPECT_EQ(Texel(keyed, 0, 1, 0), 0u);
    EXPECT_EQ(Texel(keyed, 0, 2, 0), texels[2]);
    keyed->Release();
}

TEST_F(D3DXTextureTest, DxtBlocksAreKeptOrDecoded)
{
    DdsSpec spec;
    spec.width = spec.height = 4;
    spec.fourCC = D3DFMT_DXT1;
    // The first two bytes are the little-endian colour 0xF800, pure red in 5:6:5, and the next two
    // 0x001F, blue. Index bits of zero pick the first colour for all 16 texels, and a 4 x 4 image
    // is exactly one such 8-byte block.
    const std::vector<uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};  // all texels red
    const std::vector<uint8_t> dds = MakeDds(spec, block);
    IDirect3DTexture8* kept = Load(dds, D3DFMT_UNKNOWN);
    D3DSURFACE_DESC desc{};
    kept->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    D3DLOCKED_RECT locked{};
    kept->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(std::memcmp(locked.pBits, block.data(), 8), 0);
    kept->UnlockRect(0);
    kept->Release();
    IDirect3DTexture8* decoded = Load(dds, D3DFMT_A8R8G8B8);
    EXPECT_EQ(Texel(decoded, 0, 3, 3), 0xFFFF0000u);
    decoded->Release();
}

TEST_F(D3DXTextureTest, UnreadableBytesAndCubeMapsAreRefused)
{
    // A non-null start value proves that the failing loader itself clears the output pointer.
    IDirect3DTexture8* t = reinterpret_cast<IDirect3DTexture8*>(1);
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_pDevice, junk, sizeof junk, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &t),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(t, nullptr);
    // The bytes are rejected before the device is asked for a texture, so nothing is left to
    // release.
    EXPECT_EQ(m_pRecord->Count("CreateTexture"), 0u);
    IDirect3DCubeTexture8* cube = nullptr;
    EXPECT_EQ(D3DXCreateCubeTextureFromFileExA(m_pDevice, "missing_cube.dds", D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                               D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr,
                                               nullptr, &cube),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(cube, nullptr);
}

}  // namespace
