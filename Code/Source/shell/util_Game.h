// The game object: cGame, the one global game object (gGame), on its reusable
// base cBaseGame.
//
// cBaseGame owns the script interpreter (made by CreateInterpreter, with the
// built-in, game and dialog tables bound), the mouse state and the window
// handles. cGame adds the game flag word (GAME_FLAG_...), the game clock, the
// quit flag, the modifier-key bytes, the pause and game-over state and the
// score table, and answers the program's questions about them.
//
// The main loop's frame work (Render3DEnvironment and the tick step) is in
// MainLoop.cpp, pause and the end of a game in GamePause.cpp, the keyboard
// commands in KeyCommands.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/GSObject.h"

#include "core/cLogFile.h"
#include "houses/cRegion.h"
#include "houses/cPlayerList.h"
#include "interface/User.h"
#include "maps/cMapList.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "platform/win/WinTypes.h"
#include "shell/cGameClock.h"
#include "shell/cSerializeGame.h"
#include "maps/cTilesetList.h"

class cBaseMap;
class cBattleMap;
class cBattleMapDatabase;
class cClientResourceBattleInfo;
class cBinkPlayer;
class BaseGraphics;
class Scene;
class cKingdom;
class cMapEditor;
class cKingdomList;
class cParcelRegion;
class cParcelRegionlist;
class cRegionList;
class cCastleComponentDatabase;
class cChoreographyAnimSetManager;
class cCombatAnimSetManager;
class cGenericAnimSetManager;
class cGrannySystem;
class cRatingSystem;
class cRatingSystemDB;
class cRatingsDB;
class cUnitTypeDatabase;
class DlgSys;
class GSInterpreter;
struct GSOperatorEntry;
struct GSConstantEntry;

// The window class name, the window title and every message box's caption.
inline constexpr const char16_t* kGameWindowTitle = u"Tessarand Public Castle Editor";

// The game flag word.
enum : uint32_t
{
    GAME_FLAG_GAME_START = 0x1,
    GAME_FLAG_GAME_START_COMBAT = 0x2,
    GAME_FLAG_GAME_START_KINGDOM = 0x4,
    GAME_FLAG_GAME_PAUSED = 0x8,
    GAME_FLAG_KINGDOM_PAUSED = 0x10,
    GAME_FLAG_GAME_LOADED = 0x20,
    GAME_FLAG_MAP_STREAMING = 0x40,
    GAME_FLAG_LOAD_SCENARIO_INFO_ONLY = 0x80,
    GAME_FLAG_NO_AI = 0x200,
    GAME_FLAG_DISPLAY_INFO = 0x400,
    GAME_FLAG_OUTPUT_TIME = 0x800,
    GAME_FLAG_PATHFINDING_TIME = 0x2000,
    GAME_FLAG_SPEED_STEP = 0x4000,
    GAME_FLAG_DEBUG_COLLISIONS = 0x10000,
    GAME_FLAG_DEBUG_COMBAT = 0x20000,
    GAME_FLAG_DEBUG_SPEED = 0x40000,
    GAME_FLAG_DEBUG_VASSALS = 0x80000,
    GAME_FLAG_DEBUG_AGREEMENTS = 0x100000,
    GAME_FLAG_DEBUG_MERCS = 0x200000,
    GAME_FLAG_DEBUG_KNIGHTS = 0x400000,
    GAME_FLAG_NO_SOUND_OR_MOVIES = 0x800000,
    GAME_FLAG_BATTLE_ONLY = 0x40000000,
    GAME_FLAG_NO_FOG_OF_WAR = 0x80000000u,
};

// Game-over states.
enum : int32_t
{
    GAME_CONTINUE = -1,
    GAME_LOSE = 0,
    GAME_WON = 1,
    GAME_END_UNEXPECTED = 2,
};

// The mouse state of the game object.
struct cMouseState
{
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    uint8_t m_bLeftDown = 0;
    uint8_t m_bButtonDown = 0;
    int32_t m_iLastLeftClick = -1;
    int32_t m_iLastRightClick = -1;
    int32_t m_iLastMiddleClick = -1;
    int32_t m_iLastButtonDown = 0;
    int32_t m_iLeftClicks = 0;
    int32_t m_iRightClicks = 0;
    int32_t m_iMiddleClicks = 0;
    int32_t m_iDoubleClickMs = 250;
};

// A queued game message: run by the base's per-tick service.
class GameMessage
{
public:
    virtual ~GameMessage() = default;
    virtual const char* GetClassName() const = 0;
    // False keeps this message and the ones behind it queued.
    virtual bool Execute(GSInterpreter* pInterp) = 0;
};

// A script procedure with its arguments (type word and value each), pushed
// in order when it runs.
class GMCallback : public GameMessage
{
public:
    GMCallback(uint32_t uProcedure, uint32_t uObject, std::vector<GSObject> args)
        : m_Args(std::move(args)), m_uProcedure(uProcedure), m_uObject(uObject) {}
    const char* GetClassName() const override { return "GMCallback"; }
    bool Execute(GSInterpreter* pInterp) override;

    std::vector<GSObject> m_Args;
    uint32_t m_uProcedure;   // the procedure's type word
    uint32_t m_uObject;      // its value
};

class cBaseGame
{
public:
    virtual ~cBaseGame();

    // Makes the game's interpreter (a new one in place of an old one): the
    // built-in, game and dialog tables are bound, the operand stack holds
    // 20,000 values and the debug switch comes from the settings.
    GSInterpreter* CreateInterpreter();
    void DestroyInterpreter();
    GSInterpreter* GetInterpreter() const { return m_pInterpreter.get(); }

    // Stores the graphics object and seeds the game's random generator.
    virtual bool initialize(BaseGraphics* pGraphics);
    virtual bool cleanup();

    // A message box owned by the game window and always topmost; returns the
    // answer. With bAskToDebug an answer of IDRETRY breaks into the debugger.
    int32_t MessageBox(const char16_t* pText, const char16_t* pCaption, uint32_t uStyle, bool bAskToDebug);
    // Opens the script debugger at the interpreter's last error (the game's
    // own; nothing in the base).
    virtual void EnterDebugger() {}
    // Writes out the collected log text and empties it.
    void FlushLogStream();

    // The game message queue, guarded by its lock.
    void PostGameMessage(uint32_t uProcedure, uint32_t uObject, std::vector<GSObject> args);
    void PostGameMessage(std::unique_ptr<GameMessage> pMessage);
    // Runs the queued messages from the head; the first that fails stays
    // queued with the ones behind it, and the answer is false.
    bool DrainGameMessages();
    // Deletes every queued message.
    void ClearGameMessages();
    size_t GameMessageCount();

    HWND m_hWnd = HWND();
    HINSTANCE m_hInstance = HINSTANCE();
    cMouseState m_Mouse;
    BaseGraphics* m_pGraphics = nullptr;
    bool m_bCleaned = false;
    std::u16string m_LogStream;

protected:
    std::unique_ptr<GSInterpreter> m_pInterpreter;
    std::deque<std::unique_ptr<GameMessage>> m_GameMessages;
    std::mutex m_GameMessageLock;
};

class cGame : public cBaseGame
{
public:
    cGame();
    ~cGame() override;

    bool initialize(BaseGraphics* pGraphics) override;
    // Runs its body once (nothing after an early single-instance exit).
    bool cleanup() override;

    // Posts WM_CLOSE to the main window.
    bool exitGame();
    // The script debugger at the interpreter's last error, with its loop of
    // typed lines (the script function opendebugwindow).
    void OpenDebugWindow();
    void EnterDebugger() override;
    // Leaves a game for the menus: the flags, the clock, the current map, the
    // dialogs, the deferred calls and the game-over state start over.
    void EndGame();

    // Start-up operations the program's entry calls in its order.
    // InitSystem loads the sound databases; InitGameParameters creates the
    // maps, reads the screen size and runs the first script (false when the
    // script cannot be read).
    bool InitSystem();
    bool InitGameParameters();
    void DisableScreenSaver();
    void RestoreScreenSaver();
    // Blocks the dialogs' input and fades out over the time; the operation
    // then runs with the game object.
    void FadeOutThen(void (*pOperation)(cGame*), uint32_t uMilliseconds);
    Scene* GetScene() const { return m_pScene.get(); }
    // The per-tick service: the milliseconds since the previous service. It
    // does not run the game message queue.
    void ServiceTick();
    // The version from a product version text "major.minor.build": the
    // version word and the texts "%u.%02u (%04u)" and "%u.%02u". False and
    // nothing changed for another text.
    bool SetVersion(const char16_t* pProductVersion);

    // Creates the folder "Logs" and opens, in this order, the progress bar's
    // log, the main log, the armies and knights logs, the battles log and the
    // on-screen messages' log.
    void OpenLogs();

    // ----- houses --------------------------------------------------------------------
    // The house of index 0..15 below the house count, else null.
    cPlayer* GetPlayer(int32_t i) const { return m_PlayerList.GetPlayer(i); }
    // The first house, in player order, whose display name or name is the
    // text exactly (case counts); null when none or for null.
    cPlayer* FindPlayerByName(const char16_t* pName) const;
    // The kingdom map's lists of kingdoms, regions and parcel regions; null
    // without a kingdom map.
    cKingdomList* GetKingdomList() const;
    cRegionList* GetRegionList() const;
    cParcelRegionlist* GetParcelRegionList() const;
    // The kingdom record 0..29, the region 1..100 and the parcel region
    // 1..499 in use, from the kingdom map; null otherwise.
    cKingdom* GetKingdom(int32_t id) const;
    cRegion* GetRegion(int32_t id) const;
    cParcelRegion* GetParcelRegion(int32_t id) const;
    // The battle map chosen for the kingdom map tile (with flag 0 a town, city,
    // castle or fief parcel there counts as a settlement); null while the
    // battle map table holds no map.
    const cBattleMap* FindBattleMapForTile(int32_t column, int32_t row, int32_t flag) const;
    const cBattleMap* ChooseBattleMap(int32_t x, int32_t y, bool noSettlement) const;
    int32_t GetPlayerCount() const { return m_PlayerList.GetCount(); }
    // A valid index and the house not out of the game.
    bool IsPlayerActive(int32_t i) const;
    // Score record i = i and the nine battle statistics of house i; the house count.
    int32_t CollectPlayerScores();
    // Records how a battle or game ended for the local user, writes it to the
    // main log and shows the scenario's end text.
    bool OnBattleOver(int32_t iWinner, int32_t iLoser);
    // Every house that no person plays becomes computer-controlled.
    void AssignPlayersToAI();

    // ----- maps ---------------------------------------------------------------------
    // The map list's current map, and its maps 0 (kingdom) and 1 (combat);
    // null without them.
    cBaseMap* GetCurrentMap() const { return m_MapList.GetCurrentMap(); }
    cBaseMap* GetKingdomMap() const { return m_MapList.GetMap(KINGDOM); }
    cBaseMap* GetCombatMap() const { return m_MapList.GetMap(COMBAT); }
    // The current map exists and is of that kind.
    bool IsKingdomMapCurrent() const { return GetCurrentMap() && GetCurrentMap()->GetMapKind() == KINGDOM; }
    bool IsCombatMapCurrent() const { return GetCurrentMap() && GetCurrentMap()->GetMapKind() == COMBAT; }
    // The editor mode byte, sign-extended: 0 none, 1 the kingdom map and
    // scenario editors, 2 the combat map editor, 3 the castle editor.
    // The byte is the map editor's m_cEditMode.
    int32_t IsMapEditorActive() const;
    // Stores the mode byte (GameMapFiles.cpp); no undo is recorded in mode 0.
    void SetMapEditorMode(int32_t mode);
    cMapEditor& GetCastleEditor() const;
    int32_t GetEditCastleComponent() const;
    void SetEditCastleComponent(int32_t n);
    int32_t GetEditCastleComponentRotation() const;
    void SetEditCastleComponentRotation(int32_t n);
    DlgSys* GetDlgSys() const;
    cMapList& GetMapList() { return m_MapList; }
    // ----- tile sets (the terrain list and the overlay list)
    cTilesetList& GetTilesetList() { return m_Tilesets; }
    cTilesetList& GetOverlayTilesetList() { return m_OverlayTilesets; }
    // The tile set of the id; null outside the list.
    cTileset* GetTileset(int32_t id) const { return m_Tilesets.GetTileset(id); }
    cOverlayTileset* GetOverlayTileset(int32_t id) const { return m_OverlayTilesets.GetOverlayTileset(id); }
    // The tile set assigned to the current map's kind; null without one.
    cTileset* GetCurrentMapTileset() const;
    // A game runs (GAME_FLAG_GAME_START, or the renderer's running mark) and
    // is not paused.
    bool IsRunningUnpaused() const;
    static constexpr uint32_t kFlagPaused = GAME_FLAG_GAME_PAUSED;

    // ----- clock and main loop (MainLoop.cpp) -----------------------------------------
    void AdvanceTick();
    void RunTicks();
    void FrameUpdate();
    void IdleUpdate();
    void UpdateEdgeScroll();
    // One frame: the graphics object's full frame, or its dialogs-only frame.
    HRESULT RenderFrame(bool bShowMouse, bool bDialogsOnly);
    void InitOneTime();

    // ----- map files and the start of a game (GameMapFiles.cpp) ------------------------
    // Reads a map file ("QXMAP" for the kingdom, "QXCOMBATMAP" for the combat map)
    // into its map, then the map's side file "<name>_uv.txt" (two texture scales);
    // a kingdom map's parcel regions, movement grids and borders are brought up
    // to date after every load. The name becomes the scenario name.
    bool LoadMapFile(const char16_t* pName, bool bKingdom);
    bool SaveMapFile(const char16_t* pName, bool bKingdom);
    // Clears map 0 (kingdom), 1 (combat) or 2 (scratch); another index or a
    // missing map does nothing. True.
    bool ClearMap(int32_t index);
    // Asks the message system to get ready and starts the game once every player
    // is: at once when it already is, else from the main loop
    // (ServicePendingStart), giving up after kStartWaitMs. True.
    bool StartGame(bool bKingdomView, bool bAfterLoad);
    // The main loop's part of a start that waits for the players.
    void ServicePendingStart();
    bool IsStartPending() const { return m_PendingStart.bPending; }
    static constexpr uint32_t kStartWaitMs = 60000;
    struct sPendingStart
    {
        bool bPending = false;
        bool bKingdomView = false;
        bool bAfterLoad = false;
        uint32_t uSince = 0;
    } m_PendingStart;
    // Set once a scenario's start has built the parcels of the kingdom map and
    // placed its vassals (DoAfterRunFile); the next start keeps them, a start
    // without it builds plain parcels.
    bool m_bScenarioParcelsPlaced = false;

    // ----- pause and end of game (GamePause.cpp) ---------------------------------------
    void TogglePause();
    void PauseGame();
    void ResumeGame();
    // Help-message mode pauses the game while it is on and resumes it after.
    void SetHelpMessageMode(bool bOn);
    bool IsHelpMessageMode() const { return m_bHelpMessageMode; }

    // ----- input ---------------------------------------------------------------------
    void ReadModifierKeys();
    // The mouse operations hand the window's mouse messages to the scene's
    // button operations (and so to the current map); each answers whether the
    // message was taken. A move answers whether the position changed; with
    // bDialogsTook the scene maps the cursor but gets no hover.
    bool OnMouseMove(bool bDialogsTook, int32_t x, int32_t y, uint32_t uButtons);
    bool OnLeftButtonDown(int32_t x, int32_t y);
    bool OnRightButtonDown(int32_t x, int32_t y);
    bool OnMiddleButtonDown(int32_t x, int32_t y);
    // A release without a recorded press cancels the map's drag and is not
    // taken; else the scene's button-up with the time held, and a second
    // release within 250 ms of the first is a double click.
    bool OnLeftButtonUp(int32_t x, int32_t y);
    bool OnRightButtonUp(int32_t x, int32_t y);
    bool OnMiddleButtonUp(int32_t x, int32_t y);
    bool OnLeftDoubleClick(int32_t x, int32_t y);
    bool OnRightDoubleClick(int32_t x, int32_t y);
    // The same scene operation as the right double click.
    bool OnMiddleDoubleClick(int32_t x, int32_t y);
    // Ends a press the dialogs took over: no drag, no pending double click.
    void CancelMouseCapture();

private:
    // iButton 0 left, 1 right, 2 middle.
    bool OnButtonUp(int32_t iButton, int32_t x, int32_t y);

public:

    // Fields, in the order of the game object.
    bool m_bQuit = false;
    bool m_bScreenSaverWasOn = false;
    bool m_bEarlyExit = false;            // an early single-instance exit: cleanup does nothing
    HACCEL m_hAccel = HACCEL();
    uint32_t m_uFlags = 0;                // GAME_FLAG_...
    cGameClock m_Clock;
    uint8_t m_bCtrl = 0, m_bShift = 0, m_bAlt = 0, m_bSpace = 0;
    uint8_t m_bWHeld = 0, m_bWPressed = 0;
    int32_t m_iScreenWidth = 0, m_iScreenHeight = 0;
    uint8_t m_bEdgeScroll = 0;
    uint8_t m_bTacticalBattleOpen = 0;
    uint8_t m_bBattleWatched = 0;
    uint8_t m_bBattleByte3 = 0;
    int32_t m_Scores[16][10] = {};
    int32_t m_iBattleId = -1;
    bool m_bOneTimeDone = false;
    uint32_t m_uServiceMs = 0;
    uint32_t m_uLastService = 0;
    bool m_bServiced = false;
    int32_t m_iGameOverState = GAME_CONTINUE;
    char16_t m_ScenarioName[260] = {};
    int32_t m_iFrameCounterCopy = 0;
    float m_fCameraAngles[2] = {0.0f, 0.0f};
    bool m_bHelpMessageMode = false;
    uint8_t m_bFrameWanted = 0;
    // The current message system; single player until a network game starts.
    std::unique_ptr<cMessageSystem> m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    cMessageSystem* GetMessageSystem() const { return m_pMessageSystem.get(); }
    bool IsMultiplayer() const { return m_pMessageSystem->IsMultiplayer(); }
    uint8_t m_uVersionMajor = 0, m_uVersionMinor = 0;
    uint16_t m_uVersionBuild = 0;
    uint32_t m_uVersionWord = 0;
    std::u16string m_VersionText, m_ShortVersionText;
    cPlayerList m_PlayerList;
    User m_User;
    cNetSession m_NetSession;
    cLogFile m_MainLog;       // "Logs\main_log.txt"
    cLogFile m_GraphicsLog;   // "Logs\Graphics_Logs.txt"
    cLogFile m_ThirdLog;
    cLogFile m_BattlesLog;    // "Logs\Battles.txt"
    cMapList m_MapList;             // the three maps
    cTilesetList m_Tilesets{false};
    cTilesetList m_OverlayTilesets{true};
    // What the renderer's frame, scene and sunlight read of the game.
    bool m_bGameRunning = false;
    uint32_t m_uDebugFlags = 0;
    uint32_t m_uTickPauseFlags = 0;  // 0x8 cursor, 0x10 scene time, 0x20 sunlight
    int32_t m_iTerrainTexture = 2;   // game option: 0, 1 or 2
    int32_t m_iEditorClicks = 0;
    bool m_bEditorClicked = false;
    bool m_bProgressBarDone = false;  // held back keyboard input until a full frame
    bool m_bShutdownGuard = false;    // set while the program shuts down
    uint8_t m_bInfoMode = 0;          // the resource interface's info button is on
    uint8_t m_bVassalAssignMode = 0;  // a vassal's portrait is the temporary cursor
    std::unique_ptr<Scene> m_pScene;
    // The model system (made by the start-up once the graphics run) and the
    // unit type and castle component tables (empty until the start-up loads them).
    std::unique_ptr<cGrannySystem> m_pGrannySystem;
    std::unique_ptr<cUnitTypeDatabase> m_pUnitTypes;
    std::unique_ptr<cCastleComponentDatabase> m_pCastleComponents;
    // The prepared combat maps ("Graphics\BattleMaps.txt"), which the battle
    // map of a place is chosen from.
    std::unique_ptr<cBattleMapDatabase> m_pBattleMaps;
    // The movie player (play area 800 x 600); while it plays, the window
    // procedure swallows the clicks and a button release skips the movie.
    std::unique_ptr<cBinkPlayer> m_pBinkPlayer;
    // The ratings of the houses (g_pRatingSystem while this game lives) and the
    // readers of its two tables, which nothing loads.
    std::unique_ptr<cRatingSystem> m_pRatingSystem;
    std::unique_ptr<cRatingSystemDB> m_pRatingSystemDB;
    std::unique_ptr<cRatingsDB> m_pRatingsDB;
    void (*m_pFadeOperation)(cGame*) = nullptr;  // runs when FadeOutThen's fade ends

    // ----- saved games (GameFiles.cpp) --------------------------------------------------
    // Refused (false, nothing written) while the map editor is active, in a battle
    // scenario and in a multiplayer game. A file that cannot be written answers false,
    // keeps the old file and queues "T_ERROR_ReadOnlyFile".
    bool SaveGameFile(const char16_t* pFileName);
    // No refusal applies: no map editor, no battle scenario, no network game.
    bool CanSaveGame() const;
    // Reads a saved game into the game's objects, then blocks the movement grids
    // outside the parcels and around the seed tiles. A damaged game (house family
    // version 2 or less) shows the corrupted-game warning and loads. False when the file
    // cannot be read or a chunk is bad (logged by name); the caller then ends the
    // half-read game and tells the player ("T_ERROR_LoadGameFailed").
    bool LoadGameFile(const char16_t* pFileName);
    // The post-load steps of every owner, in their order, counted on the current
    // progress bar. True.
    bool RestoreAfterLoad();
    // Every kingdom of the kingdom map gives its regions its ID. True.
    bool PropagateKingdomIDs();
    // RECORDER_STOPPED (0), RECORDER_PLAYING (1) or RECORDER_RECORDING (2).
    int32_t GetRecorderState() const;
    // 100 without playback, else the playback position in whole percent.
    int32_t GetPlaybackPercent() const;
    // The game's own objects as the chunk switch writes and reads them.
    cChunkOwners GetChunkOwners();
    cGameGeneralInfo m_GeneralInfo;   // the loaded family versions of the last load
    // The objects of the combat map as its file gave them: placed on the map at
    // a load and written back at a save (the combat map's client objects, from
    // which a save would collect them, come with the battle graphics).
    cCombatMapObjectList m_CombatMapObjects;
    cUserInfo m_UserInfo;
    FILE* m_pRecordOutput = nullptr;   // "GameRecordStart.QXG": never opened
    FILE* m_pPlaybackInput = nullptr;  // "GameRecordMessages.QXR": never opened
    GSObject m_RecorderCallback;       // the recorder's interface procedure
    GSInterpreter* m_pRecorderInterp = nullptr;

    // ----- scenario start and end, return to the menu (ScenarioSequences.cpp) ------------
    // The setup screen's start: the intro movie "scenarios/binks/<name>.bik" when it
    // exists (music held meanwhile; a quit request during it abandons the start), the
    // scenario, its script library, then music and ambience when they are on. The
    // name is the pending front-end name, else (multiplayer) the network game's
    // choice, else GAMEINFO_SCENARIO.
    void StartScenarioWithIntro(bool bMultiplayer);
    // Reads the scenario file twice (its identity, then all of it) behind the load
    // screen, loads its map and the preloaded combat map, and starts the game on the
    // kingdom view; a battle scenario goes to StartCombatScenario instead. A
    // scenario file that is missing, unreadable or refused answers false: the
    // player is told ("T_ERROR_ScenarioLoadFailed") and the main menu opens.
    bool StartScenario(const char16_t* pName);
    // "Map\Resource\<map name>" as the kingdom map, then PreloadCombatMap.
    void StartScenarioMap();
    // "map\BATTLE\preloaded.qxb" as the combat map (the preload byte set meanwhile).
    void PreloadCombatMap();
    void DoAfterRunFile();
    // A battle-only scenario on the named combat map behind its load screen.
    bool StartCombatScenario(const char16_t* pMapName);
    // The battle of a battle scenario: a server battle without a combat and its
    // client battle made current, the combat map "map\BATTLE\<name>" loaded and
    // made current with the battle view's bytes set, its battle grid built and
    // the camera put on the battlefield. False for a name that is not plain or a
    // map that cannot be read.
    bool EnterBattleScenario(const char16_t* pMapName);
    // After a scenario's map and file are read: the parcel regions and derived tables,
    // the server parcels, the kingdom and region lists, the houses' starting
    // ownership and the vassal pools.
    void RefreshKingdomMapAfterLoad();
    // Empties the world before a scenario loads: colour marks, patterns, kingdoms,
    // regions, parcel regions and houses.
    void ClearScenarioState();
    // The setup screen's Go: a saved game of the saved-game panel through game event
    // 32, else the chosen scenario (nothing for a locked or missing choice).
    void StartFromPlayerSetup(bool bMultiplayer);
    void ShowScoringScreen();
    void CloseCombatPanel();
    void CloseKingdomPanel();
    // Closes the panels and every dialog, ends the game, restarts the music and
    // returns to the front end (the player setup, whose Back reaches the main menu),
    // then fades in.
    void GoToMainMenu(bool bFromBattle);
    // The front end's scenario for the next StartScenarioWithIntro (cleared by it).
    std::u16string m_PendingScenario;
    uint8_t m_bPreloadingCombatMap = 0;
    // ----- the battle view: entering and leaving a combat's tactical battle
    // The user enters combat c as player p (a and b: the battle hot key's
    // values): the kingdom view is remembered, the combat's battle and combat
    // map are shown and the message system is told p watches c. Nothing for an
    // unknown combat or one whose battle is over.
    void EnterCombat(int32_t iCombat, int32_t iPlayer, int32_t a, int32_t b);
    // The combat's battle and combat map become the shown ones.
    void ViewBattle(int32_t iCombat);
    // Player p leaves the battle view: the battle shown is dropped (destroyed
    // with an open tactical battle, else the message system is told p stops
    // watching); the local user returns to the kingdom map with its music and
    // camera. True always (nothing when no battle is shown).
    bool LeaveCombat(int32_t iPlayer);
    // A game that ends with a tactical battle open drops the battle and its
    // objects and the battle view's state.
    void ResetBattleState();
    // The camera on the user's side of the shown battle.
    void CenterBattleCamera();
    void ResetCombatOverview();
    // Every client object of the combat map into the map's patches.
    void RegisterBattleObjects();
    // Whether a tile within radius tiles of the kingdom map tile (x, y), the
    // tile itself included, uses the tile-set layer.
    bool HasLayerNear(int32_t x, int32_t y, int32_t radius, int32_t layer) const;
    // The battle map request for the kingdom map tile (x, y): settlement,
    // water, ground classes and relief (see cBattleMap).
    void BuildBattleMapRequest(int32_t x, int32_t y, bool noSettlement, cBattleMap& request) const;
    // The client side of a battle scenario's battle, which has no combat.
    std::unique_ptr<cClientResourceBattleInfo> m_pStandAloneBattleInfo;

    // ----- animation sets ----------------------------------------------------------------
    // The three animation set tables, made with the game and read by the
    // start-up; the battle's state machines take their choreographies from them.
    std::unique_ptr<cGenericAnimSetManager> m_pGenericAnimSets;
    std::unique_ptr<cCombatAnimSetManager> m_pCombatAnimSets;
    std::unique_ptr<cChoreographyAnimSetManager> m_pChoreographies;
};

// The tile-set layers the battle map request looks at.
enum : int32_t
{
    BASE_GRASS = 0,
    ROCKY_GRASS = 1,
    MEADOW = 2,
    SCRUB_WOODS = 3,
    DIRT = 4,
    SWAMP = 5,
    SHALLOW_WATER = 7,
    DEEP_WATER = 8,
};
// The battle map request's tuning: the tiles searched for shallow and for deep
// water, the weights of the neighbours and of the tile itself in the ground
// vote, and the height difference within which a neighbour counts as level.
struct sBattleMapTuning
{
    int32_t iShallowWaterRadius = 1;
    int32_t iDeepWaterRadius = 1;
    float fNeighbourWeight = 0.25f;
    float fCentreWeight = 1.0f;
    float fReliefThreshold = 5.0f;
};
extern sBattleMapTuning g_BattleMapTuning;
// SetRiverTileRadiusCheck, SetCoastTileRadiusCheck, SetAdjacentTileTerrainWeight,
// SetEncounterTileTerrainWeight, SetTerrainElevationTolerance.
extern const GSOperatorEntry g_BattleMapTuningFunctions[];
// The tile-set layer names for the scripts.
extern const GSConstantEntry g_BattleMapConstants[];

// Recorder states.
enum : int32_t
{
    RECORDER_STOPPED = 0,
    RECORDER_PLAYING = 1,
    RECORDER_RECORDING = 2,
};

// The fade-out callbacks that return to the main menu (cGame::FadeOutThen).
void GoToMainMenuKingdomCallback(cGame* pGame);
void GoToMainMenuCombatCallback(cGame* pGame);

extern cGame gGame;
// The program's debug-flag word, the game object's m_uDebugFlags under the
// name the interface code reads it by.
extern uint32_t& gDebugFlags;
cBaseGame* GetBaseGame();
// The two global logs of the armies and the knights ("Logs\armies.txt",
// "Logs\knights.txt"), opened with the game object's logs.
extern cLogFile g_ArmiesLog;
extern cLogFile g_KnightsLog;

// The game's interpreter hooks: a breakpoint, and the Retry answer of the
// "Script Error!" box, open the script debugger window, and each line typed
// there runs when it closes. The start-up installs them once the graphics
// run; the script runner goes without them.
void InstallDebuggerHooks(GSInterpreter* pInterp);

// Truncates the debug log of every debug flag bit set in the game flag word.
void OpenDebugLogs();

// Whether dialogs are drawn and take input (initially true).
extern bool gShowDialogs;

// Reads a map's "_uv.txt" side file: the first number up to the tab, the second
// after it. False (nothing stored) when the file cannot be read, is empty or
// holds no tab.
bool ReadUvFile(const char16_t* pPath, float& u, float& v);

// The script functions of map files and the game start (loadmap, savemap,
// loadeditormap, startgame, StartGameAfterLoad).
extern const GSOperatorEntry g_GameMapFileFunctions[];

// The script functions of the game object (setgameover and the rest).
extern const GSOperatorEntry g_GameObjectFunctions[];
// The game's life-cycle script functions (savegame, loadgame and the rest).
extern const GSOperatorEntry g_GameScriptFunctions[];
// The game's constants: the game flags, the months, the game events.
const GSConstantEntry* GetShellConstants();
