#include "interface/cRansomOffer.h"

#include "core/ByteStream.h"

std::vector<cRansomOffer> gRansomCaptorOffers;
std::vector<cRansomOffer> gRansomCaptiveOffers;
cCurrentRansomOffers gCurrentRansomOffers;

namespace
{
void WriteIDs(cByteWriter& out, const std::vector<int32_t>& ids)
{
    out.WriteS32(int32_t(ids.size()));
    for (int32_t id : ids)
        out.WriteS32(id);
}

// A count no larger than the int32 values the bytes left can hold.
bool ReadIDs(cByteReader& in, std::vector<int32_t>& ids)
{
    int32_t n = 0;
    if (!in.ReadS32(n) || n < 0 || size_t(n) > in.Remaining() / 4)
        return false;
    ids.resize(size_t(n));
    for (int32_t& id : ids)
        if (!in.ReadS32(id))
            return false;
    return true;
}

void WriteList(cByteWriter& out, const std::vector<cRansomOffer>& list, bool bCaptive)
{
    out.WriteS32(int32_t(list.size()));
    for (const cRansomOffer& o : list)
    {
        WriteIDs(out, o.m_Knights);
        WriteIDs(out, o.m_Chosen);
        out.WriteS32(o.m_iKey);
        out.WriteU8(o.m_bTimedOut);
        if (bCaptive)
            out.WriteS32(o.m_iSecond);
    }
}

bool ReadList(cByteReader& in, std::vector<cRansomOffer>& list, bool bCaptive)
{
    list.clear();
    int32_t n = 0;
    // An offer takes at least 13 bytes (two counts, the key and the flag).
    if (!in.ReadS32(n) || n < 0 || size_t(n) > in.Remaining() / 13)
        return false;
    list.resize(size_t(n));
    for (cRansomOffer& o : list)
        if (!ReadIDs(in, o.m_Knights) || !ReadIDs(in, o.m_Chosen) || !in.ReadS32(o.m_iKey) ||
            !in.ReadU8(o.m_bTimedOut) || (bCaptive && !in.ReadS32(o.m_iSecond)))
            return false;
    return true;
}
}  // namespace

void SaveRansomOffers(cByteWriter& out)
{
    WriteList(out, gRansomCaptorOffers, false);
    WriteList(out, gRansomCaptiveOffers, true);
}

bool LoadRansomOffers(cByteReader& in)
{
    if (ReadList(in, gRansomCaptorOffers, false) && ReadList(in, gRansomCaptiveOffers, true))
        return true;
    gRansomCaptorOffers.clear();
    gRansomCaptiveOffers.clear();
    return false;
}

void ClearRansomOffers()
{
    gRansomCaptorOffers.clear();
    gRansomCaptiveOffers.clear();
    gCurrentRansomOffers = cCurrentRansomOffers();
}
