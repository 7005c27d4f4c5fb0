// The operation families of the script interface: restrictions, markers and
// blinking, the camera, dialogs and callbacks, and the game's answers.
//
// Everything a library hands in is checked: null texts, tiles and scripts,
// IDs outside their ranges and IDs naming no object change nothing and get
// the neutral answer (-1, false, 0 or null).
#include <algorithm>
#include <cstdint>
#include <string>

#include "ai/cAIPersonality.h"
#include "ai/cAIPlayer.h"
#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "client/cClientBattle.h"
#include "client/cClientGameObject.h"
#include "client/cKingdomGraphics.h"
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
#include "dialog/DlgMouseState.h"
#include "houses/cPlayer.h"
#include "maps/cFogOfWarSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cIEScript.h"
#include "scenario/cScriptImplementation.h"
#include "interface/cFormationDialog.h"
#include "scenario/cScriptLookups.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/util_Game.h"

namespace
{
// The longest region name compared, in characters.
constexpr size_t kSiMaxRegionName = 260;

// The stored flag is the negation of the argument; the answer is the flag.
bool SiSetDisabled(bool& flag, bool bEnable)
{
    // The answer is the stored disabled state, not a success mark: EnableFacing(true) stores false
    // and returns false, EnableFacing(false) returns true.
    flag = !bEnable;
    return flag;
}

// A selection block: the flag stored negated, both exception lists emptied.
void SiSetSelectionBlock(bool& flag, bool bEnable, std::vector<int32_t>& listOne, std::vector<int32_t>& listZero)
{
    flag = !bEnable;
    // The lists are emptied whichever way the switch goes, so exceptions set before a call are
    // lost. A script has to throw the switch first and name its exceptions afterwards.
    listOne.clear();
    listZero.clear();
}

void SiRemoveAll(std::vector<int32_t>& list, int32_t id)
{
    // std::remove only moves the kept IDs to the front and returns their new end; erase then cuts
    // off the rest. From {4, 7, 4}, removing 4 leaves {7}, and an ID that is not in the list
    // changes nothing.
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
        // While selection is disabled (bDisabled true), bOn true lists the ID and bOn false takes
        // it out. While selection is enabled the sense turns round, but the selection checks do
        // not read the lists then. Nothing looks for an ID already there, so two additions store
        // it twice; one removal still clears both.
        if (bOn == bDisabled)
            pList->push_back(id);
        else
            SiRemoveAll(*pList, id);
    }
}

const cRegion* SiFindRegionByName(const char* pName)
{
    // A null name skips the region list altogether, so one null test covers both a missing name
    // and a missing list.
    const cRegionList* pRegions = pName ? gGame.GetRegionList() : nullptr;
    if (!pRegions)
        return nullptr;
    std::string narrow(pName);
    // A longer name is cut, not refused: it is compared by its first 260 bytes.
    if (narrow.size() > kSiMaxRegionName)
        narrow.resize(kSiMaxRegionName);
    // Widened once before the loop, because each region's name is compared as 16-bit text. The
    // comparison is exact, so a difference in case or spacing finds no region.
    const std::u16string name = WidenBytes(narrow);
    // The search starts at 1, so region 0 is never found by name. If two regions share a name, the
    // lower ID wins.
    for (int32_t id = 1; id < kRegionCount; ++id)
        if (const cRegion* pRegion = pRegions->GetRegion(id); pRegion && name == pRegion->GetName())
            return pRegion;
    return nullptr;
}

cTilePos* SiAnswerTile(cTilePos* pOut, int32_t x, int32_t y)
{
    // A null pOut is allowed: nothing is written and null is returned. Otherwise the caller's own
    // pointer comes back, which lets an answer be passed straight into another call, as IsArmyNear
    // does.
    if (pOut)
        *pOut = {x, y};
    return pOut;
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
    // The lists count only while the block is on; with it off, every army may be selected, and so
    // may a null one.
    if (!m_bArmySelectionDisabled)
        return false;
    if (!pArmy)
        return true;
    // The caller chooses which list can lift the block. SetArmyException fills both alike, so the
    // two differ for companies only, through SetCompanyListOneException.
    const std::vector<int32_t>& list = bListOne ? m_ArmyListOne : m_ArmyListZero;
    const cServerResourceArmyData& data = pArmy->GetArmyData();
    // The lists hold knight IDs, not army IDs, so one listed knight frees the whole army he rides
    // with. An army without knights stays blocked.
    for (int32_t i = data.GetKnightCount() - 1; i >= 0; --i)
        if (const cKnight* pKnight = data.GetKnight(i); pKnight && SiContains(list, pKnight->GetID()))
            return false;
    return true;
}

bool cScriptImplementation::IsCompanySelectionBlocked(const cClientCompany* pCompany, bool bListOne) const
{
    if (!m_bCompanySelectionDisabled)
        return false;
    const std::vector<int32_t>& list = bListOne ? m_CompanyListOne : m_CompanyListZero;
    // With the block on, a null company counts as blocked, just as a null army does above.
    return !pCompany || !SiContains(list, pCompany->m_iCompanyId);
}

void cScriptImplementation::SetRightDragFlag(bool b)
{
    // While troop movement or facing is disabled the flag keeps its last value: a call with false
    // is ignored as much as one with true.
    if (!m_bTroopMovementDisabled && !m_bFacingDisabled)
        m_bRightDragFlag = b;
}
bool cScriptImplementation::GetRightDragFlag() { return m_bRightDragFlag; }

bool cScriptImplementation::EnableTroopMovement(bool b)
{
    // The minimap follows the general switch, so a script that wants the two to differ must call
    // EnableMiniMapMovement afterwards. EnableTroopMovement(false) and then
    // EnableMiniMapMovement(true) leaves movement by minimap allowed; in the reverse order both
    // end up disabled.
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
// Stored as given, unlike the switches above: true pauses.
void cScriptImplementation::PauseSimulation(bool b) { m_bSimulationPaused = b; }

void cScriptImplementation::EnableCompanySelection(bool b)
{
    SiSetSelectionBlock(m_bCompanySelectionDisabled, b, m_CompanyListOne, m_CompanyListZero);
}
void cScriptImplementation::EnableCompanyDeselection(bool b)
{
    // Selection and deselection have separate flags but share the two lists, so this call also
    // drops the exceptions made for selection. Both switches must be set before any exception is
    // added.
    SiSetSelectionBlock(m_bCompanyDeselectionDisabled, b, m_CompanyListOne, m_CompanyListZero);
}
void cScriptImplementation::EnableArmySelection(bool b)
{
    SiSetSelectionBlock(m_bArmySelectionDisabled, b, m_ArmyListOne, m_ArmyListZero);
}
void cScriptImplementation::EnableArmyDeselection(bool b)
{
    // The army lists are shared in the same way: switching deselection empties the selection's
    // exceptions too.
    SiSetSelectionBlock(m_bArmyDeselectionDisabled, b, m_ArmyListOne, m_ArmyListZero);
}
void cScriptImplementation::SetCompanyException(int32_t iCompany, bool b)
{
    // Whether the ID is added or removed is judged by the selection flag, also when only
    // deselection is disabled.
    SiSetException({&m_CompanyListOne, &m_CompanyListZero}, iCompany, b, m_bCompanySelectionDisabled);
}
void cScriptImplementation::SetCompanyListOneException(int32_t iCompany, bool b)
{
    // The other list is left alone, so a company added here passes IsCompanySelectionBlocked only
    // when that is asked with bListOne true.
    SiSetException({&m_CompanyListOne}, iCompany, b, m_bCompanySelectionDisabled);
}
void cScriptImplementation::SetArmyException(int32_t iKnight, bool b)
{
    // The ID is a knight's, which is what IsArmySelectionBlocked looks for among an army's
    // knights.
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
    // The second flag is the one ClearResourceSelection answers by, so while it is set
    // SelectVassal and SelectParcel refuse.
    ui.m_bLocked = ui.m_bSelectionLocked = b;
}
void cScriptImplementation::SetResourceInterfaceScripted(bool b)
{
    gGame.m_User.m_pResourceInterface->m_bScriptedButtons = b;
}

// ---------------------------------------------------------------------------
// Messages

void cScriptImplementation::PostUIMessage(const char* pText)
{
    // The widened text is a temporary that lasts until the call has returned, so its pointer is
    // good for the length of the call only.
    if (pText)
        cUIMessageSystem::Get().PostUIMessage(WidenBytes(pText).c_str(), false);
}

// ---------------------------------------------------------------------------
// Houses, regions, parcels and vassals

int32_t cScriptImplementation::GetParcelVassalID(int32_t iParcel)
{
    const cServerResourceParcel* pParcel = scriptlookup::FindParcel(iParcel);
    // An unknown parcel gives -1 here, so a script cannot tell it from a parcel whose own answer
    // is -1.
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
    // The occupier is kept apart from the owner that GetRegionOwnerByName reads, so the two
    // answers for one region can differ.
    return p ? p->m_iOccupier : -1;
}

namespace
{
// A house's holdings: its parcels and the parcels of its regions; 0 for a
// house the game does not have.
float SiHoldings(int32_t iHouse)
{
    const cPlayer* pPlayer = gGame.GetPlayer(iHouse);
    if (!pPlayer)
        return 0.0f;
    // Two counts are added: what the player reports for his regions, and the parcels whose owner
    // is the house, found by walking every parcel slot. Each call makes the whole walk.
    int32_t count = pPlayer->CountRegionParcels();
    for (int32_t i = 0; i < scriptlookup::kParcelSlots; ++i)
        if (const cServerResourceParcel* p = scriptlookup::FindParcel(i); p && p->GetOwnerPlayerID() == iHouse)
            ++count;
    return float(count);
}
}  // namespace

float cScriptImplementation::GetPlayerHoldingsRatio(int32_t iHouseA, int32_t iHouseB)
{
    // The divisor is counted first, so a house B that is unknown or holds nothing gives 0 without
    // a division by zero. With 6 holdings against 3 the answer is 2.0.
    const float fB = SiHoldings(iHouseB);
    return fB > 0.0f ? SiHoldings(iHouseA) / fB : 0.0f;
}

float cScriptImplementation::GetPlayerHoldingsShare(int32_t iHouse)
{
    // The house is measured against the sum of the others, not against the whole: 5 holdings where
    // the others have 10 together give 0.5, not a third, and the answer can exceed 1. Houses out
    // of the game are not counted. When the others hold nothing the answer is 0, however much the
    // house itself has.
    float fOthers = 0.0f;
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        if (const cPlayer* p = gGame.GetPlayer(i); p && i != iHouse && p->IsInGame())
            fOthers += SiHoldings(i);
    return fOthers > 0.0f ? SiHoldings(iHouse) / fOthers : 0.0f;
}

// The houses' AI controllers and the battle's computer side come with the AI
// players and the tactical battle: nothing to switch yet.
// A computer house takes the instant personality of that name (".aip" added
// by the personality's own reading).
void cScriptImplementation::SetAIPersonality(int32_t house, const char* name)
{
    cPlayer* pHouse = gGame.GetPlayer(house);
    // Only computer houses are touched; for a human or unknown house the name is ignored.
    if (!name || !pHouse || !pHouse->IsComputerControlled())
        return;
    if (cAIPlayer* ai = pHouse->GetAIController())
        ai->GetInstantPersonality().Load(name);
}

// The house's AI goes on (true) or holds its behaviors idle (false): the
// manager's switch works the other way round.
void cScriptImplementation::EnablePlayerAI(int32_t house, bool flag)
{
    if (cPlayer* pHouse = gGame.GetPlayer(house))
        if (cAIPlayer* ai = pHouse->GetAIController())
            ai->SetEnabled(!flag);
}
void cScriptImplementation::EnableBattleAI(bool b)
{
    // The current battle is the one shown.
    if (cServerBattle* battle = g_pResourceBattleSystem ? g_pResourceBattleSystem->m_pStandAloneBattle : nullptr)
        battle->SetAIDisabled(!b);
}
void cScriptImplementation::EnableBattleRouting(bool b)
{
    // Unlike the AI switch above, the value is stored without negation. It is written to the
    // battle object itself, so with no battle there the call does nothing and is not remembered
    // for a later one.
    if (cServerBattle* battle = g_pResourceBattleSystem ? g_pResourceBattleSystem->m_pStandAloneBattle : nullptr)
        battle->m_bRoutingAllowed = b;
}

int32_t cScriptImplementation::GetParcelUnderCursor()
{
    cBaseMap* pMap = gGame.GetKingdomMap();
    const DlgMouseState* pMouse = g_pDlgSys ? g_pDlgSys->GetMouseState() : nullptr;
    if (!pMap || !pMouse)
        return -1;
    // The array is not initialised, so it may be read only after PickTile has answered true.
    int32_t tile[2];
    if (!pMap->PickTile(pMouse->m_Position.x, pMouse->m_Position.y, tile))
        return -1;
    const cTilePos at{tile[0], tile[1]};
    return GetParcelAtTile(&at);
}

int32_t cScriptImplementation::GetParcelAtTile(const cTilePos* pTile)
{
    const cBaseMap* pMap = pTile ? gGame.GetCurrentMap() : nullptr;
    return pMap ? pMap->GetParcelAtTile(pTile->x, pTile->y) : -1;
}

cTilePos* cScriptImplementation::GetParcelSitePosition(cTilePos* pOut, int32_t iParcel)
{
    int32_t x = 0, y = 0;
    // An unknown parcel leaves 0, 0, which a script cannot tell from a site on that very tile.
    if (const cServerResourceParcel* pParcel = scriptlookup::FindParcel(iParcel))
        pParcel->GetSeedPoint(x, y);
    return SiAnswerTile(pOut, x, y);
}

void cScriptImplementation::SetParcelVisible(int32_t iParcel, bool b)
{
    const int32_t iPlayer = gGame.m_User.m_iPlayerID;
    // Slot 0 is refused here. The player's number is used as a shift count on a 32-bit value
    // below, and a shift by 32 or more or by a negative number is undefined, hence the range 0 to
    // 31.
    if (iParcel < 1 || iParcel >= scriptlookup::kParcelSlots || iPlayer < 0 || iPlayer >= 32)
        return;
    // The mask has the one bit of the local player: for player 3, true passes 1 << 3 = 8 and false
    // passes 0.
    if (cParcelRegion* pRecord = gGame.GetParcelRegion(iParcel))
        pRecord->SetFlags(b ? 1u << iPlayer : 0u, iPlayer);
}
void cScriptImplementation::ToggleFogOfWar() { GetFogOfWarSystem().Toggle(); }

int32_t cScriptImplementation::GetVassalKnightID(int32_t iVassal)
{
    const cVassal* pVassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(iVassal) : nullptr;
    return pVassal ? pVassal->m_iKnightID : -1;
}

// The server game's handler checks the vassal and the parcel and answers its
// refusal code.
int32_t cScriptImplementation::AssignVassalToParcel(int32_t iVassal, int32_t iParcel)
{
    // The handler takes the parcel before the vassal, the reverse of this method's own order. Both
    // are plain integers, so the compiler would not notice a swap.
    return GetServerGame().ProcessMessageAssignVassal(gGame.m_User.m_iPlayerID, iParcel, iVassal);
}

bool cScriptImplementation::IsBattleLevel() { return gGame.IsCombatMapCurrent(); }
bool cScriptImplementation::IsResourceLevel() { return gGame.IsKingdomMapCurrent(); }

// ---------------------------------------------------------------------------
// Armies (by knight)

int32_t cScriptImplementation::GetKnightArmyID(int32_t iKnight)
{
    const cServerResourceArmyData* pArmy = scriptlookup::FindKnightArmy(iKnight);
    return pArmy ? pArmy->GetID() : -1;
}

cTilePos* cScriptImplementation::GetArmyPosition(cTilePos* pOut, int32_t iKnight)
{
    int32_t x = 0, y = 0;
    // A knight with an army is where the army is; one without is looked up by his own data on the
    // current map. A knight found in neither way answers 0, 0.
    if (const cServerResourceArmyData* pArmy = scriptlookup::FindKnightArmy(iKnight))
        pArmy->GetTilePosition(x, y);
    else if (const cKnightData* pKnight = scriptlookup::FindKnight(iKnight))
        pKnight->GetTilePosition(gGame.GetCurrentMap(), x, y);
    return SiAnswerTile(pOut, x, y);
}

bool cScriptImplementation::IsWithinRadius(const cTilePos* pA, const cTilePos* pB, int32_t iRadius)
{
    if (!pA || !pB)
        return false;
    // The coordinates are widened before the subtraction, so that tiles far apart do not overflow
    // 32 bits.
    const int64_t dx = int64_t(pA->x) - pB->x, dy = int64_t(pA->y) - pB->y;
    // Squares are compared, which saves the root, and the edge belongs to the circle: an offset of
    // 3, 4 gives 25 and lies within radius 5. As the radius is squared too, -5 acts like 5.
    return int64_t(iRadius) * iRadius >= dx * dx + dy * dy;
}

bool cScriptImplementation::IsArmyNear(int32_t iKnight, const cTilePos* pTile, int32_t iRadius)
{
    // This must come first: GetArmyPosition answers 0, 0 for an unknown knight, who would
    // otherwise count as near any tile close to that corner.
    if (!scriptlookup::FindKnight(iKnight))
        return false;
    cTilePos at;
    return IsWithinRadius(GetArmyPosition(&at, iKnight), pTile, iRadius);
}

bool cScriptImplementation::IsObjectAlive(int32_t iKnight)
{
    const cKnightData* pKnight = scriptlookup::FindKnight(iKnight);
    // An unknown knight counts as not alive; for a known one only the dead flag decides, whether
    // he has an army or not.
    return pKnight && (pKnight->GetFlags() & cKnightData::FLAG_DEAD) == 0;
}

namespace
{
cServerResourceArmyAI* SiArmyAI(int32_t iKnight)
{
    // The way leads from the knight to his army's data, by its ID to the server's army, and from
    // there to the AI. A gap at any step gives null, which the order methods below take as nothing
    // to do.
    const cServerResourceArmyData* pData = scriptlookup::FindKnightArmy(iKnight);
    const cServerResourceArmy* pArmy = pData && g_pServerArmyList ? g_pServerArmyList->GetArmy(pData->GetID()) : nullptr;
    return pArmy ? pArmy->GetArmyAI() : nullptr;
}
}  // namespace

void cScriptImplementation::SetArmyScriptState(int32_t iKnight, int32_t iValue)
{
    if (cServerResourceArmyData* pArmy = scriptlookup::FindKnightArmy(iKnight))
        pArmy->m_iScriptState = iValue;
}

bool cScriptImplementation::OrderArmyAttackArmy(int32_t iKnight, int32_t iTargetKnight)
{
    cServerResourceArmyAI* pAI = SiArmyAI(iKnight);
    const cServerResourceArmyData* pTarget = scriptlookup::FindKnightArmy(iTargetKnight);
    // The order goes straight to the army's AI, while MoveArmyTo sends its order through the
    // message system. False means that either army is missing or that the AI refused.
    return pAI && pTarget && pAI->OrderAttackArmy(pTarget->GetID());
}
int32_t cScriptImplementation::MoveArmyTo(int32_t iKnight, const cTilePos* pTile)
{
    const cServerResourceArmyData* pArmy = scriptlookup::FindKnightArmy(iKnight);
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pArmy || !pTile || !pMessages)
        return 0;
    return pMessages->ServerArmyMove(pArmy->GetID(), pTile->x, pTile->y) ? 1 : 0;
}
void cScriptImplementation::CancelArmyOrders(int32_t iKnight)
{
    if (cServerResourceArmyAI* pAI = SiArmyAI(iKnight))
        pAI->CancelOrders();
}
void cScriptImplementation::EnterBattleView(int32_t iCombat)
{
    const cServerResourceBattleData* pCombat = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(iCombat) : nullptr;
    if (!pCombat)
        return;
    // The place starts as -1, -1, and those values go on to EnterCombat if GetTilePosition does
    // not set them.
    int32_t x = -1, y = -1;
    pCombat->GetTilePosition(gGame.GetKingdomMap(), x, y);
    gGame.EnterCombat(iCombat, gGame.m_User.m_iPlayerID, x, y);
}
bool cScriptImplementation::LeaveBattleView()
{
    // Outside the battle view nothing is left and the answer is false, so a script can call this
    // without asking IsBattleLevel first.
    if (!gGame.IsCombatMapCurrent())
        return false;
    gGame.LeaveCombat(gGame.m_User.m_iPlayerID);
    return true;
}

// ---------------------------------------------------------------------------
// Selection and the resource-level interface

void cScriptImplementation::SelectArmy(int32_t iKnight)
{
    if (cServerResourceArmyData* pArmy = scriptlookup::FindKnightArmy(iKnight))
    {
        const cClientGameObject* pClient = pArmy->m_pClientObject;
        // The cast gives null both for a missing graphic and for one of another class; only the
        // graphic's step is skipped then, and the army is still selected.
        if (auto* pGraphic = dynamic_cast<cClientResourceArmyGraphic*>(pClient ? pClient->m_pGraphic : nullptr))
            pGraphic->SetResourceObjectSelected(false);
        // The army is added to the selection and nothing is cleared here, so a script that wants
        // it alone calls ClearSelection first.
        gGame.m_User.AddSelectedArmy(pArmy->m_iOwnerPlayerId, pArmy->GetID(), true);
    }
}

bool cScriptImplementation::IsArmySelected(int32_t iKnight)
{
    const cServerResourceArmyData* pArmy = scriptlookup::FindKnightArmy(iKnight);
    return pArmy && gGame.m_User.IsArmySelected(pArmy->GetID());
}

void cScriptImplementation::ClearSelection() { gGame.m_User.ClearSelection(); }

int32_t cScriptImplementation::GetSelectedObjectID() { return gGame.m_User.m_pResourceInterface->GetSelectedObject(); }

int32_t cScriptImplementation::GetSelectedArmyID()
{
    const int32_t iArmy = gGame.m_User.m_pResourceInterface->m_iSelectedArmy;
    // Every negative value is folded into -1, so a script has one value to test for no army.
    return iArmy >= 0 ? iArmy : -1;
}

// False while the selection is locked (nothing is cleared then).
bool cScriptImplementation::ClearResourceSelection()
{
    cResourceLevelInterface& ui = *gGame.m_User.m_pResourceInterface;
    // The clearing is asked for even under the lock; the lock flag read afterwards only forms the
    // answer.
    ui.ClearSelection();
    return !ui.m_bSelectionLocked;
}

bool cScriptImplementation::SelectVassal(int32_t iVassal)
{
    const cVassal* pVassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(iVassal) : nullptr;
    // The order of the tests matters: the selection is cleared before the vassal is judged, so an
    // unknown ID still leaves the player with nothing selected.
    if (!ClearResourceSelection() || !pVassal)
        return false;
    gGame.m_User.m_pResourceInterface->SelectVassal(pVassal);
    return true;
}

bool cScriptImplementation::SelectParcel(int32_t iParcel)
{
    // As with vassals, an unknown parcel is refused only after the old selection has been cleared.
    if (!ClearResourceSelection() || !scriptlookup::FindParcel(iParcel))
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
// Battle companies: the selection and the formation buttons act on the battle
// interface's company records; the companies of the tactical battle itself
// (their units, orders and targets) are reached in
// cScriptImplementation_Companies.cpp.

namespace
{
// The battle interface's record of a company of the current battle.
cClientCompany* SiFindClientCompany(int32_t iCompany)
{
    if (!g_pClientBattle)
        return nullptr;
    // The list may hold null entries, which is why each is tested before its ID is read.
    for (cClientCompany* p : g_pClientBattle->m_Companies)
        if (p && p->m_iCompanyId == iCompany)
            return p;
    return nullptr;
}
}  // namespace

// The tile under the place the battle interface keeps for the company.
cTilePos* cScriptImplementation::GetCompanyEntryPosition(cTilePos* pOut, int32_t iCompany)
{
    // The negative start marks no place, so an unknown company and one whose place is negative
    // both fall through to 0, 0 below.
    float position[2] = {-1.0f, -1.0f};
    if (const cClientCompany* p = SiFindClientCompany(iCompany))
        p->GetPosition(position[0], position[1]);
    if (position[0] >= 0.0f && position[1] >= 0.0f)
        return SiAnswerTile(pOut, int32_t(position[0] / cBattleGrid::kCellSize),
                            int32_t(position[1] / cBattleGrid::kCellSize));
    return SiAnswerTile(pOut, 0, 0);
}

void cScriptImplementation::SelectCompany(int32_t iCompany)
{
    // Only the local player's companies can be marked; another owner's ID is ignored. The
    // selection block is not asked here, so a script can select a company while selection is
    // disabled, and others already selected stay so.
    if (cClientCompany* p = SiFindClientCompany(iCompany); p && p->GetOwner() == gGame.m_User.m_iPlayerID)
        p->m_bSelected = true;
}

bool cScriptImplementation::IsCompanySelected(int32_t iCompany)
{
    const cClientCompany* p = SiFindClientCompany(iCompany);
    return p && p->m_bSelected;
}

void cScriptImplementation::DeselectAllCompanies()
{
    if (g_pClientBattle)
        for (cClientCompany* p : g_pClientBattle->m_Companies)
            if (p && p->GetOwner() == gGame.m_User.m_iPlayerID)
                p->m_bSelected = false;
}

const char* cScriptImplementation::GetCompanyButtonName(int32_t iCompany)
{
    // The loop has no upper limit and ends at the first number with no item or with one that is
    // not a button. The buttons must therefore be numbered from 0 without a gap: if bli_company2
    // is missing, bli_company3 is never looked at.
    for (int32_t n = 0;; ++n)
    {
        const std::u16string name = u"bli_company" + WidenBytes(std::to_string(n).c_str());
        const DlgItem* pItem = scriptlookup::FindDialogItem(name.c_str());
        if (!pItem || pItem->GetItemType() != DLG_KIND_BUTTON)
            return nullptr;
        if (pItem->GetUserValue() == iCompany)
        {
            // The name is kept in a member so that the returned pointer outlives the call; it
            // holds until the next call that finds a button.
            m_CompanyButtonName = NarrowToBytes(name);
            return m_CompanyButtonName.c_str();
        }
    }
}

// The button's place among the enabled ones, counted from 1.
const char* cScriptImplementation::GetFormationButtonName(int32_t iCompany, int32_t iFormation)
{
    // Cleared first, so that an unknown company or formation answers an empty text, not null as
    // GetCompanyButtonName does. It also ends the use of any pointer returned earlier.
    m_FormationButtonName.clear();
    const cClientCompany* p = SiFindClientCompany(iCompany);
    const int32_t iButton = p ? p->FindFormationButton(iFormation) : -1;
    if (iButton < 0)
        return m_FormationButtonName.c_str();
    // Disabled buttons ahead of this one take no number. With the button at index 3 and those at 0
    // and 2 disabled, the name is 3 - 2 + 1 = 2, so "Formation_Button2".
    int32_t iDisabledBefore = 0;
    for (int32_t i = 0; i < iButton; ++i)
        iDisabledBefore += p->IsFormationButtonDisabled(i) ? 1 : 0;
    m_FormationButtonName = "Formation_Button" + std::to_string(iButton - iDisabledBefore + 1);
    return m_FormationButtonName.c_str();
}

int32_t cScriptImplementation::SetFormationDisabled(int32_t iCompany, int32_t iFormation, bool bDisabled)
{
    cClientCompany* p = SiFindClientCompany(iCompany);
    const int32_t iButton = p ? p->FindFormationButton(iFormation) : -1;
    // Only a known company can fail here. An unknown one goes on, because allowing a formation
    // must still clear its pairs from the list.
    if (p && iButton < 0)
        return int32_t(m_DisabledFormations.size());   // not one of its formations
    if (p && bDisabled)
        p->DisableFormation(iButton);
    else if (p)
        p->EnableFormation(iButton);
    if (bDisabled && p)
        m_DisabledFormations.push_back({iCompany, iFormation});
    else if (!bDisabled)
    {
        // Allowing forgets every equal pair, with the company's record or
        // without; forbidding without it does nothing.
        auto same = [&](const sDisabledFormation& f) { return f.iCompanyId == iCompany && f.iFormation == iFormation; };
        m_DisabledFormations.erase(std::remove_if(m_DisabledFormations.begin(), m_DisabledFormations.end(), same),
                                   m_DisabledFormations.end());
    }
    // The answer is the length of the whole list, over all companies, and not a success mark.
    return int32_t(m_DisabledFormations.size());
}

bool cScriptImplementation::IsFormationDisabled(int32_t iCompany, int32_t iFormation)
{
    const cClientCompany* p = SiFindClientCompany(iCompany);
    // The company's own record is asked, not m_DisabledFormations, so a pair still in that list
    // does not count once the company's record is gone.
    return p && p->IsFormationButtonDisabled(p->FindFormationButton(iFormation));
}

// The leading :: is needed: without it the name would mean this method, which would call itself
// without end.
void cScriptImplementation::HideFormationButtons() { ::HideFormationButtons(); }
