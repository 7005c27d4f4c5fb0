// The command prompt in a network game: what a player types at the prompt
// during the game goes through the front end to the host, which shows it and
// sends it on to every client, whose tick then shows it; a single-player
// prompt keeps its line in the chat log. A host and a client in this process on the loopback share the one
// chat log, so the log shows a line once for each machine that showed it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/ShellFixture.h"
#include "NetLoopback.h"
#include "net/cChatDialogSystem.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "shell/CommandPrompt.h"

namespace
{
using namespace net_test;

class PromptChatTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetCurrentMap(KINGDOM);
        GetChatDialogSystem().ClearAll();
    }
    void TearDown() override
    {
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
        g_pMultiplayerInterface = nullptr;
        GetChatDialogSystem().ClearAll();
        ShellTest::TearDown();
    }
    // The log lines holding the text.
    static int32_t LinesWith(const std::u16string& text)
    {
        int32_t n = 0;
        for (const std::u16string& line : GetChatDialogSystem().GetLogTexts())
            n += line.find(text) != std::u16string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(PromptChatTest, AClientsLineReachesTheHostAndComesBackToTheClient)
{
    TestFrontEnd frontEnd;
    HostedGame game;
    HostedGame::Client* pClient = game.Join();
    ASSERT_NE(pClient, nullptr);
    ASSERT_TRUE(game.PumpUntil([&] { return game.m_Server.m_pClientConnections != nullptr; }));
    // The client's message system is the game's: the prompt's line leaves through it.
    cMessageSystemMultiplayerClient* pMessages = pClient->messages.get();
    gGame.m_pMessageSystem = std::move(pClient->messages);   // given back before the session goes
    const auto pump = [&] {
        game.m_Server.FlushAll();
        pClient->session.FlushAll();
        ::poll(nullptr, 0, 3);
        game.m_pServer->Update();
        pMessages->Update();
    };

    GetCommandPrompt().Submit(u"Hold the ford");
    EXPECT_EQ(LinesWith(u"Hold the ford"), 0) << "a client shows its line when the host sends it back";
    EXPECT_TRUE(test_time::WaitUntil(
        [&] {
            pump();
            return LinesWith(u"Hold the ford") >= 2;
        },
        3.0, std::chrono::milliseconds(1)))
        << "shown by the host and by the client: " << LinesWith(u"Hold the ford");

    // "/a " goes to the allies, through the host as well.
    GetCommandPrompt().Submit(u"/a to my allies");
    EXPECT_TRUE(test_time::WaitUntil(
        [&] {
            pump();
            return LinesWith(u"to my allies") >= 1;
        },
        3.0, std::chrono::milliseconds(1)));
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
}

// A client's tick moves its chat on: a received line leaves the pending list
// for the screen at the tick, as on the host.
TEST_F(PromptChatTest, AClientsTickShowsTheChatLinesItReceived)
{
    ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
    SetCurrentMap(KINGDOM);
    cNetSession session;
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerClient>(&session);
    GetChatDialogSystem().AddMessage(u"Hugh: to the ford", 0);
    ASSERT_EQ(GetChatDialogSystem().GetPending().size(), 1u);
    EXPECT_EQ(GetChatDialogSystem().GetShown().size(), 0u);
    gGame.GetMessageSystem()->ServerTick();
    EXPECT_EQ(GetChatDialogSystem().GetPending().size(), 0u);
    EXPECT_EQ(GetChatDialogSystem().GetShown().size(), 1u) << "the line is on the client's screen";
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
}

TEST_F(PromptChatTest, ASinglePlayerLineStaysInTheChatLog)
{
    GetCommandPrompt().Submit(u"Alone on the map");
    EXPECT_EQ(LinesWith(u"Alone on the map"), 1);
    GetCommandPrompt().Submit(u"/a nobody hears");
    EXPECT_EQ(LinesWith(u"nobody hears"), 0) << "allies only in a network game";
}
}  // namespace
