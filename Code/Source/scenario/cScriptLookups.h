// The look-ups the script interface's operations share: dialog items and
// buttons by a library's 8-bit name, knights and their armies, parcels, and
// holding a waiting script. Each answers null for a name or ID that names
// nothing.
#pragma once

#include <string>

#include "core/TextUtil.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cIEScript.h"

namespace scriptlookup
{
constexpr int32_t kParcelSlots = 500;

// The dialog item of an 8-bit name, open dialogs searched too; null when the
// dialog system is not up or knows no such item.
inline DlgItem* FindDialogItem(const char* pName, std::u16string& name)
{
    if (!pName || !g_pDlgSys)
        return nullptr;
    name = WidenBytes(pName);
    return g_pDlgSys->FindItem(name.c_str(), true);
}

inline DlgItem* FindDialogItem(const char16_t* pName)
{
    return pName && g_pDlgSys ? g_pDlgSys->FindItem(pName, true) : nullptr;
}

inline DlgButton* FindButton(const char16_t* pName)
{
    DlgItem* pItem = FindDialogItem(pName);
    return pItem && pItem->GetItemType() == DLG_KIND_BUTTON ? static_cast<DlgButton*>(pItem) : nullptr;
}

// Sets an item's text to a text key, shown in the current language.
inline void SetItemTextKey(const char16_t* pItem, const std::u16string& key)
{
    if (DlgItem* p = FindDialogItem(pItem))
        p->SetText(key.c_str(), true, true);
}

// Holds a script with one wait added.
inline void HoldScript(cIEScript*& pHeld, cIEScript* pScript)
{
    pHeld = pScript;
    if (pScript)
        pScript->AddWait();
}

// Lets the held script go on and forgets it.
inline void ReleaseScript(cIEScript*& pHeld)
{
    if (cIEScript* p = pHeld)
    {
        pHeld = nullptr;
        p->ReleaseWait();
    }
}

// Holds the new script in place of the one held so far, which goes on.
inline void ReplaceHeldScript(cIEScript*& pHeld, cIEScript* pScript)
{
    if (pHeld == pScript)
        return;   // it already waits
    ReleaseScript(pHeld);
    HoldScript(pHeld, pScript);
}

inline const cKnightData* FindKnight(int32_t iKnight)
{
    const cKnight* pKnight = GetKnightList().FindKnight(iKnight);
    return pKnight ? &pKnight->GetData() : nullptr;
}

inline cServerResourceArmyData* FindKnightArmy(int32_t iKnight)
{
    const cKnightData* pData = FindKnight(iKnight);
    return pData ? pData->GetArmy() : nullptr;
}

inline cServerResourceParcel* FindParcel(int32_t iParcel)
{
    if (iParcel < 0 || iParcel >= kParcelSlots || !g_pServerParcelTable)
        return nullptr;
    return g_pServerParcelTable->GetParcel(iParcel);
}
}  // namespace scriptlookup
