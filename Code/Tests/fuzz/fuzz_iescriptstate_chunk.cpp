// libFuzzer target for the body of the "GameIEScriptState" chunk in a game with
// no script library (an empty installation folder has none to load). A body
// that loads is the block of no library: it leaves none loaded and saves as
// that block. One that names a library fails and leaves none loaded either.
// The same bytes also go to the two blocks a library's state holds, the
// entities' scripts and the timed waits: neither reads past its bytes, the
// world keeps no script it cannot build, and the waits that load save and
// load again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzScratchFolder.h"
#include "core/ByteStream.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cIEScript.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cTriggerLibrary.h"

namespace
{
const std::vector<uint8_t> kNoLibraryBlock = {81, 0, 0, 0, 5, 0, 0, 0, 'N', 0, 'U', 0, 'L', 0, 'L', 0, 0, 0};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    cScriptImplementation script;
    cByteReader in(data, size);
    if (script.Load(in))
    {
        if (script.m_bLibraryRestored || IsTriggerLibraryLoaded() || size < kNoLibraryBlock.size())
            std::abort();
        cByteWriter out;
        if (!script.Save(out) || std::vector<uint8_t>(out.Data(), out.Data() + out.Size()) != kNoLibraryBlock)
            std::abort();
    }
    else if (IsTriggerLibraryLoaded())
        std::abort();

    cEntityRegistry registry;
    cByteReader entities(data, size);
    if (registry.Load(entities) && !registry.GetWorld()->GetScripts().empty())
        std::abort();

    cScriptWaitList waits;
    cByteReader timed(data, size);
    if (waits.Load(timed))
    {
        if (size < 4 || waits.GetEntries().size() > (size - 4) / 5)
            std::abort();
        std::vector<uint8_t> saved;
        {
            cByteWriter out(saved);
            if (!waits.Save(out))
                std::abort();
        }
        cScriptWaitList again;
        cByteReader reread(saved.data(), saved.size());
        std::vector<uint8_t> resaved;
        cByteWriter out(resaved);
        if (!again.Load(reread) || reread.Remaining() != 0 || !again.Save(out) || resaved != saved)
            std::abort();
    }
    return 0;
}
