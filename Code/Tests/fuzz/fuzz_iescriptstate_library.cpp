// libFuzzer target for the body of the "GameIEScriptState" chunk of a game with
// the test script library: the input follows the block's version and the
// library's path, so every run loads the library, rebuilds its saved scripts
// through the builders it registered and reads the rest of the state. A body
// that loads saves, loads again and saves to the same bytes; one that fails
// leaves at most the library loaded, which the next run unloads first.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cTriggerLibrary.h"

namespace
{
std::vector<uint8_t> SaveState()
{
    std::vector<uint8_t> saved;
    cByteWriter out(saved);
    if (!GetScriptInterface().Save(out))
        std::abort();
    return saved;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bFolders = [] {
        cFileSystem::SetInstallFolder(IE_TEST_INSTALL_DIR);
        cFileSystem::SetUserFolder(IE_TEST_INSTALL_DIR "/no-user-folder");
        return true;
    }();
    (void)s_bFolders;
    std::vector<uint8_t> block;
    {
        cByteWriter out(block);
        out.WriteS32(kScriptInterfaceVersion);
        out.WriteText(u"Scenarios\\IEScripts\\IETestScript81.iel");
        out.WriteBytes(data, size);
    }
    cByteReader in(block.data(), block.size());
    const bool bLoaded = GetScriptInterface().Load(in);
    if (bLoaded)
    {
        if (!IsTriggerLibraryLoaded())
            std::abort();
        const std::vector<uint8_t> saved = SaveState();
        UnloadTriggerLibrary();
        cByteReader again(saved.data(), saved.size());
        if (!GetScriptInterface().Load(again) || again.Remaining() != 0 || SaveState() != saved)
            std::abort();
    }
    UnloadTriggerLibrary();
    if (!GetEntityRegistry().GetWorld()->GetScripts().empty())
        std::abort();
    return 0;
}
