#include "shell/util_Game.h"

#include <ctime>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/RandomGenerator.h"
#include "dialog/DlgSys.h"
#include "platform/win/WinApi.h"
#include "render/gfx_Graphics.h"
#include "shell/BaseConfig.h"
#include "shell/GameOperatorTable.h"
#include "shell/cGameCallbackTable.h"

cGame gGame;
bool gShowDialogs = true;

cBaseGame* GetBaseGame()
{
    return &gGame;
}

// ----- cBaseGame ------------------------------------------------------------------------

cBaseGame::~cBaseGame() = default;

GSInterpreter* cBaseGame::CreateInterpreter()
{
    m_pInterpreter.reset();
    // Each game run starts a new script log.
    cFileSystem::Remove(u"GS.LOG");
    m_pInterpreter = CreateGameInterpreter();
    // What the scripts print is collected in the log stream too.
    m_pInterpreter->m_SecondOutputHook = [this](const char16_t* pText) {
        m_LogStream += pText ? pText : u"";
        return 0;
    };
    return m_pInterpreter.get();
}

void cBaseGame::DestroyInterpreter()
{
    m_pInterpreter.reset();
}

bool cBaseGame::initialize(BaseGraphics* pGraphics)
{
    m_pGraphics = pGraphics;
    int32_t seed = GetBaseConfig().m_iRandomSeed;
    if (seed == 0)
        seed = static_cast<int32_t>(std::time(nullptr));
    if (seed < 2)
        seed += 2;
    g_randomGenerator.SetState(seed);
    return true;
}

bool cBaseGame::cleanup()
{
    if (m_bCleaned)
        return true;
    m_bCleaned = true;
    m_LogStream.clear();
    m_pInterpreter.reset();
    return true;
}

int32_t cBaseGame::MessageBox(const char16_t* pText, const char16_t* pCaption, uint32_t uStyle, bool bAskToDebug)
{
    gGraphics.pauseApp(true);
    const int32_t answer = MessageBoxW(m_hWnd, pText, pCaption, uStyle | MB_TOPMOST);
    gGraphics.pauseApp(false);
    if (bAskToDebug && answer == IDRETRY)
        OutputDebugStringA("cBaseGame::MessageBox - retry asked for the debugger\n");
    return answer;
}

void cBaseGame::FlushLogStream()
{
    if (!m_LogStream.empty())
        OutputDebugStringW(m_LogStream.c_str());
    m_LogStream.clear();
}

// ----- cGame ---------------------------------------------------------------------------

cGame::cGame() = default;

cGame::~cGame()
{
    cleanup();
}

bool cGame::initialize(BaseGraphics* pGraphics)
{
    return cBaseGame::initialize(pGraphics);
}

bool cGame::cleanup()
{
    if (m_bEarlyExit || m_bCleaned)
        return true;
    m_PlayerList.DeleteAll();
    g_DialogCallQueue.Clear();
    return cBaseGame::cleanup();
}

bool cGame::exitGame()
{
    PostMessage(m_hWnd, WM_CLOSE, 0, 0);
    return true;
}

DlgSys* cGame::GetDlgSys() const
{
    return g_pDlgSys;
}

bool cGame::IsRunningUnpaused() const
{
    return (m_uFlags & GAME_FLAG_GAME_START) && gGraphics.GetPauseCount() < 1;
}

void cGame::ReadModifierKeys()
{
    auto held = [](int vk) -> uint8_t { return (GetAsyncKeyState(vk) & 0x8000) ? 1 : 0; };
    m_bCtrl = held(VK_CONTROL);
    m_bShift = held(VK_SHIFT);
    m_bAlt = held(VK_MENU);
    m_bSpace = held(VK_SPACE);
}

bool cGame::OnLeftButtonUp(int32_t x, int32_t y)
{
    m_Mouse.m_iX = x;
    m_Mouse.m_iY = y;
    // A release without a recorded press (the press went to a dialog) is not taken.
    if (!m_Mouse.m_bLeftDown)
        return false;
    m_Mouse.m_bLeftDown = 0;
    const int32_t now = static_cast<int32_t>(GetTickCount());
    if (m_Mouse.m_iLastLeftClick < 0 || now - m_Mouse.m_iLastLeftClick >= m_Mouse.m_iDoubleClickMs)
    {
        m_Mouse.m_iLastLeftClick = now;
        m_Mouse.m_iLeftClicks = 0;
        return false;
    }
    if (++m_Mouse.m_iLeftClicks == 1)
        return OnLeftDoubleClick(x, y);
    return false;
}

bool cGame::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_Mouse.m_iX = x;
    m_Mouse.m_iY = y;
    m_Mouse.m_bLeftDown = 1;
    m_Mouse.m_iLastButtonDown = static_cast<int32_t>(GetTickCount());
    return true;
}

bool cGame::OnLeftDoubleClick(int32_t x, int32_t y)
{
    m_Mouse.m_iX = x;
    m_Mouse.m_iY = y;
    return true;
}

void cGame::CancelMouseCapture()
{
    if (!GetCurrentMap())
        return;
    m_Mouse.m_bLeftDown = 0;
    m_Mouse.m_iLastLeftClick = static_cast<int32_t>(GetTickCount());
    m_Mouse.m_iLeftClicks = 0;
}
