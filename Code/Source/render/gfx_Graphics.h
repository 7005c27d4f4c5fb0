// The one graphics object of the game, gGraphics.
#pragma once

#include <cstdint>

#include "render/gfx_BaseGraphics.h"

class Graphics : public BaseGraphics
{
public:
    using FadeCallback = void (*)(uintptr_t);

    Graphics();

    // False without a dialog system; otherwise the dialog system's answer.
    bool HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // A full frame, or the dialogs only; the Direct3D result. No frame is
    // drawn yet: both answer success.
    HRESULT render(bool bShowDialogs, bool bShowMouse);
    HRESULT renderDialogsOnly(bool bShowDialogs, bool bShowMouse);

protected:
    int32_t m_iFadeLevel = 0;    // 0 no fade ... 100 black
    bool m_bFadeOut = false;     // fading to black, or black
    uint32_t m_uFadeStart = 0;   // GetTickCount milliseconds
    uint32_t m_uFadeDuration = 0;
    FadeCallback m_pFadeCallback = nullptr;
    uintptr_t m_FadeCallbackValue = 0;
};

extern Graphics gGraphics;
