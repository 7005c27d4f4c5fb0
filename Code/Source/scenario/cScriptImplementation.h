// The program's one implementation of the script interface, and the state a
// script library builds up in it while it runs.
//
// The game asks it whether the script restricts the player, runs its Update in
// every world tick, writes and reads its state in the chunk
// "GameIEScriptState" and resets it when the library is unloaded. A library
// creates its hot variables, finds the entity "WORLD" and saves its own data
// through it.
//
// Chunk "GameIEScriptState" (little-endian; a wide text is ByteStream's text
// form, a narrow text 8-bit with its NUL, "NULL" for none, read back like a
// script reference; a list an int32 count and int32 elements):
//   int32 81; the library path as wide text, "NULL" when no library is loaded,
//   which ends the block. Otherwise: the entity registry's block, the
//   library's own data (its "save" export), the timed waits, the dialog
//   bindings, the three dialog callback names, the dialog button's and the
//   item click's scripts, the restriction flags and exception lists, the
//   saved camera speeds while camera control is disabled, the four camera
//   animations with their scripts, blinking armies (by leading knight) and
//   companies, tile markers, flashing buttons, blinking parcels, parcels and
//   regions with blinking borders, disabled dialog items, the narration's
//   script, the map click callback, the tutorial dialogs' flags and texts, the
//   resource interface flag, disabled formations, the goal complete byte and
//   the goal failed byte (read only when the chunk holds it).
// The version is not checked. A library path is accepted only as the bare
// name of a library in "Scenarios\IEScripts\"; a library that cannot be
// loaded fails the load (its data has no length of its own). Counts are
// checked against the bytes the chunk holds; names too long to read back fail
// the save.
//
// What the game has no part for yet (dialog items, the camera, sound, battle
// companies, the interface screens, AI controllers) the operations keep as
// state or answer neutrally: no item, camera or company is found, nothing is
// animating or playing, and no order is given.
#pragma once

#include <bitset>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/GSObject.h"
#include "scenario/cScriptInterface.h"

class DlgItem;
class DlgEventHandler;
class GSInterpreter;
class cBorderPost;
class cParticleEmitter;

// The folder the libraries are loaded from.
constexpr const char16_t* kTriggerLibraryFolder = u"Scenarios\\IEScripts\\";

// A library callback: its name and the export it resolves to. Set with a
// null name clears both; another name is kept and resolved to the loaded
// library's export of that name, but only once the library itself has named
// it as a callback (so a saved game can never make the program call any other
// export); Function resolves it then. The built-in names "DoWaitOnLClick" and
// "DoWaitOnRClick" resolve to the click waits' own callbacks.
struct cScriptCallback
{
    std::string m_Name;
    void* m_pFunction = nullptr;

    void Set(const char* pName);
    void* Function();
    void Clear()
    {
        m_Name.clear();
        m_pFunction = nullptr;
    }
};

// A dialog item bound to a library callback: the callback, and per event
// code the item's own procedure (type 0: it had none, and the handler was made
// for the binding) and its handler.
struct cScriptDialogBinding
{
    std::u16string name;   // the item's name, to know it is still there
    cScriptCallback callback;
    GSObject previous[24];
    DlgEventHandler* pHandlers[24] = {};
};

class cScriptImplementation : public cScriptInterface
{
public:
    cScriptImplementation() = default;
    cScriptImplementation(const cScriptImplementation&) = default;
    cScriptImplementation& operator=(const cScriptImplementation&) = default;
    virtual ~cScriptImplementation() = default;

    bool Save(cByteWriter& out) override;
    bool Load(cByteReader& in) override;
    void RestoreAfterLoad() override;
    void Update(float fSeconds) override;
    bool IsScriptGoalComplete() const override;
    bool IsScriptGoalFailed() const override;
    void ApplyUnitBlink() override;
    void BeginTileMarkerIteration() override;
    bool GetNextTileMarker(cTilePos* pOut, void** ppData) override;
    bool IsTroopMovementDisabled() const override;
    bool IsMiniMapMovementDisabled() const override;
    bool IsFacingDisabled() const override;
    bool IsArmySelectionBlocked(const cServerResourceArmy* pArmy, bool bListOne) const override;
    bool IsArmyDeselectDisabled() const override;
    bool IsCompanySelectionBlocked(const cClientCompany* pCompany, bool bListOne) const override;
    bool IsCompanyDeselectDisabled() const override;
    bool IsCameraControlDisabled() const override;
    bool IsBattleViewDisabled() const override;
    bool IsVassalDragDisabled() const override;
    bool IsReservedFlagSet() const override;
    bool IsTabKeyDisabled() const override;
    bool IsKeyboardRestricted() const override;
    bool IsSimulationPaused() const override;
    void SetRightDragFlag(bool b) override;
    bool IsCameraYawAnimating() const override;
    void UpdateCameraYawAnimation(float f) override;
    bool IsCameraPanAnimating() const override;
    void UpdateCameraPanAnimation(float f) override;
    bool IsCameraZoomAnimating() const override;
    void UpdateCameraZoomAnimation(float f) override;
    bool IsCameraPitchAnimating() const override;
    void UpdateCameraPitchAnimation(float f) override;
    bool OnMapClick(int32_t x, int32_t y, bool bLeft) override;
    void Reset() override;
    void LoadTilePos(cTilePos* pPos, cByteReader* pIn) override;
    void LoadDirtyInt(cDirtyInt* pValue, cByteReader* pIn) override;
    void LoadHotFloat(cHotFloat* pValue, cByteReader* pIn) override;
    void LoadTimerInt(cTimerInt* pValue, cByteReader* pIn) override;
    void LoadPeriodicInt(cPeriodicInt* pValue, cByteReader* pIn) override;
    void LoadHotInt(cHotInt* pValue, cByteReader* pIn) override;
    void LoadBool(bool* pValue, cByteReader* pIn) override;
    void LoadDouble(double* pValue, cByteReader* pIn) override;
    void LoadUInt(unsigned* pValue, cByteReader* pIn) override;
    void LoadInt(int* pValue, cByteReader* pIn) override;
    void SaveTilePos(const cTilePos* pPos, cByteWriter* pOut) override;
    void SaveDirtyInt(const cDirtyInt* pValue, cByteWriter* pOut) override;
    void SaveHotFloat(const cHotFloat* pValue, cByteWriter* pOut) override;
    void SaveTimerInt(const cTimerInt* pValue, cByteWriter* pOut) override;
    void SavePeriodicInt(const cPeriodicInt* pValue, cByteWriter* pOut) override;
    void SaveHotInt(const cHotInt* pValue, cByteWriter* pOut) override;
    void SaveBool(const bool* pValue, cByteWriter* pOut) override;
    void SaveDouble(const double* pValue, cByteWriter* pOut) override;
    void SaveUInt(const unsigned* pValue, cByteWriter* pOut) override;
    void SaveInt(const int* pValue, cByteWriter* pOut) override;
    cHotType* CreateHotVariable(const char* pName, const char* pTypeName) override;
    void DeleteHotVariable(const char* pTypeName, cHotType* pValue) override;
    cEntity* GetEntity(const char* pName) override;
    void Nop() override;
    int32_t GetParcelVassalID(int32_t iParcel) override;
    int32_t GetRegionOwnerByName(const char* pRegion) override;
    int32_t GetRegionControllerByName(const char* pRegion) override;
    float GetPlayerHoldingsRatio(int32_t iHouseA, int32_t iHouseB) override;
    float GetPlayerHoldingsShare(int32_t iHouse) override;
    void SetAIPersonality(int32_t iHouse, const char* pName) override;
    void SetMapClickCallback(const char* pCallback) override;
    void SetDialogItemCallback(const char* pItem, const char* pCallback) override;
    void ClearDialogItemCallback(const char* pItem) override;
    void PostUIMessage(const char* pText) override;
    bool SetReservedFlag(bool b) override;
    bool EnableTabKey(bool b) override;
    void SetTutorialDialogOnLeft(bool b) override;
    void ShowOneButtonDialog(const char* pTextKey, const char* pButtonKey, const char* pCallback, cIEScript* pScript) override;
    void ShowNoButtonDialog(const char* pTextKey) override;
    void CloseNoButtonDialog() override;
    void DisableDialogItem(const char* pItem) override;
    void EnableDialogItem(const char* pItem) override;
    void EnableAllDialogItems() override;
    void ReapplyDisabledDialogItems() override;
    void EnableResourceInterfaceUpdate(bool b) override;
    void SetResourceInterfaceLocked(bool b) override;
    void SetBattleInterfaceScripted(bool b) override;
    void SetResourceInterfaceScripted(bool b) override;
    bool OrderArmyAttackArmy(int32_t iKnight, int32_t iTargetKnight) override;
    void HideFormationButtons() override;
    int32_t GetParcelUnderCursor() override;
    void WaitOnDialogItemClick(const char* pItem, bool bLeft, cIEScript* pScript) override;
    void WaitOnDialogItemLeftClick(const char* pItem, cIEScript* pScript) override;
    void WaitOnDialogItemRightClick(const char* pItem, cIEScript* pScript) override;
    int32_t HighlightDialogButton(const char* pItem) override;
    void StopAllHighlights() override;
    bool EnableKeyboard(bool b) override;
    bool IsBattleLevel() override;
    bool IsResourceLevel() override;
    bool GetRightDragFlag() override;
    int32_t Wait(float fSeconds, cIEScript* pScript) override;
    void SelectCompany(int32_t iCompany) override;
    void SelectArmy(int32_t iKnight) override;
    const char* GetCompanyButtonName(int32_t iCompany) override;
    const char* GetFormationButtonName(int32_t iCompany, int32_t iFormation) override;
    bool IsCompanyMoving(int32_t iCompany) override;
    void EnableBattleAI(bool b) override;
    void EnableBattleRouting(bool b) override;
    void EnablePlayerAI(int32_t iHouse, bool b) override;
    int32_t SetFormationDisabled(int32_t iCompany, int32_t iFormation, bool bDisabled) override;
    bool IsFormationDisabled(int32_t iCompany, int32_t iFormation) override;
    void DeselectAllCompanies() override;
    void ClearSelection() override;
    void EnableCameraControl(bool b) override;
    bool EnableTroopMovement(bool b) override;
    bool EnableMiniMapMovement(bool b) override;
    bool EnableFacing(bool b) override;
    void CenterCameraOnCombat(int32_t iCombat) override;
    void EnableCompanySelection(bool b) override;
    void SetCompanyException(int32_t iCompany, bool b) override;
    void SetCompanyListOneException(int32_t iCompany, bool b) override;
    void EnableCompanyDeselection(bool b) override;
    void EnableArmySelection(bool b) override;
    void SetArmyException(int32_t iKnight, bool b) override;
    void EnableArmyDeselection(bool b) override;
    bool EnableBattleView(bool b) override;
    void CompleteScriptGoal() override;
    bool FailScriptGoal() override;
    void PauseSimulation(bool b) override;
    void PlayNarration(const char* pFile, int32_t iLoops) override;
    void PlayNarrationAndWait(const char* pFile, int32_t iLoops, cIEScript* pScript) override;
    bool StopNarration() override;
    int32_t GetBattleCompanyID(int32_t iKnight) override;
    void SetCompanyFormation(int32_t iCompany, int32_t iFormation) override;
    void EnableCompanyIdleOrders(bool b) override;
    float GetCameraYaw() override;
    float GetCameraDistance() override;
    float GetCameraPitch() override;
    cTilePos* GetCompanyPosition(cTilePos* pOut, int32_t iCompany) override;
    cTilePos* GetArmyPosition(cTilePos* pOut, int32_t iKnight) override;
    cTilePos* GetCompanyEntryPosition(cTilePos* pOut, int32_t iCompany) override;
    int32_t MoveCompanyTo(int32_t iCompany, const cTilePos* pTile, int32_t iFacing) override;
    void OrderCompanyAttackTile(int32_t iCompany, const cTilePos* pTile) override;
    void HaltCompany(int32_t iCompany) override;
    int32_t MoveArmyTo(int32_t iKnight, const cTilePos* pTile) override;
    void CancelArmyOrders(int32_t iKnight) override;
    bool IsCompanyVisible(int32_t iCompany) override;
    bool IsArmyVisible(int32_t iKnight) override;
    bool IsCompanySelected(int32_t iCompany) override;
    bool IsArmySelected(int32_t iKnight) override;
    int32_t GetSelectedObjectID() override;
    int32_t GetSelectedArmyID() override;
    void SetShowTypeNone() override;
    void SetShowTypeVassal() override;
    void SetShowTypeArmies() override;
    void SetShowTypeMercs() override;
    void SetShowTypeThree() override;
    int32_t GetVassalKnightID(int32_t iVassal) override;
    void SetArmyScriptState(int32_t iKnight, int32_t iValue) override;
    void HighlightArmyCompanies(int32_t iKnight, bool b) override;
    void HighlightCompanyLeader(int32_t iCompany, bool b) override;
    void HighlightCompany(int32_t iCompany, bool b) override;
    bool IsCompanyNear(int32_t iCompany, const cTilePos* pTile, int32_t iRadius) override;
    bool IsArmyNear(int32_t iKnight, const cTilePos* pTile, int32_t iRadius) override;
    bool IsWithinRadius(const cTilePos* pA, const cTilePos* pB, int32_t iRadius) override;
    bool IsCompanyLeaderAlive(int32_t iCompany) override;
    bool IsCompanyAlive(int32_t iCompany) override;
    bool IsObjectAlive(int32_t iKnight) override;
    bool IsCompanyAttackingTile(int32_t iCompany, const cTilePos* pTile) override;
    bool IsCompanyAttackingCompany(int32_t iCompany, int32_t iTargetCompany) override;
    bool IsTargetAtTile(const cTilePos* pTile) override;
    bool IsTargetAtTileActive(const cTilePos* pTile) override;
    float GetTargetHealthAtTile(const cTilePos* pTile) override;
    int32_t GetArmyBattleID(int32_t iKnight) override;
    void EnterBattleView(int32_t iCombat) override;
    bool LeaveBattleView() override;
    void ToggleFogOfWar() override;
    void SetParcelVisible(int32_t iParcel, bool b) override;
    void BlinkRegionBorders(int32_t iRegion) override;
    void BlinkParcelBorders(int32_t iParcel) override;
    void BlinkParcel(int32_t iParcel) override;
    cTilePos* GetParcelSitePosition(cTilePos* pOut, int32_t iParcel) override;
    bool ClearResourceSelection() override;
    bool SelectVassal(int32_t iVassal) override;
    bool SelectParcel(int32_t iParcel) override;
    int32_t GetParcelAtTile(const cTilePos* pTile) override;
    bool EnableVassalDrag(bool b) override;
    int32_t AssignVassalToParcel(int32_t iVassal, int32_t iParcel) override;
    int32_t GetKnightArmyID(int32_t iKnight) override;
    void SetCameraYaw(float fRadians) override;
    void RotateCameraTo(float fRadians, float fSeconds, bool bNegative, cIEScript* pScript) override;
    void CenterCameraOnTile(const cTilePos* pTile) override;
    void PanCameraToTile(const cTilePos* pTile, float fSeconds, cIEScript* pScript) override;
    void SetCameraDistance(float fDistance) override;
    void ZoomCameraTo(float fDistance, float fSeconds, cIEScript* pScript) override;
    void SetCameraPitch(float fRadians) override;
    void TiltCameraTo(float fRadians, float fSeconds, cIEScript* pScript) override;
    void DebugPrint(const char* pText) override;
    void SetDebugLevel(int32_t iLevel) override;
    int32_t ShowTileMarker(const cTilePos* pTile, bool bMapDrawn, void* pData) override;
    int32_t BlinkArmy(int32_t iKnight, bool bSteady) override;
    int32_t BlinkCompanyLeader(int32_t iCompany, bool bSteady) override;
    int32_t BlinkCompany(int32_t iCompany, bool bSteady) override;
    void StopBlinkingUnits() override;
    void ClearTileMarkers() override;
    void RegisterScriptBuilder(const char* pName) override;

    // Forgets every reference the state holds to a script being deleted.
    void ForgetScript(const cIEScript* pScript);
    // Every flashing button stops flashing; the flashing buttons, the
    // blinking parcels and the border sets are emptied.
    void ClearScriptHighlights();
    // The buttons of the names flash again, those the dialogs have.
    void FlashButtons(const std::vector<std::u16string>& names);
    void ClearDisabledFormations() { m_DisabledFormations.clear(); }

    // --- dialog items, tutorial dialogs and the click waits ------------------
    // The events a binding takes over: the mouse buttons' (6 to 11) and 13.
    static bool IsBoundDialogEvent(int32_t iEvent);
    // Makes the dispatcher the item's procedure of every taken-over event,
    // keeping the item's own; an item already bound keeps what it kept.
    void BindDialogItemEvents(DlgItem* pItem, const char* pCallback);
    // Gives the item its own procedures back and forgets the binding.
    void UnbindDialogItem(DlgItem* pItem);
    // The dispatcher's work for the item that fired (the dialog system's
    // event item): the binding's callback, else the item's own procedure.
    void DispatchDialogItemEvent(GSInterpreter* pInterpreter);
    // The built-in click waits: the held click-wait script goes on at the
    // event wanted (7 left, 10 right button up); answers false.
    bool ReleaseClickWait(int32_t iEvent, int32_t iWanted);
    void OpenTutorialOneButtonDialog();
    void OpenTutorialNoButtonDialog();
    void CloseTutorialOneButtonDialog();
    // The OK operators of the tutorial dialogs: the callback is called and
    // cleared, the dialog script goes on.
    void OnTutorialDialogButton(cScriptCallback& callback, GSInterpreter* pInterpreter, bool bCloseOneButton);
    // A loaded game's running camera animations end at once on their end
    // values (their start times are the saving program's clock).
    void FinishLoadedCameraAnimations();
    // The scene's three camera speeds become 0.
    void StopPlayerCamera();
    // The second half of each second of the server game's ticks, in which
    // units that are not steady are not lit.
    static bool IsBlinkOffPhase();
    // The kingdom map's border posts of the parcels and regions whose borders blink.
    std::set<cBorderPost*> BlinkingBorderPosts() const;
    // The blinking parcels and border posts toggle their highlight.
    void ToggleBlinkingHighlights();

    // --- the state the library builds up -----------------------------------
    struct sCameraAnimation
    {
        bool bRunning = false;
        float fRate = 0.0f;       // turn, zoom, tilt
        float afVelocity[3] = {};  // pan
        float afStart[3] = {};     // pan: the start point; others: [0] the start value
        float fStartTime = 0.0f;
        float fDuration = 0.0f;
        cIEScript* pScript = nullptr;
    };
    struct sBlinkingArmy
    {
        int32_t iKnightId = 0;    // the army's leading knight
        bool bSteady = false;
    };
    struct sBlinkingCompany
    {
        int32_t iCompanyId = 0;
        bool bLeaderOnly = false;
        bool bSteady = false;
    };
    struct sTileMarker
    {
        int32_t x = 0, y = 0;
        bool bMapDrawn = false;
        int32_t iData = 0;                    // the library's value (map drawn)
        cParticleEmitter* pArrow = nullptr;   // the arrow above the tile (not map drawn)
    };
    // Starts the arrow effect of a marker not drawn by the map.
    void StartMarkerArrow(sTileMarker& marker);
    struct sDisabledFormation
    {
        int32_t iCompanyId = 0;
        int32_t iFormation = 0;
    };

    // The one-button dialog's callback and the OK/Cancel dialog's.
    cScriptCallback m_DialogCallback, m_OkCallback, m_CancelCallback;
    cScriptCallback m_MapClickCallback;
    cIEScript* m_pDialogButtonScript = nullptr;
    cIEScript* m_pItemClickScript = nullptr;
    cIEScript* m_pNarrationScript = nullptr;

    bool m_bTroopMovementDisabled = false;
    bool m_bMiniMapMovementDisabled = false;
    bool m_bFacingDisabled = false;
    bool m_bCompanySelectionDisabled = false;
    bool m_bArmySelectionDisabled = false;
    bool m_bCompanyDeselectionDisabled = false;
    bool m_bArmyDeselectionDisabled = false;
    bool m_bCameraControlDisabled = false;
    bool m_bBattleViewDisabled = false;
    bool m_bVassalDragDisabled = false;
    bool m_bTabKeyDisabled = false;
    bool m_bKeyboardRestricted = false;
    bool m_bSimulationPaused = false;
    bool m_bReservedFlag = true;
    bool m_bRightDragFlag = true;
    bool m_bTutorialDialogsLeft = true;
    bool m_bResourceInterfaceUpdate = true;

    std::vector<int32_t> m_CompanyListOne, m_CompanyListZero;   // company IDs
    std::vector<int32_t> m_ArmyListOne, m_ArmyListZero;         // knight IDs
    // Rotation, scroll and zoom speed while camera control is disabled.
    float m_afSavedCameraSpeeds[3] = {};
    sCameraAnimation m_Turn, m_Pan, m_Zoom, m_Tilt;

    std::vector<sBlinkingArmy> m_BlinkingArmies;
    std::vector<sBlinkingCompany> m_BlinkingCompanies;
    std::vector<sTileMarker> m_TileMarkers;
    std::vector<std::u16string> m_FlashingButtons;   // item names
    std::vector<int32_t> m_BlinkingParcels;          // parcel indexes
    std::set<int32_t> m_BorderParcels, m_BorderRegions;
    std::vector<std::u16string> m_DisabledItems;     // item names
    std::vector<sDisabledFormation> m_DisabledFormations;
    std::map<DlgItem*, cScriptDialogBinding> m_Bindings;
    std::vector<DlgItem*> m_UnbindQueue;   // click waits that ended
    GSInterpreter* m_pDispatchInterpreter = nullptr;
    std::bitset<500> m_ParcelOverlayLit;       // blinking parcels in their lit half

    bool m_bNoButtonDialogShown = false;
    bool m_bOneButtonDialogShown = false;
    std::u16string m_NoButtonText, m_OneButtonText, m_OneButtonOkText;

    bool m_bScriptGoalComplete = false;
    bool m_bScriptGoalFailed = false;
    bool m_bLibraryRestored = false;
    bool m_bReshowDialogs = false;
    std::string m_CompanyButtonName, m_FormationButtonName;   // answer buffers
    size_t m_uNextTileMarker = 0;   // the map-drawn marker iteration
};

// The tutorial dialogs' button operators (IEDisplayOKDialogCallback and the
// OK/Cancel dialog's two).
struct GSOperatorEntry;
extern const GSOperatorEntry g_ScriptDialogFunctions[];

// The current interface object; never null. Set replaces it (null: the
// program's own static one).
cScriptImplementation& GetScriptInterface();
void SetScriptInterface(cScriptImplementation* p);

// The bare library name of a saved library path: the path must be the library
// folder followed by a plain file name (no separators, no ".."); empty
// otherwise.
std::u16string GetTriggerLibraryName(const std::u16string& path);
