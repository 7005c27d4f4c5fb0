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
#include <array>

#include "core/TextUtil.h"
#include "core/cTabDelimitedFile.h"
#include "houses/cParcelRegion.h"

class cByteReader;
class cByteWriter;
class cKingdom;
class cMissionGoal;
class cPlayer;
class cRegion;
class cUnitType;

// Records found by name (GetName) without regard to case, as the scenario rows
// name regions and houses; the first record added under a name keeps it. A
// name is asked for as 8-bit text in the system code page, a cell as the file
// holds it, not converted first. The index holds the records, not copies of
// their names, so it is filled again whenever a name may have changed. It
// holds up to half its slots (further records are not found) and allocates
// nothing; emptying it only starts a new generation of its slots.
template <typename T, size_t kSlots>
class tCaseBlindIndex
{
    static_assert((kSlots & (kSlots - 1)) == 0, "the slots are found by masking the hash");

public:
    void Clear()
    {
        m_iCount = 0;
        if (++m_uGeneration == 0)
        {
            // After 2^32 generations the stamps are cleared once.
            m_Slots.fill(sSlot{});
            m_uGeneration = 1;
        }
    }
    void Add(T* p)
    {
        if (m_iCount >= kSlots / 2)
            return;
        const std::u16string_view name = NameOf(*p);
        const uint32_t hash = Hash(name);
        for (size_t i = hash;; ++i)
        {
            sSlot& slot = m_Slots[i & (kSlots - 1)];
            if (slot.generation != m_uGeneration)
            {
                slot = {p, hash, m_uGeneration};
                ++m_iCount;
                return;
            }
            if (slot.hash == hash && SameName(NameOf(*slot.p), name))
                return;
        }
    }
    T* Find(std::string_view cp1252) const
    {
        const uint32_t hash = Hash(cp1252);
        for (size_t i = hash;; ++i)
        {
            const sSlot& slot = m_Slots[i & (kSlots - 1)];
            if (slot.generation != m_uGeneration)
                return nullptr;
            if (slot.hash == hash && SameName(NameOf(*slot.p), cp1252))
                return slot.p;
        }
    }

private:
    struct sSlot
    {
        T* p = nullptr;
        uint32_t hash = 0;
        uint32_t generation = 0;  // the slot is used in this generation only
    };
    static std::u16string_view NameOf(const T& record) { return record.GetName(); }
    static char16_t Wide(char16_t c) { return c; }
    static char16_t Wide(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 ? char16_t(byte) : Cp1252ToU16Char(byte);
    }
    // Two characters that WToLower makes one differ in bit 0x20 only (the
    // upper case one has it clear): the hash ignores that bit. It takes the
    // length and four characters, each on its own, instead of a chain through
    // every character: names that share them only probe further.
    template <class tView>
    static uint32_t Hash(tView name)
    {
        const size_t n = name.size();
        if (n == 0)
            return 0;
        const auto at = [&](size_t i) { return uint32_t(Wide(name[i]) | 0x20); };
        uint32_t h = uint32_t(n) * 0x9E3779B1u ^ at(0) * 0x85EBCA77u ^ at(n / 2) * 0xC2B2AE3Du ^
                     at(n - 1) * 0x27D4EB2Fu ^ at(n >= 2 ? n - 2 : 0) * 0x165667B1u;
        return h ^ (h >> 15);
    }
    // A code page character is one UTF-16 character: the lengths compare as they are.
    template <class tView>
    static bool SameName(std::u16string_view a, tView b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (const char16_t c = Wide(b[i]); a[i] != c && WToLower(a[i]) != WToLower(c))
                return false;
        return true;
    }

    std::array<sSlot, kSlots> m_Slots{};
    size_t m_iCount = 0;
    uint32_t m_uGeneration = 1;
};

class cScenarioLoad final : public cTabDelimitedFile
{
public:
    // Characters a cell keeps; a longer one is cut.
    static constexpr size_t kMaxCellChars = 259;

    // Clears gbScenarioInvalid, gbRelationsInitialised, gbBattleTutorial and
    // gbBattleMultiplayer.
    cScenarioLoad();
    ~cScenarioLoad() = default;

    // Reads the scenario text (LoadText), then builds the kingdom map's
    // borders once when its rows moved parcels or regions: the REGION and
    // KINGDOM rows do not build them for every cell.
    bool ReadText(const uint8_t* pText, size_t size);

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
    const char16_t* Text();
    std::u16string_view TextView() { return {Text(), m_iTextLength}; }
    // The cell being read as 8-bit text, cut at 259 characters as Text() is.
    std::string_view CellView() const;
    void ClearRowState();
    bool StartRow(const char* keyword);
    bool ReadRowCell(int32_t column, const char* cell);
    // MAP_NAME, CASTLE_NAME and TRIGGER_EVENT_NAME: false when the name is not
    // a plain name (the reading stops).
    bool ReadFileNameCell(int32_t column, const char* cell);
    // The cell is a plain name; otherwise the file is refused and the log says
    // why (what names the cell).
    bool IsPlainNameCell(const char16_t* pWhat);
    bool StartRegion();
    bool StartKingdom();
    void StartHouse();
    void ReadRegionCell(int32_t column, const char* cell);
    void ReadKingdomCell(int32_t column);
    void ReadHouseCell(int32_t column, const char* cell);
    void ReadParcelCell(int32_t column, const char* cell);
    void ReadParcelNameCell(int32_t column, const char* cell);
    void ReadGoalCell(int32_t column, const char* cell);
    // The region named by the cell being read joins the current house's regions.
    void AddHomeRegion();
    // The defined region named by the cell being read (any case), the first
    // defined when several share the name; null when none.
    cRegion* FindRegion();
    // The house named by the cell being read (any case), the first in slot
    // order; null when none.
    cPlayer* FindHouse();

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
    bool m_bBordersStale = false;  // parcels or regions moved since the borders were built
    const char* m_pCell = nullptr;
    char16_t m_Text[kMaxCellChars + 1] = {};
    size_t m_iTextLength = 0;
    bool m_bTextMade = false;
    // The defined regions by name, made again after a REGION row
    // or a map load (a file names its regions hundreds of times).
    tCaseBlindIndex<cRegion, 256> m_RegionsByName;  // at most 100 regions
    bool m_bRegionIndexStale = true;
    int32_t m_iFirstFreeRegion = 1;  // no region below it is free (a map load starts again at 1)
    // The same for the houses, made again after a HOUSE row.
    tCaseBlindIndex<cPlayer, 32> m_HousesByName;  // at most 16 houses
    bool m_bHouseIndexStale = true;
};

// The relation table of the houses, set up once per load: unless that is done
// already, gbRelationsInitialised is set and, unless the scenario is loaded
// only to learn its identity (the quick-load flag), the table is reset and
// every two houses that hold regions in one kingdom are put at war.
void SetUpScenarioRelations();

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
