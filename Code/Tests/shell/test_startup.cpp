// What the start-up builds and the exit frees, and the game's interpreter.
#include "ShellFixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/IParse.h"
#include "core/cFixed.h"
#include "shell/GameOperatorTable.h"

TEST(Startup, TablesAreBuiltAndTheParserTablesFreed)
{
    BuildStartupTables();
    EXPECT_EQ(g_fixedTrigTablesBuilt, 1);
    EXPECT_EQ(g_fixedSinTable[16384], 16384);   // a quarter turn
    EXPECT_EQ(g_fixedCosTable[0], 16384);
    EXPECT_GT(g_fixedAtanTable[1023], 0);

    IParse parse;
    parse.OpenParseFile("missing.aip", true);
    FreeExitTables();
    EXPECT_EQ(IParse::TokenPool().BlockCount(), 0);
}

TEST_F(ShellTest, GameInterpreterBindsTheGameTables)
{
    // Game names that share a built-in function print as the built-in name.
    EXPECT_EQ(StackAfter("GetSelParcelRegion getscratchvassalstartinglevel GetArmyFood"), "-1 -1 0");
    EXPECT_EQ(StackAfter("/GetSelParcelRegion load /GetArmyFood load"), "true false");
    EXPECT_EQ(StackAfter("GAME_FLAG_GAME_PAUSED CB_LOADING_ERROR_MISSING_CASTLE GAME_WON"), "8 71 1");
    EXPECT_EQ(StackAfter("1 setgameover"), "");
    EXPECT_EQ(gGame.m_iGameOverState, GAME_WON);
    EXPECT_EQ(StackAfter("5 setgameover"), "");
    EXPECT_EQ(gGame.m_iGameOverState, GAME_CONTINUE);
    EXPECT_EQ(StackAfter("0 setgameover"), "");
    EXPECT_EQ(gGame.m_iGameOverState, GAME_LOSE);
    EXPECT_EQ(StackAfter("/x setgameover"), "");
    EXPECT_EQ(gGame.m_iGameOverState, GAME_LOSE);
}

TEST_F(ShellTest, ScriptPrintsAndErrorsGoToTheLogStreamNotTheScriptLog)
{
    gGame.m_LogStream.clear();
    ASSERT_TRUE(Run("\"hello\" print"));
    EXPECT_EQ(U16ToUtf8(gGame.m_LogStream), "\"hello\"\n");
    Run("nosuchname");
    EXPECT_NE(U16ToUtf8(gGame.m_LogStream).find("nosuchname"), std::string::npos) << U16ToUtf8(gGame.m_LogStream);
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "GS.LOG"));
    gGame.FlushLogStream();
    EXPECT_TRUE(gGame.m_LogStream.empty());
}

TEST_F(ShellTest, DoubleClicksAre250msApart)
{
    struct Case
    {
        DWORD gap;
        bool doubleClick;
    } cases[] = {{249, true}, {250, false}};
    for (const auto& c : cases)
    {
        gGame.m_Mouse = cMouseState();
        gGame.OnLeftButtonDown(10, 10);
        EXPECT_FALSE(gGame.OnLeftButtonUp(10, 10));
        platform::win::AdvanceClock(c.gap);
        gGame.OnLeftButtonDown(10, 10);
        gGame.OnLeftButtonUp(10, 10);   // without a scene the double click is not taken
        EXPECT_EQ(gGame.m_Mouse.m_iLeftClicks, c.doubleClick ? 1 : 0) << c.gap;
    }
    // A release without a recorded press is not taken.
    gGame.m_Mouse = cMouseState();
    EXPECT_FALSE(gGame.OnLeftButtonUp(1, 1));
}

// The script runner runs one file as the game's interpreter would and writes
// the script log in the working folder.
TEST_F(ShellTest, GsrunRunsAScriptFile)
{
    const std::filesystem::path tool = std::filesystem::path(GAME_BINARY_DIR) / "tools" / "gsrun";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    {
        std::ofstream script(m_Folder / "try.gs");
        script << "GetArmyFood 3 add print\n"
                  "/CB_QUICK_SAVE load print\n"
                  "1.0 ceil print\n"
                  "nosuchname\n";
    }
    const std::string command = "cd '" + m_Folder.string() + "' && '" + tool.string() + "' try.gs >out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream log(m_Folder / "GS.LOG");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("3"), std::string::npos) << text;
    EXPECT_NE(text.find("22"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1\r\n"), std::string::npos) << text;   // 1.0 ceil is 1, not 2
    EXPECT_NE(text.find("nosuchname"), std::string::npos) << text;

    // The map list is there as the game's first script has it: the installed
    // combat map is loaded and saved again with its tiles.
    const std::filesystem::path field =
        std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Map" / "Battle" / "Field01.qxb";
    ASSERT_TRUE(std::filesystem::exists(field)) << "the build stages the combat map";
    std::filesystem::copy_file(field, m_Folder / "Field.qxb");
    {
        std::ofstream script(m_Folder / "maps.gs");
        script << "1 \"Field.qxb\" loadmap\n"
                  "\"Try\" \"\" \".qxb\" savemap\n";
    }
    const std::string maps = "cd '" + m_Folder.string() + "' && '" + tool.string() + "' maps.gs >out3.txt 2>&1";
    EXPECT_EQ(std::system(maps.c_str()), 0);
    {
        std::ifstream saved(m_Folder / "Try.qxb", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
        EXPECT_NE(bytes.find(std::string("CombatMap") + '\0'), std::string::npos) << "the combat map was saved";
    }

    // A missing file is an error.
    const std::string missing = "cd '" + m_Folder.string() + "' && '" + tool.string() + "' nothere.gs >out2.txt 2>&1";
    EXPECT_NE(std::system(missing.c_str()), 0);
    EXPECT_NE(std::system(("'" + tool.string() + "' >/dev/null 2>&1").c_str()), 0);
}

TEST_F(ShellTest, VersionTexts)
{
    ASSERT_TRUE(gGame.SetVersion(u"1.2.345"));
    EXPECT_EQ(gGame.m_VersionText, u"1.02 (0345)");
    EXPECT_EQ(gGame.m_ShortVersionText, u"1.02");
    EXPECT_EQ(gGame.m_uVersionWord, 0x01020159u);
    for (const char16_t* pBad : {u"", u"1.2", u"1..3", u"a.b.c"})
        EXPECT_FALSE(gGame.SetVersion(pBad));
    EXPECT_EQ(gGame.m_uVersionWord, 0x01020159u);
}

namespace
{
// A message that fails, so that it and the ones behind it stay queued.
struct FailingMessage : GameMessage
{
    const char* GetClassName() const override { return "FailingMessage"; }
    bool Execute(GSInterpreter*) override { return false; }
};
}

TEST_F(ShellTest, GameMessagesRunInOrderAndAFailureKeepsTheRest)
{
    ASSERT_TRUE(Run("/sum 0 def /addup { sum add /sum exch def } def"));
    ASSERT_TRUE(Run("/addup load"));
    const GSObject proc = Interp()->PopObject();
    gGame.PostGameMessage(proc.m_uType, proc.m_uValue, {GSObject(GS_INTEGER, 5)});
    gGame.PostGameMessage(std::make_unique<FailingMessage>());
    gGame.PostGameMessage(proc.m_uType, proc.m_uValue, {GSObject(GS_INTEGER, 7)});
    EXPECT_FALSE(gGame.DrainGameMessages());
    EXPECT_EQ(StackAfter("sum"), "5");
    EXPECT_EQ(gGame.GameMessageCount(), 2u);
    gGame.EndGame();   // a game's end empties the queue
    EXPECT_EQ(gGame.GameMessageCount(), 0u);
    gGame.PostGameMessage(proc.m_uType, proc.m_uValue, {GSObject(GS_INTEGER, 7)});
    EXPECT_TRUE(gGame.DrainGameMessages());
    EXPECT_EQ(StackAfter("sum"), "12");
}
