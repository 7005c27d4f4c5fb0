// Buttons: the press timeline with its 10 ms spring-back, highlighting,
// flashing every 250 ms, radio groups, hand-set and disabled buttons and the
// strip cell each state draws.
#include "test_widget_fixture.h"

namespace
{
// Drives one push button, and radio buttons made on demand, on a shared page through simulated
// mouse input and a test clock. Mouse() and direct setters change the state at once, while timed
// changes show only when Update() runs after Wait() has moved the clock. Update() answers true
// when a timer changed something, so the tests check its result as well as the state or picture
// cell. Timers compare strictly: an interval of n milliseconds has not run out at n, only at n +
// 1.
class ButtonTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_pPage = Panel(u"Page", {0, 0, 400, 300});
        m_pButton = dynamic_cast<DlgButton*>(Item(DLG_KIND_BUTTON, u"Ok", {10, 10, 90, 40}, m_pPage));
        // A fatal failure here makes gtest skip the test body, so the tests use m_pButton without
        // checking it.
        ASSERT_NE(m_pButton, nullptr);
        m_pMouse = m_pDlg->GetMouseState();
    }
    // Radio buttons are 30 wide in the row y = 100 to 130, so the x passed in decides which one a
    // click hits: (20, 110) lies in a button made at x = 10.
    DlgButton* Radio(const char16_t* pName, int32_t x, int32_t iGroup)
    {
        auto* p = dynamic_cast<DlgButton*>(Item(DLG_KIND_BUTTON, pName, {x, 100, x + 30, 130}, m_pPage));
        p->SetGroupId(iGroup);
        return p;
    }
    DlgItem* m_pPage = nullptr;
    DlgButton* m_pButton = nullptr;
    DlgMouseState* m_pMouse = nullptr;
};
}  // namespace

TEST_F(ButtonTest, AClickSpringsBackAtTheFirstFrameAfterTheReleaseOnceTenMillisecondsPassed)
{
    DlgButton& b = *m_pButton;
    Mouse(&b, *m_pMouse, 20, 20, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(b.GetState(), DLG_BTN_STATE_HIGHLIGHTED);
    Mouse(&b, *m_pMouse, 20, 20, DLG_MOUSE_BIT_LDOWN);
    EXPECT_EQ(b.GetState(), DLG_BTN_STATE_DEPRESSED);
    EXPECT_TRUE(b.IsPressed());
    // The 10 ms count from the press, not the release. Using them up while the button is held lets
    // the Update() right after the release spring back with no further wait.
    Wait(50);
    EXPECT_FALSE(b.Update());   // held: the timer does not release it
    EXPECT_EQ(b.GetState(), DLG_BTN_STATE_DEPRESSED);
    Mouse(&b, *m_pMouse, 20, 20, DLG_MOUSE_BIT_LUP);
    EXPECT_EQ(b.GetState(), DLG_BTN_STATE_DEPRESSED);   // still depressed right after the release
    EXPECT_TRUE(b.Update());
    EXPECT_EQ(b.GetState(), DLG_BTN_STATE_NORMAL);
    // The spring-back goes to normal even with the mouse still over the button; it takes a new
    // move to highlight it again.
    Mouse(&b, *m_pMouse, 21, 20, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(b.GetState(), DLG_BTN_STATE_HIGHLIGHTED);

    // Leaving: the 1 ms timer returns it to normal at the next frame.
    Mouse(&b, *m_pMouse, 200, 200, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(b.GetState(), DLG_BTN_STATE_HIGHLIGHTED);
    // Two milliseconds, because a 1 ms timer has not run out when exactly 1 ms has passed.
    Wait(2);
    EXPECT_TRUE(b.Update());
    EXPECT_EQ(b.GetState(), DLG_BTN_STATE_NORMAL);
}

TEST_F(ButtonTest, ADepressedStateSetByHandSpringsBackUnlessHeld)
{
    struct Case { bool hold; DWORD wait; int32_t state; } cases[] = {
        {false, 10, DLG_BTN_STATE_DEPRESSED},   // start + 10 is not earlier than now
        {false, 11, DLG_BTN_STATE_NORMAL},
        {true, 1000, DLG_BTN_STATE_DEPRESSED},
    };
    for (const Case& c : cases)
    {
        // Without the reset, a case that left the button depressed would make the next
        // SetButtonState() report no change.
        m_pButton->Reset();
        EXPECT_TRUE(m_pDlg->SetButtonState(m_pButton, DLG_BTN_STATE_DEPRESSED, c.hold));
        EXPECT_FALSE(m_pButton->SetState(DLG_BTN_STATE_DEPRESSED, c.hold));   // unchanged: false
        Wait(c.wait);
        m_pButton->Update();
        EXPECT_EQ(m_pButton->GetState(), c.state) << c.hold << " " << c.wait;
    }
    EXPECT_FALSE(m_pDlg->SetButtonState(m_pPage, DLG_BTN_STATE_DEPRESSED, false));   // not a button
}

TEST_F(ButtonTest, FlashingAlternatesTheNormalAndHighlightedPicturesEvery250Milliseconds)
{
    DlgButton& b = *m_pButton;
    b.SetFlashing(true);
    EXPECT_EQ(b.GetPictureCell(0), 0);   // starts on the normal picture
    Wait(250);
    EXPECT_FALSE(b.Update());
    Wait(1);
    EXPECT_TRUE(b.Update());
    EXPECT_EQ(b.GetPictureCell(0), 1);
    // A flashing button picks its cell from the flash phase within the picture group: group 2
    // starts at cell 8, and the highlighted picture adds 1.
    EXPECT_EQ(b.GetPictureCell(2), 9);
    Wait(251);
    EXPECT_TRUE(b.Update());
    EXPECT_EQ(b.GetPictureCell(0), 0);
    Wait(251);
    b.Update();
    b.SetFlashing(false);   // stopping keeps the phase, the state picture shows again
    EXPECT_EQ(b.GetFlashPhase(), 0);
    Wait(1000);
    EXPECT_FALSE(b.Update());
    EXPECT_EQ(b.GetFlashPhase(), 0);
    EXPECT_EQ(b.GetPictureCell(0), DLG_BTN_STATE_NORMAL);
}

TEST_F(ButtonTest, StateCellsAreFourPerPictureGroup)
{
    // The cell is base * 4 + state, with normal 0, highlighted 1, depressed 2 and disabled 3. Base
    // 2 depressed gives 2 * 4 + 2 = 10.
    struct Case { int32_t base; int32_t state; int32_t cell; } cases[] = {
        {0, DLG_BTN_STATE_NORMAL, 0},  {0, DLG_BTN_STATE_DISABLED, 3}, {1, DLG_BTN_STATE_HIGHLIGHTED, 5},
        {2, DLG_BTN_STATE_DEPRESSED, 10},
    };
    for (const Case& c : cases)
    {
        m_pButton->SetState(c.state, true);
        EXPECT_EQ(m_pButton->GetPictureCell(c.base), c.cell);
    }
    m_pButton->SetBaseImpId(DLG_BASE_IMP_3, 7);
    m_pButton->SetBaseImpId(3, 9);   // ignored
    EXPECT_EQ(m_pButton->GetBaseImpId(DLG_BASE_IMP_3), 7);
    EXPECT_EQ(m_pButton->GetBaseImpId(DLG_BASE_IMP_1), 0);
    // An index out of range answers -1, which differs from the 0 of a valid entry that was not
    // set.
    EXPECT_EQ(m_pButton->GetBaseImpId(3), -1);
    EXPECT_EQ(m_pButton->GetBaseImpId(-1), -1);
}

TEST_F(ButtonTest, RadioButtonsOfAGroupReleaseEachOther)
{
    DlgButton* a = Radio(u"A", 10, 1);
    DlgButton* b = Radio(u"B", 50, 1);
    DlgButton* other = Radio(u"Other", 90, 2);
    // Depressed first in group 2, so that the later presses in group 1 can be shown to leave it
    // alone.
    other->DepressAsRadioButton();
    EXPECT_TRUE(a->TestFlag(DLG_STATUS_MANUAL));

    Mouse(a, *m_pMouse, 20, 110, DLG_MOUSE_BIT_LDOWN);
    EXPECT_EQ(a->GetState(), DLG_BTN_STATE_DEPRESSED);
    Mouse(a, *m_pMouse, 20, 110, DLG_MOUSE_BIT_LUP);
    Mouse(a, *m_pMouse, 20, 110, DLG_MOUSE_BIT_LDOWN);   // pressed twice: stays
    EXPECT_EQ(a->GetState(), DLG_BTN_STATE_DEPRESSED);
    Wait(100);
    a->Update();
    EXPECT_EQ(a->GetState(), DLG_BTN_STATE_DEPRESSED);   // no spring-back for radio buttons

    // The result tells whether there was nothing to do: false when this call depressed the button,
    // true when it was already depressed or is unselectable.
    EXPECT_FALSE(b->DepressAsRadioButton());
    EXPECT_EQ(b->GetState(), DLG_BTN_STATE_DEPRESSED);
    EXPECT_EQ(a->GetState(), DLG_BTN_STATE_NORMAL);
    EXPECT_EQ(other->GetState(), DLG_BTN_STATE_DEPRESSED);   // another group
    EXPECT_TRUE(b->DepressAsRadioButton());                   // already depressed

    // Hovering highlights a normal radio button without a spring-back timer.
    Mouse(a, *m_pMouse, 20, 110, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(a->GetState(), DLG_BTN_STATE_HIGHLIGHTED);

    // Re-enabled, a radio button is a push button again.
    a->SetSelectable();
    EXPECT_FALSE(a->TestFlag(DLG_STATUS_MANUAL));
    Mouse(a, *m_pMouse, 20, 110, DLG_MOUSE_BIT_LDOWN);
    Mouse(a, *m_pMouse, 20, 110, DLG_MOUSE_BIT_LUP);
    Wait(11);
    a->Update();
    EXPECT_EQ(a->GetState(), DLG_BTN_STATE_NORMAL);
    // Pressing a as a push button no longer releases the others, so b stays down although both
    // still have group id 1.
    EXPECT_EQ(b->GetState(), DLG_BTN_STATE_DEPRESSED);

    // A radio button without a parent changes only itself.
    DlgButton alone;
    alone.SetGroupId(1);
    EXPECT_FALSE(alone.DepressAsRadioButton());
    EXPECT_EQ(b->GetState(), DLG_BTN_STATE_DEPRESSED);
}

TEST_F(ButtonTest, ADisabledButtonIgnoresTheMouseAndOpensDisabled)
{
    m_pButton->SetUnselectable();
    EXPECT_EQ(m_pButton->GetState(), DLG_BTN_STATE_DISABLED);
    EXPECT_TRUE(m_pButton->TestFlag(DLG_STATUS_MANUAL));
    for (uint32_t bits : {DLG_MOUSE_BIT_MOVED, DLG_MOUSE_BIT_LDOWN, DLG_MOUSE_BIT_LUP})
    {
        Mouse(m_pButton, *m_pMouse, 20, 20, bits);
        EXPECT_EQ(m_pButton->GetState(), DLG_BTN_STATE_DISABLED);
    }
    EXPECT_TRUE(m_pButton->DepressAsRadioButton());   // unselectable: answers true, nothing changes
    // Opening resets the states of the page's buttons; an unselectable one must come back
    // disabled, not normal.
    m_pDlg->OpenDialog(m_pPage);
    EXPECT_EQ(m_pButton->GetState(), DLG_BTN_STATE_DISABLED);   // opening resets to disabled
    m_pButton->SetSelectable();
    EXPECT_EQ(m_pButton->GetState(), DLG_BTN_STATE_NORMAL);
    EXPECT_FALSE(m_pButton->IsUnselectable());
}

TEST_F(ButtonTest, MouseLeaveReturnsAHighlightedButtonAndLeftUpIsAlwaysTaken)
{
    On(m_pButton, DLG_MOUSE_LEAVE, "rec");
    On(m_pButton, DLG_MOUSE_LBUTTONUP, "rec");
    m_pButton->SetState(DLG_BTN_STATE_HIGHLIGHTED, false);
    // Called directly, the leave handler returns the button to normal at once, without the 1 ms
    // timer and Update() that a mouse move away goes through.
    EXPECT_TRUE(m_pButton->OnMouseLeave());
    EXPECT_EQ(m_pButton->GetState(), DLG_BTN_STATE_NORMAL);
    EXPECT_TRUE(m_pButton->OnLButtonUp());
    m_pButton->DestroyEventHandlers();
    EXPECT_TRUE(m_pButton->OnLButtonUp());
    // Entries are the item's name and the event's number, in firing order: 4 from the leave, 7
    // from the first button-up. The second button-up is still taken but adds no entry, since its
    // handler is gone.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Ok:4", "Ok:7"}));
}
