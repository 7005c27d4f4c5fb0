// libFuzzer target for the chunk reader of a saved game ("QXGAME"). Whatever loads
// saves, loads again and saves to the same bytes.
//
// The game's script interface reads the "GameIEScriptState" chunk, with the
// first kingdom lesson's library in the scratch installation's library folder
// as the scenario's own: a chunk that names it loads the library, rebuilds its
// saved scripts and reads the library's save block. Each run ends with no
// library loaded and no script on "WORLD". Every load of the instrumented
// library adds to AddressSanitizer's records of its globals, which its unload
// never gives back: a long run grows by about a kilobyte for each input that
// loads it.
#include <filesystem>
#include <system_error>

#include "ChunkFileFuzz.h"
#include "core/TextUtil.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cTriggerLibrary.h"

namespace
{
// The staged library, linked into the scratch folder's "Scenarios\IEScripts\".
void StageLibrary()
{
    static const bool s_bStaged = [] {
        const std::filesystem::path folder =
            std::filesystem::path(fuzzscratch::UseScratchFolder()) / "Scenarios" / "IEScripts";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::create_symlink(FUZZ_SCRIPT_LIBRARY, folder / "FieldLesson1.iel", ec);
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"FieldLesson1.iel");
        return true;
    }();
    (void)s_bStaged;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StageLibrary();
    const int iResult = chunkfuzz::Run<cSerializeGame>(data, size, &GetScriptInterface());
    UnloadTriggerLibrary();
    GetEntityRegistry().GetWorld()->DeleteAllScripts();
    return iResult;
}
