// The secondary info panel: the tabbed detail panel "RLI_SecondaryInfoPanel"
// beside the resource-level interface. It shows more about the selection of
// the kingdom map: the vassal behind it (tab 0), the parcel he holds (1), the
// army he leads (2), the tactical battles of the user's house (3) and the
// realm (4).
//
// A selection is the resource-level interface's (ID, kind) pair: kind -1
// nothing (ID -1); 0 an army of the user or a knight or mercenary vassal; 1 a
// town or city with its vassal; 2 a church or cathedral; 3 a farm or manor
// house; 4 a vassal chosen from a button; 5 a fief or castle with its knight;
// 6 a parcel without a vassal (the ID is the parcel ID); 7 another house's
// army. For every kind but 6 the ID is a vassal ID.
//
// The interface feeds the panel its selection while it updates
// (UpdateForSelection) and asks it to refresh (Refresh); both do nothing while
// the panel is closed. The tab choices are pure functions of the selection's
// facts (SelectionFacts), so that they can be read as a table.
//
// One program-wide object (GetSecondaryInfoPanel); main thread only. Every
// dialog item is found by its name at each use and a missing one is skipped.
#pragma once

#include <cstdint>

#include "core/GSObject.h"

class cServerResourceArmyData;
class cServerResourceParcel;
class cVassal;
class DlgItem;

class cSecondaryInfoPanel
{
public:
    static constexpr int32_t kTabs = 5;
    enum : int32_t
    {
        TAB_NONE = -1,
        TAB_VASSAL = 0,
        TAB_PARCEL = 1,
        TAB_ARMY = 2,
        TAB_BATTLES = 3,
        TAB_REALM = 4,
    };
    // Bits of EnabledTabs, one per tab.
    static constexpr uint32_t TabBit(int32_t tab) { return 1u << tab; }
    static constexpr uint32_t kAllTabs = 0x1f;

    // What the tab choices read of a selection.
    struct SelectionFacts
    {
        bool bKnownVassal = false;   // the ID is in the vassal table (kinds other than 6)
        bool bHasParcel = false;     // the vassal has an assigned parcel
        bool bMercenary = false;     // the vassal has a mercenary record
        bool bLeadsArmy = false;     // the vassal's knight leads an army
        bool bBattleOpen = false;    // a tactical battle is open
    };
    static SelectionFacts ReadSelection(int32_t id, int32_t kind);
    // The tab the panel opens on.
    static int32_t ChooseOpenTab(int32_t kind, const SelectionFacts& facts);
    // The tab a new selection moves the panel to from the current tab.
    static int32_t ChooseFollowTab(int32_t current, int32_t kind, const SelectionFacts& facts);
    // The tabs that stay enabled for the selection.
    static uint32_t EnabledTabs(int32_t kind, const SelectionFacts& facts);

    bool IsOpen() const;
    // Opens the panel on the tab of the selection (nothing unless the user's
    // house is active); the message log closes.
    void Open(int32_t id, int32_t kind);
    // Open with the resource-level interface's selection.
    void Open();
    void Close();
    void Toggle();
    void SelectTab(int32_t tab);
    void UpdateForSelection(int32_t id, int32_t kind);
    void Refresh(int32_t id, int32_t kind);
    void UpdateTabStates(int32_t id, int32_t kind);
    // The panel is open and the name contains "RLI_SecondaryInfo".
    bool IsPanelDialog(const char16_t* pName) const;

    // ---- the pages
    void ShowVassalPage(int32_t vassalID, bool bForce);
    void ShowParcelPage(int32_t id, bool bForce);
    void ShowArmyPage(int32_t vassalID, bool bForce);
    // Sub-panel 1 farm/manor, 2 town/city, 3 church/cathedral, 4 fief/castle
    // shown with its subtree, the others hidden; -1 hides all four.
    void ShowParcelSubPanel(int32_t n);

    static void ShowVassalName(const cVassal& vassal, const char16_t* pItem);
    static void ShowPowerLevel(const cVassal& vassal, const char16_t* pItem);
    static void ShowHomeRegion(const cVassal& vassal, const char16_t* pItem);
    static void ShowCurrentRegion(const cVassal& vassal, const char16_t* pItem);
    void ShowFarmManorPanel(const cServerResourceParcel& parcel);
    void ShowTownCityPanel(cServerResourceParcel& parcel);
    void ShowChurchCathedralPanel(const cServerResourceParcel& parcel);
    void ShowFiefCastlePanel(const cServerResourceParcel& parcel);
    static void ShowParcelTypeAndLevel(const cServerResourceParcel& parcel);
    static void ShowArmyStatus(const cVassal& vassal, const char16_t* pItem);
    static void ShowStance(const cVassal& vassal, const char16_t* pItem);
    static void ShowSupplyState(const cVassal& vassal, const char16_t* pItem);

    // ---- the lists of the pages (cSecondaryInfoLists.cpp)
    void ShowAbilities(cVassal* pVassal, bool bForce);
    void ShowRequirements(cVassal* pVassal, bool bForce);
    void ShowCompanies(cVassal* pVassal);
    void ShowBattles();
    void ShowRealm();
    void ShowParcelBonuses(cVassal* pVassal, const char16_t* pListItem, bool bForce);
    void ShowArmyBonuses(cVassal* pVassal, const char16_t* pListItem, bool bForce);

    int32_t m_iTab = TAB_NONE;
    uint8_t m_bForceRefresh = 0;

private:
    DlgItem* TabButton(int32_t tab);
    // The selection kind of the last refresh, which the parcel page reads.
    int32_t m_iKind = -1;
    void ClosePage(int32_t tab);
    void OpenPage(int32_t tab);
    // The placement taken on the first refresh.
    bool m_bPlaced = false;
    int32_t m_HomeX = 0, m_HomeY = 0;
    int32_t m_RectA[4] = {}, m_RectB[4] = {};
};

cSecondaryInfoPanel& GetSecondaryInfoPanel();

// The resource-level interface's selection as an (ID, kind) pair, read from
// what the interface keeps of the shown army or parcel.
void GetResourceSelection(int32_t& id, int32_t& kind);
// Once per frame: while the kingdom map is current the panel follows the
// resource-level interface's selection and refreshes.
void UpdateSecondaryInfoPanel();

// opensecondaryinfo, close_secondary_info_panel, selecttab and the paging
// functions of the lists.
extern const GSOperatorEntry g_SecondaryInfoFunctions[];
