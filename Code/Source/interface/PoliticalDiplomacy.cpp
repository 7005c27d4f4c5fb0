// The diplomatic actions of the political screen: the overview click of an
// action's mode, the agreement screen with the offers addressed to the user,
// the break-alliance page and the sends.
#include <algorithm>
#include <string>

#include "core/WideFormat.h"
#include "core/cLogFile.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgTextBox.h"
#include "houses/cAgreementSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "interface/AgreementRefusal.h"
#include "interface/PhraseKeywords.h"
#include "interface/PoliticalScreenItems.h"
#include "interface/User.h"
#include "interface/cPoliticalLevelInterface.h"
#include "maps/cBaseMap.h"
#include "maps/cOverviewMap.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "shell/FrontEndItems.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
// The row buffer is one character longer than this limit and starts zeroed, so a text of the full
// 200 characters still ends in a null.
constexpr int32_t kPliOfferTextChars = 200;


bool AgreementLogOn() { return (gDebugFlags & GAME_FLAG_DEBUG_AGREEMENTS) != 0; }

// The offer phrase of an agreement type on the agreement screen.
const char16_t* OfferPhrase(int32_t type)
{
    // Indexed directly by the agreement type, so the order has to follow the type values; types 0,
    // 1 and 2 share the declare-war phrase. A type added without a phrase would get a null entry,
    // which the agreement screen shows as an empty row text.
    static constexpr const char16_t* kPhrases[AGREEMENT_TYPE_COUNT] = {
        u"T_PHRASE_PlayerDeclareWar",           u"T_PHRASE_PlayerDeclareWar",
        u"T_PHRASE_PlayerDeclareWar",           u"T_PHRASE_PlayerBreakAlliance",
        u"T_PHRASE_PlayerAllianceOffer",        u"T_PHRASE_PlayerPeaceOffer",
        u"T_PHRASE_PlayerWarnToLeave",          u"T_PHRASE_PlayerInviteToJoin",
        u"T_PHRASE_PlayerRequestHelp",          u"T_PHRASE_PlayerHonorableWithdraw",
        u"T_PHRASE_PlayerTrade_BreakAlliance",  u"T_PHRASE_PlayerTrade_DeclareWar",
        u"T_PHRASE_PlayerTrade_CeaseAgression", u"T_PHRASE_PlayerTrade_Request",
        u"T_PHRASE_PlayerTrade_Gift",
    };
    return type >= 0 && type < AGREEMENT_TYPE_COUNT ? kPhrases[type] : nullptr;
}

// Queues a confirmation with the keyword block of the moment, the other
// house as value 2 and (with a region) the region as value 5.
void QueueConfirmation(int32_t event, const int32_t* pArgs, int32_t count, int32_t other, int32_t region)
{
    int32_t block[kPhraseKeywordCount];
    // Only this local copy is changed below; the shared keyword values stay as they are for other
    // phrases.
    SaveKeywordValues(block);
    block[KEYWORD_DATA_PLAYER_ID] = other;
    // With region -1 the block keeps the region value that was current when it was saved.
    if (region != -1)
        block[KEYWORD_DATA_REGION_ID] = region;
    QueueDialogCallback(event, block, pArgs, count, false);
}

// True when such an agreement is already under way, which lets a repeated click end without a
// second question. Without an agreement system the answer is false and the click goes on.
bool PendingFrom(int32_t type, int32_t from, int32_t to)
{
    return g_pAgreementSystem && g_pAgreementSystem->FindAgreement(type, from, to, -1, -1, -1);
}
}

// ---------------------------------------------------------------------------

void SendAgreementProposal(int32_t type, int32_t from, int32_t to, int32_t value1, int32_t value2, int32_t value3)
{
    // The three values depend on the type: value1 carries the region of a help request or attack
    // invitation, value3 the amount of a gift, and the callers here pass -1 for what a type does
    // not use. Without a message system nothing is sent, though the log line below is still
    // written.
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->RequestProposeAgreement(-1, type, from, to, 0, value1, value2, value3);
    if (AgreementLogOn())
        LogPrintf(u"Agreements_debug.txt", u"a",
                  u"Client/Server sends message to OfferAgreement eType = %d iFromPlayer = %d iToPlayer=%d \n", type,
                  from, to);
}

void SendAgreementResponse(int32_t agreement, bool bAccept)
{
    // A negative ID names no agreement, so it is neither sent nor logged.
    if (agreement < 0)
        return;
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->RequestAgreementResponse(agreement, bAccept ? 1 : 0);
    if (AgreementLogOn())
        LogPrintf(u"Agreements_debug.txt", u"a", u"Client/Server sends message to ResolveAgreement iID = %d bAccept=%d \n",
                  agreement, bAccept ? 1 : 0);
}

// ---------------------------------------------------------------------------

void cPoliticalLevelInterface::OnOverviewClick(int32_t mode, int32_t parcel, int32_t owner, int32_t user)
{
    const int32_t u = user, o = owner;
    const cServerResourceParcel* pParcel = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    // A parcel that is not found gives region -1, and the checks below run with that value.
    const int32_t r = pParcel ? pParcel->m_iRegionId : -1;
    // Code 0 means the agreement may be proposed. Any other code is shown to the user here, so a
    // case only has to return when this gives true.
    auto refused = [](int32_t code) {
        if (code == 0)
            return false;
        ShowAgreementRefusalMessage(code);
        return true;
    };
    // No case sends a proposal itself. A click that passes its checks queues a confirmation
    // callback or, for a gift, opens the amount dialog. Modes without a case, such as breaking an
    // alliance, ignore the map click.
    switch (mode)
    {
    case PLI_CLICK_DECLARE_WAR:
    {
        // The honor warning is only queued; it does not end the click, and the check and the
        // confirmation still follow.
        if (UserRelation(u, o) == USER_RELATION_ALLY)
            QueueMessageBoxCall(u"T_PLI_AllyHonorLossWarning", true, false, nullptr, false);
        // The order matters for what the user sees: a refusal shows its message, while a
        // declaration already pending from this house ends the click silently.
        if (refused(ValidateAgreement(AGREEMENT_DECLARE_WAR, u, o, -1, -1, -1)) ||
            PendingFrom(AGREEMENT_DECLARE_WAR, u, o))
            return;
        const int32_t args[2] = {u, o};
        QueueConfirmation(CB_PLVERIFY_DECLAREWAR, args, 2, o, -1);
        return;
    }
    case PLI_CLICK_WARN:
    {
        if (refused(ValidateAgreement(AGREEMENT_WARN, u, o, -1, -1, -1)))
            return;
        // A warning is queued without a keyword block and, unlike war, peace and alliance, without
        // a test for one already pending.
        const int32_t args[2] = {u, o};
        QueueDialogCallback(CB_PLVERIFY_WARN, nullptr, args, 2, false);
        return;
    }
    case PLI_CLICK_INVITE_ATTACK:
    case PLI_CLICK_REQUEST_HELP:
    {
        const bool bInvite = mode == PLI_CLICK_INVITE_ATTACK;
        // The list box sits on the page that ToggleClickMode opened together with this mode.
        // Without a selection the value is -1, and it is left to ValidateAgreement to judge it.
        const int32_t ally = PliSelectedListData(bInvite ? u"PLIInviteAttackListbox" : u"PLIRequestHelpListbox");
        if (refused(ValidateAgreement(bInvite ? AGREEMENT_INVITE_ATTACK : AGREEMENT_REQUEST_HELP, u, ally, r, -1, -1)))
            return;
        const int32_t args[3] = {u, o, r};
        QueueConfirmation(bInvite ? CB_PLVERIFY_INVITEATTACK : CB_PLVERIFY_REQUESTHELP, args, 3, o, r);
        return;
    }
    case PLI_CLICK_OFFER_PEACE:
    case PLI_CLICK_OFFER_ALLIANCE:
    {
        const bool bPeace = mode == PLI_CLICK_OFFER_PEACE;
        const int32_t type = bPeace ? AGREEMENT_OFFER_PEACE : AGREEMENT_OFFER_ALLIANCE;
        // Peace is checked with the region of the clicked parcel, an alliance with -1. The region
        // serves the check only; the confirmation below carries just the two houses.
        if (refused(ValidateAgreement(type, u, o, bPeace ? r : -1, -1, -1)) || PendingFrom(type, u, o))
            return;
        const int32_t args[2] = {u, o};
        QueueConfirmation(bPeace ? CB_PLVERIFY_OFFERPEACE : CB_PLVERIFY_OFFERALLIANCE, args, 2, o, -1);
        return;
    }
    case PLI_CLICK_GIFT:
    {
        // The amount is not typed yet: the click checks the houses with the
        // least gift (the agreement system takes an amount of -1 for a gift
        // of nothing); the typed amount is the server's to check.
        if (refused(ValidateAgreement(AGREEMENT_GIFT, u, o, -1, -1, 1)))
            return;
        // The amount is typed later, so the target has to outlive this click: SF_PLIOfferGiftSend
        // reads and clears it, and SF_PLIOfferGiftCancel clears it.
        gPLIGiftTarget = o;
        PliOpenDialog(u"pli_Gift_dlg");
        if (auto* pAmount = dynamic_cast<DlgEditbox*>(PliItem(u"pli_Gift_amt")))
            pAmount->SetNumericOnly(true);
        // The button carries the house as its user value, which SF_UpdatePLIGiftHeraldry reads to
        // choose the heraldry.
        if (DlgItem* pHeraldry = PliItem(u"PLIGiftHeraldryButton"))
            pHeraldry->SetUserValue(o);
        return;
    }
    default:
        return;
    }
}

// ---- the agreement screen

void cPoliticalLevelInterface::UpdateAgreementScreen()
{
    // The list is rebuilt on each call. An ID is added in the same pass that fills row i, so entry
    // i of m_aAgreements belongs to row i, and the row's user value is that same index, not the
    // agreement's ID.
    m_aAgreements.Init();
    const int32_t user = PliUserID();
    int32_t i = 0;
    if (g_pAgreementSystem)
        for (const auto& p : g_pAgreementSystem->GetAgreements())
        {
            const cAgreement& a = *p;
            // The test for a negative user keeps the screen empty when there is no local user,
            // even if an agreement had -1 as its recipient.
            if (a.m_iToPlayer != user || user < 0)
                continue;
            DlgItem* pRow = PliRowItem(u"PLIAgreementButton%d", i);
            // An offer without a row item is not added and i stays put, so offers beyond the last
            // row of the dialog are left out of m_aAgreements too.
            if (!pRow)
                continue;
            pRow->SetVisible(true);
            // Set before the phrase is fetched, so that the text names the house that made this
            // offer.
            SetKeywordValue(KEYWORD_DATA_PLAYER_ID, a.m_iFromPlayer);
            char16_t text[kPliOfferTextChars + 1] = {};
            if (const char16_t* pPhrase = OfferPhrase(a.m_iType))
                GetPhraseText(pPhrase, text, kPliOfferTextChars);
            pRow->SetText(text, false, false);
            m_aAgreements.Add(a.m_iID);
            pRow->SetUserValue(i);
            // The flag is set by AnswerSelectedAgreement. Such an offer stays listed until the
            // agreement system drops it, but its row is disabled and the selection cleared, so it
            // is not answered twice.
            if (a.m_uFlag)
            {
                pRow->SetText(u"T_MessengerDispatched", true, false);
                EnableFrontEndButton(pRow->GetName(), false);
                m_iSelectedAgreement = -1;
            }
            else if (pRow->IsUnselectable())
                EnableFrontEndButton(pRow->GetName(), true);
            if (DlgItem* pHeraldry = PliRowItem(u"PLIAgreementHeraldryButton%d", i))
                pHeraldry->SetVisible(true);
            ++i;
        }
    // Continues from the first unused row. The user value -1 marks a row without an offer, and
    // ShowRowHeraldry hides the heraldry of such a row.
    for (; i < kAgreementRows; ++i)
    {
        if (DlgItem* pRow = PliRowItem(u"PLIAgreementButton%d", i))
        {
            pRow->SetVisible(false);
            pRow->SetUserValue(-1);
        }
        if (DlgItem* pHeraldry = PliRowItem(u"PLIAgreementHeraldryButton%d", i))
            pHeraldry->SetVisible(false);
    }
    if (auto* pTrade = dynamic_cast<DlgButton*>(PliItem(u"PLI_TradeButton")))
        pTrade->SetFlashing(m_aAgreements.Count() > 0);
}

// Works as a radio group that can also be switched off. Clicking row 2 stores its user value 2 and
// holds the button; clicking it again releases it and stores -1. The stored value is an index into
// m_aAgreements.
void cPoliticalLevelInterface::SelectAgreementRow(int32_t row)
{
    DlgItem* pRow = PliRowItem(u"PLIAgreementButton%d", row);
    if (!pRow)
        return;
    if (m_iSelectedAgreement == pRow->GetUserValue())
    {
        PliHoldButton(pRow, false);
        m_iSelectedAgreement = -1;
    }
    else
    {
        PliHoldButton(pRow, true);
        m_iSelectedAgreement = pRow->GetUserValue();
    }
    for (int32_t k = 0; k < kAgreementRows; ++k)
        if (k != row)
            PliHoldButton(PliRowItem(u"PLIAgreementButton%d", k), false);
}

void cPoliticalLevelInterface::AnswerSelectedAgreement(bool bAccept)
{
    if (m_iSelectedAgreement == -1)
        return;
    // The list may have shrunk since the row was selected, so the index is checked again and a
    // stale one is dropped.
    if (m_aAgreements.Count() == 0 || m_iSelectedAgreement < 0 || m_iSelectedAgreement >= m_aAgreements.Count())
    {
        m_iSelectedAgreement = -1;
        return;
    }
    // The ID is taken before any refresh, because UpdateAgreementScreen rebuilds the list and may
    // reset the selected index.
    const int32_t id = m_aAgreements[m_iSelectedAgreement];
    cAgreement* pAgreement = g_pAgreementSystem ? g_pAgreementSystem->GetAgreement(id) : nullptr;
    if (!pAgreement)
        return;
    pAgreement->m_uFlag = 1;
    // With the flag already set, this refresh draws the accepted offer as dispatched before the
    // answer goes out. A refusal waits for the refresh at the end.
    if (bAccept)
        UpdateAgreementScreen();
    SendAgreementResponse(id, bAccept);
    // The answered offer leaves the rows by its ID: the refresh above (or the
    // agreement list's, when the answer removed it) may have moved the rows.
    m_aAgreements.RemoveValue(id);
    m_iSelectedAgreement = -1;
    // Rebuilds the rows from the agreement system, so an offer it still holds comes back as a
    // dispatched row.
    UpdateAgreementScreen();
    if (cBaseMap* pMap = gGame.GetKingdomMap(); pMap && PliIsOpen(u"pli_dlg"))
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->Rebuild();
}

// ---- the break-alliance page

void cPoliticalLevelInterface::UpdateBreakAllianceScreen()
{
    if (!PliIsOpen(u"pli_SubBreakAlliance_dlg"))
        return;
    // Filled before the refresh, since DrawRow takes its houses from m_Items.
    gPLIBreakAllianceList.Fill();
    gPLIBreakAllianceList.Refresh();
}

// Collects the user's allies in ascending house number. UserRelation is asked only for houses that
// have a player.
void cPLIBreakAllianceList::Fill()
{
    m_Items.Init();
    const int32_t user = PliUserID();
    for (int32_t house = 0; house < cPlayer::kHouses; ++house)
        if (house != user && gGame.GetPlayer(house) && UserRelation(user, house) == USER_RELATION_ALLY)
            m_Items.Add(house);
}

void cPLIBreakAllianceList::DrawRow(int32_t row)
{
    // The row is a position on screen: with first visible entry 4, row 2 shows entry 6. A position
    // past the end of the list draws nothing.
    const int32_t index = FirstVisible() + row;
    if (index < 0 || index >= m_Items.Count())
        return;
    const int32_t house = m_Items[index];
    if (DlgItem* pButton = PliRowItem(u"PLIBreakAllianceButton%d", row))
    {
        pButton->SetVisible(true);
        pButton->SetText(cPlayer::GetDisplayName(gGame.GetPlayer(house)), false, false);
        // The click and heraldry functions read the house from here, so they need not know how far
        // the list is scrolled.
        pButton->SetUserValue(house);
    }
    if (DlgItem* pBack = PliRowItem(u"BreakAllianceButtonBackground%d", row))
        pBack->SetVisible(true);
}

void cPLIBreakAllianceList::ClearRow(int32_t row)
{
    if (DlgItem* pButton = PliRowItem(u"PLIBreakAllianceButton%d", row))
    {
        pButton->SetVisible(false);
        // Drops the house of an earlier drawing, so a hidden row no longer stands for one.
        pButton->SetUserValue(-1);
    }
    for (const char16_t* pPattern : {u"PLIBreakAllianceHeraldButton%d", u"BreakAllianceButtonBackground%d"})
        if (DlgItem* pItem = PliRowItem(pPattern, row))
            pItem->SetVisible(false);
}

void cPLIBreakAllianceList::SetScrollButtons(bool canScrollUp, bool canScrollDown)
{
    if (DlgItem* pUp = PliItem(u"PLIAllianceScrollUpButton"))
        pUp->SetVisible(canScrollUp);
    if (DlgItem* pDown = PliItem(u"PLIAllianceScrollDownButton"))
        pDown->SetVisible(canScrollDown);
}
