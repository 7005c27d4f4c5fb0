/*
 * Brings the Direct3D device and the drawing helpers up and down, presents frames, and rebuilds
 * device resources after the device is lost. initialize creates the device before the managers and
 * buffers that depend on it, and shutdown releases the device last. Each frame ends in showFrame,
 * which may test the device and run RecoverLostDevice, a staged loop whose progress is kept in a
 * global. Pause count, recovery flag and shutdown flag together decide whether window changes are
 * allowed. Failed Direct3D calls pass through CheckDXResult, which remembers the latest one.
 */
#include "render/gfx_BaseGraphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "core/cProfileTimerSet.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "platform/win/WinApi.h"
#include "render/cDeviceCaps.h"
#include "render/cMaterialManager.h"
#include "render/cRenderStateManager.h"
#include "render/cBillboardSprite.h"
#include "render/cDXVertexBuffer.h"
#include "render/cDiagramOverlay.h"
#include "render/cDrawable.h"
#include "render/cGrannySystem.h"
#include "render/cParticleEmitter.h"
#include "render/cTextureManager.h"
#include "shell/BaseConfig.h"
#include "shell/GameInfo.h"
#include "shell/GameFrame.h"
#include "shell/util_Game.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
// Holds the most recent failure; successful calls do not clear it, and its count keeps growing.
DXErrorRecord s_LastDXError;

// The game's diagnostic stream writes nothing; messages meant for it are
// composed by their callers and dropped here.
void GameDiagnostic(const std::string&) {}

// The game's main log. The run logs of the game object are not built yet, so
// the renderer appends to the file itself, through this one function.
void WriteMainLog(std::string_view text)
{
    // Opened for appending and closed again on each call, so earlier text is kept. If the file
    // cannot be opened the text is dropped.
    if (FILE* f = cFileSystem::Open(u"Logs\\main_log.txt", "ab"))
    {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// The game object's script interpreter.
GSInterpreter* GameInterpreter() { return gGame.GetInterpreter(); }

// The player's balloon-help option (GAMEINFO_MOUSEHELP_ON).
bool MouseHelpOption() { return gGameInfo.m_bMouseHelpOn != 0; }

struct ErrorName
{
    HRESULT hr;
    const char* name;
};
const ErrorName kErrorNames[] = {
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG"},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"},
    {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE"},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
    {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_FAIL, "E_FAIL"},
};

// Returns a pointer into the given path, not a copy: "render/a.cpp" gives "a.cpp", a path ending
// in a separator gives an empty string, and so does null.
const char* BaseName(const char* pPath)
{
    if (!pPath)
        return "";
    const char* name = pPath;
    for (const char* p = pPath; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

// Cuts the pointer to 32 bits because the %x it is printed with reads an unsigned int, which is
// narrower than a pointer in a 64-bit build.
uint32_t LowAddress(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

const char* DXErrorName(HRESULT hr)
{
    for (const ErrorName& e : kErrorNames)
        if (e.hr == hr)
            return e.name;
    return "unknown error";
}

// Passes hr through unchanged, so a call can be wrapped in it and still be tested with FAILED.
HRESULT CheckDXResult(HRESULT hr, const char* pExpression, const char* pFile, int32_t line)
{
    if (hr >= 0)
        return hr;
    s_LastDXError.m_hr = hr;
    s_LastDXError.m_Expression = pExpression ? pExpression : "";
    s_LastDXError.m_File = BaseName(pFile);
    s_LastDXError.m_iLine = line;
    // The hexadecimal and decimal forms follow each other without a space: D3DERR_INVALIDCALL
    // prints as "#x8876086c-2005530516".
    s_LastDXError.m_Message = AFormat("DirectX error: %s at %s (%d):#x%x%d(\"%s\")\n", DXErrorName(hr),
                                      s_LastDXError.m_File.c_str(), line, unsigned(hr), int(hr),
                                      s_LastDXError.m_Expression.c_str());
    ++s_LastDXError.m_uCount;
    GameDiagnostic(s_LastDXError.m_Message);
    return hr;
}

const DXErrorRecord& GetLastDXError() { return s_LastDXError; }

float VectorLengthSq(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// Works component by component, so out may be the same array as a or b.
void VectorSubtract(float out[3], const float a[3], const float b[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

BaseGraphics::BaseGraphics() = default;

BaseGraphics::~BaseGraphics() = default;

bool BaseGraphics::HandleWindowMessage(HWND, UINT, WPARAM, LPARAM) { return false; }

bool BaseGraphics::initialize(HINSTANCE instance, HWND window, const char16_t* pDialogProject, bool bWindowed,
                              bool bDepthBuffer, bool bSecondFlag)
{
    m_hInstance = instance;
    m_hWnd = window;
    // Brought up again after a shutdown (a second game in the same process),
    // the graphics draw again.
    m_bShutDown = false;
    cProfileScope timer(u"BaseGraphics::initialize(): init framework");
    // The script functions are registered only when a dialog project is named.
    if (pDialogProject && *pDialogProject)
        RegisterDlgScriptFunctions(GameInterpreter());
    m_DXInfo.m_bWindowed = bWindowed;
    m_bDepthBuffer = bDepthBuffer;
    m_bSecondFlag = bSecondFlag;

    if (FAILED(m_DXInfo.CreateDirect3D()))
        return false;

    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    // The view takes the window's client size, while the device is asked for the size in the
    // settings; the two can differ.
    SetViewRect(0, 0, client.right - client.left, client.bottom - client.top);
    const BaseConfig& config = GetBaseConfig();
    m_DXInfo.m_iRequestedWidth = config.m_iWidth;
    m_DXInfo.m_iRequestedHeight = config.m_iHeight;
    m_DXInfo.m_iRequestedBits = config.m_iBitDepth;

    // Zero means success here.
    if (m_DXInfo.CreateDevice(window, static_cast<UINT>(config.m_iAdapter), HWND(), false) != 0)
        return false;

    WriteMainLog(">> BASEGRAPHICS LOGGING <<\r\n" + m_DXInfo.CapabilityReport(m_DXInfo.m_uAdapter));

    // This also creates the texture manager, whose constructor resets the class qualities and the
    // level skip. The settings must therefore be copied after this line, or they would be
    // overwritten with the defaults.
    m_pMaterialManager = std::make_unique<cMaterialManager>();
    if (m_DXInfo.m_iStatus != 0)
        return false;

    // The settings' qualities go to the texture cache; a low model quality
    // also makes reducible model textures skip their top mip level.
    g_iClassQuality[0] = config.m_iModelQuality;
    g_iClassQuality[1] = config.m_iInterfaceQuality;
    if (config.m_iModelQuality == 0)
        g_iLevelSkip = 1;
    // The sprite quad buffers and the particle quad buffers.
    InitQuadBuffers();
    InitParticleQuadBuffers();

    // Set only once everything above has succeeded; CanChangeWindow refuses until then.
    m_bInitialized = true;
    return true;
}

bool BaseGraphics::CreateDialogSystem()
{
    // Drops an existing dialog system first, so this can be called again to rebuild it.
    DestroyDialogSystem();
    CreateDlgSys(&m_pDlgSys, GameInterpreter(), m_DXInfo.TheD3DDevice(), nullptr, m_iViewExtentX, m_iViewExtentY,
                 2000000, 3221, 1091, 0, 0);
    OutputDebugStringA(
        AFormat("BaseGraphics: I have dlgsys at 0x%x, ressys at 0x%x\n", LowAddress(m_pDlgSys), LowAddress(g_pResSys)).c_str());
    bool bResult = true;
    const std::u16string& project = GetBaseConfig().m_DialogProject;
    if (m_pDlgSys && !project.empty())
        bResult = m_pDlgSys->LoadProject(project.c_str());
    // The pointer is tested again because CreateDlgSys reports through it. Having no project in
    // the settings counts as success.
    if (m_pDlgSys)
        m_pDlgSys->GetHelpCtrl()->SetEnabled(MouseHelpOption());
    return bResult;
}

bool BaseGraphics::DestroyDialogSystem()
{
    DestroyDlgSys(&m_pDlgSys);
    return true;
}

void BaseGraphics::shutdown()
{
    // What was built on the device goes before the device itself, and the device before the
    // Direct3D object that created it.
    DestroyDialogSystem();
    ReleaseDiagramPattern();
    ReleaseParticleQuadBuffers();
    m_DXInfo.ReleaseDevice();
    m_DXInfo.ReleaseDirect3D();
    m_bInitialized = false;
    m_bShutDown = true;
    // Leaves the count at 2 or more: 0 and 1 become 2, 4 becomes 5. A single pauseApp(false)
    // arriving later therefore cannot bring it down to zero.
    m_iPauseCount = std::max(m_iPauseCount + 1, 2);
}

void BaseGraphics::pauseApp(bool bPause)
{
    const int32_t before = m_iPauseCount;
    // Pauses nest: two calls with true need two with false to get back to the starting count.
    m_iPauseCount += bPause ? 1 : -1;
    GameDiagnostic(AFormat("BaseGraphics::pauseApp(%d -> %d )\n", before, m_iPauseCount));
}

bool BaseGraphics::CanChangeWindow() const
{
    // A window change during recovery would interfere with a device that is being reset, hence the
    // m_bRecovering test.
    return m_bInitialized && !m_bRecovering && IsRunning() && !m_bShutDown;
}

void BaseGraphics::SetWindowed(bool bWindowed)
{
    if (!CanChangeWindow())
        return;
    // The application counts as paused while the window and the flag change; the matching call
    // below has to be reached on every path.
    pauseApp(true);
    if (bWindowed)
    {
        RECT r{0, 0, 0, 0};
        GetWindowRect(m_hWnd, &r);
        // Keeps the window's top-left corner, gives it the view's size and takes it out of the
        // topmost group.
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, r.left, r.top, m_iViewExtentX, m_iViewExtentY, SWP_SHOWWINDOW);
    }
    // Only the flag changes here; this method does not reset the device itself.
    m_DXInfo.m_bWindowed = bWindowed;
    pauseApp(false);
}

bool BaseGraphics::HideCursorIfFullscreen()
{
    if (!CanChangeWindow() || m_DXInfo.m_bWindowed)
        return false;
    // A null cursor handle removes the cursor from the screen. In windowed mode the method returns
    // earlier and leaves the cursor alone.
    SetCursor(HCURSOR());
    return true;
}

// ---------------------------------------------------------------------------
// Frames and the lost device

int32_t g_iLostDeviceStage = 0;
// Counts recoveries that ended with an unexpected result after the restore; a successful recovery
// sets it back to 0.
int32_t g_iLostDeviceFailures = 0;

namespace
{
bool IsLostOrNotReset(HRESULT hr) { return hr == D3DERR_DEVICELOST || hr == D3DERR_DEVICENOTRESET; }

// The pause inside the recovery: the game keeps ticking (its frames are
// skipped while the device test fails). False when WM_QUIT arrived.
bool Wait(uint32_t ms)
{
    // Counts in steps of 5, so 500 means 100 rounds; time spent drawing is not subtracted and the
    // real pause can be longer. When the game's quit flag ends the loop the result is still true,
    // so callers have to test that flag themselves.
    for (uint32_t t = 0; t < ms && !gGame.m_bQuit; t += 5)
    {
        if (!PumpMessages(&gGame, 5))
            return false;
        Render3DEnvironment();
    }
    return true;
}
}  // namespace

HRESULT BaseGraphics::showFrame(bool bTestDevice)
{
    // The picture is taken before Present, since the back buffer's contents are not guaranteed
    // afterwards. The request is cleared even when the buffer cannot be locked, so it does not
    // return on the next frame.
    if (m_bScreenShotRequested)
    {
        if (m_DXInfo.m_bLockableBackBuffer)
            ScreenShot();
        m_bScreenShotRequested = false;
    }
    ++m_DXInfo.m_uFrameCount;
    IDirect3DDevice8* device = m_DXInfo.TheD3DDevice();
    const HRESULT hr = device ? device->Present(nullptr, nullptr, HWND(), nullptr) : E_FAIL;
    // In this mode the result is 1 for a usable device and 0 otherwise, and Present's own result
    // is dropped. Neither value is negative, so FAILED cannot be used on it.
    if (bTestDevice)
        return TestDevice(true) ? 1 : 0;
    return hr;
}

bool BaseGraphics::TestDevice(bool bRecover)
{
    IDirect3DDevice8* device = m_DXInfo.TheD3DDevice();
    if (!device)
        return false;
    HRESULT hr = device->TestCooperativeLevel();
    // Without bRecover this is a plain query that changes nothing.
    if (hr == D3DERR_DEVICELOST && bRecover)
        hr = RecoverLostDevice();
    return hr >= 0;
}

// Works through g_iLostDeviceStage: 0 waits until a reset is possible, 1 releases device
// resources, 2 resets, 3 restores, 4 checks the result. The stage is global, so a call that leaves
// early is resumed by the next one at the stage reached, without releasing or resetting again.
HRESULT BaseGraphics::RecoverLostDevice()
{
    IDirect3DDevice8* device = m_DXInfo.TheD3DDevice();
    if (!device)
        return E_FAIL;
    HRESULT hr = device->TestCooperativeLevel();
    while (IsLostOrNotReset(hr) && !gGame.m_bQuit)
    {
        m_bRecovering = true;
        Sleep(5);
        if (g_iLostDeviceStage == 0)
        {
            // Until the device can be reset; a device that is usable again
            // ends the wait too (the loop test then ends the recovery).
            while (hr == D3DERR_DEVICELOST)
            {
                // WM_QUIT ends the recovery at once; the stage keeps its value.
                if (!Wait(500))
                    return 1;
                if (gGame.m_bQuit)
                    break;
                hr = device->TestCooperativeLevel();
            }
            // Reached with success, another error, or a quit request; in each case the loop
            // condition above ends the loop, and no resources are released.
            if (hr != D3DERR_DEVICENOTRESET)
                continue;
            g_iLostDeviceStage = 1;
        }
        if (g_iLostDeviceStage == 1)
        {
            // Direct3D 8 refuses to reset a device while resources in its default memory pool
            // still exist, so the buffers have to be gone before stage 2.
            cDXVertexBufferPool::ReleaseAllPools();
            if (g_pGrannySystem)
                g_pGrannySystem->ReleaseDeviceBuffers();
            ReleaseDiagramOverlayBuffers();
            ReleaseParticleQuadBuffers();
            ReleaseQuadBuffers();
            ResetDebugLineBatch();
            // Zero asks the device to evict all managed resources from video memory; their
            // system-memory copies remain.
            device->ResourceManagerDiscardBytes(0);
            g_iLostDeviceStage = 2;
        }
        // Goes back to the loop condition, which then ends the recovery before a reset is tried.
        if (gGame.m_bQuit)
            continue;
        if (g_iLostDeviceStage == 2)
        {
            if (!Wait(750))
                return 1;
            if (FAILED(m_DXInfo.ResetDevice()))
            {
                // Marking the device as lost keeps the loop running. The stage stays 2, so the
                // next round waits and resets again but does not repeat the release.
                hr = D3DERR_DEVICELOST;
                continue;
            }
            g_iLostDeviceStage = 3;
        }
        if (g_iLostDeviceStage == 3)
        {
            if (!Wait(1000))
                return 1;
            // A reset puts the device's states back to Direct3D's defaults, so the renderer's own
            // defaults have to be set again before anything draws.
            g_pRenderStateManager->RestoreDefaults(true);
            HRESULT restored = cDXVertexBufferPool::RecreateAllPools();
            // Each restore step runs only if the ones before it succeeded; without a Granny system
            // that step is passed over.
            if (g_pGrannySystem && SUCCEEDED(restored))
                restored = g_pGrannySystem->RestoreDeviceBuffers();
            if (SUCCEEDED(restored))
                cTerrainPatchGrid::CreateSharedIndexBuffers(true);
            g_iLostDeviceStage = 4;
        }
        hr = device->TestCooperativeLevel();
        if (SUCCEEDED(hr) || hr == D3DERR_DEVICELOST)
            continue;
        // Another result ends the call with it; the stage stays 4.
        ++g_iLostDeviceFailures;
        return hr;
    }
    // Also reached when the device was usable on entry and the loop never ran. Clearing the stage
    // makes the next loss start from the beginning, and clearing m_bRecovering allows window
    // changes again.
    if (hr >= 0)
    {
        m_DXInfo.SetDefaultViewport();
        g_iLostDeviceStage = 0;
        g_iLostDeviceFailures = 0;
        m_bRecovering = false;
    }
    return hr;
}

void BaseGraphics::GetViewRect(int32_t rect[4]) const
{
    rect[0] = m_iViewX;
    rect[1] = m_iViewY;
    // The last two entries are width and height, not the right and bottom edges.
    rect[2] = m_iViewExtentX;
    rect[3] = m_iViewExtentY;
}

void BaseGraphics::SetViewRect(int32_t x, int32_t y, int32_t extentX, int32_t extentY)
{
    m_iViewX = x;
    m_iViewY = y;
    m_iViewExtentX = extentX;
    m_iViewExtentY = extentY;
}

HRESULT BaseGraphics::SetViewportFromRect(bool bWithOrigin)
{
    D3DVIEWPORT8 view{0, 0, DWORD(m_iViewExtentX), DWORD(m_iViewExtentY), 0.0f, 1.0f};
    // Saved before the origin is applied, so m_LastViewport has X and Y at 0 even when the device
    // gets an offset, and it is stored even if the call below fails.
    m_LastViewport = view;
    if (bWithOrigin)
    {
        view.X = DWORD(m_iViewX);
        view.Y = DWORD(m_iViewY);
    }
    const HRESULT hr = DXCALL(g_pRenderStateManager->SetViewport(&view));
    if (FAILED(hr))
        GameDiagnostic(AFormat("Set viewport failed: hr = #x%x (16 bit: #x%x) %d \n", unsigned(hr),
                               unsigned(hr) & 0xFFFF, int(hr & 0xFFFF)));
    return hr;
}

// Prepares flat drawing over the finished scene. The same operation and arguments serve colour and
// alpha, and nothing is restored afterwards.
void BaseGraphics::SetScreenOverlayStates(DWORD op, DWORD arg1, DWORD arg2)
{
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZWRITEENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_SPECULARENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_FOGENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLOROP, op));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG1, arg1));
    // With kNoArgument the second argument keeps its earlier value, which suits operations that
    // read only the first.
    if (arg2 != kNoArgument)
        DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG2, arg2));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAOP, op));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg1));
    if (arg2 != kNoArgument)
        DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg2));
    // Disabling stage 1 ends the texture cascade, so only stage 0 shapes the result.
    DXCALL(g_pRenderStateManager->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE));
    DXCALL(g_pRenderStateManager->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE));
    // Both textures are unbound, so a caller that draws with a texture has to bind it after this
    // call.
    DXCALL(g_pRenderStateManager->SetTexture(0, nullptr));
    DXCALL(g_pRenderStateManager->SetTexture(1, nullptr));
}

bool BaseGraphics::DrawDebugText(int32_t x, int32_t y, const char16_t* pText)
{
    SetScreenOverlayStates(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    // The text is drawn with the dialog system's resource font "system" (loaded on
    // its first use), left-justified into the box (x, y)-(x + 800, y + 600).
    ResItem* pResource = g_pResSys && pText ? g_pResSys->FindResource(u"system") : nullptr;
    // static_cast does not check the type, so IsFont has to be asked first. A null text or a
    // missing resource system skips the drawing, but the overlay states above are set all the
    // same.
    if (pResource && pResource->IsFont()) {
        ResFont* pFont = static_cast<ResFont*>(pResource);
        pFont->Load();
        pFont->DrawText(pText, ResFont::Box{x, y, 800, 600}, ResFont::JUSTIFY_LEFT, -1, 0, 0, true, 50, nullptr);
    }
    return false;
}

void BaseGraphics::ScreenShot()
{
    IDirect3DDevice8* device = m_DXInfo.TheD3DDevice();
    IDirect3DSurface8* surface = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)))
    {
        GameDiagnostic("ScreenShot(): GetBackBuffer failed.\n");
        return;
    }
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->GetDesc(&desc)) || FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        // GetBackBuffer added a reference to the surface, so every exit after it has to release
        // it.
        surface->Release();
        return;
    }

    std::u16string name;
    // Takes the first number whose file cannot be opened. %3d pads with spaces, so 7 gives
    // "screenshot  7.bmp". If all 1000 names are taken, name stays empty and no picture is
    // written.
    for (int i = 0; i < 1000 && name.empty(); ++i)
    {
        std::u16string candidate = WidenBytes(AFormat("screenshot%3d.bmp", i));
        if (FILE* existing = cFileSystem::Open(candidate, "rb"))
            std::fclose(existing);
        else
            name = candidate;
    }

    if (!name.empty())
    {
        const BaseConfig& config = GetBaseConfig();
        const int32_t width = std::max(config.m_iWidth, 0), height = std::max(config.m_iHeight, 0);
        // Bitmap rows are padded to a multiple of 4 bytes: a width of 801 needs 2403 bytes and
        // gets 2404.
        const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
        const bool b16 = desc.Format == D3DFMT_R5G6B5;
        std::vector<uint8_t> bytes;
        cByteWriter out(bytes);
        out.WriteU8('B');
        out.WriteU8('M');
        out.WriteU32(0);  // file size, patched below
        out.WriteU16(0);
        out.WriteU16(0);
        // Offset of the pixel data: 14 bytes of file header plus the 40-byte info header that
        // follows.
        out.WriteU32(54);
        out.WriteU32(40);
        out.WriteS32(width);
        // A positive height tells readers that the rows are stored from the bottom up, which the
        // loop below has to match.
        out.WriteS32(height);
        out.WriteU16(1);
        out.WriteU16(24);
        out.WriteU32(0);
        out.WriteU32(0);
        out.WriteS32(2834);
        out.WriteS32(2834);
        out.WriteU32(0);
        out.WriteU32(0);
        // Rows from the bottom up; pixels the back buffer does not have (when
        // the settings' size exceeds it) are written black.
        for (int32_t y = height - 1; y >= 0; --y)
        {
            // Rows are found through Pitch, because the surface may hold extra bytes after the
            // visible pixels of a row.
            const uint8_t* row = y < int32_t(desc.Height)
                                     ? static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch)
                                     : nullptr;
            for (int32_t x = 0; x < width; ++x)
            {
                uint8_t b = 0, g = 0, r = 0;
                if (row && x < int32_t(desc.Width))
                {
                    if (b16)
                    {
                        uint16_t p;
                        // Widens 5-6-5 pixels by shifting and leaves the low bits zero: 0xFFFF
                        // becomes blue 248, green 252, red 248, not full white.
                        std::memcpy(&p, row + size_t(x) * 2, 2);
                        b = uint8_t((p & 0x1F) << 3);
                        g = uint8_t((p >> 3) & 0xFC);
                        r = uint8_t((p >> 8) & 0xF8);
                    }
                    else
                    {
                        // Formats other than 5-6-5 are read as 4 bytes per pixel in the order
                        // blue, green, red; the fourth byte is left out.
                        const uint8_t* p = row + size_t(x) * 4;
                        b = p[0], g = p[1], r = p[2];
                    }
                }
                out.WriteU8(b);
                out.WriteU8(g);
                out.WriteU8(r);
            }
            for (size_t pad = size_t(width) * 3; pad < rowBytes; ++pad)
                out.WriteU8(0);
        }
        // The file size sits at offset 2, right after the two letters, and is known only now that
        // the rows are written.
        out.PatchU32(2, uint32_t(bytes.size()));
        if (FILE* f = cFileSystem::Open(name, "w+b"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    // Reached whether or not a file was written; the lock has to end before the surface is
    // released.
    surface->UnlockRect();
    surface->Release();
}
