// Battle unit graphics: a soldier placed on walls and ladders, falling and
// sinking once dead, drawing its lance, sword, weapon and shield by what it
// does, equipped by its unit type; a siege engine switching damage models
// with its crew kept at their nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientASM.h"
#include "client/cClientSiegeWeaponGraphic.h"
#include "core/cFixed.h"
#include "render/cMaterial.h"
#include "shell/GameInfo.h"
#include "shell/util_Game.h"
#include "test_client_graphics_fixture.h"

namespace {

// Named with backslashes here, while SetUp writes the file under forward slashes; the tests count
// on both leading to the same model.
constexpr const char16_t* kSoldier = u"Graphics\\Soldier_Test.gr2";
constexpr const char* kMedium = "Graphics/Battle Level/Soldiers/Meshes/Medium/";

// Writes a small body, the items it can hold and the two tables that describe them, then swaps in
// its own component database, game speed and clock values. These are globals, so SetUp saves what
// it replaces and TearDown puts it back.
class BattleGraphicsTest : public ClientGraphicsTest
{
protected:
    void SetUp() override
    {
        ClientGraphicsTest::SetUp();
        BuildTrigTables();
        gltf_build::Builder body = RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, "Soldier_Test");
        // The hands and the "projectile" node are the bones that weapons, shields and loads are
        // hung on. The tests look them up by these exact names.
        body.AddNode("Bip01 R Hand", 0, {0.3, 1, 0});
        body.AddNode("Bip01 L Hand", 0, {-0.3, 1, 0});
        body.AddNode("projectile", 0, {0, 1.5, 0});
        WriteModel("Graphics/Soldier_Test.gr2", body);
        // All items share one shape. The tests tell them apart by the model loaded from each file,
        // not by how they look.
        for (const char* item : {"Lance_M.gr2", "Spear_M.gr2", "Long_sword_M.gr2", "Small_round_shield_M.GR2",
                                 "Sword_Test.gr2", "Shield_Test.gr2", "Bow_Test.gr2", "Arrow_Loading_M.gr2",
                                 "Arrow_In_Flight_M.gr2", "BL_projectile_boulder.gr2", "Ballista_Bolt_M.gr2"})
            WriteModel(std::string(kMedium) + item, RigidModel({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}, "Item"));
        // The mantlet lives in the siege weapon folder, not with the soldiers' items, and its
        // expected path in the pole item test follows that.
        WriteModel("Graphics/Castles/BL SIEGE WEAPONS/Mantlet.gr2", RigidModel({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
        WriteModel("Graphics/Textures/Shield_Test.gr2", kingdom_units::Picture("Shield_Test"));
        // Weapon records: a right-hand sword with a shield on the left arm;
        // a bow without a bone of its own.
        WriteTable("Graphics/ModelDB.txt", "Sword_Test.gr2\t\t0\tBip01 R Hand\t\t\t0\r\n"
                                           "Shield_Test.gr2\tGraphics\\Textures\\Shield_Test.gr2\t0\tBip01 L "
                                           "Hand\t\t\t0\r\n"
                                           "Bow_Test.gr2\t\t0\t\t\t\t0\r\n");
        // The 20 in this row is the height at which a soldier on "Wall_Test" has to stand.
        WriteTable("Graphics/CastleModels.txt",
                   "Wall_Test\tWALL\t2\t1\t2\tGraphics\\Soldier_Test.gr2\t0\t0\t20\t0\t0\r\n");
        // Moved away rather than dropped, so that TearDown can hand the same database back.
        m_pSavedComponents = std::move(gGame.m_pCastleComponents);
        gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
        ASSERT_TRUE(gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName));
        Start("Graphics\\ModelDB.txt");
        m_SavedSpeed = gGameInfo.m_iGameSpeed;
        // At speed 1 a model stands right at the server's position. At speed 0 it would be placed
        // between two ticks, and the exact positions the tests expect would not hold.
        gGameInfo.m_iGameSpeed = 1;
        // The wall fall test sets the render time by hand.
        m_SavedRenderTime = gGame.m_Clock.m_fRenderTime;
    }

    void TearDown() override
    {
        gGameInfo.m_iGameSpeed = m_SavedSpeed;
        gGame.m_Clock.m_fRenderTime = m_SavedRenderTime;
        gGame.m_pCastleComponents = std::move(m_pSavedComponents);
        ClientGraphicsTest::TearDown();
    }

    // A soldier of the class on the battlefield at (x, y) with a graphic of
    // its own and a state machine that keeps its death time.
    struct Soldier
    {
        // Declared ahead of the client, which points at it, so that the client is destroyed first.
        cServerBattleUnit unit;
        FakeClientObject client;
        cClientAnimatedModel* graphic = nullptr;
        cServerBattleUnitData* data = nullptr;
    };
    // Builds the chain a graphic reads from: unit data in the unit, the unit in the client object,
    // then the state machine and the animated model on that object. The result is held by pointer
    // because these parts keep each other's addresses, so a Soldier must not be moved.
    std::unique_ptr<Soldier> MakeSoldier(float x, float y, int32_t unitClass = 1, const cUnitType* type = nullptr)
    {
        auto s = std::make_unique<Soldier>();
        s->data = new cServerBattleUnitData;
        s->unit.SetData(s->data);
        s->unit.m_pUnitType = type;
        s->unit.m_iUnitClass = unitClass;
        // Position is kept in both the unit and its data, and the two start out equal.
        s->unit.m_Position[0] = x, s->unit.m_Position[1] = y;
        s->data->m_Position[0] = x, s->data->m_Position[1] = y;
        s->client.m_pServerBattleObject = &s->unit;
        // The graphic needs a machine even in these tests, because the time of death is read from
        // there.
        s->client.SetASM(new cClientASM(&s->client));
        s->graphic = new cClientAnimatedModel(&s->client);
        s->client.graphic = s->graphic;
        s->client.SetGraphic(s->graphic);
        // EXPECT rather than ASSERT, as ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(s->graphic->SetModel(Model(kSoldier)));
        return s;
    }

    // The height of the drawn model, which the server's position doesn't contain: walls, ladders,
    // falls and sinking all show up here.
    static float Z(const cClientAnimatedModel& g)
    {
        float p[3];
        g.m_pInstance->CopyPosition(p);
        return p[2];
    }

    std::unique_ptr<cCastleComponentDatabase> m_pSavedComponents;
    int32_t m_SavedSpeed = 1;
    float m_SavedRenderTime = 0.0f;
};

// A wall named by its client object, with a container soldiers stand in.
struct TestWall
{
    cServerBattleCastleComponentWithContainer wall{1, cServerBattleCastleComponent::kWall};
    cClientGameObject client;
    TestWall()
    {
        // The name is the link to the row in CastleModels.txt and so to the wall's height.
        client.SetName("Wall_Test");
        wall.m_pClientObject = &client;
    }
    void Hold(cServerBattleUnit& unit)
    {
        // Both sides have to be set: the container's list of occupants and the unit's link back to
        // it. Taking a soldier off the wall means undoing both.
        wall.GetContainer()->AddOccupant(&unit);
        unit.m_pContainerLink = wall.GetContainer();
    }
};

// The expected heights fit a drop per call of 4.5 times the square of the seconds since death. One
// second after it that is 4.5, from 20 to 15.5 and then 11; two seconds after it is 18, to -7 and
// then -25. The drop depends on the clock but is applied once per call, so two calls at the same
// time move him twice.
TEST_F(BattleGraphicsTest, ASoldierKilledOnAWallFallsFasterEachCallAndVanishesTenBelowTheGround)
{
    TestWall wall;
    auto s = MakeSoldier(5, 5);
    wall.Hold(s->unit);
    // Called while he is still alive, so that the fall has the wall's height to start from.
    s->graphic->Move();
    EXPECT_FLOAT_EQ(Z(*s->graphic), 20.0f) << "stands on the wall at its type's height";

    // Killed: off the wall, the machine notes the time of death.
    wall.wall.GetContainer()->RemoveOccupant(&s->unit);
    s->unit.m_pContainerLink = nullptr;
    // The flag and the time of death go together: the flag says that he is dead, the time how fast
    // he falls by now.
    s->data->m_iStateFlags |= cServerBattleGameObjectData::STATE_DEAD;
    s->client.m_pASM->m_fDeathTime = 10.0f;
    const struct {
        float now;
        float z;  // after the call
    } steps[] = {{11.0f, 15.5f}, {11.0f, 11.0f}, {12.0f, -7.0f}, {12.0f, -25.0f}};
    for (const auto& step : steps) {
        gGame.m_Clock.m_fRenderTime = step.now;
        s->graphic->Move();
        EXPECT_FLOAT_EQ(Z(*s->graphic), step.z) << "at " << step.now;
        // At -7 he isn't 10 deep yet, so the next call takes him to -25 and still shows him. The
        // depth he had before the call is what counts.
        EXPECT_EQ(s->graphic->m_bHidden, 0);
    }
    s->graphic->Move();  // more than 10 below the ground: gone
    EXPECT_EQ(s->graphic->m_bHidden, 1);
    // The call that hides him doesn't move him any further.
    EXPECT_FLOAT_EQ(Z(*s->graphic), -25.0f);
    // A hidden soldier must queue nothing, neither his body nor his shadow.
    s->graphic->Draw();
    EXPECT_EQ(QueuedTotal(), 0);
}

// Classes 1 and 5 sink 1/150 per call and reach a depth of 10 after 1500 calls; class 6, the
// engine, sinks 1/15 and needs 150. One more call finds them too deep and hides them. Unlike the
// fall from a wall, the step is the same each time.
TEST_F(BattleGraphicsTest, ACorpseOnTheGroundSinksEachCallBySoldierOrEngineStep)
{
    const struct {
        int32_t unitClass;
        float step;
        int32_t callsToVanish;  // calls until it lies more than 10 deep
    } cases[] = {{1, 1.0f / 150.0f, 1501}, {5, 1.0f / 150.0f, 1501}, {6, 1.0f / 15.0f, 151}};
    for (const auto& c : cases) {
        auto s = MakeSoldier(3, 4, c.unitClass);
        // Places the model on the ground first, so sinking starts from 0.
        s->graphic->Move();
        s->data->m_iStateFlags |= cServerBattleGameObjectData::STATE_DEAD;
        s->client.m_pASM->m_fDeathTime = 1.0f;
        s->graphic->Move();
        EXPECT_NEAR(Z(*s->graphic), -c.step, 1e-6f) << "class " << c.unitClass;
        // Starts at 1 because the call checked just above has already sunk the body by one step.
        int32_t calls = 1;
        // The limit of 5000 ends the loop if the body never vanishes; the count check below then
        // fails.
        while (!s->graphic->m_bHidden && calls < 5000) {
            s->graphic->Move();
            ++calls;
        }
        // Adding a small float step over a thousand times doesn't land on exactly 10, so the call
        // that hides the body may be off by one or two.
        EXPECT_NEAR(calls, c.callsToVanish, 2) << "class " << c.unitClass;
    }
}

TEST_F(BattleGraphicsTest, AUnitThatLeftTheFieldIsHiddenAtOnce)
{
    auto s = MakeSoldier(3, 4);
    s->graphic->Move();
    s->data->m_iStateFlags |= cServerBattleGameObjectData::STATE_DEAD;
    // With this cause there is neither fall nor sinking: the first call after death hides the
    // model and leaves its height at 0.
    s->data->m_iDeathCause = 4;
    s->client.m_pASM->m_fDeathTime = 1.0f;
    s->graphic->Move();
    EXPECT_EQ(s->graphic->m_bHidden, 1);
    EXPECT_FLOAT_EQ(Z(*s->graphic), 0.0f);
}

// Both offsets grow with the share of the climb done, at three ticks per foot. On the 15 ft ladder
// 18 of 45 ticks are 0.4, which gives 6 ft up and 1.3 forward of a full 3.25. The full depths that
// follow from the cases are 2.25, 3.25 and 4.25 for 10, 15 and 25 ft.
TEST_F(BattleGraphicsTest, AClimberStandsUpTheLadderAndForwardByItsDepthAsHeClimbs)
{
    // Climb ticks: 30 for 10 ft, 45 for 15 ft, 75 for 25 ft.
    const struct {
        int32_t height;
        int32_t progress;
        bool firstMember;  // the ladder's container has a first occupant
        float up;
        float forward;
    } cases[] = {
        {10, 15, true, 5.0f, 1.125f},  {15, 18, true, 6.0f, 1.3f},   {15, 45, true, 15.0f, 3.25f},
        {25, 30, true, 10.0f, 1.7f},   {15, 18, false, 6.0f, 0.0f},
    };
    for (const auto& c : cases) {
        cServerBattleCastleComponentLadder ladder(2);
        ladder.m_iHeight = c.height;
        auto s = MakeSoldier(10, 20);
        s->data->m_Facing = cFixed::FromFloat(0.25f);  // facing +y
        // Linked in every case, even when the container's own list stays empty. That last case
        // still climbs to 6 ft but gets no forward offset, since that needs a first occupant.
        s->unit.m_pContainerLink = ladder.GetContainer();
        if (c.firstMember)
            ladder.GetContainer()->AddOccupant(&s->unit);
        s->data->m_iLadderProgress = c.progress;
        s->graphic->Move();
        float p[3];
        s->graphic->m_pInstance->CopyPosition(p);
        EXPECT_NEAR(p[2], c.up, 1e-4f) << c.height << " ft, " << c.progress << " ticks";
        // Facing is a quarter turn, so forward shows in y alone and x has to stay at 10.
        EXPECT_NEAR(p[1] - 20.0f, c.forward, 1e-3f) << c.height << " ft, " << c.progress << " ticks";
        EXPECT_NEAR(p[0], 10.0f, 1e-3f);
        // The soldier is destroyed before the ladder at the end of each pass, so the ladder has to
        // let go of the unit first.
        if (c.firstMember)
            ladder.GetContainer()->RemoveOccupant(&s->unit);
    }
}

// The model is drawn between the place of the last tick and that of the current one, by the part
// of a tick already gathered in the clock. With 0 at tick 100, 3 at tick 101 and a third of a tick
// gathered, x is 0 + 3 / 3 = 1.
TEST_F(BattleGraphicsTest, AtTheSlowSpeedTheModelGoesBetweenTheLastTwoTicks)
{
    auto s = MakeSoldier(0, 0);
    gGameInfo.m_iGameSpeed = 0;
    // The fixture restores the speed and the render time but not these two clock values, so the
    // test does it itself at the end.
    const int64_t savedTick = gGame.m_Clock.m_iTickCount;
    const double savedAccumulator = gGame.m_Clock.m_dAccumulator;
    gGame.m_Clock.m_iTickCount = 100;
    gGame.m_Clock.m_dAccumulator = 0.0;
    // This call lets the graphic take in x = 0 at tick 100; without it there would be no earlier
    // place to start from.
    s->graphic->Move();
    s->unit.m_Position[0] = 3.0f;  // the next tick moved it 3 along x
    gGame.m_Clock.m_iTickCount = 101;
    gGame.m_Clock.m_dAccumulator = gGame.m_Clock.m_dSecondsPerTick / 3.0;
    s->graphic->Move();
    float p[3];
    s->graphic->m_pInstance->CopyPosition(p);
    EXPECT_NEAR(p[0], 1.0f, 1e-4f) << "a third of the way";
    gGameInfo.m_iGameSpeed = 1;  // the normal speed: at the server's place
    s->graphic->Move();
    s->graphic->m_pInstance->CopyPosition(p);
    EXPECT_FLOAT_EQ(p[0], 3.0f);
    gGame.m_Clock.m_iTickCount = savedTick;
    gGame.m_Clock.m_dAccumulator = savedAccumulator;
}

// Three items compete for the hand and one of them is shown. The lance needs moving and running
// together, as the two rows with just one of them show the weapon. A melee target brings out the
// sword and shield, even for an archer who is moving and running.
TEST_F(BattleGraphicsTest, TheLanceShowsOnlyWhileMovingAndRunningAndTheSwordOnlyInMelee)
{
    cUnitType lancer;
    lancer.m_Stats.m_bMounted = 1;
    lancer.m_WeaponMesh = u"Sword_Test.gr2";
    cUnitType archer;
    archer.m_Stats.m_iRange = 20;
    archer.m_WeaponMesh = u"Bow_Test.gr2";
    // Used for its address alone: being in melee means having a target that isn't null.
    cServerBattleUnit foe;
    const struct {
        const cUnitType* type;
        bool moving, running, melee;
        const char* shown;  // "pole", "sword", "weapon"
        bool shieldShown;
    } cases[] = {
        {&lancer, true, true, false, "pole", false},   {&lancer, true, false, false, "weapon", false},
        {&lancer, false, true, false, "weapon", false}, {&archer, false, false, false, "weapon", false},
        {&archer, true, true, true, "sword", true},
    };
    for (const auto& c : cases) {
        // A new soldier for each case, so flags set for one don't reach the next.
        auto s = MakeSoldier(1, 1, 1, c.type);
        s->graphic->AddWeapons(c.type, 0xffffff);
        s->graphic->AddProjectiles(c.type);
        s->graphic->AddPoleItem(c.type);
        // Lancers get no sword, which leaves m_pSword null and skips the sword and shield checks
        // for them below.
        if (c.type == &archer)
            s->graphic->AddSwordAndShield();
        if (c.moving)
            s->data->SetFlagA(cServerBattleUnitData::FLAGA_MOVED, true);
        if (c.running)
            s->data->SetFlagA(cServerBattleUnitData::FLAGA_RUNNING, true);
        s->data->m_pMeleeTarget = c.melee ? &foe : nullptr;
        s->graphic->Draw();
        const std::string shown = c.shown;
        // The archer is neither mounted nor in a pole formation and has no pole item, so this
        // looks for a null instance and expects none.
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_POLE, s->graphic->m_pPoleItem), shown == "pole" ? 1 : 0) << shown;
        ASSERT_NE(s->graphic->m_pWeapon, nullptr);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_ITEMS, s->graphic->m_pWeapon), shown == "weapon" ? 1 : 0) << shown;
        if (s->graphic->m_pSword) {
            EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_ITEMS, s->graphic->m_pSword), shown == "sword" ? 1 : 0) << shown;
            // The shield is queued with the figures, not with the items as the weapon and the
            // sword are.
            EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, s->graphic->m_pSecondWeapon), c.shieldShown ? 1 : 0);
        }
        // Whatever is in the hand, the body and its shadow are queued exactly once.
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, s->graphic->m_pInstance), 1);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_SHADOW, s->graphic->m_pShadow), 1);
        s->data->m_pMeleeTarget = nullptr;
        Frame(0.1);
    }
}

// Each block equips a new soldier from a type and checks two things: which file an item's model
// came from and which bone it hangs on. The order of calls matters for the archer, whose shield
// arrives with the sword and not with the weapon.
TEST_F(BattleGraphicsTest, EachUnitTypeGetsItsWeaponsProjectilesAndPoleItem)
{
    auto file = [](const char* name) { return Utf8ToU16(std::string(kMedium) + name); };
    // Takes null as well, so a case that expects no item can be compared with nullptr in the same
    // way.
    auto modelOf = [](const cModelInstance* i) { return i ? i->m_pModel : nullptr; };
    // True when the item is attached to another instance at the bone of that name. An item that is
    // null or hangs on nothing gives false, so the check needs no null test before it.
    auto boneOf = [](const cModelInstance* i, const char* bone) {
        return i && i->m_pParent && i->m_iParentBone == i->m_pParent->m_pModel->FindBone(bone);
    };

    // A right-hand sword brings its shield at the shield's bone, tinted.
    cUnitType swordsman;
    swordsman.m_WeaponMesh = u"Sword_Test.gr2";
    swordsman.m_SecondWeaponMesh = u"Shield_Test.gr2";
    auto a = MakeSoldier(0, 0, 1, &swordsman);
    a->graphic->AddWeapons(&swordsman, 0xff0000);
    // Loading the same path again has to return the same model, so comparing the pointers is
    // enough to tell the file.
    EXPECT_EQ(modelOf(a->graphic->m_pWeapon), cClientModel::LoadModelFile(file("Sword_Test.gr2").c_str()));
    EXPECT_TRUE(boneOf(a->graphic->m_pWeapon, "Bip01 R Hand"));
    ASSERT_NE(a->graphic->m_pSecondWeapon, nullptr);
    EXPECT_TRUE(boneOf(a->graphic->m_pSecondWeapon, "Bip01 L Hand"));
    // The shield's record names a picture, and that becomes a material laid over the shield
    // instead of the model's own.
    ASSERT_NE(a->graphic->m_pSecondWeapon->m_pOverrideMaterial, nullptr);
    EXPECT_NE(U16ToUtf8(a->graphic->m_pSecondWeapon->m_pOverrideMaterial->m_CacheName).find("Shield_Test"),
              std::string::npos);
    // The text "NULL" in the type stands for no mesh; it must not be taken for a file name.
    swordsman.m_SecondWeaponMesh = u"NULL";  // no shield
    auto b = MakeSoldier(0, 0, 1, &swordsman);
    b->graphic->AddWeapons(&swordsman, 0xff0000);
    EXPECT_EQ(b->graphic->m_pSecondWeapon, nullptr);

    // A weapon without a bone of its own goes to the left hand, no shield.
    cUnitType bowman;
    bowman.m_WeaponMesh = u"Bow_Test.gr2";
    // The type does name a shield, so its absence below comes from the bow going to the left hand,
    // not from an empty entry.
    bowman.m_SecondWeaponMesh = u"Shield_Test.gr2";
    bowman.m_Stats.m_iRange = 30;
    auto c = MakeSoldier(0, 0, 1, &bowman);
    c->graphic->AddWeapons(&bowman, 0);
    c->graphic->AddProjectiles(&bowman);
    EXPECT_TRUE(boneOf(c->graphic->m_pWeapon, "Bip01 L Hand"));
    EXPECT_EQ(c->graphic->m_pSecondWeapon, nullptr);
    EXPECT_EQ(modelOf(c->graphic->m_pProjectiles[0]), cClientModel::LoadModelFile(file("Arrow_Loading_M.gr2").c_str()));
    EXPECT_EQ(modelOf(c->graphic->m_pProjectiles[1]),
              cClientModel::LoadModelFile(file("Arrow_In_Flight_M.gr2").c_str()));
    // Slot 0 holds the arrow being loaded and slot 1 the one in flight; a new archer starts with
    // the first.
    EXPECT_EQ(c->graphic->m_pCurrentProjectile, c->graphic->m_pProjectiles[0]);
    // Fills m_pSecondWeapon, which was still null after AddWeapons, and puts the sword in the
    // right hand that the bow left free.
    c->graphic->AddSwordAndShield();
    EXPECT_TRUE(boneOf(c->graphic->m_pSword, "Bip01 R Hand"));
    EXPECT_TRUE(boneOf(c->graphic->m_pSecondWeapon, "Bip01 L Hand"));

    // Pole items by formation, then by being mounted.
    const struct {
        // The formation is looked at before the horse: the first row is mounted and still gets the
        // mantlet, not the lance. With neither, there is no pole item.
        int32_t formation;  // 0 none
        bool mounted;
        std::u16string file;  // empty: none
    } poles[] = {
        {FORMATION_MANTLET, true, u"Graphics\\Castles\\BL SIEGE WEAPONS\\Mantlet.gr2"},
        {FORMATION_STAKES, false, file("Spear_M.gr2")},
        {0, true, file("Lance_M.gr2")},
        {0, false, u""},
    };
    for (const auto& p : poles) {
        cUnitType type;
        // 0 adds nothing, so those types have an empty list of formations.
        if (p.formation)
            type.m_Formations.push_back(p.formation);
        type.m_Stats.m_bMounted = p.mounted;
        auto s = MakeSoldier(0, 0, 1, &type);
        s->graphic->AddPoleItem(&type);
        EXPECT_EQ(modelOf(s->graphic->m_pPoleItem),
                  p.file.empty() ? nullptr : cClientModel::LoadModelFile(p.file.c_str()))
            << U16ToUtf8(p.file);
    }

    // A crew figure's load: a boulder at the body's "projectile" bone.
    auto d = MakeSoldier(0, 0);
    d->graphic->AddEngineProjectile("Catapult");
    EXPECT_TRUE(boneOf(d->graphic->m_pCurrentProjectile, "projectile"));
    auto e = MakeSoldier(0, 0);
    // An engine kind without a load leaves the current projectile null.
    e->graphic->AddEngineProjectile("Ram");
    EXPECT_EQ(e->graphic->m_pCurrentProjectile, nullptr);
}

// ---------------------------------------------------------------------------
// Siege engines

class SiegeGraphicsTest : public BattleGraphicsTest
{
protected:
    // Runs the whole battle setup first, because the crew are ordinary soldiers from MakeSoldier,
    // and then adds the engines' models.
    void SetUp() override
    {
        BattleGraphicsTest::SetUp();
        // The suffixes are in stage order: none is stage 0, "_HDamage" stage 1 and "_Rubble" stage
        // 2.
        for (const char* stage : {"", "_HDamage", "_Rubble"}) {
            gltf_build::Builder engine = RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, "Engine");
            engine.AddNode("Crew_A", 0, {1, 0, 0});
            if (std::string(stage) != "_Rubble")  // the rubble has no place for crew B
                engine.AddNode("Crew_B", 0, {0, 0, 1});
            WriteModel(std::string("Graphics/Castles/BL SIEGE WEAPONS/Catapult_Test") + stage + ".gr2", engine);
        }
        // Written without the two damage files, to see what an engine does when its later stages
        // can't be loaded.
        WriteModel("Graphics/Castles/BL SIEGE WEAPONS/Cauldron_Test.gr2", RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    }
};

// Each damage stage is an instance of its own. A switch therefore has to carry over the place and
// facing and hang every crew member on the new model, at the node kept for him by SetCrew.
TEST_F(SiegeGraphicsTest, ADamagedEngineSwitchesModelsAndKeepsItsCrewAtTheirNodes)
{
    cServerBattleUnit engineUnit;
    engineUnit.m_iUnitClass = 6;
    FakeClientObject engineObject;
    engineObject.m_pServerBattleObject = &engineUnit;
    cClientSiegeWeaponGraphic engine(&engineObject);
    ASSERT_TRUE(engine.LoadDamageModels("Catapult_Test", "Catapult"));
    ASSERT_NE(engine.m_pDamageModels[1], nullptr);
    EXPECT_EQ(engine.m_pInstance, engine.m_pDamageModels[0]);
    EXPECT_EQ(engine.m_pDamageModels[1]->m_pModel,
              cClientModel::LoadModelFile(u"Graphics\\Castles\\BL SIEGE WEAPONS\\Catapult_Test_HDamage.gr2"));
    // Set on the intact model alone; the later models can have these values only if the switch
    // copies them.
    engine.m_pInstance->SetPosition(7, 8, 9);
    engine.m_pInstance->SetFacing(1.5f);

    // Declared after the engine, so the crew are destroyed first while the models they hang on
    // still exist.
    std::unique_ptr<Soldier> crew[2] = {MakeSoldier(0, 0), MakeSoldier(0, 0)};
    const char* nodes[2] = {"Crew_A", "Crew_B"};
    for (int i = 0; i < 2; ++i) {
        // SetCrew notes who belongs to which node for later switches; the attaching itself is done
        // by the next line.
        engine.SetCrew(i, &crew[i]->client, nodes[i]);
        crew[i]->graphic->m_pInstance->AttachToBone(engine.m_pInstance, engine.m_pInstance->m_pModel->FindBone(nodes[i]));
    }
    const struct {
        int32_t stage;
        // The rubble has no "Crew_B" node, so at stage 2 he stays on the stage 1 model while crew
        // A moves on to the rubble.
        cModelInstance* parentB;  // where crew B stands after the switch
    } steps[] = {{1, engine.m_pDamageModels[1]}, {2, engine.m_pDamageModels[1]}};
    for (const auto& step : steps) {
        engine.SetDamageStage(step.stage);
        cModelInstance* current = engine.m_pDamageModels[step.stage];
        EXPECT_EQ(engine.m_pInstance, current);
        EXPECT_EQ(engine.GetDamageStage(), step.stage);
        float p[3];
        current->CopyPosition(p);
        EXPECT_FLOAT_EQ(p[0], 7.0f);
        EXPECT_FLOAT_EQ(current->GetFacing(), 1.5f);
        EXPECT_EQ(crew[0]->graphic->m_pInstance->m_pParent, current);
        // The bone is looked up again in the new model by name, since an index is good for one
        // model only.
        EXPECT_EQ(crew[0]->graphic->m_pInstance->m_iParentBone, current->m_pModel->FindBone("Crew_A"));
        EXPECT_EQ(crew[1]->graphic->m_pInstance->m_pParent, step.parentB) << "stage " << step.stage;
    }
    // Clearing the place doesn't detach the soldier: he still hangs on the rubble after the engine
    // has gone back to stage 1.
    engine.SetCrew(0, nullptr, nullptr);  // an empty first place: nobody moves
    engine.SetDamageStage(1);
    EXPECT_EQ(crew[0]->graphic->m_pInstance->m_pParent, engine.m_pDamageModels[2]);

    // The cauldron has only its intact model: other stages change nothing.
    cClientSiegeWeaponGraphic cauldron(&engineObject);
    // Loading succeeds with the intact model alone and leaves the other two places null.
    ASSERT_TRUE(cauldron.LoadDamageModels("Cauldron_Test", "cauldron"));
    EXPECT_EQ(cauldron.m_pDamageModels[1], nullptr);
    EXPECT_EQ(cauldron.m_pDamageModels[2], nullptr);
    // Asking for a stage without a model is ignored as a whole: the reported stage stays 0 and the
    // shown instance stays the intact one.
    cauldron.SetDamageStage(1);
    EXPECT_EQ(cauldron.GetDamageStage(), 0);
    EXPECT_EQ(cauldron.m_pInstance, cauldron.m_pDamageModels[0]);
}

}  // namespace
