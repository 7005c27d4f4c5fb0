// A scratch folder of one fuzz run as both roots of the file layer. Its "Logs"
// is a file rather than a folder, so the log lines that refused inputs write
// ("Logs\messages.txt", "Logs\debug_Granny.txt") cannot be opened: a long run
// neither fills the disk with them nor spends its time appending to them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/FileSystem.h"

namespace fuzzscratch
{
// Made once per process; the folder's path.
inline const std::string& UseScratchFolder()
{
    static const std::string s_Folder = [] {
        char pattern[] = "/tmp/game-fuzz-XXXXXX";
        const char* pFolder = mkdtemp(pattern);
        if (!pFolder)
            std::abort();
        const std::string folder = pFolder;
        if (FILE* pLogs = std::fopen((folder + "/Logs").c_str(), "wb"))
            std::fclose(pLogs);
        cFileSystem::SetUserFolder(folder);
        cFileSystem::SetInstallFolder(folder);
        return folder;
    }();
    return s_Folder;
}
}  // namespace fuzzscratch
