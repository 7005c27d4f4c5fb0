// Map files and the start of a game: the game object's loads and saves of map
// files ("QXMAP", "QXCOMBATMAP") with the "_uv.txt" side file, clearing a
// map, starting the simulation once the message system is ready, and the
// script functions the front-end dialogs call for them.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/cProfileTimerSet.h"
#include "editors/cMapEditor.h"
#include "ai/cAIPlayer.h"
#include "client/cClientGame.h"
#include "maps/HouseSeedTile.h"
#include "maps/cFogOfWarSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cOverviewMap.h"
#include "platform/win/WinApi.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
constexpr uint32_t kStartFadeMs = 1000;
constexpr size_t kMaxScenarioName = 259;

// "<name without extension>_uv.txt".
std::u16string UvFileName(const char16_t* pName)
{
    std::u16string name(pName);
    const size_t slash = name.find_last_of(u"\\/");
    const size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        name.resize(dot);
    return name + u"_uv.txt";
}

// The whole overview of a freshly read map painted anew in the map's colours.
void RepaintOverview(cBaseMap& map)
{
    if (cOverviewMap* pOverview = map.GetOverviewMap())
    {
        pOverview->UpdateColours();
        // A kingdom overview's rebuild paints the whole map and draws the
        // parcel borders in; a combat overview is painted whole.
        if (map.IsKingdomMap())
            pOverview->Rebuild();
        else
            pOverview->RedrawRegion(-1, -1, -1, -1);
    }
}

// The owners of a map file's chunks: the maps, the general info and the
// resource level's trees and buildings (on the kingdom map).
cChunkOwners MapFileOwners(cMapList& maps, cGameGeneralInfo& info)
{
    cChunkOwners owners{&maps, &info, nullptr, nullptr};
    owners.pResourceObjects = &GetServerGame().GetResourceLevel();
    return owners;
}

// The seed tile of the last parcel of the last region the user's house holds;
// false when there is none.
bool FindUserSeedTile(cGame& game, cKingdomMap& map, int32_t& x, int32_t& y)
{
    const cPlayer* pHouse = nullptr;
    for (int32_t i = 0; i < game.GetPlayerCount(); ++i)
        if (const cPlayer* p = game.GetPlayer(i); p && p->GetPlayerId() == game.m_User.m_iPlayerID)
            pHouse = p;
    return pHouse && FindHouseSeedTile(map, *pHouse, false, x, y);
}

// StartGame once every player is ready.
bool FinishStartGame(cGame& game, bool bKingdomView, bool bAfterLoad)
{
    const bool bLoaded = (game.m_uFlags & GAME_FLAG_GAME_LOADED) != 0;
    if (!bLoaded)
    {
        game.AssignPlayersToAI();
        for (int32_t i = 0; i < game.GetPlayerCount(); ++i)
            if (cPlayer* p = game.GetPlayer(i); p && p->IsComputerControlled() && !p->GetAIController())
                p->CreateAIController();
    }
    RefreshAIPlayers();
    GetFogOfWarSystem().MatchGameFlags(game.m_uFlags);
    game.m_Clock.RestampTimers();
    game.m_uFlags |= GAME_FLAG_GAME_START | (bKingdomView ? GAME_FLAG_GAME_START_KINGDOM : GAME_FLAG_GAME_START_COMBAT);
    game.ResumeGame();
    cBaseMap* pKingdom = game.GetKingdomMap();
    if (!bLoaded && pKingdom && pKingdom->IsKingdomMap())
    {
        // A scenario's start has built the parcels and placed its vassals, whose
        // knights' armies stand on the map: they stay. A map started without
        // one gets a plain parcel on every parcel of the map, linked to its
        // region, and the start vassals of its records.
        auto& kingdom = *static_cast<cKingdomMap*>(pKingdom);
        cServerParcelTable& parcels = GetServerGame().GetResourceLevel().m_Parcels;
        if (!game.m_bScenarioParcelsPlaced)
        {
            parcels.DeleteAll();
            parcels.BuildForMap();
            kingdom.GetRegionList().RebuildAllParcelObjects();
            kingdom.BlockSeedTiles();
            kingdom.GetParcelRegions().AssignVassals(kingdom);
        }
        parcels.PrepareAllForNewGame();
        int32_t x, y;
        if (FindUserSeedTile(game, kingdom, x, y))
            pKingdom->LookAtTile(x, y);
    }
    game.m_bScenarioParcelsPlaced = false;
    if (bAfterLoad && pKingdom)
        if (cOverviewMap* pOverview = pKingdom->GetOverviewMap())
            pOverview->Rebuild();
    gGraphics.StartFadeIn(kStartFadeMs);
    return true;
}
}  // namespace

int32_t cGame::IsMapEditorActive() const { return GetMapEditor().m_cEditMode; }

void cGame::SetMapEditorMode(int32_t mode)
{
    GetMapEditor().m_cEditMode = int8_t(mode);
}

cMapEditor& cGame::GetCastleEditor() const { return GetMapEditor(); }
int32_t cGame::GetEditCastleComponent() const { return GetMapEditor().m_iEditCastleComponent; }
void cGame::SetEditCastleComponent(int32_t n) { GetMapEditor().m_iEditCastleComponent = n; }
int32_t cGame::GetEditCastleComponentRotation() const { return GetMapEditor().m_iEditCastleComponentRotation; }
void cGame::SetEditCastleComponentRotation(int32_t n) { GetMapEditor().m_iEditCastleComponentRotation = n; }

bool ReadUvFile(const char16_t* pPath, float& u, float& v)
{
    std::vector<uint8_t> bytes;
    if (!pPath || !cFileSystem::ReadWholeFile(pPath, bytes) || bytes.empty())
        return false;
    const std::string text(bytes.begin(), bytes.end());
    const size_t tab = text.find('\t');
    if (tab == std::string::npos)
        return false;
    u = std::strtof(text.substr(0, tab).c_str(), nullptr);
    v = std::strtof(text.c_str() + tab + 1, nullptr);
    return true;
}

bool cGame::ClearMap(int32_t index)
{
    if (index >= 0 && index < kMapCount)
        if (cBaseMap* pMap = m_MapList.GetMap(index))
            pMap->Clear();
    // The client objects shown so far stood on the kingdom map, which deleted
    // them (their registry entries went with them).
    return true;
}

bool cGame::LoadMapFile(const char16_t* pName, bool bKingdom)
{
    if (!pName)
        return false;
    const std::u16string name(pName);
    const size_t n = std::min(name.size(), kMaxScenarioName);
    std::copy(name.begin(), name.begin() + std::ptrdiff_t(n), m_ScenarioName);
    m_ScenarioName[n] = 0;

    const int32_t index = bKingdom ? KINGDOM : COMBAT;
    m_uFlags |= GAME_FLAG_MAP_STREAMING;
    ClearMap(index);
    m_uFlags &= ~GAME_FLAG_MAP_STREAMING;
    cBaseMap* pMap = m_MapList.GetMap(index);
    if (pMap)
        pMap->SetTextureScales(cBaseMap::kDefaultTextureScale, cBaseMap::kDefaultTextureScale);

    cGameGeneralInfo info;
    bool bLoaded;
    if (bKingdom)
    {
        // The trees and buildings of the file replace those of the last map;
        // reading them creates their client objects.
        GetServerGame().GetResourceLevel().DeleteResourceObjects();
        // A new kingdom map starts with an empty parcel region list: knight
        // starts read by earlier scenario loads (the scenario lists, the
        // start's quick load) must not place knights on this one.
        if (cKingdomMap* pKingdom = dynamic_cast<cKingdomMap*>(pMap))
            pKingdom->GetParcelRegions().Reset();
        cSerializeMap file(pName);
        file.SetOwners(MapFileOwners(m_MapList, info));
        bLoaded = file.Load();
        // The parcel regions, movement grids and borders after every load, then
        // the border posts' models.
        if (pMap && pMap->IsKingdomMap())
        {
            cKingdomMap& kingdom = *static_cast<cKingdomMap*>(pMap);
            kingdom.FinishLoad();
            if (g_pClientGame)
                g_pClientGame->RefreshBorderPieces(kingdom.GetBorderSystem());
        }
    }
    else
    {
        m_CombatMapObjects.records.clear();
        m_CombatMapObjects.pGroundMap = pMap;
        cSerializeCombatMap file(pName);
        file.SetOwners({&m_MapList, &info, nullptr, &m_CombatMapObjects});
        bLoaded = file.Load();
        if (pMap)
            PlaceSavedMapObjects(GetMapObjectDatabase(), m_CombatMapObjects, pMap);
    }
    if (pMap)
    {
        m_MapList.ResetTileRenderMap(*pMap);
        RepaintOverview(*pMap);
    }
    float u = 0.0f, v = 0.0f;
    if (pMap && ReadUvFile(UvFileName(pName).c_str(), u, v))
        pMap->SetTextureScales(u, v);
    return bLoaded;
}

bool cGame::SaveMapFile(const char16_t* pName, bool bKingdom)
{
    if (!pName)
        return false;
    cMapEditor::CheckObjectsAtOrigin();
    cGameGeneralInfo info;
    info.scenarioName = m_ScenarioName;
    // A map saved in the editor carries no scenario name.
    info.mapEditorActive = IsMapEditorActive() != 0;
    cChunkOwners owners = MapFileOwners(m_MapList, info);
    if (bKingdom)
    {
        cSerializeMap file(pName);
        file.SetOwners(owners);
        return file.Save();
    }
    owners.pCombatObjects = &m_CombatMapObjects;
    cSerializeCombatMap file(pName);
    file.SetOwners(owners);
    return file.Save();
}

bool cGame::StartGame(bool bKingdomView, bool bAfterLoad)
{
    // The sound tables' files are read into memory at the first game start.
    static bool s_bSoundFilesLoaded = false;
    if (!s_bSoundFilesLoaded)
    {
        s_bSoundFilesLoaded = true;
        GetSoundManager().LoadSoundFiles();
    }
    m_pMessageSystem->BeginWaitForAllReady();
    if (m_pMessageSystem->WaitForAllReady())
    {
        m_PendingStart = {};
        return FinishStartGame(*this, bKingdomView, bAfterLoad);
    }
    // The players get ready while the main loop runs; the start waits there.
    m_PendingStart = {true, bKingdomView, bAfterLoad, GetTickCount()};
    return true;
}

void cGame::ServicePendingStart()
{
    if (!m_PendingStart.bPending)
        return;
    m_pMessageSystem->Update();
    const bool bReady = m_pMessageSystem->WaitForAllReady();
    // A network game whose server has gone does not start (its panel shows).
    if (m_pMessageSystem->m_bStopped)
    {
        m_PendingStart = {};
        return;
    }
    if (bReady)
    {
        const sPendingStart start = m_PendingStart;
        m_PendingStart = {};
        FinishStartGame(*this, start.bKingdomView, start.bAfterLoad);
        return;
    }
    if (GetTickCount() - m_PendingStart.uSince < kStartWaitMs)
        return;
    m_PendingStart = {};
    m_MainLog.Printf(u"StartGame - the players were not ready after %u ms\n", kStartWaitMs);
    GoToMainMenu(false);
}

// ----- script functions -------------------------------------------------------------------

namespace
{
int32_t SF_startgame(GSInterpreter*)
{
    gGame.StartGame(true, false);
    return 0;
}

int32_t SF_StartGameAfterLoad(GSInterpreter*)
{
    gGame.StartGame(true, true);
    gGame.m_User.m_pResourceInterface->RestoreArmySelection();
    gGame.m_User.m_pBattleInterface->RestoreSelection();
    gGame.m_User.m_pResourceInterface->RequestRefresh();
    return 0;
}

// kind path loadmap: a kingdom map for kind 0, a combat map otherwise.
int32_t SF_loadmap(GSInterpreter* p)
{
    const char16_t* pPath = p->PopString();
    int32_t kind = 0;
    if (!pPath || !p->PopInteger(kind))
        return 0;
    cProfileScope timer(u"SF_loadmap()");
    gGame.LoadMapFile(pPath, kind == 0);
    return 0;
}

// name folder number loadeditormap: folder + name, a kingdom map in the
// kingdom map editor (mode 1), a combat map otherwise.
int32_t SF_loadeditormap(GSInterpreter* p)
{
    int32_t ignored = 0;
    if (!p->PopInteger(ignored))
        return 0;
    const char16_t* pFolder = p->PopString();
    const char16_t* pName = pFolder ? p->PopString() : nullptr;
    if (!pFolder || !pName)
        return 0;
    const std::u16string path = std::u16string(pFolder) + pName;
    gGame.LoadMapFile(path.c_str(), gGame.IsMapEditorActive() == 1);
    return 0;
}

// name folder extension savemap: folder + name up to its first '.' + extension.
int32_t SF_savemap(GSInterpreter* p)
{
    const char16_t* pExtension = p->PopString();
    const char16_t* pFolder = pExtension ? p->PopString() : nullptr;
    const char16_t* pName = pFolder ? p->PopString() : nullptr;
    if (!pExtension || !pFolder || !pName)
        return 0;
    std::u16string name(pName);
    if (const size_t dot = name.find(u'.'); dot != std::u16string::npos)
        name.resize(dot);
    const std::u16string path = std::u16string(pFolder) + name + pExtension;
    gGame.SaveMapFile(path.c_str(), gGame.IsMapEditorActive() == 1);
    return 0;
}
}  // namespace

const GSOperatorEntry g_GameMapFileFunctions[] = {
    {"loadmap", SF_loadmap},
    {"savemap", SF_savemap},
    {"loadeditormap", SF_loadeditormap},
    {"startgame", SF_startgame},
    {"StartGameAfterLoad", SF_StartGameAfterLoad},
    {nullptr, nullptr},
};
