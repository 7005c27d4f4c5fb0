// The formations lesson's scenario "BattleLesson2" as the game reads it from
// the staged installation: a battle tutorial on Field01.qxb naming its script
// library, the player's four companies 0 to 3 near the tiles the lesson's
// camera shows and the enemy's 4 to 6 near company 6's marker, its texts and
// narration, and its place in the campaign "Tutorial".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using BattleLessonScenario = StagedBattleScenarioTest;

TEST_F(BattleLessonScenario, ATutorialBattleOnField01WithTheLessonsSevenCompanies)
{
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"BattleLesson2"));
    EXPECT_EQ(gbScenarioInvalid, 0) << "every row is good";
    EXPECT_EQ(gScenarioType, eScenarioType_Battle);
    EXPECT_EQ(gbBattleTutorial, 1);
    EXPECT_EQ(std::u16string(gScenarioMapName), u"Field01.qxb");
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"BattleLesson2.iel");
    ASSERT_EQ(Houses().GetCount(), 2);
    EXPECT_FALSE(Houses().GetPlayer(0)->IsComputerControlled());
    EXPECT_EQ(gScenarioDefaultHouse, 0);

    // Company k is row k: house, soldiers, and within 6 tiles of the tile the
    // lesson looks at for its side ((49, 72) for the player, company 6's
    // marker near (89, 49) for the enemy).
    const struct
    {
        int32_t house;
        const char* soldiers;
    } expected[] = {{0, "Footmen"}, {0, "Warriors"}, {0, "Welsh Longbowmen"}, {0, "Crossbowmen"},
                    {1, "Knights"}, {1, "Spearmen"}, {1, "Bowmen"}};
    const cBattleScenarioCompanyManager& manager = GetBattleScenarioCompanyManager();
    ASSERT_EQ(manager.GetCount(), 7);
    for (int32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        const cBattleScenarioCompany& c = *manager.GetRecord(i);
        EXPECT_EQ(c.m_iPlayerID, expected[i].house);
        EXPECT_EQ(c.m_SoldierType, expected[i].soldiers);
        EXPECT_NE(gGame.m_pUnitTypes->FindUnitType(c.m_SoldierType.c_str()), nullptr);
        EXPECT_NE(gGame.m_pUnitTypes->FindUnitType(c.m_LeaderType.c_str()), nullptr) << "a leader for the lesson's checks";
        const float tx = c.m_fX / 6.0f, ty = c.m_fY / 6.0f;
        const float cx = c.m_iPlayerID == 0 ? 49.0f : 89.0f, cy = c.m_iPlayerID == 0 ? 72.0f : 49.0f;
        EXPECT_LT(std::hypot(tx - cx, ty - cy), 6.0f) << tx << "," << ty;
    }
}

TEST_F(BattleLessonScenario, ItsTextsNarrationAndPlaceInTheTutorialCampaign)
{
    LoadTextLibraryFile(u"qarv3text.dll");
    for (const char* p : {"T_TutorialScriptDialog13", "T_TutorialScriptDialog14", "T_TutorialScriptDialog15",
                          "T_TutorialScriptDialog16", "T_TutorialScriptDialog17", "T_TutorialScriptDialog18",
                          "T_TutorialScriptDialog21", "T_TutorialScriptDialog_Complete", "T_Autosave_Disabled",
                          "T_BattleLesson2_Name", "T_BattleLesson2_Intro"})
    {
        const char16_t* text = ResolveTokenText(Utf8ToU16(p).c_str());
        EXPECT_TRUE(text && *text) << p;
    }
    for (const char* p : {"BLVOTTreinforcements.mp3", "BLVOTTpreparedefense.mp3", "BLVOTTthesesaxons.mp3"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Audio" /
                                            "Narration and Tutorial Voice" / p))
            << p;
    ASSERT_TRUE(GetScenarioTextDB().LoadTable("Scenarios\\ScenarioText.txt"));
    for (const char16_t* kind : {u"NAME", u"INTRO", u"WIN", u"LOSE", u"DEBRIEF"})
    {
        const char16_t* token =
            GetScenarioTextDB().FindToken((u"BattleLesson2_" + std::u16string(kind) + u"_TEXT").c_str());
        ASSERT_NE(token, nullptr) << U16ToUtf8(kind);
        EXPECT_EQ(std::u16string(token).rfind(u"T_BattleLesson2_", 0), 0u);
    }

    cCampaignSystem& campaigns = GetCampaignSystem();
    ASSERT_TRUE(campaigns.LoadCampaigns());
    const cCampaignRecord* tutorial = campaigns.FindCampaign(u"Tutorial", false);
    ASSERT_NE(tutorial, nullptr);
    std::vector<std::u16string> names;
    for (const auto& battle : tutorial->m_Battles)
        names.push_back(battle.m_ScenarioName);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], u"FieldLesson1");
    EXPECT_NE(std::find(names.begin(), names.end(), u"BattleLesson2"), names.end());
    campaigns.ClearCampaigns();
    GetScenarioNameTable().Clear();
}
}  // namespace
}  // namespace scenario_file
