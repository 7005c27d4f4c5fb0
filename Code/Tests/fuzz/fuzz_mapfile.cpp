// libFuzzer target for the chunk reader of a map file ("QXMAP"). Whatever loads
// saves, loads again and saves to the same bytes.
#include "ChunkFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return chunkfuzz::Run<cSerializeMap>(data, size);
}
