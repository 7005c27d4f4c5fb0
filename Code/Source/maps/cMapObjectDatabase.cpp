/*
 * Reads a table of map object types into owned records, answers lookups by id, name or building
 * size class, and puts objects of those types on a map. Cells arrive through ReadCell: column 0
 * opens a record, and the later columns fill it. Name entries and size class lists hold plain
 * pointers into the records, which live until Clear. A placement is either recorded on the combat
 * map being loaded or passed to the installed client, and a building may also join a stand-alone
 * battle and the placed list. The decoration counters and rotation rows are shared by all database
 * instances.
 */
#include "maps/cMapObjectDatabase.h"

#include <functional>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/CrtRand.h"
#include "core/RandomGenerator.h"
#include "core/NameHash.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleBuilding.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cTileMap.h"
#include "maps/cDecorationSprites.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

namespace
{

// The decoration counters of the table: they start at 0 and are never reset
// while the program runs.
int32_t s_iPineColumn = -1;
// Next free row of the open pine column; row 0 belongs to the base type, so this becomes 1 when a
// column starts.
int32_t s_iPineRow = 0;
// While this is -1 no column is open, and AddTreeVariant turns variants away.
int32_t s_iDeciduousColumn = -1;
int32_t s_iDeciduousRow = 0;
// Kingdom and variant scrub rows share this one run of indices.
int32_t s_iScrub = 0;
int32_t s_iBorderPosts = 0;

struct sRotationEntry
{
    int32_t typeId;
    bool rotating;
};
// Grows across loads as the counters do: Clear leaves it alone, and only ResetDecorationCounters
// empties it.
std::vector<sRotationEntry> s_BuildingRotations;

void LogIgnored(const char* what, const std::string& name)
{
    LogPrintf(kMessagesLog, u"a", u"MapObjects: %s full, row %s ignored\n", WidenBytes(what).c_str(),
              WidenBytes(name).c_str());
}

// A tree base row starts a new column: row 0 of it is the type.
void StartTreeColumn(int32_t kind, int32_t& column, int32_t& row, cMapObjectType& t, int32_t slotBase)
{
    // A refused base row keeps decorationSlot at -1 and leaves both counters as they were.
    if (column + 1 >= kTreeColumns)
    {
        LogIgnored(kind ? "deciduous tree table" : "pine tree table", t.name);
        return;
    }
    ++column;
    // The sprite table takes column + 1, while the slot uses the 0-based column: the first pine
    // base goes to table column 1 and, with slotBase 2, to slot 2; the second goes to column 2 and
    // slot 3.
    GetTreeSpriteTypes().SetType(kind, 0, column + 1, t.typeId);
    row = 1;
    t.decorationSlot = column + slotBase;
}

void AddTreeVariant(int32_t kind, int32_t column, int32_t& row, const cMapObjectType& t)
{
    // Variants fill rows 1 to kTreeRows - 1 of the column opened last and get no decoration slot
    // of their own.
    if (column < 0 || row >= kTreeRows)
    {
        LogIgnored(kind ? "deciduous tree table" : "pine tree table", t.name);
        return;
    }
    GetTreeSpriteTypes().SetType(kind, row, column + 1, t.typeId);
    ++row;
}

// Text without a leading number gives 0, and "12abc" gives 12, since strtol stops at the first
// character that does not fit.
int32_t ParseDecimal(const char* cell)
{
    const long v = std::strtol(cell, nullptr, 10);
    // Where long has 64 bits, 3000000000 would not survive the cast, so it is pinned to
    // 2147483647.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

struct sCategory
{
    const char* keyword;
    int32_t category;
    // Index into m_SizeClasses, or -1 for a type that no random pick returns.
    int32_t sizeClass;
    int32_t flag;  // 1 scaleable, 2 bridge, 3 particle
};
constexpr sCategory kCategories[] = {
    {"RLobject", 1, -1, 0},          {"RLtree", 2, -1, 0},          {"RLbuilding", 3, -1, 0},
    {"RLwall", 4, -1, 0},            {"BLobject", 5, -1, 0},        {"BLobject_Scaleable", 5, -1, 1},
    {"RLarmy", 6, -1, 0},            {"RLmountain", 8, -1, 0},      {"BlBuilding", 9, -1, 0},
    {"BlBuilding1x1", 9, 0, 0},      {"BlBuilding2x2", 9, 1, 0},    {"BlBuilding3x3", 9, 2, 0},
    {"BlBuilding4x4", 9, 3, 0},      {"BlBuilding6x6", 9, 4, 0},    {"BlBuilding4x3", 9, 5, 0},
    {"BlBuilding2x4", 9, 6, 0},      {"BLbuilding_Bridge", 9, -1, 2}, {"BLParticle", 9, -1, 3},
    {"EditorOther", 10, -1, 0},
};

// Borrowed, not owned; it may be null at any time, so each use tests it first.
IMapObjectClient* s_pClient = nullptr;
cMapObjectDatabase s_Database;
cPlacedMapObjectList s_Placed;
}  // namespace

int32_t HashMapObjectName(const char* name)
{
    uint32_t h = 0;
    // The step through uint8_t keeps bytes above 0x7F positive: 0xE9 is hashed as 0x00E9 and not
    // sign-extended to 0xFFE9. A null name hashes like an empty one.
    if (name)
        for (int32_t i = 0; i < kMaxMapObjectName && name[i]; ++i)
            h = NameHashStep(h, char16_t(uint8_t(name[i])));
    return NameHashFinish(h);
}

void cMapObjectType::GetFootprint(int32_t& width, int32_t& depth, bool rotated) const
{
    width = rotated ? footprintDepth : footprintWidth;
    depth = rotated ? footprintWidth : footprintDepth;
}

cMapObjectDatabase::~cMapObjectDatabase()
{
    Clear();
}

void cMapObjectDatabase::Clear()
{
    // The chains are owned by hand, unlike the records, so next is read before each delete.
    // Working through a reference leaves every bucket null and ready for new rows.
    for (sNameEntry*& bucket : m_Buckets)
    {
        while (bucket)
        {
            sNameEntry* next = bucket->next;
            delete bucket;
            bucket = next;
        }
    }
    for (auto& list : m_SizeClasses)
        list.clear();
    // Destroys the types themselves: pointers returned by earlier lookups, including those kept in
    // the placed list, are dead from here on.
    m_Records.clear();
    m_pCurrent = nullptr;
    m_iRecordCount = 0;
    m_iSequence = 0;
}

bool cMapObjectDatabase::LoadTable(const char* fileName)
{
    // Reading only appends, so the old rows must go first. The shared counters run on, and a
    // second load takes the next tree columns and scrub indices.
    Clear();
    return Load(fileName);
}

bool cMapObjectDatabase::LoadTableText(const uint8_t* data, size_t size)
{
    Clear();
    return LoadText(data, size);
}

// Passes the type id on to the decoration tables, so column 0 must have set it already. An unknown
// keyword matches no branch and leaves mapKind at -1.
void cMapObjectDatabase::ReadRole(const char* cell)
{
    cMapObjectType& t = *m_pCurrent;
    if (!strcasecmp(cell, "KINGDOM_MAP"))
        t.mapKind = 0;
    else if (!strcasecmp(cell, "COMBAT_MAP"))
        t.mapKind = 1;
    else if (!strcasecmp(cell, "PINE_KINGDOM_MAP"))
    {
        t.mapKind = 0;
        StartTreeColumn(0, s_iPineColumn, s_iPineRow, t, 2);
    }
    else if (!strcasecmp(cell, "PINE_VARIANT"))
        AddTreeVariant(0, s_iPineColumn, s_iPineRow, t);
    else if (!strcasecmp(cell, "DECIDUOUS_KINGDOM_MAP"))
    {
        t.mapKind = 0;
        StartTreeColumn(1, s_iDeciduousColumn, s_iDeciduousRow, t, 8);
    }
    else if (!strcasecmp(cell, "DECIDUOUS_VARIANT"))
        AddTreeVariant(1, s_iDeciduousColumn, s_iDeciduousRow, t);
    else if (!strcasecmp(cell, "SCRUB_KINGDOM_MAP") || !strcasecmp(cell, "SCRUB_VARIANT"))
    {
        const bool kingdom = !strcasecmp(cell, "SCRUB_KINGDOM_MAP");
        if (kingdom)
            t.mapKind = 0;
        if (s_iScrub >= kScrubPerRow)
            LogIgnored("scrub table", t.name);
        else
        {
            // At index 3 a kingdom row passes 0 and gets slot 15; a variant passes -1 and gets no
            // slot, yet still uses up the index.
            SetScrubSpriteType(kingdom ? 0 : -1, s_iScrub, t.typeId);
            if (kingdom)
                t.decorationSlot = s_iScrub + 12;
            ++s_iScrub;
        }
    }
    else if (!strcasecmp(cell, "BORDER_POST"))
    {
        // The index moves on only when a type is stored, which keeps the border post types packed
        // from 0.
        if (s_iBorderPosts >= kBorderPostTypes)
            LogIgnored("border post table", t.name);
        else
            cBorderSystem::s_BorderPostTypes[s_iBorderPosts++] = t.typeId;
    }
    else if (!strcasecmp(cell, "ROTATED_BUILDING"))
        s_BuildingRotations.push_back({t.typeId, true});
    else if (!strcasecmp(cell, "NON_ROTATED_BUILDING"))
        s_BuildingRotations.push_back({t.typeId, false});
}

void cMapObjectDatabase::ReadCategory(const char* cell)
{
    cMapObjectType& t = *m_pCurrent;
    // An unknown keyword finds no entry below and so ends as MAPOBJ_NONE.
    t.category = MAPOBJ_NONE;
    for (const sCategory& c : kCategories)
    {
        if (strcasecmp(cell, c.keyword))
            continue;
        t.category = c.category;
        t.scaleable = c.flag == 1;
        t.bridge = c.flag == 2;
        t.particle = c.flag == 3;
        // The pointer stays good while m_Records grows, because the vector moves its unique_ptrs
        // and not the types they own.
        if (c.sizeClass >= 0)
            m_SizeClasses[c.sizeClass].push_back(&t);
        return;
    }
}

void cMapObjectDatabase::EnterName()
{
    cMapObjectType& t = *m_pCurrent;
    // Taken before the duplicate test, so a repeated row also uses up a number, though the earlier
    // row remains the findable one.
    t.sequence = m_iSequence++;
    // Ids can be negative, and a signed remainder would then index before the array: -1 % 47 is
    // -1, while the unsigned form gives bucket 41.
    const uint32_t bucket = uint32_t(t.typeId) % kMapObjectNameBuckets;
    for (sNameEntry* e = m_Buckets[bucket]; e; e = e->next)
        if (e->typeId == t.typeId && e->name == t.name)
            return;
    sNameEntry* e = new sNameEntry;
    e->name = t.name;
    e->typeId = t.typeId;
    e->record = &t;
    // New entries go in at the head, so when two names share an id, FindObjectType returns the one
    // entered later.
    e->next = m_Buckets[bucket];
    m_Buckets[bucket] = e;
}

bool cMapObjectDatabase::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
    {
        m_Records.push_back(std::make_unique<cMapObjectType>());
        m_pCurrent = m_Records.back().get();
        // Capped at the same 255 characters that the hash covers, so the stored name and its id
        // describe the same text.
        m_pCurrent->name.assign(cell, strnlen(cell, kMaxMapObjectName));
        m_pCurrent->typeId = HashMapObjectName(m_pCurrent->name.c_str());
        ++m_iRecordCount;
        return true;
    }
    // Cells that come before the first column 0 have no record to fill and are passed over.
    if (!m_pCurrent)
        return true;
    cMapObjectType& t = *m_pCurrent;
    switch (column)
    {
    case 1: ReadRole(cell); break;
    case 2: t.footprintWidth = ParseDecimal(cell); break;
    case 3: t.footprintDepth = ParseDecimal(cell); break;
    case 4: ReadCategory(cell); break;
    case 5: t.buttonText = WidenBytes(cell); break;
    case 6:
        t.modelFile = WidenBytes(cell);
        // Only this step makes the row findable. Without a column 6 cell it still stands in
        // GetRecords and, for a sized building, can still be drawn at random.
        EnterName();
        break;
    case 8:
        // Relies on column 4 having been read earlier in the row; a building keeps option value 0.
        if (t.category != MAPOBJ_BL_BUILDING)
            t.optionValue = ParseDecimal(cell);
        break;
    default: break;
    }
    return true;
}

// Only the counters go back to the start: sprite and border post entries already written stay
// until later rows overwrite them.
void cMapObjectDatabase::ResetDecorationCounters()
{
    s_iPineColumn = s_iDeciduousColumn = -1;
    s_iPineRow = s_iDeciduousRow = 0;
    s_iScrub = 0;
    s_iBorderPosts = 0;
    s_BuildingRotations.clear();
}

// Counts rows and not distinct types, so a table loaded twice without a reset counts double.
int32_t cMapObjectDatabase::GetBuildingRotationCount()
{
    return int32_t(s_BuildingRotations.size());
}

bool cMapObjectDatabase::IsRotatingBuilding(int32_t typeId, bool& rotating)
{
    // The first row for an id wins, even if a later one says otherwise.
    for (const sRotationEntry& e : s_BuildingRotations)
        if (e.typeId == typeId)
        {
            rotating = e.rotating;
            return true;
        }
    rotating = false;
    return false;
}

const cMapObjectType* cMapObjectDatabase::FindObjectType(int32_t typeId) const
{
    for (const sNameEntry* e = m_Buckets[uint32_t(typeId) % kMapObjectNameBuckets]; e; e = e->next)
        if (e->typeId == typeId)
            return e->record;
    return nullptr;
}

const cMapObjectType* cMapObjectDatabase::FindObjectTypeByName(const char* name) const
{
    if (!name)
        return nullptr;
    // Tested before any hashing, as such a name stands for a draw and not for a row: two calls
    // with the same name can return different buildings. This test heeds case, while
    // RandomBuildingSizeClass does not.
    if (std::strstr(name, "RandomBuilding"))
        return GetRandomBuilding(RandomBuildingSizeClass(name));
    // Skips the 7 characters of the prefix, so "Editor_Particle_Effect_A" is looked up as
    // "Particle_Effect_A".
    if (std::strstr(name, "Editor_Particle_Effect") && !strncasecmp(name, "Editor_", 7))
        name += 7;
    const int32_t id = HashMapObjectName(name);
    // The hash must match as well, so ignoring case helps only where both spellings hash alike.
    for (const sNameEntry* e = m_Buckets[uint32_t(id) % kMapObjectNameBuckets]; e; e = e->next)
        if (e->typeId == id && !strncasecmp(e->name.c_str(), name, kMaxMapObjectName))
            return e->record;
    return nullptr;
}

int32_t cMapObjectDatabase::GetSizeClassCount(int32_t sizeClass) const
{
    return sizeClass >= 0 && sizeClass < kBuildingSizeClasses ? int32_t(m_SizeClasses[sizeClass].size()) : 0;
}

const cMapObjectType* cMapObjectDatabase::GetRandomBuilding(int32_t sizeClass) const
{
    // The remainder never sees a count of 0, because PickBuilding returns on an empty list before
    // it calls pick.
    return PickBuilding(sizeClass, [](size_t count) { return size_t(CrtRand()) % count; });
}

const cMapObjectType* cMapObjectDatabase::GetRandomBuilding(int32_t sizeClass, RandomGenerator& generator) const
{
    // Hands over the last index and not the count: for five buildings the generator is asked with
    // 4.
    return PickBuilding(sizeClass, [&](size_t count) { return size_t(generator.Next(int32_t(count) - 1)); });
}

const cMapObjectType* cMapObjectDatabase::PickBuilding(int32_t sizeClass,
                                                       const std::function<size_t(size_t)>& pick) const
{
    if (sizeClass < 0 || sizeClass >= kBuildingSizeClasses || m_SizeClasses[sizeClass].empty())
        return nullptr;
    const auto& list = m_SizeClasses[sizeClass];
    // The editor draws no number at all, so neither random source advances there.
    if (gGame.IsMapEditorActive())
        return list.front();
    return list[pick(list.size())];
}

cMapObjectDatabase& GetMapObjectDatabase()
{
    return s_Database;
}

int32_t RandomBuildingSizeClass(const char* name)
{
    // Null and unlisted names fall to class 0, the 1x1 buildings. Class 2 has no entry, so these
    // names never lead to a 3x3 building.
    static constexpr struct
    {
        const char* name;
        int32_t sizeClass;
    } kNames[] = {{"Bl_RandomBuilding1x1", 0}, {"BL_RandomBuilding2x2", 1}, {"BL_RandomBuilding4x4", 3},
                  {"BL_RandomBuilding6x6", 4}, {"BL_RandomBuilding4x3", 5}, {"BL_RandomBuilding2x4", 6}};
    if (name)
        for (const auto& n : kNames)
            if (!strcasecmp(name, n.name))
                return n.sizeClass;
    return 0;
}

bool IsFootprintRotated(cFixed rotation)
{
    // An exact comparison: an angle one raw unit off counts as not rotated, which is why
    // PlaceMapObject snaps the angle first.
    return rotation.raw == 0 || rotation.raw == 0x8000;
}

void GetMapObjectFootprint(int32_t typeId, int32_t& width, int32_t& depth)
{
    width = depth = 0;
    if (const cMapObjectType* t = GetMapObjectDatabase().FindObjectType(typeId))
        t->GetFootprint(width, depth, false);
}

bool GetMapObjectCenterOffset(const cMapObjectDatabase& db, const cBaseMap* map, int32_t typeId,
                              int32_t rotationIndex, float& dx, float& dy)
{
    dx = dy = 0.0f;
    const cMapObjectType* t = db.FindObjectType(typeId);
    if (!map || !t)
        return false;
    int32_t w = 0, d = 0;
    // For a 3 x 2 footprint at index 1 on tiles of 10 x 10, w is 2 and d is 3, giving dx 5 and dy
    // 10.
    t->GetFootprint(w, d, rotationIndex == 1 || rotationIndex == 3);
    if (t->footprintWidth == 1 && t->footprintDepth == 1)
        return true;
    float tw = 0.0f, td = 0.0f;
    map->GetTileSize(tw, td);
    dx = float(w - 1) * 0.5f * tw;
    dy = float(d - 1) * 0.5f * td;
    return true;
}

bool GetMapObjectCenterOffset(int32_t typeId, int32_t rotationIndex, float& dx, float& dy)
{
    return GetMapObjectCenterOffset(GetMapObjectDatabase(), gGame.GetCurrentMap(), typeId, rotationIndex, dx, dy);
}

void ApplyBridgeElevation(const cMapObjectType* type, cBaseMap* map, float x, float y, cFixed rotation,
                          float height)
{
    if (!type || !type->bridge || !map || gGame.IsMapEditorActive())
        return;
    const int32_t cols = map->GetWidthInTiles(), rows = map->GetHeightInTiles();
    if (cols <= 0 || rows <= 0)
        return;
    int32_t w = 0, d = 0;
    type->GetFootprint(w, d, IsFootprintRotated(rotation));
    float tw = 0.0f, td = 0.0f;
    map->GetTileSize(tw, td);
    // A tile size of 0 would mean a division by zero, so the anchor falls back to tile 0 on that
    // axis.
    const int32_t cx = cTileMap::ClampTileCoordinate(tw > 0.0f ? x / tw : 0.0f, cols);
    const int32_t cy = cTileMap::ClampTileCoordinate(td > 0.0f ? y / td : 0.0f, rows);
    int32_t x0 = cx, y0 = cy;
    // The span gets one extra tile at each end, on y when rotated and on x otherwise. A 4 x 2
    // bridge at rotation 0 has w 2 and d 4; d becomes 6, y0 becomes cy - 3, and rows cy - 3 to cy
    // + 2 are raised.
    if (IsFootprintRotated(rotation))
    {
        d += 2;
        y0 -= d / 2;
    }
    else
    {
        w += 2;
        x0 -= w / 2;
    }
    // Turns the walk around for two of the angles: at 0x8000 a width of 2 covers cx and cx - 1
    // instead of cx and cx + 1.
    const int32_t stepX = rotation.raw == 0x8000 ? -1 : 1;
    const int32_t stepY = rotation.raw == 0xC000 ? -1 : 1;
    for (int32_t j = 0; j < d; ++j)
        for (int32_t i = 0; i < w; ++i)
            map->SetTileElevation(x0 + i * stepX, y0 + j * stepY, height + 1.0f);
}

void cPlacedMapObjectList::ReplayBridges() const
{
    // The list holds every placed type, and ApplyBridgeElevation passes over those that are not
    // bridges. The stored type and map pointers must still be alive here.
    for (const cPlacedMapObject& o : m_Items)
        ApplyBridgeElevation(o.type, o.map, o.x, o.y, o.rotation, o.height);
}

cPlacedMapObjectList& GetPlacedMapObjectList()
{
    return s_Placed;
}

void SetMapObjectClient(IMapObjectClient* client)
{
    s_pClient = client;
}

namespace
{
// The combat map record being read for a battle on the server, whose objects
// are recorded rather than shown; null otherwise.
cServerCombatMap* LoadingCombatMap()
{
    // An open tactical battle switches recording off, even if a combat map is set as loading.
    return g_pResourceBattleSystem && !gGame.m_bTacticalBattleOpen ? g_pResourceBattleSystem->m_pLoadingCombatMap
                                                                   : nullptr;
}

void RecordOnLoadingCombatMap(cServerCombatMap& record, const cMapObjectType& type, int32_t kind,
                              const float position[3], cFixed rotation, const float scale[3])
{
    cCombatMapObject o;
    // Points into the database, so the table must not be cleared or reloaded while the record is
    // in use.
    o.type = &type;
    o.kind = kind;
    std::copy_n(position, 3, o.position);
    o.rotation = rotation;
    std::copy_n(scale, 3, o.scale);
    record.AddObject(nullptr, o, false);
}

// A building's extent on the map in world units, its footprint turned with it
// (0 x 0 without a map).
void BuildingSize(const cMapObjectType& type, cFixed rotation, const float scale[3], const cBaseMap* map,
                  float size[2])
{
    // A 4 x 3 building at rotation 0 counts as 3 x 4; on tiles of 10 x 10 at scale 1 that gives 30
    // x 40.
    int32_t w = 0, d = 0;
    type.GetFootprint(w, d, IsFootprintRotated(rotation));
    size[0] = size[1] = 0.0f;
    if (map)
    {
        size[0] = float(w * map->GetTileSizeX()) * scale[0];
        size[1] = float(d * map->GetTileSizeY()) * scale[1];
    }
}

void CreateClientBuilding(const cMapObjectType& type, const float position[3], cFixed rotation,
                          const float scale[3], cBaseMap* map)
{
    float size[2];
    BuildingSize(type, rotation, scale, map, size);
    if (s_pClient)
        s_pClient->CreateBuilding(type, position, rotation, size, map);
}
} // namespace

void PlaceMapSprite(float position[3], cFixed rotation, const float scale[3], const cMapObjectType* type,
                    cBaseMap* map)
{
    if (!type)
        return;
    // Writes the ground height into the caller's array, and does so before the branch below so
    // that a recorded sprite carries it too.
    if (map)
        position[2] = map->GetElevationAtPoint(position[0], position[1]);
    if (cServerCombatMap* record = LoadingCombatMap())
        return RecordOnLoadingCombatMap(*record, *type, type->category, position, rotation, scale);
    // The option travels as one byte: 300 arrives as 44.
    if (s_pClient)
        s_pClient->CreateSprite(type->name.c_str(), position, rotation, scale, map, uint8_t(type->optionValue));
}

void CreateClientMapObject(const cMapObjectType& type, const float position[3], cFixed rotation,
                           const float scale[3], cBaseMap* map)
{
    if (type.category == MAPOBJ_BL_BUILDING)
        return CreateClientBuilding(type, position, rotation, scale, map);
    // Works on a copy because the ground height replaces z, and the caller's position must stay as
    // it is. Buildings, handled above, keep the z they were given.
    float at[3] = {position[0], position[1], position[2]};
    if (map)
        at[2] = map->GetElevationAtPoint(at[0], at[1]);
    if (s_pClient)
        s_pClient->CreateSprite(type.name.c_str(), at, rotation, scale, map, uint8_t(type.optionValue));
}

int32_t PlaceMapObject(const float position[3], cFixed rotation, const float scale[3],
                       const cMapObjectType* type, cBaseMap* map)
{
    if (!type)
        return 0;
    // Must come before recording and sizing, since the footprint tests compare raw angles exactly.
    rotation.SnapAngle(12);
    if (cServerCombatMap* record = LoadingCombatMap())
    {
        // Recorded as a building whatever the type's own category, whereas PlaceMapSprite records
        // that category. The return skips the client, the battle and the placed list.
        RecordOnLoadingCombatMap(*record, *type, MAPOBJ_BL_BUILDING, position, rotation, scale);
        return 0;
    }
    CreateClientBuilding(*type, position, rotation, scale, map);
    // On the combat map of a battle without a combat (a battle scenario's)
    // a building stands in the battle as well (a particle emitter does not);
    // the castle's linking stamps it on the battle grid with everything else
    // standing.
    cServerBattle* battle = g_pResourceBattleSystem ? g_pResourceBattleSystem->m_pStandAloneBattle : nullptr;
    if (battle && map && map->IsCombatMap() && type->category == MAPOBJ_BL_BUILDING && !type->particle)
    {
        float size[2];
        BuildingSize(*type, rotation, scale, map, size);
        const uint8_t kind = type->bridge ? 1 : 0;  // a bridge is passed over, not around
        battle->AddObjectToMasterList(battle->CreateStandardBattleBuilding({position[0], position[1]}, rotation,
                                                                           size[0], size[1], kind, true));
    }
    // position[2] serves both as z and as the height that ReplayBridges raises by 1; no tile is
    // raised at this point.
    if (gGame.m_bTacticalBattleOpen)
        s_Placed.Add({type, map, position[0], position[1], position[2], rotation, position[2]});
    return 0;
}

int32_t PlaceSavedMapObjects(const cMapObjectDatabase& db, const cCombatMapObjectList& list, cBaseMap* map)
{
    int32_t placed = 0;
    for (const cCombatMapObjectRecord& r : list.records)
    {
        // A stored name wins over the id, and a random-building name is drawn afresh on each call.
        const cMapObjectType* t = r.typeName.empty() ? db.FindObjectType(int32_t(r.typeId))
                                                      : db.FindObjectTypeByName(r.typeName.c_str());
        // Both coordinates must be at or below 0 to drop a record: (0, 50) is still placed.
        if (!t || (r.position[0] <= 0.0f && r.position[1] <= 0.0f))
            continue;
        // The record is const, and PlaceMapSprite overwrites z, so it needs an array of its own.
        float pos[3] = {r.position[0], r.position[1], r.position[2]};
        const cFixed rot = cFixed::FromRaw(r.facing);
        if (t->category == MAPOBJ_BL_BUILDING)
            PlaceMapObject(pos, rot, r.scale, t, map);
        else
            PlaceMapSprite(pos, rot, r.scale, t, map);
        ++placed;
    }
    return placed;
}
