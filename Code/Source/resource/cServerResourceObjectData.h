// The state records of the kingdom map's server objects. Every server object
// owns exactly one record: the base record (trees), the record of moving
// objects, the parcel record and the building record; the army, ship, combat
// and knight records derive from these. The mercenary lists of town and city
// parcels stand alone.
//
// Records carry no version of their own: Load reads the fields that the
// saved game's resource-data version (kResourceDataVersion when writing) holds,
// with defaults for fields added later. Every field is written little-endian at
// its width.
#pragma once

#include <cstdint>
#include <vector>

class cBaseMap;
class cByteReader;
class cByteWriter;
class cMercenary;
class cVassal;

// The resource-data version the program writes.
constexpr int32_t kResourceDataVersion = 7;

class cServerResourceObjectData
{
public:
    cServerResourceObjectData() = default;
    cServerResourceObjectData(int32_t objectId, int32_t typeId, float x, float y, float z)
        : m_Position{x, y, z}, m_iObjectId(objectId), m_iTypeId(typeId)
    {
    }
    virtual ~cServerResourceObjectData() = default;
    // A hook that does nothing in every record of the family.
    virtual void Hook() {}
    virtual void SetPosition(const float position[3])
    {
        for (int i = 0; i < 3; ++i)
            m_Position[i] = position[i];
    }
    // The parcel under the object, else the first of the eight neighbouring tiles in
    // the order (-1,-1) (0,-1) (1,-1) (1,0) (1,1) (0,1) (-1,1) (-1,0) whose parcel ID is
    // 1..499 with a parcel object; -1 when none or without a kingdom map.
    virtual int32_t FindParcelID() const;
    // Type ID, x, y, z, and the object ID only from version 1 on (older: -1).
    virtual bool Load(cByteReader& in, int32_t version);
    virtual void Save(cByteWriter& out) const;

    int32_t GetID() const { return m_iObjectId; }
    int32_t GetTypeID() const { return m_iTypeId; }
    const float* GetPosition() const { return m_Position; }
    // The tile of the map under the position, clamped to the grid; -1, -1 without a map.
    void GetTilePosition(const cBaseMap* map, int32_t& column, int32_t& row) const;
    // The kingdom map's parcel ID at the object's tile; -1 when it gives 0 or less.
    int32_t GetParcelIDUnder() const;
    // The object's kingdom-map tile lies in a block of 8 x 8 tiles that the tile
    // render map shows; false without a kingdom map.
    bool IsInVisibleCell() const;

    float m_Position[3] = {0, 0, 0};
    int32_t m_iObjectId = -1;
    int32_t m_iTypeId = 0;
};

// Armies and ships: the position change of the last move is kept (not saved).
class cServerResourceMobileObjectData : public cServerResourceObjectData
{
public:
    using cServerResourceObjectData::cServerResourceObjectData;
    // The displacement from the old position and the server tick are kept.
    void SetPosition(const float position[3]) override;
    void SetMotion(const float position[3], int32_t tick, const float displacement[3]);

    int32_t m_iLastMoveTick = 0;
    float m_LastDisplacement[3] = {0, 0, 0};
};

// A parcel's record; its object ID is the parcel ID.
class cServerResourceParcelData : public cServerResourceObjectData
{
public:
    enum : uint32_t
    {
        FLAG_OCCUPIED = 0x10,
        FLAGS_OCCUPATION = 0x70,
        FLAG_COMBAT = 0x80,
        FLAG_NOT_PRODUCING = 0x100,
        FLAG_MERCHANT = 0x200,
        FLAG_ALEWIFE = 0x400,
        FLAG_DEVOTION = 0x1000,
        FLAG_RAZED = 0x10000,
    };
    cServerResourceParcelData() = default;
    cServerResourceParcelData(const cServerResourceParcelData&) = default;
    cServerResourceParcelData& operator=(const cServerResourceParcelData&) = default;

    // After the base: flag word, tick counter, level (one byte), half-scale value,
    // vassal ID, food ration (from version 4), food stored (from version 2); versions
    // 2 to 5 hold one more int32, which is dropped.
    bool Load(cByteReader& in, int32_t version) override;
    void Save(cByteWriter& out) const override;
    // The vassal of the vassal ID in the vassal system's table, else null.
    cVassal* GetVassal() const;
    // Every added field back to its initial value, then the object ID, position,
    // level and half-scale value of the source.
    void InitFrom(const cServerResourceParcelData& source);

    uint32_t m_uFlags = 0;
    int32_t m_iTickCounter = 0;
    int32_t m_iLevel = 0;
    uint16_t m_uHalfScale = 0;
    int32_t m_iVassalID = -1;
    int32_t m_iCrownsProduced = 0;  // not saved
    float m_fFoodRation = 1.0f;
    float m_fFoodStored = 0.0f;
};

// The hired mercenaries and the mercenaries for hire of a town or city parcel.
// The records belong to the mercenary system; the lists only point to them.
class cServerResourceParcelMercenaryData
{
public:
    // A list count read from a file is never above this.
    static constexpr uint32_t kMaxListCount = 4096;
    virtual ~cServerResourceParcelMercenaryData() = default;
    cMercenary* GetMercenary(int32_t i, bool hired) const;
    int32_t GetMercenaryCount(bool hired) const { return int32_t(List(hired).size()); }
    bool FindMercenary(const cMercenary* m, bool hired) const;
    // Appended unless listed.
    void AddMercenary(cMercenary* m, bool hired);
    // The last element takes its place; nothing when absent.
    void RemoveMercenary(const cMercenary* m, bool hired);
    // The two counted ID lists; the records come with ResolveAfterLoad.
    bool Load(cByteReader& in);
    void Save(cByteWriter& out) const;
    // Every stored ID looked up in the mercenary system, unknown ones skipped.
    void ResolveAfterLoad();

private:
    std::vector<cMercenary*>& List(bool hired) { return hired ? m_Hired : m_ForHire; }
    const std::vector<cMercenary*>& List(bool hired) const { return hired ? m_Hired : m_ForHire; }
    std::vector<cMercenary*> m_Hired, m_ForHire;
    std::vector<int32_t> m_HiredIDs, m_ForHireIDs;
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
