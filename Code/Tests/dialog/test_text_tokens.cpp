// Text tokens: the text library file, the key table "stringtable.xfr", token
// lookup through both, and the check that every key the game uses has a text.
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TextLibrary.h"
#include "core/TextUtil.h"
#include "core/TempFolder.h"
#include "dialog/DlgTokens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Drops the file system's cache after writing, because the file is written behind cFileSystem's
// back; a lookup made later must find the new bytes and not an earlier view of the folder. Parent
// folders are created first, as an ofstream does not create them.
void WriteTokenBytes(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    cFileSystem::InvalidateCache();
}

// Builds the bytes of a library file through the production writer. It returns a value, so it can
// only use EXPECT: a failed write is reported, but the caller goes on with whatever bytes were
// left.
std::vector<uint8_t> Library(const std::vector<cTextLibraryEntry>& entries)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(WriteTextLibrary(entries, bytes, error)) << error;
    return bytes;
}

// An installation folder holding a text library and a key table.
class TokenTest : public ::testing::Test
{
protected:
    // Points both search folders into the temporary folder before a test writes or loads anything.
    // The current directory is put at the root, so bare names such as "qarv3text.dll" are looked
    // up from there.
    void SetUp() override
    {
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        cFileSystem::SetUserFolder((m_Folder.Path() / "user").string());
        OsChangeDirectory(u"\\");
    }
    // The loaded library and the key table are shared by the whole process, not held by the
    // fixture, so they are released here; otherwise the next test could resolve this test's
    // tokens.
    void TearDown() override { FreeTextLibrary(); ClearTokenTable(); }

    // Only writes the two files. A test must still call LoadTextLibraryFile, which opens the
    // library and reads the key table in the same call.
    void Install(const std::vector<cTextLibraryEntry>& texts, const std::vector<cStringTableEntry>& keys)
    {
        WriteTokenBytes(m_Folder.Path() / "qarv3text.dll", Library(texts));
        WriteTokenBytes(m_Folder.Path() / "stringtable.xfr", WriteStringTable(keys));
    }

    // Turns a null answer into the word "<null>", since a std::u16string must not be built from a
    // null pointer and an empty text would look the same as a failed lookup.
    static std::u16string Text(const char16_t* key)
    {
        const char16_t* t = ResolveTokenText(key);
        return t ? std::u16string(t) : u"<null>";
    }

    // Being a member, the folder outlives TearDown, so the library is released before the folder
    // object is destroyed.
    cTempFolder m_Folder{"text_tokens"};
};
}

TEST(TextLibraryFile, RoundTripsAndServesStringsThroughTheLibraryCalls)
{
    // The ids are ascending with gaps and reach 65535, the largest 16-bit value; the middle text
    // holds a character outside Latin-1, so a narrowing to 8 bits would show.
    const std::vector<cTextLibraryEntry> entries = {{1, u"One"}, {7, u"Gr\u00fc\u00dfe \u4e16"}, {65535, u"Last"}};
    std::vector<cTextLibraryEntry> back;
    std::string error;
    const std::vector<uint8_t> bytes = Library(entries);
    ASSERT_TRUE(ParseTextLibrary(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].id, 7u);
    EXPECT_EQ(back[1].text, u"Gr\u00fc\u00dfe \u4e16");

    cTempFolder folder("text_library");
    cFileSystem::SetInstallFolder(folder.Path().string());
    OsChangeDirectory(u"\\");
    // The file is written as "Texts.DLL" and opened as "texts.dll", so the load also depends on
    // names matching without regard to case.
    WriteTokenBytes(folder.Path() / "Texts.DLL", bytes);
    HMODULE module = OsLoadLibrary(u"texts.dll");
    ASSERT_NE(module, nullptr);
    // A text library has strings but no functions, so asking it for an export gives null although
    // the module handle is valid.
    EXPECT_EQ(OsGetProcAddress(module, "Attach"), nullptr);
    // Five units hold "Last" and its terminator exactly, while the seven-character text of id 7
    // has to be cut.
    char16_t buffer[5];
    EXPECT_EQ(OsLoadString(module, 65535, buffer, 5), 4);
    EXPECT_EQ(std::u16string(buffer), u"Last");
    EXPECT_EQ(OsLoadString(module, 7, buffer, 5), 4);   // cut to capacity - 1, terminated
    EXPECT_EQ(std::u16string(buffer), u"Gr\u00fc\u00df");
    // Id 2 lies in the gap between 1 and 7. The answer is 0 and the buffer is terminated at its
    // start, so the text left by the previous call does not remain.
    EXPECT_EQ(OsLoadString(module, 2, buffer, 5), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(OsFreeLibrary(module));
    EXPECT_EQ(OsLoadString(module, 1, buffer, 5), 0);   // freed
}

TEST(TextLibraryFile, RefusesBadFiles)
{
    // The patches below rely on this layout: magic at 0, version at 4, count at 8, then for each
    // entry an id, a length and the 16-bit characters. The first entry has its id at 12, its
    // length at 16 and "ab" at 20 to 23, so the second id is at 24.
    const std::vector<uint8_t> good = Library({{1, u"ab"}, {2, u"c"}});
    // Returns a copy of the good file with one 32-bit little-endian word replaced; 1000, for
    // instance, becomes E8 03 00 00. There is no bounds check, so all four bytes from the offset
    // on must lie inside the file.
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    // The order matters: the loader check at the end takes the row "count beyond the file" by its
    // index 3. In "ids out of order" the second id becomes 1, equal to the first, so ids must rise
    // strictly.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"bad magic", patched(0, 0x4C54584Eu)},
        {"version", patched(4, 2)},
        {"count beyond the file", patched(8, 0x10000000u)},
        {"id zero", patched(12, 0)},
        {"ids out of order", patched(12 + 8 + 4, 1)},
        {"text length beyond the file", patched(16, 1000)},
        {"cut record", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"bytes after the last text", trailing},
    };
    for (const Case& c : cases) {
        // The output starts with an entry in it, so finding it empty afterwards shows that a
        // refusal clears the caller's list and does not merely leave it alone.
        std::vector<cTextLibraryEntry> out{{9, u"x"}};
        std::string error;
        EXPECT_FALSE(ParseTextLibrary(c.bytes.data(), c.bytes.size(), out, error)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // The writer keeps the same rules as the parser: a repeated id and the id 0 are refused before
    // a file can come of them.
    EXPECT_FALSE(WriteTextLibrary({{2, u"a"}, {2, u"b"}}, bytes, error));
    EXPECT_FALSE(WriteTextLibrary({{0, u"a"}}, bytes, error));

    // A refused text library is not handed to the system loader either.
    cTempFolder folder("text_library_bad");
    cFileSystem::SetInstallFolder(folder.Path().string());
    WriteTokenBytes(folder.Path() / "bad.dll", cases[3].bytes);
    EXPECT_EQ(OsLoadLibrary(u"bad.dll"), nullptr);
}

TEST(StringTableFile, RoundTripsAndRefusesBadFiles)
{
    // A negative id and an empty key are both valid in the file format; whether an id leads to a
    // text is decided later, at lookup.
    const std::vector<cStringTableEntry> entries = {{"T_A", 1}, {"T_B", -3}, {"", 4}};
    const std::vector<uint8_t> bytes = WriteStringTable(entries);
    std::vector<cStringTableEntry> back;
    std::string error;
    ASSERT_TRUE(ParseStringTable(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].key, "T_B");
    EXPECT_EQ(back[1].id, -3);

    // Writes a table as bare 32-bit words: the count, then for each entry a key length, the key
    // bytes and the id. An entry with an empty key is therefore just two words, 0 and its id.
    auto raw = [](std::initializer_list<int32_t> words) {
        cByteWriter w;
        for (int32_t v : words)
            w.WriteS32(v);
        return w.Take();
    };
    // A refused file gives nothing; a damaged one the entries before the damage.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        // The number of entries that must remain in the output after the parser has answered
        // false.
        size_t kept;
    };
    // In {2, 0, 7} the count promises two entries, but only the one with an empty key and id 7
    // follows, so one is kept. "id cut short" takes two bytes off the last id of the round-trip
    // table, which leaves its first two entries.
    const std::vector<Case> cases = {
        {"no count", {1, 0}, 0},
        {"count 0", raw({0}), 0},
        {"negative count", raw({-5}), 0},
        {"entry missing", raw({2, 0, 7}), 1},
        {"negative key length", raw({2, 0, 7, -1, 7}), 1},
        {"key length past the end", raw({1, 1000000, 7}), 0},
        {"id cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 2), 2},
        {"count beyond the entries", raw({1000000000, 0, 5, 0, 6}), 2},
    };
    // The list is reused from case to case and still holds the three round-trip entries at the
    // first one, so a kept count of 0 also proves that old contents are cleared.
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseStringTable(c.bytes.data(), c.bytes.size(), back, error)) << c.what;
        EXPECT_EQ(back.size(), c.kept) << c.what;
    }

    // A key of 1000 bytes or more is refused alone; the entries around it stay.
    const std::vector<uint8_t> longKey = WriteStringTable({{"T_A", 1}, {std::string(1000, 'k'), 2}, {"T_C", 3}});
    // Unlike damage, an overlong key does not fail the parse: the answer is true and reading goes
    // on behind it, leaving "T_A" and "T_C".
    ASSERT_TRUE(ParseStringTable(longKey.data(), longKey.size(), back, error));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].key, "T_C");
}

TEST_F(TokenTest, TokensResolveThroughTheKeyTableAndTheLibrary)
{
    // Both files are chosen together: "T_NoString" names id 99, which the library lacks, "T_Twice"
    // appears with ids 2 and 3, and the 12000-character text is longer than a token text may be.
    Install({{1, u"Dialogs failed"}, {2, u"Old"}, {3, u"New"}, {4, std::u16string(12000, u'x')}, {5, u"Caf\u00e9"}},
            {{"T_ERROR_DlgInitError", 1}, {"T_Twice", 2}, {"T_Twice", 3}, {"T_Zero", 0}, {"T_Negative", -1},
             {"T_Long", 4}, {"T_NoString", 99}, {"T_Caf\xe9", 5}});
    LoadTextLibraryFile(u"qarv3text.dll");
    ASSERT_NE(GetTextLibraryHandle(), nullptr);
    EXPECT_EQ(std::u16string(GetTextLibraryName()), u"qarv3text.dll");

    struct Case
    {
        const char16_t* key;
        std::u16string text;
    };
    const Case cases[] = {
        {u"T_ERROR_DlgInitError", u"Dialogs failed"},
        {u"t_error_dlginiterror", u"Dialogs failed"},   // keys match without regard to case
        {u"T_Twice", u"New"},                            // the later entry wins
        {u"T_Zero", u"<null>"},
        {u"T_Negative", u"<null>"},
        {u"T_NoString", u"<null>"},                      // in the table, not in the library
        {u"T_Missing", u"<null>"},
        {u"T_Caf\u00e9", u"Caf\u00e9"},                  // 8-bit keys are widened by the code page
        {nullptr, u"<null>"},
    };
    // The null key is a case of its own, so the failure message must not convert it.
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.key), c.text) << (c.key ? U16ToUtf8(c.key) : "null");
    // A text that is too long is cut, not refused; one unit of the capacity is kept for the
    // terminator.
    EXPECT_EQ(Text(u"T_Long").size(), static_cast<size_t>(kTokenTextCapacity - 1));
    // The id lookup follows the same rules as the text lookup: case is ignored and the later
    // entry, 3, wins.
    EXPECT_EQ(LookupTokenId(u"T_TWICE"), 3);
}

TEST_F(TokenTest, WithoutLibraryOrKeyTableEveryTokenIsNull)
{
    Install({{1, u"Text"}}, {{"T_Key", 1}});
    fs::remove(m_Folder.Path() / "qarv3text.dll");
    // fs::remove does not go through cFileSystem, so its cache has to be dropped by hand or the
    // library could still seem to be there.
    cFileSystem::InvalidateCache();
    LoadTextLibraryFile(u"qarv3text.dll");
    EXPECT_EQ(GetTextLibraryHandle(), nullptr);
    // The key table is read even when the library cannot be opened: the id is known, and only the
    // step from id to text fails.
    EXPECT_EQ(LookupTokenId(u"T_Key"), 1);
    EXPECT_EQ(ResolveTokenText(u"T_Key"), nullptr);

    // Loading another library replaces the whole table; a bad key table leaves it empty.
    Install({{1, u"Text"}}, {{"T_Key", 1}});
    // Four zero bytes are a table with count 0, which the parser refuses. "T_Key" was 1 after the
    // first load and must now give 0, the answer for an unknown key.
    WriteTokenBytes(m_Folder.Path() / "stringtable.xfr", {0, 0, 0, 0});
    LoadTextLibraryFile(u"qarv3text.dll");
    EXPECT_NE(GetTextLibraryHandle(), nullptr);
    EXPECT_EQ(LookupTokenId(u"T_Key"), 0);
    EXPECT_EQ(ResolveTokenText(u"T_Key"), nullptr);

    // A key table cut inside its third entry keeps the two before it.
    std::vector<uint8_t> cut = WriteStringTable({{"T_Key", 1}, {"T_Other", 2}, {"T_Third", 3}});
    // The id is the last field of an entry and four bytes long, so cutting three bytes leaves the
    // third entry with one byte of its id.
    cut.resize(cut.size() - 3);
    WriteTokenBytes(m_Folder.Path() / "stringtable.xfr", cut);
    // False reports the damage, yet the entries read before it are in use. The library from the
    // last load is still open, so "T_Key" resolves to its text again.
    EXPECT_FALSE(ReadStringTable());
    EXPECT_EQ(LookupTokenId(u"T_Key"), 1);
    EXPECT_EQ(LookupTokenId(u"T_Other"), 2);
    EXPECT_EQ(LookupTokenId(u"T_Third"), 0);
    EXPECT_EQ(std::u16string(ResolveTokenText(u"T_Key")), u"Text");
}

// Every "T_..." key written in the game's code or data has a text in the staged
// text library.
TEST(TextKeys, EveryKeyInCodeAndDataHasAText)
{
    const fs::path stage = fs::path(GAME_BINARY_DIR) / "stage";
    ASSERT_TRUE(fs::exists(stage / "qarv3text.dll")) << "the build stages the text library";
    cFileSystem::SetInstallFolder(stage.string());
    cTempFolder user("text_keys_user");
    cFileSystem::SetUserFolder(user.Path().string());
    OsChangeDirectory(u"\\");
    LoadTextLibraryFile(u"qarv3text.dll");

    // The last character must be a letter or a digit, so a quoted prefix ending in an underscore
    // does not count as a key. The group leaves out the quotes.
    const std::regex key("\"(T_[A-Za-z0-9_]*[A-Za-z0-9])\"");
    // A set reports a key once per file name, however often it is written there, and in sorted
    // order.
    std::set<std::string> missing;
    // The start-up reads these before anything else can show a text.
    for (const char* k : {"T_DISTRIBUTION_ID", "T_ERROR_RunningIn8Bit", "T_ERROR_UnableInitGraphicSubSys",
                          "T_ERROR_CompatibilityCompTex", "T_ERROR_InitGraphicSubSystem", "T_ERROR_DlgInitError",
                          "T_ERROR_GameInitError", "T_ERROR_LowVirtualMemory", "T_ERROR_InsufficientVirtualMemory"}) {
        if (!ResolveTokenText(Utf8ToU16(k).c_str()))
            missing.insert(std::string(k) + " (start-up)");
    }
    const char16_t* distribution = ResolveTokenText(u"T_DISTRIBUTION_ID");
    EXPECT_TRUE(distribution && IsDigitString(distribution));
    // Code/Tests is left out, as tests use keys that have no text on purpose, such as "T_Missing"
    // above. A root folder that does not exist makes the iterator throw, which fails the test.
    for (const char* root : {"Code/Source", "Code/Tools", "Data"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(GAME_SOURCE_DIR) / root)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // The iterators below point into this string, so it has to live until the match loop
            // is over.
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            for (auto m = std::sregex_iterator(text.begin(), text.end(), key); m != std::sregex_iterator(); ++m) {
                if (!ResolveTokenText(Utf8ToU16((*m)[1].str()).c_str()))
                    missing.insert((*m)[1].str() + " in " + entry.path().filename().string());
            }
        }
    }
    // This test has no fixture to clean up after it, so it frees the shared state itself. Nothing
    // after the loading step returns early, so this point is reached before failures are reported.
    FreeTextLibrary();
    ClearTokenTable();
    for (const std::string& m : missing)
        ADD_FAILURE() << "no text for " << m;
    EXPECT_TRUE(ResolveTokenText(u"T_DISTRIBUTION_ID") == nullptr);   // freed again
}
