// Editable texts: keys and characters applied to a text, the caret and the
// view that follows it, and how an item fires its change event around them.
#include "DialogFixture.h"
#include "test_widget_fixture.h"

#include "dialog/TextItem.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

#include <gtest/gtest.h>

namespace
{
// One key or character: WM_CHAR with a character, WM_KEYDOWN with a key.
struct Key
{
    UINT message;
    WPARAM code;
    // Defaults to false, so Char can leave it out of its initialiser.
    bool ctrl = false;
};
Key Char(char16_t c) { return {WM_CHAR, WPARAM(c)}; }
Key Down(int vk, bool ctrl = false) { return {WM_KEYDOWN, WPARAM(vk), ctrl}; }

// One row is a starting text and caret, the keys sent in turn, and the state expected after the
// last of them.
struct EditCase
{
    const char* name;
    const char16_t* text;
    bool multiline;
    // The most characters a line may take by typing; 0 makes the text not editable, so its keys
    // are not handled.
    int32_t editLength;
    // Positions are passed on as they stand, even out of range: column 7 in "ab" types at the end,
    // and -1 in an empty text types at its start.
    int32_t caretLine, caretColumn;
    std::vector<Key> keys;
    const char16_t* expected;   // joined with CR LF
    int32_t expectLine, expectColumn;
    bool handled;               // the answer to the last key
};

// Passing null asks for the joined text only, without the caret's offset in it.
std::u16string Joined(const TextItem& t) { return t.GetText(nullptr); }
}  // namespace

TEST(TextItemTest, KeysEditTheTextAndMoveTheCaret)
{
    // Being handled and changing the text are separate: a full line, Escape or Backspace at the
    // very start answer true and change nothing, while Tab and Up in a single line answer false.
    // For Ctrl+Left, "three" in "one two three" starts at column 8, so column 10 goes to 8. In the
    // last row "h" and "i" bring the caret to 2, Left to 1, and "-" gives "h-i" with the caret at
    // 2.
    const EditCase cases[] = {
        {"typing inserts at the caret", u"ac", false, 10, 0, 1, {Char(u'b')}, u"abc", 0, 2, true},
        {"a full line takes nothing but still answers", u"abc", false, 3, 0, 3, {Char(u'd')}, u"abc", 0, 3, true},
        {"a caret beyond the end types at the end", u"ab", false, 10, 0, 7, {Char(u'c')}, u"abc", 0, 3, true},
        {"latin-1 letters are typed", u"", false, 10, 0, 0, {Char(u'\u00e9')}, u"\u00e9", 0, 1, true},
        {"DEL and control characters are not taken", u"ab", false, 10, 0, 1, {Char(127)}, u"ab", 0, 1, false},
        {"a character above 255 is not taken", u"ab", false, 10, 0, 1, {Char(u'\u0416')}, u"ab", 0, 1, false},
        {"escape is taken and changes nothing", u"ab", false, 10, 0, 1, {Char(27)}, u"ab", 0, 1, true},
        {"return in a single line changes nothing", u"ab", false, 10, 0, 1, {Char(13)}, u"ab", 0, 1, true},
        {"return splits a multi-line line", u"abcd", true, 10, 0, 2, {Char(13)}, u"ab\r\ncd", 1, 0, true},
        {"tab is left to the dialogs", u"ab", false, 10, 0, 1, {Char(9)}, u"ab", 0, 1, false},
        {"backspace removes before the caret", u"abc", false, 10, 0, 2, {Down(VK_BACK)}, u"ac", 0, 1, true},
        {"backspace at the start joins the line above", u"ab\r\ncd", true, 10, 1, 0, {Down(VK_BACK)}, u"abcd", 0, 2,
         true},
        {"backspace at the very start does nothing", u"ab", false, 10, 0, 0, {Down(VK_BACK)}, u"ab", 0, 0, true},
        {"delete removes at the caret", u"abc", false, 10, 0, 1, {Down(VK_DELETE)}, u"ac", 0, 1, true},
        {"delete at a line end joins the line below", u"ab\r\ncd", true, 10, 0, 2, {Down(VK_DELETE)}, u"abcd", 0, 2,
         true},
        {"home and end", u"abc", false, 10, 0, 1, {Down(VK_END)}, u"abc", 0, 3, true},
        {"home", u"abc", false, 10, 0, 2, {Down(VK_HOME)}, u"abc", 0, 0, true},
        {"left at the start goes to the end of the line above", u"ab\r\ncd", true, 10, 1, 0, {Down(VK_LEFT)},
         u"ab\r\ncd", 0, 2, true},
        {"right at the end goes to the start of the line below", u"ab\r\ncd", true, 10, 0, 2, {Down(VK_RIGHT)},
         u"ab\r\ncd", 1, 0, true},
        {"right at the end of a single line stays", u"ab", false, 10, 0, 2, {Down(VK_RIGHT)}, u"ab", 0, 2, true},
        {"ctrl+left goes to the start of the word", u"one two three", false, 20, 0, 10, {Down(VK_LEFT, true)},
         u"one two three", 0, 8, true},
        {"ctrl+left from a word start goes to the word before", u"one two", false, 20, 0, 4,
         {Down(VK_LEFT, true)}, u"one two", 0, 0, true},
        {"ctrl+left over tabs and spaces", u"ab \t cd", false, 20, 0, 5, {Down(VK_LEFT, true)}, u"ab \t cd", 0, 0,
         true},
        {"ctrl+right goes to the next word", u"one two three", false, 20, 0, 1, {Down(VK_RIGHT, true)},
         u"one two three", 0, 4, true},
        {"ctrl+right in the last word goes to the end", u"one two", false, 20, 0, 5, {Down(VK_RIGHT, true)},
         u"one two", 0, 7, true},
        {"down keeps the column within the shorter line", u"abcd\r\nx", true, 10, 0, 3, {Down(VK_DOWN)},
         u"abcd\r\nx", 1, 1, true},
        {"up on the first line stays", u"ab\r\ncd", true, 10, 0, 1, {Down(VK_UP)}, u"ab\r\ncd", 0, 1, true},
        {"up and down are not taken by a single line", u"ab", false, 10, 0, 1, {Down(VK_UP)}, u"ab", 0, 1, false},
        {"page keys are not taken by a single line", u"ab", false, 10, 0, 1, {Down(VK_NEXT)}, u"ab", 0, 1, false},
        {"other keys are not taken", u"ab", false, 10, 0, 1, {Down(VK_F1)}, u"ab", 0, 1, false},
        {"a text that is not editable takes nothing", u"ab", false, 0, 0, 1, {Char(u'x')}, u"ab", 0, 1, false},
        {"typing a word", u"", false, 10, 0, -1, {Char(u'h'), Char(u'i'), Down(VK_LEFT), Char(u'-')}, u"h-i", 0, 2,
         true},
    };
    for (const EditCase& c : cases)
    {
        // A new text for each row, so no caret, view or length carries over from the row before.
        TextItem text;
        text.SetMultiline(c.multiline);
        text.SetText(c.text, false);
        text.SetEditLength(c.editLength);
        // The caret is set after the text, so the row's position is the starting point and not the
        // one SetText leaves.
        text.SetCaret(c.caretLine, c.caretColumn);
        // Overwritten by each key, so only the answer to the last one is compared.
        bool handled = false;
        for (const Key& k : c.keys)
            handled = text.HandleKey(k.message, k.code, 0, false, k.ctrl, false);
        EXPECT_EQ(Joined(text), c.expected) << c.name;
        EXPECT_EQ(text.GetCaretLine(), c.expectLine) << c.name;
        EXPECT_EQ(text.GetCaretColumn(), c.expectColumn) << c.name;
        EXPECT_EQ(handled, c.handled) << c.name;
    }
}

TEST(TextItemTest, SettingTextSplitsMultiLineTextAtLineBreaks)
{
    struct Case
    {
        const char16_t* text;
        bool multiline;
        int32_t lines;
        const char16_t* last;
    } const cases[] = {
        {u"a\r\nb", true, 2, u"b"},
        {u"a\r\n", true, 1, u"a"},
        {u"a\r\n\r\nb", true, 3, u"b"},
        {u"", true, 1, u""},
        {nullptr, true, 1, u""},
        {u"a\r\nb", false, 1, u"a\r\nb"},
    };
    for (const Case& c : cases)
    {
        TextItem text;
        text.SetMultiline(c.multiline);
        // The second argument marks the text as a token; splitting it into lines here does not
        // lose the mark.
        text.SetText(c.text, true);
        EXPECT_EQ(text.GetLineCount(), c.lines);
        EXPECT_EQ(text.GetLine(text.GetLineCount() - 1), c.last);
        EXPECT_TRUE(text.IsToken());
    }
    TextItem empty;
    empty.SetText(u"", false);
    EXPECT_EQ(empty.GetCaretColumn(), 0);
}

TEST(TextItemTest, SwitchingMultiLineKeepsTheCaretOnItsCharacter)
{
    TextItem text;
    text.SetText(u"ab\r\ncd\r\nef", true);
    text.SetCaret(0, 5);   // after the c
    text.SetMultiline(true);
    // Switching the mode drops the token mark, whereas setting a token text in multi-line mode
    // keeps it.
    EXPECT_FALSE(text.IsToken());
    EXPECT_EQ(text.GetLineCount(), 3);
    EXPECT_EQ(text.GetCaretLine(), 1);
    EXPECT_EQ(text.GetCaretColumn(), 1);

    int32_t iOffset = 0;
    EXPECT_EQ(std::u16string(text.GetText(&iOffset)), u"ab\r\ncd\r\nef");
    EXPECT_EQ(iOffset, 5);

    // Going back joins the lines with their breaks, so the text is the same as before the split.
    text.SetMultiline(false);
    EXPECT_EQ(text.GetLineCount(), 1);
    EXPECT_EQ(text.GetCaretLine(), 0);
    EXPECT_EQ(text.GetLine(0), u"ab\r\ncd\r\nef");

    TextItem beyond;
    beyond.SetText(u"ab\r\ncd", false);
    beyond.SetCaret(0, 40);
    beyond.SetMultiline(true);
    EXPECT_EQ(beyond.GetCaretLine(), 1);
    EXPECT_EQ(beyond.GetCaretColumn(), 2);
}

TEST(TextItemTest, TheViewFollowsTheCaretAndPages)
{
    // Builds fifty lines, indices 0 to 49, with a break between them but none after the last.
    std::u16string fifty;
    for (int i = 0; i < 50; ++i)
        fifty += (i ? u"\r\nline" : u"line") + std::u16string(1, char16_t(u'0' + i % 10));
    TextItem text;
    text.SetMultiline(true);
    text.SetText(fifty.c_str(), false);
    text.SetEditLength(100);
    text.SetCaret(3, 0);

    // Page Down moves the view and the caret by a page at the next draw.
    EXPECT_TRUE(text.HandleKey(WM_KEYDOWN, VK_NEXT, 0, false, false, false));
    // The key only records the request, since the page size is not known until ScrollToCaret is
    // given it. The first line is therefore still 0 here; a page of 10 then moves the view from 0
    // to 10 and the caret from 3 to 13.
    EXPECT_TRUE(text.IsViewChanged());
    EXPECT_EQ(text.GetFirstLine(), 0);
    EXPECT_EQ(text.ScrollToCaret(10), 10);
    EXPECT_EQ(text.GetCaretLine(), 13);

    // Paging past the end stops at the last line; the view shows it.
    for (int i = 0; i < 6; ++i)
        text.HandleKey(WM_KEYDOWN, VK_NEXT, 0, false, false, false);
    // The pages asked for since the last call are applied together. Six pages of 10 would take the
    // caret from 13 to 73, so both the caret and the first line stop at 49.
    text.ScrollToCaret(10);
    EXPECT_EQ(text.GetCaretLine(), 49);
    EXPECT_EQ(text.GetFirstLine(), 49);

    // A caret above the view pulls it up; one a page or more below pushes it down.
    text.SetFirstLine(20);
    text.SetCaret(5, 0);
    EXPECT_EQ(text.ScrollToCaret(10), 5);
    text.SetCaret(30, 0);
    EXPECT_EQ(text.ScrollToCaret(10), 21);
    text.SetCaret(25, 0);
    EXPECT_EQ(text.ScrollToCaret(10), 21);

    // Ctrl+Up scrolls the view without moving the caret or asking to follow it.
    text.SetViewChanged(false);
    EXPECT_TRUE(text.HandleKey(WM_KEYDOWN, VK_UP, 0, false, true, false));
    // The view goes up one line from 21 while the caret stays on 25. The change flag remains
    // clear, as setting it would make the next draw pull the view back to the caret.
    EXPECT_EQ(text.GetFirstLine(), 20);
    EXPECT_EQ(text.GetCaretLine(), 25);
    EXPECT_FALSE(text.IsViewChanged());
    // At the top there is nothing left to scroll, and the first line must not become negative.
    text.SetFirstLine(0);
    text.HandleKey(WM_KEYDOWN, VK_UP, 0, false, true, false);
    EXPECT_EQ(text.GetFirstLine(), 0);
}

TEST(TextItemTest, FocusPlacesTheCaret)
{
    TextItem single;
    single.SetText(u"abc", false);
    // Gaining the focus places a caret only in an editable text, so the same call is repeated once
    // an edit length is set and then puts the caret at the end, column 3.
    single.OnFocus(true);
    EXPECT_EQ(single.GetCaretColumn(), -1) << "not editable";
    single.SetEditLength(10);
    single.OnFocus(true);
    EXPECT_EQ(single.GetCaretColumn(), 3);
    single.SetCaret(0, 1);
    single.OnFocus(false);
    EXPECT_EQ(single.GetCaretColumn(), 1) << "a loss changes nothing";

    TextItem multi;
    multi.SetMultiline(true);
    multi.SetText(u"a\r\nbcd\r\ne", false);
    multi.SetEditLength(10);
    multi.SetFirstLine(1);
    multi.OnFocus(true);
    EXPECT_EQ(multi.GetCaretLine(), 1);
    EXPECT_EQ(multi.GetCaretColumn(), 3);
    multi.SetFirstLine(7);
    multi.OnFocus(true);
    EXPECT_EQ(multi.GetCaretColumn(), 0);
}

TEST(TextItemTest, FontSizeWords)
{
    // The position in this list is the size's number, and the two functions are each other's
    // reverse. Number 4, "x1", is also what an item without a text reports as its font size.
    const char16_t* const words[] = {u"1/5", u"1/4", u"1/3", u"1/2", u"x1", u"x2", u"x3", u"x4", u"x5"};
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(TextItem::FontSizeFromName(words[i]), i);
        EXPECT_EQ(std::u16string(TextItem::FontSizeName(i)), words[i]);
    }
    // Words match by exact case, and an unknown or null word gives -1. In the other direction a
    // number past the last word gives null.
    EXPECT_EQ(TextItem::FontSizeFromName(u"X1"), -1);
    EXPECT_EQ(TextItem::FontSizeFromName(nullptr), -1);
    EXPECT_EQ(TextItem::FontSizeName(9), nullptr);
}

// ---------------------------------------------------------------------------
// Through the items

using TextItemDialogTest = DialogTest;

TEST_F(TextItemDialogTest, TakenKeysFireTheChangeEventAndOthersGoToTheParent)
{
    DlgItem* panel = Panel(u"Form", {0, 0, 200, 100});
    DlgItem* field = Item(DLG_KIND_EDITBOX, u"Name", {10, 10, 100, 30}, panel);
    // Three characters with an edit length of 3 make the line full from the start.
    field->SetText(u"abc", false, false);
    field->SetEditLength(3);
    On(field, DLG_CHANGE, "rec");
    // The panel records too, so a change event fired by the parent would appear in the list under
    // its own name.
    On(panel, DLG_CHANGE, "rec");
    m_pDlg->OpenDialog(panel);
    m_pDlg->SetFocus(field);
    // Taking the focus has put the caret at the end of the text, where the next character would
    // go.
    EXPECT_EQ(field->GetCaretColumn(), 3);

    // A full line takes the character without change, and still fires.
    EXPECT_TRUE(field->HandleKey(WM_CHAR, 'd', 0, false, false, false));
    EXPECT_EQ(std::u16string(field->GetText()), u"abc");
    // Escape is consumed and fires too.
    EXPECT_TRUE(field->HandleKey(WM_CHAR, 27, 0, false, false, false));
    EXPECT_EQ(Events(), (std::vector<std::string>{"Name:13", "Name:13"}));

    // Tab and an unknown key are not the text's: they reach the parent,
    // which has no text and passes them on; at the top the answer is false.
    EXPECT_FALSE(field->HandleKey(WM_CHAR, 9, 0, false, false, false));
    EXPECT_FALSE(field->HandleKey(WM_KEYDOWN, VK_F2, 0, false, false, false));
    // Reading the events also empties the list, so this covers just the two keys that were passed
    // on.
    EXPECT_TRUE(Events().empty());

    // Without the focus the item reports no caret.
    m_pDlg->SetFocus(panel);
    // The item itself answers -1 for both values while another item has the focus, whatever
    // position its text holds.
    EXPECT_EQ(field->GetCaretColumn(), -1);
    EXPECT_EQ(field->GetCaretLine(), -1);
}

TEST_F(TextItemDialogTest, TextOperationsOnAnItemWithoutText)
{
    // A panel keeps the base answer of ShowsText (a button always shows text).
    DlgItem* button = Item(DLG_KIND_PANEL, u"Ok", {0, 0, 50, 20});
    // Setters other than the text and the font size are lost without a text.
    button->SetEditLength(5);
    button->SetMultiline(true);
    button->SetJustification(2);
    button->SetTextLine(3);
    EXPECT_EQ(button->GetTextItem(), nullptr);
    EXPECT_EQ(button->GetText(), nullptr);
    EXPECT_EQ(button->GetTextLine(), -1);
    EXPECT_EQ(button->GetTextStart(), -1);
    EXPECT_EQ(button->GetFontSize(), 4);
    EXPECT_FALSE(button->ShowsText());
    EXPECT_EQ(std::u16string(button->GetShownText()), u"???");

    // The font size does create the text item, and from then on the panel counts as showing text.
    button->SetFontSize(6);
    ASSERT_NE(button->GetTextItem(), nullptr);
    EXPECT_TRUE(button->ShowsText());
    EXPECT_EQ(button->GetFontSize(), 6);
    button->SetText(u"Ok", false, true);
    EXPECT_EQ(std::u16string(button->GetShownText()), u"Ok");

    // A copy carries the text with its settings.
    button->SetJustification(2);
    // Set again because the length of 5 given earlier, before there was a text, was not
    // remembered.
    button->SetEditLength(8);
    DlgItem* copy = m_pDlg->CopyItem(button);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy->GetText()), u"Ok");
    EXPECT_EQ(copy->GetJustification(), 2);
    EXPECT_EQ(copy->GetEditLength(), 8);
    EXPECT_EQ(copy->GetFontSize(), 6);
}

TEST_F(TextItemDialogTest, ShuttingDownResetsTheView)
{
    DlgItem* box = Item(DLG_KIND_TEXTBOX, u"Log", {0, 0, 100, 100});
    box->SetText(u"x", false, false);
    // Both values differ from 0, so the zeros after closing come from the reset and not from the
    // starting state.
    box->SetTextLine(4);
    box->SetTextStart(2);
    m_pDlg->OpenDialog(box);
    m_pDlg->CloseDialog(box, true);
    EXPECT_EQ(box->GetTextLine(), 0);
    EXPECT_EQ(box->GetTextStart(), 0);
}

// Input-method text arrives through the window's messages.
// Input-method composition through the window, as the widget input tests
// feed it.
class CompositionTest : public WidgetInputTest
{
};

TEST_F(CompositionTest, CompositionResultsAreInsertedWholeAndCutAtTheEditLength)
{
    DlgItem* field = Item(DLG_KIND_EDITBOX, u"Field", {10, 10, 200, 30});
    field->SetText(u"ab", false, false);
    // Two characters are present, so there is room for three more; the three compositions below
    // find room for three, one and none.
    field->SetEditLength(5);
    On(field, DLG_CHANGE, "rec");
    m_pDlg->OpenDialog(field);
    m_pDlg->SetFocus(field);
    // Must follow SetFocus, which moves the caret to the end of the text. Column 1 puts the
    // results between "a" and "b".
    field->GetTextItem()->SetCaret(0, 1);

    Compose("ka", "\xe3\x81\x8b\xe3\x81\x8d");   // two characters
    EXPECT_EQ(std::u16string(field->GetText()), u"a\u304b\u304db");
    EXPECT_EQ(field->GetCaretColumn(), 3);
    // The result is inserted as one change, so two characters fire a single event.
    EXPECT_EQ(Events(), std::vector<std::string>{"Field:13"});

    // One character of room left: the result is cut to it.
    Compose("ku", "\xe3\x81\x8f\xe3\x81\x91");
    EXPECT_EQ(std::u16string(field->GetText()), u"a\u304b\u304d\u304fb");
    // Only the first of the two characters fitted, so the caret moves on by one, from 3 to 4.
    EXPECT_EQ(field->GetCaretColumn(), 4);

    // A full line takes the result without change and still fires.
    Compose("ko", "\xe3\x81\x93");
    EXPECT_EQ(std::u16string(field->GetText()), u"a\u304b\u304d\u304fb");
    // The list was emptied after the first composition, so the two events belong to the shortened
    // result and to the one that found no room.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Field:13", "Field:13"}));
}
