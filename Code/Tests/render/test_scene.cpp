// The scene: camera keys, tilt limits, the wheel and the zoom limits, the
// projection switch, the terrain detail choice, mouse routing to the map, and
// the camera's orbit distance through placements and saved records.
#include <gtest/gtest.h>

#include <cmath>

#include "FrameFixture.h"
#include "editors/cMapEditor.h"
#include "core/ByteStream.h"

namespace {

float Distance(const cCamera& c)
{
    const D3DXVECTOR3 d = c.GetPosition() - c.GetTarget();
    return D3DXVec3Length(&d);
}

class SceneControlTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        StartScene();
        gGame.m_bGameRunning = true;
        g_fFrameSeconds = 0.1f;
        m_pMap = ShowMap();
        m_Log.clear();
    }
    void TearDown() override
    {
        g_fFrameSeconds = 0.0f;
        FrameTest::TearDown();
    }

    // Eye at distance d from the target (10, 0, 20), at the elevation in degrees.
    void Place(float d, float elevationDegrees)
    {
        const float e = elevationDegrees * 0.017453293f;
        cCamera& c = Camera();
        c.SetTarget(10, 0, 20);
        c.SetPosition(10 + d * std::cos(e), d * std::sin(e), 20);
    }

    cCamera& Camera() { return *m_pScene->GetCamera(); }

    MarkingMap* m_pMap = nullptr;
    std::vector<std::string> m_Log;
};

TEST_F(SceneControlTest, NothingMovesWhileTheGameIsPaused)
{
    Place(200, 30);
    const D3DXVECTOR3 eye = Camera().GetPosition();
    gGame.m_uFlags = cGame::kFlagPaused;
    m_pScene->m_bTurnLeft = m_pScene->m_bScrollUp = m_pScene->m_bZoomIn = true;
    m_pScene->m_fZoomInput = 120;
    EXPECT_FALSE(m_pScene->UpdateCamera());
    EXPECT_EQ(Camera().GetPosition(), eye);
    EXPECT_EQ(m_pScene->m_fZoomInput, 120.0f);
    // An active editor opens the gate again.
    GetMapEditor().m_cEditMode = 1;
    EXPECT_TRUE(m_pScene->UpdateCamera());
}

TEST_F(SceneControlTest, ScrollingOffTheMapIsUndoneOnlyOnARestrictedCamera)
{
    struct Case {
        const char* what;
        int8_t editor;
        bool freeCamera;
        bool kept;
    };
    const Case cases[] = {
        {"castle editor", 3, false, false},
        {"castle editor, free camera", 3, true, true},
        {"game", 0, false, true},
        {"map editor", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetMapEditor().m_cEditMode = c.editor;
        m_pScene->m_bFreeCamera = c.freeCamera;
        m_pMap->m_fMinY = 0.0f, m_pMap->m_fMaxY = 22.0f;  // the target's z leaves the map at 22
        Place(200, 30);
        m_pScene->m_bScrollRight = true;  // moves along +z while the eye looks down -x
        const bool result = m_pScene->UpdateCamera();
        m_pScene->m_bScrollRight = false;
        EXPECT_EQ(result, c.kept);
        EXPECT_EQ(Camera().GetTarget().z > 22.0f, c.kept);
        EXPECT_NEAR(Distance(Camera()), 200.0f, 1e-3f);  // eye and target move together
    }
}

TEST_F(SceneControlTest, TurningAndTiltingFollowTheFrameTime)
{
    Place(200, 30);
    m_pScene->m_bTurnLeft = true;
    EXPECT_TRUE(m_pScene->UpdateCamera());
    m_pScene->m_bTurnLeft = false;
    // t x rate x 20 = 0.1 x 2.5 degrees x 20 = 5 degrees about the target.
    const D3DXVECTOR3 d = Camera().GetPosition() - Camera().GetTarget();
    EXPECT_NEAR(std::atan2(-d.z, d.x) * 57.29578f, 5.0f, 1e-3f);

    struct Case {
        const char* what;
        float elevation;
        bool up;
        bool result;
        bool moved;
    };
    const Case cases[] = {
        {"tilt up within the limits", 30, true, true, true},
        {"tilt up onto the maximum: the eye stays, the view refreshes", 42, true, true, false},
        {"tilt down within the limits", 30, false, true, true},
        {"tilt down below the minimum is undone", 23, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(200, c.elevation);  // 5 degrees a frame: the maximum is 45, the minimum 20
        const D3DXVECTOR3 eye = Camera().GetPosition();
        (c.up ? m_pScene->m_bTurnUp : m_pScene->m_bTurnDown) = true;
        m_pScene->m_bViewChanged = false;
        EXPECT_EQ(m_pScene->UpdateCamera(), c.result);
        m_pScene->m_bTurnUp = m_pScene->m_bTurnDown = false;
        EXPECT_EQ(Camera().GetPosition() != eye, c.moved);
        EXPECT_EQ(m_pScene->m_bViewChanged, c.result);
    }
}

TEST_F(SceneControlTest, TheWheelStepsAndTheLimitsAreNeverReached)
{
    struct Case {
        float start;
        float wheel;
        float end;
    };
    // Move step 5; distance limits 150 and 301.
    const Case cases[] = {
        {300, 120, 275},  // one step per 30 and one more: five
        {300, 20, 295},   // below one notch: one step
        {290, -60, 300},  // three steps out; the third would end on 301 and is undone
        {160, 30, 155},   // two steps in; the second would end on 150
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " with " << c.wheel);
        Place(c.start, 30);
        m_pScene->m_fZoomInput = c.wheel;
        EXPECT_TRUE(m_pScene->UpdateCamera());
        EXPECT_NEAR(Distance(Camera()), c.end, 1e-3f);
        EXPECT_EQ(m_pScene->m_fZoomInput, 0.0f);
    }
    // The zoom keys make one step each frame; at the limit the step is undone.
    Place(155, 30);
    m_pScene->m_bZoomIn = true;
    EXPECT_FALSE(m_pScene->UpdateCamera());
    EXPECT_NEAR(Distance(Camera()), 155.0f, 1e-3f);
}

TEST_F(SceneControlTest, FieldOfViewAndProjectionKind)
{
    Place(200, 30);
    const float fov = m_pScene->m_fFieldOfView;
    m_pScene->m_bFovIncrease = true;
    EXPECT_TRUE(m_pScene->UpdateCamera());
    EXPECT_NEAR(m_pScene->m_fFieldOfView, fov + 0.017453292f, 1e-6f);
    m_pScene->m_bFovIncrease = false;
    m_pScene->m_fFieldOfView = 2.99f;  // would pass 3.0
    m_pScene->m_bFovApply = true;
    EXPECT_FALSE(m_pScene->UpdateCamera());
    EXPECT_EQ(m_pScene->m_fFieldOfView, 2.99f);
    m_pScene->m_bFovApply = false;

    m_pScene->m_bPerspectiveRequested = false;
    EXPECT_TRUE(m_pScene->UpdateCamera());
    EXPECT_FALSE(m_pScene->m_bPerspective);
    EXPECT_FALSE(m_pScene->UpdateCamera());
}

TEST_F(SceneControlTest, TerrainDetailFollowsTheDistanceAndTheOption)
{
    struct Case {
        float distance;
        int32_t option;
        int32_t level;
    };
    // Pairs (150, 0), (200, 1), (250, 2), (300, 3), (350, 4).
    const Case cases[] = {
        {160.5f, 3, 0}, {176.5f, 3, 1}, {175.5f, 3, 0}, {290.5f, 3, 3},
        {160.5f, 2, 2}, {290.5f, 1, 3}, {160.5f, 1, 3}, {160.5f, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " option " << c.option);
        gGame.m_iTerrainTexture = c.option;
        Place(c.distance, 30);
        m_pScene->InvalidateView();
        EXPECT_EQ(g_iTerrainDetailLevel, c.level);
        EXPECT_EQ(gGame.GetMapList().GetTerrainDetailLevel(), c.level);
    }
}

TEST_F(SceneControlTest, MouseGoesToTheCurrentMap)
{
    m_pMap->m_iViewRight = 600;
    m_pMap->m_iPickLimit = 500;
    m_pRec->Clear();
    EXPECT_TRUE(m_pScene->OnLeftButtonDown(1, 2));
    EXPECT_TRUE(m_pScene->OnLeftButtonUp(3, 4, 0));
    EXPECT_TRUE(m_pScene->OnLeftDoubleClick(5, 6));
    EXPECT_TRUE(m_pScene->OnRightButtonDown(7, 8));
    EXPECT_FALSE(m_pScene->OnRightButtonUp(9, 10, 0));
    EXPECT_EQ(Calls({"<"}), (std::vector<std::string>{"<left down>(1,2)", "<left up>(3,4)", "<double>(5,6)",
                                                       "<right down>(7,8)", "<right up>(9,10)"}));

    // A move inside the view picks the tile; outside it nothing changes.
    EXPECT_TRUE(m_pScene->OnMouseMove(100, 100));
    EXPECT_EQ(m_pScene->m_iPickedTileX, 3);
    EXPECT_EQ(m_pScene->m_iPickedTileY, 4);
    m_pScene->m_iPickedTileX = -1;
    EXPECT_FALSE(m_pScene->OnMouseMove(700, 100));
    EXPECT_FALSE(m_pScene->OnMouseMove(550, 100));  // in the view, nothing picked: still forwarded
    EXPECT_EQ(m_pScene->m_iPickedTileX, -1);
    EXPECT_EQ(Calls({"<move>"}), (std::vector<std::string>{"<move>(100,100)", "<move>(550,100)"}));

    // Help-message mode: a right press is taken, a right release leaves the mode.
    m_pRec->Clear();
    gGame.m_bHelpMessageMode = true;
    EXPECT_TRUE(m_pScene->OnRightButtonDown(1, 1));
    EXPECT_TRUE(m_pScene->OnRightButtonUp(1, 1, 0));
    EXPECT_FALSE(gGame.m_bHelpMessageMode);
    EXPECT_EQ(Calls({"<"}), (std::vector<std::string>{}));

    // In an editor the releases count clicks.
    GetMapEditor().m_cEditMode = 1;
    EXPECT_TRUE(m_pScene->OnLeftButtonUp(1, 1, 0));
    EXPECT_FALSE(m_pScene->OnRightButtonUp(1, 1, 0));
    EXPECT_EQ(gGame.m_iEditorClicks, 2);
    EXPECT_TRUE(gGame.m_bEditorClicked);

    // Paused, with no editor: nothing reaches the map.
    GetMapEditor().m_cEditMode = 0;
    gGame.m_uFlags = cGame::kFlagPaused;
    m_pRec->Clear();
    EXPECT_FALSE(m_pScene->OnLeftButtonDown(1, 1));
    EXPECT_FALSE(m_pScene->OnMouseMove(1, 1));
    EXPECT_FALSE(m_pScene->OnRightButtonUp(1, 1, 0));
    EXPECT_EQ(Calls({"<"}), (std::vector<std::string>{}));
}

TEST_F(SceneControlTest, TheSceneTimeStopsWithItsTickPauseFlag)
{
    m_pScene->Tick();
    EXPECT_EQ(m_pScene->m_fSceneTime, 1.0f);
    gGame.m_uTickPauseFlags = 0x10;
    m_pScene->Tick();
    EXPECT_EQ(m_pScene->m_fSceneTime, 1.0f);
}

TEST_F(SceneControlTest, DebugOverlayShowsAndClearsTheModelCounts)
{
    cGrannySystem granny;
    granny.m_iSubmitted = 5;
    granny.m_iRendered = 4;
    g_pGrannySystem = &granny;
    EXPECT_TRUE(m_pScene->DrawDebugOverlay());  // without bit 0x400: nothing
    EXPECT_EQ(granny.m_iSubmitted, 5);
    gGame.m_uDebugFlags = 0x400;
    EXPECT_TRUE(m_pScene->DrawDebugOverlay());
    EXPECT_EQ(granny.m_iSubmitted, 0);
    EXPECT_EQ(granny.m_iRendered, 0);
    g_pGrannySystem = nullptr;
}

TEST_F(SceneControlTest, PlacedAndLoadedCamerasKeepTheirDistance)
{
    // Placed by position: the view update keeps the eye where it was put.
    Camera().SetTarget(0, 0, 0);
    Camera().SetPosition(0, 120, -160);  // 200 away; the orbit distance was 550
    m_pScene->UpdateViewFromCamera();
    EXPECT_NEAR(Camera().GetPosition().y, 120.0f, 1e-3f);
    EXPECT_NEAR(Camera().GetPosition().z, -160.0f, 1e-3f);
    EXPECT_NEAR(Camera().GetDistance(), 200.0f, 1e-3f);

    // Saved and loaded into a scene whose camera has the default distance.
    cByteWriter out;
    m_pScene->SaveCamera(out);
    Scene loaded;
    ASSERT_EQ(loaded.GetCamera()->GetDistance(), 550.0f);
    cByteReader in(out.Data(), out.Size());
    ASSERT_TRUE(loaded.LoadCamera(in));
    const D3DXVECTOR3 eye = loaded.GetCamera()->GetPosition();
    EXPECT_NEAR(eye.x, 0.0f, 1e-3f);
    EXPECT_NEAR(eye.y, 120.0f, 1e-3f);
    EXPECT_NEAR(eye.z, -160.0f, 1e-3f);
    loaded.UpdateViewFromCamera();
    EXPECT_NEAR(loaded.GetCamera()->GetPosition().y, 120.0f, 1e-3f);
    EXPECT_NEAR(Distance(*loaded.GetCamera()), 200.0f, 1e-3f);
    gGraphics.setCurrentScene(m_pScene.get());
}

} // namespace
