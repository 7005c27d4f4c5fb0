// Small operations of the kingdom-map screen on its named dialog items. A
// null item (no dialog manager, no item of the name) is skipped by each.
#pragma once

#include <cstdint>
#include <string>

class cKingdomMap;
class cMessageSystem;
class cMercenary;
class cPlayer;
class cResourceLevelInterface;
class cServerArmyList;
class cServerParcelTable;
class cServerResourceArmy;
class cServerResourceParcel;
class cVassal;
class DlgItem;

namespace rli
{
DlgItem* Item(const char16_t* pName);
// "<prefix><n><suffix>", e.g. ("rli_info_", 4, "_slider").
DlgItem* Item(const char16_t* pPrefix, int32_t n, const char16_t* pSuffix = u"");
// The item of information row 0..11 ("rli_info_<row + 1>") and its companions.
DlgItem* RowItem(int32_t row, const char16_t* pSuffix = u"");
std::u16string Number(int32_t n);

void Show(DlgItem* pItem, bool bShow);
// Hidden or shown with every child.
void ShowTree(DlgItem* pItem, bool bShow);
// The item's bitmaps detached; then the named bitmap attached when given.
void SetBitmap(DlgItem* pItem, const char16_t* pBitmap);
void AddBitmap(DlgItem* pItem, const char16_t* pBitmap);
// The balloon help as a text token (null removes it).
void SetHelpToken(DlgItem* pItem, const char16_t* pToken);
// The balloon help as plain text.
void SetHelpText(DlgItem* pItem, const std::u16string& text);
void SetText(DlgItem* pItem, const std::u16string& text);
void SetTextToken(DlgItem* pItem, const char16_t* pToken);
// Button states: 0 normal, 2 pressed (held, item flag 0x800), 3 disabled.
int32_t GetButtonState(const DlgItem* pItem);
void SetButtonState(DlgItem* pItem, int32_t state);
void Press(DlgItem* pItem);
void Release(DlgItem* pItem);
bool IsDisabled(const DlgItem* pItem);
void Enable(DlgItem* pItem, bool bEnable);
bool IsOpen(const char16_t* pDialog);
void CloseIfOpen(const char16_t* pDialog);

// The besieged flag of a parcel's data, which also closes its hiring.
constexpr uint32_t kParcelBesieged = 0x80;

// The game objects the screen reads (null for an unknown ID).
cResourceLevelInterface& Interface();
int32_t UserPlayer();
// The user's player is in the game; his house (null none).
bool UserActive();
cPlayer* UserHouse();
cKingdomMap* KingdomMapView();
// The current message system (null none).
cMessageSystem* MessageSystem();
cServerArmyList& ArmyList();
cServerParcelTable& ParcelTable();
cVassal* FindVassal(int32_t id);
cServerResourceArmy* FindArmy(int32_t id);
// Parcel IDs 0..499 only.
cServerResourceParcel* FindParcel(int32_t id);
// The parcel the vassal holds (0..499), null none.
cServerResourceParcel* VassalParcel(const cVassal& vassal);
// The army of the vassal's knight, null none.
cServerResourceArmy* KnightArmy(const cVassal& vassal);
// The vassal is the user's.
bool IsUsers(const cVassal& vassal);
// The hiring record of a vassal for hire, null none.
cMercenary* HiringRecord(const cVassal& vassal);
// The region name of the parcel, empty without one.
std::u16string RegionName(const cServerResourceParcel* pParcel);
}  // namespace rli
