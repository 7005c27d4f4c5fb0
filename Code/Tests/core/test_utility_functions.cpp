// The utility script functions of the game's table.
#include "ScriptFixture.h"

#include "core/GSUtilityFunctions.h"
#include "dialog/DlgWidgets.h"
#include "dialog/DlgSys.h"

// Runs short script texts against the utility function table and compares what they leave on the
// operand stack. SetUp builds the interpreter with that table and then captures error messages, so
// a test can check both results and reports. A bad operand does not make Run fail; it shows only
// in the captured errors and the stack. Stack and errors persist between runs, so tests clear them
// where a later check would be misled.
class UtilityFunctionTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        MakeInterpreter(g_UtilityFunctions, nullptr);
        CaptureErrors();
    }

};

TEST_F(UtilityFunctionTest, NumberAndTextHelpers)
{
    struct Case { const char* text; const char* stack; };
    // The expected text lists the stack bottom first, with "r" after a real. The operand chosen by
    // min or max keeps its type: "2 2.5 min" leaves the integer 2, and the tie in "3 3.0 max" goes
    // to the real. "7 2 fulldiv" leaves quotient 3 below remainder 1, and "castle.v1.cas" is cut
    // at its first dot.
    const Case cases[] = {
        {"3 3.0 max", "3r"},
        {"2 2.5 min", "2"},
        {"2 7 max", "7"},
        {"2.0 ceil 2.1 ceil -1.5 ceil -0.5 ceil", "2r 3r -1r 0r"},
        {"2.9 floor -0.5 floor -1.0 floor -1.5 floor", "2r -1r -1r -2r"},
        // Whole numbers stay as they are: the offset never reaches one half.
        {"1.0 ceil 3.0 ceil -3.0 ceil 4097.0 ceil", "1r 3r -3r 4097r"},
        {"3.0 floor 5.0 floor -3.0 floor 1.5 floor 2.5 ceil", "3r 5r -3r 1r 3r"},
        {"7 2 fulldiv", "3 1"},
        {"\"castle.QXM\" filename2editmode \"x.qxb\" filename2editmode \"nodot\" filename2editmode", "1 2 -1"},
        {"\"Abc\" \"aBC\" stricmp", "0"},
        {"\"castle\" \"st\" findinstring \"castle\" \"x\" findinstring", "2 -1"},
        {"\"\" isnumstr? \"12a\" isnumstr? \"  \" isblankstr? \" x\" isblankstr?", "1 0 1 0"},
        {"\"castle.v1.cas\" deletefilenameext", "\"castle\""},
        {"\"Graphics\\\\Unittypes.txt\" splitpathname", "\"\" \"Graphics\\\" \"Unittypes\" \".txt\""},
        {"getcbh 2.5 setcbh getcbh", "6r 2.5r"},
        {"false GetArmyFood", "0 0"},
        {"5 5 gamerand", "5"},
    };
    for (const Case& c : cases)
    {
        m_pInterp->ClearOperands();
        ASSERT_TRUE(Run(c.text)) << c.text;
        EXPECT_EQ(TypedStack(), c.stack) << c.text;
    }
    // Errors of all the cases collect here. The message is evaluated only when the check fails, so
    // front() is not called on an empty list.
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
}

TEST_F(UtilityFunctionTest, BadOperandsAndFailedQueries)
{
    ASSERT_TRUE(Run("/x stricmp"));   // a non-string b and a missing a
    EXPECT_EQ(Stack(), "0");
    m_pInterp->ClearOperands();
    m_Errors.clear();
    ASSERT_TRUE(Run("\"Q:\\\\nowhere\\\\\" getdiskfreespace"));
    EXPECT_EQ(Stack(), "0 0 0 0");
    // Must end the test on failure, since back() on an empty list is undefined.
    ASSERT_FALSE(m_Errors.empty());
    EXPECT_NE(m_Errors.back().find("error getting info"), std::string::npos);
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("\"missing.bin\" filesize"));
    EXPECT_EQ(Stack(), "0");
    // The list was not cleared after the disk query, so the newest entry is the one to look at.
    EXPECT_NE(m_Errors.back().find("error opening file"), std::string::npos);
    m_pInterp->ClearOperands();
    // Unlike stricmp, which pushes 0 for bad operands, max takes both operands and pushes nothing.
    // The empty stack is also what lets the last filesize check go without clearing.
    ASSERT_TRUE(Run("/a 1 max"));
    EXPECT_NE(m_Errors.back().find("min/max require numbers"), std::string::npos);
    EXPECT_EQ(Stack(), "");
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"five.bin", "12345", 5));
    ASSERT_TRUE(Run("\"five.bin\" filesize"));
    EXPECT_EQ(Stack(), "5");
}

TEST_F(UtilityFunctionTest, ContextMenuFillsTheMenuListBox)
{
    DlgSys dialogs(nullptr, nullptr, SIZE{800, 600});
    // The script text never names the list box, so it has to be created under this exact name for
    // the menu functions to find it.
    DlgListbox& list = *dynamic_cast<DlgListbox*>(dialogs.CreateItem(DLG_KIND_LISTBOX, u"Gen_Menu_Listbox"));
    DlgButton& button = *dynamic_cast<DlgButton*>(dialogs.CreateItem(DLG_KIND_BUTTON, u"Radio_Btn"));
    button.m_bRadioSelectable = 1;
    // The script functions reach the dialogs through this global. It is set back to null below,
    // which also prepares the check without a manager, before the local object goes out of scope.
    g_pDlgSys = &dialogs;
    ASSERT_TRUE(Run("\"first\" 0 additemtocontextmenu \"second\" 0 additemtocontextmenu"));
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(std::u16string(list.GetItemText(1)), u"second");
    // The button was created as Radio_Btn, so the lookup has to ignore case.
    ASSERT_TRUE(Run("resetcontextmenu \"radio_btn\" depressasradiobutton"));
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(button.GetState(), DLG_BTN_STATE_DEPRESSED);
    g_pDlgSys = nullptr;
    ASSERT_TRUE(Run("resetcontextmenu \"x\" 0 additemtocontextmenu"));   // no dialog manager: nothing
    EXPECT_TRUE(m_Errors.empty());
}
