// The resource-level map: map 0 of the map list. A map base with the parcel grid,
// which parcel (1..499) each tile belongs to; 0 = no parcel.
//
// Map record: version (8), the base record, the tile records, the river block, then
// the parcel grid as width x height 32-bit ids (version 6: one byte per tile; below
// 6: none).
#pragma once

#include "maps/cBaseMap.h"
#include "houses/cParcelRegion.h"
#include "maps/cBorderSystem.h"
#include "maps/cOverviewMap.h"

class cServerResourceArmy;
class cServerResourceParcel;

constexpr int32_t kKingdomMapVersion = 8;
constexpr int32_t kMaxParcelId = 499;

class cKingdomMap : public cBaseMap
{
public:
    cKingdomMap();
    ~cKingdomMap() override;

    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
    // The map when it is a kingdom map, else null: cheaper than a cast that
    // searches the class tree (the region, kingdom and parcel look-ups of
    // every scenario cell come through here).
    static cKingdomMap* Of(cBaseMap* pMap)
    {
        return pMap && pMap->IsKingdomMap() ? static_cast<cKingdomMap*>(pMap) : nullptr;
    }
    // The kingdom overview, made on first use.
    cOverviewMap* GetOverviewMap() override;
    // A failed parcel grid allocation fails the operation.
    bool CreateTileIdGrid(int32_t columns, int32_t rows, bool bRematch) override;
    bool BuildTerrainPatches(int32_t patchesPerSide) override;
    void Clear() override;
    void SetTileParcel(int32_t x, int32_t y, int32_t parcel) override;
    int32_t GetParcelAtTile(int32_t x, int32_t y) const override;
    int32_t GetParcelAtTilePoint(int32_t x, int32_t y) const override;
    void Save(cByteWriter& out) override;
    bool Load(cByteReader& in) override;
    bool HasRiverData() const override { return m_iVersion > 7; }
    // Parcel ids from the colours of a bitmap of the grid's size: black and white
    // take their ranks in the colour table but give their tiles no parcel.
    bool BuildParcels(const char16_t* pPath) override;

    void RebuildBorders() override;
    // "Grid <x>x<y> ft " with the tile size.
    void DrawDebugInfo() override;
    // The editor's brushes: what stands on the tile is removed, then the
    // trees of the layout or the scrub are placed as objects of the resource
    // level and given their client models.
    void PlaceSpriteLayout(int32_t x, int32_t y, int32_t column, uint32_t tileFlag) override;
    // Every tree object standing on the tile goes, with its client model; the
    // tile loses its tree marks.
    void RemoveObjectAtTile(int32_t x, int32_t y);
    void PlaceSpriteScatter(int32_t x, int32_t y, int32_t count) override;
    bool ImportMap(const char16_t* pName, int32_t size) override;
    int64_t GetMapTicks() const override;

    // ---- queries (-1 / null for none)
    // The stored cell, 0 = no parcel (-1 outside the grid).
    int32_t GetRawParcelAtTile(int32_t x, int32_t y) const;
    // The tile under a world point, truncated and clamped to the grid.
    int32_t GetParcelAtPoint(float x, float y) const;
    void PointToTile(float x, float y, int32_t& tx, int32_t& ty) const;
    int32_t GetRegionAtTile(int32_t x, int32_t y) const;
    cServerResourceParcel* FindParcelAt(int32_t x, int32_t y) const;
    cServerResourceParcel* FindCastleParcelAt(int32_t x, int32_t y) const;
    cServerResourceParcel* FindLandingParcelAt(int32_t x, int32_t y) const;
    // The first parcel whose 5 x 5 building square contains the tile.
    cServerResourceParcel* FindParcelBuildingAt(int32_t x, int32_t y) const;
    bool HasTreeFlag(int32_t x, int32_t y) const { return (GetTileFlags(x, y) & 0x100) != 0 && IsValidTile(x, y); }

    // ---- free-tile searches (army grid unless the ship grid is named)
    bool FindFreeAdjacentTile(int32_t sx, int32_t sy, int32_t target[2]) const;
    // A world point on its parcel's approach tile or seed tile moves to the
    // centre of a free tile beside it (a point elsewhere, or with no free tile
    // beside it, stays).
    void MovePointOffParcelSites(float point[3]) const;
    bool FindOpenSeedTile(int32_t point[2]) const;
    bool FindOpenTile(int32_t point[2], int32_t ringLimit) const;
    bool IsOpenLandTile(int32_t x, int32_t y) const;
    bool IsSurroundingOpen(int32_t x, int32_t y, int32_t layer) const;
    bool FindNearestParcelTile(int32_t& parcel, int32_t point[2], int32_t ringLimit) const;
    bool FindNearestTileOfParcel(int32_t parcel, int32_t point[2]) const;
    void FindTileOfSameParcel(int32_t point[2]) const;
    // Blocks army cells outside parcels with a seed tile, and ship cells next to
    // open army cells.
    void RestrictMovementGrids();
    // The parcel regions block their seed-tile patterns in the army grid.
    void BlockSeedTiles();

    // ---- political geography
    void RecordParcelBlocks();
    void ResetParcelRegions();
    void RefreshParcelRegions();
    void AssignRegionsAndKingdoms();
    // After a map file or saved game was loaded: the parcel regions are refreshed,
    // the movement grids restricted and the borders rebuilt (from the parcel grid
    // when the file carried no posts).
    void FinishLoad();

    // ---- clicks (tile coordinates; button 0 left, 1 right)
    bool HandleClick(int32_t x, int32_t y, int32_t button) override;
    bool ArmyClick(cServerResourceArmy* pArmy, int32_t button);
    bool ParcelClick(cServerResourceParcel* pParcel, int32_t button);
    bool LeftClickArmy(cServerResourceArmy* pArmy);
    bool RightClickArmy(cServerResourceArmy* pArmy);
    bool LeftClickParcel(cServerResourceParcel* pParcel);
    bool RightClickParcel(cServerResourceParcel* pParcel);
    bool RightClickLanding(cServerResourceParcel* pParcel);
    bool LeftClickGround(int32_t x, int32_t y);
    bool RightClickGround(int32_t x, int32_t y);
    bool HandleLeftButtonUp(int32_t x, int32_t y) override;
    // A double click at a screen point: the user's combat there opens (see the source).
    bool HandleDoubleClick(int32_t sx, int32_t sy) override;
    // Drag selection over four world corners.
    void SelectInQuad(const float p0[3], const float p1[3], const float p2[3], const float p3[3], int32_t flag) override;
    // A blocking dialog of the click road ("pli_dlg", the scoring screens, the
    // end-game popup) is shown.
    virtual bool IsBlockingDialogShown() const;

    // The armies and ships: moving objects, neither in the registry nor on
    // the terrain patches. The map owns them: clearing the map deletes them.
    cClientObjectList* GetMovingObjectList() const { return m_pMovingObjects.get(); }
    void UpdateClientObjects(float time) override;

    cBorderSystem& GetBorderSystem() { return m_BorderSystem; }
    cParcelRegionlist& GetParcelRegions() { return m_ParcelRegions; }
    const cParcelRegionlist& GetParcelRegions() const { return m_ParcelRegions; }
    cRegionList& GetRegionList() { return m_Regions; }
    cKingdomList& GetKingdomList() { return m_Kingdoms; }

    int32_t GetVersion() const { return m_iVersion; }
    bool HasParcelGrid() const { return m_pParcels != nullptr; }

private:
    void FreeParcelGrid();

    int32_t m_iVersion = kKingdomMapVersion;
    int32_t m_iParcelRows = 0;
    int32_t m_iParcelColumns = 0;
    int32_t m_iParcelCount = 0;
    std::unique_ptr<int32_t[]> m_pParcels;
    cParcelRegionlist m_ParcelRegions;
    cRegionList m_Regions;
    cKingdomList m_Kingdoms;
    cBorderSystem m_BorderSystem;
    std::unique_ptr<cKingdomOverview> m_pOverview;
    std::unique_ptr<cClientObjectList> m_pMovingObjects;
};
