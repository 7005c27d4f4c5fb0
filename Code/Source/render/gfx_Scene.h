// Scene: the game's one scene. A BaseScene with the mouse cursor, the
// terrain's visibility tracker, the sunlight and the scene material; it steers
// the camera of the strategy view from the keys, the mouse and the wheel,
// routes mouse events to the current map, and renders the map's terrain and
// objects each frame.
#pragma once

#include <memory>

#include "core/GSObject.h"
#include "render/gfx_Sunlight.h"
#include "render/ter_BaseScene.h"

class cTerrainVisibilityTracker;

// The base scroll speed a new scene takes (5.0 at start; setbasescrollspeed).
extern float g_fBaseScrollSpeed;
// The terrain detail level the scene chose last.
extern int32_t g_iTerrainDetailLevel;

class Scene : public BaseScene
{
public:
    Scene();
    ~Scene() override;

    // The base set-up, then the scene material (white, specular 0.2, power
    // 50) is sent; false when either fails.
    bool initialize(bool bFirstTime, BaseGraphics* pGraphics) override;
    // Also refreshes the terrain tracker and the terrain detail, and marks
    // the view changed.
    void InvalidateView() override;
    void SetupProjection() override;
    // The camera control of one frame; true when the camera moved.
    bool UpdateCamera() override;

    bool OnLeftButtonDown(int32_t x, int32_t y) override;
    bool OnRightButtonDown(int32_t x, int32_t y) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    bool OnRightButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    bool OnLeftDoubleClick(int32_t x, int32_t y) override;
    bool OnMouseMove(int32_t x, int32_t y) override;

    // Once per simulation tick step: the scene time advances unless the
    // game's tick-pause flags stop it.
    virtual void Tick();
    // The game's tick step: while the sunlight is enabled it is evaluated at
    // the day time (0 ... 1, the part of the game's year gone by: the sun
    // makes one round a game year), then Tick.
    void TickGame(double dayTime);

    void UpdateCursor();
    bool DrawCursor(bool bWorldPass);
    HRESULT SetWorldIdentity();

    // Angles in radians.
    void SetCameraOrbit(float yaw, float pitch, float distance);
    // Yaw and pitch in degrees.
    void GetCameraOrbit(float& yaw, float& pitch, float& distance) const;
    void GetCameraTarget(D3DXVECTOR3& out) const { out = m_pCamera->GetTarget(); }
    void GetCameraPosition(D3DXVECTOR3& out) const { out = m_pCamera->GetPosition(); }
    float GetCameraDistance() const;
    bool CanMoveCloser() const;
    bool CanMoveAway() const;
    // Inside the current map's x and z ranges; false without a map.
    bool IsInsideMap(const D3DXVECTOR3& point) const;
    void ChooseTerrainDetail();
    bool DrawDebugOverlay();

    // The scene pass of one frame, inside BeginScene and EndScene.
    HRESULT render();

    Sunlight& GetSunlight() { return m_Sunlight; }
    BaseMouseCursor* GetMouseCursor() const { return m_pMouseCursor; }

    float m_fEffectiveScrollSpeed = 0.0f;
    BaseMouseCursor* m_pMouseCursor = nullptr;
    int32_t m_iPickedTileX = -1;
    int32_t m_iPickedTileY = -1;
    cTerrainVisibilityTracker* m_pTerrainTracker = nullptr;
    Sunlight m_Sunlight;
    cSceneMaterial m_Material;
    bool m_bViewChanged = false;
    D3DXMATRIX m_Identity;

private:
    // The camera steps; each puts eye and target back and answers false when
    // its move does not stay.
    bool StrafeStep(float s);
    bool ForwardStep(float s);
    template <typename Move>
    bool MoveBothStep(Move move);
    bool MoveCloserStep();
    bool MoveAwayStep();
    // The gate of the camera and mouse: a game runs unpaused or an editor is on.
    bool IsActive() const;
    bool TargetOutsideWhileRestricted() const;
    // Degrees of the eye above the target's horizon.
    float Elevation() const;

    int32_t m_iOverlayCalls = 0;   // calls with the rate display on
    int32_t m_iDebugOverlays = 0;  // overlays drawn with a map and bit 0x400
    double m_dRateTime = 0.0;
    float m_fSmoothedRate = 0.0f;
    uint32_t m_dwFpsStart = 0;
    int32_t m_iFpsFrames = 0;
    int32_t m_iFps = 0;
};

// setbasescrollspeed and resetview (null-terminated).
extern const GSOperatorEntry g_SceneFunctions[];
