// The political screen's script functions. Operands are popped last-pushed
// first and listed here in the order popped; a number is an integer, a fixed
// 8.8 value (its integer part) or a real (truncated). A missing operand
// raises error 6, a wrong type error 14, and the function then does nothing.
#include <algorithm>
#include <climits>
#include <string>

#include "core/GSInterpreter.h"
#include "core/GSOperators.h"
#include "core/WideFormat.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "houses/cAgreementSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayer.h"
#include "interface/PhraseKeywords.h"
#include "interface/PoliticalScreenItems.h"
#include "interface/User.h"
#include "interface/cPoliticalLevelInterface.h"
#include "interface/cUIMessageSystem.h"
#include "net/cMessageSystem.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
constexpr int32_t kPliErrorUnderflow = 6;
constexpr int32_t kPliHouses = cPlayer::kHouses;

// Sets out to 0 before anything else, so a failed pop leaves a defined value. The empty stack is
// caught here; the type of the operand is left to PopInteger.
bool PopPliNumber(GSInterpreter* p, int32_t& out)
{
    out = 0;
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(kPliErrorUnderflow);
        return false;
    }
    return p->PopInteger(out);
}

bool PopPliText(GSInterpreter* p, std::u16string& out)
{
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(kPliErrorUnderflow);
        return false;
    }
    // The text is copied into the caller's string, so it stays valid through later pops. On
    // failure the caller's string is unchanged.
    const char16_t* pText = p->PopString();
    if (!pText)
        return false;
    out = pText;
    return true;
}

cPoliticalLevelInterface* Pli() { return GetPoliticalInterface(); }
bool IsActiveHouse(int32_t player) { return gGame.IsPlayerActive(player); }

// Turns a parameterless method of the political interface into a script function, one
// instantiation for each table entry. It pops no operand and does nothing while there is no
// interface.
template <void (cPoliticalLevelInterface::*Op)()>
int32_t Member(GSInterpreter*)
{
    if (cPoliticalLevelInterface* pPli = Pli())
        (pPli->*Op)();
    return 0;
}

// ---- the house list

template <void (cPoliticalLevelInterface::*Scroll)()>
int32_t ScrollHouses(GSInterpreter*)
{
    // The rows are filled again after the scroll, so that each house button carries the house now
    // shown at its position.
    if (cPoliticalLevelInterface* pPli = Pli())
    {
        (pPli->*Scroll)();
        pPli->PopulateNobleHouseMainScreen();
    }
    return 0;
}

int32_t SF_PLIUpdateHouseStateIcons(GSInterpreter* p)
{
    int32_t row = 0;
    // The operand is popped before the interface is tested, so the stack is left the same whether
    // or not the screen exists.
    if (PopPliNumber(p, row) && Pli())
        Pli()->UpdateStateIcon(PliRowItem(u"PLIHouseStateButton%d", row));
    return 0;
}

// Steps the user's attitude toward the house 0 -> 1 -> 2 -> 0 and sends it.
void CycleAttitude(DlgItem* pTo, int32_t house)
{
    // Rejects the -1 of a button without a house as well; the number indexes the cache below.
    if (house < 0 || house >= kPliHouses)
        return;
    // A reference, so the cached value itself is stepped: 2 becomes (2 + 1) % 3 = 0. A value
    // outside 0 to 2 is not stepped and is sent as it stands.
    int32_t& mode = gPLIAttitudeCache[house];
    if (mode >= 0 && mode <= 2)
        mode = (mode + 1) % 3;
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->RequestSetDisposition(PliUserID(), house, mode);
    // The icon follows the cached value at once, without waiting for the request to be answered.
    cPoliticalLevelInterface::ShowAttitudeIcon(pTo, mode);
}

// The row operand: the row's item of the pattern with its bitmaps detached,
// and the house of the row's house button (-1 none). False without the operand.
bool PopAttitudeRow(GSInterpreter* p, const char16_t* pPattern, DlgItem*& pButton, int32_t& house)
{
    int32_t row = 0;
    if (!PopPliNumber(p, row))
        return false;
    pButton = PliRowItem(pPattern, row);
    if (pButton && g_pDlgSys)
        g_pDlgSys->DetachResourceType(pButton, 0);
    const DlgItem* pHouse = PliRowItem(u"PLIHouseButton%d", row);
    // The house is read from the row's button and not derived from the row number, because the
    // house list scrolls.
    house = pHouse ? pHouse->GetUserValue() : -1;
    return true;
}

// Another house than the user's, both in the game.
bool IsOtherActiveHouse(int32_t house)
{
    // The range test on the user matters to the painting function, which uses the user's number as
    // an index into another house's fighting modes.
    const int32_t user = PliUserID();
    return house != user && IsActiveHouse(user) && IsActiveHouse(house) && user >= 0 && user < kPliHouses;
}

int32_t SF_PLIHandleDispositionTowardPlayer(GSInterpreter* p)
{
    DlgItem* pTo = nullptr;
    int32_t d = -1;
    // PopAttitudeRow also succeeds when the row has no button, in which case the house may be -1;
    // IsOtherActiveHouse decides whether the attitude is stepped.
    if (PopAttitudeRow(p, u"PLIHouseAttToButton%d", pTo, d) && IsOtherActiveHouse(d))
        CycleAttitude(pTo, d);
    return 0;
}

int32_t SF_PLIHandleSubHouseDispositionTowardPlayer(GSInterpreter*)
{
    DlgItem* pTo = PliItem(u"PLISubHouseAttToButton");
    if (pTo && g_pDlgSys)
        g_pDlgSys->DetachResourceType(pTo, 0);
    const DlgItem* pName = PliItem(u"PLISubHouseNameButton");
    // The house shown in the info dialog is carried by its name button. Without that button -1 is
    // passed and CycleAttitude does nothing.
    CycleAttitude(pTo, pName ? pName->GetUserValue() : -1);
    return 0;
}

int32_t SF_PLIPaintDispositionTowardPlayer(GSInterpreter* p)
{
    DlgItem* pFrom = nullptr;
    int32_t d = -1;
    // Shows the opposite direction to the click above: the entry for the user in the other house's
    // fighting modes. It is read from the player itself, since the cache holds only the user's own
    // attitudes.
    if (PopAttitudeRow(p, u"PLIHouseAttFromButton%d", pFrom, d) && pFrom && IsOtherActiveHouse(d))
        cPoliticalLevelInterface::ShowAttitudeIcon(pFrom, gGame.GetPlayer(d)->m_FightingModes[PliUserID()]);
    return 0;
}

int32_t SF_PLIRenderHouseColorPanel(GSInterpreter* p)
{
    int32_t panel = 0;
    if (PopPliNumber(p, panel) && Pli())
        Pli()->RenderHouseColorPanel(panel);
    return 0;
}

int32_t SF_showPLIhouselist(GSInterpreter* p)
{
    std::u16string name;
    if (!PopPliText(p, name))
        return 0;
    FrontEndList list(name.c_str());
    if (!list.Exists())
        return 0;
    const int32_t user = PliUserID();
    // The house number goes in as the entry's data, which is what PliSelectedListData later
    // returns for the selected entry.
    for (int32_t house = 0; house < kPliHouses; ++house)
        if (const cPlayer* pPlayer = gGame.GetPlayer(house); pPlayer && house != user)
            list.Add(cPlayer::GetDisplayName(pPlayer), house);
    // Empties the state text, so that it does not go on describing a house chosen before the list
    // was filled.
    SetFrontEndItemText(u"PLIHouseCurrentStateTextbox", u"", false);
    return 0;
}

int32_t SF_PLIGetSelectedHouseFromListbox(GSInterpreter*)
{
    // The dialog opens before the selection is looked up, so it also opens when no player is
    // found; its two names are then not written.
    PliOpenDialog(u"pli_SubNobleHouseInfo_dlg");
    const cPlayer* pPlayer = gGame.GetPlayer(PliSelectedListData(u"PLI_NobleHouseListbox"));
    if (!pPlayer)
        return 0;
    SetFrontEndItemText(u"PLI_HouseInfoPNameButton", pPlayer->GetName(), false);
    SetFrontEndItemText(u"PLI_HouseInfoHNameButton", cPlayer::GetDisplayName(pPlayer), false);
    return 0;
}

int32_t SF_PLIHousePoliticalStatesDisplay(GSInterpreter*)
{
    const int32_t a = PliSelectedListData(u"PLI_NobleHouseListbox");
    const int32_t user = PliUserID();
    // Besides the user's own house this rejects the -1 of an empty selection, which must not reach
    // the cache as an index.
    if (a == user || a < 0 || a >= kPliHouses)
        return 0;
    SetFrontEndItemText(u"PLIHouseCurrentStateTextbox", UserRelationToken(UserRelation(user, a)), true);
    // The order is that of the fighting modes: 0 no quarter, 1 honorable, 2 neutral. The function
    // table uses the same numbers for the three set functions.
    static constexpr const char16_t* kModes[] = {u"T_PLI_NoQuarter", u"T_PLI_HonorableFighting", u"T_PLI_Neutral"};
    // A cached attitude outside 0 to 2 has no text, and the text box keeps what it showed.
    if (gPLIAttitudeCache[a] >= 0 && gPLIAttitudeCache[a] <= 2)
        SetFrontEndItemText(u"PLIHouseCurrentAttitudeTextbox", kModes[gPLIAttitudeCache[a]], true);
    return 0;
}

// The user's fighting mode toward the house selected in the list, sent as a
// request with the user's other modes as they are.
template <int32_t kMode>
int32_t SF_SetSelectedHouseFightingMode(GSInterpreter*)
{
    const int32_t a = PliSelectedListData(u"PLI_NobleHouseListbox");
    const int32_t user = PliUserID();
    const cPlayer* pUser = gGame.GetPlayer(user);
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pUser || !pMessages || a == user || a < 0 || a >= kPliHouses)
        return 0;
    int32_t modes[kPliHouses];
    // The request carries the modes toward all houses at once, so the current ones are copied
    // first and a single entry replaced. With house 3 selected and mode 2, modes[3] becomes 2 and
    // the rest go out unchanged. The attitude cache is not touched.
    for (int32_t i = 0; i < kPliHouses; ++i)
        modes[i] = pUser->m_FightingModes[i];
    modes[a] = kMode;
    pMessages->RequestSetFightingModes(user, modes);
    return 0;
}

int32_t SF_PLIPopulatePoliticalAttitudeCache(GSInterpreter*)
{
    // Takes the snapshot that CycleAttitude steps and SF_PLISetPoliticalAttitudesFromCache sends
    // back, so it has to run before either of them. Without a player for the user there is nothing
    // to copy and the dialog is closed.
    const cPlayer* pUser = gGame.GetPlayer(PliUserID());
    if (!pUser)
    {
        PliCloseDialog(u"pli_SubNobleHouse_dlg");
        return 0;
    }
    for (int32_t i = 0; i < kPliHouses; ++i)
        gPLIAttitudeCache[i] = pUser->m_FightingModes[i];
    return 0;
}

int32_t SF_PLISetPoliticalAttitudesFromCache(GSInterpreter*)
{
    // Sends the whole cache, including entries the user never changed, which is why the cache must
    // have been filled from the player first.
    if (cMessageSystem* pMessages = gGame.GetMessageSystem(); pMessages && PliUserID() >= 0)
        pMessages->RequestSetFightingModes(PliUserID(), gPLIAttitudeCache);
    return 0;
}

int32_t SF_PLIShowHouseSubHouseInfo(GSInterpreter* p)
{
    int32_t row = 0;
    if (!PopPliNumber(p, row) || !Pli())
        return 0;
    const DlgItem* pHouse = PliRowItem(u"PLIHouseButton%d", row);
    if (!pHouse)
        return 0;
    PliOpenDialog(u"pli_SubNobleHouseInfo_dlg");
    // The row only serves to find the button; the house comes from the button's user value.
    Pli()->ShowHouseInfo(pHouse->GetUserValue());
    return 0;
}

int32_t SF_PLIPolitcalHeraldyClickedOn(GSInterpreter* p)
{
    std::u16string name;
    if (!PopPliText(p, name) || !Pli())
        return 0;
    if (DlgItem* pTo = PliItem(u"PLISubHouseAttToButton"); pTo && g_pDlgSys)
        g_pDlgSys->DetachResourceType(pTo, 0);
    const DlgItem* pButton = PliItem(name.c_str());
    if (!pButton || pButton->GetUserValue() == -1)
        return 0;
    // Read before the dialog is closed, because the clicked button may belong to the very dialog
    // that is closed and opened again below.
    const int32_t house = pButton->GetUserValue();
    PliCloseDialog(u"pli_SubNobleHouseInfo_dlg");
    PliOpenDialog(u"pli_SubNobleHouseInfo_dlg");
    Pli()->ShowHouseInfo(house);
    return 0;
}

// kList picks both the relation list of the interface and its item pattern: 0 crusade, 1 war, 2
// peace, 3 ally. The numbers in the function table and the order of the patterns have to agree.
template <int32_t kList, bool kRight>
int32_t ScrollRelationList(GSInterpreter*)
{
    static constexpr const char16_t* kPatterns[4] = {
        u"PLIHouseSubCrusadeHeraldryButton%d", u"PLIHouseSubWarHeraldryButton%d",
        u"PLIHouseSubPeaceHeraldryButton%d", u"PLIHouseSubAllyHeraldryButton%d"};
    if (cPoliticalLevelInterface* pPli = Pli())
    {
        if (kRight)
            pPli->ScrollListRight(kList);
        else
            pPli->ScrollListLeft(kList);
        // The scroll is followed by a redraw of that one row of heraldry buttons; the other three
        // lists are left alone.
        pPli->UpdateHeraldryRow(kList, kPatterns[kList]);
    }
    return 0;
}

// slot, item name: one heraldry button of a relation list redrawn.
template <int32_t kList>
int32_t SF_UpdateRelationHeraldry(GSInterpreter* p)
{
    int32_t slot = 0;
    std::u16string name;
    // The slot is popped first, so a script pushes the item name and then the slot. Both are taken
    // off before the interface is tested.
    if (PopPliNumber(p, slot) && PopPliText(p, name) && Pli())
        Pli()->UpdateHeraldryButton(name.c_str(), slot, kList);
    return 0;
}

int32_t SF_PLIUpdatePoliticalRatings(GSInterpreter*)
{
    // Cancels any action waiting for a click on the map whenever the ratings are refreshed.
    SetPoliticalClickMode(PLI_CLICK_NONE);
    if (Pli())
        Pli()->UpdatePoliticalRatings();
    return 0;
}

int32_t SF_UpdatePLIPlayerName(GSInterpreter*)
{
    if (const cNobleInfo* pNoble = gNobleList.GetCurrent())
        SetFrontEndItemText(u"PLI_PlayerNameEditbox", pNoble->m_Name.c_str(), false);
    return 0;
}

// Toggles a display mode; its button stays depressed while the mode is on.
template <uint8_t cPoliticalLevelInterface::*Mode>
int32_t ToggleOverviewMode(GSInterpreter*)
{
    cPoliticalLevelInterface* pPli = Pli();
    if (!pPli)
        return 0;
    // The button follows from the flag the template was instantiated with; any flag other than
    // houses or armies gets the parcel button.
    const char16_t* pButton = Mode == &cPoliticalLevelInterface::m_bShowHouses    ? u"PLI_HouseOverviewButton"
                              : Mode == &cPoliticalLevelInterface::m_bShowArmies ? u"PLI_ArmiesOverviewButton"
                                                                                  : u"PLI_ParcelOverviewButton";
    // The flag is flipped first and the button then held or released by the new value, so the two
    // agree.
    pPli->*Mode = pPli->*Mode ? 0 : 1;
    PliHoldButton(PliItem(pButton), pPli->*Mode != 0);
    return 0;
}

int32_t SF_PLIResetOverviewMapModes(GSInterpreter*)
{
    cPoliticalLevelInterface* pPli = Pli();
    if (!pPli)
        return 0;
    PliHoldButton(PliItem(u"PLI_HouseOverviewButton"), true);
    // The map starts with the houses shown and the armies and parcels off, whatever was toggled
    // before.
    pPli->m_bShowHouses = 1;
    pPli->m_bShowArmies = 0;
    pPli->m_bShowParcels = 0;
    return 0;
}

// ---- diplomatic actions

// Toggles the click mode of an action; on, its hint is posted (and a page
// opened); off, its button is released.
bool ToggleClickMode(int32_t mode, const char16_t* pButton, const char16_t* pHint, const char16_t* pPage)
{
    // Gives false, with the click mode unchanged, when the user's house is not in play or there is
    // no overview map to click on. True covers both switching on and switching off.
    if (!IsActiveHouse(PliUserID()))
        return false;
    if (!gGame.GetKingdomMap() || !gGame.GetKingdomMap()->GetOverviewMap())
        return false;
    // A second press of the same action cancels it; no hint is posted then and no page is opened.
    if (GetPoliticalClickMode() == mode)
    {
        SetPoliticalClickMode(PLI_CLICK_NONE);
        if (pButton)
            PliHoldButton(PliItem(pButton), false);
        return true;
    }
    SetPoliticalClickMode(mode);
    // Only the help request and the attack invitation pass a page. It holds the list box of allies
    // that OnOverviewClick reads when the region is clicked.
    if (pPage)
        PliOpenDialog(pPage);
    cUIMessageSystem::Get().PostUIMessage(pHint, true);
    return true;
}

template <int32_t kMode>
int32_t SF_ClickModeButton(GSInterpreter*)
{
    // Chooses the button, hint and page of the action. The mode set here is what the next click on
    // the map brings to OnOverviewClick.
    switch (kMode)
    {
    case PLI_CLICK_DECLARE_WAR:
        ToggleClickMode(kMode, u"PLI_DeclareWarButton", u"T_PLI_SelectRegionForWar", nullptr);
        break;
    case PLI_CLICK_WARN:
        ToggleClickMode(kMode, nullptr, u"T_PLI_SelectRegionForWarning", nullptr);
        break;
    case PLI_CLICK_OFFER_PEACE:
        ToggleClickMode(kMode, u"PLI_OfferPeaceButton", u"T_PLI_SelectRegionForPeace", nullptr);
        break;
    case PLI_CLICK_OFFER_ALLIANCE:
        ToggleClickMode(kMode, u"PLI_OfferAllianceButton", u"T_PLI_SelectRegionForAlliance", nullptr);
        break;
    case PLI_CLICK_GIFT:
        ToggleClickMode(kMode, u"PLI_OfferGiftButton", u"T_PLI_SelectRegionForGift", nullptr);
        break;
    case PLI_CLICK_REQUEST_HELP:
        ToggleClickMode(kMode, nullptr, u"T_PLI_SelectAllyAndRegionForHelpDefending", u"pli_SubRequestHelp_dlg");
        break;
    case PLI_CLICK_INVITE_ATTACK:
        ToggleClickMode(kMode, nullptr, u"T_PLI_SelectAllyAndRegionForHelpAttacking", u"pli_SubInviteToAttack_dlg");
        break;
    default:
        break;
    }
    return 0;
}

// Applies the same test as cPLIBreakAllianceList::Fill, so passing it means the break-alliance
// page has at least one house to show.
bool HasAlly(int32_t user)
{
    for (int32_t house = 0; house < kPliHouses; ++house)
        if (house != user && gGame.GetPlayer(house) && UserRelation(user, house) == USER_RELATION_ALLY)
            return true;
    return false;
}

int32_t SF_PLIBreakAllianceButtonClicked(GSInterpreter*)
{
    const int32_t user = PliUserID();
    if (!IsActiveHouse(user))
        return 0;
    // Without an ally the user gets a warning instead, and neither the click mode nor the open
    // page changes.
    if (!HasAlly(user))
    {
        QueueMessageBoxCall(u"T_NoAlliesWarning", true, false, nullptr, false);
        return 0;
    }
    SetPoliticalClickMode(GetPoliticalClickMode() == PLI_CLICK_BREAK_ALLIANCE ? PLI_CLICK_NONE
                                                                                : PLI_CLICK_BREAK_ALLIANCE);
    PliCloseDialog(u"pli_SubPolitics");
    PliOpenDialog(u"pli_SubBreakAlliance_dlg");
    // Has to come after the dialog is opened, because UpdateBreakAllianceScreen returns at once
    // while that page is closed.
    if (Pli())
        Pli()->UpdateBreakAllianceScreen();
    return 0;
}

int32_t SF_PLIOfferManagerButtonClicked(GSInterpreter*)
{
    if (!IsActiveHouse(PliUserID()))
        return 0;
    PliOpenDialog(u"pli_SubOfferManager_dlg");
    // The rows are rebuilt on opening, so the screen starts from the offers the agreement system
    // holds at that moment.
    if (Pli())
        Pli()->UpdateAgreementScreen();
    return 0;
}

int32_t SF_PLIResetClickMode(GSInterpreter*)
{
    SetPoliticalClickMode(PLI_CLICK_NONE);
    return 0;
}

// Every other house allied with the user, into the named list box.
void FillAllyListbox(const char16_t* pName)
{
    // Nothing is filled when the list box does not exist. Otherwise each entry carries the house
    // number as its data, for PliSelectedListData to return.
    FrontEndList list(pName);
    if (!list.Exists())
        return;
    const int32_t user = PliUserID();
    for (int32_t house = 0; house < kPliHouses; ++house)
        if (const cPlayer* pPlayer = gGame.GetPlayer(house);
            pPlayer && house != user && UserRelation(user, house) == USER_RELATION_ALLY)
            list.Add(cPlayer::GetDisplayName(pPlayer), house);
}

// kWhich is the position in kLists: 0 help request, 1 attack invitation, 2 break alliance. The
// function table relies on this order.
template <int32_t kWhich>
int32_t SF_FillAllies(GSInterpreter*)
{
    static constexpr const char16_t* kLists[] = {u"PLIRequestHelpListbox", u"PLIInviteAttackListbox",
                                                 u"PLIBreakAllianceListbox"};
    FillAllyListbox(kLists[kWhich]);
    return 0;
}

// proposer, other house [, region]: the proposal sent when both are active.
template <int32_t kType, bool kRegion>
int32_t SF_SendProposal(GSInterpreter* p)
{
    int32_t from = 0, to = 0, region = -1;
    // The proposer lies on top of the stack, the other house under it and the region lowest: "7 3
    // 1 PLIRequestHelp" proposes from house 1 to house 3 for region 7. The region is popped only
    // for the types that have one.
    if (!PopPliNumber(p, from) || !PopPliNumber(p, to) || (kRegion && !PopPliNumber(p, region)))
        return 0;
    // Checked again at this point, since a house may have gone out of play between the click and
    // the confirmation.
    if (!IsActiveHouse(from) || !IsActiveHouse(to))
        return 0;
    SendAgreementProposal(kType, from, to, kRegion ? region : -1, -1, -1);
    if (Pli())
        Pli()->UpdatePoliticalRatings();
    return 0;
}

int32_t SF_PLIOfferGiftSend(GSInterpreter*)
{
    const int32_t user = PliUserID(), target = gPLIGiftTarget;
    if (!IsActiveHouse(user) || !IsActiveHouse(target))
        return 0;
    // The target serves one send only; another gift needs a new click on the map to set it.
    gPLIGiftTarget = -1;
    const char16_t* pText = FrontEndItemText(u"pli_Gift_amt");
    int64_t amount = 0;
    // Reads the leading digits and stops at the first other character: "120" passes through 1, 12
    // and 120, and "12a" gives 12. A missing or empty text gives 0. The sum is made in 64 bits and
    // capped after each digit, so a long number ends at INT32_MAX instead of overflowing.
    for (const char16_t* c = pText; c && *c >= u'0' && *c <= u'9'; ++c)
        amount = std::min<int64_t>(amount * 10 + (*c - u'0'), INT32_MAX);
    SendAgreementProposal(AGREEMENT_GIFT, user, target, -1, -1, int32_t(amount));
    GetSoundManager().PlayRealmSoundFile(u"Audio\\Res - Interface\\RLFXHire.wav", 80);
    PliCloseDialog(u"pli_Gift_dlg");
    return 0;
}

int32_t SF_PLIOfferGiftCancel(GSInterpreter*)
{
    gPLIGiftTarget = -1;
    PliCloseDialog(u"pli_Gift_dlg");
    return 0;
}

int32_t SF_UpdatePLIGiftHeraldry(GSInterpreter* p)
{
    std::u16string name;
    if (!PopPliText(p, name))
        return 0;
    const DlgItem* pButton = PliItem(u"PLIGiftHeraldryButton");
    // The popped name says where to draw; the house comes from the gift button, where
    // OnOverviewClick stored it. Without the button, -1 is passed.
    GetHeraldrySystem().ShowHouseHeraldry(name.c_str(), pButton ? pButton->GetUserValue() : -1);
    return 0;
}

template <bool kDown>
int32_t SF_ScrollAlliances(GSInterpreter*)
{
    if (kDown)
        gPLIBreakAllianceList.PageDown();
    else
        gPLIBreakAllianceList.PageUp();
    // Paging only moves the visible part of the list, so the rows are drawn again afterwards.
    gPLIBreakAllianceList.Refresh();
    return 0;
}

int32_t SF_PLIBreakAlliancePlayerButtonClicked(GSInterpreter* p)
{
    int32_t row = 0;
    if (!PopPliNumber(p, row))
        return 0;
    DlgItem* pButton = PliRowItem(u"PLIBreakAllianceButton%d", row);
    // The user value holds the house that DrawRow put on this row, so a click works on what is
    // shown, however the list is scrolled.
    const int32_t ally = pButton ? pButton->GetUserValue() : -1;
    const int32_t user = PliUserID();
    if (!IsActiveHouse(user) || !IsActiveHouse(ally))
        return 0;
    // The button stays held while the question is open; SF_PLIDeselectAllianceButtonsAfterCallback
    // releases it.
    PliHoldButton(pButton, true);
    int32_t block[kPhraseKeywordCount];
    SaveKeywordValues(block);
    // Names the ally in the copied block only, so the question can mention it without changing the
    // shared keywords.
    block[KEYWORD_DATA_PLAYER_ID] = ally;
    // The user comes first and the ally second, the order in which SF_PLIBreakAllianceCallback
    // pops them.
    const int32_t args[2] = {user, ally};
    QueueDialogCallback(CB_PLVERIFY_BREAKALLIANCE, block, args, 2, false);
    return 0;
}

int32_t SF_PLIBreakAllianceCallback(GSInterpreter* p)
{
    int32_t house = 0, ally = 0;
    if (!PopPliNumber(p, house) || !PopPliNumber(p, ally))
        return 0;
    // Both popped houses must still be in play, but the proposal goes out in the name of the local
    // user.
    if (IsActiveHouse(house) && IsActiveHouse(ally))
        SendAgreementProposal(AGREEMENT_BREAK_ALLIANCE, PliUserID(), ally, -1, -1, -1);
    return 0;
}

int32_t SF_PLIDeselectAllianceButtonsAfterCallback(GSInterpreter*)
{
    // Releases every row, so it need not know which one was clicked.
    for (int32_t k = 0; k < cPLIBreakAllianceList::kRows; ++k)
        PliHoldButton(PliRowItem(u"PLIBreakAllianceButton%d", k), false);
    return 0;
}

// row, item name: the item hidden when the row's button stands for no row,
// else showing the house's heraldry.
void ShowRowHeraldry(const DlgItem* pRowButton, const std::u16string& name, int32_t house)
{
    DlgItem* pItem = PliItem(name.c_str());
    // Nothing is drawn or hidden when either the row's button or the named item is absent.
    if (!pRowButton || !pItem)
        return;
    if (pRowButton->GetUserValue() == -1)
        pItem->SetVisible(false);
    else
        GetHeraldrySystem().ShowHouseHeraldry(name.c_str(), house);
}

// The row is on top of the stack and the name under it. If the row fails, the name is not popped.
bool PopRowAndName(GSInterpreter* p, int32_t& row, std::u16string& name)
{
    return PopPliNumber(p, row) && PopPliText(p, name);
}

int32_t SF_PLIUpdateBreakAllianceHeraldries(GSInterpreter* p)
{
    int32_t row = 0;
    std::u16string name;
    if (!PopRowAndName(p, row, name))
        return 0;
    const DlgItem* pButton = PliRowItem(u"PLIBreakAllianceButton%d", row);
    // On this page the button's user value is the house itself, so it serves both as the mark of
    // an empty row and as the heraldry to show.
    ShowRowHeraldry(pButton, name, pButton ? pButton->GetUserValue() : -1);
    return 0;
}

// The list-box form: the confirmation is asked and the break is sent only
// once it is given (PLIBreakAllianceCallback).
int32_t SF_PLIBreakAlliance(GSInterpreter*)
{
    const int32_t house = PliSelectedListData(u"PLIBreakAllianceListbox");
    const int32_t user = PliUserID();
    if (house < 0 || !IsActiveHouse(user) || !IsActiveHouse(house))
        return 0;
    int32_t block[kPhraseKeywordCount];
    SaveKeywordValues(block);
    block[KEYWORD_DATA_PLAYER_ID] = house;
    const int32_t args[2] = {user, house};
    // The same callback event as the row button of the break-alliance page, so both ways of
    // choosing an ally share one confirmation.
    QueueDialogCallback(CB_PLVERIFY_BREAKALLIANCE, block, args, 2, false);
    return 0;
}

int32_t SF_PLIAgreementPlayerButtonClicked(GSInterpreter* p)
{
    int32_t row = 0;
    if (PopPliNumber(p, row) && Pli())
        Pli()->SelectAgreementRow(row);
    return 0;
}

// One function for both answers: true accepts the selected offer, false declines it. With no row
// selected AnswerSelectedAgreement returns without sending.
template <bool kAccept>
int32_t SF_AnswerAgreement(GSInterpreter*)
{
    if (Pli())
        Pli()->AnswerSelectedAgreement(kAccept);
    return 0;
}

int32_t SF_PLIUpdateAgreementHeraldries(GSInterpreter* p)
{
    int32_t row = 0;
    std::u16string name;
    cPoliticalLevelInterface* pPli = Pli();
    // Only rows that hold an offer pass, since the row is used as an index into the list of
    // agreement IDs.
    if (!PopRowAndName(p, row, name) || !pPli || row < 0 || row >= pPli->m_aAgreements.Count())
        return 0;
    // A row's user value here is its index and not a house, so the house to show is taken from the
    // agreement, as the one that made the offer.
    if (const cAgreement* pAgreement =
            g_pAgreementSystem ? g_pAgreementSystem->GetAgreement(pPli->m_aAgreements[row]) : nullptr)
        ShowRowHeraldry(PliRowItem(u"PLIAgreementButton%d", row), name, pAgreement->m_iFromPlayer);
    return 0;
}

int32_t SF_PLIUpdateCurrentPlayerMainHeraldry(GSInterpreter* p)
{
    std::u16string name;
    if (PopPliText(p, name))
        GetHeraldrySystem().ShowHouseHeraldry(name.c_str(), PliUserID());
    return 0;
}

int32_t SF_PLISetPoliticsTabAsDefault(GSInterpreter*)
{
    DepressRadioButton(u"PLIPoliticsTabButton");
    // Applies the flashing rule of UpdateAgreementScreen to the list as it was last filled; the
    // offers are not read again here.
    if (Pli())
        if (auto* pTrade = dynamic_cast<DlgButton*>(PliItem(u"PLI_TradeButton")))
            pTrade->SetFlashing(Pli()->m_aAgreements.Count() > 0);
    return 0;
}

// ---- the confirmations of the actions

// The question on screen and the call its yes runs.
std::u16string s_ConfirmedCall;

// values.. count "function" "question token" PLIAskConfirmation: opens
// "pli_Confirm_dlg" with the question (its keywords filled now) and keeps the
// call of the function with the values, popped first as first, for the yes.
int32_t SF_PLIAskConfirmation(GSInterpreter* p)
{
    std::u16string question, function;
    int32_t count = 0;
    if (!PopPliText(p, question) || !PopPliText(p, function) || !PopPliNumber(p, count))
        return 0;
    // The count comes from the script and sizes the loop over a fixed array, so it is checked
    // before a value is popped.
    if (count < 0 || count > kDialogCallMaxArgs)
        return 0;
    int32_t values[kDialogCallMaxArgs] = {};
    // Filled from the back, because the last pushed value is popped first. After the pushes 1 3 2,
    // the count is 2, values[1] becomes 3 and values[0] becomes 1.
    for (int32_t i = count - 1; i >= 0; --i)
        if (!PopPliNumber(p, values[i]))
            return 0;
    // The send functions pop the proposer first: the callback's first value
    // goes on top.
    std::u16string call;
    // Written in reverse, so values 1 and 3 give "3 1 " and, with the name, "3 1 PLIDeclareWar".
    // That function then pops 1 as the proposer and 3 as the other house.
    for (int32_t i = count - 1; i >= 0; --i)
        call += WFormat(u"%d ", values[i]);
    // The name is later run as script text, so only letters, digits and underscores are let
    // through: a blank or quote could add further words to the call. A rejected name leaves the
    // previously kept call and the dialog as they were.
    for (const char16_t c : function)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return 0;
    // There is one kept call, so a new question replaces that of an earlier one still unanswered.
    s_ConfirmedCall = call + function;
    char16_t text[512] = {};
    // The text is made now, while the keyword values are those of this question; they may have
    // changed by the time the user answers.
    GetPhraseTextOrKey(question.c_str(), text, 512);
    SetFrontEndItemText(u"pli_Confirm_text", text, false);
    PliOpenDialog(u"pli_Confirm_dlg");
    return 0;
}

// yes PLIConfirmationAnswer: the kept call runs on yes; the question closes.
int32_t SF_PLIConfirmationAnswer(GSInterpreter* p)
{
    int32_t yes = 0;
    if (!PopPliNumber(p, yes))
        return 0;
    // Taken out and cleared before it runs, so an answer is used once and the call may itself ask
    // a new question without having it wiped here. The explicit clear is needed because a
    // moved-from string is not guaranteed to be empty. A no discards the call as well.
    const std::u16string call = std::move(s_ConfirmedCall);
    s_ConfirmedCall.clear();
    // Closed before the call runs, so that a confirmation opened by that call is not closed again
    // by this answer.
    PliCloseDialog(u"pli_Confirm_dlg");
    if (yes && !call.empty())
        p->ExecuteString(call);
    return 0;
}
}

// Binds the names used by scripts to the functions above; the spelling is the key, so a renamed
// entry is no longer found by scripts using the old name. Where one template serves several names,
// its arguments make the difference, for instance fighting mode 0, 1 or 2. The pair of nulls marks
// the end and has to stay last.
const GSOperatorEntry g_PoliticalFunctions[] = {
    {"PLIPopulateNobleHouseMainScreen", Member<&cPoliticalLevelInterface::PopulateNobleHouseMainScreen>},
    {"PLIScrollHouseButtonsDown", ScrollHouses<&cPoliticalLevelInterface::ScrollHouseButtonsDown>},
    {"PLIScrollHouseButtonsUp", ScrollHouses<&cPoliticalLevelInterface::ScrollHouseButtonsUp>},
    {"PLIUpdateHouseStateIcons", SF_PLIUpdateHouseStateIcons},
    {"PLIHandleDispositionTowardPlayer", SF_PLIHandleDispositionTowardPlayer},
    {"PLIPaintDispositionTowardPlayer", SF_PLIPaintDispositionTowardPlayer},
    {"PLIRenderHouseColorPanel", SF_PLIRenderHouseColorPanel},
    {"showPLIhouselist", SF_showPLIhouselist},
    {"PLIGetSelectedHouseFromListbox", SF_PLIGetSelectedHouseFromListbox},
    {"PLIHousePoliticalStatesDisplay", SF_PLIHousePoliticalStatesDisplay},
    {"PLIHousePoliticalStatesSetNoQuarter", SF_SetSelectedHouseFightingMode<0>},
    {"PLIHousePoliticalStatesSetNeutral", SF_SetSelectedHouseFightingMode<2>},
    {"PLIHousePoliticalStatesSetFightingHonorably", SF_SetSelectedHouseFightingMode<1>},
    {"PLIPopulatePoliticalAttitudeCache", SF_PLIPopulatePoliticalAttitudeCache},
    {"PLISetPoliticalAttitudesFromCache", SF_PLISetPoliticalAttitudesFromCache},
    {"PLIShowHouseSubHouseInfo", SF_PLIShowHouseSubHouseInfo},
    {"PLIPolitcalHeraldyClickedOn", SF_PLIPolitcalHeraldyClickedOn},
    {"PLIHandleSubHouseDispositionTowardPlayer", SF_PLIHandleSubHouseDispositionTowardPlayer},
    {"PLIPopulatePLISubHouseTitleListbox", Member<&cPoliticalLevelInterface::FillTitleListbox>},
    {"PLIScrollSubHouseCrusadeButtonsLeft", ScrollRelationList<0, false>},
    {"PLIScrollSubHouseCrusadeButtonsRight", ScrollRelationList<0, true>},
    {"PLIScrollSubHouseWarButtonsLeft", ScrollRelationList<1, false>},
    {"PLIScrollSubHouseWarButtonsRight", ScrollRelationList<1, true>},
    {"PLIScrollSubHousePeaceButtonsLeft", ScrollRelationList<2, false>},
    {"PLIScrollSubHousePeaceButtonsRight", ScrollRelationList<2, true>},
    {"PLIScrollSubHouseAllyButtonsLeft", ScrollRelationList<3, false>},
    {"PLIScrollSubHouseAllyButtonsRight", ScrollRelationList<3, true>},
    {"Heraldry_UpdatePLICrusadeHeraldry", SF_UpdateRelationHeraldry<0>},
    {"Heraldry_UpdatePLIWarHeraldry", SF_UpdateRelationHeraldry<1>},
    {"Heraldry_UpdatePLIPeaceHeraldry", SF_UpdateRelationHeraldry<2>},
    {"Heraldry_UpdatePLIAllyHeraldry", SF_UpdateRelationHeraldry<3>},
    {"PLIUpdatePoliticalRatings", SF_PLIUpdatePoliticalRatings},
    {"PLIUpdateAvailableGoldEdit", Member<&cPoliticalLevelInterface::UpdateAvailableGold>},
    {"UpdatePLIPlayerName", SF_UpdatePLIPlayerName},
    {"PLISetHouseOverviewMode", ToggleOverviewMode<&cPoliticalLevelInterface::m_bShowHouses>},
    {"PLISetArmyOverviewMode", ToggleOverviewMode<&cPoliticalLevelInterface::m_bShowArmies>},
    {"PLISetParcelOverviewMode", ToggleOverviewMode<&cPoliticalLevelInterface::m_bShowParcels>},
    {"PLIResetOverviewMapModes", SF_PLIResetOverviewMapModes},
    {"ClosePLI", Member<&cPoliticalLevelInterface::Close>},
    {"PLIDeclareWarButtonClicked", SF_ClickModeButton<PLI_CLICK_DECLARE_WAR>},
    {"PLIWarnButtonClicked", SF_ClickModeButton<PLI_CLICK_WARN>},
    {"PLIOfferPeaceButtonClicked", SF_ClickModeButton<PLI_CLICK_OFFER_PEACE>},
    {"PLIOfferAllianceButtonClicked", SF_ClickModeButton<PLI_CLICK_OFFER_ALLIANCE>},
    {"PLIOfferGiftButtonClicked", SF_ClickModeButton<PLI_CLICK_GIFT>},
    {"PLIMainRequestHelpButtonPressed", SF_ClickModeButton<PLI_CLICK_REQUEST_HELP>},
    {"PLIMainInviteAttackButtonPressed", SF_ClickModeButton<PLI_CLICK_INVITE_ATTACK>},
    {"PLIBreakAllianceButtonClicked", SF_PLIBreakAllianceButtonClicked},
    {"PLIOfferManagerButtonClicked", SF_PLIOfferManagerButtonClicked},
    {"PLIResetClickMode", SF_PLIResetClickMode},
    {"PLIPopulatePLIRequestHelpListbox", SF_FillAllies<0>},
    {"PLIPopulatePLIInviteAttackListbox", SF_FillAllies<1>},
    {"PLIPopulatePLIBreakAllianceListbox", SF_FillAllies<2>},
    {"PLIDeclareWar", SF_SendProposal<AGREEMENT_DECLARE_WAR, false>},
    {"PLIWarn", SF_SendProposal<AGREEMENT_WARN, false>},
    {"PLIOfferPeace", SF_SendProposal<AGREEMENT_OFFER_PEACE, false>},
    {"PLIOfferAlliance", SF_SendProposal<AGREEMENT_OFFER_ALLIANCE, false>},
    {"PLIRequestHelp", SF_SendProposal<AGREEMENT_REQUEST_HELP, true>},
    {"PLIInviteAttack", SF_SendProposal<AGREEMENT_INVITE_ATTACK, true>},
    {"PLIOfferGiftSend", SF_PLIOfferGiftSend},
    {"PLIOfferGiftCancel", SF_PLIOfferGiftCancel},
    {"UpdatePLIGiftHeraldry", SF_UpdatePLIGiftHeraldry},
    {"PLIUpdateBreakAllianceScreen", Member<&cPoliticalLevelInterface::UpdateBreakAllianceScreen>},
    {"PLIScrollAllianceButtonsDown", SF_ScrollAlliances<true>},
    {"PLIScrollAllianceButtonsUp", SF_ScrollAlliances<false>},
    {"PLIBreakAlliancePlayerButtonClicked", SF_PLIBreakAlliancePlayerButtonClicked},
    {"PLIBreakAllianceCallback", SF_PLIBreakAllianceCallback},
    {"PLIDeselectAllianceButtonsAfterCallback", SF_PLIDeselectAllianceButtonsAfterCallback},
    {"PLIUpdateBreakAllianceHeraldries", SF_PLIUpdateBreakAllianceHeraldries},
    {"PLIBreakAlliance", SF_PLIBreakAlliance},
    {"PLIUpdateAgreementScreen", Member<&cPoliticalLevelInterface::UpdateAgreementScreen>},
    {"PLIAgreementPlayerButtonClicked", SF_PLIAgreementPlayerButtonClicked},
    {"PLIAgreementAgreeButtonClicked", SF_AnswerAgreement<true>},
    {"PLIAgreementDisagreeButtonClicked", SF_AnswerAgreement<false>},
    {"PLIUpdateAgreementHeraldries", SF_PLIUpdateAgreementHeraldries},
    {"PLIUpdateCurrentPlayerMainHeraldry", SF_PLIUpdateCurrentPlayerMainHeraldry},
    {"PLISetPoliticsTabAsDefault", SF_PLISetPoliticsTabAsDefault},
    {"PLIAskConfirmation", SF_PLIAskConfirmation},
    {"PLIConfirmationAnswer", SF_PLIConfirmationAnswer},
    {nullptr, nullptr},
};
