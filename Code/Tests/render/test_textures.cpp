// The texture cache and its textures on the null device: sharing by name,
// counted releases, the dummy for what cannot be loaded, the quality
// reductions, the nested lock, and copying and blending rectangles.
#include "TextureFixture.h"

#include "core/NameHash.h"
#include "platform/granny/GrannyApi.h"
#include "render/cTexture.h"
#include "render/cDeviceCaps.h"
#include "shell/BaseConfig.h"

#include <algorithm>
#include <memory>

namespace
{

using namespace image_files;

// The result is the smallest power of two not below the size: 5 gives 8 and 65 gives 128.
TEST(TextureSideFor, RoundsUpToAtMost4096)
{
    // Each pair is a size and the side expected for it. The edges are here on purpose: 0 still
    // gives a usable side of 1, 4096 is the last size accepted, and 4097 gives -1 rather than a
    // larger surface.
    const int32_t cases[][2] = {{1, 1}, {2, 2}, {5, 8}, {64, 64}, {65, 128}, {4096, 4096}, {4097, -1}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TextureSideFor(c[0]), c[1]) << c[0];
}

TEST_F(TextureTest, DummyIsTheMagentaCheckerOfTheGr2File)
{
    cTexture* dummy = Dummy();
    EXPECT_EQ(dummy->m_Name, "DummyTexture.png");
    EXPECT_EQ(dummy->m_sImageWidth, 64);
    EXPECT_EQ(dummy->m_sSurfaceHeight, 64);
    // A full mip chain of a 64 texel side: 64, 32, 16, 8, 4, 2 and 1 make seven levels.
    EXPECT_EQ(dummy->m_uLevelCount, 7);
    EXPECT_EQ(dummy->m_Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(dummy->GetPixel(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(dummy->GetPixel(8, 0), 0xFF000000u);
    // GetPixel on an unlocked texture leaves one lock open, so the pixel reads above need this one
    // Unlock.
    dummy->Unlock();
    // The cache knows the dummy by the path of its container, while m_Name holds the name of the
    // picture inside it.
    EXPECT_EQ(Textures().Find(u"Graphics/DummyTexture.GR2"), dummy);
}

TEST_F(TextureTest, OneImageUnderAnySpellingIsOneTextureUntilItsLastRelease)
{
    Install("Graphics/Faces/Lord.png", Solid(4, 4, 0xFF112233));
    // The cache is not empty at this point, since the dummy is in it, so count and memory are
    // compared with their values before the load.
    const int32_t count = Textures().GetTextureCount();
    const int32_t memory = Textures().GetMemoryTotal();
    // Slashes and letter case both differ between the two requests. They meet in one entry because
    // the cache name is lower case with forward slashes, as m_CacheName shows below.
    cTexture* a = Textures().GetTexture(u"graphics\\faces\\lord.png", nullptr, false, false);
    cTexture* b = Textures().GetTexture(u"Graphics/FACES/Lord.PNG", nullptr, false, false);
    ASSERT_NE(a, Dummy());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->m_iReferences, 2);
    EXPECT_EQ(Textures().GetTextureCount(), count + 1);
    // 4 x 4 texels of four bytes are 64 bytes. They are added once although the texture was asked
    // for twice.
    EXPECT_EQ(Textures().GetMemoryTotal(), memory + 4 * 4 * 4);
    EXPECT_EQ(a->m_CacheName, u"graphics/faces/lord.png");
    EXPECT_EQ(a->Release(), 1);
    // Find adds no reference: the Release that follows still returns 0. A pointer from Find
    // therefore needs no Release of its own.
    EXPECT_EQ(Textures().Find(u"graphics/faces/lord.png"), a);
    // The last release takes the entry and its memory out of the cache, so neither a nor b may be
    // used after this line.
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(Textures().Find(u"graphics/faces/lord.png"), nullptr);
    EXPECT_EQ(Textures().GetTextureCount(), count);
    EXPECT_EQ(Textures().GetMemoryTotal(), memory);
}

// A game started again in the same process makes its texture cache before the
// last game's goes: the older cache then releases its own dummy and its
// textures, while the program's cache stays the newer one, which keeps its own.
TEST_F(TextureTest, AnOlderCacheGoingAfterANewerOneWasMadeReleasesItsOwnTexturesOnly)
{
    // Making a cTextureManager points the global at the new one, so the fixture's manager has to
    // be remembered here and put back at the end.
    cTextureManager* const fixture = g_pTextureManager;
    auto older = std::make_unique<cTextureManager>();
    ASSERT_NE(older->GetDummy(), nullptr);
    // Nobody releases this texture, so it still holds a reference when its cache is destroyed.
    older->CreateTexture(4, 4, false, u"older_blank");
    auto newer = std::make_unique<cTextureManager>();
    ASSERT_EQ(g_pTextureManager, newer.get());
    cTexture* newerDummy = newer->GetDummy();
    ASSERT_NE(newerDummy, older->GetDummy());
    // Destroying the older manager must leave the global alone, because by now it points to the
    // newer one.
    older.reset();
    EXPECT_EQ(g_pTextureManager, newer.get());
    EXPECT_EQ(newer->Find(u"Graphics/DummyTexture.GR2"), newerDummy);
    // The one texture left is the newer cache's own dummy; older_blank never belonged to it.
    EXPECT_EQ(newer->GetTextureCount(), 1);
    newer.reset();
    g_pTextureManager = fixture;
}

TEST_F(TextureTest, WhatCannotBeLoadedGivesTheDummyAndNothingIsCached)
{
    Install("Graphics/junk.png", {1, 2, 3, 4, 5, 6, 7, 8});
    Install("Graphics/empty.gr2", platform::granny::PackPictures({}, 0));
    Install("Graphics/junk.gr2", {'g', 'l', 'T', 'F', 2, 0, 0, 0, 99, 0, 0, 0});
    Install("Graphics/gif.gr2", PictureGr2("picture.gif", "image/gif", {'G', 'I', 'F'}));
    // The 8192 side lies beyond the 4096 limit of TextureSideFor, so the header alone is reason
    // enough to refuse the file.
    DdsSpec huge;
    huge.width = huge.height = 8192;
    huge.fourCC = D3DFMT_DXT1;
    Install("Graphics/huge.dds", MakeDds(huge, std::vector<uint8_t>(64)));
    // An 8 x 8 DXT5 image is 2 x 2 blocks of 16 bytes, 64 in total. With only 20 bytes present, a
    // loader trusting the header would read past the end of the data.
    Install("Graphics/short.dds", MakeDds(DdsSpec{8, 8, 1, kDdpfFourCC, D3DFMT_DXT5}, std::vector<uint8_t>(20)));
    // Larger than any image file: refused before it is read (sparse files).
    Install("Graphics/vast.png", {});
    Install("Graphics/vast.gr2", {});
    // resize_file needs an existing file, which is why both were installed empty first. The sizes
    // become 200 MiB and 300 MiB.
    std::filesystem::resize_file(m_Folder / "install" / "Graphics" / "vast.png", size_t(200) << 20);
    std::filesystem::resize_file(m_Folder / "install" / "Graphics" / "vast.gr2", size_t(300) << 20);
    // Besides the installed files, the list has a name with no file behind it and, last, the name
    // of the folder itself.
    const char16_t* names[] = {u"Graphics\\vast.png", u"Graphics\\vast.gr2", u"Graphics\\missing.png", u"Graphics\\junk.png", u"Graphics\\empty.gr2",
                               u"Graphics\\junk.gr2", u"Graphics\\gif.gr2", u"Graphics\\huge.dds",
                               u"Graphics\\short.dds", u"Graphics"};
    const int32_t count = Textures().GetTextureCount();
    for (const char16_t* name : names)
    {
        // A failed request still hands out a counted reference, here to the dummy. Callers can
        // thus release whatever they get without asking which texture it is, and the loop does so
        // to keep the count level.
        const int32_t before = Dummy()->m_iReferences;
        EXPECT_EQ(Textures().GetTexture(name, nullptr, false, false), Dummy());
        EXPECT_EQ(Dummy()->m_iReferences, before + 1);
        EXPECT_EQ(Textures().GetTextureCount(), count);
        Dummy()->Release();
    }
    // The refused files left their lines; the other encoding is named.
    EXPECT_NE(UserText("Logs/debug_Granny.txt").find("junk.gr2"), std::string::npos);
    EXPECT_NE(UserText("Logs/main_log.txt").find("Image file refused: Graphics/huge.dds"), std::string::npos);
    EXPECT_NE(UserText("badTexes.txt").find("picture.gif\n"), std::string::npos);
    EXPECT_NE(UserText("Logs/main_log.txt").find("Graphics/vast.png (file too large)"), std::string::npos);
    EXPECT_NE(UserText("Logs/debug_Granny.txt").find("Graphics/vast.gr2 (file too large)"), std::string::npos);
}

TEST_F(TextureTest, NamesThatShareAHashAreTwoTextures)
{
    // 131 * 'a' + 0x100 == 131 * 'b' + '}'.
    const char16_t first[] = u"a\u0100tex";
    // Both beginnings come to 12963: 131 * 97 + 256 and 131 * 98 + 125. The common ending then
    // keeps the two hashes equal.
    const char16_t second[] = u"b}tex";
    // If the hash function changes, the test stops here, because two names with different hashes
    // would prove nothing about collisions.
    ASSERT_EQ(HashWideName(first), HashWideName(second));
    cTexture* a = Textures().CreateTexture(4, 4, false, first);
    EXPECT_EQ(Textures().Find(first), a);
    // An equal hash is not enough for a match; Find must tell the names themselves apart.
    EXPECT_EQ(Textures().Find(second), nullptr);
    // There is no file of this name, so the request must end at the dummy and not at the first
    // texture, whose hash it shares.
    EXPECT_EQ(Textures().GetTexture(second, nullptr, false, false), Dummy());
    Dummy()->Release();
    cTexture* b = Textures().CreateTexture(4, 4, false, second);
    EXPECT_EQ(Textures().Find(first), a);
    EXPECT_EQ(Textures().Find(second), b);
    // Removing one of two entries with the same hash must leave the other one reachable.
    a->Release();
    EXPECT_EQ(Textures().Find(second), b);
    b->Release();
}

TEST_F(TextureTest, FilesLoadTopLeftOnPowerOfTwoSurfaces)
{
    const uint32_t kColour = 0x80C04020;
    // Neither side is a power of two, so the 3 x 5 image sits on a 4 x 8 surface. Its last texel
    // is (2, 4); column 3 and rows 5 to 7 are padding.
    Install("a.png", Solid(3, 5, kColour));
    Install("a.dds", MakeArgbDds(3, 5, std::vector<uint32_t>(15, kColour)));
    for (const char16_t* name : {u"a.png", u"a.dds"})
    {
        cTexture* t = Textures().GetTexture(name, nullptr, false, false);
        ASSERT_NE(t, Dummy());
        EXPECT_EQ(t->m_sImageWidth, 3);
        EXPECT_EQ(t->m_sImageHeight, 5);
        EXPECT_EQ(t->m_sSurfaceWidth, 4);
        EXPECT_EQ(t->m_sSurfaceHeight, 8);
        // Memory is counted for the surface, 4 x 8 texels of four bytes or 128 bytes, not for the
        // 15 texels of the image.
        EXPECT_EQ(t->m_iMemoryBytes, 4 * 8 * 4);
        EXPECT_TRUE(t->HasAlpha());
        // Textures from plain image files carry no picture name, unlike those from a \".gr2\"
        // container.
        EXPECT_TRUE(t->m_Name.empty());
        EXPECT_EQ(t->GetPixel(2, 4), kColour);
        EXPECT_EQ(t->GetPixel(3, 4), 0u) << "beyond the image the surface is clear";
        EXPECT_EQ(t->GetPixel(0, 5), 0u);
        t->Unlock();
        t->Release();
    }
}

TEST_F(TextureTest, NamesOutsideAsciiReachTheirFiles)
{
    Install("Graphics/M\xc3\xbcnze\xe2\x82\xac.png", Solid(2, 2, 0xFF0000FF));  // UTF-8 on disk
    Install("Graphics/M\xc3\xbcnze\xe2\x82\xac.gr2", PictureGr2("coin", "image/png", Solid(2, 2, 0xFF00FF00)));
    // The wide names spell the same two characters that were written above as UTF-8 bytes, so the
    // loader has to convert the name before it opens the file.
    for (const char16_t* name : {u"Graphics\\M\u00fcnze\u20ac.png", u"Graphics\\M\u00fcnze\u20ac.gr2"})
    {
        cTexture* t = Textures().GetTexture(name, nullptr, false, false);
        EXPECT_NE(t, Dummy());
        // This is right even when the expectation above fails, since the dummy is handed out with
        // a reference too.
        t->Release();
    }
}

TEST_F(TextureTest, AlphaFileGivesEveryTexelTheRedOfTheOtherImage)
{
    Install("c.png", Solid(4, 4, 0xFF102030));
    // Red is x * 0x40 + y * 0x10, which differs for each of the four texels: (1, 1) has 0x50, and
    // that becomes the alpha of the colour image there. The picture's own alpha, 0xFF throughout,
    // is not what is taken.
    Install("c_a.png", Picture(2, 2, [](uint32_t x, uint32_t y) { return 0xFF000000u | ((x * 0x40 + y * 0x10) << 16); }));
    cTexture* t = Textures().GetTexture(u"c.png", u"c_a.png", false, false);
    ASSERT_NE(t, Dummy());
    EXPECT_EQ(t->GetPixel(0, 0), 0x00102030u);
    EXPECT_EQ(t->GetPixel(1, 1), 0x50102030u);
    // The alpha image is 2 x 2 and is not stretched over the 4 x 4 image, so (2, 2) keeps its own
    // 0xFF.
    EXPECT_EQ(t->GetPixel(2, 2), 0xFF102030u) << "outside the alpha image nothing changes";
    t->Unlock();
    t->Release();
}

TEST_F(TextureTest, LowQualityClassesLoadSixteenBitFormats)
{
    Install("i/photo.jpg", Solid(4, 4, 0xFF808080));  // PNG bytes: the loader goes by content
    Install("i/icon.png", Solid(4, 4, 0xFF808080));
    Install("i/mask.png", Solid(4, 4, 0xFFFFFFFF));
    struct Case
    {
        int32_t textureClass, quality;
        const char16_t* file;
        const char16_t* alpha;
        D3DFORMAT format;
    };
    // The images photo.jpg and icon.png hold the same bytes, yet in class 1 at quality 0 only the
    // first drops to 16 bits: the format depends on the file name's ending. An alpha file makes it
    // A4R4G4B4, which has room for alpha. Class 0 keeps 32 bits even at quality 0.
    const Case cases[] = {
        {1, 0, u"i/photo.jpg", nullptr, D3DFMT_R5G6B5},
        {0, 0, u"i/photo.jpg", nullptr, D3DFMT_A8R8G8B8},
        {1, 1, u"i/photo.jpg", nullptr, D3DFMT_A8R8G8B8},
        {2, 0, u"i/photo.jpg", nullptr, D3DFMT_R5G6B5},
        {1, 0, u"i/icon.png", nullptr, D3DFMT_A8R8G8B8},
        {1, 0, u"i/icon.png", u"i/mask.png", D3DFMT_A4R4G4B4},
    };
    for (const Case& c : cases)
    {
        g_iTextureClass = c.textureClass;
        const int32_t saved = g_iClassQuality[c.textureClass];
        g_iClassQuality[c.textureClass] = c.quality;
        cTexture* t = Textures().GetTexture(c.file, c.alpha, false, false);
        // The quality is a global, so it is put back straight after the load, before the ASSERT
        // below can leave the test.
        g_iClassQuality[c.textureClass] = saved;
        ASSERT_NE(t, Dummy());
        EXPECT_EQ(t->m_Format, c.format) << c.textureClass << " " << c.quality;
        if (c.format == D3DFMT_A4R4G4B4)
        {
            // The alpha file's red lands in the top four bits.
            D3DLOCKED_RECT locked{};
            static_cast<IDirect3DTexture8*>(t->GetD3DTexture())->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
            // The mask's red 0xFF gives the top digit F, and each colour value 0x80 keeps its
            // upper four bits, 8.
            EXPECT_EQ(*static_cast<uint16_t*>(locked.pBits), 0xF888);
            static_cast<IDirect3DTexture8*>(t->GetD3DTexture())->UnlockRect(0);
        }
        t->Release();
    }
}

TEST_F(TextureTest, GraphicsSettingsSetTheQualitiesAndTheLevelSkip)
{
    // The fixture's graphics object gives way first, so that the one made below initializes with
    // the changed settings.
    m_Graphics.shutdown();
    BaseConfig& config = GetBaseConfig();
    // GetBaseConfig returns a shared object, so the whole of it is copied before the two settings
    // change.
    const BaseConfig saved = config;
    config.m_iModelQuality = 0;
    config.m_iInterfaceQuality = 1;
    BaseGraphics graphics;
    ASSERT_TRUE(graphics.initialize(HINSTANCE(), MakeWindow(800, 600), nullptr, true, true, true));
    EXPECT_EQ(g_iClassQuality[0], 0);
    EXPECT_EQ(g_iClassQuality[1], 1);
    EXPECT_EQ(g_iClassQuality[2], 2);
    EXPECT_EQ(g_iLevelSkip, 1);
    ASSERT_NE(graphics.GetMaterialManager(), nullptr);
    EXPECT_EQ(graphics.GetMaterialManager(), g_pMaterialManager);
    graphics.shutdown();
    config = saved;
    // A level skip left at 1 would make later reducible textures lose their top level.
    g_iLevelSkip = 0;
}

// A raw ".gr2" texture of side x side with every mip level.
std::vector<uint8_t> RawGr2(uint32_t side, uint32_t argb)
{
    // One factor is widened to size_t before the multiplication. The name raw.tga is only a label
    // that later appears as m_Name; the picture data is PNG.
    return PictureGr2("raw.tga", "image/png", Png(side, side, std::vector<uint32_t>(size_t(side) * side, argb)));
}

TEST_F(TextureTest, ReducibleGrannyTexturesSkipTheirTopLevels)
{
    struct Case
    {
        uint32_t side;
        bool reducible;
        int32_t textureClass;
        uint32_t argb;
        const char* created;  // the device call
        D3DFORMAT format;
        int32_t imageSide;
    };
    // The recorded call lists width, height, levels, usage, format and pool. A 256 side has nine
    // levels; skipping one leaves 128 with eight. The 4 x 4 texture stays whole although it is
    // reducible. For class 1, opaque texels give format 23, R5G6B5, while an alpha of 0x80 gives
    // 26, A4R4G4B4.
    const Case cases[] = {
        {256, true, 0, 0xFF336699, "CreateTexture(128,128,8,0x00000000,21,1)", D3DFMT_A8R8G8B8, 128},
        {256, false, 0, 0xFF336699, "CreateTexture(256,256,9,0x00000000,21,1)", D3DFMT_A8R8G8B8, 256},
        {4, true, 0, 0xFF336699, "CreateTexture(4,4,3,0x00000000,21,1)", D3DFMT_A8R8G8B8, 4},
        // Sprite textures take one level, at the interface quality (0 here).
        {16, true, 1, 0xFF336699, "CreateTexture(16,16,1,0x00000000,23,1)", D3DFMT_R5G6B5, 16},
        {16, true, 1, 0x80336699, "CreateTexture(16,16,1,0x00000000,26,1)", D3DFMT_A4R4G4B4, 16},
    };
    g_iLevelSkip = 1;
    g_iClassQuality[1] = 0;
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = RawGr2(c.side, c.argb);
        granny_file* file = GrannyReadEntireFileFromMemory(int32_t(bytes.size()), bytes.data());
        ASSERT_NE(file, nullptr);
        g_iTextureClass = c.textureClass;
        // Clearing the record ties the expected device call to this case and not to an earlier
        // one.
        m_pRec->Clear();
        cTexture* t = Textures().CreateFromGrannyTexture(GrannyGetFileInfo(file)->Textures[0], u"raw", c.reducible);
        // The file goes before the texture is looked at, so the texels read below must be the
        // texture's own.
        GrannyFreeFile(file);
        EXPECT_TRUE(m_pRec->Contains(c.created)) << c.created;
        EXPECT_EQ(t->m_Format, c.format);
        EXPECT_EQ(t->m_sImageWidth, c.imageSide);
        EXPECT_EQ(t->m_Name, "raw.tga");
        // The 16-bit formats drop the low bits of each channel, so an exact comparison with argb
        // makes sense only at 32 bits.
        if (c.format == D3DFMT_A8R8G8B8)
        {
            EXPECT_EQ(t->GetPixel(c.imageSide - 1, c.imageSide - 1), c.argb);
            t->Unlock();
        }
        t->Release();
    }
    g_iLevelSkip = 0;
    g_iClassQuality[1] = 1;
}

TEST_F(TextureTest, S3tcGrannyTexturesKeepTheirBlocks)
{
    DdsSpec spec;
    spec.width = spec.height = 8;
    spec.mips = 2;
    spec.fourCC = D3DFMT_DXT3;
    // DXT3 uses 16 bytes for a 4 x 4 block. Level 0 has four blocks and level 1 has one, which
    // makes 80 bytes.
    std::vector<uint8_t> blocks(5 * 16);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i);
    const std::vector<uint8_t> bytes = PictureGr2("s.dds", "image/vnd-ms.dds", MakeDds(spec, blocks));
    granny_file* file = GrannyReadEntireFileFromMemory(int32_t(bytes.size()), bytes.data());
    ASSERT_NE(file, nullptr);
    cTexture* t = Textures().CreateFromGrannyTexture(GrannyGetFileInfo(file)->Textures[0], nullptr, false);
    GrannyFreeFile(file);
    EXPECT_EQ(t->m_Format, D3DFMT_DXT3);
    EXPECT_EQ(t->m_iMemoryBytes, 5 * 16);
    D3DLOCKED_RECT locked{};
    auto* d3d = static_cast<IDirect3DTexture8*>(t->GetD3DTexture());
    ASSERT_EQ(d3d->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The byte values count upwards from 0, so the first byte after the 64 of level 0 is 64.
    // Finding it at level 1 shows that the blocks were copied unchanged and to the right level.
    EXPECT_EQ(static_cast<uint8_t*>(locked.pBits)[0], 64);
    d3d->UnlockRect(1);
    t->Release();
}

TEST_F(TextureTest, OnlyTheOutermostLockReachesTheDevice)
{
    cTexture* t = Textures().CreateTexture(4, 4, false, u"locks");
    m_pRec->Clear();
    t->Lock(true);
    t->Lock(false);
    t->Unlock();
    // The second Lock only raised the count. The device surface stays locked until as many Unlock
    // calls have come.
    EXPECT_EQ(m_pRec->Count("LockRect"), 1u);
    EXPECT_EQ(m_pRec->Count("UnlockRect"), 0u);
    t->Unlock();
    t->Unlock();  // unbalanced: nothing happens
    EXPECT_EQ(m_pRec->Count("UnlockRect"), 1u);
    EXPECT_EQ(t->m_uLockCount, 0);
    // A pixel call without a lock leaves one lock open.
    t->SetPixel(1, 1, 0x12345678);
    EXPECT_EQ(t->m_uLockCount, 1);
    EXPECT_EQ(t->GetPixel(1, 1), 0x12345678u);
    EXPECT_EQ(t->GetRed(1, 1), 0x34);
    t->SetGreen(1, 1, 0xAB);
    // Only the green byte changes, from 0x56 to 0xAB; the texel's other three bytes stay.
    EXPECT_EQ(t->GetPixel(1, 1), 0x1234AB78u);
    EXPECT_EQ(t->GetPixel(4, 0), 0u) << "outside the surface";
    EXPECT_EQ(t->m_uLockCount, 1);
    t->Unlock();
    // One device lock came from the explicit pair at the top and one from SetPixel. The pixel
    // calls after it used the lock it had left open.
    EXPECT_EQ(m_pRec->Count("LockRect"), 2u);
    t->Release();
}

TEST_F(TextureTest, BlankTexturesAreNamedInTurnAndCountedUnlessInSystemMemory)
{
    const int32_t memory = Textures().GetMemoryTotal();
    cTexture* a = Textures().CreateTexture(3, 5, false, nullptr);
    cTexture* b = Textures().CreateTexture(8, 8, true, nullptr);
    // Textures without a name get a running number, so they too can be found and do not collide.
    EXPECT_EQ(Textures().Find(u"nofile_tex0"), a);
    EXPECT_EQ(Textures().Find(u"nofile_tex1"), b);
    EXPECT_EQ(a->m_sSurfaceWidth, 4);
    EXPECT_EQ(a->m_sSurfaceHeight, 8);
    EXPECT_EQ(a->m_iMemoryBytes, 4 * 8 * 4);
    // The last argument, 2, is Direct3D's system memory pool, chosen by the true passed for b.
    EXPECT_TRUE(m_pRec->Contains("CreateTexture(8,8,1,0x00000000,21,2)"));
    // Only the 128 bytes of a are counted. The release of b must accordingly subtract nothing,
    // which the last line checks.
    EXPECT_EQ(Textures().GetMemoryTotal(), memory + 4 * 8 * 4);
    a->Fill(0xFF00FF00);
    EXPECT_EQ(a->GetPixel(2, 4), 0xFF00FF00u);
    EXPECT_EQ(a->GetPixel(3, 4), 0u) << "Fill covers the image, not the surface";
    a->Unlock();
    a->Release();
    b->Release();
    EXPECT_EQ(Textures().GetMemoryTotal(), memory);
}

class RectTest : public TextureTest
{
protected:
    // Colours the whole surface, padding included, which Fill would leave out. The texture comes
    // back unlocked with one reference, which the caller has to release.
    cTexture* Make(int32_t w, int32_t h, uint32_t argb)
    {
        cTexture* t = Textures().CreateTexture(w, h, false, nullptr);
        // One lock held across the loops lets SetPixel find the surface locked, and the single
        // Unlock brings the count back to zero.
        t->Lock(false);
        for (int32_t y = 0; y < t->m_sSurfaceHeight; ++y)
            for (int32_t x = 0; x < t->m_sSurfaceWidth; ++x)
                t->SetPixel(x, y, argb);
        t->Unlock();
        return t;
    }
};

TEST_F(RectTest, CopyIsClippedToBothSurfaces)
{
    cTexture* dest = Make(8, 8, 0xFF000000);
    cTexture* source = Make(4, 4, 0xFFFFFFFF);
    // One odd texel in the corner shows where the source's origin lands. SetPixel opens a lock
    // here, hence the Unlock that follows.
    source->SetPixel(0, 0, 0xFF0000FF);
    source->Unlock();
    struct Case
    {
        int32_t x, y;
        RECT rect;
        int32_t changed;  // texels of dest that became the source's
    };
    // At (-2, -1) the source loses two columns and one row, leaving 2 x 3 = 6 texels. The
    // rectangle from 2 to 9 is cut at the source's side of 4, leaving 2 x 2. A start at column 9
    // lies outside the destination, so nothing is copied.
    const Case cases[] = {
        {0, 0, {0, 0, 4, 4}, 16},
        {6, 6, {0, 0, 4, 4}, 4},      // past the destination's corner
        {-2, -1, {0, 0, 4, 4}, 6},    // before its origin
        {0, 0, {2, 2, 9, 9}, 4},      // past the source's corner
        {0, 0, {0, 0, 3, 1}, 3},      // an odd width
        {9, 0, {0, 0, 4, 4}, 0},
    };
    for (const Case& c : cases)
    {
        dest->Fill(0xFF000000);
        dest->CopyRect(c.x, c.y, source, &c.rect);
        int32_t changed = 0;
        // Neither colour of the source equals the fill colour, so each texel that differs from it
        // was copied.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                changed += dest->GetPixel(x, y) != 0xFF000000u;
        // Closes the lock left by the pixel reads; otherwise the count checked below would not
        // show whether CopyRect balanced its own.
        dest->Unlock();
        EXPECT_EQ(changed, c.changed) << c.x << "," << c.y;
        EXPECT_EQ(dest->m_uLockCount, 0);
        EXPECT_EQ(source->m_uLockCount, 0);
    }
    dest->Fill(0xFF000000);
    dest->CopyRect(1, 1, source, nullptr);  // the whole source surface
    EXPECT_EQ(dest->GetPixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(dest->GetPixel(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(dest->GetPixel(5, 5), 0xFF000000u);
    dest->Unlock();
    dest->Release();
    source->Release();
}

TEST_F(RectTest, BlendWeighsBySourceAlpha)
{
    struct Case
    {
        uint32_t src, dst, result;
    };
    // With source alpha a, the source weighs a and the destination 255 - a, both over 256. For the
    // half case, red is 255 * 128 / 256 = 127 (0x7F) and blue 255 * 127 / 256 = 126 (0x7E),
    // rounded down. The alphas are added: 0x80 + 0x80 is capped at 0xFF, while 0x40 + 0x10 gives
    // 0x50.
    const Case cases[] = {
        {0xFF804020, 0x40FFFFFF, 0xFF7F3F1F},  // opaque: the source scaled by 255/256
        {0x00804020, 0x40FFFFFF, 0x40FEFEFE},  // clear: the destination scaled by 255/256
        {0x80FF0000, 0x800000FF, 0xFF7F007E},  // half: both, alphas added and capped
        {0x40C0C0C0, 0x10000000, 0x50303030},
    };
    for (const Case& c : cases)
    {
        cTexture* dest = Make(4, 1, c.dst);
        cTexture* source = Make(4, 1, c.src);
        const RECT rect{0, 0, 3, 1};  // an odd width
        dest->BlendRect(0, 0, source, &rect);
        EXPECT_EQ(dest->GetPixel(2, 0), c.result) << std::hex << c.src << " over " << c.dst;
        // The rectangle ends before column 3, so a blend working on pairs of texels must not spill
        // into it.
        EXPECT_EQ(dest->GetPixel(3, 0), c.dst) << "outside the rectangle";
        dest->Unlock();
        dest->Release();
        source->Release();
    }
}

TEST_F(TextureTest, BumpImagesBecomeSlopes)
{
    // Heights rise by 16 a column: u = (h(x - 1) - h(x + 1)) / 2 = -16 inside.
    Install("w_bump.png", Picture(4, 2, [](uint32_t x, uint32_t) {
                uint32_t h = x * 16;
                return 0xFF000000u | (h << 16) | (h << 8) | h;
            }));
    // A device without V8U8 textures cannot hold the slopes.
    EXPECT_EQ(Textures().GetTexture(u"w_bump.png", nullptr, false, false), Dummy());
    Dummy()->Release();
    // The format list has to change before the next device is initialized, so the old graphics
    // object is shut down first.
    m_Graphics.shutdown();
    platform::d3d::NullAdapterConfig().textureFormats.push_back(D3DFMT_V8U8);
    BaseGraphics graphics;
    ASSERT_TRUE(graphics.initialize(HINSTANCE(), MakeWindow(800, 600), nullptr, true, true, true));
    // The same name now loads, which also shows that the earlier failure was not remembered.
    cTexture* t = Textures().GetTexture(u"w_bump.png", nullptr, false, false);
    ASSERT_NE(t, Dummy());
    EXPECT_EQ(t->m_Format, D3DFMT_V8U8);
    D3DLOCKED_RECT locked{};
    auto* d3d = static_cast<IDirect3DTexture8*>(t->GetD3DTexture());
    ASSERT_EQ(d3d->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // A V8U8 texel is two signed bytes, u then v, so column x of the first row starts at x * 2.
    const auto* texels = static_cast<const int8_t*>(locked.pBits);
    EXPECT_EQ(texels[1 * 2], -16);
    // The left neighbour of column 0 is column 3 with height 48, and the right one has 16, so u is
    // 16.
    EXPECT_EQ(texels[0 * 2], (48 - 16) / 2) << "neighbours wrap around";
    // Both rows have the same heights, so there is no slope along v.
    EXPECT_EQ(texels[1 * 2 + 1], 0);
    d3d->UnlockRect(0);
    t->Release();
    graphics.shutdown();
}

}  // namespace

namespace
{

TEST_F(TextureTest, DeviceFailuresAreRecordedForTheGraphicsObject)
{
    m_Graphics.shutdown();
    auto& formats = platform::d3d::NullAdapterConfig().textureFormats;
    // DXT1 is taken off the adapter's list before initialize, which is when m_bCanDXT1 is settled.
    formats.erase(std::remove(formats.begin(), formats.end(), D3DFMT_DXT1), formats.end());
    BaseGraphics graphics;
    ASSERT_TRUE(graphics.initialize(HINSTANCE(), MakeWindow(800, 600), nullptr, true, true, true));
    DirectXInfo* dx = graphics.GetDirectXInfo();
    EXPECT_FALSE(dx->m_bCanDXT1);

    DdsSpec spec;
    spec.fourCC = D3DFMT_DXT1;
    const std::vector<uint8_t> bytes = PictureGr2("d.dds", "image/vnd-ms.dds", MakeDds(spec, std::vector<uint8_t>(8)));
    granny_file* file = GrannyReadEntireFileFromMemory(int32_t(bytes.size()), bytes.data());
    ASSERT_NE(file, nullptr);
    cTexture* t = Textures().CreateFromGrannyTexture(GrannyGetFileInfo(file)->Textures[0], u"d", false);
    GrannyFreeFile(file);
    // The texture object exists without a Direct3D texture behind it. It is still cached, reads as
    // 0 and must be released like others.
    EXPECT_EQ(t->GetD3DTexture(), nullptr);
    EXPECT_EQ(Textures().Find(u"d"), t) << "registered even without a surface";
    EXPECT_EQ(t->GetPixel(0, 0), 0u);
    EXPECT_EQ(dx->m_iStatus, DirectXInfo::kStatusNoCompressedTexture);
    t->Unlock();
    t->Release();

    // The status keeps the last failure, so it is cleared to show that the successful creation
    // below records none.
    dx->m_iStatus = 0;
    cTexture* blank = Textures().CreateTexture(4096, 8, false, nullptr);
    EXPECT_NE(blank->GetD3DTexture(), nullptr);
    blank->Release();
    EXPECT_EQ(dx->m_iStatus, 0);
    graphics.shutdown();
}

TEST_F(TextureTest, ShaderMaterialsTakeTheShaderTexturesWhileShadersAreInUse)
{
    Install("Graphics/Enviro/Shaders/any_shader_clouds.tga", Solid(2, 2, 0xFF8080FF));
    Install("Graphics/Enviro/Shaders/any_shader_fog.tga", Solid(2, 2, 0xFF808080));
    Install("m.png", Solid(2, 2, 0xFF000000));
    // The capabilities are changed in place through the global pointer, so a full copy is kept to
    // restore them.
    const cDeviceCaps saved = *g_pDeviceCaps;
    g_pDeviceCaps->m_uVertexShaderVersion = g_pDeviceCaps->m_uPixelShaderVersion = 0x101;
    g_pDeviceCaps->m_bShadersOff = g_pDeviceCaps->m_bVertexShadersOff = g_pDeviceCaps->m_bNoShaderSupport = false;
    ASSERT_TRUE(ShadersInUse());
    cMaterial* lit = Materials().GetMaterial(u"m.png", nullptr, cMaterial::kTypeGeneral, false);
    cMaterial* sprite = Materials().CreateMaterial(0, 0, 0, u"sprite", Dummy(), false);
    // This type asks for no shader, so the material keeps its single texture even while shaders
    // are in use.
    sprite->SetType(cMaterial::kTypeModelNoShader);
    *g_pDeviceCaps = saved;
    EXPECT_FALSE(ShadersInUse());
    // The material has its own image plus the two shader textures. They stay although the
    // capabilities have been restored by now, because they were taken when the material was made.
    EXPECT_EQ(lit->m_sTextureCount, 3);
    EXPECT_EQ(lit->GetTexture(2), Textures().Find(u"Graphics/Enviro/Shaders/any_shader_fog.tga"));
    // No shader can be assembled yet, so the material stays on the fixed stages.
    EXPECT_EQ(lit->m_pVertexShader, nullptr);
    EXPECT_EQ(lit->m_iBlendKind, cMaterial::kBlendMultiTexture);
    EXPECT_EQ(sprite->m_sTextureCount, 1);
    lit->Release();
    sprite->Release();
}

}  // namespace
