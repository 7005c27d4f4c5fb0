// libFuzzer target for the battle map table ("Graphics\BattleMaps.txt") and the
// choice of a map: the first 28 bytes are a query (place, water, ground,
// second ground, relief, number) and a seed, the rest the table. Every row
// keeps its fields inside their codes and its texts terminated; the choice is
// null exactly for an empty table, is otherwise one of the table's maps, and
// keeps the query's place whenever a map of that place exists.
#include <cstdint>
#include <cstring>

#include "FuzzScratchFolder.h"
#include "battle/cBattleMapDatabase.h"

namespace
{
int32_t Take(const uint8_t*& data, size_t& size)
{
    int32_t v = 0;
    if (size >= 4)
    {
        std::memcpy(&v, data, 4);
        data += 4;
        size -= 4;
    }
    return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    cBattleMap query;
    query.SetQueryDefaults();
    query.m_iPlace = Take(data, size) % 4;
    query.m_iWater = Take(data, size) % 6;
    query.m_iGround = Take(data, size) % 6;
    query.m_iSecondGround = Take(data, size) % 6;
    query.m_iRelief = Take(data, size) % 4;
    query.m_iNumber = Take(data, size);
    const int32_t seed = Take(data, size);

    cBattleMapDatabase db;
    if (!db.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    const auto maps = db.GetMaps();
    if (int32_t(maps.size()) != db.GetCount())
        __builtin_trap();
    bool placeExists = false;
    for (const cBattleMap* m : maps)
    {
        if (m->m_iPlace < 0 || m->m_iPlace > 2 || m->m_iWater < 0 || m->m_iWater > 4 || m->m_iGround < 0 ||
            m->m_iGround > 4 || m->m_iSecondGround < 0 || m->m_iSecondGround > 4 || m->m_iRelief < 0 ||
            m->m_iRelief > 2 || m->m_iSide < 0 || m->m_iSide > 3)
            __builtin_trap();
        if (!std::memchr(m->m_Name, 0, sizeof(m->m_Name)) || !std::memchr(m->m_Text, 0, sizeof(m->m_Text)))
            __builtin_trap();
        placeExists = placeExists || m->m_iPlace == query.m_iPlace;
    }
    const cBattleMap* chosen = db.ChooseBattleMap(query, seed);
    if ((chosen == nullptr) != maps.empty())
        __builtin_trap();
    if (chosen)
    {
        bool inTable = false;
        for (const cBattleMap* m : maps)
            inTable = inTable || m == chosen;
        if (!inTable)
            __builtin_trap();
        // A table of more maps than a choice looks at may hide the place.
        if (placeExists && maps.size() <= size_t(cBattleMapDatabase::kMaxMaps) && chosen->m_iPlace != query.m_iPlace)
            __builtin_trap();
    }
    return 0;
}
