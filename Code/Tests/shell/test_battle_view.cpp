// The battle view: the battle map request built from the kingdom map around
// a combat, entering a combat's battle and leaving it as the local user or as
// a watcher.
#include "ShellFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "battle/cBattleMap.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "client/cClientBattle.h"
#include "core/FileSystem.h"
#include "interface/cResourceLevelInterface.h"
#include "maps/cKingdomMap.h"
#include "render/cCamera.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceParcel.h"
#include "sound/cSoundManager.h"

namespace
{
// The message system keeping the presence requests {player, kind, battle}.
class PresenceKeeper : public cMessageSystemSinglePlayer
{
public:
    void RequestPlayerPresence(int32_t player, int32_t kind, int32_t battle) override
    {
        // Requests are kept in call order, so a test can compare the whole list and also see that
        // no extra request was made.
        m_Requests.push_back({player, kind, battle});
    }
    std::vector<std::vector<int32_t>> m_Requests;
};

// A battle system that knows the combats it is given.
class KnownCombats : public cServerResourceBattleSystem
{
public:
    cServerResourceBattleData* GetCombat(int32_t id) const override
    {
        for (cServerResourceBattleData* c : m_Combats)
            if (c->GetID() == id)
                return c;
        // An id outside the list gives null, which is how entering combat 13 meets a combat the
        // system does not know.
        return nullptr;
    }
    // These pointers own nothing. ShowBattle replaces the whole list, so one combat at a time is
    // known.
    std::vector<cServerResourceBattleData*> m_Combats;
};

// Fixture that swaps the game's global message system, battle system and tuning for its own, and
// puts them back in TearDown. It gives each test a blank kingdom map, and ShowBattle adds a combat
// that is already being shown.
class BattleViewTest : public ShellTest
{
protected:
    // With 8 tiles a side, everything within three tiles of (4, 4) lies on the map (1 to 7), while
    // (0, 0) serves as a corner with off-map neighbours.
    static constexpr int32_t kSize = 8;

    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(gGame.m_MapList.initialize());
        auto map = std::make_unique<cKingdomMap>();
        map->BuildBlankMap(kSize);
        ASSERT_TRUE(map->CreateTileIdGrid(kSize, kSize, false));
        // The raw pointer has to be taken before the map is moved into the map list, which owns it
        // from then on.
        m_pMap = map.get();
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        gGame.m_MapList.SetCurrentMap(KINGDOM);
        // The tuning is global and some tests change it by script, so the old values are kept and
        // the test starts from the struct's defaults.
        m_SavedTuning = g_BattleMapTuning;
        g_BattleMapTuning = sBattleMapTuning();

        auto keeper = std::make_unique<PresenceKeeper>();
        m_pKeeper = keeper.get();
        // The real message system is parked here and not destroyed. Moving it back in TearDown
        // also destroys the keeper, after which m_pKeeper is no longer valid.
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        gGame.m_pMessageSystem = std::move(keeper);
        m_pSavedSystem = std::exchange(g_pResourceBattleSystem, &m_System);
        // Player 0 is the local user, so LeaveCombat(0) is the user leaving, and any other number
        // is somebody else.
        gGame.m_User.m_iPlayerID = 0;
        GetSoundManager() = cSoundManager();
    }

    void TearDown() override
    {
        // The global points at a member of this fixture, so it must be put back before the fixture
        // is destroyed.
        g_pResourceBattleSystem = m_pSavedSystem;
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        g_BattleMapTuning = m_SavedTuning;
        gGame.m_User.m_iPlayerID = -1;
        gGame.m_bBattleWatched = gGame.m_bBattleByte3 = 0;
        // m_pMap points at a map held by this list and must not be used past this line.
        gGame.GetMapList().DeleteMaps();
        ShellTest::TearDown();
    }

    // The tile's only layer.
    void Paint(int32_t x, int32_t y, int32_t layer) { m_pMap->SetTileLayer(x, y, layer, 1); }

    // Each call fills a new request, so a field set for one case cannot show up in the next.
    cBattleMap Request(int32_t x = 4, int32_t y = 4, bool noSettlement = false)
    {
        cBattleMap request;
        gGame.BuildBattleMapRequest(x, y, noSettlement, request);
        return request;
    }

    // A combat with a tactical battle on the combat map, shown to the user.
    cServerResourceBattleData& ShowBattle(int32_t battleID)
    {
        // The combat and its battle share one id, so a single number finds the combat in m_System,
        // the battle in the server game and the entry in the presence requests.
        m_Combat.m_iObjectId = battleID;
        m_Combat.m_pBattle = GetServerGame().CreateServerBattle(battleID, 0, 0, 0, 0, 1, 0, 2, 0);
        m_System.m_Combats = {&m_Combat};
        // The shown state is set by hand and not through EnterCombat, so the tests of leaving do
        // not depend on entering working.
        m_System.m_pStandAloneBattle = m_Combat.m_pBattle;
        m_System.m_pCurrentCombat = &m_Object;
        m_System.m_pCurrentCombatMap = &m_Record;
        // This must be a real change from the kingdom map to the combat map, since the camera test
        // relies on the kingdom's camera being kept at that moment.
        gGame.m_MapList.SetCurrentMap(COMBAT);
        gGame.m_uFlags |= GAME_FLAG_GAME_START_COMBAT;
        // Marks the battle as watched. A test that wants the user's own tactical battle sets
        // m_bTacticalBattleOpen afterwards.
        gGame.m_bBattleWatched = 1;
        return m_Combat;
    }

    cKingdomMap* m_pMap = nullptr;
    PresenceKeeper* m_pKeeper = nullptr;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
    KnownCombats m_System;
    cServerResourceBattleSystem* m_pSavedSystem = nullptr;
    cServerResourceBattleObject m_Object;
    // A reference into m_Object, so m_Object has to stay declared before it: members are
    // initialised in declaration order.
    cServerResourceBattleData& m_Combat = m_Object.GetBattleData();
    cServerCombatMap m_Record;
    sBattleMapTuning m_SavedTuning;
};

// m_iWater is a code and not an amount: 0 for none, 1 for shallow, 2 for deep, 4 for both, and 3
// for a building flag on the tile when no water is near.
TEST_F(BattleViewTest, WaterNearTheTile)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<int32_t>> tiles;  // {x, y, layer}
        uint16_t flags;                           // of the tile (4, 4)
        int32_t water;
    } const kCases[] = {
        {"dry grass", {}, 0, 0},
        {"shallow water next to it", {{5, 5, SHALLOW_WATER}}, 0, 1},
        {"shallow water on the tile", {{4, 4, SHALLOW_WATER}}, 0, 1},
        {"deep water within one tile, no shallow", {{3, 4, DEEP_WATER}}, 0, 2},
        {"deep water two tiles off", {{6, 4, DEEP_WATER}}, 0, 0},
        {"deep and shallow", {{3, 4, DEEP_WATER}, {5, 3, SHALLOW_WATER}}, 0, 4},
        {"a building on the tile", {}, 0x200, 3},
        {"water wins over the building", {{3, 3, DEEP_WATER}}, 0x200, 2},
    };
    for (const Case& c : kCases)
    {
        m_pMap->BuildBlankMap(kSize);
        // All sixteen flag bits are cleared first, so the 0x200 of one case cannot leak into the
        // next, whatever the blank map does with flags.
        m_pMap->SetTileFlags(4, 4, 0xFFFF, false);
        m_pMap->SetTileFlags(4, 4, c.flags, true);
        for (const auto& t : c.tiles)
            Paint(t[0], t[1], t[2]);
        EXPECT_EQ(Request().m_iWater, c.water) << c.what;
    }
    // The tuning widens the search.
    m_pMap->BuildBlankMap(kSize);
    // Tile (6, 4) is two tiles from (4, 4), so radius 1 misses it and radius 2 finds it. After the
    // script raises the radius to 2, the request reports shallow water.
    Paint(6, 4, SHALLOW_WATER);
    EXPECT_FALSE(gGame.HasLayerNear(4, 4, 1, SHALLOW_WATER));
    EXPECT_TRUE(gGame.HasLayerNear(4, 4, 2, SHALLOW_WATER));
    ASSERT_TRUE(Run("2 SetRiverTileRadiusCheck"));
    EXPECT_EQ(Request().m_iWater, 1);
    // Each word takes the number before it. The four values all differ, so a word writing to the
    // wrong field would fail one of the checks below.
    ASSERT_TRUE(Run("3 SetCoastTileRadiusCheck 0.5 SetAdjacentTileTerrainWeight 2.0 SetEncounterTileTerrainWeight "
                    "7.5 SetTerrainElevationTolerance"));
    EXPECT_EQ(g_BattleMapTuning.iDeepWaterRadius, 3);
    EXPECT_FLOAT_EQ(g_BattleMapTuning.fNeighbourWeight, 0.5f);
    EXPECT_FLOAT_EQ(g_BattleMapTuning.fCentreWeight, 2.0f);
    EXPECT_FLOAT_EQ(g_BattleMapTuning.fReliefThreshold, 7.5f);
    EXPECT_EQ(StackAfter("SHALLOW_WATER DEEP_WATER SCRUB_WOODS"), "7 8 3");
}

// Keeps the shipped script and the defaults of sBattleMapTuning in step: whoever changes a value
// in one must change it in the other.
TEST_F(BattleViewTest, TheShippedTuningScriptGivesEveryValue)
{
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/battlemaps.gs");
    ASSERT_TRUE(in);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every field gets a wrong value first, so one that the script forgets stays at 9 and fails
    // against the defaults.
    g_BattleMapTuning = {9, 9, 9.0f, 9.0f, 9.0f};
    ASSERT_TRUE(Run(script));
    // An empty stack shows that every number in the script was taken by a word.
    EXPECT_EQ(Interp()->OperandCount(), 0);
    const sBattleMapTuning d;
    EXPECT_EQ(g_BattleMapTuning.iShallowWaterRadius, d.iShallowWaterRadius);
    EXPECT_EQ(g_BattleMapTuning.iDeepWaterRadius, d.iDeepWaterRadius);
    EXPECT_FLOAT_EQ(g_BattleMapTuning.fNeighbourWeight, d.fNeighbourWeight);
    EXPECT_FLOAT_EQ(g_BattleMapTuning.fCentreWeight, d.fCentreWeight);
    EXPECT_FLOAT_EQ(g_BattleMapTuning.fReliefThreshold, d.fReliefThreshold);
}

// The centre tile weighs 1.0 and each neighbour 0.25, 3.0 in all. The heaviest class is the
// ground. A second class is given only when the first has less than two thirds of the total: swamp
// at 1.0 + 4 x 0.25 = 2.0 just reaches it and stands alone.
TEST_F(BattleViewTest, GroundClassesOfTheBlock)
{
    // The 3 x 3 block around (4, 4), row by row from (3, 3).
    struct Case
    {
        const char* what;
        int32_t block[9];
        // These are class numbers, not layer numbers: layers 0, 2 and 4 give class 1, layer 1
        // gives 2, layer 3 gives 3 and layer 5 gives 4. A second of 0 means there is none.
        int32_t ground, second;
    } const kCases[] = {
        {"all grass", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0},
        {"meadow and dirt count as grass", {2, 4, 2, 4, 2, 4, 2, 4, 0}, 1, 0},
        {"swamp with scrub at a third keeps one class", {3, 3, 3, 3, 5, 5, 5, 5, 5}, 4, 0},
        // swamp 1.0 + 3 x 0.25 = 1.75 against scrub 5 x 0.25: below two thirds of 3.0
        {"half swamp, half scrub", {5, 3, 5, 3, 5, 3, 5, 3, 3}, 4, 3},
        {"rocky with a little grass keeps one class", {1, 1, 1, 1, 1, 1, 1, 0, 0}, 2, 0},
        // a centre of no class: scrub and swamp tie at 1.0, the first wins
        {"a tie goes to the first class", {5, 5, 5, 5, 6, 3, 3, 3, 3}, 3, 4},
    };
    for (const Case& c : kCases)
    {
        m_pMap->BuildBlankMap(kSize);
        // Turns the flat index into a column and a row: i = 5 paints (5, 4), and i = 4 is the
        // centre (4, 4).
        for (int32_t i = 0; i < 9; ++i)
            Paint(3 + i % 3, 3 + i / 3, c.block[i]);
        const cBattleMap r = Request();
        EXPECT_EQ(r.m_iGround, c.ground) << c.what;
        EXPECT_EQ(r.m_iSecondGround, c.second) << c.what;
    }
}

// A neighbour is level when its height differs by less than 5.0, the default threshold. Four or
// more level neighbours give relief 0, exactly three give 2, and fewer give 1.
TEST_F(BattleViewTest, ReliefCountsLevelNeighbours)
{
    struct Case
    {
        const char* what;
        int32_t x, y;
        int32_t level;  // neighbours raised by 1.0; the others by 20.0
        float raise;    // the height of the "level" ones
        int32_t relief;
    } const kCases[] = {
        {"all eight level", 4, 4, 8, 1.0f, 0},
        {"four level", 4, 4, 4, 4.9f, 0},
        {"exactly three", 4, 4, 3, 1.0f, 2},
        {"two", 4, 4, 2, 1.0f, 1},
        {"a difference of exactly 5 is not level", 4, 4, 8, 5.0f, 1},
        {"a corner has three neighbours on the map", 0, 0, 8, 1.0f, 2},
    };
    for (const Case& c : kCases)
    {
        m_pMap->BuildBlankMap(kSize);
        int32_t n = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                    m_pMap->SetTileElevation(c.x + dx, c.y + dy, n++ < c.level ? c.raise : 20.0f);
        EXPECT_EQ(Request(c.x, c.y).m_iRelief, c.relief) << c.what;
    }
}

// A town or city gives place 1 with the parcel's level as the number, a castle or fief gives place
// 2 with number 0, and a farm gives neither. Asking for no settlement hides even a city.
TEST_F(BattleViewTest, SettlementsUnderTheTile)
{
    cServerParcelTable& parcels = GetServerGame().GetResourceLevel().m_Parcels;
    ASSERT_TRUE(parcels.Allocate());
    const float at[3] = {0.0f, 0.0f, 0.0f};
    struct Case
    {
        int32_t kind;
        bool noSettlement;
        int32_t place, number;
    } const kCases[] = {
        {cServerResourceParcel::KIND_TOWN, false, 1, 3},   {cServerResourceParcel::KIND_CITY, false, 1, 3},
        {cServerResourceParcel::KIND_CASTLE, false, 2, 0}, {cServerResourceParcel::KIND_FIEF, false, 2, 0},
        {cServerResourceParcel::KIND_FARM, false, 0, 0},   {cServerResourceParcel::KIND_CITY, true, 0, 0},
    };
    int32_t id = 20;
    for (const Case& c : kCases)
    {
        cServerResourceParcel* p = parcels.CreateParcel(c.kind, ++id, at);
        ASSERT_NE(p, nullptr);
        // Every parcel gets level 3, so the number 0 expected for castles and farms shows that the
        // level is left out there, not that it was zero.
        p->GetParcelData().m_iLevel = 3;
        // The tile is pointed at the newest parcel each time. Earlier parcels stay in the table
        // under their own ids and do not affect the request.
        m_pMap->SetTileParcel(4, 4, id);
        const cBattleMap r = Request(4, 4, c.noSettlement);
        EXPECT_EQ(r.m_iPlace, c.place) << "kind " << c.kind;
        EXPECT_EQ(r.m_iNumber, c.number) << "kind " << c.kind;
    }
    // The battle map table has no maps: nothing is chosen.
    EXPECT_EQ(gGame.ChooseBattleMap(4, 4, false), nullptr);
    EXPECT_EQ(gGame.FindBattleMapForTile(4, 4, 0), nullptr);
}

TEST_F(BattleViewTest, EnteringACombatShowsItsBattle)
{
    cServerResourceBattleData& combat = ShowBattle(12);
    // ShowBattle was used only to make the combat and its battle. The shown state is undone here,
    // so what the checks find later must have been set by EnterCombat.
    m_System.m_pStandAloneBattle = nullptr;
    m_System.m_pCurrentCombat = nullptr;
    gGame.m_MapList.SetCurrentMap(KINGDOM);
    gGame.m_uFlags &= ~GAME_FLAG_GAME_START_COMBAT;
    gGame.m_bBattleWatched = 0;
    // A value other than 0, so the check for 0 after entering proves that the battle clock was
    // reset.
    gGame.m_Clock.m_iBattleTickCount = 40;

    // A combat whose battle is over is not opened.
    combat.m_uFlags = cServerResourceBattleData::FLAG_OVER;
    gGame.EnterCombat(12, 0, 7, 8);
    // The combat becomes the selected one even though its view is not opened.
    EXPECT_EQ(gGame.m_User.m_pResourceInterface->GetSelectedCombat(), 12);
    EXPECT_TRUE(gGame.IsKingdomMapCurrent());
    EXPECT_EQ(m_System.m_pStandAloneBattle, nullptr);
    EXPECT_TRUE(m_pKeeper->m_Requests.empty());
    // Nor is one the battle system does not know.
    combat.m_uFlags = 0;
    gGame.EnterCombat(13, 0, 7, 8);
    EXPECT_TRUE(gGame.IsKingdomMapCurrent());

    // The battle shown gets its client side: a battle object for the combat,
    // its client battle and a record of every company the battle has.
    cClientBattleList clientBattles;
    // An empty local list stands in for the global one, so the count after entering is that of
    // this battle alone. It is cleared and the global put back before the local list goes out of
    // scope.
    cClientBattleList* pSavedList = std::exchange(g_pClientBattleList, &clientBattles);
    // The company has to exist before the battle is entered, because entering is what builds the
    // client's company records.
    cServerBattleCompany* company = combat.m_pBattle->AddCompany(1);
    gGame.m_User.m_bEnteringCombat = true;
    gGame.EnterCombat(12, 0, 7, 8);
    EXPECT_EQ(clientBattles.GetCount(), 1);
    const cClientBattle* shown = g_pClientBattle;
    // Each check tests the pointer first, so a missing client battle fails the test without being
    // dereferenced. Both are made before the list is cleared.
    EXPECT_TRUE(shown && shown->m_iBattleID == combat.m_pBattle->GetBattleID());
    EXPECT_TRUE(shown && shown->FindCompany(company->GetCompanyID()));
    clientBattles.Clear();
    g_pClientBattleList = pSavedList;
    EXPECT_TRUE(gGame.IsCombatMapCurrent());
    EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_START_COMBAT);
    EXPECT_EQ(gGame.m_bBattleWatched, 1);
    EXPECT_EQ(m_System.m_pCurrentCombat, &m_Object);
    EXPECT_EQ(m_System.m_pStandAloneBattle, combat.m_pBattle);
    EXPECT_EQ(gGame.m_Clock.m_iBattleTickCount, 0);
    EXPECT_FALSE(gGame.m_User.m_bEnteringCombat);
    const int32_t* values = gGame.m_User.m_pResourceInterface->m_aBattleValues;
    // The last three arguments of EnterCombat arrive in their order: 0, 7, 8.
    EXPECT_EQ(std::vector<int32_t>(values, values + 3), (std::vector<int32_t>{0, 7, 8}));
    // Kind 1 announces that player 0 entered battle 12; leaving sends kind 0. The single entry
    // also shows that the two refused calls sent nothing.
    EXPECT_EQ(m_pKeeper->m_Requests, (std::vector<std::vector<int32_t>>{{0, 1, 12}}));
}

TEST_F(BattleViewTest, LeavingAsTheLocalUserReturnsToTheKingdomMap)
{
    // Nothing is shown: nothing happens.
    gGame.m_MapList.SetCurrentMap(COMBAT);
    gGame.m_bBattleWatched = 1;
    // Without a shown battle the call still returns true but changes neither the map nor the
    // watched flag.
    EXPECT_TRUE(gGame.LeaveCombat(0));
    EXPECT_TRUE(gGame.IsCombatMapCurrent());
    EXPECT_EQ(gGame.m_bBattleWatched, 1);

    // Callback 2 gets a procedure that keeps its argument and counts its calls. The -1 start value
    // tells "never called" apart from an argument of 0.
    ASSERT_TRUE(Run("/updates 0 def /arg -1 def 2 { /arg exch def /updates updates 1 add def } setgamecallback"));
    ShowBattle(5);
    EXPECT_TRUE(gGame.LeaveCombat(0));
    EXPECT_EQ(m_pKeeper->m_Requests, (std::vector<std::vector<int32_t>>{{0, 0, 5}}));
    EXPECT_NE(GetServerGame().GetServerBattle(5), nullptr) << "only watched: the battle goes on";
    EXPECT_TRUE(gGame.IsKingdomMapCurrent());
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_START_COMBAT);
    EXPECT_EQ(gGame.m_bBattleWatched, 0);
    EXPECT_EQ(m_System.m_pStandAloneBattle, nullptr);
    EXPECT_EQ(m_System.m_pCurrentCombat, nullptr);
    EXPECT_EQ(m_System.m_pCurrentCombatMap, nullptr);
    EXPECT_EQ(GetSoundManager().m_Streams[kAmbienceStream], u"Audio\\Ambience\\Ambience.mp3");
    EXPECT_EQ(StackAfter("updates arg"), "1 0");
    // Leaving a battle that was only watched keeps it on the server, so the test has to destroy it
    // itself.
    GetServerGame().DestroyServerBattle(GetServerGame().GetServerBattle(5));

    // With the tactical battle open the battle itself ends.
    ShowBattle(6);
    // This flag is what separates the two ways of leaving: with it set, the battle is destroyed
    // and no presence request is sent.
    gGame.m_bTacticalBattleOpen = 1;
    // Drops the request left over from battle 5, so an empty list below speaks for battle 6 alone.
    m_pKeeper->m_Requests.clear();
    EXPECT_TRUE(gGame.LeaveCombat(0));
    EXPECT_EQ(GetServerGame().GetServerBattle(6), nullptr);
    // The combat's own pointer is cleared along with the battle, so it does not point at a
    // destroyed object.
    EXPECT_EQ(m_Combat.m_pBattle, nullptr);
    EXPECT_TRUE(m_pKeeper->m_Requests.empty());
    EXPECT_EQ(gGame.m_bTacticalBattleOpen, 0);
    EXPECT_TRUE(gGame.IsKingdomMapCurrent());
}

// The kingdom's camera comes back as it was when the battle view opened, not
// the battle camera's zoom and turn around the kingdom's view point.
TEST_F(BattleViewTest, LeavingTheBattleBringsBackTheKingdomsOwnCamera)
{
    Scene scene;
    if (!scene.GetCamera())
        scene.Reset();
    ASSERT_NE(scene.GetCamera(), nullptr);
    // The scene is a local object, so the graphics must be detached from it again before the test
    // returns.
    gGraphics.setCurrentScene(&scene);
    cCamera& camera = *scene.GetCamera();
    camera.SetTarget(30.0f, 0.0f, 20.0f);
    camera.SetOrbit(45.0f, 40.0f, 60.0f);
    camera.SetYaw(45.0f);
    const D3DXVECTOR3 eye = camera.GetPosition(), target = camera.GetTarget();
    m_pMap->StoreViewPoint();
    ShowBattle(8);   // the kingdom's camera is kept as the combat map becomes current

    // The battle turns and zooms the shared camera far out over its own ground.
    camera.SetTarget(500.0f, 0.0f, 700.0f);
    camera.SetOrbit(-200.0f, 70.0f, 400.0f);
    camera.SetYaw(-200.0f);
    EXPECT_TRUE(gGame.LeaveCombat(0));
    ASSERT_TRUE(gGame.IsKingdomMapCurrent());
    // The third orbit value is the distance: the kingdom's 60 has to be back, not the battle's
    // 400.
    EXPECT_NEAR(camera.GetDistance(), 60.0f, 1e-3f);
    auto expectAt = [](const D3DXVECTOR3& v, const D3DXVECTOR3& expected, const char* what) {
        EXPECT_NEAR(v.x, expected.x, 1e-3f) << what;
        EXPECT_NEAR(v.y, expected.y, 1e-3f) << what;
        EXPECT_NEAR(v.z, expected.z, 1e-3f) << what;
    };
    expectAt(camera.GetPosition(), eye, "eye");
    expectAt(camera.GetTarget(), target, "target");
    // The orbit angles agree with the eye: a later orbit placement and the
    // yaw easing leave it where it is.
    EXPECT_NEAR(camera.GetGoalYaw(), camera.GetYaw(), 1e-3f);
    // Places the eye again from the stored angles and distance. Had only the position been
    // restored, the battle's yaw of -200 would throw the eye elsewhere here.
    camera.UpdateEyeFromOrbit();
    expectAt(camera.GetPosition(), eye, "eye after an orbit placement");
    GetServerGame().DestroyServerBattle(GetServerGame().GetServerBattle(8));
    gGraphics.setCurrentScene(nullptr);
}

TEST_F(BattleViewTest, ABattleScenarioOpensABattleOfItsOwn)
{
    cFileSystem::SetInstallFolder((std::filesystem::path(GAME_BINARY_DIR) / "stage").string());
    // A name that climbs out of its folder is refused, and no battle is left behind by the
    // attempt.
    EXPECT_FALSE(gGame.EnterBattleScenario(u"..\\Field01.qxb"));
    EXPECT_EQ(GetServerGame().GetFirstServerBattle(), nullptr);
    ASSERT_TRUE(gGame.EnterBattleScenario(u"Field01.qxb"));
    cServerBattle* pBattle = GetServerGame().GetServerBattle(0);
    ASSERT_NE(pBattle, nullptr);
    EXPECT_EQ(m_System.m_pStandAloneBattle, pBattle);
    EXPECT_EQ(m_System.m_pStandAloneBattle, pBattle);
    EXPECT_NE(g_pClientBattle, nullptr);
    EXPECT_TRUE(gGame.IsCombatMapCurrent());
    EXPECT_EQ(gGame.GetCombatMap()->GetWidthInTiles(), 128);
    EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_START_COMBAT);
    // The battle is the user's own and not a watched one, so the LeaveCombat below destroys it and
    // sends no presence request.
    EXPECT_EQ(gGame.m_bTacticalBattleOpen, 1);
    EXPECT_EQ(gGame.m_bBattleWatched, 1);

    // Leaving ends the battle: nothing of it is left.
    EXPECT_TRUE(gGame.LeaveCombat(0));
    EXPECT_EQ(GetServerGame().GetServerBattle(0), nullptr);
    EXPECT_EQ(m_System.m_pStandAloneBattle, nullptr);
    EXPECT_EQ(m_System.m_pStandAloneBattle, nullptr);
    EXPECT_EQ(g_pClientBattle, nullptr);
    EXPECT_EQ(gGame.m_bTacticalBattleOpen, 0);
    EXPECT_TRUE(gGame.IsKingdomMapCurrent());
    EXPECT_TRUE(m_pKeeper->m_Requests.empty());
}

// Player 3 is not the local user, so the leave request goes out under that number while the map,
// flags and callback of the local view stay as they were.
TEST_F(BattleViewTest, AWatcherLeavingOnlyNotifies)
{
    ASSERT_TRUE(Run("/updates 0 def 2 { pop /updates updates 1 add def } setgamecallback"));
    ShowBattle(7);
    EXPECT_TRUE(gGame.LeaveCombat(3));
    EXPECT_EQ(m_pKeeper->m_Requests, (std::vector<std::vector<int32_t>>{{3, 0, 7}}));
    EXPECT_TRUE(gGame.IsCombatMapCurrent()) << "the local user stays in the battle view";
    EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_START_COMBAT);
    EXPECT_EQ(gGame.m_bBattleWatched, 1);
    EXPECT_EQ(StackAfter("updates"), "0");
    // The battle system lets go of the shown battle even here, though the battle itself lives on
    // in the server game.
    EXPECT_EQ(m_System.m_pStandAloneBattle, nullptr);
    EXPECT_NE(GetServerGame().GetServerBattle(7), nullptr);
    GetServerGame().DestroyServerBattle(GetServerGame().GetServerBattle(7));
}
}  // namespace
