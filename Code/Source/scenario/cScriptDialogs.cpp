// How a script library talks to the player: callbacks on map and dialog-item
// clicks, the two tutorial dialogs, click waits, disabled items and the
// narration on the voice stream.
//
// A bound dialog item runs the dispatcher (a native operator of the dialog
// system's interpreter) for the taken-over events; the dispatcher asks the
// library's callback first and runs the item's own procedure when the
// callback did not handle the event. Items are kept by pointer and checked by
// name before they are touched again, so an item the dialogs have dropped is
// never used.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgEventHandler.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cScriptLookups.h"
#include "scenario/cTriggerLibrary.h"
#include "sound/cSoundManager.h"

namespace
{
// The tutorial dialogs' corners: on the left and on the right of the screen.
constexpr POINT kTutorialLeftCorner{10, 40};
constexpr POINT kTutorialRightCorner{506, 40};

constexpr const char* kWaitLeftName = "DoWaitOnLClick";
constexpr const char* kWaitRightName = "DoWaitOnRClick";

bool DoWaitOnLClick(int32_t iEvent) { return GetScriptInterface().ReleaseClickWait(iEvent, DLG_MOUSE_LBUTTONUP); }
bool DoWaitOnRClick(int32_t iEvent) { return GetScriptInterface().ReleaseClickWait(iEvent, DLG_MOUSE_RBUTTONUP); }

int32_t DispatchDialogItemEventOperator(GSInterpreter* pInterpreter)
{
    GetScriptInterface().DispatchDialogItemEvent(pInterpreter);
    return 0;
}

int32_t IEDisplayOKDialogCallback(GSInterpreter* pInterpreter)
{
    cScriptImplementation& script = GetScriptInterface();
    script.OnTutorialDialogButton(script.m_DialogCallback, pInterpreter, true);
    return 0;
}
int32_t IEDisplayOKCancelDialogOKCallback(GSInterpreter* pInterpreter)
{
    cScriptImplementation& script = GetScriptInterface();
    script.OnTutorialDialogButton(script.m_OkCallback, pInterpreter, false);
    return 0;
}
int32_t IEDisplayOKCancelDialogCancelCallback(GSInterpreter* pInterpreter)
{
    cScriptImplementation& script = GetScriptInterface();
    script.OnTutorialDialogButton(script.m_CancelCallback, pInterpreter, false);
    return 0;
}

// The item still is the dialogs' item of its name.
bool IsItemStillThere(DlgItem* pItem, const std::u16string& name)
{
    return pItem && !name.empty() && scriptlookup::FindDialogItem(name.c_str()) == pItem;
}

// A tutorial dialog is 400 pixels wide; its text box, inside a margin, as high
// as the text's lines, and the button (when it has one) below the text.
constexpr int32_t kTutorialWidth = 400;
constexpr int32_t kTutorialMargin = 16;

void FitTutorialDialog(DlgItem& dialog, const char16_t* pText, const char16_t* pButton)
{
    DlgItem* pTextBox = scriptlookup::FindDialogItem(pText);
    const int32_t iLineHeight = pTextBox ? pTextBox->GetTextLineHeight() : -1;
    if (iLineHeight <= 0)
        return;   // no font to measure with: the project's sizes stay
    const RECT& d = dialog.GetRect();
    const LONG left = d.left + kTutorialMargin, right = d.left + kTutorialWidth - kTutorialMargin;
    RECT text{left, d.top + kTutorialMargin, right, d.top + kTutorialMargin + iLineHeight};
    pTextBox->SetRect(text, false, false);
    text.bottom = text.top + std::max(1, pTextBox->GetLineCount()) * iLineHeight;
    pTextBox->SetRect(text, false, true);
    LONG bottom = text.bottom;
    if (DlgItem* pOk = pButton ? scriptlookup::FindDialogItem(pButton) : nullptr)
    {
        const LONG w = pOk->GetWidth(), h = pOk->GetHeight();
        const LONG x = d.left + (kTutorialWidth - w) / 2, y = text.bottom + kTutorialMargin / 2;
        pOk->SetRect(RECT{x, y, x + w, y + h}, false, true);
        bottom = y + h;
    }
    dialog.SetRect(RECT{d.left, d.top, d.left + kTutorialWidth, bottom + kTutorialMargin}, false, false);
}

// Opens a tutorial dialog at its corner, fitted to its text, as the current
// dialog; false when the dialogs do not have it.
bool OpenTutorialDialog(const char16_t* pName, const char16_t* pText, const char16_t* pButton, bool bLeft)
{
    DlgItem* pDialog = scriptlookup::FindDialogItem(pName);
    if (!pDialog)
        return false;
    pDialog->MoveTo(bLeft ? kTutorialLeftCorner : kTutorialRightCorner, true);
    FitTutorialDialog(*pDialog, pText, pButton);
    if (!pDialog->IsOpen())
        g_pDlgSys->OpenDialog(pDialog);
    g_pDlgSys->SetCurrentDialog(pDialog);
    return true;
}

void CloseTutorialDialog(const char16_t* pName)
{
    DlgItem* pDialog = scriptlookup::FindDialogItem(pName);
    if (!pDialog || !pDialog->IsOpen())
        return;
    g_pDlgSys->CloseDialog(pDialog, true);
    if (g_pDlgSys->GetCurrentDialog() == pDialog)
        g_pDlgSys->SetCurrentDialog(g_pDlgSys->GetTopDialog());
    if (g_pDlgSys->GetFullScreenDialog() == pDialog)
        g_pDlgSys->UpdateFullScreenDialog();
}
}  // namespace

const GSOperatorEntry g_ScriptDialogFunctions[] = {
    {"IEDisplayOKDialogCallback", IEDisplayOKDialogCallback},
    {"IEDisplayOKCancelDialogOKCallback", IEDisplayOKCancelDialogOKCallback},
    {"IEDisplayOKCancelDialogCancelCallback", IEDisplayOKCancelDialogCancelCallback},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// Callbacks

// A callback is called only under a name the library itself gave (set by it
// while it runs, or registered by it), never under a name a saved game holds.
void cScriptCallback::Set(const char* pName)
{
    Clear();
    if (!pName)
        return;
    m_Name = pName;
    Function();
}

void* cScriptCallback::Function()
{
    if (m_pFunction || m_Name.empty())
        return m_pFunction;
    if (m_Name == kWaitLeftName)
        m_pFunction = reinterpret_cast<void*>(&DoWaitOnLClick);
    else if (m_Name == kWaitRightName)
        m_pFunction = reinterpret_cast<void*>(&DoWaitOnRClick);
    else if (IsTriggerFunctionRegistered(m_Name.c_str()))
        m_pFunction = GetTriggerFunction(m_Name.c_str());
    return m_pFunction;
}

bool cScriptImplementation::OnMapClick(int32_t x, int32_t y, bool bLeft)
{
    // A library's map click callback, as it exports it: (tile x, tile y, left button).
    typedef bool (*MapClickFn)(int32_t x, int32_t y, bool bLeft);
    auto pCallback = reinterpret_cast<MapClickFn>(m_MapClickCallback.Function());
    return pCallback ? pCallback(x, y, bLeft) : false;
}

void cScriptImplementation::SetMapClickCallback(const char* pCallback)
{
    RegisterTriggerFunction(pCallback);
    m_MapClickCallback.Set(pCallback);
}

// ---------------------------------------------------------------------------
// Dialog item bindings

bool cScriptImplementation::IsBoundDialogEvent(int32_t iEvent)
{
    return (iEvent >= DLG_MOUSE_LBUTTONDOWN && iEvent <= DLG_MOUSE_RBUTTONDBLCLK) || iEvent == DLG_CHANGE;
}

void cScriptImplementation::BindDialogItemEvents(DlgItem* pItem, const char* pCallback)
{
    GSInterpreter* pInterpreter = g_pDlgSys ? g_pDlgSys->GetInterpreter() : nullptr;
    if (!pItem || !pInterpreter || !pItem->GetName())
        return;
    auto [it, bNew] = m_Bindings.try_emplace(pItem);
    cScriptDialogBinding& binding = it->second;
    binding.callback.Set(pCallback);
    if (!bNew)
        return;   // already dispatching: only the callback changes
    binding.name = pItem->GetName();
    const GSObject dispatcher = pInterpreter->OperatorObject(&DispatchDialogItemEventOperator);
    for (int32_t i = 0; i < DLG_EVENT_COUNT; ++i)
    {
        if (!IsBoundDialogEvent(i))
            continue;
        DlgEventHandler* pHandler = pItem->GetEventHandler(i);
        if (pHandler)
            binding.previous[i] = pHandler->GetProcedure();
        else
            pHandler = pItem->CreateEventHandler(i);
        binding.pHandlers[i] = pHandler;
        if (pHandler)
            pHandler->SetProcedure(dispatcher);
    }
}

void cScriptImplementation::UnbindDialogItem(DlgItem* pItem)
{
    auto it = m_Bindings.find(pItem);
    if (it == m_Bindings.end())
        return;
    const cScriptDialogBinding& binding = it->second;
    if (IsItemStillThere(pItem, binding.name))
        for (int32_t i = 0; i < DLG_EVENT_COUNT; ++i)
        {
            DlgEventHandler* pHandler = binding.pHandlers[i];
            if (!pHandler || pItem->GetEventHandler(i) != pHandler)
                continue;
            if (binding.previous[i].m_uType != 0)
                pHandler->SetProcedure(binding.previous[i]);
            else
                pItem->DestroyEventHandler(i);
        }
    m_Bindings.erase(it);
}

void cScriptImplementation::DispatchDialogItemEvent(GSInterpreter* pInterpreter)
{
    DlgItem* const pItem = g_pDlgEventItem;
    const int32_t iEvent = g_iDlgEventType;
    auto it = m_Bindings.find(pItem);
    if (it == m_Bindings.end() || iEvent < 0 || iEvent >= DLG_EVENT_COUNT)
        return;
    m_pDispatchInterpreter = pInterpreter;
    typedef bool (*ItemCallbackFn)(int32_t iEvent);
    const GSObject previous = it->second.previous[iEvent];
    auto pCallback = reinterpret_cast<ItemCallbackFn>(it->second.callback.Function());
    const bool bHandled = pCallback && pCallback(iEvent);
    if (!bHandled && previous.m_uType != 0 && pInterpreter)
        pInterpreter->CallChecked(previous.m_uType, previous.m_uValue, 0);
    m_pDispatchInterpreter = nullptr;
}

void cScriptImplementation::SetDialogItemCallback(const char* pItem, const char* pCallback)
{
    std::u16string name;
    if (DlgItem* p = scriptlookup::FindDialogItem(pItem, name))
    {
        RegisterTriggerFunction(pCallback);
        BindDialogItemEvents(p, pCallback);
    }
}

void cScriptImplementation::ClearDialogItemCallback(const char* pItem)
{
    std::u16string name;
    if (DlgItem* p = scriptlookup::FindDialogItem(pItem, name))
        UnbindDialogItem(p);
}

// ---------------------------------------------------------------------------
// Click waits

void cScriptImplementation::WaitOnDialogItemClick(const char* pItem, bool bLeft, cIEScript* pScript)
{
    std::u16string name;
    if (!scriptlookup::FindDialogItem(pItem, name))
        return;   // no item to click: the script goes on
    scriptlookup::ReplaceHeldScript(m_pItemClickScript, pScript);
    SetDialogItemCallback(pItem, bLeft ? kWaitLeftName : kWaitRightName);
}

void cScriptImplementation::WaitOnDialogItemLeftClick(const char* pItem, cIEScript* pScript)
{
    WaitOnDialogItemClick(pItem, true, pScript);
}

void cScriptImplementation::WaitOnDialogItemRightClick(const char* pItem, cIEScript* pScript)
{
    WaitOnDialogItemClick(pItem, false, pScript);
}

bool cScriptImplementation::ReleaseClickWait(int32_t iEvent, int32_t iWanted)
{
    if (m_pItemClickScript && iEvent == iWanted)
    {
        scriptlookup::ReleaseScript(m_pItemClickScript);
        if (g_pDlgEventItem)
            m_UnbindQueue.push_back(g_pDlgEventItem);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Tutorial dialogs

void cScriptImplementation::SetTutorialDialogOnLeft(bool b) { m_bTutorialDialogsLeft = b; }

void cScriptImplementation::OpenTutorialOneButtonDialog()
{
    if (OpenTutorialDialog(u"Tutorial_OneButton_Dlg", u"TIOneButtonTextbox", u"TIOneButtonOKButton",
                           m_bTutorialDialogsLeft))
        m_bOneButtonDialogShown = true;
}

void cScriptImplementation::OpenTutorialNoButtonDialog()
{
    if (OpenTutorialDialog(u"Tutorial_NoButton_dlg", u"TINoButtonTextbox", nullptr, m_bTutorialDialogsLeft))
        m_bNoButtonDialogShown = true;
}

void cScriptImplementation::ShowOneButtonDialog(const char* pTextKey, const char* pButtonKey, const char* pCallback,
                                                cIEScript* pScript)
{
    m_OneButtonText = pTextKey ? WidenBytes(pTextKey) : u"";
    m_OneButtonOkText = pButtonKey ? WidenBytes(pButtonKey) : u"";
    scriptlookup::SetItemTextKey(u"TIOneButtonTextbox", m_OneButtonText);
    scriptlookup::SetItemTextKey(u"TIOneButtonOKButton", m_OneButtonOkText);
    OpenTutorialOneButtonDialog();
    RegisterTriggerFunction(pCallback);
    m_DialogCallback.Set(pCallback);
    // Without the dialog there is no button to wait for: the script goes on.
    if (m_bOneButtonDialogShown)
        scriptlookup::HoldScript(m_pDialogButtonScript, pScript);
}

void cScriptImplementation::ShowNoButtonDialog(const char* pTextKey)
{
    m_NoButtonText = pTextKey ? WidenBytes(pTextKey) : u"";
    scriptlookup::SetItemTextKey(u"TINoButtonTextbox", m_NoButtonText);
    OpenTutorialNoButtonDialog();
}

void cScriptImplementation::CloseNoButtonDialog()
{
    CloseTutorialDialog(u"Tutorial_NoButton_dlg");
    m_bNoButtonDialogShown = false;
}

void cScriptImplementation::CloseTutorialOneButtonDialog()
{
    CloseTutorialDialog(u"Tutorial_OneButton_Dlg");
    m_bOneButtonDialogShown = false;
}

void cScriptImplementation::OnTutorialDialogButton(cScriptCallback& callback, GSInterpreter* pInterpreter,
                                                   bool bCloseOneButton)
{
    typedef void (*DialogCallbackFn)(uint32_t uArgument);
    if (auto pCallback = reinterpret_cast<DialogCallbackFn>(callback.Function()))
    {
        callback.Clear();
        pCallback(uint32_t(reinterpret_cast<uintptr_t>(pInterpreter)));
    }
    scriptlookup::ReleaseScript(m_pDialogButtonScript);
    if (bCloseOneButton)
        CloseTutorialOneButtonDialog();
}

// ---------------------------------------------------------------------------
// Disabled dialog items

namespace
{
void SetItemDisabled(DlgItem* pItem, bool bDisabled)
{
    if (bDisabled)
        pItem->SetUnselectable();
    else
        pItem->SetSelectable();
}
}  // namespace

void cScriptImplementation::DisableDialogItem(const char* pItem)
{
    std::u16string name;
    if (DlgItem* p = scriptlookup::FindDialogItem(pItem, name))
    {
        SetItemDisabled(p, true);
        m_DisabledItems.push_back(name);
    }
}

void cScriptImplementation::EnableDialogItem(const char* pItem)
{
    std::u16string name;
    if (DlgItem* p = scriptlookup::FindDialogItem(pItem, name))
    {
        SetItemDisabled(p, false);
        m_DisabledItems.erase(std::remove(m_DisabledItems.begin(), m_DisabledItems.end(), name),
                              m_DisabledItems.end());
    }
}

void cScriptImplementation::EnableAllDialogItems()
{
    for (const std::u16string& name : m_DisabledItems)
        if (DlgItem* p = scriptlookup::FindDialogItem(name.c_str()))
            SetItemDisabled(p, false);
    m_DisabledItems.clear();
}

void cScriptImplementation::ReapplyDisabledDialogItems()
{
    for (const std::u16string& name : m_DisabledItems)
        if (DlgItem* p = scriptlookup::FindDialogItem(name.c_str()))
            SetItemDisabled(p, true);
}

// ---------------------------------------------------------------------------
// Narration

void cScriptImplementation::PlayNarration(const char* pFile, int32_t iLoops)
{
    cSoundManager& sound = GetSoundManager();
    if (!pFile || !sound.IsSoundEnabled())
        return;
    sound.m_NarrationName = WidenBytes(pFile);
    sound.StartStream(kVoiceStream, sound.m_NarrationName.c_str(), iLoops);
}

void cScriptImplementation::PlayNarrationAndWait(const char* pFile, int32_t iLoops, cIEScript* pScript)
{
    PlayNarration(pFile, iLoops);
    // Update lets it go on once the voice stream has ended.
    scriptlookup::ReplaceHeldScript(m_pNarrationScript, pScript);
}

bool cScriptImplementation::StopNarration()
{
    GetSoundManager().StopStream(kVoiceStream);
    return true;
}
