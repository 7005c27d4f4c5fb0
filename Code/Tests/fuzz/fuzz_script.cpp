// Feeds arbitrary bytes to the scanner and the executor of the script language.
// Texts that could loop for a long time or touch files are skipped: the target
// looks for memory faults, not for slow scripts.
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
bool Skipped(std::string_view text)
{
    static const char* const kWords[] = {"loop", "repeat", "for", "run", "file", "dir", "enumfiles", "write",
                                         "debug", "sort", "isdirectory", "fileexists"};
    for (const char* pWord : kWords)
        if (text.find(pWord) != std::string_view::npos)
            return true;
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static bool s_bInit = [] {
        char pattern[] = "/tmp/gs-fuzz-XXXXXX";
        const char* pFolder = mkdtemp(pattern);
        cFileSystem::SetUserFolder(pFolder ? pFolder : "/tmp");
        cFileSystem::SetInstallFolder(pFolder ? pFolder : "/tmp");
        return true;
    }();
    (void)s_bInit;
    const std::string_view text(reinterpret_cast<const char*>(pData), uSize);
    if (uSize > 4096 || Skipped(text))
        return 0;
    static const GSOperatorEntry kNoOperators[] = {{nullptr, nullptr}};
    static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
    GSInterpreter interp(kNoOperators, kNoConstants, 0, 0, GS_NAME_CAPACITY);
    interp.m_ErrorOutputHook = [](const char16_t*) { return 1; };
    interp.ExecuteString(WidenBytes(text));
    return 0;
}
