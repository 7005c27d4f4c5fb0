// Edit boxes, text boxes and panels as a user meets them: typing through the
// win layer into plain, masked and digits-only edit boxes (input-method
// results included), clicks that place the caret, and text boxes that page
// with the keyboard.
#include "test_widget_fixture.h"

#include "dialog/TextItem.h"

namespace
{
// An edit box whose font is 8 pixels a character.
struct FixedEdit : DlgEditbox
{
    FixedEdit(DlgSys* pDlgSys, const RECT& r) : DlgEditbox(pDlgSys, &r) {}
    int32_t MeasurePrefix(int32_t n) const override { return 8 * n; }
};

class EditTest : public WidgetInputTest
{
protected:
    DlgEditbox* Field(const char16_t* pName, bool bMasked, bool bDigits)
    {
        auto* p = dynamic_cast<DlgEditbox*>(Item(DLG_KIND_EDITBOX, pName, {10, 10, 210, 30}));
        p->SetText(u"", false, false);
        p->SetEditLength(8);
        p->SetMasked(bMasked);
        p->SetNumericOnly(bDigits);
        On(p, DLG_CHANGE, "rec");
        m_pDlg->OpenDialog(p);
        m_pDlg->SetFocus(p);
        return p;
    }
};
}  // namespace

TEST_F(EditTest, TypingGoesThroughTheMaskAndTheDigitsFilter)
{
    struct Case { bool masked, digits; const char* typed; std::u16string text, shown; size_t changes; } cases[] = {
        {false, false, "ab1", u"ab1", u"ab1", 3},
        {true, false, "pw9", u"pw9", u"***", 3},
        // A refused character is still taken: it fires On Change and goes no further.
        {false, true, "4a2", u"42", u"42", 3},
        // The edit length holds the text to 8 characters.
        {false, true, "1234567890", u"12345678", u"12345678", 10},
    };
    for (const Case& c : cases)
    {
        DlgEditbox* field = Field(u"Field", c.masked, c.digits);
        Events();
        Type(c.typed);
        EXPECT_EQ(std::u16string(field->GetText()), c.text) << c.typed;
        EXPECT_EQ(std::u16string(field->GetShownText()), c.shown) << c.typed;
        EXPECT_EQ(Events().size(), c.changes) << c.typed;
        m_pDlg->DeleteItem(field);
    }
}

TEST_F(EditTest, AnInputMethodResultReachesTheFocusedEditBox)
{
    DlgEditbox* field = Field(u"Name", true, false);
    Compose("ka", "\xe3\x81\x8b\xe3\x81\x8d");
    EXPECT_EQ(std::u16string(field->GetText()), u"\u304b\u304d");
    EXPECT_EQ(std::u16string(field->GetShownText()), u"**");
    EXPECT_TRUE(m_pDlg->GetCompositionString().empty());   // the composition ended with its result
    EXPECT_TRUE(m_pDlg->HasImeResult());
    // While composing, the text is held by the dialogs, not the field.
    ASSERT_TRUE(platform::win::PushTextEditingEvent("sa"));
    Pump();
    EXPECT_EQ(m_pDlg->GetCompositionString(), u"sa");
    EXPECT_EQ(std::u16string(field->GetText()), u"\u304b\u304d");
}

TEST_F(EditTest, AClickPlacesTheCaretBeforeTheCharacterUnderTheMouse)
{
    auto* field = new FixedEdit(m_pDlg.get(), {10, 10, 210, 30});
    field->SetText(u"hello", false, false);
    field->SetEditLength(20);
    m_pDlg->OpenDialog(field);
    struct Case { int32_t x; int32_t caret; } cases[] = {
        {10, 0},    // at or left of the left edge
        {18, 0},    // the first character ends at 8: not less than 8
        {19, 1},
        {30, 2},
        {200, 5},   // past the end: after the last character
    };
    for (const Case& c : cases)
    {
        Wait(600);   // apart: no double clicks
        Click(c.x, 20);
        EXPECT_EQ(field->GetCaretColumn(), c.caret) << c.x;
    }
    // Without an edit length the caret stays where it is.
    field->SetEditLength(0);
    Wait(600);
    Click(30, 20);
    EXPECT_EQ(field->GetTextItem()->GetCaretColumn(), 5);
}

TEST_F(EditTest, EditBoxesKeepTheirJustificationAndPanelsNeverTakeTheFocus)
{
    DlgEditbox* field = Field(u"Field", false, false);
    field->SetJustification(0);
    EXPECT_EQ(field->GetJustification(), 5);
    EXPECT_TRUE(field->IsEditBox());
    DlgEditbox empty;
    EXPECT_EQ(empty.GetJustification(), 0);
    empty.SetDefaultContent();
    EXPECT_EQ(std::u16string(empty.GetText()), u"Editbox");
    EXPECT_EQ(empty.GetEditLength(), 200);

    DlgPanel panel;
    EXPECT_FALSE(panel.IsTabStop());
    EXPECT_FALSE(panel.CanTakeFocus());
    EXPECT_EQ(panel.GetContainerRule(), DLG_CONTAINER_INTERSECT);
}

TEST_F(EditTest, ATextBoxPagesThroughItsLines)
{
    // 10 lines, 4 a page (40 pixels of 10-pixel lines).
    auto* box = new LinesBox(m_pDlg.get(), {300, 300, 400, 340}, 10, 10);
    On(box, DLG_SELECTION_CHANGED, "rec");
    struct Step { WPARAM key; int32_t from; int32_t to; } steps[] = {
        {VK_NEXT, 5, 6}, {VK_PRIOR, 5, 0}, {VK_PRIOR, 9, 5}, {VK_UP, 0, 0}, {VK_DOWN, 0, 1}, {VK_DOWN, 6, 6},
    };
    for (const Step& s : steps)
    {
        box->SetTextLine(s.from);
        EXPECT_TRUE(box->HandleKey(WM_KEYDOWN, s.key, 0, false, false, false));
        EXPECT_EQ(box->GetTextLine(), s.to) << s.key << " from " << s.from;
    }
    EXPECT_EQ(Events().size(), 6u);   // every vertical step, also at the start
    EXPECT_FALSE(box->HandleKey(WM_KEYDOWN, VK_HOME, 0, false, false, false));

    // Three lines with four a page stay at the first line.
    box->m_iLines = 3;
    box->SetTextLine(0);
    box->HandleKey(WM_KEYDOWN, VK_NEXT, 0, false, false, false);
    EXPECT_EQ(box->GetTextLine(), 0);
    // Without a line height no key is taken.
    box->m_iLineHeight = 0;
    EXPECT_FALSE(box->HandleKey(WM_KEYDOWN, VK_DOWN, 0, false, false, false));
    EXPECT_FALSE(box->IsTabStop());
}
