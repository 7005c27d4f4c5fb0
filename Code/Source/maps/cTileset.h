// A tile set: the terrain types of one kind of map, with each type's colour key in
// the map bitmaps, its name and its movement properties. (The matching rules, macro
// tiles and textures are added with the matching pass.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct cTilesetTerrainType
{
    bool defined = false;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    std::u16string name;        // at most 49 characters
    // [0] movement flags: bit 0 land, bit 1 water, the value 4 blocked;
    // [1] movement value (entry cost 6 - value); [2] stored only.
    int32_t properties[3] = {};
    std::u16string textureFile; // at most 259 characters
};

enum : int32_t
{
    TERRAIN_MOVE_LAND = 1,
    TERRAIN_MOVE_WATER = 2,
    TERRAIN_MOVE_BLOCKED = 4,
};

class cTileset
{
public:
    // count fresh undefined types; with validate, a count of 0 or less leaves no types
    // and answers false.
    bool Init(int32_t count, bool validate = true);
    // Type outside 0..typeCount - 1: 0 and nothing changed; else the fields are stored,
    // the type is defined and 1 << type is answered.
    uint32_t SetTerrainType(const char16_t* pTextureFile, int32_t type, int32_t red, int32_t green,
                            int32_t blue, const char16_t* pName, int32_t p0, int32_t p1, int32_t p2);
    // properties[i]; -1 when type or i (0..2) is out of range.
    int32_t GetTerrainProperty(int32_t type, int32_t i) const;
    // (red << 16) | (green << 8) | blue; -1 out of range.
    int32_t GetTerrainColorRGB(int32_t type) const;
    bool IsTerrainTypeDefined(int32_t type) const;
    int32_t GetTypeCount() const { return int32_t(m_Types.size()); }

private:
    std::vector<cTilesetTerrainType> m_Types;
};

// Terrain types 2 and 4 block armies on land.
bool IsLandBlockingTerrainType(int32_t type);
