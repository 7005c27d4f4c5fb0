// The soldier machines: melee exchanges between two soldiers, the unanswered
// attack, the archer's arrow from hand to target, deaths, stakes and mantlets
// set down and sinking, the surrender texture, the leader's voice, the slot
// pickers and the interface figure's idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cAnimSet.h"
#include "client/cAnimSetManager.h"
#include "client/cClientRandom.h"
#include "client/cClientSoldierASM.h"
#include "render/cMaterial.h"
#include "render/cParticleEmitter.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"
#include "test_client_graphics_fixture.h"

namespace {

using D = cServerBattleUnitData;
using gltf_build::Builder;

// Ends in a slash because file names are appended to it directly, both when SetUp writes the
// animations and in the second column of the table.
constexpr const char* kSoldierFolder = "Graphics/SoldierTest/";
// The name in the table's first column. SetUp gives the unit type the same text as its weapon
// mesh, which is how a machine finds this choreography.
constexpr const char* kSoldierWeapon = "Test_Sword";
// The frame length behind the step counts in the tests: Steps(30) is 3 seconds, which is six runs
// of a 0.5 second attack. Changing it changes what those counts cover.
constexpr float kSoldierFrame = 0.1f;

// One animation file of the test choreography.
struct SoldierSlotFile
{
    int32_t slot;
    const char* file;
    float duration;
    // Text events as pairs of time in seconds and text. Only SetDown.gr2 has one, "Detach" at 0.5.
    std::vector<Builder::TextEntry> events;
};

// Slots missing here stay empty in the table, and the tests depend on the gaps. Attack, defence,
// death and idle have one file each, so a random pick has a single possible result, and the slots
// for mounted targets have none, so their pick fails with -1. A file added to one of these ranges
// would break the exact slot checks.
const std::vector<SoldierSlotFile>& SoldierSlotFiles()
{
    static const std::vector<SoldierSlotFile> files = {
        {0, "Attack.gr2", 0.5f, {}},   {14, "Unanswered.gr2", 0.5f, {}},
        {20, "Defend.gr2", 0.5f, {}},  {34, "Die.gr2", 1.0f, {}},
        {39, "Idle.gr2", 1.0f, {}},    {42, "Walk.gr2", 1.0f, {}},
        {43, "Run.gr2", 0.6f, {}},     {48, "Ready.gr2", 0.4f, {}},
        {49, "SetDown.gr2", 1.0f, {{0.5f, "Detach"}}}, {54, "Climb.gr2", 1.0f, {}},
    };
    return files;
}

// The soldier's skeleton: a pelvis with both hands and the mantlet point.
struct SoldierSkeleton
{
    Builder b;
    int root, pelvis;
    // Built afresh for the model and for every animation file, so node names and rest pose agree
    // between them. Parents are added before their children because AddNode takes the parent's
    // index. The hands and Point01 hang from the pelvis and so move with it when an animation
    // lifts it.
    SoldierSkeleton()
    {
        b.Scene().name = "Soldier";
        root = b.AddNode("Soldier", -1);
        pelvis = b.AddNode("Bip01", root, {0, 1, 0});
        b.AddNode("Bip01 R Hand", pelvis, {-0.3, 0.2, 0.1});
        b.AddNode("Bip01 L Hand", pelvis, {0.3, 0.2, 0.1});
        b.AddNode("Point01", pelvis, {0, 0, 0.6});
    }
};

// Hangs a cube on a node. The size is half the edge, so 0.3 gives a body 0.6 wide.
void AddSoldierBox(Builder& b, int node, const std::string& name, float size)
{
    std::vector<Builder::Vertex> vertices;
    std::vector<uint16_t> indices;
    const float lo[3] = {-size, -size, -size}, hi[3] = {size, size, size};
    gltf_build::AppendBox(vertices, indices, lo, hi, [](Builder::Vertex&) {});
    b.AddMesh(node, name, vertices, indices, {}, {}, "");
}

Builder SoldierModel()
{
    SoldierSkeleton s;
    AddSoldierBox(s.b, s.pelvis, "Body", 0.3f);
    return s.b;
}

// The animation has one channel: the pelvis rises from 1 to 1.1 over the file's duration, and the
// hands rise with it. A hand's position therefore depends on how far the animation has run, by up
// to 0.1, and comparisons between shots have to allow for that.
Builder SoldierAnimation(const SoldierSlotFile& file)
{
    SoldierSkeleton s;
    const int a = s.b.AddAnimation(file.file, file.events);
    s.b.AddChannel(a, s.pelvis, "translation", {0, file.duration}, {0, 1, 0, 0, 1.1f, 0});
    // Starts from a copy of whatever extras AddAnimation has already set and adds to it. Assigning
    // a new object with just the two keys below would drop those entries.
    tinygltf::Value::Object extras = s.b.model.animations[size_t(a)].extras.IsObject()
                                         ? s.b.model.animations[size_t(a)].extras.Get<tinygltf::Value::Object>()
                                         : tinygltf::Value::Object{};
    // The same name as the skeleton's scene and root node, "Soldier".
    extras["Model"] = tinygltf::Value(std::string("Soldier"));
    extras["Duration"] = tinygltf::Value(double(file.duration));
    // The object above is a local copy, so the additions count only once it is written back.
    s.b.model.animations[size_t(a)].extras = tinygltf::Value(extras);
    return s.b;
}

// A small item with one named point half a unit along its length.
Builder SoldierItem(const std::string& name, const char* point)
{
    Builder b;
    b.Scene().name = name;
    const int root = b.AddNode(name, -1);
    // A null point leaves the item without a named node, as for the stake.
    if (point)
        b.AddNode(point, root, {0, 0, 0.5});
    AddSoldierBox(b, root, name + "_Mesh", 0.05f);
    return b;
}

// The choreography table: one group of three rows holding the same files.
std::string SoldierChoreographyTable()
{
    // The text has tab-separated cells and lines ending in CR LF: weapon name, folder, then
    // columns 2 to 59 with a file name where the column's slot has one, and a closing "<><>" line.
    // All three rows hold the same files, so a test sees the same slots filled whichever combat
    // set a machine chooses.
    std::map<int32_t, std::string> bySlot;
    for (const SoldierSlotFile& f : SoldierSlotFiles())
        bySlot[f.slot] = f.file;
    std::string rows;
    for (int row = 0; row < 3; ++row) {
        // Only the first row names the weapon. The two rows with an empty first cell continue its
        // group, which is why SetUp expects one entry and not three.
        rows += row == 0 ? kSoldierWeapon : "";
        rows += "\t";
        rows += kSoldierFolder;
        for (int32_t column = 2; column < 60; ++column) {
            rows += "\t";
            const int32_t slot = cChoreographyAnimSetManager::SlotOfColumn(column);
            // A column can stand for no slot at all, which shows as a negative number. Its cell
            // stays empty, but its tab is still written so that later columns keep their place.
            if (slot >= 0 && bySlot.count(slot))
                rows += bySlot[slot];
        }
        rows += "\r\n";
    }
    return rows + "<><>\r\n";
}

// The client object owns its graphic and machine; these are typed views.
struct SoldierObject : FakeClientObject
{
    cClientAnimatedModel* model = nullptr;
    cClientSoldierASM* machine = nullptr;
};

class SoldierASMTest : public ClientGraphicsTest
{
protected:
    // Writes the model files first, then loads a choreography table that names them, and finally
    // resets the shared random and sound state. Soldiers are made by the tests afterwards, because
    // a machine looks up its choreography when it is initialised.
    void SetUp() override
    {
        ClientGraphicsTest::SetUp();
        WriteModel("Graphics/SoldierTest/Soldier.gr2", SoldierModel());
        WriteModel("Graphics/SoldierTest/Arrow.gr2", SoldierItem("Arrow", "Attach_Fire_Here"));
        WriteModel("Graphics/SoldierTest/Stake.gr2", SoldierItem("Stake", nullptr));
        for (const SoldierSlotFile& f : SoldierSlotFiles())
            WriteModel(std::string(kSoldierFolder) + f.file, SoldierAnimation(f));
        SetAnimSetGrannySystem(m_pSystem.get());
        // The global manager is set aside and put back in TearDown, so the small test table does
        // not leak into other tests.
        m_pSavedChoreographies = std::move(gGame.m_pChoreographies);
        gGame.m_pChoreographies = std::make_unique<cChoreographyAnimSetManager>();
        gGame.m_pChoreographies->Init(cChoreographyAnimSetManager::kBuckets, 55);
        const std::string table = SoldierChoreographyTable();
        // The length is passed on its own, without the string's terminating zero.
        ASSERT_TRUE(gGame.m_pChoreographies->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
        ASSERT_EQ(gGame.m_pChoreographies->GetEntryCount(), 1);

        m_Type.m_WeaponMesh = u"Test_Sword";
        m_Type.m_Stats.m_iBasicType = BASIC_LIGHT_INFANTRY;
        // Equal to the defence that Soldier gives its units. By the ratios checked in the picker
        // test, 10 against 10 falls in combat set 1.
        m_Type.m_Stats.m_MeleeAttack = cFixed::FromInt(10);
        m_Battle.SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
        // A fixed state makes the random draws, such as who attacks first, repeat from run to run.
        g_clientRandomGenerator.SetState(kClientRandomSeed);
        cSoundManager& sound = GetSoundManager();
        // The sound manager is shared and outlives a test. Its counters are cleared because some
        // tests compare totals, such as one voice 34, and not just differences.
        sound.m_iObjectSounds = 0;
        sound.m_LastObjectSound.clear();
        sound.m_UnitVoiceCounts.clear();
        sound.EnableSound(true);  // the manager starts with sound off
    }

    void TearDown() override
    {
        // The client objects go first, while the choreographies, the animation system and the base
        // fixture that their machines and models use are still in place.
        m_Objects.clear();
        gGame.m_pChoreographies = std::move(m_pSavedChoreographies);
        SetAnimSetGrannySystem(nullptr);
        ClientGraphicsTest::TearDown();
    }

    // Every call adds a new company, even for the same player. Soldier(Company(0), ...) called
    // twice gives two one-man companies, each with its own leader; to put two men in one company,
    // keep the pointer and pass it twice.
    cServerBattleCompany* Company(int32_t player = 0) { return m_Battle.AddCompany(player); }

    // A soldier of the company at (x, y) with 10 hit points and its client
    // object: graphic with arrows and a stake, and a machine.
    cServerBattleUnit* Soldier(cServerBattleCompany* c, float x, float y, bool interfaceFigure = false)
    {
        auto* u = new cServerBattleUnit;
        u->m_pBattle = &m_Battle;
        u->SetUnitType(&m_Type);
        u->SetData(new cServerBattleUnitData);
        u->m_pServerCompany = c;
        D* d = u->GetUnitData();
        d->SetPosition(cVector2f(x, y));
        d->SetHitPoints(cFixed::FromInt(10));
        d->m_Defense = cFixed::FromInt(10);
        // New soldiers go to the head of the company's list, so it runs from newest to oldest. The
        // leader is set only while there is none, so the first soldier made keeps that place.
        u->m_pNextInCompany = c->m_pFirstUnit;
        c->m_pFirstUnit = u;
        ++c->m_iUnitCount;
        if (!c->m_pLeader)
            c->m_pLeader = u;
        m_Battle.AddObjectToMasterList(u);
        m_Battle.AddUnit(u);

        auto object = std::make_unique<SoldierObject>();
        object->m_pServerBattleObject = u;
        // Unit and client object point at each other. Object() and Machine() go from the unit
        // through this link, so it has to be set before either is used.
        u->m_pClientObject = object.get();
        object->model = new cClientAnimatedModel(object.get());
        object->SetGraphic(object->model);
        object->graphic = object->model;
        // EXPECT is used and not ASSERT because this function returns a value, and ASSERT macros
        // can only return from a void function.
        EXPECT_TRUE(object->model->SetModel(Model(u"Graphics\\SoldierTest\\Soldier.gr2")));
        object->model->m_pInstance->SetPosition(x, y, 0);
        // Each projectile place gets an arrow instance of its own. The current one starts at index
        // 0, and the archery tests expect that arrow in the hand and the one at index 1 in flight.
        for (cModelInstance*& arrow : object->model->m_pProjectiles)
            arrow = cClientModel::NewInstance(u"Graphics\\SoldierTest\\Arrow.gr2");
        object->model->m_pCurrentProjectile = object->model->m_pProjectiles[0];
        object->model->m_pPoleItem = cClientModel::NewInstance(u"Graphics\\SoldierTest\\Stake.gr2");
        // The machine is made after the graphic has its model, position and items. An interface
        // figure is already playing its idle when this function returns, without any Update, so
        // the model has to be there by then.
        object->machine = interfaceFigure ? new cClientInterfaceSoldierASM(object.get())
                                          : new cClientSoldierASM(object.get());
        object->SetASM(object->machine);
        object->machine->Init(&m_Type);
        // Moving the pointer does not move the object, so the raw pointers taken above stay valid,
        // also when the vector grows.
        m_Objects.push_back(std::move(object));
        return u;
    }

    // The cast holds only for units made by Soldier, whose client object is a SoldierObject. It
    // must not be used once that object has been destroyed.
    SoldierObject& Object(const cServerBattleUnit* u) { return *static_cast<SoldierObject*>(u->m_pClientObject); }
    cClientSoldierASM& Machine(const cServerBattleUnit* u) { return *Object(u).machine; }
    int32_t SlotOf(const cServerBattleUnit* u) { return Machine(u).m_iCurrentSlot; }

    // Whether the unit's current slot is playing on its instance.
    bool Playing(const cServerBattleUnit* u)
    {
        // Finds the control for the animation of the current set and slot on the model instance.
        // No control, an inactive one or one that has run to its end all count as not playing, so
        // an animation that should loop shows true after more than its own length.
        cClientSoldierASM& m = Machine(u);
        const cControl* control =
            cClientASM::FindControl(Object(u).model->m_pInstance, m.GetSlotAnimation(m.m_iCurrentSet, m.m_iCurrentSlot));
        return control && GrannyGetControlActive(control->m_pGrannyControl) &&
               !GrannyControlIsComplete(control->m_pGrannyControl);
    }

    // One frame: every machine updates, then the frame is rendered.
    void Step(float seconds = kSoldierFrame)
    {
        // Time advances before the updates, so machines see the new time and the first Step of a
        // test runs at 1.1. All machines update before any is rendered, so what is drawn comes
        // from one moment even for a fighting pair. Frame then clears the render queue, which is
        // why tests that count queued items call Render once more themselves.
        m_Time += seconds;
        for (auto& object : m_Objects)
            object->machine->Update(m_Time);
        for (auto& object : m_Objects)
            object->machine->Render();
        Frame(seconds);
    }

    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }

    // One type shared by the soldiers a test makes, by pointer. A change to it reaches all of
    // them, so a test that needs a different type for one unit makes a copy.
    cUnitType m_Type;
    cServerBattle m_Battle{1, 0, 5, 0, 1};
    // Objects made earlier in a test stay here and keep updating in every Step, also across the
    // passes of a loop over cases, unless the test clears the vector.
    std::vector<std::unique_ptr<SoldierObject>> m_Objects;
    std::unique_ptr<cChoreographyAnimSetManager> m_pSavedChoreographies;
    // Starts above 0, so a recorded time can be told from a field still at 0, as the check of the
    // death time does.
    float m_Time = 1.0f;
};

// Equality is enough here because slot 0 is the only attack slot these two-man exchanges can pick
// from the table; slot 20 is the same for defence.
bool IsSoldierAttack(int32_t slot) { return slot == 0; }
bool IsSoldierDefence(int32_t slot) { return slot == 20; }

TEST_F(SoldierASMTest, TwoInMeleeTakeOppositeRolesAndSwapThemAtEveryExchange)
{
    cServerBattleUnit* a = Soldier(Company(0), 10, 10);
    cServerBattleUnit* b = Soldier(Company(1), 12, 10);
    a->GetUnitData()->m_pMeleeTarget = b;
    b->GetUnitData()->m_pMeleeTarget = a;
    Step();
    // Who begins is drawn at random, so the test reads the role and names attacker and defender
    // from it. ROLE_NONE has to be ruled out first, since one minus the role is the opposite only
    // for the two real roles.
    const int32_t roleA = Machine(a).m_iMeleeRole;
    ASSERT_NE(roleA, cClientSoldierASM::ROLE_NONE);
    EXPECT_EQ(Machine(b).m_iMeleeRole, 1 - roleA);
    const cServerBattleUnit* attacker = roleA == cClientSoldierASM::ROLE_ATTACKING ? a : b;
    const cServerBattleUnit* defender = attacker == a ? b : a;
    EXPECT_TRUE(IsSoldierAttack(SlotOf(attacker)));
    EXPECT_TRUE(IsSoldierDefence(SlotOf(defender)));
    EXPECT_EQ(GetSoundManager().m_LastObjectSound, "Footman_Armored_Attack_Medium");
    // Taken after the first blow has sounded, so the three swaps below have to add exactly three.
    const int32_t attackSounds = GetSoundManager().m_iObjectSounds;

    // Within the 1.2 s of the exchange nothing is played anew but the idle
    // after each animation; then the two change roles.
    for (int swap = 0; swap < 3; ++swap) {
        const int32_t before = Machine(attacker).m_iMeleeRole;
        const float due = Machine(attacker).m_fNextExchange;
        // The time was set in the frame that has just run, so the full 1.2 seconds should remain.
        // The tolerance is a little more than one frame.
        EXPECT_NEAR(due - m_Time, cClientSoldierASM::kExchangeSeconds, 0.11f);
        // The first frame at or after the exchange time swaps them.
        while (Machine(attacker).m_iMeleeRole == before && m_Time < due + 1.0f)
            Step();
        EXPECT_GE(m_Time, due) << "exchange " << swap;
        // Together with the check above this pins the swap to one frame. With an exchange due at
        // 2.35, for example, the frame at 2.4 passes, while 2.3 is too early and 2.5 too late.
        EXPECT_LT(m_Time - kSoldierFrame, due) << "exchange " << swap;
        EXPECT_EQ(Machine(a).m_iMeleeRole, 1 - Machine(b).m_iMeleeRole);
        const cServerBattleUnit* now = Machine(a).m_iMeleeRole == cClientSoldierASM::ROLE_ATTACKING ? a : b;
        EXPECT_NE(now, attacker) << "exchange " << swap;
        EXPECT_TRUE(IsSoldierAttack(SlotOf(now)));
        EXPECT_TRUE(IsSoldierDefence(SlotOf(now == a ? b : a)));
        attacker = now;
    }
    EXPECT_EQ(GetSoundManager().m_iObjectSounds, attackSounds + 3);  // one blow sound an exchange
}

TEST_F(SoldierASMTest, AnAttackTheTargetDoesNotAnswerLoopsSlot14UntilItTurns)
{
    cServerBattleUnit* a = Soldier(Company(0), 10, 10);
    cServerBattleUnit* b = Soldier(Company(1), 12, 10);
    cServerBattleUnit* c = Soldier(Company(0), 14, 10);
    // The chain makes the attack one-sided: a strikes b, but b is busy with c, who strikes back.
    // So b and c form the answering pair and a is left over.
    a->GetUnitData()->m_pMeleeTarget = b;
    b->GetUnitData()->m_pMeleeTarget = c;
    c->GetUnitData()->m_pMeleeTarget = b;
    Step();
    EXPECT_EQ(SlotOf(a), cClientSoldierASM::kSlotUnanswered);
    EXPECT_EQ(Machine(a).m_iMeleeRole, cClientSoldierASM::ROLE_ATTACKING);
    Steps(30);  // six times the animation's length
    EXPECT_EQ(SlotOf(a), cClientSoldierASM::kSlotUnanswered);
    EXPECT_TRUE(Playing(a));
    b->GetUnitData()->m_pMeleeTarget = a;
    // 1.3 seconds, just over one exchange of 1.2, gives the new pair time to start. Which role a
    // gets is random, so either is accepted.
    Steps(13);
    EXPECT_TRUE(IsSoldierAttack(SlotOf(a)) || IsSoldierDefence(SlotOf(a))) << SlotOf(a);
}

// The shot is driven only by the server's countdowns: a falling reload countdown makes the archer
// ready an arrow, a flight countdown going from 0 to 10 lets it go, and the values after that
// place it on its way. Both passes are the same but for the flame value, which decides whether the
// arrow carries a fire emitter.
TEST_F(SoldierASMTest, AnArcherReadiesTheArrowInHandAndItArcsToTheTarget)
{
    for (const int32_t flame : {0, 1}) {
        SCOPED_TRACE(flame);
        cServerBattleUnit* archer = Soldier(Company(0), 12, 12);
        cServerBattleUnit* victim = Soldier(Company(1), 60, 12);
        D* d = archer->GetUnitData();
        cClientAnimatedModel& graphic = *Object(archer).model;
        d->m_pRangedTarget = victim;
        d->m_iFlameValue = flame;
        // The first Step shows the machine 10 and the next 9. It is the drop between two updates
        // that starts the ready animation.
        d->m_iReloadCountdown = 10;
        Step();
        d->m_iReloadCountdown = 9;  // counting down: the shot comes
        Step();
        ASSERT_EQ(SlotOf(archer), cClientSoldierASM::kSlotReady);
        EXPECT_EQ(graphic.m_pCurrentProjectile, graphic.m_pProjectiles[0]);
        EXPECT_EQ(graphic.m_pCurrentProjectile->m_pParent, graphic.m_pInstance);
        EXPECT_EQ(graphic.m_pCurrentProjectile->m_iParentBone, graphic.m_pInstance->m_pModel->FindBone("bip01 R Hand"));
        Steps(6);  // the ready animation ends; the bow stays ready
        EXPECT_EQ(SlotOf(archer), cClientSoldierASM::kSlotReady);
        EXPECT_EQ(Machine(archer).m_pFireEmitter != nullptr, flame > 0);

        float hand[3];
        // Read before the Step that releases the arrow, as this is where the flight should begin.
        // It is the named point on the arrow held in the hand, not the hand bone itself.
        ASSERT_TRUE(graphic.m_pProjectiles[0]->GetBonePosition("Attach_Fire_Here", hand));
        d->m_iFlightCountdown = 10;
        d->m_iHitCount = 1;
        d->m_pHitVictims[0] = victim;
        Step();
        EXPECT_TRUE(IsSoldierAttack(SlotOf(archer)));
        EXPECT_EQ(GetSoundManager().m_LastObjectSound, "Bowmen_Fire");
        cModelInstance* arrow = graphic.m_pCurrentProjectile;
        // The readied arrow was the one at index 0. The shot moves on to the next instance, which
        // flies free while the first is no longer the current one.
        ASSERT_EQ(arrow, graphic.m_pProjectiles[1]);
        EXPECT_FALSE(arrow->IsAttached());
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Machine(archer).m_LaunchPoint[i], hand[i], 1e-3f);
        // The facing is the direction of flight plus a quarter turn. A shot straight along x has
        // direction 0 and so a facing of about 1.57.
        EXPECT_NEAR(arrow->GetFacing(), std::atan2(12.0f - hand[1], 60.0f - hand[0]) + std::numbers::pi_v<float> / 2,
                    1e-4f);

        // Half way: half way there and 10 above the straight line.
        d->m_iFlightCountdown = 5;
        Step();
        const float* at = arrow->GetPosition();
        // The arrow aims 6 above the ground at the victim's position. With 5 of 10 ticks left, its
        // height is the mean of hand and target height plus the full arc.
        const float targetHeight = cClientASM::GetGroundElevation(archer, 60, 12) + 6.0f;
        EXPECT_NEAR(at[0], (hand[0] + 60.0f) / 2, 1e-3f);
        EXPECT_NEAR(at[1], (hand[1] + 12.0f) / 2, 1e-3f);
        EXPECT_NEAR(at[2], (hand[2] + targetHeight) / 2 + cClientSoldierASM::kArcHeight, 1e-3f);
        EXPECT_EQ(Machine(archer).m_bProjectileBurning, flame > 0);
        EXPECT_TRUE(Machine(archer).m_bProjectileActive);
        // The Step has already drawn and cleared its frame, so the arrow is queued once more to be
        // counted.
        Machine(archer).Render();
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_ITEMS, arrow), 1);

        d->m_iFlightCountdown = 0;  // landed
        Step();
        EXPECT_FALSE(Machine(archer).m_bProjectileActive);
        EXPECT_EQ(Machine(archer).m_pFireEmitter, nullptr);
    }
}

TEST_F(SoldierASMTest, ADeathPlaysOnceWithItsSoundExceptForASoldierWhoLeftTheField)
{
    struct Case
    {
        // Causes 0 and 2 play slot 34 with one sound. Cause 4 records a death time but neither
        // plays nor sounds.
        int32_t cause;
        bool animated;
    } cases[] = {{0, true}, {2, true}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        cServerBattleUnit* u = Soldier(Company(0), 10, 10);
        Step();
        const int32_t sounds = GetSoundManager().m_iObjectSounds;
        u->GetUnitData()->m_HitPoints = cFixed();
        u->GetUnitData()->m_iDeathCause = c.cause;
        Step();
        EXPECT_GT(Machine(u).m_fDeathTime, 0.0f);
        EXPECT_EQ(SlotOf(u) == 34, c.animated);
        EXPECT_EQ(GetSoundManager().m_iObjectSounds, sounds + (c.animated ? 1 : 0));
        // Two seconds, twice the length of the death animation. A machine that picked a death
        // again on every update, or went back to idling, would show here as more sounds or another
        // slot. The dead of earlier passes are still updated and have to stay silent too.
        Steps(20);
        EXPECT_EQ(GetSoundManager().m_iObjectSounds, sounds + (c.animated ? 1 : 0));
        EXPECT_EQ(SlotOf(u) == 34, c.animated);  // a dead soldier keeps his death
    }
}

TEST_F(SoldierASMTest, StakesAndMantletsAreSetDownAtTheirHandAndSinkOnceTheCompanyMoves)
{
    struct Case
    {
        int32_t formation;
        const char* hand;
        // The stake is let go by the "Detach" event at 0.5, the mantlet only when the 1.0 second
        // animation ends; each limit adds one frame. With the 0.25 window below, the stake must go
        // between 0.35 and 0.6 and the mantlet between 0.85 and 1.1, so a mantlet released by the
        // event would fail.
        float releasedBy;  // seconds after slot 49 began
    } cases[] = {{FORMATION_STAKES, "Bip01 L Hand", 0.6f}, {FORMATION_MANTLET, "Point01", 1.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hand);
        cServerBattleCompany* company = Company(0);
        cServerBattleUnit* u = Soldier(company, 10, 10);
        // The formation kind decides which item is carried and from which bone, so it is in place
        // before the setup state changes.
        company->m_pFormation = std::make_unique<cCompanyFormation>(company);
        company->m_pFormation->Create(c.formation);
        ASSERT_EQ(company->m_pFormation->GetKind(), c.formation);
        cClientAnimatedModel& graphic = *Object(u).model;
        cModelInstance* pole = graphic.m_pPoleItem;
        // State 2 on the server's side is what makes the machine begin slot 49 in the next Step.
        u->GetUnitData()->m_iSetupState = 2;
        Step();
        ASSERT_EQ(SlotOf(u), cClientSoldierASM::kSlotSetDown);
        EXPECT_EQ(pole->m_pParent, graphic.m_pInstance);
        EXPECT_EQ(pole->m_iParentBone, graphic.m_pInstance->m_pModel->FindBone(c.hand));
        EXPECT_TRUE(Machine(u).m_bCarriedShown);
        float hand[3] = {};
        float elapsed = 0.0f;
        // Counts from the frame after slot 49 began. The limit of 2 seconds ends the loop if the
        // item is never released.
        while (!Machine(u).m_bSetDown && elapsed < 2.0f) {
            graphic.m_pInstance->GetBonePosition(c.hand, hand);
            Step();
            elapsed += kSoldierFrame;
        }
        ASSERT_TRUE(Machine(u).m_bSetDown);
        EXPECT_LE(elapsed, c.releasedBy);
        EXPECT_GE(elapsed, c.releasedBy - 0.25f);
        EXPECT_FALSE(pole->IsAttached());
        EXPECT_TRUE(SlotOf(u) >= 39 && SlotOf(u) <= 41);
        const float setAt = pole->GetPosition()[2];
        Steps(3);
        EXPECT_FLOAT_EQ(pole->GetPosition()[2], setAt);  // stays while the company stands

        u->GetUnitData()->SetFlagA(D::FLAGA_MOVED, true);
        // The item sinks 0.1 in each of these frames. After nine it is 0.9 down and still counts
        // as set down; the tenth takes it a full unit down, where it is given up and no longer
        // drawn.
        for (int i = 1; i <= 9; ++i) {
            Step();
            EXPECT_NEAR(pole->GetPosition()[2], setAt - 0.1f * float(i), 1e-4f);
            EXPECT_TRUE(Machine(u).m_bSetDown);
        }
        Step();
        EXPECT_FALSE(Machine(u).m_bSetDown);
        Machine(u).Render();
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_ITEMS, pole), 0);
        (void)hand;
    }
}

TEST_F(SoldierASMTest, ASurrenderedCompanyTurnsWhite)
{
    cServerBattleCompany* company = Company(0);
    cServerBattleUnit* u = Soldier(company, 10, 10);
    cClientAnimatedModel& graphic = *Object(u).model;
    // The test supplies the material itself, holding one reference on the graphic's behalf. The
    // override on the instance adds a second, which the count of 2 below confirms.
    graphic.m_pUntintedMaterial = new cMaterial;
    Step();
    EXPECT_NE(graphic.m_pInstance->m_pOverrideMaterial, graphic.m_pUntintedMaterial);
    company->m_iState = cServerBattleCompany::STATE_SURRENDERED;
    Steps(3);
    EXPECT_EQ(graphic.m_pInstance->m_pOverrideMaterial, graphic.m_pUntintedMaterial);
    EXPECT_EQ(graphic.m_pUntintedMaterial->m_iReferences, 2);  // the graphic's and the instance's
    graphic.m_pUntintedMaterial->Release();  // the instance gives back its own
    // The reference behind this pointer has just been given back, so the pointer must not be used
    // again.
    graphic.m_pUntintedMaterial = nullptr;
}

TEST_F(SoldierASMTest, TheLeaderOfARoutingCompanySpeaksOnceAndAgainWhenItRallies)
{
    cServerBattleCompany* company = Company(0);
    cServerBattleUnit* leader = Soldier(company, 10, 10);
    // A second man in the same company shows that the voice is the leader's: with both speaking,
    // the count below would be 2.
    Soldier(company, 12, 10);
    ASSERT_EQ(company->GetLeader(), leader);
    std::map<int32_t, int32_t>& voices = GetSoundManager().m_UnitVoiceCounts;
    Step();
    company->m_iState = cServerBattleCompany::STATE_ROUTING;
    Steps(10);
    // Resting after a rout is not a rally. It must neither repeat voice 34 nor bring on voice 37;
    // only the rallied state does that.
    company->m_iState = cServerBattleCompany::STATE_RESTING;  // still routed
    Steps(10);
    // These are voice numbers, not animation slots. An entry the map does not have yet reads as 0,
    // so voices that were not spoken can be checked the same way.
    EXPECT_EQ(voices[34], 1);
    EXPECT_EQ(GetSoundManager().m_LastUnitVoice[1], leader->m_iObjectID);
    EXPECT_EQ(GetSoundManager().m_LastUnitVoice[3], 2);
    EXPECT_EQ(voices[37], 0);
    company->m_iState = cServerBattleCompany::STATE_RALLIED;
    Steps(5);
    EXPECT_EQ(voices[37], 1);
    EXPECT_EQ(voices[34], 1);
}

TEST_F(SoldierASMTest, TheLeaderWalksWithAFootstepSoundThatStopsWithHim)
{
    cServerBattleCompany* company = Company(0);
    cServerBattleUnit* leader = Soldier(company, 10, 10);
    cServerBattleUnit* other = Soldier(company, 12, 10);
    leader->GetUnitData()->SetFlagA(D::FLAGA_MOVED, true);
    other->GetUnitData()->SetFlagA(D::FLAGA_MOVED, true);
    Step();
    EXPECT_EQ(SlotOf(leader), cClientSoldierASM::kSlotWalk);
    // A sound instance of -1 means that no sound is running. Of the two men walking, only the
    // leader gets one.
    EXPECT_NE(Object(leader).m_iSoundInstance, -1);
    EXPECT_EQ(Object(other).m_iSoundInstance, -1);
    const int32_t sounds = GetSoundManager().m_iObjectSounds;
    Steps(5);
    EXPECT_EQ(GetSoundManager().m_iObjectSounds, sounds);  // one sound, kept
    leader->GetUnitData()->SetFlagA(D::FLAGA_RUNNING, true);
    Step();
    EXPECT_EQ(SlotOf(leader), cClientSoldierASM::kSlotRun);
    // The running flag stays set here. Without the moved flag it has no effect: the leader goes to
    // an idle slot and his footsteps end.
    leader->GetUnitData()->SetFlagA(D::FLAGA_MOVED, false);
    Step();
    EXPECT_EQ(Object(leader).m_iSoundInstance, -1);
    EXPECT_TRUE(SlotOf(leader) >= 39 && SlotOf(leader) <= 41);
}

TEST_F(SoldierASMTest, PickersTakeOnlyFilledSlotsAndAnEmptyRangeKeepsTheCurrentSlot)
{
    cServerBattleUnit* u = Soldier(Company(0), 10, 10);
    const cClientSoldierASM& m = Machine(u);
    // Repeated because the pickers draw at random. Over twenty draws, one that could also return
    // an empty slot would very likely show itself.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(m.PickAttackSlot(1, false, false), 0);
        EXPECT_EQ(m.PickDefenceSlot(1, false, false), 20);
        EXPECT_EQ(m.PickDeathSlot(0), 34);
        EXPECT_EQ(m.PickIdleSlot(), 39);
    }
    // Against a mounted target the table has no animation (slots 5-7).
    EXPECT_EQ(m.PickAttackSlot(1, false, true), -1);
    EXPECT_EQ(m.PickDefenceSlot(1, true, false), -1);

    // A copy, so that only the rider becomes mounted; u keeps the shared type on foot.
    cUnitType horse = m_Type;
    horse.m_Stats.m_bMounted = 1;
    cServerBattleUnit* rider = Soldier(Company(1), 12, 10);
    rider->SetUnitType(&horse);
    Step();
    // The soldier has to be idling before the fight begins, or the check after it would not show
    // that the idle was kept.
    ASSERT_TRUE(SlotOf(u) >= 39 && SlotOf(u) <= 41) << SlotOf(u);
    u->GetUnitData()->m_pMeleeTarget = rider;
    rider->GetUnitData()->m_pMeleeTarget = u;
    Step();
    Step();
    EXPECT_TRUE(SlotOf(u) >= 39 && SlotOf(u) <= 41) << SlotOf(u);  // kept its idle

    // Attack over defence picks the set: 2 or more gives set 0, one half or less gives set 2,
    // anything between gives set 1. The rows sit on the borders: 20 to 10 is still 0 but 19 to 10
    // is 1, and 6 to 10 is 1 but 5 to 10 is 2. A defence of 0 gives set 0 and must not be divided
    // by.
    struct Ratio
    {
        int32_t attack, defense, set;
    } ratios[] = {{20, 10, 0}, {30, 10, 0}, {19, 10, 1}, {10, 10, 1}, {6, 10, 1}, {5, 10, 2}, {1, 10, 2}, {5, 0, 0}};
    for (const Ratio& r : ratios)
        EXPECT_EQ(cClientSoldierASM::ChooseCombatSet(cFixed::FromInt(r.attack), cFixed::FromInt(r.defense)), r.set)
            << r.attack << " / " << r.defense;
}

TEST_F(SoldierASMTest, TheInterfaceFigureIdlesAtOnce)
{
    cServerBattleUnit* u = Soldier(Company(0), 10, 10, true);
    // Checked before any Step, so the idle has to come from setting the machine up, not from an
    // update.
    EXPECT_EQ(SlotOf(u), 39);
    EXPECT_EQ(Machine(u).m_iCombatSet, 1);
    EXPECT_TRUE(Playing(u));
    Steps(25);  // longer than the idle: it loops
    EXPECT_EQ(SlotOf(u), 39);
    EXPECT_TRUE(Playing(u));
}

}  // namespace

namespace {

// The emitter appears with the first burn level above 0 and is then kept and adjusted. The unit's
// class selects the effect and its width, the burn level its height.
TEST_F(SoldierASMTest, ABurningUnitCarriesFlamesThatFollowItsModelAsHighAsItsBurnLevel)
{
    struct Case
    {
        int32_t unitClass;
        const char* effect;
        float radius;  // x and y
    } cases[] = {{BASIC_LIGHT_INFANTRY, "SoldierFire", 1.0f}, {BASIC_CATAPULT, "Fire", 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        cServerBattleUnit* u = Soldier(Company(0), 20, 30);
        u->m_iUnitClass = c.unitClass;
        cClientAnimatedModel& graphic = *Object(u).model;
        Step();
        EXPECT_EQ(graphic.m_pEmitter, nullptr);  // not burning
        u->m_iBurnLevel = 3;
        Step();
        ASSERT_NE(graphic.m_pEmitter, nullptr);
        // A plain view for comparing identity later; the graphic still owns the emitter.
        const cParticleEmitter* first = graphic.m_pEmitter.get();
        EXPECT_NE(first->m_EffectPath.find(c.effect), std::string::npos) << first->m_EffectPath;
        // "Fire" is also found inside "SoldierFire", so the check above would pass for the
        // catapult with the soldier's effect. This one rules that out.
        EXPECT_EQ(first->m_EffectPath.find(std::string("Soldier") + c.effect), std::string::npos);
        EXPECT_EQ(first->m_pData->m_iDuration, 0);
        EXPECT_FLOAT_EQ(first->m_pData->m_vEmitRadius.x, c.radius);
        EXPECT_FLOAT_EQ(first->m_pData->m_vEmitRadius.y, c.radius);
        EXPECT_FLOAT_EQ(first->m_pData->m_vEmitRadius.z, 3.0f);
        // Only the model instance is moved; the unit stays at (20, 30). Flames placed by the
        // unit's position would fail the checks below.
        graphic.m_pInstance->SetPosition(25, 31, 2);
        u->m_iBurnLevel = 5;
        Step();
        EXPECT_EQ(graphic.m_pEmitter.get(), first);  // the same flames, moved and higher
        EXPECT_FLOAT_EQ(first->m_pData->m_vPosition.x, 25.0f);
        EXPECT_FLOAT_EQ(first->m_pData->m_vPosition.y, 31.0f);
        EXPECT_FLOAT_EQ(first->m_pData->m_vEmitRadius.z, 5.0f);
    }
}

}  // namespace

namespace {

TEST_F(SoldierASMTest, AWeaponMeshNamingNoChoreographyTakesTheTablesFirstAndAnEmptyTableNone)
{
    cServerBattleUnit* u = Soldier(Company(0), 10, 10);
    cChoreography* first = gGame.m_pChoreographies->First();
    ASSERT_NE(first, nullptr);
    // With one entry in the table, the match by name and the first entry are the same. The second
    // Init below, with a name that matches nothing, is what tests the fallback.
    EXPECT_EQ(Machine(u).m_pChoreography, first);
    m_Type.m_WeaponMesh = u"No_Such_Mesh.gr2";
    Machine(u).Init(&m_Type);
    EXPECT_EQ(Machine(u).m_pChoreography, first);
    Step();
    EXPECT_EQ(SlotOf(u), 39);

    // The tables are read once, before any machine; an empty one leaves the
    // machines without a choreography.
    m_Objects.clear();
    u->m_pClientObject = nullptr;
    gGame.m_pChoreographies->Init(cChoreographyAnimSetManager::kBuckets, 55);
    cServerBattleUnit* bare = Soldier(Company(0), 20, 10);
    EXPECT_EQ(Machine(bare).m_pChoreography, nullptr);
    // Moving would normally start the walk, so the slot staying at -1 shows that the request finds
    // nothing to play.
    bare->GetUnitData()->SetFlagA(D::FLAGA_MOVED, true);
    Steps(3);
    EXPECT_EQ(SlotOf(bare), -1);  // nothing to play: nothing changes
}

}  // namespace

namespace {

TEST_F(SoldierASMTest, OnALadderASoldierClimbsAndInAKeepOnlyHisArrowInFlightIsSeen)
{
    cServerBattleCastleComponent ladder(900, cServerBattleCastleComponent::kLadder);
    // The container and its component are locals, while the unit lives on in the fixture's battle.
    // The link is therefore cleared again before they go out of scope, here and for the keep.
    cServerBattleContainer onLadder(&ladder);
    cServerBattleUnit* climber = Soldier(Company(0), 10, 10);
    climber->m_pContainerLink = &onLadder;
    Step();
    EXPECT_NE(SlotOf(climber), cClientSoldierASM::kSlotClimb);  // not yet on its way up
    // Being linked to a ladder is not enough: with a progress of 0 the soldier does not climb, and
    // a value above 0 starts slot 54.
    climber->GetUnitData()->m_iLadderProgress = 3;
    Steps(15);  // longer than the climb: it loops
    EXPECT_EQ(SlotOf(climber), cClientSoldierASM::kSlotClimb);
    EXPECT_TRUE(Playing(climber));
    climber->m_pContainerLink = nullptr;

    cServerBattleCastleComponent keep(901, cServerBattleCastleComponent::kKeep);
    cServerBattleContainer inKeep(&keep);
    cServerBattleUnit* archer = Soldier(Company(0), 20, 10);
    cServerBattleUnit* victim = Soldier(Company(1), 60, 10);
    archer->m_pContainerLink = &inKeep;
    D* d = archer->GetUnitData();
    d->m_pRangedTarget = victim;
    d->m_iReloadCountdown = 10;
    Step();
    d->m_iReloadCountdown = 9;
    Step();
    ASSERT_EQ(SlotOf(archer), cClientSoldierASM::kSlotReady);
    cClientAnimatedModel& graphic = *Object(archer).model;
    Machine(archer).Render();
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_ITEMS, graphic.m_pCurrentProjectile), 0);  // in hand, unseen
    // Ends the frame without updating the machines, so that the extra Render above does not count
    // towards the next check.
    Frame(kSoldierFrame);
    d->m_iFlightCountdown = 8;
    // No hit victim is set for this shot, so the point where the arrow comes down is given
    // directly.
    d->m_ImpactPoint[0] = 60, d->m_ImpactPoint[1] = 10;
    Step();
    Machine(archer).Render();
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_ITEMS, graphic.m_pProjectiles[1]), 1);  // in flight
    archer->m_pContainerLink = nullptr;
}

}  // namespace

namespace {

// Arrows whose flight lasts as long as the reload: the server lets the next
// one go in the tick the last one lands, so its flight countdown never rests
// at 0. Every shot still plays and leaves the hand, the arrow flies on while
// the archer idles after his shot, and a set without a ready animation shoots
// from its idle without taking the arrow in hand first.
TEST_F(SoldierASMTest, BackToBackShotsEachLeaveTheHandAndFlyTheirWholeWay)
{
    // The order matters. The second pass empties the ready slot in the choreography that all
    // soldiers of this test share, so the pass that needs it runs first. TearDown throws the
    // changed table away.
    for (const bool withReady : {true, false}) {
        SCOPED_TRACE(withReady ? "with a ready animation" : "without one");
        cServerBattleUnit* archer = Soldier(Company(0), 12, 12);
        cServerBattleUnit* victim = Soldier(Company(1), 60, 12);
        if (!withReady)
            for (int32_t set = 0; set < cClientSoldierASM::kSets; ++set)
                Machine(archer).m_pChoreography->GetSet(set)->SetSlotFile(cClientSoldierASM::kSlotReady, "");
        D* d = archer->GetUnitData();
        cClientAnimatedModel& graphic = *Object(archer).model;
        d->m_pRangedTarget = victim;
        d->m_iHitCount = 1;
        d->m_pHitVictims[0] = victim;
        d->m_iReloadCountdown = 10;
        Step();
        d->m_iReloadCountdown = 9;
        Step();
        EXPECT_EQ(SlotOf(archer) == cClientSoldierASM::kSlotReady, withReady);
        EXPECT_EQ(Machine(archer).m_bProjectileActive != 0, withReady) << "an arrow in hand only with the ready";
        const float targetHeight = cClientASM::GetGroundElevation(archer, 60, 12) + 6.0f;
        // The launch point read below is the machine's own array, which the next shot writes
        // again. The first shot's values are copied here to compare the later ones with.
        float firstFrom[3] = {};
        for (int shot = 0; shot < 3; ++shot) {
            SCOPED_TRACE(shot);
            const int32_t sounds = GetSoundManager().m_iObjectSounds;
            // After the first shot, the flight countdown goes from 1 straight to 10. The new shot
            // shows only as a rise in the count, so a machine waiting for 0 would miss it.
            d->m_iFlightCountdown = d->m_iReloadCountdown = 10;  // let go as the last one lands
            Step();
            EXPECT_TRUE(IsSoldierAttack(SlotOf(archer))) << SlotOf(archer);
            EXPECT_EQ(GetSoundManager().m_iObjectSounds, sounds + 1);
            cModelInstance* arrow = graphic.m_pCurrentProjectile;
            ASSERT_EQ(arrow, graphic.m_pProjectiles[1]);
            EXPECT_FALSE(arrow->IsAttached());
            const float* from = Machine(archer).m_LaunchPoint;
            // An arrow that started its next flight from where the last one came down would begin
            // about 48 away, near the victim at x 60.
            EXPECT_LT(std::hypot(from[0] - 12.0f, from[1] - 12.0f), 3.0f) << "it leaves the archer's hand";
            if (shot == 0)
                std::copy(from, from + 3, firstFrom);
            // The hand rises by up to 0.1 within an animation, and the shots may begin at
            // different points of one. The tolerance covers that but not a start from another
            // place.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(from[i], firstFrom[i], 0.15f) << "every shot leaves the same hand";
            EXPECT_NEAR(arrow->GetPosition()[0], from[0], 1e-3f);
            // Nine frames take 0.9 seconds and the attack animation 0.5, so the arrow has to
            // outlast the archer's shot. With 5 of 10 ticks left it should be half way and at the
            // top of its arc.
            for (int32_t f = 9; f >= 1; --f) {
                d->m_iFlightCountdown = d->m_iReloadCountdown = f;
                Step();
                ASSERT_TRUE(Machine(archer).m_bProjectileActive) << "landed early at " << f;
                ASSERT_EQ(graphic.m_pCurrentProjectile, arrow);
                if (f == 5) {
                    EXPECT_NEAR(arrow->GetPosition()[0], (from[0] + 60.0f) / 2, 1e-3f);
                    EXPECT_NEAR(arrow->GetPosition()[2], (from[2] + targetHeight) / 2 + cClientSoldierASM::kArcHeight,
                                1e-3f);
                }
            }
            // The shot (half a second) is over: the archer idles while it flies.
            EXPECT_TRUE(SlotOf(archer) >= 39 && SlotOf(archer) <= 41) << SlotOf(archer);
            Machine(archer).Render();
            EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_ITEMS, arrow), 1);
        }
        d->m_iFlightCountdown = 0;  // the last one lands, no other follows
        d->m_iHitCount = 0;
        d->m_pRangedTarget = nullptr;
        Step();
        EXPECT_FALSE(Machine(archer).m_bProjectileActive);
        m_Objects.clear();
    }
}

}  // namespace
