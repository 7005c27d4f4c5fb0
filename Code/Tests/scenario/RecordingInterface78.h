// A script interface for the tests of the script libraries built against the
// older interface order (version 78), which the game's loader refuses. It
// offers a library the operations at their version-78 positions, notes every
// call in order under its version-81 name with its arguments, answers what a
// test set per operation, and runs the library on the game's own runtime: the
// entity "WORLD" with its rule engine and step scripts, the real hot
// variables, the timed waits and the world tick.
//
// Use, the same for every library:
//
//   cRecordingInterface78 rec;                  // a fresh world
//   ASSERT_TRUE(rec.Load(rec.StagedLibrary("FieldLesson2.iel")));
//   rec.Answer("GetVassalKnightID", [](const sRecordedCall& c) { return c.Int(0) + 1000; });
//   rec.Answer("IsBattleLevel", 1);             // every later call answers true
//   rec.Attach();                               // the library's Attach(this)
//   rec.Tick();                                 // one world tick (1/15 s)
//   rec.ReleaseHeld();                          // dialogs pressed, narration over
//   rec.RunSeconds(10.0f);                      // ticks until 10 s have passed
//   rec.MapClick(40, 36, false);                // the installed map click callback
//   rec.DialogEvent("rli_multi_0", 7);          // a bound dialog item's event
//   EXPECT_EQ(rec.Variable("TutorialPhase"), 2);
//   EXPECT_TRUE(rec.Called("OrderArmyAttackArmy(1776, 1450)"));
//
// Calls are noted as "Name(arg, ...)": texts as they are ("null" for none),
// integers in decimal, floats with %g, bools as true or false, tiles as
// "(x, y)", variables by their names. The script a waiting operation is given
// and the out-parameters are not noted. Every operation answers 0, false,
// null or the tile (0, 0) until the test sets its answer; CreateHotVariable,
// DeleteHotVariable, GetEntity, Wait and the save helpers are the game's own.
// The waiting operations but Wait (dialogs, narration, camera moves, dialog
// item clicks) hold their script until ReleaseHeld (or PressDialogButton, which
// also calls the one-button dialog's callback). SetMapClickCallback and
// SetDialogItemCallback install the callbacks MapClick and DialogEvent call,
// RegisterScriptBuilder the names LoadGame rebuilds scripts by; LoadGame puts
// the callbacks back as SaveGame found them, after the library's "load".
//
// One recorder at a time: it installs its world as the game's for its life.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class cHotInt;

namespace scripttest
{
// A call of the library as noted.
struct sRecordedCall
{
    std::string name;
    std::vector<std::string> args;

    // "Name(arg, ...)", or the name alone without arguments.
    std::string Text() const;
    // The argument as an integer (0 when it is not one).
    int32_t Int(size_t i) const;
};

// What an operation answers: value for bools, integers and floats, tile for
// an operation that fills a tile, text for one that answers a text.
struct sRecordedAnswer
{
    double value = 0.0;
    int32_t x = 0, y = 0;
    std::optional<std::string> text;

    sRecordedAnswer() = default;
    sRecordedAnswer(double d) : value(d) {}
    static sRecordedAnswer Tile(int32_t iX, int32_t iY)
    {
        sRecordedAnswer a;
        a.x = iX;
        a.y = iY;
        return a;
    }
    static sRecordedAnswer Text(std::string s)
    {
        sRecordedAnswer a;
        a.text = std::move(s);
        return a;
    }
};

// A game saved by SaveGame: the scripts of "WORLD" (each one's name, step and
// wait counter), the timed waits, the held waits, the installed callbacks and
// the library's block.
struct sRecordedGame
{
    std::vector<uint8_t> scripts;
    std::vector<uint8_t> waits;
    std::vector<std::pair<std::string, std::string>> held;   // script, operation
    std::string mapCallback;
    std::map<std::string, std::string> itemCallbacks;   // item, callback
    std::string dialogCallback;
    std::vector<uint8_t> library;
};

class cRecordingInterface78
{
public:
    typedef std::function<sRecordedAnswer(const sRecordedCall&)> AnswerFn;

    cRecordingInterface78();
    cRecordingInterface78(const cRecordingInterface78&) = delete;
    cRecordingInterface78& operator=(const cRecordingInterface78&) = delete;
    // Unloads the library (its detach routine runs) and clears the world.
    ~cRecordingInterface78();

    // The path of a tutorial library in the staged game, and of a test
    // library in the test installation.
    static std::string StagedLibrary(const char* pFile);
    static std::string TestLibrary(const char* pFile);

    // --- the library
    // Loads the module by path (nothing is called yet); false when it cannot.
    bool Load(const std::string& path);
    // GetSIVersion's answer, -1 without a library or the export.
    int32_t Version();
    // Attach with this interface.
    void Attach();
    // Unloads the module (its detach routine runs), then deletes the scripts
    // of "WORLD", the rules left there and the waits, as the game does.
    void Unload();
    void* Export(const char* pName) const;
    // The library's integer variable "<name>" (its export g_p<name>), null
    // when there is none; and its value (-1 when there is none).
    cHotInt* HotInt(const char* pName) const;
    int32_t Variable(const char* pName) const;
    // An int32 data export (VASSAL_KARVEL), -1 when there is none.
    int32_t IntExport(const char* pName) const;
    // Calls an export without arguments (a phase builder); false when none.
    bool CallExport(const char* pName);

    // --- the world
    // n world ticks of fSeconds each: timed waits, changed variables, the
    // rules of "WORLD" evaluated and fired, one step of each script.
    void Tick(int32_t n = 1, float fSeconds = kTickSeconds);
    // Ticks until fSeconds have passed.
    void RunSeconds(float fSeconds);
    // Releases every held wait, or those of one operation (by name).
    void ReleaseHeld(const char* pOperation = nullptr);
    // The one-button dialog's button: its callback (when ShowOneButtonDialog
    // named one) is called with 0 and forgotten, then the dialog's waits end.
    void PressDialogButton();
    size_t HeldCount() const;
    // The names of the scripts of "WORLD", in identity order.
    std::vector<std::string> Scripts() const;

    // --- the callbacks the library installed
    // The map click callback's answer (false when none is installed).
    bool MapClick(int32_t x, int32_t y, bool bLeft);
    // The callback bound to the item; false when none is bound.
    bool DialogEvent(const char* pItem, int32_t iCode);
    const std::string& MapClickCallback() const;
    // The callback bound to an item, empty when none.
    std::string DialogItemCallback(const char* pItem) const;

    // --- saving
    // The library's save block (its export "save").
    std::vector<uint8_t> SaveBlock();
    // Its export "load" on a block.
    void LoadBlock(const std::vector<uint8_t>& block);
    // The whole game as the game saves it, and loaded again the way the game
    // loads it: the library unloaded and loaded, Attach, each saved script
    // built again by its export and put back at its step, then "load".
    sRecordedGame SaveGame();
    bool LoadGame(const sRecordedGame& game);

    // --- answers
    void Answer(const std::string& operation, sRecordedAnswer answer);
    void Answer(const std::string& operation, AnswerFn answer);

    // --- the record
    const std::vector<sRecordedCall>& Calls() const;
    // The texts of the calls from index uFrom on.
    std::vector<std::string> CallTexts(size_t uFrom = 0) const;
    // The texts of the calls from uFrom on, without the operations named.
    std::vector<std::string> CallTextsWithout(const std::vector<std::string>& skipped, size_t uFrom = 0) const;
    bool Called(const std::string& text, size_t uFrom = 0) const;
    // Every text of expected among the calls from uFrom on, in this order
    // (other calls may come between them).
    bool CalledInOrder(const std::vector<std::string>& expected, size_t uFrom = 0) const;
    static bool InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& expected);
    // A save block read as little-endian int32s (a last partial one dropped).
    static std::vector<int32_t> Int32s(const std::vector<uint8_t>& block);
    size_t Count(const std::string& operation, size_t uFrom = 0) const;
    size_t Mark() const { return Calls().size(); }
    void ClearCalls();

    // The version-78 position of an operation named by its version-81 name,
    // -1 when the older order lacks it.
    static int32_t SlotOf(const char* pOperation);

    static constexpr float kTickSeconds = 1.0f / 15.0f;

private:
    struct sImpl;
    struct sWorld;
    // The game's side (its own registry and script implementation), made
    // first and gone last; the world tick.
    static sWorld* NewWorld();
    static void DeleteWorld(sWorld* pWorld);
    static void TickWorld(float fSeconds);
    sWorld* m_pWorld;
    std::unique_ptr<sImpl> m_pImpl;
};
}  // namespace scripttest
