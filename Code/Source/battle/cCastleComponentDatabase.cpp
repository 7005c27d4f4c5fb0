#include "battle/cCastleComponentDatabase.h"

#include "battle/NamedTypeTable.h"

#include <cstring>

bool cCastleComponentDatabase::ReadCell(int32_t column, const char* cell)
{
    if (column != 0)
        return true;
    auto type = std::make_unique<cCastleComponentType>();
    type->m_Name = cell;
    type->m_bStone = std::strstr(cell, "Stone") != nullptr;
    m_Types.push_back(std::move(type));
    return true;
}

const cCastleComponentType* cCastleComponentDatabase::FindComponent(const char* name) const
{
    return FindTypeByName(m_Types, name);
}
