// Scenario files "Scenarios\<name>.txt": the reader that turns the rows of one
// into regions, kingdoms, houses, politics, vassals, parcel values, knight
// starts, goals and mercenary settings, the writer behind "savescenario", the
// save chunk of the scenario information and the script operators.
//
// A file is 8-bit text in the system code page, one row per line, cells split
// at TAB; column 0 is the row's keyword (any case), which gives the row's later
// cells their meaning. Cells become UTF-16 text of at most 259 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/cTabDelimitedFile.h"
#include "houses/cParcelRegion.h"

class cByteReader;
class cByteWriter;
class cKingdom;
class cMissionGoal;
class cPlayer;
class cRegion;
class cUnitType;

// Names matched without regard to case, as the scenario rows name regions and
// houses; found with a u16string_view.
struct sCaseBlindHash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const;
};
struct sCaseBlindEqual
{
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};
template <typename T>
using tCaseBlindIndex = std::unordered_map<std::u16string, T*, sCaseBlindHash, sCaseBlindEqual>;

class cScenarioLoad final : public cTabDelimitedFile
{
public:
    // Characters a cell keeps; a longer one is cut.
    static constexpr size_t kMaxCellChars = 259;

    // Clears gbScenarioInvalid, gbRelationsInitialised, gbBattleTutorial and
    // gbBattleMultiplayer.
    cScenarioLoad();
    ~cScenarioLoad() = default;

    // A row named a file or folder that is not a plain name (MAP_NAME,
    // CASTLE_NAME, TRIGGER_EVENT_NAME): the reading stopped there.
    bool WasRefused() const { return m_bRefused; }

protected:
    // False only when a REGION or KINGDOM row finds no free record, or when a
    // row names a file that is not a plain name; false stops the reading.
    bool ReadCell(int32_t column, const char* cell) override;

public:
    // The row keywords; each sets the mode of its row.
    enum eMode : int32_t
    {
        MODE_NONE,
        MODE_RESOURCE_SCENARIO,
        MODE_BATTLE_SCENARIO,
        MODE_BATTLE_SCENARIO_MULTIPLAYER,
        MODE_BATTLE_SCENARIO_TUTORIAL,
        MODE_MAP_NAME,
        MODE_CASTLE_NAME,
        MODE_TRIGGER_EVENT_NAME,
        MODE_REGION,
        MODE_KINGDOM,
        MODE_ADDITIONAL_KINGDOM_DATA,
        MODE_HOUSE,
        MODE_HOUSE_REGION_LIST,
        MODE_HOUSE_KINGDOM_LIST,
        MODE_HOUSE_SPECIAL_ABILITIES,
        MODE_HOUSE_POLITICAL_AT_WAR,
        MODE_HOUSE_POLITICAL_AT_PEACE,
        MODE_HOUSE_POLITICAL_ALLY,
        MODE_HOUSE_POLITICAL_NOQUARTER,
        MODE_HOUSE_POLITICAL_HONORABLEFIGHTING,
        MODE_HOUSE_POLITICAL_NEUTRAL,
        MODE_HOUSE_FRIEND_VALUES,
        MODE_SCENARIO_VASSAL_POOL,
        MODE_REGION_VASSAL_LIST,
        MODE_KINGDOM_VASSAL_LIST,
        MODE_HOUSE_VASSAL_LIST,
        MODE_PARCEL_INFO,
        MODE_KNIGHT_STARTS,
        MODE_SCENARIO_GOAL,
        MODE_SPECIAL_SCENARIO_GOAL,
        MODE_MERC_RETAINER_VALUES,
        MODE_MERC_AGENT_VALUES,
        MODE_MERC_CAPTAIN_SETUP,
        MODE_SIEGE_ENGINEER_SETUP,
        MODE_DISABLE_IN_GAME_MERCENARIES,
        MODE_DISABLE_CHECK_MIN_VASSALS,
        MODE_BATTLE_COMPANY,
    };
    // The mode of a keyword (any case); MODE_NONE for an unknown one.
    static eMode FindKeyword(const char* keyword);

private:
    // The cell being read as UTF-16 text cut at 259 characters, made when first
    // asked for (most cells are numbers).
    const std::u16string& Text();
    void ClearRowState();
    bool StartRow(const char* keyword);
    bool ReadRowCell(int32_t column, const char* cell);
    bool StartRegion();
    bool StartKingdom();
    void StartHouse();
    void ReadRegionCell(int32_t column, const char* cell);
    void ReadKingdomCell(int32_t column);
    void ReadHouseCell(int32_t column, const char* cell);
    void ReadParcelCell(int32_t column, const char* cell);
    void ReadGoalCell(int32_t column, const char* cell);
    void AddHomeRegion(const std::u16string& name);
    // The defined region of that name (any case), the first defined when
    // several share it; null when none.
    cRegion* FindRegion(const std::u16string& name);
    // The house of that name (any case), the first in slot order; null when none.
    cPlayer* FindHouse(const std::u16string& name);
    void SetUpRelations();

    eMode m_eMode = MODE_NONE;
    cRegion* m_pRegion = nullptr;
    cKingdom* m_pKingdom = nullptr;
    cPlayer* m_pHouse = nullptr;
    cKingdom* m_pAdditionalKingdom = nullptr;
    cParcelRegion* m_pParcel = nullptr;
    int32_t m_iParcelID = -1;
    int32_t m_iGoalType = -1;
    cMissionGoal* m_pGoal = nullptr;  // the goal list owns it
    bool m_bGoalRefused = false;      // the goal type makes no goal: the row's cells are ignored
    cKnightStart m_KnightStart;
    // Kept from row to row.
    int32_t m_iFriendHouse = -1;
    cUnitType* m_pCaptainType = nullptr;
    cUnitType* m_pEngineerType = nullptr;
    bool m_bRefused = false;
    const char* m_pCell = nullptr;
    std::u16string m_Text;
    bool m_bTextMade = false;
    // The defined regions by name, made again after a REGION row
    // or a map load (a file names its regions hundreds of times).
    tCaseBlindIndex<cRegion> m_RegionsByName;
    bool m_bRegionIndexStale = true;
    // The same for the houses, made again after a HOUSE row.
    tCaseBlindIndex<cPlayer> m_HousesByName;
    bool m_bHouseIndexStale = true;
};

// A name that stays inside its folder: no separator, no drive colon, no "..".
// The empty name counts as plain.
bool IsPlainScenarioName(const char16_t* pName);

// The scenario file's text as "savescenario" writes it (8-bit in the system
// code page, CR LF line ends).
std::string BuildScenarioText();

// The chunk "GameScenarioLoadInfo". A text whose count is negative or above
// 259 characters, or a body too short, fails the load with a log line and
// leaves the scenario information as it was.
constexpr int32_t kScenarioInfoVersion = 2;
void SaveScenarioInfo(cByteWriter& out);
bool LoadScenarioInfo(cByteReader& in);
