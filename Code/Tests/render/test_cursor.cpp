// The mouse cursor: its pictures and models, the temporary picture, drawing
// at the hot spot, the facing drag and the rules that choose a cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

#include "FrameFixture.h"
#include "render/BaseMouseCursor.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "client/cClientBattle.h"
#include "client/cClientGameObject.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgTokens.h"
#include "dialog/DlgItem.h"
#include "editors/cMapEditor.h"
#include "dialog/DlgMouseState.h"
#include "dialog/DlgSys.h"
#include "houses/cParcelRegion.h"
#include "net/cMessageSystem.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "houses/cRatingSystem.h"
#include "maps/cCombatMap.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "scenario/cScriptImplementation.h"
#include "shell/WinMain.h"
#include "render/cBillboardSprite.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "TestArmies.h"

namespace {

using Cursor = BaseMouseCursor;

// The function depends on its three arguments alone, so no scene is needed. Charge turns kinds 0
// and 8 into 10, for kind 8 even when the command is not valid, but leaves kind 9 at 9 and kind 1
// at 0. For kinds such as 4, 13 and 16 validity picks one of two pictures. Kinds without a
// picture, the unknown 99 included, fall back to 0.
TEST(CursorRules, BattleCommandKindsPickTheirCursors)
{
    struct Case {
        int32_t kind;
        bool valid, charge;
        int32_t cursor;
    } cases[] = {
        {0, true, false, 0},   {0, true, true, 10},   {2, true, false, 9},  {8, false, true, 10}, {8, true, false, 9},
        {3, true, false, 5},   {10, false, false, 6}, {4, true, false, 1},  {4, false, false, 2}, {5, true, false, 3},
        {11, false, false, 4}, {9, false, true, 9},   {13, true, false, 14}, {13, false, false, 15},
        {14, true, false, 19}, {14, false, false, 0}, {15, true, false, 20}, {15, false, false, 0},
        {16, true, false, 12}, {16, false, false, 13}, {1, true, true, 0},   {6, true, false, 0},
        {7, true, false, 0},   {12, true, false, 0},  {99, true, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cursor::CursorForBattleCommand(c.kind, c.valid, c.charge), c.cursor)
            << "kind " << c.kind << " valid " << c.valid << " charge " << c.charge;
}

// Folds the commands as the battle branch does for several selected companies. 0 is neutral, so
// the first command is taken as it is and {0, 13} gives 13. Equal kinds keep their value, and the
// mixture {8, 11, 10} settles on 8. A false return means that no common kind is left.
TEST(CursorRules, SelectedCompaniesCombineTheirCommands)
{
    struct Case {
        std::vector<int32_t> kinds;
        int32_t kind;
        size_t walked;  // commands folded before the walk stopped
    } cases[] = {
        {{3, 4}, 2, 2},     // two missile kinds of 2..5 give melee
        {{4, 4}, 4, 2},     {{0, 13}, 13, 2}, {{8, 11, 10}, 8, 3},
        {{2, 9}, 0, 2},     // no common kind: 0, and the walk stops
        {{2, 9, 2}, 0, 2},  {{16}, 16, 1},
    };
    for (const Case& c : cases) {
        int32_t kind = 0;
        size_t walked = 0;
        for (int32_t k : c.kinds) {
            // Counted before the combine, so the command that ends the walk is included: {2, 9, 2}
            // gives 2, and the last command is not looked at.
            ++walked;
            if (!Cursor::CombineBattleCommand(kind, k))
                break;
        }
        EXPECT_EQ(kind, c.kind) << c.kinds.size() << " commands from " << c.kinds[0];
        EXPECT_EQ(walked, c.walked);
    }
    // 3 and 4 combined is the melee cursor, or the charge cursor when all can charge.
    int32_t kind = 3;
    // The kind is passed by reference and changed in place: 3 becomes 2 here. The return value is
    // not needed because this pair is known to combine.
    Cursor::CombineBattleCommand(kind, 4);
    EXPECT_EQ(Cursor::CursorForBattleCommand(kind, true, false), 9);
    EXPECT_EQ(Cursor::CursorForBattleCommand(kind, true, true), 10);
}

// Two results look alike but differ: 0 chooses the arrow, while -1 makes no choice, as for modes 0
// and 2. In mode 1 a possible crusade turns relations 3 and 4 into 17, yet relation 0 still gives
// 18. The relation argument does not use the numbers of SetRelation: the dialog test below reaches
// cursor 32 with SetRelation 3, while here mode 7 needs relation 4 for it.
TEST(CursorRules, PoliticalModesGiveDiplomacyCursors)
{
    struct Case {
        int32_t mode;
        bool own;
        int32_t relation;
        bool crusade;
        int32_t cursor;
    } cases[] = {
        {1, true, 3, true, 0},  {1, false, 3, true, 17}, {1, false, 4, false, 16}, {1, false, 4, true, 17},
        {1, false, 0, true, 18}, {7, true, 1, false, 0}, {7, false, 3, false, 0},  {7, false, 4, false, 32},
        {7, false, 2, false, 31}, {8, true, 3, false, 0}, {8, false, 3, false, 33}, {8, false, 4, false, 0},
        {8, false, 1, false, 34}, {0, false, 3, false, -1}, {2, false, 4, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cursor::PoliticalCursor(c.mode, c.own, c.relation, c.crusade), c.cursor)
            << "mode " << c.mode << " relation " << c.relation;
}

// The last two arguments of the call are the limits, both 10 here. A merge is refused for size
// when both counts are above their limits: 11/11 gives -1, but 11/10 and 10/11 still give 21.
// Besieging swaps the pair 21 and 22 for 14 and 15.
TEST(CursorRules, MergeCursorFollowsTheMergeAndTheCompanyLimits)
{
    struct Case {
        bool other, all, besieging;
        int32_t troops, others;
        int32_t cursor;
    } cases[] = {
        {false, true, false, 3, 0, -1},   // no other selected army
        {true, false, false, 3, 0, 22},   {true, false, true, 3, 0, 15},
        {true, true, false, 11, 11, -1},  // both limits exceeded
        {true, true, false, 11, 10, 21},  {true, true, false, 10, 11, 21},
        {true, true, true, 4, 2, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cursor::MergeCursor(c.other, c.all, c.besieging, c.troops, c.others, 10, 10), c.cursor)
            << c.other << c.all << c.besieging << " " << c.troops << "/" << c.others;
}

// The branches are tried in a fixed order and the first whose situation applies decides, even when
// its own conditions then fail. On a friendly parcel without water the result is -1 although
// forceMarch is set and would give 28 by itself. Likewise force march beats retreating.
TEST(CursorRules, EmptyGroundTakesTheFirstMatchingMove)
{
    using F = Cursor::GroundFacts;
    // Starts from a default F and applies the setter, so a row names just the facts that are true
    // and the others keep their defaults.
    const auto facts = [](auto set) {
        F f;
        set(f);
        return f;
    };
    struct Case {
        const char* what;
        F facts;
        int32_t cursor;
    } cases[] = {
        {"nothing", F{}, -1},
        {"embark", facts([](F& f) { f.onFriendlyParcel = f.tileInMap = f.tileMovable = f.tileWater = true; }), 26},
        {"embark onto land", facts([](F& f) { f.onFriendlyParcel = f.tileInMap = f.tileMovable = true; }), -1},
        {"friendly parcel goes first",
         facts([](F& f) { f.onFriendlyParcel = f.forceMarch = f.tileInMap = true; }), -1},
        {"disembark", facts([](F& f) { f.onShip = f.tileInMap = f.tileLanding = true; }), 27},
        {"ship off the map", facts([](F& f) { f.onShip = f.tileLanding = true; }), -1},
        {"force march", facts([](F& f) { f.forceMarch = f.retreating = true; }), 28},
        {"withdrawn", facts([](F& f) { f.retreating = true; }), 29},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cursor::EmptyGroundCursor(c.facts), c.cursor) << c.what;
}

// The angle is the atan2 of the y difference and the negated x difference, second point minus
// first. From (2, 3) to (1, 2) that is atan2(-1, 1), minus 45 degrees; a point on the smaller x
// side gives 0.
TEST(CursorRules, FacingArrowPointsFromTheAnchor)
{
    // The sign of zero matters here: negating an x difference of 0 gives -0, and atan2(0, -0) is
    // pi. Subtracting the other way round would give +0 and an angle of 0.
    EXPECT_FLOAT_EQ(Cursor::FacingAngle(5, 5, 5, 5), std::atan2(0.0f, -0.0f));  // on the anchor: pi
    EXPECT_FLOAT_EQ(Cursor::FacingAngle(5, 5, 4, 5), 0.0f);
    EXPECT_FLOAT_EQ(Cursor::FacingAngle(5, 5, 5, 7), float(M_PI / 2));
    EXPECT_FLOAT_EQ(Cursor::FacingAngle(2, 3, 1, 2), std::atan2(-1.0f, 1.0f));
}

// Runs the cursor of a live scene. The cursor belongs to the scene and m_pCursor just borrows it,
// so what a test changes in it, in gGame or in the model clock must be put back before the frame
// fixture is torn down.
class CursorTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        StartScene();
        m_pCursor = m_pScene->GetMouseCursor();
        // Hold times are differences against this clock, so a test begins from a known 0 and moves
        // the clock by hand instead of waiting.
        ModelDrawState().modelClock = 0.0f;
    }
    void TearDown() override
    {
        m_pCursor->models3D[0] = nullptr;  // the stand-in model below is not the cursor's
        // Release returns false while this guard is set. A test that stopped halfway through must
        // not leave it on for the tear-down that follows.
        gGame.m_bShutdownGuard = false;
        ModelDrawState().modelClock = 0.0f;
        FrameTest::TearDown();
    }
    BaseMouseCursor* m_pCursor = nullptr;
};

// Loading and choosing treat a bad index differently. The loaders return false for 35, -1 and
// model 3, and the file lookups return null, while SetCursor reports nothing about it.
TEST_F(CursorTest, LoadsTheSetDrawnInScreenPixels)
{
    EXPECT_FALSE(m_pCursor->LoadCursor(u"Graphics/Interface/Cursors/cursors.gr2", 35));
    EXPECT_FALSE(m_pCursor->LoadCursor(u"Graphics/Interface/Cursors/cursors.gr2", -1));
    EXPECT_FALSE(m_pCursor->Load3DCursor(u"Graphics/Interface/Cursors/Aim Cursor.gr2", 3));
    m_pCursor->LoadCursorSet();
    for (int32_t n = 0; n < Cursor::kCursorCount; ++n) {
        ASSERT_NE(m_pCursor->sprites[n], nullptr) << n;
        EXPECT_FALSE(m_pCursor->sprites[n]->m_bScaleToScreen) << n;
    }
    EXPECT_EQ(m_pCursor->SetCursor(9), 9);
    EXPECT_EQ(m_pCursor->currentSprite, m_pCursor->sprites[9]);
    EXPECT_EQ(m_pCursor->cursorIndex, 9);
    // SetCursor hands back its argument even when it ignores it, so the return value is no sign of
    // success. Whether the picture changed shows in cursorIndex, which is still 9.
    EXPECT_EQ(m_pCursor->SetCursor(35), 35);  // out of the set: ignored
    EXPECT_EQ(m_pCursor->cursorIndex, 9);
    EXPECT_STREQ(reinterpret_cast<const char*>(Cursor::CursorFile(0)),
                 reinterpret_cast<const char*>(u"Graphics/Interface/Cursors/cursors.gr2"));
    EXPECT_EQ(Cursor::CursorFile(35), nullptr);
    EXPECT_EQ(Cursor::ModelFile(3), nullptr);
}

TEST_F(CursorTest, TemporaryPictureLivesUntilTheNextCursor)
{
    m_pCursor->LoadCursorSet();
    m_pCursor->SetTemporaryCursor(u"Graphics/Portraits/Vassal1.tga");
    // This flag tells which kind of picture currentSprite holds: true for one of the set, false
    // for a temporary one loaded from a file.
    EXPECT_FALSE(m_pCursor->setCursorActive);
    cBillboardSprite* temporary = m_pCursor->currentSprite;
    ASSERT_NE(temporary, nullptr);
    m_pCursor->SetTemporaryCursor(u"Graphics/Portraits/Vassal1.tga");
    EXPECT_EQ(m_pCursor->currentSprite, temporary);  // the same file is loaded once
    m_pCursor->SetTemporaryCursor(u"Graphics/Portraits/Vassal2.tga");
    EXPECT_EQ(std::u16string(m_pCursor->temporaryName), u"Graphics/Portraits/Vassal2.tga");
    // Choosing from the set ends the temporary picture completely: the flag is true again,
    // currentSprite points into the set and the remembered file name is emptied.
    m_pCursor->SetCursor(3);
    EXPECT_TRUE(m_pCursor->setCursorActive);
    EXPECT_EQ(m_pCursor->currentSprite, m_pCursor->sprites[3]);
    EXPECT_EQ(m_pCursor->temporaryName[0], u'\0');
}

// Release must do nothing while the guard is up, which the surviving sprite 0 shows. Once the
// guard is down it drops the pictures and also puts the state back to its start: no current
// sprite, the flag true and no hover region.
TEST_F(CursorTest, ReleaseWaitsForTheShutdownGuard)
{
    m_pCursor->LoadCursorSet();
    m_pCursor->SetTemporaryCursor(u"Graphics/Portraits/Vassal1.tga");
    // A value other than -1, so the reset after the successful release can be seen.
    m_pCursor->hoverRegion = 4;
    gGame.m_bShutdownGuard = true;
    EXPECT_FALSE(m_pCursor->Release());
    EXPECT_NE(m_pCursor->sprites[0], nullptr);
    gGame.m_bShutdownGuard = false;
    EXPECT_TRUE(m_pCursor->Release());
    EXPECT_EQ(m_pCursor->sprites[0], nullptr);
    EXPECT_EQ(m_pCursor->currentSprite, nullptr);
    EXPECT_TRUE(m_pCursor->setCursorActive);
    EXPECT_EQ(m_pCursor->hoverRegion, -1);
}

TEST_F(CursorTest, PictureIsDrawnAtTheHotSpotInTheScreenPass)
{
    m_pCursor->LoadCursorSet();
    m_pCursor->SetCursor(0);
    m_pCursor->mouseX = 100;
    m_pCursor->mouseY = 50;
    // Forgets the device calls made so far, so the empty list below speaks for the scene pass
    // alone.
    m_pRec->Clear();
    EXPECT_TRUE(m_pCursor->Draw(true));  // the scene pass draws no picture
    EXPECT_TRUE(Calls({"DrawIndexedPrimitive"}).empty());
    EXPECT_TRUE(m_pCursor->Draw(false));
    // The sprite's corner is the mouse position less the hot spot of cursor 0, which is (6, 4):
    // 100 - 6 = 94 and 50 - 4 = 46. The subtraction puts the tip of the arrow, not the corner of
    // its picture, on the mouse.
    EXPECT_EQ(m_pCursor->currentSprite->m_fX, 94.0f);
    EXPECT_EQ(m_pCursor->currentSprite->m_fY, 46.0f);
}

TEST_F(CursorTest, FacingDragShowsTheArrowAfterHalfASecond)
{
    // Any non-null address will do because the test just compares the pointer. It must not be
    // drawn or freed as a model, so TearDown takes it out of models3D again.
    auto* arrow = reinterpret_cast<cModelInstance*>(&m_pCursor->anchorX);  // a stand-in, never drawn
    m_pCursor->models3D[0] = arrow;
    // Update ends the drag as soon as the button is up, so the button must count as held for the
    // whole table.
    gGame.m_Mouse.m_bButtonDown = 1;
    struct Case {
        float held;
        bool arrowShown;
    } cases[] = {{0.4f, false}, {0.5f, true}, {2.0f, true}};
    for (const Case& c : cases) {
        // The drag starts at 1 and the clock is set to 1 plus the held time. The limit of half a
        // second is inclusive, and 1.5 - 1.0 is exact in binary, so the 0.5 row tests the very
        // edge.
        m_pCursor->holdStart = 1.0f;
        ModelDrawState().modelClock = 1.0f + c.held;
        m_pCursor->Update(m_pScene.get());
        EXPECT_EQ(m_pCursor->current3D, c.arrowShown ? arrow : nullptr) << c.held;
    }
    // A scenario that blocks facing orders shows no arrow.
    GetScriptInterface().m_bFacingDisabled = true;
    // The clock still stands two seconds after the start of the drag, so the arrow would show
    // without the scenario's block.
    m_pCursor->Update(m_pScene.get());
    EXPECT_EQ(m_pCursor->current3D, nullptr);
    GetScriptInterface().m_bFacingDisabled = false;
    // Letting the button go ends the drag.
    gGame.m_Mouse.m_bButtonDown = 0;
    m_pCursor->Update(m_pScene.get());
    // -1 is the mark for no drag under way. The block was lifted before this update, so the
    // missing arrow comes from the released button.
    EXPECT_EQ(m_pCursor->holdStart, -1.0f);
    EXPECT_EQ(m_pCursor->current3D, nullptr);
}

// The window's right-button messages keep the game's mouse record: held from
// the press to the release, so a facing drag lasts as long as the button.
TEST_F(CursorTest, TheRightButtonIsHeldFromItsPressToItsRelease)
{
    // A fresh mouse record, so the button and position checked below can have come from the window
    // message alone.
    gGame.m_Mouse = cMouseState();
    MainWndProc(m_hWnd, WM_RBUTTONDOWN, 0, MAKELPARAM(30, 40));
    EXPECT_EQ(gGame.m_Mouse.m_bButtonDown, 1);
    EXPECT_EQ(gGame.m_Mouse.m_iX, 30);
    EXPECT_EQ(gGame.m_Mouse.m_iY, 40);
    // The drag is started by hand, since this test is about the button. Update keeps the start
    // time while the record says held, and sets it to -1 after the release message.
    m_pCursor->holdStart = 2.0f;
    m_pCursor->Update(m_pScene.get());
    EXPECT_EQ(m_pCursor->holdStart, 2.0f);
    MainWndProc(m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(31, 41));
    EXPECT_EQ(gGame.m_Mouse.m_bButtonDown, 0);
    m_pCursor->Update(m_pScene.get());
    EXPECT_EQ(m_pCursor->holdStart, -1.0f);
}

TEST_F(CursorTest, RightDragOnTheCombatMapAnchorsTheFacingArrow)
{
    // Replaces the picking by simple arithmetic: ten pixels make a tile. The return value has to
    // report the miss, because integer division turns x = -5 into tile 0, which looks like a real
    // column.
    struct PickingCombatMap : cCombatMap {
        bool PickTile(int32_t x, int32_t y, int32_t tile[2]) override
        {
            tile[0] = x / 10, tile[1] = y / 10;
            return x >= 0;
        }
    } map;
    // The press reaches the map's click road: in its view, for a user in the game
    // with a selected company of the battle, the drag begins at the press tile.
    map.SetViewRect(0, 0, 800, 600);
    // The player and the battle pointer are globals that outlive this test, so their old values
    // are kept and put back at the end.
    const int32_t savedPlayer = gGame.m_User.m_iPlayerID;
    gGame.m_User.m_iPlayerID = 1;
    cClientCompany own;
    own.m_iOwnerPlayerId = 1;
    own.m_iUnitCount = 4;
    own.m_bSelected = true;
    cClientBattle battle;
    // The battle holds plain pointers to companies, and both live on this stack frame. The global
    // must therefore stop pointing here before the function returns.
    battle.m_Companies = {&own};
    cClientBattle* savedBattle = g_pClientBattle;
    g_pClientBattle = &battle;
    ModelDrawState().modelClock = 3.0f;
    EXPECT_FALSE(map.OnRightButtonDown(-5, 40));  // no tile: no drag
    EXPECT_EQ(m_pCursor->holdStart, -1.0f);
    // A press that picks a tile stores the clock as the start of the drag and the tile as its
    // anchor: (72, 41) gives tile (7, 4) and the start is 3. GetHoldTime is the clock less that
    // start, so 3.75 later gives 0.75.
    EXPECT_TRUE(map.OnRightButtonDown(72, 41));
    EXPECT_EQ(m_pCursor->holdStart, 3.0f);
    EXPECT_EQ(m_pCursor->anchorX, 7);
    EXPECT_EQ(m_pCursor->anchorY, 4);
    ModelDrawState().modelClock = 3.75f;
    EXPECT_FLOAT_EQ(m_pCursor->GetHoldTime(), 0.75f);
    map.OnRightButtonUp(72, 41, 0);
    EXPECT_EQ(m_pCursor->holdStart, -1.0f);
    g_pClientBattle = savedBattle;
    gGame.m_User.m_iPlayerID = savedPlayer;
}

TEST_F(CursorTest, PausedCursorKeepsItsChoice)
{
    m_pCursor->LoadCursorSet();
    m_pCursor->SetCursor(21);
    // Set by hand to show how far a paused update goes: it leaves the chosen picture and the
    // cached command alone. The next running update clears the cached marks and chooses anew.
    m_pCursor->commandCached = true;
    gGame.m_uTickPauseFlags = 0x8;
    m_pCursor->Update(m_pScene.get());
    EXPECT_EQ(m_pCursor->cursorIndex, 21);
    EXPECT_TRUE(m_pCursor->commandCached);
    gGame.m_uTickPauseFlags = 0;
    m_pCursor->Update(m_pScene.get());
    EXPECT_EQ(m_pCursor->cursorIndex, 0);  // no map: the default arrow
    EXPECT_FALSE(m_pCursor->companyCached || m_pCursor->pieceCached);
}

// The kingdom map under the mouse: armies, parcels and regions of the server
// game, the user's selection and a 16 x 16 tile grid. The mouse rests on tile
// (5, 5); the player is house 1.
class KingdomMap : public cKingdomMap
{
public:
    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
    // Two tiles can answer: the one under the mouse and the one where most test armies stand. Both
    // start at -1, no parcel, so a test opts in by setting the field.
    int32_t GetParcelAtTile(int32_t x, int32_t y) const override
    {
        return x == 5 && y == 5 ? m_iParcelAtMouse : x == 9 && y == 9 ? m_iParcelAtArmy : -1;
    }
    cOverviewMap* GetOverviewMap() override { return &m_Overview; }
    // A screen point lies over the tile of its tens.
    bool PickTile(int32_t x, int32_t y, int32_t tile[2]) override
    {
        tile[0] = x / 10, tile[1] = y / 10;
        return true;
    }
    int32_t m_iParcelAtMouse = -1;
    int32_t m_iParcelAtArmy = -1;  // the parcel of tile (9, 9)
    cOverviewMap m_Overview{this};
};

// Builds a small kingdom in the shared game objects and asks for the cursor over tile (5, 5). A
// test adds armies and parcels with the helpers, then calls Choose. Tables go through
// ExpectCursors, which tears the world down and sets it up again for each row.
class KingdomCursorTest : public CursorTest
{
public:
    static constexpr int32_t kMe = 1, kOther = 2;

    void SetUp() override
    {
        CursorTest::SetUp();
        auto map = std::make_unique<KingdomMap>();
        // The pointer is taken before the map moves into the map list, which owns it from then on.
        // It is good until the next SetUp puts a new map in its place.
        m_pMap = map.get();
        ASSERT_TRUE(m_pMap->CreateTileMap(16, 16));
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        gGame.GetMapList().SetCurrentMap(KINGDOM);
        gGame.m_User.m_iPlayerID = kMe;
        m_pScene->m_iPickedTileX = m_pScene->m_iPickedTileY = 5;
        m_pCursor->LoadCursorSet();
    }
    // The server game and gGame are shared by the whole test program, so the armies, parcels,
    // selection, modes and flags are emptied here. The army and parcel counters of the fixture
    // keep running, so numbers are not reused between the rows of a table.
    void TearDown() override
    {
        cServerResourceLevel& server = GetServerGame().GetResourceLevel();
        server.m_Armies.Clear();
        server.m_Parcels.DeleteAll();
        gGame.m_User.ClearSelection();
        gGame.m_User.m_iPlayerID = -1;
        gGame.m_bInfoMode = gGame.m_bVassalAssignMode = 0;
        gGame.m_uFlags = 0;
        CursorTest::TearDown();
    }

    // Adds an army to the server game and, if asked, to the end of the user's selection. The flags
    // replace those the army was created with. The returned pointer is good until the next
    // TearDown, which clears the server's armies.
    cServerResourceArmyData* Army(int32_t owner, int32_t x, int32_t y, uint32_t flags = 0, bool selected = false)
    {
        auto& a = AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, m_iNextArmy++, owner, x, y).GetArmyData();
        m_Armies.push_back(&a);
        a.m_uFlags = flags;
        // Two companies of each kind keep ordinary armies well under the merge limits, so a size
        // refusal appears just where a test raises these counts.
        a.m_iTroopCompanies = a.m_iCompanies = 2;
        if (selected)
            gGame.m_User.m_aiSelectedArmies[gGame.m_User.m_iSelectedArmyCount++] = a.GetID();
        return &a;
    }
    // A parcel whose 5 x 5 tiles from (3, 3) hold the mouse tile.
    cServerResourceParcel* Parcel(int32_t owner, int32_t kind = cServerResourceParcel::KIND_NORMAL, int32_t x = 3,
                                  int32_t id = 0)
    {
        static constexpr float kOrigin[3] = {0, 0, 0};
        // An id of 0 asks for the next number of the counter. A number given by hand does not
        // advance the counter, so it must not be one the counter has reached or will reach in the
        // same world.
        auto& p = *GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(kind, id ? id : ++m_iLastParcel, kOrigin);
        p.m_iOwner = owner;
        // One value serves both coordinates, so parcels lie on the diagonal. From 3 the five tiles
        // run to 7 and include the mouse tile 5; a start of 11 or 12 leaves it out.
        p.m_iTileX = p.m_iTileY = x;
        // The parcel keeps a plain pointer to its region. A deque does not move its elements when
        // it grows at the end, so the earlier pointers stay valid; a vector could move them.
        p.m_pParcelRegion = &m_Regions.emplace_back();
        return &p;
    }

    int32_t Choose()
    {
        // Cursor 5 is a marker. If Update makes no choice the result is still 5, which can then be
        // told apart from a deliberate arrow, 0. The call also ends a temporary picture, so tests
        // about the portrait call Update directly.
        m_pCursor->SetCursor(5);
        m_pCursor->Update(m_pScene.get());
        return m_pCursor->cursorIndex;
    }

    // Each case in a fresh world: its set-up, then the chosen cursor.
    template <class Fixture>
    struct WorldCase {
        const char* what;
        std::function<void(Fixture&)> world;
        int32_t cursor;
    };
    // The fixture argument must be the class of the running test or a base of it, because this
    // object is cast to it. SetUp and TearDown are virtual, so a derived fixture rebuilds its own
    // world too.
    template <class Fixture>
    void ExpectCursors(const std::vector<WorldCase<Fixture>>& cases)
    {
        for (const WorldCase<Fixture>& c : cases) {
            // The test framework has already run SetUp before the first row, so a row begins by
            // clearing what is there. The world of the last row is left to the framework's own
            // TearDown.
            TearDown();
            SetUp();
            c.world(static_cast<Fixture&>(*this));
            EXPECT_EQ(Choose(), c.cursor) << c.what;
        }
    }

    KingdomMap* m_pMap = nullptr;
    std::vector<cServerResourceArmyData*> m_Armies;
    int32_t m_iNextArmy = 0;
    int32_t m_iLastParcel = 0;
    std::deque<cParcelRegion> m_Regions;
};

TEST_F(KingdomCursorTest, ArmiesUnderTheMouse)
{
    using A = cServerResourceArmyData;
    using T = KingdomCursorTest;
    ExpectCursors<T>({
        {"own army, another selected own army merges",
         [](T& t) { t.Army(kMe, 5, 5); t.Army(kMe, 7, 7, 0, true); }, 21},
        {"own army, only itself selected", [](T& t) { t.Army(kMe, 5, 5, 0, true); }, 0},
        {"own besieging army", [](T& t) { t.Army(kMe, 5, 5, A::FLAG_BESIEGING); t.Army(kMe, 7, 7, 0, true); }, 14},
        {"own army, a selected army that cannot merge (in combat)",
         [](T& t) { t.Army(kMe, 5, 5); t.Army(kMe, 7, 7, A::FLAG_IN_COMBAT, true); }, 22},
        {"own besieging army that cannot merge (in combat)",
         [](T& t) { t.Army(kMe, 5, 5, A::FLAG_BESIEGING); t.Army(kMe, 7, 7, A::FLAG_IN_COMBAT, true); }, 15},
        {"a selected army that would pass both company limits",
         [](T& t) {
             // Together with the selected army this makes 8 + 3 = 11 and 16 + 6 = 22, too many on
             // both counts. The selected army cannot merge even alone, which gives 22, the refused
             // merge.
             A* target = t.Army(kMe, 5, 5);
             target->m_iTroopCompanies = 8, target->m_iCompanies = 16;
             A* selected = t.Army(kMe, 7, 7, 0, true);
             selected->m_iTroopCompanies = 3, selected->m_iCompanies = 6;
         },
         22},
        {"selected armies that merge one by one but pass both company limits together",
         [](T& t) {
             A* target = t.Army(kMe, 5, 5);
             target->m_iTroopCompanies = 8, target->m_iCompanies = 16;
             // One army at a time fits, with 8 + 2 = 10 and 16 + 4 = 20, so each passes the single
             // check. Both together make 12 and 24, over both limits, and the result is the plain
             // arrow and not the refused merge 22.
             for (int32_t x : {7, 8})
             {
                 A* selected = t.Army(kMe, x, 7, 0, true);
                 selected->m_iTroopCompanies = 2, selected->m_iCompanies = 4;
             }
         },
         0},
        {"hostile army, a selected army free to fight",
         [](T& t) { t.Army(kOther, 5, 5); t.Army(kMe, 7, 7, A::FLAG_IN_COMBAT, true); t.Army(kMe, 8, 8, 0, true); },
         9},
        {"hostile army, every selected army in combat",
         [](T& t) { t.Army(kOther, 5, 5); t.Army(kMe, 7, 7, A::FLAG_IN_COMBAT, true); }, 0},
        {"a garrison on the tile is no army under the mouse",
         [](T& t) { t.Army(kOther, 5, 5, 0x4); t.Army(kMe, 7, 7, 0, true); }, 0},
    });
}

// These rows pair each rule with its exception. A hostile parcel gives the siege cursor 23 when it
// is defended, while an undefended one gives 24 for a town and nothing for a Normal parcel or an
// Estate. The selection must hold an army that can take orders.
TEST_F(KingdomCursorTest, ParcelsUnderTheMouse)
{
    using P = cServerResourceParcel;
    using T = KingdomCursorTest;
    ExpectCursors<T>({
        {"defended hostile parcel", [](T& t) { t.Parcel(kOther)->m_iDefenderValue = 3; t.Army(kMe, 9, 9, 0, true); }, 23},
        {"defended, siege not offered",
         [](T& t) {
             P* p = t.Parcel(kOther);
             p->m_iDefenderValue = 3;
             p->m_uFlagByte = P::kNoSiegeFlag;
             t.Army(kMe, 9, 9, 0, true);
         },
         0},
        {"undefended hostile town", [](T& t) { t.Parcel(kOther, P::KIND_TOWN); t.Army(kMe, 9, 9, 0, true); }, 24},
        {"undefended Normal parcel", [](T& t) { t.Parcel(kOther, P::KIND_NORMAL); t.Army(kMe, 9, 9, 0, true); }, 0},
        {"undefended Estate", [](T& t) { t.Parcel(kOther, P::KIND_ESTATE); t.Army(kMe, 9, 9, 0, true); }, 0},
        {"own parcel the army may enter", [](T& t) { t.Parcel(kMe); t.Army(kMe, 9, 9, 0, true); }, 14},
        {"own parcel closed, an own army besieges it",
         [](T& t) {
             P* p = t.Parcel(kMe);
             p->m_bEnterable = false;
             t.Army(kMe, 9, 9, 0, true);
             // The besieging army stands far from the parcel and is not selected. The link is its
             // target id alone, and that is enough to open the closed parcel to the selected army.
             t.Army(kMe, 12, 12, cServerResourceArmyData::FLAG_BESIEGING)->m_iTargetParcelId = p->GetId();
         },
         14},
        {"own parcel closed, nobody besieges it",
         [](T& t) { t.Parcel(kMe)->m_bEnterable = false; t.Army(kMe, 9, 9, 0, true); }, 0},
        {"a region the player already holds",
         [](T& t) {
             P* p = t.Parcel(kOther);
             p->m_iDefenderValue = 3;
             // The mask has one bit per player, so house 1 is bit 1, value 2. With it set, the
             // defended parcel that would give 23 gives the arrow.
             p->GetParcelRegion()->m_uPlayerMask = 1u << kMe;
             t.Army(kMe, 9, 9, 0, true);
         },
         0},
        {"no selected army can take orders",
         [](T& t) { t.Parcel(kOther)->m_iDefenderValue = 3; t.Army(kMe, 9, 9, 0x8, true); }, 0},
        {"no selection", [](T& t) { t.Parcel(kOther)->m_iDefenderValue = 3; }, 0},
    });
    // The parcel under the mouse is highlighted, the others are not.
    TearDown();
    SetUp();
    P* far = Parcel(kOther, P::KIND_TOWN, 11);
    // Set beforehand, so the check shows that Update clears an old highlight and does not merely
    // leave it unset.
    far->m_bHighlight = 1;
    P* near = Parcel(kOther, P::KIND_TOWN);
    Choose();
    EXPECT_EQ(far->m_bHighlight, 0);
    EXPECT_EQ(near->m_bHighlight, 1);
}

TEST_F(KingdomCursorTest, PortsAndEmptyGround)
{
    using A = cServerResourceArmyData;
    using T = KingdomCursorTest;
    // A port of the player, its landing site on (6, 4), its parcel far away.
    const auto port = [](T& t, int32_t owner) {
        cServerResourceParcel* p = t.Parcel(owner, cServerResourceParcel::KIND_CITY, 12);
        cParcelRegion* r = p->GetParcelRegion();
        r->m_iParcelId = 1;
        r->m_uFlags |= PARCEL_REGION_ON_MAP;
        // The landing site (6, 4) is a diagonal neighbour of the mouse tile (5, 5), while the
        // parcel itself starts at 12. The cursor 25 therefore comes from the landing site and not
        // from the parcel's area.
        r->m_Castle[0] = 6, r->m_Castle[1] = 4;
    };
    // The army's tile (9, 9) lies in a port town of the player whose landing site is far off.
    const auto onShore = [](T& t, int32_t owner) {
        cServerResourceParcel* p = t.Parcel(owner, cServerResourceParcel::KIND_TOWN, 12);
        cParcelRegion* r = p->GetParcelRegion();
        r->m_iParcelId = p->GetId();
        r->m_uFlags |= PARCEL_REGION_ON_MAP;
        // The landing site is moved to the corner (15, 15), away from both mouse and army. The
        // port cursor 25 then cannot win, and the rows reach the embarking rule.
        r->m_Castle[0] = r->m_Castle[1] = 15;
        t.m_pMap->m_iParcelAtArmy = p->GetId();
        GetPoliticalRelationships().Reset();  // each house with itself 5, at peace with others
    };
    // Fixes the owner to the player, so the rows about the player's own shore need to capture just
    // this one callable.
    const auto onOwnShore = [onShore](T& t) { onShore(t, kMe); };
    ExpectCursors<T>({
        {"own port near the mouse", [port](T& t) { port(t, kMe); t.Army(kMe, 9, 9, 0, true); }, 25},
        {"another's port", [port](T& t) { port(t, kOther); t.Army(kMe, 9, 9, 0, true); }, 0},
        {"embarking onto water",
         [onOwnShore](T& t) {
             t.m_pMap->SetTileFlags(5, 5, 0x1000, true);
             onOwnShore(t);
             t.Army(kMe, 9, 9, 0, true);
         },
         26},
        {"embarking from a port at peace, not allied",
         [onShore](T& t) {
             t.m_pMap->SetTileFlags(5, 5, 0x1000, true);
             onShore(t, kOther);
             t.Army(kMe, 9, 9, 0, true);
         },
         0},
        {"embarking onto impassable water",
         [onOwnShore](T& t) {
             t.m_pMap->SetTileFlags(5, 5, 0x1000, true);
             // The grid is stored row by row, so tile (5, 5) on a map 16 wide is byte 5 * 16 + 5 =
             // 85. The value blocks the tile for armies, and that alone separates this row from
             // the one that gives 26.
             t.m_pMap->GetTileMap().GetArmyGrid().bytes[5 * 16 + 5] = 0xFF;
             onOwnShore(t);
             t.Army(kMe, 9, 9, 0, true);
         },
         0},
        {"disembarking onto a landing",
         [](T& t) {
             t.m_pMap->SetTileFlags(5, 5, 0x10, true);
             cServerResourceParcel* p = t.Parcel(kOther, cServerResourceParcel::KIND_NORMAL, 12);
             p->GetParcelRegion()->m_iParcelId = 1;
             p->GetParcelRegion()->m_uFlags |= PARCEL_REGION_ON_MAP;
             p->GetParcelRegion()->m_Castle[0] = p->GetParcelRegion()->m_Castle[1] = 12;
             // The parcel's own tiles start at 12, so the map is told directly that the mouse tile
             // belongs to it. The ship needs this parcel as well as the tile flag to get the
             // landing cursor.
             t.m_pMap->m_iParcelAtMouse = p->GetId();
             t.Army(kMe, 9, 9, A::FLAG_ON_SHIP, true);
         },
         27},
        {"a ship over land", [](T& t) { t.Army(kMe, 9, 9, A::FLAG_ON_SHIP, true); }, 0},
        {"force march", [](T& t) { t.Army(kMe, 9, 9, A::FLAG_FORCE_MARCH, true); }, 28},
        {"withdrawn", [](T& t) { t.Army(kMe, 9, 9, 0, true)->m_bRetreating = true; }, 29},
        {"no selection", [](T&) {}, 0},
    });
}

TEST_F(KingdomCursorTest, ModesAndPauseComeFirst)
{
    Army(kOther, 5, 5);
    Army(kMe, 7, 7, 0, true);
    // The plain result over this pair of armies is 9. Each mode below is laid over the same world,
    // so a different cursor comes from the mode and not from the armies.
    EXPECT_EQ(Choose(), 9);
    gGame.m_uFlags = GAME_FLAG_GAME_PAUSED;  // paused: the default arrow, the army still highlighted
    EXPECT_EQ(Choose(), 0);
    // The first army made is the hostile one under the mouse. Its highlight shows that a paused
    // game still finds what lies under the mouse and just leaves out the choice.
    EXPECT_EQ(m_Armies[0]->m_bHighlight, 1);
    gGame.m_uFlags = 0;
    gGame.m_bInfoMode = 1;
    EXPECT_EQ(Choose(), 11);
    gGame.m_bInfoMode = 0;
    // A vassal being assigned keeps its portrait.
    gGame.m_bVassalAssignMode = 1;
    m_pCursor->SetTemporaryCursor(u"Graphics/Portraits/Vassal1.tga");
    cBillboardSprite* portrait = m_pCursor->currentSprite;
    // Update is called directly, because Choose would first pick cursor 5 and so drop the
    // portrait.
    m_pCursor->Update(m_pScene.get());
    EXPECT_EQ(m_pCursor->currentSprite, portrait);
    EXPECT_FALSE(m_pCursor->setCursorActive);
    // A lost multiplayer game drops the vassal being assigned.
    struct LostGame : cMessageSystemSinglePlayer {
        bool IsMultiplayer() const override { return true; }
    };
    // The assign mode is over but the portrait is still the current picture. It takes the stopped
    // multiplayer game to make Update drop it and return to the set.
    gGame.m_bVassalAssignMode = 0;
    gGame.m_pMessageSystem = std::make_unique<LostGame>();
    gGame.m_pMessageSystem->m_bStopped = 1;
    m_pCursor->Update(m_pScene.get());
    EXPECT_TRUE(m_pCursor->setCursorActive);
    EXPECT_EQ(m_pCursor->cursorIndex, 9);  // and the choice goes on over the hostile army
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    // The map editor shows the attack cursor in its melee mode.
    GetMapEditor().m_cEditMode = 1;
    // Edit mode 1 by itself gives the arrow even over the hostile army. The attack cursor needs
    // the melee flag as well.
    EXPECT_EQ(Choose(), 0);
    GetMapEditor().m_uModeFlags = cMapEditor::kMeleeMode;
    EXPECT_EQ(Choose(), 9);
    GetMapEditor().m_uModeFlags = 0;
    GetMapEditor().m_cEditMode = 0;
    // Over a combat map the battle branch chooses; with nothing selected, the arrow.
    gGame.GetMapList().SetMap(COMBAT, std::make_unique<cBaseMap>());
    EXPECT_TRUE(gGame.GetMapList().SetCurrentMap(COMBAT));
    EXPECT_EQ(Choose(), 0);
}

// The drag rectangle is in screen pixels and is turned into tiles by the map's PickTile, ten
// pixels to a tile. No army stands on the mouse tile, so the highlights come from the drag alone,
// and they ignore who owns the army.
TEST_F(KingdomCursorTest, SelectionDragHighlightsTheArmiesInIt)
{
    cServerResourceArmyData* corner = Army(kMe, 0, 0);
    cServerResourceArmyData* inside = Army(kOther, 3, 2);
    cServerResourceArmyData* outside = Army(kMe, 4, 2);
    struct Case {
        const char* what;
        bool active;
        int32_t rect[4];
        bool corner, inside, outside;
    } cases[] = {
        {"no drag", false, {5, 5, 35, 25}, false, false, false},
        {"corners in either order", true, {35, 25, 5, 5}, true, true, false},
        {"a corner off the map is clamped", true, {-50, -50, 15, 15}, true, false, false},
        {"a closed range", true, {30, 20, 49, 29}, false, true, true},
    };
    for (const Case& c : cases) {
        m_pMap->m_bSelectionDragActive = c.active;
        // {35, 25, 5, 5} becomes tiles (3, 2) and (0, 0), which are put in order before the test.
        // {-50, -50, 15, 15} starts at tile -5, raised to 0, and ends at 1. {30, 20, 49, 29}
        // covers columns 3 to 4 of row 2, both ends included.
        std::copy(std::begin(c.rect), std::end(c.rect), m_pMap->m_SelectionRect);
        Choose();
        EXPECT_EQ(corner->m_bHighlight, c.corner) << c.what;
        EXPECT_EQ(inside->m_bHighlight, c.inside) << c.what;
        EXPECT_EQ(outside->m_bHighlight, c.outside) << c.what;
    }
}

// The help balloon over the kingdom map, with the resource interface as the
// current dialog; region 40 is "Northmarch".
class BalloonCursorTest : public KingdomCursorTest
{
public:
    // Gives an army a fixed description. An army whose client object is not set has no text, and
    // then no balloon appears.
    struct Described : cClientGameObject {
        bool GetMouseHelpText(std::u16string& text) const override
        {
            text = u"Army of Cedric";
            return true;
        }
    };

    void SetUp() override
    {
        KingdomCursorTest::SetUp();
        m_pDlg = std::make_unique<DlgSys>(nullptr, nullptr, SIZE{800, 600});
        g_pDlgSys = m_pDlg.get();
        m_pDlg->SetCurrentDialog(m_pDlg->CreateItem(DLG_KIND_PANEL, u"Resource_Interface_dlg"));
        // The staged text library gives the token texts.
        cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
        OsChangeDirectory(u"\\");
        LoadTextLibraryFile(u"qarv3text.dll");
        // The regions are the kingdom map's.
        ASSERT_NE(gGame.GetRegionList(), nullptr);
        gGame.GetRegionList()->CreateRegion(40)->m_Name = u"Northmarch";
    }
    void TearDown() override
    {
        // SetUp stops at its assertion if there is no region list, so the region may be missing
        // here. It is reset while the kingdom map is still in place, before the base class clears
        // up.
        if (cRegion* pRegion = gGame.GetRegion(40))
        {
            pRegion->Reset();
        }
        GetServerGame().m_iVictoryCandidate = -1;
        FreeTextLibrary();
        // The global is emptied before the dialog system is freed, so nothing can reach the old
        // object through it.
        g_pDlgSys = nullptr;
        m_pDlg.reset();
        KingdomCursorTest::TearDown();
    }
    // The balloon's text after a choice, "-" for none.
    std::u16string Balloon()
    {
        // Goes through a full choice, so the balloon belongs to the world as it is now. On the way
        // it checks that the cursor and the help control agree about which balloon is shown.
        Choose();
        DlgHelp* shown = m_pDlg->GetHelpCtrl()->GetShownBalloon();
        EXPECT_EQ(m_pCursor->helpBalloon, shown);
        return shown ? shown->GetRecord().m_Text : u"-";
    }
    cServerResourceParcel* RegionParcel(int32_t kind)
    {
        cServerResourceParcel* p = Parcel(kOther, kind);
        p->m_iRegionId = 40;
        return p;
    }

    std::unique_ptr<DlgSys> m_pDlg;
    Described m_Description;
};

TEST_F(BalloonCursorTest, ArmiesAndParcelsTellWhatTheyAre)
{
    Army(kOther, 5, 5)->m_pClientObject = &m_Description;
    EXPECT_EQ(Balloon(), u"Army of Cedric");
    // A reference into the balloon shown now. It is read before the table below, whose first row
    // tears down the dialog system that holds it.
    const DlgHelpInfo& record = m_pCursor->helpBalloon->GetRecord();
    EXPECT_EQ(record.m_uColour, 0x8080FFu);
    EXPECT_EQ(record.m_iOpacity, 50);
    EXPECT_EQ(record.m_iDelay, 30);
    EXPECT_FALSE(record.m_bUseToken);

    using T = BalloonCursorTest;
    struct Case {
        const char* what;
        std::function<void(T&)> world;
        std::u16string text;
    } cases[] = {
        {"an army without a text", [](T& t) { t.Army(kOther, 5, 5); }, u"-"},
        {"a plain parcel", [](T& t) { t.RegionParcel(cServerResourceParcel::KIND_NORMAL); }, u"Northmarch"},
        {"a port",
         [](T& t) {
             // A region counts as a landing site once it has a parcel id, the on-map flag and a
             // castle tile. The two rows fill these in the same way, so it is the parcel's kind
             // that decides between the words Port and Landing.
             cParcelRegion* r = t.RegionParcel(cServerResourceParcel::KIND_TOWN)->GetParcelRegion();
             r->m_iParcelId = 1;
             r->m_uFlags |= PARCEL_REGION_ON_MAP;
             r->m_Castle[0] = r->m_Castle[1] = 9;
         },
         u"Northmarch (Port)"},
        {"a landing",
         [](T& t) {
             cParcelRegion* r = t.RegionParcel(cServerResourceParcel::KIND_NORMAL)->GetParcelRegion();
             r->m_iParcelId = 1;
             r->m_uFlags |= PARCEL_REGION_ON_MAP;
             r->m_Castle[0] = r->m_Castle[1] = 9;
         },
         u"Northmarch (Landing)"},
        {"a player decision pending",
         [](T& t) {
             t.RegionParcel(cServerResourceParcel::KIND_NORMAL);
             GetServerGame().m_iVictoryCandidate = 2;
         },
         u"-"},
        {"another dialog is current",
         [](T& t) {
             t.RegionParcel(cServerResourceParcel::KIND_NORMAL);
             t.m_pDlg->SetCurrentDialog(t.m_pDlg->CreateItem(DLG_KIND_PANEL, u"Options_dlg"));
         },
         u"-"},
        {"the secondary panel open under its own dialog",
         [](T& t) {
             t.RegionParcel(cServerResourceParcel::KIND_NORMAL);
             // The panel has to be open and its own dialog current. With another dialog such as
             // the options in that place, the balloon is held back.
             t.m_pDlg->CreateItem(DLG_KIND_PANEL, u"RLI_SecondaryInfoPanel")->SetFlag(DLG_FLAG_OPEN, true);
             t.m_pDlg->SetCurrentDialog(t.m_pDlg->CreateItem(DLG_KIND_PANEL, u"RLI_SecondaryInfo_Army"));
         },
         u"Northmarch"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.world(*this);
        EXPECT_EQ(Balloon(), c.text) << c.what;
    }
}

// The political map: "pli_dlg" open over the kingdom map's overview, drawn
// into a 160 x 160 item at (100, 100) for the 16 x 16 tiles; the dialog
// system's mouse rests on tile (5, 5), which holds parcel 7 of house 2 in
// region 40.
class CrusadeRating : public cRatingSystem
{
public:
    // Answers the same house whatever it is asked, so a row allows a crusade by setting one field.
    // -1 means that no house may start one.
    int32_t GetCrusadingHouse(int32_t, int32_t, bool) const override { return m_iHouse; }
    int32_t m_iHouse = -1;
};

// Lays the open political dialog over the kingdom world. Its own members are declared in the
// fixture and reached by the game through globals, so TearDown empties those globals before the
// objects go away.
class PoliticalCursorTest : public KingdomCursorTest
{
public:
    void SetUp() override
    {
        KingdomCursorTest::SetUp();
        m_pDlg = std::make_unique<DlgSys>(nullptr, nullptr, SIZE{800, 600});
        g_pDlgSys = m_pDlg.get();
        m_pPolitics = m_pDlg->CreateItem(DLG_KIND_PANEL, u"pli_dlg");
        m_pPolitics->SetFlag(DLG_FLAG_OPEN, true);
        DlgItem* overview = m_pDlg->CreateItem(DLG_KIND_PANEL, u"pli_overview");
        // The item is 160 pixels wide for 16 tiles, ten to a tile, starting at 100. The mouse at
        // (155, 158) is thus on tile 55 / 10 = 5 and 58 / 10 = 5.
        overview->SetRect({100, 100, 260, 260}, false, false);
        m_pMap->m_Overview.m_iPoliticalActionMode = cOverviewMap::ACTION_DECLARE_WAR;
        m_pMap->m_Overview.SetDialogItem(overview);
        m_pDlg->GetMouseState()->m_Position = {155, 158};  // tile (5, 5)
        // Houses are indexes into the player list, so three entries are needed for houses 1 and 2
        // to exist.
        for (int i = 0; i < 3; ++i)
            gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
        // The number 7 is given by hand because the map is told below that parcel 7 lies under the
        // mouse; the two must agree.
        m_pParcel = Parcel(kOther, cServerResourceParcel::KIND_NORMAL, 3, 7);
        m_pParcel->m_iRegionId = 40;
        m_pMap->m_iParcelAtMouse = 7;
        g_pRatingSystem = &m_Rating;
    }
    void TearDown() override
    {
        g_pRatingSystem = nullptr;
        // The relations are global, so a new object takes the place of the one the row has changed
        // and the next row starts with the defaults.
        GetPoliticalRelationships() = cPoliticalRelationships();
        gGame.m_PlayerList.Clear();
        g_pDlgSys = nullptr;
        m_pDlg.reset();
        KingdomCursorTest::TearDown();
    }

    std::unique_ptr<DlgSys> m_pDlg;
    DlgItem* m_pPolitics = nullptr;
    cServerResourceParcel* m_pParcel = nullptr;
    CrusadeRating m_Rating;
};

TEST_F(PoliticalCursorTest, DiplomacyCursorsOverTheOverview)
{
    using T = PoliticalCursorTest;
    // A result of 5 is the marker set by Choose: the political branch has made no choice and
    // nothing after it has either. That holds without an action mode, for a player out of the game
    // and beside the overview, while the player's own parcel gives a real 0.
    ExpectCursors<T>({
        {"war on a house at peace", [](T&) { GetPoliticalRelationships().SetRelation(kMe, kOther, 2); }, 16},
        {"a crusade possible for the player",
         [](T& t) {
             GetPoliticalRelationships().SetRelation(kOther, kMe, 2);
             t.m_Rating.m_iHouse = kMe;
         },
         17},
        {"war on a house at war", [](T&) { GetPoliticalRelationships().SetRelation(kMe, kOther, 0); }, 18},
        {"war on the player's own parcel", [](T& t) { t.m_pParcel->m_iOwner = kMe; }, 0},
        {"peace offered to an ally",
         [](T& t) {
             t.m_pMap->m_Overview.m_iPoliticalActionMode = cOverviewMap::ACTION_OFFER_PEACE;
             GetPoliticalRelationships().SetRelation(kMe, kOther, 3);
         },
         32},
        {"alliance offered at peace",
         [](T& t) {
             t.m_pMap->m_Overview.m_iPoliticalActionMode = cOverviewMap::ACTION_ALLIANCE;
             GetPoliticalRelationships().SetRelation(kMe, kOther, 2);
         },
         33},
        {"no action mode", [](T& t) { t.m_pMap->m_Overview.m_iPoliticalActionMode = 0; }, 5},
        {"the player is out of the game",
         [](T&) { gGame.GetPlayer(kMe)->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME; }, 5},
        {"the mouse beside the overview", [](T& t) { t.m_pDlg->GetMouseState()->m_Position = {99, 158}; }, 5},
        {"info mode", [](T& t) { gGame.m_bInfoMode = 1; t.m_pMap->m_Overview.m_iPoliticalActionMode = 0; }, 11},
        // Victory conditions over the political map: the branches go on to the kingdom map.
        {"victory conditions open",
         [](T& t) { t.m_pDlg->CreateItem(DLG_KIND_PANEL, u"VictoryConditions")->SetFlag(DLG_FLAG_OPEN, true); }, 0},
    });
}

TEST_F(PoliticalCursorTest, HoverRegionFollowsTheParcelUnderTheMouse)
{
    Choose();
    EXPECT_EQ(m_pCursor->hoverRegion, 40);
    // (259 - 100) / 10 is 15, the last tile of the overview. No parcel lies there, so the region
    // is cleared to -1 and the old 40 does not stay.
    m_pDlg->GetMouseState()->m_Position = {259, 259};  // tile (15, 15): no parcel
    Choose();
    EXPECT_EQ(m_pCursor->hoverRegion, -1);
    m_pDlg->GetMouseState()->m_Position = {155, 158};
    m_pPolitics->SetFlag(DLG_FLAG_OPEN, false);
    // A number unlike both 40 and -1. It survives the choice, so with the dialog closed the hover
    // region is neither looked up nor cleared.
    m_pCursor->hoverRegion = 3;
    Choose();
    EXPECT_EQ(m_pCursor->hoverRegion, 3);  // the political map is not shown
}

// Over the political dialogs the cursor names the region under the mouse and
// its kingdom; elsewhere, or with no region, it names nothing.
TEST_F(PoliticalCursorTest, HoverTextNamesTheRegionAndItsKingdom)
{
    // The kingdom map's region and kingdom lists.
    cRegionList* pRegions = gGame.GetRegionList();
    cKingdomList* pKingdoms = gGame.GetKingdomList();
    ASSERT_NE(pRegions, nullptr);
    ASSERT_NE(pKingdoms, nullptr);
    cRegion* pRegion = pRegions->CreateRegion(40);
    ASSERT_NE(pRegion, nullptr);
    pRegion->m_Name = u"Northmarch";
    // The text needs both steps: the region number gives the region, and its kingdom number gives
    // the second line.
    pRegion->SetKingdomID(3);
    pKingdoms->CreateKingdom(3)->m_Name = u"Vael";
    Choose();
    ASSERT_EQ(m_pCursor->hoverRegion, 40);
    struct Case {
        const char16_t* current;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"pli_dlg", u"Northmarch\nVael"},
        {u"pli_Gift_dlg", u"Northmarch\nVael"},
        {u"pli_SubPolitics", u"Northmarch\nVael"},
        {u"Resource_Interface_dlg", u""},
    };
    for (const Case& c : cases) {
        // The political dialog exists from SetUp and is used again; the others are created the
        // first time they are needed.
        DlgItem* d = m_pDlg->FindItem(c.current, false);
        m_pDlg->SetCurrentDialog(d ? d : m_pDlg->CreateItem(DLG_KIND_PANEL, c.current));
        EXPECT_EQ(m_pCursor->PoliticalHoverText(), c.text) << U16ToUtf8(c.current);
    }
    // Back to a dialog that does give a text, so the empty result below can come from the missing
    // region alone.
    m_pDlg->SetCurrentDialog(m_pPolitics);
    m_pCursor->hoverRegion = -1;
    EXPECT_EQ(m_pCursor->PoliticalHoverText(), u"");
}

// The mouse position of a choice is kept as the previous one, except when the
// choice stops early (a vassal being assigned).
TEST_F(KingdomCursorTest, ThePreviousMousePositionIsTheLastChosenAt)
{
    m_pCursor->mouseX = 120, m_pCursor->mouseY = 80;
    Choose();
    EXPECT_EQ(m_pCursor->previousMouseX, 120);
    EXPECT_EQ(m_pCursor->previousMouseY, 80);
    gGame.m_bVassalAssignMode = 1;
    m_pCursor->mouseX = 300, m_pCursor->mouseY = 20;
    // The assign mode ends the choice before the position is stored, so the previous position
    // stays at 120 although the mouse is at 300. It catches up with the first complete choice
    // after the mode is off.
    Choose();
    EXPECT_EQ(m_pCursor->previousMouseX, 120);
    gGame.m_bVassalAssignMode = 0;
    Choose();
    EXPECT_EQ(m_pCursor->previousMouseX, 300);
    EXPECT_EQ(m_pCursor->previousMouseY, 20);
}

// The battle map: the mouse over battle tile (2, 3) (ground point (15, 21)),
// the player house 1; companies answer the command they are given and
// remember the target they were asked about.
class BattleMap : public cBaseMap
{
public:
    bool IsCombatMap() const override { return true; }
    // Answers tile (2, 3) for every point and fills it in even on a miss, so callers have to go by
    // the return value. The ground point (15, 21) fits the middle of that tile at 6 units a tile:
    // 2.5 * 6 and 3.5 * 6.
    bool PickTile(int32_t, int32_t, int32_t tile[2]) override
    {
        tile[0] = 2, tile[1] = 3;
        return m_bHit;
    }
    bool m_bHit = true;
};

// A company with a scripted answer. It counts how often it is asked and keeps the last target and
// the x of the last point, which lets a test prove that a company was skipped and which unit the
// cursor took as the target.
class FakeCompany : public cClientCompany
{
public:
    void GetCommandForTarget(cClientCompany* pTarget, cServerBattleGameObject*, const float point[3], int32_t& kind,
                             bool& valid) override
    {
        ++m_iAsked;
        m_pTarget = pTarget;
        m_fPointX = point[0];
        kind = m_iKind;
        valid = m_bValid;
    }
    int32_t m_iKind = 0;
    bool m_bValid = true;
    int32_t m_iAsked = 0;
    cClientCompany* m_pTarget = nullptr;
    float m_fPointX = 0.0f;
};

// Builds a battle from companies and units held by the fixture, while the client battle has plain
// pointers to them. Selected adds a company that gives a command, UnitAtMouse adds something to
// aim at, and Choose runs one update over the fixed tile.
class BattleCursorTest : public CursorTest
{
public:
    static constexpr int32_t kMe = 1, kEnemy = 2;

    void SetUp() override
    {
        CursorTest::SetUp();
        auto map = std::make_unique<BattleMap>();
        m_pMap = map.get();
        ASSERT_TRUE(m_pMap->CreateTileMap(8, 8));
        gGame.GetMapList().SetMap(COMBAT, std::move(map));
        gGame.GetMapList().SetCurrentMap(COMBAT);
        gGame.m_User.m_iPlayerID = kMe;
        g_pClientBattle = &m_Battle;
        m_pCursor->LoadCursorSet();
    }
    void TearDown() override
    {
        // The order matters: first the global, then the battle's lists of plain pointers, and last
        // the owners of what those lists point to. Nothing is left pointing at a freed company or
        // unit.
        g_pClientBattle = nullptr;
        m_Battle.m_Companies.clear();
        m_Battle.m_Objects.clear();
        m_Companies.clear();
        m_Units.clear();
        GetMapEditor() = cMapEditor();
        gGame.m_User.m_iPlayerID = -1;
        CursorTest::TearDown();
    }

    // A selected company of the player with units, giving the command.
    FakeCompany* Selected(int32_t kind, bool valid = true, bool charge = false)
    {
        FakeCompany* c = Company(kMe);
        c->m_bSelected = true;
        c->m_iKind = kind;
        c->m_bValid = valid;
        c->m_bCanCharge = charge;
        return c;
    }
    FakeCompany* Company(int32_t owner)
    {
        // The company is held by a unique_ptr, so its address stays the same when the vector grows
        // and the battle can keep it.
        auto& c = *m_Companies.emplace_back(std::make_unique<FakeCompany>());
        c.m_iOwnerPlayerId = owner;
        // A company without units is passed over, so the helper gives it some; a test that wants
        // an empty one sets the count back to 0.
        c.m_iUnitCount = 5;
        m_Battle.m_Companies.push_back(&c);
        return &c;
    }
    // A unit of a new company standing at the mouse's ground point.
    cServerBattleGameObject* UnitAtMouse(int32_t owner, int32_t unitClass = 0, int32_t ordering = 0)
    {
        auto& u = *m_Units.emplace_back(std::make_unique<cServerBattleUnit>());
        // The list of server companies is not emptied between rows, so its size gives a new id
        // each time.
        const int32_t id = int32_t(m_ServerCompanies.size());
        m_ServerCompanies.push_back(std::make_unique<cServerBattleCompany>(id, owner, nullptr));
        u.m_pServerCompany = m_ServerCompanies.back().get();
        u.m_iUnitClass = unitClass;
        u.SetData(new cServerBattleUnitData);
        u.GetData()->SetPosition(cVector2f(15.0f, 21.0f));
        // The unit has two companies: the server one carries its owner, and the client one is the
        // target handed to the command and takes the highlight. The client company is not
        // selected, so it is not asked for a command itself.
        u.m_pCompany = Company(owner);
        u.m_pCompany->m_iOrdering = ordering;
        m_Battle.m_Objects.push_back(&u);
        return &u;
    }
    int32_t Choose()
    {
        m_pCursor->SetCursor(5);
        m_pCursor->Update(m_pScene.get());
        return m_pCursor->cursorIndex;
    }

    BattleMap* m_pMap = nullptr;
    cClientBattle m_Battle;
    std::vector<std::unique_ptr<FakeCompany>> m_Companies;
    std::vector<std::unique_ptr<cServerBattleCompany>> m_ServerCompanies;
    std::vector<std::unique_ptr<cServerBattleUnit>> m_Units;
};

// The rows go through the whole path: each selected company is asked, the kinds are folded, and
// the result picks the picture. Validity and charge must hold for every company asked: two rock
// throwers with one out of reach give 6, and a mixed pair with one unable to charge gives 9 and
// not 10.
TEST_F(BattleCursorTest, SelectedCompaniesCommandsPickTheCursor)
{
    struct Command {
        int32_t kind;
        bool valid, charge;
    };
    struct Case {
        const char* what;
        std::vector<Command> selected;
        int32_t cursor;
    } cases[] = {
        {"nothing selected", {}, 0},
        {"arrows", {{4, true, false}}, 1},
        {"arrows out of reach", {{4, false, false}}, 2},
        {"arrows and rocks: melee", {{3, true, false}, {4, true, false}}, 9},
        {"arrows and rocks, all can charge", {{3, true, true}, {4, true, true}}, 10},
        {"one cannot charge", {{3, true, true}, {4, true, false}}, 9},
        {"rocks with one out of reach", {{3, true, false}, {3, false, false}}, 6},
        {"melee kinds 8 and 10", {{8, true, false}, {10, true, false}}, 9},
        {"no common command", {{2, true, false}, {9, true, false}}, 0},
        {"entry", {{13, true, false}}, 14},
        {"ladder refused", {{16, false, false}}, 13},
        {"siege tower entry and dock", {{14, true, false}}, 19},
        {"siege tower dock", {{15, true, false}}, 20},
        {"a charge on open ground", {{0, true, true}}, 10},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        for (const Command& command : c.selected)
            Selected(command.kind, command.valid, command.charge);
        EXPECT_EQ(Choose(), c.cursor) << c.what;
    }
}

TEST_F(BattleCursorTest, OnlyThePlayersSelectedCompaniesWithUnitsAreAsked)
{
    // Each of the other three fails one condition: the owner, the units or the selection. They
    // would answer 9, which has nothing in common with 4, so asking one of them would also spoil
    // the expected cursor 1.
    FakeCompany* asked = Selected(4);
    FakeCompany* enemy = Selected(9);
    enemy->m_iOwnerPlayerId = kEnemy;
    FakeCompany* empty = Selected(9);
    empty->m_iUnitCount = 0;
    FakeCompany* idle = Company(kMe);
    idle->m_iKind = 9;
    EXPECT_EQ(Choose(), 1);
    EXPECT_EQ(asked->m_iAsked, 1);
    EXPECT_EQ(asked->m_fPointX, 15.0f);  // the picked tile's ground point
    EXPECT_EQ(enemy->m_iAsked + empty->m_iAsked + idle->m_iAsked, 0);
    // The walk stops at the first command that does not agree.
    TearDown();
    SetUp();
    Selected(2);
    Selected(9);
    // 2 and 9 have no common kind, so the walk ends at the second company and this one, which
    // would agree with the first, is not reached.
    FakeCompany* third = Selected(2);
    EXPECT_EQ(Choose(), 0);
    EXPECT_EQ(third->m_iAsked, 0);
    // Without a picked tile no company is asked; over the interface the arrow.
    m_pMap->m_bHit = false;
    EXPECT_EQ(Choose(), 0);
    EXPECT_EQ(third->m_iAsked, 0);
    m_pMap->m_bHit = true;
    TearDown();
    SetUp();
    Selected(4);
    // The company would give the arrows cursor 1, so the 0 shows that the interface is looked at
    // before any command.
    m_pCursor->overInterface = true;
    EXPECT_EQ(Choose(), 0);
}

// The rules are tried in order: an enemy beats an own unit, then a siege unit beats another, and
// the ordering value comes last. The enemy siege unit with ordering 0 therefore wins over the
// enemy with ordering 5.
TEST_F(BattleCursorTest, TheTargetIsTheBestObjectUnderTheMouse)
{
    struct Unit {
        int32_t owner, unitClass, ordering;
    };
    struct Case {
        const char* what;
        std::vector<Unit> units;
        size_t target;  // index of the unit whose company is the target
    } cases[] = {
        {"an enemy before an own unit", {{kMe, 0, 0}, {kEnemy, 0, 0}}, 1},
        {"the first enemy stays before a later own unit", {{kEnemy, 0, 0}, {kMe, 0, 0}}, 0},
        {"an own siege unit before an own other", {{kMe, 0, 0}, {kMe, 6, 0}}, 1},
        {"an enemy siege unit before an enemy other", {{kEnemy, 2, 5}, {kEnemy, 6, 0}}, 1},
        {"the higher ordering value", {{kEnemy, 0, 1}, {kEnemy, 0, 3}}, 1},
        {"a lower ordering value does not replace", {{kEnemy, 0, 3}, {kEnemy, 0, 1}}, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // The chosen target is not visible in the cursor, so a selected company is needed: it
        // records the target it was asked about.
        FakeCompany* selected = Selected(9);
        std::vector<cServerBattleGameObject*> units;
        for (const Unit& u : c.units)
            units.push_back(UnitAtMouse(u.owner, u.unitClass, u.ordering));
        Choose();
        EXPECT_EQ(selected->m_pTarget, units[c.target]->m_pCompany) << c.what;
        for (cServerBattleGameObject* u : units)  // own companies hit are highlighted
            EXPECT_EQ(u->m_pCompany->m_bHighlight, u->GetPlayerID() == kMe) << c.what;
    }
    // A unit out of range is no target; an own one in the selection drag is
    // highlighted all the same.
    TearDown();
    SetUp();
    FakeCompany* selected = Selected(9);
    // 22 is 7 units from the mouse's 15, out of reach for a target. The dragged unit is farther
    // off still, at 40.
    UnitAtMouse(kEnemy)->GetData()->SetPosition(cVector2f(22.0f, 21.0f));
    cServerBattleGameObject* dragged = UnitAtMouse(kMe);
    dragged->GetData()->SetPosition(cVector2f(40.0f, 21.0f));
    // The drag goes by the unit's tile and not by its position, so the tile is set by hand. The
    // map picks (2, 3) for both corners of the rectangle, which makes the drag exactly this one
    // tile.
    dragged->m_iTileX = 2, dragged->m_iTileY = 3;
    m_pMap->m_bSelectionDragActive = true;
    Choose();
    EXPECT_EQ(selected->m_pTarget, nullptr);
    EXPECT_TRUE(dragged->m_pCompany->m_bHighlight);
}

TEST_F(BattleCursorTest, OwnGatehouseDoorUnderTheMouse)
{
    struct Case {
        const char* what;
        int32_t owner, kind;
        uint8_t flags;
        int32_t cursor;
    } cases[] = {
        {"own closed gatehouse door", kMe, 4, 0, 30},
        {"a door with its flag set", kMe, 4, 1, 1},
        {"an enemy gatehouse", kEnemy, 4, 0, 1},
        {"another component", kMe, 3, 0, 1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // Without a door this company gives the arrows cursor 1, so the first row shows that the
        // door is preferred to the command and the other rows show when it is not.
        Selected(4);
        cServerBattleCastleComponent piece;
        piece.m_iPlayerId = c.owner;
        piece.m_iComponentKind = c.kind;
        piece.m_uFlagByte = c.flags;
        piece.m_iTileX = 2, piece.m_iTileY = 3;  // the mouse tile (2, 3) from the corner origin (0, 0)
        GetMapEditor().m_iCombatMapCastlePosition = 1;
        GetMapEditor().m_Pieces = {&piece};
        EXPECT_EQ(Choose(), c.cursor) << c.what;
        // The editor holds a plain pointer to the local piece, so the list is emptied before the
        // piece goes out of scope at the end of this pass.
        GetMapEditor().m_Pieces.clear();
    }
}

// Combats on chosen tiles of a 4 x 4 map; every tile asked is noted.
class TileCombats : public cServerResourceBattleSystem
{
public:
    cServerResourceBattleObject* GetCombatAtTile(int32_t x, int32_t y) const override
    {
        // The override is const, so the list it writes to is mutable. It is noted before the
        // search, so misses are recorded too.
        m_Asked.push_back({x, y});
        // The returned address just says that a combat was found. It is not a real battle object
        // and must not be read through.
        for (const auto& [tx, ty] : m_Tiles)
            if (tx == x && ty == y)
                return reinterpret_cast<cServerResourceBattleObject*>(const_cast<TileCombats*>(this));
        return nullptr;
    }
    std::vector<std::pair<int32_t, int32_t>> m_Tiles;
    mutable std::vector<std::pair<int32_t, int32_t>> m_Asked;
};

// After the tile itself the neighbours are tried clockwise from the corner (-1, -1): along y - 1,
// then x + 1, back along y + 1 and up x - 1. The order decides which combat is found when several
// are near, so the full list of tiles asked is compared.
TEST(CursorCombats, CombatNearATileTriesItThenItsNeighbours)
{
    cBaseMap map;
    ASSERT_TRUE(map.CreateTileMap(4, 4));
    TileCombats combats;
    g_pResourceBattleSystem = &combats;
    using Tiles = std::vector<std::pair<int32_t, int32_t>>;
    struct Case {
        int32_t x, y;
        Tiles combats;
        bool found;
        Tiles asked;
    } cases[] = {
        {1, 1, {{1, 1}, {0, 0}}, true, {{1, 1}}},
        {1, 1, {{2, 1}}, true, {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}}},
        {0, 0, {{0, 1}}, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},  // tiles off the map are skipped
        {3, 3, {}, false, {{3, 3}, {2, 2}, {3, 2}, {2, 3}}},
    };
    for (const Case& c : cases) {
        combats.m_Tiles = c.combats;
        combats.m_Asked.clear();
        // Values that no tile can have, so the check below shows that the function wrote both of
        // them.
        int32_t outX = -9, outY = -9;
        EXPECT_EQ(BaseMouseCursor::FindCombatNear(&map, c.x, c.y, outX, outY) != nullptr, c.found);
        EXPECT_EQ(combats.m_Asked, c.asked) << c.x << "," << c.y;
        // The output is the last tile tried even when nothing is found: from (3, 3) without a
        // combat it is (2, 3). A caller has to test the returned pointer before using the tile.
        EXPECT_EQ(std::pair(outX, outY), c.asked.back());  // the tile tried last
    }
    // The battle system is a local object, so the global has to let go of it before the test
    // returns.
    g_pResourceBattleSystem = nullptr;
}

}  // namespace
