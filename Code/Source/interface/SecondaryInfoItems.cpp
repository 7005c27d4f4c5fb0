/*
 * Gives the secondary info panel null-tolerant steps on dialog items and lookups of the records
 * behind a selection. Callers fetch an item by name and pass it straight to a show, text, bitmap
 * or help step, which ignores null. The text and help steps compare with what the item already
 * holds and write only a difference. The lookups lead from a vassal to his knight and on to the
 * knight's army, passing null on when a link is missing.
 */
#include "interface/SecondaryInfoItems.h"

#include "core/WideFormat.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "interface/User.h"
#include "shell/FrontEndItems.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace secondary_info
{
namespace
{
constexpr int32_t kPhraseChars = 200;
}

DlgItem* Item(const char16_t* pName) { return FindFrontEndItem(pName); }

// The temporary string from WFormat lives until the end of the full expression, so its pointer
// stays valid for the whole lookup.
DlgItem* Item(const char16_t* pFormat, int32_t a) { return Item(WFormat(pFormat, a).c_str()); }

DlgItem* Item(const char16_t* pFormat, int32_t a, int32_t b) { return Item(WFormat(pFormat, a, b).c_str()); }

void Show(DlgItem* pItem, bool bVisible)
{
    if (pItem)
        pItem->SetVisible(bVisible);
}

void ShowText(DlgItem* pItem, const std::u16string& text)
{
    if (!pItem)
        return;
    // An unchanged text is not set again, so that the frame's refresh does
    // not lay the row out anew.
    const char16_t* pOld = pItem->GetText();
    // A token item is rewritten even when its stored string equals the text, because that string
    // was a token and not literal text.
    if (!pOld || pItem->IsTextToken() || text != pOld)
        pItem->SetText(text.c_str(), false, false);
    pItem->SetVisible(true);
}

void ShowToken(DlgItem* pItem, const char16_t* pToken)
{
    if (!pItem)
        return;
    const char16_t* pOld = pItem->GetText();
    // The string view makes this a comparison of characters, not of pointers.
    if (!pOld || !pItem->IsTextToken() || std::u16string_view(pOld) != pToken)
        pItem->SetText(pToken, true, false);
    pItem->SetVisible(true);
}

void SetBitmap(DlgItem* pItem, const char16_t* pBitmap)
{
    if (!pItem || !g_pDlgSys)
        return;
    g_pDlgSys->DetachResourceType(pItem, 0);
    if (pBitmap)
        g_pDlgSys->AssignResource(pItem, pBitmap);
}

void SetHelp(DlgItem* pItem, const char16_t* pToken)
{
    if (!pItem)
        return;
    if (!pToken)
    {
        pItem->DeleteHelp();
        return;
    }
    // Help with the same characters but held as plain text does not match, so it is created again
    // and then marked as a token.
    if (const DlgHelpInfo* pHelp = pItem->GetHelp(); pHelp && pHelp->m_bUseToken && pHelp->m_Text == pToken)
        return;
    pItem->CreateHelp(pToken);
    pItem->GetHelp()->m_bUseToken = 1;
}

std::u16string AmountPhrase(const char16_t* pToken, int32_t amount, int32_t maxAmount)
{
    SetKeywordValue(KEYWORD_DATA_AMOUNT, amount);
    // With maxAmount at -1 the maximum keyword keeps whatever was set before.
    if (maxAmount != -1)
        SetKeywordValue(KEYWORD_DATA_MAX_AMOUNT, maxAmount);
    char16_t buffer[kPhraseChars] = {};
    GetPhraseText(pToken, buffer, kPhraseChars);
    return buffer;
}

int32_t UserHouse() { return g_pUser ? g_pUser->m_iPlayerID : -1; }

cVassal* Vassal(int32_t id) { return g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr; }

cKnightData* KnightOf(const cVassal& vassal)
{
    cKnight* pKnight = vassal.m_iKnightID != -1 ? GetKnightList().FindKnight(vassal.m_iKnightID) : nullptr;
    return pKnight ? &pKnight->GetData() : nullptr;
}

cServerResourceArmyData* ArmyOf(const cVassal& vassal)
{
    const cKnightData* pKnight = KnightOf(vassal);
    return pKnight ? pKnight->GetArmy() : nullptr;
}

cServerResourceParcel* Parcel(int32_t id)
{
    return g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id)
                                                                              : nullptr;
}

const cRegion* RegionOf(const cServerResourceParcel* pParcel)
{
    if (!pParcel)
        return nullptr;
    // The parcel's own region pointer wins; the ID lookup serves only parcels without one.
    return pParcel->m_pRegion ? pParcel->m_pRegion : gGame.GetRegion(pParcel->m_iRegionId);
}
}  // namespace secondary_info
