// The bundled battle "SiegeTest" as the game reads it from the staged
// installation: a siege of the small wooden castle on Field01.qxb, held by
// house 1 with a garrison on its walls and towers and attacked by house 0, in
// the battle list with its texts; its castle built into a battle puts the
// garrison into the castle's containers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "BattleScenarioFixture.h"
#include "battle/cBattleGrid.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cUnitTypeDatabase.h"
#include "editors/cCastleLayoutList.h"
#include "resource/cServerResourceBattleSystem.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/ScenarioList.h"

namespace scenario_file
{
namespace
{
class SiegeTestScenario : public StagedBattleScenarioTest
{
};

TEST_F(SiegeTestScenario, HouseOneHoldsTheWoodenCastleAndHouseZeroBesiegesIt)
{
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"SiegeTest"));
    EXPECT_EQ(gbScenarioInvalid, 0) << "every row is good";
    EXPECT_EQ(gScenarioType, eScenarioType_Battle);
    EXPECT_EQ(std::u16string(gScenarioMapName), u"Field01.qxb");
    EXPECT_EQ(std::u16string(gScenarioCastleName), u"Castle_Wood_S_1.cas");
    EXPECT_EQ(gScenarioCastleOwner, 1);
    ASSERT_EQ(Houses().GetCount(), 2);
    EXPECT_FALSE(Houses().GetPlayer(0)->IsComputerControlled());
    EXPECT_EQ(gScenarioDefaultHouse, 0);

    std::map<int32_t, std::multiset<std::string>> companies;
    const cBattleScenarioCompanyManager& manager = GetBattleScenarioCompanyManager();
    for (int32_t i = 0; i < manager.GetCount(); ++i)
    {
        const cBattleScenarioCompany& c = *manager.GetRecord(i);
        companies[c.m_iPlayerID].insert(c.m_SoldierType);
        EXPECT_NE(gGame.m_pUnitTypes->FindUnitType(c.m_SoldierType.c_str()), nullptr) << c.m_SoldierType;
    }
    EXPECT_EQ(companies[0], (std::multiset<std::string>{"Footmen", "Bowmen", "BATTERING_RAM_UNIT", "SIEGE_TOWER_UNIT"}));
    EXPECT_EQ(companies[1], (std::multiset<std::string>{"Crossbowmen", "Crossbowmen", "Footmen", "Spearmen"}));
    EXPECT_EQ(gGame.m_pUnitTypes->FindUnitType("SIEGE_TOWER_UNIT")->m_Stats.m_iBasicType, BASIC_TOWER);
}

TEST_F(SiegeTestScenario, TheBattleListOffersItWithItsName)
{
    ASSERT_TRUE(GetCampaignSystem().LoadCampaigns());
    EXPECT_NE(GetScenarioNameTable().Find(u"SiegeTest"), -1);
    EXPECT_NE(GetScenarioNameTable().Find(u"FieldTest"), -1);
    ASSERT_TRUE(GetScenarioTextDB().LoadTable("Scenarios\\ScenarioText.txt"));
    for (const char16_t* kind : {u"NAME", u"INTRO", u"WIN", u"LOSE", u"DEBRIEF"})
    {
        const char16_t* token = GetScenarioTextDB().FindToken((u"SiegeTest_" + std::u16string(kind) + u"_TEXT").c_str());
        ASSERT_NE(token, nullptr) << std::string(kind, kind + 3);
        EXPECT_EQ(std::u16string(token).rfind(u"T_SiegeTest_", 0), 0u);
    }
}

// The castle in the middle of a 128 x 128 field: its walls, four towers (the
// two north ones with a ballista), gatehouse and keep; the garrison's
// companies stand in the containers of the walls and towers they were placed
// on, the attackers outside.
TEST_F(SiegeTestScenario, ItsCastleIsBuiltAndTheGarrisonStandsInItsContainers)
{
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"SiegeTest"));
    auto savedComponents = std::move(gGame.m_pCastleComponents);
    gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
    ASSERT_TRUE(gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName));
    cCastleLayoutList::Get().LoadAll();
    cServerResourceBattleSystem battles;
    cServerResourceBattleSystem* savedBattles = g_pResourceBattleSystem;
    g_pResourceBattleSystem = &battles;
    auto field = std::make_unique<cKingdomMap>();
    ASSERT_TRUE(field->CreateTileMap(128, 128));
    gGame.GetMapList().SetMap(COMBAT, std::move(field));

    {
        BuildTrigTables();
        cServerBattle battle(0, 0, 0, 0, 1);
        battle.m_BattleRect[2] = battle.m_BattleRect[3] = 128 * 6.0f;
        battle.SetBattleGrid(std::make_unique<cBattleGrid>(128, 128));
        battles.m_pStandAloneBattle = &battle;
        ASSERT_TRUE(BuildScenarioCastle(&battle));
        EXPECT_EQ(battle.m_iCastleOwner, 1);
        EXPECT_EQ(battle.m_iBattleType, 1);
        battle.LinkCastleComponents();
        std::map<int32_t, int32_t> kinds;
        int32_t ballistas = 0;
        for (const cServerBattleCastleComponent* c = battle.GetFirstCastleComponent(); c; c = c->m_pNextComponent)
        {
            ++kinds[c->m_iComponentKind];
            ballistas += c->m_iWeapon == 8;
            EXPECT_EQ(c->GetPlayerID(), 1);
            // The square's middle on the field: cells 16..47 both ways on the
            // tiles from 32 on (the ladders lean on the walls from outside,
            // the gate stands in the gatehouse's passage).
            if (c->m_iComponentKind == cServerBattleCastleComponent::kLadder ||
                c->m_iComponentKind == cServerBattleCastleComponent::kGate)
                continue;
            EXPECT_GE(c->GetPosition().x, 48 * 6.0f);
            EXPECT_LE(c->GetPosition().x, 80 * 6.0f);
            EXPECT_GE(c->GetPosition().y, 48 * 6.0f);
            EXPECT_LE(c->GetPosition().y, 80 * 6.0f);
        }
        EXPECT_EQ(kinds[cServerBattleCastleComponent::kTower], 4);
        EXPECT_EQ(kinds[cServerBattleCastleComponent::kKeep], 1);
        EXPECT_EQ(kinds[cServerBattleCastleComponent::kGatehouse], 1);
        EXPECT_EQ(kinds[cServerBattleCastleComponent::kGate], 1);
        EXPECT_EQ(kinds[cServerBattleCastleComponent::kWall], kinds[cServerBattleCastleComponent::kLadder]);
        // Walls six tiles long: four on the north, west and east sides, three
        // beside the gatehouse on the south.
        EXPECT_EQ(kinds[cServerBattleCastleComponent::kWall], 15);
        EXPECT_EQ(ballistas, 2);

        cBattleScenarioCompanyManager& manager = GetBattleScenarioCompanyManager();
        for (int32_t i = 0; i < manager.GetCount(); ++i)
        {
            const cServerBattleCompany* company = manager.AddCompanyToCombat(i, battle);
            ASSERT_NE(company, nullptr) << i;
            const bool garrison = manager.GetRecord(i)->m_iPlayerID == 1;
            EXPECT_EQ(company->GetContainer() != nullptr, garrison) << manager.GetRecord(i)->m_SoldierType;
        }
        battles.m_pStandAloneBattle = nullptr;
    }
    gGame.GetMapList().SetMap(COMBAT, nullptr);
    g_pResourceBattleSystem = savedBattles;
    cCastleLayoutList::Get().Clear();
    gGame.m_pCastleComponents = std::move(savedComponents);
}
}  // namespace
}  // namespace scenario_file
