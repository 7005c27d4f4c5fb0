// The local user. Only its player ID and its selected armies are here so far.
#pragma once

#include <cstdint>
#include <vector>

class cServerResourceArmyData;

class User
{
public:
    // Walk the selected armies (null at the end).
    cServerResourceArmyData* GetFirstSelectedArmy()
    {
        m_iSelectionWalk = 0;
        return GetNextSelectedArmy();
    }
    cServerResourceArmyData* GetNextSelectedArmy()
    {
        return m_iSelectionWalk < m_SelectedArmies.size() ? m_SelectedArmies[m_iSelectionWalk++] : nullptr;
    }

    int32_t m_iPlayerId = -1;  // -1: none
    std::vector<cServerResourceArmyData*> m_SelectedArmies;

private:
    size_t m_iSelectionWalk = 0;
};
