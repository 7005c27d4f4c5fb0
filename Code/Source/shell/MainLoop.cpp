// The main loop's frame work: the tick step with the calendar and the
// autosave, the frame update, and one pass of the main loop
// (Render3DEnvironment).
#include <algorithm>
#include <cfenv>

#include "client/cClientBattle.h"
#include "core/cFrameTimer.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"
#include "platform/win/WinApi.h"
#include "render/BaseMouseCursor.h"
#include "render/cCamera.h"
#include "render/cGrannySystem.h"
#include "render/gfx_Graphics.h"
#include "interface/cSecondaryInfoPanel.h"
#include "render/gfx_Scene.h"
#include "resource/cServerGame.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/BaseConfig.h"
#include "shell/GameInfo.h"
#include "shell/MainLoop.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"
#include "terrain/ter_TerrainWater.h"

namespace
{
// The longest frame the camera steps over at once.
constexpr float kMaxFrameSeconds = 0.25f;
}

// The floating-point unit at 53-bit precision: doubles are computed at
// double precision on this platform, so there is nothing to switch.
void SetDoublePrecision() {}

int32_t GetFrameCounter()
{
    return cFrameTimer::Instance().m_iFrameCount;
}

void cGame::AdvanceTick()
{
    ++m_Clock.m_iTickCount;
    m_Clock.UpdateCalendar();
    if (m_Clock.m_bAutosaveDue && !IsCombatMapCurrent() && !IsTriggerLibraryLoaded())
    {
        CallGameCallbackWithText(CB_QUICK_SAVE, u"AutoSave", 1);
        ResumeGame();
    }
    // The scene's tick: the sunlight at the part of the game year gone by, the scene's time;
    // the water moves on with them.
    if (Scene* pScene = GetScene())
        pScene->TickGame(double(m_Clock.m_iTickCount % kTicksPerYear) / kTicksPerYear);
    cTerrainWater::StepAnimation();
}

void cGame::RunTicks()
{
    m_Clock.m_fRenderTime += g_fFrameSeconds;
    if (m_uFlags & GAME_FLAG_GAME_LOADED)
    {
        // The time spent loading produces no ticks.
        m_Clock.RestampTimers();
        m_uFlags &= ~GAME_FLAG_GAME_LOADED;
        return;
    }
    if ((m_uFlags & GAME_FLAG_GAME_PAUSED) && !IsMultiplayer())
    {
        m_Clock.RestampTimers();
        return;
    }
    cMessageSystem* pMessages = GetMessageSystem();
    pMessages->Update();
    int32_t n = m_Clock.GetTicksDue();
    cServerGame& server = GetServerGame();
    // A network client runs only the ticks the server has allowed it.
    auto* pClient = pMessages->IsServer() ? nullptr : dynamic_cast<cMessageSystemMultiplayerClient*>(pMessages);
    if (pClient)
        n = cClientTickPacer::TicksDue(server.m_iTick, server.m_iClientAllowedTick, n);
    if (pMessages->m_bStopped)
        n = 0;
    if (n > 0)
        m_Clock.m_fLastTickTime = m_Clock.m_fRenderTime;
    for (int32_t i = 0; i < n; ++i)
    {
        if (pClient && !pClient->m_Pacer.MayRunTick(server.m_iTick, server.m_iClientAllowedTick,
                                                    int32_t(pClient->Session().Now())))
        {
            pMessages->Update();
            continue;
        }
        AdvanceTick();
        ++m_Clock.m_iBattleTickCount;
        if (m_uFlags & GAME_FLAG_BATTLE_ONLY)
        {
            // The user's battle is the client's current one; the scenario's
            // script library runs its rules in the battle's ticks, as it does
            // in the server tick.
            if (g_pClientBattle)
            {
                GetEntityRegistry().Tick(float(m_Clock.m_dSecondsPerTick));
                server.TickBattle(g_pClientBattle->m_iBattleID);
            }
            else
                server.ClientTick();
        }
        else
            server.ServerTick();
        m_iFrameCounterCopy = GetFrameCounter();
        pMessages->Update();
    }
    // What the ticks changed (vassals that came or left, armies that moved)
    // reaches the kingdom screen's panels and rows.
    if (n > 0)
    {
        m_User.m_pResourceInterface->RequestRefresh();
        m_User.m_pBattleInterface->RequestRefresh();
    }
    FrameUpdate();
}

void cGame::FrameUpdate()
{
    SetDoublePrecision();
    // The kingdom screen's panels follow the changes of this frame at once.
    if (IsKingdomMapCurrent())
        m_User.m_pResourceInterface->RefreshIfPending();
    // The battle screen's strip follows the ticks (men, morale, engagement).
    if (IsCombatMapCurrent())
        m_User.m_pBattleInterface->Update();
    UpdateSecondaryInfoPanel();
    // Music, ambience and the battle's sounds follow each drawn frame.
    if (gGameInfo.m_bSoundsOn)
        GetSoundManager().UpdateStreams();
}

void cGame::IdleUpdate() {}

void cGame::UpdateEdgeScroll()
{
    m_bEdgeScroll = 0;
    Scene* pScene = gGraphics.getCurrentScene();
    if (!pScene || HasKeyboardFocus())
        return;
    if (IsCombatMapCurrent() && ((GetAsyncKeyState('Z') & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000) ||
                                 (GetAsyncKeyState(VK_MBUTTON) & 0x8000)))
        return;
    if (!GetCurrentMap() || m_Mouse.m_bLeftDown || pScene->m_bScrollLeft || pScene->m_bScrollRight ||
        pScene->m_bScrollUp || pScene->m_bScrollDown)
        return;
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(m_hWnd, &p);
    const int32_t w = m_iScreenWidth > 0 ? m_iScreenWidth : GetBaseConfig().m_iWidth;
    const int32_t h = m_iScreenHeight > 0 ? m_iScreenHeight : GetBaseConfig().m_iHeight;
    pScene->m_bScrollLeft = p.x <= 2;
    pScene->m_bScrollRight = !pScene->m_bScrollLeft && p.x >= w - 2;
    pScene->m_bScrollUp = p.y <= 2;
    pScene->m_bScrollDown = !pScene->m_bScrollUp && p.y >= h - 2;
    m_bEdgeScroll = pScene->m_bScrollLeft || pScene->m_bScrollRight || pScene->m_bScrollUp || pScene->m_bScrollDown;
}

void ClearCameraControls(BaseScene& scene)
{
    scene.m_bTurnLeft = scene.m_bTurnRight = scene.m_bTurnUp = scene.m_bTurnDown = false;
    scene.m_bScrollLeft = scene.m_bScrollRight = scene.m_bScrollUp = scene.m_bScrollDown = false;
    scene.m_bZoomIn = scene.m_bZoomOut = false;
}

void LoadGameCursors()
{
    if (Scene* pScene = gGame.GetScene(); pScene && pScene->GetMouseCursor())
    {
        pScene->GetMouseCursor()->LoadCursorSet();
        pScene->GetMouseCursor()->Load3DCursorSet();
        pScene->GetMouseCursor()->SetCursor(0);
    }
}

bool IsCameraTurning()
{
    // A turn eases the yaw towards its goal while the yaw step is not 0.
    const Scene* pScene = gGraphics.getCurrentScene();
    return pScene && pScene->GetCamera() && pScene->GetCamera()->GetYawStep() != 0.0f;
}

bool IsCurrentMapDragged()
{
    const cBaseMap* pMap = gGame.GetCurrentMap();
    return pMap && pMap->m_bSelectionDragActive;
}

bool HandleMapMouseMessage(UINT uMessage, WPARAM wParam, LPARAM lParam)
{
    cGame& game = gGame;
    Scene* pScene = gGraphics.getCurrentScene();
    switch (uMessage)
    {
    case WM_MOUSEMOVE:
        return game.OnMouseMove(false, static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF),
                                static_cast<uint32_t>(wParam));
    case WM_MOUSEWHEEL:
        // The wheel zooms the view of the map shown.
        if (!pScene || !game.GetCurrentMap())
            return false;
        pScene->m_fZoomInput = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam));
        return true;
    default:
        return false;
    }
}

HRESULT cGame::RenderFrame(bool bShowMouse, bool bDialogsOnly)
{
    const DWORD start = GetTickCount();
    const HRESULT hr = RenderGameFrame(bShowMouse, bDialogsOnly);
    if (SUCCEEDED(hr))
        m_Clock.AddRenderTiming((GetTickCount() - start) * 0.001);
    return hr;
}

void cGame::InitOneTime()
{
    SetDoublePrecision();
    m_Clock.Reset();
    m_Clock.RestampTimers();
    m_bOneTimeDone = true;
}

HRESULT Render3DEnvironment()
{
    cGame& game = gGame;
    if (game.m_bQuit)
        return 0;
    if (!gGraphics.IsInitialized() || gGraphics.IsShutDown())
    {
        // No ticks accumulate while the device is not active.
        if (!game.IsMultiplayer())
            game.m_Clock.RestampTimers();
        return 0;
    }
    game.m_bFrameWanted = 1;
    if (game.m_uFlags & GAME_FLAG_GAME_START)
        game.RunTicks();
    else
        game.IdleUpdate();
    // The frame's network sends, then the multiplayer front end's service.
    game.m_NetSession.FinishFrame();
    if (g_pMultiplayerInterface)
        g_pMultiplayerInterface->Update();
    game.ServicePendingStart();
    g_DialogCallQueue.RunNext();
    game.UpdateEdgeScroll();
    Scene* pScene = gGraphics.getCurrentScene();
    if (pScene && pScene->GetCamera() && game.GetCurrentMap())
    {
        // The camera moves by the frame's seconds, which the Granny system
        // measures as it draws the models; without one the loop measures them.
        if (!g_pGrannySystem)
        {
            static DWORD s_dwLast = GetTickCount();
            const DWORD now = GetTickCount();
            g_fFrameSeconds = std::min(float(now - s_dwLast) * 0.001f, kMaxFrameSeconds);
            s_dwLast = now;
        }
        pScene->GetCamera()->EaseYaw();
        pScene->UpdateCamera();
    }
    if (!game.m_bFrameWanted || gGraphics.GetPauseCount() > 0)
    {
        Sleep(5);
        return 0;
    }
    const HRESULT hr = CheckDXResult(game.RenderFrame(true, false), "Render3DEnvironment()", __FILE__, __LINE__);
    // Edge scrolling lasts one frame at a time.
    if (game.m_bEdgeScroll && pScene)
        pScene->m_bScrollLeft = pScene->m_bScrollRight = pScene->m_bScrollUp = pScene->m_bScrollDown = false;
    if (FAILED(hr))
    {
        gGraphics.pauseApp(true);
        const char16_t* pText = DlgSys::GetTokenText(u"T_ERROR_Rendering");
        MessageBoxW(nullptr, pText ? pText : u"T_ERROR_Rendering", kGameWindowTitle,
                    MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL | MB_ICONERROR);
        game.m_bQuit = true;
    }
    return hr;
}
