// The objects standing on a tile of a map, removed one tile at a time (a field
// is cleared of its trees and a village core of its buildings).
#include <vector>

#include "client/cClientGame.h"
#include "maps/cBaseMap.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceObject.h"

void cBaseMap::RemoveTileObject(int32_t x, int32_t y)
{
    if (!ContainsTile(x, y))
        return;
    if (g_pClientGame)
        g_pClientGame->RemoveResourceObjectsAtTile(x, y);
    // What a client did not show (or with no client at all) goes from the server.
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    std::vector<int32_t> doomed;
    for (const auto& object : level.GetObjects())
    {
        const int32_t type = object->GetType();
        if (type != cServerResourceObject::TYPE_TREE && type != cServerResourceObject::TYPE_BUILDING)
            continue;
        int32_t tx = 0, ty = 0;
        object->GetData().GetTilePosition(this, tx, ty);
        if (tx == x && ty == y)
            doomed.push_back(object->GetData().GetID());
    }
    for (const int32_t id : doomed)
        level.RemoveResourceObject(id);
    if (g_pCultivationSystem)
        g_pCultivationSystem->RecordChangedTile(x, y);
    ClearTreeTileFlags(x, y);
}
