// What a house holds, summed over its parcels and armies: the counts the
// vassal requirements read. Recomputed by the holdings pass of the house.
#pragma once

#include <cstdint>
#include <map>

struct cHouseHoldings
{
    static constexpr int32_t kOrders = 20;

    int32_t m_iRegions = 0;
    int32_t m_iCastles = 0;
    int32_t m_iFiefs = 0;
    int32_t m_iChurches = 0;
    int32_t m_iTowns = 0;
    int32_t m_iFarms = 0;
    int32_t m_Members[kOrders] = {};           // held members of each order
    int32_t m_iSpareA = 0, m_iSpareB = 0;         // cleared with the summary, not counted
    std::map<int32_t, int32_t> m_BuildingLevels;  // parcel kind -> highest level
    std::map<int32_t, int32_t> m_Units;           // unit type ID -> companies held

    int32_t GetMembers(int32_t order) const { return order >= 0 && order < kOrders ? m_Members[order] : 0; }
    int32_t GetBuildingLevel(int32_t type) const
    {
        auto it = m_BuildingLevels.find(type);
        return it == m_BuildingLevels.end() ? 0 : it->second;
    }
    int32_t GetUnits(int32_t unitType) const
    {
        auto it = m_Units.find(unitType);
        return it == m_Units.end() ? 0 : it->second;
    }
};
