// Feeds arbitrary bytes to the scanner and the executor of the script language.
// Both roots of the file layer are one scratch folder holding a few files and a
// folder, so the operators that search and test names ("dir", "enumfiles",
// "isdirectory", "fileexists", "kill") run on something and can reach nothing
// else. Texts that could loop for a long time or create and run files are
// skipped: the target looks for memory faults, not for slow scripts.
#include "FuzzScratchFolder.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/TickClock.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace
{
// Words whose every appearance is allowed, taken out before the skipped words are
// looked for ("enumfiles" holds "file", "isdirectory" holds "dir").
const char* const kScriptFuzzAllowed[] = {"enumfiles", "fileexists", "isdirectory"};
const char* const kScriptFuzzSkipped[] = {"loop", "repeat", "for", "run", "file", "write", "debug", "sort"};

bool ScriptFuzzSkipped(std::string_view text)
{
    std::string rest(text);
    for (const char* pWord : kScriptFuzzAllowed)
    {
        const std::string_view word(pWord);
        for (size_t at = rest.find(word); at != std::string::npos; at = rest.find(word, at))
            rest.replace(at, word.size(), " ");
    }
    for (const char* pWord : kScriptFuzzSkipped)
        if (rest.find(pWord) != std::string::npos)
            return true;
    return false;
}

// The scratch folder: "a.gs", "b.txt" and "sub\c.gs", made again when a script
// removed any of them.
void ScriptFuzzFillScratch(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (std::filesystem::exists(folder / "a.gs", ec) && std::filesystem::exists(folder / "b.txt", ec) &&
        std::filesystem::exists(folder / "sub" / "c.gs", ec))
        return;
    std::filesystem::create_directories(folder / "sub", ec);
    for (const char* pName : {"a.gs", "b.txt", "sub/c.gs"})
        if (FILE* pFile = std::fopen((folder / pName).c_str(), "wb"))
        {
            std::fputs("1 2 add\r\n", pFile);
            std::fclose(pFile);
        }
    cFileSystem::InvalidateCache();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static const std::filesystem::path s_Folder = [] {
        const std::string folder = fuzzscratch::MakeFolder("gs-fuzz");
        cFileSystem::SetUserFolder(folder);
        cFileSystem::SetInstallFolder(folder);
        return std::filesystem::path(folder);
    }();
    const std::string_view text(reinterpret_cast<const char*>(pData), uSize);
    if (uSize > (1u << 20) || ScriptFuzzSkipped(text))
        return 0;
    ScriptFuzzFillScratch(s_Folder);
    // One interpreter for the whole run, reset to its first state before every
    // text: nothing a text defined, opened or left behind reaches the next.
    static const GSOperatorEntry kNoOperators[] = {{nullptr, nullptr}};
    static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
    static GSInterpreter* s_pInterp = [] {
        TickClock::Freeze();   // procedure timings are not wanted here
        return new GSInterpreter(kNoOperators, kNoConstants, 0, 0, GS_NAME_CAPACITY);
    }();
    s_pInterp->Reset(kNoOperators, kNoConstants);
    s_pInterp->m_ErrorOutputHook = [](const char16_t*) { return 1; };
    s_pInterp->ExecuteString(WidenBytes(text));
    return 0;
}
