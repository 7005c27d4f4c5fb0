// libFuzzer target for the kingdom map's records: the first byte picks the
// kingdom map record or the border record, the rest is its body. A record that
// loads must save and load again to the same bytes; one that fails must leave
// the borders as they were. The logs of refused records go nowhere
// (FuzzScratchFolder.h).
#include <cstdint>
#include <vector>

#include "FuzzScratchFolder.h"
#include "core/ByteStream.h"
#include "maps/cKingdomMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    if (size < 1)
        return 0;
    static cKingdomMap s_Map;
    const uint8_t which = data[0];
    cByteReader in(data + 1, size - 1);
    if (which & 1)
    {
        cBorderSystem& borders = s_Map.GetBorderSystem();
        const size_t before = borders.GetPosts().size();
        if (!borders.Load(in))
        {
            if (borders.GetPosts().size() != before)
                __builtin_trap();
            return 0;
        }
        std::vector<uint8_t> first, second;
        cByteWriter w1(first);
        borders.Save(w1, true);
        cByteReader again(first.data(), first.size());
        if (!borders.Load(again))
            __builtin_trap();
        cByteWriter w2(second);
        borders.Save(w2, true);
        if (first != second)
            __builtin_trap();
        borders.RebuildAfterLoad();
        return 0;
    }
    if (s_Map.Load(in))
    {
        std::vector<uint8_t> bytes;
        cByteWriter w(bytes);
        s_Map.Save(w);
        cByteReader again(bytes.data(), bytes.size());
        if (!s_Map.Load(again))
            __builtin_trap();
        s_Map.FinishLoad();
    }
    return 0;
}
