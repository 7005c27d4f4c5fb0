// libFuzzer target for the body of the "GamePoliticalRatings" chunk. A body
// that loads has a count of 0..16 and the bytes of that many houses; its
// ratings save to the bytes they came from, and load and save again to the
// same bytes. Slots beyond the count keep their reset values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ByteStream.h"
#include "houses/cRatingSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cRatingSystem first;
    cByteReader in(data, size);
    if (!first.Load(in))
        return 0;
    int32_t count = 0;
    std::memcpy(&count, data, sizeof count);
    if (count < 0 || count > cRatingSystem::kHouses || in.Position() != 4 + size_t(count) * cHouseRatings::kSavedBytes)
        std::abort();
    for (int32_t i = count; i < cRatingSystem::kHouses; ++i)
    {
        const cHouseRatings& r = *first.GetHouseRatings(i);
        if (r.GetPlayerID() != i || r.GetLevel(0) != 3 || r.GetPoints(2) != 50.0f)
            std::abort();
    }
    std::vector<uint8_t> saved;
    {
        cByteWriter out(saved);
        first.Save(out, count);
    }
    if (saved.size() != in.Position() || std::memcmp(saved.data(), data, saved.size()) != 0)
        std::abort();
    cRatingSystem second;
    cByteReader again(saved.data(), saved.size());
    if (!second.Load(again) || again.Remaining() != 0)
        std::abort();
    std::vector<uint8_t> resaved;
    {
        cByteWriter out(resaved);
        second.Save(out, count);
    }
    if (resaved != saved)
        std::abort();
    return 0;
}
