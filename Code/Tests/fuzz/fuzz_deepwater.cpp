// libFuzzer target for the map's deep water record and its river records: arbitrary
// bytes as a record of 2 x 2 patches. A record that loads saves to bytes that load
// again to the same bytes; a river record that loads keeps at most 64 segments.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ByteStream.h"
#include "terrain/ter_DeepWaterRecord.h"
#include "terrain/ter_River.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        cByteReader in(data, size);
        cRiver river;
        if (river.Load(in))
        {
            if (river.GetSegmentCount() > cRiver::kMaxSegments)
                std::abort();
            float s = 0, a = 0;
            river.DistanceToRiver({1.0f, 2.0f}, 0.01f, s, a);
            river.DistanceToCurve({3.0f, 4.0f}, 0.01f);
        }
    }
    for (int32_t n : {1, 2})
    {
        cByteReader in(data, size);
        cDeepWaterRecord record;
        if (!record.Load(in, n))
            continue;
        cByteWriter out;
        record.Save(out, n);
        const std::vector<uint8_t> first = out.Take();
        cByteReader again(first.data(), first.size());
        cDeepWaterRecord second;
        if (!second.Load(again, n))
            std::abort();
        cByteWriter out2;
        second.Save(out2, n);
        if (out2.Buffer() != first)
            std::abort();
    }
    return 0;
}
