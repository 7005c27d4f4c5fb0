/*
 * Keeps two lists of ransom offers, captor and captive, and moves them to and from a byte stream.
 * The lists own the offers; gCurrentRansomOffers only points at them, so deleting or clearing
 * offers resets those pointers first. Loading empties both lists, then reads them in the order
 * they were saved, captor before captive. Captive records carry one extra value, so saving and
 * loading must pass the same flag for a list.
 */
#include "interface/cRansomOffer.h"

#include <algorithm>

#include "core/ByteStream.h"

cRansomOfferList gRansomCaptorOffers;
cRansomOfferList gRansomCaptiveOffers;
sCurrentRansomOffers gCurrentRansomOffers;

namespace
{
void SaveIDs(cByteWriter& out, const std::vector<int32_t>& ids)
{
    out.WriteS32(int32_t(ids.size()));
    for (int32_t id : ids)
        out.WriteS32(id);
}

bool LoadIDs(cByteReader& in, std::vector<int32_t>& ids)
{
    ids.clear();
    int32_t count = 0;
    // Checked before the resize, so a corrupt count cannot force a huge allocation: with 10 bytes
    // left, a count of 3 fails because 10 / 4 is 2.
    if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / 4)
        return false;
    ids.resize(size_t(count));
    for (int32_t& id : ids)
        if (!in.ReadS32(id))
            return false;
    return true;
}

void SaveList(cByteWriter& out, const cRansomOfferList& list, bool bCaptive)
{
    out.WriteS32(int32_t(list.size()));
    for (const auto& pOffer : list)
        pOffer->Save(out, bCaptive);
}

// The smallest offer record: two empty lists, the key and the flag.
constexpr size_t kMinOfferBytes = 4 + 4 + 4 + 1;

bool LoadList(cByteReader& in, cRansomOfferList& list, bool bCaptive)
{
    int32_t count = 0;
    // With 30 bytes left at most 2 offers pass (30 / 13); longer records that run out of data fail
    // in Load instead.
    if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / kMinOfferBytes)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        auto pOffer = std::make_unique<cRansomOffer>();
        if (!pOffer->Load(in, bCaptive))
            return false;
        list.push_back(std::move(pOffer));
    }
    return true;
}
}  // namespace

bool cRansomOffer::IsChosen(int32_t knight) const
{
    return std::find(m_Chosen.begin(), m_Chosen.end(), knight) != m_Chosen.end();
}

void cRansomOffer::ToggleChosen(int32_t knight)
{
    if (const auto it = std::find(m_Chosen.begin(), m_Chosen.end(), knight); it != m_Chosen.end())
        m_Chosen.erase(it);
    else
        m_Chosen.push_back(knight);
}

bool cRansomOffer::RemoveKnight(int32_t knight)
{
    // The combined size shrinks if either list held the knight, which gives the result.
    const size_t before = m_Knights.size() + m_Chosen.size();
    std::erase(m_Knights, knight);
    std::erase(m_Chosen, knight);
    return m_Knights.size() + m_Chosen.size() != before;
}

void cRansomOffer::Save(cByteWriter& out, bool bCaptive) const
{
    SaveIDs(out, m_Knights);
    SaveIDs(out, m_Chosen);
    out.WriteS32(m_iKey);
    out.WriteU8(m_bTimedOut);
    if (bCaptive)
        out.WriteS32(m_iSecondValue);
}

bool cRansomOffer::Load(cByteReader& in, bool bCaptive)
{
    // The reads must keep the field order of Save; the first failure stops the rest.
    return LoadIDs(in, m_Knights) && LoadIDs(in, m_Chosen) && in.ReadS32(m_iKey) && in.ReadU8(m_bTimedOut) &&
           (!bCaptive || in.ReadS32(m_iSecondValue));
}

cRansomOffer* FindRansomOffer(const cRansomOfferList& list, int32_t key)
{
    // The first match wins, and the list keeps ownership of the result.
    for (const auto& pOffer : list)
        if (pOffer->m_iKey == key)
            return pOffer.get();
    return nullptr;
}

void DeleteRansomOffer(const cRansomOffer* pOffer)
{
    if (!pOffer)
        return;
    if (gCurrentRansomOffers.m_pCaptor == pOffer)
        gCurrentRansomOffers.m_pCaptor = nullptr;
    if (gCurrentRansomOffers.m_pCaptive == pOffer)
        gCurrentRansomOffers.m_pCaptive = nullptr;
    // Matches by address, so a pointer found in neither list erases nothing.
    for (cRansomOfferList* pList : {&gRansomCaptorOffers, &gRansomCaptiveOffers})
        std::erase_if(*pList, [&](const std::unique_ptr<cRansomOffer>& p) { return p.get() == pOffer; });
}

void ClearRansomOffers()
{
    gCurrentRansomOffers.m_pCaptor = gCurrentRansomOffers.m_pCaptive = nullptr;
    gRansomCaptorOffers.clear();
    gRansomCaptiveOffers.clear();
}

void SaveRansomOffers(cByteWriter& out)
{
    SaveList(out, gRansomCaptorOffers, false);
    SaveList(out, gRansomCaptiveOffers, true);
}

bool LoadRansomOffers(cByteReader& in)
{
    ClearRansomOffers();
    // If the captor list fails, the captive list is not read; offers already loaded stay.
    return LoadList(in, gRansomCaptorOffers, false) && LoadList(in, gRansomCaptiveOffers, true);
}
