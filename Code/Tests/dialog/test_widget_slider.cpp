// Sliders and progress bars: the track, ticks and thumb they draw on the
// null device, dragging the thumb, the progress bar that ignores the mouse,
// and ranges or tracks that would divide by zero.
#include "test_widget_fixture.h"

namespace
{
constexpr uint32_t kThumb = 0x648C8C8C;   // the thumb grey with opacity 100 as its alpha
constexpr uint32_t kTick = 0x64666666;

class SliderDrawTest : public WidgetDrawTest
{
protected:
    DlgSlider* Slider(RECT r)
    {
        auto* p = new DlgSlider(m_pDlg.get(), &r);
        return p;
    }
};
}  // namespace

TEST_F(SliderDrawTest, AHorizontalSliderDrawsItsTicksAndThumb)
{
    DlgSlider* s = Slider({0, 0, 100, 20});
    EXPECT_TRUE(s->IsHorizontal());
    s->SetPosition(50);
    EXPECT_EQ(s->GetTrackRect(), (RECT{10, 9, 90, 11}));
    EXPECT_EQ(s->GetThumbRect(), (RECT{45, 4, 55, 22}));

    ClearScreen();
    EXPECT_TRUE(s->Draw(true));
    const std::vector<uint32_t> px = Pixels();
    // The fill inside the bevel; top and left light, bottom dark.
    EXPECT_EQ(BoundsOf(px, kThumb), (RECT{46, 5, 55, 21}));
    EXPECT_EQ(px[4 * 800 + 45], 0xFFB2B2B2u);
    EXPECT_EQ(px[21 * 800 + 50], 0xFF666666u);
    // Eleven tick columns from x = 10 in steps of 7.9, from the track top down
    // (20 + 6) / 7 + 1 = 4 pixels; the track line itself is not filled.
    std::vector<int> columns;
    for (int x = 0; x < 100; ++x)
        if (px[9 * 800 + x] == kTick)
            columns.push_back(x);
    EXPECT_EQ(columns, (std::vector<int>{10, 17, 25, 33, 41, 57, 65, 73, 81, 89}));   // 49 lies under the thumb
    EXPECT_EQ(px[12 * 800 + 10], kTick);
    EXPECT_EQ(px[13 * 800 + 10], 0u);

    // Without ticks the track line is filled instead.
    s->SetShowTicks(false);
    ClearScreen();
    s->Draw(true);
    EXPECT_EQ(BoundsOf(Pixels(), 0x64666666), (RECT{10, 9, 90, 11}));

    // Nothing for an invisible slider or without a pending redraw.
    ClearScreen();
    s->SetVisible(false);
    EXPECT_TRUE(s->Draw(true));
    EXPECT_EQ(BoundsOf(Pixels(), kThumb), (RECT{800, 600, 0, 0}));
}

TEST_F(SliderDrawTest, ThumbAndFillRectanglesFollowTheFraction)
{
    struct Case { RECT rect; bool progress; int32_t lo, hi, pos; RECT expect; } cases[] = {
        {{0, 0, 100, 20}, false, 0, 100, 0, {5, 4, 15, 22}},
        {{0, 0, 100, 20}, false, 0, 100, 100, {85, 4, 95, 22}},
        {{0, 0, 20, 100}, false, 0, 100, 50, {-1, 45, 21, 55}},          // vertical: the top is the minimum
        {{0, 0, 100, 20}, true, 0, 100, 25, {0, -3, 25, 23}},
        {{10, 100, 30, 200}, true, 0, 10, 5, {7, 150, 33, 200}},        // vertical fill grows upward
        {{0, 0, 100, 20}, true, 5, 5, 5, {0, -3, 0, 23}},                // empty range: the fraction 0
    };
    for (const Case& c : cases)
    {
        DlgSlider* s = Slider(c.rect);
        s->SetProgressBar(c.progress);
        s->SetMinimum(c.lo);
        s->SetMaximum(c.hi);
        s->SetPosition(c.pos);
        EXPECT_EQ(s->GetThumbRect(), c.expect) << c.rect << " " << c.pos;
    }
}

TEST_F(SliderDrawTest, APressedSliderFollowsTheMouseAndFiresOnChange)
{
    int changes = 0;
    struct Counting : DlgSlider
    {
        using DlgSlider::DlgSlider;
        bool OnChange() override { return ++*m_pCount, true; }
        int* m_pCount = nullptr;
    };
    RECT r{0, 0, 100, 20};
    auto* c = new Counting(m_pDlg.get(), &r);
    c->m_pCount = &changes;
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    struct Step { int32_t x; uint32_t bits; int32_t lo, hi; int32_t pos; } steps[] = {
        {50, DLG_MOUSE_BIT_LDOWN, 0, 100, 50},    // t = 40, L = 80: trunc(101 x 0.5)
        {5, DLG_MOUSE_BIT_MOVED, 0, 100, 0},      // left of the track: the minimum
        {95, DLG_MOUSE_BIT_MOVED, 0, 100, 100},   // right of it: the maximum
        {50, DLG_MOUSE_BIT_MOVED, 10, 20, 15},    // 10 + trunc(11 x 0.5)
        {80, DLG_MOUSE_BIT_LUP, 10, 20, 15},      // released: no more dragging
        {80, DLG_MOUSE_BIT_MOVED, 10, 20, 15},
    };
    for (const Step& st : steps)
    {
        c->SetMinimum(st.lo);
        c->SetMaximum(st.hi);
        Mouse(c, mouse, st.x, 10, st.bits);
        EXPECT_EQ(c->GetPosition(), st.pos) << st.x;
    }
    EXPECT_EQ(changes, 4);

    // A progress bar ignores clicks and drags, and takes no pressed mark.
    DlgSlider* bar = Slider({0, 50, 100, 70});
    bar->SetProgressBar(true);
    bar->SetPosition(30);
    Mouse(bar, mouse, 10, 60, DLG_MOUSE_BIT_LDOWN);
    Mouse(bar, mouse, 90, 60, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(bar->GetPosition(), 30);
    EXPECT_FALSE(bar->IsPressed());
}

TEST_F(SliderDrawTest, DegenerateSlidersNeitherDivideByZeroNorLoop)
{
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    // A slider too narrow for a track: the position stays.
    DlgSlider* thin = Slider({0, 0, 1, 1});
    thin->SetPosition(7);
    Mouse(thin, mouse, 0, 0, DLG_MOUSE_BIT_LDOWN);
    EXPECT_EQ(thin->GetPosition(), 7);
    // Tick frequencies of 0 or below draw no ticks; an empty range draws
    // the thumb at the start, over the first ticks.
    for (int32_t freq : {0, -3, 10})
    {
        DlgSlider* s = Slider({0, 100, 22, 120});
        s->SetTickFrequency(freq);
        s->SetMinimum(4);
        s->SetMaximum(4);
        ClearScreen();
        EXPECT_TRUE(s->Draw(true));
        EXPECT_EQ(s->GetThumbRect().left, 1);
        const RECT ticks = BoundsOf(Pixels(), kTick);
        if (freq > 0)
            EXPECT_EQ(ticks, (RECT{6, 109, 19, 113})) << freq;
        else
            EXPECT_EQ(ticks, (RECT{800, 600, 0, 0})) << freq;
    }
    // A track of one pixel has a tick step of 0: one column, no endless loop.
    DlgSlider* tiny = Slider({0, 200, 3, 203});
    EXPECT_TRUE(tiny->Draw(true));
}
