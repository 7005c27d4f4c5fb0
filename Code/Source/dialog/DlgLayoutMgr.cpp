/*
 * Turns a type word or number into a layout manager and places a container's visible children with
 * it. The linear manager computes everything as major and minor lengths, so one routine serves
 * both rows and columns, and ToRect maps each result back to x and y. It first collects the
 * visible children, then either grows the container around them or divides the container's length
 * among them, and PlaceInCell positions each one. The script manager moves nothing itself: it
 * pushes the geometry and runs its callback.
 */
#include "dialog/DlgLayoutMgr.h"

#include <algorithm>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"

namespace
{
// The index is the type number, so "Grid" at index 3 is TYPE_GRID. A new word must keep this order
// and also raise the bound of the loop in TypeFromName.
const char16_t* const kTypeNames[] = {u"None", u"Vertical", u"Horizontal", u"Grid", u"Script"};

// Halves and rounds down for negative values too: 5 gives 2 and -5 gives -3, where plain division
// would give -2.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// A rectangle seen along a linear manager's axes.
struct AxisRect
{
    int32_t iMajorStart, iMinorStart, iMajorLength, iMinorLength;
};

// RECT holds end coordinates, so the lengths are added here. Major start 10 and length 20 with
// minor start 5 and length 8 give {10, 5, 30, 13} on axis 0 and {5, 10, 13, 30} on axis 1.
RECT ToRect(const AxisRect& a, int32_t iAxis)
{
    if (iAxis == 0)
        return RECT{a.iMajorStart, a.iMinorStart, a.iMajorStart + a.iMajorLength, a.iMinorStart + a.iMinorLength};
    return RECT{a.iMinorStart, a.iMajorStart, a.iMinorStart + a.iMinorLength, a.iMajorStart + a.iMajorLength};
}

int32_t Major(const SIZE& s, int32_t iAxis) { return iAxis == 0 ? s.cx : s.cy; }
int32_t Minor(const SIZE& s, int32_t iAxis) { return iAxis == 0 ? s.cy : s.cx; }

// Centres the child across the cell by its content size and gives it the cell.
void PlaceInCell(DlgItem* pChild, AxisRect cell, int32_t iAxis)
{
    // A child without a content size fills the cell. In a cell 40 across, a child of 30 moves in
    // by 5, while one of 50 starts 5 before the cell and overhangs both sides equally.
    int32_t s = Minor(pChild->GetContentSize(), iAxis);
    if (s <= 0)
        s = cell.iMinorLength;
    cell.iMinorStart += FloorHalf(cell.iMinorLength - s);
    cell.iMinorLength = s;
    pChild->SetRect(ToRect(cell, iAxis), false, true);
}
}  // namespace

int32_t DlgLayoutMgr::TypeFromName(const char16_t* pWord)
{
    if (!pWord)
        return -1;
    for (int32_t i = 0; i < 5; ++i)
        if (WStrICmp(pWord, kTypeNames[i]) == 0)
            return i;
    return -1;
}

DlgLayoutMgr* DlgLayoutMgr::Create(int32_t iType)
{
    switch (iType)
    {
    // The caller owns the new manager. TYPE_NONE and the -1 of TypeFromName both end in the
    // default case and give null.
    case TYPE_VERTICAL: return new DlgVerticalLayoutMgr;
    case TYPE_HORIZONTAL: return new DlgHorizontalLayoutMgr;
    case TYPE_GRID: return new DlgGridLayoutMgr;
    case TYPE_SCRIPT: return new DlgScriptLayoutMgr;
    default: return nullptr;
    }
}

bool DlgLinearLayoutMgr::Layout(DlgItem* pContainer)
{
    if (!pContainer)
        return false;
    const int32_t iAxis = m_iAxis;
    const int32_t om = iAxis == 0 ? m_iOuterX : m_iOuterY;
    const int32_t on = iAxis == 0 ? m_iOuterY : m_iOuterX;
    const int32_t im = iAxis == 0 ? m_iInnerX : m_iInnerY;
    const POINT pos = pContainer->GetPosition();
    const int32_t iMajorPos = iAxis == 0 ? pos.x : pos.y;
    const int32_t iMinorPos = iAxis == 0 ? pos.y : pos.x;

    // The visible children first: a child's own layout may not change the list.
    std::vector<DlgItem*> children;
    for (DlgItemNode* pNode = pContainer->Children().Head(); pNode; pNode = pNode->next)
        if (pNode->item->IsVisible())
            children.push_back(pNode->item);

    if (pContainer->TestFlag(DLG_FLAG_AUTORESIZE))
    {
        int32_t iLargestX = 0, iLargestY = 0;
        for (const DlgItem* pChild : children)
        {
            const SIZE s = pChild->GetContentSize();
            iLargestX = std::max(iLargestX, s.cx + m_iInnerX);
            iLargestY = std::max(iLargestY, s.cy + m_iInnerY);
        }
        if (iLargestX <= 0)
            iLargestX = m_iDefaultWidth;
        if (iLargestY <= 0)
            iLargestY = m_iDefaultHeight;
        // All cells share this cross length, that of the largest child with its inner padding, so
        // the children are centred on one line.
        const int32_t M = iAxis == 0 ? iLargestY : iLargestX;

        // The offset ends as the container's full length. With outer and inner padding 4 and
        // children of 20 and 30, the cells start at 4 and 32 with lengths 24 and 34, and the
        // offset ends at 70, the closing margin included.
        int32_t offset = om;
        for (DlgItem* pChild : children)
        {
            int32_t iMajorSize = Major(pChild->GetContentSize(), iAxis);
            if (iMajorSize <= 0)
                iMajorSize = iAxis == 0 ? m_iDefaultWidth : m_iDefaultHeight;
            iMajorSize += im;
            PlaceInCell(pChild, AxisRect{iMajorPos + offset, iMinorPos + on, iMajorSize, M}, iAxis);
            offset += om + iMajorSize;
        }
        pContainer->SetRect(ToRect(AxisRect{iMajorPos, iMinorPos, offset, M + 2 * on}, iAxis), false, false);
        return true;
    }

    // The children share the container; an empty or too small container gives
    // empty cells, never inverted ones.
    if (children.empty())
        return true;
    const RECT& r = pContainer->GetRect();
    const int32_t iMajorLength = iAxis == 0 ? r.right - r.left : r.bottom - r.top;
    const int32_t iMinorLength = iAxis == 0 ? r.bottom - r.top : r.right - r.left;
    int32_t available = iMajorLength - om;
    const int32_t iMinorRoom = std::max(iMinorLength - 2 * on, 0);
    int32_t n = static_cast<int32_t>(children.size());
    int32_t offset = om;
    for (DlgItem* pChild : children)
    {
        // Dividing what is left by the children left hands the rounding remainder to later cells.
        // A length of 104 with padding 4 and three children gives shares of 33, 33 and 34; the
        // cells are 29, 29 and 30 long and the last ends at 100. The check for an empty list keeps
        // n above 0 here.
        const int32_t share = available / n;
        available -= share;
        --n;
        const AxisRect cell{iMajorPos + offset, iMinorPos + on, std::max(share - om, 0), iMinorRoom};
        offset += share;
        PlaceInCell(pChild, cell, iAxis);
    }
    return true;
}

bool DlgScriptLayoutMgr::Layout(DlgItem* pContainer)
{
    DlgSys* pOwner = pContainer ? pContainer->GetOwner() : nullptr;
    GSInterpreter* p = pOwner ? pOwner->GetInterpreter() : nullptr;
    if (!p)
        return true;
    const RECT& r = pContainer->GetRect();
    // The callback depends on this order, so moving or adding a value changes what scripts
    // receive.
    for (int32_t v : {m_iOuterX, m_iOuterY, m_iInnerX, m_iInnerY, int32_t(r.left), int32_t(r.top),
                      int32_t(r.right), int32_t(r.bottom)})
        p->PushInteger(v);
    p->PushBool(pContainer->TestFlag(DLG_FLAG_AUTORESIZE));
    // A missing name is pushed as an empty string, which keeps the number of pushed values at ten.
    p->PushString(pContainer->GetName() ? pContainer->GetName() : u"");
    p->Execute(m_Callback);
    return true;
}
