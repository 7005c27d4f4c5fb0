// One battle map description: a row of the battle map table, or the query the
// game builds for a place on the kingdom map. Only the texts are here so far:
// the map's name and its second text, which for a city map names the castle
// layout file the city's battles are fought in.
#pragma once

#include <cstddef>

class cBattleMap
{
public:
    static constexpr size_t kTextSize = 260;
    virtual ~cBattleMap() = default;

    const char* GetName() const { return m_Name; }
    const char* GetCastleFileName() const { return m_Text; }

    char m_Name[kTextSize] = {};
    char m_Text[kTextSize] = {};
};
