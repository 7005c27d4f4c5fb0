// The resource-level map: map 0 of the map list. A map base with the parcel grid,
// which parcel (1..499) each tile belongs to; 0 = no parcel.
//
// Map record: version (8), the base record, the tile records, the river block, then
// the parcel grid as width x height 32-bit ids (version 6: one byte per tile; below
// 6: none).
#pragma once

#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"

constexpr int32_t kKingdomMapVersion = 8;
constexpr int32_t kMaxParcelId = 499;

class cKingdomMap : public cBaseMap
{
public:
    cKingdomMap();
    ~cKingdomMap() override;

    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
    bool CreateTileIdGrid(int32_t columns, int32_t rows, bool bRematch) override;
    bool BuildTerrainPatches(int32_t patchesPerSide) override;
    void Clear() override;
    void SetTileParcel(int32_t x, int32_t y, int32_t parcel) override;
    int32_t GetParcelAtTile(int32_t x, int32_t y) const override;
    int32_t GetParcelAtTilePoint(float x, float y) const override;
    void Save(cByteWriter& out) override;
    bool Load(cByteReader& in) override;
    bool HasRiverData() const override { return m_iVersion > 7; }
    // Parcel ids from the colours of a bitmap of the grid's size: black and white
    // take their ranks in the colour table but give their tiles no parcel.
    bool BuildParcels(const char16_t* pPath) override;

    cBorderSystem& GetBorderSystem() { return m_BorderSystem; }

    int32_t GetVersion() const { return m_iVersion; }
    bool HasParcelGrid() const { return m_pParcels != nullptr; }

private:
    void FreeParcelGrid();

    int32_t m_iVersion = kKingdomMapVersion;
    int32_t m_iParcelRows = 0;
    int32_t m_iParcelColumns = 0;
    int32_t m_iParcelCount = 0;
    std::unique_ptr<int32_t[]> m_pParcels;
    cBorderSystem m_BorderSystem;
};
