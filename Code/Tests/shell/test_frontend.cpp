// The front-end screens: the player options file and its script rows, noble
// profiles and their files, the patterns, the credits, the command prompt
// and the scenario list.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "ShellFixture.h"
#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
#include "editors/cMapEditor.h"
#include "net/cChatDialogSystem.h"
#include "net/cMessageSystem.h"
#include "shell/CommandPrompt.h"
#include "shell/FrontEndItems.h"
#include "shell/FrontEndScripts.h"
#include "shell/ShellDialogs.h"
#include "shell/Credits.h"
#include "shell/GameInfo.h"
#include "shell/NobleProfiles.h"
#include "shell/Patterns.h"
#include "shell/PlayerOptions.h"
#include "shell/PlayerSetup.h"
#include "houses/cColorSystem.h"
#include "shell/ScenarioList.h"
#include "sound/cSoundManager.h"

namespace
{
// Answers yes to IsMultiplayer, the answer the game speed lock turns on, and otherwise behaves as
// the single player system it derives from. gGame owns it through m_pMessageSystem, so a test that
// installs it has to put a single player system back before it ends.
class MultiplayerSystem : public cMessageSystemSinglePlayer
{
public:
    bool IsMultiplayer() const override { return true; }
};

// The success flag is dropped here, so a failed read shows only where the caller compares the size
// or the contents it expected.
std::vector<uint8_t> ReadFile(const char16_t* pPath)
{
    std::vector<uint8_t> bytes;
    cFileSystem::ReadWholeFile(pPath, bytes);
    return bytes;
}

// The assertion sits in a void helper, so a failed write ends this helper and marks the test as
// failed, but the calling test still goes on with its next line.
void WriteFile(const std::u16string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(cFileSystem::WriteWholeFile(path, bytes.data(), bytes.size()));
}

// A "gameinfo.dat" of an older version, written as that version lays it out:
// name "Old", sounds on, volumes 70/60/50, difficulty 3, nothing else.
std::vector<uint8_t> OldGameInfo(int32_t v)
{
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    // The version leads because it decides which of the later fields exist. The two text fields
    // after it have a fixed 160 bytes each, so in any version the name starts at byte 4, the
    // password at 164 and the remember flag at 324.
    w.WriteS32(v);
    // The initializer fills the rest of the 80 units with zeros, and the loop writes the whole
    // array, not just the three letters. That keeps the field at its fixed 160 bytes.
    const char16_t name[80] = u"Old";
    for (char16_t c : name)
        w.WriteU16(c);
    for (int i = 0; i < 160; ++i)
        w.WriteU8(0);
    w.WriteU8(0);  // remember password
    w.WriteU8(1);  // LAN kind
    // Version 0 holds 2 bytes here, versions 1 to 6 hold 12, and 7 upward hold none. The sound
    // flag after it therefore lies at byte 328, 338 or 326.
    if (v <= 0)
        w.WriteU16(0);
    else if (v <= 6)
        for (int i = 0; i < 3; ++i)
            w.WriteS32(0);
    w.WriteU8(1);
    w.WriteS32(70);
    w.WriteS32(60);
    w.WriteS32(50);
    // Version 10 puts 24 bytes between the speech volume and the difficulty. A reader that missed
    // them would take the music flag and part of the master volume for the difficulty.
    if (v >= 10)
    {
        w.WriteU8(0);     // music
        w.WriteS32(80);   // master
        w.WriteU8(0);
        w.WriteU8(0);
        w.WriteS32(0);    // game speed slow
        w.WriteS32(1), w.WriteS32(2), w.WriteS32(3);
        w.WriteU8(0);     // mipmapping
    }
    if (v >= 11)
        w.WriteF32(1.5f);
    // The place of the difficulty moves with the version: byte 339 in version 9, 363 in version 10
    // and 367 from version 11 on, where the float comes before it.
    w.WriteS32(3);
    if (v >= 2)
        w.WriteU8(0);
    if (v >= 3)
    {
        // The length byte counts the closing zero, so the one-letter scenario "A" has length 2.
        // Its characters take one byte each, unlike the player name's two.
        w.WriteS8(2);
        w.WriteU8('A'), w.WriteU8(0);
    }
    if (v >= 4)
        w.WriteS32(-1);
    if (v >= 5)
        w.WriteU8(0);
    // Only version 6 has this block of eight numbers, and it ends that version's file; versions 5
    // and 7 have nothing here.
    if (v == 6)
    {
        w.WriteS32(4);
        for (int i = 0; i < 7; ++i)
            w.WriteS32(i);
    }
    if (v >= 8)
        w.WriteU8(0);
    if (v >= 9)
    {
        w.WriteS32(22);  // more flags than are kept
        // Flag 1 is the only one written as 0. Since its default is 1, a 0 after loading proves
        // that the value came from the file.
        for (int i = 0; i < 22; ++i)
            w.WriteU8(i == 1 ? 0 : 1);
    }
    return bytes;
}
}  // namespace

// ----- player options --------------------------------------------------------------------

TEST_F(ShellTest, OlderPlayerOptionsFilesReadTheFieldsTheirVersionHolds)
{
    // The versions stand on both sides of a change in the layout. Version 6 has no mouse help byte
    // and no message flags, so both stay 1; version 9 has both as 0; version 10 is the first to
    // bring master volume 80, slow speed 0 and mipmapping off.
    const struct
    {
        int32_t version;
        int32_t master;     // 100: the default kept
        int32_t speed;
        uint8_t mipmap;
        uint8_t mouseHelp;  // 1: the default kept
        const char16_t* scenario;
        uint8_t flag1;      // message flag 1
    } kCases[] = {
        {0, 100, 1, 1, 1, u"", 1},  {1, 100, 1, 1, 1, u"", 1},  {5, 100, 1, 1, 1, u"A", 1},
        {6, 100, 1, 1, 1, u"A", 1}, {9, 100, 1, 1, 0, u"A", 0}, {10, 80, 0, 0, 0, u"A", 0},
        {13, 80, 0, 0, 0, u"A", 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.version);
        WriteFile(u"gameinfo.dat", OldGameInfo(c.version));
        GameInfo info;
        EXPECT_TRUE(info.load());
        EXPECT_EQ(info.m_iVersion, c.version);
        EXPECT_EQ(std::u16string(info.m_PlayerName), u"Old");
        EXPECT_EQ(info.m_uLanKind, 1);
        EXPECT_EQ(info.m_iMusicVolume, 70);
        EXPECT_EQ(info.m_iSpeechVolume, 50);
        EXPECT_EQ(info.m_iDifficulty, 3);  // right after the speech volume before version 10
        EXPECT_EQ(info.m_iMasterVolume, c.master);
        EXPECT_EQ(info.m_iGameSpeed, c.speed);
        EXPECT_EQ(info.m_bMipmapOn, c.mipmap);
        EXPECT_EQ(info.m_bMouseHelpOn, c.mouseHelp);
        EXPECT_EQ(std::u16string(info.m_Scenario), c.scenario);
        EXPECT_EQ(info.m_MessageFlags[1], c.flag1);
    }
    // Saving writes version 14 again.
    GameInfo info;
    // The file on disk is still that of the last case, version 13 with the scenario "A", so this
    // save turns loaded old options into the current layout.
    info.load();
    ASSERT_TRUE(info.save());
    // One byte more than the 568 the password test gets from options without a scenario name: the
    // extra byte is the "A".
    EXPECT_EQ(ReadFile(u"gameinfo.dat").size(), 569u);
    EXPECT_EQ(ReadFile(u"gameinfo.dat")[0], 14);
}

// Odd versions and counts are read by the version rules as far as the file
// goes; only a file without a version gives the defaults. The file stays
// until the next save, which writes version 14.
TEST_F(ShellTest, OddPlayerOptionsReadByTheVersionRulesAndKeepTheFileUntilASave)
{
    std::vector<uint8_t> good = OldGameInfo(13);
    // Overwrites bytes in a copy of the good file and leaves its length alone. The copy is not
    // bounds checked, so a patch has to end within the file.
    auto with = [&](size_t at, std::vector<uint8_t> patch) {
        std::vector<uint8_t> b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // In version 13 the scenario's length byte lies at 372. Two characters, a four-byte number and
    // two single bytes follow, so the flag count is at 372 + 3 + 4 + 1 + 1 = 381, patched here to
    // 65535 although only 22 flags follow. A negative version takes the branch for version 0,
    // whose 2 extra bytes shift what follows, so its difficulty comes from unrelated bytes.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t difficulty;   // -1: not looked at (read from elsewhere in the file)
        const char16_t* player;
    } kCases[] = {
        {"version 15", with(0, {15, 0, 0, 0}), 3, u"Old"},
        {"negative version", with(0, {0xFF, 0xFF, 0xFF, 0xFF}), -1, u"Old"},
        {"length byte 200", with(372, {200}), 3, u"Old"},
        {"flag count beyond the file", with(372 + 3 + 4 + 1 + 1, {0xFF, 0xFF, 0, 0}), 3, u"Old"},
        {"no version", {1, 2}, 2, u"Player"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(u"gameinfo.dat", c.bytes);
        GameInfo info;
        // 7 is neither the 3 in the file nor the default 2, so it shows that load sets the field
        // itself, even when two bytes are too few to hold a version.
        info.m_iDifficulty = 7;
        EXPECT_TRUE(info.load());
        if (c.difficulty >= 0)
        {
            EXPECT_EQ(info.m_iDifficulty, c.difficulty);
        }
        EXPECT_EQ(std::u16string(info.m_PlayerName), c.player);
        EXPECT_EQ(ReadFile(u"gameinfo.dat"), c.bytes);  // not overwritten
        ASSERT_TRUE(info.save());
        EXPECT_EQ(ReadFile(u"gameinfo.dat")[0], 14);
    }
}

TEST_F(ShellTest, RememberedPasswordIsKeptApartAndNeverReachesScripts)
{
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no secret service: the user-only file
    GameInfo info;
    // Seven units are the six letters and the closing zero.
    std::memcpy(info.m_Password, u"s3cret", 7 * sizeof(char16_t));
    info.m_bRememberPassword = 1;
    ASSERT_TRUE(info.save());
    const std::vector<uint8_t> bytes = ReadFile(u"gameinfo.dat");
    ASSERT_EQ(bytes.size(), 568u);
    // The password field follows the 4-byte version and the 160-byte name, so it spans bytes 164
    // to 323. It must start with the tag that names a store and hold no readable letter of the
    // password.
    const std::string field(bytes.begin() + 164, bytes.begin() + 324);
    EXPECT_EQ(field.substr(0, 4), "QXPW");
    EXPECT_EQ(field.find('s'), std::string::npos);
    struct stat st{};
    ASSERT_EQ(stat((m_Folder / "password.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    GameInfo back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(std::u16string(back.m_Password), u"s3cret");
    // The script operators read the global options, so the loaded ones are copied there first. The
    // password is then really in memory, and the empty answer shows that the script row withholds
    // it; the player name, read the same way, comes through.
    gGameInfo = back;
    EXPECT_EQ(StackAfter("GAMEINFO_PASSWORD getgameinfodata"), "\"\"");
    EXPECT_EQ(StackAfter("GAMEINFO_PLAYERNAME getgameinfodata"), "\"Player\"");

    // A field that names no store is never read as a password in clear.
    std::vector<uint8_t> clear = bytes;
    const char16_t plain[] = u"hunter2";
    // The whole field is zeroed before the plain text goes in, so that neither the tag nor any
    // stored byte after the text is left over.
    std::memset(clear.data() + 164, 0, 160);
    std::memcpy(clear.data() + 164, plain, sizeof plain);
    WriteFile(u"gameinfo.dat", clear);
    GameInfo fromClear;
    // Only the password is dropped; the file as a whole still loads.
    EXPECT_TRUE(fromClear.load());
    EXPECT_EQ(fromClear.m_Password[0], 0);

    // Forgetting the password removes the file.
    back.m_bRememberPassword = 0;
    ASSERT_TRUE(back.save());
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "password.key"));
}

TEST_F(ShellTest, OptionScriptRowsSetTheOptionsAndTheirButtons)
{
    // The options are a global that outlives a test, so they start here from the defaults.
    gGameInfo = GameInfo();
    DlgSlider* pMusic = AddSlider(u"Music_volume_slider");
    DlgSlider* pSfx = AddSlider(u"Sfx_volume_slider");
    // The master volume row overwrites the music, effects and speech volumes as well, moves their
    // sliders and passes the value on to the sound manager. The sliders have to exist before the
    // row runs for their positions to be checked.
    ASSERT_TRUE(Run("40 GAMEINFO_MASTER_VOLUME setgameinfodata"));
    EXPECT_EQ(gGameInfo.m_iMasterVolume, 40);
    EXPECT_EQ(gGameInfo.m_iMusicVolume, 40);
    EXPECT_EQ(gGameInfo.m_iSfxVolume, 40);
    EXPECT_EQ(gGameInfo.m_iSpeechVolume, 40);
    EXPECT_EQ(pMusic->GetPosition(), 40);
    EXPECT_EQ(pSfx->GetPosition(), 40);
    EXPECT_EQ(GetSoundManager().m_iSpeechVolume, 40);

    // Message flags: through the type code; a code below -9 has none, but the
    // buttons are still refreshed.
    DlgItem* pPanel = AddDialog(u"Options_MessageDisplay_dlg");
    DlgButton* pOn = AddButton(u"MsgVassalOnButton");
    DlgButton* pOff = AddButton(u"MsgVassalOffButton");
    pPanel->AddChild(pOn);
    pPanel->AddChild(pOff);
    // Both buttons share group 3, as the on and off halves of one choice: when one is pressed the
    // other has to come up.
    pOn->SetGroupId(3);
    pOff->SetGroupId(3);
    ASSERT_TRUE(Run("0 MESSAGETYPE_VASSAL GAMEINFO_MESSAGEDISPLAY_ON setgameinfodata"));
    EXPECT_EQ(gGameInfo.m_MessageFlags[6], 0);
    EXPECT_EQ(StackAfter("MESSAGETYPE_VASSAL GAMEINFO_MESSAGEDISPLAY_ON getgameinfodata"), "0");
    // Code -12 has no flag, so the 1 is stored nowhere. The refresh still runs and shows the
    // vassal flag as it stands, 0 from the row above, which presses the off button. Code -5 next
    // does reach that flag, so the on button goes down and the off button is released.
    ASSERT_TRUE(Run("-12 1 MessageOnOff"));
    EXPECT_EQ(pOff->GetState(), DLG_BTN_STATE_DEPRESSED);
    ASSERT_TRUE(Run("-5 1 MessageOnOff"));
    EXPECT_EQ(pOn->GetState(), DLG_BTN_STATE_DEPRESSED);
    EXPECT_EQ(pOff->GetState(), DLG_BTN_STATE_NORMAL);

    // The game options keep their ranges.
    const struct
    {
        const char* text;
        const char* get;
        const char* pushed;
    } kOptions[] = {
        {"7 set_gopt_trees", "get_gopt_trees", "3"},
        {"-2 set_gopt_trees", "get_gopt_trees", "0"},
        {"5 set_gopt_sprite", "get_gopt_sprite", "1"},
        {"40 set_gopt_tickpauseflags", "get_gopt_tickpauseflags", "40"},
    };
    for (const auto& c : kOptions)
    {
        // Values outside a range are moved to its nearest end instead of being refused: 7 trees
        // become 3, -2 become 0, and sprite 5 becomes 1. The tick pause flags are stored as given.
        ASSERT_TRUE(Run(c.text)) << c.text;
        EXPECT_EQ(StackAfter(c.get), c.pushed) << c.text;
    }
    EXPECT_EQ(gGame.m_uTickPauseFlags, 40u);
    // gGame outlives the test, and flags left set here would carry over into the next one.
    ASSERT_TRUE(Run("0 set_gopt_tickpauseflags"));
}

TEST_F(ShellTest, GameSpeedIsLockedToNormalInMultiplayer)
{
    gGameInfo = GameInfo();
    DlgItem* pList = AddDialog(u"Options_Game_SpeedList", DLG_KIND_LISTBOX);
    ASSERT_TRUE(Run("StartSinglePlayerOptionsGameSpeedList"));
    ASSERT_EQ(static_cast<DlgListbox*>(pList)->GetItemCount(), 2);
    static_cast<DlgListbox*>(pList)->SelectItem(0);
    ASSERT_TRUE(Run("SetSinglePlayerGameSpeed"));
    EXPECT_EQ(gGameInfo.m_iGameSpeed, 0);
    // This is the float 0.3 widened to a double, so the expected number has to carry the float's
    // rounding; a plain 0.3 would not compare equal.
    EXPECT_DOUBLE_EQ(gGame.m_Clock.m_dSpeedFactor, 0.30000001192092896);

    gGame.m_pMessageSystem = std::make_unique<MultiplayerSystem>();
    gGameInfo.SetGameSpeed(1);
    // Row 0, the slow speed, is still selected in the list. In a multiplayer game the row must not
    // slow the clock: the stored option stays at 0 from before, while the clock runs at factor
    // 1.0.
    ASSERT_TRUE(Run("SetSinglePlayerGameSpeed"));
    EXPECT_EQ(gGameInfo.m_iGameSpeed, 0);  // unchanged
    EXPECT_EQ(gGame.m_Clock.m_dSpeedFactor, 1.0);
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    gGameInfo = GameInfo();
}

// ----- noble profiles ----------------------------------------------------------------------

namespace
{
// Builds a profile in the layout of version v. The name starts at byte 8, after the version and
// its length, with two bytes a letter. The three heraldry numbers, the portrait version and the
// portrait parts follow it, so later offsets depend on the length of the name.
std::vector<uint8_t> NobleFile(int32_t v, const std::u16string& name, int32_t portraitVersion = 4)
{
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    auto text = [&](const std::u16string& t) {
        w.WriteS32(static_cast<int32_t>(t.size()));
        for (char16_t c : t)
            w.WriteU16(c);
    };
    w.WriteS32(v);
    text(name);
    w.WriteS32(3), w.WriteS32(12), w.WriteS32(1);
    w.WriteS32(portraitVersion);
    // Portraits before version 4 have eight parts, later ones seven. The values start at 1, so a
    // part that reads as 0 was cleared and did not come from the file.
    for (int i = 0; i < (portraitVersion < 4 ? 8 : 7); ++i)
        w.WriteS32(i + 1);
    // Versions 2 and 3 hold four and five texts and a byte that later versions lack. They end the
    // file here, as the campaigns only come with version 5.
    if (v == 2 || v == 3)
    {
        for (int i = 0; i < (v == 3 ? 5 : 4); ++i)
            text(u"old");
        w.WriteU8(1);
    }
    if (v >= 5)
    {
        w.WriteS32(1);
        w.WriteS32(4);
        text(u"North");
    }
    if (v >= 6)
        w.WriteS32(77);
    return bytes;
}

// Runs the noble list against the test's own folder, with just the dialogs the editor and the
// setup screen need. The list is global, so it is reloaded when the folder is fresh and emptied
// again before the base class cleans up.
class NobleTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (const char16_t* pName : {u"Start_Dlg", u"Player_setup_dlg", u"NobleInfo_Editor_Dlg"})
            AddDialog(pName);
        AddDialog(u"Player_setup_Listbox1", DLG_KIND_LISTBOX);
        AddDialog(u"NobleEditor_Name_Box", DLG_KIND_EDITBOX);
        AddButton(u"NobleInfo_Editor_Save");
        gNobleList.Reload();
        gNobleList.m_bSinglePlayer = 1;  // reached from the player-setup screen
    }
    void TearDown() override
    {
        gNobleList.ClearProfiles();
        gNobleList.Reload();
        ShellTest::TearDown();
    }
    // Creates a profile through the editor as the player does.
    bool Create(const char16_t* pName)
    {
        // The order matters: the editor is opened for a new noble first, then the name is typed,
        // then one row takes the name from the box and the next saves it. A refused name leaves
        // the editor open, and that is how the result is told. Emptying the queue in between makes
        // QueuedText report this attempt alone.
        gNobleList.OpenEditor(true);
        m_pDlg->FindItem(u"NobleEditor_Name_Box", false)->SetText(pName, false, false);
        g_DialogCallQueue.Clear();
        Run("onnobleeditornoblename onnobleeditorsave");
        return !IsOpen(u"NobleInfo_Editor_Dlg");
    }
    bool Exists(const std::string& path) { return std::filesystem::exists(m_Folder / path); }
    std::string QueuedText()
    {
        // The refusal's text key is the first argument of the first queued call. An empty answer
        // means that nothing was queued.
        return g_DialogCallQueue.Count() == 0 ? "" : U16ToUtf8(g_DialogCallQueue.At(0)->m_Args[0].m_Text);
    }
};
}  // namespace

TEST_F(NobleTest, OlderProfilesReadAndSaveAsVersion6)
{
    // Versions up to 4 hold no campaigns, and version 6 alone holds the reserved number. Version 3
    // is paired with a portrait of version 3, whose eight parts are read past and then count as 0.
    const struct
    {
        int32_t version;
        int32_t portrait;
        size_t campaigns;
        int32_t reserved;
        int32_t part0;
    } kCases[] = {
        {1, 4, 0, 0, 1}, {2, 4, 0, 0, 1}, {3, 3, 0, 0, 0}, {4, 4, 0, 0, 1}, {5, 4, 1, 0, 1}, {6, 4, 1, 77, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.version);
        WriteFile(u"Nobles\\Aldric.nif", NobleFile(c.version, u"Aldric", c.portrait));
        cNobleInfo noble;
        ASSERT_TRUE(noble.Load(u"Nobles\\Aldric.nif", u"Aldric"));
        EXPECT_EQ(noble.m_Name, u"Aldric");
        EXPECT_EQ(noble.m_iColor, 3);
        EXPECT_EQ(noble.m_iPattern, 12);
        EXPECT_EQ(noble.m_iTrim, 1);
        EXPECT_EQ(noble.m_Campaigns.size(), c.campaigns);
        EXPECT_EQ(noble.m_iReserved, c.reserved);
        for (int32_t part : noble.m_Portrait.m_Parts)
            EXPECT_EQ(part == 0, c.part0 == 0);
        EXPECT_EQ(noble.m_Portrait.m_Parts[0], c.part0);
    }
    cNobleInfo noble;
    // The last case left a version 6 file. Loading and saving it must give the same bytes back,
    // which pins each field's place and width in the writer.
    ASSERT_TRUE(noble.Load(u"Nobles\\Aldric.nif", u"Aldric"));
    ASSERT_TRUE(noble.Save(u"Nobles\\Aldric.nif"));
    const std::vector<uint8_t> bytes = ReadFile(u"Nobles\\Aldric.nif");
    EXPECT_EQ(bytes[0], 6);
    EXPECT_EQ(bytes, NobleFile(6, u"Aldric"));
}

TEST_F(NobleTest, DamagedProfilesAreClearedAndNamesNeverBecomePaths)
{
    std::vector<uint8_t> good = NobleFile(6, u"Aldric");
    // Writes the number low byte first, as the file holds it: 252 becomes FC 00 00 00. The cast to
    // unsigned makes the shifts of -1 well defined, giving FF four times.
    auto with = [&](size_t at, int32_t value) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        return b;
    };
    // The version and the name length take 8 bytes and the six letters of "Aldric" 12, so the
    // colour lies at 20. From there the portrait version is at 20 + 12 = 32, and the campaign
    // count at 20 + 12 + 32 = 64, past the portrait version and its seven parts.
    const size_t afterName = 8 + 12;
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } kBad[] = {
        {"version 7", with(0, 7)},
        {"name length 252", with(4, 252)},
        {"negative name length", with(4, -1)},
        {"portrait version 9", with(afterName + 12, 9)},
        {"campaign count beyond the file", with(afterName + 12 + 32, 100000)},
        {"short", std::vector<uint8_t>(good.begin(), good.end() - 2)},
    };
    for (const auto& c : kBad)
    {
        SCOPED_TRACE(c.name);
        WriteFile(u"Nobles\\Aldric.nif", c.bytes);
        cNobleInfo noble;
        // A refused profile must also be left without a name, so that nothing half read can pass
        // for a noble.
        EXPECT_FALSE(noble.Load(u"Nobles\\Aldric.nif", u"Aldric"));
        EXPECT_FALSE(noble.HasName());
    }
    // Damaged heraldry reads as 0.
    std::vector<uint8_t> heraldry = with(afterName, 8);
    heraldry = std::vector<uint8_t>(heraldry);
    WriteFile(u"Nobles\\Aldric.nif", heraldry);
    cNobleInfo noble;
    // Colour 8 is out of range, yet it does not cost the player the profile: the load succeeds and
    // only the colour falls back to 0.
    ASSERT_TRUE(noble.Load(u"Nobles\\Aldric.nif", u"Aldric"));
    EXPECT_EQ(noble.m_iColor, 0);

    // A name inside the file that would climb out of "Nobles\" is replaced by
    // the file's own name; deleting that noble touches nothing outside.
    cFileSystem::Remove(u"Nobles\\Aldric.nif");
    // The earlier profile was removed first, so after the reload this one is alone in the list and
    // row 0 is sure to mean it.
    WriteFile(u"Nobles\\Edwin.nif", NobleFile(6, u"..\\..\\victim"));
    WriteFile(u"victim.nif", {1, 2, 3});
    WriteFile(u"victim\\save.qxg", {1});
    gNobleList.Reload();
    ASSERT_EQ(gNobleList.GetCount(), 1);
    EXPECT_EQ(gNobleList.GetProfile(0)->m_Name, u"Edwin");
    gNobleList.SetCurrentRow(0);
    ASSERT_TRUE(Run("deletenobleinfo"));
    EXPECT_FALSE(Exists("Nobles/Edwin.nif"));
    EXPECT_TRUE(Exists("victim.nif"));
    EXPECT_TRUE(Exists("victim/save.qxg"));
}

TEST_F(NobleTest, EditorRefusesBadAndDuplicateNames)
{
    // Two profiles exist before the refusals start. Each brings a .nif file and a folder of the
    // same name for its saved games, and the count of 2 at the end shows that no refused name left
    // a profile behind.
    ASSERT_TRUE(Create(u"Aldric"));
    ASSERT_TRUE(Create(u"Brann"));
    EXPECT_TRUE(Exists("Nobles/Aldric.nif"));
    EXPECT_TRUE(Exists("Nobles/Aldric"));
    const struct
    {
        const char16_t* name;
        const char* queued;  // the refusal queued, "" for the box shown at once
    } kRefused[] = {
        {u"Sir.Aldric", ""}, {u" Aldric", ""}, {u"Aldric ", ""}, {u"Sir  Aldric", ""},
        {u"..", ""},         {u"a\\b", ""},    {u"", ""},  // an empty box becomes "???"
        {u"Aldric", "T_Error_NobleWithThisNameExists"},
    };
    for (const auto& c : kRefused)
    {
        SCOPED_TRACE(U16ToUtf8(c.name));
        EXPECT_FALSE(Create(c.name));
        EXPECT_EQ(QueuedText(), c.queued);
        // A refused editor stays open, so it is closed by its Back row before the next name is
        // tried.
        Run("onnobleeditorback");
    }
    EXPECT_EQ(gNobleList.GetCount(), 2);
}

TEST_F(NobleTest, RenameMovesTheFolderAndRefusesAnotherProfilesName)
{
    ASSERT_TRUE(Create(u"Aldric"));
    ASSERT_TRUE(Create(u"Brann"));
    WriteFile(u"Nobles\\Aldric\\castle.qxg", {1, 2});
    // Renames as the player does: the row is looked up by the old name and made current, then the
    // editor opens on that profile (false, not a new one) and saves under the new name. The row is
    // looked up anew on each call, as a rename can move it.
    const auto rename = [&](const char16_t* pOld, const char16_t* pNew) {
        const int32_t row = FrontEndList(u"Player_setup_Listbox1").Find(pOld);
        gNobleList.SetCurrentRow(row);
        gNobleList.OpenEditor(false);
        m_pDlg->FindItem(u"NobleEditor_Name_Box", false)->SetText(pNew, false, false);
        g_DialogCallQueue.Clear();
        Run("onnobleeditornoblename onnobleeditorsave");
    };
    // Onto another profile's name, exactly or in other case: refused, nothing moves.
    for (const char16_t* pTaken : {u"Brann", u"BRANN"})
    {
        // The second name differs from the taken one only in case. It has to be refused too, since
        // profile names also name files and a file system may ignore case.
        rename(u"Aldric", pTaken);
        EXPECT_EQ(QueuedText(), "T_ERROR_NobleNameAlreadyExists");
        Run("onnobleeditorback");
        EXPECT_TRUE(Exists("Nobles/Aldric.nif"));
        EXPECT_TRUE(Exists("Nobles/Aldric/castle.qxg"));
        EXPECT_TRUE(Exists("Nobles/Brann.nif"));
    }
    // A free name moves the profile and its folder together. The saved game has to arrive with the
    // folder, or the noble would lose it, and the renamed noble stays the current one.
    rename(u"Aldric", u"Cedric");
    EXPECT_FALSE(IsOpen(u"NobleInfo_Editor_Dlg"));
    EXPECT_FALSE(Exists("Nobles/Aldric.nif"));
    EXPECT_FALSE(Exists("Nobles/Aldric"));
    EXPECT_TRUE(Exists("Nobles/Cedric.nif"));
    EXPECT_TRUE(Exists("Nobles/Cedric/castle.qxg"));
    EXPECT_EQ(gNobleList.GetCount(), 2);
    EXPECT_EQ(gNobleList.GetCurrent()->m_Name, u"Cedric");
    EXPECT_EQ(StackAfter("getcurrentnoblepath"), "\"Nobles\\Cedric\"");
}

TEST_F(NobleTest, DeletingTheLastProfileReturnsToTheMainMenu)
{
    ASSERT_TRUE(Create(u"Aldric"));
    WriteFile(u"Nobles\\Aldric\\one.qxg", {1});
    // A file one level down marks the limit of the deletion: the saved game beside it goes, the
    // subfolder and what it holds stay.
    WriteFile(u"Nobles\\Aldric\\Keep\\inner.txt", {1});
    ASSERT_TRUE(IsOpen(u"Player_setup_dlg"));
    ASSERT_TRUE(Run("deletenobleinfo"));
    EXPECT_EQ(gNobleList.GetCount(), 0);
    EXPECT_FALSE(IsOpen(u"Player_setup_dlg"));
    EXPECT_TRUE(IsOpen(u"Start_Dlg"));
    EXPECT_FALSE(Exists("Nobles/Aldric.nif"));
    EXPECT_FALSE(Exists("Nobles/Aldric/one.qxg"));
    EXPECT_TRUE(Exists("Nobles/Aldric/Keep/inner.txt"));  // only the folder's own files
}

TEST_F(NobleTest, CampaignProgressStartsAtOneAndSaves)
{
    ASSERT_TRUE(Create(u"Aldric"));
    cNobleInfo* pNoble = gNobleList.GetCurrent();
    ASSERT_NE(pNoble, nullptr);
    // A campaign the noble has not played counts as being at its first scenario, so the answer is
    // 1 without any entry.
    EXPECT_EQ(pNoble->GetCampaignProgress(u"North"), 1);
    pNoble->UnlockNextCampaignScenario(u"North");
    EXPECT_EQ(pNoble->GetCampaignProgress(u"NORTH"), 2);
    cNobleInfo back;
    // No call to Save comes before this load, so the 2 read back shows that unlocking writes the
    // profile by itself. The three spellings of the name show that its case does not matter.
    ASSERT_TRUE(back.Load(u"Nobles\\Aldric.nif", u"Aldric"));
    EXPECT_EQ(back.GetCampaignProgress(u"north"), 2);
}

// ----- patterns ------------------------------------------------------------------------------

TEST_F(ShellTest, PatternChoices)
{
    cPatternSystem patterns;
    RandomGenerator random(7);
    cPlayerList players;
    // With no pattern defined there is nothing to choose from, and both searches answer -1, which
    // callers must not use as an index.
    EXPECT_EQ(patterns.RandomFreePattern(random), -1);
    EXPECT_EQ(patterns.LeastUsedPattern(players), -1);
    patterns.GetEntry(3)->m_uFlags = cPatternSystem::FLAG_DEFINED;
    patterns.GetEntry(7)->m_uFlags = cPatternSystem::FLAG_DEFINED;
    // Of the two defined patterns 3 is now taken, so 7 is the only free one and the result does
    // not depend on the random seed.
    patterns.MarkTaken(3);
    EXPECT_EQ(patterns.RandomFreePattern(random), 7);

    // Patterns 3 and 7 borne by a house in the game each, 9 only by a house out of it.
    patterns.GetEntry(9)->m_uFlags = cPatternSystem::FLAG_DEFINED;
    for (int32_t pattern : {3, 7, 9})
        players.GetPlayer(players.Add())->SetHeraldryPattern(pattern);
    // House 2, the third one added, bears pattern 9. Once it is out of the game its pattern counts
    // 0 uses against 1 each for 3 and 7, so 9 is the least used.
    players.GetPlayer(2)->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    EXPECT_EQ(patterns.LeastUsedPattern(players), 9);
    // Clearing drops the taken mark and keeps the defined one, so the patterns can be given out
    // again without being defined anew.
    patterns.Clear();
    EXPECT_EQ(patterns.GetEntry(3)->m_uFlags, cPatternSystem::FLAG_DEFINED);

    // The script rows: defining keeps the entry defined through a clear.
    ASSERT_TRUE(Run("5 \"T_Slow\" \"Wolf\" patternsystem_setdata patternsystem_clear"));
    EXPECT_EQ(StackAfter("1 5 patternsystem_getdata"), "1");
    EXPECT_EQ(GetPatternSystem().GetEntry(5)->m_Name, u"Wolf");
    ASSERT_TRUE(Run("45 \"T_Slow\" \"Bear\" patternsystem_setdata"));  // outside 0..39: nothing
}

// ----- credits -----------------------------------------------------------------------------

namespace
{
void WriteCredits(const std::u16string& text)
{
    // The file opens with the byte order mark FF FE, and each unit goes out low byte first to
    // match it: "&" is written as 26 00.
    std::vector<uint8_t> bytes{0xFF, 0xFE};
    for (char16_t c : text)
        bytes.push_back(static_cast<uint8_t>(c)), bytes.push_back(static_cast<uint8_t>(c >> 8));
    WriteFile(u"Graphics\\Credits.uni", bytes);
}
}  // namespace

TEST_F(ShellTest, CreditsRiseFadeAndRepeat)
{
    DlgItem* pDialog = AddDialog(u"Credits_dlg");
    pDialog->SetRect(RECT{0, 0, 800, 600}, false, false);
    m_pDlg->OpenDialog(AddDialog(u"Start_Dlg"));
    WriteCredits(u"&tThe Makers\r\n&lLeft\r\nPlain line\r\n&t");
    ASSERT_TRUE(Run("open_credits"));
    cCredits& credits = GetCredits();
    ASSERT_TRUE(credits.IsOpen());
    EXPECT_FALSE(IsOpen(u"Start_Dlg"));
    ASSERT_EQ(credits.Lines().size(), 1u);
    // A leading &t marks a title and is cut from the text. Only the first line exists so far; the
    // others enter as the earlier ones rise.
    const cCreditsLine& first = credits.Lines().front();
    EXPECT_EQ(first.m_Text, u"The Makers");
    EXPECT_TRUE(first.m_bTitle);
    EXPECT_EQ(first.m_iXOffset, -18);
    EXPECT_EQ(first.m_iY, 490);
    // Opening again changes nothing.
    ASSERT_TRUE(Run("open_credits"));
    EXPECT_EQ(credits.Lines().size(), 1u);

    // One step every 18 ms: fading in below y 420, opaque from there.
    for (int i = 0; i < 60; ++i)
    {
        // The simulated clock moves by exactly one step before each draw, so each draw raises the
        // text by one: 60 steps take it from 490 to 430, and the next ten to 420, where it turns
        // opaque.
        platform::win::AdvanceClock(18);
        Run("draw_credits");
    }
    ASSERT_FALSE(credits.Lines().empty());
    EXPECT_EQ(credits.Lines().front().m_iY, 430);
    EXPECT_GT(credits.Lines().front().m_iAlpha, 0);
    EXPECT_LT(credits.Lines().front().m_iAlpha, 255);
    for (int i = 0; i < 10; ++i)
    {
        platform::win::AdvanceClock(18);
        Run("draw_credits");
    }
    EXPECT_EQ(credits.Lines().front().m_iY, 420);
    EXPECT_EQ(credits.Lines().front().m_iAlpha, 255);

    // Without fonts every line is 0 high: the next line follows at once and
    // the markers are cut, an empty title included; the text then repeats.
    std::vector<std::u16string> seen;
    for (const cCreditsLine& line : credits.Lines())
        seen.push_back(line.m_Text);
    // The size is asserted before the entries are read, as fewer than five lines would make the
    // indexing below run past the end. The fifth is the first title again, which shows the text
    // starting over.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen[1], u"Left");
    EXPECT_EQ(credits.Lines().begin().operator++()->m_iXOffset, 0);
    EXPECT_EQ(seen[2], u"Plain line");
    EXPECT_EQ(seen[3], u"");
    EXPECT_EQ(seen[4], u"The Makers");
    ASSERT_TRUE(Run("close_credits"));
    EXPECT_FALSE(credits.IsOpen());
    EXPECT_FALSE(IsOpen(u"Credits_dlg"));
    EXPECT_TRUE(credits.Lines().empty());

    // A text without a carriage return is one line, repeated.
    WriteCredits(u"Only line");
    // Opened directly this time, not through the script row. Since the text does not end in a
    // carriage return, reaching its end must both finish the line and start the repeat, so three
    // draws already give two lines or more.
    credits.Open();
    for (int i = 0; i < 3; ++i)
    {
        platform::win::AdvanceClock(18);
        credits.Draw();
    }
    for (const cCreditsLine& line : credits.Lines())
        EXPECT_EQ(line.m_Text, u"Only line");
    EXPECT_GE(credits.Lines().size(), 2u);
    credits.Close();
}

// ----- command prompt ------------------------------------------------------------------------

namespace
{
// Gives each test an empty prompt with no history, an empty chat log and a current kingdom map.
// The map is needed because the prompt refuses to open without one.
class PromptTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        AddDialog(u"CommandPrompt");
        AddDialog(u"CommandPrompt_Text", DLG_KIND_EDITBOX);
        GetCommandPrompt().ResetForTests();
        GetChatDialogSystem().ClearAll();
        SetCurrentMap(KINGDOM);
    }
    void TearDown() override
    {
        GetCommandPrompt().ResetForTests();
        ShellTest::TearDown();
    }
    // Enters a line as a player would: opens the prompt if it is closed, fills the edit box and
    // sends -1 to the callback, which ends the line, while 0 stands for an ordinary key.
    void Type(const char16_t* pText)
    {
        cCommandPrompt& prompt = GetCommandPrompt();
        if (!prompt.IsOpen())
        {
            ASSERT_TRUE(prompt.Open());
        }
        m_pDlg->FindItem(u"CommandPrompt_Text", false)->SetText(pText, false, false);
        ASSERT_TRUE(Run("-1 CommandPromptCallback"));
    }
    std::vector<std::string> Chat()
    {
        std::vector<std::string> lines;
        for (const auto& text : GetChatDialogSystem().GetLogTexts())
            lines.push_back(U16ToUtf8(text));
        return lines;
    }
};
}  // namespace

TEST_F(PromptTest, CommandsLinesAndHistory)
{
    // The lines are typed as player 2; the id is set back to -1 at the end, since gGame is shared
    // with the other tests.
    gGame.m_User.m_iPlayerID = 2;
    const struct
    {
        const char16_t* typed;
        std::vector<std::string> chat;
    } kCases[] = {
        {u"hello all", {"(0:00:00) hello all"}},
        {u"/S hi", {"(0:00:00) hi"}},                // the prefix test ignores case; no empty output line
        {u"/s", {}},                                 // a whisper to "s" with no text
        {u"unlock_one", {"(0:00:00) Usage: unlock_one <campaign_name>"}},
        {u"unlock_all   ", {"(0:00:00) Usage: unlock_all <campaign_name>"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(U16ToUtf8(c.typed));
        GetChatDialogSystem().ClearAll();
        Type(c.typed);
        EXPECT_EQ(Chat(), c.chat);
        EXPECT_FALSE(GetCommandPrompt().IsOpen());
        // The history keeps the line just as it was typed, with its prefix and trailing spaces,
        // also when the command only answered with its usage.
        EXPECT_EQ(GetCommandPrompt().History().back(), c.typed);
    }
    // Paging: back from the oldest wraps to the newest, forward past the newest to the oldest.
    cCommandPrompt& prompt = GetCommandPrompt();
    ASSERT_TRUE(prompt.Open());
    const auto& history = prompt.History();
    ASSERT_EQ(history.size(), 5u);
    // Five lines are held, at 0 to 4, and opening puts the cursor at 0. Forward gives 1, back
    // gives 0, back again wraps to 4, and forward wraps to 0. Each step also has to put its text
    // into the edit box.
    EXPECT_TRUE(prompt.HistoryForward());  // cursor 0 -> 1
    EXPECT_EQ(prompt.GetInput(), history[1]);
    EXPECT_TRUE(prompt.HistoryBack());
    EXPECT_EQ(prompt.GetInput(), history[0]);
    EXPECT_TRUE(prompt.HistoryBack());
    EXPECT_EQ(prompt.GetInput(), history[4]);
    EXPECT_TRUE(prompt.HistoryForward());
    EXPECT_EQ(prompt.GetInput(), history[0]);
    EXPECT_EQ(std::u16string(m_pDlg->FindItem(u"CommandPrompt_Text", false)->GetText()), history[0]);
    prompt.Close();
    // A closed prompt refuses to page, so the history cannot change the input behind the player's
    // back.
    EXPECT_FALSE(prompt.HistoryBack());
    gGame.m_User.m_iPlayerID = -1;
}

TEST_F(PromptTest, ClosesItselfAfterThirtyIdleSeconds)
{
    cCommandPrompt& prompt = GetCommandPrompt();
    ASSERT_TRUE(prompt.Open());
    EXPECT_TRUE(IsOpen(u"CommandPrompt"));
    platform::win::AdvanceClock(20000);
    ASSERT_TRUE(Run("0 CommandPromptCallback"));  // a key: activity
    // 40 seconds have now passed since the opening but only 20 since the key, so the prompt must
    // stay. The next 10001 ms make it 30001 since the key, just past the limit.
    platform::win::AdvanceClock(20000);
    prompt.CheckIdle();
    EXPECT_TRUE(prompt.IsOpen());
    platform::win::AdvanceClock(10001);
    prompt.CheckIdle();
    EXPECT_FALSE(prompt.IsOpen());
    EXPECT_FALSE(IsOpen(u"CommandPrompt"));
    // Refused in the castle editor and without a map.
    GetMapEditor().m_cEditMode = 3;
    EXPECT_FALSE(prompt.Open());
    // The edit mode is put back first, so that the second refusal can only come from the missing
    // map.
    GetMapEditor().m_cEditMode = 0;
    gGame.m_MapList.SetCurrentMap(-1);
    EXPECT_FALSE(prompt.Open());
}

// ----- scenario list -------------------------------------------------------------------------

TEST_F(ShellTest, ScenarioNamesAreReadOnceIgnoringCase)
{
    cScenarioNameTable table;
    cMapEditor& editor = GetMapEditor();
    // The counter belongs to the shared editor and may not start at 0, so only its growth is
    // compared. Three names are added, but two scenarios are read, as the second differs from the
    // first only in case.
    const int32_t before = editor.m_iScenarioReads;
    table.AddScenario(u"Lesson");
    table.AddScenario(u"LESSON");
    table.AddScenario(u"Siege.txt");
    EXPECT_EQ(editor.m_iScenarioReads - before, 2);
    DlgItem* pList = AddDialog(u"Scenario_List", DLG_KIND_LISTBOX);
    table.FillList(u"Scenario_List", 0, false);
    auto* pBox = static_cast<DlgListbox*>(pList);
    ASSERT_EQ(pBox->GetItemCount(), 2);
    EXPECT_EQ(pBox->GetSelectedIndex(), 0);
    std::vector<std::u16string> files;
    // The item data, not the row in the box, leads back to the table, so the box may order its
    // rows as it likes. The names are sorted below for the same reason. "Lesson" was added without
    // an extension and comes back as "Lesson.txt".
    for (int32_t i = 0; i < 2; ++i)
        files.emplace_back(table.FileNameOfRow(pBox->GetItemData(i)));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::u16string>{u"Lesson.txt", u"Siege.txt"}));
    table.FillList(u"Scenario_List", 1, true);  // no battle scenario for multiplayer
    EXPECT_EQ(pBox->GetItemCount(), 0);
}

// ----- player setup ---------------------------------------------------------------------------

TEST_F(ShellTest, PreviewPixelsPlaceMarkersAndTakeHouseColours)
{
    gGame.m_PlayerList.Clear();
    for (int i = 0; i < 3; ++i)
        gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    // House 1 gets a colour so that its pixels can be checked below, and house 2 goes to the
    // computer so that one marker is left without a house.
    gGame.GetPlayer(1)->SetColorIndex(2);
    gGame.GetPlayer(2)->SetComputerControlled();
    for (int i = 0; i < 8; ++i)
    {
        DlgItem* pMarker = AddDialog(u"Player_Setup_Heraldry" + Utf8ToU16(std::to_string(i)));
        pMarker->SetRect(RECT{0, 0, 20, 30}, false, false);
    }
    cPlayerSetup& setup = GetPlayerSetup();
    setup.AssignHeraldryMarkers();
    EXPECT_EQ(setup.GetMarkerHouse(0), 0);
    EXPECT_EQ(setup.GetMarkerHouse(1), 1);
    EXPECT_EQ(setup.GetMarkerHouse(2), -1);  // house 2 is the computer's
    EXPECT_FALSE(m_pDlg->FindItem(u"Player_Setup_Heraldry2", false)->IsVisible());

    // A 4 x 4 preview on an item of 200 x 200 at (400, 100): red 11 at (2, 1)
    // is house 1's start; red 10 at the corner (3, 3) is kept inside the item.
    std::vector<uint32_t> pixels(16, 0xFF404040);
    // Pixels are rows of 4 in the order alpha, red, green, blue, so (2, 1) is index 1 * 4 + 2 = 6.
    // Red 10 and up mark start points, and blue 10 and up the land of a house.
    pixels[1 * 4 + 2] = 0xFF0B0000;
    pixels[3 * 4 + 3] = 0xFF0A0000;
    pixels[0] = 0xFF00000B;  // blue 11: house 1's colour
    pixels[1] = 0xFF00000C;  // blue 12: house 2 has none, grey
    const RECT item{400, 100, 600, 300};
    // Marker 0 is made this large so that it cannot fit around its point: centred at (550, 250), a
    // side of 120 would reach to 610 and 310, 10 past the item each way. It is moved back whole
    // and keeps its size, which puts its left edge at 480.
    m_pDlg->FindItem(u"Player_Setup_Heraldry0", false)->SetRect(RECT{0, 0, 120, 120}, false, false);
    ApplyPreviewPixels(pixels.data(), 4, 4, item);
    const RECT& m1 = m_pDlg->FindItem(u"Player_Setup_Heraldry1", false)->GetRect();
    // One preview pixel covers 200 / 4 = 50 units of the item, so column 2 and row 1 give the
    // centre (500, 150).
    EXPECT_EQ((m1.left + m1.right) / 2, 400 + 2 * 200 / 4);
    EXPECT_EQ((m1.top + m1.bottom) / 2, 100 + 1 * 200 / 4);
    const RECT& m0 = m_pDlg->FindItem(u"Player_Setup_Heraldry0", false)->GetRect();
    EXPECT_EQ(m0.right, 600);  // centred at (550, 250), then pushed inside the item
    EXPECT_EQ(m0.bottom, 300);
    EXPECT_EQ(m0.left, 480);
    // The pixels are recoloured in place: the caller's array holds the finished picture
    // afterwards.
    EXPECT_EQ(pixels[0], GetColorSystem().GetPackedColor(2));
    EXPECT_EQ(pixels[1], 0xFF727272u);

    // Without a preview picture the markers go back to their default points.
    AddDialog(u"Player_setup_map_texture");
    // The flag asks for the picture to be made anew. The row has to clear it even when no picture
    // is found, or the request would stay pending.
    gNobleList.m_bPreviewRefresh = 1;
    ASSERT_TRUE(Run("\"Nowhere\" \"Player_setup_map_texture\" RenderScenarioMap"));
    EXPECT_EQ(gNobleList.m_bPreviewRefresh, 0);
    EXPECT_EQ(gNobleList.GetPreviewMaterial(), nullptr);
    for (int i = 0; i < 8; ++i)
    {
        const RECT& r = m_pDlg->FindItem((u"Player_Setup_Heraldry" + Utf8ToU16(std::to_string(i))).c_str(), false)->GetRect();
        // The default points form two columns with rows 55 apart. Marker 5, for one, is in the
        // right column of the third row, at (730, 295 + 2 * 55) = (730, 405).
        EXPECT_EQ((r.left + r.right) / 2, (i % 2) ? 730 : 674) << i;
        EXPECT_EQ((r.top + r.bottom) / 2, 295 + (i / 2) * 55) << i;
    }
    gGame.m_PlayerList.Clear();
}

// The preview counts only the houses a player may take, as the markers are
// given out: with the computer's house 1 between them, red 11 is the start of
// house 2, whose marker is marker 1; red 12 names no marker and moves none.
TEST_F(ShellTest, PreviewStartPointsCountTheHousesAPlayerMayTake)
{
    gGame.m_PlayerList.Clear();
    for (int i = 0; i < 3; ++i)
        gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    gGame.GetPlayer(1)->SetComputerControlled();
    for (int i = 0; i < 8; ++i)
        AddDialog(u"Player_Setup_Heraldry" + Utf8ToU16(std::to_string(i)))->SetRect(RECT{0, 0, 20, 30}, false, false);
    cPlayerSetup& setup = GetPlayerSetup();
    setup.AssignHeraldryMarkers();
    ASSERT_EQ(setup.GetMarkerHouse(1), 2);
    std::vector<uint32_t> pixels(16, 0xFF404040);
    // Column 1 and row 1 at 50 units a pixel give (450, 150) for marker 0; column 3 and row 2
    // below give (550, 200) for marker 1.
    pixels[1 * 4 + 1] = 0xFF0A0000;  // the first: house 0
    pixels[2 * 4 + 3] = 0xFF0B0000;  // the second: house 2
    pixels[0] = 0xFF0C0000;          // a third there is not
    ApplyPreviewPixels(pixels.data(), 4, 4, RECT{400, 100, 600, 300});
    const auto centre = [&](int i) {
        const RECT& r = m_pDlg->FindItem((u"Player_Setup_Heraldry" + Utf8ToU16(std::to_string(i))).c_str(), false)->GetRect();
        return std::pair{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    EXPECT_EQ(centre(0), std::pair(450, 150));
    EXPECT_EQ(centre(1), std::pair(550, 200));
    EXPECT_EQ(centre(2), std::pair(10, 15)) << "marker 2 has no house and stays";
    gGame.m_PlayerList.Clear();
}

TEST_F(NobleTest, SetupScreenKeepsTheRowTheOptionsRemember)
{
    // Without a noble the setup screen opens the editor for a new one.
    gNobleList.m_bSinglePlayer = 0;
    // The flag was set to 0 above, against the fixture, to show that this row sets it by itself.
    ASSERT_TRUE(Run("openplayersetupdialog"));
    EXPECT_TRUE(IsOpen(u"NobleInfo_Editor_Dlg"));
    EXPECT_EQ(gNobleList.m_bSinglePlayer, 1);
    Run("onnobleeditorback");
    for (const char16_t* pName : {u"Aldric", u"Brann", u"Cedric"})
        ASSERT_TRUE(Create(pName));

    // The start-up keeps the row read from the options; an unknown row gives row 0.
    for (const auto& c : {std::pair{2, 2}, std::pair{7, 0}})
    {
        gGameInfo.m_iSelectedNoble = c.first;
        LoadFrontEndAtStartup();
        // Start-up takes the remembered row unchecked, even 7 with three nobles. Only opening the
        // setup screen compares it with the list, falls back to row 0 and writes the corrected row
        // into the options.
        EXPECT_EQ(gNobleList.GetSelectedRow(), c.first);
        // The screen is closed first, so that the open state checked below comes from the row and
        // not from the round before.
        CloseGameDialog(u"Player_setup_dlg");
        ASSERT_TRUE(Run("openplayersetupdialog"));
        EXPECT_TRUE(IsOpen(u"Player_setup_dlg"));
        EXPECT_EQ(FrontEndList(u"Player_setup_Listbox1").Selected(), c.second);
        EXPECT_EQ(gNobleList.GetCurrent(), gNobleList.GetProfile(c.second));
        EXPECT_EQ(gGameInfo.m_iSelectedNoble, c.second);
    }
    // Choosing another row in the list makes it current.
    FrontEndList(u"Player_setup_Listbox1").Select(1);
    ASSERT_TRUE(Run("\"Player_setup_Listbox1\" onselectnoble"));
    EXPECT_EQ(gNobleList.GetCurrent(), gNobleList.GetProfile(1));

    // A saved game of the current noble is deleted from its own folder only.
    DlgItem* pSaves = AddDialog(u"Player_setup_SaveGameListbox", DLG_KIND_LISTBOX);
    const std::u16string folder = NobleFolderPath(gNobleList.GetCurrent()->m_Name);
    WriteFile(folder + u"\\Spring.qxg", {1});
    WriteFile(folder + u"\\Autumn.qxg", {1});
    auto* pList = static_cast<DlgListbox*>(pSaves);
    pList->AddItem(u"Spring", 0, true);
    pList->AddItem(u"Autumn", 1, true);
    // Row 1 is the last one, so deleting it leaves the selection without its row, and it has to
    // move to row 0.
    pList->SelectItem(1);
    ASSERT_TRUE(Run("deletesavegame"));
    EXPECT_FALSE(cFileSystem::Exists(folder + u"\\Autumn.qxg"));
    EXPECT_TRUE(cFileSystem::Exists(folder + u"\\Spring.qxg"));
    EXPECT_EQ(pList->GetItemCount(), 1);
    EXPECT_EQ(pList->GetSelectedIndex(), 0);
}

TEST_F(NobleTest, SetupSelectionGivesEveryHouseItsHeraldry)
{
    ASSERT_TRUE(Create(u"Aldric"));
    cNobleInfo* pNoble = gNobleList.GetCurrent();
    ASSERT_NE(pNoble, nullptr);
    // The three values differ from each other, so a mix-up of colour, pattern and trim would show
    // in the checks on house 0.
    pNoble->m_iColor = 4, pNoble->m_iPattern = 6, pNoble->m_iTrim = 1;
    // Only defined patterns and colours can be given out, and none are loaded here, so they are
    // defined by hand. The plain assignment also clears any taken mark an earlier test left.
    for (int32_t i = 0; i < 40; ++i)
        GetPatternSystem().GetEntry(i)->m_uFlags = cPatternSystem::FLAG_DEFINED;
    for (int32_t i = 0; i < cColorSystem::kColorCount; ++i)
        *GetColorSystem().Flags(i) = cColorSystem::FLAG_DEFINED;
    gGame.m_PlayerList.Clear();
    for (int i = 0; i < 4; ++i)
        gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    // No house is chosen yet, so the reset has to pick the first one a player may take, house 0,
    // and give it the noble's heraldry.
    gGame.m_User.m_iPlayerID = -1;
    ResetPlayerSetupSelection();
    EXPECT_EQ(gGame.m_User.m_iPlayerID, 0);
    const cPlayer* pMine = gGame.GetPlayer(0);
    EXPECT_EQ(pMine->GetColorIndex(), 4);
    EXPECT_EQ(pMine->GetHeraldryPattern(), 6);
    EXPECT_EQ(pMine->GetHeraldryTrim(), 1);
    // The other houses take free colours and patterns, none twice.
    std::vector<int32_t> colors, patterns;
    for (int i = 0; i < 4; ++i)
    {
        colors.push_back(gGame.GetPlayer(i)->GetColorIndex());
        patterns.push_back(gGame.GetPlayer(i)->GetHeraldryPattern());
        EXPECT_GE(colors.back(), 0);
        EXPECT_LT(colors.back(), 8);  // the first eight colours while they last
    }
    std::sort(colors.begin(), colors.end());
    std::sort(patterns.begin(), patterns.end());
    // std::unique finds only neighbouring duplicates, which is why both lists are sorted first. It
    // returns the end when no value occurs twice.
    EXPECT_EQ(std::unique(colors.begin(), colors.end()), colors.end());
    EXPECT_EQ(std::unique(patterns.begin(), patterns.end()), patterns.end());

    // Taking house 2: it bears the noble's heraldry, house 0 gets house 2's back.
    const int32_t oldColor2 = gGame.GetPlayer(2)->GetColorIndex();
    GetPlayerSetup().ChoosePosition(2);
    EXPECT_EQ(gGame.m_User.m_iPlayerID, 2);
    EXPECT_EQ(gGame.GetPlayer(2)->GetColorIndex(), 4);
    EXPECT_NE(gGame.GetPlayer(0)->GetColorIndex(), 4);
    // Going back swaps the heraldry once more, so house 2 must bear the colour it had before the
    // player took it.
    GetPlayerSetup().ChoosePosition(0);
    EXPECT_EQ(gGame.GetPlayer(2)->GetColorIndex(), oldColor2);
    gGame.m_PlayerList.Clear();
    gGame.m_User.m_iPlayerID = -1;
    // The pattern and colour systems are global; without this reset the definitions made above
    // would reach later tests.
    for (int32_t i = 0; i < 40; ++i)
        GetPatternSystem().GetEntry(i)->m_uFlags = 0;
    GetColorSystem() = cColorSystem();
}
