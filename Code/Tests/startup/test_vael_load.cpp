// New Game as a player starts it, headless: New Game, the "Vael" row of the
// setup's campaign panel and Go; the bundled kingdom map Vael loads
// with the kingdom map's tile size, so its terrain's face normals are the ones
// the terrain expects and the load writes no "Something wacky in face
// normals!" line on standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <iterator>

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
#include "resource/cKnightData.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"

namespace
{
using namespace startup_run;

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
VaelRun RunVaelFromMenu(const std::string& userFolder, AtMap atMap)
{
    VaelRun run;
    const fs::path user = FreshFolder(userFolder);
    EXPECT_TRUE(WriteNobleProfile(user));
    platform::win::SetHeadless(true);
    cFileSystem::SetInstallFolder(kStage.string());
    cFileSystem::SetUserFolder(user.string());
    EXPECT_EQ(chdir(kStage.c_str()), 0);
    EXPECT_TRUE(platform::win::StartTestEvents());

    std::atomic<bool> bDone{false};
    std::thread player([&] {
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
        auto vaelRow = [] {
            FrontEndList sub(u"Player_Setup_CampaignSubListbox");
            return sub.Exists() && sub.Count() > 0 && sub.Text(0) == std::u16string(u"Vael");
        };
        auto vaelChosen = [] { return FrontEndList(u"Player_Setup_CampaignSubListbox").Selected() == 0; };
        run.bSetupShown = bMenu && clickUntil(kNewGameButton, vaelRow);
        run.bVaelChosen = run.bSetupShown && clickUntil(kVaelRow, vaelChosen);
        if (run.bVaelChosen)
            clickUntil(kGoButton, mapShown);
        run.bMapShown = mapShown();
        if (run.bMapShown)
            atMap();
        while (!bDone)
        {
            platform::win::InjectMessage(HWND(), WM_CLOSE, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    testing::internal::CaptureStdout();
    WinMain(HINSTANCE(), HINSTANCE(), "", SW_SHOWNORMAL);
    run.output = testing::internal::GetCapturedStdout();
    bDone = true;
    player.join();
    return run;
}

#define ASSERT_VAEL_SHOWN(run)                                                              \
    ASSERT_TRUE((run).bSetupShown) << "New Game did not open the setup with the row \"Vael\""; \
    ASSERT_TRUE((run).bVaelChosen) << "the row \"Vael\" was not chosen";                   \
    ASSERT_TRUE((run).bMapShown) << "Go did not bring up the kingdom map"

TEST(VaelLoad, NewGameLoadsVaelWithItsTileSizeNoWackyNormalsAndOnePostAPlace)
{
    float tileWidth = 0, tileDepth = 0;
    size_t postCount = 0;
    std::set<std::array<int32_t, 3>> postPlaces;
    const VaelRun run = RunVaelFromMenu("user_vael_load", [&] {
        gGame.GetKingdomMap()->GetTileSize(tileWidth, tileDepth);
        // The border posts of the started kingdom, and their places.
        const auto& posts = static_cast<cKingdomMap*>(gGame.GetKingdomMap())->GetBorderSystem().GetPosts();
        postCount = posts.size();
        for (const auto& post : posts)
            postPlaces.insert({post->m_iX, post->m_iY, post->m_iKind});
    });
    ASSERT_VAEL_SHOWN(run);
    EXPECT_EQ(tileWidth, 3.0f);
    EXPECT_EQ(tileDepth, 3.0f);
    EXPECT_EQ(run.output.find("wacky"), std::string::npos) << run.output.substr(0, 2000);
    // The posts the map file brought stay one at each place: the scenario's
    // start does not build a second set from the parcel grid.
    EXPECT_GT(postCount, 0u);
    EXPECT_EQ(postPlaces.size(), postCount);
}

// The knights of Vael's houses, where the scenario starts them and the
// parcel it gives each: a castle on an estate, a fief on another parcel.
struct KnightAtStart
{
    int32_t vassal, house, startX, startY, parcel, kind;
};
constexpr KnightAtStart kVaelKnights[] = {
    {2, 0, 9, 8, 1, cServerResourceParcel::KIND_CASTLE},
    {3, 0, 27, 8, 2, cServerResourceParcel::KIND_FIEF},
    {6, 1, 26, 20, 5, cServerResourceParcel::KIND_CASTLE},
    {8, 2, 44, 33, 13, cServerResourceParcel::KIND_FIEF},
};

// What the start made of a knight: his army's house, tile and building flag,
// the parcel under it, and the kind and vassal of the parcel he was given.
struct ArmyAtStart
{
    bool bFound = false, bInBuilding = false;
    int32_t house = -1, x = -1, y = -1, parcelUnder = -1, startParcel = -1, kind = -1, parcelVassal = -1;
};

TEST(VaelArmies, NewGameRaisesTheHousesKnightsOnTheirParcelsAndStandsThemAtTheirStarts)
{
    int32_t fieldArmies = -1;
    ArmyAtStart seen[std::size(kVaelKnights)];
    const VaelRun run = RunVaelFromMenu("user_vael_armies", [&] {
        const cBaseMap* map = gGame.GetKingdomMap();
        fieldArmies = 0;
        if (g_pServerArmyList)
            for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
                fieldArmies += node->item->GetArmyData().IsGarrison() ? 0 : 1;
        for (size_t i = 0; i < std::size(kVaelKnights); ++i)
        {
            const KnightAtStart& k = kVaelKnights[i];
            ArmyAtStart& a = seen[i];
            a.startParcel = map->GetParcelAtTile(k.startX, k.startY);
            if (const cServerResourceParcel* p = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(k.parcel) : nullptr)
                a.kind = p->GetKind(), a.parcelVassal = p->GetVassal();
            const cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(k.vassal) : nullptr;
            if (!army)
                continue;
            const cServerResourceArmyData& d = army->GetArmyData();
            a.bFound = true;
            a.house = d.m_iOwnerPlayerId;
            // The tile of the army's position (its tile fields follow on the next tick).
            d.cServerResourceObjectData::GetTilePosition(map, a.x, a.y);
            a.parcelUnder = map->GetParcelAtTile(a.x, a.y);
            a.bInBuilding = (d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) != 0;
        }
    });
    ASSERT_VAEL_SHOWN(run);
    EXPECT_EQ(fieldArmies, 4) << "one field army for each knight of the houses";
    for (size_t i = 0; i < std::size(kVaelKnights); ++i)
    {
        const KnightAtStart& k = kVaelKnights[i];
        const ArmyAtStart& a = seen[i];
        SCOPED_TRACE("vassal " + std::to_string(k.vassal));
        // The parcel keeps its knight once the game runs.
        EXPECT_EQ(a.kind, k.kind) << "parcel " << k.parcel;
        EXPECT_EQ(a.parcelVassal, k.vassal) << "parcel " << k.parcel;
        ASSERT_TRUE(a.bFound) << "no army holds the knight";
        EXPECT_EQ(a.house, k.house);
        EXPECT_FALSE(a.bInBuilding) << "the army stays in its parcel's building";
        // On the start tile, or (when armies cannot stand there) on the first
        // tile of the same parcel they can stand on to its right and below.
        EXPECT_GE(a.x, k.startX);
        EXPECT_LE(a.x, k.startX + 4);
        EXPECT_GE(a.y, k.startY);
        EXPECT_LE(a.y, k.startY + 4);
        EXPECT_EQ(a.parcelUnder, a.startParcel) << "(" << a.x << "," << a.y << ")";
    }
}

}  // namespace
