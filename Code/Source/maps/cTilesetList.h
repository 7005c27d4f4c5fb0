// The game's list of terrain tile sets, or (of the same shape) of overlay tile
// sets, with the tile set assigned to each map kind (KINGDOM, COMBAT,
// SCRATCH_MAP). A tile set's id is its index; nothing is removed before the game
// is torn down, so ids stay valid.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "maps/cOverlayTileset.h"
#include "maps/cTileset.h"

constexpr int32_t kTilesetMapKinds = 3;

class cTilesetList
{
public:
    // bOverlay: the list makes cOverlayTileset, else cTileset.
    explicit cTilesetList(bool bOverlay) : m_bOverlay(bOverlay) {}

    // A new tile set (not set up, no types); its id, or -1.
    int32_t Add();
    // assigned[kind] = id; false for a kind outside 0..2.
    bool Assign(int32_t id, int32_t kind);
    // assigned[kind]; -1 outside 0..2.
    int32_t GetAssigned(int32_t kind) const;
    // The tile set of the id; null outside the list.
    cTilesetBase* Get(int32_t id) const;
    cTileset* GetTileset(int32_t id) const;
    cOverlayTileset* GetOverlayTileset(int32_t id) const;
    // The tile set assigned to the kind of the current map; null when none.
    cTilesetBase* GetForCurrentMap(int32_t currentKind) const;
    int32_t GetCount() const { return int32_t(m_Tilesets.size()); }

    // Re-creates every tile set's types (rules, macro tiles and definitions go).
    void ResetAll();
    // Forgets and loads the textures of every tile set.
    void LoadAllTextures();
    // Deletes every tile set; the assignments stay.
    void DeleteAll();

private:
    bool m_bOverlay;
    std::vector<std::unique_ptr<cTilesetBase>> m_Tilesets;
    int32_t m_Assigned[kTilesetMapKinds] = {-1, -1, -1};
};
