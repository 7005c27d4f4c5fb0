// Combo boxes: the drop-down list made at start-up and deleted at shut-down,
// the arrow that opens and closes it, hovering and committing rows (the
// first commit silent), keys, kept text order and row operations without a
// list.
#include "test_widget_fixture.h"

namespace
{
// A combo box whose font has lines of 20 pixels.
struct LineCombo : DlgCombobox
{
    LineCombo(DlgSys* pDlgSys, const RECT& r) : DlgCombobox(pDlgSys, &r) {}
    int32_t GetTextLineHeight() const override { return 20; }
};

class ComboTest : public DialogTest
{
protected:
    // A combo box at (100, 100), 200 wide, 100 high in all, opened.
    LineCombo* Combo(int32_t iKeepAlpha = 0)
    {
        auto* p = new LineCombo(m_pDlg.get(), {100, 100, 300, 200});
        p->SetKeepAlpha(iKeepAlpha);
        On(p, DLG_SELECTION_CHANGED, "rec");
        m_pDlg->OpenDialog(p);
        return p;
    }
    void Fill(DlgCombobox* pCombo)
    {
        for (const char16_t* p : {u"Spring", u"Summer", u"Autumn"})
            pCombo->AddItem(p, 0, false);
    }
    std::u16string Field(const DlgCombobox* pCombo) { return pCombo->GetText() ? pCombo->GetText() : u"(none)"; }
    void ClickArrow(DlgCombobox* pCombo)
    {
        Mouse(pCombo, *m_pDlg->GetMouseState(), 290, 110, DLG_MOUSE_BIT_LDOWN);
        Mouse(pCombo, *m_pDlg->GetMouseState(), 290, 110, DLG_MOUSE_BIT_LUP);
    }
};
}  // namespace

TEST_F(ComboTest, StartUpMakesAHiddenListBelowAOneLineFieldAndShutDownDeletesIt)
{
    LineCombo* combo = Combo();
    DlgListbox* list = combo->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(combo->GetRect(), (RECT{100, 100, 300, 120}));
    EXPECT_EQ(list->GetRect(), (RECT{100, 120, 300, 200}));
    EXPECT_FALSE(list->IsVisible());
    EXPECT_TRUE(list->IsDropDown());
    EXPECT_FALSE(list->CanTakeFocus());
    EXPECT_EQ(list->GetSelectionType(), DLG_LIST_SEL_MOUSEOVER);
    EXPECT_EQ(list->GetParent(), combo);
    EXPECT_EQ(combo->GetTotalHeight(), 100);
    EXPECT_EQ(combo->GetArrowRect(), (RECT{280, 100, 300, 120}));
    EXPECT_EQ(Field(combo), u"");

    m_pDlg->CloseDialog(combo, true);
    EXPECT_EQ(combo->GetList(), nullptr);
    EXPECT_EQ(combo->GetRect(), (RECT{100, 100, 300, 200}));
    EXPECT_EQ(combo->AddItem(u"late", 0, true), -1);   // no list: neutral answers
    EXPECT_EQ(combo->GetItemCount(), 0);
    EXPECT_EQ(combo->GetSelectedItem(), -1);
    EXPECT_EQ(combo->GetItemText(0), nullptr);
    EXPECT_FALSE(combo->SelectItem(0));
}

TEST_F(ComboTest, TheArrowOpensAndClosesTheListAndReleasingOverARowCommitsIt)
{
    LineCombo* combo = Combo();
    Fill(combo);
    DlgListbox* list = combo->GetList();
    ClickArrow(combo);
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_TRUE(list->IsVisible());
    ClickArrow(combo);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(Field(combo), u"");
    // A press on the field left of the arrow does not open it.
    Mouse(combo, *m_pDlg->GetMouseState(), 150, 110, DLG_MOUSE_BIT_LDOWN);
    EXPECT_FALSE(combo->IsDroppedDown());

    // Hovering moves the list's selection without touching the field.
    ClickArrow(combo);
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    Mouse(list, mouse, 150, 145, DLG_MOUSE_BIT_MOVED);   // row 1
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(Field(combo), u"");
    // Releasing commits the row under the mouse and closes: the first commit is silent.
    Mouse(list, mouse, 150, 145, DLG_MOUSE_BIT_LUP);
    list->OnLButtonUp();
    EXPECT_EQ(Field(combo), u"Summer");
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetCommittedIndex(), 1);
    EXPECT_TRUE(Events().empty());

    // Opening again selects the committed row; another row fires once.
    ClickArrow(combo);
    list->ClearSelection();
    ClickArrow(combo);
    ClickArrow(combo);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    Mouse(list, mouse, 150, 165, DLG_MOUSE_BIT_MOVED);
    list->OnLButtonUp();
    EXPECT_EQ(Field(combo), u"Autumn");
    EXPECT_EQ(Events(), (std::vector<std::string>{"Combobox:15"}));
    // The same row again: no change, no event.
    EXPECT_TRUE(combo->SelectItem(2));
    EXPECT_TRUE(Events().empty());
}

TEST_F(ComboTest, CodeEnterAndKeysCommitByTheirRules)
{
    LineCombo* combo = Combo();
    Fill(combo);
    EXPECT_TRUE(combo->SelectItem(0));
    EXPECT_EQ(Field(combo), u"Spring");
    EXPECT_TRUE(Events().empty());   // the first commit
    EXPECT_FALSE(combo->SelectItem(7));
    EXPECT_EQ(Field(combo), u"Spring");

    // Down moves the list's selection; the field follows, the list stays closed.
    EXPECT_TRUE(combo->HandleKey(WM_KEYDOWN, VK_DOWN, 0, false, false, false));
    EXPECT_EQ(Field(combo), u"Summer");
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_FALSE(combo->HandleKey(WM_KEYDOWN, VK_HOME, 0, false, false, false));

    // Enter commits with closing.
    combo->ToggleOpen();
    combo->GetList()->SelectItem(2);
    combo->OnEnterKey();
    EXPECT_EQ(Field(combo), u"Autumn");
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(Events().size(), 1u);

    combo->RemoveAllItems();
    EXPECT_EQ(Field(combo), u"");
    EXPECT_EQ(combo->GetCommittedIndex(), -1);
    EXPECT_EQ(combo->GetItemCount(), 0);
}

TEST_F(ComboTest, KeepAlphaKeepsRowsAddedWithUpdateInTextOrder)
{
    LineCombo* combo = Combo(DLG_LIST_SORT_TEXT);
    for (const char16_t* p : {u"c", u"a", u"b"})
        combo->AddItem(p, 0, true);
    std::vector<std::u16string> rows;
    for (int32_t i = 0; i < combo->GetItemCount(); ++i)
        rows.push_back(combo->GetItemText(i));
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // The change that selects the list's first row commits it.
    EXPECT_EQ(Field(combo), u"c");
    EXPECT_EQ(combo->FindItem(u"b"), 1);
    EXPECT_TRUE(combo->DisableItem(1));
    EXPECT_FALSE(combo->IsItemEnabled(1));
    EXPECT_TRUE(combo->SetItemData(1, 42));
    EXPECT_EQ(combo->GetItemData(1), 42);
    EXPECT_TRUE(combo->RemoveItemByText(u"b"));
    EXPECT_EQ(combo->GetItemCount(), 2);
}

// A copy of a started combo box, alone or inside its panel, gets one
// drop-down list of its own when it starts up, not also a copy of the
// original's list.
TEST_F(ComboTest, ACopyOfAStartedComboBoxMakesOneDropDownList)
{
    auto listsUnder = [](DlgItem* pItem) {
        int32_t n = 0;
        for (DlgItemNode* pNode = pItem->Children().Head(); pNode; pNode = pNode->next)
            n += pNode->item->GetItemType() == DLG_KIND_LISTBOX ? 1 : 0;
        return n;
    };
    for (const bool bInPanel : {false, true})
    {
        SCOPED_TRACE(bInPanel ? "inside its panel" : "alone");
        DlgItem* panel = Panel(bInPanel ? u"Holder" : u"Other", {0, 0, 400, 400});
        DlgItem* combo = Item(DLG_KIND_COMBOBOX, u"Choice", {100, 100, 300, 200}, panel);
        m_pDlg->OpenDialog(panel);
        ASSERT_NE(static_cast<DlgCombobox*>(combo)->GetList(), nullptr);
        DlgItem* copy = m_pDlg->CopyItem(bInPanel ? panel : combo);
        ASSERT_NE(copy, nullptr);
        auto* copyCombo = dynamic_cast<DlgCombobox*>(bInPanel ? copy->Children().Head()->item : copy);
        ASSERT_NE(copyCombo, nullptr);
        EXPECT_EQ(listsUnder(copyCombo), 0);   // no list until it starts up
        if (bInPanel)
        {
            EXPECT_EQ(copy->GetChildCount(), 1);
        }
        m_pDlg->OpenDialog(copy);
        ASSERT_NE(copyCombo->GetList(), nullptr);
        EXPECT_EQ(listsUnder(copyCombo), 1);
        EXPECT_NE(copyCombo->GetList(), static_cast<DlgCombobox*>(combo)->GetList());
        EXPECT_EQ(copyCombo->AddItem(u"row", 0, true), 0);
        EXPECT_EQ(copyCombo->GetItemCount(), 1);
        m_pDlg->CloseAll();
        EXPECT_EQ(listsUnder(copyCombo), 0);
    }
}
