// Writing a material's picture: the bytes of the BMP and TGA files, the
// extension test, the lock count, and a write that fails.
#include "TextureFixture.h"

#include <unistd.h>

#include "render/cTexture.h"

namespace
{

// The texels of the test picture depend on their position, so swapped rows, columns or colour
// channels show up in the bytes. Texel (2, 1), for example, is 0xA0020103: alpha 0xA0, red 2,
// green 1, blue 3.
class ImageExportTest : public TextureTest
{
protected:
    // A material with a blank w x h texture whose texel (x, y) is
    // 0xA0000000 | x << 16 | y << 8 | (x + y).
    cMaterial* Picture(int32_t w, int32_t h)
    {
        cMaterial* m = Materials().CreateMaterial(w, h, 1, nullptr, nullptr, false);
        cTexture* t = m->GetTexture(0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                t->SetPixel(x, y, 0xA0000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x + y));
        // One Unlock follows the whole run of writes, so the picture is handed out unlocked and
        // the lock counts compared later start from rest.
        t->Unlock();
        return m;
    }

    std::vector<uint8_t> Bytes(const std::string& name) const
    {
        // The copy turns char into unsigned bytes, so values from 0x80 up, such as 0xEF, compare
        // as written.
        const std::string text = UserText(name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    static uint32_t U32(const std::vector<uint8_t>& b, size_t at)
    {
        // Reads a little-endian word whatever the byte order of the host. The indices are not
        // checked, so callers first assert the size of the file.
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    }
};

TEST_F(ImageExportTest, BmpIsTwentyFourBitBottomUpWithPaddedRows)
{
    cMaterial* m = Picture(3, 2);
    // The backslash counts as a folder separator, and the test does not create the folder "out"
    // itself.
    ASSERT_TRUE(m->SaveToFile(u"out\\map.bmp"));
    const std::vector<uint8_t> b = Bytes("out/map.bmp");
    // 54 bytes of headers and two rows of 12: three texels take 9 bytes, and a row is filled up to
    // a multiple of 4.
    ASSERT_EQ(b.size(), 78u);
    const std::vector<uint8_t> headers = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x12, 0x0B, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 54), headers);
    // Row y = 1 first: blue, green, red of each texel, then three zeros.
    const std::vector<uint8_t> rows = {1, 1, 0, 2, 1, 1, 3, 1, 2, 0, 0, 0,
                                       0, 0, 0, 1, 0, 1, 2, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.end()), rows);
    m->Release();
}

TEST_F(ImageExportTest, TgaHasTheExtensionAreaAndTheFooter)
{
    cMaterial* m = Picture(1, 1);
    m->GetTexture(0)->SetPixel(0, 0, 0x80402010);
    m->GetTexture(0)->Unlock();
    ASSERT_TRUE(m->SaveToFile(u"one.tga"));
    const std::vector<uint8_t> b = Bytes("one.tga");
    // 18 bytes of header, 4 for the single texel, 495 of extension area and 26 of footer.
    ASSERT_EQ(b.size(), 543u);
    // Type 2 is uncompressed true colour, 32 is the depth in bits, and 0x20 in the last byte says
    // that the top row comes first, the reverse of the BMP.
    const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x20};
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 18), header);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 18, b.begin() + 22), (std::vector<uint8_t>{0x10, 0x20, 0x40, 0x80}));
    EXPECT_EQ(b[22], 0xEF);  // extension size 495
    EXPECT_EQ(b[23], 0x01);
    // Everything between the size word and the last byte of the extension area is zero; that last
    // byte is the alpha type checked next.
    for (size_t i = 24; i < 22 + 494; ++i)
        ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[22 + 494], 4) << "pre-multiplied alpha";
    // The footer starts at 517 with the offset of the extension area, 18 + 4 = 22, and then that
    // of the developer area, 0 for none.
    EXPECT_EQ(U32(b, 517), 22u);
    EXPECT_EQ(U32(b, 521), 0u);
    // The length 18 is given because the signature ends in a zero byte, which a string built from
    // the bare literal would lose.
    EXPECT_EQ(std::string(b.begin() + 525, b.end()), std::string("TRUEVISION-XFILE.\0", 18));
    m->Release();
}

TEST_F(ImageExportTest, TheExtensionChoosesTheWriter)
{
    cMaterial* m = Picture(2, 2);
    struct Case
    {
        const char16_t* name;
        const char* file;
        bool written;
        size_t size;
    };
    // The case of the extension does not matter, but it must match in full. A 2 x 2 picture takes
    // 16 bytes of texels in both formats: 4 x 4 in the TGA, and two 6-byte rows padded to 8 in the
    // BMP.
    const Case cases[] = {
        {u"a.TgA", "a.TgA", true, 18 + 16 + 495 + 26},
        {u"b.BMP", "b.BMP", true, 54 + 8 * 2},
        {u"c.png", "c.png", false, 0},
        {u"d", "d", false, 0},
        {u"e.bmpx", "e.bmpx", false, 0},
    };
    const uint16_t locks = m->GetTexture(0)->m_uLockCount;
    for (const Case& c : cases)
    {
        EXPECT_EQ(m->SaveToFile(c.name), c.written) << c.file;
        // A refused name must not leave even an empty file behind.
        EXPECT_EQ(std::filesystem::exists(UserFile(c.file)), c.written) << c.file;
        if (c.written)
        {
            EXPECT_EQ(std::filesystem::file_size(UserFile(c.file)), c.size) << c.file;
        }
        // The count has to be back at its old value after a refused name as well as after a
        // written file.
        EXPECT_EQ(m->GetTexture(0)->m_uLockCount, locks) << c.file;
    }
    m->Release();
}

TEST_F(ImageExportTest, FailedWritesReportFailure)
{
    cMaterial* m = Picture(64, 64);
    // A folder already has the name, so no file can be opened there.
    std::filesystem::create_directories(UserFile("taken.bmp"));
    EXPECT_FALSE(m->SaveToFile(u"taken.bmp"));
    EXPECT_FALSE(m->SaveToFile(u"missing\\..\\..\\x.tga"));
    // Opening /dev/full works but writing to it fails for lack of space, so the error comes only
    // with the data. The device does not exist on every system, hence the test.
    if (std::filesystem::exists("/dev/full"))
    {
        std::filesystem::create_symlink("/dev/full", UserFile("full.bmp"));
        std::filesystem::create_symlink("/dev/full", UserFile("full.tga"));
        EXPECT_FALSE(m->SaveToFile(u"full.bmp"));
        EXPECT_FALSE(m->SaveToFile(u"full.tga"));
    }
    m->Release();
}

}  // namespace

namespace
{

// A width of 5 gives BMP rows of 15 bytes padded to 16, so a writer and a loader that disagreed
// about the padding would shift the second row.
TEST_F(ImageExportTest, ExportedFilesLoadBackThroughTheImageLoaders)
{
    cMaterial* m = Picture(5, 3);
    ASSERT_TRUE(m->SaveToFile(u"Graphics\\back.bmp"));
    ASSERT_TRUE(m->SaveToFile(u"Graphics\\back.tga"));
    cTexture* source = m->GetTexture(0);
    struct Case
    {
        const char16_t* name;
        uint32_t alphaMask;  // BMP files keep no alpha
    };
    for (const Case& c : {Case{u"Graphics\\back.bmp", 0x00FFFFFF}, Case{u"Graphics\\back.tga", 0xFFFFFFFF}})
    {
        cTexture* t = Textures().GetTexture(c.name, nullptr, false, false);
        ASSERT_NE(t, TextureTest::Dummy());
        EXPECT_EQ(t->m_sImageWidth, 5);
        EXPECT_EQ(t->m_sImageHeight, 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_EQ(t->GetPixel(x, y) & c.alphaMask, source->GetPixel(x, y) & c.alphaMask) << x << "," << y;
        // Both textures were read in the loop, so both are unlocked before the next format is
        // compared.
        t->Unlock();
        source->Unlock();
        t->Release();
    }
    m->Release();
}

}  // namespace
