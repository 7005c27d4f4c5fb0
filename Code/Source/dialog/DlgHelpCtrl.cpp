/*
 * Makes, places and draws the one balloon of help text. The controller's Show deletes the balloon
 * it holds and builds a new window from a copy of the record; the window's constructor resolves
 * the text, attaches background and font and lays the text out, which gives the window its size.
 * FollowMouse moves that size to the mouse, and Draw paints only the balloon the controller
 * currently holds. Draw compares the text with the last one drawn by any balloon and lays it out
 * again when they differ.
 */
#include "dialog/DlgHelpCtrl.h"

#include <algorithm>

#include "dialog/DlgMouseState.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "dialog/TextItem.h"
#include "render/cBillboardSprite.h"
#include "render/cRenderStateManager.h"

namespace
{
// A record is booked with this fixed figure, whatever the length of its text.
constexpr int64_t kRecordMemory = 36;

// The text the balloon drawing laid out last, one for the whole system.
std::u16string s_LaidOutText;
}  // namespace

// ---------------------------------------------------------------------------
// Record

DlgHelpInfo::DlgHelpInfo(const char16_t* pText, ResItem* pFont, ResItem* pBackground, uint32_t uColour,
                         uint8_t uOpacity, bool bUseToken, const RECT* pInitialRect, int32_t iDelay)
    : m_Text(pText ? pText : u""),
      m_pFont(pFont),
      m_pBackground(pBackground),
      m_uColour(uColour),
      m_iOpacity(uOpacity),
      m_bUseToken(bUseToken ? 1 : 0),
      m_pInitialRect(pInitialRect ? new RECT(*pInitialRect) : nullptr),
      m_iDelay(iDelay)
{
}

// The record owns its rectangle, so a copy allocates its own; a shared one would be deleted twice.
DlgHelpInfo::DlgHelpInfo(const DlgHelpInfo& other)
    : m_Text(other.m_Text),
      m_pFont(other.m_pFont),
      m_pBackground(other.m_pBackground),
      m_uColour(other.m_uColour),
      m_iOpacity(other.m_iOpacity),
      m_bUseToken(other.m_bUseToken),
      m_pInitialRect(other.m_pInitialRect ? new RECT(*other.m_pInitialRect) : nullptr),
      m_iDelay(other.m_iDelay)
{
}

// The copy is made before anything changes, so a failed allocation leaves this record as it was.
// After the swap the temporary frees the old text and rectangle.
DlgHelpInfo& DlgHelpInfo::operator=(const DlgHelpInfo& other)
{
    if (this != &other)
    {
        DlgHelpInfo copy(other);
        std::swap(m_Text, copy.m_Text);
        std::swap(m_pInitialRect, copy.m_pInitialRect);
        m_pFont = other.m_pFont;
        m_pBackground = other.m_pBackground;
        m_uColour = other.m_uColour;
        m_iOpacity = other.m_iOpacity;
        m_bUseToken = other.m_bUseToken;
        m_iDelay = other.m_iDelay;
    }
    return *this;
}

DlgHelpInfo::~DlgHelpInfo() { delete m_pInitialRect; }

// With bFree the record must have come from new and is gone after the call. Without it only the
// text is dropped, and the rectangle stays until the destructor.
void DlgHelpInfo::DeleteThis(bool bFree)
{
    m_Text.clear();
    m_Text.shrink_to_fit();
    if (bFree)
        delete this;
}

void DlgHelpInfo::AccountMemory(bool bAdd) { DlgAccountMemory(kRecordMemory, bAdd); }

// The token is looked up at each call; one without a text gives an empty string.
std::u16string DlgHelpInfo::GetShownText() const
{
    if (!m_bUseToken)
        return m_Text;
    const char16_t* pText = DlgSys::GetTokenText(m_Text.c_str());
    return pText ? pText : u"";
}

// ---------------------------------------------------------------------------
// Window

DlgHelp::DlgHelp(const DlgHelpInfo& record, DlgSys* pDlgSys)
    : DlgItem(record.m_pInitialRect), m_Record(record), m_pDlgSys(pDlgSys)
{
    // The token is resolved here once, so the layout below is told that its text is no token.
    const std::u16string text = m_Record.GetShownText();
    SetText(text.c_str(), false, true);
    DlgSys* pSys = m_pDlgSys ? m_pDlgSys : g_pDlgSys;
    ResItem* pFont = pSys ? pSys->FindResource(kFontName) : nullptr;
    // A resource of that name which is not a font counts as no font at all.
    if (pFont && pFont->IsFont())
        SetFont(static_cast<ResFont*>(pFont));
    else
        pFont = nullptr;
    // The background first, so that the text draws over it.
    if (pSys && m_Record.m_pBackground)
        pSys->AssignResource(this, m_Record.m_pBackground->GetName().c_str());
    if (pSys && pFont)
        pSys->AssignResource(this, kFontName);
    // The controller does not call Open, which would acquire the resources, so this happens here,
    // before the text is measured. The destructor releases them.
    AcquireResources();
    m_bHasFont = pFont != nullptr;
    if (m_bHasFont)
        LayoutText(text.c_str(), false);
    // Without the font the window keeps its first size.
    SetFlag(DLG_FLAG_TRANSPARENT, true);
}

DlgHelp::~DlgHelp() { ReleaseResources(true); }

void DlgHelp::AccountMemory(bool bAdd) { DlgItem::AccountMemory(bAdd); }

int32_t DlgHelp::BreakLine(const char16_t* pText, int32_t iWidth) const
{
    const ResFont* pFont = GetTextItem() ? GetTextItem()->GetFont() : nullptr;
    return pFont ? pFont->BreakLine(pText, iWidth, nullptr, nullptr) : -1;
}

int32_t DlgHelp::MeasureText(const char16_t* pText, int32_t iCount) const
{
    const ResFont* pFont = GetTextItem() ? GetTextItem()->GetFont() : nullptr;
    return pFont ? pFont->GetTextWidth(pText, iCount) : 0;
}

int32_t DlgHelp::GetLineCount() const
{
    const char16_t* pText = GetDisplayText();
    if (!pText)
        return 0;
    int32_t iLines = 0;
    const size_t n = std::char_traits<char16_t>::length(pText);
    for (size_t i = 0; i < n;)
    {
        // The step is one more than the fit: after 20 fitting characters the next line starts at
        // 21, past the character at the break. A fit of 0 still moves on, so the loop ends.
        const int32_t iFit = BreakLine(pText + i, kBreakWidth);
        if (iFit < 0)
            return 0;
        ++iLines;
        i += size_t(iFit) + 1;
    }
    // An empty text never enters the loop and still counts as one line.
    return std::max<int32_t>(iLines, 1);
}

void DlgHelp::LayoutText(const char16_t* pText, bool bIsToken)
{
    std::u16string text = pText ? pText : u"";
    if (bIsToken)
    {
        const char16_t* pResolved = DlgSys::GetTokenText(text.c_str());
        text = pResolved ? pResolved : u"";
    }
    SetJustification(1);
    int32_t iWidest = 0;
    for (size_t i = 0; i < text.size();)
    {
        const int32_t iFit = BreakLine(text.c_str() + i, kBreakWidth);
        if (iFit < 0)
            return;   // no balloon font
        iWidest = std::max(iWidest, MeasureText(text.c_str() + i, iFit));
        i += size_t(iFit) + 1;
    }
    RECT r = GetRect();
    r.right = r.left + iWidest + kWidthMargin;
    // The line count comes from the window's own display text, not from pText, so both must hold
    // the same words for the height to fit.
    const int32_t iHeight = GetLineCount() * GetTextLineHeight();
    // GetTextHeight reads the height back from the user value, so nothing else may use that value
    // on a balloon.
    SetUserValue(iHeight);
    r.bottom = r.top + iHeight;
    SetRect(r, false, false);
}

void DlgHelp::FollowMouse(const DlgMouseState* pMouse)
{
    if (!pMouse)
        return;
    const int32_t w = GetWidth(), h = GetHeight();
    const DlgSys* pDlgSys = m_pDlgSys ? m_pDlgSys : g_pDlgSys;
    const int32_t iOffset = pDlgSys && pDlgSys->GetHelpCtrl() ? pDlgSys->GetHelpCtrl()->m_iMouseOffsetX : 0;
    const int32_t x = pMouse->m_Position.x, y = pMouse->m_Position.y;
    RECT r;
    // The right edge is placed first and capped inside the screen, and the left edge follows from
    // it. At x 100 with no offset and a width of 160 the balloon spans 100 to 260.
    r.right = x + iOffset + w < DlgSys::kDesignWidth - 1 ? x + iOffset + w : DlgSys::kDesignWidth - 1;
    r.left = r.right - w;
    // After a layout the window is as high as its text, so b is the mouse's y. A height of 48 at y
    // 300 gives 252 to 300; at y 30 there is no room above, and the balloon goes to 0 to 48.
    const int32_t b = y + h - GetTextHeight();
    if (h < b)
    {
        r.bottom = b;
        r.top = b - h;
    }
    else
    {
        r.top = 0;
        r.bottom = h;
    }
    SetRect(r, false, false);
}

bool DlgHelp::Draw(bool bForce)
{
    DlgSys* pDlgSys = m_pDlgSys ? m_pDlgSys : g_pDlgSys;
    if (!pDlgSys || pDlgSys->GetHelpCtrl()->GetShownBalloon() != this)
        return false;
    // A new balloon with the same text as the last needs no second pass, since its constructor has
    // laid it out already.
    if (const char16_t* pText = GetText(); pText && s_LaidOutText != pText)
    {
        s_LaidOutText = pText;
        if (m_bHasFont)
            LayoutText(pText, false);
    }
    if (g_pRenderStateManager)
        g_pRenderStateManager->SetTexture(0, nullptr);
    pDlgSys->SetAlphaBlend(true);
    if (!m_Record.m_pBackground)
    {
        // The frame and back are flat colours, so texturing is off for them and on again before
        // the text.
        pDlgSys->SetTextured(false);
        const RECT& r = GetRect();
        cBillboardSprite sprite;
        // The strips lie outside the rectangle, and the top and bottom ones take the corners, so
        // none overlap. For 100,50 to 260,98 the outer edge is 98,48 to 262,100.
        sprite.ClearRect(kFrameColour, RECT{r.left - kFrame, r.top - kFrame, r.right + kFrame, r.top});
        sprite.ClearRect(kFrameColour, RECT{r.left - kFrame, r.bottom, r.right + kFrame, r.bottom + kFrame});
        sprite.ClearRect(kFrameColour, RECT{r.left - kFrame, r.top, r.left, r.bottom});
        sprite.ClearRect(kFrameColour, RECT{r.right, r.top, r.right + kFrame, r.bottom});
        sprite.ClearRect(kBackColour, r);
        pDlgSys->SetTextured(true);
    }
    const bool bDrawn = DlgItem::Draw(bForce);
    pDlgSys->SetAlphaBlend(false);
    return bDrawn;
}

// ---------------------------------------------------------------------------
// Controller

DlgHelpController::DlgHelpController(DlgSys* pDlgSys) : m_pDlgSys(pDlgSys ? pDlgSys : g_pDlgSys) {}

DlgHelpController::~DlgHelpController() { Hide(); }

// The controller owns the balloon, and the returned pointer holds until the next Show or Hide. A
// null record just hides the present one.
DlgHelp* DlgHelpController::Show(const DlgHelpInfo* pRecord, bool bScript)
{
    Hide();
    if (!pRecord)
        return nullptr;
    m_pShown = new DlgHelp(*pRecord, m_pDlgSys);
    m_bScript = bScript;
    return m_pShown;
}

DlgHelp* DlgHelpController::ShowForItem(DlgItem* pItem)
{
    if (!pItem || !pItem->GetHelp() || !m_bEnabled)
        return nullptr;
    DlgHelp* pBalloon = Show(pItem->GetHelp(), false);
    // The item is noted after Show, because Show begins with Hide, which clears it.
    m_pItem = pItem;
    return pBalloon;
}

void DlgHelpController::Hide()
{
    m_pItem = nullptr;
    m_bScript = false;
    delete m_pShown;
    m_pShown = nullptr;
}

std::u16string DlgHelpController::GetShownText() const
{
    const char16_t* pText = m_pShown ? m_pShown->GetText() : nullptr;
    return pText ? pText : u"";
}

// Without this the controller would keep a pointer to a deleted item. Other items leave the
// balloon alone.
void DlgHelpController::Forget(const DlgItem* pItem)
{
    if (pItem && m_pItem == pItem)
        Hide();
}
