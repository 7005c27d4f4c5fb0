// The script state's save block and the runtime's parts of it: script
// references, the registry's block and the timed waits.
#include "scenario/ScriptFixture.h"

#include <cstring>

#include "core/ByteStream.h"
#include "scenario/cTriggerLibrary.h"

using namespace scripttest;

namespace
{
// Copies the written bytes into a vector, so that a whole block can be compared in one go and a
// mismatch is printed byte by byte.
std::vector<uint8_t> Bytes(const cByteWriter& out)
{
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}
// 8-bit text with its NUL.
void Put8(std::vector<uint8_t>& v, const char* text)
{
    // The + 1 takes in the closing NUL, which ends the text in the block; no length is written
    // before it.
    v.insert(v.end(), text, text + std::strlen(text) + 1);
}
// Lowest byte first, whatever the machine's own order. The cast to unsigned keeps the shift well
// defined for negative values: -1 becomes four bytes of 255.
void Put32(std::vector<uint8_t>& v, int32_t i)
{
    for (int32_t b = 0; b < 4; ++b)
        v.push_back(uint8_t(uint32_t(i) >> (8 * b)));
}
// Version 81, then a length of 5 that counts the closing NUL, then NULL in two-byte characters: 4
// + 4 + 10 = 18 bytes.
const std::vector<uint8_t> kNullBlock = {81, 0, 0, 0, 5, 0, 0, 0, 'N', 0, 'U', 0, 'L', 0, 'L', 0, 0, 0};
}  // namespace

TEST_F(ScriptTest, WithoutALibraryTheBlockIsTheVersionAndNullAndReadsBack)
{
    ASSERT_FALSE(IsTriggerLibraryLoaded());
    cByteWriter out;
    ASSERT_TRUE(m_Interface.Save(out));
    EXPECT_EQ(Bytes(out), kNullBlock);

    // Set to true beforehand so that the check after the load proves Load cleared it.
    m_Interface.m_bLibraryRestored = true;
    cByteReader in(kNullBlock.data(), kNullBlock.size());
    EXPECT_TRUE(m_Interface.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_FALSE(m_Interface.m_bLibraryRestored);

    // The version is not checked.
    std::vector<uint8_t> other = kNullBlock;
    // Only the lowest byte of the version changes, from 81 to 78; the rest of the block stays
    // valid.
    other[0] = 78;
    cByteReader in78(other.data(), other.size());
    EXPECT_TRUE(m_Interface.Load(in78));
}

TEST_F(ScriptTest, AShortBlockFailsTheLoad)
{
    // Tries every length from 0 to 17, so the cut falls in the version, in the length and inside
    // the text. At 17 just half of the closing NUL is missing, and that must fail too.
    for (size_t n = 0; n < kNullBlock.size(); ++n)
    {
        cByteReader in(kNullBlock.data(), n);
        EXPECT_FALSE(m_Interface.Load(in)) << n << " bytes";
    }
}

TEST_F(ScriptTest, ASavedLibraryPathMustBeABareNameInTheLibraryFolderThatLoads)
{
    // The first six are wrong in form: climbing out with dots, a subfolder, a forward slash, an
    // absolute path, no name after the folder and a drive prefix. The last is well formed and
    // fails only because no such library can be loaded.
    const char16_t* paths[] = {u"Scenarios\\IEScripts\\..\\..\\evil", u"Scenarios\\IEScripts\\sub\\Lib",
                               u"Scenarios\\IEScripts\\a/b",           u"/tmp/Lib.iel",
                               u"Scenarios\\IEScripts\\",              u"C:Lib",
                               u"Scenarios\\IEScripts\\NoSuchLibrary"};
    for (const char16_t* path : paths)
    {
        cByteWriter out;
        out.WriteS32(81);
        out.WriteText(path);
        out.WriteS32(1);   // what would follow: the registry block
        cByteReader in(out.Data(), out.Size());
        EXPECT_FALSE(m_Interface.Load(in));
        EXPECT_FALSE(IsTriggerLibraryLoaded());
    }
    // The counterpart to the refused paths: a bare name directly in the folder is accepted and
    // comes back without the folder.
    EXPECT_EQ(GetTriggerLibraryName(u"Scenarios\\IEScripts\\FieldLesson1"), u"FieldLesson1");
}

TEST_F(ScriptTest, TheWorldAloneSavesCountOneItsNameAndNoScripts)
{
    cByteWriter out;
    ASSERT_TRUE(m_Registry.Save(out));
    std::vector<uint8_t> expected;
    Put32(expected, 1);
    Put8(expected, "WORLD");
    Put32(expected, 0);
    EXPECT_EQ(Bytes(out), expected);
}

TEST_F(ScriptTest, SavedScriptsAreTheirReferenceStepAndWaits)
{
    cIEScript* pNamed = World().CreateScript("Script_Intro");
    pNamed->AddStep(StepA);
    pNamed->AddStep(StepB);
    cIEScript* pNameless = World().CreateScript(nullptr);
    pNameless->AddStep(StepA);
    // The tick comes before AddWait, because a waiting script would not run its step. Both scripts
    // thus stand at position 1, and only the named one has a wait to save.
    Tick();   // each runs its first step
    pNamed->AddWait();

    cByteWriter out;
    ASSERT_TRUE(World().Save(out));
    // Scripts are written in the order they were created, each as name, position and wait count. A
    // missing name is a lone NUL, so the reader still finds the two numbers after it.
    std::vector<uint8_t> expected;
    Put32(expected, 2);
    Put8(expected, "Script_Intro");
    Put32(expected, 1);
    Put32(expected, 1);
    expected.push_back(0);   // no name
    Put32(expected, 1);
    Put32(expected, 0);
    EXPECT_EQ(Bytes(out), expected);
}

TEST_F(ScriptTest, ANameTooLongToReadBackFailsTheSaveAndWritesNothing)
{
    // The two names sit on either side of the limit: exactly kMaxScriptName characters can be
    // saved, one more cannot.
    const std::string longName(kMaxScriptName + 1, 'x');
    const std::string longest(kMaxScriptName, 'x');
    World().CreateScript(longest.c_str());
    cByteWriter ok;
    EXPECT_TRUE(m_Registry.Save(ok));
    World().CreateScript(longName.c_str());
    cByteWriter out;
    // One unusable name fails the whole registry, although the script before it is fine. The size
    // of 0 shows that no half-written block is left behind.
    EXPECT_FALSE(m_Registry.Save(out));
    EXPECT_EQ(out.Size(), 0u);
    // Timed waits refer to their script by name, so they are bound by the same limit.
    m_Interface.Wait(1.0f, World().FindScript(longName.c_str()));
    EXPECT_FALSE(GetScriptWaitList().Save(out));
    EXPECT_EQ(out.Size(), 0u);
}

TEST_F(ScriptTest, ScriptNamesEndAtNulLfOrCrLfAndAfter1023Characters)
{
    struct Case
    {
        std::string bytes;
        bool ok;
        std::string name;
        size_t left;
    };
    // A name of full length needs no terminator: reading stops at the limit and both z characters
    // stay unread.
    const std::string longest(kMaxScriptName, 'y');
    const Case cases[] = {
        {std::string("abc\0z", 5), true, "abc", 1},
        {"abc\nz", true, "abc", 1},
        {"abc\r\nz", true, "abc", 1},
        {"abc\rz", true, "abc", 0},   // CR takes one more byte whatever it is
        {"abc\r", false, "", 0},
        {"abc", false, "", 0},
        {longest + "zz", true, longest, 2},
        {std::string("\0", 1), true, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes.substr(0, 8));
        cByteReader in(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        std::string name;
        EXPECT_EQ(ReadScriptName(in, name), c.ok);
        // After a failed read only the result counts; the name and the reading position are not
        // relied on.
        if (c.ok)
        {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(in.Remaining(), c.left);
        }
    }
}

TEST_F(ScriptTest, AScriptReferenceFindsTheWorldsScriptByNameOrNone)
{
    cIEScript* pScript = World().CreateScript("Script_A");
    struct Case
    {
        std::string bytes;
        cIEScript* expected;
    };
    const Case cases[] = {{std::string("Script_A\0", 9), pScript},
                          {std::string("NULL\0", 5), nullptr},
                          {std::string("Script_B\0", 9), nullptr},
                          {std::string("\0", 1), nullptr}};
    for (const Case& c : cases)
    {
        cByteReader in(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        // Starts on a real script, so the null expected in three of the cases shows that the
        // reader overwrote it. A name nobody has is not an error: the call still succeeds, with no
        // script.
        cIEScript* p = pScript;
        EXPECT_TRUE(ReadScriptRef(in, p));
        EXPECT_EQ(p, c.expected);
    }
    cByteWriter out;
    EXPECT_TRUE(WriteScriptRef(out, nullptr));
    EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{'N', 'U', 'L', 'L', 0}));
}

TEST_F(ScriptTest, TheRegistryLoadPassesOverScriptsItCannotBuildAndRefusesBadCounts)
{
    // A script whose builder no library registered: its position is read
    // over, and the bytes after the block stay in step.
    std::vector<uint8_t> block;
    Put32(block, 2);
    Put8(block, "OTHER");   // an entity this game does not have
    Put32(block, 1);
    Put8(block, "Script_X");
    Put32(block, 3);
    Put32(block, 0);
    Put8(block, "WORLD");
    Put32(block, 1);
    Put8(block, "Script_Intro");
    Put32(block, 2);
    Put32(block, 1);
    Put32(block, 0x12345678);
    // This script is not in the block, so an empty list after the load shows that old scripts are
    // removed and not merged.
    World().CreateScript("old");
    cByteReader in(block.data(), block.size());
    ASSERT_TRUE(m_Registry.Load(in));
    EXPECT_TRUE(World().GetScripts().empty()) << "the scripts before the load are deleted";
    int32_t marker = 0;
    // The marker reads correctly only if the position and wait count of both skipped scripts were
    // consumed. Four bytes too few or too many would give another number.
    EXPECT_TRUE(in.ReadS32(marker));
    EXPECT_EQ(marker, 0x12345678);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The counts come from the save and must be checked before they are used: one far beyond the
    // bytes that follow, or a negative one, has to be refused. In the last case the position is
    // there but the wait count after it is missing.
    std::vector<Case> cases;
    {
        std::vector<uint8_t> v;
        Put32(v, 0x7FFFFFFF);
        cases.push_back({"huge entity count", v});
        v.clear();
        Put32(v, -1);
        cases.push_back({"negative entity count", v});
        v.clear();
        Put32(v, 1);
        Put8(v, "WORLD");
        Put32(v, 1000000);
        cases.push_back({"huge script count", v});
        v.clear();
        Put32(v, 1);
        Put8(v, "WORLD");
        Put32(v, 1);
        Put8(v, "s");
        Put32(v, 0);
        cases.push_back({"a position cut short", v});
    }
    for (const Case& c : cases)
    {
        cByteReader bad(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(m_Registry.Load(bad)) << c.name;
    }
}

TEST_F(ScriptTest, TimedWaitsSaveByScriptAndLoadWithoutAddingWaits)
{
    cIEScript* pScript = World().CreateScript("Script_A");
    pScript->AddStep(StepA);
    // A wait may have a script or none; without one it is saved under the name NULL. The time is
    // written as the bits of a float: 0x40200000 is 2 x 1.25 = 2.5.
    m_Interface.Wait(2.5f, pScript);
    m_Interface.Wait(1.0f, nullptr);
    cByteWriter out;
    ASSERT_TRUE(GetScriptWaitList().Save(out));
    std::vector<uint8_t> expected;
    Put32(expected, 2);
    Put32(expected, 0x40200000);   // 2.5f
    Put8(expected, "Script_A");
    Put32(expected, 0x3F800000);   // 1.0f
    Put8(expected, "NULL");
    EXPECT_EQ(Bytes(out), expected);

    // Loaded into a game where the script is waiting again (its counter comes
    // back with the script).
    GetScriptWaitList().Clear();
    std::vector<uint8_t> unknown = expected;
    cByteReader in(unknown.data(), unknown.size());
    // Clearing the list left the script's own count at 1. Loading must not raise it to 2, as the
    // entry takes away only one when its time is up.
    ASSERT_TRUE(GetScriptWaitList().Load(in));
    ASSERT_EQ(GetScriptWaitList().GetEntries().size(), 2u);
    EXPECT_EQ(GetScriptWaitList().GetEntries().front().pScript, pScript);
    EXPECT_EQ(pScript->GetWaitCount(), 1);
    // 37 ticks make only 2.47 seconds, too short for the wait of 2.5; 38 pass it. The entry of 1
    // second without a script has run out by then as well.
    Tick(38);   // 2.53 s
    EXPECT_TRUE(GetScriptWaitList().GetEntries().empty());
    EXPECT_TRUE(pScript->IsNotWaiting());

    // Announces 1000 entries but only four more bytes follow, so the load must fail.
    std::vector<uint8_t> huge;
    Put32(huge, 1000);
    Put32(huge, 0);
    cByteReader bad(huge.data(), huge.size());
    EXPECT_FALSE(GetScriptWaitList().Load(bad));
}

TEST_F(ScriptTest, AFailedGoalIsCompleteAndFailedUntilTheReset)
{
    EXPECT_FALSE(m_Interface.IsScriptGoalComplete());
    m_Interface.CompleteScriptGoal();
    EXPECT_TRUE(m_Interface.IsScriptGoalComplete());
    EXPECT_FALSE(m_Interface.IsScriptGoalFailed());
    // Failing also works on a goal already completed: it stays complete and is marked failed as
    // well, so complete alone does not mean success.
    EXPECT_TRUE(m_Interface.FailScriptGoal());
    EXPECT_TRUE(m_Interface.IsScriptGoalComplete());
    EXPECT_TRUE(m_Interface.IsScriptGoalFailed());
}
