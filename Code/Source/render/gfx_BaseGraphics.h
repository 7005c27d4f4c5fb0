// The graphics object's base: owns the Direct3D objects (through its
// DirectXInfo), the dialog system and the material manager, and knows the
// current scene. It starts the device, pauses and resumes, keeps the view
// rectangle and viewport, draws debug text and writes screenshots.
//
// CheckDXResult is the test every Direct3D call and every render-state cache
// call of the renderer passes through, with the call's text, source file and
// line; DXCALL(expr) passes the expression's own text, DXCALL_TEXT(expr,
// text) a text of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d/D3DDevice.h"
#include "render/DirectXInfo.h"

class DlgSys;
class Scene;
class cMaterialManager;

// The last failure CheckDXResult saw (count 0 while none has happened).
struct DXErrorRecord
{
    HRESULT m_hr = 0;
    std::string m_Expression;
    std::string m_File;     // the source file's name, without its folder
    int32_t m_iLine = 0;
    std::string m_Message;  // "DirectX error: ..." as composed for the diagnostics
    uint32_t m_uCount = 0;  // failures seen since start
};

HRESULT CheckDXResult(HRESULT hr, const char* pExpression, const char* pFile, int32_t line);
const DXErrorRecord& GetLastDXError();
// The name of a Direct3D result ("unknown error" for one the table lacks).
const char* DXErrorName(HRESULT hr);

#define DXCALL(expr) CheckDXResult((expr), #expr, __FILE__, __LINE__)
// The same with the text recorded for the call given separately.
#define DXCALL_TEXT(expr, text) CheckDXResult((expr), text, __FILE__, __LINE__)

// Small vector helpers on three floats.
float VectorLengthSq(const float v[3]);
void VectorSubtract(float out[3], const float a[3], const float b[3]);

// The lost-device recovery's stage (0 waiting, 1 release, 2 reset, 3 restore,
// 4 final test) and its count of failed final tests; both 0 at start and after
// a successful recovery.
extern int32_t g_iLostDeviceStage;
extern int32_t g_iLostDeviceFailures;

class BaseGraphics
{
public:
    BaseGraphics();
    virtual ~BaseGraphics();
    BaseGraphics(const BaseGraphics&) = delete;
    BaseGraphics& operator=(const BaseGraphics&) = delete;

    virtual bool HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Creates Direct3D and the device on the settings' mode and writes the
    // capability report to the main log. The depth-buffer flag is kept for
    // the scene's set-up; the second flag is kept and has no effect.
    bool initialize(HINSTANCE instance, HWND window, const char16_t* pDialogProject, bool bWindowed,
                    bool bDepthBuffer, bool bSecondFlag);
    bool CreateDialogSystem();
    bool DestroyDialogSystem();
    void shutdown();

    // Pausing adds one to the pause counter, resuming takes one away; the
    // object runs only while the counter is below 1 (it is 2 after construction).
    void pauseApp(bool bPause);
    bool IsRunning() const { return m_iPauseCount < 1; }
    void SetWindowed(bool bWindowed);
    bool HideCursorIfFullscreen();

    void RequestScreenShot() { m_bScreenShotRequested = true; }
    void ScreenShot();

    HRESULT SetViewportFromRect(bool bWithOrigin);

    // Takes a requested screenshot, counts the frame and presents it; with
    // bTestDevice the answer is 1 for a usable device and 0 otherwise.
    HRESULT showFrame(bool bTestDevice);
    // Whether the device can draw; a lost device is recovered first when asked.
    bool TestDevice(bool bRecover);
    // Waits for a lost device, releases what lives in the default pool,
    // resets the device and restores the state and buffers; 1 when a quit
    // cut a wait short. The stage survives between calls.
    HRESULT RecoverLostDevice();
    bool DrawDebugText(int32_t x, int32_t y, const char16_t* pText);

    DirectXInfo* GetDirectXInfo() { return &m_DXInfo; }
    Scene* getCurrentScene() const { return m_pCurrentScene; }
    void setCurrentScene(Scene* pScene) { m_pCurrentScene = pScene; }
    DlgSys* GetDlgSys() const { return m_pDlgSys; }
    cMaterialManager* GetMaterialManager() const { return m_pMaterialManager.get(); }

    int32_t GetPauseCount() const { return m_iPauseCount; }
    bool IsInitialized() const { return m_bInitialized; }
    bool IsRecovering() const { return m_bRecovering; }
    void SetRecovering(bool bRecovering) { m_bRecovering = bRecovering; }
    bool HasDepthBuffer() const { return m_bDepthBuffer; }
    bool IsShutDown() const { return m_bShutDown; }
    bool IsScreenShotRequested() const { return m_bScreenShotRequested; }
    void ClearScreenShotRequest() { m_bScreenShotRequested = false; }

    const D3DVIEWPORT8& GetLastViewport() const { return m_LastViewport; }
    // The view rectangle (x, y, extent x, extent y): the window's client area
    // after initialize; a map may store its own around its drawing.
    void GetViewRect(int32_t rect[4]) const;
    void SetViewRect(int32_t x, int32_t y, int32_t extentX, int32_t extentY);

protected:
    // Running, initialized, not recovering and not shut down.
    bool CanChangeWindow() const;
    // The states of flat drawing over the screen: no alpha test, depth,
    // culling, lighting, specular or fog; stage 0 colour and alpha through op
    // with its arguments (arg2 kNoArgument: left as it is); stage 1 off; no
    // textures.
    static constexpr DWORD kNoArgument = 0xFFFFFFFF;
    static void SetScreenOverlayStates(DWORD op, DWORD arg1, DWORD arg2);

    D3DVIEWPORT8 m_LastViewport{};
    DlgSys* m_pDlgSys = nullptr;
    HWND m_hWnd;
    HINSTANCE m_hInstance;
    DirectXInfo m_DXInfo;
    Scene* m_pCurrentScene = nullptr;
    std::unique_ptr<cMaterialManager> m_pMaterialManager;
    int32_t m_iPauseCount = 2;
    bool m_bInitialized = false;
    bool m_bRecovering = false;
    bool m_bDepthBuffer = false;
    bool m_bSecondFlag = false;
    bool m_bShutDown = false;
    bool m_bScreenShotRequested = false;
    int32_t m_iViewX = 0;
    int32_t m_iViewY = 0;
    int32_t m_iViewExtentX = 0;
    int32_t m_iViewExtentY = 0;
};
