// The command line of the game program.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/cGamespyInterface.h"
#include "shell/BaseConfig.h"
#include "shell/CommandLine.h"

// ParseCommandLine stores what it finds in two process-wide objects, so each test has to begin
// from known values and leave none of its own behind for the tests that run after it.
class CommandLineTest : public ::testing::Test
{
protected:
    // Copies the launch fields one by one from a default-constructed object instead of assigning
    // the whole interface, so its other members keep their state. A launch field added to the
    // parser needs a line here too, or its value carries over from one test to the next.
    void SetUp() override
    {
        // The launch fields the command line fills, as at start.
        cGamespyInterface& gs = GetGamespyInterface();
        const cGamespyInterface fresh;
        gs.m_bHost = fresh.m_bHost;
        gs.m_bLaunchedFromCommandLine = fresh.m_bLaunchedFromCommandLine;
        gs.m_iGroup = fresh.m_iGroup;
        gs.m_iProfileId = fresh.m_iProfileId;
        gs.m_JoinAddress = fresh.m_JoinAddress;
        gs.m_Nickname = fresh.m_Nickname;
        gs.m_Email = fresh.m_Email;
        gs.m_ProfilePassword = fresh.m_ProfilePassword;
        gs.m_ServerPassword = fresh.m_ServerPassword;
        gs.m_iDistributionId = fresh.m_iDistributionId;
        // The configuration is replaced as a whole, since /inawindow sets m_bWindowed there.
        GetBaseConfig() = BaseConfig();
    }
    // The same reset runs again so that tests of other fixtures in this program do not see host,
    // names or passwords from here.
    void TearDown() override { SetUp(); }
};

// A value starts after one separator, a space or an equals sign, and keeps its quotes if it has
// them. An opening quote that is not closed takes the rest of the line. The option has to match in
// upper and lower case: /Group does not answer for /group.
TEST_F(CommandLineTest, ValuesEndAtTheClosingQuoteTheNextSpaceOrTheLine)
{
    struct Case
    {
        const char16_t* line;
        const char16_t* option;
        // A switch at the end of the line is present with an empty value, which differs from null:
        // "game /group" gives an empty text, "game" gives no value at all.
        const char16_t* value;   // null: absent
    } cases[] = {
        {u"game /nickname \"Sir Hugo\" /email x", u"/nickname", u"\"Sir Hugo\""},
        {u"game /nickname Hugo /email x", u"/nickname", u"Hugo"},
        {u"game /email \"open", u"/email", u"\"open"},
        {u"game /group 12", u"/group", u"12"},
        {u"game /group", u"/group", u""},
        {u"game /group=5 x", u"/group", u"5"},
        {u"game /Group 5", u"/group", nullptr},
        {u"game", u"/group", nullptr},
    };
    for (const auto& c : cases)
    {
        const auto value = GetCommandLineValue(c.line, c.option);
        // This must be an ASSERT, because the comparison below dereferences the value. The number
        // printed is the length of the line, which differs in every case and so tells which one
        // failed.
        ASSERT_EQ(value.has_value(), c.value != nullptr) << std::u16string(c.line).size();
        if (c.value)
        {
            EXPECT_EQ(*value, c.value);
        }
    }
}

TEST_F(CommandLineTest, OptionsFillTheLaunchFields)
{
    // Texts lose the quotes at their ends, but numbers are converted with whatever characters the
    // value holds, so 42 works for /profile_id while the quoted 7 of /group does not.
    ASSERT_TRUE(ParseCommandLine("game.exe /inawindow /hostgame /nickname \"Hugo\" /email \"a@b.c\" "
                                 "/profile_id 42 /group \"7\" /profile_pw \"secret\" /server_pw \"door\""));
    // A reference, not a copy, so the checks after the second parse below see the new values.
    const cGamespyInterface& gs = GetGamespyInterface();
    EXPECT_TRUE(GetBaseConfig().m_bWindowed);
    EXPECT_TRUE(gs.m_bHost);
    EXPECT_TRUE(gs.m_bLaunchedFromCommandLine);
    EXPECT_EQ(gs.m_Nickname, u"Hugo");
    EXPECT_EQ(gs.m_Email, u"a@b.c");
    EXPECT_EQ(gs.m_iProfileId, 42);
    EXPECT_EQ(gs.m_iGroup, 0);   // a number in quotes reads as 0
    EXPECT_EQ(gs.m_ProfilePassword, u"secret");
    EXPECT_EQ(gs.m_ServerPassword, u"door");

    // An unquoted text loses its first and last character; joining clears host.
    ASSERT_TRUE(ParseCommandLine("game /nickname Hugo /joingame \"10.0.0.2\""));
    EXPECT_EQ(gs.m_Nickname, u"ug");
    // The first parse left this flag true, so false here shows that /joingame itself turned it
    // off.
    EXPECT_FALSE(gs.m_bHost);
    // Unlike the nickname, the address is stored with its quotes; code that uses it has to expect
    // them.
    EXPECT_EQ(gs.m_JoinAddress, u"\"10.0.0.2\"");
}

// /gpnickname wins over /nickname unless it holds the placeholder #GPNAME#, which is recognised in
// any mix of upper and lower case.
TEST_F(CommandLineTest, GpNameMeansNoNicknameAndNicknameThenApplies)
{
    struct Case
    {
        const char* line;
        const char16_t* nickname;
    } cases[] = {
        {"game /gpnickname \"Alda\" /nickname \"Hugo\"", u"Alda"},
        {"game /gpnickname \"#GPNAME#\" /nickname \"Hugo\"", u"Hugo"},
        {"game /gpnickname \"#gpname#\"", u""},
        {"game /gpnickname \"#GpName#\" /nickname \"Bert\"", u"Bert"},
    };
    for (const auto& c : cases)
    {
        // With an old name in place, the third case proves that a placeholder without /nickname
        // empties the field instead of leaving it alone.
        GetGamespyInterface().m_Nickname = u"stale";
        ASSERT_TRUE(ParseCommandLine(c.line));
        EXPECT_EQ(GetGamespyInterface().m_Nickname, c.nickname) << c.line;
    }
}

TEST_F(CommandLineTest, ArgumentsAreJoinedAsTheShellTookThemOff)
{
    const char* argv[] = {"game", "/nickname", "Sir Hugo", "/group", "4", ""};
    // The program name is left out. Quotes are put back around an argument with a blank and around
    // an empty one, which would otherwise vanish from the line. The cast holds only while
    // JoinCommandLine does not write through argv, as these are string literals.
    EXPECT_EQ(JoinCommandLine(6, const_cast<char**>(argv)), "/nickname \"Sir Hugo\" /group 4 \"\"");
    // A count of 5 drops the empty last argument, and the quotes added around Sir Hugo are what
    // keep the name in one piece for the parser.
    ASSERT_TRUE(ParseCommandLine(JoinCommandLine(5, const_cast<char**>(argv)).c_str()));
    EXPECT_EQ(GetGamespyInterface().m_Nickname, u"Sir Hugo");
    EXPECT_EQ(GetGamespyInterface().m_iGroup, 4);
}

// The arguments of one run as the process holds them: writable copies, as
// main() receives them.
struct OwnArguments
{
    // Owns the characters that argv points into. It must not be changed in size after
    // construction, and the object must not be copied, as the copy's pointers would still lead to
    // the source's texts.
    std::vector<std::string> texts;
    std::vector<char*> argv;
    explicit OwnArguments(std::vector<std::string> args) : texts(std::move(args))
    {
        for (std::string& t : texts)
            argv.push_back(t.data());
        // The array ends in a null pointer, as the one given to main() does; argc() does not count
        // it.
        argv.push_back(nullptr);
    }
    int argc() const { return int(texts.size()); }
    // Reads back through the pointers, so it shows what was written into the arguments. The last
    // entry is skipped because a string cannot be built from null.
    std::vector<std::string> Now() const { return {argv.begin(), argv.end() - 1}; }
};

// Every character of a password value, its quotes included, becomes an asterisk, so lengths and
// the positions of later options stay the same: "oak" in quotes gives five.
TEST_F(CommandLineTest, PasswordsAreOverwrittenInTheArgumentsAndTheJoinedLine)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* joined;                 // before
        const char* erased;                 // the line after
        // Can differ in length from the joined line: oak leaf is 8 characters as an argument but
        // 10 in the line, where joining added quotes.
        std::vector<std::string> argsAfter;
    } cases[] = {
        {{"game", "/nickname", "\"Hugo\"", "/profile_pw", "\"secret\"", "/group", "4"},
         "/nickname \"Hugo\" /profile_pw \"secret\" /group 4",
         "/nickname \"Hugo\" /profile_pw ******** /group 4",
         {"game", "/nickname", "\"Hugo\"", "/profile_pw", "********", "/group", "4"}},
        // Both, one unquoted, one in the same argument as its switch.
        {{"game", "/server_pw", "door", "/hostgame", "/profile_pw=\"oak\""},
         "/server_pw door /hostgame /profile_pw=\"oak\"",
         "/server_pw **** /hostgame /profile_pw=*****",
         {"game", "/server_pw", "****", "/hostgame", "/profile_pw=*****"}},
        // A blank in the value: the shell took the quotes off, or the user
        // quoted it (those quotes are kept, not doubled).
        {{"game", "/profile_pw", "oak leaf", "/email", "\"a@b.c\""},
         "/profile_pw \"oak leaf\" /email \"a@b.c\"",
         "/profile_pw ********** /email \"a@b.c\"",
         {"game", "/profile_pw", "********", "/email", "\"a@b.c\""}},
        {{"game", "/server_pw", "\"oak leaf\"", "/joingame", "\"10.0.0.2\""},
         "/server_pw \"oak leaf\" /joingame \"10.0.0.2\"",
         "/server_pw ********** /joingame \"10.0.0.2\"",
         {"game", "/server_pw", "**********", "/joingame", "\"10.0.0.2\""}},
        // A switch at the end without a value: nothing to erase.
        {{"game", "/nickname", "\"Hugo\"", "/profile_pw"},
         "/nickname \"Hugo\" /profile_pw",
         "/nickname \"Hugo\" /profile_pw",
         {"game", "/nickname", "\"Hugo\"", "/profile_pw"}},
        {{"game", "/inawindow"}, "/inawindow", "/inawindow", {"game", "/inawindow"}},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, since erasing writes into these texts.
        OwnArguments a(c.args);
        std::string line = JoinCommandLine(a.argc(), a.argv.data());
        EXPECT_EQ(line, c.joined);
        EraseCommandLinePasswords(a.argc(), a.argv.data(), line);
        EXPECT_EQ(line, c.erased);
        EXPECT_EQ(a.Now(), c.argsAfter) << c.joined;
    }
}

TEST_F(CommandLineTest, TheStartUpReadsThePasswordsBeforeTheyAreErased)
{
    OwnArguments a({"game", "/nickname", "\"Hugo\"", "/profile_pw", "\"oak leaf\"", "/server_pw", "\"door\"",
                    "/hostgame", "/group", "675"});
    std::string line = JoinCommandLine(a.argc(), a.argv.data());
    // Hands over the arguments and the line, so that ParseCommandLine can overwrite the passwords
    // in both once it has stored them. The line passed to the parser has to be this same string.
    KeepCommandLineMemory(a.argc(), a.argv.data(), &line);
    ASSERT_TRUE(ParseCommandLine(line.c_str()));
    // Takes the handed-over memory back. Both are locals of this test, and pointers kept beyond it
    // would dangle.
    KeepCommandLineMemory(0, nullptr, nullptr);
    const cGamespyInterface& gs = GetGamespyInterface();
    EXPECT_EQ(gs.m_ProfilePassword, u"oak leaf");
    EXPECT_EQ(gs.m_ServerPassword, u"door");
    EXPECT_EQ(gs.m_Nickname, u"Hugo");
    EXPECT_EQ(gs.m_iGroup, 675);
    EXPECT_TRUE(gs.m_bHost);
    EXPECT_EQ(line, "/nickname \"Hugo\" /profile_pw ********** /server_pw ****** /hostgame /group 675");
    // Searching for the bare words finds a password left over with or without its quotes.
    for (const std::string& arg : a.Now())
    {
        EXPECT_EQ(arg.find("oak"), std::string::npos) << arg;
        EXPECT_EQ(arg.find("door"), std::string::npos) << arg;
    }

    // A line that was not handed over is only read.
    std::string other = "/profile_pw \"elm\"";
    ASSERT_TRUE(ParseCommandLine(other.c_str()));
    EXPECT_EQ(other, "/profile_pw \"elm\"");
    EXPECT_EQ(gs.m_ProfilePassword, u"elm");
}
