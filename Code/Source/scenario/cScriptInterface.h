// The interface a scenario's script library drives the game through, and the
// only header of the program (with the runtime classes it hands out:
// cHotType and its kinds, cEntity, cInferenceEngine, cIEScript) a library is
// built against.
//
// The order of the virtual operations below is the binary contract: a
// library calls each operation by its position, numbered from 0, and the
// interface version (81) names that order. Every operation is pure here; the
// program implements them once (cScriptImplementation). The class has no
// virtual destructor, so that position n of the table of virtual functions
// is operation n: the one object lives from program start to end and is
// never deleted through this interface.
//
// Conventions: texts from a library are 8-bit and NUL-terminated; callback
// names are exact export names of the library (or "DoWaitOnLClick" and
// "DoWaitOnRClick"); knights, vassals, companies, combats, parcels (0..499),
// regions and houses are named by their 32-bit IDs, and an operation named
// after an army takes a knight ID and acts on the army holding that knight;
// seconds, angles (radians) and camera distances are floats; a cIEScript*
// argument is the script that waits for the operation's event; the save
// helpers write and read exactly the bytes they name, little-endian.
//
// A library built against the older version 78 (IE_SCRIPT_INTERFACE_VERSION
// below 81) sees the older order: the same up to operation 56, without Nop
// (57 of version 81) and without CenterCameraOnCombat (110 of version 81), so
// that its operations 57 to 108 are 58 to 109 of version 81 and its 109 and
// above are two higher. That view of the class lies in an inline namespace of
// its own, so that a program holding both views never sees two layouts of one
// class name.
#pragma once

#include <cstdint>

class cByteReader;
class cByteWriter;
class cClientCompany;
class cDirtyInt;
class cEntity;
class cHotFloat;
class cHotInt;
class cHotType;
class cIEScript;
class cPeriodicInt;
class cServerResourceArmy;
class cTimerInt;

// A tile of the current map.
struct cTilePos
{
    int32_t x = 0;
    int32_t y = 0;
};

// The version of the interface the program and its libraries are built against.
constexpr int32_t kScriptInterfaceVersion = 81;

#if defined(IE_SCRIPT_INTERFACE_VERSION) && IE_SCRIPT_INTERFACE_VERSION < 81
#define IE_SCRIPT_INTERFACE_OLD_ORDER 1
inline namespace ScriptInterface78
{
#else
#define IE_SCRIPT_INTERFACE_OLD_ORDER 0
#endif

// The version whose order this view of the class has.
constexpr int32_t kScriptInterfaceTableVersion = IE_SCRIPT_INTERFACE_OLD_ORDER ? 78 : kScriptInterfaceVersion;

class cScriptInterface
{
public:
    // 0-5: the save block, the world tick's part and the script goal. Save
    // answers false when the state cannot be written so that it reads back
    // (nothing is written then); Load false for a block that fails to read.
    virtual bool Save(cByteWriter& out) = 0;
    virtual bool Load(cByteReader& in) = 0;
    virtual void RestoreAfterLoad() = 0;
    virtual void Update(float fSeconds) = 0;
    virtual bool IsScriptGoalComplete() const = 0;
    virtual bool IsScriptGoalFailed() const = 0;
    // 6-8: unit blinking and the map-drawn tile markers.
    virtual void ApplyUnitBlink() = 0;
    virtual void BeginTileMarkerIteration() = 0;
    virtual bool GetNextTileMarker(cTilePos* pOut, void** ppData) = 0;
    // 9-23: the player's restrictions.
    virtual bool IsTroopMovementDisabled() const = 0;
    virtual bool IsMiniMapMovementDisabled() const = 0;
    virtual bool IsFacingDisabled() const = 0;
    virtual bool IsArmySelectionBlocked(const cServerResourceArmy* pArmy, bool bListOne) const = 0;
    virtual bool IsArmyDeselectDisabled() const = 0;
    virtual bool IsCompanySelectionBlocked(const cClientCompany* pCompany, bool bListOne) const = 0;
    virtual bool IsCompanyDeselectDisabled() const = 0;
    virtual bool IsCameraControlDisabled() const = 0;
    virtual bool IsBattleViewDisabled() const = 0;
    virtual bool IsVassalDragDisabled() const = 0;
    virtual bool IsReservedFlagSet() const = 0;
    virtual bool IsTabKeyDisabled() const = 0;
    virtual bool IsKeyboardRestricted() const = 0;
    virtual bool IsSimulationPaused() const = 0;
    virtual void SetRightDragFlag(bool b) = 0;
    // 24-31: the scripted camera animations, advanced once a frame.
    virtual bool IsCameraYawAnimating() const = 0;
    virtual void UpdateCameraYawAnimation(float f) = 0;
    virtual bool IsCameraPanAnimating() const = 0;
    virtual void UpdateCameraPanAnimation(float f) = 0;
    virtual bool IsCameraZoomAnimating() const = 0;
    virtual void UpdateCameraZoomAnimation(float f) = 0;
    virtual bool IsCameraPitchAnimating() const = 0;
    virtual void UpdateCameraPitchAnimation(float f) = 0;
    // 32-33
    virtual bool OnMapClick(int32_t x, int32_t y, bool bLeft) = 0;
    virtual void Reset() = 0;
    // 34-53: the save helpers of a library's "load" and "save" exports.
    virtual void LoadTilePos(cTilePos* pPos, cByteReader* pIn) = 0;
    virtual void LoadDirtyInt(cDirtyInt* pValue, cByteReader* pIn) = 0;
    virtual void LoadHotFloat(cHotFloat* pValue, cByteReader* pIn) = 0;
    virtual void LoadTimerInt(cTimerInt* pValue, cByteReader* pIn) = 0;
    virtual void LoadPeriodicInt(cPeriodicInt* pValue, cByteReader* pIn) = 0;
    virtual void LoadHotInt(cHotInt* pValue, cByteReader* pIn) = 0;
    virtual void LoadBool(bool* pValue, cByteReader* pIn) = 0;
    virtual void LoadDouble(double* pValue, cByteReader* pIn) = 0;
    virtual void LoadUInt(unsigned* pValue, cByteReader* pIn) = 0;
    virtual void LoadInt(int* pValue, cByteReader* pIn) = 0;
    virtual void SaveTilePos(const cTilePos* pPos, cByteWriter* pOut) = 0;
    virtual void SaveDirtyInt(const cDirtyInt* pValue, cByteWriter* pOut) = 0;
    virtual void SaveHotFloat(const cHotFloat* pValue, cByteWriter* pOut) = 0;
    virtual void SaveTimerInt(const cTimerInt* pValue, cByteWriter* pOut) = 0;
    virtual void SavePeriodicInt(const cPeriodicInt* pValue, cByteWriter* pOut) = 0;
    virtual void SaveHotInt(const cHotInt* pValue, cByteWriter* pOut) = 0;
    virtual void SaveBool(const bool* pValue, cByteWriter* pOut) = 0;
    virtual void SaveDouble(const double* pValue, cByteWriter* pOut) = 0;
    virtual void SaveUInt(const unsigned* pValue, cByteWriter* pOut) = 0;
    virtual void SaveInt(const int* pValue, cByteWriter* pOut) = 0;
    // 54-57: a variable of the kind named "cHotInt", "cHotFloat", "cDirtyInt",
    // "cTimerInt" or "cPeriodicInt" (null for any other name), its deletion,
    // the entity of a name ("WORLD" only) and an operation without effect.
    virtual cHotType* CreateHotVariable(const char* pName, const char* pTypeName) = 0;
    virtual void DeleteHotVariable(const char* pTypeName, cHotType* pValue) = 0;
    virtual cEntity* GetEntity(const char* pName) = 0;
#if !IE_SCRIPT_INTERFACE_OLD_ORDER
    virtual void Nop() = 0;
#endif
    // 58-63: houses, regions and parcels.
    virtual int32_t GetParcelVassalID(int32_t iParcel) = 0;
    virtual int32_t GetRegionOwnerByName(const char* pRegion) = 0;
    virtual int32_t GetRegionControllerByName(const char* pRegion) = 0;
    virtual float GetPlayerHoldingsRatio(int32_t iHouseA, int32_t iHouseB) = 0;
    virtual float GetPlayerHoldingsShare(int32_t iHouse) = 0;
    virtual void SetAIPersonality(int32_t iHouse, const char* pName) = 0;
    // 64-67: callbacks and messages.
    virtual void SetMapClickCallback(const char* pCallback) = 0;
    virtual void SetDialogItemCallback(const char* pItem, const char* pCallback) = 0;
    virtual void ClearDialogItemCallback(const char* pItem) = 0;
    virtual void PostUIMessage(const char* pText) = 0;
    // 68-69
    virtual bool SetReservedFlag(bool b) = 0;
    virtual bool EnableTabKey(bool b) = 0;
    // 70-77: tutorial dialogs and dialog items.
    virtual void SetTutorialDialogOnLeft(bool b) = 0;
    virtual void ShowOneButtonDialog(const char* pTextKey, const char* pButtonKey, const char* pCallback,
                                     cIEScript* pScript) = 0;
    virtual void ShowNoButtonDialog(const char* pTextKey) = 0;
    virtual void CloseNoButtonDialog() = 0;
    virtual void DisableDialogItem(const char* pItem) = 0;
    virtual void EnableDialogItem(const char* pItem) = 0;
    virtual void EnableAllDialogItems() = 0;
    virtual void ReapplyDisabledDialogItems() = 0;
    // 78-81: the interface screens' switches.
    virtual void EnableResourceInterfaceUpdate(bool b) = 0;
    virtual void SetResourceInterfaceLocked(bool b) = 0;
    virtual void SetBattleInterfaceScripted(bool b) = 0;
    virtual void SetResourceInterfaceScripted(bool b) = 0;
    // 82-84
    virtual bool OrderArmyAttackArmy(int32_t iKnight, int32_t iTargetKnight) = 0;
    virtual void HideFormationButtons() = 0;
    virtual int32_t GetParcelUnderCursor() = 0;
    // 85-89: click waits and highlights.
    virtual void WaitOnDialogItemClick(const char* pItem, bool bLeft, cIEScript* pScript) = 0;
    virtual void WaitOnDialogItemLeftClick(const char* pItem, cIEScript* pScript) = 0;
    virtual void WaitOnDialogItemRightClick(const char* pItem, cIEScript* pScript) = 0;
    virtual int32_t HighlightDialogButton(const char* pItem) = 0;
    virtual void StopAllHighlights() = 0;
    // 90-94
    virtual bool EnableKeyboard(bool b) = 0;
    virtual bool IsBattleLevel() = 0;
    virtual bool IsResourceLevel() = 0;
    virtual bool GetRightDragFlag() = 0;
    virtual int32_t Wait(float fSeconds, cIEScript* pScript) = 0;
    // 95-105: battle companies, armies and the selection.
    virtual void SelectCompany(int32_t iCompany) = 0;
    virtual void SelectArmy(int32_t iKnight) = 0;
    virtual const char* GetCompanyButtonName(int32_t iCompany) = 0;
    virtual const char* GetFormationButtonName(int32_t iCompany, int32_t iFormation) = 0;
    virtual bool IsCompanyMoving(int32_t iCompany) = 0;
    virtual void EnableBattleAI(bool b) = 0;
    virtual void EnablePlayerAI(int32_t iHouse, bool b) = 0;
    virtual int32_t SetFormationDisabled(int32_t iCompany, int32_t iFormation, bool bDisabled) = 0;
    virtual bool IsFormationDisabled(int32_t iCompany, int32_t iFormation) = 0;
    virtual void DeselectAllCompanies() = 0;
    virtual void ClearSelection() = 0;
    // 106-118: restrictions (and the camera jump to a combat).
    virtual void EnableCameraControl(bool b) = 0;
    virtual bool EnableTroopMovement(bool b) = 0;
    virtual bool EnableMiniMapMovement(bool b) = 0;
    virtual bool EnableFacing(bool b) = 0;
#if !IE_SCRIPT_INTERFACE_OLD_ORDER
    virtual void CenterCameraOnCombat(int32_t iCombat) = 0;
#endif
    virtual void EnableCompanySelection(bool b) = 0;
    virtual void SetCompanyException(int32_t iCompany, bool b) = 0;
    virtual void SetCompanyListOneException(int32_t iCompany, bool b) = 0;
    virtual void EnableCompanyDeselection(bool b) = 0;
    virtual void EnableArmySelection(bool b) = 0;
    virtual void SetArmyException(int32_t iKnight, bool b) = 0;
    virtual void EnableArmyDeselection(bool b) = 0;
    virtual bool EnableBattleView(bool b) = 0;
    // 119-124: the script goal, the pause and narration.
    virtual void CompleteScriptGoal() = 0;
    virtual bool FailScriptGoal() = 0;
    virtual void PauseSimulation(bool b) = 0;
    virtual void PlayNarration(const char* pFile, int32_t iLoops) = 0;
    virtual void PlayNarrationAndWait(const char* pFile, int32_t iLoops, cIEScript* pScript) = 0;
    virtual bool StopNarration() = 0;
    // 125-130
    virtual int32_t GetBattleCompanyID(int32_t iKnight) = 0;
    virtual void SetCompanyFormation(int32_t iCompany, int32_t iFormation) = 0;
    virtual void EnableCompanyIdleOrders(bool b) = 0;
    virtual float GetCameraYaw() = 0;
    virtual float GetCameraDistance() = 0;
    virtual float GetCameraPitch() = 0;
    // 131-144: positions, orders and what the player sees and selects.
    virtual cTilePos* GetCompanyPosition(cTilePos* pOut, int32_t iCompany) = 0;
    virtual cTilePos* GetArmyPosition(cTilePos* pOut, int32_t iKnight) = 0;
    virtual cTilePos* GetCompanyEntryPosition(cTilePos* pOut, int32_t iCompany) = 0;
    virtual int32_t MoveCompanyTo(int32_t iCompany, const cTilePos* pTile, int32_t iFacing) = 0;
    virtual void OrderCompanyAttackTile(int32_t iCompany, const cTilePos* pTile) = 0;
    virtual void HaltCompany(int32_t iCompany) = 0;
    virtual int32_t MoveArmyTo(int32_t iKnight, const cTilePos* pTile) = 0;
    virtual void CancelArmyOrders(int32_t iKnight) = 0;
    virtual bool IsCompanyVisible(int32_t iCompany) = 0;
    virtual bool IsArmyVisible(int32_t iKnight) = 0;
    virtual bool IsCompanySelected(int32_t iCompany) = 0;
    virtual bool IsArmySelected(int32_t iKnight) = 0;
    virtual int32_t GetSelectedObjectID() = 0;
    virtual int32_t GetSelectedArmyID() = 0;
    // 145-149: the resource list's type.
    virtual void SetShowTypeNone() = 0;
    virtual void SetShowTypeVassal() = 0;
    virtual void SetShowTypeArmies() = 0;
    virtual void SetShowTypeMercs() = 0;
    virtual void SetShowTypeThree() = 0;
    // 150-154
    virtual int32_t GetVassalKnightID(int32_t iVassal) = 0;
    virtual void SetArmyScriptState(int32_t iKnight, int32_t iValue) = 0;
    virtual void HighlightArmyCompanies(int32_t iKnight, bool b) = 0;
    virtual void HighlightCompanyLeader(int32_t iCompany, bool b) = 0;
    virtual void HighlightCompany(int32_t iCompany, bool b) = 0;
    // 155-165: distances, life and targets.
    virtual bool IsCompanyNear(int32_t iCompany, const cTilePos* pTile, int32_t iRadius) = 0;
    virtual bool IsArmyNear(int32_t iKnight, const cTilePos* pTile, int32_t iRadius) = 0;
    virtual bool IsWithinRadius(const cTilePos* pA, const cTilePos* pB, int32_t iRadius) = 0;
    virtual bool IsCompanyLeaderAlive(int32_t iCompany) = 0;
    virtual bool IsCompanyAlive(int32_t iCompany) = 0;
    virtual bool IsObjectAlive(int32_t iKnight) = 0;
    virtual bool IsCompanyAttackingTile(int32_t iCompany, const cTilePos* pTile) = 0;
    virtual bool IsCompanyAttackingCompany(int32_t iCompany, int32_t iTargetCompany) = 0;
    virtual bool IsTargetAtTile(const cTilePos* pTile) = 0;
    virtual bool IsTargetAtTileActive(const cTilePos* pTile) = 0;
    virtual float GetTargetHealthAtTile(const cTilePos* pTile) = 0;
    // 166-181: battles, the fog, parcels, borders and the resource selection.
    virtual int32_t GetArmyBattleID(int32_t iKnight) = 0;
    virtual void EnterBattleView(int32_t iCombat) = 0;
    virtual bool LeaveBattleView() = 0;
    virtual void ToggleFogOfWar() = 0;
    virtual void SetParcelVisible(int32_t iParcel, bool b) = 0;
    virtual void BlinkRegionBorders(int32_t iRegion) = 0;
    virtual void BlinkParcelBorders(int32_t iParcel) = 0;
    virtual void BlinkParcel(int32_t iParcel) = 0;
    virtual cTilePos* GetParcelSitePosition(cTilePos* pOut, int32_t iParcel) = 0;
    virtual bool ClearResourceSelection() = 0;
    virtual bool SelectVassal(int32_t iVassal) = 0;
    virtual bool SelectParcel(int32_t iParcel) = 0;
    virtual int32_t GetParcelAtTile(const cTilePos* pTile) = 0;
    virtual bool EnableVassalDrag(bool b) = 0;
    virtual int32_t AssignVassalToParcel(int32_t iVassal, int32_t iParcel) = 0;
    virtual int32_t GetKnightArmyID(int32_t iKnight) = 0;
    // 182-189: the scripted camera.
    virtual void SetCameraYaw(float fRadians) = 0;
    virtual void RotateCameraTo(float fRadians, float fSeconds, bool bNegative, cIEScript* pScript) = 0;
    virtual void CenterCameraOnTile(const cTilePos* pTile) = 0;
    virtual void PanCameraToTile(const cTilePos* pTile, float fSeconds, cIEScript* pScript) = 0;
    virtual void SetCameraDistance(float fDistance) = 0;
    virtual void ZoomCameraTo(float fDistance, float fSeconds, cIEScript* pScript) = 0;
    virtual void SetCameraPitch(float fRadians) = 0;
    virtual void TiltCameraTo(float fRadians, float fSeconds, cIEScript* pScript) = 0;
    // 190-191: without effect.
    virtual void DebugPrint(const char* pText) = 0;
    virtual void SetDebugLevel(int32_t iLevel) = 0;
    // 192-197: tile markers and blinking units.
    virtual int32_t ShowTileMarker(const cTilePos* pTile, bool bMapDrawn, void* pData) = 0;
    virtual int32_t BlinkArmy(int32_t iKnight, bool bSteady) = 0;
    virtual int32_t BlinkCompanyLeader(int32_t iCompany, bool bSteady) = 0;
    virtual int32_t BlinkCompany(int32_t iCompany, bool bSteady) = 0;
    virtual void StopBlinkingUnits() = 0;
    virtual void ClearTileMarkers() = 0;

    // 198 (196 in the older order), this program's own addition after the
    // table of version 81, so that no operation above moves: the library
    // names the export that builds the script of that name again when a
    // saved game is loaded; a saved script whose name no library registered
    // is not built again.
    virtual void RegisterScriptBuilder(const char* pName) = 0;
    // 199 (197 in the older order), appended the same way: routing of the
    // current battle allowed or not (its companies rout only while it is).
    virtual void EnableBattleRouting(bool b) = 0;

    // Operations 58 and 176 under the names the tutorial libraries call them
    // by (not virtual: the table above is unchanged).
    int32_t GetParcelObjectID(int32_t iParcel) { return GetParcelVassalID(iParcel); }
    bool SelectResourceObject(int32_t iObject) { return SelectVassal(iObject); }

    // Operation 102 as the battle lessons call it: true allows the formation
    // among the company's formation buttons, false forbids it.
    int32_t EnableFormation(int32_t iCompany, int32_t iFormation, bool bAllowed)
    {
        return SetFormationDisabled(iCompany, iFormation, !bAllowed);
    }

protected:
    cScriptInterface() = default;
    cScriptInterface(const cScriptInterface&) = default;
    cScriptInterface& operator=(const cScriptInterface&) = default;
    ~cScriptInterface() = default;
};

// The number of operations of this view's version (RegisterScriptBuilder
// comes after them): 198 of version 81, 196 of version 78.
constexpr int32_t kScriptInterfaceOperationCount = IE_SCRIPT_INTERFACE_OLD_ORDER ? 196 : 198;

#if IE_SCRIPT_INTERFACE_OLD_ORDER
}  // namespace ScriptInterface78
#endif
