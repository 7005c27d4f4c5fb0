#include "houses/cParcelRegion.h"

#include <algorithm>

#include "maps/cTileMap.h"
#include "core/ByteStream.h"

void cParcelRegion::Init()
{
    m_iParcelId = -1;
    m_uFlags = 0;
    m_iRegion = -1;
    m_iKingdom = -1;
    m_Seed[0] = m_Seed[1] = -1;
    m_Castle[0] = m_Castle[1] = -1;
    m_Neighbours.clear();
}

void cParcelRegion::Clear(bool bKeepSites)
{
    int32_t seed[2] = {m_Seed[0], m_Seed[1]};
    int32_t castle[2] = {m_Castle[0], m_Castle[1]};
    Init();
    if (bKeepSites)
    {
        m_Seed[0] = seed[0], m_Seed[1] = seed[1];
        m_Castle[0] = castle[0], m_Castle[1] = castle[1];
    }
}

void cParcelRegion::AddNeighbour(int32_t value)
{
    const uint16_t v = uint16_t(value);
    if (std::find(m_Neighbours.begin(), m_Neighbours.end(), v) == m_Neighbours.end())
        m_Neighbours.push_back(v);
}

cParcelRegionlist::cParcelRegionlist()
{
    for (cParcelRegion& r : m_Records)
        r.Init();
    Reset();
}

void cParcelRegionlist::Reset()
{
    for (cParcelRegion& r : m_Records)
        r.m_Neighbours.clear();
    m_Active.clear();
}

void cParcelRegionlist::Clear()
{
    for (cParcelRegion& r : m_Records)
        r.Clear(m_bKeepSites);
    m_Active.clear();
    m_iHighest = 0;
}

int32_t cParcelRegionlist::UpdateHighestParcelID(const int32_t* tileCounts)
{
    m_iHighest = 0;
    for (int32_t n = kParcelRegionCount - 1; n >= 1; --n)
        if (tileCounts[n] > 0)
        {
            m_iHighest = n;
            break;
        }
    return m_iHighest;
}

void cParcelRegionlist::MarkParcelsOnMap(const int32_t* tileCounts)
{
    UpdateHighestParcelID(tileCounts);
    m_Active.clear();
    for (int32_t n = 1; n < kParcelRegionCount; ++n)
    {
        cParcelRegion& r = m_Records[n];
        if (tileCounts[n] > 0)
        {
            r.m_iParcelId = n;
            r.m_uFlags |= PARCEL_REGION_ON_MAP;
            m_Active.push_back(n);
        }
        else
            r.m_uFlags &= ~PARCEL_REGION_ON_MAP;
    }
}

namespace
{
// Parcel ID, flags, region, kingdom, seed and castle site.
constexpr size_t kRecordBytes = 4 + 4 + 1 + 1 + 4 * 4;
constexpr int32_t kMaxSiteCoordinate = 511;

bool ValidSite(const int32_t site[2])
{
    for (int i = 0; i < 2; ++i)
        if (site[i] < -1 || site[i] > kMaxSiteCoordinate)
            return false;
    return true;
}
}

void cParcelRegionlist::Save(cByteWriter& out) const
{
    int32_t count = 0;
    for (int32_t n = 1; n < kParcelRegionCount; ++n)
        count += m_Records[n].IsUsed() ? 1 : 0;
    out.WriteS32(kChunkVersion);
    out.WriteS32(count);
    for (int32_t n = 1; n < kParcelRegionCount; ++n)
    {
        const cParcelRegion& r = m_Records[n];
        if (!r.IsUsed())
            continue;
        out.WriteS32(n);
        out.WriteU32(r.m_uFlags);
        out.WriteS8(r.m_iRegion);
        out.WriteS8(r.m_iKingdom);
        for (int32_t v : {r.m_Seed[0], r.m_Seed[1], r.m_Castle[0], r.m_Castle[1]})
            out.WriteS32(v);
    }
}

bool cParcelRegionlist::Load(cByteReader& in)
{
    for (cParcelRegion& r : m_Records)
        r.Init();
    m_Active.clear();
    m_iHighest = 0;
    int32_t version = 0, count = 0;
    if (!in.ReadS32(version) || version < 1 || !in.ReadS32(count) || count < 0 || count >= kParcelRegionCount ||
        size_t(count) * kRecordBytes > in.Remaining())
        return false;
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i)
    {
        int32_t id = 0;
        uint32_t flags = 0;
        int8_t region = -1, kingdom = -1;
        int32_t seed[2], castle[2];
        ok = in.ReadS32(id) && in.ReadU32(flags) && in.ReadS8(region) && in.ReadS8(kingdom) && in.ReadS32(seed[0]) &&
             in.ReadS32(seed[1]) && in.ReadS32(castle[0]) && in.ReadS32(castle[1]) && id >= 1 &&
             id < kParcelRegionCount && !m_Records[id].IsUsed() && ValidSite(seed) && ValidSite(castle);
        if (!ok)
            break;
        cParcelRegion& r = m_Records[id];
        r.m_iParcelId = id;
        r.m_uFlags = flags;
        r.m_iRegion = region;
        r.m_iKingdom = kingdom;
        r.m_Seed[0] = seed[0], r.m_Seed[1] = seed[1];
        r.m_Castle[0] = castle[0], r.m_Castle[1] = castle[1];
    }
    if (!ok)
        for (cParcelRegion& r : m_Records)
            r.Init();
    return ok;
}

void cRegion::Reset()
{
    m_uFlags = 0;
    m_bExists = false;
    m_Parcels.clear();
    m_Name.clear();
}

cRegionList::cRegionList()
{
    for (int32_t i = 0; i < kRegionCount; ++i)
    {
        m_Regions[i].Reset();
        m_Regions[i].m_iId = i;
    }
}

cRegion* cRegionList::CreateRegion(int32_t id)
{
    if (id < 1 || id >= kRegionCount)
        return nullptr;
    m_Regions[id].m_bExists = true;
    return &m_Regions[id];
}

bool cRegionList::AddRegion(int32_t id, bool bRefuseDuplicates)
{
    if (bRefuseDuplicates && std::find(m_Defined.begin(), m_Defined.end(), id) != m_Defined.end())
        return false;
    m_Defined.push_back(id);
    return true;
}

void cKingdom::Init()
{
    m_iId = -1;
    m_uFlags = 0;
    m_Regions.clear();
    m_Name.clear();
}

cKingdomList::cKingdomList()
{
    for (cKingdom& k : m_Kingdoms)
        k.Init();
}

cKingdom* cKingdomList::CreateKingdom(int32_t i)
{
    if (i < 0 || i >= kKingdomCount)
        return nullptr;
    m_Kingdoms[i].m_iId = i;
    return &m_Kingdoms[i];
}

void cKingdomList::AddDefinedAtHead(int32_t i)
{
    m_Defined.erase(std::remove(m_Defined.begin(), m_Defined.end(), i), m_Defined.end());
    m_Defined.insert(m_Defined.begin(), i);
}

void cParcelRegionlist::BlockSeedTiles(cMoveGrid& army) const
{
    static constexpr int32_t kOffsets[14][2] = {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                                                {0, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}};
    if (!army.bytes || army.width <= 0 || army.height <= 0 ||
        army.size < uint32_t(army.width) * uint32_t(army.height))
        return;
    for (int32_t id : m_Active)
    {
        const cParcelRegion* r = Get(id);
        if (!r || !r->HasSeedTile())
            continue;
        for (const auto& o : kOffsets)
        {
            const int32_t x = r->m_Seed[0] + o[0], y = r->m_Seed[1] + o[1];
            if (x < army.width && y < army.height)
                army.bytes[size_t(x) + size_t(y) * size_t(army.width)] = kMoveBlocked;
        }
    }
}

void cKingdom::PropagateKingdomID(cRegionList& regions) const
{
    for (int32_t id : m_Regions)
        if (cRegion* pRegion = regions.GetRegion(id))
            pRegion->m_iKingdomId = m_iId;
}
