// cCamera: a look-at camera (eye, target, up) with an orbit of the eye around
// the target given by yaw, pitch (degrees) and distance. World y is up. The
// orbit angles are degrees; Tilt and RotateAroundTarget take radians.
#pragma once

#include "platform/d3d/D3DXMath.h"

class cCamera
{
public:
    cCamera();
    virtual ~cCamera() = default;

    // Eye and target back to their defaults, up (0, 1, 0), side (1, 0, 0),
    // every angle and the yaw step 0; the orbit distance stays.
    void Reset();

    // Placing the eye or the target makes the orbit distance the distance
    // between them, so that the next orbit placement (a view update, a
    // loaded yaw) keeps the eye where it was put.
    void SetPosition(float x, float y, float z);
    void SetTarget(float x, float y, float z);
    void SetDefaultPosition(float x, float y, float z) { m_vDefaultEye = D3DXVECTOR3(x, y, z); }
    void SetDefaultTarget(float x, float y, float z) { m_vDefaultTarget = D3DXVECTOR3(x, y, z); }

    // Each stores its angle (SetYaw also the goal yaw) and places the eye on
    // the orbit. The roll takes no part in the orbit or the view.
    void SetYaw(float degrees);
    void SetPitch(float degrees);
    void SetRoll(float degrees);
    void SetOrbit(float yaw, float pitch, float distance);
    // eye = target + distance * (cos p cos y, sin p, cos p sin y)
    void UpdateEyeFromOrbit();

    void Translate(float dx, float dy, float dz);
    // Turns the eye about the vertical axis through the target.
    void RotateAroundTarget(float radians);
    // Turns the eye about the horizontal axis across the view; a positive
    // angle raises it.
    void Tilt(float radians);
    // Move eye and target together: across the view, and along it (a
    // positive s moves toward the view direction).
    void StrafeHorizontal(float s);
    void MoveHorizontal(float s);
    // Zoom toward or away from the target, held to the limit distance.
    void MoveCloser(float step, float limit, bool fast);
    void MoveAway(float step, float limit, bool fast);

    // Yaw easing: AddGoalYaw moves the goal; each EaseYaw turns the yaw by
    // half of what remains, and stops once half of it is 0.0175 degrees or
    // less. EaseYaw always returns 1.
    void AddGoalYaw(float degrees);
    int EaseYaw();

    void GetViewMatrix(D3DXMATRIX* out) const;

    const D3DXVECTOR3& GetPosition() const { return m_vEye; }
    const D3DXVECTOR3& GetTarget() const { return m_vTarget; }
    const D3DXVECTOR3& GetDefaultPosition() const { return m_vDefaultEye; }
    const D3DXVECTOR3& GetDefaultTarget() const { return m_vDefaultTarget; }
    const D3DXVECTOR3& GetUp() const { return m_vUp; }
    const D3DXVECTOR3& GetSide() const { return m_vSide; }
    const D3DXVECTOR3& GetScale() const { return m_vScale; }
    void SetUp(const D3DXVECTOR3& v) { m_vUp = v; }
    void SetSide(const D3DXVECTOR3& v) { m_vSide = v; }
    void SetScale(const D3DXVECTOR3& v) { m_vScale = v; }
    float GetYaw() const { return m_fYaw; }
    float GetPitch() const { return m_fPitch; }
    float GetRoll() const { return m_fRoll; }
    float GetGoalYaw() const { return m_fGoalYaw; }
    float GetYawStep() const { return m_fYawStep; }
    void SetYawStep(float step) { m_fYawStep = step; }
    float GetDistance() const { return m_fDistance; }

private:
    void RefreshDistance();
    // The horizontal offset of the eye from the target, unit length when it
    // is longer than 1e-6.
    D3DXVECTOR3 HorizontalDirection() const;
    void MoveBoth(const D3DXVECTOR3& delta);

    D3DXVECTOR3 m_vEye;
    D3DXVECTOR3 m_vDefaultEye{100.0f, 100.0f, -100.0f};
    D3DXVECTOR3 m_vDefaultTarget{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vTarget;
    D3DXVECTOR3 m_vUp;
    D3DXVECTOR3 m_vSide;
    D3DXVECTOR3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fYaw = 0.0f;
    float m_fPitch = 0.0f;
    float m_fRoll = 0.0f;
    float m_fGoalYaw = 0.0f;  // kept in [-180, 180]
    float m_fYawStep = 0.0f;  // the last step given to AddGoalYaw; 0 = no easing
    float m_fDistance = 0.0f;  // the constructor sets it to the eye's distance
};
