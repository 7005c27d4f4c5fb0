// The map object types of "Graphics\MapObjects.txt": trees, scrub, mountains,
// walls, buildings, bridges and particle emitters that stand on the maps. A type
// is known everywhere by its type id, the name hash of its name.
//
// Columns of a row: 0 name, 1 map kind or decoration role, 2 footprint width,
// 3 footprint depth, 4 category, 5 editor button text, 6 model file (the row
// becomes a findable type here), 7 ignored, 8 option value (not for buildings).
#pragma once

#include "core/cTabDelimitedFile.h"
#include "core/cFixed.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cBaseMap;
class RandomGenerator;

enum eMapObjectCategory : int32_t
{
    MAPOBJ_NONE = 0,
    MAPOBJ_RL_OBJECT = 1,
    MAPOBJ_RL_TREE = 2,
    MAPOBJ_RL_BUILDING = 3,
    MAPOBJ_RL_WALL = 4,
    MAPOBJ_BL_OBJECT = 5,
    MAPOBJ_RL_ARMY = 6,
    MAPOBJ_RL_MOUNTAIN = 8,
    MAPOBJ_BL_BUILDING = 9,
    MAPOBJ_EDITOR_OTHER = 10,
};

constexpr int32_t kBuildingSizeClasses = 7;
constexpr int32_t kMapObjectNameBuckets = 47;
constexpr int32_t kMaxMapObjectName = 255;

class cMapObjectType
{
public:
    int32_t mapKind = -1;
    int32_t category = MAPOBJ_NONE;
    std::string name;
    int32_t typeId = 0;
    std::u16string buttonText;
    std::u16string modelFile;
    int32_t footprintWidth = 0;
    int32_t footprintDepth = 0;
    int32_t sequence = -1;
    int32_t decorationSlot = -1;
    bool scaleable = false;
    bool bridge = false;
    bool particle = false;
    int32_t optionValue = 0;

    // (width, depth), swapped when rotated.
    void GetFootprint(int32_t& width, int32_t& depth, bool rotated) const;
};

// Name hash of an 8-bit name over its first 255 characters.
int32_t HashMapObjectName(const char* name);

class cMapObjectDatabase : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Graphics\\MapObjects.txt";

    cMapObjectDatabase() = default;
    ~cMapObjectDatabase();

    // Reads the table (a table that cannot be read leaves the database empty).
    bool LoadTable(const char* fileName = kFileName);
    bool LoadTableText(const uint8_t* data, size_t size);
    void Clear();
    // The decoration and border post counters of the rows: they run across loads
    // (never reset while the program runs); this is for a fresh start.
    static void ResetDecorationCounters();
    // The building rotation rows: (type id, rotating) in file order.
    static int32_t GetBuildingRotationCount();
    static bool IsRotatingBuilding(int32_t typeId, bool& rotating);

    const cMapObjectType* FindObjectType(int32_t typeId) const;
    // The type of the name, compared without case; names with "Editor_Particle_Effect"
    // drop their "Editor_" prefix, "RandomBuilding" names pick a random building.
    const cMapObjectType* FindObjectTypeByName(const char* name) const;
    const cMapObjectType* GetRandomBuilding(int32_t sizeClass) const;
    // The same drawing from the generator (the client's, for what it shows).
    const cMapObjectType* GetRandomBuilding(int32_t sizeClass, RandomGenerator& generator) const;
    int32_t GetSizeClassCount(int32_t sizeClass) const;
    int32_t GetRecordCount() const { return m_iRecordCount; }
    // Every row read, findable or not, in file order.
    const std::vector<std::unique_ptr<cMapObjectType>>& GetRecords() const { return m_Records; }

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    struct sNameEntry
    {
        std::string name;
        int32_t typeId = 0;
        cMapObjectType* record = nullptr;
        sNameEntry* next = nullptr;
    };
    // The size class's first type in an editor, else the one pick chooses
    // among the class's count.
    const cMapObjectType* PickBuilding(int32_t sizeClass, const std::function<size_t(size_t)>& pick) const;
    void ReadRole(const char* cell);
    void ReadCategory(const char* cell);
    void EnterName();

    cMapObjectType* m_pCurrent = nullptr;
    std::vector<std::unique_ptr<cMapObjectType>> m_Records;
    sNameEntry* m_Buckets[kMapObjectNameBuckets] = {};
    std::vector<cMapObjectType*> m_SizeClasses[kBuildingSizeClasses];
    int32_t m_iRecordCount = 0;
    int32_t m_iSequence = 0;
};

// The database the game reads at start-up.
cMapObjectDatabase& GetMapObjectDatabase();

// Size class of a random-building name: 0 for any name not in the list.
int32_t RandomBuildingSizeClass(const char* name);

// A footprint is rotated (width and depth swapped) at rotation 0 or half a turn.
bool IsFootprintRotated(cFixed rotation);
// (0, 0) for an id not in the table, else the unrotated footprint.
void GetMapObjectFootprint(int32_t typeId, int32_t& width, int32_t& depth);
// Centre offset of a type's footprint on the current map (see the .cpp).
bool GetMapObjectCenterOffset(int32_t typeId, int32_t rotationIndex, float& dx, float& dy);
bool GetMapObjectCenterOffset(const cMapObjectDatabase& db, const cBaseMap* map, int32_t typeId,
                              int32_t rotationIndex, float& dx, float& dy);

// Raises the tiles under a bridge to height + 1 (nothing for other types or while the
// map editor is active).
void ApplyBridgeElevation(const cMapObjectType* type, cBaseMap* map, float x, float y, cFixed rotation,
                          float height);

// One placed object of a combat map while a battle scenario is open.
struct cPlacedMapObject
{
    const cMapObjectType* type = nullptr;
    cBaseMap* map = nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    cFixed rotation;
    float height = 0.0f;
};

class cPlacedMapObjectList
{
public:
    void Clear() { m_Items.clear(); }
    void Add(const cPlacedMapObject& o) { m_Items.push_back(o); }
    const std::vector<cPlacedMapObject>& Items() const { return m_Items; }
    // ApplyBridgeElevation for every record (when the terrain patches rebuild).
    void ReplayBridges() const;

private:
    std::vector<cPlacedMapObject> m_Items;
};

cPlacedMapObjectList& GetPlacedMapObjectList();

// What the client presentation does for a placement: create the sprite or the
// building model of a type. None is set until the client layer installs one.
class IMapObjectClient
{
public:
    virtual ~IMapObjectClient() = default;
    virtual void CreateSprite(const char* typeName, const float position[3], cFixed rotation,
                              const float scale[3], cBaseMap* map, uint8_t option) = 0;
    virtual void CreateBuilding(const cMapObjectType& type, const float position[3], cFixed rotation,
                                const float size[2], cBaseMap* map) = 0;
};
void SetMapObjectClient(IMapObjectClient* client);

// A sprite of the type at the position (its z becomes the ground height there).
void PlaceMapSprite(float position[3], cFixed rotation, const float scale[3], const cMapObjectType* type,
                    cBaseMap* map);
// The client object of a placed map object: the building model of a building
// type, else a sprite standing on the ground (nothing until the client layer
// installs its presentation).
void CreateClientMapObject(const cMapObjectType& type, const float position[3], cFixed rotation,
                           const float scale[3], cBaseMap* map);
// A building or object of a combat map; in a battle scenario it joins the placed
// list. While the server reads a combat map for a battle, it and the sprites are
// recorded on that record instead of being shown.
int32_t PlaceMapObject(const float position[3], cFixed rotation, const float scale[3],
                       const cMapObjectType* type, cBaseMap* map);

struct cCombatMapObjectList;
// Places the records of a "CombatMapObjectList" chunk on the map: types not in the
// table and records at x <= 0 and y <= 0 are skipped; category 9 through
// PlaceMapObject, the others through PlaceMapSprite. Returns the records placed.
int32_t PlaceSavedMapObjects(const cMapObjectDatabase& db, const cCombatMapObjectList& list, cBaseMap* map);
