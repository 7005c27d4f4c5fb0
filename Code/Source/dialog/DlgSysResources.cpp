// The dialog manager's side of the interface resources: creating them for
// the project reader, attaching them to items by name, the default font and
// the default click sound.
#include "dialog/DlgSys.h"

#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "dialog/TextItem.h"

ResItem* DlgSys::CreateResource(const char16_t* pPath, int32_t iType)
{
    ResItem* pResource = m_pResSys ? m_pResSys->CreateResource(pPath, iType) : nullptr;
    // The first font created while the default text has none becomes the default font. IsFont
    // guards the cast.
    if (pResource && iType == ResItem::RES_FONT && pResource->IsFont() && m_pDefaultText &&
        !m_pDefaultText->GetFont())
        m_pDefaultText->SetFont(static_cast<ResFont*>(pResource));
    return pResource;
}

ResItem* DlgSys::FindResource(const char16_t* pName) const
{
    return m_pResSys && pName ? m_pResSys->FindResource(pName) : nullptr;
}

bool DlgSys::AssignResource(DlgItem* pItem, const char16_t* pName)
{
    // A null or unknown name gives null here, and the item is left untouched.
    ResItem* pResource = FindResource(pName);
    if (!pResource || !pItem)
        return false;
    pItem->AttachResource(pResource);
    pItem->SetFlag(DLG_FLAG_REDRAW, true);
    pItem->Update();
    return true;
}

bool DlgSys::DetachResource(DlgItem* pItem, const char16_t* pName)
{
    ResItem* pResource = FindResource(pName);
    if (!pResource || !pItem)
        return false;
    pItem->DetachResource(pResource);
    pItem->SetFlag(DLG_FLAG_REDRAW, true);
    pItem->Update();
    return true;
}

// Works by type without a name lookup, so it returns true for a valid item even when nothing was
// attached.
bool DlgSys::DetachResourceType(DlgItem* pItem, int32_t iType)
{
    if (!pItem)
        return false;
    pItem->DetachResourcesOfType(iType);
    pItem->SetFlag(DLG_FLAG_REDRAW, true);
    pItem->Update();
    return true;
}

void DlgSys::SetDefaultFont(const char16_t* pName)
{
    // Created before the name is looked at, so even an empty name leaves a text without a font,
    // which CreateResource fills with the next font it makes.
    if (!m_pDefaultText)
        m_pDefaultText = new TextItem;
    if (!pName || !*pName)
    {
        m_pDefaultText->SetFont(nullptr);
        return;
    }
    ResItem* pResource = FindResource(pName);
    // An unknown name, or one that is not a font, keeps the previous default font.
    if (pResource && pResource->IsFont())
        m_pDefaultText->SetFont(static_cast<ResFont*>(pResource));
}

// Looked up by name on each call, so no pointer is kept here.
ResItem* DlgSys::GetDefaultSound() const { return FindResource(m_pDefaultSound); }
