// The network game's player setup screen in the running game: the local
// network front end is started by the installation's first script (a copy in
// the user folder), two players stand in the network slots, the host ("Alda",
// house C) and this machine ("Brun", house A), each with a heraldry of their
// own, and the game's scenario is "Vael". The staging room's Go is played by
// a key the test's copy binds on the main menu; it opens the player setup of
// the network game: both rows with their shields,
// the houses on the map (the two held ones in their holders' heraldry, the
// others with the default shield) over the scenario's preview, house A's
// shield on its start, the local player's trim named, no Go on a client. The screen is shot
// (left in startup_runs/ to look at); without a display the scene is played
// headless and everything but the shot is checked.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "net/cLanInterface.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"
#include "shell/NobleProfiles.h"
#include "shell/PlayerSetup.h"

namespace player_setup_scene
{
using namespace startup_run;

struct SetupRun
{
    bool bOpen = false;
    std::string rows[3];
    bool bGoShown = true;
    int32_t markerHouses = 0;  // markers given a house of the scenario
    bool bPreview = false;     // the scenario's preview picture loaded
    std::string trim;          // the local player's trim, named
    DesignPoint markerA{0, 0};  // the middle of house A's shield
    bool bShot = false;
    int32_t previewLines = 0;  // the preview's light pixels (its borders), at full size
    GameRun game;
};

void PlaceInSlot(int32_t slot, const char16_t* name, int32_t house, int32_t colour, int32_t pattern, int32_t trim)
{
    NetPlayerSlot& s = gGame.m_NetSession.m_aSlots[slot];
    s.SetName(name);
    s.m_iPlayerID = house;
    s.m_iHeraldryColor = colour;
    s.m_iHeraldryPattern = pattern;
    s.m_iTrim = trim;
}

SetupRun PlaySetupScreen(const fs::path& user, bool bOnScreen)
{
    SetupRun s;
    {
        std::ifstream in(kStage / "start.gs", std::ios::binary);
        std::ofstream out(user / "start.gs", std::ios::binary);
        out << std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())
            << "\n0 StartInterface\n"
            // F9 on the menu: what the staging room's Go will do.
            << "120 0 0 { \"Start_Dlg\" Dlg_Close openplayersetupdialog } Dlg_AddHotkey pop\n";
    }
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        if (!bMenu || !g_pMultiplayerInterface)
            return false;
        CopyGameInfoText(g_pMultiplayerInterface->m_pGameInfo->m_szScenario, u"Vael");
        PlaceInSlot(0, u"Alda", 2, 1, 5, 1);
        PlaceInSlot(1, u"Brun", 0, 0, 12, 0);
        g_iLocalNetSlot = 1;
        for (int32_t attempt = 0; attempt < 10 && !DialogOpen(u"Multiplayer_Player_Setup_Dlg"); ++attempt)
        {
            platform::win::PushKeyEvent(VK_F9, true);
            WaitForFrames(2);
            platform::win::PushKeyEvent(VK_F9, false);
            test_time::WaitUntil([] { return DialogOpen(u"Multiplayer_Player_Setup_Dlg"); }, 5);
        }
        s.bOpen = DialogOpen(u"Multiplayer_Player_Setup_Dlg");
        if (!s.bOpen)
            return false;
        WaitForFrames(10);
        for (int32_t r = 0; r < 3; ++r)
        {
            const DlgItem* pRow = FindItemNamed(u"MPS_Player_Name" + Utf8ToU16(std::to_string(r)));
            s.rows[r] = pRow && pRow->IsVisible() && pRow->GetText() ? U16ToUtf8(pRow->GetText()) : "";
        }
        const DlgItem* pGo = FindItemNamed(u"MPS_Go");
        s.bGoShown = pGo && pGo->IsVisible();
        for (int32_t i = 0; i < cPlayerSetup::kMarkerCount; ++i)
            s.markerHouses += GetPlayerSetup().GetMarkerHouse(i) >= 0 ? 1 : 0;
        s.bPreview = gNobleList.GetPreviewMaterial() != nullptr;
        if (const DlgItem* pTrim = FindItemNamed(u"MPS_Trim_Text"); pTrim && pTrim->GetText())
            s.trim = U16ToUtf8(pTrim->GetText());
        s.markerA = ItemMiddle(u"MPS_Heraldry0");
        gl_screen::Image shot;
        s.bShot = bOnScreen && ShootClient(&shot);
        // The whole picture stretched over "MPS_Map_Preview" (462, 176, 286 x 290
        // of the 800 x 600 design screen) shows the parcels' borders as light
        // lines: some two thousand pixels at full size (a shield holds a hundred).
        const int32_t scale = s.bShot && shot.width > 0 ? 800 / shot.width : 1;
        for (int32_t y = 176 / scale; s.bShot && y < 466 / scale && y < shot.height; ++y)
            for (int32_t x = 462 / scale; x < 748 / scale && x < shot.width; ++x)
            {
                const uint8_t* p = &shot.rgb[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
                s.previewLines += p[0] > 225 && p[1] > 225 && p[2] > 225 ? scale * scale : 0;
            }
        KeepShot("player_setup_two_players");
        return false;
    });
    // The game object outlives the test: its slots let go of the names here.
    for (NetPlayerSlot& slot : gGame.m_NetSession.m_aSlots)
        slot.Clear();
    return s;
}

TEST(PlayerSetupScene, TwoPlayersSeeEachOthersRowsAndShieldsOnTheSetupScreen)
{
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const SetupRun s = PlaySetupScreen(FreshFolder("user_player_setup_scene"), bOnScreen);
    ASSERT_TRUE(s.bOpen) << s.game.output.substr(0, 2000);
    EXPECT_EQ(s.rows[0], "Alda");
    EXPECT_EQ(s.rows[1], "Brun");
    EXPECT_EQ(s.rows[2], "") << "a third row for two players";
    EXPECT_FALSE(s.bGoShown) << "a client has no Go";
    EXPECT_GE(s.markerHouses, 1) << "Vael's houses are on the map";
    // The map shows Vael's preview, house A's shield on its start in the
    // north-west (Ashford's castle), away from its place without a preview.
    EXPECT_TRUE(s.bPreview) << "no preview of Vael";
    EXPECT_TRUE(s.markerA.x >= 462 && s.markerA.x < 560 && s.markerA.y >= 176 && s.markerA.y < 240)
        << s.markerA.x << ", " << s.markerA.y;
    EXPECT_EQ(s.trim, "Silver") << "Brun's trim";
    EXPECT_EQ(s.game.exitCode, 0);
    if (!s.bShot)
        GTEST_SKIP() << "no display: the scene was played headless, without a shot";
    EXPECT_GT(s.previewLines, 1000) << "the preview's borders do not show";
}
}  // namespace player_setup_scene
