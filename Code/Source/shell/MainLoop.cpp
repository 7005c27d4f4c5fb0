// The main loop's frame work: the tick step with the calendar and the
// autosave, the frame update, and one pass of the main loop
// (Render3DEnvironment).
#include <cfenv>

#include "core/cFrameTimer.h"
#include "dialog/DlgSys.h"
#include "platform/win/WinApi.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/BaseConfig.h"
#include "shell/MainLoop.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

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
}

void cGame::RunTicks()
{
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
    if (pMessages->m_bHold)
        n = 0;
    cServerGame& server = GetServerGame();
    for (int32_t i = 0; i < n; ++i)
    {
        AdvanceTick();
        ++m_Clock.m_iBattleTickCount;
        if (m_uFlags & GAME_FLAG_BATTLE_ONLY)
        {
            if (m_iBattleId >= 0)
                server.TickBattle(m_iBattleId);
            else
                server.ClientTick();
        }
        else
            server.ServerTick();
        m_iFrameCounterCopy = GetFrameCounter();
        pMessages->Update();
    }
    FrameUpdate();
}

void cGame::FrameUpdate()
{
    SetDoublePrecision();
}

void cGame::IdleUpdate() {}

void cGame::UpdateEdgeScroll()
{
    m_bEdgeScroll = 0;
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
    g_DialogCallQueue.RunNext();
    game.UpdateEdgeScroll();
    if (!game.m_bFrameWanted || gGraphics.GetPauseCount() > 0)
    {
        Sleep(5);
        return 0;
    }
    const HRESULT hr = CheckDXResult(game.RenderFrame(true, false), "Render3DEnvironment()", __FILE__, __LINE__);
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
