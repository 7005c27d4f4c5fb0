/*
 * Reads, writes and runs a battle map on top of cBaseMap, which does the shared loading, grids and
 * drawing. A map arrives either whole through Load, or in two steps: ReadHeader fills a server
 * record and LoadFromFile later builds from it. Both routes set m_iVersion first, since the
 * reading of old records depends on it.
 */
#include "maps/cCombatMap.h"

#include "client/cClientBattle.h"
#include "client/cClientObjectList.h"
#include "core/ByteStream.h"
#include "core/cProfileTimerSet.h"
#include "maps/PatchObjectDraw.h"
#include "resource/cServerCombatMap.h"
#include "render/BaseMouseCursor.h"
#include "render/cGrannySystem.h"
#include "render/ter_BaseScene.h"

namespace
{
constexpr size_t kOldNameChars = 260;
}

cCombatMap::cCombatMap() = default;

cCombatMap::~cCombatMap()
{
    // The scene may be gone by now: only the base state is cleared.
    cBaseMap::Clear();
}

bool cCombatMap::CreateTileIdGrid(int32_t columns, int32_t rows, bool bRematch)
{
    if (!AllocateTileIdGrid(columns, rows))
        return false;
    // Matching needs the allocated grid, so a failed allocation returns before it.
    if (bRematch)
        MatchTiles();
    return true;
}

bool cCombatMap::BuildTerrainPatches(int32_t patchesPerSide)
{
    return BuildPatchGrid(patchesPerSide);
}

void cCombatMap::Save(cByteWriter& out)
{
    // The version goes first because Load and ReadHeader both read it before anything else.
    out.WriteS32(kCombatMapVersion);
    cBaseMap::Save(out);
    WriteTiles(out);
    WriteRivers(out);
}

bool cCombatMap::ReadAfterRecordHeader(cByteReader& in)
{
    m_OldName.clear();
    // Only versions 1 to 3 carry this text; for version 0 or 4 nothing is consumed and the read
    // still succeeds.
    if (m_iVersion < 1 || m_iVersion > 3)
        return true;
    return ReadOldText(in, m_OldName, kOldNameChars, false);
}

bool cCombatMap::Load(cByteReader& in)
{
    cProfileScope timer(u"Combat map load");
    int32_t version = 0;
    if (!in.ReadS32(version) || version < 0)
        return false;
    m_iVersion = version;
    BeginLoadProgress();
    const bool ok = cBaseMap::Load(in);
    EndLoadProgress();
    return ok;
}

bool cCombatMap::ReadHeader(cByteReader& in, cServerCombatMap& record, size_t bodyOffset,
                            const std::u16string& fileName)
{
    int32_t version = 0;
    if (!in.ReadS32(version) || version < 0)
        return false;
    m_iVersion = version;
    if (!ReadServerCombatMapRecord(in, record))
        return false;
    record.mapVersion = version;
    record.m_pszFileName = fileName;
    // Turns the reader's position into an offset from the base that bodyOffset uses: body at 100,
    // reader at 40, gives 140.
    record.riverOffset = bodyOffset + in.Position();
    return true;
}

bool cCombatMap::LoadFromFile(const cServerCombatMap& record)
{
    // Restores the version that ReadHeader stored, as this object may not be the one that read the
    // header.
    m_iVersion = record.mapVersion;
    return BuildFromServerCombatMap(record);
}

cOverviewMap* cCombatMap::GetOverviewMap()
{
    // Created on first request and owned by the map; later calls return the same object.
    if (!m_pOverview)
        m_pOverview = std::make_unique<cCombatOverview>(this);
    return m_pOverview.get();
}

void cCombatMap::Clear()
{
    cBaseMap::Clear();
    m_bCreated = false;
    s_bRightButtonHeld = false;
    // -1 marks no pressed tile, so a press cannot carry over into the next map.
    s_PressTile[0] = s_PressTile[1] = -1;
    if (BaseScene* scene = GetCurrentBaseScene(); scene && scene->m_pCursor)
        scene->m_pCursor->HideMouseHelp();
}

bool cCombatMap::ImportMap(const char16_t* pName, int32_t size)
{
    ImportBitmaps(pName, size, false);
    return true;
}

void cCombatMap::UpdateClientObjects(float time)
{
    if (cClientResourceBattleInfo* info = g_pClientBattleList ? g_pClientBattleList->m_pCurrentInfo : nullptr)
    {
        info->m_Units.Update(time);
        info->m_Units.DrawVisible(time);
        info->m_Units.RenderStateMachines(time);
        info->m_Statics.Update(time);
    }
    if (m_pObjectList)
        m_pObjectList->Update(time);
    // The castle pieces, buildings and the map's own objects are drawn from
    // the lists of the ground patches in view.
    DrawVisiblePatchObjects(m_PatchGrid);
}
