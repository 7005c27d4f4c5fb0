// libFuzzer target for the chunk reader of a saved game ("QXGAME"). Whatever loads
// saves, loads again and saves to the same bytes.
#include "ChunkFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return chunkfuzz::Run<cSerializeGame>(data, size);
}
