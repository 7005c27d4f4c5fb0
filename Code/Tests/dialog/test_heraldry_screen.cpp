// The houses' shields on the player-setup screen as they reach the screen:
// the game's dialog project and its pictures, the colours, patterns and
// shield sprites the start script defines, and the heraldry sheets the build
// draws, all from the staged installation; five houses, four with their
// colour, pattern and trim and one not set up (the blank shield), shown in the
// markers of the setup screen and drawn by the dialog manager's frame pass on
// the gl back end. With the campaign panel open and no campaign chosen the
// shields are hidden. Each frame and the part of it that holds the shields
// are compared with reference images (GAME_UPDATE_FIXTURES=1 writes them).
#include "GameProjectScreen.h"

#include <sstream>

#include "dialog/DlgSys.h"
#include "dialog/DlgTokens.h"
#include "houses/cColorSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayerList.h"
#include "shell/GameOperatorTable.h"
#include "shell/PlayerSetup.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace fs = std::filesystem;

namespace
{
// The markers' corner of the screen: x 640..760, y 260..500.
gl_screen::Image Shields(const gl_screen::Image& frame) { return gl_screen::Crop(frame, 640, 260, 120, 240); }
}  // namespace

class HeraldryScreenTest : public GameProjectScreenTest
{
protected:
    HeraldryScreenTest() : GameProjectScreenTest(800, 600, "HeraldryScreen") {}

    void TearDown() override
    {
        GetHeraldrySystem().ReleaseSprites();
        GetHeraldrySystem().ResetAll();
        gGame.m_PlayerList.Clear();
        GetColorSystem() = cColorSystem();
        GameProjectScreenTest::TearDown();
    }

    // The start script's lines of the colours, the patterns and the shields.
    void RunHeraldryLines()
    {
        std::ifstream in(m_Install / "start.gs");
        std::string line;
        int lines = 0;
        while (std::getline(in, line))
            if (line.find("colorsystem_") != std::string::npos || line.find("patternsystem_") != std::string::npos ||
                line.find("heraldry_setdata") != std::string::npos)
            {
                EXPECT_TRUE(m_pGameInterp->ExecuteString(Utf8ToU16(line))) << line;
                ++lines;
            }
        EXPECT_EQ(lines, 18 + 2 + 1 + 40 + 3);
    }
};

TEST_F(HeraldryScreenTest, ThePlayerSetupShowsEachHousesShieldUnlessNoCampaignIsChosen)
{
    InstallStage({"start.gs"});
    // The texts are there before the start script runs.
    ASSERT_TRUE(OpenProject());
    RunHeraldryLines();
    EXPECT_EQ(U16ToUtf8(GetColorSystem().GetColor(1)->m_Name), "Azure");

    // Four houses with their arms, a fifth not set up.
    const struct
    {
        int32_t colour, trim, pattern;
    } kArms[] = {{0, 1, 6}, {1, 0, 14}, {2, 1, 30}, {5, 0, 36}, {-1, -1, -1}};
    gGame.m_PlayerList.Clear();
    for (const auto& a : kArms)
    {
        cPlayer* pHouse = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
        pHouse->SetColorIndex(a.colour);
        pHouse->SetHeraldryTrim(a.trim);
        pHouse->SetHeraldryPattern(a.pattern);
    }
    cHeraldrySystem& heraldry = GetHeraldrySystem();
    heraldry.CreateSprites();
    ASSERT_TRUE(OpenGameDialog(u"Player_setup_dlg"));
    ResetOverviewHeraldryPosition();
    GetPlayerSetup().AssignHeraldryMarkers();
    heraldry.BuildLargeHeraldry();

    gl_screen::Image frame;
    Frame(&frame);
    for (int32_t i = 0; i < 5; ++i)
    {
        const DlgItem* pMarker = m_pDlg->FindItem(Utf8ToU16("Player_Setup_Heraldry" + std::to_string(i)).c_str(), false);
        ASSERT_NE(pMarker, nullptr);
        EXPECT_TRUE(pMarker->IsVisible()) << i;
        EXPECT_EQ(pMarker->GetUserValue(), i);
    }
    const gl_screen::Image shields = Shields(frame);
    gl_screen::ExpectLikeReference(frame, "dialog_player_setup_shields_frame.bmp");
    gl_screen::ExpectLikeReference(shields, "dialog_player_setup_shields.bmp");

    // The campaign panel without a chosen campaign: the shields go.
    ASSERT_TRUE(OpenGameDialog(u"Player_setup_CampaignPanel"));
    Frame(&frame);
    Frame(&frame);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FALSE(m_pDlg->FindItem(Utf8ToU16("Player_Setup_Heraldry" + std::to_string(i)).c_str(), false)->IsVisible())
            << i;
    gl_screen::ExpectLikeReference(frame, "dialog_player_setup_no_campaign.bmp");
    EXPECT_GT(gl_screen::DifferingPixels(Shields(frame), shields), 120 * 240 / 4);
}
