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
// The first vassal with the ID, unlinked when remove is set; null when none.
inline cVassal* FindVassalIn(std::vector<cVassal*>& list, int32_t id, bool remove)
{
    cVassal* v = FindVassalIn(list, id);
    if (v && remove)
        UnlinkVassal(list, v);
    return v;
}
// Empties the list; each vassal's placement becomes -1.
inline void ClearPlacedVassals(std::vector<cVassal*>& list)
{
    for (cVassal* v : list)
        v->m_iPlacement = -1;
    list.clear();
}
inline cMessageSystem* VassalMessages() { return gGame.GetMessageSystem(); }
