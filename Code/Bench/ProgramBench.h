// The program's start without a screen for the benchmarks that play a
// scenario: the interpreter with start.gs, the dialogs, the unit, castle
// component and vassal tables, the castle layouts and the campaigns; and its
// end, which leaves nothing of the game behind.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "../Tests/ServerReset.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cAgreementSystem.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"
#include "scenario/cCampaignSystem.h"
#include "shell/cGameCallbackTable.h"
#include "shell/GameOperatorTable.h"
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
    // The angle tables the program builds first (turns and headings read them).
    BuildStartupTables();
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

// One tick of the game loop: the clock, the server, the message queue.
inline void ServerTick()
{
    gGame.AdvanceTick();
    GetServerGame().ServerTick();
    gGame.GetMessageSystem()->Update();
}

// The battle scenario started as the player setup's Go starts it and run to
// its first battle tick; its battle, null when it did not get there.
inline cServerBattle* StartBattleScenario(const char16_t* name)
{
    const bool started = gGame.StartScenario(name);
    g_GameCallbackTable.UnbindAll();
    cServerBattle* battle = started ? GetServerGame().GetServerBattle(0) : nullptr;
    for (int32_t t = 0; battle && battle->m_iTicksRun < 1 && t < 200; ++t)
        ServerTick();
    return battle && battle->m_iTicksRun >= 1 ? battle : nullptr;
}

// The ticks timed one by one: their mean and the slowest, in seconds.
struct sTickTimes
{
    double meanSeconds = 0.0, slowestSeconds = 0.0;
};
inline sTickTimes TimeServerTicks(int32_t ticks)
{
    using Clock = std::chrono::steady_clock;
    sTickTimes times;
    double total = 0.0;
    for (int32_t t = 0; t < ticks; ++t)
    {
        const auto t0 = Clock::now();
        ServerTick();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        total += s;
        times.slowestSeconds = std::max(times.slowestSeconds, s);
    }
    times.meanSeconds = ticks > 0 ? total / double(ticks) : 0.0;
    return times;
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
