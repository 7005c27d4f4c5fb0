// gsrun: runs one game script file as a script author tries it.
//
//   gsrun FILE
//
// The interpreter is built as the game's start-up builds it (the built-in,
// game and dialog tables bound, the start-up tables built) but without a
// window and without the game's interpreter hooks; the game's map list is set
// up as the game's start-up sets it up before its first script, so that the
// map functions ("loadmap", "savemap") work. The installation and the
// user folder are both the working folder: the script's files are read and
// written there, the archives "gs.ipq" and "tdf.ipq" are looked in when they
// are there, and the script log "GS.LOG" is written there anew. The exit code
// is 0 after the run, 1 when the file cannot be found (or the map list cannot be
// set up), 2 for a wrong command line.
#include <cstdio>
#include <filesystem>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/cArchive.h"
#include "core/cArchiveList.h"
#include "core/cFileLoader.h"
#include "platform/win/WinControl.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: gsrun FILE\n  runs the script FILE and writes GS.LOG in the working folder\n");
        return 2;
    }
    platform::win::SetHeadless(true);
    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string();
    cFileSystem::SetInstallFolder(folder);
    cFileSystem::SetUserFolder(folder);

    const std::u16string file = Utf8ToU16(argv[1]);
    if (!FileExists(file.c_str()))
    {
        std::fprintf(stderr, "gsrun: %s: no such file\n", argv[1]);
        return 1;
    }

    static cArchive s_ScriptArchive(u"gs.ipq");
    static cArchive s_TableArchive(u"tdf.ipq");
    cFileLoader::SetFallbackHook(OpenFromArchives);
    cArchiveList::Global().Add(&s_ScriptArchive);
    cArchiveList::Global().Add(&s_TableArchive);

    BuildStartupTables();
    if (!gGame.GetMapList().initialize())
    {
        std::fprintf(stderr, "gsrun: the map list cannot be set up\n");
        return 1;
    }
    cFileSystem::Remove(u"GS.LOG");
    {
        std::unique_ptr<GSInterpreter> pInterp = CreateGameInterpreter();
        pInterp->RunFile(file.c_str());
    }
    FreeExitTables();
    return 0;
}
