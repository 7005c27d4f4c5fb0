// Drawing of a dialog item with its attached resources, and the size of its
// content.
#include "dialog/DlgItem.h"

void DlgItem::SetSizeToContent(bool bOn)
{
    SetFlag(DLG_FLAG_SIZETOCONTENT, bOn);
    if (!bOn)
        return;
    const SIZE content = GetContentSize();
    if (content.cx == 0 || content.cy == 0)
        return;
    const int32_t cx = m_Rect.left + GetWidth() / 2;
    const int32_t cy = m_Rect.top + GetHeight() / 2;
    const int32_t left = cx - content.cx / 2;
    const int32_t top = cy - content.cy / 2;
    SetRect(RECT{left, top, left + content.cx, top + content.cy}, false, false);
}
