/*
 * Runs script procedures bound to numbered game events, at once or deferred. An immediate call
 * first checks the slot and the interpreter, then pushes its arguments and calls the procedure. A
 * deferred call is stored as a record holding copies of its arguments and, if given, a block of
 * keyword values. RunNext later takes the front record and sends it through the typed immediate
 * call. The queue owns its records, and keyword values are global state that RunNext swaps in and
 * restores around a call.
 */
#include "shell/cGameCallbackTable.h"

#include <algorithm>
#include <string_view>

#include "core/GSInterpreter.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "platform/win/WinApi.h"
#include "shell/MainLoop.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

// Never destroyed: the game object, a global of another file, empties the
// queue when it is destroyed at exit, in whatever order the globals go.
cDialogCallQueue& g_DialogCallQueue = *new cDialogCallQueue;
// Defined after the queue because globals of one file are initialised in order, and this
// initialiser takes the queue's address.
cGameCallbackTable g_GameCallbackTable{&g_DialogCallQueue, {}};

namespace
{
constexpr int32_t kQuestionWithdrawSurrender = CB_OPEN_WITHDRAW_SURRENDER;
constexpr int32_t kQuestionRLWithdrawSurrender = CB_OPEN_RL_WITHDRAW_SURRENDER;

// Calls the procedure bound to the event, whose arguments are on the stack.
bool CallBound(int32_t iEvent, int32_t iArgCount)
{
    // Neither the event number nor the interpreter is tested here, so callers must have passed
    // CanCall first.
    GSInterpreter* pInterp = gGame.GetInterpreter();
    const GSObject& proc = g_GameCallbackTable.m_Slots[iEvent];
    // The procedure takes its arguments; what it leaves beyond is reported.
    return pInterp->CallChecked(proc.m_uType, proc.m_uValue, -iArgCount) == 0;
}

// Asked before anything is pushed, so a refused event leaves the interpreter's stack as it was.
bool CanCall(int32_t iEvent)
{
    return g_GameCallbackTable.IsBound(iEvent) && gGame.GetInterpreter();
}

std::unique_ptr<DialogCallRecord> NewRecord(int32_t iEvent, const int32_t* pKeywords)
{
    auto pRecord = std::make_unique<DialogCallRecord>();
    pRecord->Init(pKeywords);
    // Set after Init, which resets the event to -1.
    pRecord->m_iEvent = iEvent;
    return pRecord;
}
}

// ----- records and the queue ----------------------------------------------------------

void DialogCallRecord::Init(const int32_t* pKeywords)
{
    for (DialogCallArg& arg : m_Args)
        arg = DialogCallArg{};
    m_iArgCount = 0;
    m_iEvent = -1;
    // Without a block the m_Keywords array is left as it is; the flag keeps RunNext from reading
    // it. A block must hold kPhraseKeywordCount values.
    m_bHasKeywords = pKeywords != nullptr;
    if (pKeywords)
        std::copy(pKeywords, pKeywords + kPhraseKeywordCount, m_Keywords);
}

// Takes ownership. Null is dropped, so the queue holds no null entries and CanQueueQuestion can
// dereference each one untested.
void cDialogCallQueue::PushBack(std::unique_ptr<DialogCallRecord> pRecord)
{
    if (pRecord)
        m_Records.push_back(std::move(pRecord));
}

// The record runs before those already waiting; of two pushed to the front, the later one runs
// first.
void cDialogCallQueue::PushFront(std::unique_ptr<DialogCallRecord> pRecord)
{
    if (pRecord)
        m_Records.push_front(std::move(pRecord));
}

std::unique_ptr<DialogCallRecord> cDialogCallQueue::PopFront()
{
    if (m_Records.empty())
        return nullptr;
    // The pointer is moved out before pop_front destroys its slot; otherwise the record would be
    // deleted with it.
    std::unique_ptr<DialogCallRecord> pRecord = std::move(m_Records.front());
    m_Records.pop_front();
    return pRecord;
}

bool cDialogCallQueue::CanQueueQuestion(int32_t iEvent) const
{
    // Other events may wait in the queue any number of times; just these two questions are held to
    // one record each.
    if (iEvent != kQuestionWithdrawSurrender && iEvent != kQuestionRLWithdrawSurrender)
        return true;
    if (std::any_of(m_Records.begin(), m_Records.end(),
                    [iEvent](const std::unique_ptr<DialogCallRecord>& p) { return p->m_iEvent == iEvent; }))
        return false;
    // The resource-level question is not asked again while the box shows it.
    if (iEvent == kQuestionRLWithdrawSurrender && IsDialogOpen(u"Gen2Buttons_dlg") && g_pDlgSys)
        if (const DlgItem* pText = g_pDlgSys->FindItem(u"Gen2Buttons_dlg_text", false); pText && pText->GetText())
            for (const char16_t* pKey : {u"T_Withdraw_Battle", u"T_Surrender"})
                if (const char16_t* pQuestion = DlgSys::GetTokenText(pKey);
                    pQuestion && std::u16string_view(pQuestion) == pText->GetText())
                    return false;
    return true;
}

void cDialogCallQueue::RunNext()
{
    // A call waits for a modal dialog to close, the camera to stop turning and
    // the map's drag to end.
    if (m_Records.empty() || IsCurrentDialogModal() || IsCameraTurning() || IsCurrentMapDragged())
        return;
    // Taken off the queue before it runs, so the procedure can queue further calls, even the same
    // question, without meeting its own record.
    std::unique_ptr<DialogCallRecord> pRecord = PopFront();
    // A call queued with keyword values runs with them in force; one queued
    // without runs with the values in force now.
    int32_t saved[kPhraseKeywordCount];
    SaveKeywordValues(saved);
    if (pRecord->m_bHasKeywords)
        SetAllKeywordData(pRecord->m_Keywords);
    // The result is not used: a record whose event is unbound by now is consumed without effect.
    CallGameCallbackTyped(pRecord->m_iEvent, pRecord->m_Args, pRecord->m_iArgCount);
    // Restored in both cases, so keyword values the procedure changes do not outlast the call.
    SetAllKeywordData(saved);
}

// ----- the table -------------------------------------------------------------------------

bool cGameCallbackTable::IsBound(int32_t iEvent) const
{
    // The range test must come first, as it guards the array access. Only the low byte of the type
    // decides whether a slot counts as bound.
    return iEvent >= 0 && iEvent < kGameCallbackCount && (m_Slots[iEvent].m_uType & 0xff) != 0;
}

// A later binding replaces the earlier one; a number outside 0 to 71 is ignored without a message.
void cGameCallbackTable::Bind(int32_t iEvent, const GSObject& procedure)
{
    if (iEvent >= 0 && iEvent < kGameCallbackCount)
        m_Slots[iEvent] = procedure;
}

void cGameCallbackTable::UnbindAll()
{
    for (GSObject& slot : m_Slots)
        slot = GSObject();
}

bool CallGameCallback(int32_t iEvent, const int32_t* pValues, int32_t iCount)
{
    if (!CanCall(iEvent))
        return false;
    GSInterpreter* pInterp = gGame.GetInterpreter();
    // Pushed in array order, so the last value ends on top of the stack.
    for (int32_t i = 0; i < iCount && pValues; ++i)
        pInterp->PushInteger(pValues[i]);
    return CallBound(iEvent, iCount);
}

bool CallGameCallbackTyped(int32_t iEvent, const DialogCallArg* pArgs, int32_t iCount)
{
    if (!CanCall(iEvent))
        return false;
    GSInterpreter* pInterp = gGame.GetInterpreter();
    for (int32_t i = 0; i < iCount && pArgs; ++i)
    {
        // Every type other than text, including the 0 of an unset argument, is pushed as an
        // integer.
        if (pArgs[i].m_uType == kDialogArgText)
            pInterp->PushString(pArgs[i].m_Text.c_str());
        else
            pInterp->PushInteger(pArgs[i].m_iValue);
    }
    return CallBound(iEvent, iCount);
}

bool CallGameCallbackWithText(int32_t iEvent, const char16_t* pText, int32_t iArgCount)
{
    if (!CanCall(iEvent))
        return false;
    // The copy lives until the procedure returns, so the text stays valid even if the caller's
    // buffer changes during the call.
    const std::u16string copy = pText ? pText : u"";
    gGame.GetInterpreter()->PushString(copy.c_str());
    return CallBound(iEvent, iArgCount);
}

bool QueueDialogCallback(int32_t iEvent, const int32_t* pKeywords, const int32_t* pValues, int32_t iCount,
                         bool bFront)
{
    if (!g_DialogCallQueue.CanQueueQuestion(iEvent))
        return false;
    std::unique_ptr<DialogCallRecord> pRecord = NewRecord(iEvent, pKeywords);
    // Keeps the loop inside the record's argument array: 12 becomes 10 and -1 becomes 0.
    iCount = std::clamp(iCount, 0, kDialogCallMaxArgs);
    for (int32_t i = 0; i < iCount && pValues; ++i)
    {
        pRecord->m_Args[i].m_uType = kDialogArgInteger;
        pRecord->m_Args[i].m_iValue = pValues[i];
        // Counted inside the loop, so a null value array gives a record with no arguments whatever
        // count was passed.
        pRecord->m_iArgCount = i + 1;
    }
    if (bFront)
        g_DialogCallQueue.PushFront(std::move(pRecord));
    else
        g_DialogCallQueue.PushBack(std::move(pRecord));
    return true;
}

// Goes round CanQueueQuestion, so several message boxes can wait at once. The procedure gets the
// text first and bFlagB last, on top of the stack.
void QueueMessageBoxCall(const char16_t* pText, bool bFlagA, bool bFlagB, const int32_t* pKeywords, bool bFront)
{
    std::unique_ptr<DialogCallRecord> pRecord = NewRecord(CB_OK_DIALOG, pKeywords);
    pRecord->m_Args[0].m_uType = kDialogArgText;
    pRecord->m_Args[0].m_Text = pText ? pText : u"";
    pRecord->m_Args[1].m_uType = kDialogArgInteger;
    pRecord->m_Args[1].m_iValue = bFlagA ? 1 : 0;
    pRecord->m_Args[2].m_uType = kDialogArgInteger;
    pRecord->m_Args[2].m_iValue = bFlagB ? 1 : 0;
    pRecord->m_iArgCount = 3;
    if (bFront)
        g_DialogCallQueue.PushFront(std::move(pRecord));
    else
        g_DialogCallQueue.PushBack(std::move(pRecord));
}

// ----- script functions ---------------------------------------------------------------

namespace
{
void ShowCallbackError()
{
    gGame.MessageBox(u"SF_setgamecallback", u" Error", MB_OK, true);
}

// event proc setgamecallback
int32_t SF_setgamecallback(GSInterpreter* p)
{
    // Popped in reverse of the script's order: the procedure is on top and the event number below
    // it.
    const GSObject proc = p->PopObject();
    int32_t iEvent = 0;
    const bool bNumber = p->PopInteger(iEvent);
    if (!bNumber || proc.IsNull())
    {
        ShowCallbackError();
        return 0;
    }
    g_GameCallbackTable.Bind(iEvent, proc);
    return 0;
}

// event AddCallbackToDialogQueue
int32_t SF_AddCallbackToDialogQueue(GSInterpreter* p)
{
    int32_t iEvent = 0;
    if (!p->PopInteger(iEvent))
    {
        ShowCallbackError();
        return 0;
    }
    // Queued without keyword values, so the procedure sees those in force when it runs, not those
    // of this moment.
    QueueDialogCallback(iEvent, nullptr, nullptr, 0, false);
    return 0;
}
}

const GSOperatorEntry g_CallbackFunctions[] = {
    {"setgamecallback", SF_setgamecallback},
    {"AddCallbackToDialogQueue", SF_AddCallbackToDialogQueue},
    {nullptr, nullptr},
};
