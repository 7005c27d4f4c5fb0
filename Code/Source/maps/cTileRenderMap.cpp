/*
 * Composes blocks of 8 x 8 map tiles into a limited set of slot textures and reuses them as the
 * view moves. UpdateVisibleBlocks frees the slots of blocks that left the view; GetBlockTexture
 * then fills a slot on demand through AcquireSlot, ComposeBlock, DrawTile and DrawCell. Callers
 * keep the slot number, and since a slot can pass to another block they must check it with
 * IsSlotCurrent before using it again. Changed tiles are either marked and recomposed later by
 * RedrawDirtyBlocks or drawn at once. Nothing is composed until Reset has set the blocks per row.
 */
#include "maps/cTileRenderMap.h"

#include <algorithm>
#include <cstring>

#include "maps/cBaseMap.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTileset.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cTexture.h"
#include "shell/util_Game.h"

namespace
{
constexpr uint32_t kComposeBackground = 0xFFFF0000;

// Blends cell g of a columns x rows grid of the source over the target square
// at (dx, dy) of side size, by the source's alpha.
bool BlendCell(cTexture* target, cTexture* source, int32_t columns, int32_t rows, int32_t g, int32_t dx,
               int32_t dy, int32_t size)
{
    if (!source || columns <= 0 || rows <= 0)
        return false;
    const int32_t cw = source->m_sImageWidth / columns, ch = source->m_sImageHeight / rows;
    if (cw <= 0 || ch <= 0)
        return false;
    // Cells are numbered row by row: with 16 columns, g = 18 is column 2 of row 1. g must not be
    // negative.
    const int32_t left = (g % columns) * cw, top = (g / columns) * ch;
    // Only the source is locked here. The target must already be locked by the caller, as
    // ComposeBlock and RedrawTileNow do once for all the cells they draw.
    source->Lock(true);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            // Picks the nearest source pixel, so a cell of any size fits the square: with cw = 64
            // and size = 32, x = 5 reads column 10.
            const uint32_t s = source->GetPixel(left + x * cw / size, top + y * ch / size);
            const uint32_t a = s >> 24;
            if (a == 0)
                continue;
            uint32_t out = s | 0xFF000000u;
            if (a < 255)
            {
                const uint32_t d = target->GetPixel(dx + x, dy + y);
                out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                    // Per channel, source 200 at alpha 128 over 100 gives (25600 + 12700) / 255 =
                    // 150. The result's own alpha is always 255.
                    out |= ((sc * a + dc * (255 - a)) / 255) << shift;
                }
            }
            target->SetPixel(dx + x, dy + y, out);
        }
    source->Unlock();
    return true;
}
}

cBaseMap* cTileRenderMap::GetMap() const
{
    return m_pMap ? m_pMap : gGame.GetCurrentMap();
}

// Overwrites the texture pointers without releasing them, so ReleaseSlotTextures has to run first.
// A slot whose texture could not be made gets no RENDERSLOT_HAS_TEXTURE flag, and the searches
// pass over it.
bool cTileRenderMap::CreateSlotTextures(int32_t count, int32_t size)
{
    if (!g_pMaterialManager)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        m_pTextures[i] = g_pMaterialManager->CreateMaterial(size, size, 1, nullptr, nullptr, false);
        m_Slots[i].flags = m_pTextures[i] ? RENDERSLOT_HAS_TEXTURE : 0;
        m_Slots[i].block = -1;
    }
    return true;
}

// Goes over the full array and not just m_iSlotCount, because Init sets the new count before it
// calls this.
void cTileRenderMap::ReleaseSlotTextures()
{
    for (int32_t i = 0; i < kRenderMapSlots; ++i)
    {
        if (m_pTextures[i])
            m_pTextures[i]->Release();
        m_pTextures[i] = nullptr;
        m_Slots[i] = Slot();
    }
}

bool cTileRenderMap::Init(int32_t count)
{
    count = std::clamp(count, 0, kRenderMapSlots);
    m_iSlotCount = count;
    ReleaseSlotTextures();
    CreateSlotTextures(count, 256);
    m_bInitialised = true;
    return true;
}

// Switches the detail level and drops all composed blocks. The level is checked against the
// texture of type 0 before anything is released, so a refused level leaves the slots as they were.
bool cTileRenderMap::SetTileLevel(int32_t level)
{
    cBaseMap* map = GetMap();
    if (level < 0 || level >= 6 || !map)
        return false;
    const cTileset* tiles = gGame.GetTileset(map->GetTilesetId());
    if (!tiles || !tiles->GetTypeTexture(0, level))
        return false;
    Reset(m_iBlocksPerRow);
    ReleaseSlotTextures();
    m_iSlotCount = level == 0 ? 256 : 1024;
    // Each level halves the side: 256 at level 0, 32 at level 3, 8 at level 5.
    CreateSlotTextures(m_iSlotCount, 256 >> level);
    m_iLevel = uint8_t(level);
    return true;
}

// Empties every slot but keeps its texture. An argument of -1 leaves the row length unchanged.
void cTileRenderMap::Reset(int32_t blocksPerRow)
{
    if (blocksPerRow != -1)
        m_iBlocksPerRow = int16_t(blocksPerRow);
    for (Slot& s : m_Slots)
        s.block = -1;
}

// Takes (column, row) pairs and returns true if the visible set changed. With an equal count it is
// enough that each listed block is already flagged, provided the list has no duplicates.
bool cTileRenderMap::SetVisibleBlocks(const int32_t (*list)[2], int32_t count)
{
    const int32_t row = std::max<int32_t>(m_iBlocksPerRow, 0);
    auto blockOf = [&](int32_t i) { return row * list[i][1] + list[i][0]; };
    if (count == m_iVisibleCount)
    {
        bool same = true;
        for (int32_t i = 0; i < count && same; ++i)
            same = IsBlockVisible(blockOf(i));
        if (same)
            return false;
    }
    std::memset(m_Visible, 0, sizeof m_Visible);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t b = blockOf(i);
        if (b >= 0 && b < kRenderMapBlocks)
            m_Visible[b] |= 1;
    }
    m_iVisibleCount = count;
    return true;
}

// The visible set is stored even while the row length is unset, since SetVisibleBlocks is
// evaluated first. Slots are only freed here; new blocks are composed when their texture is asked
// for.
void cTileRenderMap::UpdateVisibleBlocks(const int32_t (*list)[2], int32_t count)
{
    if (!SetVisibleBlocks(list, count) || m_iBlocksPerRow == -1)
        return;
    for (int32_t i = 0; i < m_iSlotCount; ++i)
        if ((m_Slots[i].flags & RENDERSLOT_HAS_TEXTURE) && m_Slots[i].block >= 0 && !IsBlockVisible(m_Slots[i].block))
            m_Slots[i].block = -1;
}

int32_t cTileRenderMap::FindSlot(int32_t block) const
{
    for (int32_t i = 0; i < m_iSlotCount; ++i)
        if ((m_Slots[i].flags & RENDERSLOT_HAS_TEXTURE) && m_Slots[i].block == block)
            return i;
    return -1;
}

// Tells whether a remembered slot still holds the block. If not, it resets the number to -1, which
// makes the next GetBlockTexture acquire a slot.
bool cTileRenderMap::IsSlotCurrent(int32_t block, int16_t* pSlot) const
{
    const int32_t s = *pSlot;
    if (s >= 0 && s < m_iSlotCount && (m_Slots[s].flags & RENDERSLOT_HAS_TEXTURE) && m_Slots[s].block == block)
        return true;
    *pSlot = -1;
    return false;
}

// Acquires a slot only for -1 and does not compare the block of any other number. After a failed
// acquisition *pSlot stays -1, so the next call tries again.
cMaterial* cTileRenderMap::GetBlockTexture(int32_t block, int16_t* pSlot)
{
    if (m_iBlocksPerRow == -1)
        return nullptr;
    if (*pSlot == -1)
        *pSlot = int16_t(AcquireSlot(block));
    const int32_t s = *pSlot;
    if (s < 0 || s >= kRenderMapSlots || !(m_Slots[s].flags & RENDERSLOT_HAS_TEXTURE))
        return nullptr;
    return m_pTextures[s];
}

int32_t cTileRenderMap::AcquireSlot(int32_t block)
{
    int32_t chosen = -1;
    for (int32_t i = 0; i < m_iSlotCount && chosen < 0; ++i)
        if ((m_Slots[i].flags & RENDERSLOT_HAS_TEXTURE) && m_Slots[i].block == -1)
            chosen = i;
    // With no empty slot left, the last one with a texture is taken over, even if its block is
    // visible. The holder of that block notices through IsSlotCurrent.
    for (int32_t i = m_iSlotCount - 1; i >= 0 && chosen < 0; --i)
        if (m_Slots[i].flags & RENDERSLOT_HAS_TEXTURE)
            chosen = i;
    if (chosen < 0)
        return -1;
    // Emptied before composing, so that a failure leaves a free slot and not one that still claims
    // its old block.
    m_Slots[chosen].block = -1;
    return ComposeBlock(block, chosen) ? chosen : -1;
}

bool cTileRenderMap::ComposeBlock(int32_t block, int32_t slot)
{
    cBaseMap* map = GetMap();
    if (!map || !map->GetTileMap().HasTiles() || m_iBlocksPerRow <= 0 || slot < 0 || slot >= m_iSlotCount)
        return false;
    cTexture* target = m_pTextures[slot] ? m_pTextures[slot]->GetTexture(0) : nullptr;
    if (!target)
        return false;
    // With 16 blocks per row, block 35 is row 2, column 3, and its tiles start at x = 24, y = 16.
    const int32_t row = block / m_iBlocksPerRow, column = block % m_iBlocksPerRow;
    target->Lock(false);
    target->Fill(kComposeBackground);
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i)
            DrawTile(target, column * 8 + i, row * 8 + j);
    target->Unlock();
    m_Slots[slot].block = block;
    return true;
}

bool cTileRenderMap::DrawTile(cTexture* target, int32_t x, int32_t y)
{
    // A cell that cannot be drawn (no texture, a graphic outside the atlas, a tile
    // outside the map) leaves the block's backing colour there; the block itself
    // is still composed.
    cBaseMap* map = GetMap();
    if (!map || !map->ContainsTile(x, y))
        return true;
    const cMapTile& t = map->GetTileMap().GetTile(x, y);
    // Layers are blended from the lowest index up and overlays after them, so later ones cover
    // earlier ones.
    for (int32_t i = 0; i < 16; ++i)
        if (t.layerGraphic[i] != 0xFFFF)
            DrawCell(CELL_LAYER, i, target, x, y);
    for (int32_t p = 0; p < 8; ++p)
        if (t.overlayGraphic[p] != -1)
            DrawCell(CELL_OVERLAY, p, target, x, y);
    return true;
}

bool cTileRenderMap::DrawCell(CellKind kind, int32_t index, cTexture* target, int32_t x, int32_t y)
{
    cBaseMap* map = GetMap();
    const cMapTile& t = map->GetTileMap().GetTile(x, y);
    const int32_t size = GetCellSize();
    const int32_t dx = (x % 8) * size, dy = (y % 8) * size;
    if (kind == CELL_LAYER)
    {
        const cTileset* tiles = gGame.GetTileset(map->GetTilesetId());
        // The cast turns any graphic with the top bit set negative, so unmatched values fail the
        // range test below.
        const int32_t g = int16_t(t.layerGraphic[index]);
        if (!tiles || g < 0 || g >= tiles->GetGraphicColumns() * tiles->GetGraphicRows() ||
            !(t.usedLayers & (1u << index)))
            return false;
        cMaterial* m = tiles->GetTypeTexture(index, m_iLevel);
        return m && BlendCell(target, m->GetTexture(0), tiles->GetGraphicColumns(), tiles->GetGraphicRows(), g, dx,
                              dy, size);
    }
    // Every page draws the same way: roads, rivers, crops, rubble and stumps.
    const cOverlayTileset* overlay = gGame.GetOverlayTileset(map->GetOverlayTilesetId());
    cMaterial* m = nullptr;
    int32_t cell = -1;
    if (!overlay || t.overlayValue[index] == 0 ||
        !overlay->GetGraphicCell(index, int32_t(t.overlayValue[index]) - 1, t.overlayGraphic[index], m_iLevel, m, cell))
        return false;
    return BlendCell(target, m->GetTexture(0), overlay->GetGraphicColumns(), overlay->GetGraphicRows(), cell, dx, dy,
                     size);
}

// Marks the tile's block for RedrawDirtyBlocks. With 16 blocks per row, tile (20, 9) lies in block
// 16 * 1 + 2 = 18. A block without a slot needs no mark, as it is composed afresh when acquired.
void cTileRenderMap::MarkTileDirty(int32_t x, int32_t y)
{
    if (m_iBlocksPerRow <= 0 || x < 0 || y < 0)
        return;
    const int32_t s = FindSlot(m_iBlocksPerRow * (y / 8) + x / 8);
    if (s >= 0 && m_Slots[s].block >= 0)
        m_Slots[s].flags |= RENDERSLOT_REDRAW;
}

// Draws the one tile over the pixels already there, without the background fill of ComposeBlock,
// and leaves any redraw mark in place.
void cTileRenderMap::RedrawTileNow(int32_t x, int32_t y)
{
    if (m_iBlocksPerRow <= 0 || x < 0 || y < 0)
        return;
    const int32_t s = FindSlot(m_iBlocksPerRow * (y / 8) + x / 8);
    if (s < 0)
        return;
    cTexture* target = m_pTextures[s]->GetTexture(0);
    target->Lock(false);
    DrawTile(target, x, y);
    target->Unlock();
}

void cTileRenderMap::RedrawDirtyBlocks()
{
    for (int32_t i = 0; i < m_iSlotCount; ++i)
    {
        Slot& s = m_Slots[i];
        if ((s.flags & RENDERSLOT_HAS_TEXTURE) && (s.flags & RENDERSLOT_REDRAW) && s.block >= 0)
            ComposeBlock(s.block, i);
        // Cleared on every slot, so a mark left on a slot that has since been emptied does not
        // carry over to its next block.
        s.flags &= uint8_t(~RENDERSLOT_REDRAW);
    }
}

// Recomposes each filled slot whether marked or not; redraw marks stay set.
void cTileRenderMap::RedrawAllBlocks()
{
    for (int32_t i = 0; i < m_iSlotCount; ++i)
        if ((m_Slots[i].flags & RENDERSLOT_HAS_TEXTURE) && m_Slots[i].block >= 0)
            ComposeBlock(m_Slots[i].block, i);
}

// The flag makes a second call do nothing until Init has run again.
void cTileRenderMap::Release()
{
    if (!m_bInitialised)
        return;
    ReleaseSlotTextures();
    m_bInitialised = false;
}
