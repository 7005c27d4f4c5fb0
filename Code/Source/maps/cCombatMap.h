// The tactical battle map: maps 1 (combat) and 2 (scratch map) of the map list.
//
// Map record: version (5), the base record (versions 1 to 3 follow it with the old
// combat map name), the tile records, and from version 5 the river block.
#pragma once

#include "maps/cBaseMap.h"
#include "maps/cOverviewMap.h"
#include "core/cFixed.h"

#include <memory>
#include <string>
#include <vector>

class cMessageSystem;

// A facing of -1 turn: none.
constexpr cFixed kNoFacing = cFixed::FromInt(-1);

// What the formation orders need of a company of the user in the open battle.
struct cCombatCompany
{
    int32_t id = 0;
    float x = 0.0f, y = 0.0f;
    cFixed facing;
    int32_t soldiers = 0;
    float speed = 0.0f;     // the lowest speed of its unit types
    bool selected = false;
    bool alive = true;      // has living units
};

// The battle area of a battle: targets are kept one unit inside it.
struct cBattleArea
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};

// The state of a right-button release on the battle map.
struct cRightDragRelease
{
    bool buttonHeld = false;         // the right-button-held flag
    bool paused = false;
    bool movementDisabled = false;   // troop movement disabled by the scenario
    bool consumedByScript = false;   // the scenario's map click took it
    bool tilePicked = false;         // a tile lies under the mouse
    float pressPoint[2] = {};        // the press tile's world position
    cFixed facing = kNoFacing;       // the drag facing
    int32_t targetKind = 0;          // what the cursor classified under the mouse
    int32_t targetId = -1;
    int32_t battle = -1;
    uint8_t* wHeld = nullptr;        // the game object's W-held and W-pressed bytes
    uint8_t* wPressed = nullptr;
};

constexpr int32_t kCombatMapVersion = 5;

class cCombatMap : public cBaseMap
{
public:
    cCombatMap();
    ~cCombatMap() override;

    int32_t GetMapKind() const override { return COMBAT; }
    bool IsCombatMap() const override { return true; }
    cOverviewMap* GetOverviewMap() override;
    // The map's bitmaps "map\bmp\<name>Elev.bmp", "Terrain" and "Roads" that exist,
    // or without a name a blank size x size map; then the terrain patches, the tile
    // render map and the whole overview. True.
    bool ImportMap(const char16_t* pName, int32_t size) override;
    void Clear() override;
    // The frame's passes over the shown battle's objects: its units move,
    // animate, are drawn where their blocks are in view and render their
    // machines' extras; its statics and the map's own objects move and
    // animate.
    void UpdateClientObjects(float time) override;

    // ---- the click road (cCombatMapClicks.cpp)
    // x or y of -1: false; button 0 the left, 1 the right press on the ground.
    bool HandleClick(int32_t x, int32_t y, int32_t button) override;
    bool LeftClickGround(int32_t x, int32_t y);
    // Starts an order drag: the press tile becomes the cursor's anchor, its press
    // time the model clock when the game runs and a selected company of the user
    // exists; the right-button-held flag is set. True.
    bool RightClickGround(int32_t x, int32_t y);
    // The user's companies with living units become selected where highlighted.
    bool HandleLeftButtonUp(int32_t x, int32_t y) override;
    // The orders of the drag (IssueRightDragOrders); false when none could go out.
    bool HandleRightButtonUp(int32_t x, int32_t y) override;
    // The user's companies whose battle objects stand on the ground inside the quad
    // become selected (the editor's selection takes it while the editor is active).
    void SelectInQuad(const float p0[3], const float p1[3], const float p2[3], const float p3[3],
                      int32_t flag) override;
    // A double click on a tile: true unless no tile lies under the point.
    bool HandleDoubleClick(int32_t sx, int32_t sy) override;
    // The help label of what lies under the cursor (GetHoverLabel), shown as the
    // mouse help. True.
    bool ShowHoverInfo(int32_t x, int32_t y) override;
    const std::string& GetLastHoverLabel() const { return m_HoverLabel; }

    // State shared by all combat maps: the right-button-held flag of an order drag
    // (also cleared when the Tab key leaves the combat) and whether the last
    // selection held more siege companies than others.
    static bool IsRightButtonHeld() { return s_bRightButtonHeld; }
    static void ClearRightButtonHeld() { s_bRightButtonHeld = false; }
    static bool IsSiegeSelection() { return s_bSiegeSelection; }
    bool CreateTileIdGrid(int32_t columns, int32_t rows, bool bRematch) override;
    bool BuildTerrainPatches(int32_t patchesPerSide) override;
    void Save(cByteWriter& out) override;
    bool Load(cByteReader& in) override;
    bool HasRiverData() const override { return m_iVersion > 4; }

    // The chunk "CombatMap" of a combat map file read for a battle: the version, then
    // the base record into the server's record, which notes the file and where the
    // river block lies in it (the chunk body starts at bodyOffset of the file).
    bool ReadHeader(cByteReader& in, cServerCombatMap& record, size_t bodyOffset, const std::u16string& fileName);
    // This map from that record, when the player enters the battle.
    bool LoadFromFile(const cServerCombatMap& record);
    // Prepares the map's objects for the combat shown on it; the battle's
    // objects come with the tactical battle, so nothing is prepared yet.
    void SetupCombatObjects() {}

    // ---- orders of the selected companies
    // The drag facing from the press tile to the tile under the mouse: none while the
    // button was held less than 0.5 s; false when no tile is picked.
    static bool GetDragFacing(int32_t pressX, int32_t pressY, bool picked, int32_t x, int32_t y,
                              double heldSeconds, cFixed& facing);
    // The soldier-weighted common facing, kNoFacing when the facings cancel out.
    static cFixed GetGroupFacing(const std::vector<const cCombatCompany*>& companies);
    // The front centre of the group seen along the facing G.
    static void GetGroupAnchor(const std::vector<const cCombatCompany*>& companies, cFixed G, float anchor[2]);
    static void ComputeCompanyTarget(const cCombatCompany& company, const float anchor[2], cFixed G,
                                     const float target[2], cFixed D, float outPos[2], cFixed& outFacing,
                                     bool keepRelativeFacing, const cBattleArea& area);
    static void MoveCompanies(cMessageSystem& messages, int32_t battle, const cBattleArea& area,
                              const std::vector<const cCombatCompany*>& companies, const float target[2],
                              cFixed facing, uint8_t request, bool keepRelativeFacing);
    // The user's companies of the current client battle as the orders read
    // them: position, facing, men, walking speed, selected, alive.
    static std::vector<cCombatCompany> GetUserOrderCompanies();
    // The orders of a right-button release; false when none could be given.
    static bool IssueRightDragOrders(cMessageSystem& messages, const cBattleArea& area,
                                     const std::vector<cCombatCompany>& companies, cRightDragRelease& r);
    // The help label under the cursor: "BL_TERRAIN", "BL_<unit type>" over a company,
    // a castle piece's label (kind 0..3) over the castle; -1 no piece.
    static std::string GetHoverLabel(const char* unitTypeName, int32_t castlePieceKind);

    int32_t GetVersion() const { return m_iVersion; }
    const std::u16string& GetOldName() const { return m_OldName; }

protected:
    bool ReadAfterRecordHeader(cByteReader& in) override;

private:
    int32_t m_iVersion = kCombatMapVersion;
    std::u16string m_OldName;
    std::unique_ptr<cCombatOverview> m_pOverview;
    std::string m_HoverLabel;
    static bool s_bRightButtonHeld;
    static bool s_bSiegeSelection;
    static int32_t s_PressTile[2];  // the tile the order drag began on
};

