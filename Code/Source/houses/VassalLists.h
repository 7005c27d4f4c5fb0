// The list operations the vassal pools share: lists of vassal pointers in
// order of arrival.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "houses/cVassal.h"
#include "shell/util_Game.h"

inline cVassal* FindVassalIn(const std::vector<cVassal*>& list, int32_t id)
{
    for (cVassal* v : list)
        if (v->m_iVassalID == id)
            return v;
    return nullptr;
}
inline bool HoldsVassal(const std::vector<cVassal*>& list, const cVassal* vassal)
{
    return std::find(list.begin(), list.end(), vassal) != list.end();
}
// Unlinks the vassal; false when the list does not hold him.
inline bool UnlinkVassal(std::vector<cVassal*>& list, const cVassal* vassal)
{
    auto it = std::find(list.begin(), list.end(), vassal);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
inline cMessageSystem* VassalMessages() { return gGame.GetMessageSystem(); }
