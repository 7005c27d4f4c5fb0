// The battle view: the game switches between the kingdom map and the combat
// map of a resource-level combat's tactical battle, and describes the place of
// a combat on the kingdom map for the battle map table.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "battle/cBattleMapDatabase.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleGameObject.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientObjectList.h"
#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"
#include "core/WideFormat.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cResourceLevelInterface.h"
#include "maps/cBaseMap.h"
#include "maps/cCombatMap.h"
#include "maps/cOverviewMap.h"
#include "render/BaseMouseCursor.h"
#include "render/cCamera.h"
#include "render/gfx_Scene.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioLoad.h"
#include "shell/GameInfo.h"
#include "shell/ShellDialogs.h"
#include "shell/cProgressBar.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

// Two routes open a battle view: EnterCombat shows a combat known to the resource battle system,
// while EnterBattleScenario loads a map file and creates a server battle with no combat behind it.
// Both fill the combat map, hand its objects to RegisterBattleObjects and end in
// FinishOpeningBattleView, so the map must be built before the camera is placed. LeaveCombat and
// ResetBattleState undo this through the same shared state: the battle system's current pointers,
// the shown client battle and the game's battle flags. Separately, ChooseBattleMap samples the
// tiles around a kingdom position and asks the battle map database for a match, using thresholds
// that script operators can change.
sBattleMapTuning g_BattleMapTuning;

namespace
{
constexpr const char16_t* kKingdomAmbience = u"Audio\\Ambience\\Ambience.mp3";

// The ground class of a tile: 4 swamp, 3 scrub woods, 2 rocky grass, 1 grass,
// meadow or dirt, 0 none of them.
int32_t BattleGroundClass(const cBaseMap& map, int32_t x, int32_t y)
{
    if (map.IsTileLayerUsed(x, y, SWAMP))
        return 4;
    if (map.IsTileLayerUsed(x, y, SCRUB_WOODS))
        return 3;
    if (map.IsTileLayerUsed(x, y, ROCKY_GRASS))
        return 2;
    if (map.IsTileLayerUsed(x, y, BASE_GRASS) || map.IsTileLayerUsed(x, y, MEADOW) ||
        map.IsTileLayerUsed(x, y, DIRT))
        return 1;
    return 0;
}

// The ambience stream is not stopped here. LeaveCombat goes on to start the kingdom's music and
// ambience when it returns to that map, while ResetBattleState starts nothing new and stops the
// ambience itself.
void StopBattleSounds(cSoundManager& sound)
{
    sound.StopStream(kMusicStream);
    sound.StopAllSamples();
    sound.ClearInstances();
}

// The last steps of opening a battle view: the combat dialog, the music
// stopped, the battle clock from 0 and the camera on the battlefield.
void FinishOpeningBattleView(cGame& game)
{
    game.m_User.m_pBattleInterface->ResetListPosition();
    CallGameCallback(CB_OPEN_COMBAT_DIALOG, nullptr, 0);
    game.m_User.m_pBattleInterface->UpdateCompanyPanels(4, 0);
    if (gGameInfo.m_bMusicOn)
        GetSoundManager().StopAllStreams();
    game.m_Clock.RestampTimers();
    // The tick count, the open value and the accumulator are cleared together, so that nothing
    // left from an earlier battle counts towards the one being opened.
    game.m_Clock.m_iBattleTickCount = 0;
    game.m_Clock.m_dBattleOpenValue = 0.0;
    game.m_Clock.m_dAccumulator = 0.0;
    game.CenterBattleCamera();
    // The view is open: the user is no longer entering it and may leave it.
    game.m_User.m_bEnteringCombat = game.m_User.m_bLeavingBattle = false;
}

// The client battle shown: the info's (none for null), through the client
// battle list when the client game has one.
void ShowClientBattle(cClientResourceBattleInfo* pInfo)
{
    if (g_pClientBattleList)
        g_pClientBattleList->SetCurrentBattle(pInfo);
    else
        g_pClientBattle = pInfo ? pInfo->GetClientBattle() : nullptr;
}

void SelectFirstCursor(cGame& game)
{
    if (Scene* pScene = game.GetScene(); pScene && pScene->GetMouseCursor())
        pScene->GetMouseCursor()->SetCursor(0);
}

// These operators write the fields of g_BattleMapTuning under other names: the river radius is the
// shallow water radius and the coast radius the deep water one. BuildBattleMapRequest reads the
// fields on each call, so a change shows from the next request and does not alter a map already
// chosen.
int32_t SF_SetRiverTileRadiusCheck(GSInterpreter* p)
{
    return PopIntegerSetting(p, g_BattleMapTuning.iShallowWaterRadius);
}
int32_t SF_SetCoastTileRadiusCheck(GSInterpreter* p) { return PopIntegerSetting(p, g_BattleMapTuning.iDeepWaterRadius); }
int32_t SF_SetAdjacentTileTerrainWeight(GSInterpreter* p)
{
    return PopRealSetting(p, g_BattleMapTuning.fNeighbourWeight);
}
int32_t SF_SetEncounterTileTerrainWeight(GSInterpreter* p)
{
    return PopRealSetting(p, g_BattleMapTuning.fCentreWeight);
}
int32_t SF_SetTerrainElevationTolerance(GSInterpreter* p)
{
    return PopRealSetting(p, g_BattleMapTuning.fReliefThreshold);
}
}  // namespace

// Pairs the name a script uses with its function. The null pair ends the table, so new entries go
// before it.
const GSOperatorEntry g_BattleMapTuningFunctions[] = {
    {"SetRiverTileRadiusCheck", SF_SetRiverTileRadiusCheck},
    {"SetCoastTileRadiusCheck", SF_SetCoastTileRadiusCheck},
    {"SetAdjacentTileTerrainWeight", SF_SetAdjacentTileTerrainWeight},
    {"SetEncounterTileTerrainWeight", SF_SetEncounterTileTerrainWeight},
    {"SetTerrainElevationTolerance", SF_SetTerrainElevationTolerance},
    {nullptr, nullptr},
};

// The name is turned into text as well as into a value, so a script sees exactly the identifier
// used here; renaming a layer constant renames it for scripts too.
#define BATTLE_LAYER_CONSTANT(name) {#name, static_cast<int32_t>(name)}
const GSConstantEntry g_BattleMapConstants[] = {
    BATTLE_LAYER_CONSTANT(BASE_GRASS),    BATTLE_LAYER_CONSTANT(ROCKY_GRASS), BATTLE_LAYER_CONSTANT(MEADOW),
    BATTLE_LAYER_CONSTANT(SCRUB_WOODS),   BATTLE_LAYER_CONSTANT(DIRT),        BATTLE_LAYER_CONSTANT(SWAMP),
    BATTLE_LAYER_CONSTANT(SHALLOW_WATER), BATTLE_LAYER_CONSTANT(DEEP_WATER),  {nullptr, 0},
};
#undef BATTLE_LAYER_CONSTANT

// ---- the battle map of a place -------------------------------------------------------

bool cGame::HasLayerNear(int32_t x, int32_t y, int32_t radius, int32_t layer) const
{
    const cBaseMap* pMap = GetKingdomMap();
    if (!pMap)
        return false;
    // The search covers a square, not a circle: a radius of 2 tests up to 25 tiles, corners
    // included, and stops at the first hit. A radius of 0 tests the tile alone, and a negative one
    // tests nothing and gives false.
    for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx)
            if (pMap->IsTileLayerUsed(x + dx, y + dy, layer))
                return true;
    return false;
}

// Describes the tile as place, water, ground and relief. The request is reset first, so without a
// kingdom map the caller gets a default one, and fields for which nothing is found keep their
// defaults.
void cGame::BuildBattleMapRequest(int32_t x, int32_t y, bool noSettlement, cBattleMap& request) const
{
    request = cBattleMap();
    const cBaseMap* pMap = GetKingdomMap();
    if (!pMap)
        return;
    const sBattleMapTuning& tuning = g_BattleMapTuning;

    // The settlement of the parcel under the tile.
    const int32_t parcelID = pMap->GetParcelAtTile(x, y);
    const cServerResourceParcel* pParcel =
        g_pServerParcelTable && parcelID >= 0 ? g_pServerParcelTable->GetParcel(parcelID) : nullptr;
    // With noSettlement the parcel is ignored and the place stays at its default, even on a town
    // or castle tile. A town or city also passes on its level; a castle or fief sets the place
    // alone.
    if (pParcel && !noSettlement)
    {
        const int32_t kind = pParcel->GetKind();
        if (pParcel->IsTownOrCity())
        {
            request.m_iPlace = 1;
            request.m_iNumber = pParcel->GetParcelData().m_iLevel;
        }
        else if (kind == cServerResourceParcel::KIND_CASTLE || kind == cServerResourceParcel::KIND_FIEF)
            request.m_iPlace = 2;
    }

    // Water: shallow water near gives a river (with deep water too, river and
    // coast), deep water alone a coast, a building on the tile a pass.
    const bool shallow = HasLayerNear(x, y, tuning.iShallowWaterRadius, SHALLOW_WATER) ||
                         pMap->IsTileLayerUsed(x, y, SHALLOW_WATER);
    // The square searched by HasLayerNear already includes its centre, so the direct test of the
    // tile decides the result only when the radius is negative.
    const bool deep = HasLayerNear(x, y, tuning.iDeepWaterRadius, DEEP_WATER) ||
                      pMap->IsTileLayerUsed(x, y, DEEP_WATER);
    // Water outranks the tile flag, which is looked at only when neither kind of water was found.
    // A flagged tile with deep water in reach therefore gives 2, not 3.
    if (shallow)
        request.m_iWater = deep ? 4 : 1;
    else if (deep)
        request.m_iWater = 2;
    else if (pMap->TestTileFlags(x, y, 0x200))
        request.m_iWater = 3;

    // The ground vote over the 3 x 3 tiles on the map, and the heights around.
    float votes[5] = {};
    // Counts only the weight of tiles that have a ground class. Tiles of class 0 add to votes[0],
    // which the election below does not read, so they do not dilute the share of the winning
    // class.
    float total = 0.0f;
    float heights[3][3] = {};
    bool onMap[3][3] = {};
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            // Tiles beyond the edge neither vote nor count for the relief. At a corner of the map
            // four tiles are left: the centre and three neighbours.
            if (!pMap->ContainsTile(x + dx, y + dy))
                continue;
            const int32_t ground = BattleGroundClass(*pMap, x + dx, y + dy);
            const float weight = (dx == 0 && dy == 0) ? tuning.fCentreWeight : tuning.fNeighbourWeight;
            votes[ground] += weight;
            if (ground != 0)
                total += weight;
            heights[dy + 1][dx + 1] = pMap->GetTileElevation(x + dx, y + dy);
            onMap[dy + 1][dx + 1] = true;
        }
    // The comparisons are strict, so a tie goes to the lower class. The test for 0 makes the first
    // candidate win even without votes, so a place with no classed ground still gets class 1.
    int32_t first = 0, second = 0;
    for (int32_t c = 1; c <= 4; ++c)
        if (first == 0 || votes[c] > votes[first])
            first = c;
    for (int32_t c = 1; c <= 4; ++c)
        if (c != first && (second == 0 || votes[c] > votes[second]))
            second = c;
    request.m_iGround = first;
    // A second ground is named when the winner holds less than two thirds of the weight. With all
    // weights 1, five grass tiles and four swamp tiles give a limit of 6; 5 is below it, so the
    // ground is 1 and the second 4. With six grass tiles and three of swamp the limit is met and
    // no second ground is set.
    if (votes[first] < total * 2.0f / 3.0f)
        request.m_iSecondGround = second;

    // Relief: the neighbours whose height lies within the threshold of the
    // tile's own.
    int32_t level = 0;
    const float centre = heights[1][1];
    for (int32_t dy = 0; dy < 3; ++dy)
        for (int32_t dx = 0; dx < 3; ++dx)
            if ((dx != 1 || dy != 1) && onMap[dy][dx] && std::fabs(heights[dy][dx] - centre) < tuning.fReliefThreshold)
                ++level;
    // Four or more near-level neighbours give 0, exactly three give 2, and two or fewer give 1. A
    // corner tile has only three neighbours, so it cannot reach 0. A height difference equal to
    // the threshold does not count as level.
    request.m_iRelief = level >= 4 ? 0 : level == 3 ? 2 : 1;
}

const cBattleMap* cGame::ChooseBattleMap(int32_t x, int32_t y, bool noSettlement) const
{
    cBattleMap request;
    BuildBattleMapRequest(x, y, noSettlement, request);
    const cBaseMap* pMap = GetKingdomMap();
    const int32_t parcel = pMap ? pMap->GetParcelAtTile(x, y) : -1;
    // Null without a map database. Without a kingdom map the database is still asked, with a
    // default request and parcel -1.
    return m_pBattleMaps ? m_pBattleMaps->ChooseBattleMap(request, parcel) : nullptr;
}

// ---- entering a combat's battle -------------------------------------------------------

void cGame::EnterCombat(int32_t iCombat, int32_t iPlayer, int32_t a, int32_t b)
{
    // The resource interface must exist, as it is used unchecked. The values below are stored
    // before the combat is looked up, so they stay set even when it turns out that it cannot be
    // opened.
    cResourceLevelInterface& rli = *m_User.m_pResourceInterface;
    rli.m_iSelectedCombat = iCombat;
    rli.m_aBattleValues[0] = iPlayer;
    rli.m_aBattleValues[1] = a;
    rli.m_aBattleValues[2] = b;
    // Kept for LeaveCombat, which restores this view point on the kingdom map.
    if (cBaseMap* pKingdom = GetKingdomMap())
        pKingdom->StoreViewPoint();

    cServerResourceBattleSystem* pSystem = g_pResourceBattleSystem;
    cServerResourceBattleData* pCombat = pSystem ? pSystem->GetCombat(iCombat) : nullptr;
    // A missing battle system, an unknown combat and one that is over all end here, before the
    // selection, the game flag or the current map is touched.
    if (!pCombat || (pCombat->m_uFlags & cServerResourceBattleData::FLAG_OVER))
    {
        // Not opened: the user may ask again.
        m_User.m_bEnteringCombat = false;
        return;
    }
    pSystem->m_pCurrentCombat = pCombat->m_pObject;
    m_User.ClearSelection();
    m_uFlags |= GAME_FLAG_GAME_START_COMBAT;
    m_User.UpdateCompanySelectionMarkers();
    SelectFirstCursor(*this);

    // Has to run before the map is built: it sets the current client battle info, which the castle
    // below is created from.
    ViewBattle(iCombat);
    // The cast gives null when there is no combat map or it is of another type. The map is then
    // not built, but the view still opens.
    if (auto* pCombatMap = dynamic_cast<cCombatMap*>(GetCombatMap()))
    {
        if (pCombat->m_pCombatMap)
        {
            pCombatMap->LoadFromFile(*pCombat->m_pCombatMap);
            pCombat->m_pCombatMap->SetUpClientObjects(pCombatMap);
        }
        // The castle's pieces take the height of the ground just built under
        // them, and like every static object of the battle are drawn with the
        // patches they stand on (the map's build has emptied those).
        if (cClientResourceBattleInfo* pInfo = g_pClientBattleList ? g_pClientBattleList->m_pCurrentInfo : nullptr)
            CreateShownBattleCastle(*pInfo, pCombat);
        pCombatMap->SetupCombatObjects();
        // Enters the objects that are in the lists at this moment, so it follows the castle and
        // the combat objects; one added later is not picked up by this call.
        RegisterBattleObjects();
        pCombatMap->ResetOverviewMap();
    }

    FinishOpeningBattleView(*this);
    // Announces the player in the battle with 1; LeaveCombat sends the matching 0.
    m_pMessageSystem->RequestPlayerPresence(iPlayer, 1, iCombat);
}

void cGame::ViewBattle(int32_t iCombat)
{
    // m_bTacticalBattleOpen is left as it is. While it is clear, LeaveCombat reports the player's
    // departure and keeps the server battle instead of destroying it.
    m_bBattleWatched = 1;
    cServerResourceBattleSystem* pSystem = g_pResourceBattleSystem;
    cServerResourceBattleData* pCombat = pSystem ? pSystem->GetCombat(iCombat) : nullptr;
    if (pSystem && pCombat)
    {
        pSystem->m_pStandAloneBattle = pCombat->m_pBattle;
        pSystem->m_pCurrentCombatMap = pCombat->m_pCombatMap;
        if (pCombat->m_pCombatMap)
        {
            const std::u16string& name = pCombat->m_pCombatMap->m_pszFileName;
            // One element is held back for the terminator, which the copy does not write; a name
            // longer than the rest is cut.
            const size_t n = std::min(name.size(), std::size(m_ScenarioName) - 1);
            std::copy_n(name.begin(), n, m_ScenarioName);
            m_ScenarioName[n] = 0;
        }
    }
    if (g_pClientBattleList)
    {
        // A client entry is created only for a combat the server knows. For another ID an existing
        // entry is looked up, and none is added.
        g_pClientBattleList->SetCurrentBattle(pCombat ? g_pClientBattleList->FindOrCreateBattleObject(iCombat)
                                                      : g_pClientBattleList->FindBattleObject(iCombat));
        // Shown the first time: the companies so far get their client side.
        if (cClientResourceBattleInfo* pInfo = g_pClientBattleList->m_pCurrentInfo)
        {
            CreateShownBattleClientObjects(g_pClientGame, *pInfo, pCombat);
            g_pClientBattleList->SetCurrentBattle(g_pClientBattleList->m_pCurrentObject);
        }
    }
    m_MapList.SetCurrentMap(COMBAT);
    if (const cBaseMap* pCombatMap = GetCombatMap())
        m_MapList.ResetTileRenderMap(*pCombatMap);
    m_User.UpdateCompanySelectionMarkers();
}

bool cGame::EnterBattleScenario(const char16_t* pMapName)
{
    // The name becomes part of a file path below, so it is refused here, before any state changes.
    if (!pMapName || !*pMapName || !IsPlainScenarioName(pMapName))
        return false;
    m_User.ClearSelection();
    m_iBattleId = -1;
    m_bBattleByte3 = 0;
    m_bTacticalBattleOpen = m_bBattleWatched = 1;
    m_uFlags |= GAME_FLAG_GAME_START_COMBAT;
    SelectFirstCursor(*this);
    m_MapList.SetCurrentMap(COMBAT);

    // The battle without a combat, on the server and the client.
    cServerBattle* pBattle = GetServerGame().CreateServerBattle(0, 0, 0, 0, 0, -1, 0, -1, 0);
    // The game owns this info. ShowClientBattle receives a plain pointer to it, so the info has to
    // outlive its time as the shown battle.
    m_pStandAloneBattleInfo = std::make_unique<cClientResourceBattleInfo>();
    m_pStandAloneBattleInfo->CreateClientBattle(pBattle ? pBattle->GetBattleID() : 0);
    if (cServerResourceBattleSystem* pSystem = g_pResourceBattleSystem)
        pSystem->m_pStandAloneBattle = pBattle;
    ShowClientBattle(m_pStandAloneBattleInfo.get());

    // A failure leaves the battle and the flags set above in place. m_bTacticalBattleOpen is
    // already 1 by then, so ResetBattleState will take them down.
    if (!LoadMapFile(WFormat(u"map\\BATTLE\\%s", pMapName).c_str(), false))
        return false;
    cBaseMap* pCombat = GetCombatMap();
    if (!pCombat)
        return false;
    m_MapList.SetCurrentMap(COMBAT);
    pCombat->ResetViewRect();
    m_MapList.ResetTileRenderMap(*pCombat);
    // The grid from the map; a scenario's castle is raised on it with the
    // castle layouts of the battle.
    m_pMessageSystem->BuildBattleGrid(pBattle ? pBattle->GetBattleID() : 0, pCombat);
    if (pBattle)
    {
        BuildScenarioCastle(pBattle);
        pBattle->LinkCastleComponents();
        pBattle->AddCastleWeapons();
    }
    // The map's deployment zones by the battle's type (a castle's battle is 1).
    if (pBattle)
        pBattle->SetDeploymentZones(pCombat->GetWidthInTiles(), pCombat->GetHeightInTiles(), pBattle->m_iBattleType,
                                    -1);

    // The scenario's companies, one step of the load screen each.
    cBattleScenarioCompanyManager& companies = GetBattleScenarioCompanyManager();
    const int32_t count = companies.GetCount();
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->BeginSection(count, 29);
    for (int32_t i = 0; i < count; ++i)
    {
        if (pBattle)
            companies.AddCompanyToCombat(i, *pBattle);
        // Advances even when there is no battle to add the company to, so the section still
        // receives its full number of steps.
        if (gpCurrentProgressBar)
        {
            gpCurrentProgressBar->Iterate(1);
            gpCurrentProgressBar->Update();
        }
    }

    // The flag was raised before the map was loaded, so finding it clear means that a step since
    // then lowered it; the battle state is then set up once more.
    if (!m_bBattleWatched)
    {
        m_MapList.SetCurrentMap(COMBAT);
        pCombat->LookAtTile(89, 70);
        m_iBattleId = -1;
        m_bBattleByte3 = 0;
        m_bTacticalBattleOpen = m_bBattleWatched = 1;
    }
    RegisterBattleObjects();
    pCombat->ResetOverviewMap();
    FinishOpeningBattleView(*this);
    return true;
}

void cGame::CenterBattleCamera()
{
    cBaseMap* pMap = GetCombatMap();
    if (!pMap)
        return;
    // The user defending a castle looks at its garrison building, else at
    // the first of his companies with a unit, else the map's default view.
    pMap->SetDefaultView();
    float facing = 0.0f;
    const cServerBattle* battle = g_pClientBattle ? GetServerGame().GetServerBattle(g_pClientBattle->m_iBattleID) : nullptr;
    const int32_t user = m_User.m_iPlayerID;
    // An owner of -1 is ruled out first, so that a user whose own ID is -1 does not pass for the
    // defender. A defender whose castle has no garrison building falls through to the companies.
    const cServerBattleCastleComponentPlace* garrison =
        battle && battle->m_iCastleOwner != -1 && battle->m_iCastleOwner == user ? battle->FindGarrisonComponent()
                                                                                  : nullptr;
    const cServerBattleCompany* company = nullptr;
    if (battle && !garrison)
        for (const auto& c : battle->GetCompanies())
            if (c->m_iPlayerID == user && c->GetLeadUnit())
            {
                company = c.get();
                break;
            }
    if (garrison)
    {
        pMap->CenterViewOn(garrison->m_Position[0], garrison->m_Position[1]);
        facing = garrison->m_fFacing;
    }
    else if (company)
    {
        const cServerBattleGameObject* lead = company->GetLeadUnit();
        pMap->CenterViewOn(lead->m_Position[0], lead->m_Position[1]);
        facing = company->m_fxFacing.ToFloat();
    }
    // The facing is a fraction of a full turn: 0 gives a yaw of -90 degrees, 0.25 gives -180 and
    // 0.5 gives -270. With neither a garrison nor a company it stays 0.
    if (m_pScene && m_pScene->GetCamera())
        m_pScene->GetCamera()->SetYaw(-360.0f * facing - 90.0f);
}

void cGame::ResetCombatOverview()
{
    if (cBaseMap* pMap = GetCombatMap())
        pMap->ResetOverviewMap();
}

void cGame::RegisterBattleObjects()
{
    cBaseMap* pMap = GetCombatMap();
    if (!pMap)
        return;
    // The map's own objects and the shown battle's castle pieces and
    // buildings are drawn with the ground they stand on.
    cClientResourceBattleInfo* pInfo = g_pClientBattleList ? g_pClientBattleList->m_pCurrentInfo : nullptr;
    // Either list may be null and is then passed over. The position comes from the server's
    // object, so a client object without one cannot be placed and is skipped.
    for (cClientObjectList* pList : {pMap->GetClientObjectList(0), pInfo ? &pInfo->m_Statics : nullptr})
        for (int32_t i = 0; pList && i < pList->Count(); ++i)
            if (cClientGameObject* pObject = pList->GetAt(i); pObject && pObject->m_pServerBattleObject)
                pMap->AddObjectToPatches(pObject, pObject->m_pServerBattleObject->m_Position[0],
                                         pObject->m_pServerBattleObject->m_Position[1]);
}

// ---- leaving it ----------------------------------------------------------------------

bool cGame::LeaveCombat(int32_t iPlayer)
{
    cServerResourceBattleSystem* pSystem = g_pResourceBattleSystem;
    cServerBattle* pBattle = pSystem ? pSystem->m_pStandAloneBattle : nullptr;
    // Having no battle open counts as having left; no path of this method answers false.
    if (!pBattle)
        return true;
    // A battle opened as tactical is destroyed here with its client info. Otherwise it lives on,
    // and the server is only told that this player is gone.
    if (m_bTacticalBattleOpen)
    {
        // A combat's battle has the combat's ID.
        if (cServerResourceBattleData* pCombat = pSystem->GetCombat(pBattle->GetBattleID());
            pCombat && pCombat->m_pBattle == pBattle)
            pCombat->m_pBattle = nullptr;
        // Destroyed after the combat has dropped its pointer, which would otherwise dangle. The
        // combat was matched by pointer as well as by ID, so one that merely shares the number
        // keeps its own battle.
        GetServerGame().DestroyServerBattle(pBattle);
        m_pStandAloneBattleInfo.reset();
    }
    else
        m_pMessageSystem->RequestPlayerPresence(iPlayer, 0, pBattle->GetBattleID());
    pSystem->m_pStandAloneBattle = nullptr;
    pSystem->m_pCurrentCombatMap = nullptr;
    pSystem->m_pCurrentCombat = nullptr;
    ShowClientBattle(nullptr);

    // The sounds, the current map and the battle flags belong to the local user's view, so another
    // player's departure leaves them alone.
    if (iPlayer == m_User.m_iPlayerID)
    {
        cSoundManager& sound = GetSoundManager();
        StopBattleSounds(sound);
        const int32_t zero = 0;
        if (IsCombatMapCurrent())
        {
            m_MapList.SetCurrentMap(KINGDOM);
            // The battle's camera gives way to the kingdom's own, kept when
            // the battle view opened.
            if (cBaseMap* pKingdom = GetKingdomMap())
                pKingdom->RestoreCameraView();
            m_uFlags &= ~GAME_FLAG_GAME_START_COMBAT;
            m_User.UpdateCompanySelectionMarkers();
            if (const cBaseMap* pKingdom = GetKingdomMap())
                m_MapList.ResetTileRenderMap(*pKingdom);
            CallGameCallback(CB_UPDATE_DIALOG, &zero, 1);
            sound.StartMusicAndAmbience(RandomMusicFileName(), kKingdomAmbience);
        }
        else
            CallGameCallback(CB_UPDATE_DIALOG, &zero, 1);
        m_iBattleId = -1;
        m_bTacticalBattleOpen = m_bBattleWatched = m_bBattleByte3 = 0;
    }

    if (cBaseMap* pCombatMap = GetCombatMap())
    {
        // The patches refer to the objects of the lists, so they are emptied before the objects
        // are deleted.
        pCombatMap->ClearPatchObjectLists();
        for (int32_t which = 0; which < 2; ++which)
            if (cClientObjectList* pList = pCombatMap->GetClientObjectList(which))
                pList->DeleteAll();
    }
    if (cBaseMap* pKingdom = GetKingdomMap())
    {
        pKingdom->RestoreViewPoint();
        if (cOverviewMap* pOverview = pKingdom->GetOverviewMap())
            pOverview->Rebuild();
    }
    CloseGameDialog(u"Formation_Dlg");
    return true;
}

void cGame::ResetBattleState()
{
    // Acts only on a battle opened as tactical; a combat that is merely watched is left untouched.
    if (!m_bTacticalBattleOpen)
        return;
    // Replacing the pointer destroys the multiplayer message system, so references to it must not
    // be kept across this call.
    if (m_pMessageSystem->IsMultiplayer())
        m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    if (cServerResourceBattleSystem* pSystem = g_pResourceBattleSystem)
    {
        if (cServerBattle* pBattle = pSystem->m_pStandAloneBattle)
        {
            if (cServerResourceBattleData* pCombat = pSystem->GetCombat(pBattle->GetBattleID());
                pCombat && pCombat->m_pBattle == pBattle)
                pCombat->m_pBattle = nullptr;
            GetServerGame().DestroyServerBattle(pBattle);
        }
        pSystem->m_pStandAloneBattle = nullptr;
        pSystem->m_pCurrentCombatMap = nullptr;
        pSystem->m_pCurrentCombat = nullptr;
    }
    // The info is hidden before it is destroyed in the next step, so that the shown battle does
    // not point at freed memory.
    ShowClientBattle(nullptr);
    m_pStandAloneBattleInfo.reset();
    m_iBattleId = -1;
    m_bTacticalBattleOpen = m_bBattleWatched = m_bBattleByte3 = 0;
    cSoundManager& sound = GetSoundManager();
    StopBattleSounds(sound);
    sound.StopStream(kAmbienceStream);
    m_uFlags &= ~GAME_FLAG_GAME_START_COMBAT;
    if (cBaseMap* pCombatMap = GetCombatMap())
        for (int32_t which = 0; which < 2; ++which)
            if (cClientObjectList* pList = pCombatMap->GetClientObjectList(which))
                pList->DeleteAll();
    // EnterBattleScenario adds one company for each record of this manager, so records left behind
    // would turn up in the next battle.
    GetBattleScenarioCompanyManager().DeleteRecords();
}
