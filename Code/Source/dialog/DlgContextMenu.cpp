/*
 * Fills a pop-up panel with one button per menu entry and runs an entry's action when its button's
 * handler asks for it. The first Show copies the template button for the entries and measures
 * their texts; each Show then places panel and buttons at the mouse and stores the entry's index
 * as its button's user value. PerformAction reads that index back from the item whose event is
 * running and finds the menu through the pointer the dialog system holds.
 */
#include "dialog/DlgContextMenu.h"

#include <algorithm>

#include "dialog/DlgEventHandler.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "dialog/TextItem.h"

namespace
{
constexpr const char16_t* kPanelName = u"Gen_Context_Panel";
constexpr const char16_t* kTemplateName = u"Gen_Context_Menu_Button";
}  // namespace

DlgContextMenu::~DlgContextMenu()
{
    // A menu shown later may have taken the place, and its pointer must stay.
    if (g_pDlgSys && g_pDlgSys->GetContextMenu() == this)
        g_pDlgSys->SetContextMenu(nullptr);
}

void DlgContextMenu::AddEntry(const char16_t* pToken, Action pAction)
{
    m_Entries.push_back(Entry{pToken ? pToken : u"", nullptr, pAction});
}

bool DlgContextMenu::Build(DlgSys* pDlgSys)
{
    DlgItem* pTemplate = pDlgSys->FindItem(kTemplateName, false);
    if (!pTemplate)
        return false;
    pDlgSys->SetContextMenu(this);
    // The entry height is the line height of the template's font and the
    // width the widest entry text in it; without fonts both stay 0. The font
    // is loaded for the measuring when no open item holds it yet.
    ResFont* pFont = pTemplate->GetFont();
    if (pFont)
        pFont->ScriptAddRef();
    const TextItem* pText = pTemplate->GetTextItem();
    m_iEntryHeight = pText ? pText->GetLineHeight() : 0;
    m_iWidth = 0;
    for (Entry& e : m_Entries)
    {
        e.m_pButton = pDlgSys->CopyItem(pTemplate);
        if (pText)
            m_iWidth = std::max(m_iWidth, pText->GetTextWidth(DlgSys::GetTokenText(e.m_Token.c_str())));
    }
    if (pFont)
        pFont->ScriptRelease();
    // A widest text of 90 gives 100; an unmeasured menu keeps 0.
    if (m_iWidth > 0)
        m_iWidth += 10;
    pTemplate->SetVisible(false);
    m_bBuilt = true;
    return true;
}

bool DlgContextMenu::Show(DlgSys* pDlgSys)
{
    if (!pDlgSys)
        return false;
    DlgItem* pPanel = pDlgSys->FindItem(kPanelName, false);
    if (!pPanel || (!m_bBuilt && !Build(pDlgSys)))
        return false;
    pDlgSys->SetContextMenu(this);
    if (pPanel->IsOpen())
        pDlgSys->CloseAsScript(pPanel);
    const POINT at = pDlgSys->GetMouseState()->m_Position;
    const int32_t n = static_cast<int32_t>(m_Entries.size());
    // With the mouse at 100,200 and three entries of 100 by 20 the panel is 84,184 to 216,276, and
    // the second button 100,220 to 200,240.
    pPanel->SetRect(RECT{at.x - 16, at.y - 16, at.x + m_iWidth + 16, at.y + n * m_iEntryHeight + 16}, false, false);
    // This only unlinks the buttons, so the copies made by Build serve again.
    pPanel->RemoveAllChildren();
    for (int32_t i = 0; i < n; ++i)
    {
        DlgItem* pButton = m_Entries[size_t(i)].m_pButton;
        if (!pButton)
            continue;
        pButton->SetRect(
            RECT{at.x, at.y + i * m_iEntryHeight, at.x + m_iWidth, at.y + (i + 1) * m_iEntryHeight}, false, false);
        pButton->SetText(m_Entries[size_t(i)].m_Token.c_str(), true, true);
        pPanel->AddChild(pButton);
        pButton->SetUserValue(i);
        pButton->SetVisible(true);
    }
    return pDlgSys->OpenAsScript(pPanel);
}

void DlgContextMenu::PerformAction(DlgSys* pDlgSys)
{
    if (!pDlgSys)
        return;
    DlgContextMenu* pMenu = pDlgSys->GetContextMenu();
    // Outside a handler the index is -1: no action runs, but the panel still closes.
    const int32_t index = g_pDlgEventItem ? g_pDlgEventItem->GetUserValue() : -1;
    if (pMenu && index >= 0 && index < static_cast<int32_t>(pMenu->m_Entries.size()))
        if (Action pAction = pMenu->m_Entries[size_t(index)].m_pAction)
            pAction(pMenu);
    pDlgSys->CloseAsScript(pDlgSys->FindItem(kPanelName, false));
}
