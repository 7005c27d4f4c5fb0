// The small context menu the multiplayer front ends build from two items of
// the dialog project: the pop-up panel "Gen_Context_Panel" and the template
// button "Gen_Context_Menu_Button". Each entry is a text token and an action;
// showing the menu fills the panel with one copy of the template per entry at
// the mouse, and the script function performcontextaction, called by an
// entry's handler, runs that entry's action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DlgItem;
class DlgSys;

class DlgContextMenu
{
public:
    using Action = void (*)(DlgContextMenu* pMenu);
    struct Entry
    {
        std::u16string m_Token;
        DlgItem* m_pButton = nullptr;   // the entry's copy of the template, once built
        Action m_pAction = nullptr;
    };

    DlgContextMenu() = default;
    ~DlgContextMenu();
    DlgContextMenu(const DlgContextMenu&) = delete;
    DlgContextMenu& operator=(const DlgContextMenu&) = delete;

    void AddEntry(const char16_t* pToken, Action pAction);
    // Builds the entries' buttons on the first showing, then shows the panel
    // at the mouse position; false without the project's two items.
    bool Show(DlgSys* pDlgSys);
    // Runs the action of the entry whose handler runs, then closes the panel.
    static void PerformAction(DlgSys* pDlgSys);

    const std::vector<Entry>& Entries() const { return m_Entries; }
    bool IsBuilt() const { return m_bBuilt; }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetEntryHeight() const { return m_iEntryHeight; }

private:
    bool Build(DlgSys* pDlgSys);

    std::vector<Entry> m_Entries;
    bool m_bBuilt = false;
    int32_t m_iWidth = 0;
    int32_t m_iEntryHeight = 0;
};
