// libFuzzer target for the ransom offers of the "GameResourceInterface" chunk.
// The lists never hold more offers or knight IDs than the bytes could carry;
// offers that load save, load again and save to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ByteStream.h"
#include "interface/cRansomOffer.h"

namespace
{
std::vector<uint8_t> Saved()
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    SaveRansomOffers(out);
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cByteReader in(data, size);
    const bool bLoaded = LoadRansomOffers(in);
    // Every offer takes at least 13 bytes and every ID 4.
    size_t ids = 0;
    for (const cRansomOfferList* pList : {&gRansomCaptorOffers, &gRansomCaptiveOffers})
        for (const auto& pOffer : *pList)
            ids += pOffer->m_Knights.size() + pOffer->m_Chosen.size();
    if ((gRansomCaptorOffers.size() + gRansomCaptiveOffers.size()) * 13 + ids * 4 > size)
        std::abort();
    if (bLoaded)
    {
        const std::vector<uint8_t> first = Saved();
        cByteReader again(first.data(), first.size());
        if (!LoadRansomOffers(again) || again.Remaining() != 0 || Saved() != first)
            std::abort();
    }
    ClearRansomOffers();
    return 0;
}
