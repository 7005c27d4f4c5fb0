#include "shell/util_Game.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "ai/cFindMove.h"
#include "battle/cBattleMapDatabase.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleUnitAI_Tuning.h"
#include "core/CrtRand.h"
#include "editors/cCastleLayoutList.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "core/cFileLoader.h"
#include "houses/cHeraldrySystem.h"
#include "interface/cUnitPortrait.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "core/cProfileTimerSet.h"
#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "core/WideFormat.h"
#include "core/RandomGenerator.h"
#include "core/ScriptDebugger.h"
#include "client/cAnimSetManager.h"
#include "client/cClientBattle.h"
#include "dialog/DlgSys.h"
#include "platform/win/WinApi.h"
#include "dialog/DlgSlider.h"
#include "maps/cKingdomMap.h"
#include "render/cGrannySystem.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "render/gfx_dx8rad3d.h"
#include "shell/BaseConfig.h"
#include "shell/GameOperatorTable.h"
#include "shell/cGameCallbackTable.h"
#include "sound/cSoundManager.h"

cGame gGame;
uint32_t& gDebugFlags = gGame.m_uDebugFlags;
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
    // Script errors and what scripts print go to the log stream, each text on a
    // line of its own, and not to the script log while the stream exists (until
    // the clean-up deletes it). Both hook slots hold the same hook.
    const GSInterpreter::TextHook toLogStream = [this](const char16_t* pText) {
        if (m_bCleaned)
            return 0;
        m_LogStream += pText ? pText : u"";
        m_LogStream += u'\n';
        return 1;
    };
    m_pInterpreter->m_ErrorOutputHook = toLogStream;
    m_pInterpreter->m_SecondOutputHook = toLogStream;
    return m_pInterpreter.get();
}

void cBaseGame::DestroyInterpreter()
{
    m_pInterpreter.reset();
}

bool cBaseGame::initialize(BaseGraphics* pGraphics)
{
    m_pGraphics = pGraphics;
    // A run cleans up at its end again, though a run before it in the same
    // process did.
    m_bCleaned = false;
    int32_t seed = GetBaseConfig().m_iRandomSeed;
    // A run that must repeat itself (the screen tests) names its seed.
    if (const char* env = std::getenv("GAME_RANDOM_SEED"); seed == 0 && env && *env)
        seed = int32_t(std::strtol(env, nullptr, 10));
    if (seed == 0)
        seed = static_cast<int32_t>(std::time(nullptr));
    if (seed < 2)
        seed += 2;
    g_randomGenerator.SetState(seed);
    // The runtime's sequence (the fields' overlay pages draw from it) starts
    // from the same seed, so one seed makes one game.
    CrtSrand(unsigned(seed));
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
        EnterDebugger();
    return answer;
}

void cBaseGame::FlushLogStream()
{
    if (!m_LogStream.empty())
        OutputDebugStringW(m_LogStream.c_str());
    m_LogStream.clear();
}

bool GMCallback::Execute(GSInterpreter* pInterp)
{
    for (const GSObject& arg : m_Args)
        pInterp->PushObject(arg);
    pInterp->CallChecked(m_uProcedure, m_uObject, -static_cast<int32_t>(m_Args.size()));
    return true;
}

void cBaseGame::PostGameMessage(uint32_t uProcedure, uint32_t uObject, std::vector<GSObject> args)
{
    PostGameMessage(std::make_unique<GMCallback>(uProcedure, uObject, std::move(args)));
}

void cBaseGame::PostGameMessage(std::unique_ptr<GameMessage> pMessage)
{
    if (!pMessage)
        return;
    std::lock_guard<std::mutex> lock(m_GameMessageLock);
    m_GameMessages.push_back(std::move(pMessage));
}

bool cBaseGame::DrainGameMessages()
{
    std::lock_guard<std::mutex> lock(m_GameMessageLock);
    while (!m_GameMessages.empty())
    {
        if (!m_pInterpreter || !m_GameMessages.front()->Execute(m_pInterpreter.get()))
            return false;
        m_GameMessages.pop_front();
    }
    return true;
}

void cBaseGame::ClearGameMessages()
{
    std::lock_guard<std::mutex> lock(m_GameMessageLock);
    m_GameMessages.clear();
}

size_t cBaseGame::GameMessageCount()
{
    std::lock_guard<std::mutex> lock(m_GameMessageLock);
    return m_GameMessages.size();
}

// ----- cGame ---------------------------------------------------------------------------

cGame::cGame()
    : m_pUnitTypes(std::make_unique<cUnitTypeDatabase>()),
      m_pCastleComponents(std::make_unique<cCastleComponentDatabase>()),
      m_pBattleMaps(std::make_unique<cBattleMapDatabase>()),
      m_pBinkPlayer(std::make_unique<cBinkPlayer>()),
      m_pRatingSystem(std::make_unique<cRatingSystem>()),
      m_pRatingSystemDB(std::make_unique<cRatingSystemDB>()),
      m_pRatingsDB(std::make_unique<cRatingsDB>(*m_pRatingSystem))
{
    // The animation set tables (empty until the start-up reads them).
    m_pGenericAnimSets = std::make_unique<cGenericAnimSetManager>();
    m_pCombatAnimSets = std::make_unique<cCombatAnimSetManager>();
    m_pChoreographies = std::make_unique<cChoreographyAnimSetManager>();
    if (!g_pRatingSystem)
        g_pRatingSystem = m_pRatingSystem.get();
    if (!g_pUser)
        g_pUser = &m_User;
    // The program file's own version resource, where the platform has one.
    DWORD handle = 0;
    const DWORD size = OsGetFileVersionInfoSize(u"game", &handle);
    std::vector<uint8_t> block(size);
    void* pTranslation = nullptr;
    UINT length = 0;
    if (size && OsGetFileVersionInfo(u"game", handle, size, block.data()) &&
        OsVerQueryValue(block.data(), u"\\VarFileInfo\\Translation", &pTranslation, &length) && length >= 4)
    {
        const uint16_t* pWords = static_cast<const uint16_t*>(pTranslation);
        const std::u16string key = WFormat(u"\\StringFileInfo\\%04x%04x\\ProductVersion", pWords[0], pWords[1]);
        void* pText = nullptr;
        if (OsVerQueryValue(block.data(), key.c_str(), &pText, &length))
            SetVersion(static_cast<const char16_t*>(pText));
    }
}

bool cGame::SetVersion(const char16_t* pProductVersion)
{
    unsigned parts[3] = {0, 0, 0};
    const char16_t* p = pProductVersion;
    for (int i = 0; i < 3; ++i)
    {
        if (!p || *p < u'0' || *p > u'9')
            return false;
        uint64_t v = 0;
        while (*p >= u'0' && *p <= u'9')
            v = std::min<uint64_t>(v * 10 + (*p++ - u'0'), 0xFFFFFFFFu);
        parts[i] = static_cast<unsigned>(v);
        if (i < 2 && *p++ != u'.')
            return false;
    }
    m_uVersionMajor = static_cast<uint8_t>(parts[0]);
    m_uVersionMinor = static_cast<uint8_t>(parts[1]);
    m_uVersionBuild = static_cast<uint16_t>(parts[2]);
    m_uVersionWord = (uint32_t(m_uVersionMajor) << 8 | m_uVersionMinor) << 16 | m_uVersionBuild;
    m_VersionText = WFormat(u"%u.%02u (%04u)", unsigned(m_uVersionMajor), unsigned(m_uVersionMinor),
                            unsigned(m_uVersionBuild));
    m_ShortVersionText = WFormat(u"%u.%02u", unsigned(m_uVersionMajor), unsigned(m_uVersionMinor));
    return true;
}

cGame::~cGame()
{
    m_pBinkPlayer->Stop();
    cleanup();
    // A network message system closes its session: it goes before the session does.
    m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    if (g_pRatingSystem == m_pRatingSystem.get())
        g_pRatingSystem = nullptr;
    if (g_pUser == &m_User)
        g_pUser = nullptr;
}

// ----- the script debugger hooks ----------------------------------------------------------

namespace
{
enum class eDebugEntry
{
    Breakpoint,
    Retry,
    Window,
};

const char* EntryName(eDebugEntry entry)
{
    switch (entry)
    {
    case eDebugEntry::Breakpoint:
        return "breakpointCallback";
    case eDebugEntry::Retry:
        return "scriptRetryCallback";
    default:
        return "opendebugwindow";
    }
}

// Reads and clears the pending error code; a quit (22) ends the game.
bool QuitCheck(GSInterpreter* pInterp, eDebugEntry entry, int32_t iCheck)
{
    if (pInterp->TakeErrorCode() != 22)
        return false;
    OutputDebugStringA(AFormat("calls gGame.exitGame() in %s#%d \n", EntryName(entry), iCheck).c_str());
    gGame.exitGame();
    return true;
}

void breakpointCallback(const char16_t* pFile, int32_t iLine, int32_t iColumn);
void scriptRetryCallback();

// The debugger's loop: the window opens at the position with the message
// (none for a breakpoint), and each line typed there runs once the window
// closed, after which it opens again - unless the line opened it itself.
void RunScriptDebugger(eDebugEntry entry, const char16_t* pFile, int32_t iLine, int32_t iColumn)
{
    GSInterpreter* pInterp = gGame.GetInterpreter();
    if (!pInterp)
        return;
    for (;;)
    {
        gGraphics.pauseApp(true);
        // Nothing typed in the window may re-enter it.
        pInterp->m_BreakpointHook = [](const char16_t*, int32_t, int32_t) {};
        pInterp->m_RetryHook = [] {};
        std::u16string message;
        if (entry != eDebugEntry::Breakpoint)
        {
            const std::u16string object = pInterp->ObjectToText(pInterp->ErrorObject(), false);
            const char16_t* pErrorFile = pInterp->ErrorSourceFile();
            if (pErrorFile[0] || pInterp->ErrorLine() || pInterp->ErrorColumn())
                message = WFormat(u"%s(line %d, column %d) : %s : %s", pErrorFile, pInterp->ErrorLine(),
                                  pInterp->ErrorColumn(), object.c_str(), pInterp->ErrorDescription());
            else
                message = WFormat(u"%s : %s", object.c_str(), pInterp->ErrorDescription());
        }
        SetScriptDebuggerLocation(pFile, iLine, iColumn);
        SetScriptDebuggerOutput(entry == eDebugEntry::Breakpoint ? nullptr : message.c_str());
        if (QuitCheck(pInterp, entry, 1))
        {
            InstallDebuggerHooks(pInterp);
            gGraphics.pauseApp(false);
            return;
        }
        ShowScriptDebugger(gGame.m_hInstance, gGame.m_hWnd);
        InstallDebuggerHooks(pInterp);
        gGraphics.pauseApp(false);
        const char16_t* pCommand = GetScriptDebuggerCommand();
        if (!pCommand)
            return;
        const std::u16string command = pCommand;
        const int32_t openedBefore = ScriptDebugger().openCount;
        if (QuitCheck(pInterp, entry, 2))
            return;
        pInterp->ExecuteString(command.c_str());
        if (QuitCheck(pInterp, entry, 3))
            return;
        if (ScriptDebugger().openCount != openedBefore)
            return;
    }
}

// The error's position, with its line counted from 0 as the breakpoint's is.
void RunAtLastError(eDebugEntry entry)
{
    GSInterpreter* pInterp = gGame.GetInterpreter();
    if (!pInterp)
        return;
    const std::u16string file = pInterp->ErrorSourceFile();
    RunScriptDebugger(entry, file.c_str(), pInterp->ErrorLine() - 1, pInterp->ErrorColumn());
}

void breakpointCallback(const char16_t* pFile, int32_t iLine, int32_t iColumn)
{
    const std::u16string file = pFile ? pFile : u"";
    RunScriptDebugger(eDebugEntry::Breakpoint, file.c_str(), iLine, iColumn);
}

void scriptRetryCallback()
{
    RunAtLastError(eDebugEntry::Retry);
}
}  // namespace

void InstallDebuggerHooks(GSInterpreter* pInterp)
{
    pInterp->m_BreakpointHook = breakpointCallback;
    pInterp->m_RetryHook = scriptRetryCallback;
}

void cGame::OpenDebugWindow()
{
    RunAtLastError(eDebugEntry::Window);
}

void cGame::EnterDebugger()
{
    RunAtLastError(eDebugEntry::Retry);
}

bool cGame::initialize(BaseGraphics* pGraphics)
{
    if (!cBaseGame::initialize(pGraphics))
        return false;
    m_pScene = std::make_unique<Scene>();
    if (!m_pScene->initialize(true, pGraphics))
        return false;
    pGraphics->setCurrentScene(m_pScene.get());
    if (m_pInterpreter)
    {
        // From here on a breakpoint or a retried script error opens the
        // debugger; "^" marks breakpoints, and the settings' interpreter
        // switch decides whether "%" starts a comment.
        InstallDebuggerHooks(m_pInterpreter.get());
        m_pInterpreter->SetCaretBreakpoint(true);
        m_pInterpreter->SetPercentComment(GetBaseConfig().m_bInterpreterDebug != 0);
    }
    if (!(m_uFlags & GAME_FLAG_NO_SOUND_OR_MOVIES) && !m_pBinkPlayer->Init())
    {
        LogPrintf(u"Twf.txt", u"a", u"Bink init failure.\n");
        return false;
    }
    if (DlgSys* pDlgSys = pGraphics->GetDlgSys())
    {
        pDlgSys->m_bHold = false;
        if (DlgItem* pTitle = pDlgSys->FindItem(u"Title_Screen_dlg", false))
            pDlgSys->OpenAsScript(pTitle);
        if (DlgSlider* pSlider = dynamic_cast<DlgSlider*>(pDlgSys->FindItem(u"Load_Screen_Slider", true)))
            pSlider->SetPosition(0);
    }
    RenderFrame(true, false);
    return true;
}

bool cGame::cleanup()
{
    if (m_bEarlyExit || m_bCleaned)
        return true;
    if (m_pScene)
    {
        if (gGraphics.getCurrentScene() == m_pScene.get())
            gGraphics.setCurrentScene(nullptr);
        m_pScene->release();
        m_pScene.reset();
    }
    // The path finder stops before the maps it searches go away.
    GetGameFindMove().Shutdown();
    m_MapList.DeleteMaps();
    // The materials of the tile render map and the castle portraits are the
    // graphics' own, which go when it shuts down after this.
    m_MapList.GetTileRenderMap().Release();
    cCastleLayoutList::Get().ReleasePortraits();
    m_Tilesets.DeleteAll();
    m_OverlayTilesets.DeleteAll();
    m_PlayerList.Clear();
    GetHeraldrySystem().ReleaseSprites();
    ReleaseUnitPortrait();
    g_DialogCallQueue.Clear();
    GetSoundManager().Release();
    RestoreScreenSaver();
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
    // The graphics run while their pause counter is below 1 and they are
    // neither recovering a lost device nor shut down.
    const bool bGraphicsRunning = gGraphics.GetPauseCount() < 1 && !gGraphics.IsRecovering() && !gGraphics.IsShutDown();
    if (m_uFlags & GAME_FLAG_GAME_START)
        return bGraphicsRunning;
    // The renderer's own runs without a started game: running unless paused.
    return m_bGameRunning && !(m_uFlags & GAME_FLAG_GAME_PAUSED);
}

namespace
{
cKingdomMap* KingdomMapOf(const cGame& game) { return cKingdomMap::Of(game.GetKingdomMap()); }
}

cKingdomList* cGame::GetKingdomList() const
{
    cKingdomMap* pMap = KingdomMapOf(*this);
    return pMap ? &pMap->GetKingdomList() : nullptr;
}

cRegionList* cGame::GetRegionList() const
{
    cKingdomMap* pMap = KingdomMapOf(*this);
    return pMap ? &pMap->GetRegionList() : nullptr;
}

cParcelRegionlist* cGame::GetParcelRegionList() const
{
    cKingdomMap* pMap = KingdomMapOf(*this);
    return pMap ? &pMap->GetParcelRegions() : nullptr;
}

cKingdom* cGame::GetKingdom(int32_t id) const
{
    cKingdomList* pList = GetKingdomList();
    return pList ? pList->GetKingdom(id) : nullptr;
}

cPlayer* cGame::FindPlayerByName(const char16_t* pName) const
{
    if (!pName)
        return nullptr;
    for (int32_t i = 0; i < m_PlayerList.GetCount(); ++i)
    {
        cPlayer* p = m_PlayerList.GetPlayer(i);
        if (!p)
            continue;
        const char16_t* shown = cPlayer::GetDisplayName(p);
        if ((shown && WStrCmp(shown, pName) == 0) || WStrCmp(p->GetName(), pName) == 0)
            return p;
    }
    return nullptr;
}

cRegion* cGame::GetRegion(int32_t id) const
{
    cRegionList* pList = GetRegionList();
    return pList ? pList->GetRegion(id) : nullptr;
}

cParcelRegion* cGame::GetParcelRegion(int32_t id) const
{
    cParcelRegionlist* pList = GetParcelRegionList();
    cParcelRegion* pRecord = pList && id >= 1 ? pList->Get(id) : nullptr;
    return pRecord && pRecord->IsUsed() ? pRecord : nullptr;
}

const cBattleMap* cGame::FindBattleMapForTile(int32_t column, int32_t row, int32_t flag) const
{
    return ChooseBattleMap(column, row, flag != 0);
}


void cGame::ReadModifierKeys()
{
    auto held = [](int vk) -> uint8_t { return (GetAsyncKeyState(vk) & 0x8000) ? 1 : 0; };
    m_bCtrl = held(VK_CONTROL);
    m_bShift = held(VK_SHIFT);
    m_bAlt = held(VK_MENU);
    m_bSpace = held(VK_SPACE);
}

namespace
{
Scene* GameMouseScene()
{
    return gGraphics.getCurrentScene();
}

// The current map's selection drag ends.
void CancelCurrentMapDrag(cGame& game)
{
    if (cBaseMap* pMap = game.GetCurrentMap())
    {
        pMap->m_bSelectionDragActive = false;
        std::fill(std::begin(pMap->m_SelectionRect), std::end(pMap->m_SelectionRect), 0);
    }
}
}

bool cGame::OnMouseMove(bool bDialogsTook, int32_t x, int32_t y, uint32_t)
{
    Scene* pScene = GameMouseScene();
    cBaseMap* pMap = GetCurrentMap();
    // On a combat map the Z key turns the camera with the mouse.
    if (pMap && IsCombatMapCurrent() && (GetAsyncKeyState(VK_Z) & 0x8000))
    {
        m_fCameraAngles[0] = static_cast<float>(x - m_Mouse.m_iX) * 0.5f;
        if (pMap->IsInView(x, y))
            m_fCameraAngles[1] = y <= m_Mouse.m_iY ? -1.0f : 1.0f;
    }
    if (pScene)
        pScene->SetCursorState(false, x, y);
    const bool bMoved = x != m_Mouse.m_iX || y != m_Mouse.m_iY;
    if (bMoved && !bDialogsTook && pScene && pMap)
        pScene->OnMouseMove(x, y);
    m_Mouse.m_iX = x;
    m_Mouse.m_iY = y;
    return bMoved;
}

namespace
{
// A press of button iButton (0 left, 1 right, 2 middle) goes to the scene.
bool GameButtonDown(cMouseState& mouse, int32_t iButton, int32_t x, int32_t y)
{
    mouse.m_iX = x;
    mouse.m_iY = y;
    (iButton == 0 ? mouse.m_bLeftDown : mouse.m_bButtonDown) = 1;
    bool bTaken = false;
    if (Scene* pScene = GameMouseScene())
        bTaken = iButton == 0   ? pScene->OnLeftButtonDown(x, y)
                 : iButton == 1 ? pScene->OnRightButtonDown(x, y)
                                : pScene->OnMiddleButtonDown(x, y);
    mouse.m_iLastButtonDown = static_cast<int32_t>(GetTickCount());
    return bTaken;
}
}

bool cGame::OnLeftButtonDown(int32_t x, int32_t y) { return GameButtonDown(m_Mouse, 0, x, y); }
bool cGame::OnRightButtonDown(int32_t x, int32_t y) { return GameButtonDown(m_Mouse, 1, x, y); }
bool cGame::OnMiddleButtonDown(int32_t x, int32_t y) { return GameButtonDown(m_Mouse, 2, x, y); }

bool cGame::OnButtonUp(int32_t iButton, int32_t x, int32_t y)
{
    m_Mouse.m_iX = x;
    m_Mouse.m_iY = y;
    uint8_t& bDown = iButton == 0 ? m_Mouse.m_bLeftDown : m_Mouse.m_bButtonDown;
    // A release without a recorded press (the press went to a dialog) is not taken.
    if (!bDown)
    {
        CancelCurrentMapDrag(*this);
        return false;
    }
    bDown = 0;
    const int32_t now = static_cast<int32_t>(GetTickCount());
    const uint32_t uHeld = static_cast<uint32_t>(now - m_Mouse.m_iLastButtonDown);
    bool bTaken = false;
    if (Scene* pScene = GameMouseScene())
        bTaken = iButton == 0   ? pScene->OnLeftButtonUp(x, y, uHeld)
                 : iButton == 1 ? pScene->OnRightButtonUp(x, y, uHeld)
                                : pScene->OnMiddleButtonUp(x, y, uHeld);
    int32_t& iLastClick = iButton == 0 ? m_Mouse.m_iLastLeftClick
                          : iButton == 1 ? m_Mouse.m_iLastRightClick
                                         : m_Mouse.m_iLastMiddleClick;
    int32_t& iClicks = iButton == 0 ? m_Mouse.m_iLeftClicks
                       : iButton == 1 ? m_Mouse.m_iRightClicks
                                      : m_Mouse.m_iMiddleClicks;
    if (iLastClick < 0 || now - iLastClick >= m_Mouse.m_iDoubleClickMs)
    {
        iLastClick = now;
        iClicks = 0;
        return bTaken;
    }
    if (++iClicks == 1)
        return iButton == 0   ? OnLeftDoubleClick(x, y)
               : iButton == 1 ? OnRightDoubleClick(x, y)
                              : OnMiddleDoubleClick(x, y);
    return bTaken;
}

bool cGame::OnLeftButtonUp(int32_t x, int32_t y) { return OnButtonUp(0, x, y); }
bool cGame::OnRightButtonUp(int32_t x, int32_t y) { return OnButtonUp(1, x, y); }
bool cGame::OnMiddleButtonUp(int32_t x, int32_t y) { return OnButtonUp(2, x, y); }

bool cGame::OnLeftDoubleClick(int32_t x, int32_t y)
{
    m_Mouse.m_iX = x;
    m_Mouse.m_iY = y;
    Scene* pScene = GameMouseScene();
    return pScene ? pScene->OnLeftDoubleClick(x, y) : false;
}

bool cGame::OnRightDoubleClick(int32_t x, int32_t y)
{
    m_Mouse.m_iX = x;
    m_Mouse.m_iY = y;
    // The scene's right double-click is its second (x, y) input hook.
    Scene* pScene = GameMouseScene();
    return pScene ? pScene->OnInputHook2(x, y) : false;
}

bool cGame::OnMiddleDoubleClick(int32_t x, int32_t y) { return OnRightDoubleClick(x, y); }

void cGame::CancelMouseCapture()
{
    if (!GetCurrentMap())
        return;
    m_Mouse.m_bLeftDown = 0;
    m_Mouse.m_iLastLeftClick = static_cast<int32_t>(GetTickCount());
    m_Mouse.m_iLeftClicks = 0;
    CancelCurrentMapDrag(*this);
}

cTileset* cGame::GetCurrentMapTileset() const
{
    const cBaseMap* pMap = m_MapList.GetCurrentMap();
    return pMap ? static_cast<cTileset*>(m_Tilesets.GetForCurrentMap(pMap->GetMapKind())) : nullptr;
}

bool cGame::InitSystem()
{
    // The sound output and its tables, with the options already read.
    return GetSoundManager().LoadDatabases();
}

bool cGame::InitGameParameters()
{
    cProfileScope timer(u"cGame::initialize()");
    m_MapList.initialize();
    m_iScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    m_iScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    const std::u16string& script = GetBaseConfig().m_FirstScript;
    {
        // A start script that is neither on disk nor in the script archive
        // cannot start the game.
        cFileLoader probe;
        probe.Open(script.c_str(), FILELOADER_LOAD, nullptr, 0, 0);
        if (probe.Status() != FILELOADER_LOADED)
            return false;
    }
    if (!m_pInterpreter)
        CreateInterpreter();
    {
        cProfileScope scriptTimer(u"start.gs");
        m_pInterpreter->RunFile(script.c_str());
    }
    // The unit AIs' reach distances as the first script left them.
    g_UnitAITuning.TakeReachSquares();
    GetGameFindMove().Init();
    // The tile sets' textures, and the slot textures of the map blocks' ground.
    m_Tilesets.LoadAllTextures();
    m_OverlayTilesets.LoadAllTextures();
    m_MapList.GetTileRenderMap().Init(kTileRenderMapSlots);
    // The shields, from the sprite files the start script named.
    GetHeraldrySystem().CreateSprites();
    FlushLogStream();
    return true;
}

void cGame::DisableScreenSaver()
{
    // The window layer keeps the display awake while the game window is
    // shown; there is no system-wide switch to remember.
    m_bScreenSaverWasOn = false;
}

void cGame::RestoreScreenSaver()
{
    m_bScreenSaverWasOn = false;
}

void cGame::FadeOutThen(void (*pOperation)(cGame*), uint32_t uMilliseconds)
{
    if (DlgSys* pDlgSys = GetDlgSys())
        pDlgSys->m_bHold = true;
    m_pFadeOperation = pOperation;
    gGraphics.StartFadeOut(
        [](uintptr_t value) {
            cGame* pGame = reinterpret_cast<cGame*>(value);
            if (pGame->m_pFadeOperation)
                pGame->m_pFadeOperation(pGame);
        },
        reinterpret_cast<uintptr_t>(this), uMilliseconds);
}
