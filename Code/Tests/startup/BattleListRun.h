// The player setup's battle list as the battle scenes use it in the test's own
// process: New Game and the Battles tab, a battle's row chosen by its text,
// the battle view up, its shots, and the end screens a battle scenario can end at.
#pragma once

#include <string>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgListbox.h"
#include "render/gfx_Graphics.h"
#include "shell/cProgressBar.h"

namespace startup_run
{
// A copy of the stage in which the battle fixture fixtures/<fixture>.txt
// stands in the place of scenarios/<scenario>.txt, beside its script library
// <fixture>.iel (built into the build's ietest folder).
inline fs::path StageBattleFixture(const std::string& stage, const std::string& fixture, const std::string& scenario)
{
    const fs::path install = StageCopyWithout(stage, {});
    fs::copy_file(fs::path(GAME_FIXTURES_DIR) / (fixture + ".txt"), install / "scenarios" / (scenario + ".txt"),
                  fs::copy_options::overwrite_existing);
    fs::create_directories(install / "scenarios" / "IEScripts");
    fs::copy_file(fs::path(GAME_BINARY_DIR) / "ietest" / "Scenarios" / "IEScripts" / (fixture + ".iel"),
                  install / "scenarios" / "IEScripts" / (fixture + ".iel"), fs::copy_options::overwrite_existing);
    return install;
}

// The first row of the battle list; the others follow a line height apart.
constexpr DesignPoint kFirstBattleRow{600, 180};
constexpr const char16_t* kBattleListbox = u"Player_Setup_BattleMainListbox";

// New Game; true once the player setup is open.
inline bool OpenPlayerSetup()
{
    return ClickUntil(kNewGameButton, [] { return DialogOpen(u"Player_setup_dlg"); });
}

// The Battles tab until its list shows at least `rows` battles.
inline bool OpenBattleList(int32_t rows)
{
    return ClickUntil(ItemMiddle(u"Player_setup_BattleTab"), [rows] {
        FrontEndList list(kBattleListbox);
        return DialogOpen(u"Player_setup_BattlePanel") && list.Exists() && list.Count() >= rows;
    });
}

inline bool GoEnabled()
{
    auto* go = static_cast<DlgButton*>(FindItemNamed(u"Player_setup_go"));
    return go && go->GetState() != DLG_BTN_STATE_DISABLED;
}

// The battle's row clicked until it is the chosen one and Go is enabled; the
// row, -1 when the list has no row of the text or it was not chosen.
inline int32_t ChooseBattleRow(const char16_t* text)
{
    const int32_t row = FrontEndList(kBattleListbox).Find(text);
    if (row < 0)
        return -1;
    const auto* list = dynamic_cast<DlgListbox*>(FindItemNamed(kBattleListbox));
    const DesignPoint at{kFirstBattleRow.x, kFirstBattleRow.y + row * (list ? list->GetLineHeight() : 20)};
    const bool chosen = ClickUntil(at, [row] { return FrontEndList(kBattleListbox).Selected() == row && GoEnabled(); });
    return chosen ? row : -1;
}

// The end screen of the game that is open: the end pop-up, the battle
// scoring screen or the scoring screen; empty when none is.
inline std::u16string OpenEndScreen()
{
    for (const char16_t* name : {u"EndGamePopUp", u"BattleScoringScreen_Dlg", u"ScoringScreen_Dlg"})
        if (DialogOpen(name))
            return name;
    return {};
}

// The battle view is up: the combat map current, its load over, the game running.
inline bool BattleShown()
{
    return gGame.IsCombatMapCurrent() && !gpCurrentProgressBar && gGraphics.GetPauseCount() <= 0;
}

// Go pressed; true once the battle view is up (the load may take a while).
inline bool GoToBattle()
{
    PressAt(kGoButton, VK_LBUTTON);
    test_time::WaitUntil(BattleShown, 120, std::chrono::milliseconds(1));
    return BattleShown();
}

// The game's client area on the display, at half size.
inline bool ShootClient(gl_screen::Image* shot)
{
    gl_screen::Image whole;
    if (!x_shot::ShootRoot(32, 32, 800, 600, &whole))
        return false;
    *shot = x_shot::ScaleArea(whole, 400, 300);
    return true;
}

// Waits up to the seconds for an end screen; its name, empty when none came.
inline std::u16string WaitForEndScreen(int seconds = 150)
{
    test_time::WaitUntil([] { return !OpenEndScreen().empty(); }, seconds);
    return OpenEndScreen();
}
}  // namespace startup_run
