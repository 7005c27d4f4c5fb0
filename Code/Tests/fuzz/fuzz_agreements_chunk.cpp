// libFuzzer target for the body of the "GameAgreements" chunk. A body that
// loads gives no more agreements than its bytes hold, saves, loads again and
// saves to the same bytes; one that fails leaves no agreement and the next ID 0.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ByteStream.h"
#include "houses/cAgreementSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cAgreementSystem first;
    first.ClientCreateAgreement(5, 4, 0, 1, 0.0f, -1, -1, -1);
    cByteReader in(data, size);
    if (!first.Load(in))
    {
        if (!first.GetAgreements().empty() || first.GetNextID() != 0)
            std::abort();
        return 0;
    }
    if (size < 12 || first.GetAgreements().size() > (size - 12) / cAgreementSystem::kRecordSize)
        std::abort();
    // Every loaded record is found by its ID (the first of equal IDs).
    for (const auto& p : first.GetAgreements())
    {
        const cAgreement* found = first.GetAgreement(p->m_iID);
        if (!found || found->m_iID != p->m_iID)
            std::abort();
    }
    std::vector<uint8_t> saved;
    {
        cByteWriter out(saved);
        first.Save(out);
    }
    if (saved.size() != 12 + first.GetAgreements().size() * cAgreementSystem::kRecordSize ||
        std::memcmp(saved.data() + 4, data + 4, saved.size() - 4) != 0)
        std::abort();
    cAgreementSystem second;
    cByteReader again(saved.data(), saved.size());
    if (!second.Load(again) || again.Remaining() != 0 || second.GetNextID() != first.GetNextID() ||
        second.GetAgreements().size() != first.GetAgreements().size())
        std::abort();
    std::vector<uint8_t> resaved;
    {
        cByteWriter out(resaved);
        second.Save(out);
    }
    if (resaved != saved)
        std::abort();
    return 0;
}
