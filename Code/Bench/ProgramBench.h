// The program's start without a screen for the benchmarks that play a
// scenario: the interpreter with start.gs, the dialogs, the unit, castle
// component and vassal tables, the castle layouts and the campaigns; and its
// end, which leaves nothing of the game behind.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "../Tests/ServerReset.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cAgreementSystem.h"
#include "houses/cVassalSystem.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"
#include "scenario/cCampaignSystem.h"
#include "shell/util_Game.h"

namespace program_bench
{
struct sWorld
{
    std::unique_ptr<DlgSys> dialogs;
    std::unique_ptr<cVassalSystem> vassals;
    cAgreementSystem agreements;
};

// The staged installation, a fresh user folder made from the mkdtemp
// pattern, no window and the manual clock; false when the folder cannot be made.
inline bool UseStagedInstall(char* userFolderPattern)
{
    if (!mkdtemp(userFolderPattern))
        return false;
    cFileSystem::SetUserFolder(userFolderPattern);
    cFileSystem::SetInstallFolder(std::string(GAME_STAGE_DIR));
    platform::win::SetHeadless(true);
    platform::win::ResetForTests();
    platform::win::SetManualClock(true);
    return true;
}

// False when a step of the start fails.
inline bool StartProgram(sWorld& w)
{
    ResetServerGame();
    gGame.m_uFlags = 0;
    gGame.m_Clock = cGameClock();
    gGame.m_iGameOverState = GAME_CONTINUE;
    if (!gGame.CreateInterpreter())
        return false;
    GSInterpreter* interp = gGame.GetInterpreter();
    interp->ExecuteString(u"200 dict begin");
    w.dialogs = std::make_unique<DlgSys>(interp, nullptr, SIZE{800, 600});
    g_pDlgSys = w.dialogs.get();
    g_pAgreementSystem = &w.agreements;
    w.agreements.Clear();
    if (!gGame.m_MapList.initialize())
        return false;
    interp->RunFile(u"start.gs");
    if (!w.dialogs->LoadProject(u"qarv3.idp"))
        return false;
    gGame.m_pUnitTypes->Load(cUnitTypeDatabase::kFileName);
    // The castle components and layouts, as the program's start loads them:
    // battles build castles of these layouts, and the computer houses rebuild
    // theirs into them.
    if (!gGame.m_pCastleComponents)
        gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
    gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName);
    cCastleLayoutList::Get().LoadAll();
    w.vassals = std::make_unique<cVassalSystem>();
    g_pVassalSystem = w.vassals.get();
    g_pVassalSystem->GetDB().LoadTables();
    GetCampaignSystem().LoadCampaigns();
    return true;
}

inline void EndProgram(sWorld& w)
{
    EndKingdomGame();
    GetBattleScenarioCompanyManager().DeleteRecords();
    g_pDlgSys = nullptr;
    w.dialogs.reset();
    gGame.DestroyInterpreter();
    g_pVassalSystem = nullptr;
    w.vassals.reset();
}
}  // namespace program_bench
