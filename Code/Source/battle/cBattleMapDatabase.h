// The battle map table: the prepared combat maps, each described by the place
// it shows, its water, ground and relief, from which the map that fits a place
// on the kingdom map best is chosen ("Graphics\BattleMaps.txt", read at
// start-up after the castle components).
//
// One row per map, cells by column (names without case):
//   0 the map's name         1 place: "City", "Castle", else open country
//   2 water: "River", "Coast", "Pass", "RiverCoast", else none
//   3 ground: "Grass", "Rocky", "Forest", "Swamp" (any other text keeps it)
//   4 second ground: the same names, else none
//   5 relief: "Hills", "Partial", else flat
//   6..9 side: "North", "South", "East", "West"; the last of these cells that
//        names a side decides
//   10 a city map's number, written one higher   11 a second text
//   12 and beyond ignored
// A second row of a name is a second map of that name.
//
// The choice narrows the table step by step (place, city number, water,
// ground, second ground, relief): a step that would leave no map is skipped,
// and the seed picks among what is left.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/cBattleMap.h"
#include "core/cTabDelimitedFile.h"

class cBattleMapDatabase final : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Graphics\\BattleMaps.txt";
    static constexpr int32_t kBuckets = 512;
    // The most maps a choice looks at.
    static constexpr int32_t kMaxMaps = 300;

    cBattleMapDatabase() = default;
    ~cBattleMapDatabase() = default;

    // The map that fits the query best; null while the table is empty. The
    // caller owns the query, the answer belongs to the table.
    const cBattleMap* ChooseBattleMap(const cBattleMap& query, int32_t seed) const;
    int32_t GetCount() const { return int32_t(m_Maps.size()); }
    // The maps in the table's order (bucket by bucket, each newest first).
    std::vector<const cBattleMap*> GetMaps() const;
    // The hash of a map's name.
    static int32_t HashName(const char* name);

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    struct sNode
    {
        int32_t hash;
        cBattleMap* map;
        sNode* next;
    };

    std::vector<std::unique_ptr<cBattleMap>> m_Maps;
    std::vector<std::unique_ptr<sNode>> m_Nodes;
    sNode* m_Buckets[kBuckets] = {};
    cBattleMap* m_pCurrent = nullptr;
};
