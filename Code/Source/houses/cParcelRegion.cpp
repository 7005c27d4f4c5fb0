#include "houses/cParcelRegion.h"

#include <algorithm>

#include "maps/cTileMap.h"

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
