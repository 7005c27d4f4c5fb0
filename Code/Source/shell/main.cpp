// Entry point of the game program. Until the start-up sequence exists it
// mounts the archives, reads the command line and the graphics settings,
// builds the start-up tables, creates the game's script interpreter, runs
// "start.gs" and exits.
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/cArchive.h"
#include "core/cArchiveList.h"
#include "core/cFileLoader.h"
#include "core/cFrameTimer.h"
#include "core/cMemTracker.h"
#include "core/cProfileTimerSet.h"
#include "shell/BaseConfig.h"
#include "shell/CommandLine.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"


int main(int argc, char** argv)
{
    // The debug memory tracker comes first; creating it seeds the runtime's generator.
    cMemTracker::Instance()->NextAllocationNumber();
    // The archives live for the whole run; the list does not own them.
    static cArchive s_ScriptArchive(u"gs.ipq");
    static cArchive s_TableArchive(u"tdf.ipq");
    cFileLoader::SetFallbackHook(OpenFromArchives);
    cArchiveList::Global().Add(&s_ScriptArchive);
    cArchiveList::Global().Add(&s_TableArchive);

    cProfileTimerSet& timers = cProfileTimerSet::Instance();
    cFrameTimer::Instance();
    FindProfileTimer(&timers, u"all startup")->Start();
    FindProfileTimer(&timers, u"entire run")->Start();

    ParseCommandLine(JoinCommandLine(argc, argv).c_str());
    ReadGraphicsSettingsAtStartup();

    BuildStartupTables();
    gGame.CreateInterpreter()->RunFile(u"start.gs");
    gGame.cleanup();
    FreeExitTables();
    return 0;
}
