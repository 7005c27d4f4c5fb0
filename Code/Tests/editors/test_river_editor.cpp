// The river editor: the panels' clamped values and when they reach the river,
// segments added by a press and release and taken back by undo, picking and
// dragging control points, the limits of 64 segments and four rivers, the
// render order with the undo stack following the rivers, the water values
// and the overlay's line budget.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/TextUtil.h"
#include "dialog/DlgEventHandler.h"
#include "editors/cMapEditor.h"
#include "editors/cRiverEditor.h"
#include "editors/cUndo.h"
#include "maps/cKingdomMap.h"
#include "shell/ShellFixture.h"
#include "terrain/ter_DeepWaterBuild.h"
#include "terrain/ter_DeepWaterRecord.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
// The editor, its current river, the panel values and the undo stack are globals that outlive a
// test, so the fixture resets them both on the way in and on the way out. The panels here are bare
// items made by hand, without the project's handlers, so the tests run the operators themselves.
class RiverEditorTest : public ShellTest
{
protected:
    // The order matters: Reset dereferences the river grid, so the map has to be installed and
    // made current before it runs.
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(gGame.m_MapList.initialize());
        auto map = std::make_unique<cKingdomMap>();
        map->BuildBlankMap(32);
        ASSERT_TRUE(map->CreateTileIdGrid(32, 32, false));
        // The list takes ownership and leaves map empty, so the blank map and its tile id grid are
        // finished before this line.
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        gGame.m_MapList.SetCurrentMap(KINGDOM);
        GetMapEditor().m_cEditMode = EDIT_KINGDOM_MAP;
        Reset();
        m_pRiverPanel = AddDialog(u"Map_Editor_River_Properties");
        m_pGlobalPanel = AddDialog(u"Map_Editor_River_Global_Properties");
        m_pEdit = AddDialog(u"MRP_Width", DLG_KIND_EDITBOX);
    }

    // Reset still needs the map's grid, hence it runs before the base class's teardown.
    void TearDown() override
    {
        g_pDlgEventItem = nullptr;
        Reset();
        ShellTest::TearDown();
    }

    // The undo stack is emptied before the rivers go, so that no recorded action is left naming a
    // river that has been removed.
    static void Reset()
    {
        GetMapEditor().Reset();
        GetMapEditor().m_pUndo->Clear();
        gUndoStrokeClosed = 1;
        // Place 0 is taken again and again because the rivers behind close the gap. A loop over
        // rising indexes would skip every second river.
        while (Grid().GetRiver(0))
            Grid().RemoveRiver(0);
    }

    // Dereferences without a check: usable only while a kingdom map is installed.
    static cTerrainPatchGrid& Grid() { return *RiverEditorGrid(); }
    static cRiverEditor& River() { return GetRiverEditor(); }
    // Counts up to the first empty place, which is right because the rivers lie without gaps. The
    // bound of 4 is the river limit and keeps the index inside it.
    static int32_t RiverCount()
    {
        int32_t n = 0;
        while (n < 4 && Grid().GetRiver(n))
            ++n;
        return n;
    }

    // Runs an operator as the handler of the edit box holding text.
    bool Type(const std::string& op, const std::string& text)
    {
        // The one box serves operators of other fields too: they read the text from the event
        // item, whatever that item is called.
        m_pEdit->SetText(Utf8ToU16(text).c_str(), false, true);
        g_pDlgEventItem = m_pEdit;
        const bool ok = Run(op);
        // Cleared so that a later Run without a box does not find this one as its event item.
        g_pDlgEventItem = nullptr;
        return ok;
    }

    // A new current river whose segments end at the points (press and
    // release at the same place).
    cRiver* RiverThrough(std::initializer_list<sRiverPoint> ends)
    {
        // Two operators in one string: the first makes the river and selects it, the second sets
        // the mode in which a press appends a segment. EXPECT rather than ASSERT, since ASSERT
        // needs a function returning void.
        EXPECT_TRUE(Run("newriver addcontrolpoint"));
        for (const sRiverPoint& p : ends)
        {
            // The press alone appends the segment and holds its end point; the release lets it go.
            // An empty list therefore gives a river without segments.
            River().OnClickAt(p);
            River().OnReleaseAt(p);
        }
        return gCurrentRiver;
    }

    // These three stay null in RiverPanelsTest, whose SetUp does not create them, so Type cannot
    // be used there.
    DlgItem* m_pRiverPanel = nullptr;
    DlgItem* m_pGlobalPanel = nullptr;
    DlgItem* m_pEdit = nullptr;
};

// The limits shown are 1 to 500 for the width, -25 to 25 for the speed and 0.001 to 100 for the
// texture scale. Text without a number, "wide", ends at the low limit just as 0 would.
TEST_F(RiverEditorTest, PanelValuesAreClampedWhereTheTableSays)
{
    struct Case
    {
        const char* op;
        const char* text;
        // A pointer to member lets one loop check different fields of the panel values.
        float sRiverPanelValues::*field;
        float expected;
    };
    const Case cases[] = {
        {"ChangeWidth", "0.5", &sRiverPanelValues::m_fWidth, 1.0f},
        {"ChangeWidth", "750", &sRiverPanelValues::m_fWidth, 500.0f},
        {"ChangeWidth", "42.5", &sRiverPanelValues::m_fWidth, 42.5f},
        {"ChangeWidth", "wide", &sRiverPanelValues::m_fWidth, 1.0f},
        {"ChangeSpeed", "-30", &sRiverPanelValues::m_fSpeed, -25.0f},
        {"ChangeSpeed", "30", &sRiverPanelValues::m_fSpeed, 25.0f},
        {"ChangeSpeed", "-3.5", &sRiverPanelValues::m_fSpeed, -3.5f},
        {"ChangeTextureScale", "0", &sRiverPanelValues::m_fTextureScale, 0.001f},
        {"ChangeTextureScale", "250", &sRiverPanelValues::m_fTextureScale, 100.0f},
        {"ChangeTextureScale", "2", &sRiverPanelValues::m_fTextureScale, 2.0f},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Type(c.op, c.text)) << c.op;
        // The test makes no river: these operators store into gRiverPanel and need none.
        EXPECT_FLOAT_EQ(gRiverPanel.*c.field, c.expected) << c.op << " " << c.text;
    }
}

TEST_F(RiverEditorTest, TheWidthReachesTheRiverOnlyWhenThePanelCloses)
{
    cRiver* pRiver = RiverThrough({{10, 10}});
    ASSERT_NE(pRiver, nullptr);
    const float before = pRiver->m_fWidth;
    // Opened by hand before the start operator, which the water panel shares.
    m_pDlg->OpenDialog(m_pRiverPanel);
    ASSERT_TRUE(Run("onriverstartup"));
    EXPECT_STREQ(U16ToUtf8(m_pEdit->GetText()).c_str(), "12.000") << "the panel shows the river";
    ASSERT_TRUE(Type("ChangeWidth", "40"));
    EXPECT_FLOAT_EQ(pRiver->m_fWidth, before);
    // Closing is the step that copies the panel values into the current river, which is why the
    // width still had its old value after the typing.
    ASSERT_TRUE(Run("oncloseriverpropertiespanel"));
    EXPECT_FLOAT_EQ(pRiver->m_fWidth, 40.0f);
    EXPECT_FALSE(m_pRiverPanel->IsOpen());
}

// Adding the segment and dragging its end form one undo step: the press at (40, 10) and the
// release at (60, 25) vanish together.
TEST_F(RiverEditorTest, APressAndReleaseAppendASegmentThatOneUndoTakesBack)
{
    cRiver* pRiver = RiverThrough({{10, 10}});
    ASSERT_EQ(pRiver->GetSegmentCount(), 1);
    River().OnClickAt({40, 10});
    River().OnReleaseAt({60, 25});
    ASSERT_EQ(pRiver->GetSegmentCount(), 2);
    // A segment has control points 0 to 3, with 3 its end, the one that follows the drag.
    const sRiverPoint end = pRiver->GetSegment(1)->CopyControlPoint(3);
    EXPECT_FLOAT_EQ(end.x, 60.0f);
    EXPECT_FLOAT_EQ(end.y, 25.0f);
    EXPECT_EQ(gSelectedControlPoint, -1) << "the release lets the point go";

    ASSERT_TRUE(Run("undoedit"));
    EXPECT_EQ(pRiver->GetSegmentCount(), 1);
    EXPECT_EQ(RiverCount(), 1);
    // pRiver is not read after this undo, since the river it pointed at is gone.
    ASSERT_TRUE(Run("undoedit"));
    EXPECT_EQ(RiverCount(), 0) << "the river's only segment takes the river with it";
    EXPECT_EQ(gCurrentRiver, nullptr);
}

TEST_F(RiverEditorTest, AClickPicksTheNearestPointWithinTenUnits)
{
    cRiver* pFirst = RiverThrough({{100, 100}});
    // Made last, so this river is the current one when the clicks begin; picking a point of the
    // first must therefore change the current river as well.
    cRiver* pSecond = RiverThrough({{200, 100}});
    // The rivers' first points lie at (100, 100) and (200, 100), their
    // others 10 units apart along x.
    ASSERT_TRUE(Run("movecontrolpoints"));
    // In this mode a press selects instead of appending. The nearest point is (100, 100), 11 units
    // off and just out of reach, so nothing is selected.
    River().OnClickAt({100, 111});
    EXPECT_EQ(gSelectedControlPoint, -1) << "11 units from every point";

    River().OnClickAt({100, 95});
    EXPECT_EQ(gCurrentRiver, pFirst);
    EXPECT_EQ(gSelectedControlPoint, 0);
    // The release also moves the held point, from y 100 to 90.
    River().OnReleaseAt({100, 90});
    EXPECT_FLOAT_EQ(pFirst->GetSegment(0)->CopyControlPoint(0).y, 90.0f);

    // Points of both rivers within reach: (130, 100) of the first and
    // (200, 100) of the second: the nearer wins.
    pSecond->MoveControlPoint(pSecond->GetSegment(0), 0, {137, 100});
    // The point just moved to (137, 100) is 2 units from this click.
    River().OnClickAt({135, 100});
    EXPECT_EQ(gCurrentRiver, pSecond);
    EXPECT_EQ(gSelectedControlPoint, 0);
    // A drag takes effect at once, without waiting for a release.
    River().DragSelectedPointTo({150, 120});
    EXPECT_FLOAT_EQ(pSecond->GetSegment(0)->CopyControlPoint(0).y, 120.0f);
}

TEST_F(RiverEditorTest, ASixtyFifthSegmentAndAFifthRiverAreRefused)
{
    cRiver* pRiver = RiverThrough({});
    // Presses without releases are enough to append, and each one leaves point 3 of the new
    // segment held.
    for (int32_t i = 0; i < cRiver::kMaxSegments; ++i)
        River().OnClickAt({float(10 * i), 0});
    ASSERT_EQ(pRiver->GetSegmentCount(), 64);
    EXPECT_EQ(gSelectedControlPoint, 3);
    // The refused press also drops the selection; otherwise a following drag would move the end of
    // segment 64.
    River().OnClickAt({700, 0});
    EXPECT_EQ(pRiver->GetSegmentCount(), 64);
    EXPECT_EQ(gSelectedControlPoint, -1);

    // Starts at 1 because the full river already takes one of the four places.
    for (int32_t i = 1; i < 4; ++i)
        RiverThrough({{float(i), 0}});
    cRiver* pFourth = gCurrentRiver;
    ASSERT_EQ(RiverCount(), 4);
    // The operator succeeds even when it refuses, so the refusal shows only in the count and the
    // unchanged selection.
    ASSERT_TRUE(Run("newriver"));
    EXPECT_EQ(RiverCount(), 4);
    EXPECT_EQ(gCurrentRiver, pFourth) << "the selection stays";
}

// Place 0 starts with two segments and place 1 with one. The order change swaps them, and the undo
// actions have to follow.
TEST_F(RiverEditorTest, TheRenderOrderMovesTheRiverAndItsUndoActions)
{
    cRiver* pFirst = RiverThrough({{10, 10}, {40, 10}});
    RiverThrough({{100, 100}});
    ASSERT_EQ(RiverCount(), 2);
    m_pDlg->OpenDialog(m_pRiverPanel);
    ASSERT_TRUE(Type("ChangeRenderOrder", "2"));
    EXPECT_EQ(River().CurrentIndex(), 1) << "no river 2: nothing changes";

    ASSERT_TRUE(Type("ChangeRenderOrder", "0"));
    EXPECT_EQ(River().CurrentIndex(), 0);
    EXPECT_EQ(gCurrentRiver->GetSegmentCount(), 1);
    // The contents move between the places while the pointers stay, so a cRiver* kept across a
    // reorder names a place and not a river.
    EXPECT_EQ(pFirst->GetSegmentCount(), 1) << "the one-segment river now lives in the first place";
    const cRiver* pTwoSegments = Grid().GetRiver(1);
    ASSERT_EQ(pTwoSegments->GetSegmentCount(), 2);

    // The newest action was the one-segment river's add: undoing it removes
    // that river, not the one now in its former place.
    ASSERT_TRUE(Run("undoedit"));
    ASSERT_EQ(RiverCount(), 1);
    EXPECT_EQ(Grid().GetRiver(0)->GetSegmentCount(), 2);
    // The two-segment river was built in place 0, went to 1 with the reorder and came back to 0
    // when the other river was removed. Its actions must have followed both moves for this undo to
    // take its second segment.
    ASSERT_TRUE(Run("undoedit"));
    EXPECT_EQ(Grid().GetRiver(0)->GetSegmentCount(), 1);
}

TEST_F(RiverEditorTest, WaterValuesAreKeptAsTypedAndAppliedOnClose)
{
    cDeepWaterRecord& record = Grid().GetDeepWater();
    // Gives the record known values, such as the whitewater distance of 2 checked below.
    SetDefaultWaterParameters(record);
    m_pDlg->OpenDialog(m_pGlobalPanel);
    // The boxes must exist before onriverstartup, which fills them.
    DlgItem* pWhitewater = AddDialog(u"MRGP_WhitewaterDistance", DLG_KIND_EDITBOX);
    DlgItem* pMoat = AddDialog(u"MRGP_NumMoatShader", DLG_KIND_EDITBOX);
    ASSERT_TRUE(Run("onriverstartup"));
    EXPECT_EQ(U16ToUtf8(pWhitewater->GetText()), "2.000");
    ASSERT_TRUE(Type("WhitewaterDistScale", "3.25"));
    ASSERT_TRUE(Type("DMNumPatchesPerTexture", "7.9"));
    ASSERT_TRUE(Type("SetGlobalAltOffset", "-1000"));
    // The operator writes the stored value back into the box that belongs to it, although the text
    // was typed into another one.
    EXPECT_EQ(U16ToUtf8(pMoat->GetText()), "7") << "integers are truncated";
    // The record keeps its old value until the panel closes.
    EXPECT_FLOAT_EQ(GetWaterParameterFloat(record, WP_WHITEWATER_DISTANCE), 2.0f);
    ASSERT_TRUE(Run("oncloseriverpropertiespanel"));
    EXPECT_FLOAT_EQ(GetWaterParameterFloat(record, WP_WHITEWATER_DISTANCE), 3.25f);
    EXPECT_EQ(GetWaterParameterInt(record, WP_NUM_MOAT_SHADER), 7);
    EXPECT_FLOAT_EQ(GetWaterParameterFloat(record, WP_GLOBAL_ALT_OFFSET), -1000.0f) << "no clamping";
}

TEST_F(RiverEditorTest, ThePickUndoesTheOverlayRaise)
{
    // The eye is 200 high at x 300 and z 500. A plane point is (z, x), so the spot below it is
    // (500, 300).
    const float eye[3] = {300.0f, 200.0f, 500.0f};
    // The screen centre 50 pixels up is straight under the eye.
    const sRiverPoint centre = cRiverEditor::PickPoint(400, 250, 800, 600, eye);
    EXPECT_FLOAT_EQ(centre.x, 500.0f);
    EXPECT_FLOAT_EQ(centre.y, 300.0f);
    const sRiverPoint right = cRiverEditor::PickPoint(500, 250, 800, 600, eye);
    // World units per pixel along one axis. At height 200 the view is 2 * tan(22.5 degrees) * 200
    // = 165.7 wide, or 0.207 for each of 800 pixels. A step to the right runs diagonally, which
    // leaves 0.146 on each axis: 100 pixels give about (514.6, 314.6).
    const float k = 0.70710677f * 2.0f * std::tan(22.5f * 3.14159265f / 180.0f) * 200.0f / 800.0f;
    EXPECT_NEAR(right.x, 500.0f + 100.0f * k, 1e-3);
    EXPECT_NEAR(right.y, 300.0f + 100.0f * k, 1e-3);
}

TEST_F(RiverEditorTest, ASegmentOfTheCurrentRiverFitsTheLineBuffer)
{
    cRiver* pRiver = RiverThrough({{10, 10}, {60, 40}});
    D3DXMatrixIdentity(&River().m_Projection);
    River().BeginLines();
    River().AddSegmentLines(*pRiver, 0, {1, 1, 1}, true, 12.0f);
    // Two polygon lines, 25 chords of the curve and 50 of its banks, and
    // four markers of four lines on each point plus the river's start.
    EXPECT_EQ(River().GetLineCount(), 2 * (2 + 25 + 50 + 4 * 9));
    // The count is in vertices, two to a line: 113 lines make 226.
    EXPECT_LE(River().GetLineCount(), cRiverEditor::kMaxLineVertices);
    const sRiverLineVertex& v = River().GetLines().front();
    EXPECT_FLOAT_EQ(v.x, 10.0f) << "the plane point (u, v) is the world point (v, 0, u)";
    EXPECT_FLOAT_EQ(v.y, -cRiverEditor::kOverlayRaise);
    EXPECT_FLOAT_EQ(v.z, 10.0f);
    // 0.67 * 255 is 170.85, cut to 170 or 0xAA in each colour channel, with full alpha.
    EXPECT_EQ(v.color, 0xFFAAAAAAu) << "the control polygon in 0.67 of the colour";
}
}  // namespace

namespace
{
// Runs the editor through the project's own panels, so the link between a box and its operator is
// tested too.
class RiverPanelsTest : public RiverEditorTest
{
protected:
    // Calls ShellTest::SetUp directly and skips the parent's, which would add hand-made items
    // under the same names as the project's. The map steps are repeated here and must be kept in
    // line with the parent's.
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(gGame.m_MapList.initialize());
        auto map = std::make_unique<cKingdomMap>();
        map->BuildBlankMap(32);
        ASSERT_TRUE(map->CreateTileIdGrid(32, 32, false));
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        gGame.m_MapList.SetCurrentMap(KINGDOM);
        GetMapEditor().m_cEditMode = EDIT_KINGDOM_MAP;
        Reset();
        LoadStagedProject();
    }
};

TEST_F(RiverPanelsTest, ThePanelsBoxesCallTheEditorWhenEnterIsPressed)
{
    for (const char16_t* pName : kWaterValueItems)
        EXPECT_NE(m_pDlg->FindItem(pName, false), nullptr) << U16ToUtf8(pName);
    DlgItem* pPanel = m_pDlg->FindItem(u"Map_Editor_River_Properties", false);
    DlgItem* pWidth = m_pDlg->FindItem(u"MRP_Width", false);
    ASSERT_NE(pPanel, nullptr);
    ASSERT_NE(pWidth, nullptr);
    ASSERT_TRUE(Run("newriver"));
    River().OnClickAt({10, 10});
    // Operators take their arguments from before them: the quoted name goes to Dlg_Open, and the
    // start operator then runs with the panel open.
    ASSERT_TRUE(Run("\"Map_Editor_River_Properties\" Dlg_Open onriverstartup"));
    pWidth->SetText(u"750", false, true);
    // The test names no operator: the handler that the project gives the box must clamp 750 to 500
    // and write the result back.
    pWidth->OnEnterKey();
    EXPECT_FLOAT_EQ(gRiverPanel.m_fWidth, 500.0f);
    EXPECT_EQ(U16ToUtf8(pWidth->GetText()), "500.000");
    DlgItem* pClose = m_pDlg->FindItem(u"MRP_Close", false);
    ASSERT_NE(pClose, nullptr);
    // The button's own handler has to both hand the width to the river and close the panel.
    pClose->FireEvent(DLG_MOUSE_LBUTTONUP);
    EXPECT_FLOAT_EQ(gCurrentRiver->m_fWidth, 500.0f);
    EXPECT_FALSE(pPanel->IsOpen());
}
}  // namespace
