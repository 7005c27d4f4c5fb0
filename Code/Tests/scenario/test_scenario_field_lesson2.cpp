// The second lesson's scenario "FieldLesson2" on the staged kingdom map
// FieldLesson.qxm: its library, the region London its script watches, the
// houses at war, the knights it names and their armies, its goals, its texts
// and narration, and its place after the first lesson in the campaign
// "Tutorial".
#include <gtest/gtest.h>

#include <vector>

#include "StagedMapFixture.h"
#include "core/TextUtil.h"
#include "dialog/DlgTokens.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioInfo.h"

namespace scenario_file
{
namespace
{
class FieldLesson2ScenarioTest : public StagedMapScenarioTest
{
protected:
    FieldLesson2ScenarioTest() : StagedMapScenarioTest(u"Map\\Resource\\FieldLesson.qxm") {}
};

TEST_F(FieldLesson2ScenarioTest, TheScenarioHoldsWhatTheLessonNames)
{
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"FieldLesson2"));
    EXPECT_EQ(std::u16string(gScenarioMapName), u"FieldLesson.qxm");
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"FieldLesson2.iel");
    ASSERT_EQ(Houses().GetCount(), 2);
    EXPECT_FALSE(Houses().GetPlayer(0)->IsComputerControlled());
    EXPECT_TRUE(Houses().GetPlayer(1)->IsComputerControlled());
    // The region the lesson is won with is Brennar's at the start.
    const struct
    {
        const char16_t* pName;
        int32_t iOwner;
        std::vector<int32_t> parcels;
    } regions[] = {{u"Ashvale", 0, {2, 3, 8, 9, 12}}, {u"London", 1, {5, 6}}};
    for (const auto& r : regions)
    {
        const cRegion* p = Region(r.pName);
        ASSERT_NE(p, nullptr) << U16ToUtf8(r.pName);
        EXPECT_EQ(p->m_iOwner, r.iOwner) << U16ToUtf8(r.pName);
        EXPECT_EQ(p->m_Parcels, r.parcels) << U16ToUtf8(r.pName);
    }
    // The camera's start tile is on the player's land.
    const cParcelRegion* start = gGame.GetParcelRegion(KingdomMap()->GetParcelAtTile(41, 36));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetRegion()->m_iOwner, 0);

    // Karvel's and Odrin's armies on Aldwyn's land, Dorrow's and Vastel's on Brennar's.
    const struct
    {
        int32_t iVassal, iHouse;
    } knights[] = {{450, 0}, {1178, 0}, {776, 1}, {783, 1}};
    ASSERT_EQ(ParcelRegions().GetKnightStartCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        const cKnightStart& k = *ParcelRegions().GetKnightStart(i);
        EXPECT_EQ(k.m_iVassalID, knights[i].iVassal);
        const cParcelRegion* parcel = gGame.GetParcelRegion(KingdomMap()->GetParcelAtTile(k.m_iX, k.m_iY));
        ASSERT_NE(parcel, nullptr) << k.m_iVassalID;
        EXPECT_EQ(parcel->GetRegion()->m_iOwner, knights[i].iHouse) << k.m_iVassalID;
        const cVassal* v = m_Vassals.FindVassal(k.m_iVassalID);
        ASSERT_NE(v, nullptr) << k.m_iVassalID;
        EXPECT_EQ(v->m_iType, VASSAL_KNIGHT) << k.m_iVassalID;
        EXPECT_EQ(v->m_iHomeID, knights[i].iHouse) << k.m_iVassalID;
    }
    for (int32_t id : {335, 146})
    {
        const cVassal* v = m_Vassals.FindVassal(id);
        ASSERT_NE(v, nullptr) << id;
        EXPECT_EQ(v->m_iHomeID, 0) << id;
    }

    // Won with London, lost with Ashvale, both for house 0.
    ASSERT_EQ(GetScenarioGoalList().GetGoalCount(true), 1);
    ASSERT_EQ(GetScenarioGoalList().GetGoalCount(false), 1);
    EXPECT_EQ(GetScenarioGoalList().GetGoal(0, true)->GetTypeID(), cMissionGoal::TYPE_REGION);
    EXPECT_EQ(GetScenarioGoalList().GetGoal(0, true)->m_iHouse, 0);
    EXPECT_EQ(GetScenarioGoalList().GetGoal(0, false)->GetTypeID(), cMissionGoal::TYPE_REGION);
}

TEST_F(FieldLesson2ScenarioTest, ItsTextsAndNarrationAreStagedAndItComesSecondInTheTutorialCampaign)
{
    LoadTextLibraryFile(u"qarv3text.dll");
    std::vector<std::u16string> keys = {u"T_Continue", u"T_Autosave_Disabled", u"T_TutorialScriptDialog_Complete"};
    for (const char* p : {"Name", "Intro", "Win", "Lose", "Debrief"})
        keys.push_back(Utf8ToU16(std::string("T_FieldLesson2_") + p));
    for (int32_t i = 53; i <= 58; ++i)
        keys.push_back(Utf8ToU16("T_TutorialScriptDialog" + std::to_string(i)));
    for (const std::u16string& key : keys)
    {
        const char16_t* text = ResolveTokenText(key.c_str());
        EXPECT_TRUE(text && *text) << U16ToUtf8(key);
    }
    for (const char* p :
         {"BLVOTTvictoryclose.mp3", "BLVOTTpreparetroops.mp3", "BLVOTTlondonyours.mp3", "BLVOALnewsdefeat.mp3"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Audio" /
                                            "Narration and Tutorial Voice" / p))
            << p;

    cCampaignSystem& campaigns = GetCampaignSystem();
    ASSERT_TRUE(campaigns.LoadCampaigns());
    const cCampaignRecord* tutorial = campaigns.FindCampaign(u"Tutorial", false);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_GE(tutorial->m_Battles.size(), 2u);
    EXPECT_EQ(tutorial->m_Battles[0].m_ScenarioName, u"FieldLesson1");
    EXPECT_EQ(tutorial->m_Battles[1].m_ScenarioName, u"FieldLesson2");
    campaigns.ClearCampaigns();
    GetScenarioNameTable().Clear();
}
}  // namespace
}  // namespace scenario_file
