// File, directory and host-query operators.
#include "ScriptFixture.h"

#include "core/OsLayer.h"

class FileOpsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        CaptureErrors();
        // def needs a begun dictionary. This one stays begun for the whole test, so names such as
        // last or f survive from one text to the next.
        ASSERT_TRUE(Run("20 dict begin"));
    }

    void WriteFile(const std::u16string& name, const std::string& bytes)
    {
        ASSERT_TRUE(cFileSystem::WriteWholeFile(name, bytes.data(), bytes.size()));
    }

    // Runs a text on an empty stack; the stack and the reported errors afterwards.
    std::string StackAfter(const std::string& text)
    {
        // Errors are cleared here as well, so m_Errors holds only those of the latest text.
        m_Errors.clear();
        m_pInterp->ClearOperands();
        EXPECT_TRUE(Run(text)) << text;
        return Stack();
    }

    // Runs a text on an empty stack and checks the stack and the one reported
    // error (none when error is null).
    void Expect(const std::string& text, const std::string& stack, const char* error)
    {
        EXPECT_EQ(StackAfter(text), stack) << text;
        if (!error)
        {
            EXPECT_TRUE(m_Errors.empty()) << text;
            return;
        }
        // The size is asserted first because m_Errors[0] may not be read when no error came. A
        // failure ends only this helper, not the test.
        ASSERT_EQ(m_Errors.size(), 1u) << text;
        EXPECT_EQ(m_Errors[0], error) << text;
    }

    // The texts of the string elements of the literal array i places below the top.
    std::vector<std::string> ArrayTexts(int32_t i)
    {
        // If the operand is not an array, GetArray gives null, the loop does not run and the
        // result is empty.
        std::vector<std::string> out;
        const GSArray* pArray = m_pInterp->GetArray(m_pInterp->OperandAt(i));
        for (int32_t k = 0; pArray && k < pArray->m_iCount; ++k)
            out.push_back(U16ToUtf8(m_pInterp->ObjectToText(pArray->m_pElements[k], false)));
        return out;
    }

    // Counts the slots that hold a file, whether or not a script still has an object for it.
    int32_t OpenSlots()
    {
        int32_t n = 0;
        for (int32_t i = 0; i < GS_FILE_SLOTS; ++i)
            n += m_pInterp->FileSlot(i).m_pFile != nullptr;
        return n;
    }
};

TEST_F(FileOpsTest, TenSlotsAndStaleFileObjects)
{
    WriteFile(u"f.txt", "xy");
    Expect("\"missing.txt\" \"r\" file", "", "file : File Error");
    // A failed open must not use up a slot.
    EXPECT_EQ(OpenSlots(), 0);

    Expect("10 { \"f.txt\" \"r\" file } repeat", "? ? ? ? ? ? ? ? ? ?", nullptr);
    EXPECT_EQ(OpenSlots(), 10);
    EXPECT_EQ(m_pInterp->FileSlot(9).m_Name, u"f.txt");   // the slot's own copy
    // The tenth file object is kept as last, and clear drops the other nine. Dropping objects
    // closes nothing, so all ten slots stay taken and the next open fails.
    ASSERT_TRUE(Run("/last exch def clear"));
    Expect("\"f.txt\" \"r\" file", "", "file : Maximum Files Exceeded");

    // A closed slot is taken by the next file; objects of the old file are stale.
    Expect("last closefile /again \"f.txt\" \"r\" file def again read last read", "120 -1", "read : File Error");
    // One slot was freed and taken again. The read through again gave 120, the 'x', and -1 for
    // success, while last failed although its old slot is in use.
    EXPECT_EQ(OpenSlots(), 10);
    struct Case { const char* text; const char* error; };
    // The order matters: the fourth case closes again for good, its first closefile succeeding and
    // only the second reporting an error. The cases after it use no file object.
    const Case cases[] = {
        {"last closefile", "closefile : File Error"},
        {"last 65 write", "write : File Error"},
        {"last \"....\" readline", "readline : File Error"},
        {"again closefile again closefile", "closefile : File Error"},
        {"5 \"r\" file", "file : Invalid Operand Type"},
        {"\"f.txt\" 5 file", "file : Invalid Operand Type"},
        {"5 closefile", "closefile : Invalid Operand Type"},
        {"5 read", "read : Invalid Operand Type"},
        {"5 65 write", "write : Invalid Operand Type"},
        {"5 \"....\" readline", "readline : Invalid Operand Type"},
    };
    for (const Case& c : cases)
        Expect(c.text, "", c.error);
}

TEST_F(FileOpsTest, ReadAndWriteBytes)
{
    WriteFile(u"three.bin", std::string("a\r\xff", 3));
    // read pushes the byte and -1, or just 0 at the end. "3 -1 roll" brings the file back above
    // these two: f 97 -1 becomes 97 -1 f. The byte 0xff comes back as 255, so it cannot be
    // mistaken for the flag, and binary mode keeps the 13.
    EXPECT_EQ(StackAfter("\"three.bin\" \"rb\" file dup read 3 -1 roll dup read 3 -1 roll dup read 3 -1 roll "
                         "dup read exch closefile"),
              "97 -1 13 -1 255 -1 0");
    EXPECT_TRUE(m_Errors.empty());

    // Only the low byte is written: 321 - 256 = 65, which is 'A'. The real 1.5 is refused and adds
    // nothing, so the file holds two bytes.
    Expect("/o \"Out\\\\new.bin\" \"wb\" file def o 321 write o 10 write o 1.5 write o closefile", "",
           "write : Invalid Operand Type");
    EXPECT_EQ(ReadUserFile("Out/new.bin"), "A\n");
}

// The size of the open file, read or written, also when its slot was reused
// (the object then carries a later generation of the slot).
TEST_F(FileOpsTest, LengthOfAnOpenFileIsItsSize)
{
    WriteFile(u"five.bin", "12345");
    // The first read moves past '1'. length then gives the full 5, not the rest, and leaves the
    // position alone, as the next read returns 50, the '2'.
    Expect("\"five.bin\" \"rb\" file dup read pop pop dup length exch dup read pop exch closefile", "5 50", nullptr);
    Expect("\"five.bin\" \"r\" file closefile \"five.bin\" \"r\" file dup length exch closefile", "5", nullptr);
    // Bytes count as soon as they are written, before the file is closed.
    Expect("/o \"grow.bin\" \"wb\" file def o length o 65 write o 66 write o length o closefile", "0 2", nullptr);
    Expect("/o \"five.bin\" \"r\" file def o closefile o length", "", "length : File Error");
}

TEST_F(FileOpsTest, ReadlineSplitsAtTheCapacityAndDropsLineEnds)
{
    WriteFile(u"lines.txt", "one\r\ntwo\n\nthree");
    WriteFile(u"long.txt", "0123456789\n");
    WriteFile(u"pair.txt", "ab\r\ncd");
    // The length is given because the text holds zero bytes and would otherwise end after the 'h'.
    // It is five two-byte characters with the low byte first.
    WriteFile(u"wide.txt", std::string("h\0i\0\r\0\n\0z\0", 10));
    struct Case { const char* open; const char* string; std::vector<std::string> lines; };
    // One place of the string stays unused: with five places, the ten digits come out as 0123,
    // 4567 and 89. An empty line still gives -1, and so does a last line without a line end; only
    // the call after it gives 0.
    const Case cases[] = {
        {"\"lines.txt\" \"r\"", "\"........\"", {"\"one\" -1", "\"two\" -1", "\"\" -1", "\"three\" -1", "0"}},
        {"\"long.txt\" \"r\"", "\".....\"", {"\"0123\" -1", "\"4567\" -1", "\"89\" -1", "0"}},
        // In a text stream the pair is one character, so it fits where the line does.
        {"\"pair.txt\" \"r\"", "\"....\"", {"\"ab\" -1", "\"cd\" -1", "0"}},
        {"\"wide.txt\" \"rb\"", "\"........\"", {"\"hi\" -1", "\"z\" -1", "0"}},
    };
    for (const Case& c : cases)
    {
        // Each case redefines f and s, and s is filled again by every readline on that file.
        ASSERT_TRUE(Run(std::string("/f ") + c.open + " file def /s " + c.string + " def"));
        for (const std::string& line : c.lines)
            EXPECT_EQ(StackAfter("f s readline"), line) << c.open;
        EXPECT_EQ(StackAfter("f closefile"), "");
        EXPECT_TRUE(m_Errors.empty()) << c.open;
    }
}

TEST_F(FileOpsTest, ExistenceOfFilesAndFolders)
{
    WriteFile(u"Data\\Here.txt", "x");
    struct Case { const char* text; const char* stack; };
    // Case and the kind of slash do not matter. Each operator answers only for its own kind: a
    // folder does not count as an existing file, nor a file as a directory.
    const Case cases[] = {
        {"\"data/here.txt\" fileexists \"DATA\\\\HERE.TXT\" isdirectory", "-1 0"},
        {"\"Data\" fileexists \"data\" isdirectory", "0 -1"},
        {"\"nothere\" fileexists \"nothere\" isdirectory \"\" isdirectory", "0 0 0"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StackAfter(c.text), c.stack) << c.text;
        EXPECT_TRUE(m_Errors.empty()) << c.text;
    }
    EXPECT_EQ(StackAfter("5 fileexists 5 isdirectory"), "0");
    ASSERT_EQ(m_Errors.size(), 2u);
    EXPECT_EQ(m_Errors[0], "fileexists : Invalid Operand Type");
    EXPECT_EQ(m_Errors[1], "isdirectory : Invalid Operand Type");

    // Relative paths are taken from the current folder.
    ASSERT_EQ(OsChangeDirectory(u"Data"), 0);
    // From inside Data, "..\data" leads back to the folder itself, while "data" would be a folder
    // within it, which does not exist.
    EXPECT_EQ(StackAfter("\"here.txt\" fileexists \"..\\\\data\" isdirectory \"data\" isdirectory"), "-1 -1 0");
    // Goes back to the root, where relative names started before this check.
    ASSERT_EQ(OsChangeDirectory(u"\\"), 0);
}

TEST_F(FileOpsTest, DirStoresNamesIntoTheArray)
{
    // The files are written out of order, so the expected a to e shows that dir delivers them
    // sorted. x.txt is there to be left out by the pattern.
    for (const char16_t* name : {u"s\\e.gs", u"s\\a.gs", u"s\\c.gs", u"s\\b.gs", u"s\\d.gs", u"s\\x.txt"})
        WriteFile(name, "");
    struct Case
    {
        const char* text;   // leaves the array and the count
        std::vector<std::string> elements;
        const char* count;
        const char* error;
    };
    // Names go into the existing strings, and "a.gs" fills four places exactly. With two places
    // only "a." is stored, yet it counts, and dir stops there. An element that is no string, or
    // the end of the array, also stops it, keeping what was stored so far.
    const Case cases[] = {
        {"[ \"....\" ] \"s/*.none\"", {"\"....\""}, "0", nullptr},
        {"[ \"....\" \"....\" \"....\" \"....\" \"....\" ] \"s/*.gs\"",
         {"\"a.gs\"", "\"b.gs\"", "\"c.gs\"", "\"d.gs\"", "\"e.gs\""}, "5", nullptr},
        {"[ \"....\" \"....\" ] \"s/*.gs\"", {"\"a.gs\"", "\"b.gs\""}, "2",
         "dir : dir - reached end of array before end of files"},
        {"[ \"....\" 5 ] \"s/*.gs\"", {"\"a.gs\"", "5"}, "1", "dir : dir - invalid array element type"},
        {"[ \"..\" \"....\" ] \"s/*.gs\"", {"\"a.\"", "\"....\""}, "1", "dir : dir - filename wouldn't fit in string"},
        {"[ ] \"s/*.gs\"", {}, "0", "dir : dir - reached end of array before end of files"},
    };
    for (const Case& c : cases)
    {
        // The stack goes from array, pattern to pattern, array, array and then, after the roll, to
        // array, pattern, array. dir takes the upper two, so the array remains below the count, at
        // index 1 for ArrayTexts.
        Expect(std::string(c.text) + " exch dup 3 1 roll dir", std::string("[ ... ] ") + c.count, c.error);
        EXPECT_EQ(ArrayTexts(1), c.elements) << c.text;
    }

    // A bad array still yields a count of 0, while a bad pattern yields nothing but the error.
    Expect("\"s/*\" 5 dir", "0", "dir : dir - invalid argument");
    Expect("5 [ ] dir", "", "dir : Invalid Operand Type");
}

TEST_F(FileOpsTest, EnumfilesRunsTheProcedureFromTheStartingFolder)
{
    for (const char16_t* name : {u"top.gs", u"other.txt", u"s\\b.gs", u"s\\a.gs", u"s\\c.gs", u"s\\x.txt"})
        WriteFile(name, "");
    ASSERT_TRUE(Run("/names 0 def"));
    // Patterns of thousands of stars: one at the longest path the file layer takes
    // still matches, a longer one names nothing (each once took a stack frame per star).
    const std::string longPattern = std::string(cFileSystem::kMaxPathLength - 3, '*') + ".gs";
    // The pattern above is exactly kMaxPathLength long, as its last three characters are ".gs".
    // This one is meant to be beyond that limit.
    const std::string tooLongPattern(20000, '*');
    struct Case { std::string text; const char* stack; std::vector<std::string> printed; };
    // print goes to the hook, so the names arrive in m_Errors. Finding "top.gs" on each pass shows
    // that the procedure runs in the starting folder, not in s. On the first name step replaces
    // itself by { exit }, so the second name pushes its 7 and then ends the enumeration; c.gs is
    // not visited and 8 follows.
    const Case cases[] = {
        {"\"\" \"*.gs\" { print } enumfiles", "", {"\"top.gs\""}},
        {"\"\" \"" + longPattern + "\" { print } enumfiles", "", {"\"top.gs\""}},
        {"\"\" \"" + tooLongPattern + "\" { print } enumfiles", "", {}},
        {"\"s\" \"*.gs\" { print \"top.gs\" fileexists } enumfiles", "-1 -1 -1", {"\"a.gs\"", "\"b.gs\"", "\"c.gs\""}},
        // The second name ends the enumeration.
        {"/step { /step { exit } def } def \"s\" \"*.gs\" { print 7 step } enumfiles 8", "7 7 8",
         {"\"a.gs\"", "\"b.gs\""}},
        {"\"s\" \"*.none\" { print } enumfiles \"nosuch\" \"*\" { print } enumfiles", "", {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StackAfter(c.text), c.stack) << c.text;
        EXPECT_EQ(m_Errors, c.printed) << c.text;
        // The starting folder has to be current again after each text, also when exit cut the
        // enumeration short or the folder was not found.
        char16_t current[OS_MAX_PATH];
        ASSERT_NE(OsGetCurrentDirectory(current, OS_MAX_PATH), nullptr);
        EXPECT_EQ(std::u16string(current), u"\\") << c.text;
    }

    // The name strings are freed when the procedure returns.
    ASSERT_TRUE(Run("/d \"s\" def /p \"*\" def"));
    // Folder and pattern are stored beforehand, so that the two texts create no strings for them.
    // Both texts make the same procedure { pop }, and the first shows what that alone costs. Equal
    // growth then means that the name strings of enumfiles left nothing behind.
    const int32_t iBlocks0 = m_pInterp->BlockCount();
    EXPECT_EQ(StackAfter("d p { pop } pop pop pop"), "");
    const int32_t iBlocks1 = m_pInterp->BlockCount();
    EXPECT_EQ(StackAfter("d p { pop } enumfiles"), "");
    EXPECT_EQ(m_pInterp->BlockCount() - iBlocks1, iBlocks1 - iBlocks0);

    Expect("\"s\" 5 { print } enumfiles", "", "enumfiles : Invalid Operand Type");
}
