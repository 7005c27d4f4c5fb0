/*
 * Turns the cells of a scenario's company rows into records, and later each record into a server
 * company with its client counterpart. ReadCell opens a record at column 1 and fills it from the
 * later cells; EndRow has to follow a row's last cell, since it checks that the row was complete.
 * Both work on the list's last record while m_bCurrent is set, and a refused row takes that record
 * off again. AddCompanyToCombat then reads a finished record by index. The free functions choose
 * which client battle receives the company.
 */
#include "battle/cBattleScenarioCompanyManager.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "core/cVector2f.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "scenario/cScenarioInfo.h"
#include "shell/util_Game.h"

namespace
{
// Abilities a vassal brings to the company he leads (ability IDs).
constexpr int32_t kAbilityMeleeAttack = 55;
constexpr int32_t kAbilityRangedAttack = 56;
constexpr int32_t kAbilityDefense = 57;
constexpr int32_t kAbilitySpeed = 61;
constexpr int32_t kAbilityLevel = 62;
constexpr int32_t kAbilitySiegeUpgrade = 90;
constexpr int32_t kMinSpeedPercent = -75;
constexpr int32_t kMaxSpeedPercent = 100;
// A company whose type lists no formation stands in a line.
constexpr int32_t kDefaultFormation = 1;

// The compass words and the map directions they stand for: turned an eighth
// of a turn from the screen's, so "N" points along (1, -1).
struct sCompassWord
{
    const char* word;
    float x, y;
};
// North must stay the first entry, because NorthFacing reads it by index. The diagonals follow
// from their neighbours: N (1, -1) plus E (1, 1) points along (1, 0), which is NE.
constexpr sCompassWord kCompass[] = {
    {"N", 1, -1}, {"E", 1, 1},  {"S", -1, 1}, {"W", -1, -1},
    {"NE", 1, 0}, {"SE", 0, 1}, {"SW", -1, 0}, {"NW", 0, -1},
};

// A number cell: false for an empty cell or one that is not a whole number.
bool ReadNumber(const char* cell, int32_t& value)
{
    char* end = nullptr;
    const long long v = std::strtoll(cell, &end, 10);
    // strtoll leaves end at the start of the cell when it can read no digits.
    if (end == cell)
        return false;
    // Clamped before narrowing so that a huge number cannot wrap into a valid one: 4294967297
    // becomes INT32_MAX, where a plain cast would give 1 and pass as a soldier count.
    value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
    return true;
}

// The value of the vassal's first ability of the ID (its level field), 0 when
// he has none.
int32_t AbilityValue(const cVassal& vassal, int32_t id)
{
    for (const cVassalAbility& a : vassal.m_Abilities)
        if (a.m_iID == id)
            return a.m_iLevel;
    return 0;
}

const cUnitType* FindType(const std::string& name)
{
    return gGame.m_pUnitTypes && !name.empty() ? gGame.m_pUnitTypes->FindUnitType(name.c_str()) : nullptr;
}

}  // namespace

cFixed cBattleScenarioCompanyManager::NorthFacing() { return cVector2f(kCompass[0].x, kCompass[0].y).Angle(); }

bool cBattleScenarioCompanyManager::FacingOfWord(const char* word, cFixed& facing)
{
    for (const sCompassWord& c : kCompass)
        if (strcasecmp(word, c.word) == 0)
        {
            facing = cVector2f(c.x, c.y).Angle();
            return true;
        }
    // The facing is left untouched here, which is how ReadCell keeps the north it gave the new
    // record.
    return false;
}

bool cBattleScenarioCompanyManager::ReadCell(int32_t column, const char* cell)
{
    if (!cell || column < 1)
        return true;
    if (column == 1)
    {
        // Once kMaxCompanies records exist the whole row is passed over: no record is made, its
        // later cells are ignored and no error flag is set.
        m_bCurrent = m_Records.size() < kMaxCompanies;
        m_uCellsSeen = 0;
        if (!m_bCurrent)
            return true;
        m_Records.emplace_back();
        m_Records.back().m_Facing = NorthFacing();
    }
    if (!m_bCurrent || m_Records.empty() || column > kCells)
        return true;
    cBattleScenarioCompany& c = m_Records.back();
    // An empty first cell has already made its record by now; the missing bit lets EndRow take it
    // off again.
    if (!*cell)
        return true;  // an empty cell counts as missing
    int32_t value = 0;
    switch (column)
    {
    case 1:
        // Refusing clears m_bCurrent, so the rest of the row is ignored and EndRow does not drop a
        // second record.
        if (!ReadNumber(cell, value) || value < 1 || value > kMaxSoldiers)
            return RefuseCurrent(), true;
        c.m_iSoldierCount = value;
        break;
    case 2:
        if (!ReadNumber(cell, value) || value < 0 || value > kMaxPlayerID)
            return RefuseCurrent(), true;
        c.m_iPlayerID = value;
        break;
    case 3:
    case 4:
        if (!ReadNumber(cell, value))
            return RefuseCurrent(), true;
        (column == 3 ? c.m_fX : c.m_fY) = float(value);
        break;
    case 5:
        FacingOfWord(cell, c.m_Facing);
        break;
    case 6:
        // The type name is tried first, so a cell is read as a vassal ID only when no unit type
        // has that name.
        if (const cUnitType* t = FindType(cell))
        {
            c.m_SoldierType = cell;
            c.m_LeaderType = t->m_Stats.m_bMounted ? "MountedKnight" : "Knight";
            c.m_iVassalID = -1;
        }
        else
        {
            const cVassal* v = nullptr;
            if (ReadNumber(cell, value))
            {
                c.m_iVassalID = value;
                v = g_pVassalSystem ? g_pVassalSystem->FindVassal(value) : nullptr;
            }
            // Reached for a cell that is no number, for an unknown ID and when there is no vassal
            // system. The break leaves the switch, so the cell still counts as seen and EndRow
            // keeps the record.
            if (!v)
            {
                gbScenarioInvalid = 1;
                break;
            }
            const char* troops = v->GetTroopTypeName();
            const char* second = v->GetSecondTroopTypeName();
            c.m_SoldierType = troops ? troops : "";
            c.m_LeaderType = second ? second : "";
        }
        break;
    default: break;
    }
    // A refused cell has returned before this point, so a bit stands for a cell that was given and
    // not refused.
    m_uCellsSeen |= 1u << column;
    return true;
}

void cBattleScenarioCompanyManager::EndRow()
{
    // Bits 1 to 6 without the unused bit 0: (1 << 7) - 1 is 0x7F, and clearing bit 0 leaves 0x7E.
    // A row lacking column 5 gives 0x5E and is refused.
    constexpr uint32_t kAll = ((1u << (kCells + 1)) - 1) & ~1u;
    if (m_bCurrent && (m_uCellsSeen & kAll) != kAll)
        RefuseCurrent();
    m_bCurrent = false;
    m_uCellsSeen = 0;
}

void cBattleScenarioCompanyManager::RefuseCurrent()
{
    if (m_bCurrent && !m_Records.empty())
        m_Records.pop_back();
    m_bCurrent = false;
    gbScenarioInvalid = 1;
}

void cBattleScenarioCompanyManager::ClearList()
{
    m_Records.clear();
    m_bCurrent = false;
    m_uCellsSeen = 0;
}

void cBattleScenarioCompanyManager::DeleteRecords()
{
    ClearList();
    // ClearList keeps the vector's storage for the next file; this also asks for it to be
    // released.
    m_Records.shrink_to_fit();
}

cUnitStatsAdjustment cBattleScenarioCompanyManager::GetVassalAdjustment(int32_t vassalID)
{
    cUnitStatsAdjustment a;
    const cVassal* v = vassalID != -1 && g_pVassalSystem ? g_pVassalSystem->FindVassal(vassalID) : nullptr;
    if (!v)
        return a;
    a.m_iMeleeAttackBonus = AbilityValue(*v, kAbilityMeleeAttack);
    a.m_iRangedAttackBonus = AbilityValue(*v, kAbilityRangedAttack);
    a.m_iDefenseBonus = AbilityValue(*v, kAbilityDefense);
    a.m_iSiegeUpgrade = std::max(AbilityValue(*v, kAbilitySiegeUpgrade), 0);
    // A speed ability of -90 gives -75 and one of 150 gives 100. The attack, defense and level
    // values pass through unbounded, and the siege upgrade is only kept from going below 0.
    a.m_iSpeedPercent = std::clamp(AbilityValue(*v, kAbilitySpeed), kMinSpeedPercent, kMaxSpeedPercent);
    a.m_iLevelBonus = AbilityValue(*v, kAbilityLevel);
    return a;
}

cServerBattleCompany* cBattleScenarioCompanyManager::AddCompanyToCombat(int32_t index, cServerBattle& battle)
{
    const cBattleScenarioCompany* record = GetRecord(index);
    const cUnitType* soldiers = record ? FindType(record->m_SoldierType) : nullptr;
    const cUnitType* leader = record ? FindType(record->m_LeaderType) : nullptr;
    if (!soldiers || !leader)
        return nullptr;
    // The first formation the soldiers' type lists is taken; the leader's type has no say in it.
    const int32_t formation = soldiers->m_Formations.empty() ? kDefaultFormation : soldiers->m_Formations.front();
    const cUnitStatsAdjustment adjustment = GetVassalAdjustment(record->m_iVassalID);
    const float position[2] = {record->m_fX, record->m_fY};
    cServerBattleCompany* company = battle.CreateCustomCompany(record->m_iSoldierCount, record->m_iPlayerID, position,
                                                               record->m_Facing, soldiers, leader, adjustment, 0,
                                                               formation);
    if (!company)
        return nullptr;
    // The company remembers the vassal who leads it.
    cServerBattleCompanyOrigin origin;
    origin.m_iVassalID = record->m_iVassalID;
    company->SetOrigin(origin);
    ArmiesDebugLog("cBattleScenarioCompanyManager::AddCompanyToCombat : CreateCustomCompany - iServerBattleID = %d "
                   "iCompanyID = %d \n",
                   battle.GetBattleID(), company->m_iCompanyID);
    CreateShownClientCompany(company, soldiers, leader, record->m_iVassalID);
    return company;
}

void CreateShownClientCompany(cServerBattleCompany* company, const cUnitType* soldiers, const cUnitType* leader,
                              int32_t vassalID)
{
    // The battle shown: the game's own battle of the scenario, else the battle
    // list's current one.
    cClientResourceBattleInfo* info = gGame.m_pStandAloneBattleInfo ? gGame.m_pStandAloneBattleInfo.get()
                                      : g_pClientBattleList     ? g_pClientBattleList->m_pCurrentInfo
                                                                : nullptr;
    // info is null when neither battle exists and is handed on as it is.
    CreateClientCompany(g_pClientGame, info, company, soldiers, leader, 0, vassalID);
}

void AnnounceBattleCompany(const cServerBattle& battle, cServerBattleCompany* company, const cUnitType* soldiers,
                           const cUnitType* leader, int32_t vassalID)
{
    if (!company)
        return;
    // Outside a battle scenario the client battle is found by ID, and nothing happens when the
    // client has none of that ID. AddCompanyToCombat does not come through here; it calls
    // CreateShownClientCompany whatever the scenario type.
    if (gScenarioType == eScenarioType_Battle)
        CreateShownClientCompany(company, soldiers, leader, vassalID);
    else if (cClientBattle* client = g_pClientGame ? g_pClientGame->FindClientBattle(battle.GetBattleID()) : nullptr)
        client->AddCompany(company, soldiers, leader, 0);
}

cBattleScenarioCompanyManager& GetBattleScenarioCompanyManager()
{
    // Built on the first call and kept until the program ends, so records of one scenario stay
    // until ClearList or DeleteRecords is called.
    static cBattleScenarioCompanyManager s_Manager;
    return s_Manager;
}
