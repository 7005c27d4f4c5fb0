// The state behind the kingdom-map screen of the local user: what is selected
// (a vassal, an army, a parcel, a mercenary: an ID and a selection kind), what
// the strip of ten portrait panels at the bottom lists and how it is sorted
// and scrolled, the twelve information rows that describe the selection
// (cResourceInterfaceInfo), the bar of up to five action buttons
// (cResourceLevelActionButton) and the title bar.
//
// Selection kinds (m_iSelectionKind) and what m_iSelectedID names:
//   -1 nothing; 0 an army of one company (its leading knight's vassal), a
//   knight, a mercenary captain or a siege engineer; 1 a burgher or a town or
//   city parcel's vassal; 2 a clergyman or a church or cathedral's vassal; 3 a
//   serf or a farm or manor house's vassal; 4 a mercenary for hire; 5 a fief or
//   castle parcel's vassal; 6 a parcel without vassal (the parcel ID); 7 an army
//   of several companies (its leading knight's vassal).
// Show types (m_iShowType): -1 nothing, 0 vassals, 1 armies, 2 mercenaries for
// hire, 3 the companies of the selected army.
//
// The army and parcel the kingdom map shows (m_iSelectedArmy,
// m_iSelectedParcel, by ID) are kept beside the selection: a selection that
// came from elsewhere clears them.
//
// Every lookup by ID tolerates an unknown ID: the row is hidden, the selection
// cleared or the operation does nothing. The dialog items are looked up by
// name each time; a missing item is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cBaseMap;
class cByteReader;
class cByteWriter;
class cCastleLayoutEntry;
struct cKnightCompany;
class cResourceInterfaceModel;
class cResourceLevelActionButton;
class cServerResourceArmy;
class cServerResourceParcel;
class cVassal;
class DlgItem;

class cResourceLevelInterface
{
public:
    static constexpr int32_t kPanelCount = 10;
    static constexpr int32_t kInfoRowCount = 12;
    static constexpr int32_t kSaveVersion = 5;
    static constexpr int32_t kPanelHomeX = 266, kPanelStepX = 37, kPanelHomeY = 542;

    enum : int32_t
    {
        KIND_NONE = -1,
        KIND_ARMY = 0,
        KIND_TOWN = 1,
        KIND_CHURCH = 2,
        KIND_FARM = 3,
        KIND_MERCENARY = 4,
        KIND_FIEF = 5,
        KIND_EMPTY_PARCEL = 6,
        KIND_LARGE_ARMY = 7,
    };
    enum : int32_t
    {
        SHOW_NONE = -1,
        SHOW_VASSALS = 0,
        SHOW_ARMIES = 1,
        SHOW_MERCENARIES = 2,
        SHOW_COMPANIES = 3,
    };

    cResourceLevelInterface();
    ~cResourceLevelInterface();
    cResourceLevelInterface(cResourceLevelInterface&&) noexcept;
    cResourceLevelInterface& operator=(cResourceLevelInterface&&) noexcept;

    // A new game: show type 0, enabled, unlocked, nothing selected, sort order
    // 0, the reselection and ransom lists emptied, the panels hidden.
    void Reset();

    // ---- selection
    // Closes "Upgrade_Castle_Panel" when another object is selected; stores
    // both and asks for a refresh.
    void SetSelection(int32_t id, int32_t kind);
    // SetSelection (-1, -1) unless the selection is locked.
    void ClearSelection();
    void SelectParcel(const cServerResourceParcel* pParcel);
    void SelectArmy(const cServerResourceArmy* pArmy);
    void SelectVassal(const cVassal* pVassal);
    // The kingdom map's selection by ID: the object is shown and selected.
    void SelectArmy(int32_t army);
    void SelectParcel(int32_t parcel);
    // The parcel shown, else the army shown, -1 none.
    int32_t GetSelectedObject() const { return m_iSelectedParcel >= 0 ? m_iSelectedParcel : m_iSelectedArmy; }
    // The selection's vassal while he holds no parcel (or is a mercenary for
    // hire); null for an empty parcel or an assigned vassal.
    cVassal* GetSelectedVassal() const;
    // Kinds 0 and 7: the army of the selected vassal's knight.
    cServerResourceArmy* GetSelectedArmy() const;
    // Kind 6: the parcel; kinds 1, 2, 3 and 5: the selected vassal's parcel.
    cServerResourceParcel* GetSelectedParcel() const;
    // The vassal of the selection ID (any kind but 6), null none.
    cVassal* GetSelectionVassal() const;

    // ---- the strip
    void SetShowType(int32_t type);
    void SetVassalGroup(int32_t group);
    void NextSortOrder();
    void SetCompanyToggle(bool bTroops);
    void FillPanelList(int32_t type);
    // The central refresh: rows, buttons, panels and the bar.
    void UpdateMultiPanels();
    void RequestRefresh() { m_bRefreshPending = true; }
    void RefreshIfPending();
    void ScrollPanelsLeft();
    void ScrollPanelsRight();
    // Panel clicks; the panel's user value names the listed object.
    void OnPanelClick(DlgItem* pPanel);
    void OnPanelDoubleClick(DlgItem* pPanel);
    void OnPanelRightClick(DlgItem* pPanel);
    // A vassal panel released on the map (the script function of its drag).
    void DragVassalToParcel(DlgItem* pPanel);

    // ---- objects that change
    void OnObjectRemoved(int32_t player, int32_t id);
    void OnArmyRemoved(int32_t player, const cVassal* pVassal);
    void OnVassalMoved(int32_t vassal, int32_t oldParcel, int32_t newParcel);

    // ---- rows and view
    void RefreshInfoRows();
    void RefreshInfoRow(int32_t row);
    void CenterOnSelection();
    void ShowNextEmptyParcel();
    void UpdateSecondaryInfoPanel();
    void UpdateHouseButtons();
    // "rli_ratings" enabled when disabled; when it stays disabled,
    // "RLI_Empty_Parcel" is enabled.
    void EnableRatingsButton();
    void PauseForGameMenu();

    // ---- a vassal on a parcel
    // A parcel with a vassal already asks first (dialog call 10); otherwise
    // AssignVassalToParcel at once.
    void DropVassalOnParcel(cBaseMap* pMap, int32_t vassal, int32_t x, int32_t y);
    // The parcel under the tile gets the vassal (a request of the message
    // system); then the strip is refreshed.
    void AssignVassalToParcel(cBaseMap* pMap, int32_t vassal, int32_t x, int32_t y);
    void HireSelectedMercenary();

    // ---- the action bar
    void RefreshButtonBar();
    int32_t GetButtonCount() const;
    // Null outside 0 .. count - 1.
    cResourceLevelActionButton* GetButton(int32_t index) const;
    void ExecuteButton(int32_t index);
    void ExecuteAction(cResourceLevelActionButton* pButton);
    void ExecuteArmyButton(int32_t index);
    void ExecuteParcelButton(int32_t index);
    void ExecuteVassalButton(int32_t index);

    // ---- title bar
    void UpdatePlayerGoldAmount();
    void UpdatePlayerFoodAmount();
    void UpdateTitleLocale();
    void UpdateTimeRemaining();
    int32_t FindTimeLimitGoal();

    // ---- save data ("GameResourceInterface")
    void Save(cByteWriter& out) const;
    // False for a chunk cut short or holding a bad count; what was read stays.
    bool Load(cByteReader& in);
    // After a load: the knights' armies read back become the user's selection.
    void RestoreArmySelection();

    // ---- the keyboard's commands
    // The F4 command of the panel (counted; the secondary panel answers it).
    void OnF4Command() { ++m_iF4Commands; }
    // The castle repair and upgrade dialog for the parcel (-1 closed).
    void OpenCastleRepairDialog(int32_t parcel) { m_iCastleRepairParcel = parcel; }
    // The resource-level combat chosen on this screen, -1 none.
    int32_t GetSelectedCombat() const { return m_iSelectedCombat; }

    bool IsSelectedCompany(int32_t vassal) const;
    void ToggleSelectedCompany(int32_t vassal);

    int32_t m_iFirstPanel = 0;
    int32_t m_iPanelCount = 0;
    std::vector<int32_t> m_aPanelItems;
    int32_t m_iShowType = SHOW_VASSALS;

    // ---- the castle upgrade panel and the ransom dialogs (CastleRansomDialogs.cpp)
    // The answer to a castle repair request in single player: the rows of
    // "Upgrade_Castle_Listbox" for a castle parcel of the user's house whose
    // region is not occupied; nothing for another parcel.
    void FillCastleUpgradeList(int32_t parcel);
    // A network client's answer: (layout ID, cost) pairs, layout ID 0 the
    // repair of the present castle.
    void FillCastleUpgradeListFromServer(int32_t parcel, const int32_t* pairs, int32_t count);
    // A row of the layout's display name, its ID as row data and the cost.
    void AddCastleUpgradeRow(const cCastleLayoutEntry& entry, int32_t cost);
    // The client game's ransom notifications: a captor offer (the second
    // value unused) and a captive demand of the house's knights.
    void AddRansomCaptorOffer(int32_t key, int32_t value, int32_t house, const int32_t* knights, int32_t count);
    void AddRansomCaptiveOffer(int32_t key, int32_t value, int32_t house, const int32_t* knights, int32_t count);
    // Shows the offer of the key in its dialog (a timed-out one only tells
    // the honor its executions cost); nothing while a ransom dialog is open.
    void OpenRansomDialog(int32_t key);
    void MarkRansomOfferTimedOut(int32_t key);
    // The knight left the negotiations: out of every offer; an offer left
    // empty is dropped.
    void RemoveKnightFromRansomOffers(int32_t knight);

    bool m_bSelectionLocked = false;
    bool m_bScriptedButtons = false;
    int32_t m_iSelectedID = -1;
    int32_t m_iSelectionKind = KIND_NONE;
    bool m_bEnabled = true;
    int32_t m_iVassalGroup = 0;
    int32_t m_iSortOrder = 0;
    std::array<std::unique_ptr<cResourceInterfaceModel>, kPanelCount> m_apModels;
    bool m_bShowFoodStorage = true;
    bool m_bFoodModeChosen = false;
    int32_t m_iTimeLimitGoal = -1;
    bool m_bShowTroops = true;
    std::vector<int32_t> m_aSelectedCompanies;
    int32_t m_iLastEmptyParcel = -1;
    // A tactical battle chosen on this screen: its combat ID and the values
    // the battle hot key reads.
    int32_t m_iSelectedCombat = -1;
    int32_t m_aBattleValues[3] = {-1, -1, -1};

    // The scenario script's lock of the show type (set with the selection lock).
    bool m_bLocked = false;
    bool m_bRefreshPending = false;
    int32_t m_iF4Commands = 0;
    int32_t m_iCastleRepairParcel = -1;
    int32_t m_iSelectedArmy = -1;
    int32_t m_iSelectedParcel = -1;
    // The last vassal dropped on the map and its tile.
    int32_t m_iAssignObject = -1;
    int32_t m_AssignTile[2] = {-1, -1};
    // The chat button of the panel, shown only in a network game; null until
    // the panel is built.
    DlgItem* m_pChatButton = nullptr;

private:
    bool CanFillPanels() const;
    void HidePanel(int32_t i);
    void DrawVassalPanel(DlgItem* pPanel, int32_t vassal);
    void DrawArmyPanel(DlgItem* pPanel, DlgItem* pBar, int32_t army);
    void DrawCompanyPanel(DlgItem* pPanel, DlgItem* pBar, int32_t key);
    // Whether an agreement of the agreement list is addressed to the player.
    static bool HasPendingAgreements(int32_t player);
    // The company widgets: background, unit bitmap, strength bar, balloon text.
    void DrawCompanyInfo(DlgItem* pPanel, DlgItem* pBar, const cKnightCompany& company);
    void UpdateSortButtons();
    cServerResourceArmy* GetShownArmy() const;
};

// The knights whose armies a loaded game selects again.
extern std::vector<int32_t> gRLIReselectKnights;

// The rank of a vassal type in a sort order 0..3 (types 4 and above: 4).
int32_t GetVassalSortRank(int32_t order, int32_t type);
// Panels order vassals by the rank of their type, then by power level
// (higher first), then by name without regard to case; true when a comes first.
bool CompareVassalsForPanels(int32_t order, const cVassal& a, const cVassal& b);
// Armies in combat first, armies inside a castle building last.
bool CompareArmiesForPanels(const cServerResourceArmy& a, const cServerResourceArmy& b);
// The order of the mercenaries for hire in the panels: by vassal type.
bool CompareMercenariesForPanels(const cVassal& a, const cVassal& b);
