/*
 * Keeps an eye and a target point and turns them into a left-handed view matrix. The same eye is
 * also described by a stored yaw, pitch and distance, and the angle setters rebuild it from those
 * three around the target. Translate, RotateAroundTarget and Tilt write the eye directly and leave
 * the stored values alone, so the next orbit placement replaces their result. The zoom methods and
 * the point setters refresh the distance but not the angles.
 */
#include "render/cCamera.h"

#include <cmath>

namespace {

constexpr float kCameraDegToRad = 0.017453293f;
constexpr float kTiny = 1e-6f;

// Brings an angle into [-180, 180] by whole turns: 190 becomes -170, while 180 and -180 both stay
// as they are.
float WrapDegrees(float degrees)
{
    while (degrees > 180.0f)
        degrees -= 360.0f;
    while (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

// v normalised, or v itself when it is not longer than 1e-6.
D3DXVECTOR3 UnitOrSelf(const D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    return length > kTiny ? v / length : v;
}

} // namespace

cCamera::cCamera()
{
    Reset();
    // Reset leaves the distance alone, so it is measured here from the default eye and target.
    RefreshDistance();
}

void cCamera::Reset()
{
    m_vEye = m_vDefaultEye;
    m_vTarget = m_vDefaultTarget;
    m_vUp = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    m_vSide = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    m_fYaw = m_fPitch = m_fRoll = 0.0f;
    m_fGoalYaw = 0.0f;
    m_fYawStep = 0.0f;
}

void cCamera::SetPosition(float x, float y, float z)
{
    m_vEye = D3DXVECTOR3(x, y, z);
    RefreshDistance();
}

void cCamera::SetTarget(float x, float y, float z)
{
    m_vTarget = D3DXVECTOR3(x, y, z);
    RefreshDistance();
}

void cCamera::RefreshDistance()
{
    const D3DXVECTOR3 offset = m_vEye - m_vTarget;
    m_fDistance = D3DXVec3Length(&offset);
}

void cCamera::SetYaw(float degrees)
{
    m_fYaw = degrees;
    m_fGoalYaw = degrees;
    UpdateEyeFromOrbit();
}

void cCamera::SetPitch(float degrees)
{
    m_fPitch = degrees;
    UpdateEyeFromOrbit();
}

void cCamera::SetRoll(float degrees)
{
    m_fRoll = degrees;
    UpdateEyeFromOrbit();
}

// Leaves the goal yaw untouched, unlike SetYaw; EaseYaw relies on this to keep its goal while it
// turns.
void cCamera::SetOrbit(float yaw, float pitch, float distance)
{
    m_fYaw = yaw;
    m_fPitch = pitch;
    m_fDistance = distance;
    UpdateEyeFromOrbit();
}

void cCamera::UpdateEyeFromOrbit()
{
    const float y = m_fYaw * kCameraDegToRad;
    const float p = m_fPitch * kCameraDegToRad;
    // Yaw 0 and pitch 0 put the eye on the +x side of the target, yaw 90 on the +z side.
    const D3DXVECTOR3 direction(std::cos(p) * std::cos(y), std::sin(p), std::cos(p) * std::sin(y));
    m_vEye = m_vTarget + direction * m_fDistance;
}

void cCamera::Translate(float dx, float dy, float dz)
{
    m_vEye += D3DXVECTOR3(dx, dy, dz);
}

void cCamera::RotateAroundTarget(float radians)
{
    const float dx = m_vEye.x - m_vTarget.x;
    const float dz = m_vEye.z - m_vTarget.z;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Both lines use the offset taken beforehand. A quarter turn carries +x to -z, against the
    // sense of a growing yaw.
    m_vEye.x = m_vTarget.x + dx * c + dz * s;
    m_vEye.z = m_vTarget.z + dz * c - dx * s;
}

void cCamera::Tilt(float radians)
{
    const D3DXVECTOR3 v = m_vEye - m_vTarget;
    const D3DXVECTOR3 horizontal(v.x, 0.0f, v.z);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &m_vUp, &horizontal);
    axis = UnitOrSelf(axis);
    // Rodrigues' formula in the left-handed sense of the D3DX rotations, so
    // that a positive angle turns the offset up toward the up vector.
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &v, &axis);
    const D3DXVECTOR3 rotated = v * c + cross * s + axis * (D3DXVec3Dot(&axis, &v) * (1.0f - c));
    m_vEye = m_vTarget + rotated;
}

D3DXVECTOR3 cCamera::HorizontalDirection() const
{
    return UnitOrSelf(D3DXVECTOR3(m_vEye.x - m_vTarget.x, 0.0f, m_vEye.z - m_vTarget.z));
}

// An equal shift keeps the offset between the points, so distance and angles need no refresh.
void cCamera::MoveBoth(const D3DXVECTOR3& delta)
{
    m_vEye += delta;
    m_vTarget += delta;
}

void cCamera::StrafeHorizontal(float s)
{
    const D3DXVECTOR3 d = HorizontalDirection();
    MoveBoth(D3DXVECTOR3(-s * d.z, 0.0f, s * d.x));
}

void cCamera::MoveHorizontal(float s)
{
    MoveBoth(HorizontalDirection() * -s);
}

void cCamera::MoveCloser(float step, float limit, bool fast)
{
    const D3DXVECTOR3 v = m_vEye - m_vTarget;
    const float n = D3DXVec3Length(&v);
    float move;
    // With step 10 and n = 100 the move is 10, or 20 when fast. At n = 15 it is a tenth, 1.5,
    // provided n exceeds the limit.
    if (2.0f * step < n)
        move = fast ? 2.0f * step : step;
    else if (n > limit)
        move = n * 0.1f;
    else {
        m_fDistance = n;
        return;
    }
    D3DXVECTOR3 offset = v - UnitOrSelf(v) * move;
    const float length = D3DXVec3Length(&offset);
    // An overshoot is stretched back to the limit; the zero test avoids a division by zero.
    if (length < limit && length > 0.0f)
        offset *= limit / length;
    m_vEye = m_vTarget + offset;
    m_fDistance = D3DXVec3Length(&offset);
}

void cCamera::MoveAway(float step, float limit, bool fast)
{
    const D3DXVECTOR3 v = m_vEye - m_vTarget;
    const float n = D3DXVec3Length(&v);
    const float move = 2.0f * step < n ? (fast ? 2.0f * step : step) : n * 0.1f;
    D3DXVECTOR3 offset = v + UnitOrSelf(v) * move;
    const float length = D3DXVec3Length(&offset);
    if (length > limit)
        offset *= limit / length;
    m_vEye = m_vTarget + offset;
    m_fDistance = D3DXVec3Length(&offset);
}

void cCamera::AddGoalYaw(float degrees)
{
    m_fGoalYaw = WrapDegrees(m_fGoalYaw + degrees);
    m_fYawStep = degrees;
}

int cCamera::EaseYaw()
{
    if (m_fYawStep == 0.0f)
        return 1;
    // Wrapping the difference picks the shorter way: from yaw -170 to goal 170 it is -20, so this
    // call turns by -10.
    const float half = WrapDegrees(m_fGoalYaw - m_fYaw) * 0.5f;
    if (std::fabs(half) > 0.017453292f)
        SetOrbit(WrapDegrees(m_fYaw + half), m_fPitch, m_fDistance);
    else
        m_fYawStep = 0.0f;
    return 1;
}

void cCamera::GetViewMatrix(D3DXMATRIX* out) const
{
    D3DXMatrixIdentity(out);
    D3DXMatrixLookAtLH(out, &m_vEye, &m_vTarget, &m_vUp);
}
