// The political screen as a user meets it on the kingdom map Vael: D opens
// "pli_dlg" with the overview of the realm and the politics page, "Send a
// gift" and a click on a parcel of house Corvel (the third house of Vael) open
// the gift of crowns, typed crowns and Send close it again (the treasury shows
// the crowns gone), the houses page lists the houses with their relation and
// attitude icons, an offer of peace to Corvel (allied with the player's
// house) is refused at once, one to Brennar (at war with it) asks its
// confirmation and its yes sends it, D goes back to the kingdom map, and
// Brennar's answer to the offer reaches the message log. Each screen is compared with its reference picture
// (GAME_UPDATE_FIXTURES=1 writes them anew); full-size shots are left in the
// build folder as political_*.png.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace
{
using namespace startup_run;

// Design points of the screen: the gift button of the politics page, a tile of
// Corvel's region Corwick on the overview (parcel 11 of Vael's fifteen, the
// middle of the fourth row, about tile (26, 45) of 64 x 64 on the 440-pixel
// overview at (20, 44)), a tile of Brennar's region Brenmoor (parcel 8, the
// middle of the third row, about tile (26, 32)), the gift dialog's amount box
// and its Send button.
constexpr DesignPoint kGiftButton{630, 360}, kCorvelParcel{202, 357}, kBrennarParcel{202, 268}, kGiftAmount{418, 272},
                      kGiftSend{327, 336},
                      kHousesTab{630, 191}, kPoliticsTab{528, 191},
                      kOfferPeaceButton{630, 296}, kConfirmYes{327, 346};

void KeepFullShot(const std::string& name)
{
    RunShell("import -window root -crop 800x600+32+32 +repage png:" +
             (fs::path(GAME_BINARY_DIR) / ("political_" + name + ".png")).string() + " 2>/dev/null");
}

TEST(PoliticalScreen, DOpensThePoliticalScreenAGiftGoesToCorvelAndPeaceIsOfferedToBrennar)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path install = StageCopyWithout("install_political", {});
    const fs::path user = FreshFolder("user_political");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(install, user, {"GAME_D3D=gl"}, {"/inawindow"});

    gl_screen::Image map;
    ASSERT_NO_FATAL_FAILURE(EnterVaelFromMenu(game, &map));

    // D: the political screen over the whole window.
    gl_screen::Image screen;
    ASSERT_EQ(RunShell(MoveTo(600, 40) + "key d"), 0);
    ASSERT_TRUE(WaitForScreen(game, "startup_political_screen.bmp", &screen)) << "the political screen did not open";
    KeepFullShot("screen");
    gl_screen::ExpectLikeReference(screen, "startup_political_screen.bmp");

    // Send a gift, then a parcel of Corvel: the gift of crowns opens for it.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kGiftButton));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kCorvelParcel));
    gl_screen::Image gift;
    ASSERT_TRUE(WaitForScreen(game, "startup_political_gift.bmp", &gift)) << "the gift of crowns did not open";
    KeepFullShot("gift");
    gl_screen::ExpectLikeReference(gift, "startup_political_gift.bmp");

    // 100 crowns, Send: the dialog closes and the screen is as before.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kGiftAmount));
    ASSERT_EQ(RunShell("xdotool type --delay 80 100"), 0);
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kGiftSend));
    gl_screen::Image sent;
    ASSERT_TRUE(WaitForScreen(game, "startup_political_sent.bmp", &sent)) << "the gift of crowns stays open";
    KeepFullShot("sent");
    gl_screen::ExpectLikeReference(sent, "startup_political_sent.bmp");

    // The houses page: every house with its relation and the attitudes.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kHousesTab));
    gl_screen::Image houses;
    ASSERT_TRUE(WaitForScreen(game, "startup_political_houses.bmp", &houses)) << "the houses page did not open";
    KeepFullShot("houses");
    gl_screen::ExpectLikeReference(houses, "startup_political_houses.bmp");

    // Politics, Offer peace and Brennar's parcel: the confirmation names
    // Brennar; its yes sends the offer and closes it.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kPoliticsTab));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kOfferPeaceButton));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kBrennarParcel));
    gl_screen::Image confirm;
    ASSERT_TRUE(WaitForScreen(game, "startup_political_confirm.bmp", &confirm)) << "no confirmation of the peace offer";
    KeepFullShot("confirm");
    gl_screen::ExpectLikeReference(confirm, "startup_political_confirm.bmp");
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kConfirmYes));
    gl_screen::Image offered;
    ASSERT_TRUE(WaitForScreen(game, "startup_political_offered.bmp", &offered)) << "the confirmation stays open";
    KeepFullShot("offered");
    gl_screen::ExpectLikeReference(offered, "startup_political_offered.bmp");
    // Offer peace and Corvel's parcel: refused at once, the houses are allies
    // and not at war.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kOfferPeaceButton));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kCorvelParcel));

    // D again: back on the kingdom map. The map has moved on while the
    // political screen was open (the start's news gone, trees felled where
    // the houses work their land): one pixel in eight may differ, where the
    // political screen differs nearly everywhere.
    ASSERT_EQ(RunShell(MoveTo(600, 40) + "key d"), 0);
    ASSERT_TRUE(WaitForScreen(game, "startup_kingdom_map.bmp", &map, {60, 8})) << "the political screen stays open";

    // Brennar, a computer house at war with Aldwyn, answers the offer within
    // its next political steps (some 10 to 20 s of game time), and its answer
    // reaches the message log, after the refusal of the offer to Corvel.
    const fs::path log = user / "Logs" / "messages.txt";
    auto logText = [&] {
        std::ifstream in(log);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    auto answered = [&] {
        const std::string text = logText();
        return text.find("Brennar has declined peace.") != std::string::npos ||
               text.find("Brennar has accepted peace.") != std::string::npos;
    };
    EXPECT_TRUE(test_time::WaitUntil(answered, 90, std::chrono::milliseconds(250))) << "no answer of Brennar in " << log;
    EXPECT_NE(logText().find("You are not at war with that house."), std::string::npos);
    QuitFromKingdomMap(game);
}
}  // namespace
