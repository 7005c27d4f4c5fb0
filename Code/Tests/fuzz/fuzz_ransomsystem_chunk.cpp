// libFuzzer target for the body of the "GameRansomSystem" chunk. A body that
// loads gives negotiations in states 0..8 with lists no longer than the bytes
// hold, and saves to bytes that load and save again the same; one that fails
// is refused without reading past the body.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "RoundTripFuzz.h"
#include "core/ByteStream.h"
#include "resource/cServerResourceRansomSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cServerResourceRansomSystem first;
    cByteReader in(data, size);
    if (!first.Load(in))
        return 0;
    size_t ids = 0;
    for (const auto& n : first.GetNegotiations())
    {
        if (n->m_iState < cServerResourceRansomNegotiation::STATE_OFFER ||
            n->m_iState > cServerResourceRansomNegotiation::STATE_DONE)
            std::abort();
        ids += n->m_Captured.size() + n->m_Offered.size() + n->m_Ransomed.size();
    }
    if (8 + first.GetNegotiations().size() * 32 + ids * 4 > size)
        std::abort();
    RequireSameSaveAgain(
        first, [](const cServerResourceRansomSystem& s, cByteWriter& out) { s.Save(out); },
        [](cServerResourceRansomSystem& s, cByteReader& r) { return s.Load(r); });
    return 0;
}
