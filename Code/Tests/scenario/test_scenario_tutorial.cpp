// The first battle lesson's scenario "Tutorial" as the game reads it from the
// staged installation: a battle tutorial on Field01.qxb naming Tutorial.iel,
// the player's two companies and the enemy's one where the lesson expects
// them, its texts and narration, and its place in the campaign "Tutorial".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BattleScenarioFixture.h"
#include "core/TextUtil.h"
#include "dialog/DlgTokens.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/ScenarioList.h"

namespace scenario_file
{
namespace
{
using TutorialScenario = StagedBattleScenarioTest;

// Loading fills the scenario globals, the house list and the company manager, and the checks then
// read those. The company order matters as well as the content, because each record is compared
// with the expected row of the same index.
TEST_F(TutorialScenario, ABattleTutorialWithTheCompaniesTheLessonCommands)
{
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"Tutorial"));
    // A successful load alone does not show that the rows were good, so the flag is checked
    // separately.
    EXPECT_EQ(gbScenarioInvalid, 0) << "every row is good";
    EXPECT_EQ(gScenarioType, eScenarioType_Battle);
    // The tutorial flag is set beside the scenario type, which stays a plain battle.
    EXPECT_EQ(gbBattleTutorial, 1);
    EXPECT_EQ(std::u16string(gScenarioMapName), u"Field01.qxb");
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"Tutorial.iel");
    ASSERT_EQ(Houses().GetCount(), 2);
    EXPECT_FALSE(Houses().GetPlayer(0)->IsComputerControlled());
    EXPECT_TRUE(Houses().GetPlayer(1)->IsComputerControlled());
    EXPECT_EQ(gScenarioDefaultHouse, 0);

    // Companies 0 and 1 the player's, 2 the enemy's, each led by a knight, on
    // the tiles (6 world units each) the lesson's camera and markers expect.
    const struct
    {
        int32_t iHouse;
        const char* pType;
        int32_t x, y;   // tile
    } expected[] = {{0, "Footmen", 62, 72}, {0, "Bowmen", 58, 66}, {1, "Spearmen", 98, 52}};
    const cBattleScenarioCompanyManager& manager = GetBattleScenarioCompanyManager();
    // This has to stop the test on a mismatch, since the loop dereferences records 0 to 2.
    ASSERT_EQ(manager.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const cBattleScenarioCompany& c = *manager.GetRecord(i);
        EXPECT_EQ(c.m_iPlayerID, expected[i].iHouse);
        EXPECT_EQ(c.m_SoldierType, expected[i].pType);
        EXPECT_EQ(c.m_LeaderType, "Knight");
        // The type name must also exist in the unit type database; matching the expected string
        // would not show that.
        EXPECT_NE(gGame.m_pUnitTypes->FindUnitType(c.m_SoldierType.c_str()), nullptr);
        // The position is cut to whole units and then divided by 6, so anywhere on the tile
        // passes: x from 372 up to but not including 378 gives tile 62.
        EXPECT_EQ(int32_t(c.m_fX) / 6, expected[i].x);
        EXPECT_EQ(int32_t(c.m_fY) / 6, expected[i].y);
    }
}

TEST_F(TutorialScenario, ItsTextsAndNarrationAreStagedAndTheTutorialCampaignHoldsIt)
{
    // The text library comes first because both the lesson's keys and the scenario's tokens below
    // are resolved through it.
    LoadTextLibraryFile(u"qarv3text.dll");
    std::vector<std::u16string> keys = {u"T_Continue", u"T_Autosave_Disabled", u"T_TutorialScriptDialog_Complete"};
    for (const char* p : {"01", "02", "02a", "04", "05", "06", "07", "08", "09", "09a", "10", "10a", "11", "11b", "12"})
        keys.push_back(Utf8ToU16(std::string("T_TutorialScriptDialog") + p));
    for (const std::u16string& key : keys)
    {
        // An empty text counts as missing, just like a null one.
        const char16_t* text = ResolveTokenText(key.c_str());
        EXPECT_TRUE(text && *text) << U16ToUtf8(key);
    }
    const std::filesystem::path audio = std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Audio";
    for (const char* p : {"BLVOTTnormandy.mp3", "BLVOTTcontinue.mp3", "BLVOTTexcellent.mp3", "BLVOTTrightclick.mp3",
                          "BLVOTTwelldone.mp3", "BLVOTTexcellent2.mp3", "BLVOTTweakforce.mp3",
                          "BLVOTTrightclick2attack.mp3", "BLVOTTenemyretreating.mp3"})
        EXPECT_TRUE(std::filesystem::exists(audio / "Narration and Tutorial Voice" / p)) << p;
    EXPECT_TRUE(std::filesystem::exists(audio / "Voice Files" / "ScriptTutorial20.mp3"));

    ASSERT_TRUE(GetScenarioTextDB().LoadTable("Scenarios\\ScenarioText.txt"));
    for (const char16_t* kind : {u"NAME", u"INTRO", u"WIN", u"LOSE", u"DEBRIEF"})
    {
        // Two steps lead to a text: the table turns a key such as Tutorial_WIN_TEXT into a token,
        // and the text library turns that token into the words shown.
        const char16_t* token = GetScenarioTextDB().FindToken((u"Tutorial_" + std::u16string(kind) + u"_TEXT").c_str());
        ASSERT_NE(token, nullptr) << U16ToUtf8(kind);
        const char16_t* text = ResolveTokenText(token);
        EXPECT_TRUE(text && *text) << U16ToUtf8(token);
    }

    cCampaignSystem& campaigns = GetCampaignSystem();
    ASSERT_TRUE(campaigns.LoadCampaigns());
    const cCampaignRecord* tutorial = campaigns.FindCampaign(u"Tutorial", false);
    ASSERT_NE(tutorial, nullptr);
    // -1 means not found. A missing FieldLesson1 fails the check for 0, and a missing Tutorial
    // fails the comparison, as -1 is never greater than iFirst.
    int32_t iFirst = -1, iBattle = -1;
    for (size_t i = 0; i < tutorial->m_Battles.size(); ++i)
    {
        if (tutorial->m_Battles[i].m_ScenarioName == u"FieldLesson1")
            iFirst = int32_t(i);
        if (tutorial->m_Battles[i].m_ScenarioName == u"Tutorial")
            iBattle = int32_t(i);
    }
    EXPECT_EQ(iFirst, 0);
    EXPECT_GT(iBattle, iFirst);
    // The campaigns and the name table are shared through global accessors, so they are emptied
    // here to keep them from reaching later tests.
    campaigns.ClearCampaigns();
    GetScenarioNameTable().Clear();
}
}  // namespace
}  // namespace scenario_file
