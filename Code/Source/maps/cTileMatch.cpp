// The tile matching pass of cTileMap: graphics for every used layer and overlay
// value of a rectangle of tiles.
#include "maps/cTileMap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/CrtRand.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTileset.h"

namespace
{
// Top bit of a stored graphic: set means that no graphic has been chosen yet. The overlay's -1
// becomes 0xFFFF as uint16_t, so IsUnmatched works for layers and overlays alike.
constexpr uint16_t kUnmatched = 0x8000;
constexpr int16_t kNoOverlayGraphic = -1;
constexpr uint8_t kAbsent = 255;
constexpr int32_t kEdgeTerrainA = 1;
constexpr int32_t kEdgeTerrainB = 2;
constexpr int32_t kRiverPage = 5;
// Overlay bytes hold the value plus 1, with 0 for none, so this value is stored as the byte 6 on
// page 5.
constexpr int32_t kRiverValue = 5;
constexpr uint16_t kFordFlag = 0x0080;
// Ford graphics on the river page: vertical run pairs and their odd end, then the
// horizontal ones.
constexpr int16_t kFordVertical[2] = {164, 165};
constexpr int16_t kFordVerticalEnd = 154;
constexpr int16_t kFordHorizontal[2] = {148, 149};
constexpr int16_t kFordHorizontalEnd = 170;

// The entries are 16 * r + c for r and c from 0 to 3.
const uint16_t kEdgeGraphics[16] = {0, 1, 2, 3, 16, 17, 18, 19, 32, 33, 34, 35, 48, 49, 50, 51};
// Directions run clockwise from the row above: 0 is up, 2 right, 4 down and 6 left. The pattern
// bits, the pattern bytes and the fixed offsets in NeighbourLayers share this order and must
// change together.
const int32_t kMatchStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int32_t kMatchStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Layer and overlay graphics unmatched; macro bytes and overlay values stay.
void ClearGraphics(cMapTile& t)
{
    std::fill(std::begin(t.layerGraphic), std::end(t.layerGraphic), kNoLayerGraphic);
    std::fill(std::begin(t.overlayGraphic), std::end(t.overlayGraphic), kNoOverlayGraphic);
}

// Bit d set: the layers around[d] hold layer t.
inline uint32_t PatternBits(const uint32_t around[8], int32_t t)
{
    // Shifting the layer down to bit 0 and then up to bit d keeps one bit per direction. If only
    // neighbours 0 and 2 hold layer t, the result is 1 + 4 = 5; if all eight do, it is 0xFF.
    auto has = [t, around](int32_t d) { return ((around[d] >> t) & 1u) << d; };
    return has(0) | has(1) | has(2) | has(3) | has(4) | has(5) | has(6) | has(7);
}

bool IsUnmatched(uint16_t g)
{
    return (g & kUnmatched) != 0;
}

// Walks graphics in order, taking weight(g) from r; the first after which r is at
// most 0 is chosen. r lies below the sum of the weights.
template <class tList, class tWeight>
size_t PickByWeight(const tList& list, int32_t r, tWeight&& weight)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        // With weights 3 and 5, r runs from 0 to 7: 0 to 3 give index 0, and 4 to 7 leave 1 to 4
        // after the first step and give index 1.
        r -= weight(list[i]);
        if (r <= 0)
            return i;
    }
    // Not reached while r lies below the sum. An empty list would wrap to a huge index here, so
    // callers draw only after finding a total above 0.
    return list.size() - 1;
}
}

// Space for a macro tile whose top left corner is the tile being matched. maxW, maxH and budget
// are upper limits, xEnd and yEnd the last column and row to scan (inclusive), and measuredW and
// measuredH an exact size that is compared for equality.
struct cTileMap::sMacroRoom
{
    int32_t maxW = 0;
    int32_t maxH = 0;
    int32_t xEnd = 0;
    int32_t yEnd = 0;
    int32_t measuredW = 0;
    int32_t measuredH = 0;
    int32_t surrounding = -1;
    int32_t budget[258];        // per column of the macro room, 0..maxW; set with the room
};

// The graphics of one match result with their weights, in result order.
struct cTileMap::sRuleMatch
{
    // Points into sMatchState::graphics, which may move when Fill appends to it. A match is
    // therefore good only until the next Lookup; MatchRect uses each one up before it asks for
    // another.
    const std::pair<int32_t, int32_t>* graphics = nullptr;   // (graphic, weight)
    int32_t count = 0;
    int32_t weight = 0;   // their sum
};

// What one matching pass looks up again and again. The tile set does not change
// while the pass runs, so a match result depends only on the terrain type and the
// neighbour pattern, which for a layer is one bit per direction (the neighbour, or
// the tile itself at the grid's edge, has the layer): 256 patterns per type, each
// matched against the rules once.
struct cTileMap::sMatchState
{
    cTileset* pTileset = nullptr;
    tTileMatchCallback pCallback = nullptr;
    void* pUser = nullptr;
    bool hasRoom[kTileLayers] = {};   // macro tiles larger than 1 x 1
    int32_t maxW[kTileLayers] = {};
    int32_t maxH[kTileLayers] = {};
    std::vector<cTilesetMacroTile>* pMacros[kTileLayers] = {};
    std::vector<cTilesetMacroTile*> eligible;   // scratch of ChooseLayerGraphic

    // One cached result: the range first to first + count - 1 in graphics. Offsets are kept
    // instead of pointers because that vector reallocates as it grows.
    struct sEntry
    {
        bool ready = false;
        int32_t weight = 0;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    std::unique_ptr<sEntry[]> entries[kTileLayers];   // 256 per type, made on first use
    std::vector<std::pair<int32_t, int32_t>> graphics;

    // Serves a pattern from the cache and runs the rules only on its first use. t must be a
    // defined type below kTileLayers and bits must be below 256, as neither is checked here.
    sRuleMatch Lookup(int32_t t, uint32_t bits)
    {
        const sEntry* e = entries[t] ? &entries[t][bits] : nullptr;
        if (!e || !e->ready)
            e = &Fill(t, bits);
        return {graphics.data() + e->first, int32_t(e->count), e->weight};
    }

    // Turns the bits back into the eight pattern bytes the rules expect, t where the layer is
    // present and kAbsent elsewhere, then copies the outcome out of the type's rules. The copy is
    // needed because the next pattern of the same type reuses those tables.
    sEntry& Fill(int32_t t, uint32_t bits)
    {
        if (!entries[t])
            entries[t].reset(new sEntry[256]);
        sEntry& e = entries[t][bits];
        {
            uint8_t pattern[8];
            for (int32_t d = 0; d < 8; ++d)
                pattern[d] = (bits >> d) & 1 ? uint8_t(t) : kAbsent;
            const cTilesetMatchRules* pMatch = pTileset->CalculateMatches(t, pattern);
            if (!pMatch || pMatch->matchResult.empty())
                pTileset->CalculateBaseMatches(t);
            // Both leave their tables in the type's rules.
            pMatch = pTileset->GetRules(t);
            e.first = uint32_t(graphics.size());
            for (int32_t g : pMatch->matchResult)
            {
                // matchWeight is indexed by the graphic number, not by the position in
                // matchResult.
                graphics.emplace_back(g, pMatch->matchWeight[g]);
                e.weight += pMatch->matchWeight[g];
            }
            e.count = uint32_t(graphics.size()) - e.first;
            // Set for an empty result too, so such a pattern is not matched again. Its weight
            // stays 0, which leads ChooseLayerGraphic to the default graphic unless a macro tile
            // fits.
            e.ready = true;
        }
        return e;
    }
};

// The corners are inclusive, hence the - 1. A grid of width or height 0 gives an end below the
// start, and MatchRect returns at once.
void cTileMap::Match(cTileset* pTileset, cOverlayTileset* pOverlay, tTileMatchCallback pCallback, void* pUser)
{
    MatchRect(pTileset, pOverlay, 0, 0, m_iWidth - 1, m_iHeight - 1, pCallback, pUser);
}

// Clears the rectangle and the whole of each macro tile that reaches into it, since a block with
// only some of its cells rematched would no longer fit together. The corners are passed by
// reference and grow to take in those blocks, so that the caller rematches the cleared cells
// outside its own rectangle too. They must already lie within the grid.
void cTileMap::ClearMacroTilesInRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
{
    // (The whole grid is cleared by MatchRect itself, without the macro bookkeeping.)
    auto clear = [](cMapTile& t) {
        t.macroWidth = t.macroHeight = t.macroColumn = t.macroRow = 0;
        ClearGraphics(t);
    };
    int32_t gx0 = x0, gy0 = y0, gx1 = x1, gy1 = y1;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
        {
            cMapTile& t = GetTile(x, y);
            // Also taken by the remaining cells of a block cleared earlier in this loop, as their
            // macro sizes are 0 by then.
            if (t.macroWidth <= 1 && t.macroHeight <= 1)
            {
                clear(t);
                continue;
            }
            // The block's bounds follow from this cell's place in it: at x = 5 with column 1 and
            // width 3 it covers 4 to 6. They are worked out before the loop below, which zeroes
            // the macro bytes of t as well.
            const int32_t ox = std::max(0, x - t.macroColumn);
            const int32_t oy = std::max(0, y - t.macroRow);
            const int32_t ex = std::min(m_iWidth - 1, x - t.macroColumn + t.macroWidth - 1);
            const int32_t ey = std::min(m_iHeight - 1, y - t.macroRow + t.macroHeight - 1);
            for (int32_t my = oy; my <= ey; ++my)
                for (int32_t mx = ox; mx <= ex; ++mx)
                    clear(GetTile(mx, my));
            gx0 = std::min(gx0, ox);
            gy0 = std::min(gy0, oy);
            gx1 = std::max(gx1, ex);
            gy1 = std::max(gy1, ey);
        }
    // Written back only now, because the loops above use x0 to y1 as their bounds. Cells that
    // joined only through the larger rectangle keep their graphics, and the matching pass skips
    // them.
    x0 = gx0;
    y0 = gy0;
    x1 = gx1;
    y1 = gy1;
}

// Fills around with the layer masks of the eight neighbours in kMatchStep order. A neighbour
// outside the grid is replaced by the tile itself, so the border of the map does not count as the
// end of a terrain.
inline void cTileMap::NeighbourLayers(int32_t x, int32_t y, uint32_t around[8]) const
{
    // An inner tile has all eight neighbours, so fixed offsets from its address do without the
    // bounds tests. One row is w cells, which makes c[1 - w] the cell up and to the right.
    if (x > 0 && y > 0 && x < m_iWidth - 1 && y < m_iHeight - 1)
    {
        const cMapTile* c = &m_pTiles[x + y * m_iWidth];
        const int32_t w = m_iWidth;
        around[0] = c[-w].usedLayers;
        around[1] = c[1 - w].usedLayers;
        around[2] = c[1].usedLayers;
        around[3] = c[w + 1].usedLayers;
        around[4] = c[w].usedLayers;
        around[5] = c[w - 1].usedLayers;
        around[6] = c[-1].usedLayers;
        around[7] = c[-w - 1].usedLayers;
        return;
    }
    for (int32_t d = 0; d < 8; ++d)
    {
        int32_t nx = x + kMatchStepX[d], ny = y + kMatchStepY[d];
        if (nx < 0 || ny < 0 || nx >= m_iWidth || ny >= m_iHeight)
            nx = x, ny = y;
        around[d] = GetTile(nx, ny).usedLayers;
    }
}

// Gives a tile at the rim of its layer one of the 16 edge graphics. A tile surrounded by the layer
// on all sides stays unmatched for the main pass. A random number is drawn only when a graphic is
// placed, so the order of the calls affects the later choices.
void cTileMap::PlaceEdgeGraphic(int32_t x, int32_t y, int32_t layer)
{
    cMapTile& tile = GetTile(x, y);
    if (!HasLayer(x, y, layer) || !IsUnmatched(tile.layerGraphic[layer]))
        return;
    // A neighbour outside the grid stands in as the tile itself, which has the layer.
    uint32_t around[8];
    NeighbourLayers(x, y, around);
    if (PatternBits(around, layer) != 0xFF)
        tile.layerGraphic[layer] = kEdgeGraphics[CrtRand() % 16];
}

// Counts how far layer t runs to the right of x and, if that is more than one tile, down from y.
// The counts serve the equality test in ChooseLayerGraphic; the upper limits come from
// FitMacroColumns.
void cTileMap::MeasureMacroSpace(int32_t t, int32_t x, int32_t y, sMacroRoom& room) const
{
    int32_t c = x;
    while (c <= room.xEnd && HasLayer(c, y, t))
        ++c;
    room.measuredW = c - x;
    if (c == m_iWidth - 1 && c == room.xEnd + 1)
        ++room.measuredW;
    room.measuredH = 0;
    if (room.measuredW > 1)
    {
        int32_t r = y + 1;
        while (r <= room.yEnd && HasLayer(x, r, t))
            ++r;
        room.measuredH = r - y;
        if (r == m_iWidth - 1 && r == room.yEnd + 1)
            ++room.measuredH;
    }
    if (room.measuredW > 1 && room.measuredH > 1)
    {
        // A measured size stands for a complete area, so it is dropped to 0 when the layer goes on
        // to the left or, for x == 0, beyond the run on the right.
        const int32_t after = x + room.measuredW;
        const bool continuesLeft = x > 0 && HasLayer(x - 1, y, t);
        const bool continuesRight = x == 0 && after < m_iWidth && HasLayer(after, y, t);
        if (continuesLeft || continuesRight)
            room.measuredW = room.measuredH = 0;
    }
    room.surrounding = -1;
}

// Lowers the room to what the terrain allows, column by column from left to right. maxH only ever
// shrinks on the way and caps each column's budget, so budget[w - 1] is the greatest height for a
// block w columns wide. The scan starts one column left of and one row above the tile, because a
// block must also keep clear of a missing layer there.
void cTileMap::FitMacroColumns(int32_t t, int32_t x, int32_t y, sMacroRoom& room) const
{
    bool edgeMet = false;
    auto cap = [&room](int32_t column, int32_t value) {
        // Columns left of x have no budget entry; they act through maxH alone.
        if (column >= 0 && column <= room.maxW)
            room.budget[column] = std::min(room.budget[column], value);
    };
    for (int32_t col = std::max(x - 1, 0); col <= room.xEnd; ++col)
    {
        for (int32_t row = std::max(y - 1, 0); row <= room.yEnd; ++row)
        {
            if (!HasLayer(col, row, t))
            {
                // One row of the layer must remain between the block and the gap. With y = 20 and
                // the gap at row 23, the height is limited to 2; a gap at row 21 or above gives 0.
                room.maxH = std::min(room.maxH, std::max(0, row - y - 1));
                edgeMet = true;
                cap(col - x, room.maxH);
                // The column before the gap is capped as well, which keeps the same margin of one
                // tile at the right side of a block.
                cap(col - x - 1, room.maxH);
                break;
            }
            const bool inBlock = col >= x && col < x + room.maxW && row >= y && row < y + room.maxH;
            // A cell that already has a graphic on this layer must not be overwritten, but it is
            // still the same terrain and needs no margin. With y = 20 and such a cell at row 22,
            // the height may be 2.
            if (inBlock && !IsUnmatched(GetTile(col, row).layerGraphic[t]))
            {
                room.maxH = std::min(room.maxH, std::max(0, row - y));
                cap(col - x, row - y);
                break;
            }
        }
        cap(col - x, room.maxH);
        if (room.maxH == 0)
        {
            // No height is left from this column on, so the width ends before it, and one column
            // earlier once a gap in the layer has been met. The budgets of the columns already
            // passed still apply.
            room.maxW = std::min(room.maxW, std::max(0, edgeMet ? col - x - 1 : col - x));
            return;
        }
    }
}

// Picks the graphic of layer t by weight, from the macro tiles that fit or else from the match
// result. The callback runs for each cell written by either choice, but not for the default
// graphic.
void cTileMap::ChooseLayerGraphic(sMatchState& state, const sRuleMatch& match, int32_t t, int32_t x, int32_t y,
                                  const sMacroRoom& room)
{
    cMapTile& tile = GetTile(x, y);
    int32_t ruleWeight = match.weight;
    int32_t total = ruleWeight;

    std::vector<cTilesetMacroTile>* pMacros = state.pMacros[t];
    std::vector<cTilesetMacroTile*>& eligible = state.eligible;
    eligible.clear();
    if ((room.maxW > 1 || room.maxH > 1 || room.surrounding != -1) && pMacros && !pMacros->empty())
    {
        for (cTilesetMacroTile& m : *pMacros)
        {
            m.eligible = false;
            // Height is tested against the budget of the block's last column, which already
            // includes the limits of the columns before it.
            if ((m.secondType == t && m.width <= room.maxW && m.height <= room.budget[m.width - 1]) ||
                (int32_t(m.secondType) == room.surrounding && m.width == room.measuredW &&
                 m.height == room.measuredH))
            {
                m.eligible = true;
                eligible.push_back(&m);
            }
        }
        if (!eligible.empty())
        {
            // Macro tiles that fit shut out the single graphics: with ruleWeight 0 the test r <
            // ruleWeight below fails for every r. Without one, total equals ruleWeight and the
            // same test holds for every r.
            ruleWeight = 0;
            total = 0;
            for (const cTilesetMacroTile* m : eligible)
                total += m->weight;
        }
    }
    if (total <= 0)
    {
        tile.layerGraphic[t] = uint16_t(state.pTileset->GetDefaultGraphic());
        return;
    }
    const int32_t r = CrtRand() % total;
    if (r < ruleWeight)
    {
        const std::pair<int32_t, int32_t>* graphics = match.graphics;
        const size_t i = PickByWeight(std::span(graphics, size_t(match.count)), r,
                                      [](const std::pair<int32_t, int32_t>& g) { return g.second; });
        // The macro bytes belong to the tile and not to one layer, so the layer matched last
        // decides them.
        tile.macroWidth = tile.macroHeight = 1;
        tile.macroColumn = tile.macroRow = 0;
        tile.layerGraphic[t] = uint16_t(graphics[i].first);
        if (state.pCallback)
            state.pCallback(state.pUser, x, y);
        return;
    }
    const cTilesetMacroTile& m =
        *eligible[PickByWeight(eligible, r - ruleWeight, [](const cTilesetMacroTile* p) { return p->weight; })];
    // k counts in the loop header, so it also advances over cells outside the grid and stays in
    // step with the block's graphics, which lie row by row: in a 2 x 2 block, column 1 of row 1 is
    // graphics[3].
    size_t k = 0;
    for (int32_t row = y; row < y + m.height; ++row)
        for (int32_t col = x; col < x + m.width; ++col, ++k)
        {
            if (col >= m_iWidth || row >= m_iHeight)
                continue;
            cMapTile& c = GetTile(col, row);
            c.macroWidth = m.width;
            c.macroHeight = m.height;
            c.macroColumn = uint8_t(col - x);
            c.macroRow = uint8_t(row - y);
            // The cells ahead now count as matched on this layer, so MatchRect passes over them
            // when it gets there.
            c.layerGraphic[t] = uint16_t(m.graphics[k]);
            if (state.pCallback)
                state.pCallback(state.pUser, col, row);
        }
}

// Matches one overlay page of a tile by the values around it. A direction can hold more than two
// different values here, so the one-bit patterns of sMatchState do not apply and the rules run for
// each tile. If they give nothing, the graphic stays unmatched.
void cTileMap::ChooseOverlayGraphic(cOverlayTileset& overlay, int32_t page, int32_t x, int32_t y)
{
    cMapTile& tile = GetTile(x, y);
    uint8_t pattern[8];
    for (int32_t d = 0; d < 8; ++d)
    {
        int32_t nx = x + kMatchStepX[d], ny = y + kMatchStepY[d];
        if (nx < 0 || ny < 0 || nx >= m_iWidth || ny >= m_iHeight)
            nx = x, ny = y;
        const int32_t v = int32_t(GetTile(nx, ny).overlayValue[page]) - 1;
        // Values above the page number count as the page itself. On page 5 the byte 0 gives
        // kAbsent, byte 3 gives 2, and byte 9 gives 8, cut to 5.
        pattern[d] = v < 0 ? kAbsent : uint8_t(std::min(v, page));
    }
    const cTilesetMatchRules* pMatch = overlay.CalculateMatches(page, pattern);
    if (!pMatch || pMatch->matchResult.empty())
        pMatch = overlay.CalculateBaseMatches(page);
    if (!pMatch || pMatch->matchResult.empty())
        return;
    int32_t total = 0;
    for (int32_t g : pMatch->matchResult)
        total += pMatch->matchWeight[g];
    if (total <= 0)
        return;
    const size_t i =
        PickByWeight(pMatch->matchResult, CrtRand() % total, [pMatch](int32_t g) { return pMatch->matchWeight[g]; });
    tile.overlayGraphic[page] = int16_t(pMatch->matchResult[i]);
}

// Tries four cases in order: a ford above, a ford to the left, a river above, a river to the left.
// True means the tile has its graphic; false sends the caller on to the overlay rules. The river
// cases look only at the neighbour's overlay byte, not at any ford flag.
bool cTileMap::MatchFords(int32_t x, int32_t y)
{
    auto ford = [this](int32_t fx, int32_t fy) { return (GetTile(fx, fy).flags & kFordFlag) != 0; };
    auto river = [this](int32_t rx, int32_t ry) {
        return int32_t(GetTile(rx, ry).overlayValue[kRiverPage]) - 1 == kRiverValue;
    };
    // A run of fords through the tile, from its first tile on: pairs of graphics, an
    // odd last tile its end graphic.
    auto layRun = [this, &ford](int32_t sx, int32_t sy, int32_t dx, int32_t dy, const int16_t pair[2],
                                int16_t end) {
        int32_t length = 0;
        for (int32_t cx = sx, cy = sy; cx < m_iWidth && cy < m_iHeight && ford(cx, cy); cx += dx, cy += dy)
            ++length;
        for (int32_t i = 0; i < length; ++i)
        {
            // A run of 5 downwards gets 164, 165, 164, 165, 154; a run of 4 gets two full pairs
            // and no end graphic.
            const bool oddEnd = (length & 1) && i == length - 1;
            GetTile(sx + i * dx, sy + i * dy).overlayGraphic[kRiverPage] = oddEnd ? end : pair[i & 1];
        }
    };
    cMapTile& tile = GetTile(x, y);
    if (ford(x, y) && y > 0 && ford(x, y - 1))
    {
        // The first tile of a run has no ford before it and may have taken another graphic. Going
        // back to the start lays the run again from there, over earlier choices and over tiles
        // outside the rectangle being matched.
        int32_t top = y;
        while (top > 0 && ford(x, top - 1))
            --top;
        layRun(x, top, 0, 1, kFordVertical, kFordVerticalEnd);
        return true;
    }
    if (ford(x, y) && x > 0 && ford(x - 1, y))
    {
        int32_t left = x;
        while (left > 0 && ford(left - 1, y))
            --left;
        layRun(left, y, 1, 0, kFordHorizontal, kFordHorizontalEnd);
        return true;
    }
    if (y > 0 && river(x, y - 1))
    {
        tile.overlayGraphic[kRiverPage] = kFordVerticalEnd;
        return true;
    }
    if (x > 0 && river(x - 1, y))
    {
        tile.overlayGraphic[kRiverPage] = kFordHorizontalEnd;
        return true;
    }
    return false;
}

// Works in a fixed order: clip, clear, place edge graphics, then match layers and overlays tile by
// tile. Later steps touch only graphics that are still unmatched, so the clearing must come first.
// Without a tile set or overlay set the matching graphics are cleared and stay so.
void cTileMap::MatchRect(cTileset* pTileset, cOverlayTileset* pOverlay, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1, tTileMatchCallback pCallback, void* pUser)
{
    if (!m_pTiles)
        return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_iWidth - 1);
    y1 = std::min(y1, m_iHeight - 1);
    if (x0 > x1 || y0 > y1)
        return;
    const bool whole = x0 == 0 && y0 == 0 && x1 == m_iWidth - 1 && y1 == m_iHeight - 1;

    const int32_t types = pTileset ? std::min(pTileset->GetTypeCount(), int32_t(kTileLayers)) : 0;
    uint32_t definedMask = 0;
    for (int32_t t = 0; t < types; ++t)
        if (pTileset->IsTerrainTypeDefined(t))
            definedMask |= 1u << t;
    const uint32_t edgeMask = definedMask & ((1u << kEdgeTerrainA) | (1u << kEdgeTerrainB));

    // Edge pre-pass, terrain 1 before terrain 2 on each tile. It reads the layers of
    // the neighbours and the tile's own graphics only, so on the whole grid it runs
    // in the clearing loop, tile by tile in the same order.
    auto edges = [this, edgeMask](int32_t x, int32_t y) {
        // layers &= layers - 1 removes the lowest set bit and __builtin_ctz names it, so a mask of
        // 6 yields terrain 1 and then 2.
        for (uint32_t layers = GetTile(x, y).usedLayers & edgeMask; layers; layers &= layers - 1)
            PlaceEdgeGraphic(x, y, __builtin_ctz(layers));
    };
    if (whole)
    {
        for (int32_t y = 0, i = 0; y < m_iHeight; ++y)
            for (int32_t x = 0; x < m_iWidth; ++x, ++i)
            {
                cMapTile& t = m_pTiles[i];
                ClearGraphics(t);
                if (t.usedLayers & edgeMask)
                    edges(x, y);
            }
    }
    else
    {
        // May enlarge x0 to y1; the loops from here on rely on the larger rectangle.
        ClearMacroTilesInRect(x0, y0, x1, y1);
        if (edgeMask)
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x)
                    edges(x, y);
    }

    sMatchState state;
    state.pTileset = pTileset;
    state.pCallback = pCallback;
    state.pUser = pUser;
    for (int32_t t = 0; t < types; ++t)
    {
        if (!(definedMask & (1u << t)))
            continue;
        state.hasRoom[t] = pTileset->GetMacroTileExtent(t, state.maxW[t], state.maxH[t]);
        state.pMacros[t] = pTileset->GetMacroTiles(t);
    }
    const int32_t pages = pOverlay ? std::min(int32_t(kOverlayPages), pOverlay->GetTypeCount()) : 0;

    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
        {
            const uint32_t layers = GetTile(x, y).usedLayers & definedMask;
            if (layers)
            {
                // The layers of the eight neighbours; outside the grid, the tile's own.
                uint32_t around[8];
                NeighbourLayers(x, y, around);
                // The defined layers of the tile, lowest first.
                for (uint32_t left = layers; left; left &= left - 1)
                {
                    const int32_t t = __builtin_ctz(left);
                    // An edge graphic or a macro tile started at an earlier tile may already fill
                    // this layer.
                    if (!IsUnmatched(GetTile(x, y).layerGraphic[t]))
                        continue;
                    const uint32_t bits = PatternBits(around, t);
                    const sRuleMatch match = state.Lookup(t, bits);

                    sMacroRoom room;
                    room.maxW = state.maxW[t];
                    room.maxH = state.maxH[t];
                    if (state.hasRoom[t])
                    {
                        // Near the right or lower border the room shrinks: with a width of 10, x =
                        // 8 and maxW = 3, xEnd is 9 and maxW becomes 1.
                        room.xEnd = std::min(x + room.maxW, m_iWidth - 1);
                        room.yEnd = std::min(y + room.maxH, m_iHeight - 1);
                        room.maxW = std::max(0, std::min(room.maxW, room.xEnd - x));
                        room.maxH = std::max(0, std::min(room.maxH, room.yEnd - y));
                        for (int32_t c = 0; c < room.maxW; ++c)
                            room.budget[c] = room.maxH;
                        // cap accepts columns up to and including maxW, so this entry needs a
                        // value as well.
                        room.budget[room.maxW] = 0;
                        MeasureMacroSpace(t, x, y, room);
                        FitMacroColumns(t, x, y, room);
                    }
                    ChooseLayerGraphic(state, match, t, x, y, room);
                }
            }
            // The eight overlay value bytes at once: most tiles have none.
            uint64_t values;
            static_assert(sizeof values == sizeof(cMapTile::overlayValue));
            // Copying the bytes avoids reading the array through a pointer of another type. Only
            // zero or not zero matters, so byte order has no effect.
            std::memcpy(&values, GetTile(x, y).overlayValue, sizeof values);
            for (int32_t p = 0; p < pages && values; ++p)
            {
                const cMapTile& tile = GetTile(x, y);
                if (tile.overlayValue[p] == 0 || !IsUnmatched(uint16_t(tile.overlayGraphic[p])))
                    continue;
                // When MatchFords finds no case, the tile goes through the ordinary rules like any
                // other overlay.
                if (p == kRiverPage && int32_t(tile.overlayValue[p]) - 1 == kRiverValue && MatchFords(x, y))
                    continue;
                ChooseOverlayGraphic(*pOverlay, p, x, y);
            }
        }
}
