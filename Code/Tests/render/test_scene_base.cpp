// The scene base: its defaults, the matrix stacks and their commit through
// the render-state cache, projection and clip planes, the material commit
// with its one-entry cache, the device-state set-up and the camera record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SceneFixture.h"
#include "core/ByteStream.h"
#include "render/gfx_Sunlight.h"

namespace {

// Drives scene objects through set-up, per-frame and release calls and checks what reaches the
// device. A value passes from the camera, a matrix stack or a material to the render-state cache
// and from there to the device, so the tests read it at one or more of these stops, with m_pRec
// counting the device calls. The device, the cache and the recorder come from SceneTest, while the
// sunlight ambient is a global that one test sets and puts back to 0. Angles are written in
// degrees, and kDeg turns them into radians for the expected values.
constexpr float kDeg = 0.017453293f;

// The constructor alone has to register the scene and place the camera, since initialize is not
// called here. The eye starts 550 units from the origin at yaw 45 and pitch 45: its height is 550
// * sin 45 = 388.9087, and that same length on the ground times sin 45 gives 275 for x and z.
TEST_F(SceneTest, ResetGivesTheDefaultsAndRegistersTheScene)
{
    BaseScene scene(317, 317, 17, 1999, 317, 100, 317);
    EXPECT_EQ(GetCurrentBaseScene(), &scene);
    const cCamera* camera = scene.GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->GetPosition().x, 275.0f, 1e-3f);
    EXPECT_NEAR(camera->GetPosition().y, 388.9087f, 1e-3f);
    EXPECT_NEAR(camera->GetPosition().z, 275.0f, 1e-3f);
    EXPECT_EQ(camera->GetTarget(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(scene.m_fNearPlaneMin, 200.0f);
    EXPECT_EQ(scene.m_fFarPlaneMax, 10000.0f);
    EXPECT_EQ(scene.m_fFieldOfView, 1.0471976f);
    EXPECT_TRUE(scene.m_bPerspective);
    EXPECT_TRUE(scene.m_bViewDirty);
    EXPECT_EQ(scene.m_Sprites.BucketCount(), 512u);

    // Time and the base camera update.
    scene.m_fTimeStep = 0.25f;
    // Each call adds the whole time step, so two calls with 0.25 give a scene time of 0.5.
    EXPECT_TRUE(scene.AdvanceTime());
    EXPECT_TRUE(scene.AdvanceTime());
    EXPECT_EQ(scene.m_fSceneTime, 0.5f);
    EXPECT_EQ(scene.m_fLastTimeStep, 0.25f);
    scene.m_bFaster = true;
    EXPECT_FALSE(scene.UpdateCamera());
    EXPECT_EQ(scene.m_fMoveSpeed, 33.0f);
    // Cleared before m_bSlower is set, so that the next update sees one flag alone and the speed
    // of 22 can be put down to it.
    scene.m_bFaster = false;
    scene.m_bSlower = true;
    scene.UpdateCamera();
    EXPECT_NEAR(scene.m_fMoveSpeed, 22.0f, 1e-4f);
    EXPECT_FALSE(scene.OnLeftButtonDown(1, 2));
    EXPECT_FALSE(scene.OnMouseMove(1, 2));

    // The first view update keeps the eye 550 units out and reads yaw and pitch from it.
    scene.UpdateViewFromCamera();
    EXPECT_FALSE(scene.m_bViewDirty);
    EXPECT_NEAR(camera->GetYaw(), 45.0f, 1e-3f);
    EXPECT_NEAR(camera->GetPitch(), 45.0f, 1e-3f);
    EXPECT_NEAR(camera->GetPosition().x, 275.0f, 1e-2f);
    EXPECT_NEAR(camera->GetPosition().y, 388.9087f, 1e-2f);
}

TEST_F(SceneTest, MatrixStacksCommitTheirCurrentEntryThroughTheCache)
{
    Scene scene;
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1, 2, 3);
    // LoadMatrix overwrites the current entry instead of pushing a new one, which is why the depth
    // is still 0 afterwards.
    scene.worldMatrixStack.LoadMatrix(world);
    EXPECT_EQ(scene.worldMatrixStack.Depth(), 0);
    EXPECT_TRUE(scene.worldMatrixStack.get().matrix == world);
    EXPECT_TRUE(scene.CommitWorldTransform());
    EXPECT_TRUE(CachedTransform(D3DTS_WORLD) == world);
    EXPECT_EQ(m_pRec->Count("SetTransform"), 1u);
    D3DMATRIX onDevice;
    m_pDev->GetTransform(D3DTS_WORLD, &onDevice);
    EXPECT_TRUE(D3DXMATRIX(onDevice) == world);
    // The same matrix again: the cache holds it, the device hears nothing.
    EXPECT_TRUE(scene.CommitWorldTransform());
    EXPECT_EQ(m_pRec->Count("SetTransform"), 1u);

    // The view comes from the camera.
    scene.GetCamera()->SetTarget(10, 0, 5);
    scene.GetCamera()->SetOrbit(30, 40, 200);
    D3DXMATRIX expected;
    // Taken before the update and compared exactly, so UpdateViewFromCamera must not disturb the
    // orbit by even a rounding step that would change the matrix.
    scene.GetCamera()->GetViewMatrix(&expected);
    scene.UpdateViewFromCamera();
    EXPECT_TRUE(CachedTransform(D3DTS_VIEW) == expected);
    EXPECT_TRUE(scene.viewMatrixStack.get().matrix == expected);
    EXPECT_EQ(scene.m_dwTransformFlags & 7u, 7u);
    EXPECT_NEAR(scene.GetCamera()->GetYaw(), 30.0f, 1e-3f);
    EXPECT_NEAR(scene.GetCamera()->GetPitch(), 40.0f, 1e-3f);
}

// With h = 30 degrees, half the field of view, the near distance is (height - 100) / sin(pitch +
// h) * cos h and the far one (height + 20) / sin(pitch - h) * cos h. A sine of 0 cannot be a
// divisor, so the limit of 200 or 10000 is used instead. In the first case 50 / sin 75 * cos 30 =
// 44.8 is raised to 200, and the far plane is 170 / sin 15 * cos 30 = 568.8.
TEST_F(SceneTest, ClipPlanesFollowCameraHeightAndPitch)
{
    struct Case {
        float height, pitch;
        float nearPlane, farPlane;
    };
    const float c30 = std::cos(30 * kDeg);
    // The last case meets the upper limit: 5020 / sin 5 * cos 30 is about 49900 and is cut to
    // 10000, while its near distance of about 4682 is above 200 and stays as it is.
    const Case cases[] = {
        {150, 45, 200, (170 / std::sin(15 * kDeg)) * c30},  // near raised to the minimum
        {150, 30, 200, 10000},                              // sin(p - half) = 0: far maximum
        {150, -30, 200, (170 / std::sin(-60 * kDeg)) * c30},  // sin(p + half) = 0: near minimum
        {1000, 60, 900 * c30, (1020 / 0.5f) * c30},
        {5000, 35, 4900 / std::sin(65 * kDeg) * c30, 10000},  // far lowered to the maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " pitch " << c.pitch);
        BaseScene scene(317, 317, 17, 1999, 317, 100, 317);
        cCamera* camera = scene.GetCamera();
        // The planes depend on this stored pitch and on the eye's height, not on the angle from
        // the eye to the target: from (0, 150, -10) the origin lies about 86 degrees down, yet the
        // first case expects the planes for 45.
        camera->SetPitch(c.pitch);
        camera->SetPosition(0, c.height, -10);
        float fNear = 0, fFar = 0;
        scene.ComputeClipPlanes(fNear, fFar);
        EXPECT_NEAR(fNear, c.nearPlane, 0.05f);
        EXPECT_NEAR(fFar, c.farPlane, 0.05f);
    }
}

TEST_F(SceneTest, ProjectionFromViewportFieldOfViewAndCamera)
{
    Scene scene;
    scene.GetCamera()->SetPitch(45);
    scene.GetCamera()->SetPosition(0, 150, -150);

    D3DVIEWPORT8 viewport{10, 20, 640, 480, 0.0f, 1.0f};
    g_pRenderStateManager->SetViewport(&viewport);
    // SetupProjection takes the viewport that the render-state manager was last given, so
    // SetViewport has to come first.
    scene.SetupProjection();
    EXPECT_EQ(scene.m_fHalfWidth, 320.0f);
    EXPECT_EQ(scene.m_fHalfHeight, 240.0f);
    EXPECT_NEAR(scene.m_fInvAspect, 0.75f, 1e-6f);
    // The focal length is in pixels: half the viewport height over the tangent of half the field
    // of view, 240 / tan 30 = 415.7.
    EXPECT_NEAR(scene.m_fFocalLength, 240.0f / std::tan(30 * kDeg), 1e-2f);
    EXPECT_NEAR(scene.m_fFocalLength * scene.m_fInvFocalLength, 1.0f, 1e-6f);
    EXPECT_EQ(scene.m_fViewportX, 10.0f);
    EXPECT_EQ(scene.m_fViewportY, 20.0f);
    float fNear, fFar;
    // The camera has not moved since SetupProjection, so asking again gives the planes it used.
    // The empty viewport below reuses them for the same reason.
    scene.ComputeClipPlanes(fNear, fFar);
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, scene.m_fFieldOfView, 640.0f / 480.0f, fNear, fFar);
    EXPECT_TRUE(CachedTransform(D3DTS_PROJECTION) == expected);
    EXPECT_TRUE(scene.projMatrixStack.get().matrix == expected);

    // A viewport of width 0 gives aspect 1.
    D3DVIEWPORT8 empty{0, 0, 0, 480, 0.0f, 1.0f};
    g_pRenderStateManager->SetViewport(&empty);
    scene.SetupProjection();
    EXPECT_EQ(scene.m_fInvAspect, 1.0f);
    D3DXMatrixPerspectiveFovLH(&expected, scene.m_fFieldOfView, 1.0f, fNear, fFar);
    EXPECT_TRUE(CachedTransform(D3DTS_PROJECTION) == expected);

    // Orthographic: the volume's width follows the eye's height.
    g_pRenderStateManager->SetViewport(&viewport);
    scene.m_bPerspective = false;
    scene.SetupProjection();
    const float lowScale = CachedTransform(D3DTS_PROJECTION)._11;
    // The volume is as wide as the field of view at a distance equal to the eye's height: 2 * tan
    // 30 * 150 = 173.2. The first element of an orthographic matrix is 2 / width, here 0.01155, so
    // doubling the height to 300 halves it.
    const float lowWidth = 2 * std::tan(30 * kDeg) * 150;
    EXPECT_NEAR(lowScale, 2 / lowWidth, 1e-6f);
    scene.GetCamera()->SetPosition(0, 300, -150);
    scene.SetupProjection();
    EXPECT_NEAR(CachedTransform(D3DTS_PROJECTION)._11, lowScale / 2, 1e-6f);

    // ResetProjection goes back to perspective and 60 degrees.
    scene.m_fFieldOfView = 0.5f;
    scene.ResetProjection();
    EXPECT_TRUE(scene.m_bPerspective);
    EXPECT_EQ(scene.m_fFieldOfView, 1.0471976f);
    // A left-handed perspective matrix has 1 in this place and an orthographic one has 0. The test
    // makes no SetupProjection call after ResetProjection, so the reset has to commit the new
    // matrix itself.
    EXPECT_EQ(CachedTransform(D3DTS_PROJECTION)._34, 1.0f);
}

TEST_F(SceneTest, MaterialCommitSkipsTheCommittedMaterialUntilTheFrameEnds)
{
    Scene scene;
    cSceneMaterial a, b;
    a.materialData.Power = 5.0f;
    b.materialData.Power = 7.0f;
    // Two filters stand before the device, and this count tells them apart. It rises when a commit
    // gets as far as the cache and is dropped there as redundant; it stays the same when the scene
    // itself stops the commit.
    const uint64_t skipped = g_pRenderStateManager->GetSkippedCount();

    EXPECT_TRUE(scene.CommitMaterial(&a));
    EXPECT_EQ(m_pRec->Count("SetMaterial"), 1u);
    D3DMATERIAL8 onDevice;
    m_pDev->GetMaterial(&onDevice);
    EXPECT_EQ(onDevice.Power, 5.0f);
    // Already committed: no call reaches even the cache.
    EXPECT_TRUE(scene.CommitMaterial(&a));
    EXPECT_EQ(g_pRenderStateManager->GetSkippedCount(), skipped);

    EXPECT_TRUE(scene.CommitMaterial(&b));
    EXPECT_EQ(m_pRec->Count("SetMaterial"), 2u);
    EXPECT_EQ(scene.m_pCommittedMaterial, &b);

    // A null material only clears the cache; the next one is sent again.
    EXPECT_TRUE(scene.CommitMaterial(nullptr));
    EXPECT_EQ(scene.m_pCommittedMaterial, nullptr);
    EXPECT_TRUE(scene.CommitMaterial(&b));
    // The null commit sent nothing to the device, so the cache still holds b. The scene lets b
    // through and the cache drops it, which adds one skipped call.
    EXPECT_EQ(g_pRenderStateManager->GetSkippedCount(), skipped + 1);  // reached the cache

    // The end of a frame forgets the committed material.
    scene.render();
    EXPECT_EQ(scene.m_pCommittedMaterial, BaseScene::kNoMaterial);
    EXPECT_TRUE(scene.CommitMaterial(&b));
    // The count goes up by exactly one over the frame and this commit together, so render must not
    // add a skipped call of its own here.
    EXPECT_EQ(g_pRenderStateManager->GetSkippedCount(), skipped + 2);
    EXPECT_EQ(scene.m_iFrameCounter, 1);
    EXPECT_EQ(scene.m_iFramesSinceInitialize, 1);

    // A material record sends its own data.
    EXPECT_EQ(a.commit(), D3D_OK);
    // The last material sent was b with a power of 7, so reading 5 shows that commit put a on the
    // device without going through the scene.
    m_pDev->GetMaterial(&onDevice);
    EXPECT_EQ(onDevice.Power, 5.0f);
}

// Bit 0x001 turns lighting off and leaves clipping on, while 0x008 or 0x080 turns both off. The
// other bits tried, 0x002 alone and the three in 0x142, change neither.
TEST_F(SceneTest, LightingModeFollowsTheVertexFormat)
{
    Scene scene;
    struct Case {
        DWORD flags;
        DWORD clipping, lighting;
    };
    const Case cases[] = {
        {0x000, TRUE, TRUE},   {0x002, TRUE, TRUE},    {0x001, TRUE, FALSE},
        {0x008, FALSE, FALSE}, {0x080, FALSE, FALSE}, {0x142, TRUE, TRUE},
    };
    // One scene runs through all the cases, so both states have to be written in both directions:
    // 0x142 follows 0x080, which left both off, and must turn them on again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        scene.SetLightingMode(c.flags);
        EXPECT_EQ(RenderState(D3DRS_CLIPPING), c.clipping);
        EXPECT_EQ(RenderState(D3DRS_LIGHTING), c.lighting);
    }
}

TEST_F(SceneTest, InitializeSetsTheDeviceStateAndRestoresLightsAfterAReset)
{
    Scene scene;
    g_SunlightAmbient = 0x00405060;  // the sunlight of a new scene starts at 0
    // True stands for the first set-up, which takes the graphics object. The later call passes
    // false and null, and the scene then works with the object it already has.
    ASSERT_TRUE(scene.initialize(true, &m_Graphics));
    EXPECT_EQ(scene.GetGraphics(), &m_Graphics);
    EXPECT_EQ(scene.m_iFrameCounter, 0);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0x00405060u);
    EXPECT_EQ(RenderState(D3DRS_DITHERENABLE), DWORD(TRUE));
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    EXPECT_EQ(RenderState(D3DRS_SHADEMODE), DWORD(D3DSHADE_GOURAUD));
    DWORD value = 0;
    m_pDev->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    m_pDev->GetTextureStageState(0, D3DTSS_ALPHAOP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    m_pDev->GetTextureStageState(0, D3DTSS_ALPHAARG2, &value);
    EXPECT_EQ(value, DWORD(D3DTA_DIFFUSE));
    EXPECT_TRUE(D3DXMatrixIsIdentity(&scene.worldMatrixStack.get().matrix));
    const D3DXMATRIX world = CachedTransform(D3DTS_WORLD);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&world));
    EXPECT_TRUE(scene.m_bViewDirty);
    EXPECT_EQ(m_pRec->Count("ResourceManagerDiscardBytes"), 1u);

    // After a device reset every light goes back to the device at its position.
    Light* older = scene.CreateLight(LIGHT_SOURCE_GENERAL);
    Light* newer = scene.CreateLight(LIGHT_SOURCE_SCRIPT);
    older->SetPosition(D3DXVECTOR3(1, 2, 3));
    newer->SetPosition(D3DXVECTOR3(4, 5, 6));
    newer->isactive = false;
    m_pRec->Clear();
    ASSERT_TRUE(scene.initialize(false, nullptr));
    EXPECT_EQ(scene.GetGraphics(), &m_Graphics);  // kept from the first time
    D3DLIGHT8 light;
    BOOL enabled = TRUE;
    m_pDev->GetLight(0, &light);
    // Device slots run from the newest light to the oldest: slot 0 holds the second light at x = 4
    // and slot 1 the first at x = 1.
    EXPECT_EQ(light.Position.x, 4.0f);
    m_pDev->GetLightEnable(0, &enabled);
    // An inactive light still has its data sent, but its slot stays switched off.
    EXPECT_EQ(enabled, FALSE);
    m_pDev->GetLight(1, &light);
    EXPECT_EQ(light.Position.x, 1.0f);
    m_pDev->GetLightEnable(1, &enabled);
    EXPECT_EQ(enabled, TRUE);
    EXPECT_FALSE(older->m_bDirty);
    // The ambient colour is a global that outlives the scene, so it goes back to 0 for the tests
    // that run after this one.
    g_SunlightAmbient = 0;
}

TEST_F(SceneTest, InitializeWithoutDepthBufferStopsBeforeTheDepthStates)
{
    BaseGraphics noDepth;
    ASSERT_TRUE(noDepth.initialize(HINSTANCE(), MakeWindow(800, 600), nullptr, true, false, true));
    // Set to FALSE beforehand because a full initialize turns dithering on. If it is still FALSE
    // afterwards, initialize returned before that step, although it had already switched alpha
    // blending on.
    g_pRenderStateManager->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    Scene scene;
    EXPECT_FALSE(scene.initialize(true, &noDepth));
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(RenderState(D3DRS_DITHERENABLE), DWORD(FALSE));
    noDepth.shutdown();
}

TEST_F(SceneTest, CameraRecordRoundTrip)
{
    Scene saved;
    cCamera* camera = saved.GetCamera();
    camera->SetTarget(12, 3, -7);
    camera->SetOrbit(-60, 35, 550);
    camera->SetDefaultTarget(1, 1, 1);
    camera->SetDefaultPosition(9, 9, 9);
    camera->AddGoalYaw(10);
    cByteWriter out;
    saved.SaveCamera(out);
    // The record is a 4-byte version, seven vectors of 12 bytes and four single values of 4 bytes:
    // 4 + 84 + 16 = 104 bytes.
    EXPECT_EQ(out.Size(), 4u + 7 * 12 + 4 * 4);

    Scene loaded;
    cByteReader in(out.Data(), out.Size());
    ASSERT_TRUE(loaded.LoadCamera(in));
    EXPECT_EQ(in.Remaining(), 0u);
    const cCamera* back = loaded.GetCamera();
    EXPECT_EQ(back->GetTarget(), camera->GetTarget());
    EXPECT_EQ(back->GetYaw(), camera->GetYaw());
    EXPECT_EQ(back->GetPitch(), camera->GetPitch());
    EXPECT_EQ(back->GetYawStep(), 10.0f);
    EXPECT_EQ(back->GetDefaultTarget(), D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(back->GetDefaultPosition(), D3DXVECTOR3(9, 9, 9));
    EXPECT_NEAR(back->GetPosition().x, camera->GetPosition().x, 1e-3f);
    EXPECT_NEAR(back->GetPosition().y, camera->GetPosition().y, 1e-3f);
    EXPECT_NEAR(back->GetPosition().z, camera->GetPosition().z, 1e-3f);

    // A negative version leaves the camera alone; a short record loads what it holds.
    std::vector<uint8_t> bytes(out.Data(), out.Data() + out.Size());
    // The version is stored with its lowest byte first, so byte 3 carries the sign bit, and 0x80
    // there makes the number negative.
    bytes[3] = 0x80;
    Scene untouched;
    cByteReader negative(bytes.data(), bytes.size());
    EXPECT_FALSE(untouched.LoadCamera(negative));
    EXPECT_EQ(untouched.GetCamera()->GetTarget(), D3DXVECTOR3(0, 0, 0));
    Scene partial;
    // These 40 bytes hold the version and three vectors. The target lies within them and is loaded
    // even though the call returns false, while the pitch lies beyond them and keeps its default
    // of 45.
    cByteReader truncated(out.Data(), 4 + 3 * 12);
    EXPECT_FALSE(partial.LoadCamera(truncated));
    EXPECT_EQ(partial.GetCamera()->GetTarget(), camera->GetTarget());
    EXPECT_EQ(partial.GetCamera()->GetPitch(), 45.0f);
}

TEST_F(SceneTest, ReleaseSwitchesOffTheLightsAndFreesTheScene)
{
    // Held by pointer so that the destructor can be run at a chosen point, after release and with
    // the recorder cleared.
    auto scene = std::make_unique<Scene>();
    scene->CreateLight(LIGHT_SOURCE_GENERAL);
    scene->CreateLight(LIGHT_SOURCE_GENERAL);
    scene->render();
    m_pRec->Clear();
    EXPECT_TRUE(scene->release());
    EXPECT_TRUE(m_pRec->Contains("LightEnable(0,0)"));
    EXPECT_TRUE(m_pRec->Contains("LightEnable(1,0)"));
    // The camera goes with the release, so GetCamera returns null from here on, although the scene
    // object itself still exists.
    EXPECT_EQ(scene->GetCamera(), nullptr);
    EXPECT_EQ(scene->FindLight(1), nullptr);
    // The two lights took IDs 1 and 2, and emptying the list does not set the counter back.
    EXPECT_EQ(scene->m_Lights.NextKey(), 3);  // IDs are not reused
    m_pRec->Clear();
    scene.reset();  // released already: the destructor does not release again
    EXPECT_EQ(m_pRec->Count("LightEnable"), 0u);
    EXPECT_EQ(GetCurrentBaseScene(), nullptr);
}

} // namespace
