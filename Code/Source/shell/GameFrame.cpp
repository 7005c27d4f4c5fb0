#include "shell/GameFrame.h"

#include "core/cFrameTimer.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "render/DirectXInfo.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"
#include "shell/CommandPrompt.h"
#include "shell/util_Game.h"

HRESULT RenderGameFrame(bool bShowMouse, bool bDialogsOnly)
{
    if (!gGraphics.TestDevice(false))
        return 0;
    GetCommandPrompt().CheckIdle();
    cFrameTimer& timer = cFrameTimer::Instance();
    timer.SampleNow(0, u"frame start");
    // A state set in the previous frame keeps its value; one nobody set
    // since goes back to its default.
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    // A frame the same as the one on screen is compared, not drawn; one that
    // turns out to differ was not drawn and is drawn at once.
    IDirect3DDevice8* pDevice = GetDirectXInfo() ? GetDirectXInfo()->TheD3DDevice() : nullptr;
    platform::d3d::SetFrameReuse(pDevice, true);
    HRESULT hr;
    for (int pass = 0; pass < 2; ++pass)
    {
        if (bDialogsOnly)
            hr = CheckDXResult(gGraphics.renderDialogsOnly(gShowDialogs, bShowMouse),
                               "gGraphics.renderDialogsOnly(gShowDialogs, bShowMouse)", __FILE__, __LINE__);
        else
            hr = CheckDXResult(gGraphics.render(gShowDialogs, bShowMouse),
                               "gGraphics.render(gShowDialogs, bShowMouse)", __FILE__, __LINE__);
        if (FAILED(hr) || !platform::d3d::FrameNotShown(pDevice))
            break;
    }
    if (FAILED(hr))
        return hr;
    ++timer.m_iFrameCount;
    timer.EndFrame(false);
    return hr;
}

void PaceFrame()
{
    cFrameTimer& timer = cFrameTimer::Instance();
    if (timer.m_iFrameCount == timer.m_iFrameCountAtStart)
        return;  // nothing drawn: the pass slept instead
    DirectXInfo* pInfo = GetDirectXInfo();
    const uint32_t period = pInfo ? platform::d3d::PresentPacingMicros(pInfo->TheD3DDevice()) : 0;
    if (period == 0 || timer.m_iTicksPerMs <= 0)
        return;
    const int64_t due = timer.m_iFrameStart + int64_t(period) * timer.m_iTicksPerMs / 1000;
    const int64_t left = due - timer.ReadCounter();
    if (left > 0)
        Sleep(DWORD(left / timer.m_iTicksPerMs));
}

bool PumpMessages(cGame* pGame, uint32_t ms)
{
    if (pGame->m_bQuit)
        return false;
    MSG msg;
    for (;;)
    {
        if (ms)
            Sleep(ms);
        if (!PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE))
            return true;
        if (msg.message == WM_QUIT)
        {
            pGame->m_bQuit = true;
            return false;
        }
        if (!TranslateAccelerator(pGame->m_hWnd, pGame->m_hAccel, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}
