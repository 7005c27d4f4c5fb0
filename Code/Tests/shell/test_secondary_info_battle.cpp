// The secondary info panel while a tactical battle is open on the combat map:
// the taller battle frame, only the vassal tab for a known vassal, his power
// level instead of his title and no regions on the vassal page; after the
// battle the kingdom frame and every tab come back.
#include "ShellFixture.h"
#include "core/WideFormat.h"
#include "dialog/DlgButton.h"
#include "houses/cPlayerList.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "interface/cSecondaryInfoPanel.h"

namespace
{
using BattlePanel = cSecondaryInfoPanel;
constexpr int32_t kBattleKnight = 40;

class SecondaryInfoBattleTest : public ShellTest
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
        m_Vassals.AddInGameVassal(std::make_unique<cVassal>(), kBattleKnight);
        cVassal& knight = *m_Vassals.FindVassal(kBattleKnight);
        knight.SetName(u"Sir Osric");
        knight.SetPlayerID(0);
    }
    void TearDown() override
    {
        GetSecondaryInfoPanel().Close();
        g_pVassalSystem = nullptr;
        gGame.m_User.SetPlayerID(-1);
        gGame.m_PlayerList.Clear();
        gGame.m_bTacticalBattleOpen = 0;
        ShellTest::TearDown();
    }
    DlgButton* Tab(int32_t tab)
    {
        return dynamic_cast<DlgButton*>(m_pDlg->FindItem(WFormat(u"SIP_Tab%d", tab + 1).c_str(), false));
    }
    std::string Enabled()
    {
        std::string out;
        for (int32_t t = 0; t < BattlePanel::kTabs; ++t)
            out += Tab(t) && Tab(t)->GetState() != DLG_BTN_STATE_DISABLED ? "VPABR"[t] : '-';
        return out;
    }
    const DlgItem& Item(const char16_t* pName)
    {
        const DlgItem* p = m_pDlg->FindItem(pName, false);
        EXPECT_NE(p, nullptr) << U16ToUtf8(pName);
        static const DlgItem* s_pNone = nullptr;
        return p ? *p : *s_pNone;
    }
    std::string Text(const char16_t* pName)
    {
        const DlgItem* p = m_pDlg->FindItem(pName, false);
        return p && p->GetText() ? U16ToUtf8(p->GetText()) : std::string();
    }
    cVassalSystem m_Vassals;
};

TEST_F(SecondaryInfoBattleTest, DuringABattleOnlyTheVassalShowsWithHisPowerLevel)
{
    BattlePanel& panel = GetSecondaryInfoPanel();
    panel.Open(kBattleKnight, 0);
    panel.Refresh(kBattleKnight, 0);
    const RECT kingdom = Item(u"RLI_SecondaryInfoPanel").GetRect();
    ASSERT_EQ(panel.m_iTab, BattlePanel::TAB_VASSAL);

    gGame.m_bTacticalBattleOpen = 1;
    SetCurrentMap(COMBAT);
    panel.UpdateForSelection(kBattleKnight, 0);
    panel.Refresh(kBattleKnight, 0);
    EXPECT_EQ(Enabled(), "V----");
    const RECT battle = Item(u"RLI_SecondaryInfoPanel").GetRect();
    EXPECT_EQ(battle.top, kingdom.top);
    EXPECT_EQ(battle.bottom, kingdom.bottom + 31) << "the battle frame reaches lower";
    const cVassal& knight = *m_Vassals.FindVassal(kBattleKnight);
    EXPECT_EQ(Text(u"RLI_SIPV_Power_Level"), U16ToUtf8(knight.GetPowerLevelText()));
    EXPECT_FALSE(Item(u"RLI_SIPV_Home_Region").IsVisible());
    EXPECT_FALSE(Item(u"RLI_SIPV_Current_Region").IsVisible());

    // The battle over, on the kingdom map: the kingdom frame, the title and every tab the vassal can use.
    gGame.m_bTacticalBattleOpen = 0;
    SetCurrentMap(KINGDOM);
    panel.UpdateForSelection(kBattleKnight, 0);
    panel.Refresh(kBattleKnight, 0);
    EXPECT_EQ(Item(u"RLI_SecondaryInfoPanel").GetRect().bottom, kingdom.bottom);
    EXPECT_EQ(Enabled(), "V--BR");
    EXPECT_EQ(Text(u"RLI_SIPV_Power_Level"), U16ToUtf8(knight.GetTitle()));
}
}  // namespace
