// The online login screen of the shipped dialogs: it opens from the start
// dialog's script with the stored accounts, refuses empty fields with the
// general box, keeps the save-password toggle on its button, and forgets an
// account after its question.
#include "ShellFixture.h"

#include "core/FileSystem.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgCombobox.h"
#include "net/GamespyProfile.h"
#include "net/cGamespyInterface.h"
#include "net/cOnlineSettings.h"

namespace
{
class OnlineLoginScreen : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
        cFileSystem::SetInstallFolder(stage.string());
        cFileSystem::InvalidateCache();
        cOnlineSettings::Reload();
        ASSERT_TRUE(m_pDlg->LoadProject(u"qarv3.idp"));
        Interp()->RunFile(u"start.gs");
        // Two stored accounts, the first with its password kept.
        const std::vector<GamespyProfile> stored = {{u"Alda", u"alda@example.org", u"oakleaf", true},
                                                    {u"Brun", u"brun@example.org", u"", false}};
        const std::vector<uint8_t> bytes = EncodeProfileFile(stored, cOnlineSettings::Get().m_ProfileKey);
        ASSERT_TRUE(cFileSystem::WriteWholeFile(u"gamespyinfo.dat", bytes.data(), bytes.size()));
        cGamespyInterface& gs = GetGamespyInterface();
        gs.m_Profiles.clear();
        gs.m_bSavePasswordToggle = false;
    }
    void TearDown() override
    {
        GetGamespyInterface().m_Profiles.clear();
        g_pMultiplayerInterface = nullptr;
        cOnlineSettings::Reload();
        ShellTest::TearDown();
    }
    std::u16string Text(const char16_t* pName)
    {
        const DlgItem* pItem = m_pDlg->FindItem(pName, false);
        const char16_t* p = pItem ? pItem->GetText() : nullptr;
        return p ? p : u"";
    }
    void Type(const char16_t* pName, const char16_t* pText) { m_pDlg->FindItem(pName, false)->SetText(pText, false, true); }
};
}  // namespace

TEST_F(OnlineLoginScreen, OpensWithTheStoredAccountsAndTheFirstInItsFields)
{
    // The multiplayer start's Online button leads here.
    DlgItem* pOnline = m_pDlg->FindItem(u"Multiplayer_Start_Online", false);
    ASSERT_NE(pOnline, nullptr);
    pOnline->OnLButtonUp();
    EXPECT_TRUE(IsOpen(u"Gamespy_Login_Screen"));
    EXPECT_TRUE(IsOpen(u"Gamespy_Login_Screen_Close")) << "the way back is not shown";
    EXPECT_EQ(g_pMultiplayerInterface, &GetGamespyInterface());
    auto* pList = dynamic_cast<DlgCombobox*>(m_pDlg->FindItem(u"Gamespy_Login_Screen_Profile", false));
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetItemCount(), 2);
    EXPECT_EQ(std::u16string(pList->GetItemText(0)), u"Alda");
    EXPECT_EQ(Text(u"Gamespy_Login_Screen_Name"), u"Alda");
    EXPECT_EQ(Text(u"Gamespy_Login_Screen_Email"), u"alda@example.org");
    EXPECT_EQ(Text(u"Gamespy_Login_Screen_Password"), u"oakleaf");
    auto* pToggle = dynamic_cast<DlgButton*>(m_pDlg->FindItem(u"Gamespy_Login_Save_Password_Button", false));
    ASSERT_NE(pToggle, nullptr);
    EXPECT_EQ(pToggle->GetState(), DLG_BTN_STATE_DEPRESSED);

    // The toggle flips the stored account's flag and the button.
    ASSERT_TRUE(Run("ToggleSavePassword"));
    EXPECT_EQ(pToggle->GetState(), DLG_BTN_STATE_NORMAL);
    EXPECT_FALSE(GetGamespyInterface().m_Profiles[0]->m_bSavePassword);

    // The back button closes the screen and leaves the front end.
    ASSERT_TRUE(Run("\"Gamespy_Login_Screen\" Dlg_Close OnCloseLoginScreen"));
    EXPECT_FALSE(IsOpen(u"Gamespy_Login_Screen_Close"));
    EXPECT_EQ(g_pMultiplayerInterface, nullptr);
}

TEST_F(OnlineLoginScreen, AnEmptyFieldIsRefusedWithItsMessage)
{
    ASSERT_TRUE(Run("OpenStartDlg"));
    Type(u"Gamespy_Login_Screen_Email", u"");
    ASSERT_TRUE(Run("OnLogin"));
    EXPECT_TRUE(IsOpen(u"Gen_Ok_Dlg"));
    EXPECT_TRUE(IsOpen(u"Gamespy_Login_Screen")) << "the screen closed on a refusal";
}

TEST_F(OnlineLoginScreen, ForgettingAnAccountAsksAndYesRemovesIt)
{
    ASSERT_TRUE(Run("OpenStartDlg"));
    auto* pList = dynamic_cast<DlgCombobox*>(m_pDlg->FindItem(u"Gamespy_Login_Screen_Profile", false));
    ASSERT_NE(pList, nullptr);
    pList->SelectItem(1);
    ASSERT_TRUE(Run("OnDeleteAccount"));
    g_DialogCallQueue.RunNext();
    ASSERT_TRUE(IsOpen(u"Gamespy_DeleteAccount_Dlg"));
    pList->SelectItem(1);
    ASSERT_TRUE(Run("\"Gamespy_DeleteAccount_Dlg\" Dlg_Close RemoveGSAccount"));
    const cGamespyInterface& gs = GetGamespyInterface();
    ASSERT_EQ(gs.m_Profiles.size(), 1u);
    std::vector<uint8_t> bytes;
    std::vector<GamespyProfile> disk;
    std::string error;
    cFileSystem::InvalidateCache();
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"gamespyinfo.dat", bytes));
    ASSERT_TRUE(DecodeProfileFile(bytes, cOnlineSettings::Get().m_ProfileKey, disk, error));
    ASSERT_EQ(disk.size(), 1u);
    EXPECT_EQ(pList->GetItemCount(), 1);
}

#include "../platform/ProsodyServer.h"
#include "platform/online/XmppConnection.h"

#include <chrono>
#include <functional>
#include <thread>

// Two players logged in to a service of the test's own: one asks the other to
// be a friend by the script function, the other accepts, and the title room's
// friends list shows the friend online in one row, then offline.
TEST_F(OnlineLoginScreen, AFriendThatComesOnlineShowsInOneRow)
{
    cProsodyServer server;
    if (!server.Available())
        GTEST_SKIP() << "no Prosody server could be started";
    // The user folder's settings come before the installation's.
    std::ofstream(m_Folder / "OnlineSettings.txt")
        << "ProfileKey\t0123456789abcdef\r\nServerHost\tlocalhost\r\nServerPort\t" << server.Port()
        << "\r\nRequireTLS\t0\r\n";
    cFileSystem::InvalidateCache();
    cOnlineSettings::Reload();
    DlgItem* pFriends = AddDialog(u"Gamespy_Title_Room_FriendsList", DLG_KIND_LISTBOX);
    pFriends->Open();
    auto* pList = static_cast<DlgListbox*>(pFriends);

    const std::string suffix = std::to_string(::getpid());
    cGamespyInterface& a = GetGamespyInterface();
    cGamespyInterface b;
    a.m_CurrentProfile = {WidenBytes("Alda" + suffix), u"a@example.org", u"oakleaf", false};
    b.m_CurrentProfile = {WidenBytes("Brun" + suffix), u"b@example.org", u"acornleaf", false};
    a.m_bNewUser = b.m_bNewUser = true;
    a.Login();
    b.Login();
    ASSERT_TRUE(a.m_hPresence && a.m_hPresence->IsOnline()) << server.Output();
    ASSERT_TRUE(b.m_hPresence && b.m_hPresence->IsOnline());
    ASSERT_TRUE(Run("/asked 0 def 68 { /asked exch def } setgamecallback"));

    const int32_t idB = a.m_hPresence->ProfileOfNickname("Brun" + suffix);
    ASSERT_TRUE(Run(std::to_string(idB) + " AddFriendToList"));
    const auto pump = [&](const std::function<bool()>& done) {
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < until;)
        {
            a.Update();
            b.Update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    // The request reaches the other's game callback with the asker's profile.
    ASSERT_TRUE(pump([&] { return StackAfter("asked") != "0"; }));
    EXPECT_EQ(StackAfter("asked"), std::to_string(a.m_iOwnProfileID));
    b.m_hPresence->AcceptFriend(a.m_hPresence->BareAddress());
    // The row names the friend as the room gave its nickname, not by its address.
    const std::u16string online = u"ON:" + WidenBytes("Brun" + suffix);
    ASSERT_TRUE(pump([&] { return pList->GetItemCount() == 1 && pList->GetItemText(0) == online; }))
        << pList->GetItemCount();
    EXPECT_EQ(pList->GetItemData(0), idB);
    a.RefreshFriendsList();
    ASSERT_EQ(pList->GetItemCount(), 1);
    EXPECT_EQ(std::u16string(pList->GetItemText(0)), online);

    b.Logout();
    EXPECT_TRUE(pump([&] { return pList->GetItemCount() == 1 && pList->GetItemText(0) == online.substr(3); }));
    a.Logout();
}
