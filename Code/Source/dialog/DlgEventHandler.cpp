/*
 * Runs what a dialog item does for one event: it plays the slot's sounds, then calls the script
 * procedure through the interpreter of the item's owner. Run publishes item and event in globals
 * for the length of the call and then puts the former values back, so handlers of different slots
 * can nest. A procedure may delete its own item, so the destructor reports through a pointer to a
 * flag on Run's stack.
 */
#include "dialog/DlgEventHandler.h"

#include "core/GSInterpreter.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"

DlgItem* g_pDlgEventItem = nullptr;
int32_t g_iDlgEventType = -1;
uint8_t g_bDlgMouseEventRunning = 0;

namespace
{
// Without an owner there is no interpreter: a source is kept uncompiled, and Run stops after the
// sounds.
GSInterpreter* InterpreterOf(const DlgItem* pItem)
{
    return pItem && pItem->GetOwner() ? pItem->GetOwner()->GetInterpreter() : nullptr;
}

}  // namespace

DlgEventHandler::DlgEventHandler(DlgItem* pItem) : m_pItem(pItem) {}

DlgEventHandler::DlgEventHandler(DlgItem* pItem, const char16_t* pSource) : m_pItem(pItem)
{
    SetSource(pSource, InterpreterOf(pItem), true);
}

DlgEventHandler::~DlgEventHandler()
{
    delete[] m_pSource;
    if (m_pDeleted)
        *m_pDeleted = true;
}

void DlgEventHandler::SetSource(const char16_t* pText, GSInterpreter* pInterpreter, bool bCompile)
{
    delete[] m_pSource;
    m_pSource = DlgCopyText(pText);
    if (!pText)
    {
        m_Procedure = GSObject();
        return;
    }
    if (!pInterpreter || !bCompile)
        return;
    pInterpreter->Scan(std::u16string_view(pText));
    m_Procedure = pInterpreter->PopObject();
}

void DlgEventHandler::Run(DlgItem* pItem, int32_t iEvent)
{
    // A procedure that fires its own event again gets neither sounds nor a second call.
    if (m_bRunning)
        return;
    for (auto* pNode = m_Sounds.Head(); pNode; pNode = pNode->next)
        pItem->PlaySound(pNode->item);
    GSInterpreter* pInterpreter = InterpreterOf(pItem);
    if (!pInterpreter)
        return;

    bool bDeleted = false;
    m_pDeleted = &bDeleted;
    m_bRunning = 1;
    // A nested mouse handler leaves the flag as the outer handler set it.
    const uint8_t bMouseBefore = g_bDlgMouseEventRunning;
    if (iEvent >= DLG_MOUSE_LBUTTONDOWN && iEvent <= DLG_MOUSE_RBUTTONDBLCLK)
        g_bDlgMouseEventRunning = 1;
    if (m_Procedure.m_uType != 0)
    {
        DlgItem* const pItemBefore = g_pDlgEventItem;
        const int32_t iTypeBefore = g_iDlgEventType;
        g_pDlgEventItem = pItem;
        g_iDlgEventType = iEvent;
        // The call uses a copy, since the procedure may replace or delete the handler holding the
        // original.
        const GSObject procedure = m_Procedure;
        pInterpreter->CallChecked(procedure.m_uType, procedure.m_uValue, 0);
        // An item deleted by the procedure is no longer the event item of an
        // outer handler either.
        const bool bStale = bDeleted && pItemBefore == pItem;
        g_pDlgEventItem = bStale ? nullptr : pItemBefore;
        g_iDlgEventType = bStale ? -1 : iTypeBefore;
    }
    // The flag is global, so it is restored even when the handler is gone.
    g_bDlgMouseEventRunning = bMouseBefore;
    if (bDeleted)
        return;   // the procedure deleted the item and this handler with it
    m_pDeleted = nullptr;
    m_bRunning = 0;
}
