// The scenario text table: keys made of the scenario and the kind, per house
// with the local house's name, compared ignoring case; kind 5 and the
// displays that fall back to "T_Missing_Scenario_Text"; the end-of-game popup.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/cClientGame.h"
#include "core/TextUtil.h"
#include "houses/cPlayer.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "ScenarioTextFixture.h"

namespace
{
// The fixture's table with a local house "Gerault".
class ScenarioTextTest : public ScenarioTextShellTest
{
protected:
    void SetUp() override
    {
        ScenarioTextShellTest::SetUp();
        gGame.m_PlayerList.Clear();
        for (const char16_t* pName : {u"Other", u"Gerault"})
            gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add())->SetName(pName);
        gGame.m_User.m_iPlayerID = gGame.m_PlayerList.GetPlayer(1)->GetPlayerId();
        g_dGameEndTime = -1.0;
    }
    void TearDown() override
    {
        gGame.m_PlayerList.Clear();
        ScenarioTextShellTest::TearDown();
    }
    static std::optional<std::u16string> Text(const char16_t* pScenario, int32_t kind, bool perHouse)
    {
        const char16_t* p = GetScenarioTextDB().GetText(pScenario, kind, perHouse);
        return p ? std::optional<std::u16string>(p) : std::nullopt;
    }
    // The raw text of an item: the key itself for a key text.
    std::u16string ItemText(const char16_t* pName)
    {
        const char16_t* p = m_pDlg->FindItem(pName, false)->GetText();
        return p ? p : u"";
    }
};

TEST_F(ScenarioTextTest, KeysAreMadeOfScenarioHouseAndKindAndIgnoreCase)
{
    const struct
    {
        const char16_t* scenario;
        int32_t kind;
        bool perHouse;
        std::optional<std::u16string> text;
    } kCases[] = {
        {u"Vael", eScenarioText_KeyName, false, u"The Crown"},
        {u"vAEL", eScenarioText_KeyName, false, u"The Crown"},   // case of the scenario
        {u"Vael", eScenarioTextTypes_Win, false, u"Won"},        // the first of two rows
        {u"Vael", eScenarioTextTypes_Win, true, u"Gerault won"}, // the house's own row
        {u"Vael", eScenarioText_KeyName, true, std::nullopt},    // no per-house row: no fallback
        {u"Solo", eScenarioTextTypes_Lose, false, std::nullopt}, // per-house only
        {u"Solo", eScenarioTextTypes_Lose, true, u"Solo lost"},
        {u"Vael", eScenarioTextTypes_Lose, false, std::nullopt}, // a row without a token
        {u"Vael", eScenarioTextTypes_Debrief, false, std::nullopt}, // a token without a text
        {u"Vael", eScenarioTextTypes_Intro, false, std::nullopt},
        {u"Vael", 6, false, std::nullopt},
        {u"Vael", -1, false, std::nullopt},
        {nullptr, eScenarioTextTypes_Win, false, std::nullopt},
        {nullptr, eScenarioTextTypes_GameOut, false, std::nullopt},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Text(c.scenario, c.kind, c.perHouse), c.text)
            << U16ToUtf8(c.scenario ? c.scenario : u"(null)") << " kind " << c.kind << " house " << c.perHouse;
    EXPECT_EQ(GetScenarioTextDB().GetRecordCount(), scenariotexts::kRecords);
    EXPECT_EQ(cScenarioTextDB::HashKey(u"VAEL_Win_Text"), cScenarioTextDB::HashKey(u"vael_win_text"));
}

TEST_F(ScenarioTextTest, KindFiveNeverConsultsTheTable)
{
    EXPECT_EQ(Text(u"Vael", eScenarioTextTypes_GameOut, false), u"Out of the game");
    EXPECT_EQ(Text(u"NoSuchScenario", eScenarioTextTypes_GameOut, true), u"Out of the game");
    GetScenarioTextDB().ClearRecords();
    EXPECT_EQ(GetScenarioTextDB().GetRecordCount(), 0);
    EXPECT_EQ(Text(u"Vael", eScenarioTextTypes_GameOut, false), u"Out of the game");
    // An empty table has no name text for anything.
    EXPECT_EQ(Text(u"Vael", eScenarioText_KeyName, false), std::nullopt);
}

TEST_F(ScenarioTextTest, LongKeysAreCutAlikeInTheTableAndTheLookup)
{
    const std::string scenario(300, 'x');
    const std::string table = scenario + "_NAME_TEXT\tT_TVaelWin\r\n";
    GetScenarioTextDB().ClearRecords();
    ASSERT_TRUE(GetScenarioTextDB().LoadTableText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
    // Both keys are cut to their first 255 characters: the same 255 x's.
    EXPECT_EQ(Text(Utf8ToU16(scenario).c_str(), eScenarioText_KeyName, false), u"Won");
    EXPECT_EQ(Text(Utf8ToU16(std::string(255, 'x')).c_str(), eScenarioTextTypes_Win, false), u"Won");
    EXPECT_EQ(Text(Utf8ToU16(std::string(254, 'x')).c_str(), eScenarioTextTypes_Win, false), std::nullopt);
}

TEST_F(ScenarioTextTest, DisplaysShowTheTextOrTheMissingTextKey)
{
    AddDialog(u"Score_WinText", DLG_KIND_TEXTBOX);
    AddDialog(u"Score_LoseText", DLG_KIND_TEXTBOX);
    AddDialog(u"Score_Name", DLG_KIND_EDITBOX);
    AddDialog(u"Any_Button", DLG_KIND_BUTTON);

    std::vector<std::string> errors;
    Interp()->m_ErrorOutputHook = [&](const char16_t* pText) {
        errors.push_back(U16ToUtf8(pText));
        return 1;
    };
    ASSERT_TRUE(Run("\"Score_WinText\" \"Vael\" ShowWinTextOnScoringScreen"));
    EXPECT_EQ(ItemText(u"Score_WinText"), u"Won");   // not per house
    // A per-house-only text is missing where the displays ask without the house.
    ASSERT_TRUE(Run("\"Score_LoseText\" \"Solo\" ShowLoseTextOnScoringScreen"));
    EXPECT_EQ(ItemText(u"Score_LoseText"), u"T_Missing_Scenario_Text");
    ASSERT_TRUE(Run("\"Score_WinText\" \"vael\" 0 displayscenariotext"));
    EXPECT_EQ(ItemText(u"Score_WinText"), u"The Crown");
    ASSERT_TRUE(Run("\"Any_Button\" \"Nowhere\" 1 displayscenariotext"));
    EXPECT_EQ(ItemText(u"Any_Button"), u"T_Missing_Scenario_Text");
    ASSERT_TRUE(Run("\"Score_Name\" \"Siege of Vael\" ShowScenarioNameOnScoringScreen"));
    EXPECT_EQ(ItemText(u"Score_Name"), u"Siege of Vael");
    // No item of the name: nothing and no error.
    ASSERT_TRUE(Run("\"No_Such_Item\" \"Vael\" 0 displayscenariotext"));
    SetItemScenarioText(u"Score_Name", u"Vael", eScenarioTextTypes_Win);   // not a text item
    EXPECT_EQ(ItemText(u"Score_Name"), u"Siege of Vael");
    EXPECT_TRUE(errors.empty()) << errors.front();

    // A wrong or missing operand is reported and nothing is set.
    for (const char* pText : {"\"Score_WinText\" \"Vael\" \"two\" displayscenariotext",
                              "\"Score_WinText\" 5 2 displayscenariotext",
                              "\"Vael\" 2 displayscenariotext",
                              "\"Score_WinText\" ShowWinTextOnScoringScreen",
                              "\"Score_WinText\" 3 ShowLoseTextOnScoringScreen",
                              "\"Score_Name\" ShowScenarioNameOnScoringScreen"})
    {
        errors.clear();
        Interp()->ClearOperands();
        Run(pText);
        EXPECT_EQ(errors.size(), 1u) << pText;
        EXPECT_EQ(ItemText(u"Score_WinText"), u"The Crown") << pText;
        EXPECT_EQ(ItemText(u"Score_Name"), u"Siege of Vael") << pText;
    }
    Interp()->m_ErrorOutputHook = nullptr;
}

TEST_F(ScenarioTextTest, EndPopupShowsTheHouseTextAndRecordsTheEndTime)
{
    AddDialog(u"EndGamePopUp");
    AddDialog(u"PopUpWinLoseTextbox", DLG_KIND_TEXTBOX);
    AddDialog(u"ScoringScreen_Dlg");
    GetServerGame().m_iTick = 100;   // 6.67 s at 15 ticks a second

    EXPECT_TRUE(ShowEndGamePopup(u"Vael", eScenarioTextTypes_Win));
    EXPECT_DOUBLE_EQ(g_dGameEndTime, 6.0);
    EXPECT_TRUE(IsOpen(u"EndGamePopUp"));
    EXPECT_EQ(ItemText(u"PopUpWinLoseTextbox"), u"Gerault won");
    EXPECT_FALSE(IsOpen(u"ScoringScreen_Dlg"));
}

TEST_F(ScenarioTextTest, EndWithoutTextOpensTheScoringScreenAndKindFiveNoPopup)
{
    AddDialog(u"EndGamePopUp");
    AddDialog(u"PopUpWinLoseTextbox", DLG_KIND_TEXTBOX);
    AddDialog(u"ScoringScreen_Dlg");

    // The plain lose text exists only without the house: the popup asks per house.
    EXPECT_TRUE(ShowEndGamePopup(u"Vael", eScenarioTextTypes_Lose));
    EXPECT_TRUE(IsOpen(u"ScoringScreen_Dlg"));
    EXPECT_FALSE(IsOpen(u"EndGamePopUp"));
    CloseGameDialog(u"ScoringScreen_Dlg");

    // Kind 5 has its text, but no popup shows it and no scoring screen opens.
    EXPECT_TRUE(ShowEndGamePopup(u"Vael", eScenarioTextTypes_GameOut));
    EXPECT_FALSE(IsOpen(u"EndGamePopUp"));
    EXPECT_FALSE(IsOpen(u"ScoringScreen_Dlg"));
    EXPECT_GE(g_dGameEndTime, 0.0);
}

TEST_F(ScenarioTextTest, TheClientShowsTheLoadedScenariosEndTextForTheWinner)
{
    AddDialog(u"EndGamePopUp");
    AddDialog(u"PopUpWinLoseTextbox", DLG_KIND_TEXTBOX);
    AddDialog(u"ScoringScreen_Dlg");
    WStrCopy(gScenarioFileName, kScenarioInfoChars, u"Solo");
    cClientGame client;
    // Another house won: the local house's lose text.
    client.NotifyScenarioEnd(gGame.m_User.m_iPlayerID + 1);
    EXPECT_TRUE(IsOpen(u"EndGamePopUp"));
    EXPECT_EQ(ItemText(u"PopUpWinLoseTextbox"), u"Solo lost");
    CloseGameDialog(u"EndGamePopUp");
    // The local house won: Solo has no win text, so the scoring screen opens.
    client.NotifyScenarioEnd(gGame.m_User.m_iPlayerID);
    EXPECT_FALSE(IsOpen(u"EndGamePopUp"));
    EXPECT_TRUE(IsOpen(u"ScoringScreen_Dlg"));
    gScenarioFileName[0] = 0;
}
}  // namespace
