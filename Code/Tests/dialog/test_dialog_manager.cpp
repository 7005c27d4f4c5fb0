// The dialog manager: opening and closing dialogs, the full-screen dialog,
// focus and Tab, names, deleting items, the active page and modal dialogs.
#include "DialogFixture.h"

#include "dialog/DlgContextMenu.h"

#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

namespace
{
// A panel that notes when it is drawn.
struct DrawnPanel : DlgPanel
{
    // The log is only pointed to, so the vector must outlive the panel.
    DrawnPanel(DlgSys* pDlgSys, const RECT& rect, std::vector<std::string>* pLog) : DlgPanel(pDlgSys, &rect), m_pLog(pLog)
    {
    }
    // Nothing is painted and the children are not visited, so a child in the log was reached by
    // the dialog manager itself. An unforced draw would leave a "?" after the name.
    bool Draw(bool bForce) override
    {
        m_pLog->push_back(U16ToUtf8(GetName()) + (bForce ? "" : "?"));
        return true;
    }
    std::vector<std::string>* m_pLog;
};

// For the open dialogs the list runs from the bottom to the top, so the last name is the dialog in
// front.
std::vector<std::string> Names(const DlgItemList& list)
{
    std::vector<std::string> out;
    for (auto* pNode = list.Head(); pNode; pNode = pNode->next)
        out.push_back(U16ToUtf8(pNode->item->GetName()));
    return out;
}

using Strings = std::vector<std::string>;
}  // namespace

// Each item records its own events as name and event number, here 0 for Start Up and 1 for Shut
// Down. Events() empties the log as it returns it, so each comparison covers only what happened
// since the one before.
TEST_F(DialogTest, OpenAndCloseVisitTheTreesAsDocumented)
{
    DlgItem* a = Panel(u"A", {100, 100, 300, 300});
    DlgItem* a1 = Panel(u"a1", {110, 110, 200, 200}, a);
    DlgItem* a11 = Panel(u"a11", {120, 120, 150, 150}, a1);
    DlgItem* b = Panel(u"B", {400, 100, 500, 200});
    for (DlgItem* p : {a, a1, a11, b})
    {
        On(p, DLG_STARTUP, "rec");
        On(p, DLG_SHUTDOWN, "rec");
    }

    EXPECT_TRUE(m_pDlg->OpenDialog(a));
    EXPECT_EQ(Events(), (Strings{"A:0", "a1:0", "a11:0"}));   // parent first
    EXPECT_EQ(m_pDlg->GetFocus(), a);                          // a top-level item takes the focus
    EXPECT_TRUE(m_pDlg->OpenDialog(b));
    EXPECT_TRUE(m_pDlg->OpenDialog(a));                        // already open: stays below, no second Start Up
    EXPECT_EQ(Events(), (Strings{"B:0"}));
    EXPECT_EQ(Names(m_pDlg->OpenDialogs()), (Strings{"A", "B"}));
    EXPECT_EQ(m_pDlg->GetTopDialog(), b);

    EXPECT_TRUE(m_pDlg->CloseDialog(a, true));
    EXPECT_EQ(Events(), (Strings{"a1:1", "A:1"}));             // direct children, then the item
    EXPECT_FALSE(a->IsOpen());
    EXPECT_FALSE(a1->IsOpen());
    EXPECT_TRUE(a11->IsOpen());                                // deeper items are not visited
    EXPECT_FALSE(m_pDlg->CloseDialog(a, true));
    EXPECT_TRUE(Events().empty());

    // Closing a closed item changes nothing but still moves the focus away.
    m_pDlg->SetFocus(a1);
    // a1 was already closed together with A, so no Shut Down may follow. The focus goes to B, the
    // top dialog still open.
    a1->Close();
    EXPECT_EQ(m_pDlg->GetFocus(), b);
    EXPECT_TRUE(Events().empty());

    // a11 was never closed, so reopening A starts only A and a1 and the log has no second a11:0. A
    // now lies above B, and CloseAll works from the top down: A's tree first, then B.
    m_pDlg->OpenDialog(a);
    m_pDlg->CloseAll();
    EXPECT_EQ(Events(), (Strings{"A:0", "a1:0", "a1:1", "A:1", "B:1"}));   // A is on top now
    EXPECT_TRUE(m_pDlg->OpenDialogs().IsEmpty());
}

// The screen is 800 by 600. Being large enough is not sufficient: until UpdateFullScreenDialog has
// run, Draw still paints everything, and only then does it begin with the full-screen dialog.
TEST_F(DialogTest, FullScreenDialogHidesWhatItCoversFromDrawingAndHover)
{
    std::vector<std::string> drawn;
    auto make = [&](const char16_t* pName, RECT r) {
        DlgItem* p = new DrawnPanel(m_pDlg.get(), r, &drawn);
        p->SetName(pName);
        return p;
    };
    DlgItem* low = make(u"Low", {100, 100, 300, 300});
    low->AddChild(make(u"LowChild", {120, 120, 140, 140}));
    DlgItem* full = make(u"Full", {0, 0, 800, 600});
    DlgItem* top = make(u"Top", {200, 200, 260, 260});
    for (DlgItem* p : {low, full, top})
        m_pDlg->OpenDialog(p);

    m_pDlg->Draw();
    EXPECT_EQ(drawn, (Strings{"Low", "LowChild", "Full", "Top"}));
    drawn.clear();

    m_pDlg->UpdateFullScreenDialog();
    EXPECT_EQ(m_pDlg->GetFullScreenDialog(), full);
    m_pDlg->Draw();
    EXPECT_EQ(drawn, (Strings{"Full", "Top"}));

    // The mouse message alone does not settle the hover item; UpdateHover works it out from the
    // last position, so it has to follow each move.
    auto hoverAt = [&](int x, int y) {
        m_pDlg->HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        m_pDlg->UpdateHover();
        return m_pDlg->GetHoverItem();
    };
    EXPECT_EQ(hoverAt(130, 130), full);   // Low and its child lie below
    EXPECT_EQ(hoverAt(210, 210), top);

    // Closing the dialog also drops it as the full-screen one without another update, and the
    // items below can be hovered again at once.
    m_pDlg->CloseAsScript(full);
    EXPECT_FALSE(m_pDlg->HasFullScreenDialog());
    EXPECT_EQ(hoverAt(130, 130), low->Children().Head()->item);

    // Each edge may miss the screen's by one pixel: 1, 1, 799, 599 still counts, while a left edge
    // of 2 or a right edge of 798 does not.
    struct Case { RECT r; bool full; } cases[] = {
        {{1, 1, 799, 599}, true}, {{0, 0, 800, 600}, true}, {{2, 0, 800, 600}, false}, {{0, 0, 798, 600}, false}};
    for (const Case& c : cases)
    {
        DlgPanel p(&c.r);
        EXPECT_EQ(p.IsFullScreen(), c.full) << c.r;
    }
}

// Going back from b1 passes D, wraps to the end, skips b4 as unselectable and stops at b3. Going
// forward from b3 skips b4 and D and stops at b1.
TEST_F(DialogTest, TabMovesTheFocusThroughTheDialogTree)
{
    // Pre-order: D, b1, b2, p, b3, b4. Panels never take the focus, nor does
    // an unselectable button.
    DlgItem* d = Panel(u"D", {0, 0, 400, 400});
    DlgItem* b1 = Item(DLG_KIND_BUTTON, u"b1", {10, 10, 50, 30}, d);
    DlgItem* b2 = Item(DLG_KIND_BUTTON, u"b2", {10, 40, 50, 60}, d);
    DlgItem* p = Panel(u"p", {100, 100, 300, 300}, d);
    DlgItem* b3 = Item(DLG_KIND_BUTTON, u"b3", {110, 110, 150, 130}, p);
    DlgItem* b4 = Item(DLG_KIND_BUTTON, u"b4", {110, 140, 150, 160}, p);
    b4->SetUnselectable();
    m_pDlg->OpenDialog(d);

    struct Case { DlgItem* from; bool shift; DlgItem* to; } cases[] = {
        {b2, false, b1}, {b3, false, b2}, {b1, false, b3},   // Tab: the one before, wrapping to the last
        {b1, true, b2},  {b2, true, b3},  {b3, true, b1},    // Shift+Tab: the one after, wrapping to the first
    };
    for (const Case& c : cases)
    {
        // The focus is set anew for each case, so no case depends on where the last one ended.
        // Shift goes down before Tab and up after it, because the direction is chosen when Tab is
        // released, and a Shift left down would reverse the next case.
        m_pDlg->SetFocus(c.from);
        if (c.shift)
            m_pDlg->HandleWindowMessage(HWND(), WM_KEYDOWN, VK_SHIFT, 0);
        m_pDlg->HandleWindowMessage(HWND(), WM_KEYDOWN, VK_TAB, 0);
        EXPECT_EQ(m_pDlg->GetFocus(), c.from) << "Tab acts on release";
        m_pDlg->HandleWindowMessage(HWND(), WM_KEYUP, VK_TAB, 0);
        if (c.shift)
            m_pDlg->HandleWindowMessage(HWND(), WM_KEYUP, VK_SHIFT, 0);
        EXPECT_EQ(m_pDlg->GetFocus(), c.to) << U16ToUtf8(c.from->GetName()) << (c.shift ? " shift" : "");
    }

    // Nothing to take the focus: it is cleared. Without a focus Tab does nothing.
    for (DlgItem* b : {b1, b2, b3})
        b->SetUnselectable();
    // b1 still holds the focus from the last case although it can no longer be selected, so this
    // call starts from a real item and finds no other. The second call starts without a focus.
    m_pDlg->TabFocus(false);
    EXPECT_EQ(m_pDlg->GetFocus(), nullptr);
    m_pDlg->TabFocus(true);
    EXPECT_EQ(m_pDlg->GetFocus(), nullptr);
}

// CreateItem registers the item and makes up a name from its kind when it gets none, adding a
// number if that is taken. Lookup ignores case. NewItem does not register, which is how the test
// gets equal names and an item the lookup by name misses.
TEST_F(DialogTest, NamesAreUniqueAndFoundByHashOpenTreeOrNot)
{
    EXPECT_EQ(U16ToUtf8(m_pDlg->CreateItem(DLG_KIND_PANEL, nullptr)->GetName()), "Panel");
    EXPECT_EQ(U16ToUtf8(m_pDlg->CreateItem(DLG_KIND_PANEL, nullptr)->GetName()), "Panel1");
    EXPECT_EQ(U16ToUtf8(m_pDlg->CreateItem(DLG_KIND_PANEL, nullptr)->GetName()), "Panel2");
    m_pDlg->CreateItem(DLG_KIND_BUTTON, u"Btn7");
    m_pDlg->CreateItem(DLG_KIND_BUTTON, u"Btn9");
    // A number at the end is counted up rather than extended: Btn7 is taken, so Btn8 comes back,
    // and Btn9 becomes Btn10. A free name is returned unchanged.
    EXPECT_EQ(m_pDlg->MakeUniqueName(u"Btn7"), u"Btn8");
    EXPECT_EQ(m_pDlg->MakeUniqueName(u"Btn9"), u"Btn10");
    EXPECT_EQ(m_pDlg->MakeUniqueName(u"Free"), u"Free");
    EXPECT_EQ(m_pDlg->NewItem(7, u"x"), nullptr);
    EXPECT_EQ(m_pDlg->CreateItem(-1, u"x"), nullptr);

    // A taken name is refused, the old one stays.
    DlgItem* other = m_pDlg->CreateItem(DLG_KIND_BUTTON, u"Other");
    // The refusal also holds when only the case differs, since btn7 and Btn7 would be the same
    // name to FindItem.
    EXPECT_FALSE(other->SetName(u"btn7"));
    EXPECT_EQ(U16ToUtf8(other->GetName()), "Other");
    EXPECT_TRUE(other->SetName(u"Renamed"));
    EXPECT_EQ(m_pDlg->FindItem(u"RENAMED", false), other);
    EXPECT_EQ(m_pDlg->FindItem(u"Other", false), nullptr);

    // Equal names: the one registered last wins; deleting it uncovers the older.
    DlgItem* first = m_pDlg->NewItem(DLG_KIND_PANEL, u"Twin");
    // NewItem accepts the second Twin without changing its name; only the order of the two
    // RegisterItem calls decides which one is found.
    DlgItem* second = m_pDlg->NewItem(DLG_KIND_PANEL, u"Twin");
    m_pDlg->RegisterItem(first);
    m_pDlg->RegisterItem(second);
    EXPECT_EQ(m_pDlg->FindItem(u"twin", false), second);
    EXPECT_TRUE(m_pDlg->DeleteItem(second));
    EXPECT_EQ(m_pDlg->FindItem(u"twin", false), first);

    // An unregistered item in an open tree is found only with the open-tree search.
    DlgItem* d = Panel(u"Dlg", {0, 0, 100, 100});
    // Because DeleteItem refuses an unregistered item, the test has to free this one itself. It is
    // taken out of its parent's list before the delete, so the panel keeps no pointer to freed
    // memory.
    DlgItem* loose = m_pDlg->NewItem(DLG_KIND_BUTTON, u"Loose");
    d->AddChild(loose);
    m_pDlg->OpenDialog(d);
    EXPECT_EQ(m_pDlg->FindItem(u"loose", false), nullptr);
    EXPECT_EQ(m_pDlg->FindItem(u"loose", true), loose);
    EXPECT_EQ(m_pDlg->FindItem(nullptr, true), nullptr);
    EXPECT_FALSE(m_pDlg->DeleteItem(loose));   // not registered
    m_pDlg->CloseAll();
    d->RemoveChild(loose, false);
    delete loose;
}

// Focus, hover item, link, parent's list and name lookup all refer to b before it is deleted, and
// each of them must let go. The focus is cleared rather than handed on, and no event may run for
// an item that is going away.
TEST_F(DialogTest, DeletingAnItemLeavesNothingPointingAtIt)
{
    DlgItem* d = Panel(u"D", {0, 0, 400, 400});
    DlgItem* b = Item(DLG_KIND_BUTTON, u"b", {10, 10, 50, 30}, d);
    DlgItem* linked = Item(DLG_KIND_BUTTON, u"linked", {60, 10, 90, 30}, d);
    // The link is given by name and turned into a pointer by ResolveLinks, again without regard to
    // case; the name is emptied once it has been resolved.
    linked->SetLinkName(u"B");
    m_pDlg->ResolveLinks();
    EXPECT_EQ(linked->GetLink(), b);
    EXPECT_EQ(std::u16string(linked->GetLinkName()), u"");
    m_pDlg->OpenDialog(d);
    m_pDlg->SetFocus(b);
    m_pDlg->HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    m_pDlg->UpdateHover();
    // This must hold before the delete, or the later check for a null hover item would pass
    // without proving anything.
    ASSERT_EQ(m_pDlg->GetHoverItem(), b);
    On(b, DLG_LOSE_FOCUS, "rec");

    EXPECT_TRUE(m_pDlg->DeleteItem(b));
    EXPECT_EQ(m_pDlg->GetFocus(), nullptr);
    EXPECT_TRUE(Events().empty()) << "no Lose Focus event";
    EXPECT_EQ(m_pDlg->GetHoverItem(), nullptr);
    EXPECT_EQ(linked->GetLink(), nullptr);
    EXPECT_EQ(d->GetChildCount(), 1);
    EXPECT_EQ(m_pDlg->FindItem(u"b", true), nullptr);
    EXPECT_FALSE(m_pDlg->DeleteItem(nullptr));
}

// Making C the page closes A and also B, which was merely opened beside it. Making the popup
// active closes nothing: it opens above C and becomes the active dialog.
TEST_F(DialogTest, SwitchingThePageClosesEverythingButPopups)
{
    DlgItem* a = Panel(u"A", {0, 0, 100, 100});
    DlgItem* b = Panel(u"B", {200, 0, 300, 100});
    DlgItem* c = Panel(u"C", {0, 200, 100, 300});
    DlgItem* popup = Panel(u"Popup", {200, 200, 300, 300});
    popup->SetStyle(DLG_STYLE_POPUP);

    m_pDlg->SetActiveDialog(a);
    m_pDlg->OpenDialog(b);
    EXPECT_EQ(m_pDlg->GetActiveDialog(), a);
    m_pDlg->SetActiveDialog(c);
    EXPECT_EQ(Names(m_pDlg->OpenDialogs()), (Strings{"C"}));
    m_pDlg->SetActiveDialog(popup);
    EXPECT_EQ(Names(m_pDlg->OpenDialogs()), (Strings{"C", "Popup"}));
    EXPECT_EQ(m_pDlg->GetActiveDialog(), popup);

    // The home page becomes the page when none is active.
    m_pDlg->CloseAll();
    // The home page is only named here. Asking for the active dialog while none is open is what
    // opens it, so GetActiveDialog can change state.
    m_pDlg->SetHomePage(u"b");
    EXPECT_EQ(m_pDlg->GetHomePage(), b);
    EXPECT_EQ(m_pDlg->GetActiveDialog(), b);
    EXPECT_TRUE(b->IsOpen());
}

TEST_F(DialogTest, ModalDialogBlocksTheMouseOutsideItUnlessPausedInputIsAllowed)
{
    DlgItem* outside = Item(DLG_KIND_BUTTON, u"Outside", {0, 0, 100, 100});
    DlgItem* modal = Panel(u"Modal", {300, 300, 500, 500});
    DlgItem* inside = Item(DLG_KIND_BUTTON, u"Inside", {310, 310, 350, 350}, modal);
    modal->SetFlag(DLG_FLAG_MODAL, true);
    m_pDlg->OpenDialog(outside);
    m_pDlg->OpenDialog(modal);
    // Blocking depends on the modal dialog being the current one, not just on its being open: the
    // end of the test resets the current dialog, leaves the modal one open, and Outside gets its
    // click again.
    m_pDlg->SetCurrentDialog(modal);
    On(outside, DLG_MOUSE_LBUTTONDOWN, "rec");
    On(inside, DLG_MOUSE_LBUTTONDOWN, "rec");

    // The position is sent and the hover item updated before the button goes down, and the button
    // is released again so that no press carries over into the next click. Only the press is
    // recorded, as event 6.
    auto clickAt = [&](int x, int y) {
        platform::win::AdvanceClock(1000);   // never a double click
        m_pDlg->HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        m_pDlg->UpdateHover();
        m_pDlg->HandleWindowMessage(HWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        m_pDlg->HandleWindowMessage(HWND(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        return Events();
    };
    // Outside takes the click only when the game is paused and the item allows paused input;
    // either one alone is not enough. The click inside the modal dialog must arrive in all four
    // cases.
    struct Case { bool paused, pausedInput, taken; } cases[] = {
        {false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases)
    {
        m_pDlg->SetPaused(c.paused);
        outside->SetPausedInput(c.pausedInput);
        EXPECT_EQ(clickAt(50, 50), c.taken ? Strings{"Outside:6"} : Strings{})
            << "paused " << c.paused << " paused input " << c.pausedInput;
        EXPECT_EQ(clickAt(320, 320), Strings{"Inside:6"});
    }
    // Once the modal dialog is not current, everything takes the mouse again.
    m_pDlg->SetPaused(false);
    outside->SetPausedInput(false);
    m_pDlg->SetCurrentDialog(nullptr);
    EXPECT_EQ(clickAt(50, 50), Strings{"Outside:6"});
}

// A panel built without owner or rectangle starts at 0, 0, 99, 99. One built with an owner and a
// null rectangle gets the same large number for all four edges, and the owner can find it under
// its default name right away.
TEST_F(DialogTest, ItemsStartPlacedOrUnplacedAndTakeTheMouseByTheirFlags)
{
    DlgPanel loose;
    EXPECT_EQ(loose.GetRect(), (RECT{0, 0, 99, 99}));
    EXPECT_EQ(loose.GetOwner(), nullptr);
    auto* owned = new DlgPanel(m_pDlg.get(), nullptr);
    EXPECT_EQ(owned->GetRect(), (RECT{16843009, 16843009, 16843009, 16843009}));
    EXPECT_EQ(m_pDlg->FindItem(u"Panel", false), owned);
    const uint32_t defaults = DLG_FLAG_REDRAW | DLG_FLAG_RESIZEABLE | DLG_FLAG_GLOBALGRID | DLG_FLAG_AUTOBEVEL |
                              DLG_FLAG_VISIBLE | DLG_FLAG_ACTIVE | DLG_FLAG_TABSTOP;
    EXPECT_EQ(owned->GetFlags(), defaults);

    // Whether a message takes the item, and what becomes of its pressed mark.
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    // A press inside sets the mark and a release clears it, as does moving off the item. A modal
    // item claims the message even outside its rectangle and keeps its mark. An invisible one
    // ignores a press at a position it covers.
    struct Case
    {
        const char* what;
        uint32_t flags;
        POINT at;
        uint32_t bits;
        bool pressedBefore;
        bool handled;
        bool pressedAfter;
    } cases[] = {
        {"press inside", 0, {50, 50}, DLG_MOUSE_BIT_LDOWN, false, true, true},
        {"release inside", 0, {50, 50}, DLG_MOUSE_BIT_LUP, true, true, false},
        {"move outside", 0, {150, 50}, DLG_MOUSE_BIT_MOVED, true, false, false},
        {"transparent, no resources", DLG_FLAG_TRANSPARENT, {50, 50}, DLG_MOUSE_BIT_LDOWN, false, true, true},
        {"modal, outside", DLG_FLAG_MODAL, {150, 50}, DLG_MOUSE_BIT_MOVED, true, true, true},
        {"invisible", DLG_FLAG_VISIBLE, {50, 50}, DLG_MOUSE_BIT_LDOWN, false, false, false},
    };
    for (const Case& c : cases)
    {
        DlgItem* p = Item(DLG_KIND_BUTTON, nullptr, {0, 0, 100, 100});
        // Invisible is the one case that clears a flag.
        p->SetFlag(c.flags, c.flags != DLG_FLAG_VISIBLE);
        // The mark is made by a real press through HandleMouse, using a separate hit record so
        // that its handled flag cannot leak into the one checked below.
        if (c.pressedBefore)
        {
            mouse.m_Position = {50, 50};
            mouse.m_uEvents = DLG_MOUSE_BIT_LDOWN;
            DlgHitInfo press;
            p->HandleMouse(&mouse, &press);
        }
        mouse.m_Position = c.at;
        mouse.m_uEvents = c.bits;
        DlgHitInfo hit;
        // The return value is false in all these cases, handled or not; whether the item took the
        // message is told only by the hit record.
        EXPECT_FALSE(p->HandleMouse(&mouse, &hit));
        EXPECT_EQ(hit.m_bHandled, c.handled) << c.what;
        EXPECT_EQ(p->IsPressed(), c.pressedAfter) << c.what;
    }
}

namespace
{
// The actions are plain functions that receive just the menu, so they leave their mark in a global
// list, which the test must clear before use.
std::vector<int> g_Actions;
void ActionZero(DlgContextMenu*) { g_Actions.push_back(0); }
void ActionTwo(DlgContextMenu*) { g_Actions.push_back(2); }
}  // namespace

// Show is not given the panel or the button, so they must exist under these exact names
// beforehand. The button serves as a template: it is hidden, and each entry gets a visible copy of
// it inside the panel. The panel is placed around the mouse, 200 - 16 = 184 to 200 + 16 = 216
// across.
TEST_F(DialogTest, ContextMenuFillsItsPanelAtTheMouseAndRunsTheChosenEntry)
{
    DlgItem* panel = Panel(u"Gen_Context_Panel", {0, 0, 10, 10});
    DlgItem* tmpl = Item(DLG_KIND_BUTTON, u"Gen_Context_Menu_Button", {0, 0, 10, 10});
    // The event script is set on the template before the menu is built, because the copies take it
    // over; firing the event on an entry's button below runs this script.
    On(tmpl, DLG_MOUSE_LBUTTONUP, "performcontextaction");
    DlgContextMenu menu;
    menu.AddEntry(u"T_First", ActionZero);
    menu.AddEntry(u"T_Second", nullptr);
    menu.AddEntry(u"T_Third", ActionTwo);

    m_pDlg->HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
    ASSERT_TRUE(menu.Show(m_pDlg.get()));
    EXPECT_TRUE(menu.IsBuilt());
    EXPECT_FALSE(tmpl->IsVisible());
    EXPECT_EQ(m_pDlg->GetContextMenu(), &menu);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(m_pDlg->GetCurrentDialog(), panel);
    // Without fonts the entries have no extent; the panel keeps its 16-pixel margin.
    EXPECT_EQ(panel->GetRect(), (RECT{184, 134, 216, 166}));
    ASSERT_EQ(panel->GetChildCount(), 3);
    int i = 0;
    for (const DlgContextMenu::Entry& e : menu.Entries())
    {
        ASSERT_NE(e.m_pButton, nullptr);
        EXPECT_EQ(e.m_pButton->GetParent(), panel);
        // The user value is the entry's index, counted from 0. The increment here is relied on two
        // lines further down, where the names count from 1: the entry with value 0 is the button
        // ending in 1.
        EXPECT_EQ(e.m_pButton->GetUserValue(), i++);
        EXPECT_TRUE(e.m_pButton->IsVisible());
        EXPECT_EQ(U16ToUtf8(e.m_pButton->GetName()), "Gen_Context_Menu_Button" + std::to_string(i));
    }

    g_Actions.clear();
    // The third entry has index 2 and runs ActionTwo, so a 2 in the list shows that the button led
    // to its own entry. Running an entry also closes the panel.
    menu.Entries()[2].m_pButton->FireEvent(DLG_MOUSE_LBUTTONUP);
    EXPECT_EQ(g_Actions, std::vector<int>{2});
    EXPECT_FALSE(panel->IsOpen());

    // Shown again, the same buttons serve; an entry without action only closes.
    m_pDlg->HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 60));
    // The second call moves the panel to the new mouse position, 50 - 16 = 34 and 60 - 16 = 44,
    // and the child count of 3 shows that no second set of buttons was added.
    ASSERT_TRUE(menu.Show(m_pDlg.get()));
    EXPECT_EQ(panel->GetRect(), (RECT{34, 44, 66, 76}));
    EXPECT_EQ(panel->GetChildCount(), 3);
    menu.Entries()[1].m_pButton->FireEvent(DLG_MOUSE_LBUTTONUP);
    EXPECT_EQ(g_Actions, std::vector<int>{2});
    EXPECT_FALSE(panel->IsOpen());
    // The message is put together only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
}
