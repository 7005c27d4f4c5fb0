#include "battle/cBattleScenarioCompanyManager.h"

#include <cstdlib>
#include <strings.h>

#include "battle/cUnitTypeDatabase.h"
#include "shell/util_Game.h"

namespace
{
int32_t ToInt(const char* cell)
{
    const long long v = std::strtoll(cell, nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

int32_t FacingOf(const char* cell)
{
    static const char* const kFacings[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    for (int32_t i = 0; i < 8; ++i)
        if (strcasecmp(cell, kFacings[i]) == 0)
            return i;
    return -1;
}
}  // namespace

void cBattleScenarioCompanyManager::ReadCell(int32_t column, const char* cell)
{
    if (!cell)
        return;
    if (column == 1)
    {
        m_bCurrent = m_Companies.size() < kMaxCompanies;
        if (!m_bCurrent)
            return;
        m_Companies.emplace_back();
        m_Companies.back().m_iUnits = ToInt(cell);
        return;
    }
    if (!m_bCurrent || m_Companies.empty())
        return;
    cBattleScenarioCompany& c = m_Companies.back();
    switch (column)
    {
    case 2: c.m_iPlayerID = ToInt(cell); break;
    case 3: c.m_fX = float(ToInt(cell)); break;
    case 4: c.m_fY = float(ToInt(cell)); break;
    case 5:
        if (const int32_t f = FacingOf(cell); f != -1)
            c.m_iFacing = f;
        break;
    case 6:
        if (const cUnitType* t = gGame.m_pUnitTypes ? gGame.m_pUnitTypes->FindUnitType(cell) : nullptr)
        {
            c.m_UnitType = t->m_Name;
            c.m_LeaderType = t->m_Stats.m_bMounted ? "MountedKnight" : "Knight";
            c.m_iVassalID = -1;
        }
        else
        {
            c.m_UnitType.clear();
            c.m_iVassalID = ToInt(cell);
        }
        break;
    default: break;
    }
}

cBattleScenarioCompanyManager& GetBattleScenarioCompanyManager()
{
    static cBattleScenarioCompanyManager s_Manager;
    return s_Manager;
}
