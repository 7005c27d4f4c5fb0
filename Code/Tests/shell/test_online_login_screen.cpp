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
    ASSERT_TRUE(Run("OpenStartDlg"));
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
