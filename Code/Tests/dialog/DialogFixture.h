// A dialog manager on a script interpreter, with helpers to build item trees
// in code and to record what the items' handler procedures saw.
//
// Handler procedures call the native function "rec", which records the event
// item's name, the event number and whether a mouse-button handler runs; the
// test reads them back as "name:event" texts.
#pragma once

#include "core/ScriptFixture.h"
#include "dialog/DialogItems.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgLayoutMgr.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgWidgets.h"
#include "platform/win/WinControl.h"

#include <string>
#include <vector>

struct EventRecord
{
    std::string m_Text;       // "name:event"
    bool m_bMouseRunning;     // g_bDlgMouseEventRunning while the procedure ran
};

class DialogTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        platform::win::SetManualClock(true);
        static const GSOperatorEntry kOperators[] = {{"rec", &DialogTest::Record},
                                                     {"note", &DialogTest::Note},
                                                     {"fire", &DialogTest::Fire},
                                                     {"delete", &DialogTest::Delete},
                                                     {nullptr, nullptr}};
        MakeInterpreter(kOperators, nullptr);
        CaptureErrors();
        ASSERT_TRUE(RegisterDlgScriptFunctions(m_pInterp.get()));
        s_pRecords = &m_Records;
        m_pDlg = std::make_unique<DlgSys>(m_pInterp.get(), nullptr, SIZE{800, 600});
        g_pDlgSys = m_pDlg.get();
    }

    void TearDown() override
    {
        m_pDlg.reset();
        g_pDlgSys = nullptr;
        s_pRecords = nullptr;
        platform::win::SetManualClock(false);
        ScriptTest::TearDown();
    }

    static int32_t Record(GSInterpreter*)
    {
        if (s_pRecords)
        {
            const char16_t* pName = g_pDlgEventItem && g_pDlgEventItem->GetName() ? g_pDlgEventItem->GetName() : u"-";
            s_pRecords->push_back({U16ToUtf8(pName) + ":" + std::to_string(g_iDlgEventType),
                                   g_bDlgMouseEventRunning != 0});
        }
        return 0;
    }

    // (text) note: records the text.
    static int32_t Note(GSInterpreter* p)
    {
        const char16_t* pText = p->PopString();
        if (s_pRecords && pText)
            s_pRecords->push_back({U16ToUtf8(pText), g_bDlgMouseEventRunning != 0});
        return 0;
    }
    // (name) event fire: fires the named item's event.
    static int32_t Fire(GSInterpreter* p)
    {
        int32_t iEvent = 0;
        p->PopInteger(iEvent);
        const char16_t* pName = p->PopString();
        if (DlgItem* pItem = g_pDlgSys ? g_pDlgSys->FindItem(pName, true) : nullptr)
            pItem->FireEvent(iEvent);
        return 0;
    }
    // (name) delete: deletes the named item.
    static int32_t Delete(GSInterpreter* p)
    {
        const char16_t* pName = p->PopString();
        if (g_pDlgSys)
            g_pDlgSys->DeleteItem(g_pDlgSys->FindItem(pName, false));
        return 0;
    }
    // A procedure object from script text.
    GSObject Procedure(const char* pText)
    {
        m_pInterp->Scan(Utf8ToU16(pText));
        return m_pInterp->PopObject();
    }

    // A registered panel (a container) with a rectangle, as a child of a parent when given.
    DlgItem* Panel(const char16_t* pName, RECT rect, DlgItem* pParent = nullptr)
    {
        return Item(DLG_KIND_PANEL, pName, rect, pParent);
    }
    DlgItem* Item(int32_t iKind, const char16_t* pName, RECT rect, DlgItem* pParent = nullptr)
    {
        return MakeDialogItem(*m_pDlg, iKind, pName, rect, pParent);
    }
    // Sets a handler procedure from script text.
    void On(DlgItem* pItem, int32_t iEvent, const char* pSource)
    {
        SetItemHandler(pItem, iEvent, pSource, m_pInterp.get());
    }
    // Every event of the item records.
    void RecordAll(DlgItem* pItem)
    {
        for (int32_t i = 0; i < DLG_EVENT_COUNT; ++i)
            On(pItem, i, "rec");
    }
    std::vector<std::string> Events()
    {
        std::vector<std::string> out;
        for (const EventRecord& r : m_Records)
            out.push_back(r.m_Text);
        m_Records.clear();
        return out;
    }

    std::unique_ptr<DlgSys> m_pDlg;
    std::vector<EventRecord> m_Records;
    static inline std::vector<EventRecord>* s_pRecords = nullptr;
};

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
