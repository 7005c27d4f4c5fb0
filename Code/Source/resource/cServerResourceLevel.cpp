/*
 * Keeps the list of trees, buildings and other stored objects of the resource level, and moves it
 * to and from its chunk. The list owns the objects, so the pointers handed out by the create and
 * lookup methods are borrowed and end with a removal, a clear or a load. Creation draws IDs from a
 * running counter; loading builds an empty object from its type code, lets its record read itself,
 * marks the map tiles, shows the object to the client game and then stores it. Each method that
 * changes the list also refreshes the separate object count.
 */
#include "resource/cServerResourceLevel.h"

#include <algorithm>

#include "client/cClientGame.h"
#include "core/ByteStream.h"
#include "maps/cBaseMap.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cTileMap.h"
#include "shell/util_Game.h"

namespace {

// The smallest stored object: a type code and a record of version 0.
constexpr size_t kMinObjectBytes = 4 + 16;

constexpr uint16_t kTreeTileFlags = 0x120;
constexpr uint16_t kMountainTileFlags = 0x220;

// A tile under a mountain: flagged, and blocked in both movement grids.
void BlockTile(cBaseMap& map, int32_t x, int32_t y)
{
    // Footprints may reach past the map edge, and those tiles are simply skipped.
    if (!map.ContainsTile(x, y))
        return;
    map.SetTileFlags(x, y, kMountainTileFlags, true);
    cTileMap& tiles = map.GetTileMap();
    // Each grid is tested by itself for bytes and size. Cells lie row by row: x 3, y 2 in a grid
    // 10 wide is byte 3 + 2 * 10 = 23.
    for (cMoveGrid* grid : {&tiles.GetArmyGrid(), &tiles.GetShipGrid()})
        if (grid->bytes && x < grid->width && y < grid->height)
            grid->bytes[size_t(x) + size_t(y) * size_t(grid->width)] = 255;
}

}  // namespace

// Made together with the level, so Reset can clear it without a null test.
cServerResourceLevel::cServerResourceLevel() : m_pBattleSystem(std::make_unique<cServerResourceBattleSystem>()) {}

// The parcels go first: a garrison parcel lets its garrison army go, which
// must still be there.
cServerResourceLevel::~cServerResourceLevel() { m_Parcels.Clear(); }

cServerResourceObject* cServerResourceLevel::CreateTree(int32_t typeId, const float position[3])
{
    // The counter is raised after use, so the first object after a clear gets ID 0 and the next
    // one ID 1.
    auto data = std::make_unique<cServerResourceObjectData>(m_iNextObjectID++, typeId, position[0], position[1],
                                                            position[2]);
    m_ObjectList.push_back(std::make_unique<cServerResourceTree>(std::move(data)));
    m_iObjectCount = int32_t(m_ObjectList.size());
    return m_ObjectList.back().get();
}

cServerResourceObject* cServerResourceLevel::CreateBuilding(int32_t typeId, const float position[3], int32_t value)
{
    auto data = std::make_unique<cServerResourceBuildingData>(m_iNextObjectID++, typeId, position[0], position[1],
                                                              position[2]);
    auto building = std::make_unique<cServerResourceBuilding>(std::move(data));
    // The value goes into the building's record beside the map object type ID; the two are
    // separate fields.
    building->SetBaseType(value);
    m_ObjectList.push_back(std::move(building));
    m_iObjectCount = int32_t(m_ObjectList.size());
    return m_ObjectList.back().get();
}

// Makes an object whose record holds defaults, ready for Load to fill. Combat objects and
// buildings make their own record, the other two are handed a plain one. No ID is drawn here.
std::unique_ptr<cServerResourceObject> cServerResourceLevel::CreateObjectOfType(int32_t typeCode)
{
    switch (typeCode) {
    case cServerResourceObject::TYPE_OBJECT:
        return std::make_unique<cServerResourceObject>(std::make_unique<cServerResourceObjectData>());
    case cServerResourceObject::TYPE_TREE:
        return std::make_unique<cServerResourceTree>(std::make_unique<cServerResourceObjectData>());
    case cServerResourceObject::TYPE_BATTLE_OBJECT:
        return std::make_unique<cServerResourceBattleObject>();
    case cServerResourceObject::TYPE_BUILDING:
        return std::make_unique<cServerResourceBuilding>();
    default:
        return nullptr;
    }
}

void cServerResourceLevel::AddResourceObject(std::unique_ptr<cServerResourceObject> object)
{
    // A null object is ignored. The object keeps the ID it came with and the counter does not
    // move, so the caller must see to it that the ID is not already in use.
    if (object)
        m_ObjectList.push_back(std::move(object));
    m_iObjectCount = int32_t(m_ObjectList.size());
}

cServerResourceObject* cServerResourceLevel::GetResourceObject(int32_t objectId) const
{
    // A linear search in list order; with equal IDs the earliest object wins.
    for (const auto& o : m_ObjectList)
        if (o->GetData().GetID() == objectId)
            return o.get();
    return nullptr;
}

bool cServerResourceLevel::RemoveResourceObject(int32_t objectId)
{
    const auto it = std::find_if(m_ObjectList.begin(), m_ObjectList.end(),
                                 [objectId](const auto& o) { return o->GetData().GetID() == objectId; });
    if (it == m_ObjectList.end())
        return false;
    // Erasing destroys the object and keeps the order of the rest. Pointers to it held elsewhere
    // must not be used afterwards.
    m_ObjectList.erase(it);
    m_iObjectCount = int32_t(m_ObjectList.size());
    return true;
}

cServerResourceObject* cServerResourceLevel::GetResourceObjectAt(const cBaseMap* map, int32_t x, int32_t y) const
{
    if (!map)
        return nullptr;
    for (const auto& o : m_ObjectList) {
        // Other types on the same tile are passed over, so null does not mean that the tile is
        // empty.
        if (o->GetType() != cServerResourceObject::TYPE_TREE)
            continue;
        int32_t tx = 0, ty = 0;
        o->GetData().GetTilePosition(map, tx, ty);
        if (tx == x && ty == y)
            return o.get();
    }
    return nullptr;
}

void cServerResourceLevel::DeleteObjectsOnTile(const cBaseMap* map, int32_t x, int32_t y)
{
    if (!map || m_ObjectList.empty())
        return;
    // The tile is worked out anew from each object's position, so there is no tile index to keep
    // up to date.
    std::erase_if(m_ObjectList, [&](const std::unique_ptr<cServerResourceObject>& o) {
        int32_t tx = 0, ty = 0;
        o->GetData().GetTilePosition(map, tx, ty);
        return tx == x && ty == y;
    });
    m_iObjectCount = int32_t(m_ObjectList.size());
}

void cServerResourceLevel::DeleteResourceObjects()
{
    m_ObjectList.clear();
    m_iObjectCount = 0;
    m_iNextObjectID = 0;
}

void cServerResourceLevel::Reset()
{
    gGame.m_GeneralInfo.loadedVersions[0] = 0;
    DeleteResourceObjects();
    m_pBattleSystem->Clear();
}

void cServerResourceLevel::SaveResourceObjects(cByteWriter& out) const
{
    // The order written here is the order LoadResourceObjects reads: next ID, count, objects.
    out.WriteS32(m_iNextObjectID);
    out.WriteS32(int32_t(m_ObjectList.size()));  // recounted
    for (const auto& o : m_ObjectList) {
        // The type code goes before the record because the loader needs it to pick the class that
        // reads the record.
        out.WriteS32(o->GetType());
        o->GetData().Save(out);
    }
}

bool cServerResourceLevel::LoadResourceObjects(cByteReader& in, int32_t version, const cMapObjectDatabase& db,
                                               cBaseMap* map)
{
    // The old objects go before the first read, so a failed load does not bring them back; it
    // leaves the objects read up to the failure.
    DeleteResourceObjects();
    int32_t next = 0;
    if (version > 0 && !in.ReadS32(next))
        return false;
    int32_t count = 0;
    // Bounds the loop before it starts. With 100 bytes left and 20 as the least per object, a
    // count of 5 passes and 6 fails.
    if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / kMinObjectBytes)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t typeCode = 0;
        if (!in.ReadS32(typeCode))
            return false;
        std::unique_ptr<cServerResourceObject> object = CreateObjectOfType(typeCode);
        if (!object)
            return false;
        // Records of version 0 carry no ID, so they are numbered 0, 1, 2 in stream order. An
        // object dropped further down has used up its number too.
        if (version == 0)
            object->GetData().m_iObjectId = m_iNextObjectID++;
        if (!object->GetData().Load(in, version))
            return false;
        // Looked up only after the record has been read in full, so dropping the object leaves the
        // reader at the start of the next one.
        const cMapObjectType* type = db.FindObjectType(object->GetData().GetTypeID());
        if (!type || type->name.empty())
            continue;  // dropped: its type is not in the table
        if (map) {
            int32_t tx = 0, ty = 0;
            object->GetData().GetTilePosition(map, tx, ty);
            if (type->category == MAPOBJ_RL_TREE)
                map->SetTileFlags(tx, ty, kTreeTileFlags, true);
            else if (type->category == MAPOBJ_RL_MOUNTAIN) {
                int32_t w = 0, d = 0;
                type->GetFootprint(w, d, false);
                // The footprint is centred on the object's tile: width 3 at column 10 gives 10 - 1
                // to 10 + 1, columns 9 to 11.
                for (int32_t y = ty - d / 2; y <= ty + d / 2; ++y)
                    for (int32_t x = tx - w / 2; x <= tx + w / 2; ++x)
                        BlockTile(*map, x, y);
            }
        }
        // The client game shows it: a building as kind 3, anything else by its type code.
        if (g_pClientGame)
            g_pClientGame->CreateLoadedObject(*object);
        // The move comes last because the local pointer is empty after it. The object itself stays
        // at the same address.
        m_ObjectList.push_back(std::move(object));
        m_iObjectCount = int32_t(m_ObjectList.size());
    }
    // The stored counter is taken over only after all objects were read. For version 0 the counter
    // keeps the value the numbering above reached.
    if (version > 0)
        m_iNextObjectID = next;
    return true;
}
