/*
 * Turns presses of the battle screen's order buttons into one request per selected company and
 * keeps the buttons in step with the selection. PressActionButton picks a button by index, drops
 * the press if its widget is disabled and otherwise calls Execute. UpdateActionButtons runs the
 * other way: it enables the row, disables what the selected companies rule out, puts back what a
 * script disabled and lets each button refresh itself last. Everything hangs on g_pClientBattle,
 * which may be null, and the shoot button also carries a mode from its last Refresh to its next
 * Execute.
 */
#include "interface/cBattleLevelActionButton.h"

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "interface/RLIDialogItems.h"
#include "interface/cBattleLevelInterface.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
// Execute is const and Refresh is not, so the charge and shoot buttons reach their own Refresh
// through these named objects.
cAttackButton s_Attack;
cChargeButton s_Charge;
cHoldButton s_Hold;
cStopButton s_Stop;
cShootButton s_Shoot;
cLeadCommandButton s_LeadCommand;

// The voices of a charge and a hold order.
constexpr int32_t kChargeVoice = 13;
constexpr int32_t kHoldVoice = 16;
// A unit whose data carries this state flag cannot charge.
constexpr int32_t kNoChargeStateFlag = 4;
constexpr int32_t kStateDisabled = 3;
constexpr int32_t kStateDepressed = 2;
constexpr uint32_t kHeldFlag = 0x800;

DlgButton* ButtonItem(const cActionButton& button)
{
    // The cast gives null for a null item and for an item that is no DlgButton, so every caller
    // tests the result before use.
    return dynamic_cast<DlgButton*>(rli::Item(button.GetWidgetName()));
}

void Disable(const cActionButton& button)
{
    if (DlgButton* pButton = ButtonItem(button))
        rli::Enable(pButton, false);
}

// The frame of the normal state and the balloon help of a toggling button.
void SetLook(const cActionButton& button, int32_t frame, const char16_t* pHelp)
{
    DlgButton* pButton = ButtonItem(button);
    if (!pButton)
        return;
    pButton->SetBaseImpId(DLG_BASE_IMP_1, frame);
    rli::SetHelpToken(pButton, pHelp);
}

// Calls fn (battle, company) for each selected company of the user in list order.
template <typename F>
void ForEachUserSelected(const cClientBattle& battle, F fn)
{
    for (cClientCompany* c : battle.m_Companies)
        if (c && IsUserSelectedCompany(*c))
            fn(*c);
}

// The server battle of the current client battle (null none).
cServerBattle* ServerBattle()
{
    return g_pClientBattle ? GetServerGame().GetServerBattle(g_pClientBattle->m_iBattleID) : nullptr;
}

// fn (messages, battle, company) for each selected company of the user,
// with the ID of the current battle's server battle; false without one.
template <typename F>
bool SendToServerBattle(F fn)
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    cServerBattle* pBattle = ServerBattle();
    if (!pBattle || !pMessages)
        return false;
    const int32_t battle = pBattle->GetBattleID();
    // ServerBattle returns null without a client battle, so g_pClientBattle is known to be set
    // here.
    ForEachUserSelected(*g_pClientBattle, [&](cClientCompany& c) { fn(*pMessages, battle, c.m_iCompanyId); });
    // True means that battle and message system were there, not that a request went out: with
    // nothing selected the walk sends none and still ends here.
    return true;
}

// The voice of an order, once per press, for the company at the head of the list.
void PlayOrderVoice(const cClientBattle& battle, int32_t event)
{
    if (!battle.m_Companies.empty() && battle.m_Companies.front())
        PlayUnitVoice(-1, battle.m_Companies.front()->m_iCompanyId, event, 1);
}
}  // namespace

cBattleLevelActionButton* const gBattleActionButtons[kBattleActionButtonCount] = {
    &s_Attack, &s_Charge, &s_Hold, &s_Stop, &s_Shoot, &s_LeadCommand,
};

bool IsUserSelectedCompany(const cClientCompany& company)
{
    return company.GetUnitCount() > 0 && IsUserCompany(company) && company.m_bSelected;
}

// ---------------------------------------------------------------------------
// the six orders

void cAttackButton::Execute() const
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!g_pClientBattle || !pMessages)
        return;
    // Attack, charge, hold and stop take the ID from the client battle and do not look up the
    // server battle; shoot and lead command go through SendToServerBattle, which does.
    const int32_t battle = g_pClientBattle->m_iBattleID;
    ForEachUserSelected(*g_pClientBattle, [&](cClientCompany& c) { pMessages->RequestAttack(battle, c.m_iCompanyId); });
}

void cChargeButton::Execute() const
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (g_pClientBattle && pMessages)
    {
        const int32_t battle = g_pClientBattle->m_iBattleID;
        PlayOrderVoice(*g_pClientBattle, kChargeVoice);
        ForEachUserSelected(*g_pClientBattle,
                            [&](cClientCompany& c) { pMessages->RequestCharge(battle, c.m_iCompanyId); });
    }
    // Runs without a battle too, as Refresh then returns at once. It can only disable the button;
    // enabling it again is left to UpdateActionButtons.
    s_Charge.Refresh();
}

void cHoldButton::Execute() const
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!g_pClientBattle || !pMessages)
        return;
    const int32_t battle = g_pClientBattle->m_iBattleID;
    PlayOrderVoice(*g_pClientBattle, kHoldVoice);
    ForEachUserSelected(*g_pClientBattle, [&](cClientCompany& c) { pMessages->RequestHold(battle, c.m_iCompanyId); });
}

void cStopButton::Execute() const
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!g_pClientBattle || !pMessages)
        return;
    const int32_t battle = g_pClientBattle->m_iBattleID;
    // A stop is sent as a move request whose position is (-1, -1) instead of a map point. The
    // object ID is -1 as well when the company has no order object or no server company.
    static const float kNoTarget[2] = {-1.0f, -1.0f};
    ForEachUserSelected(*g_pClientBattle, [&](cClientCompany& c) {
        // The move keeps the company's order object as its target.
        const cServerBattleGameObject* pTarget = c.m_pServerCompany ? c.m_pServerCompany->m_pOrderObject : nullptr;
        pMessages->RequestMoveCompany(battle, c.m_iCompanyId, kNoTarget, pTarget ? pTarget->m_iObjectID : -1,
                                      gGame.m_bWHeld, -1.0f);
    });
}

void cShootButton::Execute() const
{
    // All selected companies get the one mode worked out by the last Refresh, so a mixed selection
    // is brought into line. With one of three companies in melee the stored value is 0, and all
    // three are sent 0. The Refresh afterwards reads the modes again for the next press.
    if (SendToServerBattle([this](cMessageSystem& m, int32_t battle, int32_t company) {
            m.RequestSetMeleeMode(battle, company, m_bRequestMelee);
        }))
        s_Shoot.Refresh();
}

void cLeadCommandButton::Execute() const
{
    SendToServerBattle(
        [](cMessageSystem& m, int32_t battle, int32_t company) { m.RequestToggleKnightPosition(battle, company); });
}

// ---------------------------------------------------------------------------
// the buttons' looks

void cChargeButton::Refresh()
{
    if (!g_pClientBattle)
        return;
    for (cClientCompany* c : g_pClientBattle->m_Companies)
    {
        // A company without a server company is passed over and cannot disable the button.
        if (!c || !IsUserSelectedCompany(*c) || !c->m_pServerCompany)
            continue;
        const cServerBattleCompany& company = *c->m_pServerCompany;
        const cServerBattleUnit* pLeader = company.GetLeader();
        const cServerBattleGameObjectData* pData = pLeader ? pLeader->GetData() : nullptr;
        // One such company disables the button for the whole selection. The flag is tested as a
        // bit: state flags 6 contain 4 and bar the charge, flags 3 do not. Without a leader or its
        // data only the cooldown counts.
        if (company.m_iChargeCooldown != 0 || (pData && (pData->m_iStateFlags & kNoChargeStateFlag)))
        {
            Disable(*this);
            return;
        }
    }
}

void cHoldButton::Refresh()
{
    DlgButton* pButton = ButtonItem(*this);
    if (!pButton)
        return;
    // The button is let go first and pressed again below only if a selected company holds;
    // otherwise it would stay down after that company was deselected. This comes before the battle
    // test, so the button is released without a battle too.
    if (pButton->GetState() == kStateDepressed)
    {
        pButton->SetFlag(kHeldFlag, false);
        pButton->SetState(0, true);
    }
    if (!g_pClientBattle)
        return;
    for (cClientCompany* c : g_pClientBattle->m_Companies)
        if (c && IsUserSelectedCompany(*c) && c->m_pServerCompany &&
            c->m_pServerCompany->GetState() == cServerBattleCompany::STATE_HOLDING)
        {
            pButton->SetFlag(kHeldFlag, true);
            pButton->SetState(kStateDepressed, true);
            return;
        }
}

void cShootButton::Refresh()
{
    if (!ServerBattle())
        return;
    bool anyMelee = false;
    ForEachUserSelected(*g_pClientBattle, [&](cClientCompany& c) {
        if (c.m_pServerCompany && c.m_pServerCompany->m_bMeleeMode)
            anyMelee = true;
    });
    // One company in melee decides for all: with one in melee and two firing, the next press asks
    // for 0 and the button shows frame 1. An empty selection counts as no melee and gives mode 1
    // with frame 0.
    m_bRequestMelee = anyMelee ? 0 : 1;
    SetLook(*this, anyMelee ? 1 : 0, anyMelee ? u"T_MOUSEHELP_Ranged_Melee" : u"T_MOUSEHELP_Ranged_Fire");
}

void cLeadCommandButton::Refresh()
{
    if (!ServerBattle())
        return;
    for (cClientCompany* c : g_pClientBattle->m_Companies)
    {
        if (!c || !IsUserSelectedCompany(*c))
            continue;
        const cServerBattleCompany* pCompany = c->m_pServerCompany;
        const cServerBattleUnit* pKnight = pCompany ? pCompany->GetKnight() : nullptr;
        // A dead knight, or a company without a server company, counts as no knight. The loop ends
        // here, so no later company can change the look again.
        if (!pKnight || !pKnight->IsAlive())
        {
            Disable(*this);
            return;
        }
        // The loop goes on after setting the look, so each further company overwrites it.
        if (pCompany->m_bKnightLeadsFromFront)
            SetLook(*this, 0, u"T_MOUSEHELP_Engage");
        else
            SetLook(*this, 1, u"T_MOUSEHELP_Command");
    }
}

// ---------------------------------------------------------------------------
// the interface's side

void cBattleLevelInterface::PressActionButton(int32_t iIndex)
{
    if (iIndex < 0 || iIndex >= kBattleActionButtonCount)
        return;
    const cBattleLevelActionButton& button = *gBattleActionButtons[iIndex];
    // Only a widget that is found and disabled stops the press. If the lookup finds no button, the
    // order is still carried out.
    if (const DlgButton* pButton = ButtonItem(button))
        if (pButton->GetState() == kStateDisabled)
            return;
    button.Execute();
}

void cBattleLevelInterface::UpdateActionButtons()
{
    // The selection rules below can only disable, so a button ruled out by the previous selection
    // has to be enabled again first. Buttons in other states, such as a held one, are not touched.
    for (cBattleLevelActionButton* b : gBattleActionButtons)
        if (DlgButton* pButton = ButtonItem(*b))
            if (pButton->GetState() == kStateDisabled)
                rli::Enable(pButton, true);
    if (g_pClientBattle)
    {
        int32_t index = 0;
        for (cClientCompany* c : g_pClientBattle->m_Companies)
        {
            if (!c || !c->m_bSelected)
                continue;
            if (IsUserCompany(*c))
            {
                const int32_t missile = c->m_pUnitType ? c->m_pUnitType->m_Stats.m_iRange : 0;
                const bool siege = CompanyUnitClass(*c) >= kBLIFirstSiegeClass;
                // The rules add up over the selection, and one unfit company is enough: a company
                // with range 100 next to one with range 0 leaves shoot disabled. A company without
                // a unit type counts as range 0.
                for (cBattleLevelActionButton* b : gBattleActionButtons)
                    if ((b->IsSingleCompanyOnly() && index > 0) || (b->RequiresRangedCompany() && missile <= 0) ||
                        (b->RequiresUnengagedCompany() && c->GetEngagement() != -1) ||
                        (!b->AllowsSiegeCompanies() && siege))
                        Disable(*b);
            }
            ++index;
        }
    }
    // Must follow the enabling pass, which also lifted what a script had disabled.
    if (m_bScripted)
        GetScriptInterface().ReapplyDisabledDialogItems();
    for (cBattleLevelActionButton* b : gBattleActionButtons)
        b->Refresh();
}
