// The kingdom map's state machines: the army figure through march, combat,
// victory and the taking up of its banner; the building's ambient-sound
// classification and interval; and the figures' animations moving the
// models they were made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "client/cKingdomASM.h"
#include "client/cKingdomGraphics.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "test_client_graphics_fixture.h"

namespace {

// Checks how flags on a server-side army reach the client figure. A test writes the flags, Step
// draws the figure, runs a frame and updates the machine, and the assertions then read the
// animation slot, the bones that the pennant, pole and sword hang on, and the render queues. Army,
// graphic and machine meet in one owner object, so they are built in that order and released in
// reverse. The building tests feed model names and times to the sound machine instead. The
// animation tests use no state machine: they play a file on an instance and measure how far its
// bones travel.
class ArmyFigureTest : public ClientGraphicsTest
{
protected:
    void SetUp() override
    {
        ClientGraphicsTest::SetUp();
        // The x and y come back as the position of the selection ring in the ring test.
        const float origin[3] = {30, 40, 2};
        m_pArmy.reset(m_Armies.CreateArmy(7, origin));
        // The owner holds plain pointers to the army and the graphic; the fixture's unique_ptrs
        // keep the ownership.
        m_Owner.server = m_pArmy.get();
        m_pGraphic = std::make_unique<cClientResourceArmyGraphic>(&m_Owner);
        m_Owner.graphic = m_pGraphic.get();
        // Pennant and pole hang on bones of the model's instance, so the model has to be set
        // before BuildPennant.
        ASSERT_TRUE(m_pGraphic->SetModel(Model(kKnight)));
        m_pGraphic->BuildPennant(0);
        ASSERT_NE(m_pGraphic->m_pPennant, nullptr);
        ASSERT_NE(m_pGraphic->m_pPole, nullptr);
        // The tests address the six animations by the machine's index: 0 stands, 1 marches, 2
        // attacks, 3 plants the banner, 4 takes it up and 5 celebrates.
        ASSERT_EQ(m_Table.Load(*m_pSystem), 6);
        m_pASM = std::make_unique<cClientArmyASM>(&m_Owner, &m_Table);
        m_pASM->Reset(0);
    }

    void TearDown() override
    {
        // Released in the reverse order of SetUp, and before the base fixture goes, so that
        // nothing outlives what it was built on.
        m_pASM.reset();
        m_pGraphic.reset();
        m_pArmy.reset();
        ClientGraphicsTest::TearDown();
    }

    // A reference into the live army data: a test assigns the whole flag word, which also drops
    // the flags set before, and the next Step acts on it.
    uint32_t& Flags() { return m_pArmy->GetArmyData().m_uFlags; }

    // One frame: the figure is drawn, the frame rendered, the machine updated.
    void Step(double seconds = 0.1)
    {
        // Draw queues the pieces and Frame renders and empties the queues, so Draw comes first.
        // Update takes the time since the start, not the length of the step, which is why m_Time
        // is summed up here.
        m_pGraphic->Draw();
        Frame(seconds);
        m_Time += float(seconds);
        m_pASM->Update(m_Time);
    }

    // Steps until the condition holds (at most the seconds); true when it did.
    template <typename Condition>
    bool StepUntil(Condition condition, double seconds = 10.0)
    {
        // The condition is asked before a step is made, so one that already holds costs no frame.
        // The default of 10 s gives about a hundred steps of 0.1 s, and the last step is still
        // judged by the check after the loop.
        for (double t = 0; t < seconds; t += 0.1) {
            if (condition())
                return true;
            Step();
        }
        return condition();
    }

    bool OnBone(const cModelInstance* item, const char* bone) const
    {
        // Both the instance and the bone index must match, because an index alone says nothing
        // about whose bone it is. A null item, such as an undrawn sword, counts as not attached.
        return item && item->m_pParent == m_pGraphic->m_pInstance &&
               item->m_iParentBone == m_pGraphic->m_pInstance->m_pModel->FindBone(bone);
    }

    bool Playing(int32_t index) const
    {
        // The current index alone would not show that an animation has run out, so Granny's
        // control must be active too. A missing control counts as not playing.
        const cControl* control = m_pASM->GetControl(index);
        return m_pASM->m_iCurrent == index && control && GrannyGetControlActive(control->m_pGrannyControl);
    }

    cServerArmyList m_Armies;
    std::unique_ptr<cServerResourceArmy> m_pArmy;
    FakeClientObject m_Owner;
    std::unique_ptr<cClientResourceArmyGraphic> m_pGraphic;
    cArmyAnimationTable m_Table;
    std::unique_ptr<cClientArmyASM> m_pASM;
    // Advanced by Step alone; a test that calls Frame directly leaves the machine's time where it
    // was.
    float m_Time = 0.0f;
};

// The march is followed for 30 further steps, 3 s, which is three times the 1.0 s that the
// animation test below gives for it, so a march that did not loop would have stopped.
TEST_F(ArmyFigureTest, StandsWithThePennantInHandAndCarriesItOnTheMarch)
{
    Step();
    EXPECT_TRUE(Playing(0));
    EXPECT_TRUE(OnBone(m_pGraphic->m_pPennant, "Bip01 L Hand"));
    EXPECT_TRUE(OnBone(m_pGraphic->m_pPole, "Bip01 L Hand"));
    Flags() = cClientArmyASM::ARMY_MARCHING;
    Step();
    EXPECT_TRUE(Playing(1));
    // Looping: still playing long after its length.
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_TRUE(Playing(1));
    Flags() = 0;
    Step();
    EXPECT_TRUE(Playing(0));
}

// Planting has two separate moments. The pennant moves to the banner's bone while slot 3 is still
// running, and STATE_PLANTED is set later, together with the sword in the right hand. The attack
// is then expected one step after that.
TEST_F(ArmyFigureTest, InACombatTheBannerIsPlantedBeforeThePlantEndsThenTheKnightAttacks)
{
    Flags() = cClientArmyASM::ARMY_IN_COMBAT;
    Step();
    ASSERT_TRUE(Playing(3));
    // The pennant stays in hand while more than 0.8 s of the plant is left.
    float leftWhenPlanted = -1.0f;
    // The condition also records the time left in the first frame that finds the pennant planted;
    // -1 stands for not yet recorded.
    ASSERT_TRUE(StepUntil([&] {
        if (m_pGraphic->IsPennantPlanted() && leftWhenPlanted < 0)
            leftWhenPlanted = cClientASM::GetSecondsLeft(m_pASM->GetControl(3));
        return m_pGraphic->IsPennantPlanted();
    }));
    // The machine looks every 0.1 s, so the pennant changes place at most one step after the lead
    // is reached. With a lead of 0.8 s the time left lies between 0.7 and 0.8 s, and the 0.11
    // allows for rounding.
    EXPECT_LE(leftWhenPlanted, cClientArmyASM::kPennantLead);
    EXPECT_GT(leftWhenPlanted, cClientArmyASM::kPennantLead - 0.11f);
    EXPECT_TRUE(OnBone(m_pGraphic->m_pPennant, "Banner_Pole_Node"));
    EXPECT_TRUE(OnBone(m_pGraphic->m_pPole, "Banner_Pole_Node"));
    EXPECT_EQ(m_pGraphic->m_pSword, nullptr);  // not before the plant has ended
    EXPECT_EQ(m_pASM->m_uState & cClientArmyASM::STATE_PLANTED, 0u);

    ASSERT_TRUE(StepUntil([&] { return (m_pASM->m_uState & cClientArmyASM::STATE_PLANTED) != 0; }));
    EXPECT_TRUE(OnBone(m_pGraphic->m_pSword, "Bip01 R Hand"));
    Step();
    EXPECT_TRUE(Playing(2));
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_TRUE(Playing(2));  // the attack loops
    // Step has rendered its frame and left the queues empty, so the counts after the single Draw
    // below belong to that Draw alone.
    EXPECT_EQ(QueuedTotal(), 0);
    m_pGraphic->Draw();
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_ITEMS, m_pGraphic->m_pSword), 1);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, m_pGraphic->m_pInstance), 1);
}

// Both endings run on the same figure, one after the other, so the first case must bring the
// machine fully back to its start before the second begins.
TEST_F(ArmyFigureTest, TheSideLeftStandingCelebratesBeforeTakingUpItsBanner)
{
    const struct {
        uint32_t end;
        bool victory;
    } cases[] = {{cClientArmyASM::ARMY_COMBAT_OVER | cClientArmyASM::ARMY_LEFT_STANDING, true},
                 {cClientArmyASM::ARMY_COMBAT_OVER, false}};
    for (const auto& c : cases) {
        Flags() = cClientArmyASM::ARMY_IN_COMBAT;
        ASSERT_TRUE(StepUntil([&] { return Playing(2); }));
        Flags() = c.end;
        Step();
        // The first step after the combat takes away the sword and the STATE_PLANTED bit, while
        // the pennant itself stays planted until the take-up animation moves it.
        EXPECT_EQ(m_pGraphic->m_pSword, nullptr);
        EXPECT_EQ(m_pASM->m_uState & cClientArmyASM::STATE_PLANTED, 0u);
        if (c.victory) {
            EXPECT_TRUE(Playing(5));
            // The celebration plays to its end once. STATE_VICTORY records that, and one further
            // step is needed before the take-up starts.
            ASSERT_TRUE(StepUntil([&] { return !Playing(5); }));
            EXPECT_NE(m_pASM->m_uState & cClientArmyASM::STATE_VICTORY, 0u);
            Step();
        }
        EXPECT_TRUE(Playing(4)) << "victory " << c.victory;
        EXPECT_TRUE(m_pGraphic->IsPennantPlanted());
        float leftWhenTaken = -1.0f;
        // Mirrors the planting: the pennant returns to the hand within the last 0.8 s of slot 4,
        // and STATE_TAKEN_UP is awaited separately.
        ASSERT_TRUE(StepUntil([&] {
            if (!m_pGraphic->IsPennantPlanted() && leftWhenTaken < 0)
                leftWhenTaken = cClientASM::GetSecondsLeft(m_pASM->GetControl(4));
            return !m_pGraphic->IsPennantPlanted();
        }));
        EXPECT_LE(leftWhenTaken, cClientArmyASM::kPennantLead);
        EXPECT_TRUE(OnBone(m_pGraphic->m_pPennant, "Bip01 L Hand"));
        ASSERT_TRUE(StepUntil([&] { return (m_pASM->m_uState & cClientArmyASM::STATE_TAKEN_UP) != 0; }));
        Step();
        EXPECT_TRUE(Playing(0));
        Flags() = 0;
        Step();
        // Any bit left over here would carry the first case's progress into the second combat.
        EXPECT_EQ(m_pASM->m_uState, 0u);
    }
}

TEST_F(ArmyFigureTest, AnArmyEnteringACastleHidesWithItsPennantBackInHand)
{
    Flags() = cClientArmyASM::ARMY_IN_COMBAT;
    ASSERT_TRUE(StepUntil([&] { return Playing(2); }));
    ASSERT_NE(m_pGraphic->m_pSword, nullptr);
    Flags() = cClientArmyASM::ARMY_IN_CASTLE;
    Frame(0.1);
    // The machine has not been updated since the flag changed, so it is Draw itself that removes
    // the sword, puts the pennant back in the hand and queues neither figure, ring nor shadow.
    m_pGraphic->Draw();
    EXPECT_EQ(m_pGraphic->m_pSword, nullptr);
    EXPECT_TRUE(OnBone(m_pGraphic->m_pPennant, "Bip01 L Hand"));
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, m_pGraphic->m_pInstance), 0);
    EXPECT_EQ(m_pSystem->GetRenderCount(cClientGraphic::GROUP_RINGS), 0);
    EXPECT_EQ(m_pSystem->GetRenderCount(cClientGraphic::GROUP_SHADOW), 0);
    // The time is the same as in the last update, and the machine must still go back to standing.
    m_pASM->Update(m_Time);
    EXPECT_TRUE(Playing(0));
}

TEST_F(ArmyFigureTest, TheSelectionRingSaysWhetherTheArmyTakesOrders)
{
    enum Ring { kGreen, kWhite, kRed };
    const struct {
        uint32_t flags;
        bool retreating;
        Ring ring;
    } cases[] = {{0, false, kGreen}, {cServerResourceArmyData::FLAG_IN_COMBAT, false, kRed}, {0, true, kWhite}};
    for (const auto& c : cases) {
        Flags() = c.flags;
        m_pArmy->GetArmyData().m_bRetreating = c.retreating;
        // The marks are set anew in each pass because they last for one Draw: the Draw after the
        // loop sets none and counts as unselected.
        m_pGraphic->SetMarks(true, false);
        m_pGraphic->Draw();
        cModelInstance* ring = c.ring == kGreen  ? m_pGraphic->m_pSelectedIndicator
                               : c.ring == kWhite ? m_pGraphic->m_pWhiteRing
                                                  : m_pGraphic->m_pRedRing;
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_RINGS, ring), 1) << "ring " << int(c.ring);
        // One entry in the whole group shows that the other two rings were not queued as well.
        EXPECT_EQ(m_pSystem->GetRenderCount(cClientGraphic::GROUP_RINGS), 1);
        const float* p = ring->GetPosition();
        EXPECT_FLOAT_EQ(p[0], 30);
        EXPECT_FLOAT_EQ(p[1], 40);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_SHADOW, m_pGraphic->m_pShadow), 0);  // a ring: no shadow
        // Empties the queues, so that the next pass, and the check after the loop, count from
        // zero.
        Frame(0.1);
    }
    m_pArmy->GetArmyData().m_bRetreating = false;
    m_pGraphic->Draw();  // unselected: the shadow
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_SHADOW, m_pGraphic->m_pShadow), 1);
    EXPECT_EQ(m_pSystem->GetRenderCount(cClientGraphic::GROUP_RINGS), 0);
}

// A new pole goes where the pennant currently is: into the hand while it is carried, onto the
// banner's bone once it is planted. Pole count 2 gives the file numbered 03.
TEST_F(ArmyFigureTest, ThePoleFollowsThePoleCount)
{
    char16_t file[260];
    GetArmyPoleFile(2, file, 260);
    EXPECT_EQ(std::u16string(file), u"Graphics\\Resource Level\\Units\\RL_Master_of_Arms_Pennant_Pole03.gr2");
    m_pGraphic->SetPoleCount(2);
    ASSERT_NE(m_pGraphic->m_pPole, nullptr);
    // Compared by pointer, which relies on LoadModelFile returning the same model for the same
    // file.
    EXPECT_EQ(m_pGraphic->m_pPole->m_pModel, cClientModel::LoadModelFile(file));
    EXPECT_TRUE(OnBone(m_pGraphic->m_pPole, "Bip01 L Hand"));
    m_pGraphic->PlantPennant();
    m_pGraphic->SetPoleCount(1);
    EXPECT_TRUE(OnBone(m_pGraphic->m_pPole, "Banner_Pole_Node"));
}

// ---------------------------------------------------------------------------

TEST(ResourceBuildingASM, ClassifiesByTheExactModelName)
{
    using B = cClientResourceBuildingASM;
    // The near misses matter most: Church_12 would pass a prefix match, church_1 a match that
    // ignores case, and Church_6 and Farmhouse5 lie one past the last number accepted.
    const struct {
        const char* name;
        uint8_t soundClass;
    } cases[] = {
        {"Church_1", B::SOUND_CHURCH},       {"Church_5", B::SOUND_CHURCH},        {"Church_6", B::SOUND_NONE},
        {"church_1", B::SOUND_NONE},         {"Cathedral_3", B::SOUND_CATHEDRAL},  {"Town_Hall_2", B::SOUND_TOWN_HALL},
        {"City_Hall_5", B::SOUND_CITY_HALL}, {"Farmhouse1", B::SOUND_FARM},        {"Farmhouse4", B::SOUND_FARM},
        {"Farmhouse5", B::SOUND_NONE},       {"Farmhouse", B::SOUND_NONE},         {"Port", B::SOUND_PORT},
        {"Port2", B::SOUND_NONE},            {"Church_12", B::SOUND_NONE},         {"", B::SOUND_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(B::ClassifyModelName(c.name), c.soundClass) << c.name;
    // A class without a sound gives null, so a caller has to test the result before making a
    // string of it.
    EXPECT_EQ(B::GetAmbientSound(B::SOUND_NONE), nullptr);
    EXPECT_EQ(std::u16string(B::GetAmbientSound(B::SOUND_CITY_HALL)), u"Audio\\Res - MapObjects\\RLFXCity_Town.wav");
    EXPECT_EQ(std::u16string(B::GetAmbientSound(B::SOUND_PORT)), u"Audio\\Res - MapObjects\\RLFXShore.wav");
}

class BuildingSoundTest : public ClientGraphicsTest
{
};

TEST_F(BuildingSoundTest, ABuildingIsClassifiedOnceAndSoundsAtMostEveryThirtySeconds)
{
    // Church_2 is one of the names that map to SOUND_CHURCH; the file has to be written before
    // Model can load it.
    gltf_build::Builder church = RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, "Church_2");
    WriteModel("Graphics/MapObjects/Church_2.GR2", church);
    FakeClientObject owner;
    cClientResourceBuildingGraphic graphic(&owner);
    owner.graphic = &graphic;
    ASSERT_TRUE(graphic.SetModel(Model(u"Graphics\\MapObjects\\Church_2.GR2")));
    cClientResourceBuildingASM machine(&owner);
    // The last sound starts at 0, so the first one waits until 30. After that 45 and 59.5 are 15
    // and 29.5 s later and stay silent, while 61 is 31 s later and sounds. An interval of exactly
    // 30 s is enough.
    const struct {
        float time;
        float lastSound;
    } steps[] = {{10, 0}, {29.9f, 0}, {30, 30}, {45, 30}, {59.5f, 30}, {61, 61}};
    for (const auto& s : steps) {
        machine.Update(s.time);
        EXPECT_FLOAT_EQ(machine.GetLastSoundTime(), s.lastSound) << "at " << s.time;
    }
    EXPECT_EQ(machine.m_uFlags, cClientResourceBuildingASM::SOUND_CLASSIFIED | cClientResourceBuildingASM::SOUND_CHURCH);

    cClientResourceBuildingASM silent(&owner);
    // Marked as classified beforehand, although its owner still has the church model. A machine
    // that classified again would find the church and sound at 100.
    silent.m_uFlags = cClientResourceBuildingASM::SOUND_CLASSIFIED | cClientResourceBuildingASM::SOUND_NONE;
    silent.Update(100);
    EXPECT_FLOAT_EQ(silent.GetLastSoundTime(), 0);
}

// ---------------------------------------------------------------------------

class FigureAnimationTest : public ClientGraphicsTest
{
protected:
    // The largest distance any bone of the instance moves between two times
    // of the animation.
    float LargestBoneTravel(cModelInstance* instance, const char16_t* animationFile, float duration)
    {
        cAnimation* animation = m_pSystem->LoadAnimation(animationFile);
        EXPECT_TRUE(animation && animation->m_pGrannyAnimation) << U16ToUtf8(animationFile);
        // EXPECT does not leave the function, so the null case is caught again here. The 0
        // returned also fails the caller's minimum distance.
        if (!animation || !animation->m_pGrannyAnimation)
            return 0;
        EXPECT_NE(instance->AddAnimation(animation, true, 1.0f, 0, 0.0f, nullptr, nullptr), nullptr);
        instance->StartAnimation(animation->m_iKey, 0, 1.0f);
        const int32_t bones = instance->m_pModel->GetBoneCount();
        std::vector<std::array<float, 3>> start(static_cast<size_t>(bones));
        float travel = 0;
        // Nine frames, an eighth of the duration apart: the first gives the reference pose and the
        // other eight cover one full length. The reference is thus a pose of the animation, not
        // the rest pose.
        for (int32_t step = 0; step <= 8; ++step) {
            // Frame empties the queue, so the instance is queued again before each frame; the
            // bones are read afterwards.
            m_pSystem->QueueForRender(instance, 4);
            Frame(duration / 8);
            for (int32_t b = 0; b < bones; ++b) {
                float p[3];
                if (!instance->GetBonePositionByIndex(b, p)) {
                    ADD_FAILURE() << "no position of bone " << b;
                    return 0;
                }
                if (step == 0)
                    start[size_t(b)] = {p[0], p[1], p[2]};
                // Keeps the greatest straight distance from the start, not the length of the path:
                // a bone that swings out by 1 and returns gives 1.
                travel = std::max(travel, std::hypot(p[0] - start[size_t(b)][0], p[1] - start[size_t(b)][1],
                                                     p[2] - start[size_t(b)][2]));
            }
        }
        return travel;
    }
};

TEST_F(FigureAnimationTest, EveryArmyAnimationMovesTheKnight)
{
    // The durations count from 0 and the table's slots from 1, hence slot - 1 below: slot 3 runs
    // for durations[2], 0.8 s.
    const float durations[cClientArmyASM::kAnimations] = {2.0f, 1.0f, 0.8f, 1.6f, 1.6f, 2.0f};
    for (int32_t slot = 1; slot < cArmyAnimationTable::kSlots; ++slot) {
        // A new instance for each slot, so that no earlier animation is still on it.
        cModelInstance* knight = Instance(Model(kKnight));
        // At least a tenth of a metre somewhere.
        EXPECT_GT(LargestBoneTravel(knight, cArmyAnimationTable::kFiles[slot], durations[slot - 1]), 0.1f * kFeet)
            << U16ToUtf8(cArmyAnimationTable::kFiles[slot]);
    }
}

TEST_F(FigureAnimationTest, TheBoatAndTheClothsMoveInTheirOwnAnimations)
{
    // Each of these files serves as both the model and its animation. The movement asked for is
    // smaller than the knight's, 0.02 against 0.1 of a metre.
    const char16_t* files[] = {
        u"Graphics\\Resource Level\\Units\\RL_Transport_Boat_Stand.gr2",
        u"Graphics\\Resource Level\\Units\\RL_Transport_Boat_Forward.gr2",
        u"Graphics\\Resource Level\\Units\\RL_Master_of_Arms_pennant.gr2",
        u"Graphics\\Resource Level\\Environment\\Buildings\\RL_BuildingFlag.gr2",
        u"Graphics\\Resource Level\\Environment\\Terrain\\Terrain Elements\\RL_KingdomBorder_Flag.gr2",
    };
    for (const char16_t* file : files) {
        cModelInstance* instance = Instance(Model(file));
        EXPECT_GT(LargestBoneTravel(instance, file, 2.0f), 0.02f * kFeet) << U16ToUtf8(file);
    }
}

}  // namespace
