// Castle component graphics: the pieces a wall, keep, gatehouse, tower or
// castle building shows, their render groups, the flags they fly by damage
// and editor, in the owner's heraldry, and the doors and drawbridge they
// attach to bones of the main piece.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/cCastleComponentDatabase.h"
#include "editors/cMapEditor.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObjectData.h"
#include "client/cClientCastleComponentASM.h"
#include "client/cClientCastleGraphics.h"
#include "client/cClientRandom.h"
#include "core/CrtRand.h"
#include "core/RandomGenerator.h"
#include "houses/cHeraldrySystem.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "shell/util_Game.h"
#include "test_client_graphics_fixture.h"

namespace {

// The render group for doors, machicolations and the inner and outer pieces of wooden walls. The
// expectations compare it with the queue in which a piece ends up.
constexpr int32_t kGroupInner = 8;
// The player who owns the server components made here. His house is the one that gets the test
// symbol in SetUp, so a cloth in his heraldry can be told by its material.
constexpr int32_t kOwner = 2;

// Every component model of the table: its own file, so that which one a
// piece shows can be told by its model.
const char* const kComponents[] = {
    "Keep_Test", "StoneWall_Test", "WoodenWall_Test", "CastleKeepFlag", "CastleKeepFlag_Dam", "CastleKeepFlagPole",
    "CastleKeepFlagPole_Dam", "CastleHangingFlag", "CastleHangingFlag_Dam", "CastleHangingFlagPole",
    "CastleHangingFlagPole_Dam", "GarrisonBarracks", "GarrisonBarracks_Flag_LtInfantry",
    "GarrisonBarracks_Flag_HeavyInfantry", "GarrisonBarracks_Flag_Bowmen", "Smithy_Test", "StoneDoor_Wall",
    "Gate_Test", "Drawbridge_Test", "Chains_Test",
};

// The fixture writes a small model file for each name, lists the files in a component table, loads
// that table, and gives the owner's house a symbol. Pieces then come from two places: those in a
// machine's slots belong to the machine, those from Piece to the fixture.
class CastleGraphicsTest : public ClientGraphicsTest
{
protected:
    void SetUp() override
    {
        ClientGraphicsTest::SetUp();
        std::string table;
        for (const char* name : kComponents) {
            gltf_build::Builder b = RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, name);
            // Each model gets the whole set of attachment bones, so one model can serve as keep,
            // gatehouse, tower or wall. A failed attachment can then only come from a wrong bone
            // name.
            for (const char* bone : {"Flag_Attachment_Node", "HangingFlag_Attachment_NodeA",
                                     "HangingFlag_Attachment_NodeB", "Drawbridge_Attachment_Node", "Door_Attachment",
                                     "Ladder_Attachment", "Door_Attachment_15F_N01"})
                b.AddNode(bone, 0, {0, 2, 0});
            const std::string n = name;
            // Only cloths get a movement: "CastleKeepFlag_Dam" has "Flag" and no "Pole" and gets
            // the animation, "CastleKeepFlagPole_Dam" stays still. The tests rely on it when they
            // ask for a running control on a cloth.
            if (n.find("Flag") != std::string::npos && n.find("Pole") == std::string::npos) {
                const int wave = b.AddAnimation("Wave");
                b.AddChannel(wave, 1, "translation", {0, 1}, {0, 2, 0, 0, 3, 0});
            }
            WriteModel(std::string("Graphics/Castle/") + name + ".gr2", b);
            const std::string kind = std::string(name).find("Wall") != std::string::npos ? "WALL" : "KEEP";
            // The 12 in the row is the height offset, which the wall test reads back as the height
            // of its cauldron.
            table += std::string(name) + "\t" + kind + "\t2\t2\t2\tGraphics\\Castle\\" + name + ".gr2\t0\t0\t12\t0\t0\r\n";
        }
        WriteTable("Graphics/CastleModels.txt", table);
        // The table file has to be written before it is loaded, and the model files it names are
        // already on disk by then.
        LoadCastleComponents();
        WriteModel("Graphics/Heraldry_Test.gr2", kingdom_units::Picture("Heraldry_Test"));
        Start();
        // The symbol is kept for the whole test and released in TearDown. Tests compare a cloth's
        // override material with this pointer.
        m_pSymbol = g_pMaterialManager->GetMaterial(u"Graphics\\Heraldry_Test.gr2", nullptr, cMaterial::kTypeGeneral,
                                                    false);
        GetHeraldrySystem().GetHouseHeraldry(kOwner)->m_pHouseSymbol = m_pSymbol;
    }

    void TearDown() override
    {
        // Tests change the edit mode, which is shared by the whole program. It is reset here too,
        // so that a test that stops halfway does not leave the next one in an editor.
        GetMapEditor().m_cEditMode = 0;
        // The house lets go of the symbol before the release, so it never holds a pointer to a
        // material that may be gone.
        GetHeraldrySystem().GetHouseHeraldry(kOwner)->m_pHouseSymbol = nullptr;
        if (m_pSymbol)
            m_pSymbol->Release();
        ClientGraphicsTest::TearDown();
    }

    // The model of a component type of the table.
    cModel* ComponentModel(const char* name)
    {
        // Tests compare this pointer with a piece's m_pModel, which works because loading the same
        // path again gives the model already in use.
        return cClientModel::LoadModelFile(Utf8ToU16(std::string("Graphics\\Castle\\") + name + ".gr2").c_str());
    }

    // A piece the fixture deletes (one the machine does not hold).
    cModelInstance* Piece(const char* name) { return Instance(ComponentModel(name)); }
    // A piece of the machine's slot (the machine deletes it).
    cModelInstance* MachinePiece(cClientCastleComponentASM& machine, int32_t slot, const char* name)
    {
        // The slot is filled directly, as if the machine had made the piece itself. The returned
        // pointer is only for comparing and must not be deleted by the test.
        machine.m_pPieces[slot] = m_pSystem->CreateModelInstance(ComponentModel(name));
        return machine.m_pPieces[slot];
    }

    static bool AttachedAt(const cModelInstance* piece, const cModelInstance* parent, const char* bone)
    {
        // Being attached means having the right parent and the right bone. The bone is looked up
        // by name in the parent's model, because the piece stores only its index.
        return piece && piece->m_pParent == parent && piece->m_iParentBone == parent->m_pModel->FindBone(bone);
    }

    // A server component of the owner with hit points of its maximum.
    struct Component
    {
        // Members are destroyed in reverse order, so the client object goes first, while the
        // server component it points to still exists.
        std::unique_ptr<cServerBattleCastleComponent> server;
        FakeClientObject client;
        cClientCastleComponentASM* machine = nullptr;  // the client object's
    };
    std::unique_ptr<Component> MakeComponent(int32_t kind, float hitPoints, const char* name)
    {
        auto c = std::make_unique<Component>();
        // A gatehouse needs its own class, since the drawbridge test casts the server component to
        // it to reach the gate and the open state.
        c->server = kind == cServerBattleCastleComponent::kGatehouse
                        ? std::make_unique<cServerBattleCastleComponentGatehouse>(1, kOwner)
                        : std::make_unique<cServerBattleCastleComponent>(1, kind);
        c->server->m_iPlayerId = kOwner;
        auto* data = new cServerBattleGameObjectData;
        // The order of the two calls matters. The first sets the full 100 points and the second
        // lowers them, so 60 means a damaged component at 60 of 100 and not an intact one with 60
        // points.
        data->SetHitPoints(cFixed::FromFloat(100.0f));
        data->SetHitPoints(cFixed::FromFloat(hitPoints));
        c->server->SetData(data);
        c->client.m_pServerBattleObject = c->server.get();
        c->client.SetName(name);
        // The machine keeps the address of the client object and the client object gets the
        // machine. The Component lives on the heap, so these addresses stay valid when the pointer
        // to it is returned.
        c->machine = new cClientCastleComponentASM(&c->client);
        c->client.SetASM(c->machine);
        return c;
    }

    cMaterial* m_pSymbol = nullptr;
};

TEST_F(CastleGraphicsTest, AKeepFliesItsDamagedFlagOnlyOutsideTheCastleEditorInTheOwnersHeraldry)
{
    // Damage and heraldry follow the edit mode separately. At 60 points mode 3 shows the intact
    // flag and mode 1 the damaged one, yet neither shows the owner's symbol; only mode 0 does.
    const struct {
        float hitPoints;
        int32_t editorMode;
        const char* flag;
        const char* pole;
        bool ownHeraldry;
    } cases[] = {
        {100, 0, "CastleKeepFlag", "CastleKeepFlagPole", true},
        {60, 0, "CastleKeepFlag_Dam", "CastleKeepFlagPole_Dam", true},
        {60, 3, "CastleKeepFlag", "CastleKeepFlagPole", false},
        {60, 1, "CastleKeepFlag_Dam", "CastleKeepFlagPole_Dam", false},
    };
    for (const auto& c : cases) {
        // The mode is set before the graphic gets its model, because the flag and its material are
        // chosen at that moment.
        GetMapEditor().m_cEditMode = c.editorMode;
        auto keep = MakeComponent(cServerBattleCastleComponent::kKeep, c.hitPoints, "Keep_Test");
        cModelInstance* main = MachinePiece(*keep->machine, cClientCastleComponentASM::PIECE_MAIN, "Keep_Test");
        // The graphic is declared after the component, so it is destroyed first, while the machine
        // and its pieces are still there.
        cClientKeepCastleComponentGraphic graphic(&keep->client);
        ASSERT_TRUE(graphic.SetModelByName("Keep_Test"));
        // The graphic takes over the machine's main piece and makes no instance of its own, so
        // both must hold the same pointer.
        EXPECT_EQ(graphic.m_pInstance, main);
        ASSERT_NE(graphic.GetKeepFlagCloth(), nullptr);
        EXPECT_EQ(graphic.GetKeepFlagCloth()->m_pModel, ComponentModel(c.flag)) << c.hitPoints << " " << c.editorMode;
        EXPECT_EQ(graphic.GetKeepFlagPole()->m_pModel, ComponentModel(c.pole));
        EXPECT_TRUE(AttachedAt(graphic.GetKeepFlagCloth(), main, "Flag_Attachment_Node"));
        EXPECT_TRUE(AttachedAt(graphic.GetKeepFlagPole(), main, "Flag_Attachment_Node"));
        EXPECT_TRUE(AttachedAt(graphic.GetHangingFlagCloth(), main, "HangingFlag_Attachment_NodeA"));
        EXPECT_EQ(graphic.GetKeepFlagCloth()->m_pOverrideMaterial == m_pSymbol, c.ownHeraldry);
        EXPECT_FLOAT_EQ(graphic.GetKeepFlagCloth()->m_fUScale, 0.125f);
        EXPECT_FLOAT_EQ(graphic.GetKeepFlagCloth()->m_fVScale, 0.125f);
        ASSERT_NE(graphic.GetKeepFlagCloth()->m_pCurrentControl, nullptr) << "the cloth waves";

        graphic.DrawAt(1, 2, 3, cFixed(), cClientGraphic::GROUP_POLE);
        // One DrawAt spreads the keep over two groups: the main piece and the pole go to the pole
        // group, the cloth to the figures.
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, main), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, graphic.GetKeepFlagCloth()), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, graphic.GetKeepFlagPole()), 1);
        // Finishing the frame empties the queues. Without it the pieces drawn here would still be
        // counted in the next case.
        Frame(0.1);
    }
}

TEST_F(CastleGraphicsTest, AWallDrawsWoodenInnerPiecesApartAndHangsItsGroundDoorOnTheInnerPiece)
{
    const struct {
        const char* name;
        int32_t innerGroup;
        const char* doorBone;
    } cases[] = {{"StoneWall_Test", cClientGraphic::GROUP_POLE, "Door_Attachment"},
                 {"WoodenWall_Test", kGroupInner, "Ladder_Attachment"}};
    for (const auto& c : cases) {
        auto wall = MakeComponent(cServerBattleCastleComponent::kWall, 100, c.name);
        using Slot = cClientCastleComponentASM;
        cClientCastleComponentASM& machine = *wall->machine;
        cModelInstance* main = MachinePiece(machine, Slot::PIECE_MAIN, c.name);
        cModelInstance* inner = MachinePiece(machine, Slot::PIECE_INNER, c.name);
        cModelInstance* outer = MachinePiece(machine, Slot::PIECE_OUTER, c.name);
        cModelInstance* door = MachinePiece(machine, Slot::PIECE_GROUND_DOOR, "StoneDoor_Wall");
        cModelInstance* machicolations = MachinePiece(machine, Slot::PIECE_MACHICOLATIONS, c.name);
        cModelInstance* cauldron = MachinePiece(machine, Slot::PIECE_CAULDRON, c.name);
        cClientWallCastleComponentGraphic graphic(&wall->client);
        // A leftover end from an earlier main piece. Giving the graphic its model has to clear the
        // pointer, or the old end would stay with the new wall.
        graphic.m_pLeftEnd = Piece(c.name);  // ends go with a new main piece
        ASSERT_TRUE(graphic.SetModelByName(c.name));
        EXPECT_EQ(graphic.m_pLeftEnd, nullptr);
        // The piece names are matched without regard to case, as the three spellings here show.
        // Each name leads to the machine's slot for that piece, which was filled above.
        graphic.AttachPiece("ground_door");
        graphic.AttachPiece("MACHICOLATIONS");
        graphic.AttachPiece("Cauldron_Main");
        // The door hangs on the inner piece and not on the main one, and the bone depends on the
        // wall: stone uses "Door_Attachment", wood "Ladder_Attachment".
        EXPECT_TRUE(AttachedAt(door, inner, c.doorBone)) << c.name;

        graphic.DrawAt(5, 5, 0, cFixed::FromFloat(0.5f), cClientGraphic::GROUP_POLE);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, main), 1);
        // The inner and outer pieces of a stone wall share the group of the main piece, while
        // those of a wooden wall go to group 8. Door and machicolations use group 8 for both
        // kinds.
        EXPECT_EQ(QueuedIn(c.innerGroup, inner), 1) << c.name;
        EXPECT_EQ(QueuedIn(c.innerGroup, outer), 1) << c.name;
        EXPECT_EQ(QueuedIn(kGroupInner, machicolations), 1);
        EXPECT_EQ(QueuedIn(kGroupInner, door), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, cauldron), 0) << "the cauldron: editor only";
        EXPECT_FLOAT_EQ(inner->GetFacing(), main->GetFacing());
        Frame(0.1);

        // The cauldron was attached all along but not drawn. In mode 3 it appears, at the drawn
        // height of 0 plus the type's offset of 12.
        GetMapEditor().m_cEditMode = 3;
        graphic.DrawAt(5, 5, 0, cFixed(), cClientGraphic::GROUP_POLE);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, cauldron), 1);
        float p[3];
        cauldron->CopyPosition(p);
        EXPECT_FLOAT_EQ(p[2], 12.0f) << "raised by the type's height offset";
        // Back to normal play before the next case, which expects its cauldron not to be drawn at
        // first.
        GetMapEditor().m_cEditMode = 0;
        graphic.DetachPiece("Ground_Door");
        EXPECT_EQ(graphic.m_pButtressOrDoor, nullptr);
        Frame(0.1);
    }
}

TEST_F(CastleGraphicsTest, ALoweredDrawbridgeLiesInTheGroundGroupAndTheGateFliesTwoFlags)
{
    auto gatehouse = MakeComponent(cServerBattleCastleComponent::kGatehouse, 100, "Keep_Test");
    auto* server = static_cast<cServerBattleCastleComponentGatehouse*>(gatehouse->server.get());
    // The gate is a local of this test and the server component only points to it. It is declared
    // after the gatehouse and so dies before it, which is why the pointer is cleared at the end.
    cServerBattleCastleComponentGate gate(2, cServerBattleCastleComponent::kDrawbridge);
    server->m_pGate = &gate;
    cModelInstance* main = MachinePiece(*gatehouse->machine, cClientCastleComponentASM::PIECE_MAIN, "Keep_Test");
    cModelInstance* connector =
        MachinePiece(*gatehouse->machine, cClientCastleComponentASM::PIECE_CONNECTOR, "Chains_Test");
    cClientGateCastleComponentGraphic graphic(&gatehouse->client);
    ASSERT_TRUE(graphic.SetModelByName("Keep_Test"));
    EXPECT_TRUE(AttachedAt(graphic.m_pHangingCloth, main, "HangingFlag_Attachment_NodeA"));
    EXPECT_TRUE(AttachedAt(graphic.m_pHangingClothB, main, "HangingFlag_Attachment_NodeB"));
    cModelInstance* bridge = Piece("Drawbridge_Test");
    cModelInstance* chains = Piece("Chains_Test");
    graphic.SetDrawbridgePieces(bridge, chains, true);
    EXPECT_EQ(graphic.m_bDrawbridgeSet, 1);
    // The connector is not handed in with the bridge and chains. The graphic takes it from the
    // machine's slot, so the slot must be filled before this call.
    EXPECT_EQ(graphic.GetDrawbridgeConnector(), connector);
    EXPECT_TRUE(AttachedAt(bridge, main, "Drawbridge_Attachment_Node"));
    EXPECT_TRUE(AttachedAt(chains, main, "Drawbridge_Attachment_Node"));
    graphic.SetWallDoor(3, "StoneDoor_Wall", "Door_Attachment_15F_N01");
    // A slot number out of range is ignored, and a bone the main piece lacks leaves the slot
    // empty. Neither case may disturb the door in slot 3.
    graphic.SetWallDoor(8, "StoneDoor_Wall", "Door_Attachment_15F_N01");  // no such slot
    graphic.SetGroundDoor(0, "StoneDoor_Wall", "NoSuchNode");
    EXPECT_TRUE(AttachedAt(graphic.m_pWallDoors[3], main, "Door_Attachment_15F_N01"));
    EXPECT_EQ(graphic.m_pGroundDoors[0], nullptr);

    // Only the bridge changes its group: with the gate closed it is drawn with the poles, with the
    // gate open on the ground. Chains, connector and doors keep their groups in both rounds.
    for (bool open : {false, true}) {
        server->m_bOpen = open;
        graphic.DrawAt(0, 0, 0, cFixed(), cClientGraphic::GROUP_POLE);
        EXPECT_EQ(QueuedIn(open ? cClientGraphic::GROUP_GROUND : cClientGraphic::GROUP_POLE, bridge), 1) << open;
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, chains), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_GROUND, connector), 1);
        EXPECT_EQ(QueuedIn(kGroupInner, graphic.m_pWallDoors[3]), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, graphic.m_pHangingClothB), 1);
        Frame(0.1);
    }
    // A fallen gatehouse shows no flags.
    gatehouse->server->GetData()->m_HitPoints = cFixed();
    graphic.DrawAt(0, 0, 0, cFixed(), cClientGraphic::GROUP_POLE);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, graphic.m_pHangingCloth), 0);
    Frame(0.1);
    server->m_pGate = nullptr;
}

TEST_F(CastleGraphicsTest, AGarrisonBarracksFliesTheFlagOfItsTroopsAndTheInfantryTakeEachOthers)
{
    // The names asked for need not be in the table. "GarrisonBarracks_Bowmen" is shown by the
    // model "GarrisonBarracks" plus a flag for the troops, while "Smithy_Test" is its own model
    // and flies none.
    const struct {
        const char* name;
        const char* main;
        const char* flag;  // null: none
    } cases[] = {
        {"GarrisonBarracks_HeavyInfantry", "GarrisonBarracks", "GarrisonBarracks_Flag_LtInfantry"},
        {"GarrisonBarracks_LtInfantry", "GarrisonBarracks", "GarrisonBarracks_Flag_HeavyInfantry"},
        {"GarrisonBarracks_Bowmen", "GarrisonBarracks", "GarrisonBarracks_Flag_Bowmen"},
        {"Smithy_Test", "Smithy_Test", nullptr},
    };
    for (const auto& c : cases) {
        FakeClientObject owner;
        cClientBuildingCastleComponentGraphic graphic(&owner);
        ASSERT_TRUE(graphic.SetModelByName(c.name)) << c.name;
        EXPECT_EQ(graphic.m_pInstance->m_pModel, ComponentModel(c.main)) << c.name;
        EXPECT_EQ(graphic.m_pFlag ? graphic.m_pFlag->m_pModel : nullptr, c.flag ? ComponentModel(c.flag) : nullptr)
            << c.name;
        graphic.DrawAt(0, 0, 0, cFixed(), cClientGraphic::GROUP_POLE);
        // The building and its flag go to the models group even though DrawAt was asked for the
        // pole group. Without a flag the count for the null pointer is 0.
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_MODELS, graphic.m_pInstance), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_MODELS, graphic.m_pFlag), c.flag ? 1 : 0);
        Frame(0.1);
    }
}

TEST_F(CastleGraphicsTest, ATowerHangsItsFlagsAndDoorsInSlotsAndDrawsItsCapAndWeapon)
{
    // Half of the hit points are gone, so the flags hung below must be the damaged ones.
    auto tower = MakeComponent(cServerBattleCastleComponent::kTower, 50, "Keep_Test");
    using Slot = cClientCastleComponentASM;
    cModelInstance* main = MachinePiece(*tower->machine, Slot::PIECE_MAIN, "Keep_Test");
    cModelInstance* cap = MachinePiece(*tower->machine, Slot::PIECE_CAP, "Keep_Test");
    cModelInstance* ballista = MachinePiece(*tower->machine, Slot::PIECE_BALLISTA, "Keep_Test");
    cClientTowerCastleComponentGraphic graphic(&tower->client);
    ASSERT_TRUE(graphic.SetModelByName("Keep_Test"));
    // The names "TowerCap" and "Ballista" lead to the machine's cap and ballista slots. The
    // graphic only borrows these pieces.
    graphic.AttachPiece("TowerCap");
    graphic.AttachPiece("Ballista");
    EXPECT_EQ(graphic.m_pCap, cap);
    EXPECT_EQ(graphic.m_pWeapon, ballista);
    // Slot 5 gets a cloth and a pole, both on the bone named here. The call after it, with slot
    // -1, must be ignored.
    graphic.SetHangingFlagAt(5, "HangingFlag_Attachment_NodeB");
    graphic.SetHangingFlagAt(-1, "HangingFlag_Attachment_NodeB");
    graphic.SetGroundDoor(2, "StoneDoor_Wall", "Door_Attachment");
    ASSERT_NE(graphic.m_pFlagCloths[5], nullptr);
    EXPECT_EQ(graphic.m_pFlagCloths[5]->m_pModel, ComponentModel("CastleHangingFlag_Dam"));
    EXPECT_TRUE(AttachedAt(graphic.m_pFlagPoles[5], main, "HangingFlag_Attachment_NodeB"));
    graphic.DrawAt(0, 0, 0, cFixed(), cClientGraphic::GROUP_POLE);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, graphic.m_pFlagCloths[5]), 1);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, graphic.m_pFlagPoles[5]), 1);
    EXPECT_EQ(QueuedIn(kGroupInner, graphic.m_pGroundDoors[2]), 1);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, cap), 1);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, ballista), 0) << "the weapon: editor only";
    Frame(0.1);
    // Doors and cap are let go by separate calls. Detaching the cap only clears the graphic's
    // pointer to it, as the piece belongs to the machine.
    graphic.ReleaseDoors();
    graphic.DetachPiece("TowerCap");
    EXPECT_EQ(graphic.m_pGroundDoors[2], nullptr);
    EXPECT_EQ(graphic.m_pCap, nullptr);
}

TEST_F(CastleGraphicsTest, WavingFlagsDrawFromTheClientsOwnSequenceOnly)
{
    // The AI and the simulation draw from the C runtime's sequence and the
    // game's generator: what the screen shows must leave both where they are.
    CrtSrand(77);
    const int crtNext = CrtRand();
    CrtSrand(77);
    const int32_t gameState = g_randomGenerator.GetState();
    const int32_t clientState = g_clientRandomGenerator.GetState();

    auto keep = MakeComponent(cServerBattleCastleComponent::kKeep, 100, "Keep_Test");
    MachinePiece(*keep->machine, cClientCastleComponentASM::PIECE_MAIN, "Keep_Test");
    cClientKeepCastleComponentGraphic graphic(&keep->client);
    ASSERT_TRUE(graphic.SetModelByName("Keep_Test"));
    cClientBuildingCastleComponentGraphic barracks(&keep->client);
    ASSERT_TRUE(barracks.SetModelByName("GarrisonBarracks_Bowmen"));
    // Makes sure a flag is really waving. Without an animation no speed would be drawn, and the
    // two expectations on the shared sequences would prove nothing.
    ASSERT_NE(graphic.GetKeepFlagCloth()->m_pCurrentControl, nullptr);

    // If making the flags had taken even one number from the C runtime, this draw would give a
    // later one of the sequence.
    EXPECT_EQ(CrtRand(), crtNext);
    EXPECT_EQ(g_randomGenerator.GetState(), gameState);
    EXPECT_NE(g_clientRandomGenerator.GetState(), clientState) << "the speeds came from the client's generator";
}

}  // namespace
