/*
 * Implements an item that shows a value between a minimum and a maximum, either as a slider the
 * mouse can move or as a progress bar that ignores it. GetFraction turns the value into a share of
 * the range, GetThumbRect turns that share into a rectangle, and Draw paints it over the track,
 * the ticks or the base item. HandleMouse runs the other way, from mouse position to value, and
 * calls OnChange when the value differs.
 */
#include "dialog/DlgSlider.h"

#include <algorithm>

#include "dialog/DlgMouseState.h"
#include "dialog/ResItem.h"

void DlgSlider::InitClassDefaults()
{
    m_iMinimum = 0;
    m_iMaximum = 100;
    m_iPosition = 0;
    m_iTickFrequency = 10;
    m_bShowTicks = 1;
    OnPlaced();
    m_pGraphic = nullptr;
    m_bProgressBar = 0;
}

void DlgSlider::InitDefaults()
{
    DlgItem::InitDefaults();
    InitClassDefaults();
    // Set apart from InitClassDefaults, which leaves the orientation as it is.
    m_bHorizontal = 1;
}

void DlgSlider::CopyClassFields(const DlgSlider& other)
{
    m_iMinimum = other.m_iMinimum;
    m_iMaximum = other.m_iMaximum;
    m_iPosition = other.m_iPosition;
    m_iTickFrequency = other.m_iTickFrequency;
    m_bShowTicks = other.m_bShowTicks;
    m_bHorizontal = other.m_bHorizontal;
    m_pGraphic = other.m_pGraphic;
    m_bProgressBar = other.m_bProgressBar;
}

double DlgSlider::GetFraction() const
{
    if (m_iMaximum == m_iMinimum)
        return 0.0;
    // Both differences are taken in double, so a very wide range cannot overflow int32_t. The
    // result is not clamped: a position outside the range gives a fraction outside 0 to 1.
    return (double(m_iPosition) - m_iMinimum) / (double(m_iMaximum) - m_iMinimum);
}

RECT DlgSlider::GetTrackRect() const
{
    const RECT& r = GetRect();
    const int32_t W = GetWidth(), H = GetHeight();
    RECT t;
    if (m_bHorizontal)
    {
        // A tenth of the width, rounded up, stays free at each end; 205 gives 21. HandleMouse uses
        // the same margin, and the two must agree for the thumb to land under the mouse.
        const int32_t m = (W + 9) / 10;
        t.left = r.left + m;
        t.right = r.right - m;
        // Together with the shift by 2 below, this gives a line two pixels thick around the
        // middle: a height of 20 yields 9 to 11.
        t.top = r.top + (H + 1) / 2 - 3;
        t.bottom = t.top + 2;
        t.top += 2, t.bottom += 2;
    }
    else
    {
        const int32_t m = (H + 9) / 10;
        t.top = r.top + m;
        t.bottom = r.bottom - m;
        t.left = r.left + (W + 1) / 2 - 3;
        t.right = t.left + 2;
        t.left += 2, t.right += 2;
    }
    return t;
}

RECT DlgSlider::GetThumbRect() const
{
    const RECT& r = GetRect();
    const int32_t W = GetWidth(), H = GetHeight();
    const double q = GetFraction();
    RECT R = r;
    if (m_bProgressBar)
    {
        if (m_bHorizontal)
        {
            R.right = r.left + LONG(W * q);
            // The fill extends past the item on both sides by about an eighth of its height, 3
            // pixels for a height of 20.
            const int32_t e = ((H + 3) / 4 + 1) / 2;
            R.top = r.top - e;
            R.bottom = r.bottom + e;
        }
        else
        {
            // A vertical progress bar grows upwards from the bottom, whereas a vertical slider has
            // its minimum at the top.
            R.top = r.bottom + LONG((r.top - r.bottom) * q);
            const int32_t e = ((W + 3) / 4 + 1) / 2;
            R.left = r.left - e;
            R.right = r.right + e;
        }
        return R;
    }
    const RECT t = GetTrackRect();
    if (m_bHorizontal)
    {
        // For a width of 200 and a fraction of 0.25 the track runs from 20 to 180, x is 60 and k
        // is 10, so the thumb covers 50 to 70.
        const LONG x = t.left + LONG((t.right - t.left) * q);
        const int32_t k = ((W + 9) / 10 + 1) / 2;
        return RECT{x - k, t.top - (H - 10) / 2, x + k, t.bottom + (H + 3) / 2};
    }
    const LONG y = t.top + LONG((t.bottom - t.top) * q);
    const int32_t k = ((H + 9) / 10 + 1) / 2;
    const int32_t j = (W + 1) / 2;
    return RECT{t.left - j, y - k, t.right + j, y + k};
}

void DlgSlider::DrawTicks(const RECT& t) const
{
    if (m_iTickFrequency < 1)
        return;
    const uint32_t colour = WithOpacityAlpha(kTickGrey);
    if (m_bHorizontal)
    {
        const LONG span = (GetHeight() + 6) / 7 + 1;
        // The frequency is the number of intervals, not their spacing: 10 on a track from 20 to
        // 180 gives steps of 15.9 and eleven ticks. The 1 taken off keeps the last tick inside the
        // track.
        const double step = double(t.right - t.left - 1) / m_iTickFrequency;
        for (double x = t.left; x <= t.right; x += step)
        {
            FillBevelRect(RECT{LONG(x), t.top, LONG(x) + 1, t.top + span}, colour, false, 0, 0);
            // On a track of one pixel or less the step would never carry x past the end, so one
            // tick is drawn and the loop stops.
            if (step <= 0.0)
                break;
        }
    }
    else
    {
        const LONG span = (GetWidth() + 6) / 7 + 1;
        const double step = double(t.bottom - t.top - 1) / m_iTickFrequency;
        for (double y = t.top; y <= t.bottom; y += step)
        {
            FillBevelRect(RECT{t.left, LONG(y), t.left + span, LONG(y) + 1}, colour, false, 0, 0);
            if (step <= 0.0)
                break;
        }
    }
}

bool DlgSlider::Draw(bool bForce)
{
    // A hidden slider keeps its redraw flag, so it is still due for drawing once it becomes
    // visible.
    if ((!bForce && !TestFlag(DLG_FLAG_REDRAW)) || !IsVisible())
        return true;
    const RECT track = GetTrackRect();
    if (!m_bProgressBar && !m_bShowTicks)
        FillBevelRect(track, WithOpacityAlpha(kTrackGrey), false, 0, 0);
    if (m_bProgressBar)
        DlgItem::Draw(bForce);
    else if (m_bShowTicks)
        DrawTicks(track);
    const RECT thumb = GetThumbRect();
    if (m_pGraphic)
        m_pGraphic->Draw(this, &thumb, true);
    else
        FillBevelRect(thumb, WithOpacityAlpha(kThumbGrey), true, kBevelLight, kBevelDark);
    SetFlag(DLG_FLAG_REDRAW, false);
    return true;
}

bool DlgSlider::HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit)
{
    if (m_bProgressBar)
        return false;
    DlgItem::HandleMouse(pMouse, pHit);
    if (!pHit->m_bHandled || !IsPressed())
        return false;
    const RECT& r = GetRect();
    double t, L;
    if (m_bHorizontal)
    {
        const int32_t g = (GetWidth() + 9) / 10;
        t = pMouse->m_Position.x - r.left - g;
        L = GetWidth() - 2.0 * g;
    }
    else
    {
        const int32_t g = (GetHeight() + 9) / 10;
        t = pMouse->m_Position.y - (r.top + g);
        L = GetHeight() - 2.0 * g;
    }
    if (L <= 0.0)
        return false;   // no track to slide along
    const double o = std::clamp(t, 0.0, L);
    int32_t iNew;
    // The ends are set directly because the formula below divides the track into one equal share
    // per value. With 0 to 100 on a length of 160, offset 80 gives 101 * 80 / 160 = 50, but offset
    // 160 would give 101, one past the maximum.
    if (o == 0.0)
        iNew = m_iMinimum;
    else if (o == L)
        iNew = m_iMaximum;
    else
        iNew = int32_t(int64_t(m_iMinimum) + int64_t((double(m_iMaximum) - m_iMinimum + 1.0) * o / L));
    const int32_t iOld = m_iPosition;
    // Stored before OnChange runs, so a handler that reads the position sees the new value.
    m_iPosition = iNew;
    if (iNew != iOld)
        OnChange();
    return false;
}
