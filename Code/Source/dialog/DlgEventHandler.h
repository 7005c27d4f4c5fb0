// One event slot's handler of a dialog item: the sounds it plays and the
// script procedure it runs when the event fires. While a procedure runs the
// dialog system publishes which item and event are being handled, so that
// script functions can ask which item fired them.
#pragma once

#include <cstdint>

#include "core/GSObject.h"
#include "core/cPtrList.h"

class DlgItem;
class GSInterpreter;
class ResItem;

// The item whose handler procedure runs, and its event (-1 when none).
extern DlgItem* g_pDlgEventItem;
extern int32_t g_iDlgEventType;
// True while a handler of a mouse-button event (6 to 11) runs; the dialog
// manager reads it while it routes window messages.
extern uint8_t g_bDlgMouseEventRunning;

class DlgEventHandler
{
public:
    explicit DlgEventHandler(DlgItem* pItem);
    // Also compiles the source with the owner's interpreter.
    DlgEventHandler(DlgItem* pItem, const char16_t* pSource);
    ~DlgEventHandler();
    DlgEventHandler(const DlgEventHandler&) = delete;
    DlgEventHandler& operator=(const DlgEventHandler&) = delete;

    void SetProcedure(const GSObject& procedure) { m_Procedure = procedure; }
    const GSObject& GetProcedure() const { return m_Procedure; }
    // Replaces the source by a copy of the text. A null text clears the
    // procedure; otherwise, with an interpreter and compile set, the text is
    // scanned into the procedure (what the scan leaves, on a bad text).
    void SetSource(const char16_t* pText, GSInterpreter* pInterpreter, bool bCompile);
    const char16_t* GetSource() const { return m_pSource; }
    bool AddSound(ResItem* pResource) { return m_Sounds.PushBack(pResource) != nullptr; }
    const cPtrList<ResItem*>& Sounds() const { return m_Sounds; }
    DlgItem* GetItem() const { return m_pItem; }
    bool IsRunning() const { return m_bRunning != 0; }

    // Plays the sounds and runs the procedure through the owner's interpreter,
    // expecting no results. Never re-enters itself.
    void Run(DlgItem* pItem, int32_t iEvent);

private:
    cPtrList<ResItem*> m_Sounds;
    DlgItem* m_pItem;
    GSObject m_Procedure;
    char16_t* m_pSource = nullptr;
    uint8_t m_bRunning = 0;
    // While Run runs: set when the handler is deleted by its own procedure.
    bool* m_pDeleted = nullptr;
};
