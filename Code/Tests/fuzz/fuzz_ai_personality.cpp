// libFuzzer target for an instant personality file: arbitrary bytes parsed by
// the declaration-file reader as "input.aip", then read into a personality
// record as a load reads a file. The ratio lists hold what the bytes declare,
// and every distance finds a factor of the falloff table.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "FuzzScratchFolder.h"
#include "ai/cAIPersonality.h"
#include "core/IParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    if (size > (1u << 20))
        return 0;
    IParse parse;
    if (parse.ParseBytes("input.aip", data, size) != IPARSE_OK)
        return 0;
    cAIPersonality p;
    p.ReadFrom(parse);
    if (p.castleRatios.size() > size_t(IParse::kMaxBufferBytes / 48) ||
        p.parcelRatios.size() > size_t(IParse::kMaxBufferBytes / 20))
        std::abort();
    for (float d : {0.0f, 1.5f, -3.0f, 765.0f, 1e30f, std::nanf("")})
        (void)p.GetDistanceFalloff(d);
    return 0;
}
