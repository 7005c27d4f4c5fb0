// Chunk files: saved games ("QXGAME"), map files ("QXMAP") and combat map files
// ("QXCOMBATMAP").
//
// A chunk file is a sequence of chunks, each framed as
//   name   8-bit text of 1..60 characters ended by NUL (a reader also takes LF, or CR
//          and one more byte)
//   size   signed 32-bit count of the body bytes that follow
//   body   written and read by the chunk's owner
// all little-endian. The first chunk, "Header", holds the file kind's magic and the
// save version. Each file kind writes its chunks in its own fixed order; a reader
// takes them by name, in any order.
//
// The serializer only frames the chunks: the chunk switch hands each body to its
// owner. The owners are reached through a cChunkOwners record; the game object fills
// it with its own objects (cGame::GetChunkOwners). A chunk whose owner does not exist yet (or writes nothing) is left out of the
// file, and such a chunk met in a file is skipped.
//
// Reading is bounded: every body is read through a reader that ends with the chunk,
// so a count in a body can never reach past it; a negative size, a size past the end
// of the file, a name of more than 60 characters, an unknown name or a body its owner
// rejects fails the load, with a line naming the chunk in "Logs\messages.txt".
//
// Writing builds the whole file in memory and writes it to a temporary file in the
// same folder, which replaces the old file only when every write succeeded; a failed
// write keeps the old file, queues the player's box "T_ERROR_ReadOnlyFile" and fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BaseScene;
class cByteReader;
class cByteWriter;
class cGameClock;
class cMapList;
class cServerCombatMap;

// The save version: 20 while saving; while loading, the version of the file's
// "Header" chunk, which every chunk reader consults for older layouts.
constexpr int32_t kSaveVersion = 20;
extern int32_t g_iSaveVersion;

constexpr int32_t kChunkCount = 47;
constexpr int32_t kChunkOrderEnd = -2;
constexpr int32_t kMaxChunkName = 60;

// Chunk ids: the index into the chunk name table.
enum eChunkId : int32_t
{
    CHUNK_Header = 0,
    CHUNK_KingdomMap,
    CHUNK_CombatMap,
    CHUNK_GameKingdomList,
    CHUNK_BorderPosts,
    CHUNK_RegionList,
    CHUNK_SpriteList,
    CHUNK_GamePlayerList,
    CHUNK_EmpireList,
    CHUNK_Pope,
    CHUNK_ScenarioInfo,
    CHUNK_NetMessage,
    CHUNK_GameKnightList,
    CHUNK_GameArmyList,
    CHUNK_GameTime,
    CHUNK_PathFinding,
    CHUNK_CombatSpriteList,
    CHUNK_GameRegionList,
    CHUNK_GameEmpireList,
    CHUNK_ParcelRegionList,
    CHUNK_CombatMapObjectList,
    CHUNK_ResourceObjects,
    CHUNK_BorderSystem,
    CHUNK_GameParcelRegionList,
    CHUNK_GameParcelList,
    CHUNK_GameVassalSystem,
    CHUNK_GameMercenarySystem,
    CHUNK_GameGeneralInfo,
    CHUNK_GamePoliticalRatings,
    CHUNK_GameCultivationSystem,
    CHUNK_GameBattleSystem,
    CHUNK_GamePoliticalRelationships,
    CHUNK_GameAgreements,
    CHUNK_GameBorderSystem,
    CHUNK_GameServer,
    CHUNK_GameShipList,
    CHUNK_GameMissionGoals,
    CHUNK_GameIEScriptState,
    CHUNK_GameBattleInterface,
    CHUNK_GameResourceInterface,
    CHUNK_GameScene,
    CHUNK_GameRansomSystem,
    CHUNK_GameMessageSystem,
    CHUNK_CastleLayouts,
    CHUNK_UserInfo,
    CHUNK_GameCampaignInfo,
    CHUNK_GameScenarioLoadInfo,
};

struct sChunkName
{
    const char* name;
    int32_t id;
};
extern const sChunkName g_ChunkNames[kChunkCount];

// The chunk orders of the file kinds, each ended by kChunkOrderEnd.
extern const int32_t g_MapChunkOrder[];
extern const int32_t g_CombatMapChunkOrder[];
extern const int32_t g_GameChunkOrder[];
extern const int32_t g_ServerCombatMapChunkOrder[];
extern const int32_t g_NetMessageChunkOrder[];

// Hash of an 8-bit chunk name: h = h * 131 + lower-cased character, 0xFFFFFFFF
// becoming 1.
uint32_t HashChunkName(const char* name);

// The game object's fields that "GameGeneralInfo" carries.
struct cGameGeneralInfo
{
    static constexpr int32_t kVersion = 6;
    static constexpr int32_t kFamilies = 4;
    static constexpr int32_t kWrittenFamilyVersions[kFamilies] = {7, 4, 7, 1};

    // The loaded save versions of four object families: [0], [2] and [3] are read by
    // the resource-level loaders, [1] by the house loaders (2 or less: a damaged game).
    int32_t loadedVersions[kFamilies] = {};
    std::u16string scenarioName;
    bool nameRead = false;          // the last Read found a name (version above 5)
    bool mapEditorActive = false;   // while saving: the name is left out

    void Write(cByteWriter& out) const;
    // Versions below 2 fail; fields of later versions are read when present.
    // A name count beyond the chunk's end reads the characters the chunk holds.
    bool Read(cByteReader& in);
};

// The local user's player id, the body of "UserInfo".
struct cUserInfo
{
    int32_t localPlayerId = 0;

    void Write(cByteWriter& out) const;
    bool Read(cByteReader& in);
};

// One placed map object or decoration sprite of a combat map file.
struct cCombatMapObjectRecord
{
    uint32_t typeId = 0;       // the map object type id (a name hash)
    std::string typeName;      // files before version 18 name the type instead
    float position[3] = {};
    int32_t facing = 0;        // 16.16 fraction of a turn
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

// The body of "CombatMapObjectList": what the map object subsystem places or lists.
struct cCombatMapObjectList
{
    std::vector<cCombatMapObjectRecord> records;
    // Files before version 17 give tile positions; their height comes from this map.
    const class cBaseMap* pGroundMap = nullptr;

    void Write(cByteWriter& out) const;
    // Reads the records of the current save version; a count that the chunk cannot
    // hold fails. Records at a position with x <= 0 and y <= 0 are dropped.
    bool Read(cByteReader& in);
};

// What the chunk switch writes and reads. A null owner's chunks are left out when
// writing and skipped when reading.
class cPlayerList;
class cServerGame;
class cServerResourceLevel;
class cPoliticalRelationships;
class cRatingSystem;
class cVassalSystem;
class cAgreementSystem;
class cUIMessageSystem;
class cKnightList;
class cScriptInterface;
class cFindMove;
class cScenarioGoalList;
class cCampaignSystem;
class cBattleLevelInterface;
class cResourceLevelInterface;
class cMercenarySystem;
class cServerResourceRansomSystem;
struct cChunkOwners
{
    cMapList* pMapList = nullptr;              // "KingdomMap", "CombatMap"
    cGameGeneralInfo* pGeneralInfo = nullptr;
    cUserInfo* pUserInfo = nullptr;
    cCombatMapObjectList* pCombatObjects = nullptr;
    BaseScene* pScene = nullptr;                  // "GameScene": the camera
    cServerCombatMap* pServerCombatMap = nullptr; // a combat map file read for a battle
    cGameClock* pClock = nullptr;                 // "GameTime"
    // The game object's scenario name (kScenarioNameChars characters with the
    // terminator): written into "GameGeneralInfo" and filled from it.
    char16_t* pScenarioName = nullptr;
    int32_t* pLocalPlayerId = nullptr;            // "UserInfo": the local user's player id
    cServerResourceLevel* pResourceObjects = nullptr;  // "ResourceObjects": trees and buildings
    // "GameServer": the ticks and the winner; read at the version of family 3 of
    // "GameGeneralInfo".
    cServerGame* pServerGame = nullptr;
    cPlayerList* pPlayerList = nullptr;           // "GamePlayerList": the houses
    // "GamePoliticalRelationships": the relation table, saved for the houses of the game.
    cPoliticalRelationships* pRelations = nullptr;
    int32_t iRelationPlayerCount = 0;
    // "GamePoliticalRatings": the ratings of the same houses.
    cRatingSystem* pRatings = nullptr;
    // "GameVassalSystem": every vassal of the game and the pools of no house; read at
    // the vassal data version of "GameGeneralInfo".
    cVassalSystem* pVassalSystem = nullptr;
    cAgreementSystem* pAgreements = nullptr;     // "GameAgreements": the pending agreements
    cUIMessageSystem* pMessages = nullptr;       // "GameMessageSystem": the interface's messages
    // "GameKnightList": every knight; read at the resource-data version.
    cKnightList* pKnightList = nullptr;
    // "GameIEScriptState": the scenario script's state and its library.
    cScriptInterface* pScriptInterface = nullptr;
    cFindMove* pFindMove = nullptr;               // "PathFinding": the move buffer of the routes
    // "GameScenarioLoadInfo": the loaded scenario's identity (the scenario
    // information globals).
    bool bScenarioInfo = false;
    // "GameMissionGoals": the scenario's win and lose goals; read at the save version.
    cScenarioGoalList* pMissionGoals = nullptr;
    // "GameCampaignInfo": the chosen campaign and scenario and whether this game unlocked.
    cCampaignSystem* pCampaignSystem = nullptr;
    // "GameResourceInterface": the kingdom-map screen's selection, its strip
    // and the ransom offers.
    cResourceLevelInterface* pResourceInterface = nullptr;
    // "GameMercenarySystem": the mercenaries, relinked to their vassals after the load.
    cMercenarySystem* pMercenarySystem = nullptr;
    // "GameRansomSystem": the ransom negotiations.
    cServerResourceRansomSystem* pRansomSystem = nullptr;
    // "GameBattleInterface": the battle screen's strip, sort order, last
    // group and the selected companies.
    cBattleLevelInterface* pBattleInterface = nullptr;
};
constexpr size_t kScenarioNameChars = 260;

class cSerializer
{
public:
    explicit cSerializer(const char16_t* pFileName);
    virtual ~cSerializer() = default;

    const std::string& GetFileName8() const { return m_FileName8; }
    const std::u16string& GetFileName() const { return m_FileName; }

protected:
    std::u16string m_FileName;
    std::string m_FileName8;   // 8-bit, at most 260 characters
};

class cSerializeChunkSet : public cSerializer
{
public:
    explicit cSerializeChunkSet(const char16_t* pFileName);

    virtual bool ReadChunk(cByteReader& in, int32_t id);
    virtual bool Load();
    virtual const int32_t* GetChunkOrder() const = 0;
    virtual const char* GetMagic() const = 0;

    // False when the order list does not begin with "Header", or when the file could
    // not be written (the old file is then kept).
    bool Save();

    // The same on bytes in memory (the file layer does the rest).
    bool SaveToBytes(std::vector<uint8_t>& out);
    virtual bool LoadFromBytes(const uint8_t* data, size_t size);

    void SetOwners(const cChunkOwners& owners) { m_Owners = owners; }
    const cChunkOwners& GetOwners() const { return m_Owners; }

    // The chunk id of a name (letter case does not matter); -1 when unknown.
    int32_t FindChunk(const char* name) const;
    // The chunk name met last (for the failure log).
    const std::string& GetLastChunkName() const { return m_LastChunk; }

    // Reads one chunk frame header. False for a name over 60 characters, a negative
    // size or a size past the end of the stream.
    static bool ReadChunkHeader(cByteReader& in, std::string& name, int32_t& size);

protected:
    // The write switch: writes the body of chunk id (nothing when it has no owner).
    bool WriteChunk(cByteWriter& out, int32_t id);
    bool ReadHeaderChunk(cByteReader& in);
    // Walks the chunk frames; with bStopAtFailure the first unknown or failing chunk
    // ends the walk, else every chunk is read and the last one's answer counts.
    // A reader that wants more than its chunk holds (other than "Header") keeps
    // what it read and the walk goes on after the chunk.
    bool ReadChunks(const uint8_t* data, size_t size, bool bStopAtFailure);
    // Reads the chunk "GameScenarioLoadInfo" ahead of the others, so that the
    // script block, which comes earlier, is judged against the scenario the
    // file was saved from. True when the file has no such chunk.
    bool ReadScenarioInfoAhead(const uint8_t* data, size_t size);
    void LogBadChunk(const char* what) const;

    struct sHashEntry
    {
        std::string name;
        uint32_t hash;
        int32_t id;
    };
    static constexpr int32_t kBuckets = 83;
    std::vector<sHashEntry> m_Buckets[kBuckets];
    cChunkOwners m_Owners;
    std::string m_LastChunk;
    size_t m_ChunkBodyOffset = 0;   // where the body of the chunk being read starts
};

class cSerializeMap : public cSerializeChunkSet
{
public:
    using cSerializeChunkSet::cSerializeChunkSet;
    const int32_t* GetChunkOrder() const override { return g_MapChunkOrder; }
    const char* GetMagic() const override { return "QXMAP"; }
};

class cSerializeGame : public cSerializeChunkSet
{
public:
    using cSerializeChunkSet::cSerializeChunkSet;
    const int32_t* GetChunkOrder() const override { return g_GameChunkOrder; }
    const char* GetMagic() const override { return "QXGAME"; }
};

class cSerializeCombatMap : public cSerializeChunkSet
{
public:
    using cSerializeChunkSet::cSerializeChunkSet;
    const int32_t* GetChunkOrder() const override { return g_CombatMapChunkOrder; }
    const char* GetMagic() const override { return "QXCOMBATMAP"; }
};

// A combat map file read for the server side of a battle: every chunk is read (an
// unknown one is skipped and marks the load failed); the answer of the last chunk is
// the result.
class cSerializeServerCombatMap : public cSerializeCombatMap
{
public:
    using cSerializeCombatMap::cSerializeCombatMap;
    const int32_t* GetChunkOrder() const override { return g_ServerCombatMapChunkOrder; }
    bool ReadChunk(cByteReader& in, int32_t id) override;
    bool LoadFromBytes(const uint8_t* data, size_t size) override;
};
