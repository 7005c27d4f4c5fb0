// The server side's record of a combat map read from a combat map file: the tiles
// the battle grid is built from, where in the file the rivers begin (so that the
// client's combat map can read them when the player enters the battle), the map
// objects placed on it and the gatehouses of its castle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/cAutoDeploymentManager.h"
#include "core/cFixed.h"

class cBaseMap;
class cCastleLayout;
class cMapObjectType;
class cServerBattleCastleComponent;
class cServerBattleGameObject;

// A map object placed on a combat map: the battle object made for it (null when
// none) and what the placing code gave with it.
struct cCombatMapObject
{
    cServerBattleGameObject* object = nullptr;
    const cMapObjectType* type = nullptr;  // null when the type is unknown
    int32_t kind = 0;                      // map object category: 9 building, 5 battle object
    float position[3] = {0.0f, 0.0f, 0.0f};
    cFixed rotation;
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

// A gatehouse of the castle on the map, found again by its key pair.
struct cCombatMapGatehouse
{
    cServerBattleCastleComponent* component = nullptr;  // not owned
    int32_t key[2] = {0, 0};
    int32_t value = 0;
};

class cServerCombatMap
{
public:
    cServerCombatMap() = default;
    cServerCombatMap(const cServerCombatMap&) = delete;
    cServerCombatMap& operator=(const cServerCombatMap&) = delete;
    // Deletes the battle objects of the owned list (never those of the battle's list).
    ~cServerCombatMap();

    struct sTile
    {
        uint32_t flags = 0;
        float elevation = 0.0f;
        uint16_t usedLayers = 0;
        uint16_t tileId = 0;
    };

    // width x height blank tiles; false (and no tiles) for a size below 1.
    bool ResizeGrid(int32_t width, int32_t height);
    // Nothing outside the grid.
    void SetTileInfo(int32_t x, int32_t y, uint32_t flags, float elevation, uint16_t usedLayers,
                     uint16_t tileId);
    // False (values untouched) outside the grid.
    bool GetTileInfo(int32_t x, int32_t y, uint32_t& flags, float& elevation, uint16_t& usedLayers,
                     uint16_t& tileId) const;

    // The tile (x, y), or null outside the grid.
    sTile* GetTile(int32_t x, int32_t y)
    {
        return x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight ? nullptr
                                                                  : &m_Tiles[size_t(x) + size_t(y) * size_t(m_iWidth)];
    }
    // False when one of the eight neighbours of (x, y) inside the grid has tile
    // flag 0x0100 (a tree), else true.
    bool IsTileClear(int32_t x, int32_t y) const;
    // The castle layout standing on the map, null when none (not owned).
    const cCastleLayout* GetCastleLayout() const { return m_pCastleLayout; }
    void SetCastleLayout(const cCastleLayout* pLayout) { m_pCastleLayout = pLayout; }

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }

    // ---- placed map objects
    // The object with its values joins the battle's list when battleOwned (the
    // record forgets it without deleting it), else the record's own list.
    void AddObject(cServerBattleGameObject* object, const cCombatMapObject& values, bool battleOwned);
    const std::vector<cCombatMapObject>& GetObjectList(bool battleOwned) const
    {
        return battleOwned ? m_PlacedObjects : m_OwnedObjects;
    }
    // The first set-up of the player's battle view on the record: the client
    // objects of every entry of the list that is a building or a battle object
    // of a known type, at the entry's position and rotation.
    void CreateClientObjects(cBaseMap* map, bool battleOwned) const;
    // A later set-up: the battle's entries of a known type are placed again.
    void PlaceObjectsOnMap(cBaseMap* map) const;
    // CreateClientObjects for both lists the first time, PlaceObjectsOnMap after.
    void SetUpClientObjects(cBaseMap* map);

    // ---- gatehouses (the list is made on first use)
    void AddGatehouse(cServerBattleCastleComponent* component, int32_t key0, int32_t key1, int32_t value);
    // The first entry of the key pair, null when none.
    const cCombatMapGatehouse* FindGatehouse(int32_t key0, int32_t key1) const;

    // The file the record was read from and the offset of its river block.
    std::u16string m_pszFileName;
    size_t riverOffset = 0;
    int32_t mapVersion = 0;   // the combat map record's own version

    // The number the combat registry gave the record when it loaded it.
    int32_t m_iMapNumber = 0;
    // The deployment zones, two groups of four, and whether siege companies
    // may be placed on this map.
    cDeploymentZone m_Zones[2][4];
    bool m_bSiegeAllowed = false;

private:
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    std::vector<sTile> m_Tiles;
    const cCastleLayout* m_pCastleLayout = nullptr;
    std::vector<cCombatMapObject> m_OwnedObjects;
    std::vector<cCombatMapObject> m_PlacedObjects;
    std::unique_ptr<std::vector<cCombatMapGatehouse>> m_pGatehouses;
    bool m_bClientObjectsCreated = false;
};
