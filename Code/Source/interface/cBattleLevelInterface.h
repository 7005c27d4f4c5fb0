// The battle-level interface of the local user: what the player sees and uses
// during a tactical battle.
//
// The company strip of "Battle_Interface_dlg1" shows up to ten panels, one per
// company of the user ("Bli_companyInfo0" .. 9), scrolled in steps of eight
// and sorted by one of six orders; the selection of companies (click, toggle,
// same type, box, ten company groups); the knight block of a single selected
// company; the six action buttons (cBattleLevelActionButton.h); the questions
// whether the player may withdraw or surrender.
//
// One object exists, owned by the current User; the script functions reach it
// through the user. It reads the battle as the client shows it (the current
// client battle and its company records) and every order is a request of the
// current message system. Dialog items are found by name at each use; a
// missing item is skipped.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

class cByteReader;
class cByteWriter;
class cClientBattle;
class cClientCompany;
class cUnitType;

// The unit classes of the strip: troops below the cauldron, siege engines from
// the tower on.
constexpr int32_t kBLICauldronClass = 5;
constexpr int32_t kBLIFirstSiegeClass = 6;

// 0 lists the user's troop companies in the strip, 1 the siege companies.
extern uint8_t gBLIShowSiege;
// The company IDs a loaded game had selected, until the selection is restored.
extern std::set<int32_t> gBLISavedSelection;
// The bitmaps of the strip and the rating panel: 0..3 the engagement markers
// (melee, ranged, holding, routed), 4 + class the rating images.
extern const char16_t* const gBLIImageNames[10];
// The unit portrait is shown (one company selected); the rating panel's.
extern uint8_t gBLIShowUnitPortrait;

// The morale class code of a morale percentage: up to 50 Panic (1), 60 Weak
// (0), 70 Low (2), 80 Average (5), 90 High (3), above Fanatical (4).
int32_t MoraleClassCode(int32_t iMoralePercent);
// The unit class of a company (its server company's, else its unit type's).
int32_t CompanyUnitClass(const cClientCompany& company);
// The user's player owns the company.
bool IsUserCompany(const cClientCompany& company);

class cBattleLevelInterface;

// One of the ten company groups of a client battle: the IDs of the companies
// it was saved with, in list order (the battle keeps them, grow step 4).
class cCompanyGroup
{
public:
    cCompanyGroup(cClientBattle& battle, int32_t iIndex);
    // Emptied, then the ID of every selected company of the user with living units.
    void Save();
    // Deselect all, then every company of the group the battle still has.
    void Select(cBattleLevelInterface& ui) const;
    // The view centred on the first company of the group with living units
    // (unless the camera is blocked).
    void CenterView() const;

private:
    cClientBattle& m_Battle;
    int32_t m_iIndex;
};

class cBattleLevelInterface
{
public:
    static constexpr int32_t kSaveVersion = 1;
    static constexpr int32_t kPanels = 10;
    static constexpr int32_t kScrollStep = 8;
    static constexpr int32_t kGroups = 10;
    static constexpr int32_t kSortOrders = 6;

    cBattleLevelInterface();

    // Focus none, sort order 0, no last group, not scripted, the saved
    // selection emptied, troops shown (also when a new game starts).
    void Reset();
    // The chunk "GameBattleInterface".
    void Save(cByteWriter& out) const;
    // False for a chunk cut before its fixed fields; the IDs are read to the
    // end mark or the chunk's end.
    bool Load(cByteReader& in);
    // Once the loaded game's client objects exist: the saved selection and
    // focus found again in the current battle.
    void RestoreSelection();

    // Per frame on the combat map: the strip rebuilt when asked for, the
    // rating panel kept to a single selection, the secondary info panel shown.
    void Update();
    // The next frame's update rebuilds the strip (the battle ticked).
    void RequestRefresh() { m_bRefreshPending = 1; }
    // Rebuilds the strip for the sort order and the shown kind (0 troops, 1
    // siege), then the action buttons, the knight block and the toggles.
    void UpdateCompanyPanels(int32_t iSortOrder, int32_t iShowSiege);
    void SortAndRefresh(int32_t iSortOrder);
    // Asking for the current ascending order again takes the descending one.
    int32_t SetSortOrder(int32_t iRequested);
    // Eight companies left or right, kept within the list.
    void Scroll(bool bLeft);

    // ---- selection
    void ClickCompany(cClientCompany* pCompany);
    // The box selection's: no cauldrons, nothing blocked, nothing twice.
    void AddToSelection(cClientCompany* pCompany);
    void DeselectAll();
    void SelectUnitType(int32_t iUnitTypeID);
    void SaveGroup(int32_t iGroup);
    void SelectGroup(int32_t iGroup);
    // Centres the combat map's view on the first selected company of the user.
    void GotoSelectedCompany();
    // The house of the first company of the current battle led by the vassal's
    // knight; -1 for none.
    int32_t GetCompanyOwnerByVassal(int32_t iVassalID) const;

    // ---- action buttons (cBattleLevelActionButton.cpp)
    void PressActionButton(int32_t iIndex);
    void UpdateActionButtons();
    // The action buttons and the items the scripts disabled.
    void RefreshButtons() { UpdateActionButtons(); }

    // ---- the rating panel, the unit portrait and the formation dialog
    void UpdateCombatRating(cClientBattle* pBattle, cClientCompany* pCompany);
    void DrawUnitPortrait();
    void ChangeFormation(int32_t iCompanyID, int32_t iFormation);
    void UseFormationSlot(int32_t iSlot);
    void HideFormationButtons();

    // The list the strip shows for the order and kind (the user's companies
    // with living units, no cauldrons), sorted; answers how many companies of
    // the user with living units are selected (cauldrons not counted, both
    // kinds) and gives the first of them.
    int32_t BuildStripList(int32_t iSortOrder, int32_t iShowSiege, std::vector<cClientCompany*>& list,
                           cClientCompany*& pSingle) const;
    // The index into the strip list of the company panel i shows; -1 for a
    // scroll button or an empty panel.
    int32_t PanelCompanyIndex(int32_t iPanel) const;
    const std::vector<cClientCompany*>& GetStripList() const { return m_StripList; }
    // The combat map's view centred on the company unless the camera is blocked.
    static void CenterOnCompany(const cClientCompany& company);

    // The strip scrolled back to its first company.
    void ResetListPosition() { m_iScrollOffset = 0; }
    void SetScripted(bool b) { m_bScripted = b ? 1 : 0; }

    // The F keys' list kinds of the combat map.
    void SetListKind(int32_t iKind) { m_iListKind = iKind; }
    int32_t GetListKind() const { return m_iListKind; }

    uint8_t m_bScripted = 0;
    int32_t m_iCompanyCount = 0;
    int32_t m_iScrollOffset = 0;
    cClientCompany* m_pFocusCompany = nullptr;
    uint8_t m_iSortOrder = 0;
    int32_t m_iLastGroup = -1;
    const cUnitType* m_pPortraitUnitType = nullptr;

    // The focus company's ID a loaded game gave, until the selection is restored.
    int32_t m_iSavedFocusID = -1;
    int32_t m_iListKind = 0;
    uint8_t m_bRefreshPending = 0;

private:
    std::vector<cClientCompany*> m_StripList;  // the strip built last
};

// The battle grid's display mode: 0 off, then 2 and 3 (Ctrl+G cycles them).
int32_t& BattleGridDisplayMode();
