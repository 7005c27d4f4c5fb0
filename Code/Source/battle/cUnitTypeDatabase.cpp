#include "battle/cUnitTypeDatabase.h"

#include "battle/NamedTypeTable.h"
#include "core/TextUtil.h"

namespace
{
int32_t g_iUnitTypeCounter = 0;
}  // namespace

cKnightUnitTypes gKnightUnitTypes;

bool cUnitTypeDatabase::ReadCell(int32_t column, const char* cell)
{
    if (column != 0)
    {
        // The stats columns are not read yet.
        return true;
    }
    auto type = std::make_unique<cUnitType>();
    type->m_iID = g_iUnitTypeCounter++;
    type->m_Name = cell;
    type->m_WideName = WidenBytes(type->m_Name);
    m_pCurrent = type.get();
    m_Types.push_back(std::move(type));
    return true;
}

const cUnitType* cUnitTypeDatabase::FindUnitType(const char* name) const
{
    return FindTypeByName(m_Types, name);
}

const cUnitType* cUnitTypeDatabase::FindUnitTypeByID(int32_t id) const
{
    for (const auto& type : m_Types)
        if (type->m_iID == id)
            return type.get();
    return nullptr;
}

void ResolveKnightUnitTypes(const cUnitTypeDatabase& database)
{
    static const char* const kFoot[] = {"Lesser Knight", "Common Knight", "Regional Knight", "Kingdom Knight"};
    static const char* const kMounted[] = {"Lesser Mounted Knight", "Common Mounted Knight",
                                           "Regional Mounted Knight", "Kingdom Mounted Knight"};
    for (int32_t i = 0; i < cKnightUnitTypes::kPowerLevels; ++i)
    {
        gKnightUnitTypes.m_pFoot[i] = database.FindUnitType(kFoot[i]);
        gKnightUnitTypes.m_pMounted[i] = database.FindUnitType(kMounted[i]);
    }
    gKnightUnitTypes.m_pKnight = database.FindUnitType("Knight");
    gKnightUnitTypes.m_pMountedKnight = database.FindUnitType("MountedKnight");
}
