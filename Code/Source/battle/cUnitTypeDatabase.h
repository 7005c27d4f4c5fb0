// The unit types of "Graphics\Unittypes.txt": one row per type of soldier,
// knight or siege engine, looked up by name. So far a row gives its type the
// name (column 0) and an ID; the stats columns come with the battle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cTabDelimitedFile.h"

class cUnitType
{
public:
    int32_t m_iID = 0;  // from a counter over every unit type the program made
    std::string m_Name;
    std::u16string m_WideName;
};

class cUnitTypeDatabase final : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Graphics\\Unittypes.txt";

    cUnitTypeDatabase() = default;
    ~cUnitTypeDatabase() = default;

    // The first type of the name (compared without case); null for a null
    // or unknown name.
    const cUnitType* FindUnitType(const char* name) const;
    const cUnitType* FindUnitTypeByID(int32_t id) const;
    int32_t GetCount() const { return int32_t(m_Types.size()); }

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    std::vector<std::unique_ptr<cUnitType>> m_Types;
    cUnitType* m_pCurrent = nullptr;
};

// The knight types the resource level gives its knights, resolved by name
// once the unit types are read; null for a name the table does not have.
struct cKnightUnitTypes
{
    static constexpr int32_t kPowerLevels = 4;
    const cUnitType* m_pFoot[kPowerLevels] = {};     // Lesser, Common, Regional, Kingdom
    const cUnitType* m_pMounted[kPowerLevels] = {};  // the same, mounted
    const cUnitType* m_pKnight = nullptr;
    const cUnitType* m_pMountedKnight = nullptr;
};
extern cKnightUnitTypes gKnightUnitTypes;
void ResolveKnightUnitTypes(const cUnitTypeDatabase& database);
