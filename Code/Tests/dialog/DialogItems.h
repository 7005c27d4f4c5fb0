// Building dialog items in code: a registered item with its rectangle (a child
// of a parent when given), and a handler procedure compiled from script text.
#pragma once

#include <string>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"

inline DlgItem* MakeDialogItem(DlgSys& dlg, int32_t iKind, const char16_t* pName, RECT rect, DlgItem* pParent = nullptr)
{
    DlgItem* pItem = dlg.CreateItem(iKind, pName);
    pItem->SetRect(rect, false, false);
    if (pParent)
        pParent->AddChild(pItem);
    return pItem;
}

inline void SetItemHandler(DlgItem* pItem, int32_t iEvent, const char* pSource, GSInterpreter* pInterpreter)
{
    DlgEventHandler* pHandler = pItem->GetEventHandler(iEvent);
    if (!pHandler)
        pHandler = pItem->CreateEventHandler(iEvent);
    pHandler->SetSource(Utf8ToU16(pSource).c_str(), pInterpreter, true);
}
