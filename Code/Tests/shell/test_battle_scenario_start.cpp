// A battle scenario started as the game starts one: the bundled "FieldTest"
// read from the staged installation, its battle opened on the combat map
// Field01.qxb with the companies of its rows and their client records, and
// nothing of it left once the user leaves; two starts of it, each ticked
// alike, give the same battle state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "BattleScenarioFixture.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "core/TextUtil.h"
#include "core/FileSystem.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "houses/cVassalSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cMapList.h"
#include "resource/cServerGame.h"
#include "resource/cServerStateHash.h"
#include "resource/cServerResourceBattleSystem.h"
#include "scenario/cScenarioInfo.h"
#include "shell/util_Game.h"

namespace
{
class BattleScenarioStart : public BattleScenarioTest
{
};

TEST_F(BattleScenarioStart, FieldTestOpensItsBattleWithTheCompaniesOfItsRows)
{
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"FieldTest"));
    ASSERT_EQ(gScenarioType, eScenarioType_Battle);
    ASSERT_TRUE(gGame.EnterBattleScenario(gScenarioMapName));
    EXPECT_TRUE(gGame.IsCombatMapCurrent());
    EXPECT_EQ(gGame.GetCombatMap()->GetWidthInTiles(), 128);

    const cServerBattle* battle = GetServerGame().GetServerBattle(0);
    ASSERT_NE(battle, nullptr);
    int32_t perHouse[2] = {0, 0};
    for (const auto& c : battle->GetCompanies())
    {
        ASSERT_GE(c->m_iPlayerID, 0);
        ASSERT_LE(c->m_iPlayerID, 1);
        ++perHouse[c->m_iPlayerID];
        EXPECT_GT(c->m_iUnitCount, 0);
        EXPECT_NE(c->m_pKnightUnitType, nullptr);
        // Its soldiers and knight stand on the field, kept inside it.
        int32_t units = 0;
        for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            ++units;
        EXPECT_EQ(units, c->m_iUnitCount) << c->m_iCompanyID;
        EXPECT_NE(c->m_pKnight, nullptr) << c->m_iCompanyID;
        EXPECT_GE(c->m_Position[0], 100.0f);
        EXPECT_GE(c->m_Position[1], 100.0f);
    }
    EXPECT_EQ(perHouse[0], 4);
    EXPECT_EQ(perHouse[1], 3);

    // The battle view's records: one per company, the user's found by owner.
    ASSERT_NE(g_pClientBattle, nullptr);
    EXPECT_EQ(g_pClientBattle->m_Companies.size(), battle->GetCompanies().size());
    int32_t own = 0;
    for (const cClientCompany* c : g_pClientBattle->m_Companies)
        own += c->GetOwner() == gGame.m_User.m_iPlayerID;
    EXPECT_EQ(own, 4);
    for (const auto& c : battle->GetCompanies())
        EXPECT_NE(g_pClientBattle->FindCompany(c->m_iCompanyID), nullptr) << c->m_iCompanyID;

    EXPECT_TRUE(gGame.LeaveCombat(0));
    EXPECT_EQ(GetServerGame().GetServerBattle(0), nullptr);
    EXPECT_EQ(g_pClientBattle, nullptr);
}

TEST_F(BattleScenarioStart, FieldTestsBattleHasTheDeploymentZonesOfItsMap)
{
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"FieldTest"));
    ASSERT_TRUE(gGame.EnterBattleScenario(gScenarioMapName));
    const cServerBattle* battle = GetServerGame().GetServerBattle(0);
    ASSERT_NE(battle, nullptr);
    // Field01 is 128 tiles wide: its edge zones are 32 deep. Without a castle
    // the battle has no type, and no zone is for deployment.
    const cBattleDeploymentZone& north = battle->m_DeploymentZones[0];
    EXPECT_EQ(north.m_Corners[0][0], 96.0f);
    EXPECT_EQ(north.m_Corners[0][1], 32.0f);
    const cBattleDeploymentZone& south = battle->m_DeploymentZones[2];
    EXPECT_EQ(south.m_Corners[2][1], 128.0f);
    EXPECT_EQ(south.m_Facing[1], -1.0f);
    EXPECT_EQ(battle->m_iBattleType, -1);
    EXPECT_EQ(std::count(battle->m_ZoneUsable, battle->m_ZoneUsable + cServerBattle::kDeploymentZones, 1), 0);
    EXPECT_TRUE(gGame.LeaveCombat(0));
}

TEST_F(BattleScenarioStart, TwoStartsOfFieldTestTickedAlikeGiveTheSameBattleState)
{
    auto play = [](std::vector<sServerStateField>& state) {
        ASSERT_TRUE(GetMapEditor().LoadScenario(u"FieldTest"));
        ASSERT_TRUE(gGame.EnterBattleScenario(gScenarioMapName));
        cServerBattle* battle = GetServerGame().GetServerBattle(0);
        ASSERT_NE(battle, nullptr);
        for (int32_t tick = 0; tick < 150; ++tick)
            battle->Tick();
        state = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
        EXPECT_TRUE(gGame.LeaveCombat(0));
    };
    std::vector<sServerStateField> first, second;
    play(first);
    play(second);
    // The battle's companies and every one of their units are in the state.
    const auto count = [&](const char* what) {
        return std::count_if(first.begin(), first.end(), [&](const sServerStateField& f) {
            return f.object.rfind("battle 0 company", 0) == 0 && f.field == what;
        });
    };
    EXPECT_EQ(count("m_iUnitCount"), 7);
    EXPECT_GT(count("m_HitPoints"), 100);
    EXPECT_EQ(cServerStateHash::FirstDifference(first, second), "");
    EXPECT_EQ(cServerStateHash::Hash(first), cServerStateHash::Hash(second));
}
}  // namespace

namespace
{
// Every unit of the battle shows a client object of the battle's unit list
// (a siege engine's crew adds objects of its own), every castle component of
// the layout one of its static list; the user's companies have their
// interface soldier.
TEST_F(BattleScenarioStart, TheBattlesUnitsAndCastleBecomeClientObjectsOfTheBattleShown)
{
    cClientFullGame client;
    cClientGame* pSavedClient = std::exchange(g_pClientGame, &client);
    // SiegeTest's castle comes from the castle list.
    auto savedComponents = std::exchange(gGame.m_pCastleComponents, std::make_unique<cCastleComponentDatabase>());
    ASSERT_TRUE(gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName));
    cCastleLayoutList::Get().LoadAll();
    struct Case
    {
        const char16_t* scenario;
        int32_t ownCompanies;
        bool castle;
    } cases[] = {{u"FieldTest", 4, false}, {u"SiegeTest", -1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.scenario));
        ASSERT_TRUE(GetMapEditor().LoadScenario(c.scenario));
        ASSERT_TRUE(gGame.EnterBattleScenario(gScenarioMapName));
        const cServerBattle* battle = GetServerGame().GetServerBattle(0);
        const cClientResourceBattleInfo* info = gGame.m_pStandAloneBattleInfo.get();
        ASSERT_TRUE(battle && info);
        int32_t units = 0, interfaceSoldiers = 0;
        for (const auto& company : battle->GetCompanies())
        {
            for (cServerBattleUnit* u = company->GetFirstUnit(); u; u = CompanyUnits::NextInCompany(u), ++units)
            {
                ASSERT_NE(u->m_pClientObject, nullptr) << "company " << company->m_iCompanyID;
                EXPECT_EQ(u->m_pClientObject->m_pServerBattleObject, u);
            }
            const cClientCompany* record = g_pClientBattle->FindCompany(company->m_iCompanyID);
            ASSERT_NE(record, nullptr);
            interfaceSoldiers += record->GetInterfaceSoldier() != nullptr;
        }
        EXPECT_GE(info->m_Units.Count(), units);
        if (c.ownCompanies >= 0)
        {
            EXPECT_EQ(interfaceSoldiers, c.ownCompanies);
        }
        int32_t components = 0;
        for (const cServerBattleCastleComponent* k = battle->GetFirstCastleComponent(); k; k = k->m_pNextComponent)
        {
            // Ladders, gates and drawbridges are parts of the layout's pieces.
            if (k->m_iComponentKind >= cServerBattleCastleComponent::kLadder)
                continue;
            ++components;
            ASSERT_NE(k->m_pClientObject, nullptr) << "kind " << k->m_iComponentKind << " at " << k->m_iTileX << ", " << k->m_iTileY;
            EXPECT_EQ(k->m_pClientObject->m_pServerBattleObject, k);
        }
        EXPECT_EQ(components > 0, c.castle);
        EXPECT_GE(info->m_Statics.Count(), components);
        EXPECT_TRUE(gGame.LeaveCombat(0));
    }
    cCastleLayoutList::Get().Clear();
    gGame.m_pCastleComponents = std::move(savedComponents);
    g_pClientGame = pSavedClient;
}
}  // namespace
