// Archives (".ipq"), the mounted-archive list and whole-file loading.
#include "ScriptFixture.h"

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/GSScramble.h"
#include "core/OsLayer.h"
#include "core/cArchive.h"
#include "core/cArchiveList.h"
#include "core/cArchiveWriter.h"
#include "core/cFileLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tests packed archives from the raw bytes up to running a script out of one. Most cases build an
// archive with the writer, store it under the name a cArchive was made with, read the index and
// then ask for members; damaged variants are patched copies of a good file. The later groups put
// archives into the global list and hook OpenFromArchives into the file loader, which asks it when
// the disk load fails. The folders, the global list, the fallback hook and the search folder are
// process-wide, so the fixtures set them before a case, and the list has to be emptied before the
// archives it points to are destroyed.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Test data in which neighbouring bytes differ, so a copy that starts one byte off shows up.
// Pattern(10) is 3, 10, 17, 24, 31, 38, 45, 52, 59, 66; the sequence repeats after 256 bytes.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

// The assertion leaves only this helper when it fails; the calling test is marked as failed but
// goes on.
void AddMember(cArchiveWriter& writer, std::u16string_view name, const std::vector<uint8_t>& data)
{
    ASSERT_TRUE(writer.AddMember(name, data.data(), data.size()));
}

// Gives each case a fresh pair of install and user folders and the loader's process-wide state in
// its neutral form. A derived fixture has to call this SetUp first, because it clears the list and
// the hook that the derived one then fills.
class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/core_archive_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_base = tmpl;
        fs::create_directories(m_base / "install");
        cFileSystem::SetInstallFolder((m_base / "install").string());
        cFileSystem::SetUserFolder((m_base / "user").string());
        // The current directory outlives a test as well, so relative paths need it back at the
        // root.
        ASSERT_EQ(OsChangeDirectory(u"\\"), 0);
        cArchiveList::Global() = cArchiveList{};
        cFileLoader::SetFallbackHook(nullptr);
        cFileLoader::SetSearchFolder(nullptr);
    }

    // Runs before the fixture's members are destroyed, so the global list is emptied while the
    // archives it points to still exist. The error code overload keeps a failed removal from
    // throwing out of the teardown.
    void TearDown() override
    {
        cArchiveList::Global() = cArchiveList{};
        cFileLoader::SetFallbackHook(nullptr);
        cFileLoader::SetSearchFolder(nullptr);
        std::error_code ec;
        fs::remove_all(m_base, ec);
    }

    static void Write(std::u16string_view path, const std::vector<uint8_t>& data)
    {
        ASSERT_TRUE(cFileSystem::WriteWholeFile(path, data.data(), data.size()));
    }

    // ReadIndex on the bytes given as the archive file; returns the result and
    // what went to the debugger output.
    static bool ReadIndexOf(cArchive& archive, const std::vector<uint8_t>& file, std::string& log)
    {
        // The bytes go to the archive's own file name, so the index read next is the one just
        // written, and a second call for the same name replaces the file.
        Write(archive.FileName(), file);
        // Captures of stderr cannot be nested: a test must not have one open when it calls this
        // helper. The log is overwritten, not added to.
        testing::internal::CaptureStderr();
        const bool ok = archive.ReadIndex();
        log = testing::internal::GetCapturedStderr();
        return ok;
    }

    // Reads one member into a vector. A missing member and an empty one both come back as an empty
    // vector, so the caller has to look at found to tell them apart.
    static std::vector<uint8_t> Member(const cArchive& archive, const char16_t* name, bool& found)
    {
        // Starts at a value no failure should leave, so the zero expected below for a refused
        // member must have been written by ReadMember.
        uint32_t size = 12345;
        std::unique_ptr<uint8_t[]> data = archive.ReadMember(name, size);
        found = data != nullptr;
        if (!data) {
            EXPECT_EQ(size, 0u);
            return {};
        }
        EXPECT_EQ(data[size], 0) << "a member buffer has a zero byte after the data";
        return std::vector<uint8_t>(data.get(), data.get() + size);
    }

    fs::path m_base;
};

// --- cArchive ------------------------------------------------------------------------

TEST_F(ArchiveTest, NewArchiveState)
{
    // Before an index is read the archive counts as scrambled; reading the index then sets this
    // from the file, as the round trip test checks for both kinds. A null file name becomes an
    // empty one.
    cArchive archive(u"gs.ipq");
    EXPECT_TRUE(archive.IsScrambled());
    EXPECT_EQ(archive.DataStart(), 0u);
    EXPECT_FALSE(archive.IndexRead());
    EXPECT_EQ(archive.FileName(), u"gs.ipq");
    EXPECT_EQ(cArchive(nullptr).FileName(), u"");
}

TEST_F(ArchiveTest, MembersRoundTripPlainAndScrambled)
{
    // The sizes aim at edges: no bytes, a single byte, which scrambling leaves unchanged because
    // the first byte is kept, and 70000 bytes, which would come back as 4464 if a size were held
    // in 16 bits.
    const std::vector<uint8_t> empty, one = {0x81}, text = Bytes("dup 1 add\r\n"), big = Pattern(70000);
    for (bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled ? "scrambled" : "plain");
        cArchiveWriter writer(scrambled);
        AddMember(writer, u"start.gs", text);
        AddMember(writer, u"empty.gs", empty);
        AddMember(writer, u"one.gs", one);
        AddMember(writer, u"big.bin", big);
        const std::vector<uint8_t> file = writer.Build();

        cArchive archive(u"gs.ipq");
        std::string log;
        ASSERT_TRUE(ReadIndexOf(archive, file, log)) << log;
        EXPECT_TRUE(archive.IndexRead());
        EXPECT_EQ(archive.IsScrambled(), scrambled);
        // Names are stored as 16-bit units without a terminator: 8 + 8 + 6 + 7 = 29 units take 58
        // bytes. With a header of 9 bytes and 12 fixed bytes for each of the four entries, the
        // data starts at 9 + 48 + 58 = 115.
        const uint32_t indexSize = kArchiveHeaderSize + 4 * kArchiveEntryFixedSize + 2 * (8 + 8 + 6 + 7);
        EXPECT_EQ(archive.DataStart(), indexSize);
        // The empty member has an index entry but adds no data: 115 + 11 + 1 + 70000 = 70127
        // bytes.
        EXPECT_EQ(file.size(), indexSize + text.size() + one.size() + big.size());

        // On disk a scrambled member keeps its first byte and XORs the rest.
        EXPECT_EQ(file[indexSize], text[0]);
        EXPECT_EQ(file[indexSize + 1], scrambled ? text[1] ^ kArchiveScrambleKey : text[1]);

        bool found = false;
        EXPECT_EQ(Member(archive, u"start.gs", found), text);
        EXPECT_TRUE(found);
        // Asks in other letter case than the name was stored with; the lookup ignores case.
        EXPECT_EQ(Member(archive, u"EMPTY.GS", found), empty);
        EXPECT_TRUE(found);
        EXPECT_EQ(Member(archive, u"one.gs", found), one);
        EXPECT_EQ(Member(archive, u"Big.Bin", found), big);
        EXPECT_TRUE(found);
        Member(archive, u"missing.gs", found);
        EXPECT_FALSE(found);
        // A null name is answered like a missing member.
        Member(archive, nullptr, found);
        EXPECT_FALSE(found);
    }
}

TEST_F(ArchiveTest, LaterDuplicateHidesEarlierAndLongNamesNameNothing)
{
    // 255 units is the longest name the writer takes; one more unit is refused, and so is an empty
    // name.
    const std::u16string longest(255, u'n');
    cArchiveWriter writer;
    // Both spellings are accepted as separate entries although they name the same member; the
    // lookup then gives the one added last.
    AddMember(writer, u"a.txt", Bytes("first"));
    AddMember(writer, u"A.TXT", Bytes("second"));
    AddMember(writer, longest, Bytes("long"));
    EXPECT_FALSE(writer.AddMember(longest + u"n", nullptr, 0));
    EXPECT_FALSE(writer.AddMember(u"", nullptr, 0));
    EXPECT_TRUE(writer.HasMember(u"A.txt"));

    cArchive archive(u"tdf.ipq");
    std::string log;
    ASSERT_TRUE(ReadIndexOf(archive, writer.Build(), log));
    bool found = false;
    EXPECT_EQ(Member(archive, u"a.txt", found), Bytes("second"));
    EXPECT_EQ(Member(archive, longest.c_str(), found), Bytes("long"));
    // A longer name is not cut down to a stored one.
    Member(archive, (longest + u"x").c_str(), found);
    EXPECT_FALSE(found);
}

TEST_F(ArchiveTest, MissingFileGivesEmptyIndex)
{
    cArchive archive(u"gs.ipq");
    EXPECT_FALSE(archive.ReadIndex());
    // IndexRead tells that reading was attempted, not that it worked: the file is missing,
    // ReadIndex fails, and the flag is set all the same.
    EXPECT_TRUE(archive.IndexRead());
    // Set to true beforehand so that the check below sees a value written by the lookup.
    bool found = true;
    Member(archive, u"start.gs", found);
    EXPECT_FALSE(found);
}

// A damaged or hostile index header refuses the whole archive, with a log
// line; a damaged member or an index cut short keeps what is intact.
TEST_F(ArchiveTest, DamagedIndexIsRefused)
{
    cArchiveWriter writer(false);
    AddMember(writer, u"a.gs", Bytes("abc"));
    AddMember(writer, u"b.gs", Bytes("defg"));
    const std::vector<uint8_t> good = writer.Build();
    // Offsets into the good file: count at 5; entry 0 at 9 (length, 4 units,
    // size at 21, offset at 25); entry 1 at 29 (size at 41); data start 49,
    // data size 7.
    const size_t kCount = 5, kLength0 = 9, kSize0 = 21, kOffset0 = 25, kLength1 = 29, kSize1 = 41;
    // Copies the good file and overwrites four bytes, lowest byte first, so a case differs from
    // the good file in one field. There is no bounds check: pos + 3 must lie inside the file.
    auto patched = [&](size_t pos, uint32_t value) {
        std::vector<uint8_t> f = good;
        for (int i = 0; i < 4; ++i)
            f[pos + i] = static_cast<uint8_t>(value >> (8 * i));
        return f;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };

    // A name of 256 units, with all its bytes present.
    std::vector<uint8_t> longName;
    {
        // Builds a complete entry of 9 + 4 + 512 + 8 = 533 bytes. Since nothing is cut short, the
        // length limit is what has to refuse it, and the expected log text checks that.
        cByteWriter w(longName);
        w.WriteU32(0);
        w.WriteU8(0);
        w.WriteU32(1);
        w.WriteU32(256);
        for (int i = 0; i < 256; ++i)
            w.WriteU16(u'x');
        w.WriteU32(0);
        w.WriteU32(0);
    }

    // Damage that refuses the whole archive. The good file has 49 + 7 = 56 bytes: 7 of them do not
    // fill the 9-byte header, and a count of 0xFFFFFFFF asks for far more entries than 56 bytes
    // can hold.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        const char* logged;
    } cases[] = {
        {"empty file", {}, "too short for its header"},
        {"short header", cut(7), "too short for its header"},
        {"huge count", patched(kCount, 0xFFFFFFFFu), "members cannot fit"},
        {"name too long", longName, "at most 255"},
        {"name length huge", patched(kLength0, 0x7FFFFFFFu), "at most 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cArchive archive(u"gs.ipq");
        std::string log;
        EXPECT_FALSE(ReadIndexOf(archive, c.file, log));
        EXPECT_NE(log.find("Archive \"gs.ipq\" refused"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // A refused archive keeps nothing of its index: the data start stays 0 and a name from the
        // good file is not found.
        EXPECT_EQ(archive.DataStart(), 0u);
        cArchiveMember member{};
        EXPECT_FALSE(archive.FindMember(u"a.gs", member));
    }

    // The same bytes are accepted as they were written.
    cArchive archive(u"gs.ipq");
    std::string log;
    EXPECT_TRUE(ReadIndexOf(archive, good, log)) << log;
    EXPECT_EQ(archive.DataStart(), 49u);

    // One damaged member is refused when it is read; the intact one still reads.
    struct Kept
    {
        // Damage that leaves the index usable. Offsets count from the data start, and the data has
        // 7 bytes: a at offset 5 with size 3 would end at 8, and so would b at offset 3 with size
        // 5. The largest values test 32-bit sums: 0xFFFFFFFF + 1 gives 0, and 0xFFFFFFF0 plus the
        // data start 49 gives 33, which looks like a place inside the file.
        const char* what;
        std::vector<uint8_t> file;
        // Listed and readable are separate answers: a damaged member is still found by name and is
        // refused only when its bytes are fetched. Member a stays listed in all these cases, even
        // where the cut index leaves no data behind it.
        bool aReads, bListed, bReads;
    } kept[] = {
        {"offset of a beyond the end", patched(kOffset0, 5), false, true, true},
        {"size of a beyond the end", patched(kSize0, 8), false, true, true},
        {"size of a + 1 wraps", patched(kSize0, 0xFFFFFFFFu), false, true, true},
        {"offset + size of a wraps", patched(kOffset0, 0xFFFFFFF0u), false, true, true},
        {"size of b beyond the end", patched(kSize1, 5), true, true, false},
        {"data cut short", cut(good.size() - 1), true, true, false},
        {"index cut inside the name of b", cut(kLength1 + 6), false, false, false},
        {"index cut inside the size of b", cut(kSize1 + 2), false, false, false},
    };
    for (const Kept& c : kept) {
        SCOPED_TRACE(c.what);
        cArchive damaged(u"gs.ipq");
        EXPECT_TRUE(ReadIndexOf(damaged, c.file, log)) << log;
        cArchiveMember member{};
        EXPECT_TRUE(damaged.FindMember(u"a.gs", member));
        EXPECT_EQ(damaged.FindMember(u"b.gs", member), c.bListed);
        bool found = false;
        // Keeps the expected refusal messages out of the test output. ReadIndexOf has already
        // closed its own capture here.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Member(damaged, u"a.gs", found), c.aReads ? Bytes("abc") : std::vector<uint8_t>());
        EXPECT_EQ(found, c.aReads);
        EXPECT_EQ(Member(damaged, u"b.gs", found), c.bReads ? Bytes("defg") : std::vector<uint8_t>());
        EXPECT_EQ(found, c.bReads);
        testing::internal::GetCapturedStderr();
    }
}

// Every index entry costs far more memory than its bytes in the file, so an index
// of more than kArchiveMaxMembers entries is refused even when the file holds it;
// the writer stops at the same count.
TEST_F(ArchiveTest, IndexOfMoreMembersThanAnArchiveHoldsIsRefused)
{
    // Builds an index of count entries that share one name and have no data. An entry takes 4 + 2
    // + 4 + 4 = 14 bytes and all of them are really in the file, so the limit on the count is
    // tested and not the check that the members fit.
    auto archiveOf = [](uint32_t count) {
        std::vector<uint8_t> file;
        cByteWriter w(file);
        w.WriteU32(kArchiveHeaderWord);
        w.WriteU8(0);
        w.WriteU32(count);
        for (uint32_t i = 0; i < count; ++i) {
            w.WriteU32(1);
            w.WriteU16(u'm');
            w.WriteU32(0);
            w.WriteU32(0);
        }
        return file;
    };
    std::string log;
    // The limit itself is still accepted; one entry more is refused as a whole, with no member
    // found.
    cArchive most(u"gs.ipq");
    EXPECT_TRUE(ReadIndexOf(most, archiveOf(kArchiveMaxMembers), log)) << log;
    cArchiveMember member{};
    EXPECT_TRUE(most.FindMember(u"m", member));

    cArchive tooMany(u"gs.ipq");
    EXPECT_FALSE(ReadIndexOf(tooMany, archiveOf(kArchiveMaxMembers + 1), log));
    EXPECT_NE(log.find("more than an archive holds"), std::string::npos) << log;
    EXPECT_FALSE(tooMany.FindMember(u"m", member));
    EXPECT_EQ(tooMany.DataStart(), 0u);

    cArchiveWriter writer(false);
    const uint8_t byte = 1;
    // The same name is added again and again, and Count grows with each one, so duplicates use up
    // the limit too.
    for (uint32_t i = 0; i < kArchiveMaxMembers; ++i)
        ASSERT_TRUE(writer.AddMember(u"m", &byte, 1));
    EXPECT_FALSE(writer.AddMember(u"m", &byte, 1));
    EXPECT_EQ(writer.Count(), int32_t(kArchiveMaxMembers));
}

TEST_F(ArchiveTest, MemberOfAFileThatShrankIsRefused)
{
    cArchiveWriter writer;
    AddMember(writer, u"a.gs", Bytes("abc"));
    AddMember(writer, u"b.gs", Bytes("defg"));
    std::vector<uint8_t> file = writer.Build();
    cArchive archive(u"gs.ipq");
    std::string log;
    ASSERT_TRUE(ReadIndexOf(archive, file, log));

    // The archive keeps the index it has read while the file loses its last byte. Member b needs
    // four bytes and three are left, so the range has to be checked against the file as it is at
    // the time of the read. Member a lies before the cut and still loads.
    file.resize(file.size() - 1);
    Write(u"gs.ipq", file);
    bool found = true;
    testing::internal::CaptureStderr();
    Member(archive, u"b.gs", found);
    log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(found);
    EXPECT_NE(log.find("\"b.gs\" lies beyond the end of the file"), std::string::npos) << log;
    EXPECT_EQ(Member(archive, u"a.gs", found), Bytes("abc"));
}

// --- cArchiveList --------------------------------------------------------------------

TEST_F(ArchiveTest, ListAddsEveryArchiveAndGetChecksTheIndex)
{
    cArchiveWriter writer;
    AddMember(writer, u"x.gs", Bytes("x"));
    Write(u"gs.ipq", writer.Build());
    // Declared before the list, which holds their addresses, so they outlive it.
    cArchive scripts(u"gs.ipq"), tables(u"tdf.ipq"); // tdf.ipq does not exist
    cArchiveList list;
    EXPECT_TRUE(list.Add(&scripts));
    // A missing archive file does not keep the archive off the list. It takes its position with an
    // empty index, so the positions of the others do not depend on which files exist.
    EXPECT_TRUE(list.Add(&tables));
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(scripts.IndexRead());
    EXPECT_TRUE(tables.IndexRead());
    EXPECT_EQ(list.Get(0), &scripts);
    EXPECT_EQ(list.Get(1), &tables);
    // Positions outside the list give null, on both sides.
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
}

// --- cFileLoader -------------------------------------------------------------------------

TEST_F(ArchiveTest, LoadFromDiskPlacesTheData)
{
    static uint8_t scratch[10000];
    struct Case
    {
        const char* what;
        size_t fileSize;
        // Bit 1 asks for the load, bit 2 for a zero byte after the data and bit 8 allows cutting
        // the data to the buffer. The zero needs room too: 9999 + 1 fits a buffer of 10000, 10000
        // + 1 does not. With flags 11 and a buffer of 100, 99 bytes and the zero are kept.
        uint32_t flags;
        int32_t bufferSize;
        int32_t size;        // loaded size
        bool inCallerBuffer;
    } cases[] = {
        {"9999 bytes fit the scratch buffer", 9999, 3, 10000, 9999, true},
        {"10000 bytes get their own buffer", 10000, 3, 10000, 10000, false},
        {"10000 bytes fit without the zero", 10000, 1, 10000, 10000, true},
        {"cut to the buffer", 500, 11, 100, 99, true},
        {"no cut without flag 8", 500, 3, 100, 500, false},
        {"empty file", 0, 3, 10000, 0, true},
        {"no buffer", 20, 3, 0, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> content = Pattern(c.fileSize);
        Write(u"Graphics\\Unittypes.txt", content);
        // The buffer is static and keeps the last case's bytes. Filling it with a non-zero value
        // makes sure that a zero found after the data was put there by this load.
        std::memset(scratch, 0xEE, sizeof scratch);
        cFileLoader loader;
        EXPECT_TRUE(loader.LoadFromDisk(u"graphics\\unittypes.TXT", c.flags, c.bufferSize ? scratch : nullptr,
                                        c.bufferSize, 1, nullptr));
        EXPECT_EQ(loader.Status(), FILELOADER_LOADED);
        // Has to stop the test on a mismatch, as the lines below read c.size bytes from the
        // loader's data.
        ASSERT_EQ(loader.Size(), c.size);
        EXPECT_EQ(loader.Data() == scratch, c.inCallerBuffer);
        // The flag records whose memory the data is in, so it must agree with the pointer: set for
        // the caller's buffer, clear for one the loader made itself.
        EXPECT_EQ((loader.Flags() & FILELOADER_CALLER_BUFFER) != 0, c.inCallerBuffer);
        EXPECT_EQ(std::vector<uint8_t>(loader.Data(), loader.Data() + c.size),
                  std::vector<uint8_t>(content.begin(), content.begin() + c.size));
        if (c.flags & FILELOADER_ADD_ZERO) {
            EXPECT_EQ(loader.Data()[c.size], 0);
        }
        loader.Release();
        EXPECT_EQ(loader.Data(), nullptr);
    }
}

TEST_F(ArchiveTest, LoadFromDiskFailures)
{
    Write(u"a.txt", Bytes("abc"));
    // One loader serves all the calls, so a status must not carry over from the call before. A
    // missing file and a null path are both reported as not found, while a file that exists but
    // was not asked to be loaded gives a status of its own.
    cFileLoader loader;
    EXPECT_FALSE(loader.LoadFromDisk(u"missing.txt", 3, nullptr, 0, 0, nullptr));
    EXPECT_EQ(loader.Status(), FILELOADER_NOT_FOUND);
    EXPECT_TRUE(loader.OpenFailed());
    EXPECT_FALSE(loader.LoadFromDisk(u"a.txt", 2, nullptr, 0, 0, nullptr)); // no "load" flag
    EXPECT_EQ(loader.Status(), FILELOADER_NOTHING);
    EXPECT_FALSE(loader.LoadFromDisk(nullptr, 3, nullptr, 0, 0, nullptr));
    EXPECT_EQ(loader.Status(), FILELOADER_NOT_FOUND);
}

// A file that reads shorter than its length (sysfs files report 4096 bytes)
// is a failed load, not a success.
TEST_F(ArchiveTest, ShortReadOfALooseFileFails)
{
    const fs::path dir = "/sys/kernel/mm/transparent_hugepage";
    // With an error code these calls report trouble instead of throwing, so a system without this
    // file skips the test.
    std::error_code ec;
    if (!fs::exists(dir / "enabled", ec) || fs::file_size(dir / "enabled", ec) != 4096)
        GTEST_SKIP() << "needs a sysfs file whose size is larger than its content";
    // Makes the plain name "enabled" resolve to the sysfs file. The next case's SetUp sets the
    // folder again.
    cFileSystem::SetInstallFolder(dir.string());
    cFileLoader loader;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loader.LoadFromDisk(u"enabled", 3, nullptr, 0, 0, nullptr));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loader.Status(), FILELOADER_NOT_FOUND);
    // The partly filled buffer is not handed out after the short read.
    EXPECT_EQ(loader.Data(), nullptr);
    EXPECT_EQ(loader.Size(), 0);
    EXPECT_NE(log.find("short read"), std::string::npos) << log;
}

TEST_F(ArchiveTest, SearchFolder)
{
    // A folder of one letter is taken as a drive and gets a colon. Otherwise a backslash is put
    // between the parts, unless the folder already ends in a slash of either kind.
    struct Case
    {
        const char16_t* path;
        const char16_t* folder;
        const char16_t* joined;
    } cases[] = {
        {u"x.gs", u"D", u"D:\\x.gs"},
        {u"x.gs", u"Scripts", u"Scripts\\x.gs"},
        {u"x.gs", u"Scripts\\", u"Scripts\\x.gs"},
        {u"x.gs", u"Scripts/", u"Scripts/x.gs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinSearchPath(c.path, c.folder), c.joined);

    Write(u"Scripts\\x.gs", Bytes("x"));
    // Without a folder the bare path is tried alone, and there is no x.gs at the top. The returned
    // FILE belongs to the caller, who closes it.
    EXPECT_EQ(OpenWithSearchFolder(u"x.gs", nullptr), nullptr);
    FILE* f = OpenWithSearchFolder(u"x.gs", u"scripts");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    cFileLoader::SetSearchFolder(u"Scripts");
    cFileLoader loader;
    loader.Open(u"x.gs", 3, nullptr, 0, 0);
    EXPECT_EQ(loader.Status(), FILELOADER_LOADED);

    EXPECT_TRUE(FileExists(u"SCRIPTS\\X.GS"));
    // The search folder set above helps Open but not FileExists, which looks at the path as given.
    EXPECT_FALSE(FileExists(u"x.gs"));
    EXPECT_FALSE(FileExists(nullptr));
}

TEST_F(ArchiveTest, ReadCopiesWholeItemsAndTheTail)
{
    Write(u"ten.bin", Pattern(10));
    cFileLoader loader;
    uint8_t out[16];
    EXPECT_EQ(loader.Read(out, 1, 1), 0u); // nothing loaded
    ASSERT_TRUE(loader.LoadFromDisk(u"ten.bin", 1, nullptr, 0, 0, nullptr));
    const std::vector<uint8_t> all = Pattern(10);

    std::memset(out, 0, sizeof out);
    EXPECT_EQ(loader.Read(out, 3, 1), 1u);
    EXPECT_EQ(loader.Read(out + 3, 0, 5), 0u);
    // The result counts whole items, yet the tail is copied as well: 4 + 3 bytes arrive and 1 is
    // returned. A caller cannot tell from the result that the data is used up; the next read
    // returns 0.
    EXPECT_EQ(loader.Read(out + 3, 4, 3), 1u); // 7 bytes left: one item and a partial one
    EXPECT_EQ(std::memcmp(out, all.data(), 10), 0);
    EXPECT_EQ(loader.Read(out, 1, 1), 0u);

    // Loading again puts the read position back to the start. Two items of 4 then leave bytes 8
    // and 9.
    ASSERT_TRUE(loader.LoadFromDisk(u"ten.bin", 1, nullptr, 0, 0, nullptr));
    EXPECT_EQ(loader.Read(out, 4, 2), 2u);
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(loader.Read(out, 3, 1), 0u); // 2 bytes left: less than one item, nothing copied
    EXPECT_EQ(out[0], 0xEE);
    // The refused read did not move the position, so this one still gets the last two bytes, 59
    // and 66.
    EXPECT_EQ(loader.Read(out, 2, 1), 1u);
    EXPECT_EQ(out[0], all[8]);
}

TEST_F(ArchiveTest, ReadLineEndings)
{
    // A line keeps its ending. A carriage return and a line feed next to each other, in either
    // order, end one line, while the same character twice ends two. The byte 0xE9 becomes the unit
    // U+00E9: bytes are widened one by one and not decoded as UTF-8.
    Write(u"lines.txt", Bytes("a\r\nb\n\rc\r\rd\n\ne\xE9z"));
    cFileLoader loader;
    char16_t line[8];
    EXPECT_EQ(loader.ReadLine(line, 8), nullptr); // nothing loaded
    ASSERT_TRUE(loader.LoadFromDisk(u"lines.txt", 3, nullptr, 0, 0, nullptr));
    // A null buffer or a length of 0 is refused without using up a line, as the loop below still
    // starts with the first one.
    EXPECT_EQ(loader.ReadLine(nullptr, 8), nullptr);
    EXPECT_EQ(loader.ReadLine(line, 0), nullptr);
    for (const char16_t* expected : {u"a\r\n", u"b\n\r", u"c\r", u"\r", u"d\n", u"\n", u"e\u00E9z"}) {
        ASSERT_EQ(loader.ReadLine(line, 8), line);
        EXPECT_EQ(std::u16string(line), expected);
    }
    EXPECT_EQ(loader.ReadLine(line, 8), nullptr);

    Write(u"long.txt", Bytes("abcdef\nX"));
    ASSERT_TRUE(loader.LoadFromDisk(u"long.txt", 1, nullptr, 0, 0, nullptr));
    // The length includes the terminator, so 3 leaves room for "ab".
    ASSERT_NE(loader.ReadLine(line, 3), nullptr);
    EXPECT_EQ(std::u16string(line), u"ab"); // the rest of the line is skipped
    // With room for the terminator alone the line "X" is still consumed, which is why the next
    // call finds the end.
    ASSERT_NE(loader.ReadLine(line, 1), nullptr);
    EXPECT_EQ(std::u16string(line), u"");
    EXPECT_EQ(loader.ReadLine(line, 3), nullptr);
}

// --- OpenFromArchives ----------------------------------------------------------------------

class ArchiveFallbackTest : public ArchiveTest
{
protected:
    void SetUp() override
    {
        // Must come first: it makes the folders the archives are written to and clears the list
        // and the hook set below.
        ArchiveTest::SetUp();
        cArchiveWriter scripts;
        AddMember(scripts, u"start.gs", Bytes("(archived) print"));
        AddMember(scripts, u"empty.gs", {});
        Write(u"gs.ipq", scripts.Build());
        cArchiveWriter tables;
        AddMember(tables, u"unittypes.TXT", Bytes("from the archive"));
        Write(u"tdf.ipq", tables.Build());

        cFileLoader::SetFallbackHook(OpenFromArchives);
        // The order of adding gives the archive index passed to Open: 0 for the scripts, 1 for the
        // tables. Both files have to be on disk by now, because Add reads the index.
        cArchiveList::Global().Add(&m_Scripts);
        cArchiveList::Global().Add(&m_Tables);
    }

    // Opens with the load and zero flags and offers the scratch buffer, refilled so that bytes of
    // an earlier load cannot pass for new ones.
    void Load(cFileLoader& loader, const char16_t* path, int32_t archiveIndex)
    {
        std::memset(m_Scratch, 0xEE, sizeof m_Scratch);
        loader.Open(path, 3, m_Scratch, sizeof m_Scratch, archiveIndex);
    }

    static std::string Text(const cFileLoader& loader)
    {
        // Uses the loaded size and not the closing zero, so data with a zero inside would be
        // compared in full.
        return std::string(reinterpret_cast<const char*>(loader.Data()), static_cast<size_t>(loader.Size()));
    }

    cArchive m_Scripts{u"gs.ipq"};
    cArchive m_Tables{u"tdf.ipq"};
    uint8_t m_Scratch[10000];
};

TEST_F(ArchiveFallbackTest, MembersAreFoundByFileNameWithoutCase)
{
    cFileLoader loader;
    // Only the file name is looked up in the archive: the folder is dropped, and Unittypes.txt
    // matches the stored unittypes.TXT.
    Load(loader, u"Graphics\\Unittypes.txt", 1);
    ASSERT_EQ(loader.Status(), FILELOADER_LOADED);
    EXPECT_EQ(Text(loader), "from the archive");
    EXPECT_EQ(loader.Data()[loader.Size()], 0);
    // A member always gets its own buffer.
    EXPECT_NE(loader.Data(), m_Scratch);
    EXPECT_EQ(loader.Flags() & FILELOADER_CALLER_BUFFER, 0u);

    Load(loader, u"C:\\Game\\Scripts\\EMPTY.gs", 0);
    EXPECT_EQ(loader.Status(), FILELOADER_LOADED);
    EXPECT_EQ(loader.Size(), 0);
    // An empty member is a successful load, so there is still a buffer, holding just the zero
    // byte.
    ASSERT_NE(loader.Data(), nullptr);
    EXPECT_EQ(loader.Data()[0], 0);

    // Each archive answers for its own members only.
    Load(loader, u"Graphics\\Unittypes.txt", 0);
    EXPECT_TRUE(loader.OpenFailed());
    // An index past the list or below zero fails; the other archives are not searched instead.
    Load(loader, u"start.gs", 2);
    EXPECT_TRUE(loader.OpenFailed());
    Load(loader, u"start.gs", -1);
    EXPECT_TRUE(loader.OpenFailed());
    // The name has 250 + 3 + 10 = 263 units, more than a member name can have, and ends as a
    // failed open.
    Load(loader, (std::u16string(250, u's') + u".gs" + std::u16string(10, u's')).c_str(), 0);
    EXPECT_TRUE(loader.OpenFailed());
}

TEST_F(ArchiveFallbackTest, LooseFileWins)
{
    Write(u"Graphics\\Unittypes.txt", Bytes("loose"));
    cFileLoader loader;
    Load(loader, u"Graphics\\Unittypes.txt", 1);
    ASSERT_EQ(loader.Status(), FILELOADER_LOADED);
    EXPECT_EQ(Text(loader), "loose");
    // A loose file of this size lands in the caller's buffer, unlike a member of an archive.
    EXPECT_EQ(loader.Data(), m_Scratch);

    Load(loader, u"start.gs", 0);
    EXPECT_EQ(Text(loader), "(archived) print");
    // Whenever the disk load fails, the archive is asked: also when the disk
    // load was not asked to load.
    loader.Open(u"start.gs", 2, nullptr, 0, 0);
    EXPECT_EQ(loader.Status(), FILELOADER_LOADED);
    EXPECT_EQ(Text(loader), "(archived) print");
}

// --- Scripts from the script archive ------------------------------------------------------

TEST(GSScrambleTest, DescrambleGivesTheTextBack)
{
    const std::u16string plain = u"/x 10 def { x 1 add } exec \u00E9\u00FF";
    std::u16string text = plain;
    ASSERT_TRUE(GSScramble(text));
    // The first unit is shifted up by 0x80, here from 0x2F to 0xAF, and the rest is changed as
    // well. The results still fit in one byte, which lets a scrambled script be stored as bytes.
    EXPECT_EQ(text[0], plain[0] + 0x80);
    EXPECT_NE(text.substr(1), plain.substr(1));
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; }));
    EXPECT_TRUE(GSInterpreter::Descramble(text.data(), text.size()));
    EXPECT_EQ(text, plain);

    // Text that cannot be scrambled is left untouched: an empty one, one whose first unit is 0x80
    // already, since adding 0x80 would give 0x100, and one with a unit above 0xFF.
    for (std::u16string refused : {std::u16string(), std::u16string(u"\u0080 1"), std::u16string(u"1 \u0100")}) {
        const std::u16string before = refused;
        EXPECT_FALSE(GSScramble(refused));
        EXPECT_EQ(refused, before);
    }
}

class ArchiveScriptTest : public ScriptTest
{
protected:
    // Puts a plain script and a scrambled one into the archive. The scrambling of the text is
    // separate from the way the archive stores its members: the loader gives back the scrambled
    // text, and the interpreter has to undo it.
    void SetUp() override
    {
        ScriptTest::SetUp();
        CaptureErrors();
        std::u16string scrambled = u"5 dup mul";
        ASSERT_TRUE(GSScramble(scrambled));
        const std::string scrambledBytes = NarrowToBytes(scrambled);
        cArchiveWriter writer;
        AddMember(writer, u"a.gs", Bytes("1 2 add"));
        AddMember(writer, u"s.gs", Bytes(scrambledBytes));
        const std::vector<uint8_t> file = writer.Build();
        ASSERT_TRUE(cFileSystem::WriteWholeFile(u"gs.ipq", file.data(), file.size()));
        cArchiveList::Global() = cArchiveList{};
        cArchiveList::Global().Add(&m_Scripts);
        cFileLoader::SetFallbackHook(OpenFromArchives);
    }

    void TearDown() override
    {
        // The list points to a member of this fixture and the hook works on the list, so both are
        // reset before the fixture goes away.
        cArchiveList::Global() = cArchiveList{};
        cFileLoader::SetFallbackHook(nullptr);
        ScriptTest::TearDown();
    }

    cArchive m_Scripts{u"gs.ipq"};
};

TEST_F(ArchiveScriptTest, RunFindsArchivedScriptsAndLooseOnesWin)
{
    // A script string writes a backslash as two.
    ASSERT_TRUE(Run(R"("Scripts\\A.GS" run "s.gs" run)"));
    // The plain script leaves 1 + 2 = 3, the scrambled one 5 * 5 = 25.
    EXPECT_EQ(Stack(), "3 25");
    EXPECT_TRUE(m_Errors.empty());

    // The loose a.gs now hides the archived one, even though that was run before.
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"a.gs", "7", 1));
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("\"a.gs\" run \"b.gs\" run"));
    // The script b.gs is neither on disk nor in the archive. It leaves nothing on the stack and
    // reports one error, while Run itself still succeeds.
    EXPECT_EQ(Stack(), "7");
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("b.gs run - file not found"), std::string::npos) << m_Errors[0];
}

} // namespace
