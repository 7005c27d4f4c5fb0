// The first kingdom-map tutorial's library (FieldLesson1.iel) through the real
// loader and world tick, with an interface that notes every call the library
// makes and answers the game's questions (the parcel under the cursor, the
// selected army, the armies of the knights, who holds a parcel) from the test.
// Timed waits are the game's; a dialog, narration, camera move or button wait
// holds its script until the test lets it go, as the player would.
#include "scenario/LibraryFixture.h"
#include "../fuzz/ChunkFileFuzz.h"
#include "../fuzz/FuzzSeedFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "scenario/cTriggerLibrary.h"

using namespace scripttest;

namespace
{
// The path includes its folder below the install folder, while SetUp gives the scenario the bare
// file name.
const char16_t* const kLessonLibrary = u"Scenarios\\IEScripts\\FieldLesson1.iel";
// These must equal the library's own VASSAL_KARVEL and VASSAL_ODRIN, which the attach test reads
// back. With the knight offset, 450 becomes knight 100450, the number seen in
// "SetArmyException(100450,1)".
constexpr int32_t kKarvel = 450, kOdrin = 1178;
// The test's world: a vassal's knight is its ID + 100000; Karvel's army is 7,
// Odrin's 8 until they merge; the parcel of a tile is its y / 10.
constexpr int32_t kKnightOffset = 100000;

// Stands in for the game on the library's side of the interface. A call is turned into one line of
// text in `calls`, so a test can compare whole sequences; questions are answered from the public
// fields, which a test changes to play the game's state; waiting operations go through Hold. A few
// questions are answered without a note, so they don't appear in the expected lists.
class cLessonInterface : public cScriptImplementation
{
public:
    // In the order made. Tests use the size of this vector as a mark and look at what follows it,
    // so a mark taken before a clear() no longer fits.
    std::vector<std::string> calls;
    // -1 means no parcel, and for the army below no selection.
    int32_t iCursorParcel = -1;
    int32_t iSelectedArmy = -1;
    // Army by knight ID. The merge is played by giving Odrin's knight army 7 as well, so both
    // knights then answer with the same army.
    std::map<int32_t, int32_t> armies{{kKarvel + kKnightOffset, 7}, {kOdrin + kKnightOffset, 8}};
    // Vassal by parcel. AssignVassalToParcel writes it for the script, and a test writes it
    // directly to play the player's own assignment, which therefore leaves no noted call.
    std::map<int32_t, int32_t> parcelVassals;
    // Counted by name and not by pointer, because a reload builds the scripts anew: a wait counted
    // before the save can still be released on the script of the same name afterwards.
    std::map<std::string, int32_t> heldWaits;   // by script name
    bool bGoalComplete = false;

    void Note(std::string call) { calls.push_back(std::move(call)); }
    // The wait added to the script and the count kept here go up together. ReleaseHeld takes them
    // down in the same pairs, so a script is never released more often than it was held here.
    void Hold(const char* pWhat, cIEScript* pScript)
    {
        Note(pWhat);
        pScript->AddWait();
        ++heldWaits[pScript->GetName()];
    }
    // The player answers every dialog, the narration ends, the camera arrives.
    void ReleaseHeld()
    {
        // A script that holds nothing gets a zero entry from the map and its inner loop doesn't
        // run. The reference counts the map's own entry down to 0, so a second call releases
        // nothing twice. Timed waits aren't counted here and stay untouched.
        for (cIEScript* p : GetEntityRegistry().GetWorld()->GetScripts())
            for (int32_t& n = heldWaits[p->GetName()]; n > 0; --n)
                p->ReleaseWait();
    }
    static std::string B(bool b) { return b ? "1" : "0"; }

    // The game's questions.
    int32_t GetParcelUnderCursor() override
    {
        Note("GetParcelUnderCursor");
        return iCursorParcel;
    }
    int32_t GetSelectedArmyID() override
    {
        Note("GetSelectedArmyID");
        return iSelectedArmy;
    }
    int32_t GetVassalKnightID(int32_t iVassal) override
    {
        Note("GetVassalKnightID");
        // For example, vassal 1178 gives knight 101178, which is a key of `armies`.
        return iVassal + kKnightOffset;
    }
    int32_t GetKnightArmyID(int32_t iKnight) override
    {
        Note("GetKnightArmyID");
        // Looks before it reads, since indexing a missing knight would add it with army 0. An
        // unknown knight answers -1.
        return armies.count(iKnight) ? armies[iKnight] : -1;
    }
    int32_t GetParcelVassalID(int32_t iParcel) override
    {
        // Not noted, though the rule for KnightInParcel depends on it. A parcel never assigned
        // answers -1, the same as one the script has emptied by assigning vassal -1.
        return parcelVassals.count(iParcel) ? parcelVassals[iParcel] : -1;
    }
    // Integer division: tile y 95 is parcel 9 and y 85 is parcel 8; x plays no part.
    int32_t GetParcelAtTile(const cTilePos* pTile) override { return pTile->y / 10; }
    // Gives Karvel's knight the tile (50, 44) and any other knight (50, 0), so the last phase's
    // "PanCameraToTile(50,44,2)" proves that the script asked for the right one. The caller's own
    // storage is filled and returned.
    cTilePos* GetArmyPosition(cTilePos* pOut, int32_t iKnight) override
    {
        *pOut = cTilePos{50, iKnight == kKarvel + kKnightOffset ? 44 : 0};
        return pOut;
    }
    // These two fixed camera answers come back in the text the coordinate callback prints:
    // "zoom=355.00, yaw=0.50".
    float GetCameraDistance() override { return 355.0f; }
    float GetCameraYaw() override { return 0.5f; }
    // Stores the assignment as well as noting it, so a rule that asks who holds the parcel sees
    // the script's assignments just like the player's. Vassal -1 is stored as it comes and empties
    // the parcel.
    int32_t AssignVassalToParcel(int32_t iVassal, int32_t iParcel) override
    {
        Note("AssignVassalToParcel(" + std::to_string(iVassal) + "," + std::to_string(iParcel) + ")");
        parcelVassals[iParcel] = iVassal;
        return 0;
    }

    // The waiting operations.
    void ShowOneButtonDialog(const char* pKey, const char* pButton, const char* pCallback, cIEScript* p) override
    {
        // A null callback is written as the word "null", since a std::string can't be built from a
        // null pointer. The temporary string behind c_str() lives until Hold has returned, and
        // Hold copies it into the note.
        Hold((std::string("ShowOneButtonDialog(") + pKey + "," + pButton + "," + (pCallback ? pCallback : "null") + ")")
                 .c_str(),
             p);
    }
    void PlayNarrationAndWait(const char* pFile, int32_t iFlag, cIEScript* p) override
    {
        Hold((std::string("PlayNarrationAndWait(") + pFile + "," + std::to_string(iFlag) + ")").c_str(), p);
    }
    void PanCameraToTile(const cTilePos* pTile, float fSeconds, cIEScript* p) override
    {
        // The seconds are cut to a whole number, so 2.0 is noted as "2" and a fraction wouldn't
        // show in the expected text.
        Hold(("PanCameraToTile(" + std::to_string(pTile->x) + "," + std::to_string(pTile->y) + "," +
              std::to_string(int(fSeconds)) + ")")
                 .c_str(),
             p);
    }
    void ZoomCameraTo(float fDistance, float fSeconds, cIEScript* p) override
    {
        Hold(("ZoomCameraTo(" + std::to_string(int(fDistance)) + "," + std::to_string(int(fSeconds)) + ")").c_str(), p);
    }
    void WaitOnDialogItemLeftClick(const char* pItem, cIEScript* p) override
    {
        Hold((std::string("WaitOnDialogItemLeftClick(") + pItem + ")").c_str(), p);
    }
    // Goes to the real timed wait instead of Hold, so it takes world ticks to pass and ReleaseHeld
    // can't shorten it.
    int32_t Wait(float fSeconds, cIEScript* p) override
    {
        // Keeps the first three characters of the six-decimal text: 0.5 gives "0.500000" and is
        // noted as "0.5", 2.0 as "2.0".
        Note("Wait(" + std::to_string(fSeconds).substr(0, 3) + ")");
        return cScriptImplementation::Wait(fSeconds, p);
    }

    // The rest: noted, and kept from the game's screens.
#define NOTE_TEXT(Op) \
    void Op(const char* p) override { Note(std::string(#Op "(") + (p ? p : "null") + ")"); }
// Serves both return types: Type() is false for bool, and returning void() is allowed in a void
// method. A bool operation thus always answers false here.
#define NOTE_FLAG(Type, Op) \
    Type Op(bool b) override { Note(std::string(#Op "(") + B(b) + ")"); return Type(); }
// The operation's own name becomes the noted text, so renaming an operation changes what the tests
// must expect. The override keyword makes the compiler refuse a name or signature the interface
// doesn't have.
#define NOTE_NONE(Op) \
    void Op() override { Note(#Op); }
    NOTE_TEXT(DebugPrint)
    NOTE_TEXT(DisableDialogItem)
    NOTE_TEXT(EnableDialogItem)
    NOTE_TEXT(ShowNoButtonDialog)
    NOTE_TEXT(ClearDialogItemCallback)
    NOTE_FLAG(void, EnableResourceInterfaceUpdate)
    NOTE_FLAG(void, SetResourceInterfaceScripted)
    NOTE_FLAG(void, SetResourceInterfaceLocked)
    NOTE_FLAG(void, EnableCameraControl)
    NOTE_FLAG(bool, EnableBattleView)
    NOTE_FLAG(bool, EnableTroopMovement)
    NOTE_FLAG(bool, EnableMiniMapMovement)
    NOTE_FLAG(void, SetTutorialDialogOnLeft)
    NOTE_FLAG(bool, EnableVassalDrag)
    NOTE_FLAG(void, EnableArmySelection)
    NOTE_FLAG(bool, EnableKeyboard)
    NOTE_FLAG(bool, SetReservedFlag)
    NOTE_NONE(SetShowTypeNone)
    NOTE_NONE(SetShowTypeVassal)
    NOTE_NONE(CloseNoButtonDialog)
    NOTE_NONE(StopAllHighlights)
    NOTE_NONE(ReapplyDisabledDialogItems)
    NOTE_NONE(ToggleFogOfWar)
#undef NOTE_TEXT
#undef NOTE_FLAG
#undef NOTE_NONE
    void SetMapClickCallback(const char* p) override
    {
        // Noted and also passed on, because OnMapClick has to find the callback set here. Without
        // the second call the click tests wouldn't reach the library.
        Note(std::string("SetMapClickCallback(") + (p ? p : "null") + ")");
        cScriptImplementation::SetMapClickCallback(p);
    }
    void SetDialogItemCallback(const char* pItem, const char* p) override
    {
        // Noted but not passed on: the tests play a dialog item's event by calling the exported
        // callback by its name.
        Note(std::string("SetDialogItemCallback(") + pItem + "," + p + ")");
    }
    void SetParcelVisible(int32_t iParcel, bool b) override
    {
        Note("SetParcelVisible(" + std::to_string(iParcel) + "," + B(b) + ")");
    }
    void BlinkParcel(int32_t iParcel) override { Note("BlinkParcel(" + std::to_string(iParcel) + ")"); }
    bool SelectVassal(int32_t iVassal) override
    {
        // The note says "SelectResourceObject", not the name of this method, so expectations must
        // look for that text.
        Note("SelectResourceObject(" + std::to_string(iVassal) + ")");
        return true;
    }
    int32_t HighlightDialogButton(const char* pItem) override
    {
        Note(std::string("HighlightDialogButton(") + pItem + ")");
        return 1;
    }
    void SetArmyException(int32_t iKnight, bool b) override
    {
        Note("SetArmyException(" + std::to_string(iKnight) + "," + B(b) + ")");
    }
    void EnablePlayerAI(int32_t iHouse, bool b) override
    {
        Note("EnablePlayerAI(" + std::to_string(iHouse) + "," + B(b) + ")");
    }
    void SetDebugLevel(int32_t i) override { Note("SetDebugLevel(" + std::to_string(i) + ")"); }
    void CenterCameraOnTile(const cTilePos* p) override
    {
        Note("CenterCameraOnTile(" + std::to_string(p->x) + "," + std::to_string(p->y) + ")");
    }
    void CompleteScriptGoal() override
    {
        Note("CompleteScriptGoal");
        // Never set back, so a test that reads it learns that the goal was completed at some time,
        // while the noted calls tell when.
        bGoalComplete = true;
    }
};

// Runs the real library against cLessonInterface. Start loads it, Play moves the world on and
// answers what is held, and the variable helpers read the library's exports by name. Tests that
// need a dialog to stay open tick m_Registry directly instead of calling Play.
class FieldLessonTest : public LibraryTest
{
public:   // the phases' player actions reach it
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Has to be in place before a test calls Start, because the library already calls the
        // interface while it is being loaded.
        SetScriptInterface(&m_Game);
        // The staged game folder in the build tree, from which the library is read.
        cFileSystem::SetInstallFolder(GAME_BINARY_DIR "/stage");
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"FieldLesson1.iel");
    }
    void TearDown() override
    {
        // Comes before the base class takes its own state down, since the library's rules and
        // scripts live in the registry the fixture provides. One test has already unloaded the
        // library by then, so a second unload has to be harmless.
        UnloadTriggerLibrary();
        LibraryTest::TearDown();
    }
    void Start() { ASSERT_TRUE(LoadTriggerLibrary(kLessonLibrary)); }
    // The export is itself a pointer variable, so the address found by name is a cHotInt** and is
    // followed once. The VASSAL_ exports are plain integers and are read without that step. The
    // lookup is made anew each time, as a reload unloads the library and a kept pointer would go
    // stale.
    cHotInt* Variable(const char* pName) { return *static_cast<cHotInt**>(GetTriggerFunction(pName)); }
    int32_t Value(const char* pName) { return Variable(pName)->Get(); }
    // The number of the phase started last. It changes when a phase's script begins, not when it
    // ends; g_pPhaseFinished below tells the two apart, 0 while the script runs and 1 once it is
    // through.
    int32_t TP() { return Value("g_pTutorialPhase"); }
    int32_t PF() { return Value("g_pPhaseFinished"); }
    bool Callback(const char* pName, int32_t iEvent)
    {
        // The cast has to match the export's real signature, since the lookup returns an untyped
        // address. The result tells whether the callback took the event for itself.
        return reinterpret_cast<bool (*)(int32_t)>(GetTriggerFunction(pName))(iEvent);
    }
    // Quarter-second world ticks, the held waits let go after each.
    void Play(int32_t iTicks = 1)
    {
        // Four ticks make one second of game time. The release comes after the tick, so a dialog
        // opened in this tick is noted and held first, and its script moves on in a later tick.
        for (int32_t i = 0; i < iTicks; ++i)
        {
            m_Registry.Tick(0.25f);
            m_Game.ReleaseHeld();
        }
    }
    // Plays until the phase has finished its script; false after many ticks.
    bool PlayUntilFinished(int32_t iPhase)
    {
        // 2000 ticks are 500 seconds of game time, a bound that turns a stuck script into a failed
        // test instead of an endless loop.
        for (int32_t i = 0; i < 2000; ++i)
        {
            // The finished flag alone isn't enough, as the script may still be in the world when
            // it is set. The name looked for is Intro's whatever phase is asked for, which suits
            // the one caller, waiting for phase 1.
            if (TP() == iPhase && PF() == 1 && World().FindScript("Script_Intro") == nullptr)
                return true;
            Play();
        }
        return false;
    }
    std::vector<uint8_t> SaveGame()
    {
        cByteWriter out;
        EXPECT_TRUE(m_Game.Save(out));
        // Copies the bytes out, because the writer and its buffer end with this method.
        return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
    }
    // Unloads the library and loads the saved game again, as the game does.
    void Reload(const std::vector<uint8_t>& saved)
    {
        // The unload comes first so that nothing of the running game is left to be mistaken for
        // loaded state. No call here loads the library again; the last check expects the game's
        // own loading to have done it.
        UnloadTriggerLibrary();
        cByteReader in(saved.data(), saved.size());
        ASSERT_TRUE(m_Game.Load(in));
        // Nothing may be left over: a reader that stops early would disagree with the writer about
        // the layout.
        EXPECT_EQ(in.Remaining(), 0u);
        // A second step after Load, to be called before the world ticks again.
        m_Game.RestoreAfterLoad();
        ASSERT_TRUE(IsTriggerLibraryLoaded());
    }
    // With GAME_FUZZ_SEEDS naming the fuzz corpus folder, the script state
    // saved now becomes a seed of the saved game's fuzz target: a game file
    // whose "GameIEScriptState" chunk is that block.
    void KeepGameSeed(const std::string& name)
    {
        // An ordinary test run stops here and writes no files.
        if (!std::getenv("GAME_FUZZ_SEEDS"))
            return;
        chunkfuzz::sOwners owners(&m_Game);
        // Wraps the state in a whole saved game, written with this test's interface as the owner
        // of the script state.
        const std::vector<uint8_t> game = chunkfuzz::Save<cSerializeGame>(owners);
        chunkfuzz::sOwners reader;   // without an interface: the chunk framed, passed over
        EXPECT_TRUE(chunkfuzz::Load<cSerializeGame>(reader, game.data(), game.size())) << name;
        fuzzseeds::KeepSeed("fuzz_savegame", name, game);
    }
    void KeepPhaseSeed(int32_t iPhase) { KeepGameSeed("game_field_lesson_phase_" + std::to_string(iPhase) + ".sav"); }
    // The calls noted between two marks, each noted call once.
    std::vector<std::string> CallsSince(size_t uMark) const
    {
        // Returns a copy from the mark to the end, in order and with repeats kept. The mark is an
        // earlier size of `calls` and may not be beyond its present one.
        return std::vector<std::string>(m_Game.calls.begin() + long(uMark), m_Game.calls.end());
    }
    size_t Count(const std::string& call, size_t uFrom = 0) const
    {
        // Compares the whole text, so "SetParcelVisible(8,1)" doesn't count
        // "SetParcelVisible(8,0)". Without a mark it counts from the start.
        return size_t(std::count(m_Game.calls.begin() + long(uFrom), m_Game.calls.end(), call));
    }

    // SetUp hands out its address, and it outlives both a reload and the unload in TearDown. Its
    // answers, notes and held counts therefore carry over from before a save to after it.
    cLessonInterface m_Game;
};
}  // namespace

TEST_F(FieldLessonTest, AttachSetsTheLessonUpAndOnlyIntroStartsOnTheFirstTick)
{
    Start();
    // No tick has run yet, so these calls come from loading alone. Their order is part of the
    // check.
    EXPECT_EQ(m_Game.calls,
              (std::vector<std::string>{"EnableKeyboard(0)", "SetReservedFlag(0)", "SetDebugLevel(0)",
                                        "EnablePlayerAI(1,0)", "CenterCameraOnTile(72,54)", "ToggleFogOfWar",
                                        "EnableArmySelection(0)", "GetVassalKnightID", "SetArmyException(100450,1)"}));
    // Phase 0 counted as finished is the state that lets Intro start. The blink pair starts as
    // "not blinking" and "not asked to blink", so the blink rule stays quiet.
    const struct
    {
        const char* pGlobal;
        int32_t iValue;
    } initial[] = {{"g_pTutorialPhase", 0},
                   {"g_pPhaseFinished", 1},
                   {"g_pEmptyParcelButtonClicks", 0},
                   {"g_pSecondaryInfoClicks", 0},
                   {"g_pLeftClickOnParcel", 0},
                   {"g_pParcelHasBeenLeftClicked", 0},
                   {"g_pKarvelHasBeenGivenMoveOrder", 0},
                   {"g_pOdrinHasBeenGivenMoveOrder", 0},
                   {"g_pAvoidPrematureScriptHack", 0},
                   {"g_pShouldBlinkRegion", 0},
                   {"g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion", 1}};
    for (const auto& v : initial)
        EXPECT_EQ(Value(v.pGlobal), v.iValue) << v.pGlobal;
    const struct
    {
        const char* pName;
        int32_t iValue;
    } vassals[] = {{"VASSAL_KARVEL", 450}, {"VASSAL_ODRIN", 1178}, {"VASSAL_TAMREL", 335},
                   {"VASSAL_FENDRAKE", 683}, {"VASSAL_CORVISK", 146}};
    for (const auto& v : vassals)
        EXPECT_EQ(*static_cast<int32_t*>(GetTriggerFunction(v.pName)), v.iValue) << v.pName;

    // In the order the rules are created, each with its subscriptions in order. ALWAYS_EVALUATE
    // stands with rules whose condition can turn true without a variable changing: ArmyIsSelected,
    // for instance, becomes true when the game's selected army changes. The variables carry their
    // names without the "g_p" of the exports.
    const struct
    {
        const char* pName;
        std::vector<std::string> dependencies;
    } rules[] = {
        {"BlinkRegion", {"NotCurrentlyInTheProcessOfFrickingBlinkingTheRegion", "ShouldBlinkRegion"}},
        {"Intro", {"PhaseFinished", "TutorialPhase"}},
        {"FirstSecondaryInfoClick", {"PhaseFinished", "SecondaryInfoClicks", "TutorialPhase"}},
        {"SecondSecondaryInfoClick", {"PhaseFinished", "SecondaryInfoClicks", "TutorialPhase"}},
        {"KnightInParcel", {"ALWAYS_EVALUATE", "AvoidPrematureScriptHack", "PhaseFinished", "TutorialPhase"}},
        {"ClickedOnParcel", {"ALWAYS_EVALUATE", "ParcelHasBeenLeftClicked", "PhaseFinished", "TutorialPhase"}},
        {"ClickedOnEmptyParcelFirstTime", {"EmptyParcelButtonClicks", "PhaseFinished", "TutorialPhase"}},
        {"ClickedOnEmptyParcelSecondTime", {"EmptyParcelButtonClicks", "PhaseFinished", "TutorialPhase"}},
        {"ArmyIsSelected", {"ALWAYS_EVALUATE", "PhaseFinished", "TutorialPhase"}},
        {"KarvelIsMoving", {"ALWAYS_EVALUATE", "KarvelHasBeenGivenMoveOrder", "PhaseFinished", "TutorialPhase"}},
        {"AnonymousRule1", {"ALWAYS_EVALUATE", "PhaseFinished", "TutorialPhase", "OdrinHasBeenGivenMoveOrder"}},
        {"ArmiesMerged", {"ALWAYS_EVALUATE", "PhaseFinished", "TutorialPhase"}}};
    const std::vector<cIERule*>& all = Engine().GetAllRules();
    // Fatal on purpose: the loop below uses the same index for both lists.
    ASSERT_EQ(all.size(), std::size(rules));
    // Just created, all rules wait for their first evaluation, in the order of creation.
    EXPECT_EQ(Engine().GetPending(), all);
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_STREQ(all[i]->GetName(), rules[i].pName);
        std::vector<std::string> names;
        for (const cHotType* p : all[i]->GetSubscriptions())
            names.push_back(p->GetName());
        EXPECT_EQ(names, rules[i].dependencies) << rules[i].pName;
    }

    m_Game.calls.clear();
    // A bare tick and not Play, so the dialog at the end of step 1 stays open and the list of
    // calls stops there.
    m_Registry.Tick(0.25f);
    ASSERT_EQ(World().GetScripts().size(), 1u);
    EXPECT_STREQ(World().GetScripts()[0]->GetName(), "Script_Intro");
    // Starting the phase sets both variables at once, which makes Intro's own condition false
    // again and keeps the other phases from starting beside it.
    EXPECT_EQ(TP(), 1);
    EXPECT_EQ(PF(), 0);
    // Step 1, with its 29 items disabled in order, and the dialog it waits on.
    std::vector<std::string> step1 = {"DebugPrint(starting script TutorialPhaseOne)",
                                      "SetMapClickCallback(DoRightClickOutputParcelCoords)",
                                      "SetShowTypeNone",
                                      "EnableResourceInterfaceUpdate(0)",
                                      "SetResourceInterfaceScripted(1)",
                                      "SetResourceInterfaceLocked(1)",
                                      "EnableCameraControl(0)"};
    // The parcels are compared in this order, which isn't ascending throughout the lesson; sorting
    // them would break the check.
    for (int32_t p : {13, 11, 10, 6, 5, 4})
        step1.push_back("SetParcelVisible(" + std::to_string(p) + ",1)");
    std::vector<std::string> items = {"rli_vassal_portrait_highlight", "rli_parcel_portrait_highlight",
                                      "rli_empty_parcel", "rli_vassal_button", "rli_troop_button", "rli_merc_button"};
    for (int32_t i = 0; i < 10; ++i)
        items.push_back("rli_multi_" + std::to_string(i));
    for (int32_t i = 0; i < 5; ++i)
        items.push_back("rli_button_" + std::to_string(i));
    for (const char* p : {"rli_info_5b", "rli_vassal_banner_0", "rli_parcel_banner", "rli_ratings", "rli_sort_0",
                          "rli_sort_1", "rli_sort_2", "rli_info_button"})
        items.push_back(p);
    // 6 single items, 10 multi slots, 5 buttons and 8 more. This checks the test's own list before
    // it is compared with the calls.
    ASSERT_EQ(items.size(), 29u);
    for (const std::string& item : items)
        step1.push_back("DisableDialogItem(" + item + ")");
    for (const char* p : {"EnableBattleView(0)", "EnableTroopMovement(0)",
                          "DebugPrint(troop movement should be impossible now)",
                          "ShowOneButtonDialog(T_Autosave_Disabled,T_Continue,null)"})
        step1.push_back(p);
    EXPECT_EQ(m_Game.calls, step1);
    // The second tick lets the rule be evaluated with the values that its own start has changed.
    m_Registry.Tick(0.25f);
    EXPECT_TRUE(Engine().GetActive().empty()) << "the rule found itself false and fired once";
}

TEST_F(FieldLessonTest, EveryPhaseExportBuildsItsScriptWithItsSteps)
{
    Start();
    const struct
    {
        const char* pPhase;
        size_t uSteps;
    } phases[] = {{"Script_JustBlinkOneParcelOfRegion", 3},
                  {"Script_BlinkRegion", 3},
                  {"Script_Intro", 56},
                  {"Script_FirstSecondaryInfoClick", 2},
                  {"Script_SecondSecondaryInfoClick", 35},
                  {"Script_KnightInParcel", 4},
                  {"Script_ClickedOnParcel", 4},
                  {"Script_ClickedOnEmptyParcelFirstTime", 2},
                  {"Script_ClickedOnEmptyParcelSecondTime", 6},
                  {"Script_ArmyIsSelected", 2},
                  {"Script_KarvelIsMoving", 4},
                  {"Script_OdrinIsMoving", 4},
                  {"Script_ArmiesMerged", 8}};
    for (const auto& phase : phases)
    {
        // Each export takes nothing and puts its script into the world under the export's own
        // name, so one name serves for the call and for the search.
        auto pBuild = reinterpret_cast<void (*)()>(GetTriggerFunction(phase.pPhase));
        ASSERT_NE(pBuild, nullptr) << phase.pPhase;
        pBuild();
        cIEScript* pScript = World().FindScript(phase.pPhase);
        ASSERT_NE(pScript, nullptr) << phase.pPhase;
        EXPECT_EQ(pScript->GetStepCount(), phase.uSteps) << phase.pPhase;
        // No tick runs in this test, so the script is seen as built: all steps present and none
        // begun.
        EXPECT_EQ(pScript->GetStepIndex(), 0) << phase.pPhase;
        EXPECT_TRUE(IsTriggerFunctionRegistered(phase.pPhase)) << "a saved game builds it again";
        // Clears the world for the next row, so the search there can't meet a script from this
        // one.
        World().DeleteAllScripts();
    }
}

// Sixteen int32: the eleven variables in creation order, then the vassals.
TEST_F(FieldLessonTest, TheSaveIsSixteenInt32)
{
    Start();
    Play(3);
    // A value unlike its neighbours, so that a swapped order would show in the bytes.
    Variable("g_pSecondaryInfoClicks")->Set(2);
    auto pSave = reinterpret_cast<void (*)(cByteWriter*)>(GetTriggerFunction("save"));
    cByteWriter out;
    pSave(&out);
    ASSERT_EQ(out.Size(), 64u);
    std::vector<int32_t> values(16);
    std::memcpy(values.data(), out.Data(), 64);
    // Index 0 is the phase (1), index 1 finished (0, Intro is running), index 3 the 2 set above,
    // index 10 the "not blinking" flag (1), and 11 to 15 are the vassals.
    EXPECT_EQ(values, (std::vector<int32_t>{1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 1, 450, 1178, 335, 683, 146}));

    // Values that differ from the saved ones, the vassals each raised by one, so that the checks
    // below can't pass on what was there before. Index 2 goes to g_pEmptyParcelButtonClicks, index
    // 8 to g_pAvoidPrematureScriptHack and index 15 to VASSAL_CORVISK.
    values = {7, 1, 2, 2, 0, 1, 1, 1, 1, 0, 1, 451, 1179, 336, 684, 147};
    cByteReader in(reinterpret_cast<const uint8_t*>(values.data()), 64);
    reinterpret_cast<void (*)(cByteReader*)>(GetTriggerFunction("load"))(&in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(TP(), 7);
    EXPECT_EQ(Value("g_pEmptyParcelButtonClicks"), 2);
    EXPECT_EQ(Value("g_pAvoidPrematureScriptHack"), 1);
    EXPECT_EQ(*static_cast<int32_t*>(GetTriggerFunction("VASSAL_CORVISK")), 147);
}

// The map click callbacks: none takes a left click; the move-order waits take
// a right click unless it is the right army over parcel 9 or 12. The tile
// reaches the callback as two int32 (the parcel of a tile is its y / 10).
TEST_F(FieldLessonTest, MapClickCallbacksTakeOnlyTheRightClicksTheLessonForbids)
{
    Start();
    // The move-order rows go by the parcel under the cursor, the parcel click by the tile: tile y
    // 95 with no parcel under the cursor sets its flag, while y 85 with the cursor over 9 doesn't.
    // A click that is taken doesn't reach the game; one that gives the right order is left to the
    // game, so the army really moves.
    const struct
    {
        const char* pCallback;
        cTilePos tile;
        bool bLeft;
        int32_t iCursorParcel;
        int32_t iSelectedArmy;
        bool bTaken;
        const char* pFlag;   // the variable set to 1, or null
    } clicks[] = {
        {"WaitOnKarvelMoveOrder", {3, 95}, false, 9, 7, false, "g_pKarvelHasBeenGivenMoveOrder"},
        {"WaitOnKarvelMoveOrder", {3, 95}, false, 12, 7, false, "g_pKarvelHasBeenGivenMoveOrder"},
        {"WaitOnKarvelMoveOrder", {3, 95}, false, 8, 7, true, nullptr},
        {"WaitOnKarvelMoveOrder", {3, 95}, false, 9, 8, true, nullptr},   // Odrin's army
        {"WaitOnKarvelMoveOrder", {3, 95}, false, 9, -1, true, nullptr},
        {"WaitOnKarvelMoveOrder", {3, 95}, true, 9, 7, false, nullptr},
        {"WaitOnOdrinMoveOrder", {3, 95}, false, 12, 8, false, "g_pOdrinHasBeenGivenMoveOrder"},
        {"WaitOnOdrinMoveOrder", {3, 95}, false, 12, 7, true, nullptr},
        {"WaitOnOdrinMoveOrder", {3, 95}, false, 3, 8, true, nullptr},
        {"ConstrainMovement", {3, 95}, false, 9, -1, false, nullptr},
        {"ConstrainMovement", {3, 95}, false, 12, 8, false, nullptr},
        {"ConstrainMovement", {3, 95}, false, 2, 7, true, nullptr},
        {"ConstrainMovement", {3, 95}, true, 2, 7, false, nullptr},
        {"WaitOnParcelLeftClick", {40, 95}, true, -1, -1, false, "g_pParcelHasBeenLeftClicked"},
        {"WaitOnParcelLeftClick", {40, 85}, true, 9, -1, false, nullptr},
        {"WaitOnParcelLeftClick", {40, 95}, false, 9, -1, false, nullptr},
        {"DoRightClickOutputParcelCoords", {40, 95}, false, 9, 7, false, nullptr},
        {"DoRightClickParcelID", {40, 95}, false, 9, 7, false, nullptr},
    };
    const char* const flags[] = {"g_pKarvelHasBeenGivenMoveOrder", "g_pOdrinHasBeenGivenMoveOrder",
                                 "g_pParcelHasBeenLeftClicked"};
    for (const auto& c : clicks)
    {
        const std::string what = std::string(c.pCallback) + (c.bLeft ? " left" : " right") + " cursor " +
                                 std::to_string(c.iCursorParcel) + " army " + std::to_string(c.iSelectedArmy) +
                                 " tile y " + std::to_string(c.tile.y);
        // An earlier row may have set a flag, and the check below needs to know that this click
        // did it.
        for (const char* pFlag : flags)
            Variable(pFlag)->Set(0);
        m_Game.iCursorParcel = c.iCursorParcel;
        m_Game.iSelectedArmy = c.iSelectedArmy;
        m_Game.SetMapClickCallback(c.pCallback);
        EXPECT_EQ(m_Game.OnMapClick(c.tile.x, c.tile.y, c.bLeft), c.bTaken) << what;
        // Looks at all three flags and not just the expected one, so a callback that also set
        // another's flag would fail. The null test comes first because a std::string can't be
        // built from null.
        for (const char* pFlag : flags)
            EXPECT_EQ(Value(pFlag), c.pFlag && std::string(c.pFlag) == pFlag ? 1 : 0) << what << ": " << pFlag;
    }
    const size_t uMark = m_Game.calls.size();
    m_Game.SetMapClickCallback("DoRightClickOutputParcelCoords");
    m_Game.OnMapClick(40, 95, false);
    m_Game.SetMapClickCallback("DoRightClickParcelID");
    m_Game.OnMapClick(40, 95, false);
    // The mark is moved on by one to leave out the note of the first SetMapClickCallback; the
    // second one lies between the two prints and stays in the list.
    EXPECT_EQ(CallsSince(uMark + 1), (std::vector<std::string>{"DebugPrint(TilePos(40, 95), zoom=355.00, yaw=0.50)",
                                                              "SetMapClickCallback(DoRightClickParcelID)",
                                                              "DebugPrint(You clicked on parcel id 9)"}));
    // The parcel under the cursor is asked again for 12 when it is not 9, and
    // the army in the order selected, knight, knight's army.
    m_Game.SetMapClickCallback("WaitOnKarvelMoveOrder");
    m_Game.iCursorParcel = 12;
    m_Game.iSelectedArmy = 7;
    const size_t uAsked = m_Game.calls.size();
    m_Game.OnMapClick(1, 1, false);
    // Cursor parcel 12 fails the comparison with 9 and is asked for again to be compared with 12,
    // hence two equal calls at the end. The army questions come first. Tile (1, 1) would be parcel
    // 0, but this callback doesn't go by the tile.
    EXPECT_EQ(CallsSince(uAsked), (std::vector<std::string>{"GetSelectedArmyID", "GetVassalKnightID", "GetKnightArmyID",
                                                           "GetParcelUnderCursor", "GetParcelUnderCursor"}));
}

TEST_F(FieldLessonTest, DialogItemCallbacksCountTheirEventsAndNeverEatOne)
{
    Start();
    const struct
    {
        const char* pCallback;
        int32_t iEvent;
        const char* pCounter;   // raised by one, or null
        std::vector<std::string> calls;
    } events[] = {
        {"RClickSecondaryInfo", 10, "g_pSecondaryInfoClicks", {"DisableDialogItem(rli_info_5b)"}},
        {"RClickSecondaryInfo", 9, nullptr, {}},
        {"RClickSecondaryInfo", 7, nullptr, {}},
        {"ClickEmptyParcelButton", 7, "g_pEmptyParcelButtonClicks", {"EnableCameraControl(1)"}},
        {"ClickEmptyParcelButton", 10, nullptr, {}},
        {"NewWaitOnCorrectVassalAssignment", 13, nullptr, {"GetParcelUnderCursor", "EnableVassalDrag(1)"}},
        {"NewWaitOnCorrectVassalAssignment", 7, nullptr, {}},
    };
    // Parcel 9 is where the vassal row expects the drag to be allowed.
    m_Game.iCursorParcel = 9;
    for (const auto& e : events)
    {
        const std::string what = std::string(e.pCallback) + " " + std::to_string(e.iEvent);
        // Read before each event, because the counts add up over the rows and only the difference
        // belongs to this one.
        const int32_t iSecondary = Value("g_pSecondaryInfoClicks"), iEmpty = Value("g_pEmptyParcelButtonClicks");
        const size_t uMark = m_Game.calls.size();
        EXPECT_FALSE(Callback(e.pCallback, e.iEvent)) << what;
        EXPECT_EQ(CallsSince(uMark), e.calls) << what;
        // The null test guards the string built after it; a row without a counter expects both
        // counts unchanged.
        const bool bSecondary = e.pCounter && std::string(e.pCounter) == "g_pSecondaryInfoClicks";
        const bool bEmpty = e.pCounter && std::string(e.pCounter) == "g_pEmptyParcelButtonClicks";
        EXPECT_EQ(Value("g_pSecondaryInfoClicks"), iSecondary + (bSecondary ? 1 : 0)) << what;
        EXPECT_EQ(Value("g_pEmptyParcelButtonClicks"), iEmpty + (bEmpty ? 1 : 0)) << what;
    }
    m_Game.iCursorParcel = 8;
    Callback("NewWaitOnCorrectVassalAssignment", 13);
    EXPECT_EQ(m_Game.calls.back(), "EnableVassalDrag(0)") << "the drag is allowed over parcel 9 only";
}

// Rule 5 starts KnightInParcel only when the player's own assignment put
// Karvel on parcel 9 after step 34; Intro's assignment at step 53 does not.
TEST_F(FieldLessonTest, OnlyThePlayersAssignmentStartsKnightInParcel)
{
    Start();
    // Plays Intro to its end, which leaves Karvel on parcel 9 by the script's own doing. The
    // holder alone therefore can't tell the rule that the player has acted.
    ASSERT_TRUE(PlayUntilFinished(1));
    EXPECT_EQ(Count("AssignVassalToParcel(450,9)"), 1u) << "Intro step 53";
    EXPECT_EQ(m_Game.parcelVassals[9], kKarvel);
    const struct
    {
        // Phase, finished flag, g_pAvoidPrematureScriptHack and holder of parcel 9. The first four
        // rows each miss one condition: the hack flag, the holder, the finished flag and the
        // phase. The last row meets all four and is the only one that starts the script.
        int32_t iPhase, iFinished, iHack, iHolder;
        bool bStarts;
    } cases[] = {
        {201, 1, 0, kKarvel, false}, {201, 1, 1, kOdrin, false}, {201, 0, 1, kKarvel, false},
        {200, 1, 1, kKarvel, false}, {201, 1, 1, kKarvel, true},
    };
    for (const auto& c : cases)
    {
        // Otherwise a script from an earlier row could be found in place of the one this row may
        // start.
        World().DeleteAllScripts();
        Variable("g_pTutorialPhase")->Set(c.iPhase);
        Variable("g_pPhaseFinished")->Set(c.iFinished);
        Variable("g_pAvoidPrematureScriptHack")->Set(c.iHack);
        m_Game.parcelVassals[9] = c.iHolder;
        m_Registry.Tick(0.25f);
        EXPECT_EQ(World().FindScript("Script_KnightInParcel") != nullptr, c.bStarts)
            << c.iPhase << " " << c.iFinished << " hack " << c.iHack << " holder " << c.iHolder;
    }
    // Left by the last row: starting KnightInParcel made phase 2 the current one. A row placed
    // after it would have to cope with that.
    EXPECT_EQ(TP(), 2);
}

// The blink loop: parcel 8 flashes while Intro's dialog 36a waits; a game
// saved then goes on blinking after it is loaded.
TEST_F(FieldLessonTest, AGameSavedInTheBlinkLoopGoesOnBlinking)
{
    Start();
    // Dialog 36a of step 6 is held open.
    for (int32_t i = 0; i < 400; ++i)
    {
        // The check stands between tick and release: once blinking is asked for, the loop ends
        // with the dialog of that moment still held. Releasing first would let Intro run on and
        // end the blinking.
        m_Registry.Tick(0.25f);
        if (Value("g_pShouldBlinkRegion") == 1)
            break;
        m_Game.ReleaseHeld();
    }
    ASSERT_EQ(Value("g_pShouldBlinkRegion"), 1);
    const size_t uMark = m_Game.calls.size();
    for (int32_t i = 0; i < 6; ++i)
        m_Registry.Tick(0.25f);   // the dialog stays open
    ASSERT_NE(World().FindScript("Script_JustBlinkOneParcelOfRegion"), nullptr);
    EXPECT_GE(Count("SetParcelVisible(8,1)", uMark), 1u);
    EXPECT_GE(Count("SetParcelVisible(8,0)", uMark), 1u);
    // Saved in the middle of a cycle.
    while (World().FindScript("Script_JustBlinkOneParcelOfRegion")->GetStepIndex() != 1)
        m_Registry.Tick(0.25f);
    // The loop above looks the script up anew on each turn, since one blink script ends and
    // another takes its place; a kept pointer could outlive its script.
    const std::vector<uint8_t> saved = SaveGame();
    KeepGameSeed("game_field_lesson_blink_loop.sav");

    Reload(saved);
    EXPECT_EQ(Value("g_pShouldBlinkRegion"), 1);
    // 0 means that a cycle is under way. It has to be loaded together with the script, or the rule
    // would start a second cycle beside the restored one.
    EXPECT_EQ(Value("g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion"), 0);
    cIEScript* pBlink = World().FindScript("Script_JustBlinkOneParcelOfRegion");
    ASSERT_NE(pBlink, nullptr);
    EXPECT_EQ(pBlink->GetStepIndex(), 1);
    const size_t uLoaded = m_Game.calls.size();
    for (int32_t i = 0; i < 12; ++i)
        m_Registry.Tick(0.25f);
    // The restored cycle can account for one "off"; the second has to come from a cycle started
    // after the load.
    EXPECT_GE(Count("SetParcelVisible(8,0)", uLoaded), 2u) << "the cycle finished and a new one began";
    EXPECT_GE(Count("SetParcelVisible(8,1)", uLoaded), 1u);
    EXPECT_EQ(TP(), 1);

    // Dialog 36a answered: step 7 ends the loop, a cycle under way finishes.
    m_Game.ReleaseHeld();
    // Four seconds, enough for Intro to end the blinking and for a running cycle to finish by
    // itself. The release just before works on the loaded Intro, because held waits are counted by
    // script name.
    for (int32_t i = 0; i < 16; ++i)
        m_Registry.Tick(0.25f);
    EXPECT_EQ(Value("g_pShouldBlinkRegion"), 0);
    EXPECT_EQ(World().FindScript("Script_JustBlinkOneParcelOfRegion"), nullptr);
}

TEST_F(FieldLessonTest, BlinkRegionCalledByNameFlashesTheRegionOnce)
{
    Start();
    World().DeleteAllScripts();
    // With phase 7 set before the first tick, Intro's rule finds its condition false, so no call
    // of its own mixes with those of the blink script.
    Variable("g_pTutorialPhase")->Set(7);   // no phase starts beside it
    // Lets the rules that are pending since loading be evaluated before the calls are cleared.
    Tick();
    m_Game.calls.clear();
    reinterpret_cast<void (*)()>(GetTriggerFunction("Script_BlinkRegion"))();
    // Three seconds for two waits of half a second each, so the script has time to finish and
    // leave the world.
    for (int32_t i = 0; i < 12; ++i)
        m_Registry.Tick(0.25f);
    std::vector<std::string> expected;
    for (bool b : {true, false})
    {
        // Five parcels shown and a wait, then the same five hidden and a wait: twelve calls in
        // all.
        for (int32_t p : {12, 9, 8, 2, 3})
            expected.push_back("SetParcelVisible(" + std::to_string(p) + "," + (b ? "1" : "0") + ")");
        expected.push_back("Wait(0.5)");
    }
    EXPECT_EQ(m_Game.calls, expected);
    EXPECT_EQ(World().FindScript("Script_BlinkRegion"), nullptr);
    EXPECT_EQ(Value("g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion"), 1);
}

// The whole lesson as the player plays it, with a game saved and loaded again
// at the end of every phase: the phases follow in order, the waits and
// restrictions each asks for, and the end.
TEST_F(FieldLessonTest, TheLessonPlaysToItsEndThroughSavesInEveryPhase)
{
    Start();
    // One phase and what brings on the next: a row's player action meets the condition of the row
    // after it. The order of the rows is the order of the lesson, not of the numbers, and the last
    // row has no action.
    struct sPhase
    {
        int32_t iPhase;
        const char* pScript;
        void (*pPlayer)(FieldLessonTest&);   // what the player does after it
    };
    const sPhase phases[] = {
        {1, "Script_Intro", [](FieldLessonTest& t) { t.Callback("RClickSecondaryInfo", 10); }},
        {200, "Script_FirstSecondaryInfoClick", [](FieldLessonTest& t) { t.Callback("RClickSecondaryInfo", 10); }},
        {201, "Script_SecondSecondaryInfoClick", [](FieldLessonTest& t) { t.m_Game.parcelVassals[9] = kKarvel; }},
        {2, "Script_KnightInParcel",
         [](FieldLessonTest& t) {
             EXPECT_FALSE(t.m_Game.OnMapClick(40, 85, true)) << "parcel 8 changes nothing";
             EXPECT_EQ(t.Value("g_pParcelHasBeenLeftClicked"), 0);
             // Not taken, yet it sets the flag that starts phase 3. The click on parcel 8 before
             // it gives the same answer without setting the flag.
             EXPECT_FALSE(t.m_Game.OnMapClick(40, 95, true)) << "the game handles the click on 9 too";
         }},
        {3, "Script_ClickedOnParcel", [](FieldLessonTest& t) { t.Callback("ClickEmptyParcelButton", 7); }},
        {100, "Script_ClickedOnEmptyParcelFirstTime",
         [](FieldLessonTest& t) { t.Callback("ClickEmptyParcelButton", 7); }},
        {101, "Script_ClickedOnEmptyParcelSecondTime", [](FieldLessonTest& t) { t.m_Game.iSelectedArmy = 7; }},
        {4, "Script_ArmyIsSelected",
         [](FieldLessonTest& t) {
             // Army 7 is still selected from the row before, so a right click over 12 is Karvel's
             // valid move order.
             t.m_Game.iCursorParcel = 12;
             EXPECT_FALSE(t.m_Game.OnMapClick(1, 1, false));
         }},
        {5, "Script_KarvelIsMoving",
         [](FieldLessonTest& t) {
             // The order now has to be Odrin's, so his army 8 is selected before the click over
             // parcel 9.
             t.m_Game.iSelectedArmy = 8;
             t.m_Game.iCursorParcel = 9;
             EXPECT_FALSE(t.m_Game.OnMapClick(1, 1, false));
         }},
        {6, "Script_OdrinIsMoving",
         [](FieldLessonTest& t) {
             t.m_Game.iCursorParcel = 3;
             EXPECT_TRUE(t.m_Game.OnMapClick(1, 1, false)) << "only onto 9 or 12";
             // Changing the answer is enough: the rule for the merge is evaluated without a
             // variable to announce it.
             t.m_Game.armies[kOdrin + kKnightOffset] = 7;   // merged into Karvel's army
         }},
        {7, "Script_ArmiesMerged", nullptr},
    };
    for (const sPhase& phase : phases)
    {
        const size_t uMark = m_Game.calls.size();
        // Ends as soon as the phase is finished, or after 2000 ticks; the two fatal checks below
        // then tell which phase didn't come.
        for (int32_t i = 0; i < 2000 && !(TP() == phase.iPhase && PF() == 1); ++i)
            Play();
        ASSERT_EQ(TP(), phase.iPhase) << phase.pScript;
        ASSERT_EQ(PF(), 1) << phase.pScript;
        // Two more ticks for the script to leave the world after it has set the finished flag.
        Play(2);
        EXPECT_EQ(World().FindScript(phase.pScript), nullptr) << phase.pScript << " ended";

        switch (phase.iPhase)
        {
        case 1:
            EXPECT_EQ(Count("PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\BLVOTTwithvictory.mp3,1)", uMark),
                      1u);
            EXPECT_EQ(Count("SetDialogItemCallback(rli_info_5b,RClickSecondaryInfo)", uMark), 1u);
            EXPECT_EQ(Count("ShowOneButtonDialog(T_TutorialScriptDialog40a,T_Continue,null)", uMark), 1u);
            break;
        case 201:
            for (const char* p : {"AssignVassalToParcel(335,9)", "AssignVassalToParcel(683,9)",
                                  "AssignVassalToParcel(146,9)", "ReapplyDisabledDialogItems"})
                EXPECT_GE(Count(p, uMark), 1u) << p;
            // Vassal -1 empties parcel 9. The three other vassals are each put there during this
            // phase.
            EXPECT_EQ(Count("AssignVassalToParcel(-1,9)", uMark), 4u);
            EXPECT_EQ(Count("WaitOnDialogItemLeftClick(rli_vassal_button)", uMark), 1u);
            // From here on Karvel on parcel 9 counts as the player's own assignment and may start
            // phase 2.
            EXPECT_EQ(Value("g_pAvoidPrematureScriptHack"), 1);
            break;
        case 101:
            EXPECT_EQ(Count("WaitOnDialogItemLeftClick(rli_troop_button)", uMark), 1u);
            break;
        case 7:
        {
            EXPECT_EQ(Count("PanCameraToTile(50,44,2)", uMark), 1u) << "Karvel's army's tile, asked then";
            // The last three notes exactly, so any noted call after the goal would fail here too.
            const std::vector<std::string> tail = CallsSince(m_Game.calls.size() - 3);
            EXPECT_EQ(tail, (std::vector<std::string>{"ToggleFogOfWar", "SetMapClickCallback(null)",
                                                      "CompleteScriptGoal"}));
            EXPECT_TRUE(m_Game.bGoalComplete);
            break;
        }
        default:
            break;
        }

        const std::vector<uint8_t> saved = SaveGame();
        KeepPhaseSeed(phase.iPhase);
        // The player's action follows the reload, so each next phase starts from the loaded state.
        // Map clicks among these actions also need the click callback to work after the library
        // has been unloaded and loaded.
        Reload(saved);
        EXPECT_EQ(TP(), phase.iPhase) << "loaded";
        EXPECT_EQ(PF(), 1) << "loaded";
        if (phase.pPlayer)
            phase.pPlayer(*this);
    }
    const size_t uEnd = m_Game.calls.size();
    // Ten seconds with nobody acting, to show that the finished lesson neither starts a phase nor
    // completes its goal a second time.
    Play(40);
    EXPECT_TRUE(World().GetScripts().empty()) << "no phase follows";
    EXPECT_EQ(TP(), 7);
    EXPECT_EQ(Count("CompleteScriptGoal", uEnd), 0u);
}

// Saved in the middle of a phase (Intro waits on dialog 36), the game loads at
// the same step with the same wait and goes on.
TEST_F(FieldLessonTest, AGameSavedInTheMiddleOfIntroGoesOnFromTheSameStep)
{
    Start();
    for (int32_t i = 0; i < 200; ++i)
    {
        m_Registry.Tick(0.25f);
        // Checked before the release, so dialog 36 is still open, and its wait still counted, when
        // the loop ends.
        if (Count("ShowOneButtonDialog(T_TutorialScriptDialog36,T_Continue,null)") == 1)
            break;
        m_Game.ReleaseHeld();
    }
    cIEScript* pIntro = World().FindScript("Script_Intro");
    ASSERT_NE(pIntro, nullptr);
    ASSERT_EQ(pIntro->GetStepIndex(), 4);
    ASSERT_EQ(pIntro->GetWaitCount(), 1);
    const std::vector<uint8_t> saved = SaveGame();

    Reload(saved);
    // Looked up again, as the pointer from before the reload belongs to a script that no longer
    // exists.
    pIntro = World().FindScript("Script_Intro");
    ASSERT_NE(pIntro, nullptr);
    EXPECT_EQ(pIntro->GetStepIndex(), 4);
    EXPECT_EQ(pIntro->GetWaitCount(), 1);
    EXPECT_EQ(TP(), 1);
    EXPECT_EQ(PF(), 0);
    // Saving straight after loading has to give the same bytes. No tick may come between, since it
    // could change the state.
    EXPECT_EQ(SaveGame(), saved);
    const size_t uMark = m_Game.calls.size();
    m_Game.ReleaseHeld();
    // Four seconds cover the timed wait of 2.0 in step 5 and let step 6 open its dialog.
    Play(16);
    EXPECT_EQ(Count("Wait(2.0)", uMark), 1u) << "step 5";
    EXPECT_EQ(Count("ShowOneButtonDialog(T_TutorialScriptDialog36a,T_Continue,null)", uMark), 1u) << "step 6";
    // The dialog of step 1 would appear again if the load had started Intro from the beginning.
    EXPECT_EQ(Count("ShowOneButtonDialog(T_Autosave_Disabled,T_Continue,null)", uMark), 0u) << "Intro not again";
}

TEST_F(FieldLessonTest, UnloadingLeavesNoRuleOrScriptBehind)
{
    Start();
    Play(20);
    // Makes sure that there is a running script for the unload to remove; otherwise the checks
    // below would prove little.
    ASSERT_FALSE(World().GetScripts().empty());
    UnloadTriggerLibrary();
    EXPECT_TRUE(Engine().GetAllRules().empty());
    EXPECT_TRUE(World().GetScripts().empty());
    EXPECT_TRUE(m_Registry.GetChangedValues().empty());
    // The lesson had set a click callback. With its library gone, the click must not be taken, nor
    // call into code that is no longer loaded.
    EXPECT_FALSE(m_Game.OnMapClick(1, 1, false));
    // Ticks the emptied world, which would fail if a rule or script of the library were still
    // reached.
    Tick(3);
}
