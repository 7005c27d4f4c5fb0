// The kingdom map's graphics: border posts with their flags and arrows,
// buildings with their heraldic flag, ships with their standing and moving
// models.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "client/cClientGame.h"
#include "client/cKingdomGraphics.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapObjectDatabase.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "render/cMaterial.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "shell/util_Game.h"
#include "test_client_graphics_fixture.h"

namespace {

// Builds small models, hands them to border post, building and ship graphics, calls Draw and
// checks which instances land in which render group, on which bone and at what place.
// FakeClientObject answers the owner questions, so a test hides an object or swaps its server
// object by setting a field. The render lists keep what Draw queued until Frame runs, so each Draw
// whose counts matter is followed by Frame before the next one.
class KingdomGraphicsTest : public ClientGraphicsTest
{
protected:
    // A post or building: one mesh and bones of the given names.
    cModel* AnchoredModel(const std::string& name, const std::vector<std::string>& bones)
    {
        // The mesh is a single triangle. The bones follow at y = 1, 2, 3 and so on in the order
        // given, so no two share a place: for the border post PoleAttachment01 sits at y 1 and
        // ArrowAttach02 at y 4.
        gltf_build::Builder b = RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, name);
        double y = 1;
        for (const std::string& bone : bones)
            b.AddNode(bone, 0, {0, y++, 0});
        const std::string file = "Graphics/MapObjects/" + name + ".GR2";
        // The file has to be in the installation folder before Model loads it. Model only records
        // a failure when loading fails and still returns null, so the callers assert on SetModel
        // before going on.
        WriteModel(file, b);
        return Model(Utf8ToU16(file).c_str());
    }

    // True only if both instances exist, the item hangs on exactly this parent instance and its
    // bone index is the one the parent's model gives for the name. Use it with bone names that
    // AnchoredModel put into that model, since an unknown name is not reported here.
    static bool OnBone(const cModelInstance* item, const cModelInstance* parent, const char* bone)
    {
        return item && parent && item->m_pParent == parent && item->m_iParentBone == parent->m_pModel->FindBone(bone);
    }
};

TEST_F(KingdomGraphicsTest, ABorderPostShowsTheFlagsSwitchedOnAndTheArrowsAdded)
{
    // The calls count flags and arrows from 1 and the arrays from 0: AddFlag(1, ...) fills
    // m_pFlags[0] on PoleAttachment01, and AddArrow(2) fills m_pArrows[1] on ArrowAttach02.
    cModel* post = AnchoredModel("Post", {"PoleAttachment01", "PoleAttachment02", "ArrowAttach01", "ArrowAttach02"});
    FakeClientObject owner;
    cClientResourceBorderGraphic graphic(&owner);
    ASSERT_TRUE(graphic.SetModel(post));
    graphic.AddFlag(1, true);
    graphic.AddFlag(2, false);
    graphic.AddArrow(1);
    graphic.AddArrow(2);
    // Compared for equality and not by mask, so a bit set for flag 2, which was added switched
    // off, would fail here.
    EXPECT_EQ(graphic.m_uFlags, cClientResourceBorderGraphic::FLAG_1_ON | cClientResourceBorderGraphic::FLAGS_ADDED |
                                    cClientResourceBorderGraphic::ARROWS_ADDED);
    EXPECT_TRUE(OnBone(graphic.m_pFlags[0], graphic.m_pInstance, "PoleAttachment01"));
    EXPECT_EQ(graphic.m_pFlags[1], nullptr);
    EXPECT_TRUE(OnBone(graphic.m_pArrows[0], graphic.m_pInstance, "ArrowAttach01"));
    EXPECT_TRUE(OnBone(graphic.m_pArrows[1], graphic.m_pInstance, "ArrowAttach02"));
    ASSERT_NE(graphic.m_pFlags[0]->m_pCurrentControl, nullptr);  // the flag waves

    // The tint goes into an override material of the flag's instance.
    graphic.ColourFlag(1, 0x2040C0);
    ASSERT_NE(graphic.m_pFlags[0]->m_pOverrideMaterial, nullptr);
    EXPECT_EQ(graphic.m_pFlags[0]->m_pOverrideMaterial->m_uTint, 0x2040C0u);
    // Colouring again with the same colour keeps one reference for the flag.
    cMaterial* tinted = graphic.m_pFlags[0]->m_pOverrideMaterial;
    // The count is taken after the first colouring. A second reference for the same flag would
    // have no matching release, and the material would outlive its users.
    const int32_t references = tinted->m_iReferences;
    graphic.ColourFlag(1, 0x2040C0);
    EXPECT_EQ(graphic.m_pFlags[0]->m_pOverrideMaterial, tinted);
    EXPECT_EQ(tinted->m_iReferences, references);
    // Flag 2 has no instance, as m_pFlags[1] is null, so ColourFlag has to check for that before
    // it touches a material.
    graphic.ColourFlag(2, 0x2040C0);  // flag 2 is off: nothing

    graphic.Draw();
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_MODELS, graphic.m_pInstance), 1);
    EXPECT_EQ(m_pSystem->GetRenderCount(cClientGraphic::GROUP_FIGURES), 3);  // one flag, two arrows
    // Empties the render lists. Without it the zero totals below would still count the post, its
    // flag and its arrows.
    Frame(0.1);

    // The bit holds back the whole post, attachments included. It is cleared again before the
    // owner is hidden, so the second zero can come from the hidden owner alone.
    graphic.m_uFlags |= cClientResourceBorderGraphic::DO_NOT_DRAW;
    graphic.Draw();
    EXPECT_EQ(QueuedTotal(), 0);
    graphic.m_uFlags &= ~cClientResourceBorderGraphic::DO_NOT_DRAW;
    owner.hidden = true;
    graphic.Draw();
    EXPECT_EQ(QueuedTotal(), 0);
}

TEST_F(KingdomGraphicsTest, ABuildingFliesItsFlagLargeOrSmallAtItsFlagNode)
{
    // The second argument of SetFlagHeraldry picks the scale of both pole and cloth: 3.5 for a
    // large flag, 1.5 for a small one.
    const struct {
        bool large;
        float scale;
    } cases[] = {{true, 3.5f}, {false, 1.5f}};
    cModel* church = AnchoredModel("Church_1", {"attachment_node_flag"});
    for (const auto& c : cases) {
        // The 12 and 18 are the building's map position. Draw takes them from the server object,
        // and the position checks at the end of the loop expect them on the instance.
        cServerResourceBuilding building(std::make_unique<cServerResourceBuildingData>(5, 0, 12.0f, 18.0f, 1.0f));
        FakeClientObject owner;
        owner.server = &building;
        cClientResourceBuildingGraphic graphic(&owner);
        ASSERT_TRUE(graphic.SetModel(church));
        // Makes pole and cloth together and hangs both on the same node of the building. They are
        // asserted because the lines below read through the pointers.
        graphic.SetFlagHeraldry(0, c.large, false);
        ASSERT_NE(graphic.m_pFlagPole, nullptr);
        ASSERT_NE(graphic.m_pFlagCloth, nullptr);
        EXPECT_FLOAT_EQ(graphic.m_pFlagCloth->m_fScaleX, c.scale);
        EXPECT_FLOAT_EQ(graphic.m_pFlagPole->m_fScaleY, c.scale);
        EXPECT_TRUE(OnBone(graphic.m_pFlagCloth, graphic.m_pInstance, "attachment_node_flag"));
        EXPECT_TRUE(OnBone(graphic.m_pFlagPole, graphic.m_pInstance, "attachment_node_flag"));
        EXPECT_NE(graphic.m_pFlagCloth->m_pCurrentControl, nullptr);
        // A second call keeps the flag it made.
        cModelInstance* cloth = graphic.m_pFlagCloth;
        // Called with the opposite size and another last argument, so the cloth has to be kept
        // although the arguments differ. Only the instance's identity is checked, not its new
        // scale.
        graphic.SetFlagHeraldry(0, !c.large, true);
        EXPECT_EQ(graphic.m_pFlagCloth, cloth);

        // Lights both rings by different ways: m_bHighlight asks for the highlight ring, while the
        // first argument of SetMarks asks for the selection ring.
        graphic.m_bHighlight = 1;
        graphic.SetMarks(true, false);
        graphic.Draw();
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_MODELS, graphic.m_pInstance), 1);
        // Pole and cloth go to different groups although they hang on the same bone, so a count in
        // one group says nothing about the other.
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, graphic.m_pFlagPole), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, graphic.m_pFlagCloth), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_RINGS, graphic.m_pHighlightedIndicator), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_RINGS, graphic.m_pSelectedIndicator), 1);
        EXPECT_FLOAT_EQ(graphic.m_pInstance->GetPosition()[0], 12.0f);
        EXPECT_FLOAT_EQ(graphic.m_pInstance->GetPosition()[1], 18.0f);
        // No castle parcel is set up in this fixture, so the building does not count as a castle.
        // CastleGraphicTest checks the opposite.
        EXPECT_FALSE(graphic.m_uFlags & cClientResourceBuildingGraphic::BUILDING_CASTLE);
        Frame(0.1);
    }
}

// A highlight mark (a lesson's blinking parcel) lights the building's yellow
// ring for the frame it was set in only.
TEST_F(KingdomGraphicsTest, ABuildingMarkedHighlightedShowsItsRingForThatFrame)
{
    cServerResourceBuilding building(std::make_unique<cServerResourceBuildingData>(5, 0, 12.0f, 18.0f, 1.0f));
    FakeClientObject owner;
    owner.server = &building;
    cClientResourceBuildingGraphic graphic(&owner);
    ASSERT_TRUE(graphic.SetModel(AnchoredModel("Church_1", {"attachment_node_flag"})));
    // Asserted first because a null indicator would match nothing in the list, and the zero count
    // at the end would then pass for the wrong reason.
    ASSERT_NE(graphic.m_pHighlightedIndicator, nullptr);
    // The first argument is the selection mark and the second the highlight mark, so only the
    // highlight ring may be queued.
    graphic.SetMarks(false, true);
    graphic.Draw();
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_RINGS, graphic.m_pHighlightedIndicator), 1);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_RINGS, graphic.m_pSelectedIndicator), 0);
    // Ends the frame the mark was set for. The next Draw comes without a new SetMarks call, so a
    // caller that wants a steady ring has to mark the building before each Draw.
    Frame(0.1);
    graphic.Draw();
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_RINGS, graphic.m_pHighlightedIndicator), 0) << "not renewed";
    Frame(0.1);
}

TEST_F(KingdomGraphicsTest, ABuildingWithoutServerObjectIsNotDrawn)
{
    // The server pointer keeps its null default. The model itself loads, so the empty lists come
    // from the absent server object and not from a failed SetModel.
    FakeClientObject owner;
    cClientResourceBuildingGraphic graphic(&owner);
    ASSERT_TRUE(graphic.SetModel(AnchoredModel("Castle_2", {"attachment_node_flag"})));
    graphic.Draw();
    EXPECT_EQ(QueuedTotal(), 0);
}

TEST_F(KingdomGraphicsTest, AShipShowsItsMovingModelWhileItMoves)
{
    cServerResourceShip ship;
    const float position[3] = {60, 90, 0};
    ship.GetShipData().SetPosition(position);
    FakeClientObject owner;
    owner.server = &ship;
    cClientResourceShipGraphic graphic(&owner);
    // The boat's file is one of those the fixture's SetUp wrote, so no model is built here.
    ASSERT_TRUE(graphic.SetModel(Model(kBoat)));
    // The argument is a colour that ends up as the tint of the moving model's override material.
    // Both models must already have a running animation at this point, before the first Draw.
    graphic.LoadMovingModel(0xC03020);
    ASSERT_NE(graphic.m_pMoving, nullptr);
    EXPECT_NE(graphic.m_pMoving->m_pCurrentControl, nullptr);
    EXPECT_NE(graphic.m_pInstance->m_pCurrentControl, nullptr);
    ASSERT_NE(graphic.m_pMoving->m_pOverrideMaterial, nullptr);
    EXPECT_EQ(graphic.m_pMoving->m_pOverrideMaterial->m_uTint, 0xC03020u);

    // The same graphic goes from standing to moving and back, so a switch that works in one
    // direction only would fail in the third case.
    const struct {
        uint32_t flags;
        bool moving;
    } cases[] = {{0, false}, {cClientResourceShipGraphic::SHIP_MOVING, true}, {0, false}};
    for (const auto& c : cases) {
        ship.GetShipData().m_uFlags = c.flags;
        graphic.Draw();
        cModelInstance* shown = c.moving ? graphic.m_pMoving : graphic.m_pInstance;
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, shown), 1) << "moving " << c.moving;
        // The total of 1 rules out that the other model is queued as well, which the count for the
        // shown instance would not notice.
        EXPECT_EQ(QueuedTotal(), 1);
        EXPECT_FLOAT_EQ(shown->GetPosition()[0], 60);
        EXPECT_FLOAT_EQ(shown->GetPosition()[1], 90);
        Frame(0.1);
    }
    owner.hidden = true;
    graphic.Draw();
    EXPECT_EQ(QueuedTotal(), 0);
}

// A network client's message system (not the server).
struct ClientMessages : cMessageSystemSinglePlayer
{
    // Multiplayer but not the server is the one combination in which the ship test below expects a
    // position ahead of the server's data.
    bool IsMultiplayer() const override { return true; }
    bool IsServer() const override { return false; }
};

// The drawn place is the position plus the last displacement times the ticks since the last move.
// With the move at tick 100 and the game at 102, x is 60 + 2 * 1.5 = 63 and y is 90 - 2 * 0.5 =
// 89.
TEST_F(KingdomGraphicsTest, OnANetworkClientAShipBehindTheServerIsDrawnAheadByItsVelocity)
{
    cServerResourceShip ship;
    const float position[3] = {60, 90, 0};
    ship.GetShipData().SetPosition(position);
    ship.GetShipData().m_iLastMoveTick = 100;
    const float velocity[3] = {1.5f, -0.5f, 0};
    std::copy(velocity, velocity + 3, ship.GetShipData().m_LastDisplacement);
    FakeClientObject owner;
    owner.server = &ship;
    cClientResourceShipGraphic graphic(&owner);
    ASSERT_TRUE(graphic.SetModel(Model(kBoat)));
    // The message system and the tick are globals, so both are put back at the end. The loop's own
    // checks are EXPECTs, which do not leave the function, so a wrong position still reaches the
    // restoring lines.
    std::unique_ptr<cMessageSystem> saved = std::move(gGame.m_pMessageSystem);
    const int32_t savedTick = GetServerGame().m_iTick;
    // At tick 99 the game is behind the last move. Carrying on backwards would give 58.5 and 90.5,
    // but the ship must stay at 60, 90. The last case has two ticks to make up but is no network
    // client, so it is not moved ahead either.
    const struct {
        bool client;
        int32_t tick;
        float x, y;
    } cases[] = {{true, 102, 63, 89}, {true, 100, 60, 90}, {true, 99, 60, 90}, {false, 102, 60, 90}};
    for (const auto& c : cases) {
        if (c.client)
            gGame.m_pMessageSystem = std::make_unique<ClientMessages>();
        else
            gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
        GetServerGame().m_iTick = c.tick;
        graphic.Draw();
        EXPECT_FLOAT_EQ(graphic.m_pInstance->GetPosition()[0], c.x) << "tick " << c.tick;
        EXPECT_FLOAT_EQ(graphic.m_pInstance->GetPosition()[1], c.y) << "tick " << c.tick;
        Frame(0.1);
    }
    GetServerGame().m_iTick = savedTick;
    gGame.m_pMessageSystem = std::move(saved);
}

// ---------------------------------------------------------------------------
// A castle on a castle parcel shows its upgrade model while an upgrade is
// built, else its damaged model while components are damaged.

// A kingdom map whose every tile lies in parcel 1.
class OneParcelMap : public cKingdomMap
{
public:
    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
    // Ignores the coordinates, so a building placed anywhere on the map belongs to parcel 1, the
    // castle parcel of the fixture below.
    int32_t GetParcelAtTilePoint(int32_t, int32_t) const override { return 1; }
};

// Puts an 8 by 8 map and a parcel table with one castle parcel in place of the globals. Tests
// change the castle through m_pCastle, and a building graphic finds it by way of its tile's
// parcel.
class CastleGraphicTest : public KingdomGraphicsTest
{
protected:
    void SetUp() override
    {
        KingdomGraphicsTest::SetUp();
        auto map = std::make_unique<OneParcelMap>();
        ASSERT_TRUE(map->CreateTileMap(8, 8));
        // The map list takes over the map, so the fixture keeps no pointer to it. TearDown sets
        // the entry to null to drop it.
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        m_pSavedTable = g_pServerParcelTable;
        ASSERT_TRUE(m_Parcels.Allocate());
        // The global now points into this fixture object, so TearDown must restore it before the
        // member is destroyed.
        g_pServerParcelTable = &m_Parcels;
        const float position[3] = {3, 3, 0};
        // The cast gives null if the table makes another kind of parcel, and the assert then stops
        // the test before it uses the pointer.
        m_pCastle = dynamic_cast<cServerResourceCastleParcel*>(
            m_Parcels.CreateParcel(cServerResourceParcel::KIND_CASTLE, 1, position));
        ASSERT_NE(m_pCastle, nullptr);
    }

    void TearDown() override
    {
        // The parcels go first, while the table and the map they were made with are still
        // installed. The base class is torn down last, as it was set up first.
        m_Parcels.DeleteAll();
        g_pServerParcelTable = m_pSavedTable;
        gGame.GetMapList().SetMap(KINGDOM, nullptr);
        KingdomGraphicsTest::TearDown();
    }

    cServerParcelTable m_Parcels;
    cServerParcelTable* m_pSavedTable = nullptr;
    cServerResourceCastleParcel* m_pCastle = nullptr;
};

TEST_F(CastleGraphicTest, TheUpgradeGoesBeforeTheDamageAndAMissingModelLeavesTheMainOne)
{
    enum Shown { kMain, kUpgrade, kDamaged };
    // The unfinished upgrade is asked about first, and its answer is final: with 50 points left, 2
    // damaged components and no upgrade model the main model is shown, although a damaged model is
    // there. One damaged component without a damaged model also gives the main one.
    const struct {
        float upgradeLeft;
        int32_t damaged;
        bool upgradeModel, damagedModel;
        Shown shown;
    } cases[] = {
        {0, 0, true, true, kMain},      {50, 0, true, true, kUpgrade},   {0, 2, true, true, kDamaged},
        {50, 2, true, true, kUpgrade},  {50, 2, false, true, kMain},     {0, 1, true, false, kMain},
    };
    // All three models have the flag's node, so the flag can hang on whichever is shown.
    cModel* castle = AnchoredModel("Castle_1", {"attachment_node_flag"});
    cModel* upgrade = AnchoredModel("Castle_1_Upgrade", {"attachment_node_flag"});
    cModel* damaged = AnchoredModel("Castle_1_Damaged", {"attachment_node_flag"});
    int n = 0;
    for (const auto& c : cases) {
        cServerResourceBuilding building(std::make_unique<cServerResourceBuildingData>(9, 0, 3.0f, 3.0f, 0.0f));
        FakeClientObject owner;
        owner.server = &building;
        cClientResourceBuildingGraphic graphic(&owner);
        ASSERT_TRUE(graphic.SetModel(castle));
        // The variants are set by hand instead of through LoadVariants, so that a case can leave
        // either one out.
        if (c.upgradeModel)
            graphic.m_pUpgrade = m_pSystem->CreateModelInstance(upgrade);
        if (c.damagedModel)
            graphic.m_pDamaged = m_pSystem->CreateModelInstance(damaged);
        // The castle still has the state of the case before, so Draw has to move the flag to the
        // model it picks.
        graphic.SetFlagHeraldry(0, true, false);
        m_pCastle->m_fConstructionPointsLeft = c.upgradeLeft;
        // A count of 0 empties the list that the previous case left on the shared parcel.
        m_pCastle->m_DamagedComponents.assign(size_t(c.damaged), 5);
        graphic.Draw();
        EXPECT_NE(graphic.m_uFlags & cClientResourceBuildingGraphic::BUILDING_CASTLE, 0);
        cModelInstance* expected = c.shown == kUpgrade   ? graphic.m_pUpgrade
                                   : c.shown == kDamaged ? graphic.m_pDamaged
                                                         : graphic.m_pInstance;
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_MODELS, expected), 1) << "case " << n;
        // Only one building model may be queued, so the main one is not drawn beneath its variant.
        // The flag does not add to this count, as its parts go to other groups.
        EXPECT_EQ(m_pSystem->GetRenderCount(cClientGraphic::GROUP_MODELS), 1) << "case " << n;
        EXPECT_TRUE(OnBone(graphic.m_pFlagCloth, expected, "attachment_node_flag")) << "case " << n;
        EXPECT_TRUE(OnBone(graphic.m_pFlagPole, expected, "attachment_node_flag")) << "case " << n;
        Frame(0.1);
        ++n;
    }
}

TEST_F(CastleGraphicTest, TheVariantsAreTheMapObjectTypesOfTheCastlesNameAtTheKingdomScale)
{
    AnchoredModel("Castle_3", {"attachment_node_flag"});
    AnchoredModel("Castle_3_Upgrade", {"attachment_node_flag"});
    // Two rows of tab-separated fields, each ended by CR LF. The variant's row carries the
    // castle's name with "_Upgrade" added, and there is deliberately no "_Damaged" row.
    const std::string table = "Castle_3\tKINGDOM_MAP\t2\t2\tRLbuilding\tCastle 3\tGraphics\\MapObjects\\Castle_3.GR2\r\n"
                              "Castle_3_Upgrade\tKINGDOM_MAP\t2\t2\tRLbuilding\tUpgrade\t"
                              "Graphics\\MapObjects\\Castle_3_Upgrade.GR2\r\n";
    GetMapObjectDatabase().Clear();
    ASSERT_TRUE(GetMapObjectDatabase().LoadTableText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
    // The global is cleared so that the first case really runs without a client game, whatever ran
    // before.
    cClientGame* savedGame = g_pClientGame;
    g_pClientGame = nullptr;
    // Without a client game the variants get scale 0.5. With one they get its
    // m_fKingdomModelScale, set to 2 here so that the two sources can be told apart.
    const struct {
        bool clientGame;
        float scale;
    } cases[] = {{false, 0.5f}, {true, 2.0f}};
    for (const auto& c : cases) {
        std::unique_ptr<cClientGame> game;
        if (c.clientGame) {
            game = std::make_unique<cClientGame>();
            game->m_fKingdomModelScale = c.scale;
            g_pClientGame = game.get();
        }
        FakeClientObject owner;
        cClientResourceBuildingGraphic graphic(&owner);
        ASSERT_TRUE(graphic.SetModel(Model(u"Graphics\\MapObjects\\Castle_3.GR2")));
        graphic.LoadVariants("Castle_3");
        ASSERT_NE(graphic.m_pUpgrade, nullptr);
        // Compares pointers, so loading the same path twice has to give the same model object.
        EXPECT_EQ(graphic.m_pUpgrade->m_pModel, cClientModel::LoadModelFile(u"Graphics\\MapObjects\\Castle_3_Upgrade.GR2"));
        EXPECT_FLOAT_EQ(graphic.m_pUpgrade->m_fScaleX, c.scale);
        EXPECT_EQ(graphic.m_pDamaged, nullptr);  // no "Castle_3_Damaged" type
        // The game dies at the end of this pass, so the global must let go of it first.
        g_pClientGame = nullptr;
    }
    g_pClientGame = savedGame;
    GetMapObjectDatabase().Clear();
    cMapObjectDatabase::ResetDecorationCounters();
}

}  // namespace
