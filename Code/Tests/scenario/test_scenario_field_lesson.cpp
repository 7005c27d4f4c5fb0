// The first lesson's scenario "FieldLesson1" on the staged kingdom map
// FieldLesson.qxm: the parcels and tiles its script library names, its houses,
// the player's region, the two knights' armies, its goal and library, its
// vassals, texts and narration, and its place first in the campaign "Tutorial".
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "StagedMapFixture.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "dialog/DlgTokens.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/cSerializeGame.h"

namespace scenario_file
{
namespace
{
class FieldLessonScenarioTest : public StagedMapScenarioTest
{
protected:
    FieldLessonScenarioTest() : StagedMapScenarioTest(u"Map\\Resource\\FieldLesson.qxm") {}
};

TEST_F(FieldLessonScenarioTest, TheMapAndScenarioHoldWhatTheLessonNames)
{
    EXPECT_EQ(KingdomMap()->GetWidthInTiles(), 128);
    EXPECT_EQ(KingdomMap()->GetHeightInTiles(), 128);
    for (int32_t id = 1; id <= 13; ++id)
        EXPECT_NE(gGame.GetParcelRegion(id), nullptr) << id;
    EXPECT_EQ(gGame.GetParcelRegion(14), nullptr);
    // The camera's tiles are on land, parcel 9's and 12's on those parcels.
    const struct
    {
        int32_t x, y, parcel;   // -1: any parcel
    } tiles[] = {{72, 54, 12}, {42, 49, -1}, {39, 41, 9}, {57, 51, -1}};
    for (const auto& t : tiles)
    {
        const int32_t parcel = KingdomMap()->GetParcelAtTile(t.x, t.y);
        EXPECT_GE(parcel, 1) << t.x << "," << t.y << " is not land";
        if (t.parcel != -1)
        {
            EXPECT_EQ(parcel, t.parcel) << t.x << "," << t.y;
        }
    }

    ASSERT_TRUE(GetMapEditor().LoadScenario(u"FieldLesson1"));
    EXPECT_EQ(std::u16string(gScenarioMapName), u"FieldLesson.qxm");
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"FieldLesson1.iel");
    EXPECT_EQ(gScenarioDefaultHouse, 0);
    ASSERT_EQ(Houses().GetCount(), 2);
    EXPECT_FALSE(Houses().GetPlayer(0)->IsComputerControlled());
    EXPECT_TRUE(Houses().GetPlayer(1)->IsComputerControlled());
    const cRegion* home = Region(u"Ashvale");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->m_iOwner, 0);
    EXPECT_EQ(home->m_Parcels, (std::vector<int32_t>{2, 3, 8, 9, 12}));
    EXPECT_EQ(ParcelRegions().Get(9)->m_iStartVassal, -1) << "the lesson's parcel starts empty";

    // The two knights' armies stand near (57, 51) on their house's land.
    ASSERT_EQ(ParcelRegions().GetKnightStartCount(), 2);
    const int32_t knights[] = {450, 1178};
    for (int32_t i = 0; i < 2; ++i)
    {
        const cKnightStart& k = *ParcelRegions().GetKnightStart(i);
        EXPECT_EQ(k.m_iVassalID, knights[i]);
        EXPECT_LE(std::hypot(k.m_iX - 57, k.m_iY - 51), 4.0) << k.m_iX << "," << k.m_iY;
        const cParcelRegion* parcel = gGame.GetParcelRegion(KingdomMap()->GetParcelAtTile(k.m_iX, k.m_iY));
        ASSERT_NE(parcel, nullptr);
        EXPECT_EQ(parcel->GetRegion()->m_iOwner, 0);
    }
    // The vassals the lesson addresses are house 0's.
    for (int32_t id : {450, 1178, 335, 683, 146})
    {
        const cVassal* v = m_Vassals.FindVassal(id);
        ASSERT_NE(v, nullptr) << id;
        EXPECT_TRUE(v->IsHouseVassal()) << id;
        EXPECT_EQ(v->m_iHomeID, 0) << id;
    }
    EXPECT_EQ(m_Vassals.FindVassal(450)->m_iType, VASSAL_KNIGHT);
    EXPECT_EQ(m_Vassals.FindVassal(1178)->m_iType, VASSAL_KNIGHT);

    // The one win goal: the script's, for house 0.
    ASSERT_EQ(GetScenarioGoalList().GetGoalCount(true), 1);
    EXPECT_EQ(GetScenarioGoalList().GetGoal(0, true)->GetTypeID(), 12);
    EXPECT_EQ(GetScenarioGoalList().GetGoal(0, true)->m_iHouse, 0);
    EXPECT_EQ(GetScenarioGoalList().GetGoalCount(false), 0);
}

// The end-of-game box asks for the texts of the player's house: without them
// the won lesson would open the scoring screen instead.
// The end-of-game box shows only the text of the local player's own house,
// so every house a player may lead in a kingdom scenario needs its win and
// lose texts (without them a win opens the scoring screen instead).
TEST_F(FieldLessonScenarioTest, TheEndTextsAreFoundForEveryHouseAPlayerMayLead)
{
    ASSERT_TRUE(GetScenarioTextDB().LoadTable("Scenarios\\ScenarioText.txt"));
    for (const char* scenario : {"FieldLesson1", "FieldLesson2", "Vael"})
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(cFileSystem::ReadWholeFile(Utf8ToU16(std::string("Scenarios\\") + scenario + ".txt"), bytes));
        std::istringstream rows(std::string(bytes.begin(), bytes.end()));
        int32_t humans = 0;
        for (std::string row; std::getline(rows, row);)
        {
            std::istringstream cells(row);
            std::string kind, house, control;
            if (!std::getline(cells, kind, '\t') || kind != "HOUSE" || !std::getline(cells, house, '\t') ||
                !std::getline(cells, control, '\t') || control != "HUMAN")
                continue;
            ++humans;
            for (const char* end : {"WIN", "LOSE"})
            {
                const std::string key = std::string(scenario) + "_" + house + "_" + end + "_TEXT";
                const char16_t* token = GetScenarioTextDB().FindToken(Utf8ToU16(key).c_str());
                ASSERT_NE(token, nullptr) << key;
                EXPECT_EQ(std::u16string(token),
                          Utf8ToU16(std::string("T_") + scenario + (end[0] == 'W' ? "_Win" : "_Lose")))
                    << key;
            }
        }
        EXPECT_GE(humans, 1) << scenario;
    }
    GetScenarioTextDB().ClearRecords();
}

TEST_F(FieldLessonScenarioTest, ItsTextsAndNarrationAreStagedAndTheTutorialCampaignOpensWithIt)
{
    LoadTextLibraryFile(u"qarv3text.dll");
    std::vector<const char16_t*> keys = {u"T_Continue", u"T_Autosave_Disabled", u"T_TutorialScriptDialog_Complete",
                                         u"T_Campaign_Tutorial_Name", u"T_FieldLesson1_Name", u"T_FieldLesson1_Intro"};
    for (const char* p : {"20", "20a", "36", "36a", "37", "38", "39", "40", "40a", "41", "41a", "42", "42a", "43",
                          "43a", "44", "44a", "45", "46", "47", "48", "49", "50", "51a", "51b", "52", "59", "60", "61"})
    {
        static std::vector<std::u16string> s_Keys;
        s_Keys.push_back(Utf8ToU16(std::string("T_TutorialScriptDialog") + p));
        keys.push_back(s_Keys.back().c_str());
    }
    for (const char16_t* key : keys)
    {
        const char16_t* text = ResolveTokenText(key);
        EXPECT_TRUE(text && *text) << U16ToUtf8(key);
    }
    for (const char* p : {"BLVOTTwithvictory.mp3", "BLVOTTbasesecure.mp3"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Audio" /
                                            "Narration and Tutorial Voice" / p))
            << p;

    cCampaignSystem& campaigns = GetCampaignSystem();
    ASSERT_TRUE(campaigns.LoadCampaigns());
    const cCampaignRecord* tutorial = campaigns.FindCampaign(u"Tutorial", false);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_FALSE(tutorial->m_Battles.empty());
    EXPECT_EQ(tutorial->m_Battles[0].m_ScenarioName, u"FieldLesson1");
    EXPECT_NE(campaigns.FindCampaign(u"Vael", false), nullptr);
    campaigns.ClearCampaigns();
    GetScenarioNameTable().Clear();
}
}  // namespace
}  // namespace scenario_file
