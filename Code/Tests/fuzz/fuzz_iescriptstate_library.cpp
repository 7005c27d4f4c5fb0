// libFuzzer target for the body of the "GameIEScriptState" chunk of a game with
// the test script library: the input follows the block's version and the
// library's path, so every run loads the library, rebuilds its saved scripts
// through the builders it registered and reads the rest of the state. A body
// that loads saves, loads again and saves to the same bytes; one that fails
// leaves at most the library loaded, which the run unloads at its end.
//
// The target holds the library loaded from its first run on: the game's loads
// and frees of it then only count references, and the library's own unload
// (its export "Detach", which it otherwise runs as it is freed) is called as
// the game frees it. Each load of the block finds no library loaded (the run
// frees it before loading again and at its end), so the game's own unload
// before it loads has nothing to free. Every dlopen of an instrumented library adds to
// AddressSanitizer's records of its globals, which dlclose never gives back
// (about 18 bytes a global, some 0.9 KB a load of this library): freed and
// loaded again twice a run, the library had the target's memory grow without
// bound over millions of runs.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cTriggerLibrary.h"

namespace
{
constexpr const char16_t* kLibraryPath = u"Scenarios\\IEScripts\\IETestScript81.iel";

typedef void (*DetachFn)();

std::vector<uint8_t> SaveState()
{
    std::vector<uint8_t> saved;
    cByteWriter out(saved);
    if (!GetScriptInterface().Save(out))
        std::abort();
    return saved;
}

// The library's unload, from the module the target holds for the whole process.
DetachFn HeldLibraryDetach()
{
    static const DetachFn s_pDetach = [] {
        const HMODULE hModule = OsLoadLibrary(kLibraryPath);
        auto pDetach = hModule ? reinterpret_cast<DetachFn>(OsGetProcAddress(hModule, "Detach")) : nullptr;
        if (!pDetach)
            std::abort();
        return pDetach;
    }();
    return s_pDetach;
}

// Frees the game's library as freeing the last reference to it would.
void UnloadLibrary()
{
    if (IsTriggerLibraryLoaded())
    {
        // The game's module must be the one held, or its unload would be missed.
        if (reinterpret_cast<DetachFn>(GetTriggerFunction("Detach")) != HeldLibraryDetach())
            std::abort();
        HeldLibraryDetach()();
    }
    UnloadTriggerLibrary();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bFolders = [] {
        cFileSystem::SetInstallFolder(IE_TEST_INSTALL_DIR);
        cFileSystem::SetUserFolder(IE_TEST_INSTALL_DIR "/no-user-folder");
        // The scenario that runs names the library, as a saved game's must.
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"IETestScript81.iel");
        return true;
    }();
    (void)s_bFolders;
    HeldLibraryDetach();
    std::vector<uint8_t> block;
    {
        cByteWriter out(block);
        out.WriteS32(kScriptInterfaceVersion);
        out.WriteText(kLibraryPath);
        out.WriteBytes(data, size);
    }
    cByteReader in(block.data(), block.size());
    const bool bLoaded = GetScriptInterface().Load(in);
    if (bLoaded)
    {
        if (!IsTriggerLibraryLoaded())
            std::abort();
        const std::vector<uint8_t> saved = SaveState();
        UnloadLibrary();
        cByteReader again(saved.data(), saved.size());
        if (!GetScriptInterface().Load(again) || again.Remaining() != 0 || SaveState() != saved)
            std::abort();
    }
    UnloadLibrary();
    if (!GetEntityRegistry().GetWorld()->GetScripts().empty())
        std::abort();
    return 0;
}
