// libFuzzer target for the body of the "GamePoliticalRelationships" chunk. A
// body that loads gives a table of at most 16 houses with every cell of them,
// and saves (for all its houses), loads again and saves to the same bytes; one
// that fails leaves the table as it was.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ByteStream.h"
#include "houses/cPoliticalRelationships.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cPoliticalRelationships first;
    first.ClientSetRelation(1, 2, 4);
    const std::vector<int32_t> before = first.GetCells();
    cByteReader in(data, size);
    if (!first.Load(in))
    {
        if (first.GetCells() != before || first.GetHouseCount() != 16 || first.GetRelation(2, 1) != 4)
            std::abort();
        return 0;
    }
    const int32_t n = first.GetHouseCount();
    if (n < 0 || n > 16 || first.GetCellCount() != n * (n + 1) / 2 || int32_t(first.GetCells().size()) != first.GetCellCount())
        std::abort();
    // Every pair of the table reads its cell; pairs outside read 0.
    for (int32_t a = -1; a <= 16; ++a)
        for (int32_t b = -1; b <= 16; ++b)
        {
            const bool inside = a >= 0 && b >= 0 && a < n && b < n;
            const int32_t want = inside ? first.GetCells()[size_t(cPoliticalRelationships::TriangleIndex(a, b))] : 0;
            if (first.GetRelation(a, b) != want)
                std::abort();
        }
    std::vector<uint8_t> saved;
    {
        cByteWriter out(saved);
        first.Save(out, n);
    }
    cPoliticalRelationships second;
    cByteReader again(saved.data(), saved.size());
    if (!second.Load(again) || second.GetCells() != first.GetCells() || again.Remaining() != 0)
        std::abort();
    std::vector<uint8_t> resaved;
    {
        cByteWriter out(resaved);
        second.Save(out, n);
    }
    if (resaved != saved)
        std::abort();
    return 0;
}
