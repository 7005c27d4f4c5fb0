// The resource level: the owner of the kingdom map's registries (the parcel
// table, the army list, the combat registry, and the trees and buildings) and
// of the resource-level update of each server tick (UpdateResourceLevel, in
// cServerResourceLevel_Update.cpp).
//
// The tree and building objects are the objects that stand on the map's tiles
// (trees, scrub, mountains, parcel buildings), each with its data record
// (position, object ID, map object type ID), with their IDs, the lookups by ID
// and by tile, and the "ResourceObjects" chunk that the map file and the saved
// game carry them in.
//
// Chunk body: int32 next object ID (read only when the resource save version is
// above 0), int32 count, then per object its int32 type code (1 plain object,
// 2 tree, 3 building, 5 combat object) and its data record: int32 type ID,
// float32 x, y, z, int32 object ID (from version 1 on); a building adds two
// int32 values. A count beyond what the bytes can hold or an unknown type code
// fails the chunk; objects whose map object type is not in the table are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerShipList.h"

class cBaseMap;
class cByteReader;
class cByteWriter;
class cMapObjectDatabase;

class cServerResourceLevel
{
public:
    static constexpr int32_t kParcelCount = cServerParcelTable::kSlots;

    cServerResourceLevel();
    ~cServerResourceLevel();
    cServerResourceLevel(const cServerResourceLevel&) = delete;
    cServerResourceLevel& operator=(const cServerResourceLevel&) = delete;

    // The resource-level update of one server tick: the passes over the kingdom
    // in their fixed order, then the end-of-game test (see the file's top).
    void UpdateResourceLevel();

    // Trees and buildings take the next object ID.
    cServerResourceObject* CreateTree(int32_t typeId, const float position[3]);
    cServerResourceObject* CreateBuilding(int32_t typeId, const float position[3], int32_t value);
    // The load factory: 1 plain object, 2 tree, 3 building, 5 combat object; null otherwise.
    std::unique_ptr<cServerResourceObject> CreateObjectOfType(int32_t typeCode);
    void AddResourceObject(std::unique_ptr<cServerResourceObject> object);
    cServerResourceObject* GetResourceObject(int32_t objectId) const;
    bool RemoveResourceObject(int32_t objectId);
    // The first tree standing in the tile of the map, null when none.
    cServerResourceObject* GetResourceObjectAt(const cBaseMap* map, int32_t x, int32_t y) const;
    // Deletes every object of any type standing in the tile of the map; nothing
    // without a map or objects.
    void DeleteObjectsOnTile(const cBaseMap* map, int32_t x, int32_t y);
    // Deletes every object; the object count and the next object ID become 0.
    void DeleteResourceObjects();
    // A new or loaded game: the resource save version back to 0, then every
    // object deleted.
    void Reset();

    void SaveResourceObjects(cByteWriter& out) const;
    // Replaces the objects by those of the chunk; the map (when given) gets the
    // tile flags of trees (0x120) and under mountains (0x220, and blocked in both
    // movement grids).
    bool LoadResourceObjects(cByteReader& in, int32_t version, const cMapObjectDatabase& db, cBaseMap* map);

    const std::vector<std::unique_ptr<cServerResourceObject>>& GetObjects() const { return m_ObjectList; }
    int32_t GetObjectCount() const { return m_iObjectCount; }
    int32_t GetNextObjectID() const { return m_iNextObjectID; }

    // The parcels (the owner) and the armies (the owner).
    cServerParcelTable m_Parcels;
    cServerArmyList m_Armies;
    // The combat registry.
    std::unique_ptr<cServerResourceBattleSystem> m_pBattleSystem;
    // The ships (the owner).
    cServerShipList m_Ships;

private:
    int32_t m_iNextObjectID = 0;
    std::vector<std::unique_ptr<cServerResourceObject>> m_ObjectList;
    int32_t m_iObjectCount = 0;
};
