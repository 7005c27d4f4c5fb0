// libFuzzer target for the body of the "GameCultivationSystem" chunk. A body
// that fails leaves no record and no queued change; one that loads saves,
// loads again and saves to the same bytes, and its records keep their groups
// within the footprint table.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ByteStream.h"
#include "resource/cCultivationSystem.h"

namespace
{
std::vector<uint8_t> Saved(const cCultivationSystem& system)
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    system.Save(out);
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cCultivationSystem first;
    first.SetParcelKind(3, 0, 4, 10);
    cByteReader in(data, size);
    if (!first.Load(in))
    {
        if (!first.GetRecords().empty() || !first.GetQueue().empty() || first.m_uNextGroupID != 0)
            std::abort();
        return 0;
    }
    for (const auto& record : first.GetRecords())
        for (const cCultivationTileGroup& g : record->m_Groups)
            if (g.GetType() > 4 || g.GetVariant() > 3 || g.GetCellCount() < 1 || g.GetCellCount() > 9)
                std::abort();
    const std::vector<uint8_t> saved = Saved(first);
    if (saved.empty())
        return 0;  // nothing worth keeping: the chunk is left out
    cCultivationSystem second;
    cByteReader again(saved.data(), saved.size());
    if (!second.Load(again) || again.Remaining() != 0 || second.GetRecords().size() != first.GetRecords().size() ||
        second.GetQueue().size() != first.GetQueue().size())
        std::abort();
    if (Saved(second) != saved)
        std::abort();
    return 0;
}
