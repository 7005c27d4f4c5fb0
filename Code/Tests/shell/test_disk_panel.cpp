// The disk panel of the staged dialog project: the kingdom interface's Esc
// function opens it and pauses the game, its save button refused on the first
// lesson's field, and its buttons close it again, open the options or leave
// for the main menu.
#include "ShellFixture.h"

#include "dialog/DlgButton.h"

namespace
{
const char16_t* const kButtons[] = {u"DiskPanel_SaveLoad", u"DiskPanel_Options", u"DiskPanel_ExitMenu",
                                    u"DiskPanel_ExitGame", u"DiskPanel_Cancel"};

class DiskPanelTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
    }
    void TearDown() override
    {
        gGame.m_ScenarioName[0] = 0;
        ShellTest::TearDown();
    }
    // The panel opened by Esc on a running kingdom game of that map.
    void OpenOn(const char16_t* pMap)
    {
        StartKingdomGame();
        WStrCopy(gGame.m_ScenarioName, std::size(gGame.m_ScenarioName), pMap);
        GetMapEditor().m_iScenarioType = eScenarioType_Kingdom;
        ASSERT_TRUE(Run("RLIEscButtonPressed"));
        ASSERT_TRUE(IsOpen(u"DiskPanel"));
    }
    DlgButton* Button(const char16_t* pName) { return dynamic_cast<DlgButton*>(m_pDlg->FindItem(pName, false)); }
    bool Paused() const { return (gGame.m_uFlags & GAME_FLAG_GAME_PAUSED) != 0; }
};

TEST_F(DiskPanelTest, EscOpensThePanelPausedWithTheSaveButtonRefusedOnTheLessonField)
{
    for (const char16_t* pName : kButtons)
        ASSERT_NE(Button(pName), nullptr) << U16ToUtf8(pName);
    const struct
    {
        const char16_t* map;
        bool bSave;
    } cases[] = {{u"Map\\Resource\\FieldLesson.qxm", false}, {u"Map\\Resource\\Vael.qxm", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.map));
        OpenOn(c.map);
        EXPECT_TRUE(Paused());
        for (const char16_t* pName : kButtons)
        {
            const bool bEnabled = std::u16string(pName) != u"DiskPanel_SaveLoad" || c.bSave;
            EXPECT_EQ(Button(pName)->GetState(), bEnabled ? DLG_BTN_STATE_NORMAL : DLG_BTN_STATE_DISABLED)
                << U16ToUtf8(pName);
        }
        // A second Esc keeps the one panel open.
        ASSERT_TRUE(Run("RLIEscButtonPressed"));
        EXPECT_TRUE(IsOpen(u"DiskPanel"));
        m_pDlg->CloseAll();
        gGame.ResumeGame();
    }
}

TEST_F(DiskPanelTest, ItsButtonsCloseItOpenTheOptionsOrLeaveForTheMainMenu)
{
    const struct
    {
        const char16_t* button;
        bool bOptions;   // the options screen open after it
        bool bLeaving;   // the panel's buttons disabled on the way out
    } cases[] = {{u"DiskPanel_Cancel", false, false},
                 {u"DiskPanel_Options", true, false},
                 {u"DiskPanel_ExitMenu", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.button));
        OpenOn(u"Map\\Resource\\Vael.qxm");
        Button(c.button)->OnLButtonUp();
        EXPECT_FALSE(IsOpen(u"DiskPanel"));
        EXPECT_FALSE(Paused()) << "the game goes on as the panel closes";
        EXPECT_EQ(IsOpen(u"Options_dlg"), c.bOptions);
        EXPECT_EQ(Button(u"DiskPanel_Cancel")->GetState() == DLG_BTN_STATE_DISABLED, c.bLeaving);
        m_pDlg->CloseAll();
        for (const char16_t* pName : kButtons)
            Button(pName)->SetState(DLG_BTN_STATE_NORMAL, false);
    }
}
}  // namespace
