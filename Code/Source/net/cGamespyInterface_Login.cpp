// The online front end's stored accounts, its login screen and its account
// screen. The service itself (presence and rooms) is reached from Login.
#include <algorithm>
#include <chrono>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgContextMenu.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgTextBox.h"
#include "net/cGamespyInterface.h"
#include "interface/PhraseKeywords.h"
#include "net/cOnlineSettings.h"
#include "platform/online/XmppConnection.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellUtil.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
constexpr const char16_t* kProfileFile = u"gamespyinfo.dat";
// The account screen's limits (characters).
constexpr size_t kMaxNickname = 29, kMaxEmail = 49, kMaxPassword = 29;
// The lowest age that passes: 13 is accepted, 12 is refused.
constexpr int32_t kMinAge = 13;
// How long a login waits for the service's answer.
constexpr int32_t kConnectSeconds = 10;
// The phrase keyword of an inviting profile, and the invitation's length.
constexpr int32_t kInviterKeyword = 37;
// Counted without the terminator, so the buffer for the phrase is made one character longer.
constexpr int32_t kInvitePhraseLength = 1000;
constexpr const char16_t* kFriendsList = u"Gamespy_Title_Room_FriendsList";
// The two limits count different units: the nickname is cut in UTF-16 characters, the private
// message in bytes after its conversion to UTF-8, so a text with accented letters reaches its
// limit sooner.
constexpr size_t kMaxNickText = 128, kMaxPrivateMessage = 4095;
// The product an invitation asks to.
constexpr const char* kInvitationProduct = "791";
// The build stops here when the callback list is renumbered, so these events keep the numbers this
// code was written against.
static_assert(CB_DELETE_GS_PROFILE == 60 && CB_OPEN_SEND_MESSAGE == 64 && CB_OPEN_SEND_MESSAGE_TO_BUDDY == 65 &&
              CB_ADD_TO_FRIEND_LIST == 66 && CB_REMOVE_FROM_FRIEND_LIST == 67 && CB_REC_BUDDY_REQ == 68);

// Null without a dialog system or without the item. The callers pass the result through a
// dynamic_cast or a test, so a missing control is skipped.
DlgItem* Item(const char16_t* pName) { return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr; }

// A missing item and an item without text both read as an empty string, which the field checks
// then refuse like a field left blank.
std::u16string ItemText(const char16_t* pName)
{
    const DlgItem* pItem = Item(pName);
    const char16_t* pText = pItem ? pItem->GetText() : nullptr;
    return pText ? std::u16string(pText) : std::u16string();
}

void SetItemText(const char16_t* pName, const std::u16string& text)
{
    if (DlgItem* pItem = Item(pName))
        pItem->SetText(text.c_str(), false, true);
}

DlgCombobox* ProfileList() { return dynamic_cast<DlgCombobox*>(Item(u"Gamespy_Login_Screen_Profile")); }

void Refuse(const char16_t* pKey) { ShowOkMessageBox(pKey, true, false); }

// The text of the key in the plain message box.
void RefuseWithText(const char16_t* pKey)
{
    // Without a text for the key the key itself is shown, so the box still tells which refusal it
    // was.
    const char16_t* pText = DlgSys::GetTokenText(pKey);
    ShowOkMessageBox(pText ? pText : pKey, false, false);
}

// A password field shows a mask for each character typed.
void MaskPassword(const char16_t* pName)
{
    if (auto* pEdit = dynamic_cast<DlgEditbox*>(Item(pName)))
        pEdit->SetMasked(true);
}

void LogError(const char16_t* pLine) { LogGamespyError(pLine); }
}  // namespace

// Both the login screen and the account screen come through here once m_CurrentProfile is filled.
// Clearing the command line flag lets GetPlayerName answer with the profile's name as long as
// m_Nickname is empty.
void cGamespyInterface::Start()
{
    m_bLaunchedFromCommandLine = false;
    m_pGameInfo->m_iGameVersion = int32_t(gGame.m_uVersionWord);
    Login();
}

void cGamespyInterface::LoadProfiles()
{
    std::vector<uint8_t> bytes;
    if (!cFileSystem::ReadWholeFile(kProfileFile, bytes))
        return;
    // The file is decoded into a list of its own, and m_Profiles is replaced only after the
    // decoder accepted it, so a refused file cannot leave a half-read list behind.
    std::vector<GamespyProfile> read;
    std::string error;
    if (!DecodeProfileFile(bytes, cOnlineSettings::Get().m_ProfileKey, read, error))
    {
        LogError((u"gamespyinfo.dat refused: " + WidenBytes(error) + u"\n").c_str());
        return;
    }
    m_Profiles.clear();
    for (GamespyProfile& p : read)
        m_Profiles.push_back(std::make_unique<GamespyProfile>(std::move(p)));
}

// Works on copies of the accounts: the flag cleared for want of a key changes what is written,
// while the accounts in memory keep their own flag for this session.
void cGamespyInterface::SaveProfiles()
{
    const std::u16string& key = cOnlineSettings::Get().m_ProfileKey;
    std::vector<GamespyProfile> list;
    for (const auto& p : m_Profiles)
    {
        list.push_back(*p);
        // Without a key of the installation no password is kept.
        if (key.empty())
            list.back().m_bSavePassword = false;
    }
    const std::vector<uint8_t> bytes = EncodeProfileFile(list, key);
    cFileSystem::WriteWholeFile(kProfileFile, bytes.data(), bytes.size());
}

// An account already stored is left as it is, password included; UpdateProfilePassword is what
// changes a stored one. The save flag comes from the screen's toggle, not from the profile passed
// in.
void cGamespyInterface::AddProfile(const GamespyProfile& p)
{
    for (const auto& stored : m_Profiles)
        if (stored->m_szName == p.m_szName && stored->m_szEmail == p.m_szEmail)
            return;
    auto added = std::make_unique<GamespyProfile>(p);
    added->m_bSavePassword = m_bSavePasswordToggle;
    m_Profiles.insert(m_Profiles.begin(), std::move(added));
    SaveProfiles();
}

// Each row carries its index in m_Profiles as item data, and the script functions hand that index
// back to SelectProfile and RemoveProfile. A change of order or a removal makes the old rows point
// to wrong accounts, so both methods refill the list.
void cGamespyInterface::FillProfileList()
{
    DlgCombobox* pList = ProfileList();
    if (!pList)
        return;
    pList->RemoveAllItems();
    for (size_t i = 0; i < m_Profiles.size(); ++i)
        pList->AddItem(m_Profiles[i]->m_szName.c_str(), int32_t(i), true);
}

// The button only mirrors m_bSavePasswordToggle, so this has to run after the toggle changes or
// the two drift apart.
void cGamespyInterface::UpdateSavePasswordButton()
{
    if (auto* pButton = dynamic_cast<DlgButton*>(Item(u"Gamespy_Login_Save_Password_Button")))
    {
        pButton->SetFlag(DLG_STATUS_MANUAL, true);
        pButton->SetState(m_bSavePasswordToggle ? DLG_BTN_STATE_DEPRESSED : DLG_BTN_STATE_NORMAL, true);
    }
}

// An index out of range does nothing, which also covers an empty list. The password field is
// emptied for an account that does not save its password, so nothing of the previously shown
// account stays in it.
void cGamespyInterface::SelectProfile(int32_t i)
{
    if (i < 0 || size_t(i) >= m_Profiles.size())
        return;
    const GamespyProfile& p = *m_Profiles[size_t(i)];
    SetItemText(u"Gamespy_Login_Screen_Name", p.m_szName);
    SetItemText(u"Gamespy_Login_Screen_Email", p.m_szEmail);
    m_bSavePasswordToggle = p.m_bSavePassword;
    SetItemText(u"Gamespy_Login_Screen_Password", p.m_bSavePassword ? p.m_szPassword : std::u16string());
    UpdateSavePasswordButton();
    // The chosen account trades places with the first; the others stay where they are. Choosing
    // index 2 of A, B, C gives C, B, A. For index 0 the swap changes nothing, but the file is
    // still written and the rows refilled.
    std::swap(m_Profiles[0], m_Profiles[size_t(i)]);
    SaveProfiles();
    FillProfileList();
}

// Finds the stored account by name and e-mail together, so one name may be stored with several
// addresses. When the fields match no account nothing is written; the toggle then waits in
// m_bSavePasswordToggle until AddProfile takes it over after a successful login.
void cGamespyInterface::UpdateProfilePassword()
{
    const std::u16string name = ItemText(u"Gamespy_Login_Screen_Name");
    const std::u16string email = ItemText(u"Gamespy_Login_Screen_Email");
    for (const auto& p : m_Profiles)
        if (p->m_szName == name && p->m_szEmail == email)
        {
            p->m_bSavePassword = m_bSavePasswordToggle;
            p->m_szPassword = ItemText(u"Gamespy_Login_Screen_Password");
            SaveProfiles();
            return;
        }
}

// The index is the row data set by FillProfileList. Erasing moves the later accounts down by one,
// so the rows are filled again at once.
void cGamespyInterface::RemoveProfile(int32_t i)
{
    if (i < 0 || size_t(i) >= m_Profiles.size())
        return;
    m_Profiles.erase(m_Profiles.begin() + i);
    SaveProfiles();
    FillProfileList();
}

// The toggle has to flip first, since both calls after it read the new value: one stores it with
// the account, the other shows it on the button.
void cGamespyInterface::ToggleSavePassword()
{
    m_bSavePasswordToggle = !m_bSavePasswordToggle;
    UpdateProfilePassword();
    UpdateSavePasswordButton();
}

// Loads the accounts before the list is filled from them, and makes this object the current front
// end, which SF_OnCloseLoginScreen undoes. With no account stored the final selection does nothing
// and the fields are not filled from here.
void cGamespyInterface::OpenLoginScreen()
{
    LoadProfiles();
    g_pMultiplayerInterface = this;
    OpenGameDialog(u"Gamespy_Login_Screen");
    MaskPassword(u"Gamespy_Login_Screen_Password");
    FillProfileList();
    SelectProfile(0);
}

void cGamespyInterface::OnLogin()
{
    m_CurrentProfile.m_szName = ItemText(u"Gamespy_Login_Screen_Name");
    m_CurrentProfile.m_szEmail = ItemText(u"Gamespy_Login_Screen_Email");
    m_CurrentProfile.m_szPassword = ItemText(u"Gamespy_Login_Screen_Password");
    // A stored account must take the typed password here, because AddProfile, which runs at the
    // end of a successful login, skips accounts it already knows.
    UpdateProfilePassword();
    // Clears what an earlier visit to the account screen may have set; otherwise this login would
    // be sent as a registration.
    m_bNewUser = false;
    if (const char16_t* pKey = CheckLoginFields(m_CurrentProfile))
        return Refuse(pKey);
    Start();
}

const char16_t* cGamespyInterface::CheckLoginFields(const GamespyProfile& p)
{
    if (p.m_szName.empty() || IsInvalidFileName(p.m_szName.c_str(), false))
        return u"T_GS_EnterValidProfileName";
    if (p.m_szEmail.empty())
        return u"T_GS_EnterValidEmail";
    if (p.m_szPassword.empty())
        return u"T_GS_EnterValidPassword";
    return nullptr;
}

// The flag outlives this call: it is read in LoginToServices, where it decides between registering
// a new user and logging in an existing one.
void cGamespyInterface::EditPlayerAccountInfo(bool bNewUser)
{
    m_bNewUser = bNewUser;
    OpenGameDialog(u"Gamespy_AccountInfo");
    MaskPassword(u"Gamespy_AccountInfo_Password");
    MaskPassword(u"Gamespy_AccountInfo_VPassword");
    if (auto* pAge = dynamic_cast<DlgEditbox*>(Item(u"Gamespy_AccountInfo_Age")))
        pAge->SetNumericOnly(true);
}

// The first failing check decides the message, so the order matters. bTextBox is set again around
// each of the two character checks, because the caller picks the kind of box by its value at the
// return.
const char16_t* cGamespyInterface::CheckAccountInfo(const std::u16string& nickname, const std::u16string& email,
                                                   const std::u16string& password, const std::u16string& verify,
                                                   const std::u16string& age, bool& bTextBox)
{
    // Checks 1 and 4 show their key's text in the plain box.
    bTextBox = true;
    if (IsInvalidFileName(nickname.c_str(), false))
        return u"T_ERROR_GSNicknameInvalidChars";
    bTextBox = false;
    // The limits are inclusive: a nickname of 29 characters passes, one of 30 is refused.
    if (nickname.empty() || nickname.size() > kMaxNickname)
        return u"T_GS_EnterValidProfileName";
    if (email.empty() || email.size() > kMaxEmail)
        return u"T_GS_EnterValidEmail";
    if (IsInvalidFileName(password.c_str(), true))
    {
        bTextBox = true;
        return u"T_ERROR_GSPasswordInvalidChars";
    }
    // The nickname cannot be empty at this point, so an empty password does not match it and gets
    // its own message from the next check.
    if (password == nickname)
        return u"T_LogAndPassCannotMatch";
    if (password.empty() || password.size() > kMaxPassword)
        return u"T_GS_EnterValidPassword";
    if (password != verify)
        return u"T_PasswordsMustMatch";
    // A text that does not start with a number converts to 0, so an empty age field is refused
    // like an age below 13.
    if (std::strtol(U16ToUtf8(age).c_str(), nullptr, 10) < kMinAge)
        return u"T_GS_AgeWarning";
    return nullptr;
}

// The repeated password and the age are only checked; the nickname, e-mail and password go on into
// m_CurrentProfile, from which the login reads them.
void cGamespyInterface::OnPlayerAccountInfo()
{
    const std::u16string nickname = ItemText(u"Gamespy_AccountInfo_Nickname");
    const std::u16string email = ItemText(u"Gamespy_AccountInfo_Email");
    const std::u16string password = ItemText(u"Gamespy_AccountInfo_Password");
    bool bTextBox = false;
    if (const char16_t* pKey = CheckAccountInfo(nickname, email, password, ItemText(u"Gamespy_AccountInfo_VPassword"),
                                                ItemText(u"Gamespy_AccountInfo_Age"), bTextBox))
        return bTextBox ? RefuseWithText(pKey) : Refuse(pKey);
    m_CurrentProfile.m_szName = nickname;
    m_CurrentProfile.m_szEmail = email;
    m_CurrentProfile.m_szPassword = password;
    Start();
    CloseGameDialog(u"Gamespy_AccountInfo");
}

// The peer receives a reference to an object still under construction. m_pPeer is declared before
// the account list and the current profile, so the peer's constructor must not touch those
// members.
cGamespyInterface::cGamespyInterface() : m_pPeer(std::make_unique<cGamespyPeer>(*this)) {}

// Defined here because the header only forward-declares the presence connection, and the
// unique_ptr needs the complete type to delete it.
cGamespyInterface::~cGamespyInterface() = default;

// The server settings are read on the first call only. Logout stops the connection but keeps the
// object, so a later login uses it again with the host, port and TLS choice of that first call.
void cGamespyInterface::InitPresence()
{
    if (m_hPresence)
        return;
    const cOnlineSettings& settings = cOnlineSettings::Get();
    platform::online::XmppSettings s;
    s.m_Host = settings.m_ServerHost;
    s.m_iPort = settings.m_iServerPort;
    s.m_bRequireTLS = settings.m_bRequireTLS;
    m_hPresence = std::make_unique<platform::online::cXmppConnection>(s);
}

bool cGamespyInterface::ConnectPresence(const std::u16string& nickname, const std::u16string& /*email*/,
                                        const std::u16string& password, bool bNewUser)
{
    using platform::online::XmppEvent;
    LogError(u"Starting Game Presence Connection\n");
    if (!m_hPresence)
        return true;
    LogError(bNewUser ? u"Connecting a New User\n" : u"Connecting an Old User\n");
    if (!m_hPresence->Start(U16ToUtf8(nickname), U16ToUtf8(password), bNewUser))
    {
        LogError(u"Parameter Error\n");
        return false;
    }
    // The answer is waited for here, as the service's own calls block.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectSeconds);
    // Events that arrive ahead of the answer are kept in order and handed on after the connection
    // stands. On a failure they are dropped with it.
    std::vector<XmppEvent> held;
    // Blocks the caller until an answer comes or 10 seconds have passed. The steady clock keeps a
    // change of the system time from stretching or cutting the wait.
    while (std::chrono::steady_clock::now() < until)
    {
        m_hPresence->Process(10);
        for (XmppEvent& e : m_hPresence->TakeEvents())
        {
            if (e.m_eKind == XmppEvent::CONNECTED)
            {
                // The own ID has to be known before this returns true, since LoginToServices
                // passes it to the room connection next.
                m_iOwnProfileID = platform::online::ProfileIdOf(m_hPresence->BareAddress());
                m_hPresence->SetStatus(true, "Online");
                LogError(u"Connected to Game Presence Server\n");
                for (const XmppEvent& h : held)
                    OnServiceEvent(h);
                return true;
            }
            if (e.m_eKind == XmppEvent::CONNECT_FAILED)
            {
                // Refused by the service: its reason in the box.
                LogError(u"Parameter Error\n");
                // The reason comes from the service as plain text, not as a key, so it goes
                // straight to the box instead of through Refuse.
                ShowOkMessageBox(WidenBytes(e.m_Text).c_str(), false, false);
                m_hPresence->Stop();
                return false;
            }
            held.push_back(std::move(e));
        }
    }
    LogError(u"Server Error\n");
    LogError(u"Connection Failed\n");
    Refuse(u"T_GS_GPConnectFailed");
    // Ends the attempt on the connection object too, so a late answer is not left to arrive after
    // the player was told that it failed.
    m_hPresence->Stop();
    return false;
}

// Presence comes first because it supplies the profile ID the peer connects with. The account is
// stored last, so a new one enters the list only after both steps succeeded.
bool cGamespyInterface::LoginToServices()
{
    if (!ConnectPresence(m_CurrentProfile.m_szName, m_CurrentProfile.m_szEmail, m_CurrentProfile.m_szPassword,
                         m_bNewUser))
        return false;
    if (!m_pPeer->Connect(NarrowToBytes(m_CurrentProfile.m_szName), m_iOwnProfileID))
        return false;
    AddProfile(m_CurrentProfile);
    return true;
}

// Runs the whole login in one blocking pass: prepare both connections, log in, then swap the login
// screen for the group rooms. The login screen is closed only after success, so a refused player
// still has the fields there.
void cGamespyInterface::Login()
{
    m_pPeer->Create();
    InitPresence();
    if (!m_pPeer->SetTitle())
        return;
    if (!LoginToServices())
    {
        // Presence may already be connected when the peer fails, so both are taken down to leave
        // no half-finished login.
        Logout();
        return;
    }
    CloseGameDialog(u"Gamespy_Login_Screen");
    CloseGameDialog(u"Gamespy_Login_Screen_Close");
    OpenGameDialog(u"Gamespy_GroupRoomSelection");
    m_pPeer->ListGroupRooms();
}

void cGamespyInterface::Logout()
{
    m_pPeer->Disconnect();
    if (m_hPresence)
        m_hPresence->Stop();
}

// An address is found only through a live m_hPresence, so the second use of the pointer is not
// reached while it is null. An unknown profile gives an empty nickname.
std::u16string cGamespyInterface::GetProfileNick(int32_t profileID) const
{
    const std::string bare = m_hPresence ? m_hPresence->AddressOfProfile(profileID) : std::string();
    return bare.empty() ? std::u16string() : WidenBytes(m_hPresence->NicknameOf(bare));
}

void cGamespyInterface::AddFriendRow(DlgListbox* pList, const std::string& bare, bool bOnline)
{
    if (!pList)
        return;
    const int32_t id = platform::online::ProfileIdOf(bare);
    // The nickname is cut before the prefix goes on, so an online row can have 131 characters: 3
    // for the prefix and 128 of the nickname.
    std::u16string nick = GetProfileNick(id).substr(0, kMaxNickText);
    const std::u16string row = bOnline ? u"ON:" + nick : nick;
    // The profile ID travels as row data; the status events find the friend's row by it, and the
    // context menu takes its target from it.
    pList->AddItem(row.c_str(), id, true);
}

void cGamespyInterface::RefreshFriendsList()
{
    auto* pList = dynamic_cast<DlgListbox*>(Item(kFriendsList));
    if (!pList)
        return;
    // Emptied before the connection is tested, so without a presence connection the list ends up
    // empty instead of showing old friends.
    pList->RemoveAllItems();
    if (!m_hPresence)
        return;
    for (const platform::online::XmppFriend& f : m_hPresence->Friends())
        AddFriendRow(pList, f.m_Bare, f.m_bOnline);
}

// Picks the route by friendship: a friend gets the text over the presence connection by address,
// while another profile gets it through SendChat by nickname. The byte limit applies to the first
// route.
void cGamespyInterface::SendMessageToBuddy(int32_t profileID, const std::u16string& text)
{
    const std::string bare = m_hPresence ? m_hPresence->AddressOfProfile(profileID) : std::string();
    if (!m_hPresence || !m_hPresence->IsFriend(bare))
    {
        SendChat(5, text.c_str(), GetProfileNick(profileID).c_str());
        return;
    }
    std::string bytes = U16ToUtf8(text);
    if (bytes.size() > kMaxPrivateMessage)
        bytes.resize(kMaxPrivateMessage);
    m_hPresence->SendChat(bare, bytes);
}

void cGamespyInterface::OnPresenceEvent(const platform::online::XmppEvent& e)
{
    using platform::online::XmppEvent;
    switch (e.m_eKind)
    {
    case XmppEvent::FRIEND_REQUEST:
    {
        const int32_t id = platform::online::ProfileIdOf(e.m_From);
        // The script gets the profile ID, not the address. The operators that accept or decline a
        // request take such an ID and look the address up again in PopProfile.
        CallGameCallback(CB_REC_BUDDY_REQ, &id, 1);
        break;
    }
    case XmppEvent::FRIEND_STATUS:
        // Only the open friends list shows it: the friend's rows, then its row anew.
        if (auto* pList = dynamic_cast<DlgListbox*>(Item(kFriendsList)); pList && pList->IsOpen())
        {
            const int32_t id = platform::online::ProfileIdOf(e.m_From);
            // Runs from the last row to the first because a removal shifts the rows after it.
            // Counting upwards, removing row 1 would move row 2 into its place and the loop would
            // step over it.
            for (int32_t i = pList->GetItemCount() - 1; i >= 0; --i)
                if (pList->GetItemData(i) == id)
                    pList->RemoveItem(i);
            AddFriendRow(pList, e.m_From, e.m_bOnline);
        }
        break;
    case XmppEvent::MESSAGE:
        // An invitation is told apart by its own field and shown in a box. Of the other messages,
        // those recognised as service offers are dropped without a trace and the rest go to the
        // chat as lines from the sender's nickname.
        if (!e.m_Invitation.empty())
        {
            // The keyword has to be set before the phrase is fetched, since the phrase names the
            // inviter through it.
            SetKeywordValue(kInviterKeyword, platform::online::ProfileIdOf(e.m_From));
            // Filled with zeros to 1001 characters, so the text ends at the first one left over,
            // and c_str() shows just the phrase.
            std::u16string text(kInvitePhraseLength + 1, u'\0');
            GetPhraseText(u"T_PHRASE_Receive_Invite", text.data(), kInvitePhraseLength + 1);
            ShowOkMessageBox(text.c_str(), false, false);
        }
        else if (!IsGamespyServiceOffer(e.m_Text))
            PostChatMessage(0, GetProfileNick(platform::online::ProfileIdOf(e.m_From)).c_str(),
                            WidenBytes(e.m_Text).c_str(), -1, -1);
        break;
    case XmppEvent::ERROR:
    {
        const std::u16string error = WidenBytes(e.m_Text);
        const char16_t* pHead = DlgSys::GetTokenText(u"T_GamespyError");
        ShowOkMessageBox(((pHead ? pHead : u"T_GamespyError") + std::u16string(u" ") + error).c_str(), false, false);
        LogError((error + u"\n").c_str());
        break;
    }
    case XmppEvent::DISCONNECTED:
    {
        // A forced disconnect: the error, and back to the multiplayer start.
        const std::u16string line = WidenBytes("Forced Disconnect") + u"\n";
        LogError(line.c_str());
        Logout();
        break;
    }
    // The two answers to a login attempt are taken by ConnectPresence itself while it waits.
    default:
        break;
    }
}

namespace
{
cGamespyInterface& Online() { return GetGamespyInterface(); }

int32_t SF_OpenStartDlg(GSInterpreter*)
{
    // No patch is ever offered: the check answers that none exists.
    Online().OpenLoginScreen();
    return 0;
}

int32_t SF_ignorepatch(GSInterpreter*)
{
    Online().OpenLoginScreen();
    return 0;
}

// Without a patch there is nothing to download, install or cancel.
int32_t SF_NoPatch(GSInterpreter*) { return 0; }

int32_t SF_OnLogin(GSInterpreter*)
{
    Online().OnLogin();
    return 0;
}

int32_t SF_UpdateProfileInformation(GSInterpreter*)
{
    // A selection below 0 means no row is chosen. The row's data, not its position, is the index
    // to pass on.
    if (const DlgCombobox* pList = ProfileList(); pList && pList->GetSelectedItem() >= 0)
        Online().SelectProfile(pList->GetItemData(pList->GetSelectedItem()));
    return 0;
}

int32_t SF_ToggleSavePassword(GSInterpreter*)
{
    Online().ToggleSavePassword();
    return 0;
}

int32_t SF_OnDeleteAccount(GSInterpreter*)
{
    // Deletes nothing itself: it queues the callback when there is an account at all, and
    // SF_RemoveGSAccount does the removal.
    if (!Online().m_Profiles.empty())
        QueueDialogCallback(CB_DELETE_GS_PROFILE, nullptr, nullptr, 0, true);
    return 0;
}

int32_t SF_RemoveGSAccount(GSInterpreter*)
{
    if (const DlgCombobox* pList = ProfileList(); pList && pList->GetSelectedItem() >= 0)
        Online().RemoveProfile(pList->GetItemData(pList->GetSelectedItem()));
    return 0;
}

int32_t SF_OnCloseLoginScreen(GSInterpreter*)
{
    CloseGameDialog(u"Gamespy_Login_Screen_Close");
    g_pMultiplayerInterface = nullptr;
    return 0;
}

int32_t SF_EditPlayerAccountInfo(GSInterpreter* p)
{
    int32_t bNew = 0;
    if (p->PopInteger(bNew))
        Online().EditPlayerAccountInfo(bNew != 0);
    return 0;
}

int32_t SF_OnStartUpGSAccountInfoScreen(GSInterpreter*)
{
    // Blanks the five fields so that entries from an earlier visit, passwords among them, do not
    // show up again.
    for (const char16_t* pName : {u"Gamespy_AccountInfo_Nickname", u"Gamespy_AccountInfo_Email",
                                  u"Gamespy_AccountInfo_Password", u"Gamespy_AccountInfo_VPassword",
                                  u"Gamespy_AccountInfo_Age"})
        SetItemText(pName, u"");
    return 0;
}

int32_t SF_OnPlayerAccountInfo(GSInterpreter*)
{
    Online().OnPlayerAccountInfo();
    return 0;
}

int32_t SF_OpenMainLobby(GSInterpreter*)
{
    OpenGameDialog(u"Gamespy_MainLobby");
    return 0;
}

int32_t SF_CloseMainLobby(GSInterpreter*)
{
    CloseGameDialog(u"Gamespy_MainLobby");
    return 0;
}

// The profile the friend operators name; false (nothing done) without one.
bool PopProfile(GSInterpreter* p, std::string& bare, int32_t& id)
{
    if (!p->PopInteger(id))
        return false;
    const cGamespyInterface& gs = Online();
    bare = gs.m_hPresence ? gs.m_hPresence->AddressOfProfile(id) : std::string();
    // A non-empty address proves that the presence connection exists, so callers that got true use
    // m_hPresence without testing it.
    return !bare.empty();
}

// A friend operation on the profile the script names.
template <void (platform::online::cXmppConnection::*tOperation)(const std::string&)>
int32_t SF_FriendOperation(GSInterpreter* p)
{
    std::string bare;
    int32_t id = 0;
    // The operation is a template argument, so one body serves requesting, accepting, declining
    // and removing a friend. The get() is needed because unique_ptr has no ->* operator.
    if (PopProfile(p, bare, id))
        (Online().m_hPresence.get()->*tOperation)(bare);
    return 0;
}

int32_t SF_RemoveFriendFromList(GSInterpreter* p)
{
    SF_FriendOperation<&platform::online::cXmppConnection::RemoveFriend>(p);
    // The list is rebuilt even when the script named no known profile and nothing was removed.
    Online().RefreshFriendsList();
    return 0;
}

int32_t SF_InvitePlayer(GSInterpreter* p)
{
    std::string bare;
    int32_t id = 0;
    if (PopProfile(p, bare, id))
        Online().m_hPresence->SendInvitation(bare, kInvitationProduct);
    return 0;
}

// text profileID SendMessageToBuddy
int32_t SF_SendMessageToBuddy(GSInterpreter* p)
{
    int32_t id = 0;
    // Arguments come off the stack in reverse: for "hi" 42 the ID 42 is popped first, then the
    // text. Both pops run before either result is tested.
    const bool bId = p->PopInteger(id);
    const char16_t* pText = p->PopString();
    if (bId && pText)
        Online().SendMessageToBuddy(id, pText);
    return 0;
}

// text nickname SendMessageToPlayer
int32_t SF_SendMessageToPlayer(GSInterpreter* p)
{
    const char16_t* pNick = p->PopString();
    const char16_t* pText = p->PopString();
    if (pNick && pText)
        Online().SendChat(5, pText, pNick);
    return 0;
}

// The row under the mouse of the list whose event runs: its profile (row
// data) and text; false when no row is there.
bool PickRow(bool bNick)
{
    // An event from anything but a list box leaves a null pointer here and counts as no row.
    auto* pList = dynamic_cast<DlgListbox*>(g_pDlgEventItem);
    const int32_t row = pList ? pList->GetItemUnderMouse() : -1;
    if (row < 0)
        return false;
    // The pick is stored in the interface because the menu entries run later, when the player
    // chooses one, and take no row of their own.
    Online().m_iPickedProfile = pList->GetItemData(row);
    const char16_t* pText = bNick ? pList->GetItemText(row) : nullptr;
    Online().m_PickedNick = pText ? pText : u"";
    return true;
}

void CallWithPickedProfile(int32_t iEvent)
{
    const int32_t id = Online().m_iPickedProfile;
    CallGameCallback(iEvent, &id, 1);
}

int32_t SF_openfriendsmenu(GSInterpreter*)
{
    static DlgContextMenu s_Menu;
    // The menu is static and keeps its entries, so they are added on the first call only; adding
    // them each time would repeat them.
    if (s_Menu.Entries().empty())
    {
        s_Menu.AddEntry(u"T_RemoveFriend", [](DlgContextMenu*) { CallWithPickedProfile(CB_REMOVE_FROM_FRIEND_LIST); });
        s_Menu.AddEntry(u"T_SendMessage", [](DlgContextMenu*) { CallWithPickedProfile(CB_OPEN_SEND_MESSAGE_TO_BUDDY); });
    }
    if (PickRow(false))
        s_Menu.Show(g_pDlgSys);
    return 0;
}

int32_t SF_openplayersmenu(GSInterpreter*)
{
    static DlgContextMenu s_Menu;
    if (s_Menu.Entries().empty())
    {
        s_Menu.AddEntry(u"T_AddFriend", [](DlgContextMenu*) { CallWithPickedProfile(CB_ADD_TO_FRIEND_LIST); });
        // Passes the nickname where the friends menu passes a profile ID, matching the
        // SendMessageToPlayer operator, which addresses a player by nickname.
        s_Menu.AddEntry(u"T_SendMessage", [](DlgContextMenu*) {
            CallGameCallbackWithText(CB_OPEN_SEND_MESSAGE, Online().m_PickedNick.c_str(), 1);
        });
    }
    if (PickRow(true))
        s_Menu.Show(g_pDlgSys);
    return 0;
}

int32_t SF_GSBackToMainMenu(GSInterpreter*)
{
    CloseGameDialog(u"Multiplayer_Start_Dlg");
    CloseGameDialog(u"Gamespy_MainLobby");
    OpenGameDialog(u"Start_dlg");
    return 0;
}
}  // namespace

// Binds the script names to their functions. The array is exported without a size, so the null
// pair marks its end and has to stay last.
const GSOperatorEntry g_GamespyLoginFunctions[] = {
    {"OpenStartDlg", SF_OpenStartDlg},
    {"downloadpatch", SF_NoPatch},
    {"installpatch", SF_NoPatch},
    {"ignorepatch", SF_ignorepatch},
    {"cancelpatch", SF_NoPatch},
    {"OnLogin", SF_OnLogin},
    {"UpdateProfileInformation", SF_UpdateProfileInformation},
    {"ToggleSavePassword", SF_ToggleSavePassword},
    {"OnDeleteAccount", SF_OnDeleteAccount},
    {"RemoveGSAccount", SF_RemoveGSAccount},
    {"OnCloseLoginScreen", SF_OnCloseLoginScreen},
    {"EditPlayerAccountInfo", SF_EditPlayerAccountInfo},
    {"OnStartUpGSAccountInfoScreen", SF_OnStartUpGSAccountInfoScreen},
    {"OnPlayerAccountInfo", SF_OnPlayerAccountInfo},
    {"OpenMainLobby", SF_OpenMainLobby},
    {"CloseMainLobby", SF_CloseMainLobby},
    {"GSBackToMainMenu", SF_GSBackToMainMenu},
    {"AddFriendToList", SF_FriendOperation<&platform::online::cXmppConnection::RequestFriend>},
    {"RemoveFriendFromList", SF_RemoveFriendFromList},
    {"AuthorizeAddToOtherFriendList", SF_FriendOperation<&platform::online::cXmppConnection::AcceptFriend>},
    {"DeclineAddToOtherFriendList", SF_FriendOperation<&platform::online::cXmppConnection::DeclineFriend>},
    {"InvitePlayer", SF_InvitePlayer},
    {"SendMessageToBuddy", SF_SendMessageToBuddy},
    {"SendMessageToPlayer", SF_SendMessageToPlayer},
    {"openfriendsmenu", SF_openfriendsmenu},
    {"openplayersmenu", SF_openplayersmenu},
    {nullptr, nullptr},
};
