// Drawing of a dialog item with its attached resources: the list of attached
// resources (the item's font kept last, so its text goes over the pictures),
// the references held while the item is open, the size of its content, the
// base drawing pass and the hand-off of pictures and text to the resources.
#include <algorithm>
#include <vector>

#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/ResBitmap.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "dialog/TextItem.h"
#include "render/cBillboardSprite.h"
#include "render/cRenderStateManager.h"

namespace
{
// Keeps the links between an item and its resources in step on both sides, and draws the item by
// walking those links from head to tail. Attaching, sorting and detaching change the item's list
// together with the user record in the resource, which points back at the list node. Draw asks
// each resource to draw; a resource reaches the item again through g_ResDlgCalls, whose drawing
// entries end in DrawGraphic and DrawText, where the item's own opacity, text and caret come in.
// InstallDlgItemResourceCalls has to run before a resource uses that table.
constexpr int32_t kScrollbarThickness = 18;

// Falls back on the global system for an item without an owner. The result can still be null, so
// Draw and DrawGraphic test it before they switch blending.
DlgSys* DrawingSystem(const DlgItem* pItem) { return pItem->GetOwner() ? pItem->GetOwner() : g_pDlgSys; }

POINT CentreOf(const RECT& r) { return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2}; }

bool NamesEqual(const std::u16string& a, const char16_t* b) { return b && a == b; }

// The lines of a multi-line item as the font draws them.
class ItemLines : public ResFont::LineSource
{
public:
    // The item must have a text, since the getters use m_pText unchecked; DrawText builds this
    // adapter only after testing that pointer.
    explicit ItemLines(DlgItem* pItem) : m_pItem(pItem), m_pText(pItem->GetTextItem()) {}
    int32_t LineCount() const override { return m_pText->GetLineCount(); }
    const char16_t* Line(int32_t i) const override { return m_pText->GetLine(i).c_str(); }
    int32_t FirstVisibleLine() const override { return m_pText->GetFirstLine(); }
    int32_t CaretLine() const override { return m_pItem->GetCaretLine(); }
    int32_t CaretColumn() const override { return m_pItem->GetCaretColumn(); }
    void SetVisibleLines(int32_t n) override { m_pItem->FollowCaret(n); }

private:
    DlgItem* m_pItem;
    const TextItem* m_pText;
};

// A resource that goes away: its users drop their links without releasing it.
void DetachCall(DlgItem* pItem, const char16_t* pName)
{
    // The name is enough to find the link, because AttachResource refuses a second resource of the
    // same name.
    if (DlgResourceNode* pNode = pItem ? pItem->FindResourceByName(pName) : nullptr)
        pItem->DetachLink(pNode, false);
}

bool DrawGraphicCall(DlgItem* pItem, ResBitmap* pBitmap, const RECT* pRect, bool bBlend)
{
    return pItem && pItem->DrawGraphic(pBitmap, pRect, bBlend);
}

bool DrawTextCall(DlgItem* pItem, ResFont* pFont, const RECT* pRect, bool)
{
    return pItem && pItem->DrawText(pFont, pRect);
}

const RECT* ItemRectCall(const DlgItem* pItem) { return pItem ? &pItem->GetRect() : nullptr; }
}  // namespace

void InstallDlgItemResourceCalls()
{
    g_ResDlgCalls.detachResource = &DetachCall;
    g_ResDlgCalls.drawGraphic = &DrawGraphicCall;
    g_ResDlgCalls.drawText = &DrawTextCall;
    g_ResDlgCalls.itemRect = &ItemRectCall;
    g_ResDlgCalls.accountMemory = &DlgAccountMemory;
}

// ---------------------------------------------------------------------------
// Attached resources

void DlgItem::AttachResource(ResItem* pResource)
{
    if (!pResource || FindResourceByName(pResource->GetName().c_str()))
        return;
    DlgResourceNode* pNode = m_Resources.PushBack(pResource);
    if (!pNode)
        return;
    // Must come before SortResources, which looks this user record up to correct its link when
    // resources change nodes.
    pResource->AddUser(this, pNode);
    ++m_iResourceCount;
    SortResources();
    // After the sort pNode may hold another resource: attaching B to [A, font] gives [A, B, font],
    // and the node made for B now holds the font. The reference is therefore taken through
    // pResource. A closed item takes none here; AcquireResources does it later.
    if (IsOpen())
        pResource->AddRef(this);
    ReapplySizeToContent();
}

DlgResourceNode* DlgItem::FindResourceLink(const ResItem* pResource) const
{
    for (DlgResourceNode* pNode = m_Resources.Head(); pNode; pNode = pNode->next)
        if (pNode->item == pResource)
            return pNode;
    return nullptr;
}

DlgResourceNode* DlgItem::FindResourceByName(const char16_t* pName) const
{
    if (!pName)
        return nullptr;
    for (DlgResourceNode* pNode = m_Resources.Head(); pNode; pNode = pNode->next)
        if (NamesEqual(pNode->item->GetName(), pName))
            return pNode;
    return nullptr;
}

// Takes down both ends of a link. pNode must be a node of this item's list; its resource is read
// first because the node cannot be used after RemoveNode.
void DlgItem::DetachLink(DlgResourceNode* pNode, bool bRelease)
{
    ResItem* pResource = pNode->item;
    if (bRelease)
        pResource->Release(this, false);
    pResource->RemoveUser(this, pNode);
    m_Resources.RemoveNode(pNode);
    --m_iResourceCount;
}

void DlgItem::DetachResource(ResItem* pResource)
{
    if (DlgResourceNode* pNode = FindResourceLink(pResource))
        DetachLink(pNode, true);
}

void DlgItem::DetachResourceByName(const char16_t* pName)
{
    if (DlgResourceNode* pNode = FindResourceByName(pName))
        DetachLink(pNode, true);
}

void DlgItem::DetachResourcesOfType(int32_t iType)
{
    for (DlgResourceNode* pNode = m_Resources.Head(); pNode;)
    {
        // Read before DetachLink, which removes the current node from the list.
        DlgResourceNode* pNext = pNode->next;
        if (pNode->item->GetType() == iType)
            DetachLink(pNode, true);
        pNode = pNext;
    }
}

void DlgItem::DetachAllResources()
{
    while (DlgResourceNode* pNode = m_Resources.Head())
        DetachLink(pNode, true);
}

// Changes which resource each node holds and leaves the nodes in place. For [A, font, B] the first
// node keeps A, the second gets B and the third the font. Nothing happens without a font name, or
// when the font is not attached or is already last.
void DlgItem::SortResources()
{
    const char16_t* pFontName = m_pText ? m_pText->GetFontName() : nullptr;
    if (!pFontName)
        return;
    DlgResourceNode* pFont = FindResourceByName(pFontName);
    if (!pFont || pFont == m_Resources.Tail())
        return;
    // The font's link moves to the end; the others keep their order.
    std::vector<ResItem*> order;
    for (DlgResourceNode* pNode = m_Resources.Head(); pNode; pNode = pNode->next)
        if (pNode != pFont)
            order.push_back(pNode->item);
    order.push_back(pFont->item);
    DlgResourceNode* pNode = m_Resources.Head();
    for (ResItem* pResource : order)
    {
        if (pNode->item != pResource)
        {
            pNode->item = pResource;
            // DetachLink later passes the node to RemoveUser, so a user record still naming the
            // old node would no longer match the list.
            if (ResUser* pUser = pResource->FindUser(this))
                pUser->m_pLink = pNode;
        }
        pNode = pNode->next;
    }
}

void DlgItem::AcquireResources()
{
    for (DlgResourceNode* pNode = m_Resources.Head(); pNode; pNode = pNode->next)
        pNode->item->AddRef(this);
    ReapplySizeToContent();
}

// Gives the references back but keeps the links, so AcquireResources can take them again from the
// same list.
void DlgItem::ReleaseResources(bool bForce)
{
    for (DlgResourceNode* pNode = m_Resources.Head(); pNode; pNode = pNode->next)
        pNode->item->Release(this, bForce);
}

void DlgItem::PlaySound(ResItem* pResource)
{
    if (pResource)
        pResource->Play(this);
}

// ---------------------------------------------------------------------------
// Content size

SIZE DlgItem::GetContentSize() const
{
    // m_ContentSize counts only while nothing is attached. With resources of which none is a
    // graphic the result is 0 by 0, and SetSizeToContent then leaves the rectangle alone.
    if (m_Resources.IsEmpty())
        return m_ContentSize;
    SIZE size{0, 0};
    for (DlgResourceNode* pNode = m_Resources.Head(); pNode; pNode = pNode->next)
    {
        ResItem* pResource = pNode->item;
        if (!pResource->IsGraphic())
            continue;
        const ResGraphic* pGraphic = static_cast<const ResGraphic*>(pResource);
        SIZE s = pGraphic->GetSize();
        // Only a size of zero both ways is replaced by a measurement: for a font, the width of the
        // item's text and one line height.
        if (s.cx == 0 && s.cy == 0)
        {
            if (pResource->GetType() == ResItem::RES_FONT && m_pText)
            {
                const ResFont* pFont = static_cast<const ResFont*>(pResource);
                const char16_t* pText = GetDisplayText();
                const int32_t n = pText ? static_cast<int32_t>(std::char_traits<char16_t>::length(pText)) : 0;
                s = SIZE{pText ? pFont->GetTextWidth(pText, n) : 0, pFont->GetLineHeight()};
            }
            else
            {
                s = SIZE{pGraphic->GetWidth(), pGraphic->GetHeight()};
            }
        }
        // Width and height grow separately, so graphics of 64x16 and 32x40 give 64x40.
        size.cx = std::max(size.cx, s.cx);
        size.cy = std::max(size.cy, s.cy);
    }
    return size;
}

void DlgItem::SetSizeToContent(bool bOn)
{
    SetFlag(DLG_FLAG_SIZETOCONTENT, bOn);
    if (!bOn)
        return;
    const SIZE content = GetContentSize();
    if (content.cx == 0 || content.cy == 0)
        return;
    // The item is resized around its centre. With edges at 100 and 200 the centre is 150, and
    // content 65 wide gives left 150 - 32 = 118 and right 183; adding the full size to the left
    // edge keeps the odd pixel.
    const int32_t cx = m_Rect.left + GetWidth() / 2;
    const int32_t cy = m_Rect.top + GetHeight() / 2;
    const int32_t left = cx - content.cx / 2;
    const int32_t top = cy - content.cy / 2;
    SetRect(RECT{left, top, left + content.cx, top + content.cy}, false, false);
}

// ---------------------------------------------------------------------------
// Drawing

bool DlgItem::Draw(bool bForce)
{
    // Comes before the tests below, so OnPaint also runs for a hidden item or one with nothing to
    // redraw.
    OnPaint();
    DlgSys* pSys = DrawingSystem(this);
    const bool bBlend = TestFlag(DLG_FLAG_TRANSPARENT) || m_iOpacity != 100;
    if (bBlend && pSys)
        pSys->SetAlphaBlend(1);
    bool bDrawn = false;
    // bForce overrides the redraw flag but not visibility. A hidden item keeps its flag, so it
    // still draws at the first call after it is shown.
    if ((bForce || TestFlag(DLG_FLAG_REDRAW)) && IsVisible())
    {
        int32_t iBitmap = 0;
        for (DlgResourceNode* pNode = m_Resources.Head(); pNode;)
        {
            DlgResourceNode* pNext = pNode->next;
            ResItem* pResource = pNode->item;
            pNode = pNext;
            if (pResource->GetType() == ResItem::RES_BITMAP)
            {
                // The counter advances for each bitmap, skipped ones included, so the second
                // bitmap in the list asks for number 1 whatever became of the first. A negative id
                // leaves the bitmap out of this pass.
                pResource->SetBaseImpId(GetBaseImpId(iBitmap++));
                if (pResource->GetBaseImpId() < 0)
                    continue;
            }
            if (!ShouldDrawResource(pResource))
                continue;
            if (TestFlag(DLG_FLAG_SIZETOCONTENT))
            {
                const POINT centre = CentreOf(m_Rect);
                pResource->DrawCentered(this, &centre, bBlend);
            }
            else
            {
                pResource->Draw(this, &m_Rect, bBlend);
            }
        }
        SetFlag(DLG_FLAG_REDRAW, false);
        bDrawn = true;
    }
    if (bBlend && pSys)
        pSys->SetAlphaBlend(0);
    return bDrawn;
}

bool DlgItem::DrawGraphic(ResBitmap* pBitmap, const RECT* pRect, bool bBlend)
{
    if (!pBitmap || !pRect)
        return false;
    // A project's opacity outside 0..100 draws as the nearest of them.
    const float fAlpha = float(std::clamp(m_iOpacity, 0, 100)) / 100.0f;
    // The tiled path takes blending and alpha as arguments and returns early; the sprite path
    // below sets both itself.
    if (pBitmap->IsTiled())
    {
        pBitmap->DrawTiled(this, pRect, bBlend, fAlpha);
        return true;
    }
    DlgSys* pSys = DrawingSystem(this);
    if (bBlend && pSys)
        pSys->SetAlphaBlend(1);
    if (cBillboardSprite* pSprite = pBitmap->GetSprite())
    {
        // The sprite comes from the bitmap, not from the item, so the alpha is set again at each
        // draw.
        pSprite->SetAlpha(fAlpha);
        pSprite->Draw(pRect);
    }
    if (bBlend && pSys)
        pSys->SetAlphaBlend(0);
    return true;
}

// DrawText and GetLineCount both take their box from here, so lines are counted at the width they
// are drawn at. With a scrollbar, a rectangle 200 wide leaves 182.
RECT DlgItem::TextBox(const RECT& rect) const
{
    RECT box = rect;
    if (NeedsVScroll())
        box.right -= kScrollbarThickness;
    return box;
}

bool DlgItem::DrawText(ResFont* pFont, const RECT* pRect)
{
    const char16_t* pFontName = m_pText ? m_pText->GetFontName() : nullptr;
    // Only the font named by the item's text may draw it; without this test a second attached font
    // would draw the same text again.
    if (!pFont || !pRect || !pFontName || !NamesEqual(pFont->GetName(), pFontName))
        return false;
    const RECT box = TextBox(*pRect);
    const ResFont::Box fontBox{box.left, box.top, box.right - box.left, box.bottom - box.top};
    if (!m_pText->IsMultiline())
    {
        pFont->DrawText(GetShownText(), fontBox, GetJustification(), GetCaretColumn(), m_pText->GetFirstLine(),
                        m_pText->GetTextStart(), GetWordWrap(), GetCaretColour(), nullptr);
    }
    else
    {
        ItemLines lines(this);
        pFont->DrawTextLines(lines, fontBox, GetJustification(), GetCaretColumn() >= 0, m_pText->GetTextStart(),
                             GetCaretColour(), nullptr);
    }
    return true;
}

// Gives 0 when the item has no usable font attached, but 1 when there is a font and no text.
int32_t DlgItem::GetLineCount() const
{
    const char16_t* pFontName = m_pText ? m_pText->GetFontName() : nullptr;
    if (!pFontName)
        return 0;
    const ResFont* pFont = m_pText->GetFont();
    if (!pFont || !FindResourceByName(pFontName))
        return 0;
    const char16_t* pText = GetDisplayText();
    if (!pText)
        return 1;
    const RECT box = TextBox(m_Rect);
    return pFont->CountLinesFrom(pText, ResFont::Box{box.left, box.top, box.right - box.left, box.bottom - box.top},
                                 m_pText->GetFirstLine(), m_pText->GetTextStart(), GetWordWrap());
}

int32_t DlgItem::GetTextWidth() const { return m_pText ? m_pText->GetTextWidth(GetShownText()) : 0; }

// The edges are one pixel thick and lie inside rect. The dark bottom edge is drawn last, so it
// also covers the bottom left corner.
void DlgItem::FillBevelRect(const RECT& rect, uint32_t uColour, bool bBevel, uint32_t uLight, uint32_t uDark)
{
    if (g_pRenderStateManager)
        g_pRenderStateManager->SetTexture(0, nullptr);
    if (g_pDlgSys)
        g_pDlgSys->SetTextured(false);
    cBillboardSprite sprite;
    sprite.ClearRect(uColour, rect);
    if (bBevel)
    {
        sprite.ClearRect(uLight, RECT{rect.left, rect.top, rect.right, rect.top + 1});
        sprite.ClearRect(uLight, RECT{rect.left, rect.top, rect.left + 1, rect.bottom});
        sprite.ClearRect(uDark, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom});
    }
    if (g_pDlgSys)
    {
        // Leaves texturing on and blending off whatever they were on entry, so a caller that
        // blends has to switch it on again afterwards.
        g_pDlgSys->SetTextured(true);
        g_pDlgSys->SetAlphaBlend(0);
    }
}
