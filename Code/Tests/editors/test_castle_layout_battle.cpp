// Castle layouts built into a battle: each piece a component of its class in
// the middle of its combat map tile and at that tile's height, ruined pieces
// of the castle parcel fallen, layouts that do not fit left out; and where a
// layout's square lies on the editor's, a combat's or the shown combat map.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "TestCastleLayouts.h"
#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObjectData.h"
#include "core/cFixed.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace castle_in_battle
{
using Component = cServerBattleCastleComponent;
// Plays two parts: the battle's castle owner set in SetUp, and the player that the built
// components are expected to belong to.
constexpr int32_t kOwner = 1;
// Raw fixed-point angle; a full turn is 0x10000. At a quarter turn a footprint lies with its A
// side along x, at 0 it lies with B along x, so the turn decides the expected width and depth.
constexpr int32_t kQuarter = 0x4000;

// Makes a component type without a component table. The given hit points go into the first of the
// four columns, which is the one the tests compare with the built component's hit points.
cCastleComponentType Type(const char* name, int32_t kind, int32_t a, int32_t b, int32_t hitPoints)
{
    cCastleComponentType type = TestComponentType(name, kind, 0, 0);
    type.m_iFootprintA = a;
    type.m_iFootprintB = b;
    type.m_iColumns11To14[0] = hitPoints;
    type.m_iColumns11To14[1] = hitPoints / 5;
    // The combat map record finds a component by this hash and its cell, so types sharing a cell
    // would need different values. 'W' is 87, so Wall_Wood and Well both start from 87000 and
    // differ by their kind, while Wall_Wood and Wall_Long get the same hash and are told apart by
    // cell alone.
    type.m_iNameHash = int32_t(name[0]) * 1000 + kind;
    return type;
}

// The names count, not just the kinds: the burn check at the end of the first test expects the
// type with "Stone" in its name not to burn.
const cCastleComponentType kWall = Type("Wall_Wood", cCastleComponentType::KIND_WALL, 1, 1, 200);
const cCastleComponentType kTower = Type("Tower_Wood", cCastleComponentType::KIND_TOWER, 2, 2, 400);
const cCastleComponentType kGate = Type("Gatehouse_Wood", cCastleComponentType::KIND_GATE, 3, 2, 500);
const cCastleComponentType kKeep = Type("Keep_Stone", cCastleComponentType::KIND_KEEP, 4, 4, 3000);
const cCastleComponentType kWell = Type("Well", cCastleComponentType::KIND_BUILDING, 1, 1, 100);

// A piece in short form for the case tables. The type is borrowed, so it has to outlive both the
// table and any layout the piece is stored in.
struct PieceAt
{
    int32_t x, y;
    const cCastleComponentType* type;
    int32_t rotation;
    uint32_t flags;
};

// Puts the piece in as it stands, without a check of its cell. That lets the tests store pieces
// off the 64 x 64 square, such as (64, 0) or (-1, 5), and see what building does with them.
void Store(cCastleLayout& layout, const PieceAt& p)
{
    cCastleLayoutPiece piece;
    piece.m_iX = p.x;
    piece.m_iY = p.y;
    piece.m_iKind = p.type->m_iKind;
    piece.m_uFlags = p.flags;
    piece.m_Rotation = cFixed::FromRaw(p.rotation);
    piece.m_pComponentType = p.type;
    layout.StorePiece(piece);
}

// A castle parcel of the ID in a parcel table of its own, the game's while it lives.
struct CastleParcel
{
    // The old table pointer is taken in the initialiser list, before the body overwrites the
    // global. If the allocation fails or the new parcel is of another class, castle stays null, so
    // each user asserts it first.
    explicit CastleParcel(int32_t id) : saved(g_pServerParcelTable)
    {
        // This is what ties a parcel ID in the battle data to the castle: the tests hand the build
        // just the number 7, and the parcel is found through the global table.
        g_pServerParcelTable = &parcels;
        const float at[3] = {0, 0, 0};
        if (parcels.Allocate())
            castle = dynamic_cast<cServerResourceCastleParcel*>(
                parcels.CreateParcel(cServerResourceParcel::KIND_CASTLE, id, at));
    }
    ~CastleParcel()
    {
        // The parcels go while the global still points to their table; after that the previous
        // table is put back.
        parcels.DeleteAll();
        g_pServerParcelTable = saved;
    }
    cServerParcelTable parcels;
    cServerParcelTable* saved;
    // Owned by the table above, so it is valid just as long as this object lives.
    cServerResourceCastleParcel* castle = nullptr;
};

// Gives each test a battle and a combat map record of 128 x 128 tiles, tied together by battle
// data that borrows both. Tests with several cases call TearDown and SetUp themselves to start
// each case with an empty castle.
class CastleInBattleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildTrigTables();
        m_pBattle = std::make_unique<cServerBattle>(1, 0, 5, 0, kOwner);
        // A tile is 6 world units wide, so the battle field reaches 128 * 6 = 768 units both ways
        // and matches the grid set next.
        m_pBattle->m_BattleRect[2] = m_pBattle->m_BattleRect[3] = 128 * 6.0f;
        m_pBattle->SetBattleGrid(std::make_unique<cBattleGrid>(128, 128));
        m_pBattle->m_iCastleOwner = kOwner;
        // Every tile of the record its own height.
        m_pRecord = std::make_unique<cServerCombatMap>();
        ASSERT_TRUE(m_pRecord->ResizeGrid(128, 128));
        // Neighbouring tiles differ in height, by 0.25 along x and by 1 along y, so a piece that
        // takes its height from the tile next to its own is noticed.
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x)
                m_pRecord->SetTileInfo(x, y, 0, Height(x, y), 0, 0);
        // Plain pointers: the fixture keeps ownership of the battle and the record.
        m_Data.m_pBattle = m_pBattle.get();
        m_Data.m_pCombatMap = m_pRecord.get();
    }
    // May run several times in one test, since the cases call it too and gtest calls it once more
    // at the end. The parcel ID in the battle data is not reset here; tests that set one put it
    // back to -1 themselves.
    void TearDown() override
    {
        // Cleared before the battle is destroyed, so the data does not keep a pointer to a dead
        // battle.
        m_Data.m_pBattle = nullptr;
        m_Data.m_pCombatMap = nullptr;
        m_pBattle.reset();
    }
    // Quarters and whole numbers are exact in a float. Tile (42, 25) gives 10.5 + 25 = 35.5.
    static float Height(int32_t x, int32_t y) { return 0.25f * float(x) + float(y); }

    // The component standing on the layout cell, not a ladder or gate made with it.
    const Component* At(int32_t x, int32_t y) const
    {
        // The tile fields of a component hold its cell on the layout, not the map tile. A piece
        // stored at (10, 5) and built from origin (32, 20) is still looked up as (10, 5).
        for (const Component* c = m_pBattle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
            if (c->m_iTileX == x && c->m_iTileY == y && c->m_iComponentKind != Component::kLadder &&
                c->m_iComponentKind != Component::kGate)
                return c;
        // Null has two meanings: nothing was built on the cell, or what stood there has fallen and
        // left the list.
        return nullptr;
    }
    // Counts the whole list, including the parts At passes over, so a single wall gives 2 with its
    // ladder and a keep gives 1.
    int32_t Count() const
    {
        int32_t n = 0;
        for (const Component* c = m_pBattle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
            ++n;
        return n;
    }

    std::unique_ptr<cServerBattle> m_pBattle;
    std::unique_ptr<cServerCombatMap> m_pRecord;
    cServerResourceBattleData m_Data;
};

// Builds one layout of six pieces from origin (32, 20) and checks each against its row. The
// footprints do not overlap, so the pieces cannot disturb one another.
TEST_F(CastleInBattleTest, EachPieceStandsInTheMiddleOfItsFootprintOnItsTilesHeight)
{
    const struct Case
    {
        PieceAt piece;
        // A weapon of -1 means none; the two towers differ just in their weapon flag and must come
        // out with different weapons.
        int32_t kind, weapon;
        float width, depth;  // world units
    } kCases[] = {
        {{0, 0, &kWall, kQuarter, 0}, Component::kWall, -1, 6, 6},
        {{10, 5, &kTower, kQuarter, cCastleLayoutPiece::FLAG_BALLISTA}, Component::kTower, 8, 12, 12},
        {{14, 5, &kTower, kQuarter, cCastleLayoutPiece::FLAG_MANGONEL}, Component::kTower, 10, 12, 12},
        {{20, 30, &kGate, 0, 0}, Component::kGatehouse, -1, 12, 18},   // turned: b along x
        {{40, 40, &kKeep, kQuarter, 0}, Component::kKeep, -1, 24, 24},
        {{63, 63, &kWell, kQuarter, 0}, Component::kPlain, -1, 6, 6},
    };
    cDatabaseCastleLayout layout;
    for (const Case& c : kCases)
        Store(layout, c.piece);
    // The two numbers are the map tile of the layout's cell (0, 0). The last piece at (63, 63)
    // lands on (95, 83), inside the 128 x 128 map. The first bool, when true, skips the building.
    ASSERT_TRUE(layout.BuildInBattle(&m_Data, 32, 20, false, true));
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.piece.type->m_Name);
        const Component* built = At(c.piece.x, c.piece.y);
        ASSERT_NE(built, nullptr);
        const int32_t tx = c.piece.x + 32, ty = c.piece.y + 20;
        // The middle of the first tile, moved on by half of what the footprint has beyond one
        // tile. The tower at (10, 5) starts on tile 42: 42.5 * 6 = 255, plus (12 - 6) / 2 = 3,
        // gives 258, the border between tiles 42 and 43.
        EXPECT_FLOAT_EQ(built->GetPosition().x, (float(tx) + 0.5f) * 6.0f + (c.width - 6.0f) * 0.5f);
        EXPECT_FLOAT_EQ(built->GetPosition().y, (float(ty) + 0.5f) * 6.0f + (c.depth - 6.0f) * 0.5f);
        // The height comes from the first tile of the footprint, not from its middle. The 4 x 4
        // keep starts on tile (72, 60) and so stands at 18 + 60 = 78.
        EXPECT_FLOAT_EQ(built->m_Position[2], Height(tx, ty));
        EXPECT_EQ(built->m_iComponentKind, c.kind);
        EXPECT_EQ(built->m_iWeapon, c.weapon);
        EXPECT_FLOAT_EQ(built->m_fWidth, c.width);
        EXPECT_FLOAT_EQ(built->m_fDepth, c.depth);
        EXPECT_EQ(built->GetPlayerID(), kOwner);
        EXPECT_EQ(built->GetData()->m_HitPoints, cFixed::FromInt(c.piece.type->m_iColumns11To14[0]));
        EXPECT_EQ(built->GetFacing().raw, c.piece.rotation);
        EXPECT_EQ(built->m_bBuilding, c.piece.type == &kWell) << "only a building of the table is one";
        // Registered in the combat map record under (type, cell).
        const cCombatMapGatehouse* entry =
            m_pRecord->FindGatehouse(c.piece.type->m_iNameHash, cCastleLayout::CellIndex(c.piece.x, c.piece.y));
        // The record is the second way to reach a component and the one that still works after a
        // fall, so the later tests depend on this entry.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->component, built);
    }
    // Stone does not burn; wood does.
    EXPECT_EQ(At(40, 40)->m_iBurnDefense, -1);
    EXPECT_NE(At(10, 5)->m_iBurnDefense, -1);
}

// The same two walls are built three times, and what changes is the parcel ID in the battle data.
// Just ID 7 names a castle in the table; -1 names none and 8 is not there, so in those cases the
// ruin list has no effect.
TEST_F(CastleInBattleTest, ARuinedPieceOfTheCastleParcelFallsInSinglePlayer)
{
    const CastleParcel parcel(7);
    cServerResourceCastleParcel* castle = parcel.castle;
    ASSERT_NE(castle, nullptr);
    const int32_t ruined = cCastleLayout::CellIndex(3, 0), standing = cCastleLayout::CellIndex(4, 0);
    // The castle lists its ruins by cell index, x + 64 * y, so (3, 0) is entry 3 and its neighbour
    // (4, 0) would be 4.
    castle->m_DamagedComponents = {ruined};
    cDatabaseCastleLayout layout;
    Store(layout, {3, 0, &kWall, kQuarter, 0});
    Store(layout, {4, 0, &kWall, kQuarter, 0});

    const struct
    {
        int32_t parcel;
        bool fallen;
    } kCases[] = {{7, true}, {-1, false}, {8, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.parcel);
        // A new battle and a new record for each case; otherwise components and record entries of
        // the case before would still be found.
        TearDown();
        SetUp();
        m_Data.m_iParcelID = c.parcel;
        ASSERT_TRUE(layout.BuildInBattle(&m_Data, 0, 0, false, true));
        // A fallen component has left the castle's list; the record still finds it.
        const cCombatMapGatehouse* a = m_pRecord->FindGatehouse(kWall.m_iNameHash, ruined);
        const cCombatMapGatehouse* b = m_pRecord->FindGatehouse(kWall.m_iNameHash, standing);
        ASSERT_TRUE(a && b);
        // Comparing with the flag checks both ways: hit points must be zero for a ruin and must
        // not be zero for a standing wall.
        EXPECT_EQ(a->component->GetData()->m_HitPoints == cFixed(), c.fallen);
        EXPECT_EQ(a->component->IsAlive(), !c.fallen);
        EXPECT_EQ(At(3, 0) == nullptr, c.fallen);
        EXPECT_TRUE(b->component->IsAlive()) << "a piece the castle does not list stands";
    }
    // The parcel table ends with this function while the battle data lives on into TearDown, so
    // the ID is taken back first.
    m_Data.m_iParcelID = -1;
}

// Separates two rules. A piece off the layout's square is passed over and the rest is built; a
// piece on the square whose footprint leaves the map refuses the whole layout.
TEST_F(CastleInBattleTest, PiecesOffTheSquareAndLayoutsThatDoNotFitAreNotBuilt)
{
    const struct
    {
        const char* what;
        std::vector<PieceAt> pieces;
        // Keep at cell 60, four tiles long: from origin 64 it ends at 64 + 60 + 4 = 128, exactly
        // the map's edge. From 65 it ends at 129, and the wall at (0, 0), which would fit, is not
        // built either.
        int32_t originX, originY;
        bool built;
        int32_t components;  // walls bring a ladder each
    } kCases[] = {
        {"fits at the far corner", {{60, 60, &kKeep, kQuarter, 0}}, 64, 64, true, 1},
        {"a keep one tile over the edge", {{60, 60, &kKeep, kQuarter, 0}, {0, 0, &kWall, kQuarter, 0}}, 65, 64, false, 0},
        {"off the map before it", {{0, 0, &kWall, kQuarter, 0}}, -1, 0, false, 0},
        {"a piece off the square is left out", {{64, 0, &kWall, kQuarter, 0}, {1, 1, &kWall, kQuarter, 0}}, 0, 0, true, 2},
        {"a piece at -1 is left out", {{-1, 5, &kWall, kQuarter, 0}}, 0, 0, true, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        cDatabaseCastleLayout layout;
        for (const PieceAt& p : c.pieces)
            Store(layout, p);
        // A layout whose pieces were all passed over still counts as built: the wall at -1 gives
        // true with no components.
        EXPECT_EQ(layout.BuildInBattle(&m_Data, c.originX, c.originY, false, true), c.built);
        EXPECT_EQ(Count(), c.components);
    }
    cDatabaseCastleLayout layout;
    Store(layout, {1, 1, &kWall, kQuarter, 0});
    // The last case left the battle without components, so the count of 0 below speaks for this
    // call.
    EXPECT_FALSE(layout.BuildInBattle(&m_Data, 0, 0, true, true)) << "skipped";
    EXPECT_EQ(Count(), 0);
}

TEST_F(CastleInBattleTest, TheGroundOfTheLayoutMarksTheCombatMapsTilesOutsideTheEditors)
{
    cDatabaseCastleLayout layout;
    const struct
    {
        int32_t x, y;
        uint32_t flags;
        // The bits expected on the tile: dirt gives 0x10, cobblestone 0x400, both together 0x410,
        // and a moat leaves no mark.
        uint16_t marks;
    } kCases[] = {{0, 0, cCastleLayoutPiece::FLAG_DIRT, 0x10},
                  {5, 1, cCastleLayoutPiece::FLAG_COBBLESTONE, 0x400},
                  {6, 1, cCastleLayoutPiece::FLAG_DIRT | cCastleLayoutPiece::FLAG_COBBLESTONE, 0x410},
                  {7, 1, cCastleLayoutPiece::FLAG_MOAT, 0},
                  {63, 63, cCastleLayoutPiece::FLAG_DIRT, 0x10}};
    for (const auto& c : kCases)
        Store(layout, {c.x, c.y, &kWall, kQuarter, c.flags});
    m_pRecord->SetTileInfo(5 + 30, 1 + 40, 0, 0.0f, 0x3, 0);  // layers already set stay
    // Any mode but 0 means an editor is active, and then stamping must leave the record alone. The
    // mode is global, so it goes back to 0 before the second call.
    GetMapEditor().m_cEditMode = 1;
    layout.StampGroundOnCombatMap(*m_pRecord, 30, 40);
    EXPECT_EQ(m_pRecord->GetTile(30, 40)->usedLayers, 0) << "not in an editor";
    GetMapEditor().m_cEditMode = 0;
    layout.StampGroundOnCombatMap(*m_pRecord, 30, 40);
    for (const auto& c : kCases)
    {
        // The marks are added to what the tile had: (5, 1) expects 0x3 | 0x400 = 0x403.
        const uint16_t before = c.x == 5 ? 0x3 : 0;
        EXPECT_EQ(m_pRecord->GetTile(c.x + 30, c.y + 40)->usedLayers, before | c.marks) << c.x << "," << c.y;
    }
    layout.StampGroundOnCombatMap(*m_pRecord, 100, 100);  // cells off the map are passed over
}

// Takes the whole path from the parcel ID: BuildCombatCastle finds the castle and its layout,
// works out the origin, sets the owner, stamps the ground, builds the pieces and lets the ruins
// fall.
TEST_F(CastleInBattleTest, ACombatAtACastleBuildsTheCastlesLayoutForItsOwner)
{
    const CastleParcel parcel(7);
    cServerResourceCastleParcel* castle = parcel.castle;
    ASSERT_NE(castle, nullptr);
    cDatabaseCastleLayout layout;
    Store(layout, {3, 0, &kWall, kQuarter, cCastleLayoutPiece::FLAG_DIRT});
    Store(layout, {10, 10, &kKeep, kQuarter, 0});
    layout.m_iCastlePosition = 4;  // the far corner of the 128 x 128 record: origin (64, 64)
    // The castle borrows a local layout. The parcel was declared earlier and so is destroyed later
    // than the layout, which is why the pointer is cleared at the end.
    castle->m_pCastleLayout = &layout;
    castle->m_DamagedComponents = {cCastleLayout::CellIndex(10, 10)};
    m_Data.m_iParcelID = 7;
    // Overrides the owner from SetUp, so that the value checked below must have been set by the
    // call.
    m_pBattle->m_iCastleOwner = -1;

    ASSERT_TRUE(BuildCombatCastle(m_Data));
    EXPECT_EQ(m_pBattle->m_iCastleOwner, castle->GetOwnerPlayerID());
    const Component* wall = At(3, 0);
    ASSERT_NE(wall, nullptr);
    // Origin 64 plus cell 3 is tile 67, whose middle is 67.5 * 6 = 405.
    EXPECT_FLOAT_EQ(wall->GetPosition().x, (64 + 3 + 0.5f) * 6.0f);
    EXPECT_FLOAT_EQ(wall->m_Position[2], Height(67, 64));
    EXPECT_EQ(m_pRecord->GetTile(67, 64)->usedLayers, 0x10) << "its dirt on the record";
    const cCombatMapGatehouse* keep = m_pRecord->FindGatehouse(kKeep.m_iNameHash, cCastleLayout::CellIndex(10, 10));
    ASSERT_NE(keep, nullptr);
    EXPECT_FALSE(keep->component->IsAlive()) << "the ruined keep fell";
    EXPECT_EQ(keep->component->GetData()->m_HitPoints, cFixed());
    m_Data.m_iParcelID = -1;
    castle->m_pCastleLayout = nullptr;
}

// The wall covers (10, 10) and (11, 10), so the tiles around it run from x 9 to 12 and y 9 to 11.
// A building with any tile in that frame falls with the wall. The first pass brings the wall down
// after building, the second has it as a ruin from the start.
TEST_F(CastleInBattleTest, AFallenWallTakesTheBuildingsOnTheTilesAroundItsFootprint)
{
    // A wall two tiles along x on (10, 10) and (11, 10).
    const cCastleComponentType longWall = Type("Wall_Long", cCastleComponentType::KIND_WALL, 2, 1, 200);
    const cCastleComponentType barracks = Type("Barracks", cCastleComponentType::KIND_BUILDING, 2, 2, 300);
    const struct
    {
        PieceAt piece;
        bool falls;
    } kAround[] = {
        {{9, 9, &kWell, kQuarter, 0}, true},        // diagonal before the first tile
        {{12, 11, &kWell, kQuarter, 0}, true},      // diagonal after the second tile
        {{11, 9, &kWell, kQuarter, 0}, true},       // above the second tile
        {{8, 11, &barracks, kQuarter, 0}, true},    // one of its four tiles touches (9, 11)
        {{13, 10, &kWell, kQuarter, 0}, false},     // two tiles off
        {{10, 12, &kWell, kQuarter, 0}, false},     // two rows off
        {{10, 7, &kTower, kQuarter, 0}, false},     // a tower beside it is no building
    };
    for (const bool ruined : {false, true})
    {
        SCOPED_TRACE(ruined ? "a ruin of the castle parcel" : "a wall brought down in the battle");
        TearDown();
        SetUp();
        const CastleParcel parcel(7);
        ASSERT_NE(parcel.castle, nullptr);
        const int32_t wallCell = cCastleLayout::CellIndex(10, 10);
        if (ruined)
        {
            // Just the wall is listed, so the wells and the barracks can fall through it alone.
            // Some of them, like (12, 11) with cell 716, come after the wall's cell 650 in the
            // layout and must be reached all the same.
            parcel.castle->m_DamagedComponents = {wallCell};
            m_Data.m_iParcelID = 7;
        }
        cDatabaseCastleLayout layout;
        Store(layout, {10, 10, &longWall, kQuarter, 0});
        for (const auto& a : kAround)
            Store(layout, a.piece);
        ASSERT_TRUE(layout.BuildInBattle(&m_Data, 0, 0, false, true));
        const cCombatMapGatehouse* wall = m_pRecord->FindGatehouse(longWall.m_iNameHash, wallCell);
        ASSERT_NE(wall, nullptr);
        if (!ruined)
        {
            // Without this check a building that was never put up could pass for one that fell.
            for (const auto& a : kAround)
                ASSERT_NE(At(a.piece.x, a.piece.y), nullptr) << "all stand before the wall falls";
            wall->component->Destroy(2);
        }
        EXPECT_FALSE(wall->component->IsAlive());
        for (const auto& a : kAround)
        {
            // Asked through the record, because At cannot find a fallen component.
            const cCombatMapGatehouse* entry =
                m_pRecord->FindGatehouse(a.piece.type->m_iNameHash, cCastleLayout::CellIndex(a.piece.x, a.piece.y));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->component->IsAlive(), !a.falls) << a.piece.x << "," << a.piece.y;
        }
        m_Data.m_iParcelID = -1;
    }

    // A fallen tower or building takes nothing along.
    TearDown();
    SetUp();
    cDatabaseCastleLayout layout;
    // The tower covers (10, 10) to (11, 11), with one well directly beside it and a second well
    // beside the first.
    Store(layout, {10, 10, &kTower, kQuarter, 0});
    Store(layout, {12, 10, &kWell, kQuarter, 0});
    Store(layout, {13, 10, &kWell, kQuarter, 0});
    ASSERT_TRUE(layout.BuildInBattle(&m_Data, 0, 0, false, true));
    const_cast<Component*>(At(10, 10))->Destroy(2);
    // Relies on the well having survived the tower's fall; At would give null otherwise. The cast
    // is needed as At hands out const components.
    const_cast<Component*>(At(12, 10))->Destroy(2);
    EXPECT_NE(At(13, 10), nullptr);
    EXPECT_TRUE(At(13, 10)->IsAlive());
}

// ---- the origin -------------------------------------------------------------------------

class CastleOriginTest : public CastleInBattleTest
{
protected:
    // The map editor and the game's map list are global, so mode, layout, castle position and maps
    // are put back before the base fixture goes; the next test would see them otherwise.
    void TearDown() override
    {
        GetMapEditor().m_cEditMode = 0;
        GetMapEditor().m_pCastleLayout.reset();
        GetMapEditor().m_iCombatMapCastlePosition = -1;
        gGame.GetMapList().SetMap(COMBAT, nullptr);
        gGame.GetMapList().SetMap(KINGDOM, nullptr);
        CastleInBattleTest::TearDown();
    }
    // Hands a new map to the list and makes it the current one as well, since the origin is taken
    // from the current map while an editor is active.
    static void ShowMap(int32_t index, int32_t width, int32_t height)
    {
        auto map = std::make_unique<cKingdomMap>();
        ASSERT_TRUE(map->CreateTileMap(width, height));
        gGame.GetMapList().SetMap(index, std::move(map));
        gGame.GetMapList().SetCurrentMap(index);
    }
    static std::pair<int32_t, int32_t> Origin(const cServerResourceBattleData* data)
    {
        // A start value that no case expects, so a call that leaves its outputs untouched is seen.
        int32_t x = -99, y = -99;
        GetMapEditor().GetCastleOrigin(data, x, y);
        return {x, y};
    }
};

// The first coordinate runs over the rows and the second along a row. With 128 rows of 256 tiles
// the middle is ((128 - 64) / 2, (256 - 64) / 2) = (32, 96), and the far corner is (64, 192).
// Positions 1 to 4 are the corners, and a position outside 0 to 4 gives (0, 0).
TEST_F(CastleOriginTest, TheCombatsRecordGivesTheSizeAndItsLayoutThePosition)
{
    ASSERT_TRUE(m_pRecord->ResizeGrid(256, 128));  // 256 a row, 128 rows
    cDatabaseCastleLayout layout;
    // The record keeps a pointer to the local layout; it is set to null below, before the layout
    // ends.
    m_pRecord->SetCastleLayout(&layout);
    const struct
    {
        int32_t position, x, y;
    } kCases[] = {{0, 32, 96}, {1, 0, 0}, {2, 64, 0}, {3, 0, 192}, {4, 64, 192}, {5, 0, 0}, {-1, 0, 0}};
    for (const auto& c : kCases)
    {
        layout.m_iCastlePosition = c.position;
        EXPECT_EQ(Origin(&m_Data), std::make_pair(c.x, c.y)) << c.position;
    }
    // A combat without a castle layout: the middle.
    m_pRecord->SetCastleLayout(nullptr);
    EXPECT_EQ(Origin(&m_Data), std::make_pair(32, 96));
}

TEST_F(CastleOriginTest, WithoutBattleDataTheShownCombatMapAndItsCastlePosition)
{
    EXPECT_EQ(Origin(nullptr), std::make_pair(0, 0)) << "no map at all";
    // Unequal sides show a mix-up of the axes: 192 rows give (192 - 64) / 2 = 64 first, 128 tiles
    // a row give 32 second.
    ShowMap(COMBAT, 128, 192);
    GetMapEditor().m_iCombatMapCastlePosition = -1;
    EXPECT_EQ(Origin(nullptr), std::make_pair(0, 0)) << "no castle on the map";
    GetMapEditor().m_iCombatMapCastlePosition = 0;
    EXPECT_EQ(Origin(nullptr), std::make_pair(64, 32));
    GetMapEditor().m_iCombatMapCastlePosition = 4;
    EXPECT_EQ(Origin(nullptr), std::make_pair(128, 64));
}

TEST_F(CastleOriginTest, WhileAnEditorIsActiveTheCurrentMapAndTheEditorsLayout)
{
    ShowMap(KINGDOM, 192, 128);
    GetMapEditor().m_pCastleLayout = std::make_unique<cEditorCastleLayout>();
    GetMapEditor().m_pCastleLayout->m_iCastlePosition = 3;
    const struct
    {
        // The castle editor puts the square in the middle, (32, 64), whatever the layout's
        // position says. Another editor follows position 3, which gives (0, 192 - 64) = (0, 128).
        int32_t mode, x, y;
    } kCases[] = {{cMapEditor::kCastleEditMode, 32, 64}, {1, 0, 128}};
    for (const auto& c : kCases)
    {
        GetMapEditor().m_cEditMode = c.mode;
        // The battle data is not asked while an editor is active.
        EXPECT_EQ(Origin(&m_Data), std::make_pair(c.x, c.y)) << c.mode;
    }
    GetMapEditor().m_pCastleLayout.reset();
    GetMapEditor().m_cEditMode = 1;
    EXPECT_EQ(Origin(nullptr), std::make_pair(32, 64)) << "an editor without a castle layout: the middle";
}
}  // namespace castle_in_battle
