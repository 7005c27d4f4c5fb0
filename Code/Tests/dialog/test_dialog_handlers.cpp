// Item event handlers: their procedures run through the interpreter with the
// event item published, never re-enter, and nest cleanly.
#include "DialogFixture.h"

#include "platform/win/WinApi.h"

using Strings = std::vector<std::string>;

TEST_F(DialogTest, NestedHandlersSeeTheirOwnItemAndNeverReEnter)
{
    DlgItem* a = Item(DLG_KIND_BUTTON, u"A", {0, 0, 10, 10});
    DlgItem* b = Item(DLG_KIND_BUTTON, u"B", {20, 0, 30, 10});
    DlgItem* c = Item(DLG_KIND_BUTTON, u"C", {40, 0, 50, 10});
    // A's press fires B's change (not a mouse event) and C's right press (a
    // mouse event); B tries to fire A's press again, which must not run.
    On(a, DLG_MOUSE_LBUTTONDOWN, "rec \"B\" 13 fire rec \"C\" 9 fire rec");
    On(b, DLG_CHANGE, "rec \"A\" 6 fire Dlg_This note");
    On(c, DLG_MOUSE_RBUTTONDOWN, "rec");

    EXPECT_TRUE(a->FireEvent(DLG_MOUSE_LBUTTONDOWN));
    const std::vector<EventRecord> expected = {
        {"A:6", true}, {"B:13", true}, {"B", true}, {"A:6", true}, {"C:9", true}, {"A:6", true}};
    ASSERT_EQ(m_Records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(m_Records[i].m_Text, expected[i].m_Text) << i;
        // The outer mouse handler still runs after each inner one returns.
        EXPECT_EQ(m_Records[i].m_bMouseRunning, expected[i].m_bMouseRunning) << i;
    }
    m_Records.clear();
    EXPECT_EQ(g_pDlgEventItem, nullptr);
    EXPECT_EQ(g_iDlgEventType, -1);
    EXPECT_EQ(g_bDlgMouseEventRunning, 0);

    // A non-mouse handler alone leaves the flag clear.
    EXPECT_TRUE(b->FireEvent(DLG_CHANGE));
    EXPECT_FALSE(m_Records.front().m_bMouseRunning);
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
}

TEST_F(DialogTest, HandlersAnswerForTheirSlotsAndCopyWithTheItem)
{
    DlgItem* a = Panel(u"Tmpl", {0, 0, 10, 10});
    EXPECT_FALSE(a->FireEvent(DLG_MOUSE_LBUTTONDOWN));   // no handler
    EXPECT_FALSE(a->FireEvent(DLG_EVENT_COUNT));
    DlgEventHandler* pEmpty = a->CreateEventHandler(DLG_MOUSE_LBUTTONUP);
    EXPECT_TRUE(a->FireEvent(DLG_MOUSE_LBUTTONUP));       // a handler without procedure still answers
    EXPECT_EQ(a->GetEventHandler(DLG_MOUSE_LBUTTONUP), pEmpty);

    On(a, DLG_CHANGE, "\"changed\" note");
    EXPECT_EQ(std::u16string(a->GetEventHandler(DLG_CHANGE)->GetSource()), u"\"changed\" note");
    DlgItem* copy = m_pDlg->CopyItem(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(U16ToUtf8(copy->GetName()), "Tmpl1");
    ASSERT_NE(copy->GetEventHandler(DLG_CHANGE), nullptr);
    EXPECT_EQ(copy->GetEventHandler(DLG_CHANGE)->GetProcedure(), a->GetEventHandler(DLG_CHANGE)->GetProcedure());
    EXPECT_EQ(std::u16string(copy->GetEventHandler(DLG_CHANGE)->GetSource()), u"\"changed\" note");
    copy->FireEvent(DLG_CHANGE);
    EXPECT_EQ(Events(), Strings{"changed"});

    // Procedures set at run time; a null source clears the procedure.
    a->SetEventProcedure(Procedure("\"set\" note"), DLG_ENTER_KEY);
    EXPECT_TRUE(a->OnEnterKey());
    EXPECT_EQ(Events(), Strings{"set"});
    a->GetEventHandler(DLG_ENTER_KEY)->SetSource(nullptr, m_pInterp.get(), true);
    EXPECT_TRUE(a->GetEventHandler(DLG_ENTER_KEY)->GetProcedure().IsNull());
    a->DestroyEventHandler(DLG_ENTER_KEY);
    EXPECT_EQ(a->GetEventHandler(DLG_ENTER_KEY), nullptr);
}

TEST_F(DialogTest, KeyEventsBubbleToTheFirstAncestorWithAHandler)
{
    DlgItem* top = Panel(u"Top", {0, 0, 100, 100});
    DlgItem* mid = Panel(u"Mid", {0, 0, 50, 50}, top);
    DlgItem* leaf = Item(DLG_KIND_BUTTON, u"Leaf", {0, 0, 10, 10}, mid);
    struct Case { int32_t event; bool (DlgItem::*op)(); } cases[] = {
        {DLG_ENTER_KEY, &DlgItem::OnEnterKey}, {DLG_ESCAPE_KEY, &DlgItem::OnEscapeKey},
        {DLG_DELETE_KEY, &DlgItem::OnDeleteKey}, {DLG_HOME_KEY, &DlgItem::OnHomeKey}, {DLG_END_KEY, &DlgItem::OnEndKey}};
    for (const Case& c : cases)
    {
        EXPECT_FALSE((leaf->*c.op)()) << c.event;   // no handler anywhere up the tree
        On(top, c.event, "rec");
        On(mid, c.event, "rec");
        EXPECT_TRUE((leaf->*c.op)());
        EXPECT_EQ(Events(), Strings{"Mid:" + std::to_string(c.event)});
    }
    // Keys an item does not take go to the parent, false at the top.
    EXPECT_FALSE(leaf->HandleKey(WM_KEYDOWN, 'A', 0, false, false, false));
}

TEST_F(DialogTest, ThisAnswersTheEventItemAndAnItemMayDeleteItselfInItsHandler)
{
    ASSERT_TRUE(Run("Dlg_This"));
    EXPECT_EQ(Stack(), "\"\"");   // an empty string
    EXPECT_EQ(m_pInterp->OperandCount(), 1);
    ASSERT_FALSE(m_Errors.empty());
    EXPECT_NE(m_Errors.front().find("No current dialog"), std::string::npos);
    m_pInterp->ClearOperands();
    m_Errors.clear();

    DlgItem* outer = Item(DLG_KIND_BUTTON, u"Outer", {0, 0, 10, 10});
    DlgItem* doomed = Item(DLG_KIND_BUTTON, u"Doomed", {20, 0, 30, 10});
    On(outer, DLG_MOUSE_LBUTTONUP, "\"Doomed\" 6 fire rec");
    On(doomed, DLG_MOUSE_LBUTTONDOWN, "rec \"Doomed\" delete rec");
    outer->FireEvent(DLG_MOUSE_LBUTTONUP);
    EXPECT_EQ(Events(), (Strings{"Doomed:6", "-:-1", "Outer:7"}));
    EXPECT_EQ(m_pDlg->FindItem(u"Doomed", true), nullptr);
    EXPECT_EQ(g_pDlgEventItem, nullptr);
    EXPECT_EQ(g_bDlgMouseEventRunning, 0);
}
