// The battle map table: the prepared combat maps, each described by the place
// it shows, its water, ground and relief, from which the map that fits a place
// on the kingdom map best is chosen. The table is made empty with the game
// and no data file fills it yet, so no map is ever chosen and a combat is
// fought on the default field.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/cBattleMap.h"

class cBattleMapDatabase
{
public:
    // The map that fits the query best; null while the table is empty. The
    // caller owns the query, the answer belongs to the table.
    const cBattleMap* ChooseBattleMap(const cBattleMap& /*query*/, int32_t /*seed*/) const
    {
        return m_Maps.empty() ? nullptr : m_Maps.front().get();
    }
    int32_t GetCount() const { return int32_t(m_Maps.size()); }

private:
    std::vector<std::unique_ptr<cBattleMap>> m_Maps;
};
