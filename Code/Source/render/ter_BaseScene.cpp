/*
 * Holds the scene's camera, matrix stacks, materials, lights and sprites, and sends the matching
 * fixed-function Direct3D 8 state through g_pRenderStateManager. A light's position in m_Lights is
 * also its device light index, so code that changes the list has to switch off the old indices
 * while it still knows them. Reset, which the constructor runs, sets defaults and makes the scene
 * the current one; initialize then sends the state and needs the graphics object on its first
 * call, while later calls send materials and lights again. Light sets go to a binary file with a
 * readable text twin, and the camera is stored as a fixed sequence of fields whose reader and
 * writer must keep the same order.
 */
#include "render/ter_BaseScene.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "core/cProfileTimerSet.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/Geometry.h"
#include "platform/win/WinApi.h"
#include "render/BaseMouseCursor.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "render/gfx_Sunlight.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"

namespace {

constexpr const char* kBaseSceneSourceFile = "ter_BaseScene.cpp";
// Yields the result of CheckDXResult, so it can stand inside FAILED(...). It has to stay a macro:
// __LINE__ then gives the line of the call being checked and not one line inside a helper.
#define SCENE_CHECK(call, text) CheckDXResult((call), text, kBaseSceneSourceFile, __LINE__)

constexpr float kBaseSceneDegToRad = 0.017453293f;
constexpr float kBaseSceneRadToDeg = 57.295778f;

// Set by Reset, so the scene reset last wins. The destructor clears it only when it still points
// to the dying scene, which keeps a newer scene registered.
BaseScene* g_pCurrentScene = nullptr;
// One factor per light source, shared by all scenes and not touched by BaseScene::Reset. If
// LIGHT_SOURCE_COUNT grows, add another 1.0f here: entries without an initializer start at 0 and
// would turn their lights black.
float g_LightFade[LIGHT_SOURCE_COUNT] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// Its address is a marker that differs from both a null pointer and a real material, so the first
// CommitMaterial after a Reset is not mistaken for a repeat.
const cSceneMaterial g_NoMaterial{};

bool ValidLightSource(int32_t source) { return source >= 0 && source < LIGHT_SOURCE_COUNT; }

// The reads stop at the first failure, and the components before it have been overwritten by then.
// Callers that must not see a half-read colour read into a local first, as ReadLightRecord does.
bool ReadColor(cByteReader& in, D3DCOLORVALUE& c)
{
    return in.ReadF32(c.r) && in.ReadF32(c.g) && in.ReadF32(c.b) && in.ReadF32(c.a);
}

bool ReadVector(cByteReader& in, D3DVECTOR& v) { return in.ReadF32(v.x) && in.ReadF32(v.y) && in.ReadF32(v.z); }

void WriteColor(cByteWriter& out, const D3DCOLORVALUE& c)
{
    out.WriteF32(c.r);
    out.WriteF32(c.g);
    out.WriteF32(c.b);
    out.WriteF32(c.a);
}

void WriteVector(cByteWriter& out, const D3DVECTOR& v)
{
    out.WriteF32(v.x);
    out.WriteF32(v.y);
    out.WriteF32(v.z);
}

} // namespace

const cSceneMaterial* const BaseScene::kNoMaterial = &g_NoMaterial;

BaseScene* GetCurrentBaseScene() { return g_pCurrentScene; }

// ---------------------------------------------------------------------------
// Lights

const char* LightKindName(int32_t kind)
{
    switch (kind) {
    case LIGHT_KIND_POINT: return "point";
    case LIGHT_KIND_VECTOR: return "vector";
    case LIGHT_KIND_SPOT: return "spot";
    default: return "";
    }
}

// An unknown source gives 1.0, so ApplyFade leaves such a light at its full base colour.
float GetLightFade(int32_t source) { return ValidLightSource(source) ? g_LightFade[source] : 1.0f; }

bool SetLightFadeFactor(int32_t source, float factor)
{
    if (!ValidLightSource(source))
        return false;
    g_LightFade[source] = factor;
    return true;
}

// Reads 104 bytes: 4 for the type, 48 for three colours, 24 for two vectors and 28 for seven
// floats. The caller's light is assigned only after the whole record was read. The type number is
// not checked here; Light::read sorts out the kinds it knows.
bool ReadLightRecord(cByteReader& in, D3DLIGHT8& light)
{
    uint32_t type = 0;
    D3DLIGHT8 l{};
    const bool ok = in.ReadU32(type) && ReadColor(in, l.Diffuse) && ReadColor(in, l.Specular) &&
                    ReadColor(in, l.Ambient) && ReadVector(in, l.Position) && ReadVector(in, l.Direction) &&
                    in.ReadF32(l.Range) && in.ReadF32(l.Falloff) && in.ReadF32(l.Attenuation0) &&
                    in.ReadF32(l.Attenuation1) && in.ReadF32(l.Attenuation2) && in.ReadF32(l.Theta) &&
                    in.ReadF32(l.Phi);
    if (!ok)
        return false;
    l.Type = static_cast<D3DLIGHTTYPE>(type);
    light = l;
    return true;
}

// The field order is the file format and must match ReadLightRecord one for one.
void WriteLightRecord(cByteWriter& out, const D3DLIGHT8& l)
{
    out.WriteU32(static_cast<uint32_t>(l.Type));
    WriteColor(out, l.Diffuse);
    WriteColor(out, l.Specular);
    WriteColor(out, l.Ambient);
    WriteVector(out, l.Position);
    WriteVector(out, l.Direction);
    out.WriteF32(l.Range);
    out.WriteF32(l.Falloff);
    out.WriteF32(l.Attenuation0);
    out.WriteF32(l.Attenuation1);
    out.WriteF32(l.Attenuation2);
    out.WriteF32(l.Theta);
    out.WriteF32(l.Phi);
}

// Starts as a point light that shines down the negative z axis if it is made directional. The two
// cone angles are in radians, about 10 degrees inside and 35 outside, and count only for a spot
// light.
Light::Light(int32_t source, int32_t id) : m_iSource(source), m_iLightID(id)
{
    lightData = D3DLIGHT8{};
    lightData.Type = D3DLIGHT_POINT;
    lightData.Diffuse = m_BaseColor;
    lightData.Direction = D3DVECTOR{0.0f, 0.0f, -1.0f};
    lightData.Range = 1.8446743e19f;  // the square root of the largest float
    lightData.Falloff = 1.0f;
    lightData.Attenuation0 = 1.0f;
    lightData.Theta = 0.17453294f;
    lightData.Phi = 0.6108652f;
}

// Sends the data first and the on or off state second. m_bDirty is cleared only after both
// succeeded, so a failed call does not make the light look up to date. An inactive light is sent
// too, which switches its index off.
HRESULT Light::commit(DWORD dwLightIndex)
{
    HRESULT hr = SCENE_CHECK(g_pRenderStateManager->SetLight(dwLightIndex, &lightData),
                             "g_pRenderStateManager->SetLight(dwLightIndex,&lightData)");
    if (FAILED(hr))
        return hr;
    hr = SCENE_CHECK(g_pRenderStateManager->LightEnable(dwLightIndex, isactive ? TRUE : FALSE),
                     "g_pRenderStateManager->LightEnable(dwLightIndex,isactive?TRUE:FALSE)");
    if (FAILED(hr))
        return hr;
    m_bDirty = false;
    return hr;
}

// The caller passes the light's position in the scene's list, which becomes the device index. The
// scene itself is not used.
HRESULT Light::restore(BaseScene*, DWORD dwLightCount)
{
    const DWORD dwLightIndex = dwLightCount;
    return SCENE_CHECK(commit(dwLightIndex), "commit(dwLightIndex)");
}

HRESULT Light::Disable(DWORD dwLightIndex)
{
    return SCENE_CHECK(g_pRenderStateManager->LightEnable(dwLightIndex, FALSE),
                       "g_pRenderStateManager->LightEnable(dwLightIndex,FALSE)");
}

void Light::SetPosition(const D3DXVECTOR3& position)
{
    lightData.Position = position;
    m_bDirty = true;
}

void Light::SetDirection(const D3DXVECTOR3& direction)
{
    lightData.Direction = direction;
    m_bDirty = true;
}

// Works from m_BaseColor and not from the present Diffuse, so repeated calls do not darken the
// light step by step. A base red of 0.8 with a fade of 0.5 gives 0.4 however often this runs.
// Alpha is not faded.
void Light::ApplyFade()
{
    const float fade = GetLightFade(m_iSource);
    lightData.Diffuse.r = m_BaseColor.r * fade;
    lightData.Diffuse.g = m_BaseColor.g * fade;
    lightData.Diffuse.b = m_BaseColor.b * fade;
    lightData.Diffuse.a = m_BaseColor.a;
}

void Light::read(const D3DLIGHT8& record)
{
    lightData = record;
    // The record holds the unfaded colour. It is kept here as the base, and ApplyFade derives the
    // shown Diffuse from it.
    m_BaseColor = record.Diffuse;
    switch (record.Type) {
    case D3DLIGHT_POINT: m_iKind = LIGHT_KIND_POINT; break;
    case D3DLIGHT_SPOT: m_iKind = LIGHT_KIND_SPOT; break;
    case D3DLIGHT_DIRECTIONAL: m_iKind = LIGHT_KIND_VECTOR; break;
    default:
        OutputDebugString("Strange light type passed into Light::read()!\r\n");
        return;
    }
    m_bDirty = true;
    // This mark makes the light one that flushLights(true) removes and, if its source is the
    // script, one that SaveLightSet stores.
    m_bUser = true;
    ApplyFade();
}

void Light::write(cByteWriter& out) const
{
    // Stores the base colour in place of the faded one. Otherwise a set saved at a fade of 0.5
    // would come back at a quarter of its brightness once read applied the fade again.
    D3DLIGHT8 record = lightData;
    record.Diffuse = m_BaseColor;
    WriteLightRecord(out, record);
}

// ---------------------------------------------------------------------------
// Materials and matrix stacks

HRESULT cSceneMaterial::commit()
{
    return SCENE_CHECK(g_pRenderStateManager->SetMaterial(&materialData),
                       "g_pRenderStateManager->SetMaterial(&materialData)");
}

// m_pCurrent points into this object's own array, so a member-by-member copy of a stack would
// still refer to the entries of its source.
cMatrixStack::cMatrixStack() : m_pCurrent(&m_Entries[0])
{
    for (Entry& e : m_Entries)
        D3DXMatrixIdentity(&e.matrix);
}

// Drops whatever was stacked: the depth goes back to 0 and the matrix replaces the bottom entry.
void cMatrixStack::LoadMatrix(const D3DXMATRIX& matrix)
{
    m_iDepth = 0;
    m_pCurrent = &m_Entries[0];
    m_pCurrent->matrix = matrix;
}

// ---------------------------------------------------------------------------
// Scene base

BaseScene::BaseScene(int32_t spriteBuckets, int32_t materialBuckets, int32_t lightBuckets, int32_t, int32_t,
                     int32_t, int32_t)
    : m_Materials(materialBuckets), m_Lights(lightBuckets), m_Sprites(spriteBuckets),
      m_pCommittedMaterial(kNoMaterial)
{
    // The last four constructor arguments are accepted but not used. Reset deletes the old camera,
    // so m_pCamera has to be null at this point.
    Reset();
}

BaseScene::~BaseScene()
{
    // The m_bReleased flag keeps the clean-up from running twice. If lights are still listed here,
    // g_pRenderStateManager must still exist, since release switches each of them off on the
    // device.
    if (!m_bReleased)
        BaseScene::release();
    delete m_pCamera;
    if (g_pCurrentScene == this)
        g_pCurrentScene = nullptr;
}

// Returns the camera and view settings to their defaults but leaves the material, light and sprite
// tables as they are. The graphics pointer is dropped, so the next initialize has to be called
// with bFirstTime set.
void BaseScene::Reset()
{
    g_pCurrentScene = this;
    m_bReleased = false;
    m_fSceneTime = 0.0f;
    m_fLastTimeStep = 0.0f;
    m_fTimeStep = 1.0f;
    m_pGraphics = nullptr;
    m_pCommittedMaterial = kNoMaterial;

    // The scene may already have a camera from an earlier Reset, or none after release; delete
    // accepts the null pointer.
    delete m_pCamera;
    m_pCamera = new cCamera;
    m_pCamera->SetDefaultTarget(0.0f, 0.0f, 0.0f);
    m_pCamera->SetDefaultPosition(0.0f, 0.0f, 0.0f);
    // 550 units from the origin, 45 degrees above the ground; the orbit is
    // set too, so that the first view update keeps the eye where it is.
    m_pCamera->SetOrbit(45.0f, 45.0f, 550.0f);
    // This is the same point as the orbit above. At 45 degrees the height is 550 * sin 45 = 388.9,
    // the square root of 151250, and the equally long ground distance splits into 275 along x and
    // 275 along z.
    m_pCamera->SetPosition(275.0f, std::sqrt(151250.0f), 275.0f);

    m_fNearPlaneMin = 200.0f;
    m_fFarPlaneMax = 10000.0f;
    m_fCameraDistanceMax = 360.0f;
    m_fCameraDistanceMin = 150.0f;
    m_fViewAngleMin = 20.0f;
    m_fViewAngleMax = 45.0f;
    m_bFreeCamera = false;
    m_fRotationRate = 0.043633234f;
    m_fMoveSpeed = 30.0f;
    m_fSpeedFactor = 30.0f;
    m_bViewDirty = true;
    m_bTurnLeft = m_bTurnRight = m_bTurnUp = m_bTurnDown = false;
    m_fPitchInput = 0.0f;
    m_fZoomInput = 0.0f;
    m_bScrollLeft = m_bScrollRight = m_bScrollUp = m_bScrollDown = false;
    m_bZoomIn = m_bZoomOut = false;
    m_bPerspective = true;
    m_bPerspectiveRequested = true;
    // In radians: a 60 degree field of view and, below it, a rate of 1 degree. ResetProjection
    // repeats both values, so change them together.
    m_fFieldOfView = 1.0471976f;
    m_fFieldOfViewRate = 0.017453292f;
    m_bFovApply = m_bFovDecrease = m_bFovIncrease = false;
    m_bFaster = m_bSlower = false;
    m_iOverlayMode = 0;
}

// Runs once with bFirstTime set and again whenever the device state has to be rebuilt. The early
// part needs no graphics object; a false result can therefore come after some of the state was
// already changed.
bool BaseScene::initialize(bool bFirstTime, BaseGraphics* pGraphics)
{
    cProfileScope timer(u"BaseScene::initialize()");
    m_iFramesSinceInitialize = 0;
    m_dwTransformFlags |= 7;
    m_dwInitializeTick = GetTickCount();
    // On a later call pGraphics is ignored and the pointer from the first call stays in use.
    if (bFirstTime)
        m_pGraphics = pGraphics;

    // Writes into the entry that get() hands out and does not go through LoadMatrix, so the stack
    // keeps its depth.
    D3DXMatrixIdentity(&worldMatrixStack.get().matrix);
    CommitWorldTransform();
    SetupProjection();
    // Only marks the view as out of date. The view matrix is sent later by UpdateViewFromCamera.
    InvalidateView();

    SCENE_CHECK(g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, 0),
                "g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE,0)");
    SCENE_CHECK(g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE),
                "g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE,TRUE)");
    // Colour and alpha of stage 0 are both the product of texture and diffuse: a texel of 0.5
    // under a diffuse value of 0.5 gives 0.25. The two arguments are set below for each.
    SCENE_CHECK(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
                "g_pRenderStateManager->SetTextureStageState(0,D3DTSS_COLOROP,D3DTOP_MODULATE)");
    SCENE_CHECK(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                "g_pRenderStateManager->SetTextureStageState(0,D3DTSS_COLORARG1,D3DTA_TEXTURE)");
    SCENE_CHECK(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
                "g_pRenderStateManager->SetTextureStageState(0,D3DTSS_COLORARG2,D3DTA_DIFFUSE)");
    SCENE_CHECK(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                "g_pRenderStateManager->SetTextureStageState(0,D3DTSS_ALPHAOP,D3DTOP_MODULATE)");
    SCENE_CHECK(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
                "g_pRenderStateManager->SetTextureStageState(0,D3DTSS_ALPHAARG1,D3DTA_TEXTURE)");
    SCENE_CHECK(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
                "g_pRenderStateManager->SetTextureStageState(0,D3DTSS_ALPHAARG2,D3DTA_DIFFUSE)");
    SCENE_CHECK(g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, g_SunlightAmbient),
                "g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT,g_SunlightAmbient)");

    // Without a graphics object or a depth buffer the scene cannot be used. The test also guards
    // the GetDirectXInfo call that follows.
    if (!m_pGraphics || !m_pGraphics->HasDepthBuffer())
        return false;

    SCENE_CHECK(g_pRenderStateManager->SetRenderState(D3DRS_DITHERENABLE, TRUE),
                "g_pRenderStateManager->SetRenderState(D3DRS_DITHERENABLE,TRUE)");
    SCENE_CHECK(g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE),
                "g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE,D3DCULL_NONE)");
    SCENE_CHECK(g_pRenderStateManager->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
                "g_pRenderStateManager->SetRenderState(D3DRS_SHADEMODE,D3DSHADE_GOURAUD)");

    DirectXInfo* pDXInfo = m_pGraphics->GetDirectXInfo();
    pDXInfo->SetGammaRamp(GetBaseConfig().m_fGamma, GetBaseConfig().m_fBrightness);

    if (bFirstTime) {
        m_iFrameCounter = 0;
    } else {
        for (auto* node = m_Materials.Head(); node; node = node->next) {
            cSceneMaterial* m = node->item;
            if (FAILED(SCENE_CHECK(m->commit(), "m->commit()")))
                return false;
        }
        // The count must follow the list position exactly, because the other light methods use
        // that position as the device index.
        DWORD dwLightCount = 0;
        for (auto* node = m_Lights.Head(); node; node = node->next, ++dwLightCount) {
            Light* l = node->item;
            if (FAILED(SCENE_CHECK(l->restore(this, dwLightCount), "l->restore(this,dwLightCount)")))
                return false;
        }
        // The sprite table's entries need no re-creation.
    }
    m_iLightCommitFrame = m_iFrameCounter;

    if (FAILED(SCENE_CHECK(pDXInfo->FreeManagedResources(), "pDXInfo->FreeManagedResources( )")))
        return false;
    return true;
}

bool BaseScene::release()
{
    m_Materials.DeleteAll();
    m_Materials.ResetKeys();

    DWORD dwLightCount = 0;
    // The head is detached each time, while the count runs on over the former positions. With
    // three lights the device indices 0, 1 and 2 are switched off although the list shrinks on
    // each pass.
    while (auto* node = m_Lights.Head()) {
        Light* pLight = m_Lights.Detach(node->item->m_iLightID);
        SCENE_CHECK(g_pRenderStateManager->LightEnable(dwLightCount, FALSE),
                    "g_pRenderStateManager->LightEnable(dwLightCount,FALSE)");
        delete pLight;
        ++dwLightCount;
    }

    if (m_pCursor)
        m_pCursor->Release();

    // The table's nodes hold plain pointers, so the sprites are deleted first, while the nodes can
    // still be walked; RemoveAll then drops the nodes.
    for (uint32_t b = 0; b < m_Sprites.BucketCount(); ++b)
        for (auto* node = m_Sprites.BucketHead(b); node; node = node->next)
            delete node->value;
    m_Sprites.RemoveAll();

    delete m_pCamera;
    // From here until the next Reset there is no camera, and methods that use it, such as
    // SetupProjection, UpdateViewFromCamera and SaveCamera, must not be called.
    m_pCamera = nullptr;
    m_bReleased = true;
    return true;
}

// Switches the lights off on the device only. Their isactive and m_bDirty marks do not change, so
// the list still says which lights should be on.
void BaseScene::DisableLights()
{
    DWORD dwLightCount = 0;
    for (auto* node = m_Lights.Head(); node; node = node->next, ++dwLightCount)
        SCENE_CHECK(g_pRenderStateManager->LightEnable(dwLightCount, FALSE),
                    "g_pRenderStateManager->LightEnable(dwLightCount,FALSE)");
}

bool BaseScene::AdvanceTime()
{
    m_fLastTimeStep = m_fTimeStep;
    m_fSceneTime += m_fTimeStep;
    return true;
}

void BaseScene::InvalidateView() { m_bViewDirty = true; }

// Speeding up adds a fixed amount and slowing down takes a third away, so a positive speed stays
// positive. From 30, faster gives 33 and slower gives 20; with both set the result is 22. Each
// call applies the step again.
bool BaseScene::UpdateCamera()
{
    if (m_bFaster)
        m_fMoveSpeed += 3.0f;
    if (m_bSlower)
        m_fMoveSpeed *= 0.6666667f;
    return false;
}

bool BaseScene::OnLeftButtonDown(int32_t, int32_t) { return false; }
bool BaseScene::OnRightButtonDown(int32_t, int32_t) { return false; }
bool BaseScene::OnMiddleButtonDown(int32_t, int32_t) { return false; }
bool BaseScene::OnLeftButtonUp(int32_t, int32_t, uint32_t) { return false; }
bool BaseScene::OnRightButtonUp(int32_t, int32_t, uint32_t) { return false; }
bool BaseScene::OnMiddleButtonUp(int32_t, int32_t, uint32_t) { return false; }
bool BaseScene::OnLeftDoubleClick(int32_t, int32_t) { return false; }
bool BaseScene::OnInputHook1(int32_t, int32_t) { return false; }
bool BaseScene::OnInputHook2(int32_t, int32_t) { return false; }
bool BaseScene::OnInputHook3(int32_t) { return false; }
bool BaseScene::OnInputHook4(int32_t) { return false; }
bool BaseScene::OnInputHook5(int32_t) { return false; }
bool BaseScene::OnMouseMove(int32_t, int32_t) { return false; }

// ---------------------------------------------------------------------------
// Transforms

bool BaseScene::CommitWorldTransform()
{
    return !FAILED(SCENE_CHECK(g_pRenderStateManager->SetTransform(D3DTS_WORLD, &(worldMatrixStack.get().matrix)),
                               "g_pRenderStateManager->SetTransform(D3DTS_WORLD, &(worldMatrixStack.get().matrix))"));
}

bool BaseScene::CommitViewTransform()
{
    return !FAILED(SCENE_CHECK(g_pRenderStateManager->SetTransform(D3DTS_VIEW, &(viewMatrixStack.get().matrix)),
                               "g_pRenderStateManager->SetTransform(D3DTS_VIEW, &(viewMatrixStack.get().matrix))"));
}

bool BaseScene::CommitProjectionTransform()
{
    return !FAILED(
        SCENE_CHECK(g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &(projMatrixStack.get().matrix)),
                    "g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &(projMatrixStack.get().matrix))"));
}

// Takes the viewport, the field of view and the camera's height and pitch as they are now. None of
// them is watched, so this has to run again after a change for the projection and the clip planes
// to follow.
void BaseScene::SetupProjection()
{
    D3DVIEWPORT8 viewport{};
    SCENE_CHECK(g_pRenderStateManager->GetViewport(&viewport), "g_pRenderStateManager->GetViewport(&viewport)");
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    // A viewport of width 0 counts as square, which keeps the inverse below finite.
    const float aspect = width > 0.0f ? width / height : 1.0f;
    m_fInvAspect = 1.0f / aspect;

    m_fHalfWidth = width * 0.5f;
    m_fHalfHeight = height * 0.5f;
    m_fTanHalfFov = std::tan(m_fFieldOfView * 0.5f);
    // The distance in pixels from the eye to the screen plane. For 800 by 600 and 60 degrees it is
    // 300 / tan 30 = about 519.6.
    m_fFocalLength = m_fHalfHeight / m_fTanHalfFov;
    m_fInvFocalLength = 1.0f / m_fFocalLength;
    m_fViewportX = static_cast<float>(viewport.X);
    m_fViewportY = static_cast<float>(viewport.Y);
    m_fViewportWidth = width;
    m_fViewportHeight = height;

    float fNear = 0.0f, fFar = 0.0f;
    ComputeClipPlanes(fNear, fFar);

    D3DXMATRIX projection;
    if (m_bPerspective) {
        D3DXMatrixPerspectiveFovLH(&projection, m_fFieldOfView, aspect, fNear, fFar);
    } else {
        // Without perspective the visible width grows with the camera's height, so raising the
        // camera still shows more. At a height of 388.9 and 60 degrees it is about 449 units.
        const float w = 2.0f * std::tan(m_fFieldOfView * 0.5f) * m_pCamera->GetPosition().y;
        D3DXMatrixOrthoLH(&projection, w, w / aspect, fNear, fFar);
    }
    projMatrixStack.LoadMatrix(projection);
    CommitProjectionTransform();
    m_dwTransformFlags |= 7;
}

void BaseScene::ComputeClipPlanes(float& fNear, float& fFar) const
{
    // The near plane follows the height 100, the far plane the height -20.
    const float h = m_pCamera->GetPosition().y;
    // Pitch is the angle by which the camera looks down. Adding half the field of view gives the
    // lower edge of the picture, subtracting it the upper edge. The slant distance to the chosen
    // height along each edge, times the cosine of the half angle, is the depth along the view
    // axis. At height 388.9, pitch 45 and 60 degrees of view, near is about 259 and far about
    // 1368.
    const float p = m_pCamera->GetPitch() * kBaseSceneDegToRad;
    const float half = m_fFieldOfView * 0.5f;
    const float c = std::cos(half);

    const float a = std::sin(p + half);
    // A sine near 0 means that the edge runs almost level and does not meet the wanted height at a
    // usable distance, so the fixed limit is taken and the division is skipped.
    if (std::fabs(a) > 0.001f) {
        fNear = ((h - 100.0f) / a) * c;
        if (fNear < m_fNearPlaneMin)
            fNear = m_fNearPlaneMin;
    } else {
        fNear = m_fNearPlaneMin;
    }

    const float b = std::sin(p - half);
    if (std::fabs(b) > 0.001f) {
        fFar = ((h + 20.0f) / b) * c;
        if (fFar > m_fFarPlaneMax)
            fFar = m_fFarPlaneMax;
    } else {
        fFar = m_fFarPlaneMax;
    }
}

void BaseScene::UpdateViewFromCamera()
{
    D3DXMATRIX view;
    m_pCamera->GetViewMatrix(&view);
    viewMatrixStack.LoadMatrix(view);
    CommitViewTransform();
    m_dwTransformFlags |= 7;

    // Yaw and pitch are worked out again from the actual positions, so they agree with the view
    // just sent. The start position gives atan2(275, 275) = 45 for the yaw and atan2(388.9, 388.9)
    // = 45 for the pitch. ComputeClipPlanes reads this pitch.
    const D3DXVECTOR3 d = m_pCamera->GetPosition() - m_pCamera->GetTarget();
    m_pCamera->SetYaw(std::atan2(d.z, d.x) * kBaseSceneRadToDeg);
    m_pCamera->SetPitch(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kBaseSceneRadToDeg);
    m_bViewDirty = false;
}

void BaseScene::ResetView()
{
    m_pCamera->Reset();
    InvalidateView();
}

void BaseScene::ResetProjection()
{
    m_bPerspective = true;
    m_bPerspectiveRequested = true;
    m_fFieldOfView = 1.0471976f;
    m_fFieldOfViewRate = 0.017453292f;
    SetupProjection();
}

// ---------------------------------------------------------------------------
// Materials

bool BaseScene::CommitMaterial(const cSceneMaterial* pMaterial)
{
    // Compares pointers, not contents: a material edited after it was committed is not sent again
    // from here. A null material sends nothing but is remembered, so the next real one goes
    // through. After a failure the old pointer stays, and the same material can be tried again.
    if (pMaterial == m_pCommittedMaterial)
        return true;
    if (pMaterial) {
        const cSceneMaterial* m = pMaterial;
        if (FAILED(SCENE_CHECK(g_pRenderStateManager->SetMaterial(m->getMaterialData()),
                               "g_pRenderStateManager->SetMaterial(m->getMaterialData())")))
            return false;
    }
    m_pCommittedMaterial = pMaterial;
    return true;
}

// Either bit of 0x88 turns off both clipping and lighting, while bit 0x01 turns off lighting
// alone. Flags of 0 leave both on.
void BaseScene::SetLightingMode(DWORD flags)
{
    SCENE_CHECK(g_pRenderStateManager->SetRenderState(D3DRS_CLIPPING, (flags & 0x88) == 0 ? TRUE : FALSE),
                "g_pRenderStateManager->SetRenderState(D3DRS_CLIPPING,(flags&0x88)==0?TRUE:FALSE)");
    SCENE_CHECK(g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, (flags & 0x89) == 0 ? TRUE : FALSE),
                "g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING,(flags&0x89)==0?TRUE:FALSE)");
}

// ---------------------------------------------------------------------------
// Light list

Light* BaseScene::CreateLight(int32_t source)
{
    // Callers have to test for null: it is the answer to an unknown source, to a failed allocation
    // and to a list that did not take the light. Once listed, the light belongs to the scene.
    if (!ValidLightSource(source))
        return nullptr;
    const int32_t id = m_Lights.TakeKey();
    Light* pLight = new (std::nothrow) Light(source, id);
    if (!pLight)
        return nullptr;
    if (!m_Lights.AddHead(id, pLight)) {
        delete pLight;
        return nullptr;
    }
    return pLight;
}

Light* BaseScene::FindLight(int32_t id) const { return m_Lights.Find(id); }

void BaseScene::RemoveLight(int32_t id)
{
    if (!m_Lights.Find(id))
        return;
    // Every index in use is switched off while the count still includes the light. If the first of
    // three lights goes, the others move to 0 and 1, and index 2 would otherwise stay lit.
    for (DWORD dwLightCount = 0, n = static_cast<DWORD>(m_Lights.Count()); dwLightCount < n; ++dwLightCount)
        SCENE_CHECK(g_pRenderStateManager->LightEnable(dwLightCount, FALSE),
                    "g_pRenderStateManager->LightEnable(dwLightCount,FALSE)");
    delete m_Lights.Detach(id);
    // The lights behind the removed one have moved up by one position.
    for (auto* node = m_Lights.Head(); node; node = node->next)
        if (node->item->isactive)
            node->item->m_bDirty = true;
}

// Null asks for the first light, and null comes back after the last one, so a loop can start and
// end with it. The light is looked up by its ID; one that is not in this scene's list also gives
// null.
Light* BaseScene::GetNextLight(const Light* pLight) const
{
    const auto* node = pLight ? m_Lights.FindNode(pLight->m_iLightID) : nullptr;
    const auto* next = pLight ? (node ? node->next : nullptr) : m_Lights.Head();
    return next ? next->item : nullptr;
}

Light* BaseScene::GetPreviousLight(const Light* pLight) const
{
    const auto* node = pLight ? m_Lights.FindNode(pLight->m_iLightID) : nullptr;
    const auto* previous = pLight ? (node ? node->prev : nullptr) : m_Lights.Tail();
    return previous ? previous->item : nullptr;
}

void BaseScene::SetLightFade(int32_t source, float factor)
{
    // The factor holds for all scenes, but only the lights in this scene's list are recoloured
    // here.
    if (!SetLightFadeFactor(source, factor))
        return;
    for (auto* node = m_Lights.Head(); node; node = node->next) {
        Light* pLight = node->item;
        if (pLight->m_iSource != source)
            continue;
        pLight->ApplyFade();
        pLight->m_bDirty = true;
    }
}

void BaseScene::flushLights(bool bUserOnly)
{
    DWORD position = 0;
    // The position counts kept and removed lights alike, so it stays equal to the index each light
    // had when the loop began.
    for (auto* node = m_Lights.Head(); node; ++position) {
        Light* pLight = node->item;
        // Step on before the light is detached, because its node must not be read afterwards.
        node = node->next;
        if (bUserOnly && !pLight->m_bUser)
            continue;
        pLight->Disable(position);
        delete m_Lights.Detach(pLight->m_iLightID);
    }
}

// ---------------------------------------------------------------------------
// Light sets

namespace {

std::u16string LightSetFileName(int32_t n, const char* extension)
{
    // The longest name, with a negative ten-digit number, needs 25 characters with the terminator.
    // The text is plain ASCII, so copying it character by character gives valid UTF-16.
    char name[48];
    std::snprintf(name, sizeof name, "lightsave%d.%s", n, extension);
    return std::u16string(name, name + std::char_traits<char>::length(name));
}

// A label of the text twin, padded with blanks to 45 characters.
std::ostream& Label(std::ostream& out, const char* label)
{
    return out << std::left << std::setw(45) << label << std::right;
}

// "< x, y, z >" in the stream's notation.
std::ostream& WriteTextVector(std::ostream& out, const D3DVECTOR& v)
{
    return out << "< " << v.x << ", " << v.y << ", " << v.z << " >";
}

// "< a, r, g, b >": the alpha first.
std::ostream& WriteTextColor(std::ostream& out, const D3DCOLORVALUE& c)
{
    const float rgba[4] = {c.r, c.g, c.b, c.a};
    return WriteQuaternion(out, rgba);
}

void WriteTextLight(std::ostream& out, const Light& light)
{
    const D3DLIGHT8& l = light.lightData;
    Label(out, "Light ID:") << light.m_iLightID << "\r\n";
    Label(out, "Type:") << LightKindName(light.m_iKind) << "\r\n";
    // Alpha is cleared in a copy for the text only; the binary record written by Light::write
    // keeps it.
    D3DCOLORVALUE color = light.m_BaseColor;
    color.a = 0.0f;
    WriteTextColor(Label(out, "Color:"), color) << "\r\n";
    WriteTextVector(Label(out, "Position:"), l.Position) << "\r\n";
    WriteTextVector(Label(out, "Direction:"), l.Direction) << "\r\n";
    Label(out, "Range:") << l.Range << "\r\n";
    Label(out, "Attenuation (constant, linear, quadratic):")
        << l.Attenuation0 << ", " << l.Attenuation1 << ", " << l.Attenuation2 << "\r\n";
    Label(out, "Spot falloff:") << l.Falloff << "\r\n";
    Label(out, "Spot inner angle (deg):") << l.Theta * 57.295776f << "\r\n";
    Label(out, "Spot outer angle (deg):") << l.Phi * 57.295776f << "\r\n";
    out << "Flags:  " << (light.isactive ? "active  " : "") << "\r\n";
    out << "\r\n";
}

bool WriteBytes(std::u16string_view path, const std::string& text)
{
    return cFileSystem::WriteWholeFile(path, text.data(), text.size());
}

} // namespace

bool BaseScene::SaveLightSet(int32_t n)
{
    cByteWriter data;
    std::ostringstream text;
    // Two significant digits turn a range of 800 into "8e+02". The text file is for people, and
    // LoadLightSet reads just the binary one. Whole numbers such as the light ID are not
    // shortened.
    text << std::setprecision(2);  // the general notation of %.2g

    data.WriteS32(100);
    text << "Lighting file version " << 100 << "\r\n";

    DWORD val = 0;
    if (FAILED(SCENE_CHECK(g_pRenderStateManager->GetRenderState(D3DRS_AMBIENT, &val),
                           "g_pRenderStateManager->GetRenderState(D3DRS_AMBIENT,&val)")))
        val = 0;
    data.WriteU32(val);
    // The render state is packed as alpha, red, green, blue from the top byte down. For 0xFF804020
    // the red is 128 / 255, about 0.5, the green about 0.25 and the blue about 0.13.
    const D3DCOLORVALUE ambient{((val >> 16) & 0xFF) / 255.0f, ((val >> 8) & 0xFF) / 255.0f, (val & 0xFF) / 255.0f,
                                ((val >> 24) & 0xFF) / 255.0f};
    WriteTextColor(Label(text, "Ambient light:"), ambient) << "\r\n";

    for (auto* node = m_Lights.Head(); node; node = node->next) {
        const Light* pLight = node->item;
        // Matches what LoadLightSet creates: lights of the script source that Light::read has
        // marked as user lights.
        if (!pLight->m_bUser || pLight->m_iSource != LIGHT_SOURCE_SCRIPT)
            continue;
        pLight->write(data);
        WriteTextLight(text, *pLight);
    }

    // Both files are composed first and each is replaced atomically; the data
    // file goes last, so a failed save leaves the previous set in place.
    const std::u16string binName = LightSetFileName(n, "bin");
    const std::u16string txtName = LightSetFileName(n, "txt");
    std::vector<uint8_t> oldText;
    // The old text is kept in memory so that it can be put back if the binary file cannot be
    // written. If there was none, the new text is removed, and the two files do not describe
    // different sets.
    const bool hadText = cFileSystem::ReadWholeFile(txtName, oldText);
    if (!WriteBytes(txtName, text.str()))
        return false;
    if (!cFileSystem::WriteWholeFile(binName, data.Data(), data.Size())) {
        if (hadText)
            cFileSystem::WriteWholeFile(txtName, oldText.data(), oldText.size());
        else
            cFileSystem::Remove(txtName);
        return false;
    }
    return true;
}

bool BaseScene::LoadLightSet(int32_t n)
{
    std::vector<uint8_t> bytes;
    if (!cFileSystem::ReadWholeFile(LightSetFileName(n, "bin"), bytes))
        return false;
    // Runs only after the file was read, so a missing set leaves the present lights alone. A
    // failure further down does not bring them back. It removes the user lights of every source,
    // not just the script's.
    flushLights(true);

    cByteReader in(bytes.data(), bytes.size());
    int32_t version = 0;
    if (!in.ReadS32(version))
        return false;
    // With a version of 0 or less there is no ambient value, and the light records follow the
    // version directly. SaveLightSet writes 100.
    if (version > 0) {
        uint32_t ambient = 0;
        if (!in.ReadU32(ambient))
            return false;
        m_dwFileAmbient = ambient;
        SCENE_CHECK(g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, ambient),
                    "g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT,m_dwFileAmbient)");
    }
    // The records run to the end of the file; a last, partial record ends
    // the set.
    while (in.Remaining() >= kLightRecordSize) {
        D3DLIGHT8 record;
        if (!ReadLightRecord(in, record))
            return false;
        Light* pLight = CreateLight(LIGHT_SOURCE_SCRIPT);
        if (!pLight) {
            OutputDebugString("Could not create a light while loading!\r\n");
            return false;
        }
        // The record replaces the defaults of the new light and the current fade of the script
        // source is applied, so the set appears at the brightness in force now.
        pLight->read(record);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Camera record of saved games

namespace {

void WriteVec3(cByteWriter& out, const D3DXVECTOR3& v) { WriteVector(out, v); }

bool ReadVec3(cByteReader& in, D3DXVECTOR3& v)
{
    // Goes through a local value, so v keeps its old contents when the data ends early.
    D3DVECTOR r{};
    if (!ReadVector(in, r))
        return false;
    v = r;
    return true;
}

} // namespace

// Writes 104 bytes: the version, seven vectors and four single numbers. LoadCamera has no field
// names to go by, so a field added or moved here has to change there too.
void BaseScene::SaveCamera(cByteWriter& out) const
{
    const cCamera& c = *m_pCamera;
    out.WriteS32(0);
    WriteVec3(out, c.GetDefaultTarget());
    WriteVec3(out, c.GetDefaultPosition());
    WriteVec3(out, c.GetTarget());
    out.WriteF32(c.GetPitch());
    WriteVec3(out, c.GetPosition());
    WriteVec3(out, c.GetSide());
    out.WriteF32(c.GetRoll());
    WriteVec3(out, c.GetUp());
    WriteVec3(out, c.GetScale());
    out.WriteF32(c.GetYawStep());
    out.WriteF32(c.GetYaw());
}

bool BaseScene::LoadCamera(cByteReader& in)
{
    cCamera& c = *m_pCamera;
    int32_t version = 0;
    // Every version from 0 up is read with the same layout. A new layout needs its own branch
    // here.
    if (!in.ReadS32(version) || version < 0)
        return false;
    // Each field is applied as it is read: a truncated record leaves the
    // camera partly loaded.
    auto vector = [&in](auto&& apply) {
        D3DXVECTOR3 v;
        if (!ReadVec3(in, v))
            return false;
        apply(v);
        return true;
    };
    auto number = [&in](auto&& apply) {
        float f = 0.0f;
        if (!in.ReadF32(f))
            return false;
        apply(f);
        return true;
    };
    // The && chain runs strictly from left to right, which is what ties the reads to the order of
    // SaveCamera, and it stops at the first field that is missing.
    return vector([&c](const D3DXVECTOR3& v) { c.SetDefaultTarget(v.x, v.y, v.z); }) &&
           vector([&c](const D3DXVECTOR3& v) { c.SetDefaultPosition(v.x, v.y, v.z); }) &&
           vector([&c](const D3DXVECTOR3& v) { c.SetTarget(v.x, v.y, v.z); }) &&
           number([&c](float f) { c.SetPitch(f); }) &&
           vector([&c](const D3DXVECTOR3& v) { c.SetPosition(v.x, v.y, v.z); }) &&
           vector([&c](const D3DXVECTOR3& v) { c.SetSide(v); }) &&
           number([&c](float f) { c.SetRoll(f); }) &&
           vector([&c](const D3DXVECTOR3& v) { c.SetUp(v); }) &&
           vector([&c](const D3DXVECTOR3& v) { c.SetScale(v); }) &&
           number([&c](float f) { c.SetYawStep(f); }) &&
           number([&c](float f) { c.SetYaw(f); });
}

// The editor state is compared as a number: just the value 3 restricts the camera, and
// m_bFreeCamera lifts even that.
bool BaseScene::IsCameraUnrestricted() const { return m_bFreeCamera || gGame.IsMapEditorActive() != 3; }

void BaseScene::SetCursorState(bool flag, int32_t x, int32_t y)
{
    // The cursor is optional; without one the state is dropped and not kept for later.
    if (!m_pCursor)
        return;
    m_pCursor->overInterface = flag;
    m_pCursor->mouseX = x;
    m_pCursor->mouseY = y;
}
