// The dialog script functions: the "Dlg_" and "Res_" natives and the named
// constants through which scripts open, fill and drive dialogs.
//
// Every function pops its operands last pushed first (the comments give them
// in push order). A missing operand reports error 6 and an operand of another
// type error 14; the function then goes on with null or 0 in its place. Misuse
// is reported with a text through the interpreter, after which the script goes
// on; a function that reports pushes nothing unless its comment says so.
// Booleans are pushed as -1 and 0.
#include <iterator>
#include <string>
#include <vector>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgContextMenu.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgLayoutMgr.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgWidgets.h"
#include "dialog/ResItem.h"
#include "dialog/ResSound.h"
#include "dialog/ResSys.h"

namespace
{
// ---------------------------------------------------------------------------
// Operands and lookups

const char16_t* PopText(GSInterpreter* p)
{
    if (p->OperandCount() < 1)
    {
        p->PopObject();   // error 6
        return nullptr;
    }
    const GSObject o = p->PopObject();
    if (o.Code() == GS_STRING)
        return p->GetString(o.m_uValue);
    p->RaiseErrorCode(14);
    return nullptr;
}

// False (the value 0) after error 6 or 14.
bool PopInt(GSInterpreter* p, int32_t& iOut)
{
    iOut = 0;
    if (p->OperandCount() < 1)
    {
        p->PopObject();   // error 6
        return false;
    }
    return p->PopInteger(iOut);
}

int32_t PopIntOr0(GSInterpreter* p)
{
    int32_t i = 0;
    PopInt(p, i);
    return i;
}

DlgItem* Find(const char16_t* pName) { return g_pDlgSys && pName ? g_pDlgSys->FindItem(pName, true) : nullptr; }

// The item, or null after reporting the text.
DlgItem* FindOrReport(GSInterpreter* p, const char16_t* pName, const char16_t* pMessage)
{
    DlgItem* pItem = Find(pName);
    if (!pItem)
        p->ReportError(pMessage);
    return pItem;
}

void MarkChanged(DlgItem* pItem)
{
    pItem->SetFlag(DLG_FLAG_REDRAW, true);
    pItem->Update();
}

void PushName(GSInterpreter* p, const DlgItem* pItem) { p->PushString(pItem && pItem->GetName() ? pItem->GetName() : u""); }

// The items of the open trees, each dialog's tree in pre-order, bottom dialog first.
std::vector<DlgItem*> OpenTreeItems()
{
    std::vector<DlgItem*> items;
    if (!g_pDlgSys)
        return items;
    for (DlgItemNode* pNode = g_pDlgSys->OpenDialogs().Head(); pNode; pNode = pNode->next)
        pNode->item->ForEachInTree(
            [](DlgItem* pItem, void* pData) {
                static_cast<std::vector<DlgItem*>*>(pData)->push_back(pItem);
                return true;
            },
            &items);
    return items;
}

// ---------------------------------------------------------------------------
// Dialogs

// Dlg_This: the name of the item whose handler runs.
int32_t Dlg_This(GSInterpreter* p)
{
    if (!g_pDlgEventItem)
    {
        p->ReportError(u"No current dialog");
        p->PushString(u"");
        return 0;
    }
    PushName(p, g_pDlgEventItem);
    return 0;
}

// (name) Dlg_Open: opens the dialog as the current dialog.
int32_t Dlg_Open(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    if (!g_pDlgSys)
    {
        p->ReportError(u"no dialog system");
        return 0;
    }
    if (DlgItem* pItem = FindOrReport(p, pName, u"no such dialog"); pItem && !g_pDlgSys->OpenAsScript(pItem))
        p->ReportError(u"failed");
    return 0;
}

int32_t Dlg_CloseAll(GSInterpreter*)
{
    if (g_pDlgSys)
        g_pDlgSys->CloseAll();
    return 0;
}

// (name) Dlg_Close: "failed" for a dialog that is not open.
int32_t Dlg_Close(GSInterpreter* p)
{
    if (DlgItem* pItem = FindOrReport(p, PopText(p), u"no such dialog"); pItem && !g_pDlgSys->CloseAsScript(pItem))
        p->ReportError(u"failed");
    return 0;
}

// (name) Dlg_Refresh
int32_t Dlg_Refresh(GSInterpreter* p)
{
    if (DlgItem* pItem = FindOrReport(p, PopText(p), u"no such dialog"))
        pItem->SetFlag(DLG_FLAG_REDRAW, true);
    return 0;
}

// (name) Dlg_CloseWithoutClearRect: closes without the current and full-screen follow-ups.
int32_t Dlg_CloseWithoutClearRect(GSInterpreter* p)
{
    if (DlgItem* pItem = FindOrReport(p, PopText(p), u"no such dialog"))
        g_pDlgSys->CloseDialog(pItem, false);
    return 0;
}

// The item and its subtree get the flag; then the parent container checks its size.
int32_t SetTreeFlag(GSInterpreter* p, uint32_t uFlag)
{
    const bool bOn = PopIntOr0(p) != 0;
    const char16_t* pName = PopText(p);
    if (!g_pDlgSys)
    {
        p->ReportError(u"no dialog system");
        return 0;
    }
    DlgItem* pItem = FindOrReport(p, pName, u"no such item");
    if (!pItem)
        return 0;
    struct Change
    {
        uint32_t m_uFlag;
        bool m_bOn;
    } change{uFlag, bOn};
    pItem->ForEachInTree(
        [](DlgItem* pTreeItem, void* pData) {
            const Change& c = *static_cast<const Change*>(pData);
            pTreeItem->SetFlag(c.m_uFlag, c.m_bOn);
            return true;
        },
        &change);
    if (DlgItem* pParent = pItem->GetParent())
        pParent->UpdateLayout();
    return 0;
}

// (name, visible) Dlg_Show and Dlg_SetItemVisible
int32_t Dlg_Show(GSInterpreter* p) { return SetTreeFlag(p, DLG_FLAG_VISIBLE); }
// (name, active) Dlg_SetItemActive
int32_t Dlg_SetItemActive(GSInterpreter* p) { return SetTreeFlag(p, DLG_FLAG_ACTIVE); }

// Pushes the container's name; for a missing item or container it reports
// "no such item" or "no parent" and pushes the null object.
void PushContainerName(GSInterpreter* p, const DlgItem* pItem, const DlgItem* pContainer)
{
    if (pContainer)
    {
        PushName(p, pContainer);
        return;
    }
    p->ReportError(pItem ? u"no parent" : u"no such item");
    p->PushObject(GSObject());
}

// (name) Dlg_GetParent: the parent's name.
int32_t Dlg_GetParent(GSInterpreter* p)
{
    const DlgItem* pItem = Find(PopText(p));
    PushContainerName(p, pItem, pItem ? pItem->GetParent() : nullptr);
    return 0;
}

// (name) Dlg_GetContainer: the name of the item's top-level container.
int32_t Dlg_GetContainer(GSInterpreter* p)
{
    const DlgItem* pItem = Find(PopText(p));
    PushContainerName(p, pItem, pItem ? pItem->GetRoot() : nullptr);
    return 0;
}

// (item name, dialog name) Dlg_IsDlgItem: whether the item's top-level
// container has the dialog's name.
int32_t Dlg_IsDlgItem(GSInterpreter* p)
{
    const char16_t* pDialog = PopText(p);
    DlgItem* pItem = Find(PopText(p));
    const DlgItem* pTop = pItem ? pItem->GetTopLevelItem() : nullptr;
    p->PushBool(pTop && pTop->GetName() && pDialog && WStrICmp(pTop->GetName(), pDialog) == 0);
    return 0;
}

// (name) Dlg_IsFront: whether the item is the current dialog.
int32_t Dlg_IsFront(GSInterpreter* p)
{
    const DlgItem* pItem = FindOrReport(p, PopText(p), u"no such dialog");
    p->PushBool(pItem && pItem == g_pDlgSys->GetCurrentDialog());
    return 0;
}

// (name) Dlg_IsOpened: whether an item of the name lives in the open trees.
int32_t Dlg_IsOpened(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    bool bFound = false;
    if (pName)
        for (const DlgItem* pItem : OpenTreeItems())
            bFound = bFound || (pItem->GetName() && WStrICmp(pItem->GetName(), pName) == 0);
    p->PushBool(bFound);
    return 0;
}

// Dlg_GetCurItem: the item under the mouse and true, else " " and false.
int32_t Dlg_GetCurItem(GSInterpreter* p)
{
    const DlgItem* pHover = g_pDlgSys ? g_pDlgSys->GetHoverItem() : nullptr;
    if (pHover && pHover->GetName() && Find(pHover->GetName()))
    {
        PushName(p, pHover);
        p->PushBool(true);
        return 0;
    }
    p->PushString(u" ");
    p->PushBool(false);
    return 0;
}

// ---------------------------------------------------------------------------
// Containers and layout

// The container, or null after "no such container" / "not a valid container".
DlgItem* FindContainer(GSInterpreter* p, const char16_t* pName, const char16_t* pMissing)
{
    DlgItem* pContainer = FindOrReport(p, pName, pMissing);
    if (pContainer && !pContainer->IsContainer())
    {
        p->ReportError(u"not a valid container");
        return nullptr;
    }
    return pContainer;
}

int32_t AddToContainer(GSInterpreter* p, bool bDynamic)
{
    const char16_t* pContainerName = PopText(p);
    const int32_t y = PopIntOr0(p);
    const int32_t x = PopIntOr0(p);
    DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item");
    if (!pItem)
        return 0;
    DlgItem* pContainer = FindContainer(p, pContainerName, u"no such container");
    if (!pContainer || pContainer == pItem || pContainer->IsDescendantOf(pItem))
        return 0;
    pItem->MoveTo(POINT{x, y}, true);
    // An item that lives in another container leaves it first, so that it is
    // never linked in two child lists.
    if (DlgItem* pOld = pItem->GetParent(); pOld && pOld != pContainer)
        pOld->RemoveChild(pItem, true);
    if (pItem->GetParent() != pContainer)
        pContainer->AddChild(pItem);
    if (bDynamic)
        pItem->SetFlag(DLG_FLAG_DYNAMIC, true);
    pItem->Open();
    return 0;
}

// (item name, x, y, container name) Dlg_AddToContainer
int32_t Dlg_AddToContainer(GSInterpreter* p) { return AddToContainer(p, false); }
// (item name, x, y, container name) Dlg_DynamicAddToContainer: the item is marked dynamic.
int32_t Dlg_DynamicAddToContainer(GSInterpreter* p) { return AddToContainer(p, true); }

// (item name, container name) Dlg_RemoveFromContainer
int32_t Dlg_RemoveFromContainer(GSInterpreter* p)
{
    const char16_t* pContainerName = PopText(p);
    DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item");
    if (!pItem)
        return 0;
    if (DlgItem* pContainer = FindContainer(p, pContainerName, u"no such container"))
    {
        pItem->Close();
        pContainer->RemoveChild(pItem, true);
    }
    return 0;
}

// (name) Dlg_RemoveDynamicItems: the dynamic items of the open trees whose
// top-level container is this one leave it.
int32_t Dlg_RemoveDynamicItems(GSInterpreter* p)
{
    DlgItem* pContainer = Find(PopText(p));
    if (!pContainer || !pContainer->IsContainer())
        return 0;
    for (DlgItem* pItem : OpenTreeItems())
        if (pItem != pContainer && pItem->TestFlag(DLG_FLAG_DYNAMIC) && pItem->GetTopLevelItem() == pContainer)
            pContainer->RemoveChild(pItem, true);
    return 0;
}

// (name) Dlg_EmptyContainer
int32_t Dlg_EmptyContainer(GSInterpreter* p)
{
    DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item");
    if (!pItem)
        return 0;
    if (!pItem->IsContainer())
        p->ReportError(u"not a container");
    else
        pItem->RemoveAllChildren();
    return 0;
}

// (name) Dlg_NumChildren: the child count, 0 after an error.
int32_t Dlg_NumChildren(GSInterpreter* p)
{
    const DlgItem* pItem = FindContainer(p, PopText(p), u"no such item");
    p->PushInteger(pItem ? pItem->GetChildCount() : 0);
    return 0;
}

// (procedure, name) Dlg_EnumChildren: runs the procedure with each child's name.
int32_t Dlg_EnumChildren(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    const GSObject procedure = p->PopObject();
    const DlgItem* pItem = FindContainer(p, pName, u"no such item");
    if (!pItem)
        return 0;
    // The names first: the procedure may change the child list.
    std::vector<std::u16string> names;
    for (const DlgItemNode* pNode = pItem->Children().Head(); pNode; pNode = pNode->next)
        names.emplace_back(pNode->item->GetName() ? pNode->item->GetName() : u"");
    for (const std::u16string& name : names)
    {
        p->PushString(name.c_str());
        p->Execute(procedure);
    }
    return 0;
}

// (name, dx, dy) Dlg_Offset: a container and its direct children move.
int32_t Dlg_Offset(GSInterpreter* p)
{
    int32_t dx = 0, dy = 0;
    const bool bDy = PopInt(p, dy);
    const bool bDx = PopInt(p, dx);
    DlgItem* pItem = Find(PopText(p));
    if (!pItem || !pItem->IsContainer() || !bDx || !bDy)
        return 0;
    const POINT delta{dx, dy};
    pItem->OffsetBy(delta, false);
    for (DlgItemNode* pNode = pItem->Children().Head(); pNode; pNode = pNode->next)
        pNode->item->OffsetBy(delta, false);
    return 0;
}

// (name, manager type name) Dlg_SetLayoutMgr: "None" removes the manager.
int32_t Dlg_SetLayoutMgr(GSInterpreter* p)
{
    const char16_t* pType = PopText(p);
    DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item");
    if (!pItem)
        return 0;
    const int32_t iType = pType ? DlgLayoutMgr::TypeFromName(pType) : -1;
    if (iType == DlgLayoutMgr::TYPE_NONE)
    {
        pItem->SetLayoutManager(nullptr);
        return 0;
    }
    DlgLayoutMgr* pManager = DlgLayoutMgr::Create(iType);
    if (!pManager)
        p->ReportError(u"illegal layout manager type");
    else
        pItem->SetLayoutManager(pManager);
    return 0;
}

// The item's layout manager, or null after "no such item" / "item has no layout manager".
DlgLayoutMgr* FindLayoutMgr(GSInterpreter* p, const char16_t* pName)
{
    const DlgItem* pItem = FindOrReport(p, pName, u"no such item");
    if (!pItem)
        return nullptr;
    DlgLayoutMgr* pManager = pItem->GetLayoutManager();
    if (!pManager)
        p->ReportError(u"item has no layout manager");
    return pManager;
}

// (procedure, name) Dlg_SetLayoutCallback: for a script layout manager.
int32_t Dlg_SetLayoutCallback(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    const GSObject procedure = p->PopObject();
    DlgLayoutMgr* pManager = FindLayoutMgr(p, pName);
    if (!pManager)
        return 0;
    if (pManager->GetType() != DlgLayoutMgr::TYPE_SCRIPT)
        p->ReportError(u"item layout manager has no callback");
    else
        static_cast<DlgScriptLayoutMgr*>(pManager)->SetCallback(procedure);
    return 0;
}

int32_t SetPadding(GSInterpreter* p, bool bOuter)
{
    const int32_t y = PopIntOr0(p);
    const int32_t x = PopIntOr0(p);
    if (DlgLayoutMgr* pManager = FindLayoutMgr(p, PopText(p)))
        bOuter ? pManager->SetOuterPadding(x, y) : pManager->SetInnerPadding(x, y);
    return 0;
}

int32_t GetPadding(GSInterpreter* p, bool bOuter)
{
    if (const DlgLayoutMgr* pManager = FindLayoutMgr(p, PopText(p)))
    {
        p->PushInteger(bOuter ? pManager->GetOuterX() : pManager->GetInnerX());
        p->PushInteger(bOuter ? pManager->GetOuterY() : pManager->GetInnerY());
    }
    return 0;
}

// (name, x, y) Dlg_SetLayoutOuterPadding and Dlg_SetLayoutInnerPadding;
// (name) Dlg_GetLayoutOuterPadding and Dlg_GetLayoutInnerPadding push x and y.
int32_t Dlg_SetLayoutOuterPadding(GSInterpreter* p) { return SetPadding(p, true); }
int32_t Dlg_SetLayoutInnerPadding(GSInterpreter* p) { return SetPadding(p, false); }
int32_t Dlg_GetLayoutOuterPadding(GSInterpreter* p) { return GetPadding(p, true); }
int32_t Dlg_GetLayoutInnerPadding(GSInterpreter* p) { return GetPadding(p, false); }

// ---------------------------------------------------------------------------
// Item flags

// (name) Dlg_IsItem...: the flag as a boolean.
template <uint32_t kFlag>
int32_t IsItemFlag(GSInterpreter* p)
{
    if (const DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        p->PushBool(kFlag == DLG_FLAG_TABSTOP ? pItem->GetTabStop() : pItem->TestFlag(kFlag));
    return 0;
}

// (name, on) Dlg_SetItem...: sets or clears the flag.
template <uint32_t kFlag>
int32_t SetItemFlag(GSInterpreter* p)
{
    const bool bOn = PopIntOr0(p) != 0;
    DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item");
    if (!pItem)
        return 0;
    switch (kFlag)
    {
    case DLG_FLAG_SIZETOCONTENT: pItem->SetSizeToContent(bOn); break;
    case DLG_FLAG_UNSELECTABLE: bOn ? pItem->SetUnselectable() : pItem->SetSelectable(); break;
    case DLG_FLAG_AUTORESIZE:
        pItem->SetFlag(kFlag, bOn);
        if (bOn)
            pItem->UpdateLayout();
        break;
    default: pItem->SetFlag(kFlag, bOn); break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Geometry and handlers

// (name) Dlg_GetItemRect: left, top, right, bottom.
int32_t Dlg_GetItemRect(GSInterpreter* p)
{
    if (const DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
    {
        const RECT& r = pItem->GetRect();
        p->PushInteger(r.left);
        p->PushInteger(r.top);
        p->PushInteger(r.right);
        p->PushInteger(r.bottom);
    }
    return 0;
}

// (name, left, top, right, bottom, relayout) Dlg_SetItemRect
int32_t Dlg_SetItemRect(GSInterpreter* p)
{
    const bool bRelayout = PopIntOr0(p) != 0;
    RECT r{};
    r.bottom = PopIntOr0(p);
    r.right = PopIntOr0(p);
    r.top = PopIntOr0(p);
    r.left = PopIntOr0(p);
    if (DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        pItem->SetRect(r, false, bRelayout);
    return 0;
}

// (name) Dlg_ItemLargestResourceSize: width and height.
int32_t Dlg_ItemLargestResourceSize(GSInterpreter* p)
{
    if (const DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
    {
        const SIZE size = pItem->GetContentSize();
        p->PushInteger(size.cx);
        p->PushInteger(size.cy);
    }
    return 0;
}

// (name) Dlg_CheckAutoResize
int32_t Dlg_CheckAutoResize(GSInterpreter* p)
{
    if (DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        pItem->UpdateLayout();
    return 0;
}

// The slots scripts may read and set: 0 to 12 but 2 (mouse move) and 5 (still over).
bool IsScriptSlot(int32_t iSlot)
{
    return iSlot >= 0 && iSlot <= DLG_PAINT && iSlot != DLG_MOUSE_MOVE && iSlot != DLG_MOUSE_STILLOVER;
}

// (name, slot) Dlg_GetItemEventHandler: the slot's procedure (the null object without one).
int32_t Dlg_GetItemEventHandler(GSInterpreter* p)
{
    const int32_t iSlot = PopIntOr0(p);
    const DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item");
    if (!pItem || !IsScriptSlot(iSlot))
        return 0;
    const DlgEventHandler* pHandler = pItem->GetEventHandler(iSlot);
    p->PushObject(pHandler ? pHandler->GetProcedure() : GSObject());
    return 0;
}

// (name, procedure, slot) Dlg_SetItemEventHandler
int32_t Dlg_SetItemEventHandler(GSInterpreter* p)
{
    const int32_t iSlot = PopIntOr0(p);
    const GSObject procedure = p->PopObject();
    DlgItem* pItem = FindOrReport(p, PopText(p), u"SetItemEventHandler-no such item");
    if (pItem && IsScriptSlot(iSlot))
        pItem->SetEventProcedure(procedure, iSlot);
    return 0;
}

// ---------------------------------------------------------------------------
// Properties

enum : int32_t
{
    DLG_ITEM_BARGRAPH_RIGHT = 0,
    DLG_ITEM_BARGRAPH_LEFT,
    DLG_ITEM_BARGRAPH_TOP,
    DLG_ITEM_BARGRAPH_BOTTOM,
    DLG_ITEM_TEXT,
    DLG_ITEM_FOCUS,
    DLG_ITEM_LOSEFOCUS,
    DLG_ITEM_ASSIGN_RESOURCE,
    DLG_ITEM_DETACH_RESOURCE,
    DLG_ITEM_DETACH_RESOURCE_TYPE,
    DLG_ITEM_RESERVE,
    DLG_ITEM_STATUS,
    DLG_ITEM_STATE,
    DLG_ITEM_BALLOONHELP_TEXT,
    DLG_ITEM_BALLOONHELP_TEXT_TOKEN,
};

// One edge of the rectangle set from the opposite edge: the length, or its
// percentage between 0 and 100.
void SetBarGraph(GSInterpreter* p, DlgItem* pItem, int32_t iEdge)
{
    int32_t iLength = 0, iPercent = 0;
    if (!PopInt(p, iLength))
    {
        p->ReportError(u"ChangeItemProperty - no d");
        return;
    }
    if (!PopInt(p, iPercent))
    {
        p->ReportError(u"ChangeItemProperty - no val");
        return;
    }
    const int32_t v = iPercent >= 100 ? iLength : iPercent <= 0 ? 0 : int32_t(int64_t(iLength) * iPercent / 100);
    RECT r = pItem->GetRect();
    const RECT old = r;
    switch (iEdge)
    {
    case DLG_ITEM_BARGRAPH_RIGHT: r.right = r.left + v; break;
    case DLG_ITEM_BARGRAPH_LEFT: r.left = r.right - v; break;
    case DLG_ITEM_BARGRAPH_TOP: r.top = r.bottom - v; break;
    default: r.bottom = r.top + v; break;
    }
    if (r.left == old.left && r.top == old.top && r.right == old.right && r.bottom == old.bottom)
        return;
    pItem->SetRect(r, false, false);
    MarkChanged(pItem);
}

// (operands of the property, name, property id) Dlg_ChangeItemProperty
int32_t Dlg_ChangeItemProperty(GSInterpreter* p)
{
    int32_t iId = 0;
    if (!PopInt(p, iId))
    {
        p->ReportError(u"ChangeItemProperty - no data_id");
        return 0;
    }
    DlgItem* pItem = FindOrReport(p, PopText(p), u"ChangeItemProperty-no such item");
    if (!pItem)
        return 0;
    switch (iId)
    {
    case DLG_ITEM_BARGRAPH_RIGHT:
    case DLG_ITEM_BARGRAPH_LEFT:
    case DLG_ITEM_BARGRAPH_TOP:
    case DLG_ITEM_BARGRAPH_BOTTOM: SetBarGraph(p, pItem, iId); break;
    case DLG_ITEM_TEXT:
    {
        const char16_t* pToken = PopText(p);
        pItem->SetText(pToken ? DlgSys::GetTokenText(pToken) : nullptr, false, true);
        MarkChanged(pItem);
        break;
    }
    case DLG_ITEM_FOCUS: g_pDlgSys->SetFocus(pItem); break;
    case DLG_ITEM_LOSEFOCUS:
        if (g_pDlgSys->GetFocus() == pItem)
            g_pDlgSys->SetFocus(nullptr);
        break;
    case DLG_ITEM_ASSIGN_RESOURCE: g_pDlgSys->AssignResource(pItem, PopText(p)); break;
    case DLG_ITEM_DETACH_RESOURCE: g_pDlgSys->DetachResource(pItem, PopText(p)); break;
    case DLG_ITEM_DETACH_RESOURCE_TYPE: g_pDlgSys->DetachResourceType(pItem, PopIntOr0(p)); break;
    case DLG_ITEM_RESERVE: pItem->SetUserValue(PopIntOr0(p)); break;
    case DLG_ITEM_STATUS:
    {
        const bool bOn = PopIntOr0(p) != 0;
        pItem->SetFlag(uint32_t(PopIntOr0(p)), bOn);
        break;
    }
    case DLG_ITEM_STATE: g_pDlgSys->SetButtonState(pItem, PopIntOr0(p), true); break;
    case DLG_ITEM_BALLOONHELP_TEXT:
    case DLG_ITEM_BALLOONHELP_TEXT_TOKEN:
    {
        const char16_t* pText = PopText(p);
        if (iId == DLG_ITEM_BALLOONHELP_TEXT_TOKEN && pText)
            pText = DlgSys::GetTokenText(pText);
        if (DlgHelpInfo* pHelp = pItem->GetHelp())
            pHelp->SetText(pText);
        break;
    }
    default: break;
    }
    return 0;
}

// (name, property id) Dlg_GetItemProperty: the raw text, the data value or the
// button state; nothing for the other ids.
int32_t Dlg_GetItemProperty(GSInterpreter* p)
{
    int32_t iId = 0;
    if (!PopInt(p, iId))
    {
        p->ReportError(u"ChangeItemProperty - no data_id");
        return 0;
    }
    const DlgItem* pItem = FindOrReport(p, PopText(p), u"GetItemProperty-no such item");
    if (!pItem)
        return 0;
    switch (iId)
    {
    case DLG_ITEM_TEXT: p->PushString(pItem->GetText()); break;
    case DLG_ITEM_RESERVE: p->PushInteger(pItem->GetUserValue()); break;
    case DLG_ITEM_STATE:
    {
        const auto* pButton = dynamic_cast<const DlgButton*>(pItem);
        p->PushInteger(pButton ? pButton->GetState() : 0);
        break;
    }
    default: break;
    }
    return 0;
}

// (name) Dlg_CopyDlgItem: the copy's name.
int32_t Dlg_CopyDlgItem(GSInterpreter* p)
{
    DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item");
    if (!pItem)
        return 0;
    if (const DlgItem* pCopy = g_pDlgSys->CopyItem(pItem))
        PushName(p, pCopy);
    else
        p->ReportError(u"DlgSys::CopyContainer-can't create new item");
    return 0;
}

// ---------------------------------------------------------------------------
// Text

int32_t SetItemText(GSInterpreter* p, bool bToken)
{
    const char16_t* pText = PopText(p);
    if (DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
    {
        pItem->SetText(pText, bToken, true);
        MarkChanged(pItem);
    }
    return 0;
}

// (name, token) Dlg_SetDlgItemTextToken and (name, text) Dlg_SetDlgItemText
int32_t Dlg_SetDlgItemTextToken(GSInterpreter* p) { return SetItemText(p, true); }
int32_t Dlg_SetDlgItemText(GSInterpreter* p) { return SetItemText(p, false); }

// (name) Dlg_GetDlgItemText: the raw text (a token's key).
int32_t Dlg_GetDlgItemText(GSInterpreter* p)
{
    if (const DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        p->PushString(pItem->GetText());
    return 0;
}

// (name, line) Dlg_SetDlgItemTextLine, (name) Dlg_GetDlgItemTextLine
int32_t Dlg_SetDlgItemTextLine(GSInterpreter* p)
{
    const int32_t iLine = PopIntOr0(p);
    if (DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        pItem->SetTextLine(iLine);
    return 0;
}

int32_t Dlg_GetDlgItemTextLine(GSInterpreter* p)
{
    if (const DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        p->PushInteger(pItem->GetTextLine());
    return 0;
}

// (name, position) Dlg_SetDlgItemTextStart (a negative position is 0), (name) Dlg_GetDlgItemTextStart
int32_t Dlg_SetDlgItemTextStart(GSInterpreter* p)
{
    const int32_t iStart = PopIntOr0(p);
    if (DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        pItem->SetTextStart(iStart < 0 ? 0 : iStart);
    return 0;
}

int32_t Dlg_GetDlgItemTextStart(GSInterpreter* p)
{
    if (const DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        p->PushInteger(pItem->GetTextStart());
    return 0;
}

// (name, value) Dlg_SetDlgItemMultiline: multi-line exactly when the value is 1.
int32_t Dlg_SetDlgItemMultiline(GSInterpreter* p)
{
    const int32_t iValue = PopIntOr0(p);
    if (DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        pItem->SetMultiline(iValue == 1);
    return 0;
}

// ---------------------------------------------------------------------------
// Resources

// (name) Res_PlaySound: takes the name and plays nothing (items play their
// sounds through the sound procedure).
int32_t Res_PlaySound(GSInterpreter* p)
{
    PopText(p);
    return 0;
}

ResItem* FindResourceOrReport(GSInterpreter* p, const char16_t* pName)
{
    ResItem* pResource = g_pDlgSys ? g_pDlgSys->FindResource(pName) : nullptr;
    if (!pResource)
        p->ReportError(u"no such resource");
    return pResource;
}

// (name) Res_AddRef and Res_DecRef: one reference more or less.
int32_t Res_AddRef(GSInterpreter* p)
{
    if (ResItem* pResource = FindResourceOrReport(p, PopText(p)))
        pResource->ScriptAddRef();
    return 0;
}

int32_t Res_DecRef(GSInterpreter* p)
{
    if (ResItem* pResource = FindResourceOrReport(p, PopText(p)))
        pResource->ScriptRelease();
    return 0;
}

int32_t AssignOrDetach(GSInterpreter* p, bool bAssign)
{
    const char16_t* pResourceName = PopText(p);
    const char16_t* pItemName = PopText(p);
    if (!g_pDlgSys || !pResourceName || !pItemName)
    {
        p->ReportError(u"invalid parameters");
        return 0;
    }
    DlgItem* pItem = FindOrReport(p, pItemName, u"nonexistent DlgItem");
    if (!pItem)
        return 0;
    const bool bDone = bAssign ? g_pDlgSys->AssignResource(pItem, pResourceName)
                               : g_pDlgSys->DetachResource(pItem, pResourceName);
    if (!bDone)
        p->ReportError(u"nonexistent ResItem");
    return 0;
}

// (item name, resource name) Dlg_AssignResource and Dlg_DetachResource
int32_t Dlg_AssignResource(GSInterpreter* p) { return AssignOrDetach(p, true); }
int32_t Dlg_DetachResource(GSInterpreter* p) { return AssignOrDetach(p, false); }

// (item name, font name) Dlg_SetTextFont: a resource that is not a font changes nothing.
int32_t Dlg_SetTextFont(GSInterpreter* p)
{
    const char16_t* pFontName = PopText(p);
    const char16_t* pItemName = PopText(p);
    if (!g_pDlgSys || !pFontName || !pItemName)
    {
        p->ReportError(u"invalid parameters");
        return 0;
    }
    if (DlgItem* pItem = FindOrReport(p, pItemName, u"nonexistent DlgItem"))
        pItem->SetFontByName(pFontName);
    return 0;
}

// (name) Dlg_CreateDlgItem: a registered button of that name.
int32_t Dlg_CreateDlgItem(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    if (!g_pDlgSys || !pName || !g_pDlgSys->CreateItem(DLG_KIND_BUTTON, pName))
        p->ReportError(u"invalid parameters");
    return 0;
}

// (path, type) Dlg_CreateResourceItem: the new (or found) resource's name.
int32_t Dlg_CreateResourceItem(GSInterpreter* p)
{
    const int32_t iType = PopIntOr0(p);
    const char16_t* pPath = PopText(p);
    if (!g_pDlgSys)
    {
        p->ReportError(u"Dlg_CreateResourceItem-pCurSys=NULL");
        return 0;
    }
    if (const ResItem* pResource = g_pDlgSys->CreateResource(pPath, iType))
        p->PushString(pResource->GetName().c_str());
    else
        p->ReportError(WFormat(u"CreateResourceItem - name=%s iResourceType=", pPath ? pPath : u"").c_str());
    return 0;
}

// (name) Dlg_DeleteResourceItem: a missing resource is no error.
int32_t Dlg_DeleteResourceItem(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    if (!g_pDlgSys)
    {
        p->ReportError(u"Dlg_DeleteResourceItem-invalid parameters");
        return 0;
    }
    if (ResItem* pResource = g_pDlgSys->FindResource(pName); pResource && g_pDlgSys->GetResSys())
        g_pDlgSys->GetResSys()->DeleteResource(pResource);
    return 0;
}

// ---------------------------------------------------------------------------
// Hot keys

// (key code, flags value, flags mask, procedure) Dlg_AddHotkey: the new id.
int32_t Dlg_AddHotkey(GSInterpreter* p)
{
    const GSObject procedure = p->PopObject();
    const int32_t iMask = PopIntOr0(p);
    const int32_t iValue = PopIntOr0(p);
    const int32_t iKey = PopIntOr0(p);
    if (g_pDlgSys)
        p->PushInteger(g_pDlgSys->AddHotkey(uint16_t(iKey), uint8_t(iValue), uint8_t(iMask), procedure));
    return 0;
}

// (id) Dlg_RemoveHotkey
int32_t Dlg_RemoveHotkey(GSInterpreter* p)
{
    const int32_t iId = PopIntOr0(p);
    if (g_pDlgSys)
        g_pDlgSys->RemoveHotkey(iId);
    return 0;
}

const DlgHotkey* CurrentHotkeyOrReport(GSInterpreter* p)
{
    const DlgHotkey* pHotkey = g_pDlgSys ? g_pDlgSys->GetCurrentHotkey() : nullptr;
    if (!pHotkey)
        p->ReportError(u"no current hotkey");
    return pHotkey;
}

// Dlg_CurrentKeycode, Dlg_CurrentHotkey: of the hot key whose procedure runs.
int32_t Dlg_CurrentKeycode(GSInterpreter* p)
{
    if (const DlgHotkey* pHotkey = CurrentHotkeyOrReport(p))
        p->PushInteger(pHotkey->m_uKey);
    return 0;
}

int32_t Dlg_CurrentHotkey(GSInterpreter* p)
{
    if (const DlgHotkey* pHotkey = CurrentHotkeyOrReport(p))
        p->PushInteger(pHotkey->m_iId);
    return 0;
}

// Dlg_CurrentKeyflags: 0 outside a hot key.
int32_t Dlg_CurrentKeyflags(GSInterpreter* p)
{
    p->PushInteger(g_pDlgSys && g_pDlgSys->GetCurrentHotkey() ? g_pDlgSys->GetCurrentKeyFlags() : 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Dictionaries, balloon help, sounds

// (dictionary, name) Dlg_AttachDictionary, (name) Dlg_GetAttachedDictionary
int32_t Dlg_AttachDictionary(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    const GSObject dictionary = p->PopObject();
    if (DlgItem* pItem = FindOrReport(p, pName, u"no such item"))
        pItem->SetAttachedDictionary(dictionary);
    return 0;
}

int32_t Dlg_GetAttachedDictionary(GSInterpreter* p)
{
    if (const DlgItem* pItem = FindOrReport(p, PopText(p), u"no such item"))
        p->PushObject(pItem->GetAttachedDictionary());
    return 0;
}

// (text, font name, background name, opacity, colour) Dlg_CreateBalloonHelp:
// a balloon that belongs to no item, shown at once.
int32_t Dlg_CreateBalloonHelp(GSInterpreter* p)
{
    const int32_t iColour = PopIntOr0(p);
    const int32_t iOpacity = PopIntOr0(p);
    const char16_t* pBackground = PopText(p);
    const char16_t* pFont = PopText(p);
    const char16_t* pText = PopText(p);
    if (!g_pDlgSys)
        return 0;
    const DlgHelpInfo record(pText, g_pDlgSys->FindResource(pFont),
                             pBackground && *pBackground ? g_pDlgSys->FindResource(pBackground) : nullptr,
                             uint32_t(iColour), uint8_t(iOpacity), false, nullptr, g_pDlgSys->GetDefaultDelay());
    g_pDlgSys->ShowHelpBalloon(&record);
    return 0;
}

int32_t Dlg_ReleaseBalloonHelp(GSInterpreter*)
{
    if (g_pDlgSys)
        g_pDlgSys->HideHelpBalloon();
    return 0;
}

// (milliseconds) Dlg_SetDefaultDelayTime: the default and the current help delay.
int32_t Dlg_SetDefaultDelayTime(GSInterpreter* p)
{
    const int32_t iMs = PopIntOr0(p);
    if (g_pDlgSys)
        g_pDlgSys->SetDefaultDelay(iMs);
    return 0;
}

// (procedure) Dlg_SetSoundCallback: the procedure that plays the interface sounds.
int32_t Dlg_SetSoundCallback(GSInterpreter* p)
{
    ResSound::SetSoundProcedure(p->PopObject());
    return 0;
}

// ---------------------------------------------------------------------------
// Sliders and buttons

// The slider of the name, or null after the message.
DlgSlider* FindSlider(GSInterpreter* p, const char16_t* pName, const char16_t* pInvalid)
{
    if (!g_pDlgSys || !pName)
    {
        p->ReportError(pInvalid);
        return nullptr;
    }
    DlgItem* pItem = FindOrReport(p, pName, u"No such item");
    if (pItem && pItem->GetItemType() != DLG_KIND_SLIDER)
    {
        p->ReportError(u"Item is not a slider");
        return nullptr;
    }
    return dynamic_cast<DlgSlider*>(pItem);
}

// (name, position) Dlg_SetSliderPos, (name) Dlg_GetSliderPos
int32_t Dlg_SetSliderPos(GSInterpreter* p)
{
    const int32_t iPosition = PopIntOr0(p);
    if (DlgSlider* pSlider = FindSlider(p, PopText(p), u"Invalid parameters in 'DlgSys::SetSliderPos'"))
    {
        pSlider->SetPosition(iPosition);
        pSlider->SetFlag(DLG_FLAG_REDRAW, true);
    }
    return 0;
}

int32_t Dlg_GetSliderPos(GSInterpreter* p)
{
    if (const DlgSlider* pSlider = FindSlider(p, PopText(p), u"Invalid parameters in 'DlgSys::GetSliderPos'"))
        p->PushInteger(pSlider->GetPosition());
    return 0;
}

// The button of the name popped first, or null after the message; the
// other operands are popped only for a button.
DlgButton* PopButton(GSInterpreter* p, const char16_t* pInvalid)
{
    const char16_t* pName = PopText(p);
    if (!g_pDlgSys || !pName)
    {
        p->ReportError(pInvalid);
        return nullptr;
    }
    auto* pButton = dynamic_cast<DlgButton*>(Find(pName));
    if (!pButton)
        p->ReportError(u"No such button item");
    return pButton;
}

// (a, b, name) Dlg_SetButtonBaseImpId: the picture group b of slot a.
int32_t Dlg_SetButtonBaseImpId(GSInterpreter* p)
{
    if (DlgButton* pButton = PopButton(p, u"Invalid parameters in 'DlgSys::SetButtonBaseImpId'"))
    {
        const int32_t b = PopIntOr0(p);
        const int32_t a = PopIntOr0(p);
        pButton->SetBaseImpId(a, b);
    }
    return 0;
}

// (n, name) Dlg_GetButtonBaseImpId
int32_t Dlg_GetButtonBaseImpId(GSInterpreter* p)
{
    if (const DlgButton* pButton = PopButton(p, u"Invalid parameters in 'DlgSys::GetButtonBaseImpId'"))
        p->PushInteger(pButton->GetBaseImpId(PopIntOr0(p)));
    return 0;
}

// ---------------------------------------------------------------------------
// Lists: a list box, else a combo box's drop-down list

// Checks the dialog system, the name and the row (the invalid-parameters
// message), then finds the list: the named list box, or the drop-down list
// of the named combo box ("No such listbox item", or pMissing, when there is
// neither, or the combo box has not started its list).
DlgListbox* FindList(GSInterpreter* p, const char16_t* pName, int32_t iRow, const char16_t* pInvalid,
                     bool bListBoxOnly = false, const char16_t* pMissing = u"No such listbox item")
{
    if (!g_pDlgSys || !pName || iRow < 0)
    {
        p->ReportError(pInvalid);
        return nullptr;
    }
    DlgItem* pItem = Find(pName);
    DlgListbox* pList = dynamic_cast<DlgListbox*>(pItem);
    if (!pList && !bListBoxOnly)
        if (const auto* pCombo = dynamic_cast<const DlgCombobox*>(pItem))
            pList = pCombo->GetList();
    if (!pList)
        p->ReportError(pMissing);
    return pList;
}

// (name, row) Dlg_GetListItemText: the row's text; an empty string on failure.
int32_t Dlg_GetListItemText(GSInterpreter* p)
{
    const int32_t iRow = PopIntOr0(p);
    const DlgListbox* pList = FindList(p, PopText(p), iRow, u"Invalid parameters in 'DlgSys::GetListItemText'");
    p->PushString(pList ? pList->GetItemText(iRow) : nullptr);
    return 0;
}

// (name, row, text) Dlg_SetListItemText: the active column's text.
int32_t Dlg_SetListItemText(GSInterpreter* p)
{
    const char16_t* pText = PopText(p);
    const int32_t iRow = PopIntOr0(p);
    if (DlgListbox* pList = FindList(p, PopText(p), iRow, u"Invalid parameters in 'DlgSys::SetListItemText'"))
        pList->SetActiveItemText(iRow, pText);
    return 0;
}

// (name, row) Dlg_GetListItemData: 0 on failure.
int32_t Dlg_GetListItemData(GSInterpreter* p)
{
    const int32_t iRow = PopIntOr0(p);
    const DlgListbox* pList = FindList(p, PopText(p), iRow, u"Invalid parameters in 'DlgSys::GetListItemData'");
    p->PushInteger(pList ? pList->GetItemData(iRow) : 0);
    return 0;
}

// (name, row, data) Dlg_SetListItemData
int32_t Dlg_SetListItemData(GSInterpreter* p)
{
    const int32_t iData = PopIntOr0(p);
    const int32_t iRow = PopIntOr0(p);
    if (DlgListbox* pList = FindList(p, PopText(p), iRow, u"Invalid parameters in 'DlgSys::SetListItemData'"))
        pList->SetItemData(iRow, iData);
    return 0;
}

// (name) Dlg_GetSelectedItem: the selected row.
int32_t Dlg_GetSelectedItem(GSInterpreter* p)
{
    if (const DlgListbox* pList = FindList(p, PopText(p), 0, u"Invalid parameters in 'DlgSys::GetSelectedItem'",
                                           false, u"No such container item"))
        p->PushInteger(pList->GetSelectedIndex());
    return 0;
}

// (name, row) Dlg_SetSelectedItem: selects the row in the list.
int32_t Dlg_SetSelectedItem(GSInterpreter* p)
{
    const int32_t iRow = PopIntOr0(p);
    if (DlgListbox* pList = FindList(p, PopText(p), iRow, u"Invalid parameters in 'DlgSys::SetSelectedItem'"))
        pList->SelectItem(iRow);
    return 0;
}

// (name, text, data) Dlg_AddListItem: sorted in when the list sorts.
int32_t Dlg_AddListItem(GSInterpreter* p)
{
    const int32_t iData = PopIntOr0(p);
    const char16_t* pText = PopText(p);
    if (DlgListbox* pList = FindList(p, PopText(p), 0, u"Invalid parameters in 'DlgSys::InsertListItem'"))
        pList->AddItem(pText, iData, true);
    return 0;
}

// (name, row) Dlg_RemoveListItem
int32_t Dlg_RemoveListItem(GSInterpreter* p)
{
    const int32_t iRow = PopIntOr0(p);
    if (DlgListbox* pList = FindList(p, PopText(p), iRow, u"Invalid parameters in 'DlgSys::RemoveListItem'"))
        pList->RemoveItem(iRow);
    return 0;
}

// (name) Dlg_RemoveAllListItems
int32_t Dlg_RemoveAllListItems(GSInterpreter* p)
{
    if (DlgListbox* pList = FindList(p, PopText(p), 0, u"Invalid parameters in 'DlgSys::RemoveAllListItems'"))
        pList->RemoveAllItems();
    return 0;
}

// (name, row) Dlg_EnableListItem and Dlg_DisableListItem
int32_t Dlg_EnableListItem(GSInterpreter* p)
{
    const int32_t iRow = PopIntOr0(p);
    if (DlgListbox* pList = FindList(p, PopText(p), iRow, u"Invalid parameters in 'DlgSys::EnableListItem'"))
        pList->EnableItem(iRow);
    return 0;
}

int32_t Dlg_DisableListItem(GSInterpreter* p)
{
    const int32_t iRow = PopIntOr0(p);
    if (DlgListbox* pList = FindList(p, PopText(p), iRow, u"Invalid parameters in 'DlgSys::DisableListItem'"))
        pList->DisableItem(iRow);
    return 0;
}

// (name, row) Dlg_IsListItemEnabled?: 1 or 0 (not a boolean of -1).
int32_t Dlg_IsListItemEnabled(GSInterpreter* p)
{
    const int32_t iRow = PopIntOr0(p);
    if (const DlgListbox* pList = FindList(p, PopText(p), iRow, u"Invalid parameters in 'DlgSys::EnableListItem'"))
        p->PushInteger(pList->IsItemEnabled(iRow) ? 1 : 0);
    return 0;
}

// (name) Dlg_GetNumListItems
int32_t Dlg_GetNumListItems(GSInterpreter* p)
{
    if (const DlgListbox* pList = FindList(p, PopText(p), 0, u"Invalid parameters in 'DlgSys::DisableListItem'"))
        p->PushInteger(pList->GetItemCount());
    return 0;
}

// (name, text) Dlg_GetListItemIndex: list boxes only; the row with the text, -1 for none.
int32_t Dlg_GetListItemIndex(GSInterpreter* p)
{
    const char16_t* pText = PopText(p);
    if (const DlgListbox* pList = FindList(p, PopText(p), 0, u"Invalid parameters in 'DlgSys::InsertListItem'", true))
        p->PushInteger(pText ? pList->FindItem(pText) : -1);
    return 0;
}

// (name, column) Dlg_SetListActiveColumn: list boxes only.
int32_t Dlg_SetListActiveColumn(GSInterpreter* p)
{
    const int32_t iColumn = PopIntOr0(p);
    DlgListbox* pList = FindList(p, PopText(p), 0, u"Invalid parameters in 'DlgSys::SetListActiveColumn'", true);
    if (!pList)
        return 0;
    if (iColumn < 0 || iColumn >= pList->GetColumnCount())
        p->ReportError(u"Active Column out of range!");
    else
        pList->SetActiveColumn(iColumn);
    return 0;
}

// (name) Dlg_GetListActiveColumn: list boxes only.
int32_t Dlg_GetListActiveColumn(GSInterpreter* p)
{
    if (const DlgListbox* pList =
            FindList(p, PopText(p), 0, u"Invalid parameters in 'DlgSys::GetListActiveColumn'", true))
        p->PushInteger(pList->GetActiveColumn());
    return 0;
}

int32_t performcontextaction(GSInterpreter*)
{
    DlgContextMenu::PerformAction(g_pDlgSys);
    return 0;
}

// ---------------------------------------------------------------------------
// Tables

const GSOperatorEntry kDlgFunctions[] = {
    {"Dlg_This", Dlg_This},
    {"Dlg_Open", Dlg_Open},
    {"Dlg_CloseAll", Dlg_CloseAll},
    {"Dlg_Close", Dlg_Close},
    {"Dlg_Refresh", Dlg_Refresh},
    {"Dlg_CloseWithoutClearRect", Dlg_CloseWithoutClearRect},
    {"Dlg_Show", Dlg_Show},
    {"Dlg_GetParent", Dlg_GetParent},
    {"Dlg_GetContainer", Dlg_GetContainer},
    {"Dlg_EmptyContainer", Dlg_EmptyContainer},
    {"Dlg_AddToContainer", Dlg_AddToContainer},
    {"Dlg_DynamicAddToContainer", Dlg_DynamicAddToContainer},
    {"Dlg_RemoveFromContainer", Dlg_RemoveFromContainer},
    {"Dlg_RemoveDynamicItems", Dlg_RemoveDynamicItems},
    {"Dlg_NumChildren", Dlg_NumChildren},
    {"Dlg_EnumChildren", Dlg_EnumChildren},
    {"Dlg_SetLayoutMgr", Dlg_SetLayoutMgr},
    {"Dlg_SetLayoutCallback", Dlg_SetLayoutCallback},
    {"Dlg_SetLayoutOuterPadding", Dlg_SetLayoutOuterPadding},
    {"Dlg_SetLayoutInnerPadding", Dlg_SetLayoutInnerPadding},
    {"Dlg_GetLayoutOuterPadding", Dlg_GetLayoutOuterPadding},
    {"Dlg_GetLayoutInnerPadding", Dlg_GetLayoutInnerPadding},
    {"Dlg_IsItemResizeable", IsItemFlag<DLG_FLAG_RESIZEABLE>},
    {"Dlg_IsItemSnapToGrid", IsItemFlag<DLG_FLAG_SNAPTOGRID>},
    {"Dlg_IsItemTransparent", IsItemFlag<DLG_FLAG_TRANSPARENT>},
    {"Dlg_IsItemSizeToContent", IsItemFlag<DLG_FLAG_SIZETOCONTENT>},
    {"Dlg_IsItemAutoResize", IsItemFlag<DLG_FLAG_AUTORESIZE>},
    {"Dlg_IsItemMoveable", IsItemFlag<DLG_FLAG_MOVEABLE>},
    {"Dlg_IsItemTabStop", IsItemFlag<DLG_FLAG_TABSTOP>},
    {"Dlg_IsItemUnselectable", IsItemFlag<DLG_FLAG_UNSELECTABLE>},
    {"Dlg_IsItemVisible", IsItemFlag<DLG_FLAG_VISIBLE>},
    {"Dlg_IsItemActive", IsItemFlag<DLG_FLAG_ACTIVE>},
    {"Dlg_IsItemModal", IsItemFlag<DLG_FLAG_MODAL>},
    {"Dlg_IsItemTopDownSort", IsItemFlag<DLG_FLAG_TOPDOWNSORT>},
    {"Dlg_SetItemResizeable", SetItemFlag<DLG_FLAG_RESIZEABLE>},
    {"Dlg_SetItemSnapToGrid", SetItemFlag<DLG_FLAG_SNAPTOGRID>},
    {"Dlg_SetItemTransparent", SetItemFlag<DLG_FLAG_TRANSPARENT>},
    {"Dlg_SetItemSizeToContent", SetItemFlag<DLG_FLAG_SIZETOCONTENT>},
    {"Dlg_SetItemAutoResize", SetItemFlag<DLG_FLAG_AUTORESIZE>},
    {"Dlg_SetItemMoveable", SetItemFlag<DLG_FLAG_MOVEABLE>},
    {"Dlg_SetItemTabStop", SetItemFlag<DLG_FLAG_TABSTOP>},
    {"Dlg_SetItemUnselectable", SetItemFlag<DLG_FLAG_UNSELECTABLE>},
    {"Dlg_SetItemVisible", Dlg_Show},
    {"Dlg_SetItemActive", Dlg_SetItemActive},
    {"Dlg_SetItemModal", SetItemFlag<DLG_FLAG_MODAL>},
    {"Dlg_SetItemTopDownSort", SetItemFlag<DLG_FLAG_TOPDOWNSORT>},
    {"Dlg_GetItemRect", Dlg_GetItemRect},
    {"Dlg_SetItemRect", Dlg_SetItemRect},
    {"Dlg_ItemLargestResourceSize", Dlg_ItemLargestResourceSize},
    {"Dlg_CheckAutoResize", Dlg_CheckAutoResize},
    {"Dlg_GetItemEventHandler", Dlg_GetItemEventHandler},
    {"Dlg_SetItemEventHandler", Dlg_SetItemEventHandler},
    {"Dlg_ChangeItemProperty", Dlg_ChangeItemProperty},
    {"Dlg_GetItemProperty", Dlg_GetItemProperty},
    {"Dlg_Offset", Dlg_Offset},
    {"Dlg_CopyDlgItem", Dlg_CopyDlgItem},
    {"Dlg_IsDlgItem", Dlg_IsDlgItem},
    {"Dlg_IsFront", Dlg_IsFront},
    {"Dlg_IsOpened", Dlg_IsOpened},
    {"Dlg_GetCurItem", Dlg_GetCurItem},
    {"Dlg_SetDlgItemTextToken", Dlg_SetDlgItemTextToken},
    {"Dlg_SetDlgItemText", Dlg_SetDlgItemText},
    {"Dlg_GetDlgItemText", Dlg_GetDlgItemText},
    {"Dlg_SetDlgItemTextLine", Dlg_SetDlgItemTextLine},
    {"Dlg_GetDlgItemTextLine", Dlg_GetDlgItemTextLine},
    {"Dlg_SetDlgItemTextStart", Dlg_SetDlgItemTextStart},
    {"Dlg_GetDlgItemTextStart", Dlg_GetDlgItemTextStart},
    {"Dlg_SetDlgItemMultiline", Dlg_SetDlgItemMultiline},
    {"Res_PlaySound", Res_PlaySound},
    {"Res_AddRef", Res_AddRef},
    {"Res_DecRef", Res_DecRef},
    {"Dlg_AssignResource", Dlg_AssignResource},
    {"Dlg_DetachResource", Dlg_DetachResource},
    {"Dlg_SetTextFont", Dlg_SetTextFont},
    {"Dlg_CreateDlgItem", Dlg_CreateDlgItem},
    {"Dlg_CreateResourceItem", Dlg_CreateResourceItem},
    {"Dlg_DeleteResourceItem", Dlg_DeleteResourceItem},
    {"Dlg_AddHotkey", Dlg_AddHotkey},
    {"Dlg_RemoveHotkey", Dlg_RemoveHotkey},
    {"Dlg_CurrentKeycode", Dlg_CurrentKeycode},
    {"Dlg_CurrentKeyflags", Dlg_CurrentKeyflags},
    {"Dlg_CurrentHotkey", Dlg_CurrentHotkey},
    {"Dlg_AttachDictionary", Dlg_AttachDictionary},
    {"Dlg_GetAttachedDictionary", Dlg_GetAttachedDictionary},
    {"Dlg_CreateBalloonHelp", Dlg_CreateBalloonHelp},
    {"Dlg_ReleaseBalloonHelp", Dlg_ReleaseBalloonHelp},
    {"Dlg_SetSliderPos", Dlg_SetSliderPos},
    {"Dlg_GetSliderPos", Dlg_GetSliderPos},
    {"Dlg_GetListItemText", Dlg_GetListItemText},
    {"Dlg_SetListItemText", Dlg_SetListItemText},
    {"Dlg_GetListItemData", Dlg_GetListItemData},
    {"Dlg_SetListItemData", Dlg_SetListItemData},
    {"Dlg_GetSelectedItem", Dlg_GetSelectedItem},
    {"Dlg_SetSelectedItem", Dlg_SetSelectedItem},
    {"Dlg_AddListItem", Dlg_AddListItem},
    {"Dlg_RemoveListItem", Dlg_RemoveListItem},
    {"Dlg_RemoveAllListItems", Dlg_RemoveAllListItems},
    {"Dlg_EnableListItem", Dlg_EnableListItem},
    {"Dlg_DisableListItem", Dlg_DisableListItem},
    {"Dlg_IsListItemEnabled?", Dlg_IsListItemEnabled},
    {"Dlg_GetNumListItems", Dlg_GetNumListItems},
    {"Dlg_SetListActiveColumn", Dlg_SetListActiveColumn},
    {"Dlg_GetListActiveColumn", Dlg_GetListActiveColumn},
    {"Dlg_GetListItemIndex", Dlg_GetListItemIndex},
    {"Dlg_SetSoundCallback", Dlg_SetSoundCallback},
    {"Dlg_SetButtonBaseImpId", Dlg_SetButtonBaseImpId},
    {"Dlg_GetButtonBaseImpId", Dlg_GetButtonBaseImpId},
    {"Dlg_SetDefaultDelayTime", Dlg_SetDefaultDelayTime},
    {"performcontextaction", performcontextaction},
    {nullptr, nullptr},
};
static_assert(std::size(kDlgFunctions) == 109 + 1);

const GSConstantEntry kDlgConstants[] = {
    {"HOTKEY_NORMAL", 1}, {"HOTKEY_KEYDOWN", 2}, {"HOTKEY_CTRL", 4}, {"HOTKEY_ALT", 8}, {"HOTKEY_SHIFT", 16},
    {"HOTKEY_ALL", 31}, {"VK_LBUTTON", 1}, {"VK_RBUTTON", 2}, {"VK_CANCEL", 3}, {"VK_MBUTTON", 4}, {"VK_BACK", 8},
    {"VK_TAB", 9}, {"VK_CLEAR", 12}, {"VK_RETURN", 13}, {"VK_SHIFT", 16}, {"VK_CONTROL", 17}, {"VK_MENU", 18},
    {"VK_PAUSE", 19}, {"VK_CAPITAL", 20}, {"VK_ESCAPE", 27}, {"VK_SPACE", 32}, {"VK_PRIOR", 33}, {"VK_NEXT", 34},
    {"VK_END", 35}, {"VK_HOME", 36}, {"VK_LEFT", 37}, {"VK_UP", 38}, {"VK_RIGHT", 39}, {"VK_DOWN", 40},
    {"VK_SELECT", 41}, {"VK_EXECUTE", 43}, {"VK_SNAPSHOT", 44}, {"VK_INSERT", 45}, {"VK_DELETE", 46}, {"VK_HELP", 47},
    {"VK_0", 48}, {"VK_1", 49}, {"VK_2", 50}, {"VK_3", 51}, {"VK_4", 52}, {"VK_5", 53}, {"VK_6", 54}, {"VK_7", 55},
    {"VK_8", 56}, {"VK_9", 57}, {"VK_A", 65}, {"VK_B", 66}, {"VK_C", 67}, {"VK_D", 68}, {"VK_E", 69}, {"VK_F", 70},
    {"VK_G", 71}, {"VK_H", 72}, {"VK_I", 73}, {"VK_J", 74}, {"VK_K", 75}, {"VK_L", 76}, {"VK_M", 77}, {"VK_N", 78},
    {"VK_O", 79}, {"VK_P", 80}, {"VK_Q", 81}, {"VK_R", 82}, {"VK_S", 83}, {"VK_T", 84}, {"VK_U", 85}, {"VK_V", 86},
    {"VK_W", 87}, {"VK_X", 88}, {"VK_Y", 89}, {"VK_Z", 90}, {"VK_LWIN", 91}, {"VK_RWIN", 92}, {"VK_APPS", 93},
    {"VK_NUMPAD0", 96}, {"VK_NUMPAD1", 97}, {"VK_NUMPAD2", 98}, {"VK_NUMPAD3", 99}, {"VK_NUMPAD4", 100},
    {"VK_NUMPAD5", 101}, {"VK_NUMPAD6", 102}, {"VK_NUMPAD7", 103}, {"VK_NUMPAD8", 104}, {"VK_NUMPAD9", 105},
    {"VK_MULTIPLY", 106}, {"VK_ADD", 107}, {"VK_SEPARATOR", 108}, {"VK_SUBTRACT", 109}, {"VK_DECIMAL", 110},
    {"VK_DIVIDE", 111}, {"VK_F1", 112}, {"VK_F2", 113}, {"VK_F3", 114}, {"VK_F4", 115}, {"VK_F5", 116},
    {"VK_F6", 117}, {"VK_F7", 118}, {"VK_F8", 119}, {"VK_F9", 120}, {"VK_F10", 121}, {"VK_F11", 122}, {"VK_F12", 123},
    {"VK_F13", 124}, {"VK_F14", 125}, {"VK_F15", 126}, {"VK_F16", 127}, {"VK_F17", 128}, {"VK_F18", 129},
    {"VK_F19", 130}, {"VK_F20", 131}, {"VK_F21", 132}, {"VK_F22", 133}, {"VK_F23", 134}, {"VK_F24", 135},
    {"VK_NUMLOCK", 144}, {"VK_SCROLL", 145}, {"VK_ATTN", 246}, {"VK_CRSEL", 247}, {"VK_EXSEL", 248},
    {"VK_EREOF", 249}, {"VK_PLAY", 250}, {"VK_ZOOM", 251}, {"VK_NONAME", 252}, {"VK_PA1", 253}, {"VK_OEM_CLEAR", 254},
    {"DLG_STARTUP", 0}, {"DLG_SHUTDOWN", 1}, {"DLG_MOUSE_ENTER", 3}, {"DLG_MOUSE_LEAVE", 4},
    {"DLG_MOUSE_LBUTTONDOWN", 6}, {"DLG_MOUSE_LBUTTONUP", 7}, {"DLG_MOUSE_RBUTTONDOWN", 9},
    {"DLG_MOUSE_RBUTTONUP", 10}, {"DLG_STATUS_MANUAL", 2048}, {"DLG_BTN_STATE_NORMAL", 0},
    {"DLG_BTN_STATE_DEPRESSED", 2}, {"DLG_BTN_STATE_DISABLED", 3}, {"DLG_ITEM_BARGRAPH_RIGHT", 0},
    {"DLG_ITEM_BARGRAPH_LEFT", 1}, {"DLG_ITEM_BARGRAPH_TOP", 2}, {"DLG_ITEM_BARGRAPH_BOTTOM", 3},
    {"DLG_ITEM_TEXT", 4}, {"DLG_ITEM_FOCUS", 5}, {"DLG_ITEM_LOSEFOCUS", 6}, {"DLG_ITEM_ASSIGN_RESOURCE", 7},
    {"DLG_ITEM_DETACH_RESOURCE", 8}, {"DLG_ITEM_DETACH_RESOURCE_TYPE", 9}, {"DLG_ITEM_RESERVE", 10},
    {"DLG_ITEM_STATUS", 11}, {"DLG_ITEM_STATE", 12}, {"DLG_ITEM_BALLOONHELP_TEXT", 13},
    {"DLG_ITEM_BALLOONHELP_TEXT_TOKEN", 14}, {"DLG_RES_BITMAP", 0}, {"DLG_BASE_IMP_1", 0}, {"DLG_BASE_IMP_2", 1},
    {"DLG_BASE_IMP_3", 2},
    {nullptr, 0},
};
static_assert(std::size(kDlgConstants) == 156 + 1);
}  // namespace

bool RegisterDlgScriptFunctions(GSInterpreter* pInterpreter)
{
    if (pInterpreter)
    {
        pInterpreter->AddOperators(kDlgFunctions);
        pInterpreter->AddConstants(kDlgConstants);
    }
    return true;
}
