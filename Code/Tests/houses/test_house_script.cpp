// The house script functions: creating, flagging and enumerating houses, their
// control, the scenario editor's personality file and the political screen's
// list of pending offers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HousesFixture.h"
#include "ScriptErrors.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "editors/cMapEditor.h"
#include "houses/HouseScriptFunctions.h"
#include "houses/cAgreementSystem.h"
#include "interface/PhraseKeywords.h"

namespace
{
// Runs short script texts through the interpreter and checks what they do to the houses, the
// operand stack and the dialog items, along with the errors they report. Operands are written
// before the function name and come off the stack from the right. A function given a bad operand
// reports it and the script goes on, so one text can hold several calls. The list of houses, the
// editor's selected house and the dialog system are global, and TearDown puts them back.
class HouseScriptTest : public HousesTest
{
protected:
    void SetUp() override
    {
        HousesTest::SetUp();
        // If attaching fails, SetUp stops here and does not read the interpreter pointer.
        ASSERT_NO_FATAL_FAILURE(m_Script.Attach());
        m_p = m_Script.p;
    }
    void TearDown() override
    {
        m_Script.Detach();
        GetMapEditor().m_iSelectedHouse = -1;
        // The global pointer is cleared before the dialog system it refers to is destroyed.
        g_pDlgSys = nullptr;
        m_pDlg.reset();
        HousesTest::TearDown();
    }
    void Run(const char16_t* pText) { m_Script.Run(pText); }
    // Each call covers the errors reported since the previous one, so a test can check them in
    // stages.
    void ExpectErrors(const std::vector<std::string>& expected) { m_Script.Expect(expected); }
    DlgSys& Dialogs()
    {
        // The dialog system is made on first use and then shared by later calls, so items created
        // one after another end up in the same one.
        if (!m_pDlg)
        {
            m_pDlg = std::make_unique<DlgSys>(nullptr, nullptr, SIZE{800, 600});
            g_pDlgSys = m_pDlg.get();
        }
        return *m_pDlg;
    }

    ScriptErrors m_Script;
    GSInterpreter* m_p = nullptr;
    std::unique_ptr<DlgSys> m_pDlg;
};

TEST_F(HouseScriptTest, CreateNewHouseNamedOrUnnamed)
{
    Run(u"\"Harrow\" createnewhouse 5 createnewhouse createnewhouse");
    ASSERT_EQ(gGame.GetPlayerCount(), 3);
    EXPECT_EQ(std::u16string(gGame.GetPlayer(0)->GetName()), u"Harrow");
    EXPECT_EQ(std::u16string(gGame.GetPlayer(1)->GetName()), u"");
    EXPECT_EQ(std::u16string(gGame.GetPlayer(2)->GetName()), u"");
    // The number 5 gives the first error. The last call finds an empty stack, which gives an
    // underflow and then a type error. Both calls still create a house, only without a name.
    ExpectErrors({"Invalid Operand Type", "Operand Stack Underflow", "Invalid Operand Type"});
    // Three houses exist already, so thirteen more fill the sixteen slots and the seventeenth is
    // refused.
    for (int32_t i = 3; i < 16; ++i)
        Run(u"\"x\" createnewhouse");
    Run(u"\"seventeenth\" createnewhouse");
    EXPECT_EQ(gGame.GetPlayerCount(), 16);
    Run(u"clearplayers");
    EXPECT_EQ(gGame.GetPlayerCount(), 0);
}

TEST_F(HouseScriptTest, SetPlayerFlagOrsTheLowByte)
{
    AddHouse();
    Run(u"0 272 0 setplayerflag");
    // 272 is 0x110, and only its low byte 0x10 reaches the flags.
    EXPECT_EQ(gGame.GetPlayer(0)->m_uFlags, 0x10);
    Run(u"9 2 0 setplayerflag 0 \"bits\" 0 setplayerflag");
    EXPECT_EQ(gGame.GetPlayer(0)->m_uFlags, 0x10);
    // Both errors come from the text given as flags. The call for house 9, which does not exist,
    // is passed over silently.
    ExpectErrors({"Invalid Operand Type", "SF_setplayerflag"});
    Run(u"2 0 setplayerflag");
    // With one operand too few, the 0 and the 2 are taken first and the stack runs out at the
    // house.
    ExpectErrors({"Operand Stack Underflow", "Invalid Operand Type", "SF_setplayerflag"});
}

TEST_F(HouseScriptTest, EnumPlayersSkipsEmptySlots)
{
    for (int32_t i = 0; i < 4; ++i)
        AddHouse();
    // Removing a house leaves its slot empty and does not renumber the ones after it, so house 3
    // keeps its ID.
    ASSERT_TRUE(gGame.m_PlayerList.Remove(2));
    // The procedure is empty, so each ID pushed for it stays on the stack and can be popped below.
    Run(u"{ } enumplayers");
    ASSERT_EQ(m_p->OperandCount(), 3);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 3; ++i)
    {
        int32_t id = -1;
        ASSERT_TRUE(m_p->PopInteger(id));
        // The last ID comes off first, so inserting at the front restores the order of the
        // enumeration.
        ids.insert(ids.begin(), id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 3}));
    Run(u"enumplayers");
    ExpectErrors({"Operand Stack Underflow", "SF_enumplayertype - invalid 'op' "});
}

TEST_F(HouseScriptTest, ControlOfAHouse)
{
    for (int32_t i = 0; i < 5; ++i)
        AddHouse();
    Run(u"7 setplayerai");
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FALSE(gGame.GetPlayer(i)->IsComputerControlled());
    // House 7 does not exist, and the call neither changes another house nor reports an error.
    EXPECT_TRUE(m_Script.texts.empty());
    Run(u"3 setplayerai");
    EXPECT_TRUE(gGame.GetPlayer(3)->IsComputerControlled());
    Run(u"3 setplayerhuman");
    EXPECT_FALSE(gGame.GetPlayer(3)->IsComputerControlled());
    Run(u"\"3\" setplayerai setplayerhuman");
    // setplayerai takes the text off the stack even though it rejects it, so setplayerhuman finds
    // nothing and reports an underflow too.
    ExpectErrors({"Invalid Operand Type", "SF_setplayerai - invalid 'player' ", "Operand Stack Underflow",
                  "Invalid Operand Type", "SF_setplayerhuman - invalid 'player' "});
}

TEST_F(HouseScriptTest, PopPlayerArgument)
{
    AddHouse();
    cPlayer* house = nullptr;
    m_p->PushInteger(0);
    EXPECT_TRUE(PopPlayerArgument(m_p, house));
    EXPECT_EQ(house, gGame.GetPlayer(0));
    m_p->PushInteger(4);
    EXPECT_FALSE(PopPlayerArgument(m_p, house));
    // The pointer still held house 0 from the call before, so null shows that a failed pop resets
    // it.
    EXPECT_EQ(house, nullptr);
    // The rejected 4 is already off the stack, so this call fails on an empty one.
    EXPECT_FALSE(PopPlayerArgument(m_p, house));
    ExpectErrors({"No such player", "Operand Stack Underflow", "Invalid Operand Type"});
}

TEST_F(HouseScriptTest, PersonalityFileOfTheEditorsHouse)
{
    AddHouse();
    DlgItem* box = Dialogs().CreateItem(DLG_KIND_EDITBOX, u"Scenario_Editor_PersonalityEditBox");
    DlgItem* select = Dialogs().CreateItem(DLG_KIND_BUTTON, u"SelectAICorePersonalityButton");
    DlgItem* none = Dialogs().CreateItem(DLG_KIND_BUTTON, u"SetNullPersonalityButton");
    // Both buttons start hidden, so finding them visible later shows that the script did it.
    select->SetVisible(false);
    none->SetVisible(false);
    // Nothing without a selected house.
    Run(u"\"Bold.aip\" sethousepersonalityfilename showhousepersonalityAIwarning");
    // The name is still the one a new house starts with.
    EXPECT_EQ(gGame.GetPlayer(0)->GetAIFileName(), u"Random.aip");
    EXPECT_FALSE(select->IsVisible());
    GetMapEditor().m_iSelectedHouse = 0;
    Run(u"\"Bold.aip\" sethousepersonalityfilename gethousepersonalityfilename");
    // The get function writes the name into the edit box and not onto the stack, so the box is
    // what is checked.
    EXPECT_EQ(std::u16string(box->GetText()), u"Bold.aip");
    Run(u"setnullhousepersonality gethousepersonalityfilename showhousepersonalityAIwarning");
    EXPECT_EQ(std::u16string(box->GetText()), u"NULLAI");
    EXPECT_TRUE(select->IsVisible());
    EXPECT_TRUE(none->IsVisible());
    Run(u"\"Bold.aip\" sethousepersonalityfilename 4 sethousepersonalityfilename");
    // The number is reported as an error, yet the call still overwrites the name, so Bold.aip does
    // not survive it.
    EXPECT_EQ(gGame.GetPlayer(0)->GetAIFileName(), u"");
    ExpectErrors({"Invalid Operand Type"});
}

TEST_F(HouseScriptTest, TargetTradeOptionsListTheLocalHousesOffers)
{
    cAgreementSystem agreements;
    cAgreementSystem* saved = g_pAgreementSystem;
    // The global pointer and the user's house are swapped for this test and put back at the end,
    // since the local system dies with the function.
    g_pAgreementSystem = &agreements;
    const int32_t savedUser = gGame.m_User.m_iPlayerID;
    gGame.m_User.m_iPlayerID = 1;
    // (ID, type, from, to): only the local house's offers of types 4, 5, 7 and 8.
    const int32_t rows[][4] = {{10, 4, 1, 2}, {11, 5, 0, 1}, {12, 0, 1, 2}, {13, 8, 1, 3}, {14, 5, 1, 0}};
    for (const auto& r : rows)
    {
        auto a = std::make_unique<cAgreement>();
        a->m_iID = r[0], a->m_iType = r[1], a->m_iFromPlayer = r[2], a->m_iToPlayer = r[3];
        agreements.AddAgreement(std::move(a));
    }
    auto* list = static_cast<DlgListbox*>(Dialogs().CreateItem(DLG_KIND_LISTBOX, u"PLI_TargetTradeOptionsListbox"));
    // The old entry shows that the list is emptied first. Otherwise the count would be 4.
    list->AddItem(u"stale", 0, true);
    Run(u"PLIPopulateTargetTradeOptionsListbox");
    ASSERT_EQ(list->GetItemCount(), 3);
    std::vector<int32_t> data;
    for (int32_t i = 0; i < 3; ++i)
        data.push_back(list->GetItemData(i));
    // Each row carries its agreement's ID, in the order of adding. Offer 11 is made to the local
    // house and not by it, and 12 has type 0, so both are left out.
    EXPECT_EQ(data, (std::vector<int32_t>{10, 13, 14}));
    char16_t expected[201];
    // Row 2 is agreement 14, a type 5 offer to house 0. The keyword must be set before the phrase
    // is fetched, and building the text this way keeps the check independent of the phrase's
    // wording.
    SetKeywordValue(2, 0);
    GetPhraseText(u"T_PHRASE_TargetPeaceOffer", expected, 201);
    EXPECT_EQ(std::u16string(list->GetItemText(2)), std::u16string(expected));
    gGame.m_User.m_iPlayerID = savedUser;
    g_pAgreementSystem = saved;
}
}
