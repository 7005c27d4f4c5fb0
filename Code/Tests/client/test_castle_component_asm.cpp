// The castle component machines: the pieces built by name, the damage stages
// of walls and towers, the gatehouse's gate and drawbridge sequences and the
// castle editor's door and flag toggles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../render/ModelFixture.h"
#include "editors/cMapEditor.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObjectData.h"
#include "client/cClientCastleComponentASM.h"
#include "client/cClientCastleGraphics.h"
#include "client/cClientGameObject.h"
#include "editors/cCastleLayoutList.h"
#include "render/cParticleEmitter.h"
#include "render/cModelInstance.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
using gltf_build::Builder;
using ASM = cClientCastleComponentASM;

// Every piece name the tests build, each a small model of its own (and the
// fall and open/close pieces with an animation of that length).
const char* const kCastleWallPieces[] = {
    "StoneWallTop", "StoneWallInner", "StoneWallOuter", "StoneWallIn_damage1_v1", "StoneWallIn_damage2_v1",
    "StoneWallIn_damage3_v1", "StoneWallOut_damage1_v1", "StoneWallOut_damage2_v1", "StoneWallOut_damage3_v1",
    "StoneWallCap_left", "StoneWallCap_Right", "StoneWall_brokenedge_left", "StoneWall_brokenedge_Right",
    "StoneDoor_Ground", "WoodenWallInner_Ladder", "Cauldron_Main", "StoneWallCap_left_Mach", "StoneWallCap_Right_Mach",
    "StoneWall_brokenedge_left_mach", "StoneWall_brokenedge_Right_mach"};
// These names get a track of one second in SetUp and all others get none, so a test that waits for
// a movement expects about ten updates of 0.1 s.
const char* const kCastleAnimatedPieces[] = {"StoneWall_Fall",          "StoneTower_Fall",         "StoneGatehouse_Fall",
                                       "StoneGatehouse_Door_Open", "StoneGatehouse_Door_Close", "StoneGatehouse_Door_Fall",
                                       "StoneGatehouse_Gate_Open", "StoneGatehouse_Gate_Close", "StoneGatehouse_Gate_Fall",
                                       "StoneGatehouse_Chains_Open", "StoneGatehouse_Chains_Close"};
// Still pieces without a track. The opened gate and "Gatehouse_Chains" have to be among them,
// because the gate's closing and both chain movements name them as the model they play on.
const char* const kCastleOtherPieces[] = {"StoneTower",           "StoneTower_Damage1",      "StoneTower_Damage2",
                                    "StoneGatehouse",       "StoneGatehouse_Damage1",  "StoneGatehouse_Damage2",
                                    "StoneGatehouse_Door",  "StoneGatehouse_Door_Opened", "StoneGatehouse_Gate",
                                    "StoneGatehouse_Gate_Opened", "StoneGatehouse_Chains", "Gatehouse_Chains",
                                    "Drawbridgeconnector"};

// The model an animation file's tracks are for: the piece it plays on.
std::string CastleAnimatedModelOf(const std::string& name)
{
    // Must come before the suffix rule, which would cut this name to "StoneGatehouse_Gate", while
    // the closing movement plays on the opened gate piece.
    if (name == "StoneGatehouse_Gate_Close")
        return "StoneGatehouse_Gate_Opened";
    // Also ahead of the suffix rule: "StoneGatehouse_Chains_Open" would otherwise become
    // "StoneGatehouse_Chains", but both chain movements belong to the model named without "Stone".
    if (name.find("_Chains_") != std::string::npos)
        return "Gatehouse_Chains";
    // Cuts the movement off the name, so "StoneGatehouse_Door_Open" and
    // "StoneGatehouse_Door_Close" both give "StoneGatehouse_Door". The length test refuses a name
    // that is nothing but the suffix, which would leave an empty model name.
    for (const char* suffix : {"_Open", "_Close"})
        if (name.size() > std::strlen(suffix) && name.ends_with(suffix))
            return name.substr(0, name.size() - std::strlen(suffix));
    // The fall pieces end here unchanged: "StoneWall_Fall" is a model of its own that carries its
    // own animation.
    return name;
}

// Builds one piece as a unit box on a root node that bears the piece's name. Mesh and material
// names are derived from the same name, so each piece becomes a distinct model. A length of 0
// leaves the file without any animation.
Builder CastlePieceFile(const std::string& name, float animationLength)
{
    Builder b;
    b.Scene().name = name;
    const int root = b.AddNode(name, -1);
    // The node sits one unit above the root and is given to every piece, so a piece can be asked
    // for it whichever name it was built under.
    b.AddNode("Drawbridge_Attachment_Node", root, {0, 0, 1});
    std::vector<Builder::Vertex> vertices;
    std::vector<uint16_t> indices;
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    gltf_build::AppendBox(vertices, indices, lo, hi, [](Builder::Vertex&) {});
    b.AddMesh(root, name + "_Mesh", vertices, indices, {}, {}, "Material = " + name);
    if (animationLength > 0)
    {
        const int a = b.AddAnimation("Move");
        // Two keys, at 0 and at the full length, with three values each: the root goes from (0, 0,
        // 0) to (0, -1, 0). The last key's time is what makes the animation as long as asked for.
        b.AddChannel(a, root, "translation", {0.0f, animationLength}, {0, 0, 0, 0, -1, 0});
        tinygltf::Value::Object extras;
        // Ties the track to the model it plays on, which for the open and close pieces is a
        // different name from the file's own.
        extras["Model"] = tinygltf::Value(CastleAnimatedModelOf(name));
        b.model.animations[size_t(a)].extras = tinygltf::Value(extras);
    }
    return b;
}
}  // namespace

// Sets up a component database of small generated models and drives one machine at a time against
// it. Make or MakeGatehouse builds the server component, client object, graphic and machine; a
// test then changes the server side's hit points or flags and calls Step, and reads back the
// machine's stage, shown pieces and sound counts.
class CastleASMTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        std::string table;
        // Writes a piece's file and adds its row to the table in one go, so the two can't drift
        // apart. "StoneTower" gives the file Castle/StoneTower.gr2 and a row that ends in
        // Castle\StoneTower.gr2.
        auto add = [&](const char* name, const char* kind, float length) {
            // Every piece animates with the model it plays on: the animated
            // piece names share their model's scene name.
            WriteModel(std::string("Castle/") + name + ".gr2", CastlePieceFile(name, length));
            table += std::string(name) + "\t" + kind + "\t2\t2\t0\tCastle\\" + name + ".gr2\r\n";
        };
        // The one row of kind WALL; the wall's parts and all other pieces are entered as OTHER.
        add("StoneWall", "WALL", 0);
        for (const char* name : kCastleWallPieces)
            add(name, "OTHER", 0);
        for (const char* name : kCastleOtherPieces)
            add(name, "OTHER", 0);
        for (const char* name : kCastleAnimatedPieces)
            add(name, "OTHER", 1.0f);
        Start();
        gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
        // The row text is complete by now: the add calls above have to run first, as the database
        // is filled from this one buffer.
        ASSERT_TRUE(gGame.m_pCastleComponents->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
        // The sound manager is shared by the tests, and some of them expect exact counts, so what
        // an earlier test played must be forgotten.
        GetSoundManager().m_ObjectSoundCounts.clear();
        GetSoundManager().EnableSound(true);  // the manager starts with sound off
    }

    void TearDown() override
    {
        // The order matters: a client object points at its server component, and its pieces use
        // models from the component database. So objects go first, then components, then the
        // database, and the base fixture last.
        m_Objects.clear();
        m_Components.clear();
        gGame.m_pCastleComponents.reset();
        // The editor outlives the test. Mode 3, left behind by the last case of the wall end test,
        // would change the ends of walls built afterwards.
        GetMapEditor().m_cEditMode = 0;
        ModelTest::TearDown();
    }

    // A server component of the kind with 300 hit points and a client object
    // with the graphic and the machine.
    template <typename Component, typename Graphic, typename Machine, typename... MachineArgs>
    Machine& Make(Component* component, const char* name, MachineArgs... args)
    {
        // The data has to be in place before the next line can set hit points on it.
        component->SetData(new cServerBattleGameObjectData());
        // 300 is the full value that the percentages in the tests refer to: 150 is 50 % and 60 is
        // 20 %.
        component->GetData()->SetHitPoints(cFixed::FromInt(300));
        // From here on the fixture owns the component, so callers must pass one made with new.
        // Being the last entry also makes it the one SetHitPoints acts on.
        m_Components.emplace_back(component);
        // Each object is allocated on its own, since the graphic and the machine are given its
        // address and the vector may move its entries as it grows.
        auto& object = *m_Objects.emplace_back(std::make_unique<cClientGameObject>());
        object.m_pServerBattleObject = component;
        auto* graphic = new Graphic(&object);
        auto* machine = new Machine(&object, args...);
        object.SetGraphic(graphic);
        object.SetASM(machine);
        machine->m_iStage = 0;
        // The machine builds its parts from the same base name that the graphic then takes its
        // model from. "StoneWall", for example, leads the machine to "StoneWallTop" as the main
        // piece.
        machine->BuildPieces(name);
        graphic->SetModelByName(name);
        return *machine;
    }

    // A stone gatehouse whose gate is of the kind (a gate or a drawbridge).
    cClientCastleGateComponentASM& MakeGatehouse(int32_t gateKind)
    {
        // Only the gatehouse is handed over to m_Components. The gate it points at stays a member
        // of the fixture and so lives longer than the gatehouse.
        m_pGatehouse = new cServerBattleCastleComponentGatehouse(3, 1);
        m_Gate.m_iComponentKind = gateKind;
        m_pGatehouse->m_pGate = &m_Gate;
        return Make<cServerBattleCastleComponent, cClientGateCastleComponentGraphic, cClientCastleGateComponentASM>(
            m_pGatehouse, "StoneGatehouse");
    }

    // Writes the current value straight into the field of the component made last. The full value
    // stays at the 300 given in Make, so the share of it falls and rises with the argument.
    void SetHitPoints(int32_t value) { m_Components.back()->GetData()->m_HitPoints = cFixed::FromInt(value); }

    // Runs a frame of the given length first and then updates the machine. Update takes the time
    // summed up over all steps, not the length of the step, so m_Time must go on growing within a
    // test.
    void Step(ASM& machine, double seconds = 0.1)
    {
        Frame(seconds);
        m_Time += float(seconds);
        machine.Update(m_Time);
    }

    // MakeGatehouse overwrites the kind, so the same gate serves as gate and as drawbridge.
    cServerBattleCastleComponentGate m_Gate{4, cServerBattleCastleComponent::kGate};
    cServerBattleCastleComponentGatehouse* m_pGatehouse = nullptr;
    std::vector<std::unique_ptr<cServerBattleCastleComponent>> m_Components;
    std::vector<std::unique_ptr<cClientGameObject>> m_Objects;
    float m_Time = 0.0f;
};

// Takes one wall from full hit points down to nothing and checks after each single update which
// pieces it shows. The stage moves in one direction: more hit points don't bring an earlier one
// back.
TEST_F(CastleASMTest, AWallBuildsItsPiecesByNameAndShowsItsDamageByHitPoints)
{
    // The last argument is the machicolated flag; with false, the machicolation piece must stay
    // empty.
    auto& wall = Make<cServerBattleCastleComponent, cClientWallCastleComponentGraphic, cClientCastleWallComponentASM>(
        new cServerBattleCastleComponent(1, cServerBattleCastleComponent::kWall), "StoneWall", false);
    ASSERT_NE(wall.GetPiece(ASM::PIECE_MAIN), nullptr);
    // Models are compared by pointer: the piece has to use the very model the database loaded for
    // that name.
    EXPECT_EQ(wall.GetPiece(ASM::PIECE_MAIN)->m_pModel, gGame.m_pCastleComponents->FindComponent("StoneWallTop")->m_pLoadedModel);
    EXPECT_NE(wall.GetPiece(ASM::PIECE_GROUND_DOOR), nullptr) << "a stone wall's ground door";
    EXPECT_EQ(wall.GetPiece(ASM::PIECE_MACHICOLATIONS), nullptr) << "not machicolated";
    auto& graphic = *static_cast<cClientWallCastleComponentGraphic*>(m_Objects.back()->m_pGraphic);

    // 250 of 300 is about 83 % and already counts as the first damage. The last row goes back to
    // 100 % and must still show the third.
    const struct
    {
        int32_t hitPoints;
        int32_t stage;
        int32_t inner, outer;
    } steps[] = {
        {300, ASM::STAGE_INTACT, ASM::PIECE_INNER, ASM::PIECE_OUTER},
        {250, ASM::STAGE_WALL_DAMAGE1, ASM::PIECE_INNER_DAMAGE1, ASM::PIECE_OUTER_DAMAGE1},
        {150, ASM::STAGE_WALL_DAMAGE2, ASM::PIECE_INNER_DAMAGE2, ASM::PIECE_OUTER_DAMAGE2},  // 50 %
        {60, ASM::STAGE_WALL_DAMAGE3, ASM::PIECE_INNER_DAMAGE3, ASM::PIECE_OUTER_DAMAGE3},   // 20 %
        {300, ASM::STAGE_WALL_DAMAGE3, ASM::PIECE_INNER_DAMAGE3, ASM::PIECE_OUTER_DAMAGE3},  // repaired: kept
    };
    for (const auto& s : steps)
    {
        SetHitPoints(s.hitPoints);
        // One update per row, so a change of hit points has to reach the shown pieces at once.
        Step(wall);
        EXPECT_EQ(wall.GetStage(), s.stage) << s.hitPoints;
        EXPECT_EQ(wall.m_Shown.m_pInner, wall.GetPiece(s.inner)) << s.hitPoints;
        EXPECT_EQ(wall.m_Shown.m_pOuter, wall.GetPiece(s.outer)) << s.hitPoints;
        if (s.stage != ASM::STAGE_INTACT)
        {
            EXPECT_EQ(graphic.m_pInner, wall.GetPiece(s.inner)) << s.hitPoints;
            EXPECT_EQ(graphic.m_pOuter, wall.GetPiece(s.outer)) << s.hitPoints;
        }
    }

    // Destroyed: the fall piece first, its animation and the collapse sound
    // at the next update.
    SetHitPoints(0);
    // The first update after the hit points run out swaps in the fall piece and drops the inner
    // one, but plays nothing yet.
    Step(wall);
    EXPECT_EQ(wall.GetStage(), ASM::STAGE_FALLING);
    EXPECT_EQ(wall.m_Shown.m_pMain, wall.GetPiece(ASM::PIECE_FALL));
    EXPECT_EQ(wall.m_Shown.m_pInner, nullptr);
    EXPECT_EQ(GetSoundManager().m_ObjectSoundCounts["eSoundType_Wallcollapse"], 0);
    Step(wall);
    EXPECT_EQ(wall.GetStage(), ASM::STAGE_FALLEN);
    EXPECT_EQ(GetSoundManager().m_ObjectSoundCounts["eSoundType_Wallcollapse"], 1);
    // The fall takes a second and has only just begun, so it can't be done here although the stage
    // already reads fallen.
    EXPECT_FALSE(ASM::IsPieceAnimationDone(wall.GetPiece(ASM::PIECE_FALL), "StoneWall_Fall")) << "the wall falls";
    // Another update in the fallen stage must not start the collapse again, so the sound count
    // stays at 1.
    Step(wall);
    EXPECT_EQ(wall.GetStage(), ASM::STAGE_FALLEN);
    EXPECT_EQ(GetSoundManager().m_ObjectSoundCounts["eSoundType_Wallcollapse"], 1);
}

// The table has a single name beginning with "WoodenWall", the ladder. It fills the ground door's
// place, and the main piece finds no entry and stays null instead of failing the build.
TEST_F(CastleASMTest, AWoodenWallsGroundDoorIsTheLadderPiece)
{
    auto& wall = Make<cServerBattleCastleComponent, cClientWallCastleComponentGraphic, cClientCastleWallComponentASM>(
        new cServerBattleCastleComponent(1, cServerBattleCastleComponent::kWall), "WoodenWall", false);
    ASSERT_NE(wall.GetPiece(ASM::PIECE_GROUND_DOOR), nullptr);
    EXPECT_EQ(wall.GetPiece(ASM::PIECE_GROUND_DOOR)->m_pModel,
              gGame.m_pCastleComponents->FindComponent("WoodenWallInner_Ladder")->m_pLoadedModel);
    EXPECT_EQ(wall.GetPiece(ASM::PIECE_MAIN), nullptr) << "an unknown piece stays empty";
}

TEST_F(CastleASMTest, ATowerGoesThroughItsNonWallStages)
{
    auto& tower = Make<cServerBattleCastleComponent, cClientTowerCastleComponentGraphic, cClientCastleTowerComponentASM>(
        new cServerBattleCastleComponent(2, cServerBattleCastleComponent::kTower), "StoneTower");
    // 180 of 300 is 60 % and 120 is 40 %; at 200, about 67 %, the tower keeps its half stage. The
    // two rows with 0 are two updates: the first shows the fall piece, the second gets to the
    // fallen stage with the same piece.
    const struct
    {
        int32_t hitPoints;
        int32_t stage;
        int32_t main;
    } steps[] = {
        {300, ASM::STAGE_INTACT, ASM::PIECE_MAIN},   {180, ASM::STAGE_DAMAGED, ASM::PIECE_DAMAGE1},  // 60 %
        {120, ASM::STAGE_HALF, ASM::PIECE_DAMAGE2},   // 40 %
        {200, ASM::STAGE_HALF, ASM::PIECE_DAMAGE2},   // repaired: kept
        {0, ASM::STAGE_FALLING, ASM::PIECE_FALL},     {0, ASM::STAGE_FALLEN, ASM::PIECE_FALL},
    };
    for (const auto& s : steps)
    {
        SetHitPoints(s.hitPoints);
        Step(tower);
        EXPECT_EQ(tower.GetStage(), s.stage) << s.hitPoints;
        EXPECT_EQ(tower.m_Shown.m_pMain, tower.GetPiece(s.main)) << s.hitPoints;
    }
    // No more than an update has gone by since the fall started, against a length of one second.
    EXPECT_FALSE(ASM::IsPieceAnimationDone(tower.GetPiece(ASM::PIECE_FALL), "StoneTower_Fall"));
}

// Runs one machine through a full opening and closing, first as a gate and then as a drawbridge.
// The server's m_bOpen is the one thing switched from outside; the machine finds its way through
// the states by itself, one per update, except that it stays in the wait states until the
// animation ends.
TEST_F(CastleASMTest, TheGateAndTheDrawbridgeOpenAndCloseThroughTheirStates)
{
    auto& machine = MakeGatehouse(cServerBattleCastleComponent::kGate);
    auto* gatehouse = m_pGatehouse;
    cServerBattleCastleComponentGate& gate = m_Gate;
    using Gate = cClientCastleGateComponentASM;
    for (int32_t kind : {int32_t(cServerBattleCastleComponent::kGate), int32_t(cServerBattleCastleComponent::kDrawbridge)})
    {
        gate.m_iComponentKind = kind;
        machine.m_iDrawbridgeState = Gate::GATE_CLOSED;
        // With the server's flag still closed, an update must leave the state alone.
        Step(machine);
        EXPECT_EQ(machine.m_iDrawbridgeState, Gate::GATE_CLOSED) << kind;
        gatehouse->m_bOpen = true;
        // Each movement shows its pieces, plays and waits for its animation.
        const int32_t opening[] = {Gate::GATE_OPENING, Gate::GATE_OPEN_PLAY, Gate::GATE_OPEN_WAIT};
        for (int32_t state : opening)
        {
            Step(machine);
            EXPECT_EQ(machine.m_iDrawbridgeState, state) << kind;
        }
        // At least one, not exactly one: the counts aren't cleared between the two kinds, so the
        // second pass adds to those of the first.
        EXPECT_GE(GetSoundManager().m_ObjectSoundCounts["Drawbridge"], 1);
        const float started = m_Time;
        // Thirty steps are 3 s, well over the one second of the track. The limit makes a machine
        // that never leaves the wait state fail the next check instead of looping for good.
        for (int i = 0; i < 30 && machine.m_iDrawbridgeState == Gate::GATE_OPEN_WAIT; ++i)
            Step(machine);
        EXPECT_EQ(machine.m_iDrawbridgeState, Gate::GATE_OPEN) << "once the opening has played";
        // The bound lies below the full second to leave room for the 0.1 s steps.
        EXPECT_GT(m_Time - started, 0.85f) << "the opening takes its second";
        gatehouse->m_bOpen = false;
        const int32_t closing[] = {Gate::GATE_CLOSING, Gate::GATE_CLOSE_PLAY, Gate::GATE_CLOSE_WAIT};
        for (int32_t state : closing)
        {
            Step(machine);
            EXPECT_EQ(machine.m_iDrawbridgeState, state) << kind;
        }
        for (int i = 0; i < 30 && machine.m_iDrawbridgeState == Gate::GATE_CLOSE_WAIT; ++i)
            Step(machine);
        EXPECT_EQ(machine.m_iDrawbridgeState, Gate::GATE_CLOSED) << kind;
    }
}

TEST_F(CastleASMTest, ADrawbridgeOpenedWhileTheGatehouseIsBrokenFallsAndStays)
{
    auto& machine = MakeGatehouse(cServerBattleCastleComponent::kDrawbridge);
    auto* gatehouse = m_pGatehouse;
    using Gate = cClientCastleGateComponentASM;
    // Both flags are set before the first update, so the machine meets them together and goes to
    // the broken state instead of the opening one.
    gatehouse->m_bGateDestroyed = true;
    gatehouse->m_bOpen = true;
    Step(machine);
    EXPECT_EQ(machine.m_iDrawbridgeState, Gate::GATE_BROKEN);
    Step(machine);
    EXPECT_EQ(machine.m_iDrawbridgeState, Gate::GATE_FALL_PLAY);
    Step(machine);
    EXPECT_EQ(machine.m_iDrawbridgeState, Gate::GATE_FALL_WAIT);
    EXPECT_FALSE(ASM::IsPieceAnimationDone(machine.GetPiece(ASM::PIECE_DOOR_FALL), "StoneGatehouse_Door_Fall"))
        << "the drawbridge falls";
    // Same limit as for the opening: at most 3 s for a fall of one second.
    for (int i = 0; i < 30 && machine.m_iDrawbridgeState == Gate::GATE_FALL_WAIT; ++i)
        Step(machine);
    EXPECT_EQ(machine.m_iDrawbridgeState, Gate::GATE_FALLEN);
    // Taking back both flags shows that the fallen state is final: neither an intact gate nor a
    // closed one leads out of it.
    gatehouse->m_bGateDestroyed = false;
    gatehouse->m_bOpen = false;
    Step(machine);
    EXPECT_EQ(machine.m_iDrawbridgeState, Gate::GATE_FALLEN) << "a broken gatehouse stays broken";
}

// Angles are raw fixed values where 0x10000 is a full turn, so 0x4000 is a quarter. The tile (3,
// 0) gives bit 0 at 0xC000, bit 2 at 0x8000, bit 4 at 0x4000 and bit 6 at 0: each quarter turn
// less moves the bit up by two. The tile (1, 1) has no ground door bit, and its mask stays 0.
TEST_F(CastleASMTest, TheEditorsTogglesFlipTheBitOfTheClickedTileTurnedByTheRotation)
{
    auto& tower = Make<cServerBattleCastleComponent, cClientTowerCastleComponentGraphic, cClientCastleTowerComponentASM>(
        new cServerBattleCastleComponent(2, cServerBattleCastleComponent::kTower), "StoneTower");
    cCastleLayoutPiece piece;  // an unrotated piece: half a turn
    piece.m_iX = 10;
    piece.m_iY = 20;
    const struct
    {
        int32_t rotation;
        int32_t dx, dy;
        bool flag;
        uint8_t bit;
    } cases[] = {
        {0x8000, 3, 0, false, 4},   {0x8000, 0, 0, false, 1},  {0x0000, 3, 0, false, 64},
        {0x4000, 3, 0, false, 16},  {0xC000, 3, 0, false, 1},  {0x8000, 3, 1, true, 4},
        {0x0000, 3, 1, true, 64},   {0x4000, 1, 0, true, 4},   {0x8000, 1, 1, false, 0},
    };
    for (const auto& c : cases)
    {
        piece.m_Rotation = cFixed::FromRaw(c.rotation);
        // Cleared and copied anew for each case, so that the one toggle is seen on its own and the
        // mask equals a single bit.
        piece.m_BattleFlags = piece.m_SecondByte = 0;
        tower.CopyLayoutPiece(piece);
        // Clicks are given in map tiles: the offset (3, 0) on the piece at (10, 20) is tile (13,
        // 20).
        if (c.flag)
            tower.ToggleFlagAt(10 + c.dx, 20 + c.dy);
        else
            tower.ToggleGroundDoorAt(10 + c.dx, 20 + c.dy);
        EXPECT_EQ(c.flag ? tower.m_Layout.m_uFlagMask : tower.m_Layout.m_uGroundDoorMask, c.bit)
            << c.rotation << " (" << c.dx << ", " << c.dy << ")";
    }
}

// No neighbour is set up, so both ends of the wall are free. The wall is machicolated, which is
// why the expected names are the ones ending in "mach".
TEST_F(CastleASMTest, AWallEndWithoutANeighbourIsCappedInTheCastleEditorAndBrokenInABattle)
{
    const struct
    {
        int32_t editorMode;
        const char* left;
        const char* right;
    } cases[] = {{0, "StoneWall_brokenedge_left_mach", "StoneWall_brokenedge_Right_mach"},
                 {3, "StoneWallCap_left_Mach", "StoneWallCap_Right_Mach"}};
    for (const auto& c : cases)
    {
        // Set before the wall is made and updated, since the mode decides which end pieces it
        // shows. Each case builds a new wall, so nothing carries over.
        GetMapEditor().m_cEditMode = c.editorMode;
        auto& wall =
            Make<cServerBattleCastleComponent, cClientWallCastleComponentGraphic, cClientCastleWallComponentASM>(
                new cServerBattleCastleComponent(1, cServerBattleCastleComponent::kWall), "StoneWall", true);
        Step(wall);
        const auto& graphic = *static_cast<cClientWallCastleComponentGraphic*>(m_Objects.back()->m_pGraphic);
        auto modelOf = [](const char* name) { return gGame.m_pCastleComponents->FindComponent(name)->m_pLoadedModel; };
        ASSERT_NE(graphic.m_pLeftEnd, nullptr) << c.editorMode;
        ASSERT_NE(graphic.m_pRightEnd, nullptr) << c.editorMode;
        EXPECT_EQ(graphic.m_pLeftEnd->m_pModel, modelOf(c.left)) << c.editorMode;
        EXPECT_EQ(graphic.m_pRightEnd->m_pModel, modelOf(c.right)) << c.editorMode;
        // A free end takes a single piece, so the second place on the left stays empty.
        EXPECT_EQ(graphic.m_pLeftSecond, nullptr);
    }
}
