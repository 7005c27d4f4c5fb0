// The text operations of a dialog item, delegated to its TextItem.
#include <string>

#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "dialog/TextItem.h"

namespace
{
// Stands in when an item has no display text, so GetShownText never answers null.
constexpr char16_t kNoText[] = u"???";

// Holds the masked copy GetShownText answers.
std::u16string& MaskBuffer()
{
    // One buffer serves all items: the next masked GetShownText overwrites it and may move it. Use
    // or copy the returned pointer before asking any item again.
    static std::u16string s_Buffer;
    return s_Buffer;
}
}  // namespace

// SetText, SetFont and SetFontSize come through here, so their values are kept even on an item
// that had no text yet. The other setters in this group do nothing until a TextItem exists.
TextItem* DlgItem::EnsureTextItem()
{
    if (!m_pText)
    {
        m_pText = new TextItem;
        m_pText->AccountMemory(true);
    }
    return m_pText;
}

// The item's own size is brought up to date before the parent lays out, since a layout places
// children by their content size. The parent is skipped without an owner, even when bRelayout is
// set.
void DlgItem::SetText(const char16_t* pText, bool bToken, bool bRelayout)
{
    EnsureTextItem()->SetText(pText, bToken);
    SetFlag(DLG_FLAG_REDRAW, true);
    ReapplySizeToContent();
    if (bRelayout && m_pOwner && m_pParent)
        m_pParent->UpdateLayout();
}

const char16_t* DlgItem::GetText() const { return m_pText ? m_pText->GetText(nullptr) : nullptr; }

// For a token the stored text is only a key, which is looked up on each call; GetText answers the
// key itself.
const char16_t* DlgItem::GetDisplayText() const
{
    if (!m_pText)
        return nullptr;
    const char16_t* pText = m_pText->GetText(nullptr);
    return m_pText->IsToken() ? DlgSys::GetTokenText(pText) : pText;
}

bool DlgItem::IsTextToken() const { return m_pText && m_pText->IsToken(); }

const char16_t* DlgItem::GetShownText() const
{
    const char16_t* pText = GetDisplayText();
    if (!pText)
        return kNoText;
    if (!IsMaskedText())
        return pText;
    std::u16string& mask = MaskBuffer();
    // The mask has one asterisk for each UTF-16 unit of the text after token lookup: "abc" gives
    // "***", and a character stored as a surrogate pair gives two.
    mask.assign(std::char_traits<char16_t>::length(pText), u'*');
    return mask.c_str();
}

int32_t DlgItem::GetJustification() const { return m_pText ? m_pText->GetJustification() : 0; }

void DlgItem::SetJustification(int32_t iJustification)
{
    if (m_pText)
        m_pText->SetJustification(iJustification);
}

bool DlgItem::GetWordWrap() const { return m_pText && m_pText->GetWordWrap(); }

void DlgItem::SetWordWrap(bool bOn)
{
    if (m_pText)
        m_pText->SetWordWrap(bOn);
}

void DlgItem::SetFontSize(int32_t iSize) { EnsureTextItem()->SetFontSize(iSize); }

int32_t DlgItem::GetFontSize() const { return m_pText ? m_pText->GetFontSize() : TextItem::kDefaultFontSize; }

void DlgItem::SetEditLength(int32_t iLength)
{
    if (m_pText)
        m_pText->SetEditLength(iLength);
}

int32_t DlgItem::GetEditLength() const { return m_pText ? m_pText->GetEditLength() : 0; }

void DlgItem::SetMultiline(bool bOn)
{
    if (m_pText)
        m_pText->SetMultiline(bOn);
}

bool DlgItem::IsMultiline() const { return m_pText && m_pText->IsMultiline(); }

void DlgItem::SetTextLine(int32_t iLine)
{
    if (m_pText)
        m_pText->SetFirstLine(iLine);
}

int32_t DlgItem::GetTextLine() const { return m_pText ? m_pText->GetFirstLine() : -1; }

void DlgItem::SetTextStart(int32_t iColumn)
{
    if (m_pText)
        m_pText->SetTextStart(iColumn);
}

// -1 tells that there is no TextItem. DlgListbox::DrawText raises it to 0 before using it as an
// offset.
int32_t DlgItem::GetTextStart() const { return m_pText ? m_pText->GetTextStart() : -1; }

// A column is answered only while the item is editable and holds its owner's focus; otherwise -1
// stands for no caret.
int32_t DlgItem::GetCaretColumn() const
{
    const bool bEditing = m_pText && m_pText->IsEditable() && m_pOwner && m_pOwner->GetFocus() == this;
    return bEditing ? m_pText->GetCaretColumn() : -1;
}

int32_t DlgItem::GetCaretLine() const
{
    const bool bEditing = m_pText && m_pText->IsEditable() && m_pOwner && m_pOwner->GetFocus() == this;
    return bEditing ? m_pText->GetCaretLine() : -1;
}

void DlgItem::FollowCaret(int32_t iLinesPerPage)
{
    if (!m_pText || !m_pText->IsMultiline() || !m_pText->IsViewChanged())
        return;
    m_pText->ScrollToCaret(iLinesPerPage);
    // With the flag cleared, later calls leave the scroll position alone until the view is marked
    // as changed again.
    m_pText->SetViewChanged(false);
}

void DlgItem::SetFont(ResFont* pFont)
{
    EnsureTextItem()->SetFont(pFont);
    SortResources();
    ReapplySizeToContent();
}

// An item without an owner looks in the global dialog system. An unknown name, or a resource that
// is not a font, leaves the current font in place; the IsFont test is what makes the cast valid.
void DlgItem::SetFontByName(const char16_t* pName)
{
    DlgSys* pSys = m_pOwner ? m_pOwner : g_pDlgSys;
    ResItem* pResource = pSys ? pSys->FindResource(pName) : nullptr;
    if (pResource && pResource->IsFont())
        SetFont(static_cast<ResFont*>(pResource));
}

ResFont* DlgItem::GetFont() const { return m_pText ? m_pText->GetFont() : nullptr; }

const char16_t* DlgItem::GetFontName() const { return m_pText ? m_pText->GetFontName() : nullptr; }
