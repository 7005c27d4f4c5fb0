// The game started in the test's own process, as a player starts Vael from
// the menu: the pointer and buttons pushed as the window's events, the frames
// waited for, and where a tile of the kingdom map is on the screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <chrono>
#include <string>
#include <thread>

#include "StartupRun.h"
#include "TestTime.h"
#include "core/FileSystem.h"
#include "core/cFrameTimer.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_dx8rad3d.h"
#include "shell/BaseConfig.h"
#include "shell/FrontEndItems.h"
#include "shell/WinMain.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace startup_run
{
// Waits until the game has drawn that many more frames.
inline bool WaitForFrames(int32_t frames)
{
    const int32_t from = cFrameTimer::Instance().m_iFrameCount;
    return test_time::WaitUntil([&] { return cFrameTimer::Instance().m_iFrameCount - from >= frames; }, 10);
}

// The pointer moved to a design point, there once the game has drawn two
// frames with it.
inline void MovePointer(DesignPoint at)
{
    platform::win::PushMouseMotionEvent(at.x, at.y);
    WaitForFrames(2);
}

// A click of the button (VK_LBUTTON, VK_RBUTTON) at a design point: the
// pointer moved there, then the button pressed and released no sooner after
// the last press than a double click allows: the dialogs and the map take a
// press that soon after another for its double click, wherever it lands.
inline bool PressAt(DesignPoint at, int button)
{
    MovePointer(at);
    return PressAfterDoubleClick([&] {
        return platform::win::PushMouseButtonEvent(button, true, at.x, at.y) &&
               platform::win::PushMouseButtonEvent(button, false, at.x, at.y);
    });
}

// A drag with the left button from one design point to another, in steps.
inline void DragPointer(DesignPoint from, DesignPoint to)
{
    MovePointer(from);
    PressAfterDoubleClick([&] { return platform::win::PushMouseButtonEvent(VK_LBUTTON, true, from.x, from.y); });
    WaitForFrames(3);
    for (int i = 1; i <= 8; ++i)
        MovePointer({from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
    WaitForFrames(3);
    platform::win::PushMouseButtonEvent(VK_LBUTTON, false, to.x, to.y);
    WaitForFrames(3);
}

// The random seed of the in-process runs.
constexpr int32_t kScreenRunSeed = 20261219;

// A run of the game in this process from its main menu (of the staged
// installation, or of the one given): the title movie
// clicked away, then atMenu runs on the player's thread once the menu is up
// (it is given whether the menu came). When atMenu answers that it quit the
// game itself, the run waits for the game to end; otherwise (or when the game
// does not end) the window is closed. On screen the game runs in a window
// (client area at (32, 32) on the display) on the back end a shown window
// has, else headless.
struct GameRun
{
    bool bMenu = false, bQuitByPlayer = false;
    int exitCode = -1;
    std::string output;
};

template <class AtMenu>
GameRun RunGameFromMenu(const fs::path& user, bool bOnScreen, AtMenu atMenu, const fs::path& install = kStage)
{
    GameRun run;
    EXPECT_TRUE(WriteNobleProfile(user));
    platform::win::SetHeadless(!bOnScreen);
    cFileSystem::SetInstallFolder(install.string());
    cFileSystem::SetUserFolder(user.string());
    EXPECT_EQ(chdir(install.c_str()), 0);
    EXPECT_TRUE(platform::win::StartTestEvents());

    std::atomic<bool> bDone{false};
    std::thread player([&] {
        auto menuOpen = [] {
            DlgItem* pMenu = g_pDlgSys ? g_pDlgSys->FindItem(u"Start_Dlg", false) : nullptr;
            return pMenu && pMenu->IsOpen() && !(gGame.m_pBinkPlayer && gGame.m_pBinkPlayer->m_bPlaying);
        };
        run.bMenu = test_time::WaitUntil(
            [&] {
                if (gGame.m_pBinkPlayer && gGame.m_pBinkPlayer->m_bPlaying)
                    platform::win::InjectMessage(HWND(), WM_LBUTTONUP, 0, 0);
                return menuOpen();
            },
            120);
        const bool bQuit = atMenu(run.bMenu);
        if (bQuit)
            run.bQuitByPlayer = test_time::WaitUntil([&] { return bDone.load(); }, 60);
        while (!bDone)
        {
            platform::win::InjectMessage(HWND(), WM_CLOSE, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // One seed for every run: the game's draws at the start (the fields and
    // their buildings among them) fall the same way each time, so the shots of
    // a scene compare with one reference.
    GetBaseConfig().m_iRandomSeed = kScreenRunSeed;
    testing::internal::CaptureStdout();
    run.exitCode = WinMain(HINSTANCE(), HINSTANCE(), bOnScreen ? "/inawindow" : "", SW_SHOWNORMAL);
    GetBaseConfig().m_iRandomSeed = 0;
    run.output = testing::internal::GetCapturedStdout();
    bDone = true;
    player.join();
    platform::win::SetHeadless(true);
    return run;
}

// A dialog item by its name; null when there is none.
inline DlgItem* FindItemNamed(const std::u16string& name)
{
    return g_pDlgSys ? g_pDlgSys->FindItem(name.c_str(), true) : nullptr;
}

// The dialog is open.
inline bool DialogOpen(const char16_t* pDialog)
{
    DlgItem* p = FindItemNamed(pDialog);
    return p && p->IsOpen();
}

// The middle of a dialog item, in design points; (-1, -1) when it is unknown.
inline DesignPoint ItemMiddle(const char16_t* pItem)
{
    DlgItem* p = FindItemNamed(pItem);
    if (!p)
        return {-1, -1};
    const RECT& r = p->GetRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A click at a design point, repeated until what it brings is there.
template <class Done>
bool ClickUntil(DesignPoint at, Done done)
{
    for (int attempt = 0; attempt < 20 && !done(); ++attempt)
    {
        PressAt(at, VK_LBUTTON);
        test_time::WaitUntil(done, 15);
    }
    return done();
}

// A point of the map's view that no panel or dialog covers: left of the
// kingdom screen's side panel, above its bottom strip, off the lesson's
// dialogs.
inline bool OnOpenMap(DesignPoint at)
{
    if (at.x < 0 || at.y < 0 || at.x >= 640 || at.y >= 530)
        return false;
    for (const char16_t* pDialog : {u"Tutorial_OneButton_Dlg", u"Tutorial_NoButton_dlg"})
        if (DlgItem* p = g_pDlgSys ? g_pDlgSys->FindItem(pDialog, true) : nullptr)
        {
            const RECT& r = p->GetRect();
            if (p->IsOpen() && at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom)
                return false;
        }
    return true;
}

// Out of the kingdom map as a player leaves it: Esc (pressed and let go as
// the window's key events) opens the disk panel, whose main-menu button is
// clicked until the setup screen is up; false when either does not come.
inline bool LeaveMapThroughDiskPanel()
{
    auto panelOpen = [] { return DialogOpen(u"DiskPanel"); };
    for (int attempt = 0; attempt < 5 && !panelOpen(); ++attempt)
    {
        platform::win::PushKeyEvent(VK_ESCAPE, true);
        platform::win::PushKeyEvent(VK_ESCAPE, false);
        test_time::WaitUntil(panelOpen, 10);
    }
    return panelOpen() && ClickUntil(ItemMiddle(u"DiskPanel_ExitMenu"), [] { return DialogOpen(u"Player_setup_dlg"); });
}

// The kingdom map is up: its load has ended and the game runs.
inline bool KingdomMapShown()
{
    return gGame.IsKingdomMapCurrent() && !gpCurrentProgressBar && gGraphics.GetPauseCount() <= 0;
}

// The player's way into Vael, in-process: the title movie clicked away, New
// Game, the "Vael" row of the campaign panel and Go, then the map waited for
// until its load has ended. atMap runs on the player's thread once the map
// shows; then the window closes. Returns the standard output of the run.
struct VaelRun
{
    bool bSetupShown = false, bVaelChosen = false, bMapShown = false;
    std::string output;
};

template <class AtMap>
VaelRun RunVaelFromMenu(const fs::path& user, bool bOnScreen, AtMap atMap, const fs::path& install = kStage)
{
    VaelRun run;
    const GameRun game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        auto vaelRow = [] {
            FrontEndList sub(u"Player_Setup_CampaignSubListbox");
            return sub.Exists() && sub.Count() > 0 && sub.Text(0) == std::u16string(u"Vael");
        };
        auto vaelChosen = [] { return FrontEndList(u"Player_Setup_CampaignSubListbox").Selected() == 0; };
        run.bSetupShown = bMenu && ClickUntil(kNewGameButton, vaelRow);
        run.bVaelChosen = run.bSetupShown && ClickUntil(kVaelRow, vaelChosen);
        if (run.bVaelChosen)
            ClickUntil(kGoButton, KingdomMapShown);
        run.bMapShown = KingdomMapShown();
        if (run.bMapShown)
            atMap();
        return false;
    }, install);
    run.output = game.output;
    return run;
}

#define ASSERT_VAEL_SHOWN(run)                                                              \
    ASSERT_TRUE((run).bSetupShown) << "New Game did not open the setup with the row \"Vael\""; \
    ASSERT_TRUE((run).bVaelChosen) << "the row \"Vael\" was not chosen";                   \
    ASSERT_TRUE((run).bMapShown) << "Go did not bring up the kingdom map"

// Where a world point of the map (x, y, height) is in the client area: the
// point through the matrix the terrain's picking projects with, that of the
// map's view in its last frame.
inline DesignPoint OnScreen(cBaseMap& map, const float w[3])
{
    // Renderer space: map y, height, map x.
    const D3DXVECTOR3 v(w[1], w[2], w[0]);
    const D3DXMATRIX m = map.GetTerrainPatchGrid().GetScreenBounds().m_Matrix;
    D3DXVECTOR4 s;
    D3DXVec3Transform(&s, &v, &m);
    return {int(std::lround(s.x / s.w)), int(std::lround(s.y / s.w))};
}

// Where the middle of a tile is in the client area (at the tile's height).
inline DesignPoint TileOnScreen(cBaseMap& map, std::array<int32_t, 2> tile)
{
    float w[3];
    map.GetTileWorldPosition(tile[0], tile[1], w);
    return OnScreen(map, w);
}

// What value() gives once it has stayed the same over three looks, each a
// tenth of a second and a frame after the last (the view eases into a zoom
// over time, not over frames); the last value after fifty looks otherwise.
template <class Value>
auto Settled(Value value)
{
    auto last = value();
    for (int same = 0, looks = 0; same < 3 && looks < 50; ++looks)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WaitForFrames(1);
        const auto now = value();
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

// A point as a value that compares.
inline std::array<int, 2> ScreenPoint(DesignPoint p) { return {p.x, p.y}; }

// Where the pointer rests while the screen is shot: over the map's top right,
// away from the figures, the kingdom screen's panels (a press that follows the
// pointer off a panel within one frame would go to the panel) and the news
// lines at the top left.
constexpr DesignPoint kPointerAside{560, 20};

// The kingdom overview in the corner ("rli_radar_map"): a click on it looks
// at the tile under the click.
constexpr int kOverviewLeft = 644, kOverviewTop = 12, kOverviewSize = 144;

// The overview's point that stands for the tile; false when none does.
inline bool OverviewPointOf(const cOverviewMap& overview, std::array<int32_t, 2> tile, DesignPoint& at)
{
    for (int y = kOverviewTop; y < kOverviewTop + kOverviewSize; ++y)
        for (int x = kOverviewLeft; x < kOverviewLeft + kOverviewSize; ++x)
        {
            int32_t tx = -1, ty = -1;
            overview.ScreenToTile(x, y, tx, ty);
            if (tx == tile[0] && ty == tile[1])
            {
                at = {x, y};
                return true;
            }
        }
    return false;
}

// The map's view as a user brings two tiles near: the wheel turned a notch at
// a time until the view is as close as it goes (a knight's figure and his ring
// large enough to be seen), then a click on the overview at the tile halfway
// between the two, which the view then looks at, given again until done()
// holds. So the view is the same however fast the machine draws.
template <class Done>
bool BringCloserUntil(cKingdomMap& map, std::array<int32_t, 2> from, std::array<int32_t, 2> to, Done done)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    map.GetViewRect(left, top, right, bottom);
    MovePointer({(left + right) / 2, (top + bottom) / 2});
    auto width = [&] { return TileOnScreen(map, {from[0] + 1, from[1]}).x - TileOnScreen(map, from).x; };
    // A notch a slow frame has not shown yet looks like the end of the zoom:
    // the zoom has ended after three notches in a row change nothing.
    for (int notch = 0, last = Settled(width), still = 0; notch < 40 && still < 3; ++notch)
    {
        platform::win::PushMouseWheelEvent(1);
        const int now = Settled(width);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    const std::array<int32_t, 2> halfway{(from[0] + to[0]) / 2, (from[1] + to[1]) / 2};
    DesignPoint at{};
    const cOverviewMap* overview = map.GetOverviewMap();
    if (!overview || !OverviewPointOf(*overview, halfway, at))
        return false;
    // A click the overview's item did not take yet (it follows the pointer
    // a frame late) is given again.
    for (int attempt = 0; attempt < 5 && !done(); ++attempt)
    {
        PressAt(at, VK_LBUTTON);
        test_time::WaitUntil(done, 5);
    }
    Settled([&] { return ScreenPoint(TileOnScreen(map, halfway)); });
    return done();
}

// The view brought close over a knight and the tile he is to go to, the tile
// halfway between the two in its middle.
inline bool BringCloser(cKingdomMap& map, std::array<int32_t, 2> from, std::array<int32_t, 2> to)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    map.GetViewRect(left, top, right, bottom);
    const DesignPoint middle{(left + right) / 2, (top + bottom) / 2};
    const std::array<int32_t, 2> halfway{(from[0] + to[0]) / 2, (from[1] + to[1]) / 2};
    return BringCloserUntil(map, from, to, [&] {
        const DesignPoint h = TileOnScreen(map, halfway);
        return std::abs(h.x - middle.x) <= 2 && std::abs(h.y - middle.y) <= 2;
    });
}

}  // namespace startup_run
