// The two ways a battle grid is filled (from the tiles of a map, from a combat
// map record) and the battle tuning commands.
#include <cmath>

#include "battle/cBattleGrid.h"
#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "maps/cBaseMap.h"
#include "resource/cServerCombatMap.h"

namespace
{
constexpr uint16_t kTileLayer8Flag = 0x2000;
constexpr uint16_t kTileTreeFlag = 0x0100;
constexpr uint16_t kTileCastleFlag = 0x8000;
constexpr uint32_t kMoatPieceFlag = 0x0100;
constexpr int32_t kBlockedTerrainClass = 7;

// A tile is too steep when the elevation differences between its two
// neighbours along x and along y (0 on the grid's edge) exceed the threshold,
// squared and summed.
bool GridTileTooSteep(const std::vector<float>& elev, int32_t w, int32_t h, int32_t x, int32_t y)
{
    const auto at = [&](int32_t tx, int32_t ty) { return elev[size_t(ty) * size_t(w) + size_t(tx)]; };
    // An edge tile has no neighbour on one side; its 0 also keeps at() inside the vector. With the
    // default threshold of 121, a difference of 11 along one axis alone gives 121 and passes,
    // while 8 along both gives 128 and is too steep.
    const float gx = x > 0 && x < w - 1 ? at(x - 1, y) - at(x + 1, y) : 0.0f;
    const float gy = y > 0 && y < h - 1 ? at(x, y - 1) - at(x, y + 1) : 0.0f;
    return gx * gx + gy * gy > g_BattleGridTuning.m_fSteepnessThreshold;
}

// The cell bits of a movement class: 1, 16, 8, 4 are blocked and the low,
// medium and high penalties; anything else nothing.
uint32_t GridMovementClassBits(int32_t c)
{
    switch (c)
    {
    case 1: return BATTLE_CELL_BLOCKED;
    case 16: return BATTLE_CELL_PENALTY_LOW;
    case 8: return BATTLE_CELL_PENALTY_MED;
    case 4: return BATTLE_CELL_PENALTY_HIGH;
    default: return 0;
    }
}

int32_t GridMovementClass(int32_t layer) { return g_BattleGridTuning.m_MovementClass[layer]; }

std::unique_ptr<cBattleGrid> NewGridFor(int32_t width, int32_t height)
{
    int32_t shift = 0;
    // Refusing here keeps the constructor from being called with a width that has no row shift,
    // and both builders pass the null on.
    if (!cBattleGrid::RowShiftForWidth(width, shift) || height < 1)
        return nullptr;
    return std::make_unique<cBattleGrid>(width, height);
}
}  // namespace

std::unique_ptr<cBattleGrid> cBattleGrid::BuildFromMap(cBaseMap& map)
{
    const int32_t w = map.GetWidthInTiles(), h = map.GetHeightInTiles();
    std::unique_ptr<cBattleGrid> grid = NewGridFor(w, h);
    if (!grid)
        return nullptr;
    // Elevations are gathered before the main loop because the steepness test reads a tile's
    // neighbours, including ones not yet visited.
    std::vector<float> elev(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            elev[size_t(y) * size_t(w) + size_t(x)] = map.GetTileElevation(x, y);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            // Read before the layer is marked below, so a tile with flag 0x2000 is still
            // classified by the layer that was on top beforehand.
            const int32_t layer = map.GetTopTileLayer(x, y);
            if (map.TestTileFlags(x, y, kTileLayer8Flag))
                map.SetTileLayer(x, y, 8, 2);   // marks layer 8 only, the layers above stay
            cBattleCell& cell = grid->GetCell(x, y);
            int32_t c = 0;
            if (layer == 7)
            {
                cell.m_uFlags |= BATTLE_CELL_FIXED;
                c = GridMovementClass(7);
            }
            else if (layer == 8)
            {
                // This 8 is a movement class, not the layer: an isolated tile gets the medium
                // penalty whatever the tuning says, and is neither fixed nor given a terrain class
                // here.
                if (map.IsIsolatedOnLayer8(x, y))
                    c = 8;
                else
                {
                    cell.m_uFlags |= BATTLE_CELL_FIXED;
                    c = GridMovementClass(8);
                    cell.SetTerrainClass(kBlockedTerrainClass);
                }
            }
            else if (layer == 15)
            {
                // Unlike layer 7, this layer does not make the cell fixed, so unforced stamps can
                // still change it unless it is too steep.
                c = GridMovementClass(15);
                cell.SetTerrainClass(kBlockedTerrainClass);
            }
            else if (layer >= 0 && layer < cBattleGridTuning::kLayers)
                c = GridMovementClass(layer);
            // Steepness overrides the movement class, but the fixed bit and terrain class set
            // above remain.
            if (GridTileTooSteep(elev, w, h, x, y))
                cell.m_uFlags |= BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED;
            else
                cell.m_uFlags |= GridMovementClassBits(c);
        }
    grid->SetElevations(elev);
    return grid;
}

std::unique_ptr<cBattleGrid> cBattleGrid::BuildFromCombatMap(cServerCombatMap& record)
{
    const int32_t w = record.GetWidth(), h = record.GetHeight();
    std::unique_ptr<cBattleGrid> grid = NewGridFor(w, h);
    if (!grid)
        return nullptr;
    const cCastleLayout* layout = record.GetCastleLayout();
    int32_t originX = 0, originY = 0;
    if (layout)
        cMapEditor::GetCastleOrigin(0, w, h, originX, originY);
    std::vector<float> elev(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            elev[size_t(y) * size_t(w) + size_t(x)] = record.GetTile(x, y)->elevation;
    // The first of these tile flags picks the movement class (by layer).
    static constexpr struct
    {
        uint16_t flag;
        int32_t layer;
    } kClassFlags[] = {{0x0080, 7}, {0x0040, 6}, {0x0008, 3}, {0x1000, 12},
                       {0x0020, 5}, {0x4000, 14}, {0x0002, 1}, {0x0800, 11}};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            // A reference into the record: the moat flag set below stays in the source after the
            // build.
            cServerCombatMap::sTile& tile = *record.GetTile(x, y);
            // Tiles are shifted into the layout's own square: with an origin of 40, x 42 is column
            // 2. Tiles outside the square have no piece to look up.
            const int32_t col = x - originX, row = y - originY;
            if (layout && col >= 0 && row >= 0 && col < cCastleLayout::kSide && row < cCastleLayout::kSide)
                if (const cCastleLayoutPiece* piece = layout->GetPiece(row * cCastleLayout::kSide + col);
                    piece && (piece->m_uFlags & kMoatPieceFlag))
                    tile.flags |= kTileCastleFlag;
            // Taken after the moat step so that a flag just added already counts in this pass.
            const uint16_t flags = uint16_t(tile.flags);
            cBattleCell& cell = grid->GetCell(x, y);
            // The cases rank castle, steep, tree, then class flags, and the first that applies
            // decides alone. A castle cell is blocked without being fixed, so an unforced stamp
            // can reopen it.
            if (flags & kTileCastleFlag)
            {
                cell.SetTerrainClass(kBlockedTerrainClass);
                cell.m_uFlags |= BATTLE_CELL_BLOCKED;
            }
            else if (GridTileTooSteep(elev, w, h, x, y))
                cell.m_uFlags |= BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED;
            else if (flags & kTileTreeFlag)
                cell.m_uFlags |= record.IsTileClear(x, y) ? BATTLE_CELL_PENALTY_MED
                                                          : BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED;
            else
                for (const auto& k : kClassFlags)
                    if (flags & k.flag)
                    {
                        if (k.flag == 0x0080)
                            cell.m_uFlags |= BATTLE_CELL_FIXED;
                        cell.m_uFlags |= GridMovementClassBits(GridMovementClass(k.layer));
                        // Only the first match counts: flags 0x0042 take layer 6 and never look at
                        // layer 1.
                        break;
                    }
        }
    grid->SetElevations(elev);
    return grid;
}

namespace
{
// limit: its square becomes the threshold.
int32_t SF_SetSteepnessAtWhichImpassabilityOccurs(GSInterpreter* p)
{
    float limit = 0.0f;
    // A limit of 11 stores 121, ready to compare with the squared sum without a square root. If
    // the pop fails, the old threshold stays.
    if (p->PopReal(limit))
        g_BattleGridTuning.m_fSteepnessThreshold = limit * limit;
    return 0;
}

// layer value
int32_t SF_SetBattleMovementPenalty(GSInterpreter* p)
{
    int32_t v[2] = {};
    // The builders copy the class into cell flags, so a change reaches only grids built after it.
    if (PopIndexed<cBattleGridTuning::kLayers>(p, v, 2))
        g_BattleGridTuning.m_MovementClass[v[0]] = v[1];
    return 0;
}
}  // namespace

// The null pair marks the end, so new commands belong before it.
const GSOperatorEntry g_BattleGridFunctions[] = {
    {"SetSteepnessAtWhichImpassabilityOccurs", SF_SetSteepnessAtWhichImpassabilityOccurs},
    {"SetBattleMovementPenalty", SF_SetBattleMovementPenalty},
    {nullptr, nullptr},
};
