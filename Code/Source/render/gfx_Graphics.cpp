/*
 * Draws and presents the game's frames and filters mouse clicks on their way to the dialog system.
 * A full frame goes through render: clear, scene, dialogs, fade, debug overlay, present;
 * renderDialogsOnly takes the same path without the scene. StartFadeIn and StartFadeOut only
 * record a direction, a start time and a duration, and DrawFade works out the level from the clock
 * in whichever frame is drawn next. A fade-out's callback therefore runs from inside a frame, and
 * only if frames keep being drawn.
 */
#include "render/gfx_Graphics.h"

#include "core/TextUtil.h"
#include "dialog/DlgSys.h"
#include "interface/cHelpTextDB.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
#include "platform/win/WinApi.h"
#include "core/GSInterpreter.h"
#include "render/cGrannySystem.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Scene.h"
#include "render/gfx_dx8rad3d.h"
#include "shell/GameFrame.h"
#include "shell/util_Game.h"

Graphics gGraphics;

namespace
{
// The game's help-message mode and the help texts of dialog items.
bool HelpMessageMode() { return gGame.IsHelpMessageMode(); }
bool ShowHelpMessage(const char16_t* pName) { return gHelpTextDB.ShowHelpMessage(pName); }
// Tests for a help text without showing it, which lets the mouse handler consume a button press
// and leave the display to the release.
bool LookUpHelpText(const char16_t* pName) { return gHelpTextDB.GetHelpText(pName) != nullptr; }

// A missing item or an item without a name matches nothing. The comparison ignores case.
bool IsNamed(const DlgItem* pItem, const char16_t* pName)
{
    return pItem && pItem->GetName() && WStrICmp(pItem->GetName(), pName) == 0;
}

// Closes the named dialog unless the item under the mouse is it or lies
// directly in it.
void CloseUnlessOn(DlgSys* pDlgSys, const DlgItem* pItem, const char16_t* pName, bool bAlways)
{
    // Only the item and its direct parent are compared; an item nested deeper does not keep the
    // dialog open.
    if (!bAlways && (IsNamed(pItem, pName) || (pItem && IsNamed(pItem->GetParent(), pName))))
        return;
    pDlgSys->CloseAsScript(pDlgSys->FindItem(pName, false));
}
// Passed by the CheckDXResult calls that write out their expression text by hand; DXCALL passes
// __FILE__ instead.
constexpr const char* kGraphicsSourceFile = "gfx_Graphics.cpp";

// The field order is the one Direct3D prescribes for the vertex format DrawFade sets: transformed
// position, diffuse, specular, one texture coordinate pair. Change the two together.
struct FadeVertex
{
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};
// 16 bytes of position, 8 of colours and 8 of texture coordinates; the size is also the stride
// given to DrawPrimitiveUP.
static_assert(sizeof(FadeVertex) == 32);

bool FullScreenDialogOpen(const DlgSys* pDlgSys) { return pDlgSys && pDlgSys->HasFullScreenDialog(); }
}  // namespace

Graphics::Graphics() : BaseGraphics()
{
    m_iFadeLevel = 0;
    m_bFadeOut = false;
}

bool Graphics::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pDlgSys)
        return false;
    // The range holds the down, up and double-click messages of the left and right buttons. Mouse
    // moves, the middle button and the wheel lie outside it and go straight to the dialog system.
    if (message >= WM_LBUTTONDOWN && message <= WM_RBUTTONDBLCLK)
    {
        const DlgItem* pItem = m_pDlgSys->GetMouseInfo();
        const bool bHelpMode = HelpMessageMode();
        if (bHelpMode && pItem && pItem->TestFlag(DLG_FLAG_VISIBLE) && pItem->GetName())
        {
            // Only the left button's release shows the help. The other button messages just check
            // that a text exists, and are consumed as well, so the item does not react to a click
            // meant for its help.
            const bool bShown =
                message == WM_LBUTTONUP ? ShowHelpMessage(pItem->GetName()) : LookUpHelpText(pItem->GetName());
            if (bShown)
                return true;
        }
        // In help mode, or with no item under the mouse, both panels close without a look at where
        // the click fell.
        const bool bAlways = bHelpMode || !pItem;
        CloseUnlessOn(m_pDlgSys, pItem, u"Formation_Dlg", bAlways);
        CloseUnlessOn(m_pDlgSys, pItem, u"Gen_Context_Panel", bAlways);
    }
    return m_pDlgSys->HandleWindowMessage(window, message, wParam, lParam);
}

HRESULT Graphics::render(bool bShowDialogs, bool bShowMouse)
{
    if (!GetDirectXInfo()->TheD3DDevice())
        return E_FAIL;
    cBaseMap* pMap = gGame.GetCurrentMap();
    Scene* pScene = getCurrentScene();
    if (pMap)
    {
        const DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
        const D3DCOLOR color = 0xFF000000;
        // A failed clear leaves before BeginScene, so no EndScene is owed.
        const HRESULT hr = CheckDXResult(GetDirectXInfo()->ClearDevice(0L, nullptr, flags, color, 1.0f, 0),
                                         "GetDirectXInfo()->ClearDevice(0L, NULL, flags, color, 1.0f, 0 )",
                                         kGraphicsSourceFile, __LINE__);
        if (FAILED(hr))
            return hr;
    }
    HRESULT hr = CheckDXResult(GetDirectXInfo()->TheD3DDevice()->BeginScene(),
                               "GetDirectXInfo()->TheD3DDevice()->BeginScene()", kGraphicsSourceFile, __LINE__);
    if (SUCCEEDED(hr))
    {
        if (g_pGrannySystem)
            g_pGrannySystem->ClearFrameStatistics();
        if (bShowMouse && pScene)
            pScene->UpdateCursor();
        if (pMap && pScene && !FullScreenDialogOpen(m_pDlgSys))
        {
            // The scene's result is recorded but not stored in hr, so a failing scene stops
            // neither the dialogs nor the present.
            CheckDXResult(pScene->render(), "getCurrentScene()->render()", kGraphicsSourceFile, __LINE__);
            pScene->DrawCursor(true);
        }
        // Turning the bool into an HRESULT sends a failure through the common check and makes hr
        // skip the debug overlay and the present below.
        hr = CheckDXResult(RenderDialogs3D(bShowDialogs, bShowMouse) ? S_OK : E_FAIL,
                           "RenderDialogs3D(showDialogs,showMouse) ? S_OK : E_FAIL", kGraphicsSourceFile, __LINE__);
        // Drawn after the dialogs so that the black covers them too; the debug overlay follows and
        // stays readable during a fade.
        DrawFade();
        if (pScene && SUCCEEDED(hr))
            pScene->DrawDebugOverlay();
        // Runs whatever hr holds by now, since every successful BeginScene needs its EndScene. Its
        // own result does not change hr.
        CheckDXResult(GetDirectXInfo()->TheD3DDevice()->EndScene(), "GetDirectXInfo()->TheD3DDevice()->EndScene()",
                      kGraphicsSourceFile, __LINE__);
    }
    if (SUCCEEDED(hr))
        hr = CheckDXResult(showFrame(false), "showFrame()", kGraphicsSourceFile, __LINE__);
    // Keyboard input waits for one full frame after the progress bar ends.
    gGame.m_bProgressBarDone = false;
    if (m_pDlgSys)
        m_pDlgSys->m_bProgressBarDone = false;
    return hr;
}

HRESULT Graphics::renderDialogsOnly(bool bShowDialogs, bool bShowMouse)
{
    if (!GetDirectXInfo()->TheD3DDevice())
        return E_FAIL;
    const D3DCOLOR color = 0xFF000000;
    // Only the colour target is cleared; RenderDialogs3D begins by turning depth testing and
    // writing off.
    HRESULT hr = CheckDXResult(GetDirectXInfo()->ClearDevice(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0),
                               "GetDirectXInfo()->ClearDevice(0, NULL, D3DCLEAR_TARGET , color, 1.0f, 0 )",
                               kGraphicsSourceFile, __LINE__);
    if (FAILED(hr))
        return hr;
    Scene* pScene = getCurrentScene();
    hr = CheckDXResult(GetDirectXInfo()->TheD3DDevice()->BeginScene(),
                       "GetDirectXInfo()->TheD3DDevice()->BeginScene()", kGraphicsSourceFile, __LINE__);
    if (SUCCEEDED(hr))
    {
        if (bShowMouse && pScene)
            pScene->UpdateCursor();
        hr = CheckDXResult(RenderDialogs3D(bShowDialogs, bShowMouse) ? S_OK : E_FAIL,
                           "RenderDialogs3D(showDialogs,showMouse) ? S_OK : E_FAIL", kGraphicsSourceFile, __LINE__);
        DrawFade();
        CheckDXResult(GetDirectXInfo()->TheD3DDevice()->EndScene(), "GetDirectXInfo()->TheD3DDevice()->EndScene()",
                      kGraphicsSourceFile, __LINE__);
    }
    // Unlike render, this method leaves the progress bar flags alone, so a dialog-only frame does
    // not end the keyboard wait.
    if (SUCCEEDED(hr))
        hr = CheckDXResult(showFrame(false), "showFrame()", kGraphicsSourceFile, __LINE__);
    return hr;
}

bool Graphics::RenderDialogs3D(bool bShowDialogs, bool bShowMouse)
{
    // The scene may have left its own states behind, so culling and depth are switched off before
    // flat drawing starts.
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZWRITEENABLE, FALSE));
    if (m_pDlgSys && bShowDialogs)
    {
        // The interface panels' updates come with the in-game interface.
        m_pDlgSys->UpdateFrame();
        m_pDlgSys->Draw();
        cUIMessageSystem::Get().RefreshLogList();
        GetChatDialogSystem().RefreshLogList();
        m_pDlgSys->DrawComposition();
    }
    Scene* pScene = getCurrentScene();
    // The cursor's screen pass is drawn last, above the dialogs, and is the only step that can
    // make the answer false.
    if (bShowMouse && pScene)
        return pScene->DrawCursor(false);
    return true;
}

void Graphics::StartFadeIn(uint32_t durationMs)
{
    m_iFadeLevel = 100;
    m_bFadeOut = false;
    m_uFadeStart = GetTickCount();
    m_uFadeDuration = durationMs;
}

void Graphics::StartFadeOut(FadeCallback callback, uintptr_t value, uint32_t durationMs)
{
    // DrawFade does not release this hold when the fade ends.
    if (m_pDlgSys)
        m_pDlgSys->m_bHold = true;
    m_iFadeLevel = 0;
    m_bFadeOut = true;
    m_uFadeStart = GetTickCount();
    m_uFadeDuration = durationMs;
    m_pFadeCallback = callback;
    m_FadeCallbackValue = value;
}

void Graphics::DrawFade()
{
    // A fade-out starts at level 0, so the level alone cannot tell "nothing to do"; the flag keeps
    // a new fade-out alive.
    if (!m_bFadeOut && m_iFadeLevel == 0)
        return;
    const uint32_t now = GetTickCount();
    // A zero duration makes this window empty, so the division is never reached and the fade jumps
    // to its end level. A tick count that has wrapped below the start has the same effect.
    if (m_uFadeStart <= now && now < m_uFadeStart + m_uFadeDuration)
    {
        // Start 1000, duration 500 and now 1250 give 25000 / 500 = 50. The products may wrap, but
        // their unsigned difference stays right while 100 times the elapsed time fits 32 bits.
        // Inside the window p is at most 99, so a fade-out reaches 100 only through the else
        // branch.
        const uint32_t p = (now * 100u - m_uFadeStart * 100u) / m_uFadeDuration;
        m_iFadeLevel = m_bFadeOut ? int32_t(p) : 100 - int32_t(p);
    }
    else
        m_iFadeLevel = m_bFadeOut ? 100 : 0;

    if (m_iFadeLevel != 0)
    {
        SetScreenOverlayStates(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, kNoArgument);
        DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
        DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
        DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA));
        const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
        DXCALL(g_pRenderStateManager->SetVertexShader(fvf));
        // The level becomes the alpha of a black colour: 50 gives 127.5, cut to 127, so
        // 0x7F000000.
        const D3DCOLOR diffuse = D3DCOLOR(uint32_t(m_iFadeLevel * 2.55f) << 24);
        const float w = float(m_DXInfo.m_iRequestedWidth), h = float(m_DXInfo.m_iRequestedHeight);
        const FadeVertex quad[4] = {
            {0, 0, 0, 1.0f, diffuse, 0, 0, 0},
            {0, h, 0, 1.0f, diffuse, 0, 0, 0},
            {w, 0, 0, 1.0f, diffuse, 0, 0, 0},
            {w, h, 0, 1.0f, diffuse, 0, 0, 0},
        };
        DXCALL(m_DXInfo.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(FadeVertex)));
    }

    if (m_pFadeCallback && m_iFadeLevel == 100)
    {
        // The members are cleared before the call, so the callback runs once and may itself start
        // a fade-out with a new callback without losing it. The frame methods call DrawFade before
        // EndScene, so the callback runs while the scene is still open.
        const FadeCallback callback = m_pFadeCallback;
        const uintptr_t value = m_FadeCallbackValue;
        m_pFadeCallback = nullptr;
        m_FadeCallbackValue = 0;
        callback(value);
    }
}

namespace
{
int32_t SF_renderdialogs3D(GSInterpreter* p)
{
    int32_t value = 0;
    // A bad operand draws no frame.
    if (!p->PopInteger(value))
        return 0;
    RenderGameFrame(value != 0, false);
    return 0;
}
}  // namespace

const GSOperatorEntry g_GraphicsFunctions[] = {
    {"renderdialogs3D", SF_renderdialogs3D},
    {"play_bink", SF_play_bink},
    {nullptr, nullptr},
};
