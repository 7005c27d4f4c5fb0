// The online front end's stored accounts: "gamespyinfo.dat" written and read
// back, refused when it is not well formed, its passwords under the
// installation's key; the list's order and its one account per name and
// e-mail; and the checks of the login and account screens.
#include <gtest/gtest.h>

#include <fstream>

#include "../core/TempFolder.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "net/GamespyProfile.h"
#include "net/cGamespyInterface.h"
#include "net/cOnlineSettings.h"

namespace
{
// Sixteen characters, the length that TheKeyIsOnlyAKeyAtSixteenCharacters sees accepted. The
// fixture writes it into OnlineSettings.txt, so the interface under test and OnDisk work with the
// same key.
const std::u16string kKey = u"Qv7#Lm2pXe9!Tr4k";

// One account with a saved password and one without, so both shapes of a record are covered. Each
// call builds a fresh list, which lets a test compare against it after decoding into another.
std::vector<GamespyProfile> TwoAccounts()
{
    return {{u"Alda", u"alda@example.org", u"rose-and-crown", true}, {u"Brun", u"brun@example.org", u"", false}};
}

bool operator==(const GamespyProfile& a, const GamespyProfile& b)
{
    return a.m_szName == b.m_szName && a.m_szEmail == b.m_szEmail && a.m_szPassword == b.m_szPassword &&
           a.m_bSavePassword == b.m_bSavePassword;
}

// The bytes of one account record as the file holds it.
void Record(cByteWriter& w, const std::u16string& name, const std::u16string& email, int flag,
            const std::u16string* password)
{
    // Both texts have one layout: a 32-bit count of UTF-16 units, then the units with no
    // terminator. "Alda" takes 4 + 4 * 2 = 12 bytes.
    for (const std::u16string* t : {&name, &email})
    {
        w.WriteS32(int32_t(t->size()));
        for (char16_t c : *t)
            w.WriteU16(c);
    }
    // The flag is passed as an int and not a bool so that a test can write 2, which the decoder
    // must refuse.
    w.WriteU8(uint8_t(flag));
    // A null pointer leaves the field out altogether; it does not write a zero count. The flag is
    // not tied to the pointer here, so a caller that wants a well-formed record has to pass 1 with
    // a password and 0 without.
    if (password)
    {
        // The text goes out as given. For a version 3 file the caller enciphers it first.
        w.WriteS32(int32_t(password->size()));
        for (char16_t c : *password)
            w.WriteU16(c);
    }
}
}  // namespace

TEST(GamespyProfiles, TheCipherIsRc4OverTheLowBytes)
{
    // The published test vector: key "Key", "Plaintext" enciphers to
    // BB F3 16 E8 D9 40 AF 0A D3.
    std::u16string text = u"Plaintext";
    ApplyProfileCipher(u"Key", text);
    EXPECT_EQ(text, u"\u00BB\u00F3\u0016\u00E8\u00D9\u0040\u00AF\u000A\u00D3");
    // A unit's high byte is kept; the same call deciphers.
    std::u16string wide = u"\u0441\u0442";
    // RC4 combines a keystream with the text by exclusive or and each call starts the keystream
    // anew from the key, so the second call below undoes this one.
    ApplyProfileCipher(kKey, wide);
    EXPECT_EQ(wide[0] & 0xFF00, 0x0400);
    ApplyProfileCipher(kKey, wide);
    EXPECT_EQ(wide, u"\u0441\u0442");
}

TEST(GamespyProfiles, TwoAccountsReadBackAlikeAndAnUnsavedPasswordHasNoField)
{
    // The expected bytes are put together by hand below instead of by the encoder, so a layout
    // change made in both encoder and decoder would still fail here.
    const std::vector<uint8_t> bytes = EncodeProfileFile(TwoAccounts(), kKey);
    std::vector<uint8_t> expected;
    cByteWriter w(expected);
    // The header is the version, 3, and then the number of accounts, 2. The whole file comes to 8
    // + 81 + 49 = 138 bytes.
    w.WriteS32(3);
    w.WriteS32(2);
    // The cipher works in place, so the expected password is enciphered in a string of its own.
    // Its length stays 14 units.
    std::u16string enciphered = u"rose-and-crown";
    ApplyProfileCipher(kKey, enciphered);
    Record(w, u"Alda", u"alda@example.org", 1, &enciphered);
    Record(w, u"Brun", u"brun@example.org", 0, nullptr);
    EXPECT_EQ(bytes, expected);

    std::vector<GamespyProfile> read;
    std::string error;
    ASSERT_TRUE(DecodeProfileFile(bytes, kKey, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0] == TwoAccounts()[0]);
    EXPECT_TRUE(read[1] == TwoAccounts()[1]);
    // Under another key the password comes back unusable, the rest as written.
    ASSERT_TRUE(DecodeProfileFile(bytes, u"another key 1234", read, error));
    EXPECT_NE(read[0].m_szPassword, u"rose-and-crown");
    EXPECT_EQ(read[0].m_szName, u"Alda");
}

TEST(GamespyProfiles, OlderFilesAndFilesThatAreNotWellFormed)
{
    const std::u16string plain = u"oak";
    // The version and count are written as given and the callback writes whatever records it
    // likes, so the header can disagree with what follows it.
    const auto file = [&](int32_t version, int32_t count, auto records) {
        std::vector<uint8_t> bytes;
        cByteWriter w(bytes);
        w.WriteS32(version);
        w.WriteS32(count);
        records(w);
        return bytes;
    };
    const auto one = [&](cByteWriter& w) { Record(w, u"Alda", u"a@b", 1, &plain); };
    std::vector<GamespyProfile> read;
    std::string error;
    // Version 1 holds the password plain; version 2's is unreadable.
    ASSERT_TRUE(DecodeProfileFile(file(1, 1, one), kKey, read, error));
    EXPECT_EQ(read.at(0).m_szPassword, u"oak");
    ASSERT_TRUE(DecodeProfileFile(file(2, 1, one), kKey, read, error));
    // The file is still accepted, and the password comes back empty instead of as unusable text.
    EXPECT_EQ(read.at(0).m_szPassword, u"");

    // 259 units is the longest text kept whole; the name of 260 is the shortest that gets cut.
    const std::u16string tooLong(260, u'x'), longest(259, u'x');
    ASSERT_TRUE(DecodeProfileFile(file(3, 1, [&](cByteWriter& w) { Record(w, longest, u"", 0, nullptr); }), kKey,
                                  read, error));
    EXPECT_EQ(read.at(0).m_szName.size(), 259u);
    // A longer nickname or password is cut to 259 and the records after it
    // are read on.
    const std::u16string longPassword = std::u16string(259, u'p') + u"qrs";
    std::u16string sealed = longPassword;
    // All 259 + 3 = 262 units are enciphered, as the file holds them. A stream cipher turns each
    // unit on its own position, so the first 259 decipher alike whether the cut comes before or
    // after.
    ApplyProfileCipher(kKey, sealed);
    ASSERT_TRUE(DecodeProfileFile(file(3, 2,
                                       [&](cByteWriter& w) {
                                           Record(w, tooLong, u"e", 1, &sealed);
                                           Record(w, u"Bran", u"f", 0, nullptr);
                                       }),
                                  kKey, read, error))
        << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].m_szName, longest);
    EXPECT_EQ(read[0].m_szPassword, longPassword.substr(0, 259));
    // This record shows that the reader steps over the units it cuts. Had it stopped after 259 of
    // 260, the next field would have been read out of the rest of the name.
    EXPECT_EQ(read[1].m_szName, u"Bran");
    // Each row breaks one rule. In "record cut" the file is 8 + 12 + 10 + 1 + 10 = 41 bytes;
    // without its last 3, the password announces 6 bytes of text and only 3 are there.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"header cut", {3, 0, 0, 0, 1, 0}},
        {"record cut", [&] { auto b = file(3, 1, one); b.resize(b.size() - 3); return b; }()},
        {"count beyond the bytes", file(3, 1000000, one)},
        {"negative count", file(3, -1, one)},
        {"negative length", file(3, 1, [](cByteWriter& w) { w.WriteS32(-4); })},
        {"length beyond the end", file(3, 1, [](cByteWriter& w) { w.WriteS32(40); w.WriteU16(u'A'); })},
        {"flag 2", file(3, 1, [&](cByteWriter& w) { Record(w, u"A", u"e", 2, nullptr); })},
    };
    for (const auto& c : refused)
    {
        // The list starts filled because a failed decode has to leave the caller's accounts as
        // they were, even if the fault is found after some records have been read.
        std::vector<GamespyProfile> kept = TwoAccounts();
        // Emptied for each row, or a message left by the row before would pass the check below.
        error.clear();
        EXPECT_FALSE(DecodeProfileFile(c.bytes, kKey, kept, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(kept.size(), 2u) << c.what << ": the list was changed";
    }
}

namespace
{
// An installation with the online settings and a user folder of its own.
class GamespyAccounts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Folder.Path() / "user");
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before Reload reads it.
        std::ofstream(m_Folder.Path() / "OnlineSettings.txt") << "ProfileKey\t" << U16ToUtf8(kKey) << "\r\n";
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        cFileSystem::SetUserFolder((m_Folder.Path() / "user").string());
        cFileSystem::InvalidateCache();
        // Comes last: the settings file must be written and the install folder set before the
        // settings are read again.
        cOnlineSettings::Reload();
    }
    void TearDown() override { cOnlineSettings::Reload(); }

    // Decodes what the file holds now, apart from any interface's list. A missing file gives an
    // empty list; one that does not decode fails the test. EXPECT is used because ASSERT can't
    // return from a function with a result.
    std::vector<GamespyProfile> OnDisk()
    {
        std::vector<uint8_t> bytes;
        std::vector<GamespyProfile> read;
        std::string error;
        cFileSystem::InvalidateCache();
        if (cFileSystem::ReadWholeFile(u"gamespyinfo.dat", bytes))
        {
            EXPECT_TRUE(DecodeProfileFile(bytes, kKey, read, error)) << error;
        }
        return read;
    }

    // Keeps the list's order, so comparing the names also checks the positions.
    static std::vector<std::u16string> Names(const cGamespyInterface& gs)
    {
        std::vector<std::u16string> names;
        for (const auto& p : gs.m_Profiles)
            names.push_back(p->m_szName);
        return names;
    }

    cTempFolder m_Folder{"gamespy_accounts"};
};
}  // namespace

TEST_F(GamespyAccounts, AMissingFileLeavesTheListAndTheNextChangeWritesVersion3)
{
    cGamespyInterface gs;
    // Put straight into the list and not through AddProfile, which would write the file that
    // LoadProfiles is meant to find missing.
    gs.m_Profiles.push_back(std::make_unique<GamespyProfile>(GamespyProfile{u"Alda", u"a@b", u"", false}));
    gs.LoadProfiles();
    EXPECT_EQ(Names(gs), std::vector<std::u16string>{u"Alda"});
    // Adding writes the whole list at once without a separate save, so the account put in by hand
    // reaches the file too.
    gs.AddProfile({u"Brun", u"b@c", u"pw", false});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"gamespyinfo.dat", bytes));
    ASSERT_GE(bytes.size(), 4u);
    // The lowest byte of the version, which is stored with its low byte first.
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(OnDisk().size(), 2u);
}

TEST_F(GamespyAccounts, SelectingTheThirdMakesItFirstAndOneAccountPerNameAndEmail)
{
    cGamespyInterface gs;
    gs.m_bSavePasswordToggle = true;
    for (const char16_t* name : {u"Cara", u"Brun", u"Alda"})
        gs.AddProfile({name, std::u16string(name) + u"@example.org", u"pw", true});
    // The accounts were added as Cara, Brun, Alda and are listed the other way round.
    EXPECT_EQ(Names(gs), (std::vector<std::u16string>{u"Alda", u"Brun", u"Cara"}));
    // Logging in twice with the same name and e-mail keeps one account.
    gs.AddProfile({u"Brun", u"Brun@example.org", u"other", true});
    EXPECT_EQ(gs.m_Profiles.size(), 3u);
    // Index 2 is the last of the three, Cara. Selecting also writes the new order to the file,
    // which the checks below read back.
    gs.SelectProfile(2);
    EXPECT_EQ(gs.m_Profiles[0]->m_szName, u"Cara");
    const std::vector<GamespyProfile> disk = OnDisk();
    ASSERT_EQ(disk.size(), 3u);
    EXPECT_EQ(disk[0].m_szName, u"Cara");
    EXPECT_EQ(disk[0].m_szPassword, u"pw");
    // A fresh front end reads the same list; outside the list nothing happens.
    cGamespyInterface again;
    again.LoadProfiles();
    // With three accounts the valid indices are 0 to 2, so 3 is the first beyond the end.
    again.SelectProfile(3);
    again.SelectProfile(-1);
    EXPECT_EQ(Names(again), Names(gs));
    again.RemoveProfile(0);
    EXPECT_EQ(OnDisk().size(), 2u);
}

TEST(GamespyScreens, TheLoginAndAccountChecksInTheirOrder)
{
    // Null means that the fields are accepted; otherwise the result is the key of the text to
    // show. The checks below wrap it in a string to compare characters, not pointers.
    EXPECT_EQ(cGamespyInterface::CheckLoginFields({u"Alda", u"a@b", u"pw", false}), nullptr);
    EXPECT_EQ(std::u16string(cGamespyInterface::CheckLoginFields({u"Al.da", u"a@b", u"pw", false})),
              u"T_GS_EnterValidProfileName");
    EXPECT_EQ(std::u16string(cGamespyInterface::CheckLoginFields({u"Alda", u"", u"pw", false})),
              u"T_GS_EnterValidEmail");
    EXPECT_EQ(std::u16string(cGamespyInterface::CheckLoginFields({u"Alda", u"a@b", u"", false})),
              u"T_GS_EnterValidPassword");

    // Lengths on either side of the limits: a nickname of 29 passes and 30 fails, an e-mail of 49
    // passes and 50 fails, a password of 30 fails.
    const std::u16string n29(29, u'n'), n30(30, u'n'), e49(49, u'e'), e50(50, u'e'), p30(30, u'p');
    // Each refused row spoils one thing in an otherwise accepted form. A dot is refused in a
    // nickname but allowed in a password, and age 13 passes while 12 and an empty age do not. Only
    // the two rows with invalid characters expect bTextBox.
    const struct
    {
        std::u16string nickname, email, password, verify, age;
        const char16_t* key;
        bool bTextBox;
    } cases[] = {
        {n29, u"a@b", u"oakleaf", u"oakleaf", u"13", nullptr, false},
        {n30, u"a@b", u"oakleaf", u"oakleaf", u"13", u"T_GS_EnterValidProfileName", false},
        {u"Al.da", u"a@b", u"oakleaf", u"oakleaf", u"13", u"T_ERROR_GSNicknameInvalidChars", true},
        {u"Alda", u"", u"oakleaf", u"oakleaf", u"13", u"T_GS_EnterValidEmail", false},
        {u"Alda", e49, u"oakleaf", u"oakleaf", u"13", nullptr, false},
        {u"Alda", e50, u"oakleaf", u"oakleaf", u"13", u"T_GS_EnterValidEmail", false},
        {u"Alda", u"a@b", u"oak*leaf", u"oak*leaf", u"13", u"T_ERROR_GSPasswordInvalidChars", true},
        {u"Alda", u"a@b", u"oak.leaf", u"oak.leaf", u"13", nullptr, false},
        {u"Alda", u"a@b", u"Alda", u"Alda", u"13", u"T_LogAndPassCannotMatch", false},
        {u"Alda", u"a@b", p30, p30, u"13", u"T_GS_EnterValidPassword", false},
        {u"Alda", u"a@b", u"oakleaf", u"oakleaves", u"13", u"T_PasswordsMustMatch", false},
        {u"Alda", u"a@b", u"oakleaf", u"oakleaf", u"12", u"T_GS_AgeWarning", false},
        {u"Alda", u"a@b", u"oakleaf", u"oakleaf", u"", u"T_GS_AgeWarning", false},
    };
    for (const auto& c : cases)
    {
        bool bTextBox = false;
        const char16_t* key =
            cGamespyInterface::CheckAccountInfo(c.nickname, c.email, c.password, c.verify, c.age, bTextBox);
        // Null becomes "-" on both sides, since a string can't be built from a null pointer.
        EXPECT_EQ(std::u16string(key ? key : u"-"), std::u16string(c.key ? c.key : u"-"))
            << U16ToUtf8(c.nickname) << " / " << U16ToUtf8(c.password) << " / " << U16ToUtf8(c.age);
        if (key)
        {
            EXPECT_EQ(bTextBox, c.bTextBox) << U16ToUtf8(key);
        }
    }
}

TEST(GamespySettings, TheKeyIsOnlyAKeyAtSixteenCharacters)
{
    const std::string text = "; comment\r\nProfileKey\tshort\r\nServerHost\tchat.example.org\r\nServerPort\t5223\r\n"
                             "RequireTLS\t0\r\n";
    // The five-character key is dropped while the lines after it still take effect, so one
    // unusable value does not spoil the rest.
    const cOnlineSettings s = cOnlineSettings::FromText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(s.m_ProfileKey, u"");
    EXPECT_EQ(s.m_ServerHost, "chat.example.org");
    EXPECT_EQ(s.m_iServerPort, 5223);
    EXPECT_FALSE(s.m_bRequireTLS);
    const std::string good = "ProfileKey\t0123456789abcdef\r\n";
    EXPECT_EQ(cOnlineSettings::FromText(reinterpret_cast<const uint8_t*>(good.data()), good.size()).m_ProfileKey,
              u"0123456789abcdef");
    // Empty input gives the defaults: TLS is required unless a line turns it off.
    const cOnlineSettings none = cOnlineSettings::FromText(nullptr, 0);
    EXPECT_TRUE(none.m_bRequireTLS);
    EXPECT_EQ(none.m_iServerPort, 5222);
}

#include "../platform/ProsodyServer.h"
#include "platform/online/XmppConnection.h"

// Logging in through the front end against a service of the test's own: a new
// user is registered and stored, a refused login stores nothing and says why.
TEST_F(GamespyAccounts, ANewUserLogsInAndIsStoredAndARefusedLoginStoresNothing)
{
    cProsodyServer server;
    // Without a server there is nothing to log in to, so the test is skipped and not failed.
    if (!server.Available())
        GTEST_SKIP() << "no Prosody server could be started";
    // Opening the stream replaces the fixture's settings file, so the profile key has to be
    // written again next to the server's address.
    std::ofstream(m_Folder.Path() / "OnlineSettings.txt")
        << "ProfileKey\t" << U16ToUtf8(kKey) << "\r\nServerHost\tlocalhost\r\nServerPort\t" << server.Port()
        << "\r\nRequireTLS\t0\r\n";
    cFileSystem::InvalidateCache();
    cOnlineSettings::Reload();
    // The process ID keeps the name apart from those registered by other runs.
    const std::u16string nick = u"Alda" + WidenBytes(std::to_string(::getpid()));

    cGamespyInterface gs;
    gs.m_CurrentProfile = {nick, u"alda@example.org", u"oakleaf", false};
    gs.m_bNewUser = true;
    gs.Login();
    ASSERT_TRUE(gs.m_hPresence && gs.m_hPresence->IsOnline()) << server.Output();
    EXPECT_EQ(gs.m_iOwnProfileID, platform::online::ProfileIdOf(gs.m_hPresence->BareAddress()));
    // The nick comes back as the local part of the address, which can differ from the text typed;
    // the stored account below keeps the typed one.
    EXPECT_EQ(gs.GetProfileNick(gs.m_iOwnProfileID), WidenBytes(platform::online::LocalPartOf(U16ToUtf8(nick))));
    ASSERT_EQ(OnDisk().size(), 1u);
    EXPECT_EQ(OnDisk()[0].m_szName, nick);
    gs.Logout();
    EXPECT_FALSE(gs.m_hPresence->IsOnline());

    cGamespyInterface wrong;
    // The right name with a password other than the registered one. The e-mail differs on purpose:
    // with the same name and e-mail, a wrongly stored account would merge into the first and the
    // count would stay 1.
    wrong.m_CurrentProfile = {nick, u"other@example.org", u"acorn", false};
    wrong.Login();
    EXPECT_FALSE(wrong.m_hPresence->IsOnline());
    EXPECT_EQ(OnDisk().size(), 1u) << "a refused login was stored";
    std::ifstream log(m_Folder.Path() / "user" / "Logs" / "GamespyError.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("Connecting an Old User\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Parameter Error\n"), std::string::npos) << text;
}
