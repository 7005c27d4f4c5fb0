// libFuzzer target for the body of the chunk "GameScenarioLoadInfo": a body
// that loads saves, loads again and saves to the same bytes; one that fails
// leaves the scenario information as it was.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzScratchFolder.h"
#include "core/ByteStream.h"
#include "scenario/cScenarioLoad.h"

namespace
{
std::vector<uint8_t> Saved()
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    SaveScenarioInfo(out);
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    const std::vector<uint8_t> before = Saved();
    cByteReader in(data, size);
    if (!LoadScenarioInfo(in))
    {
        if (Saved() != before)
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> first = Saved();
    cByteReader again(first.data(), first.size());
    if (!LoadScenarioInfo(again) || again.Remaining() != 0)
        std::abort();
    if (Saved() != first)
        std::abort();
    return 0;
}
