// The secondary info panel with the staged dialog project on a running
// kingdom game of the user's house 0: the key I opens it on the page of the
// selection and closes it with its page; the tab buttons follow the selected
// tab and the selection's tab states; a selection the current tab cannot show
// moves it; the vassal page fills its name and its paged abilities; the
// message log and a tactical battle without a selection close it; during a
// battle the panel takes its taller frame and shows only the vassal, with his
// power level and no regions, until the battle is over.
#include "ShellFixture.h"
#include "core/WideFormat.h"
#include "dialog/DlgButton.h"
#include "houses/cPlayerList.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "interface/cSecondaryInfoPanel.h"
#include "shell/KeyCommands.h"

namespace
{
using Panel = cSecondaryInfoPanel;
constexpr int32_t kKnight = 40, kStranger = 41, kNobody = 99;

class SecondaryInfoPanelTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        StartKingdomGame();
        gGame.m_PlayerList.Clear();
        gGame.m_PlayerList.Add();
        gGame.m_User.SetPlayerID(0);
        g_pVassalSystem = &m_Vassals;
        m_Vassals.AddInGameVassal(std::make_unique<cVassal>(), kKnight);
        cVassal& knight = *m_Vassals.FindVassal(kKnight);
        knight.SetName(u"Sir Osric");
        knight.SetPlayerID(0);
        for (int32_t i = 0; i < 6; ++i)
            knight.AddAbility(i, 1, 0, 2, -1);
    }
    void TearDown() override
    {
        Panel().Close();
        g_pVassalSystem = nullptr;
        gGame.m_User.SetPlayerID(-1);
        gGame.m_PlayerList.Clear();
        gGame.m_bTacticalBattleOpen = 0;
        ShellTest::TearDown();
    }
    static cSecondaryInfoPanel& Panel() { return GetSecondaryInfoPanel(); }
    DlgButton* Tab(int32_t tab)
    {
        return dynamic_cast<DlgButton*>(m_pDlg->FindItem(WFormat(u"SIP_Tab%d", tab + 1).c_str(), false));
    }
    std::string Text(const char16_t* pName)
    {
        const DlgItem* p = m_pDlg->FindItem(pName, false);
        return p && p->GetText() ? U16ToUtf8(p->GetText()) : std::string();
    }
    bool Visible(const char16_t* pName)
    {
        const DlgItem* p = m_pDlg->FindItem(pName, false);
        return p && p->IsVisible();
    }
    RECT Rect(const char16_t* pName)
    {
        const DlgItem* p = m_pDlg->FindItem(pName, false);
        return p ? p->GetRect() : RECT{};
    }
    // The enabled tabs as their letters (Vassal, Parcel, Army, Battles, Realm), "-" for a disabled one.
    std::string Enabled()
    {
        std::string out;
        for (int32_t t = 0; t < Panel::kTabs; ++t)
            out += Tab(t) && Tab(t)->GetState() != DLG_BTN_STATE_DISABLED ? "VPABR"[t] : '-';
        return out;
    }
    cVassalSystem m_Vassals;
};

TEST_F(SecondaryInfoPanelTest, KeyIOpensThePanelOnTheRealmPageAndClosesItWithItsPage)
{
    EXPECT_TRUE(HandleGameChar(u'i'));
    ASSERT_TRUE(Panel().IsOpen());
    EXPECT_EQ(Panel().m_iTab, Panel::TAB_REALM);
    EXPECT_TRUE(IsOpen(u"RLI_SecondaryInfo_Realm"));
    ASSERT_NE(Tab(4), nullptr);
    EXPECT_EQ(Tab(4)->GetState(), DLG_BTN_STATE_DEPRESSED) << "the selected tab is held down";
    EXPECT_TRUE(Panel().IsPanelDialog(u"RLI_SecondaryInfo_Realm"));

    EXPECT_TRUE(HandleGameChar(u'I'));
    EXPECT_FALSE(Panel().IsOpen());
    EXPECT_FALSE(IsOpen(u"RLI_SecondaryInfo_Realm"));
    EXPECT_EQ(Panel().m_iTab, Panel::TAB_NONE);
    EXPECT_FALSE(Panel().IsPanelDialog(u"RLI_SecondaryInfo_Realm"));
}

TEST_F(SecondaryInfoPanelTest, WithoutAHouseOfTheUserThePanelStaysShut)
{
    gGame.m_User.SetPlayerID(-1);
    HandleGameChar(u'i');
    EXPECT_FALSE(Panel().IsOpen());
}

TEST_F(SecondaryInfoPanelTest, TheTabScriptSwapsPagesAndTheSelectionDisablesTabsItCannotShow)
{
    Panel().Open(kKnight, 4);
    EXPECT_EQ(Panel().m_iTab, Panel::TAB_VASSAL) << "a vassal without a parcel";
    Panel().Refresh(kKnight, 4);
    EXPECT_EQ(Tab(Panel::TAB_PARCEL)->GetState(), DLG_BTN_STATE_DISABLED);
    EXPECT_EQ(Tab(Panel::TAB_ARMY)->GetState(), DLG_BTN_STATE_DISABLED);
    EXPECT_NE(Tab(Panel::TAB_REALM)->GetState(), DLG_BTN_STATE_DISABLED);

    ASSERT_TRUE(Run("3 selecttab"));
    EXPECT_EQ(Panel().m_iTab, Panel::TAB_BATTLES);
    EXPECT_TRUE(IsOpen(u"RLI_SecondaryInfo_Battles"));
    EXPECT_FALSE(IsOpen(u"RLI_SecondaryInfo_Vassal"));
    EXPECT_TRUE(Panel().m_bForceRefresh);
    Panel().Refresh(kKnight, 4);
    EXPECT_FALSE(Panel().m_bForceRefresh);
    // The selected tab again refreshes nothing anew.
    ASSERT_TRUE(Run("3 selecttab"));
    EXPECT_FALSE(Panel().m_bForceRefresh);
    // A tab outside 0..4 changes nothing.
    ASSERT_TRUE(Run("7 selecttab"));
    EXPECT_EQ(Panel().m_iTab, Panel::TAB_BATTLES);

    // A vassal ID that is not in the table leaves only battles and realm;
    // the known knight brings the vassal tab back.
    Panel().UpdateForSelection(kNobody, 0);
    EXPECT_EQ(Tab(Panel::TAB_VASSAL)->GetState(), DLG_BTN_STATE_DISABLED);
    Panel().UpdateForSelection(kKnight, 0);
    EXPECT_NE(Tab(Panel::TAB_VASSAL)->GetState(), DLG_BTN_STATE_DISABLED);
    EXPECT_EQ(Panel().m_iTab, Panel::TAB_BATTLES);
}

TEST_F(SecondaryInfoPanelTest, TheVassalPageShowsTheNameAndPagesTheAbilities)
{
    Panel().Open(kKnight, 4);
    // The scroll buttons follow the count of the refresh before, as the
    // frames refresh the panel one after the other.
    Panel().Refresh(kKnight, 4);
    Panel().Refresh(kKnight, 4);
    EXPECT_EQ(Text(u"RLI_SIPV_Name"), "Sir Osric");
    EXPECT_TRUE(Visible(u"RLI_SIPV_SpAB3"));
    EXPECT_FALSE(Visible(u"RLI_SIPV_SpAb_Up"));
    EXPECT_TRUE(Visible(u"RLI_SIPV_SpAb_Down"));
    const std::string third = U16ToUtf8(m_Vassals.FindVassal(kKnight)->m_Abilities[2].GetDescription());

    // Six abilities: a page down shows the last four.
    ASSERT_TRUE(Run("scroll_spab_down"));
    Panel().Refresh(kKnight, 4);
    Panel().Refresh(kKnight, 4);
    EXPECT_EQ(Text(u"RLI_SIPV_SpAB0"), third);
    EXPECT_TRUE(Visible(u"RLI_SIPV_SpAB3"));
    EXPECT_TRUE(Visible(u"RLI_SIPV_SpAb_Up"));
    EXPECT_FALSE(Visible(u"RLI_SIPV_SpAb_Down"));
    // Requirements: none.
    EXPECT_EQ(Text(u"RLI_SIPV_Req0"), "T_None");

    // Another house's vassal does not serve the user.
    m_Vassals.AddInGameVassal(std::make_unique<cVassal>(), kStranger);
    m_Vassals.FindVassal(kStranger)->SetPlayerID(1);
    Panel().Refresh(kStranger, 7);
    EXPECT_EQ(Text(u"RLI_SIPV_SpAB0"), "T_Vassal_Does_Not_Serve");
    EXPECT_FALSE(Visible(u"RLI_SIPV_SpAB1"));
}

TEST_F(SecondaryInfoPanelTest, TheMessageLogAndABattleWithoutSelectionCloseThePanel)
{
    Panel().Open(-1, -1);
    ASSERT_TRUE(Panel().IsOpen());
    ASSERT_TRUE(Run("messagelog_open"));
    EXPECT_FALSE(Panel().IsOpen());
    EXPECT_TRUE(IsOpen(u"RLI_MessageLog_Panel"));

    Panel().Open(-1, -1);
    EXPECT_FALSE(IsOpen(u"RLI_MessageLog_Panel")) << "the panel takes the log's place";
    gGame.m_bTacticalBattleOpen = 1;
    Panel().UpdateForSelection(kKnight, 0);
    EXPECT_TRUE(Panel().IsOpen());
    Panel().UpdateForSelection(-1, -1);
    EXPECT_FALSE(Panel().IsOpen());
}

TEST_F(SecondaryInfoPanelTest, DuringABattleOnlyTheVassalShowsWithHisPowerLevel)
{
    cSecondaryInfoPanel& panel = Panel();
    panel.Open(kKnight, 0);
    panel.Refresh(kKnight, 0);
    const RECT kingdom = Rect(u"RLI_SecondaryInfoPanel");
    ASSERT_EQ(panel.m_iTab, Panel::TAB_VASSAL);

    gGame.m_bTacticalBattleOpen = 1;
    SetCurrentMap(COMBAT);
    panel.UpdateForSelection(kKnight, 0);
    panel.Refresh(kKnight, 0);
    EXPECT_EQ(Enabled(), "V----");
    const RECT battle = Rect(u"RLI_SecondaryInfoPanel");
    EXPECT_EQ(battle.top, kingdom.top);
    EXPECT_EQ(battle.bottom, kingdom.bottom + 31) << "the battle frame reaches lower";
    const cVassal& knight = *m_Vassals.FindVassal(kKnight);
    EXPECT_EQ(Text(u"RLI_SIPV_Power_Level"), U16ToUtf8(knight.GetPowerLevelText()));
    EXPECT_FALSE(Visible(u"RLI_SIPV_Home_Region"));
    EXPECT_FALSE(Visible(u"RLI_SIPV_Current_Region"));

    // The battle over, on the kingdom map: the kingdom frame, the title and every tab the vassal can use.
    gGame.m_bTacticalBattleOpen = 0;
    SetCurrentMap(KINGDOM);
    panel.UpdateForSelection(kKnight, 0);
    panel.Refresh(kKnight, 0);
    EXPECT_EQ(Rect(u"RLI_SecondaryInfoPanel").bottom, kingdom.bottom);
    EXPECT_EQ(Enabled(), "V--BR");
    EXPECT_EQ(Text(u"RLI_SIPV_Power_Level"), U16ToUtf8(knight.GetTitle()));
}
}  // namespace
