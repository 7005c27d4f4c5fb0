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
#include "core/cFrameTimer.h"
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
        // The button goes down once the game has drawn two frames with the
        // pointer over the point, and no sooner after the last press than a
        // double click allows: the dialogs take a press that soon after
        // another for its double click, wherever it lands.
        auto clickUntil = [](DesignPoint at, auto done) {
            for (int attempt = 0; attempt < 20 && !done(); ++attempt)
            {
                platform::win::PushMouseMotionEvent(at.x, at.y);
                const int32_t moved = cFrameTimer::Instance().m_iFrameCount;
                test_time::WaitUntil([&] { return cFrameTimer::Instance().m_iFrameCount - moved >= 2; }, 10);
                PressAfterDoubleClick([&] {
                    return platform::win::PushMouseButtonEvent(VK_LBUTTON, true, at.x, at.y) &&
                           platform::win::PushMouseButtonEvent(VK_LBUTTON, false, at.x, at.y);
                });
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

// One start of Vael from the menu serves every check of the started game:
// what the map, its border posts and the houses' armies were once it showed.
class VaelStart : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline float s_fTileWidth = 0, s_fTileDepth = 0;
    static inline size_t s_PostCount = 0;
    static inline std::set<std::array<int32_t, 3>> s_PostPlaces;
    static inline int32_t s_iFieldArmies = -1;
    static inline ArmyAtStart s_Seen[std::size(kVaelKnights)];

    static void SetUpTestSuite()
    {
        s_Run = RunVaelFromMenu("user_vael_start", [] {
            const cBaseMap* map = gGame.GetKingdomMap();
            map->GetTileSize(s_fTileWidth, s_fTileDepth);
            // The border posts of the started kingdom, and their places.
            const auto& posts = static_cast<cKingdomMap*>(gGame.GetKingdomMap())->GetBorderSystem().GetPosts();
            s_PostCount = posts.size();
            for (const auto& post : posts)
                s_PostPlaces.insert({post->m_iX, post->m_iY, post->m_iKind});
            s_iFieldArmies = 0;
            if (g_pServerArmyList)
                for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
                    s_iFieldArmies += node->item->GetArmyData().IsGarrison() ? 0 : 1;
            for (size_t i = 0; i < std::size(kVaelKnights); ++i)
            {
                const KnightAtStart& k = kVaelKnights[i];
                ArmyAtStart& a = s_Seen[i];
                a.startParcel = map->GetParcelAtTile(k.startX, k.startY);
                if (const cServerResourceParcel* p =
                        g_pServerParcelTable ? g_pServerParcelTable->GetParcel(k.parcel) : nullptr)
                    a.kind = p->GetKind(), a.parcelVassal = p->GetVassal();
                const cServerResourceArmy* army =
                    g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(k.vassal) : nullptr;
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
    }
};

TEST_F(VaelStart, NewGameLoadsVaelWithItsTileSizeNoWackyNormalsAndOnePostAPlace)
{
    ASSERT_VAEL_SHOWN(s_Run);
    EXPECT_EQ(s_fTileWidth, 3.0f);
    EXPECT_EQ(s_fTileDepth, 3.0f);
    EXPECT_EQ(s_Run.output.find("wacky"), std::string::npos) << s_Run.output.substr(0, 2000);
    // The posts the map file brought stay one at each place: the scenario's
    // start does not build a second set from the parcel grid.
    EXPECT_GT(s_PostCount, 0u);
    EXPECT_EQ(s_PostPlaces.size(), s_PostCount);
}

TEST_F(VaelStart, NewGameRaisesTheHousesKnightsOnTheirParcelsAndStandsThemAtTheirStarts)
{
    ASSERT_VAEL_SHOWN(s_Run);
    EXPECT_EQ(s_iFieldArmies, 4) << "one field army for each knight of the houses";
    for (size_t i = 0; i < std::size(kVaelKnights); ++i)
    {
        const KnightAtStart& k = kVaelKnights[i];
        const ArmyAtStart& a = s_Seen[i];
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
