// The game object. Only what other subsystems already call is here so far.
#pragma once

#include <cstdint>

#include "maps/cMapList.h"
#include "maps/cTilesetList.h"

class cBaseMap;

class cBaseGame
{
public:
    virtual ~cBaseGame() = default;

    // A message box owned by the game window and always topmost; returns the answer.
    int32_t MessageBox(const char16_t* pText, const char16_t* pCaption, uint32_t uStyle, bool bAskToDebug);
};

class cGame : public cBaseGame
{
public:
    // The kingdom map, map 0 of the map list; null without a map list.
    cBaseMap* GetKingdomMap() const { return nullptr; }

    // ----- maps and tile sets
    cMapList& GetMapList() { return m_MapList; }
    cTilesetList& GetTilesetList() { return m_Tilesets; }
    cTilesetList& GetOverlayTilesetList() { return m_OverlayTilesets; }
    // The tile set of the id; null outside the list.
    cTileset* GetTileset(int32_t id) const { return m_Tilesets.GetTileset(id); }
    cOverlayTileset* GetOverlayTileset(int32_t id) const { return m_OverlayTilesets.GetOverlayTileset(id); }
    // The tile set assigned to the current map's kind; null without one.
    cTileset* GetCurrentMapTileset() const;

    cMapList m_MapList;
    cTilesetList m_Tilesets{false};
    cTilesetList m_OverlayTilesets{true};
};

extern cGame gGame;
cBaseGame* GetBaseGame();
