// Input routing as a user meets it: SDL events pushed through the win layer,
// pumped into the window procedure, which hands each message to the dialogs;
// one frame update between pumps, as the main loop does.
#include "DialogFixture.h"

#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/gfx_Graphics.h"

namespace
{
using Strings = std::vector<std::string>;

struct Taken
{
    UINT message;
    bool consumed;
};
std::vector<Taken> g_Taken;

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_pDlgSys && message != WM_SETCURSOR)
    {
        const bool bConsumed = g_pDlgSys->HandleWindowMessage(hwnd, message, wParam, lParam);
        g_Taken.push_back({message, bConsumed});
        if (bConsumed)
            return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A button that repeats its click while held, like a scroll arrow.
struct RepeatButton : DlgButton
{
    RepeatButton(DlgSys* pDlgSys, const RECT& r) : DlgButton(pDlgSys, &r) {}
    bool IsRepeating() const override { return true; }
};

// A panel whose content is taller than itself, so it scrolls.
struct TallPanel : DlgPanel
{
    TallPanel(DlgSys* pDlgSys, const RECT& r) : DlgPanel(pDlgSys, &r) {}
    int32_t GetContentHeight() const override { return GetHeight() * 3; }
};
}  // namespace

class InputTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        namespace win = platform::win;
        win::SetHeadless(true);
        win::ResetForTests();
        win::SetManualClock(true);
        ASSERT_TRUE(win::StartTestEvents());
        WNDCLASS wc{0, DialogWindowProc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "DialogTest"};
        ASSERT_NE(RegisterClass(&wc), 0);
        m_hWnd = CreateWindowEx(0, "DialogTest", "Dialogs", WS_POPUP, 0, 0, 800, 600, HWND(), HMENU(), HINSTANCE(),
                                nullptr);
        ASSERT_TRUE(m_hWnd);
        ShowWindow(m_hWnd, SW_SHOW);
        SetFocus(m_hWnd);
        g_Taken.clear();
    }
    void TearDown() override
    {
        platform::win::ResetForTests();
        DialogTest::TearDown();
    }

    // Pumps every waiting message as the main loop does, then runs one frame
    // update of the dialogs.
    void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        m_pDlg->UpdateFrame();
    }
    void Move(int x, int y)
    {
        ASSERT_TRUE(platform::win::PushMouseMotionEvent(x, y));
        Pump();
    }
    void Button(int vk, bool down, int x, int y)
    {
        ASSERT_TRUE(platform::win::PushMouseButtonEvent(vk, down, x, y));
        Pump();
    }
    void Click(int vk, int x, int y)
    {
        Button(vk, true, x, y);
        Button(vk, false, x, y);
    }
    void Key(int vk, bool down)
    {
        ASSERT_TRUE(platform::win::PushKeyEvent(vk, down));
        Pump();
    }
    void Wait(DWORD ms)
    {
        platform::win::AdvanceClock(ms);
        Pump();
    }
    bool LastConsumed(UINT message)
    {
        for (auto it = g_Taken.rbegin(); it != g_Taken.rend(); ++it)
            if (it->message == message)
                return it->consumed;
        ADD_FAILURE() << "message " << message << " never reached the dialogs";
        return false;
    }

    HWND m_hWnd;
};

// A slow frame: the mouse moves from one button to another and clicks before
// any frame has looked for the item under it. The click is the new button's.
TEST_F(InputTest, AClickWithinTheFrameOfAMoveGoesToTheItemTheMouseMovedTo)
{
    DlgItem* page = Panel(u"Page", {0, 0, 400, 400});
    DlgItem* left = Item(DLG_KIND_BUTTON, u"Left", {10, 10, 100, 50}, page);
    DlgItem* right = Item(DLG_KIND_BUTTON, u"Right", {200, 10, 300, 50}, page);
    RecordAll(left);
    RecordAll(right);
    m_pDlg->OpenDialog(page);
    Move(50, 30);
    ASSERT_EQ(m_pDlg->GetHoverItem(), left);
    Events();

    ASSERT_TRUE(platform::win::PushMouseMotionEvent(250, 30));
    ASSERT_TRUE(platform::win::PushMouseButtonEvent(VK_LBUTTON, true, 250, 30));
    ASSERT_TRUE(platform::win::PushMouseButtonEvent(VK_LBUTTON, false, 250, 30));
    Pump();
    EXPECT_EQ(m_pDlg->GetHoverItem(), right);
    EXPECT_EQ(m_pDlg->GetFocus(), right);
    const Strings events = Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "Right:6"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "Right:7"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "Left:6"), events.end());
}

TEST_F(InputTest, ClicksReachTheItemUnderTheMouseAndGiveItTheFocus)
{
    DlgItem* page = Panel(u"Page", {0, 0, 400, 400});
    DlgItem* ok = Item(DLG_KIND_BUTTON, u"Ok", {100, 100, 200, 150}, page);
    RecordAll(ok);
    m_pDlg->OpenDialog(page);
    Events();

    Move(150, 120);
    EXPECT_EQ(m_pDlg->GetHoverItem(), ok);
    EXPECT_EQ(Events(), (Strings{"Ok:3"}));   // entered, then the move is seen at the next message
    Click(VK_LBUTTON, 150, 120);
    EXPECT_EQ(Events(), (Strings{"Ok:6", "Ok:18", "Ok:7"}));
    EXPECT_EQ(m_pDlg->GetFocus(), ok);
    EXPECT_TRUE(LastConsumed(WM_LBUTTONUP));
    Click(VK_RBUTTON, 150, 120);
    EXPECT_EQ(Events(), (Strings{"Ok:9", "Ok:10"}));
    Move(160, 125);
    EXPECT_EQ(Events(), (Strings{"Ok:2"}));
    Move(500, 500);
    EXPECT_EQ(Events(), (Strings{"Ok:2", "Ok:4"}));   // the move, then leaving at the frame
    Click(VK_LBUTTON, 500, 500);
    EXPECT_FALSE(LastConsumed(WM_LBUTTONDOWN));       // nothing under the mouse
    EXPECT_TRUE(Events().empty());

    // While the player picks a target the items see the mouse but fire nothing.
    Move(150, 120);
    Events();
    m_pDlg->SetTargeting(true);
    Click(VK_LBUTTON, 150, 120);
    EXPECT_TRUE(Events().empty());
    m_pDlg->SetTargeting(false);
}

TEST_F(InputTest, ASecondPressWithin500MillisecondsIsADoubleClick)
{
    DlgItem* b = Item(DLG_KIND_BUTTON, u"B", {100, 100, 200, 150});
    RecordAll(b);
    m_pDlg->OpenDialog(b);
    Move(150, 120);
    Events();

    struct Step { int vk; DWORD waitBefore; Strings events; } steps[] = {
        {VK_LBUTTON, 0, {"B:6", "B:7"}},
        {VK_LBUTTON, 500, {"B:8"}},            // no down, and its release gives no up
        {VK_LBUTTON, 100, {"B:6", "B:7"}},     // a third press starts over
        {VK_LBUTTON, 501, {"B:6", "B:7"}},     // too late for a double click
        {VK_RBUTTON, 1000, {"B:9", "B:10"}},
        {VK_RBUTTON, 200, {"B:11"}},
    };
    for (const Step& s : steps)
    {
        Wait(s.waitBefore);
        Click(s.vk, 150, 120);
        std::vector<std::string> seen = Events();
        seen.erase(std::remove(seen.begin(), seen.end(), "B:18"), seen.end());   // the focus, on the first press
        EXPECT_EQ(seen, s.events) << "after " << s.waitBefore << " ms";
    }
}

TEST_F(InputTest, AHeldButtonRepeatsUntilItsRelease)
{
    auto* a = new RepeatButton(m_pDlg.get(), {100, 100, 200, 150});
    a->SetName(u"A");
    auto* b = new RepeatButton(m_pDlg.get(), {300, 100, 400, 150});
    b->SetName(u"B");
    for (DlgItem* p : {static_cast<DlgItem*>(a), static_cast<DlgItem*>(b)})
    {
        On(p, DLG_MOUSE_LBUTTONDOWN, "rec");
        On(p, DLG_MOUSE_LBUTTONUP, "rec");
        m_pDlg->OpenDialog(p);
    }
    Move(150, 120);
    Button(VK_LBUTTON, true, 150, 120);
    EXPECT_EQ(Events(), (Strings{"A:6"}));
    Wait(249);
    EXPECT_TRUE(Events().empty());
    Wait(1);
    EXPECT_EQ(Events(), (Strings{"A:6", "A:7"}));   // the timer's tick clicks again
    Wait(250);
    EXPECT_EQ(Events(), (Strings{"A:6", "A:7"}));
    Button(VK_LBUTTON, false, 150, 120);
    EXPECT_EQ(Events(), (Strings{"A:7"}));
    Wait(1000);
    EXPECT_TRUE(Events().empty());                   // the release ended the timer

    // Pressed on A, released on B: the release is dropped, the timer runs on
    // and repeats on the item under the mouse until the next release.
    Button(VK_LBUTTON, true, 150, 120);
    Move(350, 120);
    Button(VK_LBUTTON, false, 350, 120);
    EXPECT_EQ(Events(), (Strings{"A:6"}));
    EXPECT_FALSE(LastConsumed(WM_LBUTTONUP));
    Wait(250);
    EXPECT_EQ(Events(), (Strings{"B:6", "B:7"}));
    Button(VK_LBUTTON, false, 350, 120);
    EXPECT_EQ(Events(), (Strings{"B:7"}));
    Wait(1000);
    EXPECT_TRUE(Events().empty());
}

TEST_F(InputTest, MoveableItemsAreDraggedWithTheirChildren)
{
    DlgItem* m = Panel(u"M", {100, 100, 200, 200});
    DlgItem* child = Item(DLG_KIND_BUTTON, u"Child", {120, 120, 140, 140}, m);
    m->SetFlag(DLG_FLAG_MOVEABLE, true);
    for (int32_t e : {DLG_MOUSE_LBUTTONDOWN, DLG_MOUSE_LBUTTONUP, DLG_CHANGE, DLG_MOUSE_MOVE})
        On(m, e, "rec");
    m_pDlg->OpenDialog(m);
    Move(110, 105);
    Events();

    Button(VK_LBUTTON, true, 110, 105);
    EXPECT_EQ(Events(), (Strings{"M:6"}));
    Move(160, 135);
    Move(210, 145);
    EXPECT_TRUE(Events().empty());   // the drag takes the moves
    EXPECT_TRUE(LastConsumed(WM_MOUSEMOVE));
    EXPECT_EQ(m->GetRect(), (RECT{200, 140, 300, 240}));
    EXPECT_EQ(child->GetRect(), (RECT{220, 160, 240, 180}));
    Button(VK_LBUTTON, false, 210, 145);
    EXPECT_EQ(Events(), (Strings{"M:13", "M:7"}));
    EXPECT_EQ(m_pDlg->GetMouseState()->m_pDragItem, nullptr);
    Move(220, 150);
    EXPECT_EQ(m->GetRect(), (RECT{200, 140, 300, 240}));
}

TEST_F(InputTest, TheWheelIsTakenOnlyOverItemsThatScroll)
{
    auto* tall = new TallPanel(m_pDlg.get(), {0, 0, 100, 100});
    DlgItem* flat = Panel(u"Flat", {200, 0, 300, 100});
    m_pDlg->OpenDialog(tall);
    m_pDlg->OpenDialog(flat);

    Move(250, 50);
    ASSERT_TRUE(platform::win::PushMouseWheelEvent(1));
    Pump();
    EXPECT_FALSE(LastConsumed(WM_MOUSEWHEEL));
    EXPECT_EQ(m_pDlg->GetMouseState()->m_iWheelTotal, 0);

    Move(50, 50);
    ASSERT_TRUE(platform::win::PushMouseWheelEvent(-2));
    Pump();
    EXPECT_TRUE(LastConsumed(WM_MOUSEWHEEL));
    // The open panel that does not fit has its own vertical bar, which takes
    // the wheel lines (toward the user: forward, 3 lines a notch).
    ASSERT_NE(tall->GetVScrollbar(), nullptr);
    EXPECT_EQ(m_pDlg->GetMouseState()->m_iWheelTotal, 0);
}

TEST_F(InputTest, KeysActOnTheFocusOnReleaseAndGoToHotKeysAfterwards)
{
    DlgItem* page = Panel(u"Page", {0, 0, 400, 400});
    DlgItem* field = Item(DLG_KIND_BUTTON, u"Field", {10, 10, 100, 30}, page);
    m_pDlg->OpenDialog(page);
    for (int32_t e : {DLG_ENTER_KEY, DLG_ESCAPE_KEY, DLG_DELETE_KEY, DLG_HOME_KEY, DLG_END_KEY})
        On(field, e, "rec");

    struct Case { int vk; std::string event; } cases[] = {
        {VK_RETURN, "Field:14"}, {VK_ESCAPE, "Field:20"}, {VK_DELETE, "Field:21"}, {VK_HOME, "Field:22"},
        {VK_END, "Field:23"}};
    for (bool bFocus : {false, true})
    {
        m_pDlg->SetFocus(bFocus ? field : nullptr);
        for (const Case& c : cases)
        {
            Key(c.vk, true);
            EXPECT_TRUE(Events().empty()) << "press";
            Key(c.vk, false);
            EXPECT_EQ(Events(), bFocus ? Strings{c.event} : Strings{}) << c.vk;
        }
    }

    // A key the focus does not take reaches the hot keys.
    const int32_t id = m_pDlg->AddHotkey('K', DLG_KEYFLAG_DOWN, DLG_KEYFLAG_DOWN, Procedure("\"hot\" note 1"));
    Key('K', true);
    EXPECT_EQ(Events(), Strings{"hot"});
    EXPECT_TRUE(LastConsumed(WM_KEYDOWN));
    Key('K', true);   // the keyboard's own repeat while the key is held
    EXPECT_EQ(Events(), Strings{"hot"});
    Key('K', false);
    EXPECT_FALSE(LastConsumed(WM_KEYUP));
    EXPECT_TRUE(m_pDlg->RemoveHotkey(id));
    EXPECT_FALSE(m_pDlg->RemoveHotkey(id));
}

TEST_F(InputTest, HotKeysAreTriedNewestFirstByKeyAndMaskedFlags)
{
    m_pDlg->AddHotkey('K', 2, 2, Procedure("\"older\" note 1"));
    m_pDlg->AddHotkey('K', 2, 2, Procedure("\"newer\" note 0"));
    m_pDlg->AddHotkey('K', 0, 1, Procedure("\"nochar\" note 0"));
    m_pDlg->AddHotkey('K', 4 | 2, 4 | 2, Procedure("\"ctrl\" note 1"));

    struct Case { UINT message; bool ctrl; Strings notes; bool consumed; } cases[] = {
        {WM_KEYDOWN, false, {"nochar", "newer", "older"}, true},
        {WM_CHAR, false, {"newer", "older"}, true},          // a character counts as down, never as mask 1 value 0
        {WM_KEYUP, false, {"nochar"}, false},
        {WM_KEYDOWN, true, {"ctrl"}, true},                  // the newest match that answers non-zero ends it
    };
    for (const Case& c : cases)
    {
        if (c.ctrl)
            m_pDlg->HandleWindowMessage(m_hWnd, WM_KEYDOWN, VK_CONTROL, 0);
        EXPECT_EQ(m_pDlg->HandleWindowMessage(m_hWnd, c.message, 'K', 0), c.consumed) << c.message;
        if (c.ctrl)
            m_pDlg->HandleWindowMessage(m_hWnd, WM_KEYUP, VK_CONTROL, 0);
        EXPECT_EQ(Events(), c.notes) << c.message << (c.ctrl ? " ctrl" : "");
        EXPECT_EQ(m_pDlg->GetCurrentHotkey(), nullptr);
    }
    // Another key matches nothing.
    EXPECT_FALSE(m_pDlg->HandleWindowMessage(m_hWnd, WM_KEYDOWN, 'J', 0));
}

TEST_F(InputTest, CompositionTextIsHeldUntilItsResultArrives)
{
    DlgItem* field = Item(DLG_KIND_EDITBOX, u"Field", {10, 10, 100, 30});
    m_pDlg->OpenDialog(field);
    ASSERT_TRUE(platform::win::PushTextEditingEvent("ka"));
    Pump();
    EXPECT_EQ(m_pDlg->GetCompositionString(), u"ka");
    EXPECT_TRUE(LastConsumed(WM_IME_COMPOSITION));
    ASSERT_TRUE(platform::win::PushTextInputEvent("\xe3\x81\x8b"));
    Pump();
    EXPECT_EQ(m_pDlg->GetCompositionString(), u"");
    EXPECT_TRUE(m_pDlg->HasImeResult());
    char16_t buffer[8] = {};
    const LONG bytes = ImmGetCompositionStringW(ImmGetContext(m_hWnd), GCS_RESULTSTR, buffer, sizeof buffer);
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(buffer[0], u'\u304b');

    // Plain typing stays characters.
    g_Taken.clear();
    ASSERT_TRUE(platform::win::PushTextInputEvent("x"));
    Pump();
    EXPECT_FALSE(LastConsumed(WM_CHAR));
}

TEST_F(InputTest, ButtonClicksCloseTheFormationAndContextPanelsUnlessOnThem)
{
    Graphics graphics;
    ASSERT_TRUE(graphics.CreateDialogSystem());
    DlgSys* pDlg = graphics.GetDlgSys();
    ASSERT_NE(pDlg, nullptr);
    EXPECT_EQ(g_pDlgSys, pDlg);
    EXPECT_TRUE(pDlg->GetHelpCtrl()->IsEnabled());
    auto panel = [&](const char16_t* pName, RECT r) {
        DlgItem* p = pDlg->CreateItem(DLG_KIND_PANEL, pName);
        p->SetRect(r, false, false);
        return p;
    };
    DlgItem* formation = panel(u"Formation_Dlg", {0, 0, 200, 200});
    DlgItem* button = pDlg->CreateItem(DLG_KIND_BUTTON, u"Company");
    button->SetRect({10, 10, 50, 50}, false, false);
    formation->AddChild(button);
    DlgItem* context = panel(u"Gen_Context_Panel", {300, 300, 400, 400});
    DlgItem* elsewhere = panel(u"Elsewhere", {500, 0, 600, 100});

    auto clickAt = [&](int x, int y) {
        platform::win::AdvanceClock(1000);   // never a double click
        graphics.HandleWindowMessage(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        pDlg->UpdateHover();
        graphics.HandleWindowMessage(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        graphics.HandleWindowMessage(m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    for (DlgItem* p : {elsewhere, formation, context})
        pDlg->OpenDialog(p);
    pDlg->SetCurrentDialog(context);
    clickAt(20, 20);   // on an item of the formation dialog
    EXPECT_TRUE(formation->IsOpen());
    EXPECT_FALSE(context->IsOpen());
    EXPECT_EQ(pDlg->GetCurrentDialog(), formation);   // the topmost open dialog became current
    EXPECT_EQ(pDlg->GetFocus(), button);

    pDlg->OpenDialog(context);
    clickAt(350, 350);   // on the context panel itself
    EXPECT_TRUE(context->IsOpen());
    EXPECT_FALSE(formation->IsOpen());
    clickAt(550, 50);
    EXPECT_FALSE(context->IsOpen());
    EXPECT_TRUE(elsewhere->IsOpen());

    graphics.DestroyDialogSystem();
    EXPECT_EQ(g_pDlgSys, nullptr);
    EXPECT_FALSE(graphics.HandleWindowMessage(m_hWnd, WM_LBUTTONDOWN, 0, 0));
}

TEST_F(InputTest, BalloonHelpShowsAfterItsDelayAndTheItemHearsTheMouseRest)
{
    DlgItem* helped = Item(DLG_KIND_BUTTON, u"Helped", {100, 100, 200, 150});
    helped->CreateHelp(u"What this does");
    DlgItem* plain = Item(DLG_KIND_BUTTON, u"Plain", {300, 100, 400, 150});
    for (DlgItem* p : {helped, plain})
    {
        On(p, DLG_MOUSE_STILLOVER, "rec");
        m_pDlg->OpenDialog(p);
    }
    DlgHelpCtrl& help = *m_pDlg->GetHelpCtrl();

    Move(150, 120);
    EXPECT_EQ(m_pDlg->GetHelpItem(), helped);
    Wait(30);   // the default delay has to be exceeded
    EXPECT_FALSE(help.IsShown());
    EXPECT_TRUE(Events().empty());
    Wait(1);
    EXPECT_TRUE(help.IsShown());
    EXPECT_EQ(help.GetShownItem(), helped);
    EXPECT_EQ(help.GetShownText(), u"What this does");
    EXPECT_EQ(helped->GetHelp()->m_iDelay, 30);   // the default went into the record
    EXPECT_EQ(Events(), (Strings{"Helped:5"}));
    Pump();
    EXPECT_EQ(Events(), (Strings{"Helped:5"}));   // every frame

    Move(350, 120);
    EXPECT_FALSE(help.IsShown());
    Wait(100);
    EXPECT_TRUE(Events().empty());   // no help record: no rest either

    // With balloon help switched off the item still hears the rest.
    help.SetEnabled(false);
    helped->GetHelp()->m_iDelay = 200;
    Move(150, 120);
    Wait(201);
    EXPECT_FALSE(help.IsShown());
    EXPECT_EQ(Events(), (Strings{"Helped:5"}));
}
