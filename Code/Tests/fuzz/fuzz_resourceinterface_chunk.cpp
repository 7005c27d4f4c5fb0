// libFuzzer target for the body of the "GameResourceInterface" chunk. Whatever
// the bytes, what a load makes of them is bounded by them: the knight list
// and the ransom offers' ID lists hold no more IDs than four-byte values the
// body has. A body that loads has a sort order 0..3 and a first panel not
// below 0, and saves (with no army selected), loads again into
// a fresh interface and saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "RoundTripFuzz.h"
#include "core/ByteStream.h"
#include "interface/cRansomOffer.h"
#include "interface/cResourceLevelInterface.h"

namespace
{
size_t OfferIDs(const cRansomOfferList& offers)
{
    size_t n = 0;
    for (const auto& o : offers)
        n += o->m_Knights.size() + o->m_Chosen.size() + 1;
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cResourceLevelInterface first;
    cByteReader in(data, size);
    const bool bLoaded = first.Load(in);
    if (gRLIReselectKnights.size() > size / 4 ||
        OfferIDs(gRansomCaptorOffers) + OfferIDs(gRansomCaptiveOffers) > size / 4)
        std::abort();
    gRLIReselectKnights.clear();
    if (!bLoaded)
        return 0;
    // A loaded sort order is one of the four, a first panel not below 0.
    if (first.m_iSortOrder < 0 || first.m_iSortOrder > 3 || first.m_iFirstPanel < 0)
        std::abort();
    RequireSameSaveAgain(
        first, [](const cResourceLevelInterface& s, cByteWriter& out) { s.Save(out); },
        [](cResourceLevelInterface& s, cByteReader& again) { return s.Load(again) && again.Remaining() == 0; });
    ClearRansomOffers();
    return 0;
}
