// Layout managers: how a container places its visible children when they
// change. Linear managers put the children in a row (horizontal) or a column
// (vertical), centred across; an AUTORESIZE container grows to fit them, any
// other container shares its length among them. A script manager hands the
// geometry to a script procedure; a grid manager moves nothing.
//
// Outer padding is the margin along the container's edges and the gap between
// cells; inner padding is added to each child's content size.
#pragma once

#include <cstdint>

#include "core/GSObject.h"

class DlgItem;

class DlgLayoutMgr
{
public:
    enum : int32_t
    {
        TYPE_NONE = 0,
        TYPE_VERTICAL = 1,
        TYPE_HORIZONTAL = 2,
        TYPE_GRID = 3,
        TYPE_SCRIPT = 4,
    };

    explicit DlgLayoutMgr(int32_t iType) : m_iType(iType) {}
    virtual ~DlgLayoutMgr() = default;
    // Lays out the container's visible children; true when it laid out.
    virtual bool Layout(DlgItem*) { return false; }

    int32_t GetType() const { return m_iType; }
    void SetOuterPadding(int32_t x, int32_t y) { m_iOuterX = x, m_iOuterY = y; }
    void SetInnerPadding(int32_t x, int32_t y) { m_iInnerX = x, m_iInnerY = y; }
    int32_t GetOuterX() const { return m_iOuterX; }
    int32_t GetOuterY() const { return m_iOuterY; }
    int32_t GetInnerX() const { return m_iInnerX; }
    int32_t GetInnerY() const { return m_iInnerY; }

    // The type of a word ("None", "Vertical", "Horizontal", "Grid", "Script",
    // any case); -1 for another word.
    static int32_t TypeFromName(const char16_t* pWord);
    // A new manager of type 1 to 4; null for another type.
    static DlgLayoutMgr* Create(int32_t iType);

protected:
    int32_t m_iType;
    int32_t m_iOuterX = 4, m_iOuterY = 4;
    int32_t m_iInnerX = 4, m_iInnerY = 4;
};

class DlgLinearLayoutMgr : public DlgLayoutMgr
{
public:
    // Axis 0: a row (major axis x); axis 1: a column (major axis y).
    DlgLinearLayoutMgr(int32_t iType, int32_t iAxis) : DlgLayoutMgr(iType), m_iAxis(iAxis) {}
    bool Layout(DlgItem* pContainer) override;
    int32_t GetAxis() const { return m_iAxis; }

protected:
    int32_t m_iAxis;
    int32_t m_iDefaultWidth = 16, m_iDefaultHeight = 16;   // for a child of content size 0
};

class DlgVerticalLayoutMgr : public DlgLinearLayoutMgr
{
public:
    DlgVerticalLayoutMgr() : DlgLinearLayoutMgr(TYPE_VERTICAL, 1) {}
};

class DlgHorizontalLayoutMgr : public DlgLinearLayoutMgr
{
public:
    DlgHorizontalLayoutMgr() : DlgLinearLayoutMgr(TYPE_HORIZONTAL, 0) {}
};

class DlgGridLayoutMgr : public DlgLayoutMgr
{
public:
    DlgGridLayoutMgr() : DlgLayoutMgr(TYPE_GRID) {}
};

class DlgScriptLayoutMgr : public DlgLayoutMgr
{
public:
    DlgScriptLayoutMgr() : DlgLayoutMgr(TYPE_SCRIPT) {}
    // Pushes outer x, outer y, inner x, inner y, the container's left, top,
    // right and bottom, its AUTORESIZE flag and its name, then executes the
    // callback in the container's interpreter.
    bool Layout(DlgItem* pContainer) override;
    void SetCallback(const GSObject& callback) { m_Callback = callback; }
    const GSObject& GetCallback() const { return m_Callback; }

private:
    GSObject m_Callback;
};
