/*
 * Finds the kingdom-map screen's dialog items by name, changes their visibility, bitmaps, help,
 * text and button state, and turns game IDs into objects. A caller gets an item from Item or
 * RowItem and passes the pointer straight to a setter, which tests it for null, so no check is
 * needed in between. The object lookups work the same way, giving null where a link is missing.
 * Nothing is stored here: the state lives in the dialog system and the global game objects.
 */
#include "interface/RLIDialogItems.h"

#include "core/TextUtil.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgSys.h"
#include "dialog/ResItem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "maps/cKingdomMap.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceSystems.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace rli
{
DlgItem* Item(const char16_t* pName) { return FindFrontEndItem(pName); }

DlgItem* Item(const char16_t* pPrefix, int32_t n, const char16_t* pSuffix)
{
    const std::u16string name = std::u16string(pPrefix) + Number(n) + pSuffix;
    return Item(name.c_str());
}

// Rows count from 0 but the item names from 1, so row 4 with "_slider" finds "rli_info_5_slider".
DlgItem* RowItem(int32_t row, const char16_t* pSuffix) { return Item(u"rli_info_", row + 1, pSuffix); }

// The decimal text is plain ASCII digits with a possible minus sign, so widening it byte by byte
// loses nothing.
std::u16string Number(int32_t n) { return WidenBytes(std::to_string(n)); }

void Show(DlgItem* pItem, bool bShow)
{
    if (pItem)
        pItem->SetVisible(bShow);
}

void ShowTree(DlgItem* pItem, bool bShow)
{
    if (pItem)
        pItem->SetVisibleRecursive(bShow);
}

void SetBitmap(DlgItem* pItem, const char16_t* pBitmap)
{
    if (!pItem)
        return;
    // Detaching comes first so that the old and new bitmaps are not both attached. It also happens
    // for a null name, which leaves the item without a bitmap.
    pItem->DetachResourcesOfType(ResItem::RES_BITMAP);
    AddBitmap(pItem, pBitmap);
}

void AddBitmap(DlgItem* pItem, const char16_t* pBitmap)
{
    if (pItem && pBitmap && g_pDlgSys)
        g_pDlgSys->AssignResource(pItem, pBitmap);
}

void SetHelpToken(DlgItem* pItem, const char16_t* pToken)
{
    if (!pItem)
        return;
    if (!pToken)
    {
        pItem->DeleteHelp();
        return;
    }
    pItem->CreateHelp(pToken);
    // The flag belongs to the help object, so it can be set only after CreateHelp.
    pItem->GetHelp()->m_bUseToken = 1;
}

void SetHelpText(DlgItem* pItem, const std::u16string& text)
{
    if (pItem)
        pItem->CreateHelp(text.c_str());
}

void SetText(DlgItem* pItem, const std::u16string& text)
{
    if (pItem)
        pItem->SetText(text.c_str(), false, false);
}

void SetTextToken(DlgItem* pItem, const char16_t* pToken)
{
    if (pItem)
        pItem->SetText(pToken, true, false);
}

int32_t GetButtonState(const DlgItem* pItem)
{
    // The cast gives null for a null item and for one that is no button; both then count as
    // normal.
    const auto* pButton = dynamic_cast<const DlgButton*>(pItem);
    return pButton ? pButton->GetState() : DLG_BTN_STATE_NORMAL;
}

void SetButtonState(DlgItem* pItem, int32_t state)
{
    if (auto* pButton = dynamic_cast<DlgButton*>(pItem))
        pButton->SetState(state, true);
}

void Press(DlgItem* pItem)
{
    if (!pItem)
        return;
    // The manual flag and the depressed state are set as a pair here and undone as a pair by
    // Release.
    pItem->SetFlag(DLG_STATUS_MANUAL, true);
    SetButtonState(pItem, DLG_BTN_STATE_DEPRESSED);
}

void Release(DlgItem* pItem)
{
    if (!pItem)
        return;
    pItem->SetFlag(DLG_STATUS_MANUAL, false);
    SetButtonState(pItem, DLG_BTN_STATE_NORMAL);
}

bool IsDisabled(const DlgItem* pItem) { return GetButtonState(pItem) == DLG_BTN_STATE_DISABLED; }

void Enable(DlgItem* pItem, bool bEnable)
{
    // Enabling touches a disabled button only, so one that is held down keeps its pressed state.
    if (bEnable && IsDisabled(pItem))
        SetButtonState(pItem, DLG_BTN_STATE_NORMAL);
    else if (!bEnable)
        SetButtonState(pItem, DLG_BTN_STATE_DISABLED);
}

bool IsOpen(const char16_t* pDialog) { return g_pDlgSys && IsDialogOpen(pDialog); }

void CloseIfOpen(const char16_t* pDialog)
{
    if (IsOpen(pDialog))
        CloseGameDialog(pDialog);
}

// The pointer is dereferenced unchecked, so the user's interface must exist before this is called.
cResourceLevelInterface& Interface() { return *gGame.m_User.m_pResourceInterface; }
int32_t UserPlayer() { return gGame.m_User.m_iPlayerID; }
bool UserActive() { return gGame.IsPlayerActive(UserPlayer()); }
cPlayer* UserHouse() { return UserPlayer() >= 0 ? gGame.GetPlayer(UserPlayer()) : nullptr; }
cKingdomMap* KingdomMapView() { return static_cast<cKingdomMap*>(gGame.GetKingdomMap()); }
cMessageSystem* MessageSystem() { return gGame.GetMessageSystem(); }
cServerArmyList& ArmyList() { return GetServerGame().GetResourceLevel().m_Armies; }
cServerParcelTable& ParcelTable() { return GetServerGame().GetResourceLevel().m_Parcels; }

cVassal* FindVassal(int32_t id) { return id != -1 && g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr; }

cServerResourceArmy* FindArmy(int32_t id) { return id == -1 ? nullptr : ArmyList().GetArmy(id); }

cServerResourceParcel* FindParcel(int32_t id)
{
    return ParcelTable().GetParcel(id);
}

cServerResourceParcel* VassalParcel(const cVassal& vassal) { return FindParcel(vassal.m_iAssignedParcel); }

cServerResourceArmy* KnightArmy(const cVassal& vassal)
{
    // Goes from vassal to knight to army data to army ID, stopping with null at the first missing
    // link.
    const cKnight* pKnight = vassal.m_iKnightID == -1 ? nullptr : GetKnightList().FindKnight(vassal.m_iKnightID);
    const cServerResourceArmyData* pData = pKnight ? pKnight->GetData().GetArmy() : nullptr;
    return pData ? FindArmy(pData->GetID()) : nullptr;
}

// Without the first test, a vassal owned by nobody (-1) would match a user whose player ID is also
// -1.
bool IsUsers(const cVassal& vassal) { return vassal.m_iPlayerID != -1 && vassal.m_iPlayerID == UserPlayer(); }

cMercenary* HiringRecord(const cVassal& vassal)
{
    return vassal.m_iMercenaryID != -1 && g_pMercenarySystem ? g_pMercenarySystem->FindMercenaryByID(vassal.m_iMercenaryID)
                                                             : nullptr;
}

std::u16string RegionName(const cServerResourceParcel* pParcel)
{
    const cParcelRegion* pParcelRegion = pParcel ? pParcel->GetParcelRegion() : nullptr;
    const cRegion* pRegion = pParcelRegion ? pParcelRegion->GetRegion() : nullptr;
    // The name is tested too, because a string must not be built from a null pointer.
    return pRegion && pRegion->GetName() ? pRegion->GetName() : u"";
}
}  // namespace rli
