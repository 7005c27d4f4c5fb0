// The castle of a battle and the forces put on the field: gate commands,
// what fallen components leave on the grid, the drawbridge over the moat,
// ladders and gates made with their walls and gatehouses, the weapons of the
// towers, and companies placed, given morale and knights and put on walls.
#include <gtest/gtest.h>
#include "BattleCompanies.h"
#include "BattleOnGrid.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "core/cFixed.h"
#include "houses/cPlayerList.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

namespace
{
using Component = cServerBattleCastleComponent;
constexpr int32_t kOwner = 1;

// The shipped unit types, with or without the castle's weapons.
std::string Table(bool withWeapons)
{
    // A file that cannot be opened leaves the text empty, and nothing is reported here. Binary
    // mode keeps the line ends as they stand in the file.
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/Unittypes.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (withWeapons)
        return text;
    std::string kept;
    for (size_t at = 0; at < text.size();)
    {
        // Without a newline after the last line find returns npos, and min brings that down to the
        // text's size. The step to end + 1 then passes the size and ends the loop.
        const size_t end = std::min(text.find('\n', at), text.size());
        // The newline is taken along, so the kept lines can be joined again as they were.
        const std::string line = text.substr(at, end - at + 1);
        at = end + 1;
        // rfind from position 0 can only match at the start of the line, so this is a prefix test.
        // A line that names a tower weapon further in is kept.
        if (line.rfind("Tower ", 0) != 0 && line.rfind("CAULDRON_UNIT", 0) != 0)
            kept += line;
    }
    return kept;
}

// Holds one battle on a grid, with the shipped unit types loaded into the global gGame. Tests with
// several cases call SetUp again for each one to start from a fresh battle.
class BattleCastleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildTrigTables();
        LoadTypes(true);
        // When SetUp runs again within a test, this assignment destroys the battle of the round
        // before. Components, companies and units taken from that battle must not be used
        // afterwards.
        m_pBattle = MakeBattleOnGrid(0, kOwner);
    }
    void TearDown() override { EndBattleOnGrid(m_pBattle); }
    static void LoadTypes(bool withWeapons)
    {
        const std::string text = Table(withWeapons);
        // A new database each time, so types left out of the text are really gone rather than
        // remaining from an earlier load. Type pointers fetched before this call are dead after
        // it.
        gGame.m_pUnitTypes = std::make_unique<cUnitTypeDatabase>();
        gGame.m_pUnitTypes->LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // Asks the database on each call instead of keeping pointers, because LoadTypes replaces it.
    static const cUnitType* Type(const char* name) { return gGame.m_pUnitTypes->FindUnitType(name); }

    cServerBattle& B() { return *m_pBattle; }
    cBattleGrid& Grid() { return *B().GetBattleGrid(); }
    // Takes world coordinates and converts them to cell indices, while Grid().GetCell takes the
    // indices directly.
    const cBattleCell& Cell(float x, float y) { return Grid().GetCell(cBattleGrid::CellOf(x), cBattleGrid::CellOf(y)); }
    int32_t Height(float x, float y) { return Grid().GetCellHeight(cBattleGrid::CellOf(x), cBattleGrid::CellOf(y)); }

    // A standing component of the kind at (x, y), 100 hit points.
    Component* Make(int32_t kind, float x, float y, float w, float d, cFixed facing = cFixed(), int32_t height = 10,
                    bool cauldron = false, int32_t weapon = -1, bool drawbridge = false, int32_t hitPoints = 100,
                    uint32_t doors = 0)
    {
        const float p[2] = {x, y}, s[2] = {w, d};
        // The fixed 100 after the hit points is the defense. The last argument makes the component
        // stamp its cells and height on the grid; tests that need it off call the battle directly.
        return B().CreateStandardCastleComponent(p, facing, kOwner, s, kind, cauldron, weapon, doors,
                                                 cFixed::FromInt(hitPoints), cFixed::FromInt(100), 20, height,
                                                 drawbridge, true);
    }
    cServerBattleCompany* Company(int32_t soldiers, const char* type, const char* leader, float x, float y,
                                  int32_t morale = 0)
    {
        const float p[2] = {x, y};
        // A null leader gives a company without a knight. An unknown type name reaches the call as
        // a null type, and the result is then null, so callers check it.
        return B().CreateCustomCompany(soldiers, 0, p, cFixed(), Type(type), leader ? Type(leader) : nullptr,
                                       cUnitStatsAdjustment{}, morale, 1);
    }
    bool InList(const Component* piece)
    {
        // Compares addresses only and never reads through piece, so it can be asked about a
        // component that has already left the list.
        for (Component* o = B().GetFirstCastleComponent(); o; o = static_cast<Component*>(o->m_pNextComponent))
            if (o == piece)
                return true;
        return false;
    }
    int32_t UnitsOf(const cServerBattleCompany* c)
    {
        int32_t n = 0;
        // Counts over the battle's whole unit list, not the company's own counter, so the two can
        // be checked against each other. Each comparison adds 0 or 1.
        for (cServerBattleUnit* u = B().GetFirstUnit(); u; u = u->m_pNextUnit)
            n += u->m_pServerCompany == c;
        return n;
    }

    std::unique_ptr<cServerBattle> m_pBattle;
};
}  // namespace

TEST_F(BattleCastleTest, GateCommandsOpenAndCloseTheGateOnTheirTicks)
{
    // The cast is unchecked and relies on the kind: kGatehouse makes an object of the gatehouse
    // class. Its gate is made in the same call.
    auto* gatehouse = static_cast<cServerBattleCastleComponentGatehouse*>(Make(Component::kGatehouse, 120, 120, 24, 24));
    ASSERT_NE(gatehouse->m_pGate, nullptr);
    B().LinkCastleComponents();
    // The gate stands ahead of the gatehouse's centre by a third of its size: 120 + 24 / 3 = 128.
    // The passage is therefore read at the gate's position, not the gatehouse's.
    const float gx = gatehouse->m_pGate->GetPosition().x, gy = gatehouse->m_pGate->GetPosition().y;
    EXPECT_TRUE(Cell(gx, gy).Has(BATTLE_CELL_BLOCKED)) << "a gatehouse starts closed";

    // The steps build on one another, as each command turns the gate over. It goes from closed to
    // open, then to closed and open again within one tick, and at last to closed.
    struct Step
    {
        const char* what;
        // Offsets from the running tick, one entry for each command, so {10, 10} queues two
        // commands due together.
        std::vector<int32_t> commands;  // queued for tick 10
        bool open;
    } steps[] = {
        {"one command opens", {10}, true},
        {"two on one tick open and close again", {10, 10}, true},
        {"one more closes", {10}, false},
    };
    int32_t tick = 0;
    for (const Step& s : steps)
    {
        for (const int32_t t : s.commands)
            gatehouse->QueueGateCommand(tick + t);
        // One tick before the commands are due, at 9, 19 and 29 in turn, Tick has to leave the
        // whole queue in place.
        GetServerGame().m_iTick = tick + 9;
        gatehouse->Tick();
        EXPECT_EQ(gatehouse->CountGateCommands(), int32_t(s.commands.size())) << s.what << ": not due yet";
        GetServerGame().m_iTick = tick + 10;
        // A single call carries out all the commands that are due, which is why two on one tick
        // leave the gate as it was.
        gatehouse->Tick();
        EXPECT_EQ(gatehouse->CountGateCommands(), 0) << s.what;
        EXPECT_EQ(gatehouse->m_bOpen, s.open) << s.what;
        EXPECT_EQ(Cell(gx, gy).Has(BATTLE_CELL_BLOCKED), !s.open) << s.what;
        // Moves the base on, so that the next step's commands fall due at 20 and then 30, after
        // those already run.
        tick += 10;
    }
}

TEST_F(BattleCastleTest, GateCommandsKeepTheirTickOrder)
{
    auto* gatehouse = static_cast<cServerBattleCastleComponentGatehouse*>(Make(Component::kGatehouse, 120, 120, 24, 24));
    // Queued out of order and with a tick given twice. The queue sorts on insertion: 10 goes
    // before 30, 20 between them, and the second 10 beside the first.
    for (const int32_t t : {30, 10, 20, 10})
        gatehouse->QueueGateCommand(t);
    std::vector<int32_t> ticks;
    for (const auto* c = gatehouse->GetFirstGateCommand(); c; c = c->next)
        ticks.push_back(c->tick);
    // Both commands for tick 10 must remain. Dropping one as a duplicate would change the outcome,
    // since each turns the gate over.
    EXPECT_EQ(ticks, (std::vector<int32_t>{10, 10, 20, 30}));
}

TEST_F(BattleCastleTest, ACommandForAFallenGateIsDropped)
{
    for (const bool gateFalls : {true, false})
    {
        SCOPED_TRACE(gateFalls ? "the gate falls" : "the gatehouse falls");
        // The fall cannot be undone, so each way of falling gets its own battle.
        SetUp();
        // Thirds of 6: the gate's cells are its own.
        auto* gatehouse =
            static_cast<cServerBattleCastleComponentGatehouse*>(Make(Component::kGatehouse, 120, 123, 18, 18));
        B().LinkCastleComponents();
        // Queued while the gate still stands, so that the command is waiting when the gate falls.
        gatehouse->QueueGateCommand(10);
        if (gateFalls)
            gatehouse->m_pGate->Destroy(2);
        else
            gatehouse->Destroy(2);
        // Either fall sets the flag on the gatehouse and kills the gate: a fallen gate is reported
        // to its gatehouse, and a falling gatehouse takes its gate along.
        EXPECT_TRUE(gatehouse->m_bGateDestroyed);
        EXPECT_FALSE(gatehouse->m_pGate->IsAlive());
        // The gate object outlives its fall, so its position can still be read to find the
        // passage.
        const cVector2f g = gatehouse->m_pGate->GetPosition();
        EXPECT_FALSE(Cell(g.x, g.y).Has(BATTLE_CELL_BLOCKED)) << "the fallen gate frees its passage";
        // The command is due now. Tick must take it off the queue without acting on it, otherwise
        // it would wait there for good.
        GetServerGame().m_iTick = 10;
        gatehouse->Tick();
        EXPECT_EQ(gatehouse->CountGateCommands(), 0);
        EXPECT_FALSE(gatehouse->m_bOpen) << "the command changed nothing";
    }
}

TEST_F(BattleCastleTest, AFallenWallLeavesRubbleAFallenTowerStaysBlockedButLower)
{
    const struct
    {
        int32_t kind;
        bool blocked;
        bool penalty;
    } cases[] = {
        {Component::kWall, false, true},
        {Component::kTower, true, false},
        {Component::kKeep, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        SetUp();
        // A height of 15 instead of the default 10 shows that the grid takes the component's own
        // height.
        Component* piece = Make(c.kind, 120, 120, 12, 12, cFixed(), 15);
        B().LinkCastleComponents();
        EXPECT_TRUE(Cell(120, 120).Has(BATTLE_CELL_BLOCKED));
        EXPECT_EQ(Height(120, 120), 15);
        piece->Destroy(2);
        EXPECT_EQ(Cell(120, 120).Has(BATTLE_CELL_BLOCKED), c.blocked);
        EXPECT_EQ(Cell(120, 120).Has(BATTLE_CELL_PENALTY_HIGH), c.penalty);
        // All three kinds lose their height, from 15 to 0, even where the cell stays blocked.
        EXPECT_EQ(Height(120, 120), 0);
        EXPECT_EQ(InList(piece), c.kind != Component::kWall)
            << "a fallen wall leaves the castle's list, a tower or keep stays";
    }
}

TEST_F(BattleCastleTest, AComponentThatDoesNotStampLeavesTheGridAlone)
{
    // Calls the battle directly because Make always stamps. The last false is the only thing that
    // keeps this tower off the grid.
    const float p[2] = {120, 120}, s[2] = {12, 12};
    B().CreateStandardCastleComponent(p, cFixed(), kOwner, s, Component::kTower, false, -1, 0, cFixed::FromInt(100),
                                      cFixed::FromInt(100), 20, 15, false, false);
    B().LinkCastleComponents();
    EXPECT_EQ(Cell(120, 120).m_uFlags, 0u);
    EXPECT_EQ(Height(120, 120), 0);
}

TEST_F(BattleCastleTest, ALoweredDrawbridgeBridgesUpToFourMoatCells)
{
    // Moat before the gate (the gate stands at x 128, facing +x).
    for (int32_t x = 22; x <= 26; ++x)
    {
        // Five cells, 22 to 26, one more than a bridge can span, so the last one shows the limit.
        // The terrain class marks the moat, and the blocked flag is set by hand beside it.
        Grid().GetCell(x, 20).SetTerrainClass(1);
        Grid().GetCell(x, 20).m_uFlags |= BATTLE_CELL_BLOCKED;
    }
    // The last true asks for a drawbridge in place of the plain gate. It hangs in the same m_pGate
    // and obeys the same commands.
    auto* gatehouse = static_cast<cServerBattleCastleComponentGatehouse*>(
        Make(Component::kGatehouse, 120, 123, 18, 18, cFixed(), 10, false, -1, true));
    ASSERT_EQ(gatehouse->m_pGate->m_iComponentKind, Component::kDrawbridge);
    B().LinkCastleComponents();
    // Draws the five cells as text, one character each from x 22 up, so that a failed comparison
    // shows at once which cell differs.
    const auto moatBlocked = [&] {
        std::string s;
        for (int32_t x = 22; x <= 26; ++x)
            s += Grid().GetCell(x, 20).Has(BATTLE_CELL_BLOCKED) ? '#' : '.';
        return s;
    };
    EXPECT_EQ(moatBlocked(), "#####") << "raised";
    gatehouse->QueueGateCommand(1);
    GetServerGame().m_iTick = 1;
    gatehouse->Tick();
    EXPECT_EQ(moatBlocked(), "....#") << "lowered: four cells bridged";
    // The second command raises the bridge, and the cells it had freed must be blocked again.
    gatehouse->QueueGateCommand(2);
    GetServerGame().m_iTick = 2;
    gatehouse->Tick();
    EXPECT_EQ(moatBlocked(), "#####") << "raised again";
}

TEST_F(BattleCastleTest, WallsGetLaddersAtTheirOuterFaceGatehousesOneGateAhead)
{
    const struct
    {
        int32_t kind;
        int32_t facingRaw;
        int32_t height;
        // For a wall this is half its thickness, 3, plus a distance that grows with its height:
        // 2.25 at height 10, 4 at 15 and 5.75 at 30.
        float along;   // expected offset along the facing
        // The ladder is as high as its wall up to 25, so a wall of 30 gets one of 25.
        int32_t childHeight;
    } cases[] = {
        {Component::kWall, 0, 10, 3.0f + 2.25f, 10},
        {Component::kWall, 0x4000, 15, 3.0f + 4.0f, 15},
        {Component::kWall, 0x8000, 30, 3.0f + 5.75f, 25},
        {Component::kGatehouse, 0, 10, 8.0f, 10},
        {Component::kGatehouse, 0x4000, 10, 8.0f, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " facing " + std::to_string(c.facingRaw));
        SetUp();
        const cFixed facing = cFixed::FromRaw(c.facingRaw);
        // A wall 6 thick along its facing, 24 long.
        const bool across = c.facingRaw == 0x4000;
        const bool gatehouse = c.kind == Component::kGatehouse;
        Component* piece = Make(c.kind, 120, 120, gatehouse ? 24 : across ? 24 : 6, gatehouse ? 24 : across ? 6 : 24,
                                facing, c.height);
        int32_t children = 0;
        Component* child = nullptr;
        // Looks for ladders and gates alike and counts them, so a second child or one of the wrong
        // sort is noticed as well.
        for (Component* o = B().GetFirstCastleComponent(); o; o = static_cast<Component*>(o->m_pNextComponent))
            if (o->m_iComponentKind == Component::kLadder || o->m_iComponentKind == Component::kGate)
            {
                ++children;
                child = o;
            }
        ASSERT_EQ(children, 1);
        // The offset before turning: ahead along the facing, then sideways. A ladder stands 9 to
        // one side of the wall's middle, a gate straight ahead at 24 / 3 = 8.
        cVector2f expected(c.kind == Component::kWall ? c.along : 8.0f, c.kind == Component::kWall ? -9.0f : 0.0f);
        expected.Rotate(facing);
        EXPECT_NEAR(child->GetPosition().x, 120 + expected.x, 1e-3);
        EXPECT_NEAR(child->GetPosition().y, 120 + expected.y, 1e-3);
        EXPECT_EQ(child->GetFacing(), facing);
        if (c.kind == Component::kWall)
        {
            EXPECT_EQ(child->m_iHeight, c.childHeight);
            // Both directions have a link, but only the one from the ladder to the wall can be
            // used. The wall's link back exists and is marked unusable.
            const auto* link = child->GetContainer()->FindLink(piece->GetContainer());
            ASSERT_NE(link, nullptr);
            EXPECT_TRUE(link->usable);
            ASSERT_NE(piece->GetContainer()->FindLink(child->GetContainer()), nullptr);
            EXPECT_FALSE(piece->GetContainer()->FindLink(child->GetContainer())->usable) << "one way";
            EXPECT_EQ(child->GetContainer()->GetDoors().size(), 1u);
        }
        else
        {
            auto* gatehouse = static_cast<cServerBattleCastleComponentGatehouse*>(piece);
            EXPECT_EQ(gatehouse->m_pGate, child);
            EXPECT_EQ(gatehouse->m_pGate->m_pGatehouse, gatehouse);
            // The gate is 3 thick along the facing and 8 across, a third of the gatehouse's 24. A
            // quarter turn swaps width and depth.
            EXPECT_FLOAT_EQ(child->m_fWidth, c.facingRaw == 0 ? 3.0f : 8.0f);
            EXPECT_FLOAT_EQ(child->m_fDepth, c.facingRaw == 0 ? 8.0f : 3.0f);
        }
    }
}

TEST_F(BattleCastleTest, ARuinFallsWhenMadeAGateStaysAndStamps)
{
    // The last argument gives 0 hit points, so the gatehouse is dead as soon as it is made, and
    // its gate with it.
    auto* gatehouse = static_cast<cServerBattleCastleComponentGatehouse*>(
        Make(Component::kGatehouse, 120, 120, 24, 24, cFixed(), 10, false, -1, false, 0));
    EXPECT_FALSE(gatehouse->IsAlive());
    EXPECT_FALSE(gatehouse->m_pGate->IsAlive());
    Component* wall = Make(Component::kWall, 200, 200, 6, 24, cFixed(), 10, false, -1, false, 0);
    EXPECT_FALSE(wall->IsAlive());
    // The lookup by ID must still find the wall, although a fallen wall is no longer in the
    // castle's own list.
    EXPECT_EQ(B().FindObject(wall->m_iObjectID), wall) << "still an object of the battle";
}

TEST_F(BattleCastleTest, TouchingComponentsAreLinkedAndTheCastleHasAnOwner)
{
    Component* tower = Make(Component::kTower, 100, 100, 12, 12);
    // The tower reaches from y 94 to 106 and the wall from 106 to 130. They share only the edge at
    // 106, which is enough for a link.
    Component* wall = Make(Component::kWall, 100, 118, 6, 24);  // touches the tower's side
    Component* far = Make(Component::kWall, 300, 300, 6, 24);
    B().LinkCastleComponents();
    EXPECT_TRUE(B().m_bCastleLinked);
    EXPECT_TRUE(B().m_bCastleHasContainers);
    EXPECT_EQ(B().m_iCastleOwner, kOwner);
    ASSERT_NE(tower->GetContainer()->FindLink(wall->GetContainer()), nullptr);
    ASSERT_NE(wall->GetContainer()->FindLink(tower->GetContainer()), nullptr);
    EXPECT_EQ(far->GetContainer()->FindLink(wall->GetContainer()), nullptr);
    ASSERT_NE(tower->GetLobbyContainer()->FindLink(tower->GetContainer()), nullptr);
    int32_t towerWallLinks = 0;
    // Counts the tower's links to this wall; a pair met once from each side could otherwise be
    // entered twice.
    for (const auto& l : tower->GetContainer()->GetLinks())
        towerWallLinks += l.other == wall->GetContainer();
    EXPECT_EQ(towerWallLinks, 1) << "linked once although both see each other";
}

TEST_F(BattleCastleTest, TowersGetTheirWeaponCauldronsTheirCrewOnlyWhenTheTypeExists)
{
    for (const bool withTypes : {true, false})
    {
        SCOPED_TRACE(withTypes ? "with the weapon types" : "without them");
        SetUp();
        // Has to come after SetUp, which loads the full table and would bring the weapon types
        // back.
        LoadTypes(withTypes);
        Make(Component::kTower, 100, 100, 12, 12, cFixed(), 10, true, 8);          // ballista and cauldron
        Make(Component::kTower, 200, 100, 12, 12);                                   // an empty tower
        Make(Component::kWall, 150, 200, 6, 24, cFixed(), 10, false, 9);            // a weapon only counts on a tower
        Make(Component::kWall, 150, 280, 8, 24, cFixed::FromRaw(0x4000), 10, true);  // a wall's cauldron, offset
        Make(Component::kPlain, 250, 250, 12, 12, cFixed(), 10, true);               // square: no offset
        B().LinkCastleComponents();
        // The client side's record of this battle hears of each weapon.
        cClientGame client;
        cClientBattle* const own = client.CreateClientBattle(1);
        cClientBattle* const other = client.CreateClientBattle(2);
        // Weapons are announced through the global client, so the local one takes its place for
        // this call only. It is put back before any check can leave the test, or the global would
        // point at a dead object.
        cClientGame* const saved = std::exchange(g_pClientGame, &client);
        B().AddCastleWeapons();
        g_pClientGame = saved;
        // Read before the records are deleted just below.
        const int32_t heard = own->GetAddedCompanies().Count(), otherHeard = other->GetAddedCompanies().Count();
        client.DeleteClientBattle(own);
        client.DeleteClientBattle(other);
        EXPECT_EQ(otherHeard, 0);
        if (!withTypes)
        {
            EXPECT_TRUE(B().GetCompanies().empty()) << "each missing weapon is left out";
            EXPECT_EQ(heard, 0);
            continue;
        }
        // Five components give three weapons. The first tower gets its ballista but no cauldron,
        // though it was made with both, and the wall's weapon number 9 is passed over.
        ASSERT_EQ(B().GetCompanies().size(), 3u);
        EXPECT_EQ(heard, 3);
        struct Expect
        {
            const char* type;
            // The wall's cauldron stands 3 ahead along the wall's facing, +y: 280 + 3 = 283. The
            // other two stand at their component's centre.
            float x, y;
            bool knight;
        };
        // The castle component list is newest first.
        const Expect expected[] = {
            {"CAULDRON_UNIT", 250, 250, false},
            {"CAULDRON_UNIT", 150, 283, false},
            {"Tower Ballista", 100, 100, false},
        };
        for (size_t i = 0; i < 3; ++i)
        {
            const cServerBattleCompany& c = *InAddOrder(B())[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(c.m_pUnitType, Type(expected[i].type));
            EXPECT_EQ(c.m_iPlayerID, kOwner);
            EXPECT_EQ(UnitsOf(&c), 1) << "engines have no knight";
            EXPECT_NEAR(c.m_Position[0], expected[i].x, 1e-3);
            EXPECT_NEAR(c.m_Position[1], expected[i].y, 1e-3);
            EXPECT_FLOAT_EQ(c.m_fMorale, 100.0f);
        }
    }
}

TEST_F(BattleCastleTest, CompaniesAreKeptInsideTheBattlefield)
{
    // The far edge of a field of 64 cells, 6 to a side: 384.
    const float far = 64 * 6.0f;
    const struct
    {
        const char* type;
        // Footmen are kept 100 from every edge and an engine 10, so 379 becomes 284 for footmen
        // and 374 for the cauldron. A place already inside, such as (200, 150), is left as it is.
        float x, y, ex, ey;
    } cases[] = {
        {"Footmen", 5, 5, 100, 100},
        {"Footmen", far - 5, 200, far - 100, 200},
        {"CAULDRON_UNIT", 5, far - 5, 10, far - 10},
        {"Footmen", 200, 150, 200, 150},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        const cServerBattleCompany* company = Company(3, c.type, nullptr, c.x, c.y);
        ASSERT_NE(company, nullptr);
        EXPECT_EQ(company->m_Position[0], c.ex);
        EXPECT_EQ(company->m_Position[1], c.ey);
    }
}

TEST_F(BattleCastleTest, MoraleAndKnightsOfNewCompanies)
{
    // The level comes from an adjusted copy with an empty adjustment, the same adjustment that
    // Company passes on.
    const int32_t footLevel = Type("Footmen")->MakeAdjustedCopy({})->m_iLevel;
    const struct
    {
        const char* type;
        const char* leader;
        int32_t morale;
        // A morale above 100 is cut to 100, and one of 0 or less is replaced by 5 times the level
        // plus 45. A level of 3, for instance, would give 60.
        float expected;
        // Five soldiers, and one more where the company takes a knight.
        int32_t units;
    } cases[] = {
        {"Footmen", "Knight", 250, 100.0f, 6},
        {"Footmen", "Knight", 60, 60.0f, 6},
        {"Footmen", "Knight", 0, float(5 * footLevel + 45), 6},
        {"Footmen", nullptr, -3, float(5 * footLevel + 45), 5},
        {"BATTERING_RAM_UNIT", "Knight", 30, 100.0f, 5},   // engines: no knight, full morale
        {"CAULDRON_UNIT", "Knight", 0, 100.0f, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " morale " + std::to_string(c.morale));
        const cServerBattleCompany* company = Company(5, c.type, c.leader, 200, 200, c.morale);
        ASSERT_NE(company, nullptr);
        EXPECT_FLOAT_EQ(company->m_fMorale, c.expected);
        // The count over the battle's units and the company's two counters must agree, and all of
        // them include the knight.
        EXPECT_EQ(UnitsOf(company), c.units);
        EXPECT_EQ(company->m_iUnitCount, c.units);
        EXPECT_EQ(company->m_iStartUnitCount, c.units);
    }
    EXPECT_EQ(Company(5, "NoSuchType", nullptr, 200, 200), nullptr) << "no company without a soldier type";
}

TEST_F(BattleCastleTest, FootCompaniesOnAWallStandInItMountedOnesNever)
{
    Component* wall = Make(Component::kWall, 200, 200, 6, 24);
    // The wall covers y 188 to 212, so a company placed at 205 is on it. Four footmen and their
    // knight make the five occupants.
    const cServerBattleCompany* foot = Company(4, "Footmen", "Knight", 200, 205);
    EXPECT_EQ(wall->GetContainer()->CountOccupants(), 5);
    // Checks the connection from both ends: the container lists the unit, and the unit points back
    // to the container.
    for (const cServerBattleUnit* u = wall->GetContainer()->GetFirstOccupant(); u; u = u->m_pNextOccupant)
    {
        EXPECT_EQ(u->m_pServerCompany, foot);
        EXPECT_EQ(u->m_pContainerLink, wall->GetContainer());
    }
    Company(4, "Light Cavalry", "MountedKnight", 200, 205);
    EXPECT_EQ(wall->GetContainer()->CountOccupants(), 5) << "mounted men stay on the ground";
    Company(4, "Footmen", nullptr, 260, 260);
    EXPECT_EQ(wall->GetContainer()->CountOccupants(), 5) << "off the wall";
}

TEST_F(BattleCastleTest, AGateRequestAppliesTenTicksLater)
{
    // The request names its battle by ID, so this one is made through the server game under number
    // 7. The fixture's own battle plays no part here.
    cServerBattle* battle = GetServerGame().CreateServerBattle(7, 0, 0, 0, 0, -1, 0, -1, 0);
    ASSERT_NE(battle, nullptr);
    const float p[2] = {120, 123}, s[2] = {18, 18};
    auto* gatehouse = static_cast<cServerBattleCastleComponentGatehouse*>(battle->CreateStandardCastleComponent(
        p, cFixed(), kOwner, s, Component::kGatehouse, false, -1, 0, cFixed::FromInt(100), cFixed::FromInt(100), 20,
        10, false, true));
    cMessageSystemSinglePlayer messages;
    GetServerGame().m_iTick = 40;
    messages.RequestGateCommand(7, gatehouse->m_pGate->m_iObjectID);  // not the gatehouse: ignored
    messages.RequestGateCommand(8, gatehouse->m_iObjectID);           // another battle
    EXPECT_EQ(gatehouse->GetFirstGateCommand(), nullptr);
    messages.RequestGateCommand(7, gatehouse->m_iObjectID);
    ASSERT_NE(gatehouse->GetFirstGateCommand(), nullptr);
    // The request was made at tick 40 and its command is due at 40 + 10.
    EXPECT_EQ(gatehouse->GetFirstGateCommand()->tick, 50);
    // TearDown only ends the fixture's battle, so this one has to be destroyed here.
    GetServerGame().DestroyServerBattle(battle);
}

TEST_F(BattleCastleTest, TheRegionInsideTheWallsAndTheGarrisonsGatehouse)
{
    // Four walls round the square 120..180, each facing outward.
    const auto& walls = kSquareCastleWalls;
    for (const bool withGatehouse : {true, false})
    {
        SCOPED_TRACE(withGatehouse ? "with a gatehouse" : "without");
        SetUp();
        for (const auto& w : walls)
            Make(Component::kWall, w.x, w.y, w.w, w.d, cFixed::FromRaw(w.facing));
        Component* keep = Make(Component::kKeep, 150, 150, 12, 12);
        // It covers 168 to 186 along x and so sits across the wall line at 180.
        Component* gatehouse = withGatehouse ? Make(Component::kGatehouse, 177, 150, 18, 18) : nullptr;
        Component* outside = Make(Component::kTower, 250, 250, 12, 12);
        B().LinkCastleComponents();
        ASSERT_EQ(B().m_InnerRegions.size(), 1u) << "the four walls give one region inside";
        const int32_t inside = B().m_InnerRegions[0];
        // The point (140, 140) is within the walls and clear of the keep, which covers 144 to 156.
        EXPECT_EQ(Grid().GetAdjacencyMap().GetRegion(cBattleGrid::CellOf(140), cBattleGrid::CellOf(140)), inside);
        // Each inner region has a bit in the mask by its place in m_InnerRegions, so the first
        // region gives 1.
        EXPECT_EQ(keep->m_uInnerRegionMask, 1u);
        EXPECT_EQ(outside->m_uInnerRegionMask, 0u);
        // With true the search falls back on the keep when there is no gatehouse. With false it
        // returns a gatehouse or null.
        EXPECT_EQ(B().FindGarrisonComponent(true), withGatehouse ? gatehouse : keep);
        EXPECT_EQ(B().FindGarrisonComponent(false), gatehouse);
        // The deployment sees each component once, the garrison's marked.
        int32_t components = 0;
        for (Component* c = B().GetFirstCastleComponent(); c; c = c->m_pNextComponent)
            ++components;
        ASSERT_EQ(int32_t(B().m_CastleComponents.size()), components);
        // Without an argument the call returns the recorded place, a separate object from the
        // component. It is therefore compared by kind and position, not by address.
        const cServerBattleCastleComponentPlace* place = B().FindGarrisonComponent();
        ASSERT_NE(place, nullptr);
        const Component* garrison = withGatehouse ? gatehouse : keep;
        EXPECT_EQ(place->m_iKind, garrison->m_iComponentKind);
        EXPECT_EQ(place->m_Position[0], garrison->GetPosition().x);
        EXPECT_TRUE(place->m_bHasContainer);
    }
}

TEST_F(BattleCastleTest, BurnDefensesOfWoodenComponents)
{
    const struct
    {
        int32_t kind, battleType;
        bool burnable;
        // A keep is worth 60 in battle type 1 and 50 in type 2. The answer is -1 for a keep in
        // type 0, and also for a tower that cannot burn.
        int32_t expected;
    } cases[] = {
        {Component::kTower, 1, true, 80},     {Component::kWall, 1, true, 30},  {Component::kKeep, 1, true, 60},
        {Component::kKeep, 2, true, 50},      {Component::kKeep, 0, true, -1},  {Component::kGate, 1, true, 50},
        {Component::kDrawbridge, 1, true, 20}, {Component::kLadder, 1, true, 20}, {Component::kTower, 1, false, -1},
    };
    for (const auto& c : cases)
    {
        B().m_iBattleType = c.battleType;
        EXPECT_EQ(B().GetComponentBurnDefense(c.kind, true, c.burnable), c.expected)
            << "kind " << c.kind << " battle type " << c.battleType;
    }
}

TEST_F(BattleCastleTest, FootprintInteriorAndDockingPoint)
{
    const struct
    {
        float w, d;
        // For the square, 16 - 12 = 4 gives 98 to 102. A side of 24 gives 16 - 24 = -8, so minX is
        // 104 and maxX 96; code that uses this rectangle cannot take min to be below max. For 30 x
        // 10, half sizes of 15 and 5 less 2 give 13 and 3.
        cBattleGrid::sWorldRect interior;  // around (100, 100)
    } cases[] = {
        {12, 12, {98, 98, 102, 102}},   // square: 16 - side around the centre
        {24, 6, {104, 95, 96, 105}},    // one side of 24: the same rule, reversed along x
        {30, 10, {87, 97, 113, 103}},   // otherwise 2 in from each side
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.d));
        SetUp();
        Component* piece = Make(Component::kPlain, 100, 100, c.w, c.d);
        const cBattleGrid::sWorldRect r = piece->GetInteriorRect();
        EXPECT_FLOAT_EQ(r.minX, c.interior.minX);
        EXPECT_FLOAT_EQ(r.minY, c.interior.minY);
        EXPECT_FLOAT_EQ(r.maxX, c.interior.maxX);
        EXPECT_FLOAT_EQ(r.maxY, c.interior.maxY);
        // One point lies exactly on the footprint's edge, the other half a foot beyond it. A range
        // of 0 must refuse the first, and a range of 1 must reach the second.
        const float edge[3] = {100 + c.w / 2, 100, 0}, near[3] = {100 + c.w / 2 + 0.5f, 100, 0};
        EXPECT_FALSE(piece->IsWithinRange(0.0f, edge)) << "strictly inside";
        EXPECT_TRUE(piece->IsWithinRange(1.0f, near));
    }
    // A wall 6 thick facing +y: a siege tower docks 9 beyond its face, 9 along.
    Component* wall = Make(Component::kWall, 100, 100, 24, 6, cFixed::FromRaw(0x4000));
    const cVector2f dock = wall->GetDockingPoint();
    EXPECT_NEAR(dock.x, 100 - 9.0f, 1e-3);
    EXPECT_NEAR(dock.y, 100 + 3.0f + 9.0f, 1e-3);
}

TEST_F(BattleCastleTest, AFallingTowerKillsItsGarrisonAndTheUnitsUnderIt)
{
    Component* tower = Make(Component::kTower, 100, 100, 12, 12);
    cServerBattleCompany* garrison = Company(3, "Footmen", "Knight", 100, 100);
    // Mounted men are not taken into the tower, so these stay on the ground within its footprint,
    // 94 to 106. That lets the test tell units under the tower from its garrison.
    cServerBattleCompany* under = Company(2, "Light Cavalry", nullptr, 102, 102);
    cServerBattleCompany* beside = Company(2, "Light Cavalry", nullptr, 120, 100);
    // Three footmen and their knight, without the riders below.
    ASSERT_EQ(tower->GetContainer()->CountOccupants(), 4);
    tower->Destroy(2);
    EXPECT_EQ(tower->GetContainer()->GetFirstOccupant(), nullptr);
    EXPECT_EQ(garrison->m_iUnitCount, 0);
    EXPECT_EQ(under->m_iUnitCount, 0) << "standing inside the footprint";
    EXPECT_EQ(beside->m_iUnitCount, 2);
    // Dead units are still in the battle's list at this point, so the cause of death can be
    // checked for garrison and riders alike.
    for (cServerBattleUnit* u = B().GetFirstUnit(); u; u = u->m_pNextUnit)
        if (u->GetData()->IsDead())
        {
            EXPECT_EQ(u->GetData()->m_iDeathCause, 6);
        }
}
