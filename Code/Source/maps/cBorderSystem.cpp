#include "maps/cBorderSystem.h"

#include <algorithm>

void cBorderSystem::Reset()
{
    m_Colors.clear();
    m_LeftOut.clear();
    m_bSorted = false;
    std::fill(std::begin(m_TileCounts), std::end(m_TileCounts), 0);
}

bool cBorderSystem::AddParcelColor(uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    if (std::find(m_Colors.begin(), m_Colors.end(), rgb) != m_Colors.end())
        return true;
    if (int32_t(m_Colors.size()) >= kMaxParcelColors)
    {
        if (std::find(m_LeftOut.begin(), m_LeftOut.end(), rgb) == m_LeftOut.end())
            m_LeftOut.push_back(rgb);
        return false;
    }
    m_Colors.push_back(rgb);
    m_bSorted = false;
    return true;
}

void cBorderSystem::SortParcelColors()
{
    std::sort(m_Colors.begin(), m_Colors.end());
    m_bSorted = true;
}

int32_t cBorderSystem::GetParcelIdForColor(uint32_t rgb) const
{
    rgb &= 0xFFFFFF;
    if (m_bSorted)
    {
        const auto it = std::lower_bound(m_Colors.begin(), m_Colors.end(), rgb);
        return it != m_Colors.end() && *it == rgb ? int32_t(it - m_Colors.begin()) + 1 : 0;
    }
    const auto it = std::find(m_Colors.begin(), m_Colors.end(), rgb);
    return it != m_Colors.end() ? int32_t(it - m_Colors.begin()) + 1 : 0;
}

void cBorderSystem::RecordParcelTile(int32_t parcel, int32_t, int32_t)
{
    if (parcel >= 1 && parcel <= kMaxParcelColors)
        ++m_TileCounts[parcel];
}

int32_t cBorderSystem::GetParcelTileCount(int32_t parcel) const
{
    return parcel >= 1 && parcel <= kMaxParcelColors ? m_TileCounts[parcel] : 0;
}
