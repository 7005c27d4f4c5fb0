// The battle graphics over the staged installation's own content: a footman
// equipped from the model table, a catapult whose damage models keep their
// crew places, a wooden wall hanging its ladder door and a keep flying its
// flags, each finding the files, bones and nodes the graphics look for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientCastleComponentASM.h"
#include "client/cClientCastleGraphics.h"
#include "client/cClientSiegeWeaponGraphic.h"
#include "core/FileSystem.h"
#include "shell/util_Game.h"
#include "test_client_graphics_fixture.h"

namespace {

// Points the file system at the staged content before anything is loaded, so the tests below
// depend on the real names of files, bones and nodes.
class StagedBattleGraphicsTest : public ClientGraphicsTest
{
protected:
    void SetUp() override
    {
        ClientGraphicsTest::SetUp();
        // The folder changes after the base class has set up, so the file cache is dropped before
        // components and models are looked up in the new place.
        cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
        cFileSystem::InvalidateCache();
        LoadCastleComponents();
        Start("Graphics\\ModelDB.txt");
    }

    // True if the piece hangs on this parent at the named bone. The final test is needed because a
    // bone that is not found gives a negative index: a piece with parent bone -1 would otherwise
    // match a misspelled name.
    static bool AttachedAt(const cModelInstance* piece, const cModelInstance* parent, const char* bone)
    {
        return piece && parent && piece->m_pParent == parent &&
               piece->m_iParentBone == parent->m_pModel->FindBone(bone) && piece->m_iParentBone >= 0;
    }
};

// Equips a figure the way a unit type describes it and checks which hand bone each item hangs on.
TEST_F(StagedBattleGraphicsTest, AFootmanCarriesHisWeaponAndTintedShieldOnHisHands)
{
    cUnitType footmen;
    // Weapon and shield are named but no pole item is, which is why m_pPoleItem is expected to
    // stay null after AddPoleItem.
    footmen.m_WeaponMesh = u"weapon_footmen.gr2";
    footmen.m_SecondWeaponMesh = u"shield_footmen.gr2";
    cServerBattleUnit unit;
    FakeClientObject owner;
    owner.m_pServerBattleObject = &unit;
    cClientAnimatedModel graphic(&owner);
    ASSERT_TRUE(graphic.SetModel(Model(u"Graphics\\Battle Level\\Soldiers\\Meshes\\High\\footmen.gr2")));
    // The second argument is the colour. It reaches the shield as an override material, so the
    // shield's model itself need not change.
    graphic.AddWeapons(&footmen, 0x2040c0);
    graphic.AddPoleItem(&footmen);
    EXPECT_TRUE(AttachedAt(graphic.m_pWeapon, graphic.m_pInstance, "Bip01 R Hand"));
    EXPECT_TRUE(AttachedAt(graphic.m_pSecondWeapon, graphic.m_pInstance, "Bip01 L Hand"));
    ASSERT_NE(graphic.m_pSecondWeapon, nullptr);
    EXPECT_NE(graphic.m_pSecondWeapon->m_pOverrideMaterial, nullptr) << "the shield takes the house colour";
    EXPECT_EQ(graphic.m_pPoleItem, nullptr);
    EXPECT_NE(graphic.m_pShadow, nullptr);
    EXPECT_NE(graphic.m_pSelectedIndicator, nullptr);
}

// Checks that the crew nodes exist in the model of each damage stage, then moves a crewed engine
// to another stage.
TEST_F(StagedBattleGraphicsTest, ACatapultsDamageModelsKeepItsCrewPlaces)
{
    cServerBattleUnit unit;
    FakeClientObject owner;
    owner.m_pServerBattleObject = &unit;
    cClientSiegeWeaponGraphic engine(&owner);
    ASSERT_TRUE(engine.LoadDamageModels("catapult_unit", "Catapult"));
    for (int32_t stage = 0; stage < cClientSiegeWeaponGraphic::kDamageStages; ++stage) {
        ASSERT_NE(engine.m_pDamageModels[stage], nullptr) << stage;
        // A node missing from one stage would leave the crew without a place when the engine
        // changes to that model.
        for (const char* node : {"Alignment_Catapult_A_Node", "Alignment_Catapult_D_Node", "projectile"})
            EXPECT_GE(engine.m_pDamageModels[stage]->m_pModel->FindBone(node), 0) << stage << " " << node;
    }
    FakeClientObject crewObject;
    crewObject.m_pServerBattleObject = &unit;
    auto* figure = new cClientAnimatedModel(&crewObject);
    crewObject.SetGraphic(figure);
    ASSERT_TRUE(figure->SetModel(Model(u"Graphics\\Battle Level\\Soldiers\\Meshes\\High\\Engineer_WLDR.gr2")));
    engine.SetCrew(0, &crewObject, "Alignment_Catapult_A_Node");
    EXPECT_EQ(figure->m_bCrew, 1);
    // The crew member was attached before the change. Heavy damage is model 1, and the figure must
    // now hang on that model at the same node.
    engine.SetDamageStage(cClientSiegeWeaponGraphic::STAGE_HEAVY_DAMAGE);
    EXPECT_TRUE(AttachedAt(figure->m_pInstance, engine.m_pDamageModels[1], "Alignment_Catapult_A_Node"));
    EXPECT_EQ(engine.m_pInstance, engine.m_pDamageModels[1]);
    // The crew place is emptied at the end because crewObject, declared after engine, is destroyed
    // first and the engine would keep a pointer to it.
    engine.SetCrew(0, nullptr, nullptr);
}

// Puts the pieces into the wall's and the keep's machine by hand, then lets the graphics attach
// what belongs to them.
TEST_F(StagedBattleGraphicsTest, AWoodenWallHangsItsLadderAndAKeepFliesItsFlags)
{
    using Slot = cClientCastleComponentASM;
    cServerBattleCastleComponent wallServer(1, cServerBattleCastleComponent::kWall);
    wallServer.SetData(new cServerBattleGameObjectData);
    FakeClientObject wallObject;
    wallObject.m_pServerBattleObject = &wallServer;
    wallObject.SetName("Wall_Wood");
    auto* wallMachine = new cClientCastleComponentASM(&wallObject);
    wallObject.SetASM(wallMachine);
    // The pieces are in place before the graphic is made, since the graphic takes them from the
    // object's machine.
    wallMachine->m_pPieces[Slot::PIECE_MAIN] = cClientModel::NewComponentInstance("Wall_WoodTop", false);
    wallMachine->m_pPieces[Slot::PIECE_INNER] = cClientModel::NewComponentInstance("Wall_WoodInner", false);
    wallMachine->m_pPieces[Slot::PIECE_GROUND_DOOR] =
        cClientModel::NewComponentInstance("WoodenWallInner_Ladder", false);
    ASSERT_NE(wallMachine->m_pPieces[Slot::PIECE_GROUND_DOOR], nullptr);
    cClientWallCastleComponentGraphic wall(&wallObject);
    ASSERT_TRUE(wall.SetModelByName("Wall_Wood"));
    wall.AttachPiece("Ground_Door");
    // The ladder hangs on the inner wall piece, not on the wall's main instance.
    EXPECT_TRUE(AttachedAt(wallMachine->m_pPieces[Slot::PIECE_GROUND_DOOR], wall.m_pInner, "Ladder_Attachment"));

    cServerBattleCastleComponent keepServer(2, cServerBattleCastleComponent::kKeep);
    auto* data = new cServerBattleGameObjectData;
    data->SetHitPoints(cFixed::FromFloat(100.0f));
    // The second call lowers the hit points from 100 to 40, so the keep counts as damaged when its
    // flag is chosen below.
    data->SetHitPoints(cFixed::FromFloat(40.0f));
    keepServer.SetData(data);
    FakeClientObject keepObject;
    keepObject.m_pServerBattleObject = &keepServer;
    keepObject.SetName("Keep_Wood");
    auto* keepMachine = new cClientCastleComponentASM(&keepObject);
    keepObject.SetASM(keepMachine);
    keepMachine->m_pPieces[Slot::PIECE_MAIN] = cClientModel::NewComponentInstance("Keep_Wood", false);
    cClientKeepCastleComponentGraphic keep(&keepObject);
    // The flags appear through this call alone; unlike the wall's ladder they need no AttachPiece.
    ASSERT_TRUE(keep.SetModelByName("Keep_Wood"));
    ASSERT_NE(keep.GetKeepFlagCloth(), nullptr);
    const cCastleComponentType* damaged = gGame.m_pCastleComponents->FindComponent("CastleKeepFlag_Dam");
    ASSERT_NE(damaged, nullptr);
    // Comparing the model pointers shows that the flag uses the damaged component's loaded model
    // and not the one for an intact keep.
    EXPECT_EQ(keep.GetKeepFlagCloth()->m_pModel, damaged->m_pLoadedModel);
    EXPECT_TRUE(AttachedAt(keep.GetKeepFlagCloth(), keep.m_pInstance, "Flag_Attachment_Node"));
    EXPECT_TRUE(AttachedAt(keep.GetHangingFlagPole(), keep.m_pInstance, "HangingFlag_Attachment_NodeA"));
}

}  // namespace
