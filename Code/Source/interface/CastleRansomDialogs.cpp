/*
 * Runs the castle upgrade panel and the two ransom dialogs, as functions that the interface
 * scripts call by name. Castle choices come in as list rows that hold a layout ID and a cost text,
 * and go out as construction requests. Ransom offers arrive with a key, wait in the captor or
 * captive list, and are reached through gCurrentRansomOffers while their dialog is shown. Clicks
 * change only an offer's chosen knights and refill the dialog; Send or a decline reports the
 * choice to the message system and then deletes the offer. An offer must be made current before
 * its dialog is filled.
 */
#include "interface/CastleRansomDialogs.h"

#include <cstdlib>
#include <string>

#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "interface/User.h"
#include "interface/cRansomOffer.h"
#include "interface/cUIMessageSystem.h"
#include "net/cMessageSystem.h"
#include "render/cBillboardSprite.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceCastleParcel.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

// FillCastleUpgradeList looks these up by file name and adds their rows in this order, so the
// order here is the order on screen.
const char16_t* const kStandardCastleLayouts[kStandardCastleLayoutCount] = {
    u"Castle_Wood_S_1.cas",  u"Castle_Wood_S_2.cas",  u"Castle_Wood_L_1.cas",  u"Castle_Stone_S_1.cas",
    u"Castle_Stone_S_2.cas", u"Castle_Stone_M_1.cas", u"Castle_Stone_M_2.cas", u"Castle_Stone_M_3.cas",
    u"Castle_Stone_L_1.cas", u"Castle_Stone_L_2.cas", u"Castle_Stone_L_3.cas",
};

namespace
{
constexpr int32_t kRansomUnderflow = 6;
// Parcel-data flag: the parcel is the site of a combat.
constexpr uint32_t kCombatSiteFlag = 0x80;
// Callback number that AddRansomCaptiveOffer queues, with the offer's key and second value as
// arguments.
constexpr int32_t kRansomDemandCall = 50;
constexpr const char16_t* kRansomSound = u"Audio\\Res - Interface\\RLFXRansom.wav";
constexpr int32_t kRansomSoundVolume = 80;

// Names under which the panels, lists and edit fields are looked up.
constexpr const char16_t* kUpgradePanel = u"Upgrade_Castle_Panel";
constexpr const char16_t* kUpgradeList = u"Upgrade_Castle_Listbox";
constexpr const char16_t* kCaptorDialog = u"Ransom_Captor_Dialog";
constexpr const char16_t* kCaptorList = u"Ransom_Captor_Offer_Listbox";
constexpr const char16_t* kCaptorPenalty = u"Ransom_Captor_Penalty_Edit";
constexpr const char16_t* kCaptorKey = u"Ransom_Captor_Key";
constexpr const char16_t* kCaptiveDialog = u"Ransom_Captive_Dialog";
constexpr const char16_t* kCaptiveList = u"Ransom_Captive_Ransom_Listbox";
constexpr const char16_t* kCaptiveTotal = u"Ransom_Captive_Total_Crowns_Edit";
constexpr const char16_t* kCaptiveSend = u"Ransom_Captive_Send";
constexpr const char16_t* kCaptiveKey = u"Ransom_Captive_Key";

cMessageSystem* RansomMessages() { return gGame.GetMessageSystem(); }
int32_t RansomUserID() { return g_pUser->m_iPlayerID; }

int32_t RansomUserCrowns()
{
    const cPlayer* house = gGame.GetPlayer(RansomUserID());
    return house ? house->GetTreasury() : 0;
}

// A token without text is shown as the token itself, so the caller never gets null for a valid
// token.
const char16_t* RansomTokenText(const char16_t* pToken)
{
    const char16_t* pText = DlgSys::GetTokenText(pToken);
    return pText ? pText : pToken;
}

// A number operand; false (error 6 or 14 raised) otherwise.
bool PopRansomNumber(GSInterpreter* p, int32_t& out)
{
    out = 0;
    if (p->OperandCount() < 1)
    {
        // The operand count is tested first, so an empty stack raises the underflow error here and
        // PopInteger deals only with an operand that exists.
        p->RaiseErrorCode(kRansomUnderflow);
        return false;
    }
    return p->PopInteger(out);
}

// The cast gives null for a parcel that is no castle as well as for a missing one, so callers need
// a single test.
cServerResourceCastleParcel* UpgradeCastleParcel(int32_t id)
{
    return dynamic_cast<cServerResourceCastleParcel*>(GetServerGame().GetResourceLevel().m_Parcels.GetParcel(id));
}

// Null while there is no vassal system; callers treat that like an unknown vassal.
const cVassal* RansomVassal(int32_t id) { return g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr; }

// The preview's loss as a message box of the token, while the user plays.
void ShowTimeoutBox(const cRansomOffer& offer, const char16_t* pToken)
{
    if (!gGame.IsPlayerActive(RansomUserID()))
        return;
    // The box gets its own copy of the keyword values with only the amount replaced, so the
    // current values are not changed here. The amount is cut to a whole number: a loss of 3.75 is
    // shown as 3.
    int32_t keywords[kPhraseKeywordCount];
    SaveKeywordValues(keywords);
    keywords[KEYWORD_DATA_AMOUNT] = int32_t(PreviewExecutionHonorLoss(offer.m_Knights));
    QueueMessageBoxCall(pToken, true, false, keywords, false);
}

constexpr const char16_t* kCaptorTimeout = u"T_Ransom_Hostages_Timeout";
constexpr const char16_t* kCaptiveTimeout = u"T_Random_Captives_Timeout";

// Fills the dialog's list with the offer's knights (name, cost, what becomes
// of him) and answers the total cost of the marked knights.
int32_t FillKnightList(const char16_t* pList, const char16_t* pKeyItem, const cRansomOffer& offer,
                       const char16_t* pUnchosenToken)
{
    // The list is rebuilt from nothing on each call, so every change to the chosen knights can
    // simply be followed by a refill.
    FrontEndList list(pList);
    list.Clear();
    int32_t total = 0;
    for (int32_t knight : offer.m_Knights)
    {
        const cVassal* vassal = RansomVassal(knight);
        // An unknown vassal still gets a row, with an empty name and cost 0, so the rows match the
        // offer's knights one for one.
        const char16_t* pName = vassal && vassal->GetName() ? vassal->GetName() : u"";
        // The knight's ID is the row's data; ToggleSelectedKnight reads it back to know whom the
        // row stands for.
        const int32_t row = list.Add(pName, knight);
        const int32_t cost = RansomCostOfVassal(knight);
        const bool bChosen = offer.IsChosen(knight);
        // Only chosen knights count: with costs 100 and 250 and just the second one chosen, both
        // costs are listed but the total is 250.
        if (bChosen)
            total += cost;
        list.SetColumnText(row, 1, WFormat(u"%d", cost).c_str());
        list.SetColumnText(row, 2, RansomTokenText(bChosen ? u"T_Ransom" : pUnchosenToken));
    }
    SetFrontEndItemText(pKeyItem, WFormat(u"%d", offer.m_iKey).c_str(), false);
    return total;
}

// Fills the captor's dialog from the current offer. The total from FillKnightList is not used
// here; the figure shown is the honor lost by executing the knights left unchosen.
void PopulateCaptor()
{
    const cRansomOffer* offer = gCurrentRansomOffers.m_pCaptor;
    if (!offer)
        return;
    FillKnightList(kCaptorList, kCaptorKey, *offer, u"T_Execute");
    // The complement of the chosen knights, built anew each time because the preview takes a plain
    // list of those to be executed.
    std::vector<int32_t> executed;
    for (int32_t knight : offer->m_Knights)
        if (!offer->IsChosen(knight))
            executed.push_back(knight);
    SetFrontEndItemText(kCaptorPenalty, WFormat(u"%.02f", double(PreviewExecutionHonorLoss(executed))).c_str(),
                        false);
}

// Adds up the costs from the offer itself and not from the listbox, so Send can check the sum
// without touching the dialog.
int32_t ChosenTotal(const cRansomOffer& offer)
{
    int32_t total = 0;
    for (int32_t knight : offer.m_Chosen)
        total += RansomCostOfVassal(knight);
    return total;
}

// Fills the captive's dialog and sets the Send button by what the user can pay. A total equal to
// the treasury is allowed: with 300 crowns, 300 enables the button and 301 disables it.
void PopulateCaptive()
{
    const cRansomOffer* offer = gCurrentRansomOffers.m_pCaptive;
    if (!offer)
        return;
    const int32_t total = FillKnightList(kCaptiveList, kCaptiveKey, *offer, u"T_Abandon");
    SetFrontEndItemText(kCaptiveTotal, WFormat(u"%d", total).c_str(), false);
    EnableFrontEndButton(kCaptiveSend, RansomUserCrowns() >= total);
}

// The shown offer of a dialog with its fill.
struct sRansomSide
{
    // A function and not a stored pointer, because the current offer changes while these constant
    // records stay; it answers null when no offer is shown.
    cRansomOffer* (*shown)();
    const char16_t* pList;
    void (*populate)();
};
// The two sides differ only in these three values, which lets the toggle and choose-all handlers
// share their code.
const sRansomSide kCaptorSide{[] { return gCurrentRansomOffers.m_pCaptor; }, kCaptorList, PopulateCaptor};
const sRansomSide kCaptiveSide{[] { return gCurrentRansomOffers.m_pCaptive; }, kCaptiveList, PopulateCaptive};

// Flips the choice of the knight in the selected row and refills the dialog, so the costs, labels
// and totals follow. Nothing is sent until Send is clicked.
void ToggleSelectedKnight(const sRansomSide& side)
{
    cRansomOffer* offer = side.shown();
    FrontEndList list(side.pList);
    const int32_t row = list.Selected();
    // A click with no row selected, or after the offer has gone, changes nothing.
    if (!offer || row < 0)
        return;
    offer->ToggleChosen(list.Data(row));
    side.populate();
}

void ChooseAll(const sRansomSide& side, bool bAll)
{
    cRansomOffer* offer = side.shown();
    if (!offer)
        return;
    // Choosing all copies the whole knight list, so the result does not depend on what was toggled
    // before; choosing none leaves an empty list.
    offer->m_Chosen = bAll ? offer->m_Knights : std::vector<int32_t>{};
    side.populate();
}

// ---- script functions ----------------------------------------------------------------

int32_t SF_OnUpgradeCastleOpen(GSInterpreter*)
{
    const cServerResourceParcel* parcel = g_pUser->m_pResourceInterface->GetSelectedParcel();
    if (!parcel || parcel->GetKind() != cServerResourceParcel::KIND_CASTLE ||
        (parcel->GetParcelData().m_uFlags & kCombatSiteFlag))
        return 0;
    // Emptied before the request, so rows of a castle selected earlier do not stay in the list.
    FrontEndList(kUpgradeList).Clear();
    if (cMessageSystem* ms = RansomMessages())
        ms->RequestCastleRepair(parcel->GetId());
    return 0;
}

// Sends the selected row as a construction request, then closes the panel. The panel closes even
// when no row was selected and nothing was sent.
int32_t SF_OnUpgradeCastleOk(GSInterpreter*)
{
    FrontEndList list(kUpgradeList);
    const int32_t row = list.Selected();
    const cServerResourceParcel* parcel = g_pUser->m_pResourceInterface->GetSelectedParcel();
    if (row >= 0 && parcel && RansomMessages())
    {
        // The row keeps its cost only as text in column 1, so the number is parsed back from
        // there; a missing text counts as 0.
        const char16_t* pCost = nullptr;
        if (DlgItem* pItem = list.Item(); pItem && pItem->GetItemType() == DLG_KIND_LISTBOX)
            pCost = static_cast<DlgListbox*>(pItem)->GetItemColumnText(row, 1);
        RansomMessages()->RequestStartCastleConstruction(parcel->GetId(), list.Data(row), pCost ? LeadingInteger(pCost) : 0);
    }
    // The panel is closed only if it is open.
    if (DlgItem* pPanel = FindFrontEndItem(kUpgradePanel); pPanel && pPanel->IsOpen())
        g_pDlgSys->CloseAsScript(pPanel);
    return 0;
}

// The cost of the selected upgrade row, -1 without one.
int32_t SelectedUpgradeCost(FrontEndList& list)
{
    // -1 keeps "nothing selected" apart from a real cost of 0, which a row without cost text also
    // yields.
    const int32_t row = list.Selected();
    DlgItem* pItem = list.Item();
    if (row < 0 || !pItem || pItem->GetItemType() != DLG_KIND_LISTBOX)
        return -1;
    const char16_t* pCost = static_cast<DlgListbox*>(pItem)->GetItemColumnText(row, 1);
    return pCost ? LeadingInteger(pCost) : 0;
}

int32_t SF_UpdateCastleUpgradeOkButton(GSInterpreter* p)
{
    const char16_t* pButton = p->PopString();
    if (!pButton)
        return 0;
    FrontEndList list(kUpgradeList);
    const int32_t cost = SelectedUpgradeCost(list);
    // The test against 0 is needed because -1, the answer without a selection, would otherwise
    // pass as affordable. A cost equal to the treasury enables the button.
    EnableFrontEndButton(pButton, cost >= 0 && cost <= RansomUserCrowns());
    return 0;
}

// Draws the portrait of the selected layout into the named item and hides the item while no row is
// selected.
int32_t SF_drawupgradecastleportrait(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    DlgItem* pItem = pName ? FindFrontEndItem(pName) : nullptr;
    if (!pItem)
        return 0;
    FrontEndList list(kUpgradeList);
    const int32_t row = list.Selected();
    pItem->SetVisible(row >= 0);
    if (row < 0)
        return 0;
    cCastleLayoutList& layouts = cCastleLayoutList::Get();
    cBillboardSprite* pPicture = layouts.FindByID(list.Data(row)).m_pPortrait.get();
    // Layouts without a portrait of their own, which can include the repair row, use the default
    // picture; if that is missing too, nothing is drawn.
    if (!pPicture)
        pPicture = layouts.GetDefaultPortrait();
    if (pPicture)
        pPicture->Draw(&pItem->GetRect());
    return 0;
}

int32_t SF_openransom(GSInterpreter* p)
{
    int32_t unused = 0, key = 0;
    // The first number popped is discarded and the second is the offer's key. Both must be
    // present, or the dialog is not opened.
    if (!PopRansomNumber(p, unused) || !PopRansomNumber(p, key))
        return 0;
    g_pUser->m_pResourceInterface->OpenRansomDialog(key);
    return 0;
}

int32_t SF_PopulateRansomCaptorListboxes(GSInterpreter*)
{
    PopulateCaptor();
    return 0;
}

int32_t SF_PopulateRansomCaptiveListboxes(GSInterpreter*)
{
    PopulateCaptive();
    return 0;
}

int32_t SF_OnDoubleClickSomeoneInRansomCaptorOfferList(GSInterpreter*)
{
    ToggleSelectedKnight(kCaptorSide);
    return 0;
}

int32_t SF_OnDoubleClickSomeoneInRansomCaptiveRansomList(GSInterpreter*)
{
    ToggleSelectedKnight(kCaptiveSide);
    return 0;
}

int32_t SF_OnRansomCaptorClickOfferAll(GSInterpreter*)
{
    ChooseAll(kCaptorSide, true);
    return 0;
}

int32_t SF_OnRansomCaptiveClickRansomAll(GSInterpreter*)
{
    ChooseAll(kCaptiveSide, true);
    return 0;
}

// Executing all means choosing nobody: the captor's chosen knights are those offered for ransom,
// and the rest are listed as to be executed.
int32_t SF_OnRansomCaptorClickExecuteAll(GSInterpreter*)
{
    ChooseAll(kCaptorSide, false);
    return 0;
}

// Abandoning all likewise empties the choice, which brings the total to 0.
int32_t SF_OnRansomCaptiveClickAbandonAll(GSInterpreter*)
{
    ChooseAll(kCaptiveSide, false);
    return 0;
}

// Ends the captor's offer: the dialog closes at once, and the chosen knights are sent unless the
// offer has timed out, in which case a box with the honor loss appears instead.
int32_t SF_OnRansomCaptorClickSend(GSInterpreter*)
{
    CloseGameDialog(kCaptorDialog);
    cRansomOffer* offer = gCurrentRansomOffers.m_pCaptor;
    if (!offer)
        return 0;
    if (offer->m_bTimedOut)
        ShowTimeoutBox(*offer, kCaptorTimeout);
    else if (RansomMessages())
        RansomMessages()->RequestRansomChoice(offer->m_iKey, RansomUserID(), offer->m_Chosen.data(),
                                        int32_t(offer->m_Chosen.size()));
    // Deleted last, because both the box and the request read the offer's own lists.
    DeleteRansomOffer(offer);
    return 0;
}

// Ends the captive's demand in the same way, but checks the money before anything is closed or
// deleted.
int32_t SF_OnRansomCaptiveClickSend(GSInterpreter*)
{
    cRansomOffer* offer = gCurrentRansomOffers.m_pCaptive;
    if (!offer)
        return 0;
    const int32_t total = ChosenTotal(*offer);
    // An amount the user cannot pay leaves the dialog open and the offer untouched, so the choice
    // can still be changed. The treasury may have shrunk since the button was last enabled.
    if (total > RansomUserCrowns())
        return 0;
    CloseGameDialog(kCaptiveDialog);
    if (offer->m_bTimedOut)
        ShowTimeoutBox(*offer, kCaptiveTimeout);
    else if (RansomMessages())
        RansomMessages()->RequestRansomAnswer(offer->m_iKey, RansomUserID(), offer->m_Chosen.data(),
                                        int32_t(offer->m_Chosen.size()));
    DeleteRansomOffer(offer);
    // Uses the sum taken earlier, as the offer is gone by now. Nothing is played when no ransom is
    // due.
    if (total > 0)
        GetSoundManager().PlayRealmSoundFile(kRansomSound, kRansomSoundVolume);
    return 0;
}

// A declined offer is answered with nothing chosen: the captor's choice for a
// captor offer, the owner's answer for a captive demand.
int32_t SF_OnRansomDecline(GSInterpreter* p)
{
    int32_t key = 0;
    if (!PopRansomNumber(p, key))
        return 0;
    cMessageSystem* ms = RansomMessages();
    // The key decides which kind of offer is declined; the captor list is searched first, and an
    // unknown key does nothing. The current dialog plays no part in this.
    if (cRansomOffer* offer = FindRansomOffer(gRansomCaptorOffers, key))
    {
        offer->m_Chosen.clear();
        if (ms)
            ms->RequestRansomChoice(key, RansomUserID(), nullptr, 0);
        DeleteRansomOffer(offer);
    }
    else if (cRansomOffer* demand = FindRansomOffer(gRansomCaptiveOffers, key))
    {
        demand->m_Chosen.clear();
        if (ms)
            ms->RequestRansomAnswer(key, RansomUserID(), nullptr, 0);
        DeleteRansomOffer(demand);
    }
    return 0;
}
}  // namespace

// ---- shared -----------------------------------------------------------------------------

int32_t RansomCostOfVassal(int32_t vassal)
{
    // 0 when either the vassal or his knight record is not found, so such a knight adds nothing to
    // any total.
    const cVassal* v = RansomVassal(vassal);
    const cKnight* knight = v ? GetKnightList().FindKnight(v->m_iKnightID) : nullptr;
    return knight ? knight->GetData().GetRansomCost() : 0;
}

// Tells how much honor the user's house would lose by executing these knights, by carrying out the
// executions on temporary ratings and comparing. With 12.5 points before and 9.25 after, the
// answer is 3.25; a positive result is a loss.
float PreviewExecutionHonorLoss(const std::vector<int32_t>& knights)
{
    const int32_t user = RansomUserID();
    const cHouseRatings* real = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(user) : nullptr;
    cTempHouseRatings preview(user);
    // The house's real ratings give the starting value; without them the temporary ones do, read
    // before any execution is applied.
    const float before = real ? real->GetPoints(RATING_HONOR) : preview.GetPoints(RATING_HONOR);
    // The executions add up on the same temporary ratings, so each is judged after those before
    // it. Unknown vassals are skipped.
    for (int32_t knight : knights)
        if (const cVassal* vassal = RansomVassal(knight))
            preview.ExecuteKnight(*vassal);
    return before - preview.GetPoints(RATING_HONOR);
}

bool OpenUpgradeCastlePanel()
{
    const cServerResourceParcel* parcel = g_pUser->m_pResourceInterface->GetSelectedParcel();
    // The test for a negative user ID matters because a parcel whose owner has the same negative
    // value would otherwise count as the user's own.
    if (!parcel || parcel->GetKind() != cServerResourceParcel::KIND_CASTLE ||
        parcel->GetOwnerPlayerID() != RansomUserID() || RansomUserID() < 0)
        return false;
    return OpenGameDialog(kUpgradePanel);
}

// ---- the resource-level interface's part ----------------------------------------------------

void cResourceLevelInterface::AddCastleUpgradeRow(const cCastleLayoutEntry& entry, int32_t cost)
{
    FrontEndList list(kUpgradeList);
    const int32_t row = list.Add(entry.GetDisplayName(), entry.m_iID);
    list.SetColumnText(row, 1, WFormat(u"%d", cost).c_str());
}

// Builds the upgrade list locally: repair of the present layout first, then the standard layouts,
// then the user-made ones outside multiplayer.
void cResourceLevelInterface::FillCastleUpgradeList(int32_t parcel)
{
    cServerResourceCastleParcel* castle = UpgradeCastleParcel(parcel);
    // A castle that is not the user's, or whose region is occupied, returns before the list is
    // cleared, so the rows stay as they were.
    if (!castle || castle->GetOwnerPlayerID() != RansomUserID() || RansomUserID() < 0 ||
        (castle->m_pRegion && castle->m_pRegion->m_iOccupier != -1))
        return;
    FrontEndList list(kUpgradeList);
    list.Clear();
    // Here the list has already been cleared: a castle in combat or without a vassal offers
    // nothing.
    if ((castle->GetParcelData().m_uFlags & kCombatSiteFlag) || castle->GetVassal() == -1)
        return;
    if (castle->m_pCastleLayout)
    {
        // Row data 0 marks the repair row; it is what the OK handler sends in place of a layout
        // ID.
        const int32_t row = list.Add(RansomTokenText(u"T_RepairCurrentCastle"), 0);
        list.SetColumnText(row, 1, WFormat(u"%d", castle->GetRepairCost()).c_str());
    }
    cCastleLayoutList& layouts = cCastleLayoutList::Get();
    for (const char16_t* pFile : kStandardCastleLayouts)
    {
        const cCastleLayoutEntry& entry = layouts.FindByName(pFile);
        // The present layout is recognised by its pointer and left out, since the repair row
        // already covers it. Names with no loaded layout are skipped.
        if (entry.m_pLayout && entry.m_pLayout.get() != castle->m_pCastleLayout)
            AddCastleUpgradeRow(entry, castle->GetLayoutCost(entry));
    }
    // A network game keeps its own list of the players' castles.
    if (gGame.IsMultiplayer())
        return;
    for (const auto& entry : layouts.GetEntries())
        if (entry->m_pLayout && entry->m_pLayout->m_iUserMade && entry->m_pLayout.get() != castle->m_pCastleLayout)
            AddCastleUpgradeRow(*entry, castle->GetLayoutCost(*entry));
}

// Fills the list from count pairs of layout ID and cost, so the array must hold 2 * count numbers.
// For count 3 and 0, 40, 7, 500, 9, 800 the repair row costs 40, layout 7 costs 500 and layout 9
// costs 800.
void cResourceLevelInterface::FillCastleUpgradeListFromServer(int32_t parcel, const int32_t* pairs, int32_t count)
{
    // An empty answer leaves the present rows in place.
    if (count <= 0 || !pairs)
        return;
    FrontEndList list(kUpgradeList);
    list.Clear();
    const cServerResourceCastleParcel* castle = UpgradeCastleParcel(parcel);
    const cCastleLayout* present = castle ? castle->m_pCastleLayout : nullptr;
    int32_t i = 0;
    // ID 0 means repair only in the first pair; the loop then starts at the second pair.
    if (pairs[0] == 0)
    {
        const int32_t row = list.Add(RansomTokenText(u"T_RepairCurrentCastle"), cCastleLayoutList::EmptyEntry().m_iID);
        list.SetColumnText(row, 1, WFormat(u"%d", pairs[1]).c_str());
        i = 1;
    }
    for (; i < count; ++i)
    {
        const cCastleLayoutEntry& entry = cCastleLayoutList::Get().FindByID(pairs[2 * i]);
        // With no present layout every entry is added. The first test is needed because an entry
        // with a null layout would otherwise equal the null present one and be dropped.
        if (!present || entry.m_pLayout.get() != present)
            AddCastleUpgradeRow(entry, pairs[2 * i + 1]);
    }
}

// Stores a new captor offer with nobody chosen and posts a message that carries its key. The
// dialog is not opened here; OpenRansomDialog finds the offer by that key.
void cResourceLevelInterface::AddRansomCaptorOffer(int32_t key, int32_t, int32_t house, const int32_t* knights,
                                                   int32_t count)
{
    auto offer = std::make_unique<cRansomOffer>();
    if (knights && count > 0)
        offer->m_Knights.assign(knights, knights + count);
    offer->m_iKey = key;
    gRansomCaptorOffers.push_back(std::move(offer));
    // Set before the message is posted, so the house is already in place when the post is made.
    SetKeywordValue(KEYWORD_DATA_PLAYER_ID, house);
    cUIMessageSystem::Get().PostUIMessage(u"T_Message_RansomCaptor", true, -9, nullptr, nullptr, 1, key);
}

void cResourceLevelInterface::AddRansomCaptiveOffer(int32_t key, int32_t value, int32_t house, const int32_t* knights,
                                                    int32_t count)
{
    auto offer = std::make_unique<cRansomOffer>();
    if (knights && count > 0)
        offer->m_Knights.assign(knights, knights + count);
    offer->m_iKey = key;
    offer->m_iSecondValue = value;
    gRansomCaptiveOffers.push_back(std::move(offer));
    // The demand is stored whichever house it names, but only the named user is called to answer
    // it.
    if (house == RansomUserID())
    {
        const int32_t args[2] = {key, value};
        QueueDialogCallback(kRansomDemandCall, nullptr, args, 2, false);
    }
}

// Makes the offer with this key current and queues its dialog. Captor offers are searched before
// captive ones, and an unknown key does nothing.
void cResourceLevelInterface::OpenRansomDialog(int32_t key)
{
    // Only one ransom dialog may be open, as a second would replace the current offer under the
    // first.
    if (IsDialogOpen(kCaptorDialog) || IsDialogOpen(kCaptiveDialog))
        return;
    cRansomOffer* offer = FindRansomOffer(gRansomCaptorOffers, key);
    const bool bCaptor = offer != nullptr;
    if (!offer)
        offer = FindRansomOffer(gRansomCaptiveOffers, key);
    if (!offer)
        return;
    // A timed-out offer shows its box in place of the dialog and stays in its list.
    if (offer->m_bTimedOut)
        return ShowTimeoutBox(*offer, bCaptor ? kCaptorTimeout : kCaptiveTimeout);
    if (!gGame.IsPlayerActive(RansomUserID()))
        return;
    // The current offer is set before the dialog is queued, because the fill functions read it and
    // do nothing while it is null. m_iLastOpened is 1 for the captor's dialog and 0 for the
    // captive's.
    if (bCaptor)
        gCurrentRansomOffers.m_pCaptor = offer, gCurrentRansomOffers.m_iLastOpened = 1;
    else
        gCurrentRansomOffers.m_pCaptive = offer, gCurrentRansomOffers.m_iLastOpened = 0;
    QueueDialogCallback(bCaptor ? CB_RANSOM_CAPTOR_DIALOG : CB_RANSOM_CAPTIVE_DIALOG, nullptr, nullptr, 0, true);
}

// Only marks the offer. It must stay in its list, since a dialog may still show it; Send and
// OpenRansomDialog act on the mark later.
void cResourceLevelInterface::MarkRansomOfferTimedOut(int32_t key)
{
    cRansomOffer* offer = FindRansomOffer(gRansomCaptorOffers, key);
    if (!offer)
        offer = FindRansomOffer(gRansomCaptiveOffers, key);
    if (offer)
        offer->m_bTimedOut = 1;
}

// Takes a knight out of every offer, shown or waiting, and deletes the offers left without
// knights.
void cResourceLevelInterface::RemoveKnightFromRansomOffers(int32_t knight)
{
    for (cRansomOffer** ppShown : {&gCurrentRansomOffers.m_pCaptive, &gCurrentRansomOffers.m_pCaptor})
        if (*ppShown)
        {
            (*ppShown)->RemoveKnight(knight);
            // The current pointer is cleared before the loop below deletes the emptied offer, so
            // it never points at a deleted one.
            if ((*ppShown)->IsEmpty())
                *ppShown = nullptr;
        }
    if (!gCurrentRansomOffers.m_pCaptor && gCurrentRansomOffers.m_iLastOpened == 0)
    {
        CloseGameDialog(kCaptorDialog);
        CloseGameDialog(kCaptiveDialog);
    }
    for (cRansomOfferList* pList : {&gRansomCaptorOffers, &gRansomCaptiveOffers})
    {
        // Emptied offers are gathered first and deleted afterwards, because deleting one while the
        // loop runs over the list would upset the iteration.
        std::vector<const cRansomOffer*> emptied;
        for (const auto& offer : *pList)
            if (offer->RemoveKnight(knight), offer->IsEmpty())
                emptied.push_back(offer.get());
        for (const cRansomOffer* offer : emptied)
            DeleteRansomOffer(offer);
    }
}

// Script names paired with their handlers; the null pair marks the end, so new entries belong
// above it.
const GSOperatorEntry g_CastleRansomFunctions[] = {
    {"OnUpgradeCastleOpen", SF_OnUpgradeCastleOpen},
    {"OnUpgradeCastleOk", SF_OnUpgradeCastleOk},
    {"UpdateCastleUpgradeOkButton", SF_UpdateCastleUpgradeOkButton},
    {"drawupgradecastleportrait", SF_drawupgradecastleportrait},
    {"openransom", SF_openransom},
    {"PopulateRansomCaptorListboxes", SF_PopulateRansomCaptorListboxes},
    {"PopulateRansomCaptiveListboxes", SF_PopulateRansomCaptiveListboxes},
    {"OnDoubleClickSomeoneInRansomCaptorOfferList", SF_OnDoubleClickSomeoneInRansomCaptorOfferList},
    {"OnDoubleClickSomeoneInRansomCaptiveRansomList", SF_OnDoubleClickSomeoneInRansomCaptiveRansomList},
    {"OnRansomCaptorClickOfferAll", SF_OnRansomCaptorClickOfferAll},
    {"OnRansomCaptiveClickRansomAll", SF_OnRansomCaptiveClickRansomAll},
    {"OnRansomCaptorClickExecuteAll", SF_OnRansomCaptorClickExecuteAll},
    {"OnRansomCaptiveClickAbandonAll", SF_OnRansomCaptiveClickAbandonAll},
    {"OnRansomCaptorClickSend", SF_OnRansomCaptorClickSend},
    {"OnRansomCaptiveClickSend", SF_OnRansomCaptiveClickSend},
    {"OnRansomDecline", SF_OnRansomDecline},
    {nullptr, nullptr},
};
