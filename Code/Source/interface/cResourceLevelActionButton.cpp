/*
 * Runs the action bar of the kingdom-map screen: it picks a set of buttons from the current
 * selection, draws them, and carries out a press. The button objects are shared constants without
 * state; they read the selection at each call and mostly answer a press by sending a request
 * through the message system. RefreshButtonBar puts the shared widgets into a known state before
 * each button adjusts its own. A press passes through ExecuteAction, which checks that the user
 * may act and that the widget is enabled, then runs the button and updates the panels.
 */
#include "interface/cResourceLevelActionButton.h"

#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "interface/CastleRansomDialogs.h"
#include "interface/RLIDialogItems.h"
#include "interface/User.h"
#include "interface/cResourceLevelInterface.h"
#include "net/cMessageSystem.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceSystems.h"
#include "scenario/cScriptImplementation.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

#include <algorithm>

namespace
{
using namespace rli;

constexpr int32_t kDialogCallDisenfranchise = 11;
constexpr int32_t kVoiceForceMarch = 6, kVoicePillage = 17, kVoiceDefend = 18, kVoiceAggressive = 19;
constexpr int32_t kSoundVolume = 80;

// Orders go to the army selected in the user object, while pictures, states and help come from the
// one the interface shows. Either can be null. The reorganize button is the exception and also
// sends its order for the shown army.
cServerResourceArmy* OrderArmy() { return gGame.m_User.GetSelectedArmy(); }
cServerResourceArmy* ShownArmy() { return Interface().GetSelectedArmy(); }
// The army is dereferenced without a test, so callers must have checked it for null.
void PlayVoice(const cServerResourceArmy* pArmy, int32_t event) { PlayArmyVoice(pArmy->GetID(), event, 1); }
void PlaySound(const char16_t* pFile) { GetSoundManager().PlayRealmSoundFile(pFile, kSoundVolume); }
bool IsForceMarching(const cServerResourceArmy& a)
{
    return (a.GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_FORCE_MARCH) != 0;
}
bool IsDefensive(const cServerResourceArmy& a)
{
    return a.GetArmyData().m_iAIControl == cServerResourceArmyData::STANCE_DEFENSIVE;
}
// Pressed while on; released when off and pressed.
void PressWhile(DlgItem* pButton, bool bOn)
{
    // Switching off touches only a pressed button, so a disabled one keeps its state.
    if (bOn)
        Press(pButton);
    else if (GetButtonState(pButton) == DLG_BTN_STATE_DEPRESSED)
        Release(pButton);
}
const cServerResourceCastleParcel* SelectedCastle()
{
    // The result is null both when no parcel is selected and when the selected one is not a
    // castle.
    return dynamic_cast<const cServerResourceCastleParcel*>(Interface().GetSelectedParcel());
}

// Marks a button as an army action. Applies then shows it only for an army of the user's house,
// and only while IsAvailable agrees.
class cArmyButton : public cResourceLevelActionButton
{
public:
    bool IsArmyAction() const override { return true; }
};

class cMarchToButton : public cArmyButton
{
public:
    const char16_t* GetWidgetName() const override { return u"rli_button_0"; }
    const char16_t* GetBitmapName() const override { return u"march_to"; }
    const char16_t* GetHelpText() const override { return u"T_MOUSEHELP_MarchToBtn"; }
    bool IsMoveAction() const override { return true; }
    void Execute() const override
    {
        // Marching normally is the same request as force marching with the flag off, so this
        // button also serves to end a forced march.
        if (const cServerResourceArmy* a = OrderArmy())
            MessageSystem()->RequestArmyForcedMarch(a->GetID(), false);
    }
    void UpdateButtonState(DlgItem* pButton) const override
    {
        // Lit exactly when the force march button is not, so the pair reads as a two-way switch.
        // The state follows the army's flag, not the click.
        if (const cServerResourceArmy* a = ShownArmy())
            PressWhile(pButton, !IsForceMarching(*a));
    }
};

class cForceMarchButton : public cArmyButton
{
public:
    const char16_t* GetWidgetName() const override { return u"rli_button_1"; }
    const char16_t* GetBitmapName() const override { return u"force_march"; }
    const char16_t* GetHelpText() const override { return u"T_MOUSEHELP_Force_March"; }
    bool IsMoveAction() const override { return true; }
    void Execute() const override
    {
        if (const cServerResourceArmy* a = OrderArmy())
        {
            PlayVoice(a, kVoiceForceMarch);
            MessageSystem()->RequestArmyForcedMarch(a->GetID(), true);
        }
    }
    void UpdateButtonState(DlgItem* pButton) const override
    {
        const cServerResourceArmy* a = ShownArmy();
        if (!a)
            return;
        // Being unable to force march comes before the pressed state: an army that is force
        // marching but no longer can is shown as disabled, not pressed.
        if (!a->GetArmyData().CanForceMarch())
            SetButtonState(pButton, DLG_BTN_STATE_DISABLED);
        else
            PressWhile(pButton, IsForceMarching(*a));
    }
};

class cPillageButton : public cArmyButton
{
public:
    const char16_t* GetWidgetName() const override { return u"rli_button_2"; }
    const char16_t* GetBitmapName() const override { return u"pillage"; }
    const char16_t* GetHelpText() const override { return u"T_MOUSEHELP_PillageBtn"; }
    bool IsMoveAction() const override { return true; }
    void Execute() const override
    {
        const cServerResourceArmy* a = OrderArmy();
        if (!a)
            return;
        // The button toggles. Stopping asks for no ability and makes no sound; starting needs
        // CanStartPillaging, and without it the press does nothing.
        if (a->GetArmyData().IsPillaging())
            MessageSystem()->RequestArmyPillage(a->GetID(), false);
        else if (a->GetArmyData().CanStartPillaging())
        {
            PlayVoice(a, kVoicePillage);
            PlaySound(u"Audio\\Res - Army Actions\\RLFXPillaging Small Army.wav");
            MessageSystem()->RequestArmyPillage(a->GetID(), true);
        }
    }
    void UpdateButtonState(DlgItem* pButton) const override
    {
        const cServerResourceArmy* a = ShownArmy();
        if (!a)
            return;
        // Pillaging is tested first so that the button stays enabled, and can still stop the
        // pillage, when the army could not start a new one.
        if (a->GetArmyData().IsPillaging())
            Press(pButton);
        else if (a->GetArmyData().CanStartPillaging())
            Release(pButton);
        else
            SetButtonState(pButton, DLG_BTN_STATE_DISABLED);
    }
};

class cOrdersButton : public cArmyButton
{
public:
    const char16_t* GetWidgetName() const override { return u"rli_button_3"; }
    const char16_t* GetBitmapName() const override { return u"aggressive_defensive"; }
    // The bitmap holds both stances: frame 1 for defensive, frame 0 for anything else and for no
    // army.
    int32_t GetBitmapFrame() const override
    {
        const cServerResourceArmy* a = ShownArmy();
        return a && IsDefensive(*a) ? 1 : 0;
    }
    const char16_t* GetHelpText() const override
    {
        const cServerResourceArmy* a = ShownArmy();
        return !a ? nullptr : IsDefensive(*a) ? u"T_MOUSEHELP_Defensive" : u"T_MOUSEHELP_Aggressive";
    }
    void Execute() const override
    {
        const cServerResourceArmy* a = OrderArmy();
        if (!a)
            return;
        // The picture shows the present stance, but sound, voice and request are for the one being
        // switched to. A defensive army plays the aggressive sounds and sends 0; any other plays
        // the defensive ones and sends 1.
        const bool bDefensive = IsDefensive(*a);
        PlaySound(bDefensive ? u"Audio\\Res - Interface\\RLFXAggressive.wav" : u"Audio\\Res - Interface\\RLFXDefend.wav");
        PlayVoice(a, bDefensive ? kVoiceAggressive : kVoiceDefend);
        MessageSystem()->RequestSetArmyAIControl(a->GetID(), bDefensive ? 0 : 1);
    }
};

class cReorganizeButton : public cArmyButton
{
public:
    const char16_t* GetWidgetName() const override { return u"rli_button_4"; }
    const char16_t* GetBitmapName() const override { return u"reorganize_army"; }
    const char16_t* GetHelpText() const override { return u"T_MOUSEHELP_Reorganize_Armies"; }
    bool IsAvailable() const override { return Interface().m_iShowType == cResourceLevelInterface::SHOW_COMPANIES; }
    void Execute() const override
    {
        // The chosen companies belong to the interface, so the order is sent for the army it
        // shows. The choice is emptied even when nothing was sent, so marks do not carry over to
        // the next use.
        cResourceLevelInterface& ui = Interface();
        if (const cServerResourceArmy* a = ShownArmy(); a && !ui.m_aSelectedCompanies.empty())
            MessageSystem()->RequestArmyDetachKnights(a->GetID(), ui.m_aSelectedCompanies.data(),
                                                 int32_t(ui.m_aSelectedCompanies.size()));
        ui.m_aSelectedCompanies.clear();
    }
    void UpdateButtonState(DlgItem* pButton) const override
    {
        const cServerResourceArmy* a = ShownArmy();
        const size_t selected = Interface().m_aSelectedCompanies.size();
        // At least one knight must be chosen and at least one must stay behind. In an army of 5
        // knights, 1 to 4 may be detached; 0 or 5 disables the button.
        if (!a || selected == 0 || int32_t(selected) >= a->GetArmyData().GetKnightCount() ||
            !a->GetArmyData().IsCommandable())
            SetButtonState(pButton, DLG_BTN_STATE_DISABLED);
    }
};

class cUpgradeCastleButton : public cResourceLevelActionButton
{
public:
    const char16_t* GetWidgetName() const override { return u"rli_button_1"; }
    const char16_t* GetBitmapName() const override
    {
        const cServerResourceCastleParcel* p = SelectedCastle();
        // A castle that already has a layout is offered repair, one without gets the upgrade
        // picture.
        return !p ? nullptr : p->GetCastleLayout() ? u"repair_castle" : u"upgrade_castle";
    }
    const char16_t* GetHelpText() const override { return u"T_MOUSEHELP_Upgrade_Castle"; }
    bool IsParcelAction() const override { return true; }
    bool IsCastleOnly() const override { return true; }
    void Execute() const override
    {
        const cServerResourceCastleParcel* p = SelectedCastle();
        // Ownership is tested again here because ExecuteParcelButton reaches this method without
        // asking Applies, which would have ruled out parcels of other houses.
        if (!p || p->GetOwnerPlayerID() != UserPlayer())
            return;
        gGame.m_User.m_pResourceInterface->OpenCastleRepairDialog(p->GetId());
        // The upgrade panel is opened only if it is not open after the call above, so it is not
        // opened twice.
        if (!IsOpen(u"Upgrade_Castle_Panel"))
            OpenUpgradeCastlePanel();
    }
    void UpdateButtonState(DlgItem* pButton) const override
    {
        const cServerResourceCastleParcel* p = SelectedCastle();
        // Work can start only in the user's own castle, outside a siege, and when nothing is under
        // construction. Points left above 0 mean that earlier work is still running.
        if (!p || p->GetOwnerPlayerID() != UserPlayer() || (p->GetParcelData().m_uFlags & kParcelBesieged) ||
            !p->CanStartConstruction() || p->m_fConstructionPointsLeft > 0.0f)
            SetButtonState(pButton, DLG_BTN_STATE_DISABLED);
    }
};

class cVassalAssignmentButton : public cResourceLevelActionButton
{
public:
    const char16_t* GetWidgetName() const override { return u"rli_button_0"; }
    const char16_t* GetBitmapName() const override
    {
        const cVassal* v = Interface().GetSelectedVassal();
        // One button has two roles: hiring a special vassal, or assigning an ordinary one who
        // holds no parcel. For a vassal who already has a parcel there is no picture.
        return !v ? nullptr : v->IsSpecial() ? u"hire_mercenary" : !VassalParcel(*v) ? u"assign_vassal" : nullptr;
    }
    const char16_t* GetHelpText() const override
    {
        const cVassal* v = Interface().GetSelectedVassal();
        return !v                 ? nullptr
               : v->IsSpecial()   ? u"T_MOUSEHELP_Hire_Mercenary"
               : !VassalParcel(*v) ? u"T_MOUSEHELP_AssignVassalBtn"
                                   : nullptr;
    }
    bool IsVassalAction() const override { return true; }
    void Execute() const override
    {
        cResourceLevelInterface& ui = Interface();
        const cVassal* v = ui.GetSelectedVassal();
        if (!v)
            return;
        // Hiring ends the method here; the assignment checks below are for ordinary vassals only.
        if (v->IsSpecial())
        {
            ui.HireSelectedMercenary();
            return;
        }
        const cPlayer* pHouse = UserHouse();
        // Assigning needs a vassal without a parcel whom the user's house lists as unassigned.
        // Otherwise the press is ignored and the selection stays as it was.
        if (VassalParcel(*v) || !pHouse || !pHouse->HasUnassignedVassal(v))
            return;
        // The next left click on the kingdom map drops the vassal there.
        gGame.m_User.ClearSelection();
        gGame.m_User.m_bVassalAssignMode = true;
    }
    void UpdateButtonState(DlgItem* pButton) const override
    {
        const cVassal* v = Interface().GetSelectedVassal();
        const cMercenary* m = v ? HiringRecord(*v) : nullptr;
        // Without a hiring record there is no price to check, and the button keeps the state the
        // refresh gave it.
        if (!m)
            return;
        const cPlayer* pHouse = UserHouse();
        const cServerResourceParcel* p = FindParcel(m->m_iParcelID);
        // Hiring needs a target, a house and enough money: a treasury of 500 covers a price of 500
        // but not 501. A siege of the mercenary's parcel also blocks it, while a parcel that
        // cannot be found does not.
        if (!MercenaryHasTarget(UserPlayer(), m) || !pHouse || pHouse->GetTreasury() < m->m_iPrice ||
            (p && (p->GetParcelData().m_uFlags & kParcelBesieged)))
            SetButtonState(pButton, DLG_BTN_STATE_DISABLED);
    }
};

class cVassalDisenfranchiseButton : public cResourceLevelActionButton
{
public:
    const char16_t* GetWidgetName() const override { return u"rli_button_0"; }
    const char16_t* GetBitmapName() const override { return u"remove_vassal"; }
    const char16_t* GetHelpText() const override { return u"T_MOUSEHELP_DisenfranchiseVassal"; }
    bool IsParcelAction() const override { return true; }
    void Execute() const override
    {
        const cServerResourceParcel* p = Interface().GetSelectedParcel();
        const cVassal* v = p ? FindVassal(p->GetVassal()) : nullptr;
        // A negative assigned parcel means that the vassal holds none, so there is nothing to take
        // from him.
        if (!v || v->m_iAssignedParcel < 0)
            return;
        const int32_t values[1] = {v->m_iAssignedParcel};
        // Nothing is sent to the server from here. The call is queued for the dialog code with the
        // parcel ID as its only value.
        QueueDialogCallback(kDialogCallDisenfranchise, nullptr, values, 1, false);
    }
};

const cMarchToButton kMarchTo;
const cForceMarchButton kForceMarch;
const cPillageButton kPillage;
const cOrdersButton kOrders;
const cReorganizeButton kReorganize;
const cUpgradeCastleButton kUpgradeCastle;
const cVassalAssignmentButton kVassalAssignment;
const cVassalDisenfranchiseButton kDisenfranchise;

// The position in a set is the index callers pass, and it must equal the number in the button's
// widget name. RefreshButtonBar hides widgets by index from the set's size upwards, so a button
// out of step would be hidden right after being drawn. The sets reuse the same widgets, which is
// harmless because the bar shows one set at a time.
const cResourceLevelActionButton* const kArmySet[] = {&kMarchTo, &kForceMarch, &kPillage, &kOrders, &kReorganize};
const cResourceLevelActionButton* const kVassalSet[] = {&kVassalAssignment};
const cResourceLevelActionButton* const kParcelSet[] = {&kDisenfranchise, &kUpgradeCastle};

constexpr int32_t kBarButtons = 5;

// Whether the button applies to the selection (it is shown).
bool Applies(const cResourceLevelActionButton& b)
{
    // The three tests are independent: one that fails passes on to the next, and a button that
    // meets none is hidden. A vassal on offer counts even if he is not the user's, because he can
    // be hired.
    const cResourceLevelInterface& ui = Interface();
    if (b.IsVassalAction())
        if (const cVassal* v = ui.GetSelectedVassal(); v && (IsUsers(*v) || HiringRecord(*v)))
            return true;
    if (b.IsParcelAction())
        if (const cServerResourceParcel* p = ui.GetSelectedParcel(); p && p->GetOwnerPlayerID() == UserPlayer())
            return !b.IsCastleOnly() || p->GetKind() == cServerResourceParcel::KIND_CASTLE;
    if (b.IsArmyAction())
        if (const cServerResourceArmy* a = ui.GetSelectedArmy(); a && a->GetOwnerPlayerID() == UserPlayer())
            return b.IsAvailable();
    return false;
}

int32_t CurrentSet()
{
    const cResourceLevelInterface& ui = Interface();
    if (!UserActive())
        return RLI_BUTTONS_NONE;
    // The order is the priority when several things are selected at once: an army hides the
    // vassal's buttons, and a vassal hides the parcel's.
    if (ui.GetSelectedArmy())
        return RLI_BUTTONS_ARMY;
    if (ui.GetSelectedVassal())
        return RLI_BUTTONS_VASSAL;
    if (ui.GetSelectedParcel())
        return RLI_BUTTONS_PARCEL;
    return RLI_BUTTONS_NONE;
}

// The server has run a tick in a network game, and a game runs.
bool MayAct()
{
    // The tick matters only in multiplayer, where tick 0 refuses every action and tick 1 allows
    // it. A single-player game passes without that test.
    return UserActive() && (gGame.m_uFlags & GAME_FLAG_GAME_START) &&
           (!gGame.IsMultiplayer() || GetServerGame().m_iTick > 0);
}
}  // namespace

int32_t GetResourceButtonSetSize(int32_t set)
{
    switch (set)
    {
    case RLI_BUTTONS_ARMY: return int32_t(std::size(kArmySet));
    case RLI_BUTTONS_VASSAL: return int32_t(std::size(kVassalSet));
    case RLI_BUTTONS_PARCEL: return int32_t(std::size(kParcelSet));
    default: return 0;
    }
}

cResourceLevelActionButton* GetResourceButtonOfSet(int32_t set, int32_t index)
{
    // An unknown set has size 0, so every index fails here. That is why the last branch below can
    // take the parcel set for granted.
    if (index < 0 || index >= GetResourceButtonSetSize(set))
        return nullptr;
    const cResourceLevelActionButton* p = set == RLI_BUTTONS_ARMY    ? kArmySet[index]
                                          : set == RLI_BUTTONS_VASSAL ? kVassalSet[index]
                                                                      : kParcelSet[index];
    // The cast only fits the return type. The objects are defined const, so writing through this
    // pointer would be undefined behaviour; the button methods used here are const.
    return const_cast<cResourceLevelActionButton*>(p);
}

int32_t cResourceLevelInterface::GetButtonCount() const { return GetResourceButtonSetSize(CurrentSet()); }

cResourceLevelActionButton* cResourceLevelInterface::GetButton(int32_t index) const
{
    return GetResourceButtonOfSet(CurrentSet(), index);
}

void cResourceLevelInterface::RefreshButtonBar()
{
    const int32_t count = GetButtonCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const cResourceLevelActionButton* b = GetButton(i);
        DlgItem* w = Item(b->GetWidgetName());
        if (!w)
            continue;
        // The widgets are shared between sets and keep the state of the previous selection.
        // Disabled and pressed ones are set back first, because several buttons only ever disable
        // themselves and would otherwise never recover.
        if (IsDisabled(w))
            SetButtonState(w, DLG_BTN_STATE_NORMAL);
        else if (GetButtonState(w) == DLG_BTN_STATE_DEPRESSED)
            Release(w);
        b->UpdateButtonState(w);
        // The state was updated before this test, so even a hidden widget carries the state of its
        // button.
        const bool bShown = Applies(*b);
        Show(w, bShown);
        if (!bShown)
            continue;
        SetBitmap(w, b->GetBitmapName());
        if (auto* pButton = dynamic_cast<DlgButton*>(w))
            pButton->SetBaseImpId(DLG_BASE_IMP_1, b->GetBitmapFrame());
        SetHelpToken(w, b->GetHelpText());
    }
    // Hides the widgets the set does not use: a parcel set of 2 hides numbers 2 to 4, and with no
    // selection all five go.
    for (int32_t i = count; i < kBarButtons; ++i)
        Show(Item(u"rli_button_", i), false);
    // This has to follow the loop, which re-enables disabled widgets and would undo what a script
    // has switched off.
    if (m_bScriptedButtons)
        GetScriptInterface().ReapplyDisabledDialogItems();
    // The info button belongs to no set; it only mirrors the help message mode.
    DlgItem* pInfo = Item(u"rli_info_button");
    if (gGame.IsHelpMessageMode())
        Press(pInfo);
    else if (GetButtonState(pInfo) == DLG_BTN_STATE_DEPRESSED)
        Release(pInfo);
}

void cResourceLevelInterface::ExecuteButton(int32_t index)
{
    if (index >= 0 && index < GetButtonCount())
        ExecuteAction(GetButton(index));
}

void cResourceLevelInterface::ExecuteAction(cResourceLevelActionButton* pButton)
{
    // The test reads the widget, not the button object, so it relies on the state left by the last
    // refresh. A null button, as returned for a bad index, also stops here.
    if (!pButton || !MayAct() || IsDisabled(Item(pButton->GetWidgetName())))
        return;
    pButton->Execute();
    // Runs after Execute because the action may have changed the selection or the chosen companies
    // that the panels show.
    UpdateMultiPanels();
}

void cResourceLevelInterface::ExecuteArmyButton(int32_t index)
{
    // The index counts within the army set, whatever the bar currently shows. Applies is not
    // asked, so an action reached this way must check its own conditions.
    if (GetSelectedArmy())
        ExecuteAction(GetResourceButtonOfSet(RLI_BUTTONS_ARMY, index));
}

void cResourceLevelInterface::ExecuteParcelButton(int32_t index)
{
    // Works even while an army or a vassal is also selected and the bar therefore shows another
    // set.
    if (GetSelectedParcel())
        ExecuteAction(GetResourceButtonOfSet(RLI_BUTTONS_PARCEL, index));
}

void cResourceLevelInterface::ExecuteVassalButton(int32_t index)
{
    if (GetSelectedVassal())
        ExecuteAction(GetResourceButtonOfSet(RLI_BUTTONS_VASSAL, index));
}
