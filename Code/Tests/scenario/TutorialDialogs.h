// A dialog system for the scenario script's dialog operations: an interpreter
// with the tutorial dialogs' button operators and the native "own" (which
// counts the runs of an item's own procedure), the two tutorial dialogs as the
// game's project has them, and a kingdom-screen button "rli_vassal_button"
// whose own left-button-up procedure is "own".
#pragma once

#include <memory>
#include <vector>

#include "core/GSInterpreter.h"
#include "dialog/DialogItems.h"
#include "dialog/DlgSys.h"
#include "scenario/cScriptImplementation.h"

namespace scripttest
{
// Builds a small dialog system and installs it as the game's through g_pDlgSys for the life of a
// cTutorialDialogs. Item handlers are sources given to the interpreter, whose operators are "own"
// and the rows copied from g_ScriptDialogFunctions. The run counter is shared by the whole process
// and zeroed by each constructor, so a test counts from the making of its dialogs.
inline int32_t g_iOwnProcedureRuns = 0;

// One at a time: the destructor sets g_pDlgSys to null and does not put an earlier system back.
class cTutorialDialogs
{
public:
    cTutorialDialogs()
    {
        static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
        m_pInterp = std::make_unique<GSInterpreter>(Operators(), kNoConstants, 0, 0, GS_NAME_CAPACITY);
        m_pDlg = std::make_unique<DlgSys>(m_pInterp.get(), nullptr, SIZE{800, 600});
        g_pDlgSys = m_pDlg.get();
        g_iOwnProcedureRuns = 0;
        m_pButton = Item(DLG_KIND_BUTTON, u"rli_vassal_button", {100, 500, 200, 540});
        On(m_pButton, DLG_MOUSE_LBUTTONUP, "own");
        DlgItem* pOne = Item(DLG_KIND_PANEL, u"Tutorial_OneButton_Dlg", {0, 0, 400, 180});
        Item(DLG_KIND_TEXTBOX, u"TIOneButtonTextbox", {16, 16, 384, 120}, pOne);
        m_pOk = Item(DLG_KIND_BUTTON, u"TIOneButtonOKButton", {120, 128, 280, 164}, pOne);
        On(m_pOk, DLG_MOUSE_LBUTTONUP, "IEDisplayOKDialogCallback");
        DlgItem* pNo = Item(DLG_KIND_PANEL, u"Tutorial_NoButton_dlg", {0, 0, 400, 130});
        Item(DLG_KIND_TEXTBOX, u"TINoButtonTextbox", {16, 16, 384, 110}, pNo);
    }
    ~cTutorialDialogs()
    {
        // The dialog system goes first, while the interpreter it holds a plain pointer to is still
        // alive.
        m_pDlg.reset();
        g_pDlgSys = nullptr;
    }
    cTutorialDialogs(const cTutorialDialogs&) = delete;
    cTutorialDialogs& operator=(const cTutorialDialogs&) = delete;

    DlgItem* Item(int32_t iKind, const char16_t* pName, RECT rect, DlgItem* pParent = nullptr)
    {
        return MakeDialogItem(*m_pDlg, iKind, pName, rect, pParent);
    }
    void On(DlgItem* pItem, int32_t iEvent, const char* pSource)
    {
        SetItemHandler(pItem, iEvent, pSource, m_pInterp.get());
    }
    DlgItem* Find(const char16_t* pName) { return m_pDlg->FindItem(pName, true); }
    // An unknown name answers false, the same as a closed dialog.
    bool IsOpen(const char16_t* pName) { return Find(pName) && Find(pName)->IsOpen(); }

    // Declared before m_pDlg so that it is also destroyed after it.
    std::unique_ptr<GSInterpreter> m_pInterp;
    std::unique_ptr<DlgSys> m_pDlg;
    DlgItem* m_pButton = nullptr;
    DlgItem* m_pOk = nullptr;

private:
    static int32_t OwnProcedure(GSInterpreter*)
    {
        ++g_iOwnProcedureRuns;
        return 0;
    }
    static const GSOperatorEntry* Operators()
    {
        // Built on the first call and kept for the process, so the pointer handed to each
        // interpreter stays valid.
        static const std::vector<GSOperatorEntry> s_Rows = [] {
            std::vector<GSOperatorEntry> rows{{"own", OwnProcedure}};
            // The loop stops at the source table's null name without copying it, so the end row is
            // added below: three functions there would give five rows here, "own" first.
            for (const GSOperatorEntry* p = g_ScriptDialogFunctions; p->m_pName; ++p)
                rows.push_back(*p);
            rows.push_back({nullptr, nullptr});
            return rows;
        }();
        return s_Rows.data();
    }
};
}  // namespace scripttest
