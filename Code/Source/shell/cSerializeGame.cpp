/*
 * Saves and loads maps and games as a row of named chunks, each framed by its name, a body size
 * and the body. Saving walks a chunk order, lets WriteChunk pass each body to its owner in
 * m_Owners, and puts the file on disk once it is complete in memory. Loading follows the order in
 * the file: ReadChunks checks a frame, looks up the name and gives ReadChunk a reader that ends
 * with the body. The header and GameGeneralInfo chunks set the versions by which later chunks
 * choose their layout, so both must come before them.
 */
#include "shell/cSerializeGame.h"

#include "resource/cServerResourceSystems.h"

#include "ai/cFindMove.h"

#include "maps/cKingdomMap.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/NameHash.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "houses/cPlayerList.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cAgreementSystem.h"
#include "interface/cUIMessageSystem.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cResourceLevelInterface.h"
#include "houses/cVassalSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cCombatMap.h"
#include "maps/cMapList.h"
#include "maps/cMapObjectDatabase.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "scenario/cScenarioLoad.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScriptInterface.h"
#include "render/ter_BaseScene.h"
#include "shell/cGameCallbackTable.h"
#include "shell/cGameClock.h"
#include "resource/cCultivationSystem.h"

// Version of the data being handled: writing a header sets it to kSaveVersion, reading one sets it
// to the file's version. It keeps that value after a load, and the combat object list and the
// mission goals read their layout from it.
int32_t g_iSaveVersion = kSaveVersion;

// SaveToBytes indexes this table by chunk id, so entry k must have id k. Names of chunks that are
// no longer written stay listed, because a name not found here makes the load fail as unknown.
const sChunkName g_ChunkNames[kChunkCount] = {
    {"Header", 0},
    {"KingdomMap", 1},
    {"CombatMap", 2},
    {"GameKingdomList", 3},
    {"BorderPosts", 4},
    {"RegionList", 5},
    {"SpriteList", 6},
    {"GamePlayerList", 7},
    {"EmpireList", 8},
    {"Pope", 9},
    {"ScenarioInfo", 10},
    {"NetMessage", 11},
    {"GameKnightList", 12},
    {"GameArmyList", 13},
    {"GameTime", 14},
    {"PathFinding", 15},
    {"CombatSpriteList", 16},
    {"GameRegionList", 17},
    {"GameEmpireList", 18},
    {"ParcelRegionList", 19},
    {"CombatMapObjectList", 20},
    {"ResourceObjects", 21},
    {"BorderSystem", 22},
    {"GameParcelRegionList", 23},
    {"GameParcelList", 24},
    {"GameVassalSystem", 25},
    {"GameMercenarySystem", 26},
    {"GameGeneralInfo", 27},
    {"GamePoliticalRatings", 28},
    {"GameCultivationSystem", 29},
    {"GameBattleSystem", 30},
    {"GamePoliticalRelationships", 31},
    {"GameAgreements", 32},
    {"GameBorderSystem", 33},
    {"GameServer", 34},
    {"GameShipList", 35},
    {"GameMissionGoals", 36},
    {"GameIEScriptState", 37},
    {"GameBattleInterface", 38},
    {"GameResourceInterface", 39},
    {"GameScene", 40},
    {"GameRansomSystem", 41},
    {"GameMessageSystem", 42},
    {"CastleLayouts", 43},
    {"UserInfo", 44},
    {"GameCampaignInfo", 45},
    {"GameScenarioLoadInfo", 46},
};

// EmpireList and ScenarioInfo hold their places here, but SaveToBytes passes over both.
const int32_t g_MapChunkOrder[] = {
    CHUNK_Header,       CHUNK_GameGeneralInfo,  CHUNK_KingdomMap,      CHUNK_RegionList, CHUNK_EmpireList,
    CHUNK_ScenarioInfo, CHUNK_ParcelRegionList, CHUNK_ResourceObjects, CHUNK_BorderSystem, kChunkOrderEnd,
};

const int32_t g_CombatMapChunkOrder[] = {CHUNK_Header, CHUNK_CombatMap, CHUNK_CombatMapObjectList, kChunkOrderEnd};

// The order matters to the load, which reads chunks as they lie in the file. GameGeneralInfo
// follows the header because parcels, armies, ships, knights, vassals, resource objects and the
// server take their format version from it, and GameArmyList must stay ahead of GameShipList.
const int32_t g_GameChunkOrder[] = {
    CHUNK_Header,
    CHUNK_GameGeneralInfo,
    CHUNK_KingdomMap,
    CHUNK_GameKingdomList,
    CHUNK_GameRegionList,
    CHUNK_GameParcelRegionList,
    CHUNK_GameParcelList,
    CHUNK_GamePlayerList,
    CHUNK_GameTime,
    CHUNK_PathFinding,
    CHUNK_ResourceObjects,
    CHUNK_GameBorderSystem,
    CHUNK_GameVassalSystem,
    CHUNK_GameMercenarySystem,
    CHUNK_GameArmyList,
    CHUNK_GameKnightList,
    CHUNK_GameCultivationSystem,
    CHUNK_GameBattleSystem,
    CHUNK_GamePoliticalRatings,
    CHUNK_GamePoliticalRelationships,
    CHUNK_GameAgreements,
    CHUNK_GameServer,
    CHUNK_GameShipList,
    CHUNK_GameMissionGoals,
    CHUNK_GameIEScriptState,
    CHUNK_GameBattleInterface,
    CHUNK_GameResourceInterface,
    CHUNK_GameScene,
    CHUNK_GameRansomSystem,
    CHUNK_GameMessageSystem,
    CHUNK_UserInfo,
    CHUNK_GameCampaignInfo,
    CHUNK_GameScenarioLoadInfo,
    kChunkOrderEnd,
};

const int32_t g_ServerCombatMapChunkOrder[] = {CHUNK_Header, CHUNK_CombatMap, CHUNK_CombatMapObjectList,
                                               kChunkOrderEnd};

const int32_t g_NetMessageChunkOrder[] = {CHUNK_Header, CHUNK_NetMessage, kChunkOrderEnd};

namespace
{
// Limits only the 8-bit name used in log lines; the file itself is opened by the full m_FileName.
constexpr size_t kMaxFileName8 = 260;
constexpr size_t kMaxTypeName = 260;
constexpr float kMaxObjectScale = 10.0f;
// Older records give whole tiles instead of a position; this is the tile's edge length used to
// turn them into one.
constexpr float kOldObjectTileSize = 6.0f;

// An 8-bit text ended by NUL, LF, or CR and one more byte, of at most limit
// characters before its end; false when it runs past the limit or the stream.
bool ReadName8(cByteReader& in, std::string& out, size_t limit)
{
    return in.ReadLine8(out, limit, false);
}

// Chunks that exist only in older files, read and ignored.
bool IsIgnoredChunk(int32_t id)
{
    // ReadChunk answers true for these without touching the body, and ReadChunks then steps over
    // it by its frame size.
    switch (id)
    {
    case CHUNK_BorderPosts:
    case CHUNK_SpriteList:
    case CHUNK_EmpireList:
    case CHUNK_Pope:
    case CHUNK_NetMessage:
    case CHUNK_CombatSpriteList:
    case CHUNK_GameEmpireList:
        return true;
    default:
        return false;
    }
}
}

// Each byte is widened as unsigned, so characters above 127 do not turn into negative values on
// the way into the hash. The name must end with NUL. FindChunk and the table in the constructor
// both depend on this one function giving equal results for equal names.
uint32_t HashChunkName(const char* name)
{
    uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = NameHashStep(h, char16_t(uint8_t(*p)));
    return uint32_t(NameHashFinish(h));
}

// ---------------------------------------------------------------------------
// Bodies owned by the game object

void cGameGeneralInfo::Write(cByteWriter& out) const
{
    out.WriteS32(kVersion);
    // Read expects these in the same order, starting with family 0; a new family has to go at the
    // end and needs a higher kVersion.
    for (int32_t v : kWrittenFamilyVersions)
        out.WriteS32(v);
    // The map editor stores a name length of 0. Read takes that as a valid empty name, so loading
    // such a file clears the scenario name.
    if (mapEditorActive)
    {
        out.WriteS32(0);
        return;
    }
    // The count is in 16-bit units and no terminator is written.
    out.WriteS32(int32_t(scenarioName.size()));
    for (char16_t c : scenarioName)
        out.WriteU16(uint16_t(c));
}

bool cGameGeneralInfo::Read(cByteReader& in)
{
    int32_t version = 0;
    // Refused before any member changes, so the versions of an earlier load stay in place.
    if (!in.ReadS32(version) || version < 2)
        return false;
    int32_t v[kFamilies] = {};
    in.ReadS32(v[0]);
    // Each format version added one field: version 2 has family 0 only, 3 adds family 1, 4 family
    // 2, 5 family 3, and 6 the name. A version 4 file thus fills v[0] to v[2] and leaves v[3] at
    // 0.
    if (version > 2)
        in.ReadS32(v[1]);
    if (version > 3)
        in.ReadS32(v[2]);
    if (version > 4)
        in.ReadS32(v[3]);
    std::u16string name;
    nameRead = false;
    if (version > 5)
    {
        // A count the chunk cannot hold reads the characters it does hold; the
        // chunk's frame then goes on after its end.
        int32_t count = 0;
        // A zero or negative count gives an empty name. With a count of 100 and 12 bytes left, six
        // characters are read; the cap also keeps reserve from acting on a huge count.
        if (in.ReadS32(count) && count > 0)
        {
            const size_t n = std::min(size_t(count), in.Remaining() / 2);
            name.reserve(n);
            for (size_t i = 0; i < n; ++i)
            {
                uint16_t c = 0;
                in.ReadU16(c);
                if (c == 0)
                    break;   // the name ends at an embedded terminator
                name.push_back(char16_t(c));
            }
        }
    }
    for (int32_t i = 0; i < kFamilies; ++i)
        loadedVersions[i] = v[i];
    if (version > 5)
        scenarioName = name;
    // Tells ReadChunk whether to copy the name out. A file older than version 6 has none, and the
    // name already set must survive.
    nameRead = version > 5;
    return true;
}

void cUserInfo::Write(cByteWriter& out) const
{
    out.WriteS32(localPlayerId);
}

bool cUserInfo::Read(cByteReader& in)
{
    return in.ReadS32(localPlayerId);
}

void cCombatMapObjectList::Write(cByteWriter& out) const
{
    // Writes the newest layout, 32 bytes a record: id 4, position 12, facing 4, scale 12. It has
    // to match what Read expects for kSaveVersion. The type goes out as its id only; typeName is
    // not written.
    out.WriteS32(int32_t(records.size()));
    for (const cCombatMapObjectRecord& r : records)
    {
        out.WriteU32(r.typeId);
        for (float f : r.position)
            out.WriteF32(f);
        out.WriteS32(r.facing);
        for (float f : r.scale)
            out.WriteF32(f);
    }
}

bool cCombatMapObjectList::Read(cByteReader& in)
{
    // The layout depends on the version from the header chunk, so the header must have been read
    // first.
    const int32_t version = g_iSaveVersion;
    const bool byId = version > 17;
    const bool floatPosition = version > 16;
    const bool hasFacing = version >= 14;
    const bool hasScale = version >= 15;
    // Smallest size of one record, with a type name counted as just its terminator. Version 13
    // gives 1 + 8 = 9 bytes, version 15 gives 1 + 8 + 4 + 12 = 25, and version 18 gives 32.
    const size_t least = (byId ? 4 : 1) + (floatPosition ? 12 : 8) + (hasFacing ? 4 : 0) + (hasScale ? 12 : 0);
    int32_t count = 0;
    // Checks the count against the bytes that are there before anything is reserved: with 320
    // bytes left, a version 18 list may claim at most 10 records. The old records are still
    // untouched when this refuses.
    if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / least)
        return false;
    records.clear();
    records.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        cCombatMapObjectRecord r;
        if (byId)
            in.ReadU32(r.typeId);
        else if (!ReadName8(in, r.typeName, kMaxTypeName))
            return false;
        if (floatPosition)
            for (float& f : r.position)
                in.ReadF32(f);
        else
        {
            int32_t tx = 0, ty = 0;
            in.ReadS32(tx);
            in.ReadS32(ty);
            // The object is put at the centre of its tile: tile 10 becomes 10.5 * 6 = 63.
            r.position[0] = (float(tx) + 0.5f) * kOldObjectTileSize;
            r.position[1] = (float(ty) + 0.5f) * kOldObjectTileSize;
            // Old files hold no height, so it comes from the ground map, which must already be
            // loaded for the value to fit; without a map it is 0.
            r.position[2] = pGroundMap ? pGroundMap->GetTileElevation(tx, ty) : 0.0f;
        }
        if (hasFacing)
            in.ReadS32(r.facing);
        if (hasScale)
            for (float& f : r.scale)
            {
                in.ReadF32(f);
                // Only the upper end is limited; smaller values are kept as read.
                if (f > kMaxObjectScale)
                    f = kMaxObjectScale;
            }
        // One test covers the reads of the whole record. Records before it stay in the list when
        // this fails.
        if (in.Failed())
            return false;
        // A record with neither coordinate above 0 is dropped, so the list can end up shorter than
        // count. The test waits until all fields are read, since skipping earlier would leave the
        // stream in the middle of a record. An old object on tile 0, 0 stands at 3, 3 and is kept.
        if (r.position[0] <= 0.0f && r.position[1] <= 0.0f)
            continue;
        records.push_back(std::move(r));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Serializers

cSerializer::cSerializer(const char16_t* pFileName) : m_FileName(pFileName ? pFileName : u"")
{
    // A null file name becomes an empty one. The converted copy may lose characters that the code
    // page does not have, which is why it serves for messages and not for opening the file.
    m_FileName8 = U16ToCp1252(m_FileName);
    if (m_FileName8.size() > kMaxFileName8)
        m_FileName8.resize(kMaxFileName8);
}

cSerializeChunkSet::cSerializeChunkSet(const char16_t* pFileName) : cSerializer(pFileName)
{
    // Files the known names into buckets by hash, so FindChunk compares only the few that share
    // one.
    for (const sChunkName& c : g_ChunkNames)
    {
        const uint32_t h = HashChunkName(c.name);
        m_Buckets[h % kBuckets].push_back({c.name, h, c.id});
    }
}

// The full hash is compared before the text. The text compare ignores case, but a name in other
// letter case gets that far only if it hashes the same. Returns -1 for a name not in the table.
int32_t cSerializeChunkSet::FindChunk(const char* name) const
{
    const uint32_t h = HashChunkName(name);
    for (const sHashEntry& e : m_Buckets[h % kBuckets])
        if (e.hash == h && strcasecmp(e.name.c_str(), name) == 0)
            return e.id;
    return -1;
}

// Writes a body without its frame, which SaveToBytes puts around it. An owner that is not set, or
// has nothing to save, writes no bytes and its chunk is left out. False comes only from the army
// list, the knight list and the script interface, and fails the whole save.
bool cSerializeChunkSet::WriteChunk(cByteWriter& out, int32_t id)
{
    cBaseMap* pMap = nullptr;
    switch (id)
    {
    case CHUNK_Header:
        // A load may have left an older version here; it is set back because the bodies that
        // follow are written in the current format.
        g_iSaveVersion = kSaveVersion;
        // The terminator is written too, since ReadHeaderChunk finds the end of the magic by it.
        out.WriteBytes(GetMagic(), std::strlen(GetMagic()) + 1);
        out.WriteS32(kSaveVersion);
        break;
    case CHUNK_KingdomMap:
    case CHUNK_CombatMap:
        pMap = m_Owners.pMapList ? m_Owners.pMapList->GetMap(id == CHUNK_KingdomMap ? KINGDOM : COMBAT) : nullptr;
        // A map without tiles counts as not loaded and writes nothing.
        if (pMap && pMap->GetTileMap().HasTiles())
            pMap->Save(out);
        break;
    case CHUNK_BorderSystem:
    case CHUNK_GameBorderSystem:
        pMap = m_Owners.pMapList ? m_Owners.pMapList->GetMap(KINGDOM) : nullptr;
        // The kind of map is tested before the cast, because the list hands out the base type. The
        // flag passed to Save tells the game's form of the chunk from the map's.
        if (pMap && pMap->IsKingdomMap() && pMap->GetTileMap().HasTiles())
            static_cast<cKingdomMap*>(pMap)->GetBorderSystem().Save(out, id == CHUNK_GameBorderSystem);
        break;
    case CHUNK_ParcelRegionList:
    case CHUNK_GameParcelRegionList:
    case CHUNK_RegionList:
    case CHUNK_GameRegionList:
    case CHUNK_GameKingdomList:
        pMap = m_Owners.pMapList ? m_Owners.pMapList->GetMap(KINGDOM) : nullptr;
        // These five lists live in the kingdom map, so they share its conditions: with no tiles,
        // none of them is written.
        if (pMap && pMap->IsKingdomMap() && pMap->GetTileMap().HasTiles())
        {
            cKingdomMap& kingdom = *static_cast<cKingdomMap*>(pMap);
            if (id == CHUNK_ParcelRegionList)
                kingdom.GetParcelRegions().Save(out);
            else if (id == CHUNK_GameParcelRegionList)
                kingdom.GetParcelRegions().SaveGameState(out);
            else if (id == CHUNK_RegionList)
                kingdom.GetRegionList().Save(out);
            else if (id == CHUNK_GameRegionList)
                kingdom.GetRegionList().SaveGameState(out);
            else
                kingdom.GetKingdomList().Save(out);
        }
        break;
    case CHUNK_GamePlayerList:
        if (m_Owners.pPlayerList)
            m_Owners.pPlayerList->Save(out);
        break;
    case CHUNK_GameGeneralInfo:
        if (m_Owners.pGeneralInfo)
        {
            // The live name belongs to the game, so it is copied in just before writing. ReadChunk
            // copies it the other way.
            if (m_Owners.pScenarioName)
                m_Owners.pGeneralInfo->scenarioName = m_Owners.pScenarioName;
            m_Owners.pGeneralInfo->Write(out);
        }
        break;
    case CHUNK_UserInfo:
        if (m_Owners.pUserInfo)
        {
            if (m_Owners.pLocalPlayerId)
                m_Owners.pUserInfo->localPlayerId = *m_Owners.pLocalPlayerId;
            m_Owners.pUserInfo->Write(out);
        }
        break;
    case CHUNK_GameTime:
        if (m_Owners.pClock)
        {
            // The clock fills a byte vector of its own instead of using the writer, so its body is
            // built apart and then appended.
            std::vector<uint8_t> body;
            m_Owners.pClock->Save(body);
            out.WriteBytes(body.data(), body.size());
        }
        break;
    case CHUNK_CombatMapObjectList:
        if (m_Owners.pCombatObjects)
            m_Owners.pCombatObjects->Write(out);
        break;
    case CHUNK_ResourceObjects:
        if (m_Owners.pResourceObjects)
            m_Owners.pResourceObjects->SaveResourceObjects(out);
        break;
    case CHUNK_GameParcelList:
        if (m_Owners.pServerGame)
            m_Owners.pServerGame->GetResourceLevel().m_Parcels.Save(out);
        break;
    case CHUNK_GameArmyList:
        if (m_Owners.pServerGame && !m_Owners.pServerGame->GetResourceLevel().m_Armies.Save(out))
            return false;
        break;
    case CHUNK_GameServer:
        if (m_Owners.pServerGame)
            m_Owners.pServerGame->Save(out);
        break;
    case CHUNK_GameShipList:
        // A game without ships leaves the chunk out, as games saved before ships sailed do.
        if (m_Owners.pServerGame && m_Owners.pServerGame->GetResourceLevel().m_Ships.GetShipCount() > 0)
            m_Owners.pServerGame->GetResourceLevel().m_Ships.Save(out);
        break;
    case CHUNK_GameBattleSystem:
        if (m_Owners.pServerGame)
            m_Owners.pServerGame->GetResourceLevel().m_pBattleSystem->Save(out);
        break;
    case CHUNK_GameScene:
        if (m_Owners.pScene && m_Owners.pScene->GetCamera())
            m_Owners.pScene->SaveCamera(out);
        break;
    case CHUNK_GamePoliticalRelationships:
        if (m_Owners.pRelations)
            m_Owners.pRelations->Save(out, m_Owners.iRelationPlayerCount);
        break;
    case CHUNK_GamePoliticalRatings:
        if (m_Owners.pRatings)
            m_Owners.pRatings->Save(out, m_Owners.iRelationPlayerCount);
        break;
    case CHUNK_GameVassalSystem:
        if (m_Owners.pVassalSystem)
            m_Owners.pVassalSystem->Save(out);
        break;
    case CHUNK_GameAgreements:
        if (m_Owners.pAgreements)
            m_Owners.pAgreements->Save(out);
        break;
    case CHUNK_GameMessageSystem:
        if (m_Owners.pMessages)
            m_Owners.pMessages->Save(out);
        break;
    case CHUNK_GameKnightList:
        if (m_Owners.pKnightList && !m_Owners.pKnightList->Save(out))
            return false;
        break;
    case CHUNK_GameCultivationSystem:
        // Reached through its global pointer, not through m_Owners, both here and in ReadChunk.
        if (g_pCultivationSystem)
            g_pCultivationSystem->Save(out);
        break;
    case CHUNK_GameIEScriptState:
        if (m_Owners.pScriptInterface && !m_Owners.pScriptInterface->Save(out))
            return false;
        break;
    case CHUNK_GameMissionGoals:
        if (m_Owners.pMissionGoals)
            m_Owners.pMissionGoals->Save(out);
        break;
    case CHUNK_PathFinding:
        if (m_Owners.pFindMove)
            m_Owners.pFindMove->SaveMoveBuffer(out);
        break;
    case CHUNK_GameScenarioLoadInfo:
        if (m_Owners.bScenarioInfo)
            SaveScenarioInfo(out);
        break;
    case CHUNK_GameCampaignInfo:
        if (m_Owners.pCampaignSystem)
            m_Owners.pCampaignSystem->Save(out);
        break;
    case CHUNK_GameResourceInterface:
        if (m_Owners.pResourceInterface)
            m_Owners.pResourceInterface->Save(out);
        break;
    case CHUNK_GameMercenarySystem:
        if (m_Owners.pMercenarySystem)
            m_Owners.pMercenarySystem->Save(out);
        break;
    case CHUNK_GameBattleInterface:
        if (m_Owners.pBattleInterface)
            m_Owners.pBattleInterface->Save(out);
        break;
    case CHUNK_GameRansomSystem:
        if (m_Owners.pRansomSystem)
            m_Owners.pRansomSystem->Save(out);
        break;
    default:
        // The owners of the other chunks write through the game object as they come.
        break;
    }
    return true;
}

// Builds the whole file in memory. An order that is null or does not begin with the header is
// refused, because a load needs the version first. After a false return the vector may hold part
// of a file and must not be used.
bool cSerializeChunkSet::SaveToBytes(std::vector<uint8_t>& file)
{
    file.clear();
    const int32_t* order = GetChunkOrder();
    if (!order || order[0] != CHUNK_Header)
        return false;
    cByteWriter out(file);
    // Any value outside the chunk ids ends the walk, and kChunkOrderEnd is there for that.
    for (const int32_t* p = order; *p >= 0 && *p < kChunkCount; ++p)
    {
        const int32_t id = *p;
        if (id == CHUNK_EmpireList || id == CHUNK_ScenarioInfo)
            continue;
        const char* name = g_ChunkNames[id].name;
        const size_t start = file.size();
        out.WriteBytes(name, std::strlen(name) + 1);
        const size_t sizeAt = file.size();
        // The size is not known until the body is written, so a 0 holds its place and is patched
        // afterwards. For GameTime the name takes 9 bytes and the size 4, so the body starts 13
        // bytes after start. The size counts the body alone.
        out.WriteS32(0);
        const size_t bodyAt = file.size();
        if (!WriteChunk(out, id))
            return false;  // an owner that could not write its objects fails the save
        // Cutting back to start removes the name and the empty size field as well, so the next
        // chunk follows the last one that has a body.
        if (file.size() == bodyAt)
            file.resize(start);   // an owner that wrote nothing leaves its chunk out
        else
            out.PatchU32(sizeAt, uint32_t(file.size() - bodyAt));
    }
    return true;
}

bool cSerializeChunkSet::Save()
{
    std::vector<uint8_t> file;
    // The disk is not touched until every owner has written, so a failing owner leaves an existing
    // save as it was.
    if (!SaveToBytes(file))
        return false;
    if (!cFileSystem::WriteWholeFile(m_FileName, file.data(), file.size()))
    {
        // The old file is untouched; the player is told through the deferred calls.
        QueueMessageBoxCall(u"T_ERROR_ReadOnlyFile", true, false, nullptr, false);
        LogPrintf(kMessagesLog, u"a", u"cSerializeChunkSet::Save - cannot write %hs\n", m_FileName8.c_str());
        return false;
    }
    return true;
}

// Leaves the reader at the first byte of the body. On success the size is at least 0 and fits in
// the bytes left, and callers rely on that when they make the body's reader and seek past it. An
// empty body is valid.
bool cSerializeChunkSet::ReadChunkHeader(cByteReader& in, std::string& name, int32_t& size)
{
    size = 0;
    if (!ReadName8(in, name, size_t(kMaxChunkName)))
        return false;
    if (!in.ReadS32(size))
        return false;
    return size >= 0 && size_t(size) <= in.Remaining();
}

// Names the chunk from m_LastChunk, so that must be set before the call.
void cSerializeChunkSet::LogBadChunk(const char* what) const
{
    LogPrintf(kMessagesLog, u"a", u"cSerializeChunkSet::Load - %hs chunk \"%hs\" in %hs\n", what,
              m_LastChunk.c_str(), m_FileName8.c_str());
}

bool cSerializeChunkSet::ReadHeaderChunk(cByteReader& in)
{
    std::string magic;
    if (!ReadName8(in, magic, size_t(kMaxChunkName)))
        return false;
    int32_t version = 0;
    const bool haveVersion = in.ReadS32(version);
    // The version is stored before the magic is compared, so a file of another kind changes
    // g_iSaveVersion even though it is then refused.
    if (haveVersion)
        g_iSaveVersion = version;
    return haveVersion && magic == GetMagic();
}

// True means the load may go on, whether the body was read or skipped; where an owner is not set,
// its chunk is simply passed over. The reader ends with this chunk, so an owner that asks for too
// much cannot run into the next one. How much was read does not matter, since ReadChunks moves on
// by the frame size.
bool cSerializeChunkSet::ReadChunk(cByteReader& in, int32_t id)
{
    if (IsIgnoredChunk(id))
        return true;
    cBaseMap* pMap = nullptr;
    switch (id)
    {
    case CHUNK_Header:
        return ReadHeaderChunk(in);
    case CHUNK_KingdomMap:
    case CHUNK_CombatMap:
        pMap = m_Owners.pMapList ? m_Owners.pMapList->GetMap(id == CHUNK_KingdomMap ? KINGDOM : COMBAT) : nullptr;
        return pMap ? pMap->Load(in) : true;
    case CHUNK_BorderSystem:
    case CHUNK_GameBorderSystem:
        pMap = m_Owners.pMapList ? m_Owners.pMapList->GetMap(KINGDOM) : nullptr;
        return pMap && pMap->IsKingdomMap() ? static_cast<cKingdomMap*>(pMap)->GetBorderSystem().Load(in) : true;
    case CHUNK_ParcelRegionList:
    case CHUNK_GameParcelRegionList:
    case CHUNK_RegionList:
    case CHUNK_GameRegionList:
    case CHUNK_GameKingdomList:
    {
        pMap = m_Owners.pMapList ? m_Owners.pMapList->GetMap(KINGDOM) : nullptr;
        if (!pMap || !pMap->IsKingdomMap())
            return true;
        cKingdomMap& kingdom = *static_cast<cKingdomMap*>(pMap);
        if (id == CHUNK_ParcelRegionList)
            return kingdom.GetParcelRegions().Load(in);
        if (id == CHUNK_GameParcelRegionList)
            return kingdom.GetParcelRegions().LoadGameState(in);
        if (id == CHUNK_RegionList)
            return kingdom.GetRegionList().Load(in);
        if (id == CHUNK_GameRegionList)
            return kingdom.GetRegionList().LoadGameState(in);
        return kingdom.GetKingdomList().Load(in);
    }
    case CHUNK_GamePlayerList:
        return m_Owners.pPlayerList ? m_Owners.pPlayerList->Load(in) : true;
    case CHUNK_GameGeneralInfo:
        if (!m_Owners.pGeneralInfo)
            return true;
        if (!m_Owners.pGeneralInfo->Read(in))
            return false;
        if (m_Owners.pScenarioName && m_Owners.pGeneralInfo->nameRead)
        {
            const std::u16string& name = m_Owners.pGeneralInfo->scenarioName;
            // The target is a fixed buffer: a longer name is cut to leave room for the terminator.
            const size_t n = std::min(name.size(), kScenarioNameChars - 1);
            std::copy_n(name.data(), n, m_Owners.pScenarioName);
            m_Owners.pScenarioName[n] = 0;
        }
        return true;
    case CHUNK_UserInfo:
        if (!m_Owners.pUserInfo)
            return true;
        if (!m_Owners.pUserInfo->Read(in))
            return false;
        if (m_Owners.pLocalPlayerId)
            *m_Owners.pLocalPlayerId = m_Owners.pUserInfo->localPlayerId;
        return true;
    case CHUNK_GameTime:
        return m_Owners.pClock ? m_Owners.pClock->Load(in) : true;
    case CHUNK_CombatMapObjectList:
        return m_Owners.pCombatObjects ? m_Owners.pCombatObjects->Read(in) : true;
    case CHUNK_ResourceObjects:
        if (!m_Owners.pResourceObjects)
            return true;
        pMap = m_Owners.pMapList ? m_Owners.pMapList->GetMap(KINGDOM) : nullptr;
        return m_Owners.pResourceObjects->LoadResourceObjects(
            in,
            m_Owners.pGeneralInfo ? m_Owners.pGeneralInfo->loadedVersions[0]
                                  : cGameGeneralInfo::kWrittenFamilyVersions[0],
            GetMapObjectDatabase(), pMap);
    case CHUNK_GameParcelList:
    {
        if (!m_Owners.pServerGame)
            return true;
        // The parcel list gets its version through this global, not as an argument. It is put back
        // to the current version after the load whether or not the load succeeded, so the result
        // has to be held in ok meanwhile.
        g_iParcelSaveVersion =
            m_Owners.pGeneralInfo ? m_Owners.pGeneralInfo->loadedVersions[0] : cGameGeneralInfo::kWrittenFamilyVersions[0];
        const bool ok = m_Owners.pServerGame->GetResourceLevel().m_Parcels.Load(in);
        g_iParcelSaveVersion = kResourceDataVersion;
        return ok;
    }
    case CHUNK_GameArmyList:
        return m_Owners.pServerGame ? m_Owners.pServerGame->GetResourceLevel().m_Armies.Load(
                                          in, m_Owners.pGeneralInfo ? m_Owners.pGeneralInfo->loadedVersions[0]
                                                                    : cGameGeneralInfo::kWrittenFamilyVersions[0])
                                    : true;
    case CHUNK_GameShipList:
    {
        if (!m_Owners.pServerGame)
            return true;
        // A load replaces the ships; the armies they carry are read before them.
        cServerShipList& ships = m_Owners.pServerGame->GetResourceLevel().m_Ships;
        ships.Clear();
        return ships.Load(in, m_Owners.pGeneralInfo ? m_Owners.pGeneralInfo->loadedVersions[0]
                                                    : cGameGeneralInfo::kWrittenFamilyVersions[0]);
    }
    case CHUNK_GameBattleSystem:
        return m_Owners.pServerGame ? m_Owners.pServerGame->GetResourceLevel().m_pBattleSystem->Load(in) : true;
    case CHUNK_GameServer:
        return m_Owners.pServerGame
                   ? m_Owners.pServerGame->Load(in, m_Owners.pGeneralInfo ? m_Owners.pGeneralInfo->loadedVersions[3]
                                                                          : cGameGeneralInfo::kWrittenFamilyVersions[3])
                   : true;
    case CHUNK_GameScene:
        return m_Owners.pScene && m_Owners.pScene->GetCamera() ? m_Owners.pScene->LoadCamera(in) : true;
    case CHUNK_GamePoliticalRelationships:
        return m_Owners.pRelations ? m_Owners.pRelations->Load(in) : true;
    case CHUNK_GamePoliticalRatings:
        return m_Owners.pRatings ? m_Owners.pRatings->Load(in) : true;
    case CHUNK_GameVassalSystem:
        return m_Owners.pVassalSystem
                   ? m_Owners.pVassalSystem->Load(in, m_Owners.pGeneralInfo
                                                          ? m_Owners.pGeneralInfo->loadedVersions[1]
                                                          : cGameGeneralInfo::kWrittenFamilyVersions[1])
                   : true;
    case CHUNK_GameAgreements:
        return m_Owners.pAgreements ? m_Owners.pAgreements->Load(in) : true;
    case CHUNK_GameMessageSystem:
        return m_Owners.pMessages ? m_Owners.pMessages->Load(in) : true;
    case CHUNK_GameCultivationSystem:
        return g_pCultivationSystem ? g_pCultivationSystem->Load(in) : true;
    case CHUNK_GameKnightList:
        return m_Owners.pKnightList
                   ? m_Owners.pKnightList->Load(in, m_Owners.pGeneralInfo
                                                        ? m_Owners.pGeneralInfo->loadedVersions[0]
                                                        : cGameGeneralInfo::kWrittenFamilyVersions[0])
                   : true;
    case CHUNK_GameIEScriptState:
        return m_Owners.pScriptInterface ? m_Owners.pScriptInterface->Load(in) : true;
    case CHUNK_GameMissionGoals:
        // Goals go by the file's own version from the header, not by a family version.
        return m_Owners.pMissionGoals ? m_Owners.pMissionGoals->Load(in, g_iSaveVersion) : true;
    case CHUNK_PathFinding:
        return m_Owners.pFindMove ? m_Owners.pFindMove->LoadMoveBuffer(in) : true;
    case CHUNK_GameScenarioLoadInfo:
        // When bScenarioInfo is set, LoadFromBytes has already read this chunk once ahead of the
        // others, so LoadScenarioInfo runs twice on the same body in one load.
        return m_Owners.bScenarioInfo ? LoadScenarioInfo(in) : true;
    case CHUNK_GameCampaignInfo:
        return m_Owners.pCampaignSystem ? m_Owners.pCampaignSystem->Load(in) : true;
    case CHUNK_GameResourceInterface:
        // The screen's state is not the game's: an empty chunk (written before
        // the screen saved any) or a cut one keeps what was read and the load
        // goes on.
        if (m_Owners.pResourceInterface && in.Remaining() > 0)
            (void)m_Owners.pResourceInterface->Load(in);
        return true;
    case CHUNK_GameMercenarySystem:
        return m_Owners.pMercenarySystem ? m_Owners.pMercenarySystem->Load(in) : true;
    case CHUNK_GameBattleInterface:
        // Like the kingdom screen's: a cut chunk keeps what was read.
        if (m_Owners.pBattleInterface && in.Remaining() > 0)
            (void)m_Owners.pBattleInterface->Load(in);
        return true;
    case CHUNK_GameRansomSystem:
        return m_Owners.pRansomSystem ? m_Owners.pRansomSystem->Load(in) : true;
    // Known by name but not accepted: a file with this chunk stops the load, where an ignored
    // chunk would be passed over.
    case CHUNK_CastleLayouts:
        return false;
    default:
        // In the table: its owner reads it through the game object as it comes.
        return id >= 0 && id < kChunkCount;
    }
}

bool cSerializeChunkSet::Load()
{
    std::vector<uint8_t> file;
    if (!cFileSystem::ReadWholeFile(m_FileName, file))
    {
        LogPrintf(kMessagesLog, u"a", u"cSerializeChunkSet::Load - cannot read %hs\n", m_FileName8.c_str());
        return false;
    }
    return LoadFromBytes(file.data(), file.size());
}

// Walks the file frame by frame. A broken frame always ends the walk; a chunk that is unknown or
// refused ends it only with bStopAtFailure. What was loaded before the stop stays in the owners,
// as nothing is rolled back.
bool cSerializeChunkSet::ReadChunks(const uint8_t* data, size_t size, bool bStopAtFailure)
{
    cByteReader in(data, size);
    bool result = true;
    while (in.Remaining() > 0)
    {
        int32_t bodySize = 0;
        if (!ReadChunkHeader(in, m_LastChunk, bodySize))
        {
            // Without a whole frame there is no next chunk to go on with.
            LogBadChunk("bad frame of");
            return false;
        }
        const size_t bodyAt = in.Position();
        const int32_t id = FindChunk(m_LastChunk.c_str());
        if (id < 0)
        {
            LogBadChunk("unknown");
            result = false;
        }
        else
        {
            cByteReader body(data + bodyAt, size_t(bodySize));
            // Position of the body in the whole file, which the body's own reader cannot tell.
            // cSerializeServerCombatMap passes it on with the file name.
            m_ChunkBodyOffset = bodyAt;
            result = ReadChunk(body, id);
            // The header gets no such leniency: without a whole magic and version the other chunks
            // could not be read in the right layout.
            if (!result && body.Failed() && id != CHUNK_Header)
            {
                // The reader wanted more than its chunk holds: what it read
                // stays, and the load goes on after the chunk.
                LogBadChunk("short");
                result = true;
            }
            else if (!result)
                LogBadChunk("bad");
        }
        if (!result && bStopAtFailure)
            return false;
        // Goes by the frame, not by what the owner consumed, so ignored, skipped and partly read
        // bodies all lead to the next name.
        in.Seek(bodyAt + size_t(bodySize));
    }
    return result;
}

// Finds the scenario info wherever it lies and reads it before the rest. No header is read in this
// pass, so g_iSaveVersion still has its earlier value here. The first such chunk decides the
// result; a file without one gives true.
bool cSerializeChunkSet::ReadScenarioInfoAhead(const uint8_t* data, size_t size)
{
    cByteReader in(data, size);
    // A local name is used, so m_LastChunk is not set by this pass and LoadFromBytes has to fill
    // it in before logging.
    std::string name;
    int32_t bodySize = 0;
    // A bad frame is left for the walk over all chunks to report.
    while (in.Remaining() > 0 && ReadChunkHeader(in, name, bodySize))
    {
        const size_t bodyAt = in.Position();
        if (FindChunk(name.c_str()) == CHUNK_GameScenarioLoadInfo)
        {
            cByteReader body(data + bodyAt, size_t(bodySize));
            return ReadChunk(body, CHUNK_GameScenarioLoadInfo);
        }
        in.Seek(bodyAt + size_t(bodySize));
    }
    return true;
}

// The pass ahead is made only when the scenario info is wanted. A failure there stops the load
// before any other chunk is applied, and the short-body leniency of ReadChunks does not apply to
// it.
bool cSerializeChunkSet::LoadFromBytes(const uint8_t* data, size_t size)
{
    if (m_Owners.bScenarioInfo && !ReadScenarioInfoAhead(data, size))
    {
        m_LastChunk = "GameScenarioLoadInfo";
        LogBadChunk("bad");
        return false;
    }
    return ReadChunks(data, size, true);
}

// Takes only what the server needs for a combat map: the version, the map's header and the
// objects. Other known chunks are passed over, including those the base class would refuse.
bool cSerializeServerCombatMap::ReadChunk(cByteReader& in, int32_t id)
{
    switch (id)
    {
    case CHUNK_Header:
        return ReadHeaderChunk(in);
    case CHUNK_CombatMap:
        // The cast needs the list to hold a cCombatMap under COMBAT. Only ReadHeader is called,
        // not the full Load that the base class uses; it gets the body's offset and the file name
        // along with the reader.
        return m_Owners.pServerCombatMap && m_Owners.pMapList
                   ? static_cast<cCombatMap*>(m_Owners.pMapList->GetMap(COMBAT))
                         ->ReadHeader(in, *m_Owners.pServerCombatMap, m_ChunkBodyOffset, m_FileName)
                   : true;
    case CHUNK_CombatMapObjectList:
        return m_Owners.pCombatObjects ? m_Owners.pCombatObjects->Read(in) : true;
    default:
        return true;
    }
}

bool cSerializeServerCombatMap::LoadFromBytes(const uint8_t* data, size_t size)
{
    // Goes on after an unknown or refused chunk, unlike the base class, and makes no scenario info
    // pass. A broken frame still ends it.
    return ReadChunks(data, size, false);
}
