// The player setup's battle list as the battle scenes use it in the test's own
// process: New Game and the Battles tab, a battle's row chosen by its text,
// the battle view up, its shots, and the end screens a battle scenario can end at.
#pragma once

#include <string>
#include <vector>

#include "StartupRun.h"

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "core/OsLayer.h"
#include "dialog/DlgTokens.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgListbox.h"
#include "render/gfx_Graphics.h"
#include "scenario/cScenarioTextDB.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/cProgressBar.h"

namespace startup_run
{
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

// The answer of a function without arguments that the scenario's script
// library exports (a fixture's phase or count), -1 when it has none.
inline int CallLibrary(const char* name)
{
    auto p = reinterpret_cast<int (*)()>(GetTriggerFunction(name));
    return p ? p() : -1;
}

// A copy of the stage with a battle fixture (fixtures/<fixture>.txt) in the
// place of the scenario and, when one is named, the fixture's script library
// (built into ietest/) beside it; the copy's folder.
inline fs::path StageBattleFixture(const std::string& stageName, const char* fixture, const char* scenario,
                                   const char* library = nullptr)
{
    const fs::path install = StageCopyWithout(stageName, {});
    fs::copy_file(fs::path(GAME_FIXTURES_DIR) / (std::string(fixture) + ".txt"),
                  install / "scenarios" / (std::string(scenario) + ".txt"), fs::copy_options::overwrite_existing);
    if (library)
    {
        fs::create_directories(install / "scenarios" / "IEScripts");
        fs::copy_file(fs::path(GAME_BINARY_DIR) / "ietest" / "Scenarios" / "IEScripts" / library,
                      install / "scenarios" / "IEScripts" / library, fs::copy_options::overwrite_existing);
    }
    return install;
}

// Waits up to the seconds for an end screen; its name, empty when none came.
inline std::u16string WaitForEndScreen(int seconds = 150)
{
    test_time::WaitUntil([] { return !OpenEndScreen().empty(); }, seconds);
    return OpenEndScreen();
}

// A scenario text (key "<scenario>_<kind>", not per house) read into a buffer
// of the test's own: the game's token buffer is shared, and the game thread
// fills it while a screen shows. Empty when there is none.
inline std::u16string ScenarioTextOffTheGameThread(const char16_t* key)
{
    const char16_t* token = GetScenarioTextDB().FindToken(key);
    const int32_t id = token ? LookupTokenId(token) : 0;
    std::vector<char16_t> text(kTokenTextCapacity);
    if (id <= 0 ||
        OsLoadString(GetTextLibraryHandle(), static_cast<UINT>(id), text.data(), static_cast<int>(text.size())) == 0)
        return {};
    return text.data();
}
}  // namespace startup_run
