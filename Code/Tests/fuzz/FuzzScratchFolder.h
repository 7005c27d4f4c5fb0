// A scratch folder of one fuzz run as the installation folder of the file layer,
// and a file in it as the user folder. Every write goes to the user folder, so
// none can happen, and each fails at its first step: the log lines that refused
// inputs write ("Logs\messages.txt", "Logs\debug_Granny.txt") neither fill the
// disk in a long run nor cost a search of the folders every time. Reads find
// what a target puts into the scratch folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/FileSystem.h"

namespace fuzzscratch
{
// A new folder of its own, in memory (/dev/shm) where the machine has it: the
// targets that write a file every run spend far less on it there. It goes when
// the process ends normally (a crash leaves it for a look).
inline std::string MakeFolder(const char* pName)
{
    static std::vector<std::string> s_Made;
    for (const char* pParent : {"/dev/shm", "/tmp"})
    {
        std::string pattern = std::string(pParent) + "/" + pName + "-XXXXXX";
        if (const char* pFolder = mkdtemp(pattern.data()))
        {
            if (s_Made.empty())
                std::atexit([] {
                    std::error_code ec;
                    for (const std::string& folder : s_Made)
                        std::filesystem::remove_all(folder, ec);
                });
            s_Made.push_back(pFolder);
            return pFolder;
        }
    }
    std::abort();
}

// Made once per process; the folder's path.
inline const std::string& UseScratchFolder()
{
    static const std::string s_Folder = [] {
        const std::string folder = MakeFolder("game-fuzz");
        FILE* pUser = std::fopen((folder + "/user").c_str(), "wb");
        if (!pUser)
            std::abort();
        std::fclose(pUser);
        cFileSystem::SetUserFolder(folder + "/user");
        cFileSystem::SetInstallFolder(folder);
        return folder;
    }();
    return s_Folder;
}
}  // namespace fuzzscratch
