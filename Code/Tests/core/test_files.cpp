// The core file layer (core/FileSystem) and the byte reader/writer (core/ByteStream).
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets its own installation and user folder below a fresh temporary folder.
class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/core_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_base = tmpl;
        m_install = m_base / "install";
        m_user = m_base / "user"; // not created: the first write creates it
        fs::create_directories(m_install);
        cFileSystem::SetInstallFolder(m_install.string());
        cFileSystem::SetUserFolder(m_user.string());
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_base, ec);
    }

    static void WriteNative(const fs::path& p, const std::string& content)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        cFileSystem::InvalidateCache(); // created behind the layer's back
    }

    static std::string ReadNative(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::string ReadGame(std::u16string_view path)
    {
        std::vector<uint8_t> data;
        if (!cFileSystem::ReadWholeFile(path, data))
            return "<unreadable>";
        return std::string(data.begin(), data.end());
    }

    static std::vector<std::string> Names(const fs::path& dir)
    {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(dir))
            r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }

    fs::path m_base, m_install, m_user;
};

TEST_F(FileSystemTest, ResolvesWindowsPathsWithoutRegardToCase)
{
    WriteNative(m_install / "Graphics" / "UnitTypes.txt", "units");
    struct Case
    {
        const char16_t* path;
        bool found;
    };
    const Case cases[] = {
        {u"Graphics\\Unittypes.txt", true},
        {u"GRAPHICS\\UNITTYPES.TXT", true},
        {u"graphics/unittypes.txt", true},
        {u"C:\\Graphics\\Unittypes.txt", true},   // drive stripped
        {u"\\\\Graphics\\\\.\\Unittypes.txt", true}, // leading separators, empty and "." parts
        {u"Graphics\\Sub\\..\\Unittypes.txt", true},  // ".." inside the root
        {u"..\\install\\Graphics\\Unittypes.txt", false}, // ".." above the root: refused
        {u"Graphics\\..\\..\\install\\Graphics\\Unittypes.txt", false},
        {u"Graphics\\Missing.txt", false},
        {u"Graphic\\Unittypes.txt", false},
    };
    for (const Case& c : cases) {
        std::string native;
        EXPECT_EQ(cFileSystem::ResolveRead(c.path, native), c.found) << U16ToUtf8(c.path);
        if (c.found) {
            EXPECT_EQ(native, (m_install / "Graphics" / "UnitTypes.txt").string());
        }
    }
    EXPECT_EQ(ReadGame(u"graphics\\UNITTYPES.txt"), "units");
}

TEST_F(FileSystemTest, ExactCaseWinsOverOtherCase)
{
    WriteNative(m_install / "a.txt", "lower");
    WriteNative(m_install / "A.txt", "upper");
    EXPECT_EQ(ReadGame(u"a.txt"), "lower");
    EXPECT_EQ(ReadGame(u"A.txt"), "upper");
    EXPECT_EQ(ReadGame(u"A.TXT"), "upper"); // no exact match: the smallest name ("A.txt")
}

TEST_F(FileSystemTest, UserFolderComesBeforeInstallationFolder)
{
    WriteNative(m_install / "Data" / "gameinfo.dat", "installed");
    EXPECT_EQ(ReadGame(u"Data\\gameinfo.dat"), "installed");
    WriteNative(m_user / "data" / "GameInfo.dat", "user");
    EXPECT_EQ(ReadGame(u"Data\\gameinfo.dat"), "user");
    // A file only in the installation folder is still found when the user folder
    // has the folder but not the file.
    WriteNative(m_install / "Data" / "other.txt", "other");
    EXPECT_EQ(ReadGame(u"DATA\\OTHER.TXT"), "other");
}

TEST_F(FileSystemTest, WritesLandInTheUserFolder)
{
    WriteNative(m_install / "Logs" / "keep.txt", "x");
    FILE* f = cFileSystem::Open(u"Logs\\main_log.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    std::fclose(f);
    // The user folder and its "Logs" were created; nothing went to the installation folder.
    EXPECT_EQ(ReadNative(m_user / "Logs" / "main_log.txt"), "hello");
    EXPECT_FALSE(fs::exists(m_install / "Logs" / "main_log.txt"));
    // The layer sees the file it created at once, in any case.
    EXPECT_TRUE(cFileSystem::Exists(u"logs\\MAIN_LOG.TXT"));
    EXPECT_EQ(ReadGame(u"LOGS\\main_log.txt"), "hello");

    // Existing user components are matched without regard to case; new ones keep theirs.
    EXPECT_EQ(cFileSystem::ResolveWrite(u"LOGS\\New\\Deep.txt"), (m_user / "Logs" / "New" / "Deep.txt").string());
    EXPECT_TRUE(fs::is_directory(m_user / "Logs" / "New"));
    EXPECT_EQ(cFileSystem::ResolveWrite(u"..\\escape.txt"), "");
    EXPECT_EQ(cFileSystem::ResolveWrite(u""), "");
}

TEST_F(FileSystemTest, AppendCopiesAnInstalledFileFirst)
{
    WriteNative(m_install / "Logs" / "time.txt", "old\n");
    FILE* f = cFileSystem::Open(u"logs\\TIME.txt", "a");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    std::fclose(f);
    // Missing user folders and files keep the case given.
    EXPECT_EQ(ReadNative(m_user / "logs" / "TIME.txt"), "old\nnew\n");
    EXPECT_EQ(ReadNative(m_install / "Logs" / "time.txt"), "old\n"); // untouched

    WriteNative(m_install / "Saves" / "slot.sav", "abcdef");
    f = cFileSystem::Open(u"Saves\\slot.sav", "r+b");
    ASSERT_NE(f, nullptr);
    std::fputc('X', f);
    std::fclose(f);
    EXPECT_EQ(ReadNative(m_user / "Saves" / "slot.sav"), "Xbcdef");
}

TEST_F(FileSystemTest, OpenModes)
{
    WriteNative(m_install / "t.txt", "text");
    FILE* f = cFileSystem::Open(u"t.txt", "rt"); // Windows text-mode letter ignored
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 7, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(buf, "text");

    EXPECT_EQ(cFileSystem::Open(u"missing.txt", "rb"), nullptr);
    EXPECT_EQ(cFileSystem::Open(u"t.txt", nullptr), nullptr);
    EXPECT_EQ(cFileSystem::Open(u"t.txt", "q"), nullptr);
    fs::create_directories(m_install / "Folder");
    cFileSystem::InvalidateCache();
    EXPECT_EQ(cFileSystem::Open(u"folder", "rb"), nullptr); // a folder is never opened
    EXPECT_EQ(cFileSystem::Open(u"..\\x.txt", "w"), nullptr);
    EXPECT_FALSE(fs::exists(m_base / "x.txt"));
}

TEST_F(FileSystemTest, CacheNoticesRemoveAndRename)
{
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Profiles\\Knight.nif", "abc", 3));
    EXPECT_TRUE(cFileSystem::Exists(u"profiles\\knight.NIF"));

    EXPECT_TRUE(cFileSystem::Rename(u"PROFILES\\knight.nif", u"Profiles\\Baron.nif"));
    EXPECT_FALSE(cFileSystem::Exists(u"Profiles\\Knight.nif"));
    EXPECT_EQ(ReadGame(u"profiles\\baron.nif"), "abc");

    // A change of case only.
    EXPECT_TRUE(cFileSystem::Rename(u"Profiles\\baron.nif", u"Profiles\\BARON.nif"));
    EXPECT_EQ(Names(m_user / "Profiles"), std::vector<std::string>{"BARON.nif"});

    // As on Windows, an existing target is not replaced.
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Profiles\\Count.nif", "c", 1));
    EXPECT_FALSE(cFileSystem::Rename(u"Profiles\\Count.nif", u"profiles\\baron.NIF"));
    EXPECT_EQ(ReadGame(u"Profiles\\Baron.nif"), "abc");

    EXPECT_TRUE(cFileSystem::Remove(u"profiles\\BARON.NIF"));
    EXPECT_FALSE(cFileSystem::Exists(u"Profiles\\Baron.nif"));
    EXPECT_FALSE(cFileSystem::Remove(u"Profiles\\Baron.nif"));

    // Remove and Rename never touch the installation folder.
    WriteNative(m_install / "readonly.txt", "r");
    EXPECT_FALSE(cFileSystem::Remove(u"readonly.txt"));
    EXPECT_FALSE(cFileSystem::Rename(u"readonly.txt", u"moved.txt"));
    EXPECT_TRUE(fs::exists(m_install / "readonly.txt"));
}

// Lookups for reading are remembered: every change the layer makes or hears of
// must still show, and a folder it could not read is asked again.
TEST_F(FileSystemTest, RememberedLookupsFollowTheFolders)
{
    // The user folder does not exist yet: the miss is not kept, so a file
    // that appears there behind the layer's back is found.
    EXPECT_FALSE(cFileSystem::Exists(u"Graphics\\Water.txt"));
    fs::create_directories(m_user / "Graphics");
    std::ofstream(m_user / "Graphics" / "water.TXT", std::ios::binary) << "u";
    EXPECT_EQ(ReadGame(u"graphics\\WATER.txt"), "u");
    EXPECT_EQ(ReadGame(u"graphics\\WATER.txt"), "u");

    // A miss in read folders, then a write through the layer.
    EXPECT_FALSE(cFileSystem::Exists(u"Graphics\\Sky.txt"));
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"GRAPHICS\\sky.txt", "s", 1));
    EXPECT_EQ(ReadGame(u"Graphics\\Sky.txt"), "s");

    // Found in the installation folder, then written to the user folder: the user's copy is read.
    WriteNative(m_install / "Tables" / "Rates.txt", "i");
    EXPECT_EQ(ReadGame(u"Tables\\Rates.txt"), "i");
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"tables\\rates.txt", "w", 1));
    EXPECT_EQ(ReadGame(u"Tables\\Rates.txt"), "w");

    // Removed through the layer, and after the layer is told of a change.
    EXPECT_TRUE(cFileSystem::Remove(u"Tables\\Rates.txt"));
    EXPECT_EQ(ReadGame(u"Tables\\Rates.txt"), "i");
    fs::remove(m_install / "Tables" / "Rates.txt");
    cFileSystem::InvalidateCache();
    EXPECT_FALSE(cFileSystem::Exists(u"Tables\\Rates.txt"));
    // A new installation folder.
    WriteNative(m_base / "other" / "Tables" / "Rates.txt", "o");
    cFileSystem::SetInstallFolder((m_base / "other").string());
    EXPECT_EQ(ReadGame(u"Tables\\Rates.txt"), "o");
    FILE* f = cFileSystem::Open(u"TABLES\\rates.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'o');
    std::fclose(f);
    EXPECT_EQ(cFileSystem::Open(u"", "rb"), nullptr);  // the root is no file
}

TEST_F(FileSystemTest, MakeDirectoryAndIsDirectory)
{
    EXPECT_TRUE(cFileSystem::MakeDirectory(u"User Defined Castles\\Sub"));
    EXPECT_TRUE(fs::is_directory(m_user / "User Defined Castles" / "Sub"));
    EXPECT_TRUE(cFileSystem::MakeDirectory(u"user defined castles")); // exists: no error
    EXPECT_TRUE(cFileSystem::IsDirectory(u"USER DEFINED CASTLES\\sub"));
    EXPECT_FALSE(cFileSystem::MakeDirectory(u"..\\up"));
    EXPECT_FALSE(cFileSystem::MakeDirectory(u""));
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"file.txt", "x", 1));
    EXPECT_FALSE(cFileSystem::IsDirectory(u"file.txt"));
    EXPECT_FALSE(cFileSystem::MakeDirectory(u"file.txt"));
}

TEST_F(FileSystemTest, WholeFileRoundTrip)
{
    std::vector<uint8_t> data(70000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Saves\\game1.sav", data.data(), data.size()));
    std::vector<uint8_t> back;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"SAVES\\GAME1.SAV", back));
    EXPECT_EQ(back, data);
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Saves\\empty.sav", nullptr, 0));
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"Saves\\empty.sav", back));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(cFileSystem::ReadWholeFile(u"Saves\\none.sav", back));
    EXPECT_FALSE(cFileSystem::ReadWholeFile(u"Saves", back)); // a folder
    EXPECT_FALSE(cFileSystem::WriteWholeFile(u"Saves\\bad.sav", nullptr, 5));
}

TEST_F(FileSystemTest, FailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"gameinfo.dat", "old content", 11));

    // Make the write itself fail part-way: a file size limit (works for root too).
    const std::vector<uint8_t> big(100000, 'n');
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = cFileSystem::WriteWholeFile(u"GAMEINFO.DAT", big.data(), big.size());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadGame(u"gameinfo.dat"), "old content");
    EXPECT_EQ(Names(m_user), std::vector<std::string>{"gameinfo.dat"}); // no temporary left

    // A folder in the way: the rename fails and the folder stays.
    fs::create_directories(m_user / "Taken");
    cFileSystem::InvalidateCache();
    EXPECT_FALSE(cFileSystem::WriteWholeFile(u"taken", "x", 1));
    EXPECT_TRUE(fs::is_directory(m_user / "Taken"));
    EXPECT_EQ(Names(m_user), (std::vector<std::string>{"Taken", "gameinfo.dat"}));
}

TEST_F(FileSystemTest, ListDirectoryIsTheUnionWithUserEntriesWinning)
{
    WriteNative(m_install / "Scenarios" / "Alpha.scn", "install alpha");
    WriteNative(m_install / "Scenarios" / "beta.scn", "b");
    fs::create_directories(m_install / "Scenarios" / "Maps");
    WriteNative(m_user / "scenarios" / "ALPHA.scn", "user alpha, longer");
    WriteNative(m_user / "scenarios" / "gamma.scn", "g");

    std::vector<cDirEntry> entries;
    ASSERT_TRUE(cFileSystem::ListDirectory(u"SCENARIOS\\", entries));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, u"ALPHA.scn"); // the user's entry
    EXPECT_EQ(entries[0].size, std::string("user alpha, longer").size());
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_GT(entries[0].writeTime, 0);
    EXPECT_EQ(entries[1].name, u"beta.scn");
    EXPECT_EQ(entries[2].name, u"gamma.scn");
    EXPECT_EQ(entries[3].name, u"Maps");
    EXPECT_TRUE(entries[3].isDirectory);

    EXPECT_FALSE(cFileSystem::ListDirectory(u"Nowhere", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(cFileSystem::ListDirectory(u"..", entries));
    ASSERT_TRUE(cFileSystem::ListDirectory(u"", entries)); // the root
    EXPECT_EQ(entries.size(), 1u);
}

TEST(MatchWildcard, WindowsRules)
{
    struct Case
    {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    };
    const Case cases[] = {
        {u"*", u"anything.txt", true},
        {u"*.*", u"anything.txt", true},
        {u"*.*", u"noext", true},
        {u"*.txt", u"Readme.TXT", true},
        {u"*.txt", u"a.b.txt", true},
        {u"*.txt", u"x.txt.bak", false},
        {u"*.txt", u"txt", false},
        {u"*.scn", u"Campaign1.scn", true},
        {u"Unit*.txt", u"unittypes.txt", true},
        {u"Unit*.txt", u"types.txt", false},
        {u"a?c", u"abc", true},
        {u"a?c", u"ac", false},
        {u"a?c", u"a.c", false},
        {u"a?", u"a", true},   // "?" matches nothing at the end of the name
        {u"a??.txt", u"a.txt", true}, // or before a "."
        {u"a??.txt", u"abcd.txt", false},
        {u"name.*", u"name", true},
        {u"name.*", u"name.ext", true},
        {u"name.*", u"names", false},
        {u"*.", u"noext", true},
        {u"*.", u"has.ext", false},
        {u"lightsave?.bin", u"LIGHTSAVE3.BIN", true},
        {u"exact.gs", u"EXACT.GS", true},
        {u"exact.gs", u"exact.gsx", false},
        {u"\u00C9t\u00E9*", u"\u00E9T\u00C9.txt", true},
        {u"**a*b**", u"xxaxxbxx", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cFileSystem::MatchWildcard(c.pattern, c.name), c.match)
            << "pattern #" << (&c - cases);
    }
}

// Patterns as long as the longest path, made to make a backtracking matcher try every
// split: each must answer without a frame or a cell per pattern and name character.
TEST(MatchWildcard, LongPatternsAnswerInBoundedMemory)
{
    const size_t kMax = cFileSystem::kMaxPathLength;
    std::u16string starsA; // "*a*a...*a", kMax units
    while (starsA.size() < kMax)
        starsA += u"*a";
    struct Case
    {
        const char* what;
        std::u16string pattern;
        std::u16string name;
        bool match;
    };
    const Case cases[] = {
        {"stars at the bound", std::u16string(kMax, u'*'), u"a.txt", true},
        {"stars past the bound", std::u16string(kMax + 1, u'*'), u"a.txt", false},
        {"a script's 20,000 stars", std::u16string(20000, u'*'), u"a.txt", false},
        {"question marks at the bound", std::u16string(kMax, u'?'), u"shortname", true},
        {"star-a pairs over enough a's", starsA, std::u16string(kMax / 2, u'a'), true},
        {"star-a pairs over one a too few", starsA, std::u16string(kMax / 2 - 1, u'a'), false},
        {"star-a pairs then b, over a's", starsA.substr(0, kMax - 1) + u"b", std::u16string(kMax, u'a'), false},
        {"dos stars before the last dot", std::u16string(kMax - 4, u'*') + u".txt", u"a.b.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cFileSystem::MatchWildcard(c.pattern, c.name), c.match) << c.what;

    // The file layer takes no longer path either.
    std::u16string normal;
    EXPECT_TRUE(cFileSystem::NormalizePath(std::u16string(kMax, u'a'), normal));
    EXPECT_FALSE(cFileSystem::NormalizePath(std::u16string(kMax + 1, u'a'), normal));
}

TEST_F(FileSystemTest, DefaultRootsFollowTheEnvironment)
{
    EXPECT_EQ(cFileSystem::InstallFolder(), m_install.string());
    EXPECT_EQ(cFileSystem::UserFolder(), m_user.string());
    cFileSystem::SetUserFolder(m_user.string() + "///");
    EXPECT_EQ(cFileSystem::UserFolder(), m_user.string()); // trailing separators dropped
}

TEST_F(FileSystemTest, NormalizePath)
{
    std::u16string out;
    EXPECT_TRUE(cFileSystem::NormalizePath(u"C:\\a/./b\\\\c\\..\\d\\", out));
    EXPECT_EQ(out, u"a\\b\\d");
    EXPECT_TRUE(cFileSystem::NormalizePath(u"\\", out));
    EXPECT_EQ(out, u"");
    EXPECT_FALSE(cFileSystem::NormalizePath(u"a\\..\\..", out));
}

// ---------------------------------------------------------------------------
// Byte reader and writer

TEST(ByteStream, WritesLittleEndianFieldByField)
{
    cByteWriter w;
    w.WriteU8(0x01);
    w.WriteU16(0x0302);
    w.WriteU32(0x07060504);
    w.WriteU64(0x0F0E0D0C0B0A0908ull);
    w.WriteS16(-2);
    w.WriteF32(1.0f);
    const std::vector<uint8_t> want = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                       0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(w.Buffer(), want);
    EXPECT_EQ(w.Size(), want.size());

    cByteReader r(w.Data(), w.Size());
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    uint64_t u64;
    int16_t s16;
    float f;
    EXPECT_TRUE(r.ReadU8(u8) && r.ReadU16(u16) && r.ReadU32(u32) && r.ReadU64(u64) && r.ReadS16(s16) && r.ReadF32(f));
    EXPECT_EQ(u8, 1);
    EXPECT_EQ(u16, 0x0302);
    EXPECT_EQ(u32, 0x07060504u);
    EXPECT_EQ(u64, 0x0F0E0D0C0B0A0908ull);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_FALSE(r.Failed());
}

TEST(ByteStream, ShortBufferFailsCleanlyAndStaysFailed)
{
    const uint8_t data[3] = {0xAA, 0xBB, 0xCC};
    cByteReader r(data, sizeof data);
    uint16_t a;
    ASSERT_TRUE(r.ReadU16(a));
    uint32_t b = 0xDEADBEEF;
    EXPECT_FALSE(r.ReadU32(b)); // only 1 byte left
    EXPECT_EQ(b, 0u);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.Position(), 2u); // nothing consumed
    uint8_t c = 0x55;
    EXPECT_FALSE(r.ReadU8(c)); // sticky, although one byte is left
    EXPECT_EQ(c, 0);
    uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(r.ReadBytes(bytes, 4));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(4, 0));

    cByteReader empty(nullptr, 100); // a null buffer has no bytes
    EXPECT_EQ(empty.Remaining(), 0u);
    float f = 1.0f;
    EXPECT_FALSE(empty.ReadF32(f));
    EXPECT_EQ(f, 0.0f);
}

TEST(ByteStream, SkipAndSeekAreBounded)
{
    const uint8_t data[4] = {1, 2, 3, 4};
    cByteReader r(data, 4);
    EXPECT_TRUE(r.Skip(3));
    EXPECT_TRUE(r.Seek(1));
    uint8_t v;
    EXPECT_TRUE(r.ReadU8(v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(r.Seek(4));
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_FALSE(r.Seek(5));
    EXPECT_TRUE(r.Failed());

    cByteReader s(data, 4);
    EXPECT_FALSE(s.Skip(SIZE_MAX)); // no overflow in the bounds check
    EXPECT_TRUE(s.Failed());
}

TEST(ByteStream, TextRoundTripAndMissingText)
{
    cByteWriter w;
    w.WriteText(u"Baron \u00C9mile");
    w.WriteText(static_cast<const char16_t*>(nullptr));
    w.WriteText(u"");
    cByteReader r(w.Data(), w.Size());
    std::u16string t;
    bool present = false;
    EXPECT_TRUE(r.ReadText(t, present));
    EXPECT_TRUE(present);
    EXPECT_EQ(t, u"Baron \u00C9mile");
    EXPECT_TRUE(r.ReadText(t, present));
    EXPECT_FALSE(present);
    EXPECT_EQ(t, u"");
    EXPECT_TRUE(r.ReadText(t, present));
    EXPECT_TRUE(present);
    EXPECT_EQ(t, u"");
    EXPECT_EQ(r.Remaining(), 0u);

    // Layout: count including the zero, then UTF-16LE characters.
    cByteWriter x;
    x.WriteText(u"A");
    EXPECT_EQ(x.Buffer(), (std::vector<uint8_t>{2, 0, 0, 0, 'A', 0, 0, 0}));
}

TEST(ByteStream, BadTextLengthsFailWithoutAllocating)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
        {"count past the end", {3, 0, 0, 0, 'a', 0, 0, 0}},
        {"no terminating zero", {2, 0, 0, 0, 'a', 0, 'b', 0}},
        {"short count", {1, 0}},
    };
    for (const Case& c : cases) {
        cByteReader r(c.bytes.data(), c.bytes.size());
        std::u16string t = u"stale";
        EXPECT_FALSE(r.ReadText(t)) << c.what;
        EXPECT_TRUE(t.empty()) << c.what;
        EXPECT_TRUE(r.Failed()) << c.what;
        EXPECT_EQ(r.Position(), 0u) << c.what;
    }
}

TEST(ByteStream, PatchU32BackFillsSizes)
{
    std::vector<uint8_t> target = {0xEE};
    cByteWriter w(target); // appends to the caller's vector
    const size_t at = w.Size();
    w.WriteU32(0);
    w.WriteU16(7);
    EXPECT_TRUE(w.PatchU32(at, static_cast<uint32_t>(w.Size() - at - 4)));
    EXPECT_EQ(target, (std::vector<uint8_t>{0xEE, 2, 0, 0, 0, 7, 0}));
    EXPECT_FALSE(w.PatchU32(4, 1)); // would run past the end
    EXPECT_FALSE(w.PatchU32(SIZE_MAX, 1));
    std::vector<uint8_t> moved = w.Take();
    EXPECT_EQ(moved.size(), 7u);
    EXPECT_EQ(w.Size(), 0u);
}

} // namespace
