// One battle map description: a row of the battle map table, or the query the
// game builds for a place on the kingdom map. The query's fields are the
// place (0 open country, 1 a town or city, 2 a fief or castle) with its
// number (a town's or city's level), the water (0 none, 1 river, 2 coast, 3
// pass, 4 river and coast), the ground class and a second one (1 grass, 2
// rocky, 3 forest, 4 swamp; 0 none) and the relief (0 flat, 1 hills, 2
// partial). The texts are the map's name and its second text, which for a
// city map names the castle layout file the city's battles are fought in.
#pragma once

#include <cstddef>
#include <cstdint>

class cBattleMap
{
public:
    static constexpr size_t kTextSize = 260;
    virtual ~cBattleMap() = default;

    // The query of a place with nothing known about it: open country, no
    // water, grass, flat, number 5, no text.
    void SetQueryDefaults();

    const char* GetName() const { return m_Name; }
    const char* GetCastleFileName() const { return m_Text; }

    char m_Name[kTextSize] = {};
    int32_t m_iPlace = 0;
    int32_t m_iWater = 0;
    int32_t m_iGround = 0;
    int32_t m_iSecondGround = 0;
    int32_t m_iRelief = 0;
    int32_t m_iSide = 0;
    int32_t m_iNumber = 0;
    char m_Text[kTextSize] = {};
};
