// The look-at camera: reset, orbit placement, zoom limits, horizontal moves,
// turning and tilting, and the yaw easing.
#include <gtest/gtest.h>

#include <cmath>

#include "render/cCamera.h"

namespace {

constexpr float kEps = 1e-3f;

void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z, float eps = kEps)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

float Distance(const cCamera& camera)
{
    const D3DXVECTOR3 d = camera.GetPosition() - camera.GetTarget();
    return D3DXVec3Length(&d);
}

TEST(Camera, NewCameraAndResetUseTheDefaults)
{
    cCamera camera;
    ExpectVec(camera.GetPosition(), 100, 100, -100, 0);
    ExpectVec(camera.GetTarget(), 0, 0, 0, 0);
    ExpectVec(camera.GetUp(), 0, 1, 0, 0);
    EXPECT_EQ(camera.GetYaw(), 0.0f);
    EXPECT_EQ(camera.GetPitch(), 0.0f);
    EXPECT_NEAR(camera.GetDistance(), std::sqrt(30000.0f), kEps);

    camera.SetDefaultPosition(1, 2, 3);
    camera.SetDefaultTarget(4, 5, 6);
    camera.SetOrbit(30, 20, 77);
    camera.AddGoalYaw(10);
    camera.SetUp(D3DXVECTOR3(1, 0, 0));
    camera.Reset();
    ExpectVec(camera.GetPosition(), 1, 2, 3, 0);
    ExpectVec(camera.GetTarget(), 4, 5, 6, 0);
    ExpectVec(camera.GetUp(), 0, 1, 0, 0);
    EXPECT_EQ(camera.GetYaw(), 0.0f);
    EXPECT_EQ(camera.GetPitch(), 0.0f);
    EXPECT_EQ(camera.GetGoalYaw(), 0.0f);
    EXPECT_EQ(camera.GetYawStep(), 0.0f);
    EXPECT_EQ(camera.GetDistance(), 77.0f);  // the orbit distance survives a reset
}

TEST(Camera, OrbitPlacesTheEyeAroundTheTarget)
{
    struct Case {
        float yaw, pitch, distance;
        float x, y, z;  // offset of the eye from the target
    };
    const Case cases[] = {
        {0, 0, 10, 10, 0, 0},
        {90, 0, 10, 0, 0, 10},
        {-90, 0, 10, 0, 0, -10},
        {180, 0, 4, -4, 0, 0},
        {0, 90, 10, 0, 10, 0},
        {45, 45, 550, 275, 388.9087f, 275},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
        cCamera camera;
        camera.SetTarget(5, -2, 7);
        camera.SetOrbit(c.yaw, c.pitch, c.distance);
        ExpectVec(camera.GetPosition() - camera.GetTarget(), c.x, c.y, c.z, 1e-3f * c.distance);
        EXPECT_EQ(camera.GetDistance(), c.distance);
    }

    // The single-angle setters keep the distance and the other angle.
    cCamera camera;
    camera.SetOrbit(0, 0, 10);
    camera.SetYaw(90);
    EXPECT_EQ(camera.GetGoalYaw(), 90.0f);
    ExpectVec(camera.GetPosition(), 0, 0, 10);
    camera.SetPitch(90);
    ExpectVec(camera.GetPosition(), 0, 10, 0);
    camera.SetRoll(33);
    ExpectVec(camera.GetPosition(), 0, 10, 0);
}

TEST(Camera, ZoomStepsAndLimits)
{
    struct Case {
        bool closer;
        float start, step, limit;
        bool fast;
        float end;
    };
    const Case cases[] = {
        {true, 152, 5, 150, false, 150},   // a full step, clamped to exactly the limit
        {true, 100, 5, 50, false, 95},
        {true, 100, 5, 50, true, 90},      // fast: twice the step
        {true, 8, 5, 5, false, 7.2f},      // the step is too long: a tenth of the distance
        {true, 4, 5, 5, false, 4},         // within the limit already: nothing moves
        {true, 5.2f, 5, 5, false, 5},      // the tenth is clamped too
        {false, 100, 5, 300, false, 105},
        {false, 100, 5, 300, true, 110},
        {false, 100, 5, 102, false, 102},  // clamped down to the limit
        {false, 8, 5, 300, false, 8.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.closer ? "closer from " : "away from ") << c.start);
        cCamera camera;
        camera.SetTarget(10, 20, 30);
        camera.SetOrbit(30, 40, c.start);
        const D3DXVECTOR3 before = camera.GetPosition() - camera.GetTarget();
        if (c.closer)
            camera.MoveCloser(c.step, c.limit, c.fast);
        else
            camera.MoveAway(c.step, c.limit, c.fast);
        EXPECT_NEAR(Distance(camera), c.end, kEps);
        EXPECT_NEAR(camera.GetDistance(), c.end, kEps);
        // The eye stays on its line through the target.
        const D3DXVECTOR3 after = camera.GetPosition() - camera.GetTarget();
        D3DXVECTOR3 cross;
        D3DXVec3Cross(&cross, &before, &after);
        EXPECT_NEAR(D3DXVec3Length(&cross), 0.0f, 1e-2f * c.start);
        ExpectVec(camera.GetTarget(), 10, 20, 30, 0);
    }
}

TEST(Camera, HorizontalMovesCarryEyeAndTarget)
{
    cCamera camera;
    camera.SetTarget(0, 0, 0);
    camera.SetPosition(3, 10, 4);  // horizontal offset (3, 4): unit (0.6, 0.8)
    camera.StrafeHorizontal(5);
    ExpectVec(camera.GetTarget(), -4, 0, 3);
    ExpectVec(camera.GetPosition(), -1, 10, 7);
    camera.MoveHorizontal(10);
    ExpectVec(camera.GetTarget(), -10, 0, -5);
    ExpectVec(camera.GetPosition(), -7, 10, -1);

    // Straight above the target the offset is zero and nothing moves.
    camera.SetTarget(1, 2, 3);
    camera.SetPosition(1, 50, 3);
    camera.StrafeHorizontal(5);
    camera.MoveHorizontal(5);
    ExpectVec(camera.GetTarget(), 1, 2, 3, 0);
    ExpectVec(camera.GetPosition(), 1, 50, 3, 0);

    camera.Translate(1, -1, 2);
    ExpectVec(camera.GetPosition(), 2, 49, 5, 0);
    ExpectVec(camera.GetTarget(), 1, 2, 3, 0);
}

TEST(Camera, TurnAndTiltKeepTheDistance)
{
    cCamera camera;
    camera.SetTarget(1, 0, 1);
    camera.SetPosition(11, 5, 1);  // offset (10, 5, 0)
    camera.RotateAroundTarget(D3DX_PI / 2);
    ExpectVec(camera.GetPosition(), 1, 5, -9);

    camera.SetPosition(11, 0, 1);  // level with the target
    const float angle = D3DX_PI / 6;
    camera.Tilt(angle);            // a positive angle raises the eye
    ExpectVec(camera.GetPosition() - camera.GetTarget(), 10 * std::cos(angle), 10 * std::sin(angle), 0);
    camera.Tilt(-angle);
    ExpectVec(camera.GetPosition() - camera.GetTarget(), 10, 0, 0);

    // Tilting from another direction raises the eye the same way.
    camera.SetPosition(1, 0, -9);
    camera.Tilt(angle);
    ExpectVec(camera.GetPosition() - camera.GetTarget(), 0, 10 * std::sin(angle), -10 * std::cos(angle));
    EXPECT_NEAR(Distance(camera), 10.0f, kEps);
}

TEST(Camera, YawEasingHalvesTheTurnUntilItStops)
{
    cCamera camera;
    camera.SetOrbit(0, 30, 100);
    EXPECT_EQ(camera.EaseYaw(), 1);  // no easing under way: nothing moves
    EXPECT_EQ(camera.GetYaw(), 0.0f);

    camera.AddGoalYaw(270);
    EXPECT_EQ(camera.GetGoalYaw(), -90.0f);
    EXPECT_EQ(camera.GetYawStep(), 270.0f);
    float expected = 0;
    int steps = 0;
    while (camera.GetYawStep() != 0.0f && steps < 100) {
        const float before = camera.GetYaw();
        EXPECT_EQ(camera.EaseYaw(), 1);
        if (camera.GetYawStep() != 0.0f) {
            expected += (-90.0f - expected) * 0.5f;
            EXPECT_NEAR(camera.GetYaw(), expected, 1e-4f);
            EXPECT_LT(camera.GetYaw(), before);
        }
        ++steps;
    }
    EXPECT_GT(steps, 5);
    EXPECT_LT(steps, 20);
    EXPECT_NEAR(camera.GetYaw(), -90.0f, 0.04f);
    // The eye follows the orbit: yaw -90 puts it on the -z side.
    const D3DXVECTOR3 offset = camera.GetPosition() - camera.GetTarget();
    EXPECT_NEAR(offset.x, 0.0f, 0.1f);
    EXPECT_LT(offset.z, -80.0f);
    EXPECT_NEAR(camera.GetDistance(), 100.0f, kEps);

    // The goal wraps at 180 and the ease takes the short way round.
    camera.SetYaw(170);
    camera.AddGoalYaw(20);
    EXPECT_EQ(camera.GetGoalYaw(), -170.0f);
    camera.EaseYaw();
    EXPECT_NEAR(camera.GetYaw(), 180.0f, 1e-3f);
    camera.EaseYaw();
    EXPECT_NEAR(camera.GetYaw(), -175.0f, 1e-3f);
}

TEST(Camera, ViewMatrixLooksFromTheEyeAtTheTarget)
{
    cCamera camera;
    camera.SetTarget(1, 2, 3);
    camera.SetOrbit(20, 35, 50);
    D3DXMATRIX view;
    camera.GetViewMatrix(&view);
    D3DXMATRIX expected;
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&expected, &camera.GetPosition(), &camera.GetTarget(), &up);
    EXPECT_TRUE(view == expected);
    // The target lies straight ahead, at the orbit distance.
    D3DXVECTOR3 target = camera.GetTarget(), inView;
    D3DXVec3TransformCoord(&inView, &target, &view);
    ExpectVec(inView, 0, 0, 50);
}

} // namespace
