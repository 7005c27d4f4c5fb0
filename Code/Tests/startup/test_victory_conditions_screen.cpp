// The victory conditions of Vael as the player opens them: the Goals button
// below the kingdom map's overview opens the panel with its title, the mission
// briefing of Vael and the rows of the houses' win goals (House Aldwyn's:
// hold Eastmarch); its Back closes it again and the map is seen as before.
// Each screen is compared with its reference picture (GAME_UPDATE_FIXTURES=1
// writes them anew).
#include <gtest/gtest.h>

#include "GlScreen.h"
#include "StartupRun.h"

namespace
{
using namespace startup_run;

// The goals button of the kingdom screen, below the overview, and the
// panel's Back.
constexpr DesignPoint kGoalsButton{716, 178}, kVictoryConditionsBack{602, 516};

TEST(VictoryConditions, TheGoalsButtonOfTheKingdomMapOpensVaelsGoalsAndBackClosesThem)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_victory_conditions");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
    gl_screen::Image shot;
    EnterVaelFromMenu(game, &shot);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(ClickDesignPoint(MoveTo, kGoalsButton));
    ASSERT_TRUE(WaitForScreen(game, "startup_victory_conditions.bmp", &shot)) << game.Wait(0).output;
    gl_screen::ExpectLikeReference(shot, "startup_victory_conditions.bmp");

    ASSERT_TRUE(ClickDesignPoint(MoveTo, kVictoryConditionsBack));
    ASSERT_TRUE(WaitForScreen(game, "startup_kingdom_map.bmp", &shot)) << game.Wait(0).output;
    QuitFromKingdomMap(game);
}
}  // namespace
