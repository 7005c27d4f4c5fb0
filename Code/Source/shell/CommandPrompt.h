// The in-game command prompt: a one-line text ("CommandPrompt" with its text
// item "CommandPrompt_Text") whose plain text is said to everyone, "/name
// text" whispers, and a small command table ("/s ", "/a ", "/o ", "/h ",
// "unlock_one", "unlock_all", matched as prefixes ignoring case) sends to
// allies or opponents, shows help or unlocks campaign scenarios of the
// current noble. Every submitted line joins the history (Page Up and Page
// Down page through it); the prompt closes after a command or a said line,
// and by itself 30 s after the last key or callback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DlgItem;
struct GSOperatorEntry;

class cCommandPrompt
{
public:
    static constexpr uint32_t kIdleMs = 30000;

    // False while the castle editor runs, without a current map, or when
    // already open (the text item then takes the focus).
    bool Open();
    void Close();
    void CheckIdle();
    bool HistoryBack();
    bool HistoryForward();
    void OnCallback(bool bSubmit);
    void Submit(const char16_t* pText);
    void Execute();
    void AddDirectory(const char16_t* pPath);

    bool IsOpen() const { return m_bOpen; }
    const std::u16string& GetInput() const { return m_Input; }
    const std::vector<std::u16string>& History() const { return m_History; }
    int32_t GetHistoryCursor() const { return m_iHistoryCursor; }
    const std::vector<std::u16string>& Directories() const { return m_Directories; }
    void ResetForTests() { *this = cCommandPrompt(); }

private:
    void ShowInput();

    bool m_bOpen = false;
    uint32_t m_uLastActivity = 0;
    std::u16string m_Input;
    std::vector<std::u16string> m_History;
    int32_t m_iHistoryCursor = 0;
    DlgItem* m_pTextItem = nullptr;
    bool m_bUpdating = false;
    std::vector<std::u16string> m_Directories;
};

cCommandPrompt& GetCommandPrompt();

extern const GSOperatorEntry g_CommandPromptFunctions[];
