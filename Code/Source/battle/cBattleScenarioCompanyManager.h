// The companies a battle scenario file places: its BATTLE_COMPANY rows, one
// company per row, kept as records until the scenario's battle starts and
// makes one company of each record (AddCompanyToCombat).
//
// A row's cells (the scenario reader hands over every cell after the keyword):
//   1 soldier count, 1..200; starts a new record
//   2 player ID, 0..15
//   3, 4 position x and y (whole world units)
//   5 facing: "N", "E", "S", "W", "NE", "NW", "SE" or "SW" (any case); any
//     other word leaves the record facing north
//   6 a unit type name, or else the ID of the vassal who leads the company
//     with his own troops
// A row that lacks one of the six cells, or whose count or player is out of
// bounds, is refused: its record goes and the scenario's error flag
// (gbScenarioInvalid) is set. So is the flag for a vassal ID that names no
// vassal; that record stays, with empty type names, and makes no company.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cFixed.h"
#include "core/cTabDelimitedFile.h"

class cServerBattle;
class cServerBattleCompany;
class cUnitType;
struct cUnitStatsAdjustment;

struct cBattleScenarioCompany
{
    int32_t m_iSoldierCount = 0;
    int32_t m_iPlayerID = -1;
    float m_fX = 0.0f, m_fY = 0.0f;  // world units
    cFixed m_Facing;                 // angle; north unless the row names another
    std::string m_SoldierType;       // the soldiers' unit type
    std::string m_LeaderType;        // the knight's: "Knight", "MountedKnight" or the vassal's
    int32_t m_iVassalID = -1;        // the leading vassal; -1 for a company given by type
};

class cBattleScenarioCompanyManager final : public cTabDelimitedFile
{
public:
    // A bound on the records an outside file can make.
    static constexpr size_t kMaxCompanies = 4096;
    static constexpr int32_t kMaxSoldiers = 200;
    static constexpr int32_t kMaxPlayerID = 15;
    // The cells a row must have (columns 1..6).
    static constexpr int32_t kCells = 6;

    cBattleScenarioCompanyManager() = default;
    ~cBattleScenarioCompanyManager() = default;

    // One cell of a BATTLE_COMPANY row (columns above 6 are ignored); the load
    // always goes on.
    bool ReadCell(int32_t column, const char* cell) override;
    // The row of the last cell ended: a record without all six cells is refused.
    void EndRow();

    // The facing of a compass word (any case): true and the angle for one of
    // the eight words, false for anything else.
    static bool FacingOfWord(const char* word, cFixed& facing);
    // North: the direction of the map vector (1, -1).
    static cFixed NorthFacing();

    // Makes the company of the record in the battle: nothing when the soldier
    // or the leader type is not in the unit type table. Answers the company.
    cServerBattleCompany* AddCompanyToCombat(int32_t index, cServerBattle& battle);
    // The battle values a leading vassal's abilities give the company; all 0
    // without a vassal or for an unknown one.
    static cUnitStatsAdjustment GetVassalAdjustment(int32_t vassalID);

    const cBattleScenarioCompany* GetRecord(int32_t index) const
    {
        return index >= 0 && size_t(index) < m_Records.size() ? &m_Records[size_t(index)] : nullptr;
    }
    int32_t GetCount() const { return int32_t(m_Records.size()); }
    const std::vector<cBattleScenarioCompany>& GetCompanies() const { return m_Records; }
    // Empties the list before a scenario file is read.
    void ClearList();
    // Deletes every record (the game ended).
    void DeleteRecords();

private:
    // Drops the record being filled and sets the scenario's error flag.
    void RefuseCurrent();

    std::vector<cBattleScenarioCompany> m_Records;
    bool m_bCurrent = false;   // the last record takes the row's later cells
    uint32_t m_uCellsSeen = 0;  // bit n: column n of the current row was given
};

cBattleScenarioCompanyManager& GetBattleScenarioCompanyManager();

// The company's client record in the battle shown (the game's own battle of a
// battle scenario, else the battle list's current one), with its vassal.
void CreateShownClientCompany(cServerBattleCompany* company, const cUnitType* soldiers, const cUnitType* leader,
                              int32_t vassalID);
// A company added to a battle after it opened gets its client side: in a
// battle scenario a record of the battle shown (CreateClientCompany), else a
// record added to the client battle of the same ID.
void AnnounceBattleCompany(const cServerBattle& battle, cServerBattleCompany* company, const cUnitType* soldiers,
                           const cUnitType* leader, int32_t vassalID);
