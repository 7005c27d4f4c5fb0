#include "shell/GameOperatorTable.h"

#include <vector>

#include "ai/cAIPlayer.h"
#include "battle/cBattleGrid.h"
#include "battle/cBattleTuning.h"
#include "battle/cServerBattleForces.h"
#include "battle/cMoraleClassTuning.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cBattleCombatTuning.h"
#include "battle/cBattleBurnTuning.h"
#include "battle/cCompanyMoraleTuning.h"
#include "battle/cServerBattleUnitAI_Tuning.h"
#include "battle/cServerBattleBuilding.h"
#include "ai/cArmyBehavior.h"
#include "ai/cPoliticalBehavior.h"
#include "ai/cVassalBehavior.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleCompany_ChargeTuning.h"
#include "battle/cBattalion.h"
#include "battle/cServerBattleUnitDataTuning.h"
#include "battle/cBattleBehaviorImp.h"
#include "client/cClientGame.h"
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"
#include "core/GSUtilityFunctions.h"
#include "core/GSVectorFunctions.h"
#include "core/IParse.h"
#include "core/cFixed.h"
#include "dialog/DlgSys.h"
#include "editors/EditorVassalFunctions.h"
#include "editors/cRiverEditor.h"
#include "editors/cScenarioEditor.h"
#include "editors/cMapEditor.h"
#include "maps/MapOperatorFunctions.h"
#include "maps/MapScriptFunctions.h"
#include "maps/cDecorationSprites.h"
#include "houses/cParcelRegion.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "resource/cServerResourceCityParcel.h"
#include "resource/cServerResourceTownParcel.h"
#include "resource/cServerResourceFiefParcel.h"
#include "maps/cOverviewMap.h"
#include "maps/cScratchMapData.h"
#include "interface/PhraseKeywords.h"
#include "interface/cScoringScreen.h"
#include "shell/NobleProfilesPortrait.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
#include "net/cGamespyInterface.h"
#include "net/cMultiplayerInterface.h"
#include "render/BaseMouseCursor.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioTextDB.h"
#include "scenario/cTriggerLibrary.h"
#include "scenario/cScriptImplementation.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cMercenarySystem.h"
#include "resource/cServerResourceRansomSystem.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "render/gfx_ScriptFunctions.h"
#include "render/gfx_Sunlight.h"
#include "shell/BaseConfig.h"
#include "shell/CommandPrompt.h"
#include "shell/Credits.h"
#include "shell/NobleProfiles.h"
#include "houses/cColorSystem.h"
#include "interface/UserScriptFunctions.h"
#include "interface/cPoliticalLevelInterface.h"
#include "interface/ResourceInterfaceScriptFunctions.h"
#include "interface/cSecondaryInfoLists.h"
#include "interface/cSecondaryInfoPanel.h"
#include "interface/CastleRansomDialogs.h"
#include "interface/cCombatRating.h"
#include "houses/cHeraldrySystem.h"
#include "houses/HouseScriptFunctions.h"
#include "houses/cRatingTuning.h"
#include "houses/cPoliticsTuning.h"
#include "shell/Patterns.h"
#include "shell/PlayerOptions.h"
#include "shell/PlayerSetup.h"
#include "shell/PlayerSetupScreen.h"
#include "shell/ScenarioList.h"
#include "shell/ShellUtil.h"
#include "shell/cProgressBar.h"
#include "shell/cGameCallbackTable.h"
#include "shell/cGameClock.h"
#include "shell/cMissionGoalUI.h"
#include "shell/util_Game.h"
#include "resource/cCultivationSystem.h"
#include "interface/cBattleLevelInterfaceScriptFunctions.h"
#include "sound/SoundScriptFunctions.h"

namespace
{
// Game functions that share a built-in operator's function: a printed
// operator shows the first of its names in systemdict, the built-in one.
const GSOperatorEntry kSharedFunctions[] = {
    {"GetSelParcelRegion", GSOp_true},
    {"getscratchvassalstartinglevel", GSOp_true},
    {nullptr, nullptr},
};
}

const GSOperatorEntry* GetGameOperatorTable()
{
    static const std::vector<GSOperatorEntry> s_Table = [] {
        const GSOperatorEntry* const kTables[] = {
            g_UtilityFunctions,  g_VectorFunctions, g_LightFunctions,      g_CameraFunctions,
            g_SceneFunctions,    g_SunlightFunctions, g_GraphicsFunctions, kSharedFunctions,
            g_CallbackFunctions, g_ClockFunctions,  g_ConfigFunctions,     g_GameObjectFunctions,
            g_ShellUtilFunctions, g_MapScriptFunctions, g_MapOperatorFunctions, g_CursorFunctions,
            g_ProgressBarFunctions, g_DecorationFunctions, g_ScratchMapFunctions, g_GameScriptFunctions,
            g_GameMapFileFunctions, g_OverviewFunctions, g_RegionKingdomFunctions,
            // the server parcels
            g_ParcelFunctions, g_ParcelKindFunctions,
            // the castles and their components
            g_CastleParcelFunctions, g_CastleComponentFunctions,
            g_CityParcelFunctions, g_TownParcelFunctions,
            g_FiefFunctions, g_GarrisonFunctions,
            // the front-end screens
            g_PlayerOptionFunctions, g_NobleFunctions, g_CommandPromptFunctions, g_CreditsFunctions,
            g_ScenarioListFunctions, g_PatternFunctions, g_PlayerSetupFunctions,
            g_PlayerSetupScreenFunctions,  // the network game's player setup and front-end chat
            // the house colours and heraldry
            g_ColorSystemFunctions, g_HeraldryFunctions,
            // the houses and their ratings
            g_HouseScriptFunctions, g_RatingTuningFunctions,
            g_EditorVassalFunctions,  // the scenario editor's vassal pages
            // the politics tuning commands and the sensitivities of houses without AI
            g_PoliticsTuningFunctions, g_AIDefaultPersonalityFunctions,
            // the chat log, the interface's message log and its phrases
            g_ChatLogFunctions, g_MessageLogFunctions, g_PhraseFunctions,
            // the multiplayer front ends
            g_MultiplayerInterfaceFunctions, g_GamespyLoginFunctions, g_GamespyRoomFunctions,
            // the knights
            g_KnightListFunctions, g_KnightTuningFunctions, g_ArmyTuningFunctions,
            // the end of resource-level combats
            g_CombatTuningFunctions,
            // the armies
            g_ArmyListFunctions,
            // the local user and its selection
            g_UserScriptFunctions,
            // the political screen and its diplomatic actions
            g_PoliticalFunctions,
            // the kingdom-map screen: its panels, rows, action bar and title bar
            g_ResourceInterfaceFunctions,
            // the castle upgrade panel and the ransom dialogs
            g_CastleRansomFunctions,
            // the client game's requests
            cClientGame::GetRequestScriptFunctions(),
            // the scenario's script library
            g_TriggerLibraryFunctions,
            // the scenario files
            g_ScenarioFileFunctions,
            // the scenario texts and the campaigns
            g_ScenarioTextFunctions, g_CampaignFunctions,
            // the goal pages, goal lists and victory-conditions panels
            g_MissionGoalFunctions,
            // the secondary info panel and its lists
            g_SecondaryInfoFunctions, g_SecondaryInfoListFunctions,
            // the client game's settings
            g_ClientGameFunctions,
            // the battle grid's tuning
            g_BattleGridFunctions,
            // the battle map request's tuning
            g_BattleMapTuningFunctions,
            // the scenario script's tutorial dialogs
            g_ScriptDialogFunctions,
            // the computer houses' political and vassal behaviors
            g_PoliticalBehaviorFunctions, g_VassalBehaviorFunctions,
            // the cultivation of the parcels and its buildings
            g_CultivationFunctions,
            // the mercenary tables and tuning, the ransom times
            g_MercenaryFunctions, g_RansomFunctions,
            // the tactical battle's tuning; the castle editor's battle
            g_BattleTuningFunctions, g_CastleEditorBattleFunctions, g_CastleEditorFunctions,
            // the computer houses' army behavior: the troop mixture table
            g_ArmyBehaviorFunctions,
            // the burn defenses of the battlefield's buildings
            g_BattleBuildingFunctions,
            // the battle's forces and castle construction
            g_BattleForcesFunctions,
            // the company formations
            g_FormationFunctions,
            // the morale class table of the battle
            g_MoraleClassFunctions,
            // the containers' release periods and ladder climbing times, the
            // blows across their links
            g_ContainerFunctions, g_BattleCombatFunctions,
            // the unit AIs' distances and timings
            g_UnitAIFunctions,
            // the companies' charge
            g_CompanyChargeFunctions,
            // the battle units' ladders and ramming
            g_UnitDataFunctions,
            // fire: the burn tables and the fire attacks' strengths
            g_BattleBurnFunctions,
            // company morale: losses, break checks, gains and the rally
            g_CompanyMoraleFunctions,
            // the scoring screens and the noble portraits
            g_ScoringScreenFunctions, g_PortraitFunctions,
            // the battle screen: its company strip, action buttons and questions
            g_BattleInterfaceFunctions,
            // the battle screen's combat rating panel, unit portrait and
            // formation dialog
            g_CombatRatingFunctions,
            // the battle AI: withdrawing and sallying forth
            g_BattleAIFunctions,
            // the battle AI's battalions
            g_BattalionFunctions,
            // sound: streams, effects, the battle event and combat layer settings
            g_SoundScriptFunctions,
            // the map editor: modes, tools, brushes, undo, layouts, palettes
            g_MapEditorFunctions,
            // the river editor and the scenario editor
            g_RiverEditorFunctions, g_ScenarioEditorFunctions};
        std::vector<GSOperatorEntry> rows;
        for (const GSOperatorEntry* pTable : kTables)
            for (const GSOperatorEntry* pRow = pTable; pRow->m_pName; ++pRow)
                rows.push_back(*pRow);
        rows.push_back({nullptr, nullptr});
        return rows;
    }();
    return s_Table.data();
}

const GSConstantEntry* GetGameConstantTable()
{
    static const std::vector<GSConstantEntry> s_Table = [] {
        std::vector<GSConstantEntry> rows;
        for (const GSConstantEntry* pTable : {GetShellConstants(), g_PlayerOptionConstants, g_ScenarioTextConstants,
                                                 g_PhraseConstants, g_BattleMapConstants, g_CultivationConstants})
            for (const GSConstantEntry* pRow = pTable; pRow->m_pName; ++pRow)
                rows.push_back(*pRow);
        rows.push_back({nullptr, 0});
        return rows;
    }();
    return s_Table.data();
}

std::unique_ptr<GSInterpreter> CreateGameInterpreter()
{
    auto pInterp = std::make_unique<GSInterpreter>(GetGameOperatorTable(), GetGameConstantTable(), 0, 0,
                                                   GS_NAME_CAPACITY);
    RegisterDlgScriptFunctions(pInterp.get());
    return pInterp;
}

void BuildStartupTables()
{
    BuildTrigTables();
    BuildAtanTable();
}

void FreeExitTables()
{
    IParse::FreeGlobalState();
}
