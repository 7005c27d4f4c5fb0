/*
 * Turns table cells into map records and picks the record that suits a query. ReadCell opens a
 * record at column 0, links it into a hash chain by name, and lets the later cells of the row fill
 * it through m_pCurrent, so a row's name has to arrive first. GetMaps walks the chains into one
 * list, which ChooseBattleMap narrows field by field before the seed decides. m_Maps owns the
 * records and m_Nodes the chain nodes; the other pointers only refer to them.
 */
#include "battle/cBattleMapDatabase.h"

#include <cstring>

#include <strings.h>

#include "core/NameHash.h"
#include "core/TextUtil.h"

namespace
{
struct sMapWord
{
    const char* text;
    int32_t value;
};
constexpr sMapWord kPlaces[] = {{"City", 1}, {"Castle", 2}};
constexpr sMapWord kWaters[] = {{"River", 1}, {"Coast", 2}, {"Pass", 3}, {"RiverCoast", 4}};
constexpr sMapWord kGrounds[] = {{"Grass", 1}, {"Rocky", 2}, {"Forest", 3}, {"Swamp", 4}};
constexpr sMapWord kReliefs[] = {{"Hills", 1}, {"Partial", 2}};
constexpr sMapWord kSides[] = {{"North", 0}, {"South", 1}, {"East", 2}, {"West", 3}};

// The value of the word the cell names, or `otherwise`.
template <size_t N>
int32_t MapWord(const sMapWord (&words)[N], const char* cell, int32_t otherwise)
{
    for (const sMapWord& w : words)
        if (strcasecmp(cell, w.text) == 0)
            return w.value;
    return otherwise;
}

void CopyMapText(char (&to)[cBattleMap::kTextSize], const char* cell)
{
    // The zero fill and the bound of 259 bytes leave the last byte zero, so a longer cell is cut
    // and still ends properly.
    std::memset(to, 0, sizeof(to));
    std::strncpy(to, cell, sizeof(to) - 1);
}
}  // namespace

// m_Name and m_iSide keep what they held; ChooseBattleMap reads neither from the query.
void cBattleMap::SetQueryDefaults()
{
    m_iPlace = 0;
    m_iWater = 0;
    m_iGround = 1;
    m_iSecondGround = 0;
    m_iRelief = 0;
    m_iNumber = 5;
    std::memset(m_Text, 0, sizeof(m_Text));
}

int32_t cBattleMapDatabase::HashName(const char* name) { return HashWideName(WidenBytes(name ? name : "")); }

bool cBattleMapDatabase::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
    {
        m_Maps.push_back(std::make_unique<cBattleMap>());
        m_pCurrent = m_Maps.back().get();
        CopyMapText(m_pCurrent->m_Name, cell);
        const int32_t hash = HashName(m_pCurrent->m_Name);
        // The mask works as a modulus because kBuckets is a power of two. The new node points at
        // the old head, so a chain runs newest first.
        sNode*& bucket = m_Buckets[uint32_t(hash) & (kBuckets - 1)];
        m_Nodes.push_back(std::make_unique<sNode>(sNode{hash, m_pCurrent, bucket}));
        bucket = m_Nodes.back().get();
        return true;
    }
    cBattleMap* m = m_pCurrent;
    if (!m)
        return true;
    switch (column)
    {
    case 1: m->m_iPlace = MapWord(kPlaces, cell, 0); break;
    case 2: m->m_iWater = MapWord(kWaters, cell, 0); break;
    case 3: m->m_iGround = MapWord(kGrounds, cell, m->m_iGround); break;
    case 4: m->m_iSecondGround = MapWord(kGrounds, cell, 0); break;
    case 5: m->m_iRelief = MapWord(kReliefs, cell, 0); break;
    case 6:
    case 7:
    case 8:
    // Four cells share one field, and a cell that names no side keeps the earlier one: South,
    // blank, East, blank ends as 2.
    case 9: m->m_iSide = MapWord(kSides, cell, m->m_iSide); break;
    // Stored one lower than written, so 6 becomes 5; unsigned arithmetic lets the lowest integer
    // wrap without overflow.
    case 10: m->m_iNumber = int32_t(uint32_t(CellInteger(cell)) - 1u); break;
    case 11: CopyMapText(m->m_Text, cell); break;
    default: break;
    }
    return true;
}

std::vector<const cBattleMap*> cBattleMapDatabase::GetMaps() const
{
    std::vector<const cBattleMap*> maps;
    for (const sNode* bucket : m_Buckets)
        for (const sNode* n = bucket; n; n = n->next)
            maps.push_back(n->map);
    return maps;
}

const cBattleMap* cBattleMapDatabase::ChooseBattleMap(const cBattleMap& query, int32_t seed) const
{
    std::vector<const cBattleMap*> all = GetMaps();
    if (all.empty())
        return nullptr;
    if (all.size() > size_t(kMaxMaps))
        all.resize(size_t(kMaxMaps));

    std::vector<const cBattleMap*> c, f;
    for (const cBattleMap* m : all)
        if (m->m_iPlace == query.m_iPlace)
            c.push_back(m);
    if (query.m_iPlace == 1 && !c.empty() && query.m_iNumber != -1)
    {
        f.clear();
        for (const cBattleMap* m : c)
            if (m->m_iNumber == query.m_iNumber)
                f.push_back(m);
        if (!f.empty())
            c.swap(f);
    }
    // One narrowing step: from the candidates, or from the whole table when
    // there are none yet; a step that finds nothing keeps what there was.
    const auto narrow = [&](int32_t cBattleMap::*field) {
        f.clear();
        for (const cBattleMap* m : c.empty() ? all : c)
            if (m->*field == query.*field)
                f.push_back(m);
        if (!f.empty())
            c.swap(f);
    };
    narrow(&cBattleMap::m_iWater);
    narrow(&cBattleMap::m_iGround);
    if (query.m_iSecondGround != 0)
        narrow(&cBattleMap::m_iSecondGround);
    narrow(&cBattleMap::m_iRelief);
    if (c.empty())
        return all.front();
    // Negating in unsigned form also holds for the lowest int32_t. Seed -7 over 3 candidates gives
    // 7 % 3 = 1.
    const uint32_t magnitude = seed < 0 ? 0u - uint32_t(seed) : uint32_t(seed);
    return c[magnitude % uint32_t(c.size())];
}
