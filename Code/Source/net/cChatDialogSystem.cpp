#include "net/cChatDialogSystem.h"

#include <algorithm>

#include "core/GSInterpreter.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "net/cMessageSystem.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace
{
constexpr const char16_t* kPlayerInfoDialog = u"pli_dlg";
constexpr const char16_t* kPlayerInfoRadarMap = u"pli_radarmap";
}  // namespace

cChatDialogSystem& GetChatDialogSystem()
{
    static cChatDialogSystem s_Chat;
    return s_Chat;
}

cChatDialogSystem::cChatDialogSystem()
{
    m_iMaxLogEntries = 0;
    m_iMaxShownLines = 3;
    m_iTimeOnScreen = 5000;
    m_iTopLimit = -12;
    m_iScrollStep = 1;
    m_bNewestFirst = false;
}

void cChatDialogSystem::GetDisplayArea(int32_t& x, int32_t& y, int32_t& width) const
{
    x = kAreaLeft, y = kAreaTop, width = kAreaWidth;
    if (!IsDialogOpen(kPlayerInfoDialog))
        return;
    if (const DlgItem* pRadar = g_pDlgSys->FindItem(kPlayerInfoRadarMap, false))
    {
        const RECT& r = pRadar->GetRect();
        x = r.left, y = r.top + kRadarMapOffset, width = r.right - r.left;
    }
}

void cChatDialogSystem::Update()
{
    if (IsDialogOpen(kPlayerInfoDialog))
        return;
    cBaseMessageSystem::Update();
    const int64_t now = GetGameSeconds();
    const auto old = [now](const std::u16string& text) {
        const int32_t stamp = ReadTimeStamp(text);
        return stamp >= 0 && now - stamp > kLogKeepSeconds;
    };
    m_LogTexts.erase(std::remove_if(m_LogTexts.begin(), m_LogTexts.end(), old), m_LogTexts.end());
    RefreshLogList();
}

void cChatDialogSystem::ToggleLog()
{
    if (IsDialogOpen(GetLogDialogName()))
        CloseGameDialog(GetLogDialogName());
    else if (OpenGameDialog(GetLogDialogName()))
        RefreshLogList();
}

void cChatDialogSystem::CloseLog() { CloseGameDialog(GetLogDialogName()); }

void cChatDialogSystem::ScrollLogUp()
{
    m_LogList.PageUp();
    RefreshLogList();
}

void cChatDialogSystem::ScrollLogDown()
{
    m_LogList.PageDown();
    RefreshLogList();
}

namespace
{
int32_t SF_chatlog_open(GSInterpreter*)
{
    GetChatDialogSystem().ToggleLog();
    return 0;
}

int32_t SF_chatlog_close(GSInterpreter*)
{
    GetChatDialogSystem().CloseLog();
    return 0;
}

int32_t SF_scroll_chatlog_up(GSInterpreter*)
{
    GetChatDialogSystem().ScrollLogUp();
    return 0;
}

int32_t SF_scroll_chatlog_down(GSInterpreter*)
{
    GetChatDialogSystem().ScrollLogDown();
    return 0;
}

int32_t SF_show_chat_button(GSInterpreter*)
{
    if (DlgItem* pButton = gGame.m_User.m_pResourceInterface->m_pChatButton)
        pButton->SetVisible(gGame.IsMultiplayer());
    return 0;
}
}  // namespace

const GSOperatorEntry g_ChatLogFunctions[] = {
    {"chatlog_open", SF_chatlog_open},
    {"chatlog_close", SF_chatlog_close},
    {"scroll_chatlog_up", SF_scroll_chatlog_up},
    {"scroll_chatlog_down", SF_scroll_chatlog_down},
    {"show_chat_button", SF_show_chat_button},
    {nullptr, nullptr},
};
