// The interface's message system with the staged dialog project: posting,
// filtering, the event messages of the server, the lines on screen, the
// message log panel with its five minutes of game time, cycling, the script
// functions and the save chunk "GameMessageSystem".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../shell/ShellFixture.h"
#include "core/ByteStream.h"
#include "houses/cPlayer.h"
#include "interface/PhraseKeywords.h"
#include "interface/cUIMessageSystem.h"
#include "shell/GameInfo.h"
#include "sound/cSoundManager.h"

namespace
{
// Drives the one shared message system through its whole course: a posted text is filtered,
// stamped with game time, put in the log and in the pending list, and moved to the screen by
// Update(). Categories decide who sees a message: negative ones are kinds of world news, the
// others are battle numbers. Game time is set by hand through the clock's ticks, so ages and time
// stamps are exact. The message system outlives each test, so its lists and display values are set
// anew before every one.
constexpr int32_t kLocalHouse = 1;

// Gives every test an empty message system, four houses with the local one as number 1, and the
// kingdom map in view.
class MessageLogTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        InstallTexts({{u"T_Message_ArmyReachedDestination", u"Your army is in {region_id}."},
                      {u"T_MessageBecomeKing_Other", u"{player_id} is king."}});
        // World messages pass the filter on this map, so tests that say nothing about maps see
        // their posts.
        SetCurrentMap(KINGDOM);
        gGame.m_PlayerList.Clear();
        for (int32_t i = 0; i < 4; ++i)
            gGame.m_PlayerList.Add();
        gGame.m_User.m_iPlayerID = kLocalHouse;
        // Tests change message flags and the voice option, so the whole record is kept and put
        // back.
        m_SavedInfo = gGameInfo;
        Messages().Clear();
        Messages().m_iMaxShownLines = 5;
        Messages().m_iTimeOnScreen = 100;
        // With 0 no recent messages are kept; tests of that list raise the limit themselves.
        Messages().m_iMaxLogEntries = 0;
    }
    void TearDown() override
    {
        Messages().Clear();
        gGameInfo = m_SavedInfo;
        gGame.m_PlayerList.Clear();
        gGame.m_User.m_iPlayerID = -1;
        ShellTest::TearDown();
    }
    static cUIMessageSystem& Messages() { return cUIMessageSystem::Get(); }
    // Fifteen ticks make a second of game time: 3725 seconds are tick 55875, the number looked for
    // in the log file.
    static void SetGameSeconds(int64_t seconds) { gGame.m_Clock.m_iTickCount = seconds * 15; }
    static std::vector<std::string> LogTexts()
    {
        std::vector<std::string> out;
        for (const std::u16string& text : Messages().GetLogTexts())
            out.push_back(U16ToUtf8(text));
        return out;
    }
    // Reads the whole file each time. It grows during a test, so a search can also hit the line of
    // an earlier post.
    std::string MessageFile() const
    {
        std::ifstream in(m_Folder / "Logs" / "messages.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string RowText(int32_t row) { return ShellTest::RowText(u"RLI_MessageLog_List", row); }
    static std::vector<uint8_t> Saved()
    {
        std::vector<uint8_t> bytes;
        cByteWriter out(bytes);
        Messages().Save(out);
        return bytes;
    }
    // The reader works on the caller's bytes and knows their size, which the tests of damaged
    // chunks depend on.
    static bool Load(const std::vector<uint8_t>& bytes)
    {
        cByteReader in(bytes.data(), bytes.size());
        return Messages().Load(in);
    }

    GameInfo m_SavedInfo;
};

// Follows one post into its three places: the pending list, the log and the file.
TEST_F(MessageLogTest, APostedTextIsCutStampedAndWrittenToTheLogFile)
{
    SetGameSeconds(3725);
    const std::u16string longText(300, u'a');
    Messages().PostUIMessage(longText.c_str(), false);
    ASSERT_EQ(Messages().GetPending().size(), 1u);
    const cUIMessage& m = Messages().GetPending().front();
    // 259 of the 300 characters are kept.
    EXPECT_EQ(m.m_Text, longText.substr(0, 259));
    EXPECT_EQ(m.m_iGameTime, 3725);
    EXPECT_EQ(m.m_iCategory, -2);
    EXPECT_EQ(m.m_fX, cBaseMessageSystem::kNoPosition);
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The stamp belongs to the log's text; the
    // pending message keeps its text and time apart.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"(1:02:05) " + std::string(259, 'a')});
    EXPECT_NE(MessageFile().find("(Tick 55875): " + std::string(200, 'a')), std::string::npos);

    // A token is its phrase, filled from the keyword values.
    SetKeywordValue(5, 42);
    // The second argument says that the text is a token to be looked up; with false the text is
    // taken as it stands.
    Messages().PostUIMessage(u"T_Message_ArmyReachedDestination", true);
    // Read from the back, since the long text is still waiting in front.
    EXPECT_EQ(Messages().GetPending().back().m_Text, u"Your army is in 42.");
}

TEST_F(MessageLogTest, TheLogKeepsFiveMinutesOfGameTime)
{
    SetGameSeconds(3725);
    Messages().PostUIMessage(u"old news", false);
    SetGameSeconds(3900);
    Messages().PostUIMessage(u"newer news", false);
    SetGameSeconds(4025);
    Messages().Update();
    // At 4025 the old entry is exactly 300 seconds old and still stays; one second later it goes.
    // The newer one, of 3900, is gone at 4201.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"(1:02:05) old news", "(1:05:00) newer news"}));
    SetGameSeconds(4026);
    // Entries are dropped in Update(), so moving the clock alone would leave the log unchanged.
    Messages().Update();
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"(1:05:00) newer news"});
    SetGameSeconds(4201);
    Messages().Update();
    EXPECT_TRUE(LogTexts().empty());
}

// A message the player's options or the view leave out goes to the log file
// only.
TEST_F(MessageLogTest, FilteredMessagesReachOnlyTheLogFile)
{
    struct Case
    {
        const char* name;
        int32_t category;
        // Flag 2 covers world events and flag 0 combat messages; political news has category -1
        // and does not hang on flag 2.
        int32_t flagOff;   // message flag switched off, -1 none
        int32_t mapKind;
        // A battle's message needs both the combat map and its own battle in view, so 7 is refused
        // while 3 is shown.
        int32_t battle;    // the current tactical battle
        bool shown;
    } cases[] = {
        {"world event", -2, -1, KINGDOM, -1, true},
        {"world events switched off", -2, 2, KINGDOM, -1, false},
        {"political while world events are off", -1, 2, KINGDOM, -1, true},
        {"other", -9, -1, KINGDOM, -1, true},
        {"below the categories", -10, -1, KINGDOM, -1, false},
        {"battle 7 on the kingdom map", 7, -1, KINGDOM, 7, false},
        {"battle 7 while it is shown", 7, -1, COMBAT, 7, true},
        {"battle 7 while battle 3 is shown", 7, -1, COMBAT, 3, false},
        {"battle 7 with combat messages off", 7, 0, COMBAT, 7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Messages().Clear();
        // Brings back the flag that an earlier case switched off.
        gGameInfo.SetDefaults();
        if (c.flagOff >= 0)
            gGameInfo.m_MessageFlags[c.flagOff] = 0;
        SetCurrentMap(c.mapKind);
        gGame.m_iBattleId = c.battle;
        // The case's name makes the text unique, so the file search cannot be met by another
        // case's line.
        const std::string text = std::string("news: ") + c.name;
        Messages().PostUIMessage(Utf8ToU16(text).c_str(), false, c.category);
        EXPECT_EQ(Messages().GetPending().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(LogTexts().size(), c.shown ? 1u : 0u);
        // The line end belongs to the search: without it "world event" would also match "world
        // events switched off".
        EXPECT_NE(MessageFile().find("): " + text + "\n"), std::string::npos);
    }
    // TearDown does not reset the battle number, so it is done here.
    gGame.m_iBattleId = -1;
}

// A message's voice plays when voice messages are on and the message is shown.
TEST_F(MessageLogTest, VoicesPlayWhenVoiceMessagesAreOn)
{
    cSoundManager& sound = GetSoundManager();
    struct Case
    {
        const char* name;
        bool voiceOn;
        int32_t category;
        const char16_t* played;
    } cases[] = {
        {"on", true, -2, u"Audio\\Voice\\news.wav"},
        {"voices off", false, -2, u""},
        {"category off", true, -10, u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied so that a silent case shows an empty name and not the sample of the case before.
        sound.m_LastSample.clear();
        gGameInfo.m_bMessageVoiceOn = c.voiceOn ? 1 : 0;
        Messages().PostUIMessage(u"news", false, c.category, nullptr, u"Audio\\Voice\\news.wav");
        EXPECT_EQ(sound.m_LastSample, c.played);
        // The volume is not reset between cases, so in the two silent ones this is still the value
        // from the first.
        EXPECT_EQ(sound.m_iLastSampleVolume, 100);
    }
}

TEST_F(MessageLogTest, EventMessagesShowForTheLocalHouseOnly)
{
    // Starts from a known 0, so the check below shows that an event for other houses leaves the
    // keywords alone.
    SetKeywordValue(5, 0);
    cUIMessageEvent event(4);
    event.AddRecipient(2);
    event.AddKeywordValue(5, 17);
    event.SetPosition(30.0f, 40.0f);
    Messages().PostEventMessage(event);
    EXPECT_TRUE(Messages().GetPending().empty()) << "not addressed to the local house";
    EXPECT_EQ(GetKeywordValue(5), 0);

    // The same event is posted again with the local house added, so the recipient is the only
    // difference.
    event.AddRecipient(kLocalHouse);
    Messages().PostEventMessage(event);
    ASSERT_EQ(Messages().GetPending().size(), 1u);
    const cUIMessage& m = Messages().GetPending().front();
    EXPECT_EQ(m.m_Text, u"Your army is in 17.");
    EXPECT_EQ(m.m_iCategory, -2);
    EXPECT_EQ(m.m_iColour, 2) << "the table row's value";
    EXPECT_EQ(m.m_iValue, -1) << "no link";
    EXPECT_EQ(m.m_fX, 30.0f);
    EXPECT_EQ(m.m_fY, 40.0f);

    // These numbers have no row in the message table; the count stays at the one message posted
    // before.
    for (int32_t type : {23, 99, -1})
    {
        cUIMessageEvent none(type);
        none.AddRecipient(kLocalHouse);
        Messages().PostEventMessage(none);
    }
    EXPECT_EQ(Messages().GetPending().size(), 1u) << "types without a row show nothing";
}

TEST_F(MessageLogTest, EventsKeepEightRecipientsAndFivePairs)
{
    cUIMessageEvent event(13);
    // No position was set, and that is reported as null rather than as a point.
    EXPECT_EQ(event.GetPosition(), nullptr);
    for (int32_t id = 0; id < 9; ++id)
        event.AddRecipient(id);
    EXPECT_TRUE(event.IsRecipient(7));
    EXPECT_FALSE(event.IsRecipient(8)) << "a ninth house finds no slot";
    // Frees one of the eight slots, which house 8 then takes; adding it twice must not use a
    // second slot.
    event.RemoveRecipient(3);
    EXPECT_FALSE(event.IsRecipient(3));
    event.AddRecipient(8);
    event.AddRecipient(8);
    EXPECT_TRUE(event.IsRecipient(8));
    EXPECT_EQ(std::count(std::begin(event.m_iRecipients), std::end(event.m_iRecipients), 8), 1);

    // Offers pairs 20 to 25 with values 100 to 105; five fit, so 24 gets 104 and 25 is dropped.
    for (int32_t i = 0; i < 6; ++i)
        event.AddKeywordValue(20 + i, 100 + i);
    EXPECT_EQ(event.GetKeywordCount(), 5);
    SetKeywordValue(25, -1);
    event.ApplyKeywordValues();
    EXPECT_EQ(GetKeywordValue(24), 104);
    EXPECT_EQ(GetKeywordValue(25), -1) << "the sixth pair was dropped";
    // A count from outside the program reads no more than the five pairs.
    event.m_iKeywordCount = 1000;
    EXPECT_EQ(event.GetKeywordCount(), 5);
    event.ApplyKeywordValues();
    event.m_iKeywordCount = -3;
    // The stored count is held within 0 and 5 whenever it is read, so a negative one means no
    // pairs.
    EXPECT_EQ(event.GetKeywordCount(), 0);

    // Every human house still in the game.
    gGame.GetPlayer(0)->SetComputerControlled();
    gGame.GetPlayer(2)->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    // Of four houses, 0 is played by the computer and 2 is out, which leaves 1 and 3. The former
    // recipients are replaced, and free slots hold -1.
    event.AddRecipient(cUIMessageEvent::kAllHumanHouses);
    EXPECT_EQ(std::vector<int32_t>(std::begin(event.m_iRecipients), std::end(event.m_iRecipients)),
              (std::vector<int32_t>{1, 3, -1, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(event.HasHumanRecipient());
    cUIMessageEvent computerOnly(13);
    computerOnly.AddRecipient(0);
    EXPECT_FALSE(computerOnly.HasHumanRecipient());
}

// The style is not the value itself: 0, 1 and 2 give styles 1, 3 and 2, and anything else gives 4.
TEST_F(MessageLogTest, UpdatesShowLinesInTheStyleOfTheirValueAndKeepRecentOnes)
{
    EXPECT_EQ(cUIMessageSystem::GetStyleOfValue(0), 1);
    EXPECT_EQ(cUIMessageSystem::GetStyleOfValue(1), 3);
    EXPECT_EQ(cUIMessageSystem::GetStyleOfValue(2), 2);
    EXPECT_EQ(cUIMessageSystem::GetStyleOfValue(-1), 4);
    EXPECT_EQ(cUIMessageSystem::GetStyleOfValue(9), 4);

    Messages().m_iMaxLogEntries = 1;
    const float where[2] = {10.0f, 12.0f};
    Messages().PostUIMessage(u"plain", false, -2, nullptr, nullptr, 0, -1);
    Messages().PostUIMessage(u"placed", false, -2, where, nullptr, 1, -1);
    // The last two arguments are the colour value and the link. 7 is no known value, so this line
    // is shown in style 4.
    Messages().PostUIMessage(u"linked", false, -2, nullptr, nullptr, 7, 4);
    for (int32_t i = 0; i < 3; ++i)
        Messages().Update();
    ASSERT_EQ(Messages().GetShown().size(), 3u);
    EXPECT_EQ(Messages().GetShown()[0].m_iColour, 1);
    EXPECT_EQ(Messages().GetShown()[1].m_iColour, 3);
    EXPECT_EQ(Messages().GetShown()[2].m_iColour, 4);
    // With a limit of 1 each later message pushes out the one before, so the last one remains.
    ASSERT_EQ(Messages().GetEntryLog().size(), 1u) << "one recent message is kept";
    EXPECT_EQ(Messages().GetEntryLog().front().m_Text, u"linked");
}

TEST_F(MessageLogTest, CyclingGoesToMessagesOnTheShownMap)
{
    cBaseMap* pMap = gGame.GetKingdomMap();
    // Gives the map a size: 16 tiles of 2 world units reach to 32, so x = 20 lies on it and x = 40
    // does not.
    ASSERT_TRUE(pMap->GetTileMap().Create(16, 16));
    cUIMessage m;
    m.m_fX = 20.0f, m.m_fY = 30.0f, m.m_iCategory = -2;
    EXPECT_TRUE(Messages().CanCycleTo(m));
    m.m_iCategory = 5;
    EXPECT_FALSE(Messages().CanCycleTo(m)) << "a battle's message while the kingdom map is shown";
    m.m_iCategory = -2;
    m.m_fX = 40.0f;
    EXPECT_FALSE(Messages().CanCycleTo(m)) << "off the 16 x 2 world units";
    // A message without a position offers nowhere to go.
    m.m_fX = m.m_fY = cBaseMessageSystem::kNoPosition;
    EXPECT_FALSE(Messages().CanCycleTo(m));
}

TEST_F(MessageLogTest, ThePanelListsTheNewestFirstAndToggles)
{
    SetGameSeconds(65);
    Messages().PostUIMessage(u"first", false);
    Messages().PostUIMessage(u"second", false);
    ASSERT_TRUE(Run("messagelog_open"));
    EXPECT_TRUE(IsOpen(u"RLI_MessageLog_Panel"));
    EXPECT_EQ(RowText(0), "(0:01:05) second");
    EXPECT_EQ(RowText(1), "(0:01:05) first");
    // A row past the last message reads as empty text.
    EXPECT_EQ(RowText(2), "");
    Messages().PostUIMessage(u"third", false);
    EXPECT_EQ(RowText(0), "(0:01:05) third") << "refilled while open";
    // The same function closes the panel when it is open.
    ASSERT_TRUE(Run("messagelog_open"));
    EXPECT_FALSE(IsOpen(u"RLI_MessageLog_Panel"));
    // Deleting is also tried with the panel already closed, where it must neither fail nor open
    // it.
    ASSERT_TRUE(Run("messagelog_open messagelog_close messagelog_delete_selected"));
    EXPECT_FALSE(IsOpen(u"RLI_MessageLog_Panel"));
}

TEST_F(MessageLogTest, ScriptsSetTheDisplayValues)
{
    struct Case
    {
        const char* script;
        // The time is given in seconds and kept in milliseconds, so 2.5 becomes 2500. A line count
        // loses its fraction, so 7.9 becomes 7. A string or a missing operand leaves the value as
        // it was.
        int32_t timeOnScreen, maxShown, cycled;
    } cases[] = {
        {"2.5 UIMessagesSetTimeOnScreen", 2500, 5, 0},
        {"3 UIMessagesSetTimeOnScreen", 3000, 5, 0},
        {"\"long\" UIMessagesSetTimeOnScreen", 100, 5, 0},
        {"7.9 UIMessagesSetMaxNumberOnScreen", 100, 7, 0},
        {"UIMessagesSetMaxNumberOnScreen", 100, 5, 0},
        {"4 UIMessagesSetNumberToCycleThrough", 100, 5, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        Messages().m_iTimeOnScreen = 100;
        Messages().m_iMaxShownLines = 5;
        Messages().m_iMaxLogEntries = 0;
        // An operand left over from one case would otherwise serve the case that supplies none.
        Interp()->ClearOperands();
        Run(c.script);
        EXPECT_EQ(Messages().m_iTimeOnScreen, c.timeOnScreen);
        EXPECT_EQ(Messages().m_iMaxShownLines, c.maxShown);
        EXPECT_EQ(Messages().m_iMaxLogEntries, c.cycled);
    }
}

// The installation's script gives the lines eight seconds on screen.
TEST_F(MessageLogTest, TheInstalledScriptSetsTheDisplayValues)
{
    Interp()->RunFile(u"messages.gs");
    EXPECT_EQ(Messages().m_iTimeOnScreen, 8000);
    // Five is also what SetUp sets, so it is the time and the log entries that show the script at
    // work.
    EXPECT_EQ(Messages().m_iMaxShownLines, 5);
    EXPECT_EQ(Messages().m_iMaxLogEntries, 10);
}

TEST_F(MessageLogTest, ScriptsSetKeywordsAndFillItemsWithPhrases)
{
    SetKeywordValue(5, 0);
    Interp()->ClearOperands();
    // The value comes first and the keyword number second.
    ASSERT_TRUE(Run("42 5 SetKeywordData"));
    EXPECT_EQ(GetKeywordValue(5), 42);
    Run("\"x\" 5 SetKeywordData");
    EXPECT_EQ(GetKeywordValue(5), 42) << "a value that is no number sets nothing";
    // The refused call may leave its operands behind, so they are cleared before the next script.
    Interp()->ClearOperands();
    DlgItem* pText = AddDialog(u"Phrase_Text", DLG_KIND_TEXTBOX);
    ASSERT_TRUE(Run("\"T_Message_ArmyReachedDestination\" \"Phrase_Text\" SetItemTextPhrase"));
    ASSERT_NE(pText->GetText(), nullptr);
    EXPECT_EQ(std::u16string(pText->GetText()), u"Your army is in 42.");
    // An unknown item name does not stop the script.
    ASSERT_TRUE(Run("\"T_Message_ArmyReachedDestination\" \"No_Such_Item\" SetItemTextPhrase"));
}

// The save chunk keeps every list; loaded lines on screen get their alpha
// and a new expiry.
TEST_F(MessageLogTest, TheChunkRoundTripsEveryList)
{
    // Both numbers have exact binary forms, so they can be compared for equality after loading.
    const float where[2] = {10.5f, -3.25f};
    SetGameSeconds(100);
    Messages().PostUIMessage(u"on screen", false, -3, where, nullptr, 2, 6);
    Messages().PostUIMessage(u"waiting", false, -1, nullptr, nullptr, 1, -1);
    // With room for one line, a single Update() takes the first message to the screen and to the
    // recent list while the second keeps waiting, so each list has something to save.
    Messages().m_iMaxShownLines = 1;
    Messages().m_iMaxLogEntries = 3;
    Messages().Update();
    ASSERT_EQ(Messages().GetShown().size(), 1u);
    ASSERT_EQ(Messages().GetPending().size(), 1u);
    ASSERT_EQ(Messages().GetEntryLog().size(), 1u);
    const std::vector<uint8_t> bytes = Saved();

    Messages().Clear();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"(0:01:40) on screen", "(0:01:40) waiting"}));
    ASSERT_EQ(Messages().GetPending().size(), 1u);
    const cUIMessage& p = Messages().GetPending().front();
    EXPECT_EQ(p.m_Text, u"waiting");
    EXPECT_EQ(p.m_iCategory, -1);
    EXPECT_EQ(p.m_iColour, 1);
    EXPECT_EQ(p.m_iValue, -1);
    EXPECT_EQ(p.m_iGameTime, 100);
    ASSERT_EQ(Messages().GetEntryLog().size(), 1u);
    const cUIMessage& r = Messages().GetEntryLog().front();
    EXPECT_EQ(r.m_Text, u"on screen");
    EXPECT_EQ(r.m_fX, 10.5f);
    EXPECT_EQ(r.m_fY, -3.25f);
    EXPECT_EQ(r.m_iValue, 6);
    ASSERT_EQ(Messages().GetShown().size(), 1u);
    EXPECT_EQ(Messages().GetShown()[0].m_Text, u"on screen");
    EXPECT_EQ(Messages().GetShown()[0].m_iColour, 2);
    EXPECT_EQ(Messages().GetShown()[0].m_iAlpha, 255);
    // A field lost or altered in loading would show as a difference here, even one not checked
    // above.
    EXPECT_EQ(Saved(), bytes) << "saved again byte for byte";
}

// Older chunks: version 1 keeps only the log (texts without terminator and
// six values each), version 2 has lines on screen without a style.
TEST_F(MessageLogTest, OlderChunksLoad)
{
    std::vector<uint8_t> v1;
    {
        cByteWriter out(v1);
        out.WriteS32(1);
        out.WriteS32(2);
        for (const char16_t* pText : {u"(0:00:05) one", u"(0:00:06) two"})
        {
            const std::u16string text(pText);
            out.WriteS32(int32_t(text.size()));
            for (char16_t c : text)
                out.WriteU16(c);
            // Version 1 stores six numbers after each text; they must be read past, or the second
            // text would start at the wrong place.
            for (int32_t i = 0; i < 6; ++i)
                out.WriteS32(i);
        }
    }
    ASSERT_TRUE(Load(v1));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"(0:00:05) one", "(0:00:06) two"}));
    EXPECT_TRUE(Messages().GetShown().empty());

    std::vector<uint8_t> v2;
    {
        cByteWriter out(v2);
        out.WriteS32(2);
        out.WriteS32(0);   // log
        out.WriteS32(0);   // pending
        out.WriteS32(0);   // recent
        out.WriteS32(2);   // shown
        // Each line on screen is stored as its top followed by its text.
        out.WriteS32(-4);
        out.WriteText(u"leaving");
        out.WriteS32(20);
        out.WriteText(u"staying");
    }
    // Moves the clock on before the time is noted; the expiries below are exact only because it
    // stands still during the load.
    platform::win::AdvanceClock(1000);
    const uint32_t now = timeGetTime();
    ASSERT_TRUE(Load(v2));
    EXPECT_TRUE(LogTexts().empty()) << "the old log was emptied";
    ASSERT_EQ(Messages().GetShown().size(), 2u);
    // The chunk holds no style, so the line is given style 2.
    EXPECT_EQ(Messages().GetShown()[0].m_iColour, 2);
    EXPECT_EQ(Messages().GetShown()[0].m_uExpiry, now) << "above the top: expires now";
    // 100 is the time on screen set in SetUp; the line that is still visible gets it in full.
    EXPECT_EQ(Messages().GetShown()[1].m_uExpiry, now + 100u);
}

// Counts and texts from the file never read past the chunk: the load fails
// and keeps what it read before the fault.
TEST_F(MessageLogTest, BadCountsAndTextsFailTheLoad)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> words;   // 32-bit fields in order
        // Log entries read before the fault stay. In the fifth case the first text, count 2, is
        // whole, while the second claims 1000 characters and has two, so one entry is kept.
        size_t logKept;
    } cases[] = {
        {"no version", {}, 0},
        {"version 4", {4, 0, 0, 0, 0}, 0},
        {"a huge log count", {3, 0x7fffffff}, 0},
        {"a negative log count", {3, -1}, 0},
        {"a text count past the end", {3, 2, 2, 'a', 1000, 'b'}, 1},
        {"a huge pending count", {3, 0, 0x10000000}, 0},
        {"the recent count missing", {3, 0, 0}, 0},
        {"a huge shown count", {3, 0, 0, 0, 0x40000000}, 0},
        {"a version 1 length past the end", {1, 1, 500, 'a'}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        cByteWriter out(bytes);
        // The codes of a and b, 97 and 98, stand for text here, so no case can use them as counts.
        for (size_t i = 0; i < c.words.size(); ++i)
        {
            // A text of one character: count 2, the character and the terminator.
            if (c.words[i] == 'a' || c.words[i] == 'b')
            {
                out.WriteU16(uint16_t(c.words[i]));
                out.WriteU16(0);
            }
            else
                out.WriteS32(c.words[i]);
        }
        EXPECT_FALSE(Load(bytes));
        // The lists are not cleared between cases, so the entry kept by the fifth case must vanish
        // with the load of the sixth.
        EXPECT_EQ(Messages().GetLogTexts().size(), c.logKept);
    }
}
}  // namespace
