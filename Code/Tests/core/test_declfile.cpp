// The declaration-file reader: files and includes, statements, structure arrays,
// constant expressions, getters and the missing-name log.
#include "core/FileSystem.h"
#include "core/IParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

// A parser over a fresh user folder; the installation folder holds the fixtures.
class DeclFile : public ::testing::Test
{
protected:
    // Runs before each test, so no test sees files or logs another one wrote. mkdtemp replaces the
    // X's in place, so the pattern must be a writable array and not a string literal. m_Folder
    // takes a copy because the array dies with this call.
    void SetUp() override
    {
        char pattern[] = "/tmp/decl-test-XXXXXX";
        m_Folder = mkdtemp(pattern);
        cFileSystem::SetUserFolder(m_Folder);
        cFileSystem::SetInstallFolder(GAME_FIXTURES_DIR);
    }
    // Removes the whole user folder, including the Logs folder that one test makes the parser
    // create.
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before the cache is dropped and before a parser opens it. Tests rewrite one name again and
    // again ("e.aip", "bad.aip"), which is why the cache must go after each write. Binary mode
    // keeps "\r\n" and 0xFF bytes as given.
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_Folder + "/" + name, std::ios::binary) << text;
        cFileSystem::InvalidateCache();
    }

    // Parses the text as a file of its own into m_Parse.
    int32_t Parse(const std::string& text)
    {
        // The result of OpenParseFile is passed on: 0 for a parse that ended normally, otherwise
        // the status that stopped it. Calls within one test share m_Parse; cases that need an
        // empty symbol table make their own IParse.
        Write("test.aip", text);
        return m_Parse.OpenParseFile("test.aip", true);
    }

    // A file that doesn't exist reads as an empty string, so a missing log fails the comparison
    // instead of stopping the test.
    std::string UserFile(const std::string& name)
    {
        std::ifstream in(m_Folder + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A helper that returns a value can't use ASSERT, so a missing name records a failure and
    // yields the shared empty variable. The caller can then go on reading fields without a null
    // pointer.
    const IParseVariable& Var(const char* name)
    {
        static const IParseVariable s_None;
        const IParseVariable* p = m_Parse.FindVariable(name);
        EXPECT_NE(p, nullptr) << name;
        return p ? *p : s_None;
    }

    // A null result becomes "(null)", which keeps "no text" apart from "empty text": a char
    // pointer without a value gives "(null)", while a zero-length char array gives "". The text is
    // copied into the string before p gives up its buffer.
    std::string Text(const char* name)
    {
        auto p = m_Parse.GetString(name, nullptr);
        return p ? p.get() : "(null)";
    }

    std::string m_Folder;
    IParse m_Parse;
};

// Records are packed, so a field can lie at any offset: with 8-byte pointers the double of a
// knights record starts at byte 17. Copying the bytes avoids a misaligned read through a cast
// pointer.
template <typename T>
T At(const char* records, size_t offset)
{
    T v;
    memcpy(&v, records + offset, sizeof v);
    return v;
}

// ---------------------------------------------------------------------------
// The sample personality

TEST_F(DeclFile, SamplePersonalityDeclaresItsSymbols)
{
    m_Parse.AddSearchFolder("aip");   // no trailing backslash: "aip\" is tried
    ASSERT_EQ(m_Parse.OpenParseFile("sample.aip", false), 0);

    // A numeric variable carries both forms of its value, and the integer is the real cut toward
    // zero: 1.5 gives 1, 0.25 gives 0. A char differs: its code is in the integer and the real
    // stays 0.
    const struct
    {
        const char* name;
        uint32_t kind;
        int32_t integer;
        double real;
    } kScalars[] = {
        {"MAX_CASTLES", IPARSE_KIND_INT, 4, 4.0},
        {"SCALE", IPARSE_KIND_DOUBLE, 1, 1.5},
        {"iCastleBudget", IPARSE_KIND_INT, 333, 333.0},
        {"fSiegeShare", IPARSE_KIND_FLOAT, 0, 0.25},
        {"dThreatDistance", IPARSE_KIND_DOUBLE, 12, 12.0},
        {"cGrade", IPARSE_KIND_CHAR, 'B', 0.0},
        {"iCommonLevel", IPARSE_KIND_INT, 4, 4.0},
        {"dCommonFactor", IPARSE_KIND_DOUBLE, 0, 0.5},
        {"iAggressive", IPARSE_KIND_INT, 1, 1.0},
    };
    for (const auto& c : kScalars)
    {
        const IParseVariable& v = Var(c.name);
        EXPECT_EQ(v.kind, c.kind) << c.name;
        EXPECT_EQ(v.integerValue, c.integer) << c.name;
        EXPECT_DOUBLE_EQ(v.realValue, c.real) << c.name;
    }
    EXPECT_EQ(m_Parse.FindVariable("iNever"), nullptr);
    EXPECT_EQ(Text("HOUSE_NAME"), "Sample House");
    EXPECT_EQ(Text("szMotto"), "For the \"realm\"");
    // For a character array integerValue is the size of the buffer in bytes, not the text length:
    // this text needs 16 bytes with its terminator, yet the value is 32.
    EXPECT_EQ(Var("szMotto").integerValue, 32);
    EXPECT_EQ(Text("pszBanner"), "Blue\tand gold");

    // Twenty-byte parcel ratio records: an int and four floats, packed.
    ASSERT_EQ(m_Parse.GetCount("parcelRatios"), 3);
    char ratios[3 * 20];
    ASSERT_EQ(m_Parse.CopyArray(ratios, "parcelRatios", 20, 3), 0);
    const float kShares[3][4] = {{0.4f, 0.3f, 0.2f, 0.1f}, {0.3f, 0.3f, 0.2f, 0.2f}, {0.25f, 0.25f, 0.25f, 0.25f}};
    const int32_t kThresholds[3] = {0, 4, 8};
    for (size_t r = 0; r < 3; ++r)
    {
        // Record r starts at r * 20, with the int at offset 0 and the floats at 4, 8, 12 and 16.
        // The last float of record 2 therefore ends at byte 60, the end of the buffer.
        EXPECT_EQ(At<int32_t>(ratios, r * 20), kThresholds[r]);
        for (size_t f = 0; f < 4; ++f)
            EXPECT_FLOAT_EQ(At<float>(ratios, r * 20 + 4 + f * 4), kShares[r][f]) << r << ' ' << f;
    }

    // These records are a single 4-byte float each, so they can be copied straight into a float
    // array.
    float scores[3];
    ASSERT_EQ(m_Parse.GetCount("afHonorScores"), 3);
    m_Parse.CopyArray(scores, "afHonorScores", 4, 3);
    EXPECT_FLOAT_EQ(scores[0], 0.5f);
    EXPECT_FLOAT_EQ(scores[1], -1.0f);
    EXPECT_FLOAT_EQ(scores[2], 0.25f);

    // Character array, string pointer, char and double: 8 + pointer + 1 + 8 bytes.
    const size_t size = 8 + sizeof(const char*) + 1 + 8;
    ASSERT_EQ(m_Parse.GetCount("knights"), 2);
    // With 8-byte pointers a record takes 25 bytes, so the second one starts at 25 and its double
    // at 42. The string field holds a pointer and not the characters, so it is read while m_Parse
    // is still alive.
    std::vector<char> knights(2 * size);
    m_Parse.CopyArray(knights.data(), "knights", static_cast<int32_t>(size), 2);
    EXPECT_STREQ(knights.data(), "Aldous");
    EXPECT_STREQ(knights.data() + size, "Barthol");   // cut to the field
    EXPECT_STREQ(At<const char*>(knights.data(), 8), "Sir");
    EXPECT_STREQ(At<const char*>(knights.data(), size + 8), "Lord");
    EXPECT_EQ(knights[8 + sizeof(const char*)], 'A');
    EXPECT_EQ(knights[size + 8 + sizeof(const char*)], 'B');
    EXPECT_DOUBLE_EQ(At<double>(knights.data(), 9 + sizeof(const char*)), 1.5);
    EXPECT_DOUBLE_EQ(At<double>(knights.data(), size + 9 + sizeof(const char*)), 2.0);
}

// Create joins folder, name and suffix into one path and hands back a parser only for a file that
// was opened and parsed without error. "broken.aip" has a good first declaration, but the unknown
// word "long" on its second line still makes the result null.
TEST_F(DeclFile, CreateOpensFolderNameAndSuffix)
{
    auto p = IParse::Create("aip\\", "sample", ".aip");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetInt("MAX_CASTLES", 0), 4);
    EXPECT_EQ(IParse::Create("aip", "nothing", ".aip"), nullptr);

    Write("broken.aip", "int a = 1;\nlong b = 2;\n");
    EXPECT_EQ(IParse::Create("", "broken", ".aip"), nullptr);
}

TEST_F(DeclFile, MissingFileGivesThreeAndItsMessage)
{
    EXPECT_EQ(m_Parse.OpenParseFile("missing.aip", false), IPARSE_CANNOT_OPEN);
    EXPECT_STREQ(IParse::LastMessage(), "IParse ERROR: Error Opening parse file: 'missing.aip'");
    // A failed include ends the including file with the same status. What was declared before it
    // stays, and what follows is not read, hence a exists and b doesn't.
    Write("inc.aip", "int a = 1;\n#include \"gone.aip\"\nint b = 2;\n");
    EXPECT_EQ(m_Parse.OpenParseFile("inc.aip", true), IPARSE_CANNOT_OPEN);
    EXPECT_NE(m_Parse.FindVariable("a"), nullptr);
    EXPECT_EQ(m_Parse.FindVariable("b"), nullptr);
}

// Parses each text twice, once from disk and once from memory, and compares status and values. The
// texts cover both line endings, an include that exists, one that doesn't, a define, an empty
// expression and an empty file.
TEST_F(DeclFile, BytesInMemoryParseAsTheSameFileDoes)
{
    Write("inc.aip", "int fromInclude = 5;\r\n");
    const std::string texts[] = {
        "int a = 1;\r\nchar s[] = \"x\\ry\";\r\nfloat f = 2.5;\r\n",
        "int a = 1;\n#include \"inc.aip\"\nint b = fromInclude + 1;\n",
        "int a = 1;\n#include \"gone.aip\"\nint b = 2;\n",
        "#define N 3\r\nint a = N * 2;\r\n",
        "int a = ;\n",
        "",
    };
    for (const std::string& text : texts)
    {
        // New parsers for each text, so a declaration left from an earlier text can't hide a
        // missing one.
        IParse fromFile;
        Write("same.aip", text);
        const int32_t iFileResult = fromFile.OpenParseFile("same.aip", true);
        IParse fromBytes;
        EXPECT_EQ(fromBytes.ParseBytes("same.aip", reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                  iFileResult)
            << text;
        // No text declares the value -7, so a name known to one parser and not to the other shows
        // up as a difference.
        for (const char* pName : {"a", "b", "f", "fromInclude"})
            EXPECT_EQ(fromBytes.GetInt(pName, -7), fromFile.GetInt(pName, -7)) << text << pName;
        // The default must not be null here, because building a std::string from a null pointer is
        // undefined. With "-" the getter has something to return when s is not declared.
        EXPECT_EQ(std::string(fromBytes.GetString("s", "-").get()), std::string(fromFile.GetString("s", "-").get()))
            << text;
    }
}

// ---------------------------------------------------------------------------
// Getters

TEST_F(DeclFile, GettersReturnValueOrDefaultWithStatus)
{
    ASSERT_EQ(Parse("int i = 7;\nint i = 8;\nfloat f = 2.5;\ndouble d = 0.125;\nchar c = 'q';\n"
                    "#define S \"text\"\nchar *p;\nstruct T { int a; };\nT arr[] = { 1, 2 };\n"),
              0);
    int32_t s = 0;
    // A second declaration of a name doesn't fail; lookups find the latest one, so 8 hides 7. A
    // wrong kind and an unknown name both give the caller's default, and the status tells them
    // apart.
    EXPECT_EQ(m_Parse.GetInt("i", -1, s), 8);   // the newer declaration
    EXPECT_EQ(s, IPARSE_FOUND);
    EXPECT_EQ(m_Parse.GetInt("f", -1, s), -1);
    EXPECT_EQ(s, IPARSE_WRONG_KIND);
    EXPECT_EQ(m_Parse.GetInt("nope", -1, s), -1);
    EXPECT_EQ(s, IPARSE_NOT_DECLARED);

    // The accepted kinds are not symmetrical: GetFloat takes float and double variables, while
    // GetDouble refuses a float. Neither GetFloat for an int nor GetInt for a float converts the
    // value; both return the default.
    EXPECT_FLOAT_EQ(m_Parse.GetFloat("f", 0, s), 2.5f);
    EXPECT_FLOAT_EQ(m_Parse.GetFloat("d", 0, s), 0.125f);
    EXPECT_EQ(s, IPARSE_FOUND);
    EXPECT_FLOAT_EQ(m_Parse.GetFloat("i", 9.0f, s), 9.0f);
    EXPECT_EQ(s, IPARSE_WRONG_KIND);

    EXPECT_DOUBLE_EQ(m_Parse.GetDouble("d", 0, s), 0.125);
    EXPECT_DOUBLE_EQ(m_Parse.GetDouble("f", 3.0, s), 3.0);
    EXPECT_EQ(s, IPARSE_WRONG_KIND);

    EXPECT_EQ(Text("S"), "text");
    // Two different roads to null: i is not a string at all, and p is a string variable that was
    // never given text.
    EXPECT_EQ(Text("i"), "(null)");
    EXPECT_EQ(Text("p"), "(null)");
    EXPECT_EQ(std::string(m_Parse.GetString("nope", "dflt").get()), "dflt");
    EXPECT_EQ(m_Parse.GetString("nope", nullptr), nullptr);
    EXPECT_EQ(m_Parse.GetString("S", nullptr, s) != nullptr && s == IPARSE_FOUND, true);

    // 0 means the name is declared but is no record array, and -1 means it is not declared. Code
    // that treats both as "no records" must test for values below 1.
    EXPECT_EQ(m_Parse.GetCount("i"), 0);
    EXPECT_EQ(m_Parse.GetCount("arr"), 2);
    EXPECT_EQ(m_Parse.GetCount("nope"), -1);

    // The 'x' marks show whether the destination was touched. A count of 0 succeeds without
    // writing, and a name without array data gives 1 and leaves the buffer as it was.
    char dest[8] = {'x', 'x'};
    EXPECT_EQ(m_Parse.CopyArray(dest, "arr", 4, 0), 0);
    EXPECT_EQ(dest[0], 'x');
    EXPECT_EQ(m_Parse.CopyArray(dest, "nope", 4, 2), 1);
    EXPECT_EQ(m_Parse.CopyArray(dest, "i", 4, 1), 1);   // a number holds no data
    EXPECT_EQ(dest[0], 'x');
}

TEST_F(DeclFile, GetterMessagesAndTheSilentStatus)
{
    ASSERT_EQ(Parse("float f = 1;\n"), 0);
    m_Parse.GetInt("f", 0);
    EXPECT_STREQ(IParse::LastMessage(), "IParse WARNING: Config or AIP int parameter 'f' found but wrong type.");
    m_Parse.GetFloat("g", 0);
    EXPECT_STREQ(IParse::LastMessage(), "IParse ERROR: Config or AIP float parameter 'g' not found.");
    m_Parse.GetString("g", nullptr);
    EXPECT_STREQ(IParse::LastMessage(), "IParse ERROR: Config or AIP string parameter 'g' not found.");

    // Leaves a known text as the last message, so the silent getters below can be shown to add
    // none. The first argument picks the prefix: 0 gives MESSAGE, 3 gives FATAL.
    IParse::Message(0, "marker %d", 5);
    EXPECT_STREQ(IParse::LastMessage(), "IParse MESSAGE: marker 5");
    // The status works in both directions: IPARSE_SILENT on entry suppresses the message, and the
    // getter overwrites it with the result. It must therefore be set again before the next silent
    // call.
    int32_t s = IPARSE_SILENT;
    m_Parse.GetInt("g", 0, s);
    EXPECT_EQ(s, IPARSE_NOT_DECLARED);
    s = IPARSE_SILENT;
    m_Parse.GetDouble("f", 0, s);
    EXPECT_EQ(s, IPARSE_WRONG_KIND);
    EXPECT_STREQ(IParse::LastMessage(), "IParse MESSAGE: marker 5");

    // Composed in 1024 bytes at most.
    IParse::Message(3, "%s", std::string(5000, 'z').c_str());
    // The limit includes the prefix and the terminator: 14 characters of "IParse FATAL: " leave
    // room for 1009 of the 5000 z's. The rfind from position 0 is a test that the text starts with
    // the prefix.
    EXPECT_EQ(strlen(IParse::LastMessage()), 1023u);
    EXPECT_EQ(std::string(IParse::LastMessage()).rfind("IParse FATAL: zz", 0), 0u);
}

TEST_F(DeclFile, MissingNamesAreLoggedWhenTheFlagIsSet)
{
    Write("names.aip", "double a = 1;\n#define R missingA + a * missingB + missingA\n");
    ASSERT_FALSE(std::filesystem::exists(m_Folder + "/Logs"));
    m_Parse.SetLogMissing(1);
    EXPECT_EQ(m_Parse.GetLogMissing(), 1);
    ASSERT_EQ(m_Parse.OpenParseFile("names.aip", true), 0);
    // Each use of an unknown name is written in reading order without removing repeats, so
    // missingA appears twice.
    EXPECT_EQ(UserFile("Logs/AIPDebugLog.txt"), "missingA\nmissingB\nmissingA\n");
    // An unknown name counts as minus infinity in an expression, and adding or multiplying by 1
    // keeps it so. The define still succeeds, and this value is the trace of the missing names.
    EXPECT_EQ(Var("R").realValue, -std::numeric_limits<double>::infinity());

    // Only the double getter writes it.
    int32_t s = 0;
    m_Parse.GetInt("x", 0, s);
    m_Parse.GetDouble("y", 0, s);
    EXPECT_EQ(UserFile("Logs/AIPDebugLog.txt"), "missingA\nmissingB\nmissingA\ny\n");
    m_Parse.SetLogMissing(0);
    m_Parse.GetDouble("z", 0, s);
    EXPECT_EQ(UserFile("Logs/AIPDebugLog.txt"), "missingA\nmissingB\nmissingA\ny\n");
}

// ---------------------------------------------------------------------------
// Scanner

TEST_F(DeclFile, CommentsAreRemovedBeforeScanning)
{
    ASSERT_EQ(Parse("int a/* joined */b = 3;\n"
                    "char *s = \"x//y\";\nint lost = 1;\n"
                    "/*/ int star = 2; */ int after = 4;\n"),
              0);
    EXPECT_EQ(m_Parse.GetInt("ab", 0), 3);
    // The quoted "//" starts a comment: the string runs on to the next ";".
    EXPECT_EQ(Text("s"), "x\nint lost = 1");
    EXPECT_EQ(m_Parse.FindVariable("lost"), nullptr);
    EXPECT_EQ(m_Parse.GetInt("star", 0), 2);
    EXPECT_EQ(m_Parse.FindVariable("after"), nullptr);   // "*/" ended the parse
}

TEST_F(DeclFile, NumberLiterals)
{
    // A malformed number doesn't fail the parse. "5.", "1.5x", "1.2.3" and "0x1F" become 0, while
    // "12abc" keeps its leading digits and gives 12. "1e999" overflows to infinity, whose integer
    // form is INT32_MIN.
    const struct
    {
        const char* literal;
        double real;
        int32_t integer;
    } kCases[] = {
        {"1.5f", 1.5, 1},       {"1e-3", 0.001, 0},   {".5", 0.5, 0},         {"2.75e+2", 275.0, 275},
        {"1.5x", 0.0, 0},       {"5.", 0.0, 0},       {"1.2.3", 0.0, 0},      {"12abc", 12.0, 12},
        {"0x1F", 0.0, 0},       {"-2.5", -2.5, -2},   {"1e999", INFINITY, INT32_MIN},
    };
    for (const auto& c : kCases)
    {
        IParse p;
        Write("n.aip", std::string("double d = ") + c.literal + ";\n");
        EXPECT_EQ(p.OpenParseFile("n.aip", true), 0) << c.literal;
        const IParseVariable* v = p.FindVariable("d");
        ASSERT_NE(v, nullptr) << c.literal;
        EXPECT_EQ(v->realValue, c.real) << c.literal;
        EXPECT_EQ(v->integerValue, c.integer) << c.literal;
    }
}

// Shows how a parse can end: 0 at the end of the text or at stray punctuation, -2 for a word that
// starts no statement, -1 for a malformed statement, and an expression's own status when that is
// not 0. Whatever was declared before the stopping point stays, so the result alone doesn't tell
// how much was read.
TEST_F(DeclFile, StatementWordsAndTerminators)
{
    const struct
    {
        const char* text;
        int32_t result;
        const char* declared;     // names that must exist, space separated
        const char* undeclared;   // names that must not
    } kCases[] = {
        {"int a = 1;\n; int b = 2;\n", 0, "a", "b"},             // punctuation ends the parse
        {"int a = 1;\nfoo = 2;\nint b = 2;\n", -2, "a", "b"},    // an unknown word
        {"for (i = 0) int b;\n", -2, "", "b"},
        {"{ int b; }\n", -2, "", "b"},
        {"else int b;\n", -2, "", "b"},
        {"int a = 1;\n#define X 5", 0, "a", "X"},               // no line end: dropped
        {"int a = 1;\nint b = 2", 0, "a", "b"},
        {"int = 1;\n", -1, "", ""},
        // An empty expression adds the variable; its status (4) ends the parse.
        {"int a = ;\nint b = 2;\n", 4, "a", "b"},
        {"double d = ;\n", 4, "d", ""},
        {"int a b;\n", -1, "", "a"},
        {"double d e;\n", -1, "", "d"},
        {"char 5;\n", -1, "", ""},
        {"#define\nint b;\n", -1, "", "b"},
        {"#include a.aip\n", -1, "", ""},
        {"int a = 1;\nint a;\n", 0, "a", ""},
        {"int a = 1;\na = 2.5;\nchar c = 'x';\nc = 'y';\n", 0, "a c", ""},
        {"struct T { int x; };\nT t[] = { 1 };\nt = 2;\n", -1, "t", ""},
        {"int a\xFF = 1;\n", 0, "a", ""},
    };
    for (const auto& c : kCases)
    {
        IParse p;
        Write("s.aip", c.text);
        EXPECT_EQ(p.OpenParseFile("s.aip", true), c.result) << c.text;
        // The name lists are split at spaces, and an empty list makes the loop run zero times.
        std::istringstream declared(c.declared), undeclared(c.undeclared);
        for (std::string name; declared >> name;)
            EXPECT_NE(p.FindVariable(name.c_str()), nullptr) << c.text << " / " << name;
        for (std::string name; undeclared >> name;)
            EXPECT_EQ(p.FindVariable(name.c_str()), nullptr) << c.text << " / " << name;
    }
}

TEST_F(DeclFile, DeclarationsAndAssignments)
{
    ASSERT_EQ(Parse("int i = 2 + 3;\ndouble d = 1;\nint k = 2.5;\n#define DI 7\n#define DR 7.5\n"
                    "char c = 'x';\nchar e;\nchar buf[4] = \"hello\";\nchar big[16];\nchar small[0];\n"
                    "char *p = \"a\\\"b\\\\c\\n\";\nint j;\nj = 2.5;\nc = 'y';\np = \"new\";\n"
                    "big = \"replaced text\";\n"),
              0);
    // The kind comes from the declaration, or for a define from its value, while the real keeps
    // what was assigned: k is an int with 2 and 2.5. Character arrays show their byte size, which
    // follows the text: "hello" makes buf[4] 6 bytes, the 13 characters assigned to big[16] make
    // it 14, and small[0] still has 1 byte for its terminator.
    const struct
    {
        const char* name;
        uint32_t kind;
        int32_t integer;
        double real;
    } kCases[] = {
        {"i", IPARSE_KIND_INT, 5, 5.0},          {"d", IPARSE_KIND_DOUBLE, 1, 1.0},
        {"k", IPARSE_KIND_INT, 2, 2.5},          {"DI", IPARSE_KIND_INT, 7, 7.0},
        {"DR", IPARSE_KIND_DOUBLE, 7, 7.5},      {"c", IPARSE_KIND_CHAR, 'y', 0.0},
        {"e", IPARSE_KIND_CHAR, 0, 0.0},         {"buf", IPARSE_KIND_CHAR_ARRAY, 6, 0.0},
        {"big", IPARSE_KIND_CHAR_ARRAY, 14, 0.0}, {"small", IPARSE_KIND_CHAR_ARRAY, 1, 0.0},
        {"j", IPARSE_KIND_INT, 2, 2.5},          {"p", IPARSE_KIND_STRING, 0, 0.0},
    };
    for (const auto& c : kCases)
    {
        const IParseVariable& v = Var(c.name);
        EXPECT_EQ(v.kind, c.kind) << c.name;
        EXPECT_EQ(v.integerValue, c.integer) << c.name;
        EXPECT_DOUBLE_EQ(v.realValue, c.real) << c.name;
    }
    EXPECT_EQ(Text("buf"), "hello");
    EXPECT_EQ(Text("big"), "replaced text");
    EXPECT_EQ(Text("small"), "");
    EXPECT_EQ(Text("p"), "new");

    // Escapes of string literals; a bad one leaves no text.
    IParse q;
    // An unknown escape such as "\q" loses the text of that variable, but the parse itself still
    // returns 0.
    Write("esc.aip", "char *p = \"a\\\"b\\\\c\\n\\t\";\nchar *bad = \"a\\qb\";\n");
    ASSERT_EQ(q.OpenParseFile("esc.aip", true), 0);
    EXPECT_STREQ(q.GetString("p", nullptr).get(), "a\"b\\c\n\t");
    EXPECT_EQ(q.GetString("bad", nullptr), nullptr);
}

TEST_F(DeclFile, IfAndElseBlocks)
{
    // An error inside a block ends that block and not the file: after "long x" the name lost is
    // skipped, yet after is declared. A "}" inside quotes doesn't close the block. The word "is"
    // compares for equality.
    const struct
    {
        const char* text;
        const char* declared;
        const char* undeclared;
    } kCases[] = {
        {"if (1) { int a = 1; } else { int a = 2; int b; }\nint after;\n", "a after", "b"},
        {"if (0) { int a = 1; }\nint after;\n", "after", "a"},
        {"if (0) { int a = 1; } else { int b = 2; }\nint after;\n", "b after", "a"},
        {"#define N 3\nif (N > 2) { if (N is 3) { int deep; } }\nint after;\n", "deep after", ""},
        {"if (1) { int a = 1; long x; int lost; }\nint after;\n", "a after", "lost"},
        {"if (1) { char *s = \"}\"; int inside; }\nint after;\n", "s inside after", ""},
        // "else if" is not a form: the "if" is taken as the empty else-block.
        {"if (0) { int a; } else if (1) { int b; }\nint after;\n", "", "a b after"},
    };
    for (const auto& c : kCases)
    {
        IParse p;
        Write("if.aip", c.text);
        EXPECT_EQ(p.OpenParseFile("if.aip", true), 0) << c.text;
        std::istringstream declared(c.declared), undeclared(c.undeclared);
        for (std::string name; declared >> name;)
            EXPECT_NE(p.FindVariable(name.c_str()), nullptr) << c.text << " / " << name;
        for (std::string name; undeclared >> name;)
            EXPECT_EQ(p.FindVariable(name.c_str()), nullptr) << c.text << " / " << name;
    }
    // Without its opening parenthesis the "if" is a malformed statement, which does fail the whole
    // parse.
    EXPECT_EQ(Parse("if 1) { int a; }\n"), -1);
}

// ---------------------------------------------------------------------------
// Structures

TEST_F(DeclFile, StructureTypesArePackedInDeclarationOrder)
{
    ASSERT_EQ(Parse("struct S { char c; int i; };\nstruct N { char name[3 + 2]; double d; char *p; };\n"
                    "struct E { };\n"),
              0);
    const IParseStructType* s = m_Parse.FindStructType("S");
    ASSERT_NE(s, nullptr);
    // One byte for the char and four for the int, with no padding between them. A matching C++
    // struct would have to be packed as well, since normal alignment gives 8.
    EXPECT_EQ(s->totalSize, 5);
    EXPECT_EQ(s->fieldCount, 2);
    const IParseStructType* n = m_Parse.FindStructType("N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->totalSize, static_cast<int32_t>(5 + 8 + sizeof(const char*)));
    ASSERT_NE(n->fields, nullptr);
    // The fields form a linked list in declaration order: name, d, p. The size in brackets is an
    // expression, so 3 + 2 gives a field of 5 bytes.
    EXPECT_STREQ(n->fields->name, "name");
    EXPECT_EQ(n->fields->kind, IPARSE_KIND_CHAR_ARRAY);
    EXPECT_EQ(n->fields->size, 5);
    EXPECT_STREQ(n->fields->next->next->name, "p");
    EXPECT_EQ(m_Parse.FindStructType("E")->totalSize, 0);

    // Each bad structure gets a parser of its own. "long" is not a field type and a negative array
    // size is refused, and both end the parse with -1.
    IParse q;
    Write("bad.aip", "struct L { long x; int y; };\n");
    EXPECT_EQ(q.OpenParseFile("bad.aip", true), -1);
    EXPECT_STREQ(IParse::LastMessage(), "IParse ERROR: Bad field name");
    IParse r;
    Write("bad.aip", "struct L { char name[-1]; };\n");
    EXPECT_EQ(r.OpenParseFile("bad.aip", true), -1);
}

TEST_F(DeclFile, StructureArrayRecordsComeFromAFlatList)
{
    ASSERT_EQ(Parse("struct P { int a; int b; };\n"
                    "P five[] = { 1, 2, 3, 4, 5 };\n"
                    "P braces[] = { {1, 2}, {3, 4} };\n"
                    "P sized[3] = { 7, 8 };\n"
                    "P empty[] = { };\n"
                    "int after = 1;\n"),
              0);
    int32_t v[6];
    EXPECT_EQ(m_Parse.GetCount("five"), 2);   // the fifth value is not a record
    m_Parse.CopyArray(v, "five", 8, 2);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(m_Parse.GetCount("braces"), 1);   // braces are not record groups
    EXPECT_EQ(m_Parse.GetCount("sized"), 1);
    // The count and the size say different things: sized holds one filled record, but its buffer
    // is 3 * 8 = 24 bytes. That is why copying three records is allowed and gives zeros after 7
    // and 8.
    EXPECT_EQ(Var("sized").integerValue, 24);
    m_Parse.CopyArray(v, "sized", 8, 3);
    EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{7, 8, 0, 0, 0, 0}));   // zero-filled
    EXPECT_EQ(m_Parse.GetCount("empty"), 0);
    EXPECT_EQ(m_Parse.GetInt("after", 0), 1);

    // Parsed again by itself, so that the last message is the one about the fifth value and not
    // one from a later array.
    Parse("struct P { int a; int b; };\nP five[] = { 1, 2, 3, 4, 5 };\n");
    EXPECT_STREQ(IParse::LastMessage(), "IParse ERROR: Not enough fields in array");
}

// Files may ask for more than their buffers hold: records past the count, huge or
// negative counts, texts longer than their fields, copies longer than the data.
TEST_F(DeclFile, StructureArraysStayInsideTheirBuffers)
{
    ASSERT_EQ(Parse("struct P { int a; int b; };\n"
                    "P one[1] = { 1, 2, 3, 4, 5, 6 };\n"
                    "P none[-5] = { 1, 2 };\n"
                    "P zero[0] = { 1, 2 };\n"
                    "struct C { char s[4]; char t[0]; int x; };\n"
                    "C c[] = { \"abcdefgh\", \"long\", 9 };\n"
                    "struct E { };\n"
                    "E e[] = { 1, 2 };\n"
                    "int after = 1;\n"),
              0);
    EXPECT_EQ(m_Parse.GetCount("one"), 1);
    EXPECT_EQ(Var("one").integerValue, 8);
    // Starting from -1 shows what is written: the first record gives 1 and 2, and the part past
    // the 8 bytes of data is filled with zeros instead of being left alone. The call still returns
    // 0.
    int32_t v[4] = {-1, -1, -1, -1};
    EXPECT_EQ(m_Parse.CopyArray(v, "one", 8, 2), 0);   // the second record is past the data
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(m_Parse.GetCount("none"), 0);
    EXPECT_EQ(m_Parse.GetCount("zero"), 0);
    // The record is 4 + 0 + 4 bytes. "abcdefgh" is cut to three characters and a terminator, and
    // "long" uses up its place in the list but has no room to be stored, so x follows at offset 4
    // with 9.
    char c[8];
    m_Parse.CopyArray(c, "c", 8, 1);
    EXPECT_STREQ(c, "abc");
    EXPECT_EQ(At<int32_t>(c, 4), 9);
    EXPECT_EQ(m_Parse.GetCount("e"), 0);
    EXPECT_EQ(m_Parse.GetInt("after", 0), 1);

    // A record whose tokens end early (the scan stops at a 0xFF byte) leaves its
    // remaining text fields empty.
    ASSERT_EQ(Parse("struct S { int a; char s[4]; };\nS x[] = { 7\xFF, \"ab\" };\n"), 0);
    // Byte 4 starts as '?', so an empty text there proves that the copy wrote a terminator.
    char x[8] = {'?', '?', '?', '?', '?'};
    m_Parse.CopyArray(x, "x", 8, 1);
    EXPECT_EQ(At<int32_t>(x, 0), 7);
    EXPECT_STREQ(x + 4, "");

    // At 8 bytes a record these ask for 800,000,000, 16,000,000,000 and 67,108,864 bytes. The
    // second doesn't fit in 32 bits, while the others do and are refused for their size alone. The
    // array is not declared in any of these cases.
    for (const char* huge : {"100000000", "2000000000", "2048 * 2048 * 2"})
    {
        IParse p;
        Write("h.aip", std::string("struct P { int a; int b; };\nP h[") + huge + "] = { 1, 2 };\nint after;\n");
        EXPECT_EQ(p.OpenParseFile("h.aip", true), -1) << huge;
        EXPECT_EQ(p.FindVariable("h"), nullptr) << huge;
    }
    for (const char* huge : {"char huge[2000000000];\n", "struct W { char a[10000000]; char b[10000000]; };\n"})
    {
        IParse p;
        Write("h.aip", huge);
        EXPECT_EQ(p.OpenParseFile("h.aip", true), -1) << huge;
        EXPECT_EQ(p.FindVariable("huge"), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Expressions

TEST_F(DeclFile, ConstantExpressions)
{
    // Powers group from the right, so 2 ^ 3 ^ 2 is 2 ^ 9 = 512, and a minus sign binds tighter, so
    // -2 ^ 2 is 4. A cast applies to the next operand: (int) 2.7 * 2 is 2 * 2. Integer results
    // wrap at 32 bits, so 65536 * 65536 is 0. In "1 < 2 < 0" the first comparison decides, as
    // grouping from either side would give 0. A single "=" is not an equality test.
    const struct
    {
        const char* expression;
        bool integral;
        double value;
    } kCases[] = {
        {"7 / 2", true, 3},           {"7 / 2.0", false, 3.5},     {"1 + 2 + 3.5", false, 6.5},
        {"-7 / 2", true, -3},         {"10 - 4 - 3", true, 3},     {"2 * 3 + 4 * 5", true, 26},
        {"2 + 3 * 4 ^ 2", true, 50},  {"(1 + 2) * 3", true, 9},    {"-3 * -2", true, 6},
        {"2 ^ 3 ^ 2", true, 512},     {"2 ^ 0", true, 1},          {"2 ^ -1", true, 1},
        {"2 ^ 0.5", false, std::sqrt(2.0)},                         {"-2 ^ 2", true, 4},
        {"(int) 2.7 * 2", true, 4},   {"(double) 3 / 2", false, 1.5}, {"(float) 7 / 2", false, 3.5},
        {"(long) -2.7", true, -2},    {"(char) 66.9", true, 66},
        {"3 > 2", true, 1},           {"2 >= 2", true, 1},         {"2 > 2", true, 0},
        {"1 < 2", true, 1},           {"3 <= 2", true, 0},         {"1 == 1.0", true, 1},
        {"1 is 2", true, 0},          {"1 isnt 2", true, 1},       {"3 != 3", true, 0},
        {"3 = 3", true, 0},           {"3 ! 4", true, 1},          {"1 < 2 < 0", true, 1},
        {"1 + 1 == 2", true, 1},      {"1 2", true, 1},            {"2147483647 + 1", true, -2147483648.0},
        {"65536 * 65536", true, 0},   {"3 ^ 2147483647", true, -1431655765},
        {"(-2147483647 - 1) / -1", true, -2147483648.0},
        {"1.0 / 0", false, INFINITY}, {"0.5 * 4", false, 2},       {"undeclared", false, -INFINITY},
        {"undeclared + 1", false, -INFINITY},
    };
    for (const auto& c : kCases)
    {
        IParse p;
        Write("e.aip", std::string("#define R ") + c.expression + "\n");
        EXPECT_EQ(p.OpenParseFile("e.aip", true), 0) << c.expression;
        const IParseVariable* v = p.FindVariable("R");
        ASSERT_NE(v, nullptr) << c.expression;
        EXPECT_EQ(v->kind, c.integral ? IPARSE_KIND_INT : IPARSE_KIND_DOUBLE) << c.expression;
        EXPECT_DOUBLE_EQ(v->realValue, c.value) << c.expression;
        // The integer is compared for integral results alone, because casting an infinite expected
        // value to int32_t is undefined.
        if (c.integral)
        {
            EXPECT_EQ(v->integerValue, static_cast<int32_t>(c.value)) << c.expression;
        }
    }
}

TEST_F(DeclFile, ExpressionErrors)
{
    // R is declared in every case, even when the status ends the parse, so its value can be read
    // afterwards. Integer division by zero is an error with value 0, unlike 1.0 / 0, which gives
    // infinity. "1 +" keeps its left side. Unmatched parentheses give -1 and a message but status
    // 0, so the caller can't detect them from the result.
    const struct
    {
        const char* expression;
        int32_t status;
        double value;
        const char* message;
    } kCases[] = {
        {"7 / 0", 1, 0, "IParse ERROR: Expression parsing syntax error"},
        {"c + 1", 1, -INFINITY, "IParse ERROR: Expression parsing syntax error"},
        {"1 +", 4, 1, "IParse ERROR: Expression parsing syntax error"},
        {"(1 + 2", 0, -1, "IParse ERROR: Unmatched parentheses"},
        {"(int 2", 0, -1, "IParse ERROR: Unmatched parenthesis in type-casting"},
    };
    for (const auto& c : kCases)
    {
        IParse p;
        Write("e.aip", std::string("char c = 'x';\n#define R ") + c.expression + "\n");
        EXPECT_EQ(p.OpenParseFile("e.aip", true), c.status) << c.expression;
        const IParseVariable* v = p.FindVariable("R");
        ASSERT_NE(v, nullptr) << c.expression;
        EXPECT_DOUBLE_EQ(v->realValue, c.value) << c.expression;
        EXPECT_STREQ(IParse::LastMessage(), c.message) << c.expression;
    }
    // Array sizes: an undeclared name or a real size.
    ASSERT_EQ(Parse("char a[nothing];\nchar b[2.5 + 0];\n"), 0);
    // The unknown name evaluates to minus infinity and still leaves an array of one byte. The real
    // size 2.5 is cut to 2, and a message is the sole sign of it.
    EXPECT_EQ(Var("a").integerValue, 1);
    EXPECT_EQ(Var("b").integerValue, 2);
    EXPECT_STREQ(IParse::LastMessage(), "IParse ERROR: Got a non-integer array size!  Casting!");
    // "]" may not end a real literal, and the statement's scan ends at it.
    EXPECT_EQ(Parse("char r[2.5];\n"), -1);
}

// ---------------------------------------------------------------------------
// Nesting

TEST_F(DeclFile, IncludesThatReturnToTheirFileAreRefused)
{
    Write("self.aip", "int a = 1;\n#include \"self.aip\"\nint b = 2;\n");
    EXPECT_EQ(m_Parse.OpenParseFile("self.aip", true), IPARSE_CANNOT_OPEN);
    EXPECT_EQ(m_Parse.GetInt("a", 0), 1);
    // A longer circle: x.aip includes y.aip, which names the first file again in capitals. It must
    // be refused like a direct self-include, while y, declared before that include, remains.
    Write("x.aip", "#include \"y.aip\"\nint x;\n");
    Write("y.aip", "int y;\n#include \"X.AIP\"\n");
    IParse p;
    EXPECT_EQ(p.OpenParseFile("x.aip", true), IPARSE_CANNOT_OPEN);
    EXPECT_NE(p.FindVariable("y"), nullptr);
    // The same file may be included again once it is closed.
    Write("twice.aip", "int n = 0;\n#include \"y2.aip\"\n#include \"y2.aip\"\n");
    // Each inclusion runs the assignment once more, so n goes from 0 to 1 to 2. A result of 1
    // would mean the second include was skipped.
    Write("y2.aip", "n = n + 1;\n");
    IParse q;
    EXPECT_EQ(q.OpenParseFile("twice.aip", true), 0);
    EXPECT_EQ(q.GetInt("n", 0), 2);
}

TEST_F(DeclFile, DeepNestingEndsCleanly)
{
    // The 5000 blocks are closed correctly, yet inner is not declared: the parser gives up
    // descending at some depth but still finds the matching end, so after is read normally.
    std::string ifs;
    for (int i = 0; i < 5000; ++i)
        ifs += "if (1) {";
    ifs += " int inner; ";
    ifs += std::string(5000, '}');
    EXPECT_EQ(Parse(ifs + "\nint after;\n"), 0);
    EXPECT_NE(m_Parse.FindVariable("after"), nullptr);
    EXPECT_EQ(m_Parse.FindVariable("inner"), nullptr);

    // Parentheses nest directly, and a chain of powers nests too because it groups from the right.
    // Expressions this deep end with the empty-expression status, which becomes the result of the
    // parse, instead of recursing until the stack runs out.
    IParse p;
    Write("e.aip", "#define R " + std::string(20000, '(') + "1" + std::string(20000, ')') + "\n");
    EXPECT_EQ(p.OpenParseFile("e.aip", true), IPARSE_EVAL_EMPTY);
    std::string powers = "#define R 2";
    for (int i = 0; i < 20000; ++i)
        powers += " ^ 2";
    IParse q;
    Write("e.aip", powers + "\n");
    EXPECT_EQ(q.OpenParseFile("e.aip", true), IPARSE_EVAL_EMPTY);
}

// ---------------------------------------------------------------------------
// Token pool

TEST_F(DeclFile, TokenPoolGrowsAndGivesBackItsLastBlock)
{
    // The pool is shared by all parsers in the process, so blocks left by earlier tests must be
    // freed before counting.
    IParse::FreeGlobalState();
    EXPECT_EQ(IParse::TokenPool().BlockCount(), 0);
    std::string text = "#define R 0";
    // The leading 0 and 150 pairs of "+" and "1" make 301 tokens. Two blocks hold 256, so a third
    // is needed.
    for (int i = 0; i < 150; ++i)
        text += " + 1";   // 301 tokens: three blocks of 128
    ASSERT_EQ(Parse(text + "\n"), 0);
    EXPECT_EQ(m_Parse.GetInt("R", 0), 150);
    // Cleared in order: the last block goes once the one before it is more than half free.
    EXPECT_EQ(IParse::TokenPool().BlockCount(), 2);
    // Freed while m_Parse still exists, to show that the same parser can go on afterwards: the
    // next parse starts the pool again with one block.
    IParse::FreeGlobalState();
    EXPECT_EQ(IParse::TokenPool().BlockCount(), 0);
    EXPECT_EQ(Parse("int a = 1;\n"), 0);
    EXPECT_EQ(IParse::TokenPool().BlockCount(), 1);
}

} // namespace
