// The scripted camera: the heading, tilt and distance of the scene's camera
// read and set in radians, jumps to a tile or a combat, the four animations a
// step script waits for, and taking the camera away from the player.
//
// The look vector is the look-at point less the eye. The scene keeps a map
// point (x, y) as the camera point (y, height, x) (cBaseMap::CenterViewOn), and
// the animations and jumps move the camera the same way. The animations run on
// the renderer's clock (the seconds of the frames drawn) and are advanced by
// the scene's camera update once a frame.
#include <cmath>

#include "maps/cBaseMap.h"
#include "render/cCamera.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cScriptLookups.h"
#include "shell/util_Game.h"

namespace
{
constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kTwoPi = 6.2831855f;

Scene* CurrentScene() { return gGraphics.getCurrentScene(); }
cCamera* SceneCamera()
{
    Scene* pScene = CurrentScene();
    return pScene ? pScene->GetCamera() : nullptr;
}

float RendererClock() { return gGame.m_Clock.m_fRenderTime; }

D3DXVECTOR3 LookVector(const cCamera& camera)
{
    return camera.GetTarget() - camera.GetPosition();
}

float YawOf(const D3DXVECTOR3& v)
{
    float x = v.x, z = v.z;
    const float h = std::sqrt(x * x + z * z);
    if (h > 1e-6f)
    {
        x /= h;
        z /= h;
    }
    x = std::fmax(-1.0f, std::fmin(1.0f, x));
    const float yaw = std::acos(x);
    return z < 0.0f ? -yaw : yaw;
}

float PitchOf(const D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    return length > 0.0f ? std::asin(std::fmax(-1.0f, std::fmin(1.0f, v.y / length))) : 0.0f;
}

// Places the eye on the orbit of the look-at point: the look vector of the
// yaw and pitch given (radians) and the distance.
void PlaceEye(cCamera& camera, float fYaw, float fPitch, float fDistance)
{
    camera.SetOrbit(fYaw * kDegreesPerRadian - 180.0f, -(fPitch * kDegreesPerRadian), fDistance);
    if (Scene* pScene = CurrentScene())
        pScene->InvalidateView();
}

// Moves the look-at point to the camera point, the eye with it.
void MoveLookAt(cCamera& camera, const float point[3])
{
    const D3DXVECTOR3 t = camera.GetTarget(), e = camera.GetPosition();
    camera.SetTarget(point[0], point[1], point[2]);
    camera.SetPosition(point[0] + (e.x - t.x), point[1] + (e.y - t.y), point[2] + (e.z - t.z));
    if (Scene* pScene = CurrentScene())
        pScene->InvalidateView();
}

// The camera point of a tile of the current map; false when it has none.
bool TileCameraPoint(const cTilePos* pTile, float point[3])
{
    const cBaseMap* pMap = gGame.GetCurrentMap();
    if (!pTile || !pMap || !pMap->ContainsTile(pTile->x, pTile->y))
        return false;
    const cMapTile& tile = pMap->GetTileMap().GetTile(pTile->x, pTile->y);
    point[0] = tile.y;
    point[1] = 0.0f;
    point[2] = tile.x;
    return true;
}

// Starts an animation of one kind: the common steps; the kind fills its start
// value and rate afterwards.
void StartAnimation(cScriptImplementation::sCameraAnimation& a, float fSeconds, cIEScript* pScript)
{
    // The script held by an animation it replaces goes on.
    scriptlookup::ReplaceHeldScript(a.pScript, pScript);
    a.bRunning = true;
    a.fStartTime = RendererClock();
    a.fDuration = fSeconds;
}

// The seconds gone by in a running animation; past its end the animation
// stops, its script goes on, and the answer is its duration.
float AdvanceAnimation(cScriptImplementation::sCameraAnimation& a)
{
    float t = RendererClock() - a.fStartTime;
    if (t > a.fDuration || a.fDuration <= 0.0f)
    {
        scriptlookup::ReleaseScript(a.pScript);
        a.bRunning = false;
        t = a.fDuration;
    }
    return std::fmax(t, 0.0f);
}

// The value a turn, zoom or tilt has reached.
float AdvanceScalar(cScriptImplementation::sCameraAnimation& a)
{
    const float t = AdvanceAnimation(a);
    return a.afStart[0] + a.fRate * t;
}
}  // namespace

// ---------------------------------------------------------------------------
// Getters and setters

float cScriptImplementation::GetCameraYaw()
{
    const cCamera* pCamera = SceneCamera();
    return pCamera ? YawOf(LookVector(*pCamera)) : 0.0f;
}

float cScriptImplementation::GetCameraDistance()
{
    const cCamera* pCamera = SceneCamera();
    if (!pCamera)
        return 0.0f;
    const D3DXVECTOR3 v = LookVector(*pCamera);
    return D3DXVec3Length(&v);
}

float cScriptImplementation::GetCameraPitch()
{
    const cCamera* pCamera = SceneCamera();
    return pCamera ? PitchOf(LookVector(*pCamera)) : 0.0f;
}

void cScriptImplementation::SetCameraYaw(float fRadians)
{
    if (cCamera* pCamera = SceneCamera())
        PlaceEye(*pCamera, fRadians, GetCameraPitch(), GetCameraDistance());
}

void cScriptImplementation::SetCameraPitch(float fRadians)
{
    if (cCamera* pCamera = SceneCamera())
        PlaceEye(*pCamera, GetCameraYaw(), fRadians, GetCameraDistance());
}

void cScriptImplementation::SetCameraDistance(float fDistance)
{
    if (cCamera* pCamera = SceneCamera())
        PlaceEye(*pCamera, GetCameraYaw(), GetCameraPitch(), fDistance);
}

void cScriptImplementation::CenterCameraOnTile(const cTilePos* pTile)
{
    float point[3];
    if (cCamera* pCamera = SceneCamera(); pCamera && TileCameraPoint(pTile, point))
        MoveLookAt(*pCamera, point);
}

void cScriptImplementation::CenterCameraOnCombat(int32_t iCombat)
{
    const cServerResourceBattleData* pCombat = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(iCombat) : nullptr;
    if (!pCombat)
        return;
    cTilePos tile;
    pCombat->GetTilePosition(gGame.GetCurrentMap(), tile.x, tile.y);
    CenterCameraOnTile(&tile);
}

// ---------------------------------------------------------------------------
// Animations

void cScriptImplementation::RotateCameraTo(float fRadians, float fSeconds, bool bNegative, cIEScript* pScript)
{
    if (!SceneCamera())
        return;   // no frames are drawn to animate it: the script goes on
    if (fSeconds <= 0.0f)
        SetCameraYaw(fRadians);
    StartAnimation(m_Turn, fSeconds, pScript);
    const float start = GetCameraYaw();
    float target = fRadians;
    if (!bNegative)
        while (target < start)
            target += kTwoPi;
    else
        while (target > start)
            target -= kTwoPi;
    m_Turn.afStart[0] = start;
    m_Turn.fRate = fSeconds > 0.0f ? (target - start) / fSeconds : 0.0f;
}

void cScriptImplementation::PanCameraToTile(const cTilePos* pTile, float fSeconds, cIEScript* pScript)
{
    cCamera* pCamera = SceneCamera();
    if (!pCamera)
        return;   // no frames are drawn to animate it: the script goes on
    float point[3];
    if (!TileCameraPoint(pTile, point))
    {
        // No such tile: the camera stays, the script goes on at the next frame.
        const D3DXVECTOR3 t = pCamera->GetTarget();
        point[0] = t.x, point[1] = t.y, point[2] = t.z;
        fSeconds = 0.0f;
    }
    if (fSeconds <= 0.0f)
        MoveLookAt(*pCamera, point);
    StartAnimation(m_Pan, fSeconds, pScript);
    const D3DXVECTOR3 t = pCamera->GetTarget();
    m_Pan.afStart[0] = t.x, m_Pan.afStart[1] = t.y, m_Pan.afStart[2] = t.z;
    for (int32_t i = 0; i < 3; ++i)
        m_Pan.afVelocity[i] = fSeconds > 0.0f ? (point[i] - m_Pan.afStart[i]) / fSeconds : 0.0f;
}

namespace
{
typedef float (cScriptImplementation::*CameraGetter)();
typedef void (cScriptImplementation::*CameraSetter)(float);

// A zoom or a tilt from the current value to the target.
void StartScalarAnimation(cScriptImplementation& script, cScriptImplementation::sCameraAnimation& a, float fTarget,
                          float fSeconds, cIEScript* pScript, CameraGetter get, CameraSetter set)
{
    if (!SceneCamera())
        return;   // no frames are drawn to animate it: the script goes on
    if (fSeconds <= 0.0f)
        (script.*set)(fTarget);
    StartAnimation(a, fSeconds, pScript);
    a.afStart[0] = (script.*get)();
    a.fRate = fSeconds > 0.0f ? (fTarget - a.afStart[0]) / fSeconds : 0.0f;
}
}  // namespace

void cScriptImplementation::ZoomCameraTo(float fDistance, float fSeconds, cIEScript* pScript)
{
    StartScalarAnimation(*this, m_Zoom, fDistance, fSeconds, pScript, &cScriptImplementation::GetCameraDistance,
                         &cScriptImplementation::SetCameraDistance);
}

void cScriptImplementation::TiltCameraTo(float fRadians, float fSeconds, cIEScript* pScript)
{
    StartScalarAnimation(*this, m_Tilt, fRadians, fSeconds, pScript, &cScriptImplementation::GetCameraPitch,
                         &cScriptImplementation::SetCameraPitch);
}

bool cScriptImplementation::IsCameraYawAnimating() const { return m_Turn.bRunning; }
bool cScriptImplementation::IsCameraPanAnimating() const { return m_Pan.bRunning; }
bool cScriptImplementation::IsCameraZoomAnimating() const { return m_Zoom.bRunning; }
bool cScriptImplementation::IsCameraPitchAnimating() const { return m_Tilt.bRunning; }

void cScriptImplementation::UpdateCameraYawAnimation(float) { SetCameraYaw(AdvanceScalar(m_Turn)); }

void cScriptImplementation::UpdateCameraPanAnimation(float)
{
    const float t = AdvanceAnimation(m_Pan);
    float point[3];
    for (int32_t i = 0; i < 3; ++i)
        point[i] = m_Pan.afStart[i] + m_Pan.afVelocity[i] * t;
    if (cCamera* pCamera = SceneCamera())
        MoveLookAt(*pCamera, point);
}

void cScriptImplementation::UpdateCameraZoomAnimation(float) { SetCameraDistance(AdvanceScalar(m_Zoom)); }
void cScriptImplementation::UpdateCameraPitchAnimation(float) { SetCameraPitch(AdvanceScalar(m_Tilt)); }

// A loaded game's animations were timed by the saving program's clock: each
// is finished at once, on its end value.
void cScriptImplementation::FinishLoadedCameraAnimations()
{
    for (sCameraAnimation* p : {&m_Turn, &m_Pan, &m_Zoom, &m_Tilt})
        if (p->bRunning)
            p->fStartTime = RendererClock() - p->fDuration - 1.0f;
    if (m_Turn.bRunning)
        UpdateCameraYawAnimation(0.0f);
    if (m_Pan.bRunning)
        UpdateCameraPanAnimation(0.0f);
    if (m_Zoom.bRunning)
        UpdateCameraZoomAnimation(0.0f);
    if (m_Tilt.bRunning)
        UpdateCameraPitchAnimation(0.0f);
}

// ---------------------------------------------------------------------------
// The player's control of the camera

void cScriptImplementation::EnableCameraControl(bool b)
{
    Scene* pScene = CurrentScene();
    if (!b && !m_bCameraControlDisabled)
    {
        if (pScene)
        {
            m_afSavedCameraSpeeds[0] = pScene->m_fRotationRate;
            m_afSavedCameraSpeeds[1] = pScene->m_fSpeedFactor;
            m_afSavedCameraSpeeds[2] = pScene->m_fMoveSpeed;
        }
        StopPlayerCamera();
        m_bCameraControlDisabled = true;
    }
    else if (b && m_bCameraControlDisabled)
    {
        if (pScene)
        {
            pScene->m_fRotationRate = m_afSavedCameraSpeeds[0];
            pScene->m_fSpeedFactor = m_afSavedCameraSpeeds[1];
            pScene->m_fMoveSpeed = m_afSavedCameraSpeeds[2];
        }
        m_bCameraControlDisabled = false;
    }
}

void cScriptImplementation::StopPlayerCamera()
{
    if (Scene* pScene = CurrentScene())
        pScene->m_fRotationRate = pScene->m_fSpeedFactor = pScene->m_fMoveSpeed = 0.0f;
}
