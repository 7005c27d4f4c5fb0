// libFuzzer target for the dialog project reader: arbitrary bytes as a whole
// project file (head, UTF-16 or 8-bit text, sections, resources, item blocks
// with their keys and handler procedures). Handler procedures are scanned,
// never run: inputs that name a home page (which opens and starts a dialog)
// are skipped.
#include "FuzzScratchFolder.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TickClock.h"
#include "dialog/DlgSys.h"
#include "dialog/ProjFile.h"
#include "platform/win/WinControl.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
bool NamesAHomePage(const uint8_t* pData, size_t uSize)
{
    // The input without its zero bytes (UTF-16 text), in lower case; one buffer
    // for the run.
    static std::string* s_pLower = new std::string;
    std::string& lower = *s_pLower;
    lower.resize(uSize);
    size_t n = 0;
    for (size_t i = 0; i < uSize; ++i)
        if (const uint8_t c = pData[i]; c != 0)
            lower[n++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    lower.resize(n);
    return lower.find("homepage") != std::string::npos || lower.find("dllfilename") != std::string::npos;
}
}  // namespace

// A project makes and frees thousands of small blocks. With the address
// sanitizer's default quarantine (256 MB) every block comes from memory not
// touched for hundreds of inputs, and its page faults and cache misses slow
// the run; 32 MB still holds every block an input frees until long after that
// input ended, so a use after free inside an input is still caught.
// ASAN_OPTIONS set for a run overrides this.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static bool s_bInit = [] {
        fuzzscratch::UseScratchFolder();
        platform::win::SetHeadless(true);
        return true;
    }();
    (void)s_bInit;
    if (uSize > (1u << 20) || NamesAHomePage(pData, uSize))
        return 0;
    // One interpreter for the whole run, in its first state before every
    // project: it is reset once made and again after each project, so what a
    // project's procedures defined never reaches the next, and a project
    // frees what it took before it ends (no run looks like a leak to the
    // fuzzer, which then runs it again).
    static const GSOperatorEntry kNoOperators[] = {{nullptr, nullptr}};
    static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
    static GSInterpreter* s_pInterp = [] {
        TickClock::Freeze();   // procedure timings are not wanted here
        auto* pInterp = new GSInterpreter(kNoOperators, kNoConstants, 0, 0, GS_NAME_CAPACITY);
        pInterp->Reset(kNoOperators, kNoConstants);
        return pInterp;
    }();
    s_pInterp->m_ErrorOutputHook = [](const char16_t*) { return 1; };
    {
        // Small hash tables for the names and the resources: a project of a
        // fuzz run holds a few, and more of them share a chain.
        DlgSys dialogs(s_pInterp, nullptr, SIZE{800, 600}, 31, 17);
        g_pDlgSys = &dialogs;
        ProjFile project(&dialogs);
        project.ParseFileBytes(pData, uSize);
        g_pDlgSys = nullptr;
    }
    s_pInterp->Reset(kNoOperators, kNoConstants);
    return 0;
}
