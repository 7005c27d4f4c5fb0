// New Game as a player starts it, headless: New Game, the "Vael" row of the
// setup's campaign panel and Go; the bundled kingdom map Vael loads
// with the kingdom map's tile size, so its terrain's face normals are the ones
// the terrain expects and the load writes no "Something wacky in face
// normals!" line on standard output; its border posts stand one at each place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <set>
#include <thread>

#include "StartupRun.h"
#include "TestTime.h"
#include "core/FileSystem.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_dx8rad3d.h"
#include "shell/FrontEndItems.h"
#include "shell/WinMain.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"

namespace
{
using namespace startup_run;

TEST(VaelLoad, NewGameLoadsVaelWithItsTileSizeNoWackyNormalsAndOnePostAPlace)
{
    const fs::path user = FreshFolder("user_vael_load");
    ASSERT_TRUE(WriteNobleProfile(user));
    platform::win::SetHeadless(true);
    cFileSystem::SetInstallFolder(kStage.string());
    cFileSystem::SetUserFolder(user.string());
    ASSERT_EQ(chdir(kStage.c_str()), 0);
    ASSERT_TRUE(platform::win::StartTestEvents());

    std::atomic<bool> bDone{false}, bMapShown{false}, bSetupShown{false}, bVaelChosen{false};
    float tileWidth = 0, tileDepth = 0;
    size_t postCount = 0;
    std::set<std::array<int32_t, 3>> postPlaces;
    std::thread player([&] {
        // The title movie clicked away, then the way into Vael clicked, then
        // the map waited for until its load has ended; then the window closes.
        auto menuOpen = [] {
            DlgItem* pMenu = g_pDlgSys ? g_pDlgSys->FindItem(u"Start_Dlg", false) : nullptr;
            return pMenu && pMenu->IsOpen() && !(gGame.m_pBinkPlayer && gGame.m_pBinkPlayer->m_bPlaying);
        };
        auto mapShown = [] {
            return gGame.IsKingdomMapCurrent() && !gpCurrentProgressBar && gGraphics.GetPauseCount() <= 0;
        };
        const bool bMenu = test_time::WaitUntil(
            [&] {
                if (gGame.m_pBinkPlayer && gGame.m_pBinkPlayer->m_bPlaying)
                    platform::win::InjectMessage(HWND(), WM_LBUTTONUP, 0, 0);
                return menuOpen();
            },
            120);
        // A click at a design point, repeated until what it brings is there.
        auto clickUntil = [](DesignPoint at, auto done) {
            for (int attempt = 0; attempt < 20 && !done(); ++attempt)
            {
                platform::win::PushMouseMotionEvent(at.x, at.y);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                platform::win::PushMouseButtonEvent(VK_LBUTTON, true, at.x, at.y);
                platform::win::PushMouseButtonEvent(VK_LBUTTON, false, at.x, at.y);
                test_time::WaitUntil(done, 15);
            }
            return done();
        };
        // New Game, the "Vael" row of the campaign panel, Go.
        auto vaelRow = [] {
            FrontEndList sub(u"Player_Setup_CampaignSubListbox");
            return sub.Exists() && sub.Count() > 0 && sub.Text(0) == std::u16string(u"Vael");
        };
        auto vaelChosen = [] { return FrontEndList(u"Player_Setup_CampaignSubListbox").Selected() == 0; };
        bSetupShown = bMenu && clickUntil(kNewGameButton, vaelRow);
        bVaelChosen = bSetupShown && clickUntil(kVaelRow, vaelChosen);
        if (bVaelChosen)
            clickUntil(kGoButton, mapShown);
        bMapShown = mapShown();
        if (bMapShown)
        {
            gGame.GetKingdomMap()->GetTileSize(tileWidth, tileDepth);
            // The border posts of the started kingdom, and their places.
            const auto& posts = static_cast<cKingdomMap*>(gGame.GetKingdomMap())->GetBorderSystem().GetPosts();
            postCount = posts.size();
            for (const auto& post : posts)
                postPlaces.insert({post->m_iX, post->m_iY, post->m_iKind});
        }
        while (!bDone)
        {
            platform::win::InjectMessage(HWND(), WM_CLOSE, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    testing::internal::CaptureStdout();
    WinMain(HINSTANCE(), HINSTANCE(), "", SW_SHOWNORMAL);
    const std::string output = testing::internal::GetCapturedStdout();
    bDone = true;
    player.join();

    ASSERT_TRUE(bSetupShown) << "New Game did not open the setup with the row \"Vael\"";
    ASSERT_TRUE(bVaelChosen) << "the row \"Vael\" was not chosen";
    ASSERT_TRUE(bMapShown) << "Go did not bring up the kingdom map";
    EXPECT_EQ(tileWidth, 3.0f);
    EXPECT_EQ(tileDepth, 3.0f);
    EXPECT_EQ(output.find("wacky"), std::string::npos) << output.substr(0, 2000);
    // The posts the map file brought stay one at each place: the scenario's
    // start does not build a second set from the parcel grid.
    EXPECT_GT(postCount, 0u);
    EXPECT_EQ(postPlaces.size(), postCount);
}

}  // namespace
