// The map editor: one object for the whole run that holds the edit mode's
// tools (action bits), five brushes, the cursor tile, the selections, the
// castle layout being edited and the undo stack. The current map forwards its
// mouse events to it while an editor is active.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GSObject.h"
#include "core/cFixed.h"
#include "editors/cUndo.h"
#include "scenario/cScenarioInfo.h"

class cBaseMap;
class cClientGameObject;
class cCastleComponentType;
class cCastleLayoutPiece;
class cEditorCastleLayout;
class cParcelRegion;
class cRiver;
class cRiverEditor;
class cServerBattle;
class cServerResourceBattleData;
class cServerBattleCastleComponent;
struct GSOperatorEntry;

// The map editor's name for a resource scenario (eScenarioType_Battle the other).
constexpr int32_t eScenarioType_Kingdom = eScenarioType_Resource;

// The scenario file of a name (without folder or extension), and its preview image.
constexpr const char16_t* kScenarioFileFormat = u"Scenarios\\%s.txt";
constexpr const char16_t* kScenarioPreviewFormat = u"Scenarios\\PreviewMaps\\%s.tga";

// Edit modes (the mode byte).
enum : int32_t
{
    EDIT_KINGDOM_MAP = 1,
    EDIT_COMBAT_MAP = 2,
    EDIT_CASTLE = 3,
};

// Edit action bits.
enum : int32_t
{
    EDIT_ELEVATION = 0x00001,
    EDIT_TERRAIN = 0x00002,
    EDIT_BUILDINGS = 0x00004,
    EDIT_SPRITES = 0x00008,
    EDIT_RIVER_PROPERTIES = 0x00010,
    EDIT_BORDER_POSTS = 0x00020,
    EDIT_DELETE = 0x00040,
    EDIT_OTHERS = 0x00080,
    EDIT_RIVER_DELETE = 0x00100,
    EDIT_ACTION_CREATE_REGIONS = 0x00400,
    EDIT_ACTION_CREATE_KINGDOMS = 0x00800,
    EDIT_ACTION_CREATE_ESTATES = 0x01000,
    EDIT_ACTION_CREATE_HOUSES = 0x02000,
    EDIT_ACTION_SCENARIO_VASSAL = 0x04000,
    EDIT_ACTION_PARCEL_DEVELOPMENT = 0x08000,
    EDIT_ACTION_KINGDOM_VARIABLES = 0x10000,
    EDIT_ACTION_REGION_VARIABLES = 0x20000,
    EDIT_ACTION_KNIGHT_PLACEMENT = 0x40000,
    EDIT_ACTION_CASTLE_PLACEMENT = 0x80000,
};

// Brush sizes and shapes, elevation sub-modes.
enum : int32_t
{
    BRUSH_SMALL = 0,
    BRUSH_MEDIUM = 1,
    BRUSH_LARGE = 2,
    BRUSH_XLARGE = 3,
    BRUSH_XXLARGE = 4,
    BRUSH_ROUND = 0,
    BRUSH_SQUARE = 1,
    ELEVATION_NORMAL = -1,
    ELEVATION_SMOOTH = 0,
    ELEVATION_NOISE = 1,
    ELEVATION_AUTOSMOOTH = 2,
    ELEVATION_EYEDROPPER = 3,
};

using cEditorTile = std::pair<int32_t, int32_t>;

// One brush: its diameter and the tile offsets of its round shape.
class cEditorBrush
{
public:
    // The rows of the round shape: from column c with w0 tiles, growing two a
    // row up to the diameter, w0 rows at full width, then shrinking.
    void Build(int32_t c, int32_t w0);
    bool Contains(int32_t x, int32_t y) const;

    int32_t m_iDiameter = 1;
    std::vector<cEditorTile> m_Points;
};

// The level fill's scratch, kept between fills.
class cTerrainLevelFill
{
public:
    // The region of tiles of variant V reached from (x, y) over the eight
    // neighbours gets its water levels from its edge inwards; false without a
    // map.
    bool Fill(cBaseMap* pMap, int32_t x, int32_t y, int32_t V);
    void Free();

    int32_t m_iWidth = -1, m_iHeight = -1;
    cBaseMap* m_pMap = nullptr;
    std::vector<int32_t> m_Stamps;
    std::vector<int32_t> m_Queue;
    std::vector<uint8_t> m_Levels;
    std::vector<uint8_t> m_FormerTypes;
    static int32_t s_iStamp;
};

// For layer values 16..31 of the bitmap import: the water level and variant;
// the value becomes 4. False for other values.
bool DecodeWaterLevelLayer(int32_t& value, int32_t& level, int32_t& variant);
// 8 for the variants 0x40 and 0x20, else 0.
int32_t GetWaterLevelCount(int32_t variant);

// 0 while a mouse stroke runs, so that its actions share one group.
extern uint8_t gUndoStrokeClosed;
// Roads shown in the editor.
extern uint8_t gShowRoads;
// The tile grid drawing: 0, 2 or 3.
extern int32_t gTileGridMode;
int32_t& TileGridMode();
void CycleTileGridMode();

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

    // ---- state
    // Back to the reset values of the tools (undo stack, brushes and castle
    // layout kept; the layout emptied). The edit mode is cGame::SetMapEditorMode's.
    void Reset();
    // The mode byte that cGame::IsMapEditorActive reads.
    int8_t GetEditMode() const { return m_cEditMode; }
    void ClearEditName() { m_pszEditName.reset(); }
    void SetEditName(const char* pName);
    const char* GetEditName() const { return m_pszEditName.get(); }

    // 0 none, 1 the kingdom map (and scenario) editor, 2 the combat map
    // editor, 3 the castle editor.
    int8_t m_cEditMode = 0;
    int32_t m_iEditActions = 0;
    int8_t m_cBrushSize = 0;
    int32_t m_iBrushShape = BRUSH_SQUARE;
    int32_t m_iEditCastleComponent = -1;
    int32_t m_iEditCastleComponentRotation = 0;
    int32_t m_iCursorX = -1, m_iCursorY = -1;
    cFixed m_Rotation;
    float m_fPlacementScale[3] = {1.0f, 1.0f, 1.0f};
    float m_fPlacementOffset[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_iSpriteTypeID = -1;
    float m_fEditorElevation = 0.0f;
    cEditorBrush m_Brushes[5];
    std::unique_ptr<cUndo> m_pUndo;
    cTerrainLevelFill m_LevelFill;
    int32_t m_iEditorDensity = 0;
    std::vector<cEditorTile> m_Points;
    uint8_t m_bPlacementValid = 0;
    std::vector<const char*> m_ObjectList;
    std::unique_ptr<char[]> m_pszEditName;
    std::vector<cClientGameObject*> m_Selection;
    uint8_t m_bRegionLevel = 1;
    int32_t m_iKnightVassalID = -1;
    uint8_t m_bLayoutDirty = 0;
    // The scenario editor's current parcel (the last one whose values were
    // shown or that a castle was placed on); null none.
    cParcelRegion* m_pParcelRecord = nullptr;
    // A river picked outside the river editor; null none.
    cRiver* m_pCurrentRiver = nullptr;
    // The river editor (EDIT_RIVER_PROPERTIES), re-initialised by Reset.
    std::unique_ptr<cRiverEditor> m_pRiverEditor;
    // The river camera (straight down, turned by 45 degrees), then the river
    // editor's overlay.
    void RenderRiverMode();
    // The procedure run after each mouse action and each undo (null none).
    GSObject m_EditCallback;

    // ---- mouse (only while an editor is active; x, y the tile picked)
    bool OnLeftButtonDown(int32_t x, int32_t y);
    bool OnMouseMove(int32_t x, int32_t y);
    bool OnLeftButtonUp(int32_t x, int32_t y);
    bool OnEditorRightClick(int32_t x, int32_t y);
    // CB_UNDOBUTTON on the stack and the edit callback run, when one is set.
    void RunEditCallback();

    // ---- brushes
    // The brush rectangle at the cursor, clamped to the map; both ends are
    // covered.
    bool GetBrushRect(const cBaseMap& map, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1) const;
    // Whether the brush takes tile (x, y) of the rectangle with corner (x0, y0).
    bool BrushCovers(int32_t x, int32_t y, int32_t x0, int32_t y0) const;
    // The tiles the brush covers at the cursor, row by row.
    std::vector<cEditorTile> GetBrushTiles(const cBaseMap& map) const;
    void RebuildBrush(int32_t index);

    // ---- elevation, terrain, border posts
    void ElevationTool();
    void SetBrushElevation(float E);
    void SmoothElevation();
    void NoiseElevation();
    void AutoSmoothElevation(float E);
    void BlendTileElevation(cBaseMap& map, int32_t x, int32_t y, float target, float weight);
    void PickElevation();
    void ShowElevationReading(int32_t value);
    void PaintTerrain();
    void BorderPostTool();
    void SetParcelSeedTile(int32_t parcel, int32_t sizeCode, int32_t x, int32_t y);
    void SetParcelCastleSite(int32_t parcel, int32_t sizeCode, int32_t x, int32_t y);
    void ClearParcelSeedTile(int32_t parcel);
    void ClearParcelCastleSite(int32_t parcel);

    // ---- scenario tools (kingdom map)
    void RegionTool();
    void KingdomTool();
    void EstateTool();
    void VassalTool();
    void SelectKnightForPlacement();
    void PlaceKnightStart();
    void ShowParcelValues();
    // The house tool (the selected house's home regions and kingdoms) and
    // the castle placement tool (the scenario editor's castle list).
    void HouseTool();
    void CastlePlacementTool();

    // ---- objects, roads, rivers and fords
    void PlaceAtBrush();
    void PaintTerrainVariant(int32_t code);
    void PaintTerrainLevel();
    void AddRoadRiverFord();
    void RemoveRoadRiverFord();
    void DrawRoads(bool bAdd);
    void DrawRiver(bool bAdd);
    void DrawFords(bool bAdd);
    void OnEditorLeftDrag();
    void OnEditorRightDrag();
    void PickTileLayer();
    void PickParcel();
    void DeleteObjectsAtCursor();
    void SelectObjectsAtTile(int32_t x, int32_t y);
    // Adds the objects inside the quadrilateral of four ground points (world
    // x, y, z; corner order around the rectangle) to the selection.
    void SelectObjectsInScreenRect(const float corners[4][3], cBaseMap* pMap);
    // Deletes the selection; with bRecord each object can be placed anew by
    // an undo.
    void DeleteSelected(bool bRecord);
    // The object list: kind -1 the types of map field key, 9 those of kind 9
    // and 10, any other the types of that kind; sorted by their order.
    int32_t FillMapObjectList(int32_t key, int32_t kind);
    // Run when a map is saved: a combat map object at or below (0, 0) is
    // reported once, each such object logged.
    static void CheckObjectsAtOrigin();
    static bool s_bOriginReported;
    // The river being edited is deleted; its undo actions go first.
    void DeleteCurrentRiver();

    // ---- castle pieces (the castle editor's own tools come with it)
    bool PlaceCastlePiece(const char* pName, int32_t x, int32_t y, int32_t kind, cFixed rotation, uint8_t byte);
    // Undo of a piece placed in the castle editor.
    void UndoCastlePiece(cClientGameObject* pObject);
    // The layout cell of a castle component's client object; (-1, -1) else.
    void GetCastlePieceCell(const cClientGameObject* pObject, int32_t& x, int32_t& y) const;

    // ---- drawing
    void Render();
    // The two debug lines (empty texts for absent names).
    void FormatDebugLines(std::u16string& first, std::u16string& second) const;
    void DrawDebugInfo();
    // The tiles the tool's highlight covers this frame.
    std::vector<cEditorTile> GetHighlightTiles() const;
    // The highlight of each tool, added to tiles.
    void HighlightBrush(const cBaseMap& map, std::vector<cEditorTile>& tiles) const;
    void HighlightObjectFootprint(const cBaseMap& map, std::vector<cEditorTile>& tiles) const;
    void HighlightCastlePiece(const cBaseMap& map, std::vector<cEditorTile>& tiles) const;
    void HighlightCursorTile(std::vector<cEditorTile>& tiles) const;
    void HighlightSprites(const cBaseMap& map, std::vector<cEditorTile>& tiles) const;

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
    // Empties the castle layout and destroys the editor's battle; the battle
    // system no longer names it.
    void DestroyBattleServer();
    cServerBattle* m_pBattle = nullptr;

    // ---- the castle editor (edit mode 3)
    // Every castle component of the object list is reset, its surroundings
    // marked and, with applyVariance, given the cultural variance; with
    // traceMoat the moat is traced and the ground layers painted. Counted.
    void RefreshCastlePieces(bool traceMoat = false, bool applyVariance = false);
    int32_t m_iCastlePieceRefreshes = 0;
    // The palette: the component types of the kind, sorted; the count.
    int32_t FillComponentList(int32_t kind);
    void SelectComponent(int32_t index);
    void SetSelectedName(const char* pName) { SetEditName(pName); }
    void EndPlacement();
    // The R key: the next piece is placed a quarter turn further round.
    void TurnCastlePlacement();
    void OnCastleEditorClick();
    // The placement rules for the type named by the edit name.
    bool CanPlace(int32_t x, int32_t y, cFixed rotation);
    bool CanPlaceAtCursor(int32_t x, int32_t y);
    bool CheckWallPlacement();
    bool CheckTowerPlacement();
    bool CheckGatePlacement();
    bool CheckKeepPlacement();
    bool CheckWallRing(int32_t ring, int32_t x, int32_t y);
    bool CheckTowerRing(int32_t ring, int32_t x, int32_t y);
    bool CheckGateRing(int32_t ring, int32_t x, int32_t y);
    bool CheckKeepRing(int32_t ring, int32_t x, int32_t y);
    bool NeighbourAllows(int32_t x, int32_t y, const cCastleComponentType* pNewType, int32_t direction,
                         cFixed rotation);
    // The layout's piece (its anchor cell) whose footprint covers the map
    // tile, null when none.
    const cCastleLayoutPiece* FindLayoutPieceAt(int32_t x, int32_t y) const;
    // The pieces just before and after a wall, and those at the cursor's ends.
    std::pair<const cCastleLayoutPiece*, const cCastleLayoutPiece*> GetWallEnds(const cCastleLayoutPiece& wall) const;
    std::pair<const cCastleLayoutPiece*, const cCastleLayoutPiece*> GetCursorEnds() const;
    void ToggleAttachment(const char* pName, int32_t x, int32_t y);
    void ToggleGround(const char* pName, int32_t x, int32_t y);
    void FlipWallRun(int32_t x, int32_t y);
    int32_t SelectPiece(int32_t index);
    // False when a piece could not be deleted (nothing more is tried).
    bool RemoveAllPieces();
    int32_t CountGarrisons();
    void ApplyCulturalVariance();
    void PlaceCurrentLayout();
    bool SaveLayout(const char16_t* path);
    bool LoadLayout(const char16_t* path);
    void CreatePreview();
    void ReleasePreview();
    void MovePreview(const float position[3], cFixed rotation);
    void UpdatePreview();
    bool HasPreview() const;
    // The editor's layout, made when missing.
    cEditorCastleLayout& CastleLayout();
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
// The castle editor's palette, layout, moat and dialog functions.
extern const GSOperatorEntry g_CastleEditorFunctions[];

// The editors' script functions (seteditmode .. SetExactElevationFromMapEd).
extern const GSOperatorEntry g_MapEditorFunctions[];
