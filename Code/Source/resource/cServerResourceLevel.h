// The resource level's tree and building objects of the kingdom map: the
// objects that stand on its tiles (trees, scrub, mountains, parcel buildings),
// each with its data record (position, object ID, map object type ID), their
// IDs, the lookups by ID and by tile, and the "ResourceObjects" chunk that the
// map file and the saved game carry them in.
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

class cBaseMap;
class cByteReader;
class cByteWriter;
class cMapObjectDatabase;

class cServerResourceObjectData
{
public:
    cServerResourceObjectData() = default;
    cServerResourceObjectData(int32_t objectId, int32_t typeId, float x, float y, float z)
        : m_Position{x, y, z}, m_iObjectId(objectId), m_iTypeId(typeId)
    {
    }
    virtual ~cServerResourceObjectData() = default;

    void SetPosition(const float position[3])
    {
        for (int i = 0; i < 3; ++i)
            m_Position[i] = position[i];
    }
    // Fields 1 to 4; the object ID only from resource save version 1 on.
    virtual bool Load(cByteReader& in, int32_t version);
    virtual void Save(cByteWriter& out) const;
    int32_t GetID() const { return m_iObjectId; }
    int32_t GetTypeID() const { return m_iTypeId; }
    const float* GetPosition() const { return m_Position; }
    // The tile of the map under the position, clamped to the grid; -1, -1 without a map.
    void GetTilePosition(const cBaseMap* map, int32_t& column, int32_t& row) const;

    float m_Position[3] = {0, 0, 0};
    int32_t m_iObjectId = -1;
    int32_t m_iTypeId = 0;
};

class cServerResourceBuildingData : public cServerResourceObjectData
{
public:
    using cServerResourceObjectData::cServerResourceObjectData;
    bool Load(cByteReader& in, int32_t version) override;
    void Save(cByteWriter& out) const override;

    int32_t m_iCreationValue = -1;  // handed on to the building's client object
    int32_t m_iSecondValue = -1;    // only ever set by loading
};

// A tree, building or other object of the resource level, owning its record.
class cServerResourceObject
{
public:
    enum : int32_t
    {
        TYPE_OBJECT = 1,
        TYPE_TREE = 2,
        TYPE_BUILDING = 3,
        TYPE_BATTLE_OBJECT = 5,
    };
    cServerResourceObject(int32_t typeCode, std::unique_ptr<cServerResourceObjectData> data)
        : m_iTypeCode(typeCode), m_pData(std::move(data))
    {
    }
    int32_t GetTypeCode() const { return m_iTypeCode; }
    cServerResourceObjectData& GetData() const { return *m_pData; }

private:
    int32_t m_iTypeCode;
    std::unique_ptr<cServerResourceObjectData> m_pData;
};

class cServerResourceLevel
{
public:
    // The resource-level update of one server tick.
    void UpdateResourceLevel() {}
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
    void DeleteResourceObjects();
    void Reset() { DeleteResourceObjects(); }

    void SaveResourceObjects(cByteWriter& out) const;
    // Replaces the objects by those of the chunk; the map (when given) gets the
    // tile flags of trees (0x120) and under mountains (0x220, and blocked in both
    // movement grids).
    bool LoadResourceObjects(cByteReader& in, int32_t version, const cMapObjectDatabase& db, cBaseMap* map);

    const std::vector<std::unique_ptr<cServerResourceObject>>& GetObjects() const { return m_ObjectList; }
    int32_t GetObjectCount() const { return int32_t(m_ObjectList.size()); }
    int32_t GetNextObjectID() const { return m_iNextObjectID; }

private:
    int32_t m_iNextObjectID = 0;
    std::vector<std::unique_ptr<cServerResourceObject>> m_ObjectList;
};
