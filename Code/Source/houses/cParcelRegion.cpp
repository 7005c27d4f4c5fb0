#include "houses/cParcelRegion.h"

#include <algorithm>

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
