/*
 * Finds dialogs by name in g_pDlgSys and opens, closes or queries them, so shell code needs no
 * item pointers. Opening and closing also keep the manager's current dialog in step.
 */
#include "shell/ShellDialogs.h"

#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"

namespace
{
DlgItem* Find(const char16_t* pName)
{
    return g_pDlgSys && pName ? g_pDlgSys->FindItem(pName, false) : nullptr;
}
}

bool IsDialogOpen(const char16_t* pName)
{
    const DlgItem* pItem = Find(pName);
    return pItem && pItem->IsOpen();
}

bool OpenGameDialog(const char16_t* pName)
{
    DlgItem* pItem = Find(pName);
    // Find gives null without a manager, so g_pDlgSys may be used once pItem is known.
    if (!pItem || !g_pDlgSys->OpenDialog(pItem))
        return false;
    g_pDlgSys->SetCurrentDialog(pItem);
    g_pDlgSys->UpdateFullScreenDialog();
    return true;
}

bool CloseGameDialog(const char16_t* pName)
{
    DlgItem* pItem = Find(pName);
    if (!pItem || !pItem->IsOpen())
        return false;
    // Both are read before the close, since afterwards the manager may no longer name this item.
    const bool bWasCurrent = g_pDlgSys->GetCurrentDialog() == pItem;
    const bool bHadFocus = g_pDlgSys->GetFocus() == pItem;
    g_pDlgSys->CloseDialog(pItem, false);
    if (bWasCurrent)
        g_pDlgSys->SetCurrentDialog(g_pDlgSys->GetTopDialog());
    if (bHadFocus)
        g_pDlgSys->UpdateFullScreenDialog();
    return true;
}

bool HasKeyboardFocus()
{
    return g_pDlgSys && g_pDlgSys->GetFocus();
}

bool IsCurrentDialogModal()
{
    const DlgItem* pCurrent = g_pDlgSys ? g_pDlgSys->GetCurrentDialog() : nullptr;
    return pCurrent && pCurrent->IsModal();
}
