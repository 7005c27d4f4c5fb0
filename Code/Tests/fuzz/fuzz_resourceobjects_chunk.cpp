// libFuzzer target for the body of the "ResourceObjects" chunk: the first byte
// chooses the resource save version (0..7), the rest is the body, read against
// a small map object table on a 16 x 16 kingdom map. Whatever loads keeps only
// objects of known types, counted right, and saves, loads again at version 7
// and saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzScratchFolder.h"
#include "ServerChunkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static serverfuzz::sWorld world;
    static const bool ready = [] {
        fuzzscratch::UseScratchFolder();
        return world.Init();
    }();
    if (!ready)
        std::abort();
    if (size < 1)
        return 0;
    cServerResourceLevel first;
    cByteReader in(data + 1, size - 1);
    if (!first.LoadResourceObjects(in, data[0] % 8, world.db, world.pMap))
        return 0;
    if (first.GetObjectCount() != int32_t(first.GetObjects().size()))
        std::abort();
    for (const auto& o : first.GetObjects())
        if (!world.db.FindObjectType(o->GetData().GetTypeID()))
            std::abort();
    std::vector<uint8_t> saved;
    {
        cByteWriter out(saved);
        first.SaveResourceObjects(out);
    }
    cServerResourceLevel second;
    cByteReader again(saved.data(), saved.size());
    if (!second.LoadResourceObjects(again, 7, world.db, world.pMap))
        std::abort();
    std::vector<uint8_t> resaved;
    {
        cByteWriter out(resaved);
        second.SaveResourceObjects(out);
    }
    if (resaved != saved)
        std::abort();
    return 0;
}
