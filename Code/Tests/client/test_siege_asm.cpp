// The siege engine and crew machines: a catapult's shot from loading to the
// impact, the ballista's lower arc, the damage stages, the crew's slots and
// the cauldron crew's oil.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "../render/ModelFixture.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cAnimSet.h"
#include "client/cAnimSetManager.h"
#include "client/cClientGameObject.h"
#include "client/cClientRandom.h"
#include "client/cClientSiegeASM.h"
#include "client/cClientSiegeWeaponGraphic.h"
#include "render/cParticleEmitter.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
using gltf_build::Builder;

// Runs the siege engine's machine and its crew's machines on small models, animations and a
// choreography table that the test makes itself. The helpers build those files, SetUp writes them
// and loads the table, and MakeEngine joins an engine and its crew to one server battle unit. A
// test then changes the unit's countdown, hit points or flags and calls Step, which updates the
// engine before the crew and renders last. Results are read from the slots, the projectiles, the
// live particle emitters and the sound counts. The emitters, sounds, choreographies and random
// generator are global, so SetUp puts them into a known state.
constexpr const char* kSiegeAnimFolder = "Anims/";

// A rigid model of bones (name, parent index or -1 for the root, offset).
struct sSiegeBone
{
    const char* name;
    int parent;
    float x, y, z;
};

Builder SiegeSkeletonFile(const std::string& name, const std::vector<sSiegeBone>& bones, bool mesh)
{
    Builder b;
    b.Scene().name = name;
    // Holds the node of each bone added so far. A parent index looks into this list, so a bone has
    // to come after its parent.
    std::vector<int> nodes;
    const int root = b.AddNode(name, -1);
    for (const sSiegeBone& bone : bones)
        nodes.push_back(b.AddNode(bone.name, bone.parent < 0 ? root : nodes[size_t(bone.parent)],
                                  {bone.x, bone.y, bone.z}));
    if (mesh)
    {
        std::vector<Builder::Vertex> vertices;
        std::vector<uint16_t> indices;
        // A box one unit wide that stands on y = 0.
        const float lo[3] = {-0.5f, 0.0f, -0.5f}, hi[3] = {0.5f, 1.0f, 0.5f};
        gltf_build::AppendBox(vertices, indices, lo, hi, [](Builder::Vertex&) {});
        b.AddMesh(root, name + "_Mesh", vertices, indices, {}, {}, "Material = " + name);
    }
    return b;
}

// An animation file of the model: the root moves a little over the length,
// with the text-track events.
Builder SiegeAnimationFile(const std::string& model, const std::vector<sSiegeBone>& bones, float length,
                      const std::vector<Builder::TextEntry>& events)
{
    // The same skeleton without a mesh, so that the bone names match those of the model it
    // animates.
    Builder b = SiegeSkeletonFile(model, bones, false);
    const int a = b.AddAnimation("Take", events);
    // Two keys of three floats on node 0, the root: (0, 0, 0) at the start and (0, 0.01, 0) at the
    // end. The second key is what gives the animation its length.
    b.AddChannel(a, 0, "translation", {0.0f, length}, {0, 0, 0, 0, 0.01f, 0});
    return b;
}

// One row of the choreography table: the slots' files (slot -> file).
std::string SiegeChoreographyRow(const std::string& name, const std::map<int, std::string>& slots)
{
    // With 60 cells the highest slot that fits is 54, which lands in column 59.
    std::vector<std::string> cells(60);
    cells[0] = name;
    cells[1] = kSiegeAnimFolder;
    for (const auto& [slot, file] : slots)
    {
        // The first two columns hold the name and the folder, so slot 0 is in column 2 and slot 38
        // in column 40. Slots 39, 40 and 41 go to 41, 43 and 45, and from 42 on the shift is five:
        // 42 gives 47 and 48 gives 53. Columns 42, 44 and 46 stay empty.
        const int column = slot <= 38 ? slot + 2 : slot == 39 ? 41 : slot == 40 ? 43 : slot == 41 ? 45 : slot + 5;
        cells[size_t(column)] = file;
    }
    std::string row;
    for (size_t i = 0; i < cells.size(); ++i)
        row += (i ? "\t" : "") + cells[i];
    return row + "\r\n";
}

// The projectile bone hangs on the arm, bone 0, and so lies two units above the root.
const std::vector<sSiegeBone> kSiegeEngineBones = {{"Engine_Arm", -1, 0, 1, 0}, {"projectile", 0, 0, 1, 0}};
const std::vector<sSiegeBone> kSiegeCrewBones = {{"Bip01 R Hand", -1, 0.3f, 1, 0}, {"Oil_Node", -1, 0, 1.2f, 0.5f}};
}  // namespace

// Holds one engine with its crew. The tests write to the server unit through Data() and read the
// client side through Graphic(), Crew() and m_pEngineASM.
class SiegeASMTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The three damage models carry the same inner name and bones, so the same animations fit
        // each stage.
        WriteModel("Siege/TestCatapult.gr2", SiegeSkeletonFile("TestCatapult", kSiegeEngineBones, true));
        WriteModel("Siege/TestCatapult_HDamage.gr2", SiegeSkeletonFile("TestCatapult", kSiegeEngineBones, true));
        WriteModel("Siege/TestCatapult_Rubble.gr2", SiegeSkeletonFile("TestCatapult", kSiegeEngineBones, true));
        WriteModel("Siege/Boulder.gr2", SiegeSkeletonFile("Boulder", {}, true));
        WriteModel("Siege/Crew.gr2", SiegeSkeletonFile("Crew", kSiegeCrewBones, true));
        // The event times decide what the tests can see. The shot leaves 0.35 s into firing, the
        // engine takes the projectile 1.0 s into its load, and the crew's own load has its events
        // at 0.5 and 1.5 s.
        const struct
        {
            const char* file;
            const char* model;
            float length;
            std::vector<Builder::TextEntry> events;
        } animations[] = {
            {"Eng_Fire.gr2", "TestCatapult", 1.0f, {{0.35f, "detach"}}},
            {"Eng_Stand.gr2", "TestCatapult", 1.0f, {}},
            {"Eng_Move.gr2", "TestCatapult", 1.0f, {}},
            {"Eng_Destroyed.gr2", "TestCatapult", 1.0f, {}},
            {"Eng_Load.gr2", "TestCatapult", 2.0f, {{1.0f, "attach"}}},
            {"Crew_Fire.gr2", "Crew", 1.0f, {}},
            {"Crew_Load.gr2", "Crew", 2.0f, {{0.5f, "attach"}, {1.5f, "detach"}}},
            {"Crew_Push.gr2", "Crew", 1.0f, {}},
            {"Crew_Alert.gr2", "Crew", 1.0f, {}},
            {"Crew_Death.gr2", "Crew", 1.0f, {}},
            {"Crew_Stand.gr2", "Crew", 1.0f, {}},
            {"Crew_Pour.gr2", "Crew", 1.5f, {{0.8f, "LET_THERE_BE_OIL"}}},
        };
        for (const auto& a : animations)
            WriteModel(std::string(kSiegeAnimFolder) + a.file,
                       SiegeAnimationFile(a.model, a.model == std::string("Crew") ? kSiegeCrewBones : kSiegeEngineBones, a.length,
                                     a.events));
        Start();
        // Handed over before the choreography table is loaded, and taken back in TearDown after
        // the table is gone.
        SetAnimSetGrannySystem(m_pSystem.get());
        std::map<int, std::string> crew = {{5, "Crew_Push.gr2"},    {20, "Crew_Alert.gr2"}, {34, "Crew_Death.gr2"},
                                           {39, "Crew_Stand.gr2"},   {47, "Crew_Death.gr2"}};
        // Each crew member has its own pair of slots: number n loads in 15 + n and fires in n, so
        // member 1 uses 16 and 1.
        for (int n = 0; n < 5; ++n)
        {
            crew[n] = "Crew_Fire.gr2";
            crew[15 + n] = "Crew_Load.gr2";
        }
        // For the cauldron crew slot 0 is the pouring, and there are no loading slots.
        std::map<int, std::string> cauldronCrew = {{0, "Crew_Pour.gr2"}, {20, "Crew_Alert.gr2"},
                                                   {39, "Crew_Stand.gr2"}, {47, "Crew_Death.gr2"}};
        // The engine's row has the same name as the last part of the weapon mesh set in
        // MakeEngine. There is deliberately no row for a catapult crew, which the fallback test
        // depends on.
        const std::string table =
            SiegeChoreographyRow("TestCatapult", {{0, "Eng_Fire.gr2"},
                                             {39, "Eng_Stand.gr2"},
                                             {42, "Eng_Move.gr2"},
                                             {47, "Eng_Destroyed.gr2"},
                                             {48, "Eng_Load.gr2"}}) +
            "<><>\r\n" + SiegeChoreographyRow("Engineer_Trebuchet", crew) + "<><>\r\n" +
            SiegeChoreographyRow("Engineer_Cauldron", cauldronCrew) + "<><>\r\n";
        gGame.m_pChoreographies = std::make_unique<cChoreographyAnimSetManager>();
        gGame.m_pChoreographies->Init(cChoreographyAnimSetManager::kBuckets, cChoreographyAnimSetManager::kMinSlotCount);
        ASSERT_TRUE(gGame.m_pChoreographies->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
        ASSERT_NE(gGame.m_pChoreographies->Find("TestCatapult"), nullptr);
        // A fixed seed makes the random choices the same in each run, and the cleared lists let
        // the tests expect exact counts.
        g_clientRandomGenerator.SetState(kClientRandomSeed);
        g_ParticleEmitterList.Clear();
        GetSoundManager().m_ObjectSoundCounts.clear();
        GetSoundManager().EnableSound(true);  // the manager starts with sound off
    }

    void TearDown() override
    {
        // The crew's machines point to the engine's machine, and both point to the server unit, so
        // they are released in that order.
        m_Crew.clear();
        m_Engine.reset();
        m_Units.clear();
        gGame.m_pChoreographies.reset();
        SetAnimSetGrannySystem(nullptr);
        g_ParticleEmitterList.Clear();
        ModelTest::TearDown();
    }

    // An engine of the basic type with its three models, its boulders and
    // crew figures at the nodes.
    void MakeEngine(int32_t basicType, int32_t crew)
    {
        m_Type.m_Stats.m_iBasicType = basicType;
        m_Type.m_WeaponMesh = u"Graphics\\Weapons\\TestCatapult";
        auto& unit = *m_Units.emplace_back(std::make_unique<cServerBattleUnit>());
        unit.SetData(new cServerBattleUnitData());
        unit.SetUnitType(&m_Type);
        // The damage test reckons from these 400 points: its 96 are 24 % of them.
        Data().SetHitPoints(cFixed::FromInt(400));
        Data().m_Position[0] = 10.0f;
        Data().m_Position[1] = 20.0f;

        m_Engine = std::make_unique<cClientGameObject>();
        m_Engine->m_pServerBattleObject = &unit;
        auto* graphic = new cClientSiegeWeaponGraphic(m_Engine.get());
        m_Engine->SetGraphic(graphic);
        const char16_t* models[3] = {u"Siege/TestCatapult.gr2", u"Siege/TestCatapult_HDamage.gr2",
                                     u"Siege/TestCatapult_Rubble.gr2"};
        // The three stages are separate instances, and the one shown is a pointer to one of them,
        // stage 0 at first, not a further copy.
        for (int stage = 0; stage < 3; ++stage)
            graphic->m_pDamageModels[stage] = cClientModel::NewInstance(models[stage]);
        graphic->m_pInstance = graphic->m_pDamageModels[0];
        // Two boulders take turns: number 0 is the one loaded into the engine, and number 1
        // becomes the current projectile when the shot leaves.
        graphic->m_pProjectiles[0] = cClientModel::NewInstance(u"Siege/Boulder.gr2");
        graphic->m_pProjectiles[1] = cClientModel::NewInstance(u"Siege/Boulder.gr2");
        graphic->m_pCurrentProjectile = graphic->m_pProjectiles[0];
        m_pEngineASM = new cClientSiegeASM(m_Engine.get());
        // The object holds the machine from here on; m_pEngineASM is a plain pointer, good only as
        // long as m_Engine lives.
        m_Engine->SetASM(m_pEngineASM);
        m_pEngineASM->Init(&m_Type);

        for (int32_t i = 0; i < crew; ++i)
        {
            auto& figure = *m_Crew.emplace_back(std::make_unique<cClientGameObject>());
            // The crew shares the engine's battle unit, so one change to its hit points, flags or
            // attackers reaches both.
            figure.m_pServerBattleObject = &unit;
            auto* body = new cClientAnimatedModel(&figure);
            figure.SetGraphic(body);
            body->m_pInstance = cClientModel::NewInstance(u"Siege/Crew.gr2");
            // Each figure has a projectile of its own to carry, apart from the two of the engine.
            body->m_pProjectiles[0] = cClientModel::NewInstance(u"Siege/Boulder.gr2");
            body->m_pCurrentProjectile = body->m_pProjectiles[0];
            auto* machine = new cClientSiegeEngineerASM(&figure);
            figure.SetASM(machine);
            // The name picks the row Engineer_Cauldron or Engineer_Catapult. The second is not in
            // the table, so that crew gets the trebuchet's.
            machine->Init(i, basicType == BASIC_CAULDRON ? "Cauldron" : "Catapult");
            machine->SetSiegeASM(m_pEngineASM);
            machine->SetNodeName("Alignment_Catapult_A_Node");
        }
    }

    cServerBattleUnitData& Data() { return *m_Units.front()->GetUnitData(); }
    cClientSiegeWeaponGraphic& Graphic() { return *static_cast<cClientSiegeWeaponGraphic*>(m_Engine->m_pGraphic); }
    cClientSiegeEngineerASM& Crew(size_t i) { return *static_cast<cClientSiegeEngineerASM*>(m_Crew[i]->m_pASM); }

    // One frame: the clock moves, the engine and its crew update and render.
    void Step(double seconds = 0.05)
    {
        // The crew is updated after the engine, so it can die in the same step as the engine.
        // Render comes last and its entries stay queued until the next Frame, which is what lets
        // QueuedIn count them.
        Frame(seconds);
        m_Time += float(seconds);
        m_pEngineASM->Update(m_Time);
        for (auto& figure : m_Crew)
            figure->m_pASM->Update(m_Time);
        m_pEngineASM->Render();
    }

    int32_t QueuedIn(int32_t list, const cModelInstance* instance) const
    {
        int32_t count = 0;
        // Counts the entries instead of stopping at the first, so an instance queued twice shows
        // up as 2.
        for (int32_t i = 0; i < m_pSystem->GetRenderCount(list); ++i)
            count += m_pSystem->GetRenderEntry(list, i) == instance;
        return count;
    }

    bool HasLiveEmitter(const char* effect) const
    {
        for (int32_t i = 0; i < g_ParticleEmitterList.m_LiveEmitters.Count(); ++i)
            if (g_ParticleEmitterList.m_LiveEmitters[i]->m_EffectPath.find(effect) != std::string::npos)
                return true;
        return false;
    }

    cUnitType m_Type;
    std::vector<std::unique_ptr<cServerBattleUnit>> m_Units;
    std::unique_ptr<cClientGameObject> m_Engine;
    cClientSiegeASM* m_pEngineASM = nullptr;
    std::vector<std::unique_ptr<cClientGameObject>> m_Crew;
    float m_Time = 0.0f;
};

// Follows one shot by way of the countdown alone: a value above zero starts the loading, the value
// during the flight places the boulder, and zero makes it land.
TEST_F(SiegeASMTest, ACatapultShotLoadsFiresArcsAndLandsWithDustAndShrapnel)
{
    MakeEngine(BASIC_CATAPULT, 2);
    Step();
    EXPECT_EQ(m_pEngineASM->GetCurrentSlot(), cClientSiegeASM::SLOT_STAND);

    // The server launches: a flight of 200 ticks towards the impact point.
    Data().m_ImpactPoint[0] = 110.0f;
    Data().m_ImpactPoint[1] = 20.0f;
    Data().m_iFlightCountdown = 200;
    Step();
    EXPECT_EQ(m_pEngineASM->GetCurrentSlot(), cClientSiegeASM::SLOT_LOAD);
    Step();
    EXPECT_EQ(Crew(0).GetCurrentSlot(), 15);
    EXPECT_EQ(Crew(1).GetCurrentSlot(), 16);
    EXPECT_TRUE(Crew(0).m_bCarrying) << "crew 0 carries the boulder while loading";
    EXPECT_FALSE(Crew(1).m_bCarrying);

    // The boulder lies in the sling once loading ends; then the engine fires.
    cModelInstance* inHand = Graphic().m_pProjectiles[0];
    int guard = 0;
    // The load lasts 2 s, about 40 steps of 0.05 s; the guard ends the loop after some 100 if the
    // slot never changes.
    while (m_pEngineASM->GetCurrentSlot() == cClientSiegeASM::SLOT_LOAD && guard++ < 100)
    {
        // Lowers the countdown as the server would, but not below 1, because 0 means that the shot
        // has landed.
        Data().m_iFlightCountdown = std::max(Data().m_iFlightCountdown - 1, 1);
        EXPECT_FALSE(inHand->IsAttached());
        Step();
    }
    ASSERT_EQ(m_pEngineASM->GetCurrentSlot(), cClientSiegeASM::SLOT_FIRE);
    EXPECT_TRUE(m_pEngineASM->m_bProjectileActive);
    EXPECT_TRUE(inHand->IsAttached());
    EXPECT_EQ(GetSoundManager().m_ObjectSoundCounts["Catapult_Fire"], 1);
    Step();
    EXPECT_EQ(Crew(0).GetCurrentSlot(), 0);
    EXPECT_EQ(Crew(1).GetCurrentSlot(), 1);
    EXPECT_FALSE(Crew(0).m_bCarrying);

    // The boulder leaves at the detach event (0.35 s into the shot), from the
    // bone "projectile".
    guard = 0;
    // The current projectile changing from boulder 0 to boulder 1 is the sign that the shot has
    // left.
    while (Graphic().m_pCurrentProjectile == inHand && guard++ < 100)
        Step();
    EXPECT_GT(m_Time, 0.3f);
    cModelInstance* flying = Graphic().m_pCurrentProjectile;
    ASSERT_EQ(flying, Graphic().m_pProjectiles[1]);
    EXPECT_FALSE(flying->IsAttached());
    const int32_t length = m_pEngineASM->m_iFlightLength;
    // The flight is measured by this length, and halving it below needs more than one tick.
    ASSERT_GT(length, 1);
    EXPECT_FLOAT_EQ(m_pEngineASM->m_TargetPoint[0], 110.0f);
    const float* launch = m_pEngineASM->m_LaunchPoint;
    // The facing is the direction to the target plus a quarter turn. From a launch point at (10,
    // 20) the target at (110, 20) lies in direction 0, so the facing would be pi / 2.
    EXPECT_NEAR(flying->GetFacing(), std::atan2(20.0f - launch[1], 110.0f - launch[0]) + std::numbers::pi_v<float> / 2.0f,
                1e-4f)
        << "faced towards the target";

    // Halfway through the flight it is 30 above the straight line.
    Data().m_iFlightCountdown = length / 2;
    Step();
    // The share of the flight already done, with the same whole-number halving as the countdown. A
    // length of 161 leaves 80, so s is 81 / 161, just over a half.
    const float s = float(length - length / 2) / float(length);
    float at[3];
    flying->CopyPosition(at);
    EXPECT_NEAR(at[0], launch[0] + s * (110.0f - launch[0]), 1e-3f);
    // The straight line runs from the launch height down to 0, and the arc adds sin(s * pi) * 30:
    // nothing at either end and the full 30 in the middle.
    EXPECT_NEAR(at[2], launch[2] + s * (0.0f - launch[2]) + std::sin(s * std::numbers::pi_v<float>) * 30.0f, 1e-3f);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_ITEMS, flying), 1);

    // The countdown ends: it lands.
    Data().m_iFlightCountdown = 0;
    // One step at zero does everything: the projectile is no longer active, both effects and the
    // hit sound start, and the engine stands again.
    Step();
    EXPECT_FALSE(m_pEngineASM->m_bProjectileActive);
    EXPECT_TRUE(HasLiveEmitter("Dust"));
    EXPECT_TRUE(HasLiveEmitter("Shrapnel"));
    EXPECT_EQ(GetSoundManager().m_LastSample, u"Audio\\SingleEventSounds\\fireball_hit.wav");
    EXPECT_EQ(m_pEngineASM->GetCurrentSlot(), cClientSiegeASM::SLOT_STAND);
}

TEST_F(SiegeASMTest, ABallistaArcsFifteenHighAndItsCrewHoldsTheBoltBetweenTheLoadEvents)
{
    MakeEngine(BASIC_BALLISTA, 1);
    Step();
    // The countdown stays at 60 through loading and firing, so the shot cannot land before the
    // test sets it to half the flight.
    Data().m_iFlightCountdown = 60;
    Step();
    ASSERT_EQ(m_pEngineASM->GetCurrentSlot(), cClientSiegeASM::SLOT_LOAD);
    Step();
    ASSERT_EQ(Crew(0).GetCurrentSlot(), 15);
    EXPECT_FALSE(Crew(0).m_bCarrying) << "the bolt is taken up at the attach event";
    bool carried = false;
    for (int i = 0; i < 60 && m_pEngineASM->GetCurrentSlot() == cClientSiegeASM::SLOT_LOAD; ++i)
    {
        Step();
        // Collected over all the steps, since the bolt is in the crew's hand for only part of the
        // load.
        carried |= Crew(0).m_bCarrying != 0;
        // The engine takes the bolt at its own attach event, before loading ends.
        if (m_Time > 1.25f && m_pEngineASM->GetCurrentSlot() == cClientSiegeASM::SLOT_LOAD)
        {
            // The load begins at about 0.1 s and its attach event comes 1.0 s later. Looking from
            // 1.25 s on leaves a few steps of margin.
            EXPECT_TRUE(Graphic().m_pProjectiles[0]->IsAttached());
        }
    }
    EXPECT_TRUE(carried);
    ASSERT_EQ(m_pEngineASM->GetCurrentSlot(), cClientSiegeASM::SLOT_FIRE);
    for (int i = 0; i < 40 && Graphic().m_pCurrentProjectile != Graphic().m_pProjectiles[1]; ++i)
        Step();
    const int32_t length = m_pEngineASM->m_iFlightLength;
    ASSERT_GT(length, 1);
    Data().m_iFlightCountdown = length / 2;
    Step();
    const float s = float(length - length / 2) / float(length);
    float at[3];
    Graphic().m_pCurrentProjectile->CopyPosition(at);
    const float* launch = m_pEngineASM->m_LaunchPoint;
    // The target height is 0, so the straight line shrinks to launch height times (1 - s). The arc
    // is half as high as the catapult's 30.
    EXPECT_NEAR(at[2], launch[2] * (1.0f - s) + std::sin(s * std::numbers::pi_v<float>) * 15.0f, 1e-3f);
}

// The stage is the index into m_pDamageModels: 0 whole, 1 heavily damaged, 2 rubble. Hit points
// that rise again must not bring an earlier model back.
TEST_F(SiegeASMTest, DamageStagesGoForwardOnlyAndTheWreckPlaysItsDestroyedSlot)
{
    MakeEngine(BASIC_CATAPULT, 1);
    Step();
    EXPECT_EQ(Graphic().GetDamageStage(), 0);
    Data().m_HitPoints = cFixed::FromInt(96);  // 24 %
    Step();
    EXPECT_EQ(Graphic().GetDamageStage(), 1);
    Data().m_HitPoints = cFixed::FromInt(400);  // repaired: the stage stays
    Step();
    EXPECT_EQ(Graphic().GetDamageStage(), 1);
    Data().m_HitPoints = cFixed::FromInt(0);
    Step();
    EXPECT_EQ(Graphic().GetDamageStage(), 2);
    // The wreck's slot is reached in the same step that changes the model to rubble.
    EXPECT_EQ(m_pEngineASM->GetCurrentSlot(), cClientSiegeASM::SLOT_DESTROYED) << "on the rubble";
}

TEST_F(SiegeASMTest, ADestroyedEngineSoundsItsEndOnceAndItsCrewDies)
{
    MakeEngine(BASIC_CATAPULT, 1);
    // Moves the time above 0 first, so that a time of death can be told from the initial 0.
    Step();
    Data().m_HitPoints = cFixed::FromInt(0);
    Step();
    EXPECT_GT(m_pEngineASM->m_fDeathTime, 0.0f);
    EXPECT_EQ(GetSoundManager().m_ObjectSoundCounts["Catapult_Destroyed"], 1);
    EXPECT_EQ(Crew(0).GetCurrentSlot(), 34) << "the crew dies with the engine";
    EXPECT_GT(Crew(0).m_fDeathTime, 0.0f);
    Step();
    // The hit points are still 0 in this step, so a machine that did not remember its death would
    // sound again.
    EXPECT_EQ(GetSoundManager().m_ObjectSoundCounts["Catapult_Destroyed"], 1) << "once";
}

TEST_F(SiegeASMTest, TheCrewPushesAMovingEngineAndWatchesAnAttackedOne)
{
    MakeEngine(BASIC_CATAPULT, 2);
    Data().SetFlagA(cServerBattleUnitData::FLAGA_MOVED, true);
    Step();
    EXPECT_EQ(m_pEngineASM->GetCurrentSlot(), cClientSiegeASM::SLOT_MOVE);
    EXPECT_EQ(Crew(0).GetCurrentSlot(), cClientSiegeEngineerASM::SLOT_PUSH);
    // -1 means that no sound is running; the instance is kept on the engine so that it can be
    // ended when the movement stops.
    EXPECT_NE(m_Engine->m_iSoundInstance, -1) << "the moving sound is kept on the engine";
    // Movement and attack are changed together, and two steps are allowed for the crew to go on
    // guard. Going back to standing is expected within one.
    Data().SetFlagA(cServerBattleUnitData::FLAGA_MOVED, false);
    Data().m_iMeleeAttackers = 1;
    Step();
    Step();
    EXPECT_EQ(m_Engine->m_iSoundInstance, -1);
    EXPECT_EQ(Crew(1).GetCurrentSlot(), cClientSiegeEngineerASM::SLOT_ALERT);
    Data().m_iMeleeAttackers = 0;
    Step();
    EXPECT_EQ(Crew(1).GetCurrentSlot(), cClientSiegeEngineerASM::SLOT_STAND);
}

TEST_F(SiegeASMTest, ACrewWithoutItsOwnChoreographyUsesTheTrebuchetsAndTheCauldronCrewHasItsOwn)
{
    MakeEngine(BASIC_CATAPULT, 1);
    EXPECT_EQ(Crew(0).m_pChoreography, gGame.m_pChoreographies->Find("Engineer_Trebuchet"));
    EXPECT_FALSE(Crew(0).m_bCauldron);
    // MakeEngine appends to the crew and replaces the engine. Without this Crew(0) would still be
    // the catapult's man, whose machine points to the engine that is about to go.
    m_Crew.clear();
    MakeEngine(BASIC_CAULDRON, 1);
    EXPECT_EQ(Crew(0).m_pChoreography, gGame.m_pChoreographies->Find("Engineer_Cauldron"));
    EXPECT_TRUE(Crew(0).m_bCauldron);
}

TEST_F(SiegeASMTest, TheCauldronCrewPoursOilTurnedByTheCauldronsRotation)
{
    MakeEngine(BASIC_CAULDRON, 1);
    Data().m_Facing = cFixed::FromRaw(0x8000);  // a half turn
    Step();
    EXPECT_EQ(Crew(0).GetCurrentSlot(), cClientSiegeEngineerASM::SLOT_STAND);
    // A negative oil timer is what sends the crew into slot 0, the pouring.
    Data().m_iOilTimer = -5;
    Step();
    ASSERT_EQ(Crew(0).GetCurrentSlot(), 0);
    cParticleEmitter* oil = nullptr;
    // Allows 40 steps, 2 s, which covers the 1.5 s pour and its event at 0.8 s, and stops at the
    // first oil emitter.
    for (int i = 0; i < 40 && !oil; ++i)
    {
        Step();
        for (int32_t e = 0; e < g_ParticleEmitterList.m_LiveEmitters.Count(); ++e)
            if (g_ParticleEmitterList.m_LiveEmitters[e]->m_EffectPath.find("Oil") != std::string::npos)
                oil = g_ParticleEmitterList.m_LiveEmitters[e];
    }
    ASSERT_NE(oil, nullptr) << "the oil falls at the start event";
    EXPECT_GT(m_Time, 0.8f);
    // These are the values of the half-turn row in the direction test below: facing 180, x -1.5, y
    // 0, and -1 in z, which is downwards.
    EXPECT_FLOAT_EQ(oil->m_pData->m_fInitialFacing, 180.0f);
    EXPECT_FLOAT_EQ(oil->m_pData->m_vSpawnDir1.x, -1.5f);
    EXPECT_FLOAT_EQ(oil->m_pData->m_vSpawnDir1.y, 0.0f);
    EXPECT_FLOAT_EQ(oil->m_pData->m_vSpawnDir2.z, -1.0f);
    EXPECT_EQ(GetSoundManager().m_ObjectSoundCounts["BoilingOil_Splash"], 1);
}

TEST(SiegeOilDirection, EachQuarterTurnHasItsFacingAndSpawnDirection)
{
    const struct
    {
        int32_t raw;
        float facing, x, y;
    } cases[] = {{0, 0, 0, 1.5f}, {0x4000, 270, 0, -1.5f}, {0x8000, 180, -1.5f, 0}, {0xC000, 90, 1.5f, 0}};
    // A full turn is 0x10000, so the rows are a quarter apart, and the facing falls by 90 as the
    // rotation rises: 0, 270, 180, 90. The directions do not follow from one another by turning,
    // so all four have to be checked.
    for (const auto& c : cases)
    {
        // The facing starts at -1, which no row expects, and the direction at zero, so a result
        // that was not written cannot pass.
        float facing = -1.0f, direction[3] = {};
        cClientSiegeEngineerASM::OilDirection(cFixed::FromRaw(c.raw), facing, direction);
        EXPECT_EQ(facing, c.facing) << c.raw;
        EXPECT_EQ(direction[0], c.x) << c.raw;
        EXPECT_EQ(direction[1], c.y) << c.raw;
        EXPECT_EQ(direction[2], -1.0f);
    }
}
