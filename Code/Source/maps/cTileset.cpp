#include "maps/cTileset.h"

namespace
{
constexpr size_t kNameChars = 49;
constexpr size_t kTextureChars = 259;

std::u16string Capped(const char16_t* p, size_t limit)
{
    std::u16string s;
    if (!p)
        return s;
    for (; *p && s.size() < limit; ++p)
        s.push_back(*p);
    return s;
}
}

bool cTileset::Init(int32_t count, bool validate)
{
    m_Types.clear();
    if (count <= 0)
        return !validate;
    m_Types.resize(size_t(count));
    return true;
}

uint32_t cTileset::SetTerrainType(const char16_t* pTextureFile, int32_t type, int32_t red, int32_t green,
                                  int32_t blue, const char16_t* pName, int32_t p0, int32_t p1, int32_t p2)
{
    if (type < 0 || type >= GetTypeCount())
        return 0;
    cTilesetTerrainType& t = m_Types[size_t(type)];
    t.red = red;
    t.green = green;
    t.blue = blue;
    t.name = Capped(pName, kNameChars);
    if (pTextureFile)
        t.textureFile = Capped(pTextureFile, kTextureChars);
    t.properties[0] = p0;
    t.properties[1] = p1;
    t.properties[2] = p2;
    t.defined = true;
    return 1u << (type & 31);
}

int32_t cTileset::GetTerrainProperty(int32_t type, int32_t i) const
{
    if (type < 0 || type >= GetTypeCount() || i < 0 || i > 2)
        return -1;
    return m_Types[size_t(type)].properties[i];
}

int32_t cTileset::GetTerrainColorRGB(int32_t type) const
{
    if (type < 0 || type >= GetTypeCount())
        return -1;
    const cTilesetTerrainType& t = m_Types[size_t(type)];
    return (t.red << 16) | (t.green << 8) | t.blue;
}

bool cTileset::IsTerrainTypeDefined(int32_t type) const
{
    return type >= 0 && type < GetTypeCount() && m_Types[size_t(type)].defined;
}

bool IsLandBlockingTerrainType(int32_t type)
{
    return type == 2 || type == 4;
}
