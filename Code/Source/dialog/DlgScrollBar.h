// The scroll bar: an 18-pixel strip along its parent's right edge (vertical)
// or bottom edge (horizontal) with an arrow box at each end, a track and a
// thumb. An item creates its own bar as a child when its content does not
// fit and deletes it when it fits again. Both bars share one algorithm over
// an axis abstraction: the major axis runs along the bar, the minor across.
//
// The position counts the pixels of content scrolled; the range is the
// parent's content size along the major axis and the line step its text line
// height. A bar without room for its thumb, or with a step of 0, does not
// scroll by dragging; a zero divisor leaves the thumb at the track's start.
#pragma once

#include <cstdint>

#include "dialog/DlgItem.h"

class DlgScrollbar : public DlgItem
{
public:
    static constexpr int32_t kThickness = 18;
    static constexpr int32_t kMinThumb = 15;
    static constexpr uint32_t kFill = 0xC4AC72;
    static constexpr uint32_t kLight = 0xF4DD9F;
    static constexpr uint32_t kDark = 0x89794E;

    explicit DlgScrollbar(DlgItem* pParent);

    void InitDefaults() override;
    void ClassHook() override {}
    bool Draw(bool bForce) override;
    bool HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit) override;
    bool ShowsText() const override { return false; }
    bool CanTakeFocus() const override { return false; }
    int32_t GetLineHeight() const override;
    // True while the mouse rests in an arrow box: the hover timer repeats it.
    bool IsRepeating() const override;
    bool OnHoverRepeat() override;

    // ----- own operations, in table order ---------------------------------------
    virtual int32_t GetPosition() const { return m_iPosition; }
    virtual int32_t GetRange() const { return m_iRange; }
    // Takes the parent's rectangle, keeps the strip at its minor end and the
    // offsets at both ends; range and line step from the parent.
    virtual void Reposition();
    virtual void ScrollBy(int32_t iLines);
    virtual int32_t GetThumbOffset() const = 0;
    virtual LONG MinorStart(const RECT& r) const = 0;
    virtual LONG MinorEnd(const RECT& r) const = 0;
    virtual LONG MajorStart(const RECT& r) const = 0;
    virtual LONG MajorEnd(const RECT& r) const = 0;
    virtual int32_t GetParentContentSize() const = 0;
    virtual LONG MajorCoordinate(const POINT& p) const = 0;
    virtual int32_t GetStartOffset() const = 0;
    virtual int32_t GetEndOffset() const = 0;

    // position += delta, kept within 0 .. range - 1.
    void MovePosition(int32_t iDelta, int32_t iRange);
    // The bar less both arrow boxes, at least 1 pixel.
    int32_t GetTrackLength() const;
    // trunc(track / range x track), at least 15 (also for a range of 0).
    int32_t GetThumbLength() const;
    int32_t GetLineStep() const { return m_iLineStep; }
    bool IsVertical() const { return GetItemType() == DLG_KIND_VSCROLLBAR; }

    // The boxes of the bar's parts on the design screen.
    RECT TrackBox() const;
    RECT UpBox() const;
    RECT DownBox() const;
    RECT ThumbBox() const;

protected:
    // A rectangle from spans along the major and minor axes.
    virtual RECT FromAxes(LONG major0, LONG major1, LONG minor0, LONG minor1) const = 0;
    // The arrow key a press in an arrow box sends to the parent, 0 elsewhere.
    WPARAM ArrowKeyAt(const POINT& p) const;
    // Draws one part with its picture: stretched, or the strip cell for the
    // mouse (cell -1: stretched); the bevelled fill without the picture.
    void DrawPart(const char16_t* pName, const RECT& box, int32_t iCell);

    int32_t m_iPosition = 0;
    int32_t m_iRange = 0;
    int32_t m_iLineStep = 0;
};

class DlgHScrollbar : public DlgScrollbar
{
public:
    explicit DlgHScrollbar(DlgItem* pParent) : DlgScrollbar(pParent) {}
    int32_t GetItemType() const override { return DLG_KIND_HSCROLLBAR; }
    const char16_t* GetTypeName() const override { return u"HScrollbar"; }
    bool OnChange() override;
    int32_t GetThumbOffset() const override;
    LONG MinorStart(const RECT& r) const override { return r.top; }
    LONG MinorEnd(const RECT& r) const override { return r.bottom; }
    LONG MajorStart(const RECT& r) const override { return r.left; }
    LONG MajorEnd(const RECT& r) const override { return r.right; }
    int32_t GetParentContentSize() const override;
    LONG MajorCoordinate(const POINT& p) const override { return p.x; }
    int32_t GetStartOffset() const override { return 0; }
    int32_t GetEndOffset() const override;

protected:
    RECT FromAxes(LONG major0, LONG major1, LONG minor0, LONG minor1) const override
    {
        return RECT{major0, minor0, major1, minor1};
    }
};

class DlgVScrollbar : public DlgScrollbar
{
public:
    explicit DlgVScrollbar(DlgItem* pParent) : DlgScrollbar(pParent) {}
    int32_t GetItemType() const override { return DLG_KIND_VSCROLLBAR; }
    const char16_t* GetTypeName() const override { return u"VScrollbar"; }
    bool OnChange() override;
    int32_t GetThumbOffset() const override;
    LONG MinorStart(const RECT& r) const override { return r.left; }
    LONG MinorEnd(const RECT& r) const override { return r.right; }
    LONG MajorStart(const RECT& r) const override { return r.top; }
    LONG MajorEnd(const RECT& r) const override { return r.bottom; }
    int32_t GetParentContentSize() const override;
    LONG MajorCoordinate(const POINT& p) const override { return p.y; }
    int32_t GetStartOffset() const override;
    int32_t GetEndOffset() const override { return 0; }

protected:
    RECT FromAxes(LONG major0, LONG major1, LONG minor0, LONG minor1) const override
    {
        return RECT{minor0, major0, minor1, major1};
    }
};
