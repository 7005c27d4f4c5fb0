/*
 * Turns input flags into camera moves, passes mouse events to the current map and draws the frame.
 * UpdateCamera runs the camera steps in a fixed order. A step moves the camera first, then tests
 * the result and puts the saved points back if a limit is broken. A change ends in InvalidateView,
 * which refreshes the terrain tracker and picks the terrain detail from the new camera distance.
 * The current map is fetched from gGame on each use and may be null, so the code tests it before
 * use.
 */
#include "render/gfx_Scene.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/GSInterpreter.h"
#include "core/WideFormat.h"
#include "core/cProfileTimerSet.h"
#include "dialog/DlgItem.h"
#include "editors/cMapEditor.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
#include "platform/win/WinApi.h"
#include "render/BaseMouseCursor.h"
#include "render/cGrannySystem.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"
#include "scenario/cScriptImplementation.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"
#include "terrain/ter_TerrainVisibilityTracker.h"
#include "resource/cCultivationSystem.h"

float g_fBaseScrollSpeed = 5.0f;
int32_t g_iTerrainDetailLevel = 0;

namespace {

constexpr const char* kSceneSourceFile = "gfx_Scene.cpp";
// Degrees in one radian, 180 / pi.
constexpr float kSceneRadToDeg = 57.295776f;
// Used for turning as well as tilting. With the rotation rate of 0.0436332 (2.5 degrees in
// radians), a held key gives 20 * 0.0436332, about 0.87 per unit of frame time.
constexpr float kTiltRate = 20.0f;
constexpr float kScrollRate = 20.0f;
// Stands in for the map's own reference distance while no map is loaded.
constexpr float kDefaultScrollReference = 240.0f;
constexpr uint32_t kTickPauseSceneTime = 0x10;
constexpr uint32_t kDebugOptionsGuard = 0x8;
constexpr uint32_t kDebugOverlay = 0x400;
constexpr uint32_t kDebugRate = 0x8000;

} // namespace

// The tracker and the sunlight receive this while the scene is still being built: the tracker is
// created before m_Sunlight, m_Material and m_Identity exist, and the constructor body has not run
// yet.
Scene::Scene()
    : BaseScene(317, 317, 17, 1999, 317, 100, 317), m_pTerrainTracker(new cTerrainVisibilityTracker(this)),
      m_Sunlight(this)
{
    m_pMouseCursor = new BaseMouseCursor;
    // Both pointers name one object. m_pMouseCursor is the one that gets deleted, so m_pCursor
    // must never be deleted as well.
    m_pCursor = m_pMouseCursor;
    m_fNearPlaneMin = 1.0f;
    m_fFarPlaneMax = 400.0f;
    m_fCameraDistanceMax = 301.0f;
    m_fRotationRate = 0.0436332f;
    m_fMoveSpeed = 5.0f;
    // The global is copied here once. A later change to it does not reach a scene that already
    // exists.
    m_fSpeedFactor = g_fBaseScrollSpeed;
    D3DXMatrixIdentity(&m_Identity);
}

Scene::~Scene()
{
    // The cursor gives up its resources before it is deleted. Both pointers are then cleared, so
    // the base destructor, which runs after this one, finds no stale m_pCursor.
    if (m_pMouseCursor)
        m_pMouseCursor->Release();
    delete m_pMouseCursor;
    m_pMouseCursor = nullptr;
    m_pCursor = nullptr;
    delete m_pTerrainTracker;
    m_pTerrainTracker = nullptr;
    m_Sunlight.Release();
}

bool Scene::initialize(bool bFirstTime, BaseGraphics* pGraphics)
{
    // The base set-up has to succeed first; on failure the material is neither filled nor
    // committed.
    if (!BaseScene::initialize(bFirstTime, pGraphics))
        return false;  // "BaseScene::initialize error.\n" goes to the diagnostics, which write nothing
    D3DMATERIAL8& m = m_Material.materialData;
    // Clearing the whole structure leaves the emissive colour at zero, as it is not set below.
    m = D3DMATERIAL8{};
    m.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    m.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    m.Specular = D3DCOLORVALUE{0.2f, 0.2f, 0.2f, 1.0f};
    m.Power = 50.0f;
    return !FAILED(CheckDXResult(m_Material.commit(), "m_Material.commit()", kSceneSourceFile, __LINE__));
}

void Scene::InvalidateView()
{
    BaseScene::InvalidateView();
    if (m_pTerrainTracker)
        m_pTerrainTracker->Refresh();
    // The detail level depends on the camera distance, so it is chosen again whenever the view
    // changes.
    ChooseTerrainDetail();
    m_bViewChanged = true;
    // The battle sound's camera-distance level comes with the sound manager.
}

void Scene::SetupProjection()
{
    BaseScene::SetupProjection();
    // A new projection changes what the camera can see even if the camera stands still, so the
    // tracker is refreshed here too.
    if (m_pTerrainTracker)
        m_pTerrainTracker->Refresh();
}

// ---------------------------------------------------------------------------
// Camera control

bool Scene::IsActive() const { return gGame.IsRunningUnpaused() || gGame.IsMapEditorActive() != 0; }

// Without a map IsInsideMap answers false, so this is true for every target unless the camera is
// unrestricted.
bool Scene::TargetOutsideWhileRestricted() const
{
    return !IsInsideMap(m_pCamera->GetTarget()) && !IsCameraUnrestricted();
}

// The angle comes from the height difference and the horizontal distance. An eye 30 above and 40
// away gives atan2(30, 40), about 36.9 degrees; straight above gives 90, and an eye below the
// target gives a negative angle.
float Scene::Elevation() const
{
    const D3DXVECTOR3 d = m_pCamera->GetPosition() - m_pCamera->GetTarget();
    return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kSceneRadToDeg;
}

float Scene::GetCameraDistance() const
{
    const D3DXVECTOR3 d = m_pCamera->GetPosition() - m_pCamera->GetTarget();
    return D3DXVec3Length(&d);
}

// The comparison is strict, so a camera exactly at the minimum distance may not move closer.
// CanMoveAway treats the maximum the same way.
bool Scene::CanMoveCloser() const { return IsActive() && GetCameraDistance() > m_fCameraDistanceMin; }

bool Scene::CanMoveAway() const { return IsActive() && GetCameraDistance() < m_fCameraDistanceMax; }

bool Scene::IsInsideMap(const D3DXVECTOR3& point) const
{
    const cBaseMap* pMap = gGame.GetCurrentMap();
    return pMap && pMap->IsPointInBounds(point.x, point.z);
}

bool Scene::StrafeStep(float s) { return MoveBothStep([s](cCamera& c) { c.StrafeHorizontal(s); }); }

bool Scene::ForwardStep(float s) { return MoveBothStep([s](cCamera& c) { c.MoveHorizontal(s); }); }

// Makes a move that shifts eye and target together and keeps it only if the new target is on the
// map or the camera is unrestricted. Both points are copied beforehand because both must be put
// back. StrafeStep and ForwardStep differ only in the move they pass in.
template <typename Move>
bool Scene::MoveBothStep(Move move)
{
    const D3DXVECTOR3 eye = m_pCamera->GetPosition(), target = m_pCamera->GetTarget();
    move(*m_pCamera);
    if (IsInsideMap(m_pCamera->GetTarget()) || IsCameraUnrestricted())
        return true;
    m_pCamera->SetTarget(target.x, target.y, target.z);
    m_pCamera->SetPosition(eye.x, eye.y, eye.z);
    return false;
}

bool Scene::MoveCloserStep()
{
    const D3DXVECTOR3 eye = m_pCamera->GetPosition();
    const BaseConfig& config = GetBaseConfig();
    m_pCamera->MoveCloser(m_fMoveSpeed, config.m_bFreeZoom ? config.m_fFreeZoomMin : m_fCameraDistanceMin,
                          m_bFovIncrease);
    // The test runs after the move, so it judges the new distance. A step that ends exactly on the
    // limit is undone.
    if (CanMoveCloser())
        return true;
    m_pCamera->SetPosition(eye.x, eye.y, eye.z);
    return false;
}

bool Scene::MoveAwayStep()
{
    const D3DXVECTOR3 eye = m_pCamera->GetPosition();
    const BaseConfig& config = GetBaseConfig();
    m_pCamera->MoveAway(m_fMoveSpeed, config.m_bFreeZoom ? config.m_fFreeZoomMax : m_fCameraDistanceMax,
                        m_bFovDecrease);
    if (CanMoveAway())
        return true;
    m_pCamera->SetPosition(eye.x, eye.y, eye.z);
    return false;
}

bool Scene::UpdateCamera()
{
    // Returning here leaves the pitch and zoom inputs uncleared, so they are still there for the
    // next active frame.
    if (!IsActive())
        return false;
    const float t = g_fFrameSeconds;
    const float rate = m_fRotationRate;
    bool changed = false;

    // The scenario script may hold the camera (its speeds are 0 then).
    cScriptInterface& script = GetScriptInterface();
    const bool bHeldByScript = script.IsCameraControlDisabled();
    // The factor changes by 0.1 per call, whatever the frame time, and stays between 0.05 and 10.
    // From 5.0 it takes about 50 calls to reach the top.
    if (m_bFaster && !bHeldByScript)
        m_fSpeedFactor = std::fmin(m_fSpeedFactor + 0.1f, 10.0f);
    if (m_bSlower && !bHeldByScript)
        m_fSpeedFactor = std::fmax(m_fSpeedFactor - 0.1f, 0.05f);

    // The scenario script's yaw, pitch, pan and zoom animations.
    using Running = bool (cScriptInterface::*)() const;
    using Advance = void (cScriptInterface::*)(float);
    // Each animation is asked whether it runs just before its own update, in the order yaw, pitch,
    // pan, zoom. Only the first entry spells out the pair type; the list's element type is deduced
    // from it, so it must stay explicit. No map or angle limit is tested here for these moves.
    for (auto [running, advance] : {std::pair<Running, Advance>{&cScriptInterface::IsCameraYawAnimating,
                                                                &cScriptInterface::UpdateCameraYawAnimation},
                                    {&cScriptInterface::IsCameraPitchAnimating, &cScriptInterface::UpdateCameraPitchAnimation},
                                    {&cScriptInterface::IsCameraPanAnimating, &cScriptInterface::UpdateCameraPanAnimation},
                                    {&cScriptInterface::IsCameraZoomAnimating, &cScriptInterface::UpdateCameraZoomAnimation}})
        if ((script.*running)()) {
            (script.*advance)(t);
            changed = true;
        }

    // One pass turns left and one turns right, so with both keys held both turns are made. At t =
    // 0.05 the factor t * 20 is 1, and the turn equals one rotation rate.
    for (float sign : {1.0f, -1.0f}) {
        if (!(sign > 0 ? m_bTurnLeft : m_bTurnRight))
            continue;
        const D3DXVECTOR3 eye = m_pCamera->GetPosition();
        m_pCamera->RotateAroundTarget(t * rate * kTiltRate * sign);
        if (TargetOutsideWhileRestricted())
            m_pCamera->SetPosition(eye.x, eye.y, eye.z);
        changed = true;
    }

    // A held key takes precedence over the pitch input and is scaled by frame time. The input is
    // an amount already gathered, so it is multiplied by the rotation rate alone: -1 tilts by
    // -0.0436332.
    if (m_bTurnDown || m_fPitchInput < 0.0f) {
        const D3DXVECTOR3 eye = m_pCamera->GetPosition();
        m_pCamera->Tilt((m_bTurnDown ? t * -kTiltRate : m_fPitchInput) * rate);
        changed = true;
        // The height test keeps the eye from sinking below the target even if the minimum angle is
        // negative. An elevation exactly at the minimum is allowed.
        if (m_pCamera->GetPosition().y < m_pCamera->GetTarget().y || Elevation() < m_fViewAngleMin ||
            TargetOutsideWhileRestricted()) {
            m_pCamera->SetPosition(eye.x, eye.y, eye.z);
            changed = false;
        }
    }
    if (m_bTurnUp || m_fPitchInput > 0.0f) {
        const D3DXVECTOR3 eye = m_pCamera->GetPosition();
        m_pCamera->Tilt((m_bTurnUp ? t * kTiltRate : m_fPitchInput) * rate);
        changed = true;
        // Unlike the lower limit, the upper one is excluded: an elevation equal to the maximum is
        // undone.
        if (Elevation() >= m_fViewAngleMax) {
            m_pCamera->SetPosition(eye.x, eye.y, eye.z);
        } else if (TargetOutsideWhileRestricted()) {
            m_pCamera->SetPosition(eye.x, eye.y, eye.z);
            changed = false;
        }
    }
    // The pitch input is used up once per frame. Left in place, a single movement would go on
    // tilting the camera in every later frame.
    m_fPitchInput = 0.0f;

    const cBaseMap* pMap = gGame.GetCurrentMap();
    const float reference = pMap ? pMap->m_fScrollReferenceDistance : kDefaultScrollReference;
    // Sideways scrolling grows with the camera distance, so it keeps pace with the wider view.
    // With no map, a distance of 120 and a factor of 5 give 120 / 240 * 5 = 2.5. It is computed
    // after the turns and tilts and before this frame's zoom.
    m_fEffectiveScrollSpeed = GetCameraDistance() / reference * m_fSpeedFactor;

    if (m_bScrollLeft)
        changed = StrafeStep(-kScrollRate * m_fEffectiveScrollSpeed * t);
    if (m_bScrollRight)
        changed = StrafeStep(kScrollRate * m_fEffectiveScrollSpeed * t);
    if (m_bScrollDown)
        changed = ForwardStep(-kScrollRate * m_fSpeedFactor * t);
    if (m_bScrollUp)
        changed = ForwardStep(kScrollRate * m_fSpeedFactor * t);

    // A wheel turn moves the camera one step per 30 units and one more; the
    // view changes when any of the steps stayed.
    if (m_fZoomInput < 0.0f) {
        // The cast drops the fraction: an input of -60 gives 2 + 1 = 3 steps, and -10 gives 0 + 1
        // = 1, so even a small turn moves the camera.
        const int32_t steps = std::abs(static_cast<int32_t>(m_fZoomInput / 30.0f)) + 1;
        // The step stands before the || so that it is carried out every time. With the operands
        // swapped, the first success would skip the remaining steps.
        for (int32_t i = 0; i < steps; ++i)
            changed = MoveAwayStep() || changed;
        m_fZoomInput = 0.0f;
    }
    if (m_fZoomInput > 0.0f) {
        const int32_t steps = std::abs(static_cast<int32_t>(m_fZoomInput / 30.0f)) + 1;
        for (int32_t i = 0; i < steps; ++i)
            changed = MoveCloserStep() || changed;
        m_fZoomInput = 0.0f;
    }
    // A held zoom key makes one step per call, with no scaling by frame time.
    if (m_bZoomIn)
        changed = MoveCloserStep();
    if (m_bZoomOut)
        changed = MoveAwayStep();

    // The two flags set only the sign of the rate and keep its size. If both are set, the increase
    // wins because it comes last; m_bFovApply alone goes on in the last direction.
    if (m_bFovDecrease)
        m_fFieldOfViewRate = -std::fabs(m_fFieldOfViewRate);
    if (m_bFovIncrease)
        m_fFieldOfViewRate = std::fabs(m_fFieldOfViewRate);
    if (m_bFovApply || m_bFovDecrease || m_bFovIncrease) {
        const float fov = m_fFieldOfView + m_fFieldOfViewRate;
        // The angle is in radians and must stay between 0.1 and 3.0, about 5.7 and 172 degrees,
        // which is short of a flat 180. A step that would leave the range is dropped whole, not
        // cut to the limit.
        if (fov > 0.1f && fov < 3.0f) {
            m_fFieldOfView = fov;
            changed = true;
            SetupProjection();
        }
    }

    // This branch refreshes the view itself and returns, so InvalidateView is not called a second
    // time below.
    if (m_bPerspectiveRequested != m_bPerspective) {
        m_bPerspective = m_bPerspectiveRequested;
        SetupProjection();
        InvalidateView();
        return true;
    }
    if (changed)
        InvalidateView();
    return changed;
}

// Picks the entry of the map's five detail distances that lies nearest to the camera distance,
// then lets the terrain texture setting raise or replace its level. Without a map the last level
// stays.
void Scene::ChooseTerrainDetail()
{
    const cBaseMap* pMap = gGame.GetCurrentMap();
    if (!pMap)
        return;
    const int32_t d = static_cast<int32_t>(GetCameraDistance());
    int32_t best = 0;
    // The walk stops at the first entry that is no nearer, so it relies on the distances being in
    // order. With 50, 100 and 200 and a camera at 120, the gaps are 70, 20 and 80, so entry 1 is
    // chosen. A tie keeps the earlier entry.
    for (int32_t i = 1; i < 5; ++i) {
        const int32_t nearer = std::abs(static_cast<int32_t>(pMap->m_DetailDistances[i].m_fDistance) - d);
        const int32_t current = std::abs(static_cast<int32_t>(pMap->m_DetailDistances[best].m_fDistance) - d);
        if (nearer < current)
            best = i;
        else
            break;
    }
    int32_t level = pMap->m_DetailDistances[best].m_iLevel;
    // Setting 0 forces level 5 at any distance, while 1 and 2 only set a lower bound: a level of 1
    // becomes 3 or 2. Other settings keep the level chosen by distance.
    switch (gGame.m_iTerrainTexture) {
    case 0: level = 5; break;
    case 1: level = std::max(level, 3); break;
    case 2: level = std::max(level, 2); break;
    default: break;
    }
    g_iTerrainDetailLevel = level;
    cMapList& maps = gGame.GetMapList();
    // The map list is told only when the level differs, since this runs on every view change.
    if (maps.GetTerrainDetailLevel() != level)
        maps.SetTerrainDetailLevel(level);
}

void Scene::SetCameraOrbit(float yaw, float pitch, float distance)
{
    m_pCamera->SetOrbit(yaw * kSceneRadToDeg, pitch * kSceneRadToDeg, distance);
    InvalidateView();
}

// The values cannot go straight back into SetCameraOrbit, which multiplies its angles by 57.3: a
// yaw of 90 read here would be set as about 5157.
void Scene::GetCameraOrbit(float& yaw, float& pitch, float& distance) const
{
    yaw = m_pCamera->GetYaw();
    pitch = m_pCamera->GetPitch();
    distance = m_pCamera->GetDistance();
}

// ---------------------------------------------------------------------------
// Mouse

bool Scene::OnLeftButtonDown(int32_t x, int32_t y)
{
    if (!IsActive())
        return false;
    if (cBaseMap* pMap = gGame.GetCurrentMap())
        pMap->OnLeftButtonDown(x, y);
    return true;
}

bool Scene::OnRightButtonDown(int32_t x, int32_t y)
{
    if (!IsActive())
        return false;
    // In help message mode the press is swallowed and the map never sees it. The release in
    // OnRightButtonUp then ends the mode.
    if (gGame.m_bHelpMessageMode)
        return true;
    if (cBaseMap* pMap = gGame.GetCurrentMap())
        pMap->OnRightButtonDown(x, y);
    return true;
}

bool Scene::OnLeftDoubleClick(int32_t x, int32_t y)
{
    if (!IsActive())
        return false;
    if (cBaseMap* pMap = gGame.GetCurrentMap())
        pMap->HandleDoubleClick(x, y);
    return true;
}

bool Scene::OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    if (!IsActive())
        return false;
    if (cBaseMap* pMap = gGame.GetCurrentMap())
        pMap->OnLeftButtonUp(x, y, flags);
    if (gGame.IsMapEditorActive()) {
        ++gGame.m_iEditorClicks;
        gGame.m_bEditorClicked = true;
        // The stroke ends: the next actions form a group of their own.
        gUndoStrokeClosed = 1;
        ++cUndo::m_UndoNumber;
    }
    return true;
}

bool Scene::OnRightButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    // The editor is handled first and the map is not told of the release. It counts as a click and
    // closes the undo group, as a left release does.
    if (gGame.IsMapEditorActive()) {
        ++gGame.m_iEditorClicks;
        gUndoStrokeClosed = 1;
        ++cUndo::m_UndoNumber;
        return false;
    }
    // This comes before the running test, so the mode can be left while the game is paused.
    if (gGame.m_bHelpMessageMode) {
        gGame.SetHelpMessageMode(false);
        return true;
    }
    if (gGame.IsRunningUnpaused())
        if (cBaseMap* pMap = gGame.GetCurrentMap())
            pMap->OnRightButtonUp(x, y, flags);
    return false;
}

bool Scene::OnMouseMove(int32_t x, int32_t y)
{
    if (!IsActive())
        return false;
    cBaseMap* pMap = gGame.GetCurrentMap();
    if (!pMap || !pMap->IsInView(x, y))
        return false;
    bool result = false;
    int32_t tile[2] = {-1, -1};
    // When no tile is hit, the previously picked tile stays in the members. The map is told of the
    // movement afterwards, so it can already rely on the new pick.
    if (pMap->PickTile(x, y, tile)) {
        m_iPickedTileX = tile[0];
        m_iPickedTileY = tile[1];
        result = true;
    }
    pMap->OnMouseMove(x, y);
    return result;
}

void Scene::Tick()
{
    if (!(gGame.m_uTickPauseFlags & kTickPauseSceneTime))
        AdvanceTime();
}

void Scene::TickGame(double dayTime)
{
    // The fraction of the year is scaled to the sunlight's own period: 0.25 gives a quarter of
    // m_dPeriod.
    if (m_Sunlight.m_uFlags & Sunlight::kEnabled)
        m_Sunlight.Update(dayTime * m_Sunlight.m_dPeriod);
    Tick();
}

// ---------------------------------------------------------------------------
// Frame

void Scene::UpdateCursor()
{
    if (m_pMouseCursor)
        m_pMouseCursor->Update(this);
}

bool Scene::DrawCursor(bool bWorldPass) { return m_pMouseCursor ? m_pMouseCursor->Draw(bWorldPass) : true; }

HRESULT Scene::SetWorldIdentity()
{
    if (!g_pRenderStateManager)
        return 0;
    return CheckDXResult(g_pRenderStateManager->SetTransform(D3DTS_WORLD, &m_Identity),
                         "g_pRenderStateManager->SetTransform(D3DTS_WORLD,(D3DMATRIX*)&m_Identity.matrix)",
                         kSceneSourceFile, __LINE__);
}

// Draws in a fixed order: view, lights, terrain, objects, messages, overlays, editor, selection
// box. It returns 0 even when a light fails to commit.
HRESULT Scene::render()
{
    ++m_iFrameCounter;
    cProfileScope timer(u"Scene::render()");
    UpdateViewFromCamera();

    // Dirty lights go to the device at their positions in the list; the
    // first failure ends the walk for this frame.
    DWORD dwLightCount = 0;
    // The index advances for unchanged lights too, because continue still runs the loop's
    // increment. If the first light is clean and the second dirty, the second is committed at
    // index 1, its place in the list.
    for (Light* pLight = GetNextLight(nullptr); pLight; pLight = GetNextLight(pLight), ++dwLightCount) {
        if (!pLight->m_bDirty)
            continue;
        m_iLightCommitFrame = m_iFrameCounter;
        if (FAILED(CheckDXResult(pLight->commit(dwLightCount), "pLight->commit(dwLightCount)", kSceneSourceFile,
                                 __LINE__)))
            break;
    }

    cBaseMap* pMap = gGame.GetCurrentMap();
    if (pMap) {
        CommitMaterial(nullptr);
        CommitMaterial(&m_Material);
        // The kingdom map's changed tiles first; the editor overlays, the
        // selection markers and the look-at marker come with their subsystems.
        if (g_pCultivationSystem && pMap == gGame.GetKingdomMap())
            g_pCultivationSystem->DrawDebugTiles(false);
        pMap->RenderTerrain();
    }

    // The result is kept so that EndViewport is called only after a successful BeginViewport. It
    // also implies that pMap is set, which is why the later call needs no null test.
    const bool bViewport = pMap && pMap->BeginViewport();
    {
        cProfileScope objects(u"Scene::render() objects");
        gGame.GetMapList().RenderCurrentMap();
        if (pMap) {
            cUIMessageSystem::Get().DrawMessages();
            GetChatDialogSystem().DrawMessages();
            pMap->DrawOverlays();
            if (gGame.IsMapEditorActive())
                GetMapEditor().Render();
        }
    }

    m_pCommittedMaterial = kNoMaterial;
    ++m_iFramesSinceInitialize;
    if (bViewport)
        pMap->EndViewport();
    // The selection box is drawn after the viewport has ended, unlike the overlays and messages
    // above.
    if (pMap)
        pMap->DrawSelectionBox();
    return 0;
}

bool Scene::DrawDebugOverlay()
{
    const uint32_t flags = gGame.m_uDebugFlags;
    cBaseMap* pMap = gGame.GetCurrentMap();
    BaseGraphics* pGraphics = m_pGraphics ? m_pGraphics : &gGraphics;
    // With bit 0x8 the overlay stays off the disk panel and the options dialogs.
    if ((flags & kDebugOptionsGuard) && pMap && g_pDlgSys) {
        static constexpr const char16_t* kGuardedDialogs[] = {
            u"DiskPanel",          u"Options_dlg",       u"Options_Gameplay_dlg",       u"Options_Audio_dlg",
            u"Options_Graphics_dlg", u"Options_MessageDisplay_dlg", u"Options_Video_dlg"};
        for (const char16_t* name : kGuardedDialogs)
            if (const DlgItem* pDialog = g_pDlgSys->FindItem(name, true); pDialog && pDialog->IsOpen())
                return false;
    }
    if ((flags & kDebugRate) && pMap) {
        // The rate is measured over 50 calls. The 1e-6 prevents a division by zero when the clock
        // has not moved. If 50 calls take 1.0 and the old value is 40, the new one is 0.35 * 40 +
        // 0.65 * 50 = 46.5.
        if (++m_iOverlayCalls % 50 == 0) {
            // The rate runs on the renderer's model clock.
            const double now = ModelDrawState().modelClock;
            const float rate = static_cast<float>(50.0 / (now - m_dRateTime + 1e-6));
            m_fSmoothedRate = 0.35f * m_fSmoothedRate + 0.65f * rate;
            m_dRateTime = now;
        }
        pGraphics->DrawDebugText(710, 10, WFormat(u"[%0.01f]", double(m_fSmoothedRate)).c_str());
    }
    if (!(flags & kDebugOverlay))
        return true;
    gGame.m_Clock.DrawStatistics();
    const DWORD now = timeGetTime();
    ++m_iFpsFrames;
    // The unsigned subtraction stays right when timeGetTime wraps to zero. The start time begins
    // at 0, so the first window normally closes on the first call.
    if (now - m_dwFpsStart >= 1000) {
        m_iFps = m_iFpsFrames;
        m_iFpsFrames = 0;
        m_dwFpsStart = now;
    }
    pGraphics->DrawDebugText(10, 10, WFormat(u"FPS=%d S-CPU=%d", m_iFps, 0).c_str());
    if (!pMap)
        return true;
    pMap->DrawDebugOverlay();
    const D3DXVECTOR3& eye = m_pCamera->GetPosition();
    const D3DXVECTOR3& target = m_pCamera->GetTarget();
    const int32_t shaderCalls = g_pGrannySystem ? g_pGrannySystem->m_iVertexShaderCalls : 0;
    pGraphics->DrawDebugText(
        0, 400,
        WFormat(u"Camera:(%0.01f,%0.01f,%0.01f) HA:%0.01f  VA:%0.01f LookAt:(%0.01f,%0.01f,%0.01f) D=%0.01f "
                u"Perspective = %0.1f\n Calls to SetVertexShader = %d",
                double(eye.x), double(eye.y), double(eye.z), double(m_pCamera->GetYaw()),
                double(m_pCamera->GetPitch()), double(target.x), double(target.y), double(target.z),
                double(GetCameraDistance()), double(m_fFieldOfView * kSceneRadToDeg), shaderCalls)
            .c_str());
    // The debugger output gets only every hundredth overlay.
    if (++m_iDebugOverlays % 100 == 0)
        OutputDebugStringA(("Scene: SetVertexShader Calls = " + std::to_string(shaderCalls) + "\n").c_str());
    if (g_pGrannySystem) {
        pGraphics->DrawDebugText(10, 80, WFormat(u"Submitted: %d  Rendered: %d", g_pGrannySystem->m_iSubmitted,
                                                 g_pGrannySystem->m_iRendered)
                                             .c_str());
        // Both counters restart after being shown, so the next figures cover only what was added
        // since this overlay.
        g_pGrannySystem->m_iSubmitted = g_pGrannySystem->m_iRendered = 0;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Script functions

namespace {

int32_t SF_setbasescrollspeed(GSInterpreter* p)
{
    float speed;
    // If no number can be popped, speed stays unset and must not be read, so the old value is
    // kept.
    if (p->PopReal(speed))
        g_fBaseScrollSpeed = speed;
    return 0;
}

int32_t SF_resetview(GSInterpreter*)
{
    cProfileScope timer(u"ResetView");
    // The cast gives null when there is no current scene or it is of another type, and the
    // function then does nothing. The projection is reset before the view.
    if (Scene* pScene = dynamic_cast<Scene*>(GetCurrentBaseScene())) {
        pScene->ResetProjection();
        pScene->ResetView();
    }
    return 0;
}

} // namespace

// The null entry marks the end of the table, so new functions must go above it.
const GSOperatorEntry g_SceneFunctions[] = {
    {"setbasescrollspeed", SF_setbasescrollspeed},
    {"resetview", SF_resetview},
    {nullptr, nullptr},
};
