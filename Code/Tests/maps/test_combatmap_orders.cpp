// The combat map's orders: drag facings, the group facing and anchor, the
// formation targets (turned, mirrored, kept inside the battle area), right-drag
// releases against a recording message system, the hover labels and the terrain
// byte.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleUnit.h"
#include "client/cClientBattle.h"
#include "maps/cCombatMap.h"
#include "maps/cMapList.h"
#include "maps/cTileRenderMap.h"
#include "net/cMessageSystem.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
struct RecordingMessages : cMessageSystemSinglePlayer
{
    struct Move
    {
        int32_t battle, company;
        float x, y;
        int32_t facing;
        uint8_t request;
        float speed;
    };
    std::vector<Move> moves;
    std::vector<std::vector<int32_t>> other;   // kind, battle, company, target
    void RequestMoveCompany(int32_t b, int32_t c, const float t[2], int32_t f, uint8_t r, float s) override
    {
        moves.push_back({b, c, t[0], t[1], f, r, s});
    }
    void RequestAttackCompany(int32_t b, int32_t c, int32_t t) override { other.push_back({1, b, c, t}); }
    void RequestAttackObject(int32_t b, int32_t c, int32_t t) override { other.push_back({2, b, c, t}); }
    void RequestEnterContainer(int32_t b, int32_t c, int32_t t) override { other.push_back({3, b, c, t}); }
};

constexpr int32_t kQuarter = 0x4000;
const cBattleArea kArea{0.0f, 0.0f, 200.0f, 200.0f};

cCombatCompany Company(int32_t id, float x, float y, int32_t facing, int32_t soldiers = 10, float speed = 2.0f)
{
    cCombatCompany c;
    c.id = id;
    c.x = x;
    c.y = y;
    c.facing = cFixed::FromRaw(facing);
    c.soldiers = soldiers;
    c.speed = speed;
    c.selected = true;
    return c;
}

// Angles compare within a few raw units (the trigonometry rounds).
void ExpectAngle(int32_t expected, int32_t actual, const char* what)
{
    const int32_t d = ((actual - expected) % 0x10000 + 0x10000 + 0x8000) % 0x10000 - 0x8000;
    EXPECT_LE(std::abs(d), 4) << what << ": " << expected << " vs " << actual;
}
}  // namespace

TEST(CombatOrders, DragFacing)
{
    cFixed f;
    EXPECT_TRUE(cCombatMap::GetDragFacing(5, 5, true, 9, 9, 0.4, f));
    EXPECT_EQ(kNoFacing.raw, f.raw);   // held too briefly
    EXPECT_FALSE(cCombatMap::GetDragFacing(5, 5, false, 9, 9, 0.6, f));
    struct Case
    {
        int32_t x, y, raw;
    };
    const Case cases[] = {{6, 5, 0}, {5, 6, kQuarter}, {4, 5, 0x8000}, {5, 4, 0xC000}, {6, 6, 0x2000}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(cCombatMap::GetDragFacing(5, 5, true, c.x, c.y, 0.5, f));
        ExpectAngle(c.raw, f.raw, "drag");
    }
}

TEST(CombatOrders, GroupFacingAndAnchor)
{
    const cCombatCompany a = Company(1, 10, 10, kQuarter), b = Company(2, 20, 10, kQuarter),
                         opposite = Company(3, 30, 10, 3 * kQuarter);
    EXPECT_EQ(kNoFacing.raw, cCombatMap::GetGroupFacing({&a, &opposite}).raw);
    ExpectAngle(kQuarter, cCombatMap::GetGroupFacing({&a, &b}).raw, "common");
    // A heavier company decides when the sum is long enough.
    const cCombatCompany heavy = Company(4, 0, 0, 0, 30), back = Company(6, 0, 0, 0x8000);
    ExpectAngle(0x0000, cCombatMap::GetGroupFacing({&heavy, &back}).raw, "weighted");

    // Facing +y: the front is the largest y, the centre the middle of the x.
    float anchor[2];
    cCombatMap::GetGroupAnchor({&a, &b}, cFixed::FromRaw(kQuarter), anchor);
    EXPECT_NEAR(15.0f, anchor[0], 1e-3);
    EXPECT_NEAR(10.0f, anchor[1], 1e-3);
    const cCombatCompany front = Company(5, 15, 14, kQuarter);
    cCombatMap::GetGroupAnchor({&a, &b, &front}, cFixed::FromRaw(kQuarter), anchor);
    EXPECT_NEAR(15.0f, anchor[0], 1e-3);
    EXPECT_NEAR(14.0f, anchor[1], 1e-3);
}

TEST(CombatOrders, FormationTargets)
{
    // The left of two companies side by side facing +x (the right one stands at
    // (10, 20)), anchor at their front centre (10, 15).
    const cCombatCompany left = Company(1, 10, 10, 0);
    const float anchor[2] = {10.0f, 15.0f};
    const cFixed G = cFixed();
    struct Case
    {
        const char* what;
        float tx, ty;
        int32_t D;
        bool keep;
        float lx, ly;        // left company's target
        int32_t lFacing;
    };
    const Case cases[] = {
        // No facing dragged, target far away along +y: the group turns toward it.
        {"far", 10, 100, kNoFacing.raw, true, 15, 100, kQuarter},
        // Near target (within 10): the group keeps its facing.
        {"near", 13, 15, kNoFacing.raw, false, 13, 10, 0},
        // A dragged quarter turn turns the offsets with it.
        {"quarter", 50, 50, kQuarter, false, 55, 50, kQuarter},
        // Half a turn is more than a quarter: mirrored sideways, the left stays left.
        {"mirrored", 50, 50, 0x8000, false, 50, 45, 0x8000},
        // At the battle area's edge: one unit inside.
        {"edge", 0, 205, 0, true, 1, 199, 0},
    };
    for (const Case& c : cases)
    {
        const float target[2] = {c.tx, c.ty};
        float pos[2];
        cFixed f;
        cCombatMap::ComputeCompanyTarget(left, anchor, G, target, cFixed::FromRaw(c.D), pos, f, c.keep, kArea);
        EXPECT_NEAR(c.lx, pos[0], 1e-3) << c.what;
        EXPECT_NEAR(c.ly, pos[1], 1e-3) << c.what;
        ExpectAngle(c.lFacing, f.raw, c.what);
    }

    // Without a common facing the drag is ignored: offsets unrotated, each keeps its
    // own facing with the flag, else faces 0.
    const cCombatCompany turned = Company(3, 10, 10, 0x2000);
    const float target[2] = {50.0f, 50.0f};
    float pos[2];
    cFixed f;
    cCombatMap::ComputeCompanyTarget(turned, anchor, kNoFacing, target, cFixed::FromRaw(kQuarter), pos, f, true, kArea);
    EXPECT_NEAR(50.0f, pos[0], 1e-3);
    EXPECT_NEAR(45.0f, pos[1], 1e-3);
    ExpectAngle(0x2000, f.raw, "own");
    cCombatMap::ComputeCompanyTarget(turned, anchor, kNoFacing, target, cFixed::FromRaw(kQuarter), pos, f, false, kArea);
    ExpectAngle(0, f.raw, "zero");
}

TEST(CombatOrders, RightDragReleaseIssuesTheOrders)
{
    std::vector<cCombatCompany> companies = {Company(1, 10, 10, 0, 10, 3.0f), Company(2, 10, 20, 0, 10, 1.5f),
                                             Company(3, 10, 30, 0)};
    companies[2].selected = false;
    uint8_t wHeld = 0, wPressed = 0;
    auto release = [&](int32_t kind) {
        cRightDragRelease r;
        r.buttonHeld = true;
        r.tilePicked = true;
        r.pressPoint[0] = 60;
        r.pressPoint[1] = 15;
        r.targetKind = kind;
        r.targetId = 44;
        r.battle = 7;
        r.wHeld = &wHeld;
        r.wPressed = &wPressed;
        return r;
    };

    RecordingMessages m;
    cSoundManager& sound = GetSoundManager();
    const int32_t moveVoices = sound.m_UnitVoiceCounts[3];
    cRightDragRelease r = release(0);
    EXPECT_TRUE(cCombatMap::IssueRightDragOrders(m, kArea, companies, r));
    EXPECT_FALSE(r.buttonHeld);
    // The first company of the move answers once for the group: voice 3, one of 3.
    EXPECT_EQ(sound.m_UnitVoiceCounts[3], moveVoices + 1);
    EXPECT_EQ((std::vector<int32_t>(sound.m_LastUnitVoice, sound.m_LastUnitVoice + 4)), (std::vector<int32_t>{-1, 1, 3, 3}));
    ASSERT_EQ(2u, m.moves.size());
    EXPECT_EQ(7, m.moves[0].battle);
    EXPECT_EQ(1, m.moves[0].company);
    EXPECT_EQ(1.5f, m.moves[0].speed);   // the slowest of the group
    EXPECT_NEAR(60.0f, m.moves[0].x, 1e-3);
    EXPECT_NEAR(10.0f, m.moves[0].y, 1e-3);
    EXPECT_EQ(0, m.moves[0].request);

    // W held and pressed: a first call with request 0, then the W-held byte.
    m.moves.clear();
    wHeld = wPressed = 1;
    r = release(0);
    cCombatMap::IssueRightDragOrders(m, kArea, companies, r);
    ASSERT_EQ(4u, m.moves.size());
    EXPECT_EQ(0, m.moves[0].request);
    EXPECT_EQ(1, m.moves[3].request);
    EXPECT_EQ(0, wPressed);
    wHeld = 0;

    struct Case
    {
        int32_t kind, request;   // request 0: none
    };
    const Case cases[] = {{2, 1}, {5, 1}, {8, 2}, {11, 2}, {13, 3}, {14, 3}, {16, 3}, {6, 0}, {12, 0}};
    for (const Case& c : cases)
    {
        m.moves.clear();
        m.other.clear();
        r = release(c.kind);
        cCombatMap::IssueRightDragOrders(m, kArea, companies, r);
        EXPECT_TRUE(m.moves.empty()) << c.kind;
        if (c.request == 0)
            EXPECT_TRUE(m.other.empty()) << c.kind;
        else
        {
            ASSERT_EQ(2u, m.other.size()) << c.kind;
            EXPECT_EQ((std::vector<int32_t>{c.request, 7, 1, 44}), m.other[0]) << c.kind;
        }
    }
    EXPECT_EQ(sound.m_UnitVoiceCounts[3], moveVoices + 2) << "attacks and entries ask for no move voice";

    // Paused, not held, consumed by the script, no tile, movement disabled.
    m.moves.clear();
    m.other.clear();
    r = release(0);
    r.paused = true;
    EXPECT_FALSE(cCombatMap::IssueRightDragOrders(m, kArea, companies, r));
    r = release(0);
    r.buttonHeld = false;
    EXPECT_FALSE(cCombatMap::IssueRightDragOrders(m, kArea, companies, r));
    r = release(0);
    r.consumedByScript = true;
    EXPECT_TRUE(cCombatMap::IssueRightDragOrders(m, kArea, companies, r));
    r = release(0);
    r.tilePicked = false;
    EXPECT_FALSE(cCombatMap::IssueRightDragOrders(m, kArea, companies, r));
    r = release(2);
    r.movementDisabled = true;
    EXPECT_TRUE(cCombatMap::IssueRightDragOrders(m, kArea, companies, r));
    EXPECT_TRUE(m.moves.empty());
    EXPECT_TRUE(m.other.empty());
}

TEST(CombatOrders, HoverLabelsAndTheTerrainByte)
{
    EXPECT_EQ("BL_TERRAIN", cCombatMap::GetHoverLabel(nullptr, -1));
    EXPECT_EQ("BL_Pikemen", cCombatMap::GetHoverLabel("Pikemen", -1));
    const char* pieces[] = {"BL_WALL", "BL_TOWER", "BL_GATE", "BL_KEEP"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(pieces[k], cCombatMap::GetHoverLabel("Pikemen", k));   // the piece wins
    EXPECT_EQ("BL_Pikemen", cCombatMap::GetHoverLabel("Pikemen", 4));

    cCombatMap map;
    ASSERT_TRUE(map.CreateTileMap(4, 4));
    map.SetTerrainFlagged(1, 2, 5, 0x40);
    EXPECT_EQ(1, map.GetTerrainFlag(1, 2));
    EXPECT_EQ(5, map.GetTerrainType(1, 2));
    EXPECT_EQ(0x40, map.GetTerrainVariant(1, 2));
    const int32_t index = map.GetTileIndex(1, 2);
    EXPECT_EQ(1, map.GetTerrainFlagAt(index));
    map.SetTerrainAt(index, 3, 0x60);
    EXPECT_EQ(0x63, map.GetTerrainByte(1, 2));
    EXPECT_EQ(0, map.GetTerrainFlag(1, 2));
    map.ClearTerrainAt(index);
    EXPECT_EQ(0, map.GetTerrainByte(1, 2));
    map.SetTerrain(0, 0, 31, 0x20);
    EXPECT_EQ(0x3F, map.GetTerrainByte(0, 0));
    map.ClearTerrain(0, 0);
    EXPECT_EQ(0, map.GetTerrainByte(0, 0));
}

TEST(CombatOrders, TheClickRoadOfTheCombatMap)
{
    cCombatMap map;
    ASSERT_TRUE(map.ImportMap(nullptr, 16));   // a blank map without a name
    EXPECT_TRUE(map.IsSize(16, 16));
    EXPECT_EQ(2, gGame.GetMapList().GetTileRenderMap().GetBlocksPerRow());
    ASSERT_NE(nullptr, map.GetOverviewMap());

    struct Click
    {
        int32_t x, y, button;
        bool used;
    };
    for (const Click& c : {Click{-1, 3, 0, false}, Click{3, -1, 1, false}, Click{3, 3, 0, true}, Click{3, 3, 2, false}})
        EXPECT_EQ(c.used, map.HandleClick(c.x, c.y, c.button)) << c.x << "," << c.y << " " << c.button;
    cCombatMap::ClearRightButtonHeld();
    EXPECT_FALSE(map.HandleRightButtonUp(5, 3)) << "no drag began";

    // One selected company of the user in the client battle: a right press and a
    // quick release over another tile moves it to the press tile.
    cClientCompany own;
    own.m_iCompanyId = 12;
    own.m_iOwnerPlayerId = gGame.m_User.m_iPlayerID;
    own.m_iUnitCount = 5;
    own.m_bSelected = true;
    cClientCompany foreign = own;
    foreign.m_iCompanyId = 13;
    foreign.m_iOwnerPlayerId = gGame.m_User.m_iPlayerID + 1;
    cClientBattle battle;
    battle.m_Companies = {&own, &foreign};
    cClientBattle* savedBattle = g_pClientBattle;
    g_pClientBattle = &battle;
    std::unique_ptr<cMessageSystem> savedMessages = std::move(gGame.m_pMessageSystem);
    auto recording = std::make_unique<RecordingMessages>();
    RecordingMessages* m = recording.get();
    gGame.m_pMessageSystem = std::move(recording);

    EXPECT_TRUE(map.HandleClick(2, 3, 1));
    EXPECT_TRUE(cCombatMap::IsRightButtonHeld());
    gGame.m_uFlags |= GAME_FLAG_GAME_PAUSED;
    EXPECT_FALSE(map.HandleRightButtonUp(5, 3)) << "paused: no orders";
    EXPECT_TRUE(cCombatMap::IsRightButtonHeld());
    gGame.m_uFlags &= ~uint32_t(GAME_FLAG_GAME_PAUSED);
    EXPECT_TRUE(map.HandleRightButtonUp(5, 3));
    EXPECT_FALSE(cCombatMap::IsRightButtonHeld());
    ASSERT_EQ(1u, m->moves.size());
    EXPECT_EQ(12, m->moves[0].company);
    float w, h;
    map.GetTileSize(w, h);
    EXPECT_FLOAT_EQ((2 + 0.5f) * w, m->moves[0].x);
    EXPECT_FLOAT_EQ((3 + 0.5f) * h, m->moves[0].y);

    // A left release selects the highlighted companies of the user only.
    own.m_bSelected = false;
    own.m_bHighlight = true;
    foreign.m_bSelected = false;
    foreign.m_bHighlight = true;
    EXPECT_TRUE(map.HandleLeftButtonUp(4, 4));
    EXPECT_TRUE(own.m_bSelected);
    EXPECT_FALSE(foreign.m_bSelected);

    // A drag selection takes the user's companies whose objects stand inside it.
    own.m_bSelected = false;
    foreign.m_bSelected = false;
    cServerBattleUnit inside, outside, stranger;
    inside.m_pCompany = &own;
    inside.m_Position[0] = 10.0f, inside.m_Position[1] = 10.0f;
    stranger.m_pCompany = &foreign;
    stranger.m_Position[0] = 10.0f, stranger.m_Position[1] = 10.0f;
    cClientCompany far = own;
    far.m_iCompanyId = 14;
    outside.m_pCompany = &far;
    outside.m_Position[0] = 40.0f, outside.m_Position[1] = 10.0f;
    battle.m_Objects = {&inside, &outside, &stranger};
    const float q0[3] = {0, 0, 0}, q1[3] = {20, 0, 0}, q2[3] = {20, 20, 0}, q3[3] = {0, 20, 0};
    map.SelectInQuad(q0, q1, q2, q3, 1);
    EXPECT_TRUE(own.m_bSelected);
    EXPECT_FALSE(far.m_bSelected);
    EXPECT_FALSE(foreign.m_bSelected);
    battle.m_Objects.clear();

    // Hovering over open ground names the terrain; a double click needs a tile.
    EXPECT_TRUE(map.ShowHoverInfo(4, 4));
    EXPECT_EQ("BL_TERRAIN", map.GetLastHoverLabel());
    EXPECT_FALSE(map.HandleDoubleClick(-5, -5));

    gGame.m_pMessageSystem = std::move(savedMessages);
    g_pClientBattle = savedBattle;
}
