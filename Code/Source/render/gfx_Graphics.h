// The one graphics object of the game, gGraphics: the full frame (scene, then
// dialogs), the dialog-only frame, and the screen fade.
#pragma once

#include <cstdint>

#include "core/GSObject.h"
#include "render/gfx_BaseGraphics.h"

class Graphics : public BaseGraphics
{
public:
    using FadeCallback = void (*)(uintptr_t);

    Graphics();

    // False without a dialog system; otherwise the dialog system's answer.
    bool HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The full frame: with a current map the target and depth are cleared;
    // the scene renders unless a full-screen dialog is open; then the
    // dialogs, the fade and the debug overlay; Present. The first failure is
    // the result.
    HRESULT render(bool bShowDialogs, bool bShowMouse);
    // Clear, the dialogs and the fade, Present; no scene.
    HRESULT renderDialogsOnly(bool bShowDialogs, bool bShowMouse);
    // The dialogs (and the cursor's screen pass) over what is drawn.
    bool RenderDialogs3D(bool bShowDialogs, bool bShowMouse);

    // Fades over duration milliseconds of GetTickCount: in from black, or out
    // to black, after which the callback runs once with its value.
    void StartFadeIn(uint32_t durationMs);
    void StartFadeOut(FadeCallback callback, uintptr_t value, uint32_t durationMs);
    // Draws the fade's black quad over the screen; a finished fade-out stays
    // black until the next fade-in.
    void DrawFade();

    int32_t GetFadeLevel() const { return m_iFadeLevel; }
    bool IsFadingOut() const { return m_bFadeOut; }

    // One-shot view requests of the scripts, each taken by the frame that handles it.
    struct ViewRequests
    {
        uint8_t scrollFaster = 0, scrollSlower = 0;
        uint8_t zoomIn = 0, zoomOut = 0;
        uint8_t pZoomIn = 0, pZoomOut = 0;
    };
    ViewRequests m_ViewRequests;

protected:
    int32_t m_iFadeLevel = 0;    // 0 no fade ... 100 black
    bool m_bFadeOut = false;     // fading to black, or black
    uint32_t m_uFadeStart = 0;   // GetTickCount milliseconds
    uint32_t m_uFadeDuration = 0;
    FadeCallback m_pFadeCallback = nullptr;
    uintptr_t m_FadeCallbackValue = 0;
};

extern Graphics gGraphics;

// renderdialogs3D (null-terminated).
extern const GSOperatorEntry g_GraphicsFunctions[];
