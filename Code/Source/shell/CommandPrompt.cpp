#include "shell/CommandPrompt.h"

#include <algorithm>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "houses/cPlayer.h"
#include "net/cChatDialogSystem.h"
#include "net/cMessageSystem.h"
#include "net/cMultiplayerInterface.h"
#include "platform/win/WinApi.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace
{
constexpr const char16_t* kPromptDialog = u"CommandPrompt";
constexpr const char16_t* kTextItem = u"CommandPrompt_Text";

enum class Action
{
    SayAll,
    SayAllies,
    SayOpponents,
    Help,
    UnlockOne,
    UnlockAll,
};

struct PromptCommand
{
    const char16_t* m_pName;
    Action m_Action;
    const char16_t* m_pHelp;
    bool m_bHelpIsToken;
};

const PromptCommand kCommands[] = {
    {u"/s ", Action::SayAll, u"T_MSGHelpSendToEveryone", true},
    {u"/a ", Action::SayAllies, u"T_MSGHelpToAllies", true},
    {u"/o ", Action::SayOpponents, u"T_MSGHelpToOpponents", true},
    {u"/h ", Action::Help, u"T_MSGHelpCommand", true},
    {u"unlock_one", Action::UnlockOne, u"<campaign>: unlock the next scenario in the given campaign", false},
    {u"unlock_all", Action::UnlockAll, u"<campaign>: unlock all scenarios in the given campaign", false},
};
constexpr size_t kHelpIndex = 3;

std::u16string g_Output;  // what a command writes before it is posted

// A network game's chat travels through its front end.
bool HasMultiplayerInterface() { return g_pMultiplayerInterface && gGame.IsMultiplayer(); }

// The front end's chat send (0 everyone, 1 allies, 2 opponents, 5 the named player).
void SendThroughFrontEnd(int32_t mode, const std::u16string& text, const char16_t* pTarget = nullptr)
{
    g_pMultiplayerInterface->SendChat(mode, text.c_str(), pTarget);
}

std::u16string Token(const char16_t* pToken)
{
    const char16_t* pText = DlgSys::GetTokenText(pToken);
    return pText ? pText : u"";
}

bool StartsWithNoCase(const std::u16string& text, const char16_t* pPrefix)
{
    const std::u16string_view prefix(pPrefix);
    return text.size() >= prefix.size() && WStrICmp(std::u16string_view(text).substr(0, prefix.size()), prefix) == 0;
}

void PostSystemLine(const std::u16string& text)
{
    if (HasMultiplayerInterface())
        g_pMultiplayerInterface->PostChatMessage(2, nullptr, text.c_str(), -1, -1);
    else
        GetChatDialogSystem().AddMessage(text.c_str(), -1);
}

void SayToEveryone(const std::u16string& text)
{
    if (HasMultiplayerInterface())
        SendThroughFrontEnd(0, text);
    else
        GetChatDialogSystem().AddMessage(text.c_str(), gGame.m_User.m_iPlayerID);
}

// In a running network game a house that is not in the game any more whispers to nobody.
bool MayWhisper()
{
    const cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!HasMultiplayerInterface() || !pMessages || !pMessages->m_bAllReady)
        return HasMultiplayerInterface();
    const cPlayer* pHouse = gGame.GetPlayer(gGame.m_User.m_iPlayerID);
    return pHouse && pHouse->IsInGame();
}

void ShowCommandHelp(size_t i)
{
    const PromptCommand& c = kCommands[i];
    const std::u16string help = c.m_bHelpIsToken ? Token(c.m_pHelp) : std::u16string(c.m_pHelp);
    PostSystemLine(WFormat(u"%s %s", c.m_pName, help.c_str()));
}

void ListCommandHelp()
{
    for (size_t i = 0; i <= kHelpIndex; ++i)
        ShowCommandHelp(i);
    PostSystemLine(Token(u"T_MSGPlayerName"));
}

void RunCommand(const PromptCommand& c, const std::u16string* pArg)
{
    switch (c.m_Action)
    {
    case Action::SayAll:
        if (pArg)
            SayToEveryone(*pArg);
        break;
    case Action::SayAllies:
    case Action::SayOpponents:
        if (pArg && HasMultiplayerInterface())
            SendThroughFrontEnd(c.m_Action == Action::SayAllies ? 1 : 2, *pArg);
        break;
    case Action::Help:
    {
        if (!HasMultiplayerInterface())
            break;
        if (!pArg)
        {
            ShowCommandHelp(kHelpIndex);
            break;
        }
        if (WStrICmp(pArg->c_str(), u"all") == 0)
        {
            ListCommandHelp();
            break;
        }
        for (size_t i = 0; i <= kHelpIndex; ++i)
        {
            std::u16string name = kCommands[i].m_pName;
            name.pop_back();
            if (WStrICmp(name.c_str(), pArg->c_str()) == 0)
            {
                ShowCommandHelp(i);
                return;
            }
        }
        PostSystemLine(WFormat(u"%s \"%s\".", Token(u"T_MSGUnknownCommand").c_str(), pArg->c_str()));
        ListCommandHelp();
        break;
    }
    case Action::UnlockOne:
    case Action::UnlockAll:
    {
        const bool bOne = c.m_Action == Action::UnlockOne;
        if (!pArg)
        {
            GetChatDialogSystem().AddMessage(
                bOne ? u"Usage: unlock_one <campaign_name>" : u"Usage: unlock_all <campaign_name>", -1);
            break;
        }
        if (cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo())
        {
            if (bOne)
                pNoble->UnlockNextCampaignScenario(pArg->c_str());
            else
                pNoble->AddCampaignProgress(pArg->c_str(), 100);
        }
        const std::u16string line =
            WFormat(bOne ? u"Unlocked next scenario in campaign \"%s\"." : u"Unlocked all scenarios in campaign \"%s\".",
                    pArg->c_str());
        GetChatDialogSystem().AddMessage(line.c_str(), -1);
        break;
    }
    }
}
}  // namespace

cCommandPrompt& GetCommandPrompt()
{
    static cCommandPrompt s_Prompt;
    return s_Prompt;
}

void cCommandPrompt::ShowInput()
{
    if (!m_pTextItem)
        return;
    m_bUpdating = true;
    m_pTextItem->SetText(m_Input.c_str(), false, false);
    m_bUpdating = false;
}

bool cCommandPrompt::Open()
{
    if (gGame.IsMapEditorActive() == 3 || !gGame.GetCurrentMap())
        return false;
    if (m_bOpen)
    {
        if (m_pTextItem && g_pDlgSys && g_pDlgSys->GetFocus() != m_pTextItem)
            g_pDlgSys->SetFocus(m_pTextItem);
        return false;
    }
    m_bOpen = true;
    m_uLastActivity = timeGetTime();
    if (!IsDialogOpen(kPromptDialog))
    {
        if (OpenGameDialog(kPromptDialog))
            m_pTextItem = FindFrontEndItem(kTextItem);
    }
    if (m_pTextItem && g_pDlgSys)
        g_pDlgSys->SetFocus(m_pTextItem);
    m_Input.clear();
    ShowInput();
    return true;
}

void cCommandPrompt::Close()
{
    m_bOpen = false;
    CloseGameDialog(kPromptDialog);
}

void cCommandPrompt::CheckIdle()
{
    if (m_bOpen && timeGetTime() - m_uLastActivity > kIdleMs)
        Close();
}

bool cCommandPrompt::HistoryBack()
{
    if (!m_bOpen || !m_pTextItem)
        return false;
    if (!m_History.empty())
    {
        const int32_t newest = static_cast<int32_t>(m_History.size()) - 1;
        m_iHistoryCursor = m_iHistoryCursor == -1 || m_iHistoryCursor - 1 < 0 ? newest
                                                                            : std::min(m_iHistoryCursor - 1, newest);
        m_Input = m_History[static_cast<size_t>(m_iHistoryCursor)];
        ShowInput();
    }
    m_uLastActivity = timeGetTime();
    return true;
}

bool cCommandPrompt::HistoryForward()
{
    if (!m_bOpen || !m_pTextItem)
        return false;
    if (!m_History.empty())
    {
        const int32_t newest = static_cast<int32_t>(m_History.size()) - 1;
        m_iHistoryCursor = m_iHistoryCursor == -1 || m_iHistoryCursor + 1 > newest ? 0 : m_iHistoryCursor + 1;
        m_Input = m_History[static_cast<size_t>(m_iHistoryCursor)];
        ShowInput();
    }
    m_uLastActivity = timeGetTime();
    return true;
}

void cCommandPrompt::OnCallback(bool bSubmit)
{
    if (!m_bOpen || !m_pTextItem || m_bUpdating)
        return;
    if (bSubmit)
        Submit(m_pTextItem->GetText());
    m_uLastActivity = timeGetTime();
}

void cCommandPrompt::Submit(const char16_t* pText)
{
    if (!pText)
        return;
    m_Input = pText;
    Execute();
}

void cCommandPrompt::Execute()
{
    bool bClose = false;
    if (!m_Input.empty())
    {
        const PromptCommand* pCommand = nullptr;
        for (const PromptCommand& c : kCommands)
            if (StartsWithNoCase(m_Input, c.m_pName))
            {
                pCommand = &c;
                break;
            }
        if (pCommand)
        {
            const size_t from = m_Input.find_first_not_of(u' ', WStrLen(pCommand->m_pName));
            const std::u16string arg = from == std::u16string::npos ? std::u16string() : m_Input.substr(from);
            g_Output.clear();
            RunCommand(*pCommand, from == std::u16string::npos ? nullptr : &arg);
            GetChatDialogSystem().AddMessage(g_Output.c_str(), -1);
        }
        else if (m_Input == u"/h")
            ListCommandHelp();
        else if (m_Input[0] == u'/')
        {
            const size_t blank = m_Input.find(u' ');
            const std::u16string word = m_Input.substr(0, blank);
            const std::u16string addressee = word.size() < 50 ? word.substr(1) : std::u16string();
            if (blank != std::u16string::npos && blank + 1 < m_Input.size() && MayWhisper())
                SendThroughFrontEnd(5, m_Input.substr(blank + 1), addressee.c_str());
        }
        else
            SayToEveryone(m_Input);
        m_History.push_back(m_Input);
        bClose = true;
    }
    m_Input.clear();
    ShowInput();
    if (bClose)
        Close();
}

void cCommandPrompt::AddDirectory(const char16_t* pPath)
{
    if (pPath && std::find(m_Directories.begin(), m_Directories.end(), pPath) == m_Directories.end())
        m_Directories.emplace_back(pPath);
}

namespace
{
int32_t SF_CommandPromptCallback(GSInterpreter* p)
{
    int32_t v = 0;
    if (p->PopInteger(v))
        GetCommandPrompt().OnCallback(v != 0);
    return 0;
}

int32_t SF_CommandPromptAddDirectory(GSInterpreter* p)
{
    const char16_t* pPath = p->PopString();
    if (pPath && cFileSystem::IsDirectory(pPath))
        GetCommandPrompt().AddDirectory(pPath);
    return 0;
}

int32_t SF_CloseCommandPrompt(GSInterpreter*)
{
    GetCommandPrompt().Close();
    return 0;
}
}  // namespace

const GSOperatorEntry g_CommandPromptFunctions[] = {
    {"CommandPromptCallback", SF_CommandPromptCallback},
    {"CommandPromptAddDirectory", SF_CommandPromptAddDirectory},
    {"CloseCommandPrompt", SF_CloseCommandPrompt},
    {nullptr, nullptr},
};
