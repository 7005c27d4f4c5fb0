// The chat system: lines posted by the command prompt and the chat, shown a
// few at a time over the map, and the chat log dialog of the installed
// dialog project with its time-stamped texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/ShellFixture.h"
#include "dialog/ResFont.h"
#include "net/cChatDialogSystem.h"

namespace
{
class ChatTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        SetCurrentMap(KINGDOM);
        Chat().ClearAll();
        Chat().m_iMaxShownLines = 3;   // a test may change it
    }
    void TearDown() override
    {
        Chat().ClearAll();
        ShellTest::TearDown();
    }
    static cChatDialogSystem& Chat() { return GetChatDialogSystem(); }
    static void SetGameSeconds(int64_t seconds) { gGame.m_Clock.m_iTickCount = seconds * 15; }
    static std::vector<std::string> LogTexts()
    {
        std::vector<std::string> out;
        for (const std::u16string& text : Chat().GetLogTexts())
            out.push_back(U16ToUtf8(text));
        return out;
    }
    std::string RowText(int32_t row) { return ShellTest::RowText(u"RLI_ChatLog_List", row); }
    bool IsButtonEnabled(const char16_t* pName)
    {
        const DlgItem* pButton = m_pDlg->FindItem(pName, false);
        EXPECT_NE(pButton, nullptr);
        return pButton && pButton->IsActive();
    }
    // Runs the chat update (once per tick) until the condition holds, at most n times.
    template <class Condition>
    int32_t UpdateUntil(Condition done, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            if (done())
                return i;
            Chat().Update();
        }
        return done() ? n : -1;
    }
};

std::u16string ChatRepeat(char16_t c, size_t n) { return std::u16string(n, c); }
}  // namespace

// What a posted line becomes in the log and the pending list: a stamp of
// the game time, the text cut to 259 characters and never read as a format.
TEST_F(ChatTest, AddMessageStampsAndBoundsTheText)
{
    const std::u16string longText = ChatRepeat(u'x', 300);
    const struct
    {
        const char* name;
        const char16_t* text;
        bool bMap;
        int64_t seconds;
        std::string logged;   // empty: nothing is added
    } kCases[] = {
        {"plain", u"hello", true, 0, "(0:00:00) hello"},
        {"an hour, two minutes and five seconds", u"hello", true, 3725, "(1:02:05) hello"},
        {"hours are unbounded", u"late", true, 100 * 3600 + 59 * 60 + 59, "(100:59:59) late"},
        {"a format is text", u"%s %n %d%%", true, 61, "(0:01:01) %s %n %d%%"},
        {"300 characters", longText.c_str(), true, 0, "(0:00:00) " + std::string(259, 'x')},
        {"an empty text", u"", true, 0, ""},
        {"no text", nullptr, true, 0, ""},
        {"no map loaded", u"lost", false, 0, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Chat().ClearAll();
        gGame.m_MapList.SetCurrentMap(c.bMap ? KINGDOM : -1);
        SetGameSeconds(c.seconds);
        Chat().AddMessage(c.text, -1);
        if (c.logged.empty())
        {
            EXPECT_TRUE(Chat().GetLogTexts().empty());
            EXPECT_TRUE(Chat().GetPending().empty());
            continue;
        }
        EXPECT_EQ(LogTexts(), std::vector<std::string>{c.logged});
        ASSERT_EQ(Chat().GetPending().size(), 1u);
        const cBaseMessageSystem::cMessageEntry entry = Chat().GetPending().front();
        EXPECT_EQ(entry.m_Text.size(), std::min<size_t>(std::u16string(c.text).size(), 259));
        EXPECT_EQ(entry.m_iGameTime, c.seconds);
        EXPECT_EQ(entry.m_iValue, -1);
        EXPECT_FALSE(entry.HasPositionOrValue());
        // Shown as it was kept.
        Chat().Update();
        ASSERT_EQ(Chat().GetShown().size(), 1u);
        EXPECT_EQ(Chat().GetShown().front().m_Text, entry.m_Text);
        EXPECT_EQ(Chat().GetShown().front().m_iColour, 1);
    }
}

// A line keeps the colour index of the sender's house, 0 without one.
TEST_F(ChatTest, ALineKeepsItsHouseColour)
{
    gGame.m_PlayerList.Clear();
    gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add())->SetColorIndex(4);
    gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add())->SetColorIndex(6);
    const struct
    {
        int32_t player, colour;
    } kCases[] = {{1, 6}, {0, 4}, {-1, 0}, {2, 0}, {16, 0}};
    for (const auto& c : kCases)
    {
        Chat().ClearAll();
        Chat().AddMessage(u"hi", c.player);
        ASSERT_EQ(Chat().GetPending().size(), 1u);
        EXPECT_EQ(Chat().GetPending().front().m_iColour, c.colour) << c.player;
    }
    gGame.m_PlayerList.Clear();
}

TEST_F(ChatTest, TimeStampsReadBack)
{
    const struct
    {
        const char16_t* text;
        int32_t seconds;
    } kCases[] = {
        {u"(1:02:05) hello", 3725}, {u"(0:00:00) ", 0},      {u"(100:59:59) x", 363599},
        {u"hello", -1},             {u"(1:02) x", -1},       {u"(1:02:05 x", -1},
        {u"(:02:05) x", -1},        {u"", -1},               {u"(99999999999:00:00) x", -1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(cBaseMessageSystem::ReadTimeStamp(c.text), c.seconds) << U16ToUtf8(c.text);
}

// Three lines are shown at once, each spaced by its text height; the top one
// waits until it expires, then scrolls up a pixel per update, fades once above
// the area and leaves at the top limit; only then does a fourth line come.
TEST_F(ChatTest, AFourthLineWaitsWhileThreeAreShown)
{
    for (const char16_t* pText : {u"one", u"two", u"three", u"four"})
        Chat().AddMessage(pText, -1);
    for (int32_t i = 0; i < 4; ++i)
        Chat().Update();
    ASSERT_EQ(Chat().GetShown().size(), 3u);
    ASSERT_EQ(Chat().GetPending().size(), 1u);

    ResItem* pResource = m_pDlg->FindResource(u"balloon_white");
    ASSERT_NE(pResource, nullptr);
    ASSERT_TRUE(pResource->IsFont());
    const int32_t height = static_cast<ResFont*>(pResource)->GetLineHeight();
    EXPECT_GT(height, 0);
    const auto& shown = Chat().GetShown();
    EXPECT_EQ(shown[0].m_iOffset, 0);
    EXPECT_EQ(shown[1].m_iOffset, height + 2);
    EXPECT_EQ(shown[2].m_iOffset, 2 * (height + 2));

    // Not expired: nothing moves.
    platform::win::AdvanceClock(4000);
    Chat().Update();
    EXPECT_EQ(shown[0].m_iOffset, 0);
    EXPECT_EQ(shown[0].m_iAlpha, 255);

    platform::win::AdvanceClock(1001);
    Chat().Update();
    EXPECT_EQ(shown[0].m_iOffset, -1);
    EXPECT_EQ(shown[0].m_iAlpha, 230);
    EXPECT_EQ(shown[1].m_iOffset, height + 1);   // the others follow the top line
    for (int32_t i = 0; i < 9; ++i)
        Chat().Update();
    EXPECT_EQ(shown[0].m_iOffset, -10);
    EXPECT_EQ(shown[0].m_iAlpha, 5);   // 255 - 10 x 25
    Chat().Update();
    EXPECT_EQ(shown[0].m_iOffset, -11);
    EXPECT_EQ(shown[0].m_iAlpha, 0);   // never below 0
    EXPECT_EQ(U16ToUtf8(shown[0].m_Text), "one");
    EXPECT_EQ(Chat().GetPending().size(), 1u);

    Chat().Update();   // -12: the top limit, removed
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(U16ToUtf8(shown[0].m_Text), "two");
    EXPECT_EQ(Chat().GetPending().size(), 1u);
    Chat().Update();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(U16ToUtf8(shown[2].m_Text), "four");
    EXPECT_TRUE(Chat().GetPending().empty());
    // Chat lines never enter the entry log.
    EXPECT_TRUE(Chat().GetEntryLog().empty());
}

// A line further down than 50 pixels scrolls up before it expires.
TEST_F(ChatTest, ALowLineScrollsBeforeItExpires)
{
    Chat().m_iMaxShownLines = 1;
    Chat().AddMessage(u"one", -1);
    Chat().Update();
    ASSERT_EQ(Chat().GetShown().size(), 1u);
    auto& line = const_cast<cBaseMessageSystem::cShownLine&>(Chat().GetShown().front());
    line.m_iOffset = 52;
    Chat().Update();
    Chat().Update();
    EXPECT_EQ(line.m_iOffset, 50);
    Chat().Update();
    EXPECT_EQ(line.m_iOffset, 50);
}

// A log text leaves the log once it is more than 300 seconds of game time old.
TEST_F(ChatTest, ALineLeavesTheLogAfterThreeHundredSeconds)
{
    SetGameSeconds(10);
    Chat().AddMessage(u"first", -1);
    SetGameSeconds(200);
    Chat().AddMessage(u"second", -1);
    const struct
    {
        int64_t now;
        std::vector<std::string> log;
    } kSteps[] = {
        {310, {"(0:00:10) first", "(0:03:20) second"}},   // exactly 300 s: kept
        {311, {"(0:03:20) second"}},
        {500, {"(0:03:20) second"}},
        {501, {}},
    };
    for (const auto& step : kSteps)
    {
        SetGameSeconds(step.now);
        Chat().Update();
        EXPECT_EQ(LogTexts(), step.log) << step.now;
    }
}

// While the player information panel is open the chat stands still.
TEST_F(ChatTest, NothingUpdatesWhileThePlayerPanelIsOpen)
{
    DlgItem* pPanel = AddDialog(u"pli_dlg");
    DlgItem* pRadar = AddDialog(u"pli_radarmap");
    pRadar->SetRect(RECT{20, 30, 180, 190}, false, false);
    ASSERT_TRUE(m_pDlg->OpenDialog(pPanel));
    Chat().AddMessage(u"hello", -1);
    SetGameSeconds(1000);
    Chat().Update();
    EXPECT_TRUE(Chat().GetShown().empty());
    EXPECT_EQ(Chat().GetLogTexts().size(), 1u);
    int32_t x = 0, y = 0, width = 0;
    Chat().GetDisplayArea(x, y, width);
    EXPECT_EQ((std::vector<int32_t>{x, y, width}), (std::vector<int32_t>{20, 30 + 380, 160}));
    m_pDlg->CloseDialog(pPanel, false);
    Chat().GetDisplayArea(x, y, width);
    EXPECT_EQ((std::vector<int32_t>{x, y, width}), (std::vector<int32_t>{243, 380, 500}));
}

// The installed chat log: chatlog_open toggles it, its three rows show the
// oldest texts first, the buttons page it and are enabled while it can scroll.
TEST_F(ChatTest, TheChatLogDialogShowsAndPagesTheLog)
{
    for (const char16_t* pName : {u"RLI_Player_Chat_Log", u"RLI_ChatLog_Up", u"RLI_ChatLog_Down", u"RLI_ChatLog_List"})
        ASSERT_NE(m_pDlg->FindItem(pName, false), nullptr) << U16ToUtf8(pName);
    for (int32_t i = 1; i <= 4; ++i)
    {
        SetGameSeconds(i);
        Chat().AddMessage(Utf8ToU16("line " + std::to_string(i)).c_str(), -1);
    }
    ASSERT_TRUE(Run("chatlog_open"));
    ASSERT_TRUE(IsOpen(u"RLI_Player_Chat_Log"));
    EXPECT_EQ(m_pDlg->GetCurrentDialog(), m_pDlg->FindItem(u"RLI_Player_Chat_Log", false));
    EXPECT_EQ((std::vector<std::string>{RowText(0), RowText(1), RowText(2)}),
              (std::vector<std::string>{"(0:00:01) line 1", "(0:00:02) line 2", "(0:00:03) line 3"}));

    ASSERT_TRUE(Run("scroll_chatlog_down"));
    EXPECT_EQ((std::vector<std::string>{RowText(0), RowText(1), RowText(2)}),
              (std::vector<std::string>{"(0:00:02) line 2", "(0:00:03) line 3", "(0:00:04) line 4"}));
    Chat().RefreshLogList();   // the buttons follow the list as of the refresh before
    EXPECT_TRUE(IsButtonEnabled(u"RLI_ChatLog_Up"));
    EXPECT_FALSE(IsButtonEnabled(u"RLI_ChatLog_Down"));
    ASSERT_TRUE(Run("scroll_chatlog_up"));
    Chat().RefreshLogList();
    EXPECT_EQ(RowText(0), "(0:00:01) line 1");
    EXPECT_FALSE(IsButtonEnabled(u"RLI_ChatLog_Up"));
    EXPECT_TRUE(IsButtonEnabled(u"RLI_ChatLog_Down"));

    // A line posted while the log is open shows at once; emptied rows are cleared.
    Chat().ClearAll();
    Chat().AddMessage(u"only", -1);
    EXPECT_EQ((std::vector<std::string>{RowText(0), RowText(1), RowText(2)}),
              (std::vector<std::string>{"(0:00:04) only", "", ""}));

    ASSERT_TRUE(Run("chatlog_open"));
    EXPECT_FALSE(IsOpen(u"RLI_Player_Chat_Log"));
    ASSERT_TRUE(Run("chatlog_open chatlog_close"));
    EXPECT_FALSE(IsOpen(u"RLI_Player_Chat_Log"));
    ASSERT_TRUE(Run("chatlog_close"));   // closing a closed log does nothing
    EXPECT_FALSE(IsOpen(u"RLI_Player_Chat_Log"));
    // Without a network game no chat button is shown (and none exists yet).
    EXPECT_TRUE(Run("show_chat_button"));
}

// The end of a game and the end of a battle the user took part in empty
// every list of the chat; the next game starts with an empty log.
TEST_F(ChatTest, TheEndOfAGameOrBattleEmptiesTheChat)
{
    const struct
    {
        const char* name;
        void (*end)();
    } kEnds[] = {
        {"EndGame", [] { gGame.EndGame(); }},
        {"OnBattleOver", [] { gGame.OnBattleOver(gGame.m_User.m_iPlayerID, 3); }},
    };
    for (const auto& c : kEnds)
    {
        SCOPED_TRACE(c.name);
        SetCurrentMap(KINGDOM);
        gGame.m_iGameOverState = GAME_CONTINUE;
        gGame.m_User.m_iPlayerID = 1;
        for (const char16_t* pText : {u"one", u"two"})
            Chat().AddMessage(pText, -1);
        Chat().Update();
        ASSERT_EQ(Chat().GetShown().size(), 1u);
        c.end();
        EXPECT_TRUE(Chat().GetShown().empty());
        EXPECT_TRUE(Chat().GetPending().empty());
        EXPECT_TRUE(Chat().GetLogTexts().empty());
    }
    gGame.m_User.m_iPlayerID = -1;
}

// The text a shown line is drawn with: the font's colour code (1 and a digit)
// and alpha code (2 and three digits), each closed by a blank, then the text.
TEST(ChatDrawnText, CarriesColourAndAlphaCodes)
{
    const struct
    {
        int32_t colour, alpha;
        std::u16string drawn;
    } kCases[] = {
        {1, 255, std::u16string(u"\x01" u"1 \x02" u"255 hi")},
        {1, 5, std::u16string(u"\x01" u"1 \x02" u"005 hi")},
        {0, 0, std::u16string(u"\x01" u"0 \x02" u"000 hi")},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(cBaseMessageSystem::MakeDrawnText(u"hi", c.colour, c.alpha), c.drawn) << c.colour << " " << c.alpha;
    // A text holding codes or format directives is passed on as it is.
    EXPECT_EQ(cBaseMessageSystem::MakeDrawnText(u"%s\x01" u"9", 1, 255), std::u16string(u"\x01" u"1 \x02" u"255 %s\x01" u"9"));
}

namespace
{
// A message system whose entries carry values: it accepts the entries with a
// value above 7 as jump targets and records the jumps.
class JumpingMessages final : public cBaseMessageSystem
{
public:
    void GetDisplayArea(int32_t& x, int32_t& y, int32_t& width) const override { x = 0, y = 0, width = 100; }
    const char16_t* GetLogDialogName() const override { return u"jump log"; }
    const char16_t* GetScrollUpButtonName() const override { return u"jump up"; }
    const char16_t* GetScrollDownButtonName() const override { return u"jump down"; }
    const char16_t* GetLogListName() const override { return u"jump list"; }
    int32_t GetLogVisibleRows() const override { return 2; }
    const char16_t* GetFontName() const override { return u"no font"; }
    int32_t GetLineColour(int32_t colourIndex) const override { return colourIndex; }
    bool IsJumpTarget(const cMessageEntry& entry) const override { return entry.m_iValue > 7; }
    void JumpTo(const cMessageEntry& entry) override { m_Jumps.push_back(entry.m_iValue); }

    void Post(int32_t value)
    {
        cMessageEntry entry;
        entry.m_Text = u"v";
        entry.m_iValue = value;
        m_Pending.push_back(entry);
    }
    std::vector<int32_t> EntryValues() const
    {
        std::vector<int32_t> values;
        for (const cMessageEntry& e : GetEntryLog())
            values.push_back(e.m_iValue);
        return values;
    }
    std::vector<int32_t> m_Jumps;
};
}  // namespace

// Entries with a value are kept in the entry log, the oldest dropped beyond
// the limit; switching the jump mode on jumps to the first accepted entry.
TEST_F(ChatTest, EntriesWithAValueAreKeptAndJumpedTo)
{
    JumpingMessages messages;
    messages.m_iMaxLogEntries = 3;
    for (int32_t value : {9, 5, 7, 8})
    {
        messages.Post(value);
        messages.Update();
    }
    EXPECT_EQ(messages.EntryValues(), (std::vector<int32_t>{5, 7, 8}));
    messages.SetJumpActive(true);
    messages.SetJumpActive(true);   // already on: no second walk
    EXPECT_EQ(messages.m_Jumps, (std::vector<int32_t>{8}));
    messages.SetJumpActive(false);
    messages.SetJumpActive(true);   // from where the last walk stopped
    EXPECT_EQ(messages.m_Jumps, (std::vector<int32_t>{8, 8}));
    messages.ClearAll();
    messages.SetJumpActive(false);
    messages.SetJumpActive(true);   // nothing to walk
    EXPECT_EQ(messages.m_Jumps.size(), 2u);
}
