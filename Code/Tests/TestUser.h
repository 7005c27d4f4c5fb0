// The local user's selection as vectors for the tests, and a selection written
// straight into the arrays (IDs that need not name armies).
#pragma once

#include <cstdint>
#include <vector>

#include "interface/User.h"

inline std::vector<int32_t> SelectedArmies(const User& user)
{
    return {user.m_aiSelectedArmies, user.m_aiSelectedArmies + user.m_iSelectedArmyCount};
}

inline std::vector<int32_t> SelectedParcels(const User& user)
{
    return {user.m_aiSelectedParcels, user.m_aiSelectedParcels + user.m_iSelectedParcelCount};
}

inline void SetSelectedArmies(User& user, const std::vector<int32_t>& ids)
{
    user.m_iSelectedArmyCount = 0;
    for (int32_t& id : user.m_aiSelectedArmies)
        id = -1;
    for (int32_t id : ids)
        user.m_aiSelectedArmies[user.m_iSelectedArmyCount++] = id;
}
