// The network game's player setup screen and the chat of the front-end
// rooms: names made unique, the player rows, the portrait that wraps round
// the noble list, the shields of the houses, the chat lines and their
// colours, where a line goes, the host's kick and the host's Go.
#include "ShellFixture.h"

#include "dialog/DlgEventHandler.h"
#include "houses/cColorSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayerList.h"
#include "net/cChatDialogSystem.h"
#include "net/cLanInterface.h"
#include "net/cMessageSystem.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"
#include "interface/PhraseKeywords.h"
#include "shell/NobleProfiles.h"
#include "shell/PlayerSetupScreen.h"

namespace
{
// The code under test reads global state: the front-end pointer, the message system, the local
// slot, the slot table and the noble list. SetUp makes this machine the host of a LAN game in slot
// 0, and a test that needs a client puts another message system in place. TearDown undoes each of
// these, so a new test that touches a further global has to restore it there as well.
class PlayerSetupScreenTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ClearSlots();
        m_pSavedInterface = g_pMultiplayerInterface;
        g_pMultiplayerInterface = &GetLanInterface();
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerServer>();
        g_iLocalNetSlot = 0;
        gGame.m_PlayerList.Clear();
        GetHeraldrySystem().ResetAll();
        for (int32_t i = 0; i < cNetSession::kPlayerSlots; ++i)
            GetSlotHeraldry(i)->Reset();
    }
    void TearDown() override
    {
        // Some tests link connections that live on their own stack. A fatal assertion leaves such
        // a test before its own reset, so the list is dropped here first, ahead of the message
        // system's replacement, which ends the session.
        gGame.m_NetSession.m_pClientConnections = nullptr;
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
        g_pMultiplayerInterface = m_pSavedInterface;
        g_iLocalNetSlot = -1;
        g_pDlgEventItem = nullptr;
        ClearSlots();
        gGame.m_PlayerList.Clear();
        gNobleList.ClearProfiles();
        SetSetupNobleIndex(-1);
        ShellTest::TearDown();
    }
    // Index 0 is a real choice of colour, trim or pattern, so an unset one has to be -1. The four
    // fields are written after Clear so that they hold -1 whatever Clear leaves in them.
    static void ClearSlots()
    {
        for (NetPlayerSlot& slot : gGame.m_NetSession.m_aSlots)
        {
            slot.Clear();
            slot.m_iHeraldryColor = slot.m_iHeraldryPattern = slot.m_iTrim = slot.m_iPortrait = -1;
        }
    }
    static NetPlayerSlot& Slot(int32_t i) { return gGame.m_NetSession.m_aSlots[i]; }
    static cMultiplayerInterface& FrontEnd() { return *g_pMultiplayerInterface; }

    // The setup screen's dialog with its rows, shields and chat, open.
    DlgItem* OpenSetupDialog()
    {
        // Builds bare items under the names that the screen's code looks up, so most tests here
        // need no staged project. Only the first house shield, MPS_Heraldry0, is made; a test of
        // another one has to add it.
        DlgItem* pDialog = AddDialog(u"Multiplayer_Player_Setup_Dlg");
        for (int32_t i = 0; i < 8; ++i)
        {
            AddDialog(u"MPS_Player_Name" + Utf8ToU16(std::to_string(i)), DLG_KIND_TEXTBOX);
            AddDialog(u"MPS_Player_Heraldry" + Utf8ToU16(std::to_string(i)));
        }
        for (const char16_t* pName : {u"MPS_Noble_Heraldry", u"MPS_Heraldry0"})
            AddDialog(pName);
        for (const char16_t* pName : {u"MPS_Chat", u"MPS_Color_Text", u"MPS_Trim_Text", u"MPS_Pattern_Text"})
            AddDialog(pName, DLG_KIND_TEXTBOX);
        AddDialog(u"MPS_Enter_Chat", DLG_KIND_EDITBOX);
        m_pDlg->OpenDialog(pDialog);
        return pDialog;
    }
    // A missing item and an item without text both give an empty string, so a check against ""
    // does not prove that the item exists.
    std::string ItemText(const char16_t* pName)
    {
        const DlgItem* pItem = m_pDlg->FindItem(pName, false);
        return pItem && pItem->GetText() ? U16ToUtf8(pItem->GetText()) : std::string();
    }
    // The nobles go through files: each is saved under Nobles and the list is then read back from
    // the folder. A failed ASSERT returns from this helper only and skips the reload, while the
    // calling test runs on, so the caller should check the count itself.
    void WriteNobles(const std::vector<std::u16string>& names)
    {
        cFileSystem::MakeDirectory(u"Nobles");
        for (const std::u16string& name : names)
        {
            cNobleInfo noble;
            noble.SetName(name.c_str());
            ASSERT_TRUE(noble.Save(NobleFilePath(name).c_str()));
        }
        gNobleList.Reload();
    }

    cMultiplayerInterface* m_pSavedInterface = nullptr;
};

// A colour code as the chat lines carry it.
std::string Code(int32_t colour) { return "\x01" + std::to_string(colour) + " "; }
// The literal is in two pieces because a hex escape takes every hex digit that follows it: "\x010
// " would be the single character 0x10 and a blank, not code 1 followed by a 0.
const std::string kBack = "\x01" "0 ";

TEST_F(PlayerSetupScreenTest, NamesAreMadeUniqueIgnoringCaseLeavingTheSlotsOwnNameOut)
{
    cMessageSystem& server = *gGame.GetMessageSystem();
    // The steps build on each other and must stay in this order. For slot 2, "ALDA" clashes with
    // slot 0 and "ALDA0" with slot 1, which leaves "ALDA1". For slot 3 the digit is added to the
    // whole name asked for, so "ALDA1" becomes "ALDA10" and not "ALDA2". Once slot 0 is called
    // Brun, plain "alda" is free again for slot 4.
    const struct
    {
        int32_t slot;
        const char16_t* name;
        const char* expected;
    } steps[] = {
        {0, u"Alda", "Alda"},
        {1, u"alda", "alda0"},
        {2, u"ALDA", "ALDA1"},
        // A slot that takes its own name again keeps it.
        {1, u"alda0", "alda0"},
        {2, u"ALDA1", "ALDA1"},
        // Another slot's name, in any case, is still taken.
        {3, u"ALDA1", "ALDA10"},
        {0, u"Brun", "Brun"},
        {4, u"alda", "alda"},
    };
    for (const auto& s : steps)
    {
        server.ProcessPlayerName(s.name, s.slot);
        ASSERT_TRUE(Slot(s.slot).HasName());
        EXPECT_EQ(U16ToUtf8(Slot(s.slot).GetName()), s.expected) << s.slot << " " << U16ToUtf8(s.name);
    }
}

// Rows are filled from the top with the used slots in ascending order, without gaps, and each row
// keeps its slot in the user value of both its name and its shield. A row left over is hidden and
// holds -1, so a click on it cannot be taken for slot 0.
TEST_F(PlayerSetupScreenTest, EveryUsedSlotGetsARowUpToEight)
{
    OpenSetupDialog();
    const struct
    {
        std::vector<int32_t> used;
        std::vector<int32_t> rows;  // the slot of each shown row
    } cases[] = {
        {{0, 1}, {0, 1}},
        {{0, 3, 7}, {0, 3, 7}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{0, 2, 4, 6, 8, 10, 12, 14, 16, 19}, {0, 2, 4, 6, 8, 10, 12, 14}},
    };
    for (const auto& c : cases)
    {
        // Without this the names of the case before would stay: slot 1 of the first case would get
        // a row in the second, which uses 0, 3 and 7.
        ClearSlots();
        for (int32_t j : c.used)
            Slot(j).SetName(Utf8ToU16("P" + std::to_string(j)).c_str());
        // The local player is put in the last used slot. In the last two cases that is slot 8 and
        // slot 19, which get no row, yet the noble's large shield must still carry that slot.
        g_iLocalNetSlot = c.used.back();
        FrontEnd().FillPlayerRows();
        std::vector<int32_t> shown;
        for (int32_t r = 0; r < 8; ++r)
        {
            const std::u16string n = Utf8ToU16(std::to_string(r));
            const DlgItem* pName = m_pDlg->FindItem((u"MPS_Player_Name" + n).c_str(), false);
            const DlgItem* pShield = m_pDlg->FindItem((u"MPS_Player_Heraldry" + n).c_str(), false);
            EXPECT_EQ(pName->GetUserValue(), pShield->GetUserValue()) << r;
            if (pName->IsVisible())
            {
                shown.push_back(pName->GetUserValue());
                EXPECT_EQ(U16ToUtf8(pName->GetText()), "P" + std::to_string(pName->GetUserValue()));
            }
            else
                EXPECT_EQ(pName->GetUserValue(), -1) << r;
        }
        EXPECT_EQ(shown, c.rows) << c.used.size() << " used";
        EXPECT_EQ(m_pDlg->FindItem(u"MPS_Noble_Heraldry", false)->GetUserValue(), c.used.back());
    }
}

TEST_F(PlayerSetupScreenTest, ThePortraitWrapsRoundTheNobleList)
{
    WriteNobles({u"Alda", u"Brun", u"Cael"});
    ASSERT_EQ(gNobleList.GetCount(), 3);
    // -1 stands for no noble chosen yet. With three nobles a step forward from it gives row 0 and
    // a step back gives row 2, the same as a step back from row 0.
    const struct
    {
        int32_t from, step, to;
    } cases[] = {
        {-1, 1, 0}, {0, 1, 1}, {2, 1, 0}, {0, -1, 2}, {1, -1, 0}, {-1, -1, 2},
    };
    for (const auto& c : cases)
    {
        SetSetupNobleIndex(c.from);
        EXPECT_EQ(StepSetupPortrait(c.step), c.to) << c.from << " " << c.step;
        // The step has to move the list's selection and its current profile along with the index;
        // code that reads the current noble would otherwise work on the one before.
        EXPECT_EQ(gNobleList.GetSelectedRow(), c.to);
        EXPECT_EQ(gNobleList.GetCurrent(), gNobleList.GetProfile(c.to));
    }
    // The script's operators do the same.
    SetSetupNobleIndex(2);
    ASSERT_TRUE(Run("MPS_RequestNextPortrait"));
    EXPECT_EQ(GetSetupNobleIndex(), 0);
    ASSERT_TRUE(Run("MPS_RequestPrevPortrait"));
    EXPECT_EQ(GetSetupNobleIndex(), 2);

    // An empty list: 0 forward, -1 back, never a profile.
    gNobleList.ClearProfiles();
    // The index returned is not proof of a profile: forward on an empty list gives 0, though there
    // is no row 0. Callers have to look at the current profile, which stays null.
    for (const auto& [step, to] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {-1, -1}})
    {
        SetSetupNobleIndex(-1);
        EXPECT_EQ(StepSetupPortrait(step), to);
        EXPECT_EQ(gNobleList.GetCurrent(), nullptr);
    }
}

TEST_F(PlayerSetupScreenTest, AHouseNoSlotHoldsShowsTheDefaultShield)
{
    OpenSetupDialog();
    // Three houses, 0 to 2, so that 7 in the table is a house that does not exist. Slot 0 holds
    // house 2 and slot 1 holds house 0, so code that mixed up slot and house numbers would fail
    // here.
    for (int32_t i = 0; i < 3; ++i)
        gGame.m_PlayerList.Add();
    Slot(0).SetName(u"Alda");
    Slot(0).m_iPlayerID = 2;
    // Trim 0 counts as chosen, since only -1 means unset; a test for "greater than zero" would
    // wrongly give this slot the default shield.
    Slot(0).m_iHeraldryColor = 1, Slot(0).m_iHeraldryPattern = 4, Slot(0).m_iTrim = 0;
    Slot(1).SetName(u"Brun");
    Slot(1).m_iPlayerID = 0;  // a house, but no heraldry chosen yet
    DlgItem* pItem = m_pDlg->FindItem(u"MPS_Heraldry0", false);
    const struct
    {
        int32_t house, shown;
    } cases[] = {
        {-1, cMultiplayerInterface::kShieldNone},
        {1, cMultiplayerInterface::kShieldDefault},      // no slot holds it
        {7, cMultiplayerInterface::kShieldDefault},      // no such house
        {0, cMultiplayerInterface::kShieldDefault},      // held, heraldry not complete
        {2, cMultiplayerInterface::kShieldHeraldry},
    };
    for (const auto& c : cases)
    {
        // For this item the user value is a house, while for the player rows' shields it is a
        // slot. The drawing code has to find the slot that holds the house before it can read any
        // heraldry.
        pItem->SetUserValue(c.house);
        EXPECT_EQ(DrawHouseShieldOfItem(pItem), c.shown) << c.house;
    }
    // The holder's shield is cached; a new choice rebuilds it.
    EXPECT_EQ(GetSlotHeraldry(0)->m_iColor, 1);
    // Only the slot's choice changes here, with no reset of the cached heraldry. The next draw has
    // to notice the difference by itself, and the cached colour goes from 1 to 3.
    Slot(0).m_iHeraldryColor = 3;
    pItem->SetUserValue(2);
    EXPECT_EQ(DrawHouseShieldOfItem(pItem), cMultiplayerInterface::kShieldHeraldry);
    EXPECT_EQ(GetSlotHeraldry(0)->m_iColor, 3);
    FrontEnd().ResetSlotHeraldry(0);
    EXPECT_EQ(GetSlotHeraldry(0)->m_iColor, -1);
    FrontEnd().ResetSlotHeraldry(20);  // outside the slots: ignored
}

TEST_F(PlayerSetupScreenTest, ChatLinesCarryTheColoursOfTheirKind)
{
    // The words between the name and a whispered line come from the text table, with their own
    // blanks on both sides, so the whisper case needs this entry installed.
    InstallTexts({{u"T_Whispers_To_You", u" whispers: "}});
    // The player is the sender's house, and it colours the words of an ordinary line: house 0
    // gives code 5, house 3 gives code 8, and no house gives 17. A whisper takes 16 here though
    // its house is 3. Kind 2 has neither name nor separator. Each coloured piece is closed by the
    // code 0, and the line break stands before the last one.
    const struct
    {
        int32_t kind;
        int32_t player;
        std::string expected;
    } cases[] = {
        {0, -1, Code(14) + "Alda" + kBack + Code(14) + ": " + kBack + Code(17) + "hail\n" + kBack},
        {0, 3, Code(14) + "Alda" + kBack + Code(14) + ": " + kBack + Code(8) + "hail\n" + kBack},
        {0, 0, Code(14) + "Alda" + kBack + Code(14) + ": " + kBack + Code(5) + "hail\n" + kBack},
        {1, 3, Code(14) + "Alda" + kBack + Code(14) + " whispers: " + kBack + Code(16) + "hail\n" + kBack},
        {2, 3, Code(13) + "hail\n" + kBack},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U16ToUtf8(cMultiplayerInterface::FormatChatLine(c.kind, u"Alda", u"hail", c.player)), c.expected)
            << c.kind << " " << c.player;
}

TEST_F(PlayerSetupScreenTest, AChatLineGoesToTheOpenRoomsLogElseToTheGameChat)
{
    // Which log and entry box each room kind finds.
    EXPECT_EQ(FindChatLogName(-1), nullptr);
    EXPECT_EQ(FindChatEntryBoxName(), nullptr);
    EXPECT_FALSE(FrontEnd().AddChatLine(u"x", -1));
    DlgItem* pSetup = OpenSetupDialog();
    // A room kind of -1 asks for whichever room is open, while another kind finds its log only
    // when that very room is open. With just the setup screen up, kinds 0, 1 and 3 therefore find
    // nothing.
    for (const auto& [kind, log] : std::vector<std::pair<int32_t, const char*>>{
             {-1, "MPS_Chat"}, {2, "MPS_Chat"}, {0, nullptr}, {1, nullptr}, {3, nullptr}})
    {
        const char16_t* pFound = FindChatLogName(kind);
        EXPECT_EQ(pFound ? U16ToUtf8(pFound) : std::string("-"), log ? log : "-") << kind;
    }
    EXPECT_EQ(U16ToUtf8(FindChatEntryBoxName()), "MPS_Enter_Chat");
    DlgItem* pTitle = AddDialog(u"Gamespy_Title_Room");
    AddDialog(u"Gamespy_Title_Room_Chat", DLG_KIND_TEXTBOX);
    m_pDlg->OpenDialog(pTitle);
    EXPECT_EQ(U16ToUtf8(FindChatLogName(0)), "Gamespy_Title_Room_Chat");
    // Both rooms are open now, and -1 settles on the title room, so the order in which the rooms
    // are tried matters.
    EXPECT_EQ(U16ToUtf8(FindChatLogName(-1)), "Gamespy_Title_Room_Chat");
    EXPECT_EQ(U16ToUtf8(FindChatLogName(2)), "MPS_Chat");
    // The title room has to go before the posts below: the first is sent with room kind -1 and
    // would land in its log instead of the setup screen's.
    m_pDlg->CloseDialog(pTitle, false);

    // The lines add up in the setup screen's log; ClearChat empties it and the box.
    FrontEnd().PostChatMessage(0, u"Alda", u"hail", 3, -1);
    FrontEnd().PostChatMessage(2, u"", u"Brun joined", -1, 2);
    EXPECT_EQ(ItemText(u"MPS_Chat"), U16ToUtf8(cMultiplayerInterface::FormatChatLine(0, u"Alda", u"hail", 3) +
                                               cMultiplayerInterface::FormatChatLine(2, u"", u"Brun joined", -1)));
    m_pDlg->FindItem(u"MPS_Enter_Chat", false)->SetText(u"typed", false, false);
    FrontEnd().ClearChat();
    EXPECT_EQ(ItemText(u"MPS_Chat"), "");
    EXPECT_EQ(ItemText(u"MPS_Enter_Chat"), "");

    // With no room open the line goes to the game's chat.
    m_pDlg->CloseDialog(pSetup, false);
    SetCurrentMap(KINGDOM);
    // The game's chat is shared and may already hold lines, so the test compares with the count
    // before the post instead of expecting exactly one.
    const int32_t before = int32_t(GetChatDialogSystem().GetPending().size());
    FrontEnd().PostChatMessage(0, u"Alda", u"hail", 3, -1);
    EXPECT_EQ(int32_t(GetChatDialogSystem().GetPending().size()), before + 1);
}

TEST_F(PlayerSetupScreenTest, OnlyTheHostKicksAndNeverItsOwnSlot)
{
    // The script callback stores the slot it is handed in "kicked". Since -1 is put back before
    // each case, finding -1 afterwards means that the callback was not called.
    ASSERT_TRUE(Run("/kicked -1 def 63 { /kicked exch def } setgamecallback"));
    DlgItem* pRow = AddDialog(u"MPS_Player_Name1", DLG_KIND_TEXTBOX);
    g_pDlgEventItem = pRow;
    // The slot comes from the user value of the row that raised the event. Slot 0 is refused
    // because SetUp made it the local one, -1 because the row is empty, and the last case because
    // a client may not kick.
    const struct
    {
        bool host;
        int32_t rowSlot;
        int32_t kicked;
    } cases[] = {
        {true, 2, 2}, {true, 5, 5}, {true, 0, -1}, {true, -1, -1}, {false, 2, -1},
    };
    for (const auto& c : cases)
    {
        if (c.host)
            gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerServer>();
        else
            gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerClient>();
        ASSERT_TRUE(Run("/kicked -1 def"));
        pRow->SetUserValue(c.rowSlot);
        ASSERT_TRUE(Run("showkickplayerdialog"));
        EXPECT_EQ(StackAfter("kicked"), std::to_string(c.kicked)) << c.host << " " << c.rowSlot;
    }
    // The confirmed kick marks that slot's connection, and only it.
    NetConnection first(&gGame.m_NetSession, sockets::kInvalidHandle);
    NetConnection second(&gGame.m_NetSession, sockets::kInvalidHandle);
    first.m_iSlot = 2, second.m_iSlot = 5;
    first.m_pNext = &second;
    gGame.m_NetSession.m_pClientConnections = &first;
    // Slot 9 has no connection in the list, so its kick must pass without effect; slot 5 is the
    // second entry, which shows that the search goes past the first.
    ASSERT_TRUE(Run("5 kickplayer 9 kickplayer"));
    EXPECT_EQ(first.m_bDead, 0);
    EXPECT_EQ(second.m_bDead, 1);
    // This operator takes its slot from the keyword value and not from an event item, which is why
    // the item is cleared first.
    SetKeywordValue(KEYWORD_DATA_PLAYER_INFO_INDEX, 2);
    g_pDlgEventItem = nullptr;
    ASSERT_TRUE(Run("kickplayerx"));
    EXPECT_EQ(first.m_bDead, 1);
    gGame.m_NetSession.m_pClientConnections = nullptr;
}

// Only named slots count, so a session without any is already complete. House 0 is a valid place,
// and one named slot at -1 is enough to hold up the rest.
TEST_F(PlayerSetupScreenTest, GoNeedsEveryUsedSlotPlaced)
{
    const struct
    {
        std::vector<std::pair<int32_t, int32_t>> slots;  // slot, house
        bool placed;
    } cases[] = {
        {{}, true},
        {{{0, 2}}, true},
        {{{0, 2}, {1, 0}}, true},
        {{{0, 2}, {1, -1}}, false},
        {{{0, -1}, {3, 1}}, false},
    };
    for (const auto& c : cases)
    {
        ClearSlots();
        for (const auto& [slot, house] : c.slots)
        {
            Slot(slot).SetName(u"P");
            Slot(slot).m_iPlayerID = house;
        }
        EXPECT_EQ(FrontEnd().AllPlayersPlaced(), c.placed) << c.slots.size();
    }
    // A client's Go does nothing, and a host's waits for every position.
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerClient>();
    ASSERT_TRUE(Run("OnStartButton"));
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerServer>();
    Slot(0).SetName(u"Alda");
    Slot(1).SetName(u"Brun");
    // Only Alda is given a house. Brun's slot is used but not placed, so Go must leave the setup
    // unlocked.
    Slot(0).m_iPlayerID = 2;
    ASSERT_TRUE(Run("OnStartButton"));
    EXPECT_FALSE(gGame.GetMessageSystem()->m_bSetupLocked) << "one slot has no house yet";
}
}  // namespace

// The local player's shield names its colour, its trim (the trim records
// follow the 18 colours in the colour table) and its pattern; any other
// shield leaves the texts alone.
TEST_F(PlayerSetupScreenTest, TheNobleShieldNamesTheColourTrimAndPatternOfTheLocalSlot)
{
    OpenSetupDialog();
    cColorSystem& colours = GetColorSystem();
    // These are copies of the records, not pointers, because the names in the shared table are
    // overwritten next. The checks in between do not stop the test when they fail, so the
    // write-back at its end is reached.
    const cColorRecord savedColour = *colours.GetColor(3), savedTrims[2] = {*colours.GetTrim(0), *colours.GetTrim(1)};
    colours.GetColor(3)->m_Name = u"Or";
    colours.GetTrim(0)->m_Name = u"Silver";
    colours.GetTrim(1)->m_Name = u"Gold";
    Slot(0).SetName(u"Alda");
    Slot(0).m_iHeraldryColor = 3, Slot(0).m_iHeraldryPattern = 4;
    DlgItem* pNoble = m_pDlg->FindItem(u"MPS_Noble_Heraldry", false);
    DlgItem* pRow = m_pDlg->FindItem(u"MPS_Player_Heraldry0", false);
    // Trim 1 comes first and trim 0 second, so the second draw has to replace a text already
    // there. It also leaves "Silver" for the checks below: with trim 1 set again, a row's shield
    // that wrongly wrote the text would show "Gold".
    for (const auto& [trim, text] : {std::pair{1, "Gold"}, std::pair{0, "Silver"}})
    {
        Slot(0).m_iTrim = trim;
        FrontEnd().DrawSlotHeraldry(pNoble, 0);
        EXPECT_EQ(ItemText(u"MPS_Trim_Text"), text) << trim;
        EXPECT_EQ(ItemText(u"MPS_Color_Text"), "Or") << trim;
    }
    // A row's shield is not the noble's: the texts stay.
    Slot(0).m_iTrim = 1;
    FrontEnd().DrawSlotHeraldry(pRow, 0);
    EXPECT_EQ(ItemText(u"MPS_Trim_Text"), "Silver");
    // No trim chosen yet: the text stays as it was.
    Slot(0).m_iTrim = -1;
    FrontEnd().DrawSlotHeraldry(pNoble, 0);
    EXPECT_EQ(ItemText(u"MPS_Trim_Text"), "Silver");
    *colours.GetColor(3) = savedColour;
    *colours.GetTrim(0) = savedTrims[0], *colours.GetTrim(1) = savedTrims[1];
}

namespace
{
TEST_F(PlayerSetupScreenTest, TheGamesSetupScreenOpensWithBothPlayersAndTheHostsGo)
{
    LoadStagedProject();
    for (const bool host : {true, false})
    {
        // (a message system that goes ends the session and frees its slots)
        gGame.m_pMessageSystem = host ? std::unique_ptr<cMessageSystem>(std::make_unique<cMessageSystemMultiplayerServer>())
                                      : std::make_unique<cMessageSystemMultiplayerClient>();
        // The slots are filled again on each turn, after the message system has been replaced;
        // filled before the loop, they would be gone by the time the screen opens.
        Slot(0).SetName(u"Alda");
        Slot(0).m_iPlayerID = 2;
        Slot(1).SetName(u"Brun");
        Slot(1).m_iPlayerID = 0;
        g_iLocalNetSlot = host ? 0 : 1;
        OpenMultiplayerPlayerSetup(host);
        ASSERT_TRUE(IsOpen(u"Multiplayer_Player_Setup_Dlg")) << host;
        EXPECT_EQ(ItemText(u"MPS_Player_Name0"), "Alda");
        EXPECT_EQ(ItemText(u"MPS_Player_Name1"), "Brun");
        EXPECT_FALSE(m_pDlg->FindItem(u"MPS_Player_Name2", false)->IsVisible());
        EXPECT_EQ(ItemText(u"MPS_Player_Name"), host ? "Alda" : "Brun");
        EXPECT_EQ(m_pDlg->FindItem(u"MPS_Go", false)->IsVisible(), host);
        EXPECT_TRUE(m_pDlg->FindItem(u"MPS_Leave", false)->IsVisible());
        // These items are only checked for being in the shipped dialogs under these names, since
        // the screen's code finds them by name; whether they are visible is not tested.
        for (const char16_t* pName : {u"MPS_Chat", u"MPS_Enter_Chat", u"MPS_Noble_Heraldry", u"MPS_Color_Text",
                                      u"MPS_Trim_Text", u"MPS_Pattern_Text", u"MPS_Portrait_Text", u"MPS_Heraldry7",
                                      u"MPS_Player_Heraldry7", u"Multiplayer_Kick_Player_Dlg",
                                      u"Waiting_For_Player_X_Text", u"Waiting_For_Player_X_Button"})
            EXPECT_NE(m_pDlg->FindItem(pName, false), nullptr) << U16ToUtf8(pName);
        FrontEnd().ClosePlayerSetup();
        EXPECT_FALSE(IsOpen(u"Multiplayer_Player_Setup_Dlg"));
    }
}
}  // namespace

namespace
{
TEST_F(PlayerSetupScreenTest, TypedChatReachesTheSetupScreensLogInTheSendersColour)
{
    OpenSetupDialog();
    Slot(0).SetName(u"Alda");
    Slot(0).m_iPlayerID = 3;
    Slot(4).SetName(u"Brun");
    DlgItem* pBox = m_pDlg->FindItem(u"MPS_Enter_Chat", false);
    pBox->SetText(u"hail", false, false);
    ASSERT_TRUE(Run("OnSendChatMessage"));
    EXPECT_EQ(ItemText(u"MPS_Enter_Chat"), "") << "the box is emptied";
    // A client's line, as the server hears it: the slot without a house gets colour 17.
    gGame.GetMessageSystem()->ShowChatMessage(4, u"well met", 0, -1);
    EXPECT_EQ(ItemText(u"MPS_Chat"), U16ToUtf8(cMultiplayerInterface::FormatChatLine(0, u"Alda", u"hail", 3) +
                                               cMultiplayerInterface::FormatChatLine(0, u"Brun", u"well met", -1)));
    // An empty box sends nothing.
    ASSERT_TRUE(Run("OnSendChatMessage"));
    // The log must end straight after the last line: 9 is the length of "well met\n", and the
    // closing colour code follows it. A line sent from the empty box would make the log longer
    // than that.
    EXPECT_EQ(ItemText(u"MPS_Chat").find("well met\n") + 9 + kBack.size(), ItemText(u"MPS_Chat").size());
}

TEST_F(PlayerSetupScreenTest, AClientOpensTheSetupScreenWhenTheServerSendsItThere)
{
    LoadStagedProject();
    auto pClient = std::make_unique<cMessageSystemMultiplayerClient>();
    // The reference is taken before the pointer is moved into the game. The move hands over
    // ownership but leaves the object where it is, so the reference stays good for as long as this
    // message system is in place.
    cMessageSystemMultiplayerClient& client = *pClient;
    gGame.m_pMessageSystem = std::move(pClient);
    Slot(0).SetName(u"Alda");
    Slot(1).SetName(u"Brun");
    g_iLocalNetSlot = 1;
    // Only a client in the staging room moves on; elsewhere the request is dropped.
    client.ClientProcessAdvanceToPlayerSetup();
    // Carrying out pending changes here proves that the request was dropped and not merely put
    // off; otherwise the screen would open now.
    client.ProcessScreenChanges();
    EXPECT_FALSE(IsOpen(u"Multiplayer_Player_Setup_Dlg")) << "opened outside the staging room";
    m_pDlg->FindItem(u"Multiplayer_Staging_Room", false)->Open();
    client.ClientProcessAdvanceToPlayerSetup();
    EXPECT_FALSE(IsOpen(u"Multiplayer_Player_Setup_Dlg")) << "screens change on the main loop's turn";
    client.ProcessScreenChanges();
    ASSERT_TRUE(IsOpen(u"Multiplayer_Player_Setup_Dlg"));
    EXPECT_FALSE(m_pDlg->FindItem(u"MPS_Go", false)->IsVisible()) << "only the host has Go";
    EXPECT_EQ(ItemText(u"MPS_Player_Name"), "Brun");
}
}  // namespace

namespace
{
TEST_F(PlayerSetupScreenTest, NetworkStatisticsAreSampledOnceASecondInKilobits)
{
    GetNetStatsSample() = NetStatsSample();
    // The sample is shared, so it is cleared and its time set to the present clock. The first step
    // then measures exactly 500 ms, whatever ran before.
    GetNetStatsSample().m_uLastSampleMs = timeGetTime();
    cNetSession& session = gGame.m_NetSession;
    // A sample needs more than 1000 ms: 500 + 501 = 1001 is enough, 1000 is not. The rate is the
    // bytes counted times 8 / 1024, so 1024 bytes give 8 and 256 give 2. The maxima start far
    // below zero, so the first sample replaces them; later the sent rate falls to 4 while its
    // maximum stays 8.
    const struct
    {
        int32_t sent, received;
        DWORD after;
        bool sampled;
        double kbpsSent, kbpsReceived, maxSent, maxReceived;
    } steps[] = {
        {1024, 256, 500, false, 0.0, 0.0, -268435456.0, -268435456.0},
        {1024, 256, 501, true, 8.0, 2.0, 8.0, 2.0},
        {512, 1024, 1001, true, 4.0, 8.0, 8.0, 8.0},
        {0, 0, 1000, false, 4.0, 8.0, 8.0, 8.0},
    };
    for (const auto& s : steps)
    {
        session.m_iBytesSent = s.sent;
        session.m_iBytesReceived = s.received;
        platform::win::AdvanceClock(s.after);
        EXPECT_EQ(FrontEnd().DrawNetStats(), s.sampled) << s.after;
        const NetStatsSample& stats = GetNetStatsSample();
        // Comparing for exact equality works because all of these values can be held in binary
        // floating point without rounding.
        EXPECT_EQ(std::vector<double>({stats.m_fSentKbps, stats.m_fReceivedKbps, stats.m_fMaxSentKbps,
                                       stats.m_fMaxReceivedKbps}),
                  std::vector<double>({s.kbpsSent, s.kbpsReceived, s.maxSent, s.maxReceived}));
        EXPECT_EQ(session.m_iBytesSent, s.sampled ? 0 : s.sent) << "the counters start over with a sample";
    }
    // Not in a network game: nothing.
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    // Two seconds are more than a sample needs, so the refusal can only come from the single
    // player message system.
    platform::win::AdvanceClock(2000);
    EXPECT_FALSE(FrontEnd().DrawNetStats());
}
}  // namespace

namespace
{
TEST_F(PlayerSetupScreenTest, HousesNoSlotHoldsGoToTheComputer)
{
    for (int32_t i = 0; i < 4; ++i)
        gGame.m_PlayerList.Add();
    Slot(0).SetName(u"Alda");
    Slot(0).m_iPlayerID = 2;
    Slot(1).SetName(u"Brun");
    Slot(1).m_iPlayerID = 0;
    Slot(2).SetName(u"Cael");  // in the game without a house
    Slot(3).m_iPlayerID = 3;   // a free slot's house is nobody's
    gGame.m_User.SetPlayerID(2);
    gGame.AssignPlayersToAI();
    // House 1 is in no slot. House 3 is named by slot 3, but that slot has no player name and so
    // does not count. Houses 0 and 2 stay with their players, and Cael, without a house, changes
    // nothing.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(gGame.GetPlayer(i)->IsComputerControlled(), i == 1 || i == 3) << i;
}
}  // namespace

namespace
{
TEST_F(PlayerSetupScreenTest, TheWaitNamesTheFirstPlayerNotReadyAndItsButtonDropsThatPlayer)
{
    LoadStagedProject();
    NetConnection ready(&gGame.m_NetSession, sockets::kInvalidHandle);
    NetConnection late(&gGame.m_NetSession, sockets::kInvalidHandle);
    ready.m_iSlot = 1, ready.m_bReady = 1;
    late.m_iSlot = 3;
    // The ready player stands first in the list, so the search has to pass over slot 1 to reach
    // slot 3.
    ready.m_pNext = &late;
    gGame.m_NetSession.m_pClientConnections = &ready;
    FrontEnd().ShowWaitingForPlayer();
    ASSERT_TRUE(IsOpen(u"Waiting_For_Player_X"));
    // The keyword value ties the dialog together: showing the wait stores the late player's slot
    // in it, and the button's operator reads it back to know whom to drop.
    EXPECT_EQ(GetKeywordValue(KEYWORD_DATA_PLAYER_INFO_INDEX), 3);
    EXPECT_NE(ItemText(u"Waiting_For_Player_X_Text"), "");
    // Its button: the late player's connection is dropped and the dialog closes.
    g_pDlgEventItem = m_pDlg->FindItem(u"Waiting_For_Player_X_Button", false);
    ASSERT_TRUE(Run("kickplayerx"));
    EXPECT_EQ(late.m_bDead, 1);
    EXPECT_EQ(ready.m_bDead, 0);
    EXPECT_FALSE(IsOpen(u"Waiting_For_Player_X"));
    // Both connections end with this function, so the session must let go of them first.
    gGame.m_NetSession.m_pClientConnections = nullptr;
}
}  // namespace

namespace
{
TEST_F(PlayerSetupScreenTest, StartingTheGameGivesEveryHeldHouseItsPlayersHeraldry)
{
    for (int32_t i = 0; i < 4; ++i)
        gGame.m_PlayerList.Add();
    Slot(0).SetName(u"Alda");
    Slot(0).m_iPlayerID = 2, Slot(0).m_iHeraldryColor = 1, Slot(0).m_iHeraldryPattern = 5, Slot(0).m_iTrim = 1;
    Slot(1).SetName(u"Brun");
    Slot(1).m_iPlayerID = 0, Slot(1).m_iHeraldryColor = 4, Slot(1).m_iHeraldryPattern = 12, Slot(1).m_iTrim = 0;
    // The user starts on house 3, which no slot holds, so the 2 expected at the end can only come
    // from the local slot, slot 0.
    gGame.m_User.SetPlayerID(3);
    ApplySlotsToHouses();
    const struct
    {
        // Slot 0 holds house 2 and slot 1 holds house 0, so heraldry copied by slot number instead
        // of by house would end up on the wrong players.
        int32_t house, colour, pattern;
    } houses[] = {{2, 1, 5}, {0, 4, 12}};
    for (const auto& h : houses)
    {
        EXPECT_EQ(gGame.GetPlayer(h.house)->GetColorIndex(), h.colour) << h.house;
        EXPECT_EQ(gGame.GetPlayer(h.house)->GetHeraldryPattern(), h.pattern) << h.house;
    }
    EXPECT_EQ(gGame.m_User.m_iPlayerID, 2) << "the host plays the house its slot holds";
}
}  // namespace
