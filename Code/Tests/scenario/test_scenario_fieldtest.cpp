// The bundled battle "FieldTest" as the game reads it from the staged
// installation: a battle on Field01.qxb with the companies of two houses, in
// the battle list of "Campaigns.txt", with its texts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BattleScenarioFixture.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cUnitTypeDatabase.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/ScenarioList.h"

namespace scenario_file
{
namespace
{
class FieldTestScenario : public StagedBattleScenarioTest
{
protected:
    void SetUp() override
    {
        StagedBattleScenarioTest::SetUp();
        // The vassals' troops are found by name once the unit types are read.
        m_Vassals.GetDB().LoadTables();
    }
};

TEST_F(FieldTestScenario, TwoHousesMeetOnField01WithTheirCompanies)
{
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"FieldTest"));
    EXPECT_EQ(gbScenarioInvalid, 0) << "every row is good";
    EXPECT_EQ(gScenarioType, eScenarioType_Battle);
    EXPECT_EQ(std::u16string(gScenarioMapName), u"Field01.qxb");
    ASSERT_EQ(Houses().GetCount(), 2);
    EXPECT_FALSE(Houses().GetPlayer(0)->IsComputerControlled());
    EXPECT_TRUE(Houses().GetPlayer(1)->IsComputerControlled());
    EXPECT_EQ(gScenarioDefaultHouse, 0);

    // Each house's companies by soldier type, with the knight each gets.
    std::map<int32_t, std::set<std::pair<std::string, std::string>>> companies;
    const cBattleScenarioCompanyManager& manager = GetBattleScenarioCompanyManager();
    int32_t vassalCompanies = 0;
    for (int32_t i = 0; i < manager.GetCount(); ++i)
    {
        const cBattleScenarioCompany& c = *manager.GetRecord(i);
        companies[c.m_iPlayerID].insert({c.m_SoldierType, c.m_LeaderType});
        EXPECT_NE(gGame.m_pUnitTypes->FindUnitType(c.m_SoldierType.c_str()), nullptr) << c.m_SoldierType;
        EXPECT_NE(gGame.m_pUnitTypes->FindUnitType(c.m_LeaderType.c_str()), nullptr) << c.m_LeaderType;
        // Within the field, beyond the margin the battle keeps from its edge.
        EXPECT_GE(c.m_fX, 100.0f);
        EXPECT_LE(c.m_fY, 768.0f - 100.0f);
        vassalCompanies += c.m_iVassalID != -1;
    }
    using Set = std::set<std::pair<std::string, std::string>>;
    EXPECT_EQ(companies[0], (Set{{"Footmen", "Knight"},
                                 {"Bowmen", "Knight"},
                                 {"Light Cavalry", "MountedKnight"},
                                 {"Highlanders", "Regional Knight"}}));
    EXPECT_EQ(companies[1], (Set{{"Spearmen", "Knight"}, {"Crossbowmen", "Knight"}, {"Knights", "MountedKnight"}}));
    EXPECT_EQ(vassalCompanies, 1);
}

TEST_F(FieldTestScenario, TheBattleListOffersItWithItsName)
{
    ASSERT_TRUE(GetCampaignSystem().LoadCampaigns());
    EXPECT_NE(GetScenarioNameTable().Find(u"FieldTest"), -1);
    ASSERT_TRUE(GetScenarioTextDB().LoadTable("Scenarios\\ScenarioText.txt"));
    for (const char16_t* kind : {u"NAME", u"INTRO", u"WIN", u"LOSE", u"DEBRIEF"})
    {
        const char16_t* token = GetScenarioTextDB().FindToken((u"FieldTest_" + std::u16string(kind) + u"_TEXT").c_str());
        ASSERT_NE(token, nullptr) << std::string(kind, kind + 3);
        EXPECT_EQ(std::u16string(token).rfind(u"T_FieldTest_", 0), 0u);
    }
}
}  // namespace
}  // namespace scenario_file
