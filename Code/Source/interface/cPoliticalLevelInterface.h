// The political screen ("pli_dlg" and its pages): the list of houses with
// their relation and attitude icons, the information page of one house, the
// user's ratings and treasury, the overview's display modes, and the
// diplomatic actions taken from it (declarations, offers, gifts, the answers
// to the offers addressed to the user).
//
// The screen's dialogs are data; their buttons call the script functions of
// g_PoliticalFunctions, which find every item by name at each use and skip a
// step whose item is missing. Nothing here writes a house: every change is a
// request of the current message system. A diplomatic action runs in four
// steps: an action button sets the overview's click mode, a click on the
// overview validates the action (a refusal is posted at once) and queues the
// action's confirmation callback, and the confirmation script calls the send
// function (PLIDeclareWar and its kin), which sends the proposal.
//
// The user owns the one object; GetPoliticalInterface answers it (null
// without a user). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/cDynArray.h"
#include "core/cScrollableList.h"

class cBillboardSprite;
class cMaterial;
class DlgItem;
struct GSOperatorEntry;

// The overview's political click modes.
enum : int32_t
{
    PLI_CLICK_NONE = 0,
    PLI_CLICK_DECLARE_WAR = 1,
    PLI_CLICK_BREAK_ALLIANCE = 2,
    PLI_CLICK_WARN = 3,
    PLI_CLICK_INVITE_ATTACK = 4,
    PLI_CLICK_REQUEST_HELP = 5,
    PLI_CLICK_OFFER_PEACE = 7,
    PLI_CLICK_OFFER_ALLIANCE = 8,
    PLI_CLICK_GIFT = 9,
};

// The relation of a house as the user sees it.
enum : int32_t
{
    USER_RELATION_CRUSADE = 0,  // the user leads a crusade against the house
    USER_RELATION_WAR = 1,      // war, or a crusade the other house leads
    USER_RELATION_PEACE = 2,
    USER_RELATION_ALLY = 3,
    USER_RELATION_NONE = 4,     // the user's own house
};

// The relation of the other house seen from house me (0..4 above).
int32_t UserRelation(int32_t me, int32_t other);
// "T_PLI_Crusade" .. "T_PLI_None"; "T_PLI_None" for another value.
const char16_t* UserRelationToken(int32_t relation);

// The break-alliance page's list: the user's allies, eight rows.
class cPLIBreakAllianceList : public cScrollableList
{
public:
    static constexpr int32_t kRows = 8;
    cPLIBreakAllianceList() : cScrollableList(kRows) {}
    void DrawRow(int32_t row) override;
    void ClearRow(int32_t row) override;
    void Fill() override;
    void SetScrollButtons(bool canScrollUp, bool canScrollDown) override;
};

class cPoliticalLevelInterface
{
public:
    static constexpr int32_t kHouseRows = 8;
    static constexpr int32_t kRelationLists = 5;
    static constexpr int32_t kHeraldrySlots = 6;
    static constexpr int32_t kColorPanels = 6;
    static constexpr int32_t kAgreementRows = 8;
    static constexpr int32_t kMarkerSprites = 12;
    // The marker of a parcel's placed site and of an army in combat.
    static constexpr int32_t kSiteMarker = 10;
    static constexpr int32_t kArmyMarker = 11;

    cPoliticalLevelInterface();
    ~cPoliticalLevelInterface();
    cPoliticalLevelInterface(const cPoliticalLevelInterface&) = delete;
    cPoliticalLevelInterface& operator=(const cPoliticalLevelInterface&) = delete;

    // ---- the house list and the information page
    void PopulateNobleHouseMainScreen();
    // Down moves by 7, up by 8; nothing with fewer than eight houses.
    void ScrollHouseButtonsDown();
    void ScrollHouseButtonsUp();
    void ShowRelationIcon(DlgItem* pButton, int32_t a, int32_t b);
    static void ShowAttitudeIcon(DlgItem* pButton, int32_t mode);
    void UpdateStateIcon(DlgItem* pButton);
    void UpdateAttitudeButton(DlgItem* pButton, int32_t house);
    void ShowHouseInfo(int32_t house);
    void BuildRelationLists(int32_t house);
    int32_t GetListCount(int32_t list) const;
    int32_t GetListHouse(int32_t list, int32_t index) const;
    void ScrollListLeft(int32_t list);
    void ScrollListRight(int32_t list);
    void UpdateHeraldryButton(const char16_t* pName, int32_t slot, int32_t list);
    void UpdateHeraldryRow(int32_t list, const char16_t* pPattern);
    void UpdateAllHeraldryRows();
    void FillTitleListbox();
    void UpdatePoliticalRatings();
    void UpdateAvailableGold();
    void RenderHouseColorPanel(int32_t panel);
    void FillHouseColorPanels();
    void RefreshOpenScreens();
    // Closes the screen and its pages and goes back to the kingdom view.
    void Close();
    // The same without reopening the kingdom view (the combat panel opens).
    void CloseForCombatPanel();
    // A game cleaned up: the list scroll offsets 0, the offer rows emptied.
    void Reset();
    void DrawArmyMarker(int32_t x, int32_t y);
    void DrawParcelMarker(int32_t parcel, int32_t x, int32_t y, int32_t second);

    // ---- diplomatic actions
    void OnOverviewClick(int32_t mode, int32_t parcel, int32_t owner, int32_t user);
    void UpdateAgreementScreen();
    void UpdateBreakAllianceScreen();
    // Selects or deselects the offer of agreement row k.
    void SelectAgreementRow(int32_t row);
    // Answers the selected offer (accept or refuse).
    void AnswerSelectedAgreement(bool bAccept);

    // The agreement IDs of the rows of the agreement screen (an ID, not a
    // pointer: an answered agreement may be freed by the time the answer
    // returns).
    cDynArray<int32_t> m_aAgreements;
    int32_t m_iHouseScroll = 0;
    int32_t m_aiListScroll[kRelationLists] = {};
    cMaterial* m_apColorPanelMaterial[kColorPanels] = {};
    std::unique_ptr<cBillboardSprite> m_pColorPanelSprite;
    DlgItem* m_pColorPanelItem = nullptr;
    cDynArray<int32_t> m_aWarHouses, m_aCrusadeHouses, m_aPeaceHouses, m_aAllyHouses;
    int32_t m_iSelectedAgreement = -1;
    uint8_t m_bShowArmies = 0;
    uint8_t m_bShowHouses = 1;
    uint8_t m_bShowParcels = 0;

private:
    const cDynArray<int32_t>* List(int32_t list) const;
    void CloseDialogs();
};

// The user's political interface; null without a user.
cPoliticalLevelInterface* GetPoliticalInterface();

// The user's attitude (fighting mode) toward each house as the screen shows it.
extern int32_t gPLIAttitudeCache[16];
// The overview markers: ten parcel-class markers, the placed site, the army.
extern cBillboardSprite* gPLIMarkerSprites[cPoliticalLevelInterface::kMarkerSprites];
// The house the gift dialog is open for, -1 none.
extern int32_t gPLIGiftTarget;
extern cPLIBreakAllianceList gPLIBreakAllianceList;

// The overview's political click mode (0 without a kingdom overview).
int32_t GetPoliticalClickMode();
// False without a kingdom overview.
bool SetPoliticalClickMode(int32_t mode);

// The house model's calls; each acts only for the local user's house and only
// on the pages that are open.
void PLIOnTreasuryChanged(int32_t player);
void PLIOnHouseLeftGame(int32_t player);
void PLIOnRelationsChanged();
void PLIOnAgreementsChanged(int32_t from, int32_t to);
void PLIOnRatingsChanged(int32_t player);

// Sends a new agreement of the type from the proposer to the other house
// with the three further values (duration none).
void SendAgreementProposal(int32_t type, int32_t from, int32_t to, int32_t value1, int32_t value2, int32_t value3);
// Sends the answer to the agreement of the ID; nothing for -1.
void SendAgreementResponse(int32_t agreement, bool bAccept);

// The political screen's script functions.
extern const GSOperatorEntry g_PoliticalFunctions[];
