// libFuzzer target for the path finder's records: the first byte picks the record
// (0 the "PathFinding" chunk body, 1 the parcel path table of any version, 2 a
// path queue of an army or ship record), the rest is its body. A record that
// loads saves to bytes that load again to the same bytes; a loaded path queue
// keeps at most 10 routes, all inside the move buffer, and frees them safely.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ai/cFindMove.h"
#include "ai/cParcelPathTable.h"
#include "core/ByteStream.h"

namespace
{
constexpr int32_t kFuzzBufferBytes = 4096;

cFindMove& FuzzFinder()
{
    static cFindMove s_Finder;
    static const bool s_bStarted = (s_Finder.init(kFuzzBufferBytes), true);
    (void)s_bStarted;
    return s_Finder;
}

template <class tLoad, class tSave>
void FuzzRoundTrip(tLoad load, tSave save)
{
    cByteWriter out;
    save(out);
    const std::vector<uint8_t> first = out.Take();
    cByteReader again(first.data(), first.size());
    if (!load(again))
        std::abort();
    cByteWriter out2;
    save(out2);
    if (out2.Buffer() != first)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    cByteReader in(data + 1, size - 1);
    switch (data[0] % 3)
    {
    case 0:
    {
        cFindMove& finder = FuzzFinder();
        if (finder.LoadMoveBuffer(in))
            FuzzRoundTrip([&](cByteReader& r) { return finder.LoadMoveBuffer(r); },
                          [&](cByteWriter& w) { finder.SaveMoveBuffer(w); });
        break;
    }
    case 1:
    {
        cParcelPathTable table(nullptr);
        if (!table.Load(in))
            break;
        for (int32_t i = 0; i < table.GetSide() && i < 8; ++i)
            for (int32_t k = 0; k < table.GetSide() && k < 8; ++k)
                if (table.Walk(i, k).size() > size_t(cParcelPathTable::kMaxWalkSteps) + 1)
                    std::abort();
        FuzzRoundTrip([&](cByteReader& r) { return table.Load(r); }, [&](cByteWriter& w) { table.Save(w); });
        break;
    }
    default:
    {
        cPathQueue queue;
        if (!queue.Load(in, kFuzzBufferBytes))
            break;
        if (queue.m_iCount < 0 || queue.m_iCount > cPathQueue::kMaxQueued)
            std::abort();
        FuzzRoundTrip([&](cByteReader& r) { return queue.Load(r, kFuzzBufferBytes); },
                      [&](cByteWriter& w) { queue.Save(w); });
        cMoveBuffer buffer;
        if (buffer.Allocate(kFuzzBufferBytes))
            queue.ReleaseAll(buffer);
        break;
    }
    }
    return 0;
}
