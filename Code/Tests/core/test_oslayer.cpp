// The platform text layer and the text helpers (core/OsLayer).
#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty install folder and a user folder path under a fresh temporary folder,
// and points the file layer at both. The file layer's folders and the current folder are not
// members of the fixture, so they are set again for each test.
class OsLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/core_oslayer_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_base = tmpl;
        m_install = m_base / "install";
        m_user = m_base / "user";
        // Only the install folder is created. The user folder stays absent until something writes
        // to it, which lets a test see that nothing was written.
        fs::create_directories(m_install);
        cFileSystem::SetInstallFolder(m_install.string());
        cFileSystem::SetUserFolder(m_user.string());
        ASSERT_EQ(OsChangeDirectory(u"\\"), 0);
    }

    void TearDown() override
    {
        // Leaves the root as the current folder for whatever test runs next. The error_code form
        // of remove_all keeps a failed cleanup from throwing.
        OsChangeDirectory(u"\\");
        std::error_code ec;
        fs::remove_all(m_base, ec);
    }

    // Writes a file behind the file layer's back, creating its parent folders. The temporary
    // stream is closed at the end of its statement, so the content is on disk before the cache is
    // dropped.
    static void WriteNative(const fs::path& p, const std::string& content)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        cFileSystem::InvalidateCache();
    }

    // Reads a file directly from disk. A missing file gives an empty string, so comparing with
    // non-empty content also proves that the file exists.
    static std::string ReadNative(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Returns the current folder, or the text <null> on failure, so that a null result shows up as
    // a failed comparison instead of a crash.
    static std::u16string Cwd()
    {
        char16_t buf[OS_MAX_PATH];
        const char16_t* r = OsGetCurrentDirectory(buf, OS_MAX_PATH);
        return r ? std::u16string(r) : u"<null>";
    }

    // Returns the full form of a path, with <null> for a refusal as in Cwd.
    static std::u16string Full(const char16_t* path)
    {
        char16_t buf[OS_MAX_PATH];
        const char16_t* r = OsFullPath(buf, path, OS_MAX_PATH);
        return r ? std::u16string(r) : u"<null>";
    }

    fs::path m_base, m_install, m_user;
};

TEST_F(OsLayerTest, FileOpenRefusesMissingNameOrMode)
{
    // A null mode is refused as well as a null or empty name. The user folder must still be absent
    // afterwards.
    EXPECT_EQ(OsFileOpen(u"", u"rb"), nullptr);
    EXPECT_EQ(OsFileOpen(nullptr, u"rb"), nullptr);
    EXPECT_EQ(OsFileOpen(u"x.txt", nullptr), nullptr);
    EXPECT_FALSE(fs::exists(m_user)); // nothing was attempted
}

TEST_F(OsLayerTest, FileOpenReadsAndWritesThroughTheFileLayer)
{
    // The file is stored with other capitals and separators than the name used to open it, so the
    // open succeeds only if the lookup ignores case and accepts backslashes.
    WriteNative(m_install / "Graphics" / "Unittypes.txt", "table");
    FILE* f = OsFileOpen(u"graphics\\UNITTYPES.TXT", u"rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(buf, "table");

    // Opening for append must create the Logs folder itself, and the file must land in the user
    // folder, not the install folder.
    f = OsFileOpen(u"Logs\\AIPDebugLog.txt", u"a");
    ASSERT_NE(f, nullptr);
    std::fputs("name\n", f);
    std::fclose(f);
    EXPECT_EQ(ReadNative(m_user / "Logs" / "AIPDebugLog.txt"), "name\n");
}

TEST_F(OsLayerTest, MakeDirectoryAndRename)
{
    // Here non-zero means success and 0 failure, the reverse of OsChangeDirectory. A path that
    // climbs out of the root with .. is refused.
    EXPECT_EQ(OsMakeDirectory(nullptr), 0);
    EXPECT_EQ(OsMakeDirectory(u""), 0);
    EXPECT_NE(OsMakeDirectory(u"Logs"), 0);
    EXPECT_TRUE(fs::is_directory(m_user / "Logs"));
    EXPECT_NE(OsMakeDirectory(u"LOGS"), 0); // an existing folder is no error
    EXPECT_EQ(OsMakeDirectory(u"..\\outside"), 0);

    WriteNative(m_user / "Logs" / "a.txt", "a");
    // The source is found regardless of case, while the new file takes the exact spelling given
    // for the target.
    OsRenameFile(u"logs\\A.TXT", u"Logs\\b.txt");
    EXPECT_FALSE(fs::exists(m_user / "Logs" / "a.txt"));
    EXPECT_EQ(ReadNative(m_user / "Logs" / "b.txt"), "a");
}

TEST_F(OsLayerTest, CurrentFolderAppliesToRelativePaths)
{
    WriteNative(m_install / "Dialogs" / "Bitmaps" / "frame.bmp", "bmp");
    WriteNative(m_install / "top.txt", "top");
    EXPECT_EQ(Cwd(), u"\\");

    EXPECT_EQ(OsChangeDirectory(u"dialogs\\"), 0);
    EXPECT_EQ(Cwd(), u"\\dialogs"); // as given (as Windows keeps it), without a drive
    ASSERT_EQ(OsChangeDirectory(u"\\Dialogs"), 0);
    EXPECT_EQ(Cwd(), u"\\Dialogs");

    FILE* f = OsFileOpen(u"BITMAPS\\frame.bmp", u"rb"); // relative: from the current folder
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    f = OsFileOpen(u"\\top.txt", u"rb"); // rooted: from the root
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // top.txt exists only in the root. With Dialogs current, a relative name must not fall back to
    // the root.
    EXPECT_EQ(OsFileOpen(u"top.txt", u"rb"), nullptr);

    EXPECT_EQ(Full(u"Bitmaps\\frame.bmp"), u"\\Dialogs\\Bitmaps\\frame.bmp");
    // The path is resolved as text from \Dialogs: .. removes Dialogs and the single dot
    // disappears. Neither x nor y.txt has to exist.
    EXPECT_EQ(Full(u"..\\x\\.\\y.txt"), u"\\x\\y.txt");
    EXPECT_EQ(Full(u"C:\\a\\b\\"), u"\\a\\b\\"); // a trailing separator is kept
    EXPECT_EQ(Full(u""), u"\\Dialogs");
    EXPECT_EQ(Full(u"..\\..\\up"), u"<null>"); // above the root
    char16_t tiny[4];
    // The full path \Dialogs\long\path has 18 characters, so a buffer of four gives null rather
    // than a cut path.
    EXPECT_EQ(OsFullPath(tiny, u"long\\path", 4), nullptr);
    // With a null buffer the function allocates the result, and the caller must release it with
    // free.
    char16_t* allocated = OsFullPath(nullptr, u"q", 0);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::u16string(allocated), u"\\Dialogs\\q");
    std::free(allocated);

    EXPECT_EQ(OsChangeDirectory(u"Bitmaps"), 0);
    EXPECT_EQ(Cwd(), u"\\Dialogs\\Bitmaps");
    EXPECT_EQ(OsChangeDirectory(u"..\\.."), 0);
    EXPECT_EQ(Cwd(), u"\\");
    // Each refused change returns -1 and must leave the current folder as it was, which the check
    // after this group confirms.
    EXPECT_EQ(OsChangeDirectory(u"Missing"), -1);
    EXPECT_EQ(OsChangeDirectory(u"top.txt"), -1); // not a folder
    EXPECT_EQ(OsChangeDirectory(u".."), -1);
    EXPECT_EQ(OsChangeDirectory(u""), -1);
    EXPECT_EQ(Cwd(), u"\\");

    ASSERT_EQ(OsChangeDirectory(u"Dialogs"), 0);
    char16_t small[3];
    EXPECT_EQ(OsGetCurrentDirectory(small, 3), nullptr); // "\Dialogs" does not fit
    char16_t* cwd = OsGetCurrentDirectory(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    EXPECT_EQ(std::u16string(cwd), u"\\Dialogs");
    std::free(cwd);
}

TEST_F(OsLayerTest, FindFirstAndNextSearchBothRoots)
{
    WriteNative(m_install / "Scenarios" / "Campaign1.scn", "12345");
    WriteNative(m_install / "Scenarios" / "notes.txt", "n");
    WriteNative(m_user / "Scenarios" / "mine.SCN", "m");
    // A folder whose name fits the pattern must be found as well. It is created directly on disk,
    // so the cache has to be dropped by hand.
    fs::create_directories(m_install / "Scenarios" / "Sub.scn");
    cFileSystem::InvalidateCache();

    OsFindData fd;
    const intptr_t h = OsFindFirst(u"scenarios\\*.scn", &fd);
    ASSERT_NE(h, -1);
    // OsFindFirst already fills in the first match, so the list starts with it and the loop adds
    // only the later ones.
    std::vector<std::u16string> names{fd.name};
    EXPECT_EQ(fd.size, 5u);
    EXPECT_EQ(fd.attrib & OS_A_SUBDIR, 0u);
    EXPECT_NE(fd.attrib & OS_A_ARCH, 0u);
    EXPECT_GT(fd.time_write, 0);
    while (OsFindNext(h, &fd) == 0) {
        names.push_back(fd.name);
        if (names.back() == u"Sub.scn") {
            EXPECT_NE(fd.attrib & OS_A_SUBDIR, 0u);
        }
    }
    // The matches of both roots come as one list sorted without regard to case. Sorting by
    // character code would put Sub.scn before mine.SCN, and going root by root would not put the
    // user's file between the two from the install folder.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Campaign1.scn", u"mine.SCN", u"Sub.scn"}));
    // Running out of matches does not close the handle. It still has to be closed, and a second
    // close fails.
    EXPECT_EQ(OsFindNext(h, &fd), -1);
    EXPECT_EQ(OsFindClose(h), 0);
    EXPECT_EQ(OsFindClose(h), -1);
    EXPECT_EQ(OsFindNext(h, &fd), -1); // a closed handle finds nothing

    EXPECT_EQ(OsFindFirst(u"Scenarios\\*.none", &fd), -1);
    EXPECT_EQ(OsFindFirst(u"Nowhere\\*.*", &fd), -1);
    // A path that ends in a separator has no pattern to match, so it finds nothing.
    EXPECT_EQ(OsFindFirst(u"Scenarios\\", &fd), -1);
    EXPECT_EQ(OsFindFirst(nullptr, &fd), -1);

    // From the current folder, no "." or ".." entries.
    ASSERT_EQ(OsChangeDirectory(u"Scenarios"), 0);
    const intptr_t all = OsFindFirst(u"*.*", &fd);
    ASSERT_NE(all, -1);
    // Starts at 1 for the match OsFindFirst returned. The four entries are Campaign1.scn,
    // mine.SCN, notes.txt and Sub.scn.
    int count = 1;
    while (OsFindNext(all, &fd) == 0)
        ++count;
    OsFindClose(all);
    EXPECT_EQ(count, 4);
}

TEST(OsSplitPath, WindowsSplitPathRules)
{
    // One path and the four parts it must split into.
    struct Case
    {
        const char16_t* path;
        const char16_t* drive;
        const char16_t* dir;
        const char16_t* fname;
        const char16_t* ext;
    };
    // The folder part keeps its last separator, of either kind. The extension starts at the last
    // dot after that separator: castle.v1.cas gives .cas, a.b\c has none because its dot belongs
    // to the folder, and .profile is all extension with an empty name.
    const Case cases[] = {
        {u"Graphics\\Unittypes.txt", u"", u"Graphics\\", u"Unittypes", u".txt"},
        {u"C:\\Games\\castle.v1.cas", u"C:", u"\\Games\\", u"castle.v1", u".cas"},
        {u"map/bmp/Terrain.bmp", u"", u"map/bmp/", u"Terrain", u".bmp"},
        {u"file.", u"", u"", u"file", u"."},
        {u".profile", u"", u"", u"", u".profile"},
        {u"a.b\\c", u"", u"a.b\\", u"c", u""},
        {u"x:/y/", u"x:", u"/y/", u"", u""},
        {u"d:name", u"d:", u"", u"name", u""},
        {u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        char16_t drive[OS_MAX_DRIVE], dir[OS_MAX_DIR], fname[OS_MAX_FNAME], ext[OS_MAX_EXT];
        OsSplitPath(c.path, drive, dir, fname, ext);
        const std::string what = U16ToUtf8(c.path);
        EXPECT_EQ(std::u16string(drive), c.drive) << what;
        EXPECT_EQ(std::u16string(dir), c.dir) << what;
        EXPECT_EQ(std::u16string(fname), c.fname) << what;
        EXPECT_EQ(std::u16string(ext), c.ext) << what;
    }
    // Null outputs are skipped.
    char16_t fname[OS_MAX_FNAME], ext[OS_MAX_EXT];
    OsSplitPath(u"Scripts\\start.gs", nullptr, nullptr, fname, ext);
    EXPECT_EQ(std::u16string(fname), u"start");
    EXPECT_EQ(std::u16string(ext), u".gs");
    // A part longer than its buffer is cut.
    const std::u16string longName(300, u'n');
    char16_t name[OS_MAX_FNAME];
    // The 300 characters are cut to OS_MAX_FNAME - 1, which leaves room for the terminator.
    OsSplitPath(longName.c_str(), nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::u16string(name), std::u16string(OS_MAX_FNAME - 1, u'n'));
}

TEST(OsMakePath, WindowsMakePathRules)
{
    // The four parts, each of which may be null, and the path they must make.
    struct Case
    {
        const char16_t* drive;
        const char16_t* dir;
        const char16_t* fname;
        const char16_t* ext;
        const char16_t* want;
    };
    // Missing punctuation is added: C gets its colon, \Games a backslash and cas a dot.
    // Punctuation already there is not doubled, and a folder ending in a forward slash counts as
    // complete. Null and empty parts add nothing, not even a dot.
    const Case cases[] = {
        {u"C", u"\\Games", u"castle", u"cas", u"C:\\Games\\castle.cas"},
        {u"C:", u"\\Games\\", u"castle", u".cas", u"C:\\Games\\castle.cas"},
        {u"", u"Graphics\\", u"Unittypes", u".txt", u"Graphics\\Unittypes.txt"},
        {u"", u"Dialogs\\", u"", u"", u"Dialogs\\"},
        {u"", u"dir/", u"n", u"", u"dir/n"},
        {nullptr, nullptr, u"a", nullptr, u"a"},
        {nullptr, nullptr, nullptr, nullptr, u""},
    };
    for (const Case& c : cases) {
        char16_t out[OS_MAX_PATH];
        OsMakePath(out, c.drive, c.dir, c.fname, c.ext);
        EXPECT_EQ(std::u16string(out), c.want) << U16ToUtf8(c.want);
    }
    // The split parts of a path make it again.
    char16_t drive[OS_MAX_DRIVE], dir[OS_MAX_DIR], fname[OS_MAX_FNAME], ext[OS_MAX_EXT], out[OS_MAX_PATH];
    // The split gives C:, \x\y\, z.tar and .gz. Each part keeps its own punctuation, so joining
    // them restores the path exactly.
    OsSplitPath(u"C:\\x\\y\\z.tar.gz", drive, dir, fname, ext);
    OsMakePath(out, drive, dir, fname, ext);
    EXPECT_EQ(std::u16string(out), u"C:\\x\\y\\z.tar.gz");
    // The result is cut to OS_MAX_PATH characters.
    const std::u16string longDir(300, u'd');
    OsMakePath(out, nullptr, longDir.c_str(), u"f", u"e");
    EXPECT_EQ(WStrLen(out), static_cast<size_t>(OS_MAX_PATH - 1));
}

TEST_F(OsLayerTest, DiskFreeSpaceOfTheRoot)
{
    // The outputs start at zero so that the checks below prove they were filled. All the arguments
    // may be null, but a folder that does not exist makes the call fail.
    DWORD spc = 0, bps = 0, freeC = 0, total = 0;
    ASSERT_TRUE(OsGetDiskFreeSpace(u"C:\\", &spc, &bps, &freeC, &total));
    EXPECT_GT(spc, 0u);
    EXPECT_GT(bps, 0u);
    EXPECT_GT(total, 0u);
    EXPECT_LE(freeC, total);
    EXPECT_TRUE(OsGetDiskFreeSpace(nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(OsGetDiskFreeSpace(u"Missing\\", &spc, &bps, &freeC, &total));
}

TEST_F(OsLayerTest, ModuleFileNameOfTheExecutable)
{
    char16_t buf[OS_MAX_PATH];
    const DWORD n = OsGetModuleFileName(nullptr, buf, OS_MAX_PATH);
    ASSERT_GT(n, 0u);
    char exe[4096];
    // readlink does not terminate the text, so the string below is built from the returned length.
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(len, 0);
    EXPECT_EQ(U16ToUtf8(buf), std::string(exe, static_cast<size_t>(len)));
    EXPECT_EQ(n, WStrLen(buf));

    char16_t tiny[4];
    // Only three characters and the terminator fit. A return value equal to the buffer size tells
    // the caller that the name was cut.
    EXPECT_EQ(OsGetModuleFileName(nullptr, tiny, 4), 4u); // cut: returns the size
    EXPECT_EQ(WStrLen(tiny), 3u);
}

TEST_F(OsLayerTest, LoadLibraryThroughTheFileLayerAndBySystemName)
{
    HMODULE libm = OsLoadLibrary(u"libm.so.6"); // a bare name: the system loader
    ASSERT_NE(libm, nullptr);
    ASSERT_NE(OsGetProcAddress(libm, "cos"), nullptr);
    EXPECT_EQ(OsGetProcAddress(libm, "no_such_symbol_here"), nullptr);
    char16_t path[1024];
    // Fetches the path of the loaded library, which serves as the link target for the plug-in
    // below.
    ASSERT_GT(OsGetModuleFileName(libm, path, 1024), 0u);

    // A plug-in named as the game names it, found without regard to case.
    fs::create_directories(m_install / "Scenarios" / "IEScripts");
    // A link to the maths library under a plug-in name gives the test a loadable file without
    // building one. Its cos function then shows that the right library was opened.
    fs::create_symlink(U16ToUtf8(path), m_install / "Scenarios" / "IEScripts" / "FieldLesson1.iel");
    cFileSystem::InvalidateCache();
    HMODULE plugin = OsLoadLibrary(u"scenarios\\iescripts\\FIELDLESSON1.IEL");
    ASSERT_NE(plugin, nullptr);
    using CosFn = double (*)(double);
    auto cosFn = reinterpret_cast<CosFn>(OsGetProcAddress(plugin, "cos"));
    ASSERT_NE(cosFn, nullptr);
    EXPECT_DOUBLE_EQ(cosFn(0.0), 1.0);
    // The library was loaded twice, once by each name, so each handle is released by its own call.
    EXPECT_TRUE(OsFreeLibrary(plugin));
    EXPECT_TRUE(OsFreeLibrary(libm));

    EXPECT_EQ(OsLoadLibrary(u"Scenarios\\IEScripts\\Missing.iel"), nullptr);
    EXPECT_EQ(OsLoadLibrary(nullptr), nullptr);
    EXPECT_FALSE(OsFreeLibrary(nullptr));
}

// These functions have nothing to deliver, yet they must clear their outputs, because a caller may
// read them without checking the result. The variables therefore start with non-zero values, such
// as 7 in handle, that must be gone afterwards.
TEST(OsLayerStubs, ResourcesVersionsAndDialogsReturnNothing)
{
    char16_t buf[8] = {u'x', 0};
    EXPECT_EQ(OsLoadString(nullptr, 42, buf, 8), 0);
    EXPECT_EQ(buf[0], 0);
    DWORD handle = 7;
    EXPECT_EQ(OsGetFileVersionInfoSize(u"game", &handle), 0u);
    EXPECT_EQ(handle, 0u);
    uint8_t block[16];
    EXPECT_FALSE(OsGetFileVersionInfo(u"game", 0, sizeof block, block));
    void* value = block;
    UINT valueLen = 5;
    EXPECT_FALSE(OsVerQueryValue(block, u"\\", &value, &valueLen));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(valueLen, 0u);

    EXPECT_EQ(OsSendDlgItemMessage(HWND(1), 2, 0x0143 /* CB_ADDSTRING */, 0, reinterpret_cast<LPARAM>(u"row")), 0);
    buf[0] = u'x';
    EXPECT_EQ(OsGetDlgItemText(HWND(1), 2, buf, 8), 0u);
    EXPECT_EQ(buf[0], 0);
    // This call and OsDrawText have no result to check. The test only needs them to return
    // normally.
    OsSetDlgItemText(HWND(1), 2, u"text");
    RECT r{0, 0, 10, 10};
    OsDrawText(HDC(1), u"text", -1, &r, 0);
    int fit = 9;
    SIZE size{3, 4};
    OsGetTextExtentExPoint(HDC(1), u"text", 4, 100, &fit, nullptr, &size);
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
}

// ---------------------------------------------------------------------------
// Text helpers

TEST(TextHelpers, StripFileExtension)
{
    // The name is cut at the first dot, unlike OsSplitPath, which uses the last. The return value
    // is the length before the cut: 13 for castle.v1.cas, although six characters remain.
    char16_t text[] = u"castle.v1.cas";
    EXPECT_EQ(StripFileExtension(text), 13u);
    EXPECT_EQ(std::u16string(text), u"castle");
    char16_t plain[] = u"castle";
    EXPECT_EQ(StripFileExtension(plain), 6u);
    EXPECT_EQ(std::u16string(plain), u"castle");
    char16_t dotFirst[] = u".hidden";
    EXPECT_EQ(StripFileExtension(dotFirst), 7u);
    EXPECT_EQ(std::u16string(dotFirst), u"");
    EXPECT_EQ(StripFileExtension(nullptr), 0u);
}

TEST(TextHelpers, DigitAndBlankTests)
{
    // An empty string passes because it holds no character that is not a digit. Null fails here,
    // but counts as blank in IsBlankString below.
    EXPECT_TRUE(IsDigitString(u""));
    EXPECT_TRUE(IsDigitString(u"0123456789"));
    EXPECT_FALSE(IsDigitString(u"12a"));
    EXPECT_FALSE(IsDigitString(u"-1"));
    EXPECT_FALSE(IsDigitString(u"\u0661")); // other digits do not count
    EXPECT_FALSE(IsDigitString(nullptr));

    EXPECT_TRUE(IsBlankString(u"  "));
    EXPECT_TRUE(IsBlankString(u""));
    EXPECT_TRUE(IsBlankString(nullptr));
    EXPECT_FALSE(IsBlankString(u" x"));
    EXPECT_FALSE(IsBlankString(u"\t")); // only U+0020
}

TEST(TextHelpers, SplitAtToken)
{
    char text[] = "pos(1,2)";
    char out[16];
    std::memset(out, 'z', sizeof out);
    // The part before the separator goes to out, and the rest moves to the front of text itself.
    // Filling out with z first shows that the call clears the whole buffer and does not just add a
    // terminator.
    char* r = SplitAtToken(text, out, sizeof out, "(");
    EXPECT_STREQ(text, "1,2)");
    EXPECT_STREQ(out, "pos");
    EXPECT_EQ(r, text + 9); // one past the zero of "pos(1,2)"
    for (size_t i = 3; i < sizeof out; ++i)
        EXPECT_EQ(out[i], 0) << i; // the output was cleared

    char same[] = "pos(1,2)";
    // When the separator does not occur, out receives the whole text and the input stays as it
    // was. An empty separator does the same.
    SplitAtToken(same, out, sizeof out, ";");
    EXPECT_STREQ(same, "pos(1,2)");
    EXPECT_STREQ(out, "pos(1,2)");

    SplitAtToken(same, out, sizeof out, "");
    EXPECT_STREQ(same, "pos(1,2)");
    EXPECT_STREQ(out, "pos(1,2)");

    // The whole field: name(a,b,c) split at "(", then ",", then ")".
    char field[] = "vec(10,20,30)";
    char part[8];
    std::vector<std::string> parts;
    // Each call removes a part and its separator from field: vec(10,20,30) becomes 10,20,30) then
    // 20,30) then 30) and finally an empty string.
    SplitAtToken(field, part, sizeof part, "(");
    parts.push_back(part);
    SplitAtToken(field, part, sizeof part, ",");
    parts.push_back(part);
    SplitAtToken(field, part, sizeof part, ",");
    parts.push_back(part);
    SplitAtToken(field, part, sizeof part, ")");
    parts.push_back(part);
    EXPECT_EQ(parts, (std::vector<std::string>{"vec", "10", "20", "30"}));
    EXPECT_STREQ(field, "");

    // A multi-character separator, and an output too small for the part.
    char longText[] = "abcdef::rest";
    char tiny[4];
    // Only abc and the terminator fit, and the rest of the part, def, is lost. The input still
    // moves past both characters of the separator.
    SplitAtToken(longText, tiny, sizeof tiny, "::");
    EXPECT_STREQ(tiny, "abc");
    EXPECT_STREQ(longText, "rest");
}

TEST(TextHelpers, FindTokenAtColumn)
{
    // A text with a caret index, and the first and last index of the token expected there. Both
    // ends are inclusive.
    struct Case
    {
        const char16_t* text;
        int caret;
        int start;
        int end;
    };
    const char16_t* seps = u" \t\n\r";
    const char16_t* quotes = u"\"";
    // The start is found by stepping left over separators and then over the word: in "ab  cd"
    // caret 3 passes two spaces and reaches b, giving 0 to 1. The end is found by scanning right
    // from that start, where a quote makes separators count as text until the next quote.
    const Case cases[] = {
        {u"abc def", 3, 0, 2},     // on the space: the word before
        {u"abc def", 5, 4, 6},     // on the e
        {u"abc def", 0, 0, 2},
        {u"abc def", 99, 4, 6},    // past the end: the last character
        {u"x \"a b\"", 3, 2, 6},   // the quoted run with its inner space
        {u"x", 0, 0, 0},           // at most one character
        {u"", 5, 0, 0},
        {u"   ", 1, 1, 1},         // only separators: start = end = caret
        {u"  ab", 1, 1, 1},        // separators left of the caret up to the start
        {u"a\tb", 2, 2, 2},
        {u"ab  cd", 3, 0, 1},      // two separators back to the word
        {u"say \"x y\" z", 6, 4, 8},
        {u"p\"a b\" q", 4, 4, 7},  // the left scan ignores quotes; the closing quote then opens
        {u"\"open a", 6, 6, 6},    // the left scan starts after the last separator
        {u"abc", -3, 0, 2},        // a negative caret counts as 0
    };
    for (const Case& c : cases) {
        // Both start at -1, an index that none of the cases expects, so an output left unwritten
        // is noticed. The call returns true even for empty text.
        int s = -1, e = -1;
        EXPECT_TRUE(FindTokenAtColumn(c.text, c.caret, &s, &e, seps, quotes));
        EXPECT_EQ(s, c.start) << U16ToUtf8(c.text) << " @" << c.caret;
        EXPECT_EQ(e, c.end) << U16ToUtf8(c.text) << " @" << c.caret;
    }
}

} // namespace
