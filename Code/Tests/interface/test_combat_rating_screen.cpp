// The combat rating panel and the formation dialog as they reach the screen:
// the staged dialog project drawn by the dialog manager on the gl back end,
// the panel filled for a company of Swiss Pikemen whose knight improves its
// defence, with the pikemen's portrait in the user's house colour, and the
// formation dialog opened above a company button with one of the four
// formations switched off. The frame is compared with a reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference anew; every run leaves the frame
// it drew under the reference's name in the build folder.
#include "../dialog/DialogScreen.h"

#include "../BattleOnGrid.h"
#include "../ShownClientBattle.h"
#include "../ServerReset.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgTokens.h"
#include "houses/cColorSystem.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cFormationDialog.h"
#include "interface/cUnitPortrait.h"
#include "shell/GameOperatorTable.h"


constexpr int32_t kScreenUser = 0;

class CombatRatingScreenTest : public DialogScreenTest
{
protected:
    CombatRatingScreenTest() : DialogScreenTest(320, 240, "CombatRatingScreen") {}
};

TEST_F(CombatRatingScreenTest, ThePanelWithItsPortraitAndTheFormationRowLookLikeTheReference)
{
    const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
    cFileSystem::SetInstallFolder(stage.string());
    std::unique_ptr<GSInterpreter> pInterp = CreateGameInterpreter();
    DlgSys dlg(pInterp.get(), nullptr, SIZE{DlgSys::kDesignWidth, DlgSys::kDesignHeight});
    DlgSys* pBefore = g_pDlgSys;
    g_pDlgSys = &dlg;
    DlgSys::LoadTextLibrary(u"qarv3text.dll");
    ASSERT_TRUE(dlg.LoadProject(u"qarv3.idp"));

    // The user's house in colour 2, a battle with his pikemen led by a knight
    // who defends his own company.
    ResetServerGame();
    LoadShippedUnitTypes();
    gGame.m_PlayerList.Clear();
    gGame.m_PlayerList.Add();
    gGame.m_PlayerList.Add();
    gGame.GetPlayer(kScreenUser)->SetColorIndex(2);
    cColorRecord& colour = *GetColorSystem().GetColor(2);
    const cColorRecord savedColour = colour;
    colour.m_uRed = 190, colour.m_uGreen = 30, colour.m_uBlue = 40;
    gGame.m_User.SetPlayerID(kScreenUser);
    cVassalSystem vassals;
    cVassalSystem* pSavedVassals = g_pVassalSystem;
    g_pVassalSystem = &vassals;
    auto knight = std::make_unique<cVassal>(u"Sir Test", 0, 1, 0, nullptr, 30, 10);
    knight->AddAbility(57, 3, 0, 1, -1);
    vassals.AddInGameVassal(std::move(knight), 7);
    cServerBattle* pBattle = GetServerGame().AddServerBattle(MakeBattleOnGrid(kScreenUser, 1));
    {
        ShownClientBattle shown;
        shown.Battle().m_iBattleID = pBattle->GetBattleID();
        const cUnitType* pPikes = gGame.m_pUnitTypes->FindUnitType("Swiss Pikemen");
        cServerBattleCompany* pServer = CompanyAtPoints(*pBattle, kScreenUser, pPikes,
                                                        {{100, 100}, {103, 100}, {106, 100}, {109, 100}}, 100);
        pServer->m_iStartUnitCount = 6;  // two of six men fell
        pServer->m_fMorale = 85.0f;
        cClientCompany* pCompany = shown.Battle().CreateCompany(pPikes, pServer->GetCompanyID());
        pCompany->m_pServerCompany = pServer;
        pCompany->m_iVassalID = 7;
        pCompany->DisableFormation(1);

        // The panel at the top left, filled and showing the portrait.
        DlgItem* pPanel = dlg.FindItem(u"BLI_CombatRating_Dlg", false);
        ASSERT_NE(pPanel, nullptr);
        dlg.MoveTree(pPanel, POINT{4 - pPanel->GetRect().left, 4 - pPanel->GetRect().top});
        ASSERT_TRUE(dlg.OpenAsScript(pPanel));
        cBattleLevelInterface& bli = *gGame.m_User.m_pBattleInterface;
        bli.m_pPortraitUnitType = pPikes;
        gBLIShowUnitPortrait = 1;
        bli.UpdateCombatRating(&shown.Battle(), pCompany);

        // The formation row above a company button at the right.
        DlgItem* pCompanyButton = dlg.CreateItem(DLG_KIND_BUTTON, u"Test_company_button");
        pCompanyButton->SetRect(RECT{190, 150, 250, 200}, false, false);
        pCompanyButton->SetUserValue(pCompany->m_iCompanyId);
        OpenFormationDialog(pCompanyButton);
        ASSERT_TRUE(dlg.FindItem(u"Formation_Dlg", false)->IsOpen());

        gl_screen::Image frame;
        BeginFrame();
        dlg.UpdateFrame();
        EXPECT_TRUE(dlg.Draw());
        EndFrame(&frame);
        gl_screen::ExpectLikeReference(frame, "combat_rating_panel.bmp");
    }
    gBLIShowUnitPortrait = 0;
    gGame.m_User.m_pBattleInterface->m_pPortraitUnitType = nullptr;
    ReleaseUnitPortrait();
    for (DlgButton*& b : gFormationButtons)
        b = nullptr;
    ResetServerGame();
    gGame.m_pUnitTypes.reset();
    g_pVassalSystem = pSavedVassals;
    gGame.m_User.SetPlayerID(-1);
    gGame.m_PlayerList.Clear();
    colour = savedColour;
    FreeTextLibrary();
    ClearTokenTable();
    g_pDlgSys = pBefore;
}
