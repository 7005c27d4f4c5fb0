// The operation families of the script interface: restrictions, markers and
// blinking, the camera, dialogs and callbacks, and the game's answers.
//
// Everything a library hands in is checked: null texts, tiles and scripts,
// IDs outside their ranges and IDs naming no object change nothing and get
// the neutral answer (-1, false, 0 or null).
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/TextUtil.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "houses/cParcelRegion.h"
#include "interface/User.h"
#include "interface/cResourceLevelInterface.h"
#include "interface/cUIMessageSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cIEScript.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/util_Game.h"

namespace
{
// The longest region name compared, in characters.
constexpr size_t kSiMaxRegionName = 260;
constexpr int32_t kSiParcelSlots = 500;

// The stored flag is the negation of the argument; the answer is the flag.
bool SiSetDisabled(bool& flag, bool bEnable)
{
    flag = !bEnable;
    return flag;
}

// A selection block: the flag stored negated, both exception lists emptied.
void SiSetSelectionBlock(bool& flag, bool bEnable, std::vector<int32_t>& listOne, std::vector<int32_t>& listZero)
{
    flag = !bEnable;
    listOne.clear();
    listZero.clear();
}

void SiRemoveAll(std::vector<int32_t>& list, int32_t id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

bool SiContains(const std::vector<int32_t>& list, int32_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Adds the ID to the lists when bOn equals the disabled flag, else removes
// every occurrence from them.
void SiSetException(std::initializer_list<std::vector<int32_t>*> lists, int32_t id, bool bOn, bool bDisabled)
{
    for (std::vector<int32_t>* pList : lists)
    {
        if (bOn == bDisabled)
            pList->push_back(id);
        else
            SiRemoveAll(*pList, id);
    }
}

const cKnightData* SiFindKnight(int32_t iKnight)
{
    const cKnight* pKnight = GetKnightList().FindKnight(iKnight);
    return pKnight ? &pKnight->GetData() : nullptr;
}

const cServerResourceArmyData* SiFindKnightArmy(int32_t iKnight)
{
    const cKnightData* pData = SiFindKnight(iKnight);
    return pData ? pData->GetArmy() : nullptr;
}

const cServerResourceParcel* SiFindParcel(int32_t iParcel)
{
    if (iParcel < 0 || iParcel >= kSiParcelSlots || !g_pServerParcelTable)
        return nullptr;
    return g_pServerParcelTable->GetParcel(iParcel);
}

const cRegion* SiFindRegionByName(const char* pName)
{
    const cRegionList* pRegions = pName ? gGame.GetRegionList() : nullptr;
    if (!pRegions)
        return nullptr;
    std::string narrow(pName);
    if (narrow.size() > kSiMaxRegionName)
        narrow.resize(kSiMaxRegionName);
    const std::u16string name = WidenBytes(narrow);
    for (int32_t id = 1; id < kRegionCount; ++id)
        if (const cRegion* pRegion = pRegions->GetRegion(id); pRegion && name == pRegion->GetName())
            return pRegion;
    return nullptr;
}

cTilePos* SiAnswerTile(cTilePos* pOut, int32_t x, int32_t y)
{
    if (pOut)
        *pOut = {x, y};
    return pOut;
}

// The dialog item of an 8-bit name, open dialogs searched too; null when the
// dialog system is not up or knows no such item.
DlgItem* SiFindDialogItem(const char* pName, std::u16string& name)
{
    if (!pName || !g_pDlgSys)
        return nullptr;
    name = WidenBytes(pName);
    return g_pDlgSys->FindItem(name.c_str(), true);
}

DlgButton* SiFindButton(const char16_t* pName)
{
    DlgItem* pItem = g_pDlgSys ? g_pDlgSys->FindItem(pName, true) : nullptr;
    return pItem && pItem->GetItemType() == DLG_KIND_BUTTON ? static_cast<DlgButton*>(pItem) : nullptr;
}

// Holds a script with one wait added (the earlier one keeps its wait).
void SiHoldScript(cIEScript*& pHeld, cIEScript* pScript)
{
    pHeld = pScript;
    if (pScript)
        pScript->AddWait();
}
}  // namespace

// ---------------------------------------------------------------------------
// Restrictions

bool cScriptImplementation::IsTroopMovementDisabled() const { return m_bTroopMovementDisabled; }
bool cScriptImplementation::IsMiniMapMovementDisabled() const { return m_bMiniMapMovementDisabled; }
bool cScriptImplementation::IsFacingDisabled() const { return m_bFacingDisabled; }
bool cScriptImplementation::IsArmyDeselectDisabled() const { return m_bArmyDeselectionDisabled; }
bool cScriptImplementation::IsCompanyDeselectDisabled() const { return m_bCompanyDeselectionDisabled; }
bool cScriptImplementation::IsCameraControlDisabled() const { return m_bCameraControlDisabled; }
bool cScriptImplementation::IsBattleViewDisabled() const { return m_bBattleViewDisabled; }
bool cScriptImplementation::IsVassalDragDisabled() const { return m_bVassalDragDisabled; }
bool cScriptImplementation::IsReservedFlagSet() const { return m_bReservedFlag; }
bool cScriptImplementation::IsTabKeyDisabled() const { return m_bTabKeyDisabled; }
bool cScriptImplementation::IsKeyboardRestricted() const { return m_bKeyboardRestricted; }
bool cScriptImplementation::IsSimulationPaused() const { return m_bSimulationPaused; }

bool cScriptImplementation::IsArmySelectionBlocked(const cServerResourceArmy* pArmy, bool bListOne) const
{
    if (!m_bArmySelectionDisabled)
        return false;
    if (!pArmy)
        return true;
    const std::vector<int32_t>& list = bListOne ? m_ArmyListOne : m_ArmyListZero;
    const cServerResourceArmyData& data = pArmy->GetArmyData();
    for (int32_t i = data.GetKnightCount() - 1; i >= 0; --i)
        if (const cKnight* pKnight = data.GetKnight(i); pKnight && SiContains(list, pKnight->GetID()))
            return false;
    return true;
}

bool cScriptImplementation::IsCompanySelectionBlocked(const cClientCompany*, bool) const
{
    // The battle interface's company records carry no company ID yet: no
    // company is found in an exception list.
    return m_bCompanySelectionDisabled;
}

void cScriptImplementation::SetRightDragFlag(bool b)
{
    if (!m_bTroopMovementDisabled && !m_bFacingDisabled)
        m_bRightDragFlag = b;
}
bool cScriptImplementation::GetRightDragFlag() { return m_bRightDragFlag; }

bool cScriptImplementation::EnableTroopMovement(bool b)
{
    m_bMiniMapMovementDisabled = !b;
    return SiSetDisabled(m_bTroopMovementDisabled, b);
}
bool cScriptImplementation::EnableMiniMapMovement(bool b) { return SiSetDisabled(m_bMiniMapMovementDisabled, b); }
bool cScriptImplementation::EnableFacing(bool b) { return SiSetDisabled(m_bFacingDisabled, b); }
bool cScriptImplementation::EnableBattleView(bool b) { return SiSetDisabled(m_bBattleViewDisabled, b); }
bool cScriptImplementation::EnableVassalDrag(bool b) { return SiSetDisabled(m_bVassalDragDisabled, b); }
bool cScriptImplementation::EnableTabKey(bool b) { return SiSetDisabled(m_bTabKeyDisabled, b); }
bool cScriptImplementation::EnableKeyboard(bool b) { return SiSetDisabled(m_bKeyboardRestricted, b); }
bool cScriptImplementation::SetReservedFlag(bool b) { return SiSetDisabled(m_bReservedFlag, b); }
void cScriptImplementation::PauseSimulation(bool b) { m_bSimulationPaused = b; }

void cScriptImplementation::EnableCompanySelection(bool b)
{
    SiSetSelectionBlock(m_bCompanySelectionDisabled, b, m_CompanyListOne, m_CompanyListZero);
}
void cScriptImplementation::EnableCompanyDeselection(bool b)
{
    SiSetSelectionBlock(m_bCompanyDeselectionDisabled, b, m_CompanyListOne, m_CompanyListZero);
}
void cScriptImplementation::EnableArmySelection(bool b)
{
    SiSetSelectionBlock(m_bArmySelectionDisabled, b, m_ArmyListOne, m_ArmyListZero);
}
void cScriptImplementation::EnableArmyDeselection(bool b)
{
    SiSetSelectionBlock(m_bArmyDeselectionDisabled, b, m_ArmyListOne, m_ArmyListZero);
}
void cScriptImplementation::SetCompanyException(int32_t iCompany, bool b)
{
    SiSetException({&m_CompanyListOne, &m_CompanyListZero}, iCompany, b, m_bCompanySelectionDisabled);
}
void cScriptImplementation::SetCompanyListOneException(int32_t iCompany, bool b)
{
    SiSetException({&m_CompanyListOne}, iCompany, b, m_bCompanySelectionDisabled);
}
void cScriptImplementation::SetArmyException(int32_t iKnight, bool b)
{
    SiSetException({&m_ArmyListOne, &m_ArmyListZero}, iKnight, b, m_bArmySelectionDisabled);
}

// The interface screens' switches: the update flag is the script's own; the
// scripted switches have no button bars to rebuild yet.
void cScriptImplementation::EnableResourceInterfaceUpdate(bool b)
{
    m_bResourceInterfaceUpdate = b;
    gGame.m_User.m_pResourceInterface->m_bEnabled = b;
}
void cScriptImplementation::SetResourceInterfaceLocked(bool b)
{
    cResourceLevelInterface& ui = *gGame.m_User.m_pResourceInterface;
    ui.m_bLocked = ui.m_bSelectionLocked = b;
}
void cScriptImplementation::SetBattleInterfaceScripted(bool) {}
void cScriptImplementation::SetResourceInterfaceScripted(bool b)
{
    gGame.m_User.m_pResourceInterface->m_bScriptedButtons = b;
}

// ---------------------------------------------------------------------------
// The camera: the scene's camera is not reachable from here, so no
// animation runs (a script asking for one goes on at once) and the camera
// answers 0.

bool cScriptImplementation::IsCameraYawAnimating() const { return false; }
bool cScriptImplementation::IsCameraPanAnimating() const { return false; }
bool cScriptImplementation::IsCameraZoomAnimating() const { return false; }
bool cScriptImplementation::IsCameraPitchAnimating() const { return false; }
void cScriptImplementation::UpdateCameraYawAnimation(float) {}
void cScriptImplementation::UpdateCameraPanAnimation(float) {}
void cScriptImplementation::UpdateCameraZoomAnimation(float) {}
void cScriptImplementation::UpdateCameraPitchAnimation(float) {}
float cScriptImplementation::GetCameraYaw() { return 0.0f; }
float cScriptImplementation::GetCameraDistance() { return 0.0f; }
float cScriptImplementation::GetCameraPitch() { return 0.0f; }
void cScriptImplementation::SetCameraYaw(float) {}
void cScriptImplementation::SetCameraDistance(float) {}
void cScriptImplementation::SetCameraPitch(float) {}
void cScriptImplementation::CenterCameraOnTile(const cTilePos*) {}
void cScriptImplementation::CenterCameraOnCombat(int32_t) {}
void cScriptImplementation::RotateCameraTo(float, float, bool, cIEScript*) {}
void cScriptImplementation::PanCameraToTile(const cTilePos*, float, cIEScript*) {}
void cScriptImplementation::ZoomCameraTo(float, float, cIEScript*) {}
void cScriptImplementation::TiltCameraTo(float, float, cIEScript*) {}

// The scene's camera speeds are not reachable yet: the saved speeds stay as
// they are and only the block is kept.
void cScriptImplementation::EnableCameraControl(bool b) { m_bCameraControlDisabled = !b; }

// ---------------------------------------------------------------------------
// Highlights and markers

void cScriptImplementation::ApplyUnitBlink() {}

void cScriptImplementation::BeginTileMarkerIteration() { m_uNextTileMarker = 0; }

bool cScriptImplementation::GetNextTileMarker(cTilePos* pOut, void** ppData)
{
    while (m_uNextTileMarker < m_TileMarkers.size())
    {
        const sTileMarker& m = m_TileMarkers[m_uNextTileMarker++];
        if (!m.bMapDrawn)
            continue;
        SiAnswerTile(pOut, m.x, m.y);
        if (ppData)
            *ppData = reinterpret_cast<void*>(intptr_t(m.iData));
        return true;
    }
    return false;
}

int32_t cScriptImplementation::ShowTileMarker(const cTilePos* pTile, bool bMapDrawn, void* pData)
{
    if (pTile)
    {
        // The saved data is 32 bits wide; a marker without its arrow effect
        // keeps none.
        const int32_t iData = bMapDrawn ? int32_t(reinterpret_cast<intptr_t>(pData)) : 0;
        m_TileMarkers.push_back({pTile->x, pTile->y, bMapDrawn, iData});
    }
    return int32_t(m_TileMarkers.size());
}

void cScriptImplementation::ClearTileMarkers()
{
    m_TileMarkers.clear();
    m_uNextTileMarker = 0;
}

int32_t cScriptImplementation::BlinkArmy(int32_t iKnight, bool bSteady)
{
    if (SiFindKnightArmy(iKnight))
        m_BlinkingArmies.push_back({iKnight, bSteady});
    return int32_t(m_BlinkingArmies.size());
}

// No battle company can be found yet: nothing blinks.
int32_t cScriptImplementation::BlinkCompanyLeader(int32_t, bool) { return int32_t(m_BlinkingCompanies.size()); }
int32_t cScriptImplementation::BlinkCompany(int32_t, bool) { return int32_t(m_BlinkingCompanies.size()); }

void cScriptImplementation::StopBlinkingUnits()
{
    m_BlinkingArmies.clear();
    m_BlinkingCompanies.clear();
}

void cScriptImplementation::HighlightArmyCompanies(int32_t, bool) {}
void cScriptImplementation::HighlightCompanyLeader(int32_t, bool) {}
void cScriptImplementation::HighlightCompany(int32_t, bool) {}

int32_t cScriptImplementation::HighlightDialogButton(const char* pItem)
{
    std::u16string name;
    if (SiFindDialogItem(pItem, name))
        if (DlgButton* pButton = SiFindButton(name.c_str()))
        {
            pButton->SetFlashing(true);
            m_FlashingButtons.push_back(name);
        }
    return int32_t(m_FlashingButtons.size());
}

void cScriptImplementation::BlinkParcel(int32_t iParcel) { m_BlinkingParcels.push_back(iParcel); }
void cScriptImplementation::BlinkParcelBorders(int32_t iParcel) { m_BorderParcels.insert(iParcel); }
void cScriptImplementation::BlinkRegionBorders(int32_t iRegion) { m_BorderRegions.insert(iRegion); }

void cScriptImplementation::StopAllHighlights() { ClearScriptHighlights(); }

void cScriptImplementation::ClearScriptHighlights()
{
    for (const std::u16string& name : m_FlashingButtons)
        if (DlgButton* pButton = SiFindButton(name.c_str()))
            pButton->SetFlashing(false);
    m_FlashingButtons.clear();
    m_BlinkingParcels.clear();
    m_BorderParcels.clear();
    m_BorderRegions.clear();
}

void cScriptImplementation::FlashButtons(const std::vector<std::u16string>& names)
{
    for (const std::u16string& name : names)
        if (DlgButton* pButton = SiFindButton(name.c_str()))
        {
            pButton->SetFlashing(true);
            m_FlashingButtons.push_back(name);
        }
}

// ---------------------------------------------------------------------------
// Callbacks, dialogs and narration

// A callback is called only under a name the library itself gave (set by it
// while it runs, or registered by it), never under a name a saved game holds.
void cScriptCallback::Set(const char* pName)
{
    Clear();
    if (!pName)
        return;
    m_Name = pName;
    Function();
}

void* cScriptCallback::Function()
{
    if (!m_pFunction && !m_Name.empty() && m_Name != "DoWaitOnLClick" && m_Name != "DoWaitOnRClick" &&
        IsTriggerFunctionRegistered(m_Name.c_str()))
        m_pFunction = GetTriggerFunction(m_Name.c_str());
    return m_pFunction;
}

bool cScriptImplementation::OnMapClick(int32_t x, int32_t y, bool bLeft)
{
    typedef bool (*MapClickFn)(cTilePos tile, bool bLeft);
    auto pCallback = reinterpret_cast<MapClickFn>(m_MapClickCallback.Function());
    return pCallback ? pCallback(cTilePos{x, y}, bLeft) : false;
}

void cScriptImplementation::SetMapClickCallback(const char* pCallback)
{
    RegisterTriggerFunction(pCallback);
    m_MapClickCallback.Set(pCallback);
}

// The items' event procedures are not taken over yet: no item is bound, so
// no click is waited for (the script goes on). The disabled items are
// remembered by name, an item the dialog system does not know is not; the
// items themselves have no disabled state yet.
void cScriptImplementation::SetDialogItemCallback(const char*, const char*) {}
void cScriptImplementation::ClearDialogItemCallback(const char*) {}
void cScriptImplementation::DisableDialogItem(const char* pItem)
{
    std::u16string name;
    if (SiFindDialogItem(pItem, name))
        m_DisabledItems.push_back(name);
}
void cScriptImplementation::EnableDialogItem(const char* pItem)
{
    std::u16string name;
    if (SiFindDialogItem(pItem, name))
        m_DisabledItems.erase(std::remove(m_DisabledItems.begin(), m_DisabledItems.end(), name),
                              m_DisabledItems.end());
}
void cScriptImplementation::EnableAllDialogItems() { m_DisabledItems.clear(); }
void cScriptImplementation::ReapplyDisabledDialogItems() {}

void cScriptImplementation::WaitOnDialogItemClick(const char*, bool, cIEScript*) {}
void cScriptImplementation::WaitOnDialogItemLeftClick(const char* pItem, cIEScript* pScript)
{
    WaitOnDialogItemClick(pItem, true, pScript);
}
void cScriptImplementation::WaitOnDialogItemRightClick(const char* pItem, cIEScript* pScript)
{
    WaitOnDialogItemClick(pItem, false, pScript);
}

void cScriptImplementation::SetTutorialDialogOnLeft(bool b) { m_bTutorialDialogsLeft = b; }

void cScriptImplementation::ShowOneButtonDialog(const char* pTextKey, const char* pButtonKey, const char* pCallback,
                                                cIEScript*)
{
    m_OneButtonText = pTextKey ? WidenBytes(pTextKey) : u"";
    m_OneButtonOkText = pButtonKey ? WidenBytes(pButtonKey) : u"";
    m_bOneButtonDialogShown = true;
    RegisterTriggerFunction(pCallback);
    m_DialogCallback.Set(pCallback);
    // Its OK button has nothing to answer it yet: the script is not made to
    // wait for a press that cannot come.
}

void cScriptImplementation::ShowNoButtonDialog(const char* pTextKey)
{
    m_NoButtonText = pTextKey ? WidenBytes(pTextKey) : u"";
    m_bNoButtonDialogShown = true;
}

void cScriptImplementation::CloseNoButtonDialog() { m_bNoButtonDialogShown = false; }

// Sound is not played: narration is never heard, and its waiting script goes
// on in the next world tick.
void cScriptImplementation::PlayNarration(const char*, int32_t) {}
void cScriptImplementation::PlayNarrationAndWait(const char* pFile, int32_t iLoops, cIEScript* pScript)
{
    PlayNarration(pFile, iLoops);
    if (m_pNarrationScript)
        m_pNarrationScript->ReleaseWait();
    // Update releases it in the next world tick.
    SiHoldScript(m_pNarrationScript, pScript);
}
bool cScriptImplementation::StopNarration() { return false; }

void cScriptImplementation::PostUIMessage(const char* pText)
{
    if (pText)
        cUIMessageSystem::Get().PostUIMessage(WidenBytes(pText).c_str(), false);
}

// ---------------------------------------------------------------------------
// Houses, regions, parcels and vassals

int32_t cScriptImplementation::GetParcelVassalID(int32_t iParcel)
{
    const cServerResourceParcel* pParcel = SiFindParcel(iParcel);
    return pParcel ? pParcel->GetVassal() : -1;
}

int32_t cScriptImplementation::GetRegionOwnerByName(const char* pRegion)
{
    const cRegion* p = SiFindRegionByName(pRegion);
    return p ? p->m_iOwner : -1;
}

int32_t cScriptImplementation::GetRegionControllerByName(const char* pRegion)
{
    const cRegion* p = SiFindRegionByName(pRegion);
    return p ? p->m_iOccupier : -1;
}

float cScriptImplementation::GetPlayerHoldingsRatio(int32_t, int32_t) { return 0.0f; }
float cScriptImplementation::GetPlayerHoldingsShare(int32_t) { return 0.0f; }
void cScriptImplementation::SetAIPersonality(int32_t, const char*) {}
void cScriptImplementation::EnablePlayerAI(int32_t, bool) {}
void cScriptImplementation::EnableBattleAI(bool) {}

int32_t cScriptImplementation::GetParcelUnderCursor() { return -1; }

int32_t cScriptImplementation::GetParcelAtTile(const cTilePos* pTile)
{
    const cBaseMap* pMap = pTile ? gGame.GetCurrentMap() : nullptr;
    return pMap ? pMap->GetParcelAtTile(pTile->x, pTile->y) : -1;
}

cTilePos* cScriptImplementation::GetParcelSitePosition(cTilePos* pOut, int32_t iParcel)
{
    int32_t x = 0, y = 0;
    if (const cServerResourceParcel* pParcel = SiFindParcel(iParcel))
        pParcel->GetSeedPoint(x, y);
    return SiAnswerTile(pOut, x, y);
}

void cScriptImplementation::SetParcelVisible(int32_t iParcel, bool b)
{
    const int32_t iPlayer = gGame.m_User.m_iPlayerID;
    if (iParcel < 1 || iParcel >= kSiParcelSlots || iPlayer < 0 || iPlayer >= 32)
        return;
    if (cParcelRegion* pRecord = gGame.GetParcelRegion(iParcel))
        pRecord->SetFlags(b ? 1u << iPlayer : 0u, iPlayer);
}
void cScriptImplementation::ToggleFogOfWar() {}

int32_t cScriptImplementation::GetVassalKnightID(int32_t iVassal)
{
    const cVassal* pVassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(iVassal) : nullptr;
    return pVassal ? pVassal->m_iKnightID : -1;
}

// The server game's handler checks the vassal and the parcel and answers its
// refusal code.
int32_t cScriptImplementation::AssignVassalToParcel(int32_t iVassal, int32_t iParcel)
{
    return GetServerGame().ProcessMessageAssignVassal(gGame.m_User.m_iPlayerID, iParcel, iVassal);
}

bool cScriptImplementation::IsBattleLevel() { return gGame.IsCombatMapCurrent(); }
bool cScriptImplementation::IsResourceLevel() { return gGame.IsKingdomMapCurrent(); }

// ---------------------------------------------------------------------------
// Armies (by knight)

int32_t cScriptImplementation::GetKnightArmyID(int32_t iKnight)
{
    const cServerResourceArmyData* pArmy = SiFindKnightArmy(iKnight);
    return pArmy ? pArmy->GetID() : -1;
}

cTilePos* cScriptImplementation::GetArmyPosition(cTilePos* pOut, int32_t iKnight)
{
    int32_t x = 0, y = 0;
    if (const cServerResourceArmyData* pArmy = SiFindKnightArmy(iKnight))
        pArmy->GetTilePosition(x, y);
    else if (const cKnightData* pKnight = SiFindKnight(iKnight))
        pKnight->GetTilePosition(gGame.GetCurrentMap(), x, y);
    return SiAnswerTile(pOut, x, y);
}

bool cScriptImplementation::IsWithinRadius(const cTilePos* pA, const cTilePos* pB, int32_t iRadius)
{
    if (!pA || !pB)
        return false;
    const int64_t dx = int64_t(pA->x) - pB->x, dy = int64_t(pA->y) - pB->y;
    return int64_t(iRadius) * iRadius >= dx * dx + dy * dy;
}

bool cScriptImplementation::IsArmyNear(int32_t iKnight, const cTilePos* pTile, int32_t iRadius)
{
    if (!SiFindKnight(iKnight))
        return false;
    cTilePos at;
    return IsWithinRadius(GetArmyPosition(&at, iKnight), pTile, iRadius);
}

bool cScriptImplementation::IsObjectAlive(int32_t iKnight)
{
    const cKnightData* pKnight = SiFindKnight(iKnight);
    return pKnight && (pKnight->GetFlags() & cKnightData::FLAG_DEAD) == 0;
}

void cScriptImplementation::SetArmyScriptState(int32_t, int32_t) {}
bool cScriptImplementation::OrderArmyAttackArmy(int32_t, int32_t) { return false; }
int32_t cScriptImplementation::MoveArmyTo(int32_t iKnight, const cTilePos* pTile)
{
    const cServerResourceArmyData* pArmy = SiFindKnightArmy(iKnight);
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pArmy || !pTile || !pMessages)
        return 0;
    return pMessages->ServerArmyMove(pArmy->GetID(), pTile->x, pTile->y) ? 1 : 0;
}
void cScriptImplementation::CancelArmyOrders(int32_t) {}
bool cScriptImplementation::IsArmyVisible(int32_t) { return false; }
int32_t cScriptImplementation::GetArmyBattleID(int32_t) { return -1; }
void cScriptImplementation::EnterBattleView(int32_t) {}
bool cScriptImplementation::LeaveBattleView() { return false; }

// ---------------------------------------------------------------------------
// Selection and the resource-level interface

void cScriptImplementation::SelectArmy(int32_t iKnight)
{
    if (const cServerResourceArmyData* pArmy = SiFindKnightArmy(iKnight))
        gGame.m_User.AddSelectedArmy(pArmy->m_iOwnerPlayerId, pArmy->GetID(), true);
}

bool cScriptImplementation::IsArmySelected(int32_t iKnight)
{
    const cServerResourceArmyData* pArmy = SiFindKnightArmy(iKnight);
    return pArmy && gGame.m_User.IsArmySelected(pArmy->GetID());
}

void cScriptImplementation::ClearSelection() { gGame.m_User.ClearSelection(); }

int32_t cScriptImplementation::GetSelectedObjectID() { return gGame.m_User.m_pResourceInterface->GetSelectedObject(); }

int32_t cScriptImplementation::GetSelectedArmyID()
{
    const int32_t iArmy = gGame.m_User.m_pResourceInterface->m_iSelectedArmy;
    return iArmy >= 0 ? iArmy : -1;
}

// False while the selection is locked (nothing is cleared then).
bool cScriptImplementation::ClearResourceSelection()
{
    cResourceLevelInterface& ui = *gGame.m_User.m_pResourceInterface;
    ui.ClearSelection();
    return !ui.m_bSelectionLocked;
}

// The interface has no vassal selection yet: a vassal is not selected.
bool cScriptImplementation::SelectVassal(int32_t)
{
    ClearResourceSelection();
    return false;
}

bool cScriptImplementation::SelectParcel(int32_t iParcel)
{
    if (!ClearResourceSelection() || !SiFindParcel(iParcel))
        return false;
    gGame.m_User.m_pResourceInterface->SelectParcel(iParcel);
    return true;
}

void cScriptImplementation::SetShowTypeNone() { gGame.m_User.m_pResourceInterface->SetShowType(-1); }
void cScriptImplementation::SetShowTypeVassal() { gGame.m_User.m_pResourceInterface->SetShowType(0); }
void cScriptImplementation::SetShowTypeArmies() { gGame.m_User.m_pResourceInterface->SetShowType(1); }
void cScriptImplementation::SetShowTypeMercs() { gGame.m_User.m_pResourceInterface->SetShowType(2); }
void cScriptImplementation::SetShowTypeThree() { gGame.m_User.m_pResourceInterface->SetShowType(3); }

// ---------------------------------------------------------------------------
// Battle companies: the battle's companies and the battle interface's
// records are not reachable, so no company exists.

void cScriptImplementation::SelectCompany(int32_t) {}
bool cScriptImplementation::IsCompanySelected(int32_t) { return false; }
void cScriptImplementation::DeselectAllCompanies() {}
const char* cScriptImplementation::GetCompanyButtonName(int32_t) { return nullptr; }
const char* cScriptImplementation::GetFormationButtonName(int32_t, int32_t)
{
    m_FormationButtonName.clear();
    return m_FormationButtonName.c_str();
}
bool cScriptImplementation::IsCompanyMoving(int32_t) { return false; }
int32_t cScriptImplementation::SetFormationDisabled(int32_t iCompany, int32_t iFormation, bool bDisabled)
{
    // Without the company's record: allowing removes every equal pair,
    // forbidding does nothing.
    if (!bDisabled)
    {
        auto same = [&](const sDisabledFormation& f) { return f.iCompanyId == iCompany && f.iFormation == iFormation; };
        m_DisabledFormations.erase(std::remove_if(m_DisabledFormations.begin(), m_DisabledFormations.end(), same),
                                   m_DisabledFormations.end());
    }
    return int32_t(m_DisabledFormations.size());
}
bool cScriptImplementation::IsFormationDisabled(int32_t, int32_t) { return false; }
int32_t cScriptImplementation::GetBattleCompanyID(int32_t) { return -1; }
void cScriptImplementation::SetCompanyFormation(int32_t, int32_t) {}
void cScriptImplementation::EnableCompanyIdleOrders(bool) {}
void cScriptImplementation::HideFormationButtons() {}
cTilePos* cScriptImplementation::GetCompanyPosition(cTilePos* pOut, int32_t) { return SiAnswerTile(pOut, 0, 0); }
cTilePos* cScriptImplementation::GetCompanyEntryPosition(cTilePos* pOut, int32_t)
{
    return SiAnswerTile(pOut, 0, 0);
}
int32_t cScriptImplementation::MoveCompanyTo(int32_t, const cTilePos*, int32_t) { return 0; }
void cScriptImplementation::OrderCompanyAttackTile(int32_t, const cTilePos*) {}
void cScriptImplementation::HaltCompany(int32_t) {}
bool cScriptImplementation::IsCompanyVisible(int32_t) { return false; }
bool cScriptImplementation::IsCompanyNear(int32_t, const cTilePos*, int32_t) { return false; }
bool cScriptImplementation::IsCompanyLeaderAlive(int32_t) { return false; }
bool cScriptImplementation::IsCompanyAlive(int32_t) { return false; }
bool cScriptImplementation::IsCompanyAttackingTile(int32_t, const cTilePos*) { return false; }
bool cScriptImplementation::IsCompanyAttackingCompany(int32_t, int32_t) { return false; }
bool cScriptImplementation::IsTargetAtTile(const cTilePos*) { return false; }
bool cScriptImplementation::IsTargetAtTileActive(const cTilePos*) { return false; }
float cScriptImplementation::GetTargetHealthAtTile(const cTilePos*) { return 0.0f; }
