/*
 * Sets up the shared message base for chat: the constructor fills the limits the base works with,
 * and the tick update runs the base first, then prunes old log texts and refills the log list.
 * Both the update and the display area depend on whether the player information panel is open.
 * Scripts reach the one instance through the operator table at the end.
 */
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
    // A panel without its radar map item keeps the default area. With the item's top at 40, y
    // becomes 420.
    if (const DlgItem* pRadar = g_pDlgSys->FindItem(kPlayerInfoRadarMap, false))
    {
        const RECT& r = pRadar->GetRect();
        x = r.left, y = r.top + kRadarMapOffset, width = r.right - r.left;
    }
}

void cChatDialogSystem::Update()
{
    // Log texts age by game time, so those that pass 300 seconds while the panel is open go at the
    // first update after it closes.
    if (IsDialogOpen(kPlayerInfoDialog))
        return;
    cBaseMessageSystem::Update();
    PruneLogTexts(kLogKeepSeconds);
    RefreshLogList();
}



namespace
{
int32_t SF_show_chat_button(GSInterpreter*)
{
    if (DlgItem* pButton = gGame.m_User.m_pResourceInterface->m_pChatButton)
        pButton->SetVisible(gGame.IsMultiplayer());
    return 0;
}
}  // namespace

const GSOperatorEntry g_ChatLogFunctions[] = {
    {"chatlog_open", SF_MessageSystemOperation<GetChatDialogSystem, &cChatDialogSystem::ToggleLog>},
    {"chatlog_close", SF_MessageSystemOperation<GetChatDialogSystem, &cChatDialogSystem::CloseLog>},
    {"scroll_chatlog_up", SF_MessageSystemOperation<GetChatDialogSystem, &cChatDialogSystem::ScrollLogUp>},
    {"scroll_chatlog_down", SF_MessageSystemOperation<GetChatDialogSystem, &cChatDialogSystem::ScrollLogDown>},
    {"show_chat_button", SF_show_chat_button},
    {nullptr, nullptr},
};
