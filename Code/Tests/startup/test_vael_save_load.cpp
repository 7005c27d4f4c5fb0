// A saved game as a player makes and loads it: Vael started from the menu,
// the game saved with Q, the game quit; the game started again,
// Load Game, the saved game's row and Load bring the same kingdom back, and a
// second Q writes a saved game whose chunks equal those of the first. And a
// game saved under a typed name: Esc, the disk panel's Save, the file dialog
// (a name no file can have refused with a message box), the name and Save;
// the same name again asks first (No keeps the game, Yes saves over it); the
// game started again loads it from the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "SavedChunks.h"
#include "TestTime.h"

namespace
{
using namespace startup_run;

// The body of every chunk of a saved game, in file order; empty when the file
// cannot be read or its framing is damaged.
saved_chunks::Chunks ReadChunks(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return saved_chunks::ParseChunks(
        std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

using saved_chunks::FirstDifference;

// From the main menu of a game just started: Load Game, whose list (like the
// reference) selects its first row, the only saved game; Load loads it, and
// the kingdom map is up like its reference.
void LoadTheOnlySavedGame(GameProcess& game, const std::string& listReference, const std::string& mapReference)
{
    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kLoadGameButton));
    ASSERT_TRUE(WaitForScreen(game, listReference, &shot)) << game.Wait(0).output;
    gl_screen::ExpectLikeReference(shot, listReference);
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kLoadButton));
    // While the pictures are renewed, the load screen must be gone first.
    if (gl_screen::UpdatingFixtures())
        std::this_thread::sleep_for(std::chrono::seconds(10));
    ASSERT_TRUE(WaitForScreen(game, mapReference, &shot)) << game.Wait(0).output;
    gl_screen::ExpectLikeReference(shot, mapReference);
}

// The file dialog's name line emptied, "Siege Day" typed into it and its
// save button pressed.
bool SaveUnderTheName(DesignPoint nameLine, DesignPoint saveButton)
{
    return ClickDesignPoint(MoveTo, nameLine) &&
           RunShell("xdotool key --delay 100 End BackSpace BackSpace BackSpace BackSpace"
                    " BackSpace BackSpace BackSpace BackSpace BackSpace") == 0 &&
           RunShell("xdotool type --delay 100 'Siege Day'") == 0 && ClickDesignPoint(MoveTo, saveButton);
}

TEST(VaelSaveLoad, AGameSavedWithQLoadsFromTheMenuAndSavesTheSameChunksAgain)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_vael_save_load");
    ASSERT_TRUE(WriteNobleProfile(user));
    const fs::path save = user / "Nobles" / "Aldric" / "quicksave.qxg";
    const fs::path first = user.parent_path() / "vael_save_load_first.qxg";
    const fs::path later = user.parent_path() / "vael_save_load_later.qxg";
    gl_screen::Image shot;
    {
        GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
        EnterVaelFromMenu(game, &shot);
        if (HasFatalFailure())
            return;
        // Q saves the kingdom under "quicksave" in the noble's folder.
        ASSERT_EQ(RunShell("xdotool key q"), 0);
        ASSERT_TRUE(WaitForSave(save, fs::file_time_type::min(), 60)) << game.Wait(0).output;
        fs::copy_file(save, first, fs::copy_options::overwrite_existing);
        // A second save of the same run a moment later shows which chunks
        // change with the clock alone (the knights' parcels and the message
        // log move on while the game runs).
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const fs::file_time_type firstSaved = WriteTime(save);
        ASSERT_EQ(RunShell("xdotool key q"), 0);
        ASSERT_TRUE(WaitForSave(save, firstSaved, 60)) << game.Wait(0).output;
        fs::copy_file(save, later, fs::copy_options::overwrite_existing);
        QuitFromKingdomMap(game);
        if (HasFatalFailure())
            return;
    }

    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
    const fs::file_time_type saved = WriteTime(save);
    LoadTheOnlySavedGame(game, "startup_load_game_list.bmp", "startup_kingdom_map_loaded.bmp");
    if (HasFatalFailure())
        return;
    ASSERT_EQ(RunShell("xdotool key q"), 0);
    ASSERT_TRUE(WaitForSave(save, saved, 120)) << game.Wait(0).output;

    // The loaded game ran for the moment between its first frame and Q, so
    // what moves with the clock differs: the chunks that also differed
    // between the first run's two saves, and always these; every other chunk
    // is the same byte for byte.
    std::set<std::string> movesWithTime = {
        "GameTime",        // the game clock and its timers
        "GameServer",      // the tick count of the server game
        "GameKnightList",  // the knights' timers count down every tick
        // the messages on screen: the start's messages come and go with the
        // seconds they are shown, so what a save holds depends on its moment
        "GameMessageSystem",
        // the houses: a computer house's political timers run on, and its
        // disposition checks by rating, whose next time is not kept in a save,
        // catch up after a load
        "GamePlayerList",
        // the houses work the land they hold: trees are felled on their
        // parcels (the objects and the tiles' tree flags), vassals are placed,
        // their fields are numbered anew as the parcels change kind, and their
        // courts are topped up with new vassals; a few seconds may
        // or may not see one of these, so the first run's two saves cannot
        // tell (the headless Vael holdings test checks these chunks byte for
        // byte across a load)
        "KingdomMap",
        "ResourceObjects",
        "GameParcelList",
        "GameVassalSystem",
        "GameCultivationSystem",
        // and the fields of such a parcel ask its region's cathedral bonus
        // every tick, which marks the bonus computed in the region's flags
        "GameRegionList",
        // the houses' armies march, board ships and sail, and meet in combats
        "GameArmyList",
        "GameShipList",
        "GameBattleSystem",
    };
    const auto before = ReadChunks(first), after = ReadChunks(save);
    // A chunk that comes or goes between the two saves (a combat's map while
    // a battle is open) moves with time as well.
    const auto moments = ReadChunks(later);
    const std::map<std::string, std::vector<uint8_t>> momentsByName(moments.begin(), moments.end());
    for (const auto& [name, body] : before)
    {
        const auto it = momentsByName.find(name);
        if (it == momentsByName.end() || it->second != body)
            movesWithTime.insert(name);
    }
    // The chunks written only while the game has what they hold (ships at
    // sea, a combat's map) come and go with the houses' moves.
    std::set<std::string> whileThere = {"GameShipList", "CombatMap"};
    for (const auto& [name, body] : moments)
        if (std::none_of(before.begin(), before.end(), [&](const auto& c) { return c.first == name; }))
        {
            std::printf("the chunk \"%s\" came a moment after the first save\n", name.c_str());
            whileThere.insert(name);
        }
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    std::vector<std::string> namesBefore, namesAfter;
    for (const auto& [name, body] : before)
        if (!whileThere.count(name))
            namesBefore.push_back(name);
    for (const auto& [name, body] : after)
        if (!whileThere.count(name))
            namesAfter.push_back(name);
    EXPECT_EQ(namesAfter, namesBefore);
    const std::map<std::string, std::vector<uint8_t>> reloaded(after.begin(), after.end());
    for (const auto& [name, body] : before)
    {
        const auto it = reloaded.find(name);
        if (it == reloaded.end())
            continue;
        if (movesWithTime.count(name))
            continue;
        EXPECT_EQ(it->second.size(), body.size()) << name;
        EXPECT_TRUE(it->second == body) << name << ": first difference at byte "
                                        << FirstDifference(body, it->second) << " of " << body.size();
    }

    QuitFromKingdomMap(game);
}

TEST(VaelSaveLoad, AGameSavedThroughTheDiskPanelUnderATypedNameLoadsFromTheMenu)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_vael_named_save");
    ASSERT_TRUE(WriteNobleProfile(user));
    const fs::path save = user / "Nobles" / "Aldric" / "Siege Day.qxg";
    // The file dialog's line and its OK button; the message box's OK.
    constexpr DesignPoint kNameLine{400, 277}, kFileSave{305, 348}, kBoxOk{400, 257};
    gl_screen::Image shot;
    {
        GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
        EnterVaelFromMenu(game, &shot);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(RunShell(MoveTo(kSetupBack.x, kSetupBack.y) + "key Escape"), 0);
        ASSERT_TRUE(WaitForScreen(game, "startup_disk_panel.bmp", &shot)) << game.Wait(0).output;
        gl_screen::ExpectLikeReference(shot, "startup_disk_panel.bmp");
        // Save opens the file dialog with the keys on its empty line.
        ASSERT_TRUE(ClickDesignPoint(MoveTo, kDiskPanelSave));
        ASSERT_EQ(RunShell(MoveTo(kSetupBack.x, kSetupBack.y)), 0);
        ASSERT_TRUE(WaitForScreen(game, "startup_file_dialog.bmp", &shot)) << game.Wait(0).output;
        gl_screen::ExpectLikeReference(shot, "startup_file_dialog.bmp");
        ASSERT_EQ(RunShell("xdotool type --delay 100 'Siege|Day'"), 0);
        ASSERT_TRUE(ClickDesignPoint(MoveTo, kFileSave));
        ASSERT_EQ(RunShell(MoveTo(kSetupBack.x, kSetupBack.y)), 0);
        ASSERT_TRUE(WaitForScreen(game, "startup_file_dialog_refused.bmp", &shot)) << game.Wait(0).output;
        gl_screen::ExpectLikeReference(shot, "startup_file_dialog_refused.bmp");
        // The box's OK returns to the dialog; the name typed anew is saved.
        ASSERT_TRUE(ClickDesignPoint(MoveTo, kBoxOk));
        ASSERT_TRUE(SaveUnderTheName(kNameLine, kFileSave));
        ASSERT_TRUE(WaitForSave(save, fs::file_time_type::min(), 60)) << game.Wait(0).output;
        EXPECT_FALSE(fs::exists(user / "Nobles" / "Aldric" / "Siege|Day.qxg"));
        // The dialogs closed, the game runs on.
        ASSERT_EQ(RunShell(MoveTo(kSetupBack.x, kSetupBack.y)), 0);
        gl_screen::Image saved;
        ASSERT_TRUE(GrabClientArea(&saved));
        EXPECT_FALSE(WaitForNewScreen(game, saved, &shot, 3)) << "a dialog is still open";

        // The same name again asks first: No keeps the saved game and the
        // file dialog, Yes saves over it.
        constexpr DesignPoint kOverwriteYes{327, 352}, kOverwriteNo{473, 352};
        const fs::file_time_type firstSaved = WriteTime(save);
        ASSERT_EQ(RunShell(MoveTo(kSetupBack.x, kSetupBack.y) + "key Escape"), 0);
        ASSERT_TRUE(WaitForScreen(game, "startup_disk_panel.bmp", &shot)) << game.Wait(0).output;
        ASSERT_TRUE(ClickDesignPoint(MoveTo, kDiskPanelSave));
        ASSERT_EQ(RunShell(MoveTo(kSetupBack.x, kSetupBack.y)), 0);
        ASSERT_TRUE(WaitForScreen(game, "startup_file_dialog.bmp", &shot)) << game.Wait(0).output;
        for (const DesignPoint answer : {kOverwriteNo, kOverwriteYes})
        {
            ASSERT_TRUE(SaveUnderTheName(kNameLine, kFileSave));
            ASSERT_EQ(RunShell(MoveTo(kSetupBack.x, kSetupBack.y)), 0);
            ASSERT_TRUE(WaitForScreen(game, "startup_file_dialog_overwrite.bmp", &shot)) << game.Wait(0).output;
            gl_screen::ExpectLikeReference(shot, "startup_file_dialog_overwrite.bmp");
            EXPECT_EQ(WriteTime(save), firstSaved) << "the question wrote the game over";
            ASSERT_TRUE(ClickDesignPoint(MoveTo, answer));
            ASSERT_EQ(RunShell(MoveTo(kSetupBack.x, kSetupBack.y)), 0);
            if (answer.x == kOverwriteNo.x)
            {
                ASSERT_TRUE(WaitForScreen(game, "startup_file_dialog_kept.bmp", &shot)) << game.Wait(0).output;
                gl_screen::ExpectLikeReference(shot, "startup_file_dialog_kept.bmp");
                EXPECT_EQ(WriteTime(save), firstSaved) << "No wrote the game over";
            }
        }
        ASSERT_TRUE(WaitForSave(save, firstSaved, 60)) << "Yes did not save over the game: " << game.Wait(0).output;
        QuitFromKingdomMap(game);
        if (HasFatalFailure())
            return;
    }

    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
    LoadTheOnlySavedGame(game, "startup_load_game_list_named.bmp", "startup_kingdom_map_loaded_named.bmp");
    if (HasFatalFailure())
        return;
    QuitFromKingdomMap(game);
}
}  // namespace
