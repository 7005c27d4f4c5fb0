// A kingdom map for the path finder's tests: w x h tiles whose army and ship
// movement grids start with the outer rows and columns blocked and every other
// tile costing the same.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/cPathResult.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"

namespace path_test
{
constexpr uint8_t kBlocked = 255;

class PathMap
{
public:
    // Both grids, border blocked, every other tile iCost.
    void Build(int32_t w, int32_t h, uint8_t iCost = 1) { BuildGrids(m_Map, w, h, iCost); }
    static void BuildGrids(cKingdomMap& map, int32_t w, int32_t h, uint8_t iCost)
    {
        ASSERT_TRUE(map.CreateTileMap(w, h));
        for (cMoveGrid* g : {&map.GetTileMap().GetArmyGrid(), &map.GetTileMap().GetShipGrid()})
        {
            ASSERT_TRUE(g->Allocate(w, h));
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    g->bytes[size_t(y * w + x)] = x == 0 || y == 0 || x == w - 1 || y == h - 1 ? kBlocked : iCost;
        }
    }
    void SetArmyCost(int32_t x, int32_t y, uint8_t cost)
    {
        m_Map.GetTileMap().GetArmyGrid().bytes[size_t(Tile(x, y))] = cost;
    }
    // Every interior tile of the army grid blocked.
    void BlockAll()
    {
        for (int32_t y = 1; y < m_Map.GetHeightInTiles() - 1; ++y)
            for (int32_t x = 1; x < m_Map.GetWidthInTiles() - 1; ++x)
                SetArmyCost(x, y, kBlocked);
    }
    // Tile (x, y) gets parcel(x, y) (0 none); tiles counted, borders rebuilt.
    void SetParcels(const std::function<int32_t(int32_t, int32_t)>& parcel) { SetParcelsOf(m_Map, parcel); }
    static void SetParcelsOf(cKingdomMap& map, const std::function<int32_t(int32_t, int32_t)>& parcel)
    {
        const int32_t w = map.GetWidthInTiles(), h = map.GetHeightInTiles();
        ASSERT_TRUE(map.CreateTileIdGrid(w, h, false));
        cBorderSystem& borders = map.GetBorderSystem();
        borders.ClearTileCounts();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                map.SetTileParcel(x, y, parcel(x, y));
                borders.RecordParcelTile(parcel(x, y), x, y);
            }
        map.RebuildBorders();
    }
    int32_t Tile(int32_t x, int32_t y) const { return m_Map.GetTileIndex(x, y); }
    cKingdomMap m_Map;
};

inline std::vector<int32_t> Moves(const cPathResult& r)
{
    return std::vector<int32_t>(r.m_Moves, r.m_Moves + r.m_info.m_NumMoves);
}

inline cPathRequest Request(int32_t kind, int32_t object, int32_t reply, int32_t from, int32_t to)
{
    return cPathRequest::Of(kind, object, reply, from, to);
}
}  // namespace path_test
