// Tab-delimited tables (core/cTabDelimitedFile): rows, cells, comments, the
// handler stopping a load, and where the file is read from.
#include "TempFolder.h"

#include "core/FileSystem.h"
#include "core/cArchive.h"
#include "core/cArchiveList.h"
#include "core/cArchiveWriter.h"
#include "core/cFileLoader.h"
#include "core/cTabDelimitedFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Cells = std::vector<std::pair<int32_t, std::string>>;

// Records every cell; stops the load on cell number stopAt (1-based) when set.
class cRecordingTable : public cTabDelimitedFile
{
public:
    // Filled in delivery order. A row has no marker of its own, so a column of 0 is what shows
    // that a new row began.
    Cells cells;
    size_t stopAt = 0;

    // The cell is stored before the limit is tested, so the cell that stops the load is recorded
    // too. With stopAt 3 the calls return true, true and then false, and cells holds three
    // entries.
    bool ReadCell(int32_t column, const char* cell) override
    {
        cells.emplace_back(column, cell);
        return stopAt == 0 || cells.size() < stopAt;
    }
};

// Passes the text by pointer and size, so zero bytes inside it reach the parser. Each call uses a
// fresh table, and result may be left null when the caller only wants the cells.
Cells CellsOf(const std::string& text, bool* result = nullptr)
{
    cRecordingTable table;
    const bool ok = table.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (result)
        *result = ok;
    return table.cells;
}

struct RowCase
{
    // Becomes the test's name once other characters are replaced by underscores, so it must stay
    // unique among the cases even after that replacement.
    const char* what;
    std::string text;
    Cells cells;
};

class TableRows : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(TableRows, DeliversCellsWithTheirColumns)
{
    // Starts out false, so the check below passes only if LoadText really reported success.
    bool ok = false;
    EXPECT_EQ(CellsOf(GetParam().text, &ok), GetParam().cells);
    EXPECT_TRUE(ok);
}

// Columns restart at 0 with each row, and skipped rows leave no trace in the cells. In
// ";1\r;2\r\n;3\r\n\r\r\nz" three comment rows are followed by one empty row ended by CR and one
// ended by CR LF, so z is the only cell and has column 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, TableRows,
    ::testing::Values(
        RowCase{"two rows", "a\tb\r\nc\td", {{0, "a"}, {1, "b"}, {0, "c"}, {1, "d"}}},
        RowCase{"comment and empty rows", "; x\r\n\r\ny\r\n", {{0, "y"}}},
        RowCase{"empty cells between and at the end", "a\t\tb\t\r\n", {{0, "a"}, {1, ""}, {2, "b"}, {3, ""}}},
        RowCase{"row beginning with TAB", "\tb\r", {{0, ""}, {1, "b"}}},
        RowCase{"bare LF belongs to the cell", "a\nb\r", {{0, "a\nb"}}},
        RowCase{"CR without LF ends a row", "a\rb\r", {{0, "a"}, {0, "b"}}},
        RowCase{"last row without CR", "a\r\nb\tc", {{0, "a"}, {0, "b"}, {1, "c"}}},
        RowCase{"only the first byte marks a comment", "a\t;b\r\n ;c\r\n", {{0, "a"}, {1, ";b"}, {0, " ;c"}}},
        RowCase{"comment rows one after another", ";1\r;2\r\n;3\r\n\r\r\nz", {{0, "z"}}},
        RowCase{"comment as the last row", "a\r\n;end", {{0, "a"}}},
        RowCase{"second LF after CR is a cell byte", "a\r\n\nb\r\n", {{0, "a"}, {0, "\nb"}}},
        RowCase{"no trimming or quoting", " \"x y\" \t\\t\r\n", {{0, " \"x y\" "}, {1, "\\t"}}},
        RowCase{"TAB at the very end gives no cell", "a\t", {{0, "a"}}},
        RowCase{"empty text", "", {}},
        RowCase{"only comments", ";\r\n;;\r\n", {}}),
    [](const ::testing::TestParamInfo<RowCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "two rows" becomes
        // two_rows. The cast to unsigned char is needed because isalnum is undefined for negative
        // char values.
        std::string name;
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(TableCells, HandlerStopsTheLoad)
{
    cRecordingTable table;
    // The third cell is "c", the first of the second row, so the stop falls in the middle of a row
    // and neither "d" nor "e" may arrive.
    table.stopAt = 3;
    const std::string text = "a\tb\r\nc\td\r\ne\r\n";
    EXPECT_FALSE(table.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(table.cells, (Cells{{0, "a"}, {1, "b"}, {0, "c"}}));
    // Nothing of the load is kept: the next load starts afresh.
    table.cells.clear();
    // Zero switches the stop off. The recorder only appends, so its cells also had to be emptied
    // before the same object is loaded again.
    table.stopAt = 0;
    EXPECT_TRUE(table.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(table.cells.size(), 5u);
}

TEST(TableCells, LongCellsAreDeliveredWhole)
{
    // Longer than the initial cell buffer, then short again, then longer still.
    const std::string big(5000, 'x');
    const std::string bigger(70000, 'y');
    // The short "z" straight after 5000 bytes would show leftovers if the buffer's end were not
    // reset. The last cell has no CR, so the end of the text must deliver it whole as well.
    const Cells cells = CellsOf(big + "\tz\r\n" + bigger);
    // An assertion that ends the test, because the lines below index the first three cells.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], (std::pair<int32_t, std::string>{0, big}));
    EXPECT_EQ(cells[1], (std::pair<int32_t, std::string>{1, "z"}));
    EXPECT_EQ(cells[2], (std::pair<int32_t, std::string>{0, bigger}));
}

TEST(TableCells, ZeroByteEndsTheCellTextOnly)
{
    // A zero byte inside a cell shortens its text; the next cell still follows.
    const std::string text("a\0b\tc\r\n", 7);
    // The handler receives a plain C string, so "a", zero, "b" is read back as "a" alone. The
    // parser itself goes by the given size, 7 bytes here, and still finds the TAB and "c" in
    // column 1.
    EXPECT_EQ(CellsOf(text), (Cells{{0, "a"}, {1, "c"}}));
}

// Files: a loose file in the user folder over the installation folder, names
// resolved without regard to case, a missing file an empty table.
class TableFiles : public ::testing::Test
{
protected:
    // Both folders are settings of cFileSystem rather than of a table, so they are set again for
    // each test.
    void SetUp() override
    {
        cFileSystem::SetInstallFolder(std::string(GAME_FIXTURES_DIR) + "/tables");
        cFileSystem::SetUserFolder(m_User.string());
    }

    // Must be declared before m_User, which is a reference taken from it. Members are initialised
    // in the order of their declaration.
    cTempFolder m_Folder{"tables-test"};
    const fs::path& m_User = m_Folder.Path();
};

TEST_F(TableFiles, LoadsFromTheInstallationFolder)
{
    cRecordingTable table;
    EXPECT_TRUE(table.Load("Graphics\\Unittypes.txt"));
    // The three rows hold 3, 4 and 2 cells, 9 in all, a total that HandlerMayLoadAnotherTable
    // relies on. A change to the fixture file has to be carried over to both tests.
    EXPECT_EQ(table.cells, (Cells{{0, "Pikeman"}, {1, "12"}, {2, "3"},
                                  {0, "Knight"}, {1, "20"}, {2, ""}, {3, "9"},
                                  {0, "Last row"}, {1, "no CR"}}));
}

TEST_F(TableFiles, UserFolderCopyWins)
{
    fs::create_directories(m_User / "graphics");
    // Binary mode keeps CR LF as written on every platform. The stream is a temporary, so the file
    // is flushed and closed at the end of this statement, before the load reads it.
    std::ofstream(m_User / "graphics" / "UNITTYPES.txt", std::ios::binary) << "Mine\t1\r\n";
    // The file was written with std::ofstream, not through cFileSystem, so whatever it has cached
    // about the folders is dropped before the lookup.
    cFileSystem::InvalidateCache();
    cRecordingTable table;
    EXPECT_TRUE(table.Load("Graphics\\Unittypes.txt"));
    EXPECT_EQ(table.cells, (Cells{{0, "Mine"}, {1, "1"}}));
}

TEST_F(TableFiles, MissingFileIsAnEmptyTable)
{
    cRecordingTable table;
    // True only means that no handler stopped the load. A caller cannot tell a missing file or a
    // null name from an empty table by the result.
    EXPECT_TRUE(table.Load("Graphics\\NoSuchTable.txt"));
    EXPECT_TRUE(table.Load(nullptr));
    EXPECT_TRUE(table.cells.empty());
}

// A handler may load another table while its own load is under way.
class cNestingTable : public cTabDelimitedFile
{
public:
    Cells outer;
    Cells inner;

    // Copies the outer cell before starting the inner load, so the text is kept whatever happens
    // to the buffer behind the pointer. Only the first cell triggers the inner load, as outer has
    // size 1 just once.
    bool ReadCell(int32_t column, const char* cell) override
    {
        outer.emplace_back(column, cell);
        if (outer.size() == 1) {
            cRecordingTable other;
            other.Load("Graphics\\Unittypes.txt");
            inner = other.cells;
        }
        return true;
    }
};

TEST_F(TableFiles, HandlerMayLoadAnotherTable)
{
    fs::create_directories(m_User);
    // Cells "b" and "c" come after the nested load, one in the same row and one in the next. They
    // would be lost or get wrong columns if the two loads shared their position or buffer.
    std::ofstream(m_User / "outer.txt", std::ios::binary) << "a\tb\r\nc";
    cFileSystem::InvalidateCache();
    cNestingTable table;
    EXPECT_TRUE(table.Load("outer.txt"));
    EXPECT_EQ(table.outer, (Cells{{0, "a"}, {1, "b"}, {0, "c"}}));
    EXPECT_EQ(table.inner.size(), 9u);
}

// Tables missing on disk come from the table archive (archive 1), found by
// file name and extension alone; a loose file still wins over the member.
class TableArchiveTest : public TableFiles
{
protected:
    // The base class sets the folders first, because the archive is written and opened under a
    // relative name. The archive must be on disk before the tables are loaded through it.
    void SetUp() override
    {
        TableFiles::SetUp();
        cArchiveWriter tables;
        const std::string packed = "; packed\r\nSquire\t4\r\n";
        // 12000 bytes and the four of "\tend" make 12004, so the cell after the long one also
        // shows that reading continued to the member's end.
        const std::string big = std::string(12000, 'b') + "\tend";  // more than the scratch buffer holds
        tables.AddMember(u"MAPOBJECTS.txt", reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
        tables.AddMember(u"big.txt", reinterpret_cast<const uint8_t*>(big.data()), big.size());
        // Has the same name as a loose fixture file, so that the test can tell which of the two
        // was read: "packed" or "Pikeman".
        tables.AddMember(u"unittypes.txt", reinterpret_cast<const uint8_t*>("packed\r"), 7);
        const std::vector<uint8_t> bytes = tables.Build();
        ASSERT_TRUE(cFileSystem::WriteWholeFile(u"tdf.ipq", bytes.data(), bytes.size()));

        // Starting from an empty list fixes the positions: m_Scripts becomes archive 0 and
        // m_Tables archive 1, the one searched for tables. Swapping the two Add calls would break
        // the lookup.
        cArchiveList::Global() = cArchiveList{};
        cFileLoader::SetFallbackHook(OpenFromArchives);
        cArchiveList::Global().Add(&m_Scripts);
        cArchiveList::Global().Add(&m_Tables);
    }
    // The list was given pointers to this fixture's archives, which are destroyed with it. List
    // and hook are global, so both are reset here to keep later tests from reaching dead objects.
    void TearDown() override
    {
        cArchiveList::Global() = cArchiveList{};
        cFileLoader::SetFallbackHook(nullptr);
    }

    cArchive m_Scripts{u"gs.ipq"};   // missing: finds nothing
    cArchive m_Tables{u"tdf.ipq"};
};

TEST_F(TableArchiveTest, MembersStandInForMissingFiles)
{
    cRecordingTable table;
    // The member is stored as MAPOBJECTS.txt without a folder, so this match needs the folder
    // dropped and the case ignored. Its comment row is skipped as in a loose file.
    EXPECT_TRUE(table.Load("Graphics\\MapObjects.txt"));
    EXPECT_EQ(table.cells, (Cells{{0, "Squire"}, {1, "4"}}));

    cRecordingTable big;
    EXPECT_TRUE(big.Load("big.txt"));
    ASSERT_EQ(big.cells.size(), 2u);
    EXPECT_EQ(big.cells[0].second, std::string(12000, 'b'));
    EXPECT_EQ(big.cells[1], (std::pair<int32_t, std::string>{1, "end"}));

    // The installation folder's loose copy wins over the member.
    cRecordingTable loose;
    EXPECT_TRUE(loose.Load("Graphics\\Unittypes.txt"));
    EXPECT_EQ(loose.cells.front().second, "Pikeman");

    cRecordingTable missing;
    EXPECT_TRUE(missing.Load("Graphics\\Missing.txt"));
    EXPECT_TRUE(missing.cells.empty());
}

} // namespace
