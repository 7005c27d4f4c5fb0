// The battle level's client objects: a company's soldiers, its interface
// soldier and record; a siege engine's crew at its alignment bones; the
// vector game's symbols; the owners' default colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientRandom.h"
#include "client/cClientSiegeWeaponGraphic.h"
#include "client/cClientSoldierASM.h"
#include "core/CrtRand.h"
#include "core/RandomGenerator.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "shell/util_Game.h"
#include "../render/ModelFixture.h"
#include "client/cClientGraphic.h"

namespace
{
// SetUp makes house 2 the local player, so a company of house 2 is the player's own and one of
// house 5 is somebody else's; the interface soldier depends on that difference.
constexpr int32_t kLocalHouse = 2;
constexpr int32_t kOtherHouse = 5;

// A model whose skeleton has a root and the named bones (one box follows the root).
gltf_build::Builder BattleSkeletonModel(const std::vector<std::string>& bones)
{
    gltf_build::Builder b;
    const int root = b.AddNode("Root", -1);
    // The root goes in first, so joint 0 is the root and the bone bones[i] becomes joint i + 1;
    // the inverse bind matrices below are built in the same order.
    std::vector<int> joints = {root};
    // Every named bone is a direct child of the root, 0.5 along x. All bones share one place, so
    // the tests tell them apart by name only.
    for (const std::string& name : bones)
        joints.push_back(b.AddNode(name, root, {0.5, 0, 0}));
    std::vector<gltf_build::Builder::Vertex> vertices;
    std::vector<uint16_t> indices;
    const float lo[3] = {-0.5f, 0.0f, -0.5f}, hi[3] = {0.5f, 1.0f, 0.5f};
    gltf_build::AppendBox(vertices, indices, lo, hi, [](gltf_build::Builder::Vertex& v) { v.weights[0] = 1.0f; });
    std::vector<float> inverseBind;
    for (size_t i = 0; i < joints.size(); ++i)
    {
        // An inverse bind matrix undoes the joint's rest position. The root rests at 0 and needs
        // no shift; a bone rests at +0.5 and needs -0.5. The translation sits in elements 12 to
        // 14, so x is the thirteenth value. Changing the bone offset above means changing this
        // number too.
        const float x = i == 0 ? 0.0f : -0.5f;
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        inverseBind.insert(inverseBind.end(), m, m + 16);
    }
    b.AddMesh(root, "Body", vertices, indices, joints, inverseBind);
    return b;
}

// Gives each test a stand-alone server battle with a client-side info object beside it. Tests
// build server companies with Company and AddUnit, hand them to the client creation code, and read
// the resulting objects back from m_Info.m_Units in the order they were appended.
class ClientBattleObjects : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        Start();
        // The global battle system is swapped for the fixture's own, and the old pointer is kept
        // so that TearDown can put it back; the local player's number is handled the same way.
        m_pSavedCombats = std::exchange(g_pResourceBattleSystem, &m_Combats);
        m_Combats.m_pStandAloneBattle = &m_Battle;
        m_iSavedPlayer = std::exchange(gGame.m_User.m_iPlayerID, kLocalHouse);
        const std::string soldiers = "Graphics/Battle Level/Soldiers/Meshes/High/";
        // The soldier meshes are written before any company is made, since the tests expect each
        // soldier to have a model instance. The engineer's mesh is there for the siege crews,
        // which have no cUnitType of their own in this fixture.
        WriteModel(soldiers + "Archer.gr2", gltf_build::MakeWalkerModel());
        WriteModel(soldiers + "Knight.gr2", gltf_build::MakeWalkerModel());
        WriteModel(soldiers + "Engineer_WLDR.gr2", gltf_build::MakeWalkerModel());
        m_Archer = Type("Archer", BASIC_MISSILE, u"Archer.gr2", 200);
        m_Knight = Type("Knight", BASIC_HEAVY_CAVALRY, u"Knight.gr2", 0);
        m_Info.CreateClientBattle(0);
    }

    void TearDown() override
    {
        // The client objects go first, while the server battle and the globals are still in place.
        // From here on m_Info refers to a destroyed object and must not be used.
        m_pInfo.reset();
        // m_Battle is declared after m_Combats and so is destroyed before it; clearing the pointer
        // keeps m_Combats from pointing at a dead battle in between.
        m_Combats.m_pStandAloneBattle = nullptr;
        g_pResourceBattleSystem = m_pSavedCombats;
        gGame.m_User.m_iPlayerID = m_iSavedPlayer;
        ModelTest::TearDown();
    }

    static cUnitType Type(const char* name, int32_t basic, const char16_t* mesh, int32_t range,
                          const char* basicText = "")
    {
        cUnitType type;
        type.m_Name = name;
        type.m_Stats.m_iBasicType = basic;
        type.m_Stats.m_iRange = range;
        type.m_Mesh = mesh;
        type.m_BasicTypeText = basicText;
        return type;
    }

    // Registers the new unit in three places: the battle's master list, the battle's units and the
    // company. Each unit stands at (30, 42), the position the first test expects to find in the
    // client graphic.
    cServerBattleUnit* AddUnit(cServerBattleCompany* company)
    {
        auto* u = new cServerBattleUnit;
        u->SetData(new cServerBattleUnitData);
        u->GetData()->m_Position[0] = 30.0f;
        u->GetData()->m_Position[1] = 42.0f;
        u->m_pServerCompany = company;
        m_Battle.AddObjectToMasterList(u);
        m_Battle.AddUnit(u);
        company->AddUnit(u);
        return u;
    }

    // Builds a server company only; no client object exists until a test passes the company to
    // CreateClientCompany or its units to the vector game.
    cServerBattleCompany* Company(int32_t player, const cUnitType& type, int32_t men)
    {
        cServerBattleCompany* company = m_Battle.AddCompany(player);
        // The company stores the address of the caller's type, not a copy of it.
        company->m_pUnitType = &type;
        for (int32_t i = 0; i < men; ++i)
            AddUnit(company);
        // Written outright, so the count ends at men whatever adding the units did to it. A unit
        // added later through AddUnit, such as the knight, does not pass through this line.
        company->m_iUnitCount = men;
        return company;
    }

    cServerResourceBattleSystem m_Combats;
    cServerResourceBattleSystem* m_pSavedCombats = nullptr;
    cServerBattle m_Battle{0, 0, 0, 0, 0};
    int32_t m_iSavedPlayer = -1;
    cUnitType m_Archer, m_Knight;
    // Held by pointer so that TearDown can destroy it ahead of the other members. It has to be
    // declared before m_Info, because members are initialised in declaration order and the
    // reference binds to *m_pInfo.
    std::unique_ptr<cClientResourceBattleInfo> m_pInfo = std::make_unique<cClientResourceBattleInfo>();
    cClientResourceBattleInfo& m_Info = *m_pInfo;
    cClientFullGame m_Game;
};

TEST_F(ClientBattleObjects, ALocalCompanyGetsItsSoldiersItsInterfaceSoldierAndItsRecordFirst)
{
    // This company is made first so that the record list is not empty; otherwise finding the new
    // record at the front would prove nothing about the order.
    cServerBattleCompany* earlier = Company(kOtherHouse, m_Archer, 1);
    CreateClientCompany(&m_Game, &m_Info, earlier, &m_Archer, &m_Knight, 0, -1);
    // The unit list is shared by all companies, so the objects of the next one start at this
    // index.
    const int32_t before = m_Info.m_Units.Count();

    cServerBattleCompany* company = Company(kLocalHouse, m_Archer, 20);
    // The knight is the 21st unit of the company and is also named as its m_pKnight, which is how
    // the creation code can tell him from the 20 archers.
    company->m_pKnight = AddUnit(company);
    cClientCompany* record = CreateClientCompany(&m_Game, &m_Info, company, &m_Archer, &m_Knight, 7, 12);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(m_Info.m_Units.Count() - before, 21) << "20 archers and the knight";
    EXPECT_EQ(m_Info.GetClientBattle()->m_Companies.front(), record) << "the newest record heads the list";
    EXPECT_EQ(record->m_iLeaderValue, 7);
    EXPECT_EQ(record->m_iVassalID, 12);
    ASSERT_NE(record->GetInterfaceSoldier(), nullptr);
    EXPECT_NE(dynamic_cast<cClientInterfaceSoldierASM*>(record->GetInterfaceSoldier()->m_pASM), nullptr);

    int32_t knights = 0;
    for (int32_t i = before; i < m_Info.m_Units.Count(); ++i)
    {
        cClientGameObject* o = m_Info.m_Units.GetAt(i);
        ASSERT_NE(o->m_pServerBattleObject, nullptr);
        EXPECT_EQ(o->m_pServerBattleObject->m_pClientObject, o) << "the unit shows its client object";
        // The interface soldier hangs on the record alone and is not one of the listed units,
        // which is why the count above is 21 and not 22.
        EXPECT_NE(o, record->GetInterfaceSoldier());
        EXPECT_NE(dynamic_cast<cClientSoldierASM*>(o->m_pASM), nullptr);
        auto* graphic = static_cast<cClientAnimatedModel*>(o->m_pGraphic);
        EXPECT_NE(graphic->GetModelInstance(), nullptr);
        // Target and previous position are both taken from the server unit at creation; one check
        // reads x and the other y, so between them they cover both AddUnit values.
        EXPECT_EQ(graphic->m_TargetPosition[0], 30.0f);
        EXPECT_EQ(graphic->m_PreviousPosition[1], 42.0f);
        if (std::string(o->GetName()) == "Knight")
        {
            ++knights;
            EXPECT_EQ(o->m_pServerBattleObject, company->m_pKnight);
        }
    }
    EXPECT_EQ(knights, 1) << "the knight takes the leader's unit type";
    // Another house's company has no interface soldier.
    EXPECT_EQ(m_Info.GetClientBattle()->FindCompany(earlier->GetCompanyID())->GetInterfaceSoldier(), nullptr);
}

// Each case writes an engine model with a chosen set of bones, creates a one-unit company from it
// and checks how many crew members appear, in which order and at which bones.
TEST_F(ClientBattleObjects, ASiegeEngineGetsACrewMemberPerAlignmentBone)
{
    const std::string engines = "Graphics/Castles/BL SIEGE WEAPONS/";
    struct Case
    {
        const char* what;
        int32_t basic;
        const char* basicText;
        const char16_t* mesh;
        // Bones that should receive a crew member must come first and in place order, because
        // place i is compared with bones[i]. Bones that should be ignored follow: the trebuchet's
        // F node adds nobody to the four from A to D, and the tower's third name has its letter in
        // the wrong position.
        std::vector<std::string> bones;
        int32_t crew;
    } cases[] = {
        {"trebuchet with four nodes", BASIC_TREBUCHET, "Trebuchet", u"Trebuchet.gr2",
         {"Alignment_Trebuchet_A_Node", "Alignment_Trebuchet_B_Node", "Alignment_Trebuchet_C_Node",
          "Alignment_Trebuchet_D_Node", "Alignment_Trebuchet_F_Node"},
         4},
        {"siege tower names its nodes the other way", BASIC_TOWER, "Tower", u"Tower.GR2",
         {"Alignment_Tower_Node_A", "Alignment_Tower_Node_B", "Alignment_Tower_A_Node"}, 2},
        {"cauldron without its bone", BASIC_CAULDRON, "Cauldron", u"Cauldron_Small.gr2", {"Alignment_Cauldron_A_Node"},
         0},
        {"cauldron with its bone", BASIC_CAULDRON, "Cauldron", u"Cauldron_Main.gr2", {"Cauldron_Main"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string file = U16ToUtf8(c.mesh);
        WriteModel(engines + file, BattleSkeletonModel(c.bones));
        // Cuts the four-character extension in either letter case, so Tower.GR2 becomes Tower and
        // the next models are Tower_HDamage.gr2 and Tower_Rubble.gr2. The undamaged model has to
        // be written before this, under its full name.
        file.resize(file.size() - 4);
        WriteModel(engines + file + "_HDamage.gr2", BattleSkeletonModel(c.bones));
        WriteModel(engines + file + "_Rubble.gr2", BattleSkeletonModel({}));
        const cUnitType type = Type(c.basicText, c.basic, c.mesh, 0, c.basicText);
        cServerBattleCompany* company = Company(kOtherHouse, type, 1);
        const int32_t before = m_Info.m_Units.Count();
        CreateClientCompany(&m_Game, &m_Info, company, &type, &type, 0, -1);
        // One object for the engine plus its crew: the trebuchet adds 1 + 4 = 5 objects, the
        // cauldron without its bone just 1.
        ASSERT_EQ(m_Info.m_Units.Count() - before, 1 + c.crew);
        // The engine is appended before its crew, so it sits at index before and the crew member
        // of place i at before + 1 + i.
        cClientGameObject* engine = m_Info.m_Units.GetAt(before);
        auto* graphic = dynamic_cast<cClientSiegeWeaponGraphic*>(engine->m_pGraphic);
        ASSERT_NE(graphic, nullptr);
        EXPECT_EQ(company->GetFirstUnit()->m_pClientObject, engine) << "the unit shows the engine, not its crew";
        // Runs over every place, not just the filled ones, so that the places beyond the expected
        // crew are checked to be null.
        for (int32_t i = 0; i < cClientSiegeWeaponGraphic::kCrewPlaces; ++i)
        {
            cClientGameObject* crew = graphic->GetCrew(i);
            EXPECT_EQ(crew != nullptr, i < c.crew) << "place " << i;
            if (!crew)
                continue;
            EXPECT_EQ(crew, m_Info.m_Units.GetAt(before + 1 + i));
            EXPECT_STREQ(crew->GetName(), "SiegeEngineer");
            EXPECT_EQ(std::string(graphic->GetCrewNode(i)), c.bones[size_t(i)]);
            EXPECT_TRUE(crew->m_pGraphic->GetModelInstance()->IsAttached()) << "stands at its node";
        }
    }
}

TEST_F(ClientBattleObjects, TheVectorGameDrawsLineSymbolsAndNothingElse)
{
    cClientVectorGame vector;
    struct Case
    {
        int32_t player;
        bool engine;
        // Player 0 is expected in red and player 5 in blue, and neither is the local house 2. A
        // soldier's symbol has size 2 and an engine's size 8.
        float red, blue, size;
    } cases[] = {{0, false, 180, 0, 2}, {kOtherHouse, true, 0, 180, 8}, {kOtherHouse, false, 0, 180, 2}, {0, true, 180, 0, 8}};
    for (const Case& c : cases)
    {
        cServerBattleCompany* company = Company(c.player, m_Archer, 1);
        cServerBattleUnit* unit = company->GetFirstUnit();
        // Both calls receive the same archer type, so the difference in size comes from the method
        // called and not from the unit type. One takes the whole info object and the other only
        // its unit list, yet both append to m_Info.m_Units.
        cClientGameObject* o = c.engine ? vector.CreateSiegeWeapon(unit, &m_Info, &m_Archer)
                                        : vector.CreateSoldier(unit, &m_Info.m_Units, &m_Archer);
        ASSERT_NE(o, nullptr);
        auto* graphic = dynamic_cast<cClientVectorGraphic*>(o->m_pGraphic);
        ASSERT_NE(graphic, nullptr);
        EXPECT_EQ(graphic->m_fRed, c.red);
        EXPECT_EQ(graphic->m_fGreen, 0.0f);
        EXPECT_EQ(graphic->m_fBlue, c.blue);
        EXPECT_EQ(graphic->m_fSymbolSize, c.size);
        EXPECT_STREQ(o->GetName(), "Vector Combat Unit");
        EXPECT_EQ(unit->m_pClientObject, o);
        EXPECT_EQ(m_Info.m_Units.GetAt(m_Info.m_Units.Count() - 1), o);
    }
    // Castle parts and interface soldiers have no symbol here, so these three calls return null,
    // even with null arguments.
    EXPECT_EQ(vector.CreateBattleCastleComponent(nullptr, nullptr, &m_Info, 0), nullptr);
    EXPECT_EQ(vector.CreateCastleComponent(nullptr, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(vector.CreateInterfaceSoldier(nullptr, &m_Archer), nullptr);
}

TEST_F(ClientBattleObjects, AHouseWithoutAPlayerHasItsDefaultColour)
{
    // Filled in red, green, blue order; the bytes are widened to int below to compare with plain
    // number lists.
    uint8_t rgb[3];
    cClientFullGame::GetOwnerColor(0, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{150, 34, 58}));
    cClientFullGame::GetOwnerColor(7, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{0, 40, 164}));
}

TEST_F(ClientBattleObjects, SpritesLoopTheirAnimationAtAClientSpeedAndLeaveTheGameSequencesAlone)
{
    WriteModel("Graphics/Sway.gr2", gltf_build::MakeWalkerModel());  // it walks on the spot
    WriteModel("Graphics/Still.gr2", BattleSkeletonModel({}));

    // A copy of the generator, taken before any sprite is made, to compare its state with
    // afterwards.
    const RandomGenerator game = g_randomGenerator;
    CrtSrand(77);
    // Takes the first number that seed 77 yields, then seeds again to rewind. If creating a sprite
    // drew even one number from the C runtime, the CrtRand call at the end would return a later
    // one and the test would fail.
    const int expectedCrt = CrtRand();
    CrtSrand(77);
    const float at[3] = {12.0f, 18.0f, 0.0f};
    EXPECT_EQ(m_Game.CreateMapSprite(u"Graphics/Missing.gr2", at, cFixed(), 1.0f, nullptr, "none", 3, false), nullptr);
    // The returned sprites are held here by unique_ptr, so the test deletes them itself.
    std::unique_ptr<cClientGameObject> still(
        m_Game.CreateMapSprite(u"Graphics/Still.gr2", at, cFixed::FromFloat(0.25f), 2.0f, nullptr, "still", 2, false));
    std::unique_ptr<cClientGameObject> sway(
        m_Game.CreateMapSprite(u"Graphics/Sway.gr2", at, cFixed(), 1.0f, nullptr, "sway", 3, false));
    ASSERT_TRUE(still && sway);
    EXPECT_STREQ(sway->GetName(), "sway");
    cModelInstance* stillInstance = still->m_pGraphic->GetModelInstance();
    EXPECT_EQ(stillInstance->m_pCurrentControl, nullptr) << "no animation: it stands still";
    EXPECT_EQ(stillInstance->m_fScaleX, 2.0f);
    // The direction is given in whole turns and stored as a negative angle in radians: 0.25
    // becomes -0.25 * 6.2831853, about -1.5708.
    EXPECT_NEAR(stillInstance->GetFacing(), -0.25f * 6.2831853f, 1e-4f);
    EXPECT_EQ(static_cast<cClientModel*>(still->m_pGraphic)->m_iDetailLevel, 2);
    cControl* control = sway->m_pGraphic->GetModelInstance()->m_pCurrentControl;
    ASSERT_NE(control, nullptr) << "the file's animation loops";
    EXPECT_EQ(g_randomGenerator.GetState(), game.GetState()) << "the game's generator is left alone";
    EXPECT_EQ(CrtRand(), expectedCrt) << "and so is the C runtime's sequence";
}
}  // namespace

namespace
{
// A network client mirrors the server's combat with its battle object, and
// both go when the server destroys the combat; a closed battle is over.
TEST(ClientCombatNotifications, ACombatComesAndGoesWithItsBattleObject)
{
    // This test has no fixture, so it installs its own battle system and battle list in the
    // globals and puts the old ones back at the end, before these locals are destroyed.
    cServerResourceBattleSystem combats;
    cServerResourceBattleSystem* pSavedCombats = std::exchange(g_pResourceBattleSystem, &combats);
    cClientBattleList battles;
    cClientBattleList* pSavedList = std::exchange(g_pClientBattleList, &battles);
    cClientGame game;
    const float at[3] = {60.0f, 90.0f, 0.0f};

    // The combat is unknown at this point, so the notification creates both the combat and its
    // battle object; 31 is the number under which both are found again.
    game.NotifyCombatCreated(0, 31, at, -1);
    ASSERT_NE(combats.GetCombat(31), nullptr) << "made from the arguments";
    EXPECT_EQ(combats.GetCombat(31)->GetPosition()[0], 60.0f);
    ASSERT_NE(battles.FindBattleObject(31), nullptr);
    game.NotifyCombatCreated(0, 31, at, -1);
    EXPECT_EQ(combats.GetCombatCount(), 1) << "a known combat is not made again";
    EXPECT_EQ(battles.GetCount(), 1);

    // Closing only sets the over flag; the combat can still be looked up until the destroy
    // notification below removes it together with its battle object.
    game.NotifyBattleClosed(31);
    EXPECT_TRUE(combats.GetCombat(31)->m_uFlags & cServerResourceBattleData::FLAG_OVER);

    game.NotifyCombatDestroyed(31);
    EXPECT_EQ(combats.GetCombat(31), nullptr);
    EXPECT_EQ(battles.FindBattleObject(31), nullptr);

    g_pClientBattleList = pSavedList;
    g_pResourceBattleSystem = pSavedCombats;
}
}  // namespace
