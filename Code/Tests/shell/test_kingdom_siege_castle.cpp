// A siege opened on the kingdom map of "Vael" and entered: the castle of
// Brenmoor, house B's seat, besieged by house A. Its battle is opened as the
// combat AI opens one (the combat map chosen for the castle's tile, the
// parcel's layout), then the user enters it. Every castle piece that gets a
// client side stands on the ground of the combat map under it, not on the
// kingdom map's ground where the map list stood before the combat map was
// built.
#include "VaelScenarioFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "battle/cBattleMap.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cRegion.h"
#include "maps/cBaseMap.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceParcel.h"

namespace
{
constexpr int32_t kHouseA = 0, kHouseB = 1;

class KingdomSiegeCastleTest : public VaelScenarioTest
{
protected:
    void SetUp() override
    {
        VaelScenarioTest::SetUp();
        m_pSavedClient = std::exchange(g_pClientGame, &m_Client);
        m_pSavedList = std::exchange(g_pClientBattleList, &m_Battles);
        m_pSavedComponents = std::exchange(gGame.m_pCastleComponents, std::make_unique<cCastleComponentDatabase>());
        m_pSavedGranny = g_pGrannySystem;
    }
    void TearDown() override
    {
        m_Battles.Clear();
        g_pClientBattleList = m_pSavedList;
        VaelScenarioTest::TearDown();
        cCastleLayoutList::Get().Clear();
        gGame.m_pCastleComponents = std::move(m_pSavedComponents);
        g_pClientGame = m_pSavedClient;
        m_pGranny.reset();
        g_pGrannySystem = m_pSavedGranny;
    }

    cClientFullGame m_Client;
    cClientGame* m_pSavedClient = nullptr;
    cClientBattleList m_Battles;
    cClientBattleList* m_pSavedList = nullptr;
    std::unique_ptr<cCastleComponentDatabase> m_pSavedComponents;
    std::unique_ptr<cGrannySystem> m_pGranny;
    cGrannySystem* m_pSavedGranny = nullptr;
};

const cServerResourceParcel* BrenmoorCastle()
{
    for (int32_t id = 1; id < 100; ++id)
        if (const cRegion* r = gGame.GetRegion(id); r && std::u16string(r->GetName()) == u"Brenmoor")
            return r->m_pEstateParcel;
    return nullptr;
}

TEST_F(KingdomSiegeCastleTest, TheCastlePiecesOfAnEnteredSiegeStandOnTheCombatMapsGround)
{
    // The castle tables as the program reads them at its start.
    ASSERT_NO_FATAL_FAILURE(PrepareStart(20261220));
    ASSERT_TRUE(gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName));
    cCastleLayoutList::Get().LoadAll();
    ASSERT_TRUE(gGame.StartScenario(u"Vael"));

    const cServerResourceParcel* castle = BrenmoorCastle();
    ASSERT_NE(castle, nullptr);
    ASSERT_EQ(castle->GetKind(), cServerResourceParcel::KIND_CASTLE);
    ASSERT_NE(castle->GetCastleLayout(), nullptr);
    ASSERT_NE(g_pResourceBattleSystem, nullptr);
    cBaseMap* kingdom = gGame.GetKingdomMap();
    ASSERT_NE(kingdom, nullptr);
    int32_t tx = -1, ty = -1;
    castle->GetSeedColRow(tx, ty);
    float at[3];
    kingdom->GetTileWorldPosition(tx + 2, ty + 2, at);

    // The siege and its battle, opened as the combat AI opens it.
    cServerResourceBattleObject* object = g_pResourceBattleSystem->CreateAndAddCombat(
        cServerResourceBattleSystem::CombatKindForParcel(castle), at, castle->GetId());
    ASSERT_NE(object, nullptr);
    cServerResourceBattleData& siege = object->GetBattleData();
    const cBattleMap* battleMap = gGame.FindBattleMapForTile(tx + 2, ty + 2, 0);
    const std::string mapPath = battleMap && battleMap->GetName()[0]
                                    ? std::string("Map\\Battle\\") + battleMap->GetName()
                                    : std::string(cServerResourceBattleSystem::kDefaultCombatMap);
    const std::u16string layoutName = cCastleLayoutList::Get().FindByLayoutOrDefault(siege.GetCastleLayout()).m_FileName;
    const std::string layout(layoutName.begin(), layoutName.end());
    GetServerGame().ProcessMessageCombatStarted(siege.GetID(), at, castle->GetId(), mapPath.c_str(), layout.c_str(),
                                                -1, -1, kHouseA, 0, kHouseB, 0);
    const cServerBattle* battle = siege.GetTacticalBattle();
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->GetFirstCastleComponent(), nullptr) << "the castle " << layout << " stands in the battle";

    // The pieces' models, which give them the instances they stand by.
    m_pGranny = std::make_unique<cGrannySystem>();
    g_pGrannySystem = m_pGranny.get();
    // The battle's client side in the test's own client game and battle list
    // (the game's start may have put in the program's).
    g_pClientGame = &m_Client;
    g_pClientBattleList = &m_Battles;
    gGame.m_User.m_iPlayerID = kHouseA;
    gGame.EnterCombat(siege.GetID(), kHouseA, 0, 0);
    ASSERT_TRUE(gGame.IsCombatMapCurrent());
    const cBaseMap* ground = gGame.GetCombatMap();
    ASSERT_NE(ground, nullptr);

    // Ladders, gates and drawbridges are parts of the layout's pieces.
    int32_t pieces = 0;
    for (const cServerBattleCastleComponent* k = battle->GetFirstCastleComponent(); k; k = k->m_pNextComponent)
    {
        if (k->m_iComponentKind >= cServerBattleCastleComponent::kLadder)
            continue;
        ASSERT_NE(k->m_pClientObject, nullptr) << "kind " << k->m_iComponentKind << " at " << k->m_iTileX << ", "
                                               << k->m_iTileY;
        const cClientGraphic* graphic = k->m_pClientObject->m_pGraphic;
        const cModelInstance* instance = graphic ? graphic->GetModelInstance() : nullptr;
        ASSERT_NE(instance, nullptr);
        const float x = instance->m_Position[0], y = instance->m_Position[1];
        EXPECT_NEAR(instance->m_Position[2], ground->GetElevationAtPoint(x, y), 0.01f)
            << "kind " << k->m_iComponentKind << " at tile " << k->m_iTileX << ", " << k->m_iTileY;
        ++pieces;
    }
    EXPECT_GT(pieces, 0);
    EXPECT_TRUE(gGame.LeaveCombat(kHouseA));
}
}  // namespace
