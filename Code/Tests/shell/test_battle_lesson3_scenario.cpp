// The siege lesson's scenario "BattleLesson3" from the staged installation:
// its battle opens on the 256-tile combat map Siege01.qxb with the stone
// castle in the middle, the companies in the roles the lesson gives them, and
// the lesson's library named; the campaign "Tutorial" lists it after the
// first lesson.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "BattleScenarioFixture.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "core/TextUtil.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "maps/cBaseMap.h"
#include "resource/cServerGame.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScriptImplementation.h"

namespace
{
class BattleLesson3Scenario : public BattleScenarioTest
{
};

TEST_F(BattleLesson3Scenario, TheSiegeOpensWithItsCastleAndTheCompaniesOfTheLesson)
{
    auto savedComponents = std::exchange(gGame.m_pCastleComponents, std::make_unique<cCastleComponentDatabase>());
    ASSERT_TRUE(gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName));
    cCastleLayoutList::Get().LoadAll();
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"BattleLesson3"));
    ASSERT_EQ(gScenarioType, eScenarioType_Battle);
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"BattleLesson3.iel");
    ASSERT_TRUE(gGame.EnterBattleScenario(gScenarioMapName));
    EXPECT_EQ(gGame.GetCombatMap()->GetWidthInTiles(), 256);

    const cServerBattle* battle = GetServerGame().GetServerBattle(0);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->m_iBattleType, 1) << "a siege";
    // The lesson's roles by company ID, and the tile each stands on.
    const struct
    {
        int32_t iHouse;
        const char* pType;
        int32_t x, y;
    } companies[] = {{0, "Footmen", 97, 150},      {0, "Warriors", 99, 145},         {0, "Spearmen", 96, 154},
                     {0, "Knights", 103, 148},     {0, "CATAPULT_UNIT", 104, 140},   {0, "SIEGE_TOWER_UNIT", 100, 138},
                     {1, "Crossbowmen", 133, 141}, {1, "Footmen", 143, 128},         {1, "Warriors", 117, 150}};
    ASSERT_EQ(battle->GetCompanies().size(), std::size(companies));
    for (const auto& c : battle->GetCompanies())
    {
        const int32_t id = c->m_iCompanyID;
        ASSERT_GE(id, 0);
        ASSERT_LT(id, int32_t(std::size(companies)));
        EXPECT_EQ(c->m_iPlayerID, companies[id].iHouse) << id;
        ASSERT_NE(c->m_pUnitType, nullptr) << id;
        EXPECT_EQ(c->m_pUnitType->m_Name, companies[id].pType) << id;
        EXPECT_NEAR(c->m_Position[0] / 6.0f, float(companies[id].x), 2.0f) << id;
        EXPECT_NEAR(c->m_Position[1] / 6.0f, float(companies[id].y), 2.0f) << id;
        // The garrison stands in the gatehouse and on the east wall, the
        // macemen out in the field.
        EXPECT_EQ(c->GetContainer() != nullptr, id == 6 || id == 7) << id;
    }
    // The castle stands in the middle of the map; the lesson's right clicks
    // on its walls are taken within 17 tiles of (135, 127).
    int32_t components = 0, nearWalls = 0;
    for (const cServerBattleCastleComponent* k = battle->GetFirstCastleComponent(); k; k = k->m_pNextComponent)
    {
        ++components;
        // World units, 6 to a tile.
        const int32_t x = int32_t(k->m_Position[0] / 6.0f), y = int32_t(k->m_Position[1] / 6.0f);
        EXPECT_GE(x, 96);
        EXPECT_LT(x, 160);
        EXPECT_GE(y, 96);
        EXPECT_LT(y, 160);
        const int32_t dx = x - 135, dy = y - 127;
        nearWalls += dx * dx + dy * dy <= 17 * 17;
    }
    EXPECT_GT(components, 0);
    EXPECT_GT(nearWalls, 0);

    // What the lesson's library asks of the battle through the script
    // interface: the tower its catapult shoots stands on (121, 141) whole, the
    // field beside the castle is empty, the companies stand where the
    // scenario puts them and live, and none attacks before an order.
    ASSERT_NE(g_pClientBattle, nullptr);
    cScriptImplementation& si = GetScriptInterface();
    const cTilePos tower{121, 141}, field{90, 100};
    EXPECT_TRUE(si.IsTargetAtTile(&tower));
    EXPECT_TRUE(si.IsTargetAtTileActive(&tower));
    EXPECT_GT(si.GetTargetHealthAtTile(&tower), 0.0f);
    EXPECT_FALSE(si.IsTargetAtTile(&field));
    EXPECT_EQ(si.GetTargetHealthAtTile(&field), 0.0f);
    for (int32_t id = 0; id < int32_t(std::size(companies)); ++id)
    {
        EXPECT_TRUE(si.IsCompanyAlive(id)) << id;
        EXPECT_TRUE(si.IsCompanyLeaderAlive(id)) << id;
        cTilePos at{-1, -1};
        EXPECT_EQ(si.GetCompanyPosition(&at, id), &at);
        EXPECT_LE(std::abs(at.x - companies[id].x), 3) << id;
        EXPECT_LE(std::abs(at.y - companies[id].y), 3) << id;
        EXPECT_FALSE(si.IsCompanyAttackingTile(id, &tower)) << id;
    }
    EXPECT_FALSE(si.IsCompanyAttackingCompany(2, 5));
    EXPECT_FALSE(si.IsCompanyAlive(42));
    EXPECT_FALSE(si.IsCompanyLeaderAlive(42));
    cTilePos none{7, 7};
    si.GetCompanyPosition(&none, 42);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    // The catapult ordered at the tower takes it as its target.
    si.OrderCompanyAttackTile(4, &tower);
    int32_t ticks = 0;
    while (ticks < 200 && !si.IsCompanyAttackingTile(4, &tower))
    {
        GetServerGame().TickBattle(0);
        ++ticks;
    }
    EXPECT_TRUE(si.IsCompanyAttackingTile(4, &tower)) << ticks;
    EXPECT_FALSE(si.IsCompanyAttackingTile(0, &tower));
    EXPECT_TRUE(gGame.LeaveCombat(0));
    cCastleLayoutList::Get().Clear();
    gGame.m_pCastleComponents = std::move(savedComponents);

    cCampaignSystem& campaigns = GetCampaignSystem();
    ASSERT_TRUE(campaigns.LoadCampaigns());
    const cCampaignRecord* tutorial = campaigns.FindCampaign(u"Tutorial", false);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_FALSE(tutorial->m_Battles.empty());
    EXPECT_EQ(tutorial->m_Battles.front().m_ScenarioName, u"FieldLesson1");
    EXPECT_TRUE(std::any_of(tutorial->m_Battles.begin() + 1, tutorial->m_Battles.end(),
                            [](const auto& b) { return b.m_ScenarioName == u"BattleLesson3"; }));
    campaigns.ClearCampaigns();
}
}  // namespace
