// The dialog-item steps of the secondary info panel's pages and lists. Every
// item is found by its name at each use ("%d" rows carry the row number); a
// step on an item that does not exist does nothing.
#pragma once

#include <cstdint>
#include <string>

class DlgItem;
class cKnightData;
class cRegion;
class cServerResourceArmyData;
class cServerResourceParcel;
class cVassal;

namespace secondary_info
{
// The item of the name in the open dialog trees, null when there is none.
DlgItem* Item(const char16_t* pName);
// The item of the format with one or two numbers filled in.
DlgItem* Item(const char16_t* pFormat, int32_t a);
DlgItem* Item(const char16_t* pFormat, int32_t a, int32_t b);

void Show(DlgItem* pItem, bool bVisible);
// Shown with the plain text.
void ShowText(DlgItem* pItem, const std::u16string& text);
// Shown with the text of the token.
void ShowToken(DlgItem* pItem, const char16_t* pToken);
// The item's bitmaps detached; then, for a name, that bitmap attached.
void SetBitmap(DlgItem* pItem, const char16_t* pBitmap);
// The item's balloon help: the token's text, or none for null.
void SetHelp(DlgItem* pItem, const char16_t* pToken);
// The token's phrase with the amount keyword (and, unless -1, the maximum
// amount keyword) set, into 200 characters.
std::u16string AmountPhrase(const char16_t* pToken, int32_t amount, int32_t maxAmount = -1);

// The selection's records, null when unknown: the vassal of an ID, his
// knight, the army that knight is in, a parcel 0..499 and its region.
int32_t UserHouse();
cVassal* Vassal(int32_t id);
cKnightData* KnightOf(const cVassal& vassal);
cServerResourceArmyData* ArmyOf(const cVassal& vassal);
cServerResourceParcel* Parcel(int32_t id);
const cRegion* RegionOf(const cServerResourceParcel* pParcel);
}  // namespace secondary_info
