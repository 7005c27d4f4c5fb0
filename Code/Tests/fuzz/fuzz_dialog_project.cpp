// libFuzzer target for the dialog project reader: arbitrary bytes as a whole
// project file (head, UTF-16 or 8-bit text, sections, resources, item blocks
// with their keys and handler procedures). Handler procedures are scanned,
// never run: inputs that name a home page (which opens and starts a dialog)
// are skipped.
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgSys.h"
#include "dialog/ProjFile.h"
#include "platform/win/WinControl.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
bool NamesAHomePage(const uint8_t* pData, size_t uSize)
{
    std::string lower(reinterpret_cast<const char*>(pData), uSize);
    lower.erase(std::remove(lower.begin(), lower.end(), '\0'), lower.end());
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("homepage") != std::string::npos || lower.find("dllfilename") != std::string::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static bool s_bInit = [] {
        char pattern[] = "/tmp/idp-fuzz-XXXXXX";
        const char* pFolder = mkdtemp(pattern);
        cFileSystem::SetUserFolder(pFolder ? pFolder : "/tmp");
        cFileSystem::SetInstallFolder(pFolder ? pFolder : "/tmp");
        platform::win::SetHeadless(true);
        return true;
    }();
    (void)s_bInit;
    if (uSize > (1u << 20) || NamesAHomePage(pData, uSize))
        return 0;
    static const GSOperatorEntry kNoOperators[] = {{nullptr, nullptr}};
    static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
    GSInterpreter interp(kNoOperators, kNoConstants, 0, 0, GS_NAME_CAPACITY);
    interp.m_ErrorOutputHook = [](const char16_t*) { return 1; };
    DlgSys dialogs(&interp, nullptr, SIZE{800, 600});
    g_pDlgSys = &dialogs;
    ProjFile project(&dialogs);
    project.ParseFileBytes(pData, uSize);
    g_pDlgSys = nullptr;
    return 0;
}
