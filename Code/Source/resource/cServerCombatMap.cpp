/*
 * Holds a combat map's tile grid, the objects placed on it and its castle's gatehouses, and makes
 * client objects from the placed ones. The tiles lie row by row in one vector, so ResizeGrid has
 * to run before SetTileInfo can store anything. Placed objects go into one of two lists, and the
 * choice made in AddObject decides later who deletes the battle object and whether a repeated
 * client set-up places it again.
 */
#include "resource/cServerCombatMap.h"

#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObject.h"
#include "maps/cMapObjectDatabase.h"

cServerCombatMap::~cServerCombatMap()
{
    // An entry without a battle object holds null, which delete accepts. m_PlacedObjects is left
    // out because its objects belong to the battle.
    for (cCombatMapObject& o : m_OwnedObjects)
        delete o.object;
}

bool cServerCombatMap::ResizeGrid(int32_t width, int32_t height)
{
    // Emptying the vector first makes resize build every tile blank; otherwise old tiles would
    // survive at indices that mean other positions under a new width.
    m_Tiles.clear();
    m_iWidth = m_iHeight = 0;
    if (width < 1 || height < 1)
        return false;
    m_Tiles.resize(size_t(width) * size_t(height));
    m_iWidth = width;
    m_iHeight = height;
    return true;
}

void cServerCombatMap::SetTileInfo(int32_t x, int32_t y, uint32_t flags, float elevation, uint16_t usedLayers,
                                   uint16_t tileId)
{
    if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight)
        return;
    // On a grid 10 wide, tile (3, 2) is index 3 + 2 * 10 = 23.
    sTile& t = m_Tiles[size_t(x) + size_t(y) * size_t(m_iWidth)];
    t.flags = flags;
    t.elevation = elevation;
    t.usedLayers = usedLayers;
    t.tileId = tileId;
}

bool cServerCombatMap::GetTileInfo(int32_t x, int32_t y, uint32_t& flags, float& elevation, uint16_t& usedLayers,
                                   uint16_t& tileId) const
{
    if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight)
        return false;
    const sTile& t = m_Tiles[size_t(x) + size_t(y) * size_t(m_iWidth)];
    flags = t.flags;
    elevation = t.elevation;
    usedLayers = t.usedLayers;
    tileId = t.tileId;
    return true;
}

bool cServerCombatMap::IsTileClear(int32_t x, int32_t y) const
{
    constexpr uint32_t kTreeFlag = 0x0100;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            const int32_t nx = x + dx, ny = y + dy;
            // The tile itself is skipped, so a tree on (x, y) alone still gives true. Neighbours
            // off the grid don't count: at (0, 0) only (1, 0), (0, 1) and (1, 1) can matter.
            if ((dx || dy) && nx >= 0 && ny >= 0 && nx < m_iWidth && ny < m_iHeight &&
                (m_Tiles[size_t(nx) + size_t(ny) * size_t(m_iWidth)].flags & kTreeFlag))
                return false;
        }
    return true;
}

void cServerCombatMap::AddObject(cServerBattleGameObject* object, const cCombatMapObject& values, bool battleOwned)
{
    cCombatMapObject entry = values;
    // The argument replaces whatever object pointer came in with values.
    entry.object = object;
    (battleOwned ? m_PlacedObjects : m_OwnedObjects).push_back(entry);
}

void cServerCombatMap::CreateClientObjects(cBaseMap* map, bool battleOwned) const
{
    for (const cCombatMapObject& o : GetObjectList(battleOwned))
        if (o.type && (o.kind == MAPOBJ_BL_BUILDING || o.kind == MAPOBJ_BL_OBJECT))
            CreateClientMapObject(*o.type, o.position, o.rotation, o.scale, map);
}

void cServerCombatMap::PlaceObjectsOnMap(cBaseMap* map) const
{
    for (const cCombatMapObject& o : m_PlacedObjects)
        if (o.type)
            CreateClientMapObject(*o.type, o.position, o.rotation, o.scale, map);
}

void cServerCombatMap::SetUpClientObjects(cBaseMap* map)
{
    if (m_bClientObjectsCreated)
        return PlaceObjectsOnMap(map);
    m_bClientObjectsCreated = true;
    CreateClientObjects(map, false);
    CreateClientObjects(map, true);
}

void cServerCombatMap::AddGatehouse(cServerBattleCastleComponent* component, int32_t key0, int32_t key1,
                                    int32_t value)
{
    if (!m_pGatehouses)
        m_pGatehouses = std::make_unique<std::vector<cCombatMapGatehouse>>();
    m_pGatehouses->push_back({component, {key0, key1}, value});
}

// The result points into the vector, so a later AddGatehouse may move the entries and leave it
// dangling.
const cCombatMapGatehouse* cServerCombatMap::FindGatehouse(int32_t key0, int32_t key1) const
{
    if (m_pGatehouses)
        for (const cCombatMapGatehouse& g : *m_pGatehouses)
            if (g.key[0] == key0 && g.key[1] == key1)
                return &g;
    return nullptr;
}
