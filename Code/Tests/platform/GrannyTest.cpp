// The granny layer on picture files: what a GLB picture reads as, the texel
// copies in every layout, S3TC pictures, and the files it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ImageFiles.h"
#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "platform/granny/GrannyApi.h"

namespace {

using namespace image_files;
using platform::granny::MakeGlb;

// Checks how picture files load as textures, how their texels copy into other layouts, and which
// files are refused. Most tests build a file in memory, pass it to Read and look at the texture
// through the file info; FilePtr frees the file at the end of the test. The fixture moves the user
// folder into a temporary one before each test, so the refusal test can watch the log grow there.
// PatchU32 and Json make the damaged files for that test.
struct FileCloser {
    void operator()(granny_file* f) const { GrannyFreeFile(f); }
};
using FilePtr = std::unique_ptr<granny_file, FileCloser>;

// Returns an empty pointer for a refused file, and the closer is not called for that.
FilePtr Read(const std::vector<uint8_t>& bytes)
{
    return FilePtr(GrannyReadEntireFileFromMemory(int32_t(bytes.size()), bytes.data()));
}

class GrannyTest : public ::testing::Test {
protected:
    // Has to run before anything is logged, as Log looks for the log file under this folder.
    void SetUp() override { cFileSystem::SetUserFolder((m_Folder.Path() / "user").string()); }

    // Reads the whole log from disk again on each call, and gives an empty string while there is
    // no log file. Comparing sizes before and after a read therefore works only if each log line
    // reaches the disk at once.
    std::string Log() const
    {
        std::ifstream in(m_Folder.Path() / "user" / "Logs" / "debug_Granny.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    cTempFolder m_Folder{"granny"};
};

// 4 x 2 texels: a row of opaque colours, then one half-transparent texel.
const std::vector<uint32_t> kTexels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                       0x80102030, 0xFF000000, 0xFF000000, 0xFF000000};

TEST_F(GrannyTest, DummyTextureFromTheBuildIsAMagentaChecker)
{
    // Made by the build rather than by this test, so the stage folder must exist first.
    std::ifstream in(std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Graphics" / "DummyTexture.GR2",
                     std::ios::binary);
    ASSERT_TRUE(in) << "the build makes the dummy texture";
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    FilePtr file = Read(bytes);
    ASSERT_NE(file, nullptr);
    granny_file_info* info = GrannyGetFileInfo(file.get());
    ASSERT_EQ(info->TextureCount, 1);
    const granny_texture* t = info->Textures[0];
    EXPECT_EQ(t->Width, 64);
    EXPECT_EQ(t->Height, 64);
    EXPECT_EQ(t->Encoding, GrannyRawTextureEncoding);
    EXPECT_EQ(t->TextureType, GrannyColorMapTextureType);
    ASSERT_EQ(t->ImageCount, 1);
    // Halving 64 down to 1 gives 64, 32, 16, 8, 4, 2 and 1: seven levels.
    EXPECT_EQ(t->Images[0].MIPLevelCount, 7);
    EXPECT_FALSE(GrannyTextureHasAlpha(t));
    std::vector<uint32_t> texels(64 * 64);
    ASSERT_TRUE(GrannyCopyTextureImage(t, 0, 0, GrannyBGRA8888PixelFormat, 64, 64, 64 * 4, texels.data()));
    // Squares are 8 texels wide. Moving 8 along or 8 down changes the colour, and doing both
    // brings magenta back.
    EXPECT_EQ(texels[0], 0xFFFF00FFu);
    EXPECT_EQ(texels[8], 0xFF000000u);
    EXPECT_EQ(texels[8 * 64], 0xFF000000u);
    EXPECT_EQ(texels[8 * 64 + 8], 0xFFFF00FFu);
    EXPECT_EQ(info->ModelCount, 0);
    EXPECT_EQ(info->MeshCount, 0);
}

TEST_F(GrannyTest, PictureKeepsNameSizeAlphaAndRequestedLevels)
{
    // The last argument asks for two levels, fewer than the three a 4 x 2 picture can have.
    FilePtr file = Read(PictureGr2("Faces/Lord.tga", "image/png", Png(4, 2, kTexels), 2));
    ASSERT_NE(file, nullptr);
    const granny_texture* t = GrannyGetFileInfo(file.get())->Textures[0];
    EXPECT_STREQ(t->FromFileName, "Faces/Lord.tga");
    EXPECT_EQ(t->Width, 4);
    EXPECT_EQ(t->Height, 2);
    EXPECT_TRUE(GrannyTextureHasAlpha(t));
    ASSERT_EQ(t->Images[0].MIPLevelCount, 2);
    // Level 1 is 2 x 1: the averages of the 2 x 2 squares.
    uint32_t level1[2] = {};
    ASSERT_TRUE(GrannyCopyTextureImage(t, 0, 1, GrannyBGRA8888PixelFormat, 2, 1, 8, level1));
    // Each channel is averaged on its own and the added 2 rounds to nearest. Alpha is (255 + 255 +
    // 128 + 255 + 2) / 4 = 223, red 68, green 72 and blue 12, so the texel is 0xDF44480C.
    EXPECT_EQ(level1[0], ((0xFF + 0xFF + 0x80 + 0xFF + 2) / 4u) << 24 | ((0xFF + 0x10 + 2) / 4u) << 16 |
                             ((0xFF + 0x20 + 2) / 4u) << 8 | ((0x30 + 2) / 4u));
    // Without extras every level down to 1 x 1.
    FilePtr full = Read(PictureGr2("a.png", "image/png", Png(4, 2, kTexels)));
    ASSERT_NE(full, nullptr);
    // 4 x 2, 2 x 1 and 1 x 1: a side that has reached 1 stays there while the other goes on
    // halving.
    EXPECT_EQ(GrannyGetFileInfo(full.get())->Textures[0]->Images[0].MIPLevelCount, 3);
}

TEST_F(GrannyTest, CopyWritesEveryLayout)
{
    FilePtr file = Read(PictureGr2("a.png", "image/png", Png(4, 2, kTexels), 1));
    ASSERT_NE(file, nullptr);
    const granny_texture* t = GrannyGetFileInfo(file.get())->Textures[0];
    struct Case {
        const granny_pixel_layout* layout;
        int bytes;
        uint32_t red, semiTransparent;  // texels (0, 0) and (0, 1)
    };
    // Channels are cut to their top bits, not rounded. 0x80102030 keeps one hex digit of each
    // channel for 0x8123, becomes 0x1106 in 565, and 0x8886 in 5551, where alpha 0x80 is just
    // enough to set the single alpha bit.
    const Case cases[] = {
        {GrannyBGRA8888PixelFormat, 4, 0xFFFF0000, 0x80102030},
        {GrannyBGRA4444PixelFormat, 2, 0xFF00, 0x8123},
        {GrannyBGR565PixelFormat, 2, 0xF800, (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3)},
        {GrannyBGRA5551PixelFormat, 2, 0xFC00, 0x8000 | (0x10 >> 3) << 10 | (0x20 >> 3) << 5 | (0x30 >> 3)},
        {GrannyBGR888PixelFormat, 3, 0xFF0000, 0x102030},
    };
    for (const Case& c : cases) {
        // Three spare bytes a row, filled with 0xEE, show whether the copy steps by the stride and
        // stops at the last texel.
        const int stride = 4 * c.bytes + 3;  // rows need not be packed
        std::vector<uint8_t> out(size_t(stride) * 2, 0xEE);
        ASSERT_TRUE(GrannyCopyTextureImage(t, 0, 0, c.layout, 4, 2, stride, out.data()));
        // Starts at zero because layouts of 2 and 3 bytes fill just the low bytes, the texel being
        // stored low byte first.
        uint32_t first = 0, second = 0;
        std::memcpy(&first, out.data(), size_t(c.bytes));
        std::memcpy(&second, out.data() + stride, size_t(c.bytes));
        EXPECT_EQ(first, c.red) << c.bytes;
        EXPECT_EQ(second, c.semiTransparent) << c.bytes;
        EXPECT_EQ(out[size_t(4 * c.bytes)], 0xEE) << "the row padding stays untouched";
    }
    // Asked for another size, the level is point-sampled.
    uint32_t big[8 * 4];
    // Twice the size each way, so each source texel covers a 2 x 2 square: columns 0 and 1 are
    // red, column 2 is green, and row 2 is the first to come from source row 1.
    ASSERT_TRUE(GrannyCopyTextureImage(t, 0, 0, GrannyBGRA8888PixelFormat, 8, 4, 32, big));
    EXPECT_EQ(big[0], 0xFFFF0000u);
    EXPECT_EQ(big[1], 0xFFFF0000u);
    EXPECT_EQ(big[2], 0xFF00FF00u);
    EXPECT_EQ(big[2 * 8], 0x80102030u);
    // Requests the texture cannot answer write nothing.
    uint32_t small[8] = {};
    // In order: the file was made with one level, so level 1 is missing; there is no second image;
    // 12 bytes cannot hold a row of four 4-byte texels; and a width of 0 is no size.
    EXPECT_FALSE(GrannyCopyTextureImage(t, 0, 1, GrannyBGRA8888PixelFormat, 4, 2, 16, small));
    EXPECT_FALSE(GrannyCopyTextureImage(t, 1, 0, GrannyBGRA8888PixelFormat, 4, 2, 16, small));
    EXPECT_FALSE(GrannyCopyTextureImage(t, 0, 0, GrannyBGRA8888PixelFormat, 4, 2, 12, small));
    EXPECT_FALSE(GrannyCopyTextureImage(t, 0, 0, GrannyBGRA8888PixelFormat, 0, 2, 16, small));
}

TEST_F(GrannyTest, DxtPicturesAreS3tcWithTheirBytes)
{
    struct Case {
        D3DFORMAT format;
        size_t blockBytes;
        int32_t subFormat;
        bool alpha;
    };
    const Case cases[] = {
        {D3DFMT_DXT1, 8, GrannyS3TCBGR565, false},
        {D3DFMT_DXT3, 16, GrannyS3TCBGRA8888MappedAlpha, true},
        {D3DFMT_DXT5, 16, GrannyS3TCBGRA8888InterpolatedAlpha, true},
    };
    for (const Case& c : cases) {
        DdsSpec spec;
        spec.width = 8;
        spec.height = 8;
        spec.mips = 4;
        spec.fourCC = c.format;
        // Levels of 8 x 8, 4 x 4, 2 x 2, 1 x 1: 4, 1, 1, 1 blocks.
        std::vector<uint8_t> data(7 * c.blockBytes);
        // Multiplying by 7 repeats only after 256 steps and the largest data is 112 bytes, so no
        // two bytes are equal and a level taken from the wrong offset cannot match.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 7);
        FilePtr file = Read(PictureGr2("t.dds", "image/vnd-ms.dds", MakeDds(spec, data)));
        ASSERT_NE(file, nullptr);
        const granny_texture* t = GrannyGetFileInfo(file.get())->Textures[0];
        EXPECT_EQ(t->Encoding, GrannyS3TCTextureEncoding);
        EXPECT_EQ(t->SubFormat, c.subFormat);
        EXPECT_EQ(bool(GrannyTextureHasAlpha(t)), c.alpha);
        ASSERT_EQ(t->Images[0].MIPLevelCount, 4);
        const granny_texture_mip_level& l1 = t->Images[0].MIPLevels[1];
        ASSERT_EQ(size_t(l1.PixelByteCount), c.blockBytes);
        // Level 0 is 8 x 8, four blocks, so level 1 starts right after them: at byte 32 for DXT1
        // and byte 64 for the others.
        EXPECT_EQ(std::memcmp(l1.PixelBytes, data.data() + 4 * c.blockBytes, c.blockBytes), 0);
        uint32_t out[64];
        // The blocks are handed out as stored; the copy does not decompress them and reports
        // failure instead.
        EXPECT_FALSE(GrannyCopyTextureImage(t, 0, 0, GrannyBGRA8888PixelFormat, 8, 8, 32, out));
    }
}

// A picture of a kind the layer cannot read does not make the file invalid. It stays as a texture
// with an image but no levels, so callers must check the encoding or level count before asking for
// texels.
TEST_F(GrannyTest, UnknownImageKindIsAUserTexture)
{
    FilePtr file = Read(PictureGr2("a.gif", "image/gif", {'G', 'I', 'F', '8'}));
    ASSERT_NE(file, nullptr);
    const granny_texture* t = GrannyGetFileInfo(file.get())->Textures[0];
    EXPECT_EQ(t->Encoding, GrannyUserTextureEncoding);
    EXPECT_EQ(t->Images[0].MIPLevelCount, 0);
    EXPECT_FALSE(GrannyTextureHasAlpha(t));
}

TEST_F(GrannyTest, FileWithoutTexturesHasNone)
{
    FilePtr file = Read(platform::granny::PackPictures({}, 0));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GrannyGetFileInfo(file.get())->TextureCount, 0);
}

// Writes low byte first, the order GLB uses for its header numbers. The caller must leave four
// bytes from at onwards, as nothing is checked. 0x88130000 is stored as 00 00 13 88, which a
// big-endian reader such as PNG takes as 5000.
void PatchU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The arguments are pasted in as raw JSON. The buffer is declared as 16 bytes, so it has to be
// paired with a 16-byte binary chunk if the buffer itself is not to be the fault.
std::string Json(const std::string& bufferView, const std::string& image, const std::string& texture)
{
    return "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":16}],\"bufferViews\":[" + bufferView +
           "],\"images\":[" + image + "],\"textures\":[" + texture + "]}";
}

TEST_F(GrannyTest, HostileFilesAreRefusedWithALogLine)
{
    const std::vector<uint8_t> good = PictureGr2("a.png", "image/png", Png(4, 2, kTexels));
    // The unpatched file must load, or the refusals below would prove nothing about the patches.
    ASSERT_NE(Read(good), nullptr);
    std::vector<uint8_t> png = Png(4, 2, kTexels);
    std::vector<uint8_t> hugePng = png;
    // Width sits at byte 16 of a PNG: 8 bytes of signature, then the chunk's 4-byte length and
    // 4-byte type.
    PatchU32(hugePng, 16, 0x88130000);  // IHDR width 5000, big-endian
    std::vector<uint8_t> bin(16, 0);
    const std::string image = "{\"mimeType\":\"image/png\",\"bufferView\":0}";
    const std::string view = "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":16}";

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Patches a fresh copy of the good file. The offsets used are those of a GLB header: magic at
    // 0, version at 4, total length at 8, then the first chunk's length at 12 and its type at 16.
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        PatchU32(b, at, v);
        return b;
    };
    cases.push_back({"magic", patched(0, 0x46546C68)});
    cases.push_back({"version", patched(4, 1)});
    cases.push_back({"length beyond the file", patched(8, uint32_t(good.size() + 4))});
    cases.push_back({"JSON chunk beyond the file", patched(12, 0x7FFFFFF0)});
    cases.push_back({"chunk type", patched(16, 0x4E4F534B)});
    // Ten bytes end inside the 12-byte GLB header, so not even the total length can be read in
    // full.
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
    cases.push_back({"not JSON", MakeGlb("{\"asset\":", bin)});
    cases.push_back({"texture source", MakeGlb(Json(view, image, "{\"source\":3}"), bin)});
    // The view starts within the buffer but ends at 8 + 9 = 17, one byte past its 16.
    cases.push_back({"view beyond the buffer",
                     MakeGlb(Json("{\"buffer\":0,\"byteOffset\":8,\"byteLength\":9}", image, "{\"source\":0}"), bin)});
    cases.push_back({"view of a missing buffer",
                     MakeGlb(Json("{\"buffer\":2,\"byteLength\":4}", image, "{\"source\":0}"), bin)});
    // A picture must lie inside the file; a path that leads elsewhere is refused, not opened.
    cases.push_back({"image outside the file",
                     MakeGlb(Json(view, "{\"mimeType\":\"image/png\",\"uri\":\"../../secret.png\"}", "{\"source\":0}"),
                             bin)});
    cases.push_back({"image too large", PictureGr2("a.png", "image/png", hugePng)});
    // The signature and the complete IHDR chunk take 33 bytes, so the picture's size can still be
    // read but its data is missing.
    cases.push_back({"image unreadable",
                     PictureGr2("a.png", "image/png", std::vector<uint8_t>(png.begin(), png.begin() + 40))});
    // Nine levels are asked of a picture that can have three.
    cases.push_back({"mip levels", PictureGr2("a.png", "image/png", png, 9)});
    // One 4 x 4 DXT1 block takes 8 bytes and just 3 are given.
    cases.push_back({"DDS cut short", PictureGr2("a.dds", "image/vnd-ms.dds", MakeDds(DdsSpec{4, 4, 1, kDdpfFourCC,
                                                                                           D3DFMT_DXT1}, {1, 2, 3}))});
    // The declared length fits an unsigned 32-bit number but not a signed one, and is far more
    // than the 16 bytes in the chunk.
    cases.push_back({"buffer longer than the BIN chunk",
                     MakeGlb("{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":4000000000}]}", bin)});
    // The base64 text decodes to three bytes, which must not be taken for the four billion
    // declared.
    cases.push_back({"data buffer longer than its data",
                     MakeGlb("{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":4000000000,"
                             "\"uri\":\"data:application/octet-stream;base64,AAAA\"}]}",
                             {})});
    // A parser that calls itself for each bracket could use up the stack at this depth, so the
    // reader has to give up on such nesting with an ordinary refusal.
    cases.push_back({"JSON nested too deeply",
                     MakeGlb("{\"asset\":{\"version\":\"2.0\"},\"extras\":" + std::string(100000, '[') +
                                 std::string(100000, ']') + "}",
                             {})});
    for (const Case& c : cases) {
        const std::string before = Log();
        EXPECT_EQ(Read(c.bytes), nullptr) << c.what;
        // The log is compared case by case, so one refusal's line cannot stand in for another's.
        EXPECT_GT(Log().size(), before.size()) << c.what;
    }
    EXPECT_NE(Log().find("File refused: (memory)"), std::string::npos);
}

TEST_F(GrannyTest, ReadsFilesThroughTheFileLayer)
{
    cFileSystem::SetInstallFolder((m_Folder.Path() / "install").string());
    std::filesystem::create_directories(m_Folder.Path() / "install" / "Graphics");
    const std::vector<uint8_t> bytes = PictureGr2("a.png", "image/png", Png(4, 2, kTexels));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back.
    std::ofstream(m_Folder.Path() / "install" / "Graphics" / "pic.gr2", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Asks with other letter case and a backslash, as the game's paths do; the file layer has to
    // find Graphics/pic.gr2 all the same. The file info keeps the name as it was asked for.
    FilePtr file(GrannyReadEntireFile("graphics\\PIC.GR2"));
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(GrannyGetFileInfo(file.get())->FromFileName, "graphics\\PIC.GR2");
    EXPECT_EQ(GrannyReadEntireFile("Graphics\\missing.gr2"), nullptr);
    // A null file gives null info, so the result of a failed read can be passed straight on.
    EXPECT_EQ(GrannyGetFileInfo(nullptr), nullptr);
}

}  // namespace
