// The companies a battle scenario file places (its BATTLE_COMPANY rows), kept
// until the scenario's battle starts and makes one company of each record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct cBattleScenarioCompany
{
    int32_t m_iUnits = 0;        // units of the company's unit type
    int32_t m_iPlayerID = -1;    // the owning house
    float m_fX = 0.0f, m_fY = 0.0f;  // battle-map position
    int32_t m_iFacing = -1;      // 0 N, 1 NE, 2 E, 3 SE, 4 S, 5 SW, 6 W, 7 NW; -1 unset
    std::string m_UnitType;      // the unit type's name; empty when a vassal leads it
    std::string m_LeaderType;    // "MountedKnight" for a mounted type, else "Knight"
    int32_t m_iVassalID = -1;    // the leading vassal when no unit type has the name
};

class cBattleScenarioCompanyManager
{
public:
    // A bound on the records an outside file can make.
    static constexpr size_t kMaxCompanies = 4096;

    // One cell of a BATTLE_COMPANY row: column 1 starts a new record (units),
    // 2 the owner, 3 and 4 the position, 5 the facing ("N", "NE", ... any
    // case), 6 a unit type name or a vassal ID.
    void ReadCell(int32_t column, const char* cell);
    void Clear() { m_Companies.clear(); m_bCurrent = false; }
    // Creates the listed company in the battle being set up; false while
    // battles hold no companies (they come with the battle's objects).
    bool AddCompanyToCombat(const cBattleScenarioCompany& /*company*/) { return false; }
    const std::vector<cBattleScenarioCompany>& GetCompanies() const { return m_Companies; }

private:
    std::vector<cBattleScenarioCompany> m_Companies;
    bool m_bCurrent = false;  // the last record takes the row's later cells
};

cBattleScenarioCompanyManager& GetBattleScenarioCompanyManager();
