/*
 * Places, draws and operates a scroll bar for its parent item, with one algorithm for both
 * directions built on the axis accessors of the horizontal and vertical classes. Reposition takes
 * the content size and line step from the parent, and the thumb and drag calculations build on
 * them. Arrow boxes send key presses to the parent, while presses on the track and the wheel go
 * through ScrollBy. The vertical bar scrolls its parent by lines and places its thumb from the
 * parent's text line; the horizontal one works from its own pixel position and reports changes
 * through OnChange.
 */
#include "dialog/DlgScrollBar.h"

#include <algorithm>

#include "dialog/DlgMouseState.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgWidgetBody.h"
#include "dialog/ResBitmap.h"
#include "platform/win/WinApi.h"

DlgScrollbar::DlgScrollbar(DlgItem* pParent)
{
    SetParent(pParent);
    m_iPosition = 0;
    m_iLineStep = 0;
}

void DlgScrollbar::InitDefaults()
{
    DlgItem::InitDefaults();
    m_iPosition = 0;
    m_iLineStep = 0;
}

// ---------------------------------------------------------------------------
// Lengths and position

int32_t DlgScrollbar::GetTrackLength() const
{
    const RECT& r = GetRect();
    // The floor of 1 keeps later divisions and products meaningful on a bar shorter than its two
    // arrow boxes.
    return std::max<int32_t>(int32_t(MajorEnd(r) - MajorStart(r)) - 2 * kThickness, 1);
}

int32_t DlgScrollbar::GetThumbLength() const
{
    if (m_iRange <= 0)
        return kMinThumb;
    const double track = GetTrackLength();
    // The thumb takes the share of the track that the track takes of the content: a track of 200
    // over a range of 800 gives 50, while a range of 4000 gives 10, raised to 15. The cap at 1e9
    // keeps the conversion to int32_t in range.
    const double thumb = track / double(m_iRange) * track;
    return thumb < double(kMinThumb) ? kMinThumb : int32_t(std::min(thumb, 1e9));
}

void DlgScrollbar::MovePosition(int32_t iDelta, int32_t iRange)
{
    // The sum is formed in 64 bits, so a large delta cannot wrap before the limits are applied.
    int64_t pos = int64_t(m_iPosition) + iDelta;
    if (pos > iRange)
        pos = int64_t(iRange) - 1;
    if (pos < 0)
        pos = 0;
    m_iPosition = int32_t(pos);
}

int32_t DlgHScrollbar::GetThumbOffset() const
{
    if (m_iRange <= 0)
        return 0;
    // The thumb can travel over the track less its own length. With a track of 200, a thumb of 50,
    // a range of 800 and position 200 the offset is 200 * 150 / 800 = 37. The product is 64-bit
    // because two pixel counts can exceed 32 bits.
    return int32_t(int64_t(m_iPosition) * (GetTrackLength() - GetThumbLength()) / m_iRange);
}

int32_t DlgVScrollbar::GetThumbOffset() const
{
    const DlgItem* pParent = GetParent();
    if (!pParent)
        return 0;
    const int64_t lines = int64_t(pParent->GetLineCount()) - pParent->GetLinesPerPage();
    if (lines == 0)
        return 0;
    return int32_t(int64_t(pParent->GetTextLine()) * (GetTrackLength() - GetThumbLength()) / lines);
}

int32_t DlgHScrollbar::GetParentContentSize() const { return GetParent() ? GetParent()->GetContentWidth() : 0; }

int32_t DlgVScrollbar::GetParentContentSize() const { return GetParent() ? GetParent()->GetContentHeight() : 0; }

int32_t DlgHScrollbar::GetEndOffset() const
{
    // Ends the bar one thickness early, which leaves the corner to the vertical bar.
    return GetParent() && GetParent()->NeedsVScroll() ? -kThickness : 0;
}

int32_t DlgVScrollbar::GetStartOffset() const
{
    const DlgItem* pParent = GetParent();
    // Starts the bar one text line lower, so that it does not cover the header row.
    return pParent && pParent->HasHeaderRow() ? pParent->GetTextLineHeight() : 0;
}

void DlgScrollbar::Reposition()
{
    const DlgItem* pParent = GetParent();
    if (!pParent)
        return;
    const RECT& p = pParent->GetRect();
    // A parent narrower than the strip gets a bar of its own width instead of one that sticks out
    // past its minor start.
    const LONG minor0 = std::max<LONG>(MinorStart(p), MinorEnd(p) - kThickness);
    SetRect(FromAxes(MajorStart(p) + GetStartOffset(), MajorEnd(p) + GetEndOffset(), minor0, MinorEnd(p)), false,
            false);
    m_iRange = GetParentContentSize();
    m_iLineStep = pParent->GetTextLineHeight();
}

int32_t DlgScrollbar::GetLineHeight() const
{
    const DlgItem* pParent = GetParent();
    if (IsVertical() && pParent &&
        (pParent->GetItemType() == DLG_KIND_LISTBOX || pParent->GetItemType() == DLG_KIND_TEXTBOX))
        return pParent->GetLineHeight();
    return m_iLineStep;
}

void DlgScrollbar::ScrollBy(int32_t iLines)
{
    if (iLines == 0)
        return;
    if (IsVertical() && GetParent())
        GetParent()->ScrollLines(iLines < 0, iLines, true);
    const int32_t iOld = m_iPosition;
    // Lines become pixels here, so 3 lines of 16 move the position by 48. The 64-bit product is
    // clamped first because MovePosition takes a 32-bit delta.
    MovePosition(int32_t(std::clamp<int64_t>(int64_t(iLines) * GetLineHeight(), INT32_MIN, INT32_MAX)), m_iRange);
    // The vertical bar has already moved its parent through ScrollLines, so just the horizontal
    // one passes its new position on by OnChange.
    if (!IsVertical() && m_iPosition != iOld)
        OnChange();
}

bool DlgVScrollbar::OnChange()
{
    const int32_t iStep = GetLineHeight();
    if (GetParent() && iStep > 0)
        GetParent()->SetTextLine(m_iPosition / iStep);
    return false;
}

bool DlgHScrollbar::OnChange()
{
    if (GetParent() && m_iLineStep > 0)
        GetParent()->SetTextStart(m_iPosition / m_iLineStep);
    return false;
}

// ---------------------------------------------------------------------------
// Boxes

RECT DlgScrollbar::TrackBox() const
{
    const RECT& r = GetRect();
    return FromAxes(MajorStart(r) + kThickness, MajorEnd(r) - kThickness, MinorStart(r), MinorEnd(r));
}

RECT DlgScrollbar::UpBox() const
{
    const RECT& r = GetRect();
    return FromAxes(MajorStart(r), MajorStart(r) + kThickness, MinorEnd(r) - kThickness, MinorEnd(r));
}

RECT DlgScrollbar::DownBox() const
{
    const RECT& r = GetRect();
    return FromAxes(MajorEnd(r) - kThickness, MajorEnd(r), MinorEnd(r) - kThickness, MinorEnd(r));
}

RECT DlgScrollbar::ThumbBox() const
{
    const RECT& r = GetRect();
    // The thumb offset counts from the track's start, which lies one arrow box inside the bar.
    const LONG start = MajorStart(r) + GetThumbOffset() + kThickness;
    return FromAxes(start, start + GetThumbLength(), MinorEnd(r) - kThickness, MinorEnd(r));
}

namespace
{
bool InBox(const RECT& r, const POINT& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
}  // namespace

WPARAM DlgScrollbar::ArrowKeyAt(const POINT& p) const
{
    // On a bar shorter than two arrow boxes the boxes overlap, and the up or left one wins.
    if (InBox(UpBox(), p))
        return IsVertical() ? WPARAM(VK_UP) : WPARAM(VK_LEFT);
    if (InBox(DownBox(), p))
        return IsVertical() ? WPARAM(VK_DOWN) : WPARAM(VK_RIGHT);
    return 0;
}

// ---------------------------------------------------------------------------
// Drawing

void DlgScrollbar::DrawPart(const char16_t* pName, const RECT& box, int32_t iCell)
{
    ResItem* pGraphic = DlgFindWidgetGraphic(this, pName);
    // A strip cell needs both a cell number and a bitmap; another kind of graphic is stretched
    // over the box even when a cell was asked for.
    if (pGraphic && iCell >= 0 && pGraphic->IsBitmap())
    {
        DlgDrawStripCell(static_cast<ResBitmap*>(pGraphic), iCell, box);
        return;
    }
    if (pGraphic)
    {
        pGraphic->Draw(this, &box, true);
        return;
    }
    FillBevelRect(box, WithOpacityAlpha(kFill), true, WithOpacityAlpha(kLight), WithOpacityAlpha(kDark));
}

namespace
{
// Arrow cells: 0 normal, 1 with the mouse in the box, 2 also pressed.
int32_t ArrowCell(const DlgScrollbar& bar, const RECT& box)
{
    const DlgSys* pSys = bar.GetOwner() ? bar.GetOwner() : g_pDlgSys;
    if (!pSys)
        return 0;
    const POINT m = pSys->GetMouseState()->m_Position;
    if (m.x < box.left || m.x >= box.right || m.y < box.top || m.y >= box.bottom)
        return 0;
    return bar.IsPressed() ? 2 : 1;
}
}  // namespace

bool DlgScrollbar::Draw(bool bForce)
{
    // Read before the base class draws, so the decision below rests on the flag as it stood on
    // entry.
    const bool bPending = TestFlag(DLG_FLAG_REDRAW);
    const bool bDrawn = DlgItem::Draw(bForce);
    if (!GetParent() || !GetParent()->IsVisible() || !(bPending || bForce))
        return bDrawn;
    DrawPart(u"scrollbar", TrackBox(), -1);
    DrawPart(u"scrollbar_arrowup", UpBox(), ArrowCell(*this, UpBox()));
    DrawPart(u"scrollbar_arrowdown", DownBox(), ArrowCell(*this, DownBox()));
    // Drawn after the track, so the thumb lies on top of it.
    DrawPart(u"scrollbar_bar", ThumbBox(), -1);
    return true;
}

// ---------------------------------------------------------------------------
// Mouse

bool DlgScrollbar::HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit)
{
    DlgItem* pParent = GetParent();
    if (pHit->m_bHandled || !pParent || !pParent->IsVisible())
        return false;
    DlgItem::HandleMouse(pMouse, pHit);
    if (!pHit->m_bHandled)
        return false;
    const POINT m = pMouse->m_Position;
    if (IsPressed())
    {
        // An arrow press becomes a key for the parent, which decides how far to scroll; the drag
        // code below is skipped.
        if (const WPARAM key = ArrowKeyAt(m))
        {
            pParent->HandleKey(0, key, 0, false, false, false);
            return false;
        }
        const RECT& r = GetRect();
        const int64_t T = GetThumbLength();
        const int64_t s = MajorStart(r) + kThickness;
        const int64_t e = MajorEnd(r) - T - kThickness;
        const int64_t t = s + GetThumbOffset();
        const int64_t mc = MajorCoordinate(m);
        // Centres the thumb on the mouse. For a vertical bar from 0 to 236 with a thumb of 50 at
        // the start, s is 18 and e is 168; a press at 118 gives c = 93.
        const int64_t c = mc + T / 2 - T;
        int64_t start = t;
        if (s < mc && mc < t)
            start = std::max(s, c);
        else if (t < mc && mc < MajorEnd(r) - kThickness)
            start = std::min(e, c);
        const int32_t iStep = IsVertical() ? pParent->GetLineHeight() : m_iLineStep;
        if (e - s <= 0 || iStep <= 0)
            return false;   // no room to drag, or no lines to scroll by
        // Continuing that example, (93 - 18) / 150 = 0.5, so a range of 800 gives target 400. From
        // position 0 with a step of 16 that is ScrollBy(25). The division by iStep truncates, so a
        // move of less than a line does nothing.
        const double f = double(std::clamp<int64_t>(start - s, 0, e - s)) / double(e - s);
        const int64_t target = int64_t(double(m_iRange) * f);
        ScrollBy(int32_t((target - m_iPosition) / iStep));
        return false;
    }
    const int32_t iLines = pMouse->WheelLines();
    if (iLines != 0)
        ScrollBy(iLines);
    // Cleared after WheelLines has been read, so the same wheel movement is not counted again.
    pMouse->m_iWheelTotal = 0;
    return false;
}

bool DlgScrollbar::IsRepeating() const
{
    const DlgSys* pOwner = GetOwner() ? GetOwner() : g_pDlgSys;
    return pOwner && ArrowKeyAt(pOwner->GetMouseState()->m_Position) != 0;
}

bool DlgScrollbar::OnHoverRepeat()
{
    DlgItem::OnHoverRepeat();
    const DlgSys* pOwner = GetOwner() ? GetOwner() : g_pDlgSys;
    // Repeats the same key that HandleMouse sends for a press, looked up afresh from the current
    // mouse position, so moving to the other arrow box reverses the direction.
    if (GetParent() && pOwner)
        if (const WPARAM key = ArrowKeyAt(pOwner->GetMouseState()->m_Position))
            GetParent()->HandleKey(0, key, 0, false, false, false);
    return true;
}
