// The ground textures of the terrain: one texture per block of 8 x 8 tiles,
// composed on demand from the tile graphics the matching chose (each tile's
// terrain layers in layer order, then its overlay pages) into a fixed pool of
// slots. Slots of blocks that left the view are reused; blocks whose tiles
// changed are composed again on request.
#pragma once

#include <cstdint>

class cBaseMap;
class cMaterial;
class cTexture;

constexpr int32_t kRenderMapBlocks = 4096;
constexpr int32_t kRenderMapSlots = 4096;

// Slot flags.
enum : uint8_t
{
    RENDERSLOT_HAS_TEXTURE = 0x08,
    RENDERSLOT_REDRAW = 0x10,
};

class cTileRenderMap
{
public:
    cTileRenderMap() = default;
    ~cTileRenderMap() { Release(); }
    cTileRenderMap(const cTileRenderMap&) = delete;
    cTileRenderMap& operator=(const cTileRenderMap&) = delete;

    // count slot textures of 256 x 256 (at most 4096).
    bool Init(int32_t count);
    // Level 0..5 (cell sizes 32 >> level); refused unless the current map's
    // tile set has a texture of terrain type 0 at that level.
    bool SetTileLevel(int32_t level);
    // The row width in blocks (-1 keeps it); every slot becomes free.
    void Reset(int32_t blocksPerRow);
    bool SetVisibleBlocks(const int32_t (*list)[2], int32_t count);
    // As SetVisibleBlocks; when the set changed, slots of blocks no longer
    // visible are freed (their textures stay for reuse).
    void UpdateVisibleBlocks(const int32_t (*list)[2], int32_t count);
    // The texture of the block, composing it into a slot when *pSlot is -1;
    // null when there is none.
    cMaterial* GetBlockTexture(int32_t block, int16_t* pSlot);
    // Whether the hinted slot still holds the block; else the hint becomes -1.
    bool IsSlotCurrent(int32_t block, int16_t* pSlot) const;
    void MarkTileDirty(int32_t x, int32_t y);
    // The tile's cell is composed again at the next redraw of dirty blocks
    // when the cache holds a texture for it.
    void RefreshTile(int32_t x, int32_t y) { MarkTileDirty(x, y); }
    void RedrawTileNow(int32_t x, int32_t y);
    void RedrawDirtyBlocks();
    void RedrawAllBlocks();
    void Release();

    int32_t FindSlot(int32_t block) const;
    int32_t AcquireSlot(int32_t block);
    bool ComposeBlock(int32_t block, int32_t slot);
    bool DrawTile(cTexture* pTarget, int32_t x, int32_t y);

    // The map whose blocks are composed (the current map when none is set).
    void SetMap(cBaseMap* p) { m_pMap = p; }
    cBaseMap* GetMap() const;

    int32_t GetBlocksPerRow() const { return m_iBlocksPerRow; }
    int32_t GetSlotCount() const { return m_iSlotCount; }
    int32_t GetSlotBlock(int32_t slot) const { return m_Slots[slot].block; }
    uint8_t GetSlotFlags(int32_t slot) const { return m_Slots[slot].flags; }
    cMaterial* GetSlotTexture(int32_t slot) const { return m_pTextures[slot]; }
    bool IsBlockVisible(int32_t block) const { return block >= 0 && block < kRenderMapBlocks && (m_Visible[block] & 1); }
    int32_t GetLevel() const { return m_iLevel; }
    int32_t GetCellSize() const { return 32 >> m_iLevel; }

private:
    struct Slot
    {
        uint8_t flags = 0;
        int32_t block = -1;
    };
    enum CellKind
    {
        CELL_LAYER,
        CELL_OVERLAY,
    };
    bool DrawCell(CellKind kind, int32_t index, cTexture* pTarget, int32_t x, int32_t y);
    bool CreateSlotTextures(int32_t count, int32_t size);
    void ReleaseSlotTextures();

    int32_t m_iVisibleCount = 0;
    uint8_t m_Visible[kRenderMapBlocks] = {};
    bool m_bInitialised = false;
    uint8_t m_iLevel = 0;
    int16_t m_iBlocksPerRow = -1;
    int32_t m_iSlotCount = 0;
    cMaterial* m_pTextures[kRenderMapSlots] = {};
    Slot m_Slots[kRenderMapSlots];
    cBaseMap* m_pMap = nullptr;
};
