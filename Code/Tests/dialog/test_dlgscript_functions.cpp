// The dialog script functions driven by scripts: a dialog opened, changed and
// closed, the errors each family reports (the script going on after them),
// and the names and constants the functions are bound under.
#include "dialog/DialogFixture.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/ResItem.h"
#include "platform/win/WinApi.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The message of a reported error, without the object the interpreter puts
// in front of it.
std::string MessageOf(const std::string& text)
{
    // The last " : " in the text marks the cut, so a message that held this separator itself would
    // lose its own beginning. The 3 added to the position is the length of the separator: "x :
    // failed" has it at 1, and substr(4) gives "failed".
    const size_t at = text.rfind(" : ");
    // A text without the separator comes back whole, so a message reported without an object in
    // front can be compared too.
    return at == std::string::npos ? text : text.substr(at + 3);
}

// One row of the tables below: a script and the two results Expect compares after running it. It
// is a plain aggregate, so a row can be written in braces in a table or directly in a call of
// Expect. The members only point at the texts and own nothing; the rows here use string literals,
// which outlive every test.
struct ScriptCase
{
    const char* script;
    // The bottom operand is written first, strings in quotes and a space between operands: a
    // script that pushes 0 and then 2 leaves "0 2".
    const char* stack;      // the operand stack afterwards
    // The messages stand in the order they were reported, already cut by MessageOf. One call can
    // give two: a wrong operand type is first reported by the interpreter and then by the function
    // that got no usable value.
    const char* errors;     // the reported messages, joined with " | "
};
}  // namespace

// Gives each test the same small set of items and a way to run rows of scripts against them. The
// scripts reach the items by name, so the names and rectangles made in SetUp are part of the
// expected results further down. The tests also count on no item being called "Nope": that name
// stands for a missing dialog, item, container or resource.
class DlgScriptTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Main gets exactly five children, and their order of creation is the order
        // Dlg_EnumChildren is expected to list. Another child here, or a different order, changes
        // the rows that count or list the children of Main.
        m_pMain = Panel(u"Main", RECT{100, 100, 500, 400});
        // The rectangle is the starting point of the bar graph rows, which compute from its left
        // edge 110 and its bottom edge 140.
        m_pOk = Item(DLG_KIND_BUTTON, u"Ok", RECT{110, 110, 200, 140}, m_pMain);
        Item(DLG_KIND_SLIDER, u"Vol", RECT{110, 150, 300, 170}, m_pMain);
        Item(DLG_KIND_LISTBOX, u"List", RECT{110, 180, 300, 260}, m_pMain);
        Item(DLG_KIND_COMBOBOX, u"Combo", RECT{310, 180, 480, 300}, m_pMain);
        Item(DLG_KIND_TEXTBOX, u"Title", RECT{110, 270, 300, 290}, m_pMain);
        // Box gets no parent and no children and lies to the right of Main, which ends at x 500.
        // No script opens it, so it serves both as the dialog that is not open and as the empty
        // container that Title is moved into.
        Panel(u"Box", RECT{600, 100, 700, 200});
    }

    // Runs the script on a cleared stack; the stack and the messages it left.
    void Expect(const ScriptCase& c)
    {
        // Operands and messages are dropped before each script, so a row is judged by what it
        // leaves itself. The state of the dialogs and items is kept, and the tables rely on that.
        m_pInterp->ClearOperands();
        m_Errors.clear();
        // The result of Run is not looked at, since many rows report errors on purpose; the stack
        // and the messages tell the outcome.
        Run(c.script);
        std::string errors;
        // The separator goes in front of each message but the first, so two messages give "a | b"
        // and a single one stands alone. With no message the text stays empty, which is what a row
        // without errors is compared with.
        for (const std::string& e : m_Errors)
            errors += (errors.empty() ? "" : " | ") + MessageOf(e);
        // These are EXPECT checks, so a failing row does not stop the ones after it, and the
        // script is printed to show which row it was. In a table whose rows build on each other,
        // look at the first failure: the later ones may only follow from it.
        EXPECT_EQ(Stack(), c.stack) << c.script;
        EXPECT_EQ(errors, c.errors) << c.script;
    }

    DlgItem* m_pMain = nullptr;
    DlgItem* m_pOk = nullptr;
};

// The bar graph rows take a percentage and a full length. With 50 and 200 the right edge is 110 +
// 100 = 210; 150 counts as 100 and gives 310; -5 counts as 0 and gives 110. For the top edge, 25
// of 40 is 10 up from the bottom, 140 - 10 = 130, while the right edge is still 110 from the row
// before. The next row restores the rectangle. Note the two kinds of true: tests such as
// Dlg_IsOpened push -1, but Dlg_IsListItemEnabled? pushes 1.
TEST_F(DlgScriptTest, AScriptOpensChangesAndClosesADialog)
{
    // One session: each script runs on the state the ones before it left.
    const ScriptCase session[] = {
        {"\"Main\" Dlg_Open \"Main\" Dlg_IsFront \"Main\" Dlg_IsOpened \"Ok\" Dlg_IsOpened \"Box\" Dlg_IsOpened",
         "-1 -1 -1 0", ""},
        {"\"Ok\" Dlg_GetParent \"Ok\" Dlg_GetContainer \"Ok\" \"main\" Dlg_IsDlgItem \"Ok\" \"Box\" Dlg_IsDlgItem",
         "\"Main\" \"Main\" -1 0", ""},
        {"\"Main\" Dlg_NumChildren {} \"Main\" Dlg_EnumChildren", "5 \"Ok\" \"Vol\" \"List\" \"Combo\" \"Title\"", ""},
        {"\"Title\" \"Hello\" Dlg_SetDlgItemText \"Title\" Dlg_GetDlgItemText \"Title\" DLG_ITEM_TEXT Dlg_GetItemProperty",
         "\"Hello\" \"Hello\"", ""},
        {"\"Title\" \"T_NONE\" Dlg_SetDlgItemTextToken \"Title\" Dlg_GetDlgItemText", "\"T_NONE\"", ""},
        {"\"Title\" -4 Dlg_SetDlgItemTextStart \"Title\" Dlg_GetDlgItemTextStart \"Title\" 2 Dlg_SetDlgItemTextLine "
         "\"Title\" Dlg_GetDlgItemTextLine",
         "0 2", ""},
        // Bar graphs: the right edge from the left one, the length scaled by a
        // percentage that counts only between 0 and 100.
        {"50 200 \"Ok\" DLG_ITEM_BARGRAPH_RIGHT Dlg_ChangeItemProperty \"Ok\" Dlg_GetItemRect", "110 110 210 140", ""},
        {"150 200 \"Ok\" DLG_ITEM_BARGRAPH_RIGHT Dlg_ChangeItemProperty \"Ok\" Dlg_GetItemRect", "110 110 310 140", ""},
        {"-5 200 \"Ok\" DLG_ITEM_BARGRAPH_RIGHT Dlg_ChangeItemProperty \"Ok\" Dlg_GetItemRect", "110 110 110 140", ""},
        {"25 40 \"Ok\" DLG_ITEM_BARGRAPH_TOP Dlg_ChangeItemProperty \"Ok\" Dlg_GetItemRect", "110 130 110 140", ""},
        {"\"Ok\" 110 110 200 140 0 Dlg_SetItemRect \"Ok\" Dlg_GetItemRect", "110 110 200 140", ""},
        {"42 \"Ok\" DLG_ITEM_RESERVE Dlg_ChangeItemProperty \"Ok\" DLG_ITEM_RESERVE Dlg_GetItemProperty", "42", ""},
        {"DLG_BTN_STATE_DEPRESSED \"Ok\" DLG_ITEM_STATE Dlg_ChangeItemProperty \"Ok\" DLG_ITEM_STATE Dlg_GetItemProperty",
         "2", ""},
        {"\"Ok\" DLG_ITEM_FOCUS Dlg_ChangeItemProperty \"Ok\" 9 Dlg_GetItemProperty", "", ""},
        // Flags.
        {"\"Ok\" 0 Dlg_SetItemTabStop \"Ok\" Dlg_IsItemTabStop \"Ok\" 1 Dlg_SetItemMoveable \"Ok\" Dlg_IsItemMoveable "
         "\"Ok\" 1 Dlg_SetItemUnselectable \"Ok\" Dlg_IsItemUnselectable \"Ok\" 0 Dlg_SetItemUnselectable",
         "0 -1 -1", ""},
        {"\"Main\" 0 Dlg_Show \"Ok\" Dlg_IsItemVisible \"Main\" 1 Dlg_SetItemVisible \"Ok\" Dlg_IsItemVisible "
         "\"Main\" 0 Dlg_SetItemActive \"Vol\" Dlg_IsItemActive \"Main\" 1 Dlg_SetItemActive \"Vol\" Dlg_IsItemActive",
         "0 -1 0 -1", ""},
        // Widgets.
        {"\"Vol\" 40 Dlg_SetSliderPos \"Vol\" Dlg_GetSliderPos", "40", ""},
        {"\"List\" \"b\" 2 Dlg_AddListItem \"List\" \"a\" 1 Dlg_AddListItem \"List\" Dlg_GetNumListItems "
         "\"List\" 1 Dlg_GetListItemText \"List\" \"b\" Dlg_GetListItemIndex \"List\" 0 Dlg_GetListItemData",
         "2 \"a\" 0 2", ""},
        {"\"List\" 0 Dlg_IsListItemEnabled? \"List\" 0 Dlg_DisableListItem \"List\" 0 Dlg_IsListItemEnabled? "
         "\"List\" 0 Dlg_EnableListItem",
         "1 0", ""},
        {"\"List\" 1 Dlg_SetSelectedItem \"List\" Dlg_GetSelectedItem \"List\" 1 \"A\" Dlg_SetListItemText "
         "\"List\" 1 9 Dlg_SetListItemData \"List\" 1 Dlg_GetListItemText \"List\" 1 Dlg_GetListItemData",
         "1 \"A\" 9", ""},
        {"\"List\" Dlg_GetListActiveColumn \"List\" 0 Dlg_RemoveListItem \"List\" Dlg_GetNumListItems "
         "\"List\" Dlg_RemoveAllListItems \"List\" Dlg_GetNumListItems",
         "0 1 0", ""},
        // On a combo box the functions act on its drop-down list: the first row
        // added is committed into the field by the list; selecting and emptying
        // the list leave the field as the last commit set it.
        {"\"Combo\" \"x\" 5 Dlg_AddListItem \"Combo\" \"y\" 6 Dlg_AddListItem \"Combo\" 1 Dlg_SetSelectedItem "
         "\"Combo\" Dlg_GetSelectedItem \"Combo\" Dlg_GetDlgItemText \"Combo\" 0 Dlg_GetListItemData",
         "1 \"x\" 5", ""},
        {"\"Combo\" 0 \"z\" Dlg_SetListItemText \"Combo\" 0 Dlg_GetListItemText \"Combo\" Dlg_RemoveAllListItems "
         "\"Combo\" Dlg_GetNumListItems \"Combo\" Dlg_GetSelectedItem \"Combo\" Dlg_GetDlgItemText",
         "\"z\" 0 -1 \"x\"", ""},
        // Handlers: a procedure set by the script runs when the event fires.
        {"\"Ok\" { \"clicked\" note Dlg_This note } DLG_MOUSE_LBUTTONUP Dlg_SetItemEventHandler \"Ok\" 7 fire", "",
         ""},
        {"\"Ok\" DLG_MOUSE_LBUTTONUP Dlg_GetItemEventHandler type \"Ok\" DLG_MOUSE_ENTER Dlg_GetItemEventHandler",
         "arraytype null", ""},
        // Containers and layout.
        {"\"Title\" 620 120 \"Box\" Dlg_DynamicAddToContainer \"Box\" Dlg_NumChildren \"Main\" Dlg_NumChildren "
         "\"Title\" Dlg_GetItemRect pop pop",
         "1 4 620 120", ""},
        {"\"Box\" 5 7 Dlg_Offset \"Title\" Dlg_GetItemRect pop pop \"Box\" Dlg_RemoveDynamicItems \"Box\" Dlg_NumChildren",
         "625 127 1", ""},
        {"\"Title\" \"Box\" Dlg_RemoveFromContainer \"Box\" Dlg_NumChildren \"Title\" 110 270 \"Main\" Dlg_AddToContainer "
         "\"Main\" Dlg_NumChildren",
         "0 5", ""},
        {"\"Box\" \"script\" Dlg_SetLayoutMgr \"Box\" 2 3 Dlg_SetLayoutOuterPadding \"Box\" Dlg_GetLayoutOuterPadding "
         "\"Box\" 6 7 Dlg_SetLayoutInnerPadding \"Box\" Dlg_GetLayoutInnerPadding { } \"Box\" Dlg_SetLayoutCallback "
         "\"Box\" \"None\" Dlg_SetLayoutMgr",
         "2 3 6 7", ""},
        {"\"Ok\" Dlg_CopyDlgItem Dlg_IsOpened", "0", ""},
        // The close: the dialog leaves the open trees and its lists are emptied.
        {"\"Main\" Dlg_Close \"Main\" Dlg_IsOpened \"Main\" Dlg_IsFront \"Ok\" Dlg_IsOpened", "0 0 0", ""},
        {"\"Main\" Dlg_Open \"Combo\" Dlg_GetNumListItems \"Main\" Dlg_CloseWithoutClearRect \"Main\" Dlg_IsOpened "
         "Dlg_CloseAll",
         "0 0", ""},
    };
    // The rows must run in this order. Title, for example, moves from Main to Box, leaving Main
    // with 4 children; Dlg_Offset on Box then carries it from 620 120 to 625 127. It is still
    // counted in Box after Dlg_RemoveDynamicItems, so the next row takes it out by name and puts
    // it back into Main, which has 5 again. A row inserted or moved in between has to keep such
    // counts right.
    for (const ScriptCase& c : session)
        Expect(c);
    // The handler set on Ok notes two texts, the literal "clicked" and then what Dlg_This pushes,
    // which shows that the item whose event fired is the current one while its handler runs. The
    // script fires event 7, the value of DLG_MOUSE_LBUTTONUP. The check comes after the whole
    // session, so it also fails if another row notes something.
    ASSERT_EQ(Events(), (std::vector<std::string>{"clicked", "Ok"}));
}

// What stands below the 7 tells what a failed call did with the stack. Some getters still push a
// neutral value, such as 0 from Dlg_IsFront or null from Dlg_GetParent; others, such as
// Dlg_GetSliderPos and Dlg_GetItemRect, push nothing, so a script that goes on finds an operand
// fewer than after a success. Not every refusal has a message: the unknown property 99 leaves its
// value 1 on the stack silently, and Dlg_GetItemEventHandler pushes nothing for the events 2, 5
// and 13.
TEST_F(DlgScriptTest, EveryErrorIsReportedAndTheScriptGoesOn)
{
    // Main stays open for the whole table, since the rows that close something name only Box or
    // Nope. Messages of this first script would not reach a row: Expect clears them before it runs
    // one.
    Run("\"Main\" Dlg_Open");
    // Each script ends with 7: the script went on after the error.
    const ScriptCase errors[] = {
        // Operands of the wrong type or missing: the interpreter's error, then
        // the function goes on with null.
        {"5 Dlg_Open 7", "7", "Invalid Operand Type | no such dialog"},
        {"Dlg_Open 7", "7", "Operand Stack Underflow | no such dialog"},
        {"\"Nope\" Dlg_Open 7", "7", "no such dialog"},
        {"\"Box\" Dlg_Close 7", "7", "failed"},
        {"\"Nope\" Dlg_Close \"Nope\" Dlg_Refresh \"Nope\" Dlg_CloseWithoutClearRect 7", "7",
         "no such dialog | no such dialog | no such dialog"},
        {"\"Nope\" Dlg_IsFront 7", "0 7", "no such dialog"},
        {"Dlg_This 7", "\"\" 7", "No current dialog"},
        {"Dlg_GetCurItem 7", "\" \" 0 7", ""},
        {"\"Nope\" Dlg_GetParent \"Main\" Dlg_GetParent \"Main\" Dlg_GetContainer 7", "null null null 7",
         "no such item | no parent | no parent"},
        {"\"Nope\" \"Main\" Dlg_IsDlgItem 7", "0 7", ""},
        {"\"Nope\" 1 Dlg_Show \"Nope\" 1 Dlg_SetItemActive 7", "7", "no such item | no such item"},
        // Containers.
        {"\"Nope\" 0 0 \"Main\" Dlg_AddToContainer 7", "7", "no such item"},
        {"\"Ok\" 0 0 \"Nope\" Dlg_AddToContainer 7", "7", "no such container"},
        {"\"Ok\" 0 0 \"Vol\" Dlg_DynamicAddToContainer 7", "7", "not a valid container"},
        {"\"Ok\" \"Vol\" Dlg_RemoveFromContainer 7", "7", "not a valid container"},
        {"\"Ok\" Dlg_EmptyContainer \"Nope\" Dlg_EmptyContainer 7", "7", "not a container | no such item"},
        {"\"Ok\" Dlg_NumChildren \"Nope\" Dlg_NumChildren 7", "0 0 7", "not a valid container | no such item"},
        {"{} \"Ok\" Dlg_EnumChildren 7", "7", "not a valid container"},
        {"\"Nope\" Dlg_RemoveDynamicItems \"Ok\" Dlg_RemoveDynamicItems \"Nope\" 1 2 Dlg_Offset 7", "7", ""},
        {"\"Box\" \"Diagonal\" Dlg_SetLayoutMgr \"Nope\" \"Grid\" Dlg_SetLayoutMgr 7", "7",
         "illegal layout manager type | no such item"},
        {"{} \"Box\" Dlg_SetLayoutCallback \"Box\" Dlg_GetLayoutOuterPadding \"Box\" 1 1 Dlg_SetLayoutInnerPadding 7", "7",
         "item has no layout manager | item has no layout manager | item has no layout manager"},
        {"\"Box\" \"Grid\" Dlg_SetLayoutMgr {} \"Box\" Dlg_SetLayoutCallback \"Box\" \"None\" Dlg_SetLayoutMgr 7", "7",
         "item layout manager has no callback"},
        // Flags, geometry, handlers.
        {"\"Nope\" Dlg_IsItemModal \"Nope\" 1 Dlg_SetItemModal \"Nope\" Dlg_GetItemRect \"Nope\" Dlg_CheckAutoResize 7", "7",
         "no such item | no such item | no such item | no such item"},
        {"\"Nope\" 0 Dlg_GetItemEventHandler \"Nope\" {} 0 Dlg_SetItemEventHandler 7", "7",
         "no such item | SetItemEventHandler-no such item"},
        {"\"Ok\" 5 Dlg_GetItemEventHandler \"Ok\" 2 Dlg_GetItemEventHandler \"Ok\" 13 Dlg_GetItemEventHandler 7", "7", ""},
        // Properties.
        {"\"Ok\" Dlg_ChangeItemProperty 7", "7", "Invalid Operand Type | ChangeItemProperty - no data_id"},
        {"\"Nope\" 4 Dlg_ChangeItemProperty 7", "7", "ChangeItemProperty-no such item"},
        {"\"Ok\" DLG_ITEM_BARGRAPH_LEFT Dlg_ChangeItemProperty 7", "7",
         "Operand Stack Underflow | ChangeItemProperty - no d"},
        {"200 \"Ok\" DLG_ITEM_BARGRAPH_LEFT Dlg_ChangeItemProperty 7", "7",
         "Operand Stack Underflow | ChangeItemProperty - no val"},
        {"1 \"Ok\" 99 Dlg_ChangeItemProperty 7", "1 7", ""},
        {"\"Nope\" 4 Dlg_GetItemProperty 7", "7", "GetItemProperty-no such item"},
        {"\"Nope\" Dlg_CopyDlgItem 7", "7", "no such item"},
        // Text.
        {"\"Nope\" \"a\" Dlg_SetDlgItemText \"Nope\" Dlg_GetDlgItemText \"Nope\" 1 Dlg_SetDlgItemMultiline 7", "7",
         "no such item | no such item | no such item"},
        // Resources.
        {"\"Nope\" Res_AddRef \"Nope\" Res_DecRef \"Nope\" Res_PlaySound 7", "7", "no such resource | no such resource"},
        {"\"Ok\" \"Nope\" Dlg_AssignResource \"Nope\" \"Nope\" Dlg_DetachResource 7", "7",
         "nonexistent ResItem | nonexistent DlgItem"},
        {"\"Ok\" 3 Dlg_AssignResource 7", "7", "Invalid Operand Type | invalid parameters"},
        {"\"Nope\" \"Nope\" Dlg_SetTextFont \"Ok\" 3 Dlg_SetTextFont \"Ok\" \"Nope\" Dlg_SetTextFont 7", "7",
         "nonexistent DlgItem | Invalid Operand Type | invalid parameters"},
        {"5 Dlg_CreateDlgItem 7", "7", "Invalid Operand Type | invalid parameters"},
        {"\"thing.xyz\" -1 Dlg_CreateResourceItem \"thing.imp\" -1 Dlg_CreateResourceItem 7", "7",
         "CreateResourceItem - name=thing.xyz iResourceType= | CreateResourceItem - name=thing.imp iResourceType="},
        {"\"Nope\" Dlg_DeleteResourceItem 7", "7", ""},
        // Hot keys.
        {"Dlg_CurrentKeycode Dlg_CurrentHotkey Dlg_CurrentKeyflags 7", "0 7", "no current hotkey | no current hotkey"},
        // Sliders and buttons.
        {"\"Ok\" 3 Dlg_SetSliderPos \"Nope\" Dlg_GetSliderPos 7", "7", "Item is not a slider | No such item"},
        {"3 3 Dlg_SetSliderPos 7", "7", "Invalid Operand Type | Invalid parameters in 'DlgSys::SetSliderPos'"},
        {"Dlg_GetSliderPos 7", "7", "Operand Stack Underflow | Invalid parameters in 'DlgSys::GetSliderPos'"},
        // For a button the picture operands are popped after the name; for
        // anything else they stay where they are.
        {"1 2 \"Vol\" Dlg_SetButtonBaseImpId 7", "1 2 7", "No such button item"},
        {"1 \"Nope\" Dlg_GetButtonBaseImpId 7", "1 7", "No such button item"},
        {"1 2 3 Dlg_SetButtonBaseImpId 7", "1 2 7",
         "Invalid Operand Type | Invalid parameters in 'DlgSys::SetButtonBaseImpId'"},
        {"0 2 \"Ok\" Dlg_SetButtonBaseImpId 0 \"Ok\" Dlg_GetButtonBaseImpId 7", "2 7", ""},
        // Lists: the text and value getters push their neutral value.
        {"\"Ok\" 0 Dlg_GetListItemText \"List\" -1 Dlg_GetListItemText 7", "\"\" \"\" 7",
         "No such listbox item | Invalid parameters in 'DlgSys::GetListItemText'"},
        {"\"Ok\" 0 Dlg_GetListItemData \"List\" -2 Dlg_GetListItemData 7", "0 0 7",
         "No such listbox item | Invalid parameters in 'DlgSys::GetListItemData'"},
        {"\"Ok\" Dlg_GetSelectedItem 3 Dlg_GetSelectedItem 7", "7",
         "No such container item | Invalid Operand Type | Invalid parameters in 'DlgSys::GetSelectedItem'"},
        {"\"List\" -1 \"a\" Dlg_SetListItemText \"List\" -1 1 Dlg_SetListItemData \"List\" -1 Dlg_SetSelectedItem 7", "7",
         "Invalid parameters in 'DlgSys::SetListItemText' | Invalid parameters in 'DlgSys::SetListItemData' | "
         "Invalid parameters in 'DlgSys::SetSelectedItem'"},
        {"\"Ok\" \"a\" 1 Dlg_AddListItem \"List\" -1 Dlg_RemoveListItem 5 Dlg_RemoveAllListItems 7", "7",
         "No such listbox item | Invalid parameters in 'DlgSys::RemoveListItem' | Invalid Operand Type | "
         "Invalid parameters in 'DlgSys::RemoveAllListItems'"},
        {"\"List\" -1 Dlg_EnableListItem \"List\" -1 Dlg_DisableListItem \"List\" -1 Dlg_IsListItemEnabled? 7", "7",
         "Invalid parameters in 'DlgSys::EnableListItem' | Invalid parameters in 'DlgSys::DisableListItem' | "
         "Invalid parameters in 'DlgSys::EnableListItem'"},
        {"\"Ok\" Dlg_GetNumListItems \"Combo\" \"x\" Dlg_GetListItemIndex 7", "7",
         "No such listbox item | No such listbox item"},
        {"\"List\" 1 Dlg_SetListActiveColumn \"List\" -1 Dlg_SetListActiveColumn \"Combo\" 0 Dlg_SetListActiveColumn 7",
         "7", "Active Column out of range! | Active Column out of range! | No such listbox item"},
        {"\"Combo\" Dlg_GetListActiveColumn 5 Dlg_GetListActiveColumn 7", "7",
         "No such listbox item | Invalid Operand Type | Invalid parameters in 'DlgSys::GetListActiveColumn'"},
        {"1 dict \"Nope\" Dlg_AttachDictionary \"Nope\" Dlg_GetAttachedDictionary 7", "7", "no such item | no such item"},
    };
    // The layout rows depend on their order. The refused name "Diagonal" must leave Box without a
    // layout manager, as the row after it gets "item has no layout manager" three times. The row
    // after that sets "Grid", which takes no callback, and removes it again with "None".
    for (const ScriptCase& c : errors)
        Expect(c);
}

// Without the global dialog system the functions answer in different ways. Dlg_Open and Dlg_Show
// name the missing system, while the list and slider getters give the same "Invalid parameters"
// message as for a bad operand. Dlg_CloseAll and Dlg_ReleaseBalloonHelp do nothing: of the three
// calls in their row only Dlg_Close reports. The getters keep their habits on the stack, so
// Dlg_GetListItemText still pushes its neutral value and Dlg_GetSliderPos pushes nothing.
TEST_F(DlgScriptTest, WithoutADialogSystemTheFunctionsReportOrDoNothing)
{
    // Cleared only after SetUp has made the items, and before the first script, so that every row
    // meets the missing system.
    g_pDlgSys = nullptr;
    const ScriptCase cases[] = {
        {"\"Main\" Dlg_Open 7", "7", "no dialog system"},
        {"\"Main\" 1 Dlg_Show 7", "7", "no dialog system"},
        {"\"Main\" Dlg_Close Dlg_CloseAll Dlg_ReleaseBalloonHelp 7", "7", "no such dialog"},
        {"\"a.wav\" 3 Dlg_CreateResourceItem \"a\" Dlg_DeleteResourceItem 7", "7",
         "Dlg_CreateResourceItem-pCurSys=NULL | Dlg_DeleteResourceItem-invalid parameters"},
        {"\"Ok\" \"a\" Dlg_AssignResource \"Ok\" \"a\" Dlg_SetTextFont \"Ok\" Dlg_CreateDlgItem 7", "7",
         "invalid parameters | invalid parameters | invalid parameters"},
        {"\"List\" 0 Dlg_GetListItemText \"Vol\" Dlg_GetSliderPos 7", "\"\" 7",
         "Invalid parameters in 'DlgSys::GetListItemText' | Invalid parameters in 'DlgSys::GetSliderPos'"},
    };
    for (const ScriptCase& c : cases)
        Expect(c);
}

// The resource row shows how a name comes about: "Sounds/Click.WAV" is registered as "Click",
// without folder and extension, and found again as "click", so the case does not matter. The -1
// leaves the type to the extension. The second assignment in the row after it must fail, because
// the resource has been deleted by then.
TEST_F(DlgScriptTest, ScriptsCreateItemsResourcesHotKeysDictionariesAndBalloons)
{
    // The first row makes the item "Made", which the resource and dictionary rows use, so it has
    // to stay first. The hot key row leaves 1, the id of the new hot key, which is needed further
    // down to remove it.
    const ScriptCase cases[] = {
        // Dlg_CreateDlgItem always makes a button.
        {"\"Made\" Dlg_CreateDlgItem 0 \"Made\" Dlg_GetButtonBaseImpId", "0", ""},
        {"\"Sounds/Click.WAV\" -1 Dlg_CreateResourceItem \"click\" Res_AddRef \"click\" Res_DecRef", "\"Click\"", ""},
        {"\"Made\" \"click\" Dlg_AssignResource \"Made\" \"click\" Dlg_DetachResource \"click\" Dlg_DeleteResourceItem "
         "\"Made\" \"click\" Dlg_AssignResource",
         "", "nonexistent ResItem"},
        {"VK_F5 HOTKEY_KEYDOWN HOTKEY_KEYDOWN { Dlg_CurrentKeycode Dlg_CurrentHotkey Dlg_CurrentKeyflags 0 } "
         "Dlg_AddHotkey",
         "1", ""},
        {"10 dict \"Made\" Dlg_AttachDictionary \"Made\" Dlg_GetAttachedDictionary type", "dicttype", ""},
        {"250 Dlg_SetDefaultDelayTime \"Hint\" \"\" \"\" 80 16777215 Dlg_CreateBalloonHelp", "", ""},
    };
    for (const ScriptCase& c : cases)
        Expect(c);
    // The delay and the balloon leave neither an operand nor a message that a row could compare,
    // so they are read from the dialog system and its help control.
    EXPECT_EQ(m_pDlg->GetDefaultDelay(), 250);
    EXPECT_TRUE(m_pDlg->GetHelpCtrl()->IsScriptBalloon());
    EXPECT_EQ(m_pDlg->GetHelpCtrl()->GetShownText(), u"Hint");
    // The balloon has to be released after the checks above, which need it shown.
    Expect({"Dlg_ReleaseBalloonHelp", "", ""});
    EXPECT_FALSE(m_pDlg->GetHelpCtrl()->IsShown());

    // The hot key's procedure has its key code, id and key flags at hand (and
    // leaves 0: the key is not taken).
    m_pInterp->ClearOperands();
    // The key message is handed straight to the dialog system, with no window. The procedure
    // pushes the key code 116, the id 1, the key flags 2 (HOTKEY_KEYDOWN) and its answer 0. The
    // answer is taken off the stack, so three operands are left.
    m_pDlg->HandleWindowMessage(nullptr, WM_KEYDOWN, VK_F5, 0);
    EXPECT_EQ(Stack(), "116 1 2");
    // The 1 is the id Dlg_AddHotkey pushed. Expect also clears the operands left by the first key
    // press, without which the empty stack below would prove nothing.
    Expect({"1 Dlg_RemoveHotkey", "", ""});
    // The same key again: had the procedure still been bound, its three values would be on the
    // stack.
    m_pDlg->HandleWindowMessage(nullptr, WM_KEYDOWN, VK_F5, 0);
    EXPECT_EQ(Stack(), "");
}

// Checks the binding from two sides: each listed name must be found, and the system dictionary
// must grow by the expected number of entries, so that a function bound but missing from the list
// is noticed as well. A new function therefore needs its name in the list and a new count in both
// places below.
TEST_F(DlgScriptTest, TheFunctionsAndConstantsAreBoundByName)
{
    // The compiler joins these literals into one text, so the space at the end of each line is
    // what parts its last name from the next line's first. Without it two names would run together
    // and the count would be one short.
    static const char* const kFunctions =
        "Dlg_This Dlg_Open Dlg_CloseAll Dlg_Close Dlg_Refresh Dlg_CloseWithoutClearRect Dlg_Show Dlg_GetParent "
        "Dlg_GetContainer Dlg_EmptyContainer Dlg_AddToContainer Dlg_DynamicAddToContainer Dlg_RemoveFromContainer "
        "Dlg_RemoveDynamicItems Dlg_NumChildren Dlg_EnumChildren Dlg_SetLayoutMgr Dlg_SetLayoutCallback "
        "Dlg_SetLayoutOuterPadding Dlg_SetLayoutInnerPadding Dlg_GetLayoutOuterPadding Dlg_GetLayoutInnerPadding "
        "Dlg_IsItemResizeable Dlg_IsItemSnapToGrid Dlg_IsItemTransparent Dlg_IsItemSizeToContent "
        "Dlg_IsItemAutoResize Dlg_IsItemMoveable Dlg_IsItemTabStop Dlg_IsItemUnselectable Dlg_IsItemVisible "
        "Dlg_IsItemActive Dlg_IsItemModal Dlg_IsItemTopDownSort Dlg_SetItemResizeable Dlg_SetItemSnapToGrid "
        "Dlg_SetItemTransparent Dlg_SetItemSizeToContent Dlg_SetItemAutoResize Dlg_SetItemMoveable "
        "Dlg_SetItemTabStop Dlg_SetItemUnselectable Dlg_SetItemVisible Dlg_SetItemActive Dlg_SetItemModal "
        "Dlg_SetItemTopDownSort Dlg_GetItemRect Dlg_SetItemRect Dlg_ItemLargestResourceSize Dlg_CheckAutoResize "
        "Dlg_GetItemEventHandler Dlg_SetItemEventHandler Dlg_ChangeItemProperty Dlg_GetItemProperty Dlg_Offset "
        "Dlg_CopyDlgItem Dlg_IsDlgItem Dlg_IsFront Dlg_IsOpened Dlg_GetCurItem Dlg_SetDlgItemTextToken "
        "Dlg_SetDlgItemText Dlg_GetDlgItemText Dlg_SetDlgItemTextLine Dlg_GetDlgItemTextLine "
        "Dlg_SetDlgItemTextStart Dlg_GetDlgItemTextStart Dlg_SetDlgItemMultiline Res_PlaySound Res_AddRef "
        "Res_DecRef Dlg_AssignResource Dlg_DetachResource Dlg_SetTextFont Dlg_CreateDlgItem Dlg_CreateResourceItem "
        "Dlg_DeleteResourceItem Dlg_AddHotkey Dlg_RemoveHotkey Dlg_CurrentKeycode Dlg_CurrentKeyflags "
        "Dlg_CurrentHotkey Dlg_AttachDictionary Dlg_GetAttachedDictionary Dlg_CreateBalloonHelp "
        "Dlg_ReleaseBalloonHelp Dlg_SetSliderPos Dlg_GetSliderPos Dlg_GetListItemText Dlg_SetListItemText "
        "Dlg_GetListItemData Dlg_SetListItemData Dlg_GetSelectedItem Dlg_SetSelectedItem Dlg_AddListItem "
        "Dlg_RemoveListItem Dlg_RemoveAllListItems Dlg_EnableListItem Dlg_DisableListItem Dlg_IsListItemEnabled? "
        "Dlg_GetNumListItems Dlg_SetListActiveColumn Dlg_GetListActiveColumn Dlg_GetListItemIndex "
        "Dlg_SetSoundCallback Dlg_SetButtonBaseImpId Dlg_GetButtonBaseImpId Dlg_SetDefaultDelayTime "
        "performcontextaction";
    std::vector<std::string> names;
    // Cuts the text at single spaces. The first space is at 8, so the first name is the 8
    // characters of "Dlg_This" and the next search starts at 9. The variable end has no value at
    // the start; the body sets it before the step reads it.
    for (size_t at = 0, end; at < std::strlen(kFunctions); at = end + 1)
    {
        end = std::string(kFunctions).find(' ', at);
        // The last name has no space after it, so its end is the length of the text, and the step
        // then moves past the end and stops the loop. Kept as npos, end + 1 would wrap round to 0
        // and the loop would begin again without end.
        end = end == std::string::npos ? std::strlen(kFunctions) : end;
        names.push_back(std::string(kFunctions).substr(at, end - at));
    }
    // Checked before the lookups, so that a slip in the list itself shows up as a wrong count and
    // not as a missing function.
    ASSERT_EQ(names.size(), 109u);
    for (const std::string& name : names)
    {
        // A new object for each name, so a value found for the previous one cannot pass for this
        // one.
        GSObject value;
        ASSERT_TRUE(m_pInterp->LookupByText(Utf8ToU16(name).c_str(), value)) << name;
        // Being found is not enough: the name has to stand for an operator, not for a number or a
        // procedure.
        EXPECT_EQ(value.Code(), GS_OPERATOR) << name;
    }

    // A fresh interpreter grows by exactly the functions and the constants.
    MakeInterpreter(nullptr, nullptr);
    // The capacity serves as the count here, which works only while registering enlarges the
    // dictionary by exactly what it adds, 109 + 156 = 265 entries. Spare room added on top would
    // break the check with every name still bound. The dictionary is looked up again after
    // registering, so no pointer to it is kept across the growth.
    const int32_t iBefore = m_pInterp->GetDict(m_pInterp->SystemDict().m_uValue)->m_iCapacity;
    ASSERT_TRUE(RegisterDlgScriptFunctions(m_pInterp.get()));
    EXPECT_EQ(m_pInterp->GetDict(m_pInterp->SystemDict().m_uValue)->m_iCapacity - iBefore, 109 + 156);
    // With no interpreter there is nothing to bind, and this counts as success, so the result
    // alone does not tell a caller that the functions exist.
    EXPECT_TRUE(RegisterDlgScriptFunctions(nullptr));

    // Samples, not the full set of constants: of the digit, letter, numeric pad and function keys
    // mainly the ends of each range are tested, such as VK_A 65 and VK_Z 90. HOTKEY_ALL is the sum
    // of the five flags before it, 1 + 2 + 4 + 8 + 16 = 31. Scripts above also write some of these
    // values as plain numbers, such as property 4 for DLG_ITEM_TEXT, so a changed value affects
    // those rows too.
    const ScriptCase constants[] = {
        {"HOTKEY_NORMAL HOTKEY_KEYDOWN HOTKEY_CTRL HOTKEY_ALT HOTKEY_SHIFT HOTKEY_ALL", "1 2 4 8 16 31", ""},
        {"VK_LBUTTON VK_CANCEL VK_MBUTTON VK_BACK VK_CLEAR VK_RETURN VK_SHIFT VK_MENU VK_PAUSE VK_CAPITAL",
         "1 3 4 8 12 13 16 18 19 20", ""},
        {"VK_ESCAPE VK_SPACE VK_PRIOR VK_NEXT VK_END VK_HOME VK_LEFT VK_DOWN VK_SELECT VK_EXECUTE VK_SNAPSHOT",
         "27 32 33 34 35 36 37 40 41 43 44", ""},
        {"VK_INSERT VK_DELETE VK_HELP VK_0 VK_9 VK_A VK_Z VK_LWIN VK_RWIN VK_APPS VK_NUMPAD0 VK_NUMPAD9",
         "45 46 47 48 57 65 90 91 92 93 96 105", ""},
        {"VK_MULTIPLY VK_ADD VK_SEPARATOR VK_SUBTRACT VK_DECIMAL VK_DIVIDE VK_F1 VK_F12 VK_F24 VK_NUMLOCK VK_SCROLL",
         "106 107 108 109 110 111 112 123 135 144 145", ""},
        {"VK_ATTN VK_CRSEL VK_EXSEL VK_EREOF VK_PLAY VK_ZOOM VK_NONAME VK_PA1 VK_OEM_CLEAR",
         "246 247 248 249 250 251 252 253 254", ""},
        {"DLG_STARTUP DLG_SHUTDOWN DLG_MOUSE_ENTER DLG_MOUSE_LEAVE DLG_MOUSE_LBUTTONDOWN DLG_MOUSE_LBUTTONUP "
         "DLG_MOUSE_RBUTTONDOWN DLG_MOUSE_RBUTTONUP DLG_STATUS_MANUAL",
         "0 1 3 4 6 7 9 10 2048", ""},
        {"DLG_BTN_STATE_NORMAL DLG_BTN_STATE_DEPRESSED DLG_BTN_STATE_DISABLED DLG_RES_BITMAP DLG_BASE_IMP_1 "
         "DLG_BASE_IMP_2 DLG_BASE_IMP_3",
         "0 2 3 0 0 1 2", ""},
        {"DLG_ITEM_BARGRAPH_RIGHT DLG_ITEM_BARGRAPH_LEFT DLG_ITEM_BARGRAPH_TOP DLG_ITEM_BARGRAPH_BOTTOM "
         "DLG_ITEM_TEXT DLG_ITEM_FOCUS DLG_ITEM_LOSEFOCUS DLG_ITEM_ASSIGN_RESOURCE DLG_ITEM_DETACH_RESOURCE "
         "DLG_ITEM_DETACH_RESOURCE_TYPE DLG_ITEM_RESERVE DLG_ITEM_STATUS DLG_ITEM_STATE DLG_ITEM_BALLOONHELP_TEXT "
         "DLG_ITEM_BALLOONHELP_TEXT_TOKEN",
         "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14", ""},
    };
    // These rows run on the fresh interpreter made above, so the constants they find come from the
    // registration just checked.
    for (const ScriptCase& c : constants)
        Expect(c);
}
