// The map editor and the castle data it keeps for the battle map. Only the
// castle-component lookup of the mouse cursor is here so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenario/cScenarioInfo.h"

class cEditorCastleLayout;
class cServerBattle;
class cServerResourceBattleData;
class cServerBattleCastleComponent;
struct GSOperatorEntry;

// The map editor's name for a resource scenario (eScenarioType_Battle the other).
constexpr int32_t eScenarioType_Kingdom = eScenarioType_Resource;

// The scenario file of a name (without folder or extension), and its preview image.
constexpr const char16_t* kScenarioFileFormat = u"Scenarios\\%s.txt";
constexpr const char16_t* kScenarioPreviewFormat = u"Scenarios\\PreviewMaps\\%s.tga";

class cMapEditor
{
public:
    // Mode flag: the editor places melee targets (the cursor shows the attack).
    static constexpr uint32_t kMeleeMode = 0x40000;
    // The edit mode of the castle editor.
    static constexpr int32_t kCastleEditMode = 3;

    cMapEditor();
    ~cMapEditor();
    cMapEditor(cMapEditor&&) noexcept;
    cMapEditor& operator=(cMapEditor&&) noexcept;

    // The map tile of a castle layout's cell (0, 0): the corner or centre
    // that castle position p asks of a map of W tiles a row and H rows. While
    // an editor is active: the current map's size, p 0 in the castle editor
    // and else the castle position of the editor's layout. Otherwise the size
    // of battleData's combat map record and the position of its castle
    // layout; without battleData the current combat's; failing that the
    // combat map's size and the castle position it took from its castle
    // layout (m_iCombatMapCastlePosition). With none of these, or p outside
    // 0..4, (0, 0).
    void GetCastleOrigin(const cServerResourceBattleData* battleData, int32_t& x, int32_t& y) const;
    void GetCastleOrigin(int32_t& x, int32_t& y) const { GetCastleOrigin(nullptr, x, y); }
    // The top-left tile of the 64 x 64 castle layout window on a combat map of
    // width x height tiles for castle position 0..4 (0 the centre, 1..4 the
    // corners); (0, 0) for any other position. The x comes from the number of
    // rows and the y from the row length.
    static void GetCastleOrigin(int32_t position, int32_t width, int32_t height, int32_t& x, int32_t& y);
    // The cell index of (x, y) in a castle layout's square: while the castle
    // editor is the active editor the castle origin is taken off first; -1
    // when the cell lies off the square.
    int32_t CellIndexAt(int32_t x, int32_t y) const;
    // The component on the tile (x, y) relative to the castle origin, or null
    // (components keep their tiles relative to the origin).
    cServerBattleCastleComponent* FindCastlePieceAt(int32_t x, int32_t y) const;

    // Empties the world (regions, kingdoms, houses, goals, mercenary settings,
    // vassal bindings, battle companies, the scenario information) and reads
    // "Scenarios\<name>.txt", the name cut at its first '.'. False, with the
    // world left empty or read as far as it came, when the name is not a plain
    // name, the file is missing or unreadable, or a row refused it (a file
    // name that leaves its folder); the caller tells the player the text of
    // GetLoadFailure.
    bool LoadScenario(const char16_t* pFileName);
    // The same for a scenario text in memory (null: no file) under the name
    // (without folder or extension).
    bool ReadScenario(const char16_t* pName, const uint8_t* pText, size_t size);
    // The text key of the message for the player on why the last load
    // failed: kScenarioNotFound, kScenarioBadName or kScenarioDamaged; null
    // after a load that succeeded.
    static constexpr const char16_t* kScenarioNotFound = u"T_Scenario_Not_Found";
    static constexpr const char16_t* kScenarioBadName = u"T_Scenario_Bad_File_Name";
    static constexpr const char16_t* kScenarioDamaged = u"T_Scenario_Damaged";
    const char16_t* GetLoadFailure() const { return m_pLoadFailure; }

    // What the scenario list learns from a scenario file.
    struct ScenarioHeader
    {
        int32_t m_iKind = 0;          // the battle flag: 0 resource scenario, 1 battle scenario
        int32_t m_iHumanHouses = 0;   // houses of type "HUMAN"
        uint8_t m_bMultiplayer = 0;   // "BATTLE_SCENARIO_MULTIPLAYER"
        uint8_t m_bTutorial = 0;      // "BATTLE_SCENARIO_TUTORIAL"
    };
    // The same with the quick-load flag set (only the scenario's identity is
    // learnt), the header filled from the scenario information.
    bool LoadScenario(const char16_t* pFileName, ScenarioHeader& header);
    int32_t m_iScenarioReads = 0;  // how many scenario files were read
    const char16_t* m_pLoadFailure = nullptr;

    uint32_t m_uModeFlags = 0;
    // The scenario header's type: 0 a kingdom scenario, anything else a battle
    // scenario (eScenarioType_Battle).
    int32_t m_iScenarioType = eScenarioType_Kingdom;
    // The castle editor's layout (null until the castle editor makes one).
    std::unique_ptr<cEditorCastleLayout> m_pCastleLayout;
    // The castle position the combat map being shown took from the castle
    // layout standing on it; -1 when it has none.
    int32_t m_iCombatMapCastlePosition = -1;
    // The player ID of the house selected in the scenario editor; -1 none.
    int32_t m_iSelectedHouse = -1;
    // The region ID and kingdom ID selected in the scenario editor; -1 none.
    int32_t m_iSelectedRegion = -1;
    int32_t m_iSelectedKingdom = -1;
    // The kind of vassal list the editor shows (EDITOR_VASSALS_REGION ..
    // EDITOR_VASSALS_POOL, editors/EditorVassalFunctions.h).
    int32_t m_iVassalListKind = 0;
    // Back to no selection (the editor's vassal pages start from nothing).
    void ClearVassalSelection()
    {
        m_iSelectedHouse = m_iSelectedRegion = m_iSelectedKingdom = -1;
        m_iVassalListKind = 0;
    }
    std::vector<cServerBattleCastleComponent*> m_Pieces;  // reached, not owned

    // ---- the castle editor's own battle (owned by the server game's list)
    // Only while it has none: an empty battle on a plain 64 x 64 grid that
    // becomes the battle system's stand-alone battle, so that the components
    // placed in the editor get their server objects in it.
    cServerBattle* CreateBattleServer();
    cServerBattle* m_pBattle = nullptr;

    // ---- castle component machines
    // The castle editor's list of placed pieces is shown anew (a component
    // collapsed). The castle editor's piece list is not shown yet: this only
    // counts the requests.
    void RefreshCastlePieces() { ++m_iCastlePieceRefreshes; }
    int32_t m_iCastlePieceRefreshes = 0;
};

cMapEditor& GetMapEditor();

// The scenario validation: the parcel, region, kingdom, house and vassal
// checks in that order, each fault a line of the report; sets
// gbScenarioInvalid when there was one. True when there was none.
bool ValidateScenario(std::u16string& report);

// "savescenario": writes "Scenarios\<name>.txt" (cut at its first '.'), then
// runs the validation and saves the kingdom map's preview picture
// "Scenarios\PreviewMaps\<name>.tga". False, with nothing written, for a name
// that is not plain or a file that cannot be created.
bool SaveScenarioFile(const char16_t* pName);

// savescenario, loadscenario, setscenariofilename, setscenariotriggerfilename,
// setnulltrigger, getscenariotriggerfilename.
extern const GSOperatorEntry g_ScenarioFileFunctions[];

// createbattleserver.
extern const GSOperatorEntry g_CastleEditorBattleFunctions[];
