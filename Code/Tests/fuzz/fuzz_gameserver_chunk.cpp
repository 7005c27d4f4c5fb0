// libFuzzer target for the body of the "GameServer" chunk: the first byte
// chooses the version (even 0, odd 1), the rest is the body. A body that loads
// has 15 ticks per second and player IDs or -1 for the winner and the
// candidate, and saves, loads again and saves to the same bytes; one that fails
// leaves the server game as it was.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ServerChunkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    cServerGame first;
    first.m_iTick = 123;
    cByteReader in(data + 1, size - 1);
    if (!first.Load(in, data[0] & 1))
    {
        if (first.m_iTick != 123 || first.m_iWinner != -1 || first.m_iTicksPerSecond != 15)
            std::abort();
        return 0;
    }
    const auto isHouse = [](int32_t id) { return id >= -1 && id < 16; };
    if (first.m_iTicksPerSecond != 15 || !isHouse(first.m_iWinner) || !isHouse(first.m_iVictoryCandidate))
        std::abort();
    std::vector<uint8_t> saved;
    {
        cByteWriter out(saved);
        first.Save(out);
    }
    cServerGame second;
    cByteReader again(saved.data(), saved.size());
    if (!second.Load(again, 1))
        std::abort();
    std::vector<uint8_t> resaved;
    {
        cByteWriter out(resaved);
        second.Save(out);
    }
    if (resaved != saved)
        std::abort();
    return 0;
}
