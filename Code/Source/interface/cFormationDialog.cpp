/*
 * Builds the row of formation buttons above a company button and turns a press, or a slot number,
 * into a request to change formation. OpenFormationDialog has HideFormationButtons make and blank
 * the shared buttons first, then fills and places one for each enabled formation. The press
 * handler learns company and formation from the button alone, so both must be stored in it before
 * the dialog opens. Button and slot routes meet in ChangeFormation, which checks the company
 * against the server battle and sends a message instead of changing the company itself.
 */
#include "interface/cFormationDialog.h"

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgSys.h"
#include "dialog/ResItem.h"
#include "interface/RLIDialogItems.h"
#include "interface/cBattleLevelInterface.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

// The row position is the formation number, so a new formation goes at the end and the rows must
// not be reordered.
const sFormationRecord gFormationTable[kFormationTableSize] = {
    {u"Formation_Box", u"T_BoxFormation"},
    {u"Formation_Line", u"T_LineFormation"},
    {u"Formation_Skirmish", u"T_SkirmishFormation"},
    {u"Formation_Staggered", u"T_StaggeredFormation"},
    {u"Formation_Phalanx", u"T_PhalanxFormation"},
    {u"Formation_Mantlet", u"T_MantletFormation"},
    {u"Formation_Stakes", u"T_StakesFormation"},
    {u"Formation_ShieldWall", u"T_ShieldWallFormation"},
    {u"Formation_Hedgehog", u"T_HedgehogFormation"},
    {u"Formation_Column", u"T_ColumnFormation"},
};

DlgButton* gFormationButtons[kFormationButtons] = {};

namespace
{
constexpr const char16_t* kFormationDialog = u"Formation_Dlg";
constexpr const char16_t* kButtonTemplate = u"Formation_Button";
// The picture group of the second state holds the button's formation.
constexpr int32_t kFormationSlot = DLG_BASE_IMP_2;
// The highest formation number a request may carry.
constexpr int32_t kLastRequestFormation = 20;

// The item as the child of the parent, taken from another parent first.
void AdoptChild(DlgItem& parent, DlgItem& child)
{
    // The buttons are reused, so from the second opening on they normally belong to the dialog
    // already and are left in place.
    if (child.GetParent() == &parent)
        return;
    if (DlgItem* pOld = child.GetParent())
        pOld->RemoveChild(&child, false);
    parent.AddChild(&child);
}

// The user's selected troop companies with living units: how many, and the
// first.
const cClientCompany* SingleSelectedTroopCompany(const cClientBattle& battle)
{
    const cClientCompany* pSingle = nullptr;
    int32_t count = 0;
    for (const cClientCompany* pCompany : battle.m_Companies)
    {
        // The unit type is tested for null before its stats are read. Basic types from
        // BASIC_CAULDRON upwards do not count as troops here.
        if (!pCompany || !pCompany->m_bSelected || !pCompany->m_pUnitType || pCompany->GetUnitCount() <= 0 ||
            pCompany->GetOwner() != gGame.m_User.m_iPlayerID ||
            pCompany->m_pUnitType->m_Stats.m_iBasicType >= BASIC_CAULDRON)
            continue;
        if (count++ == 0)
            pSingle = pCompany;
    }
    // Counting goes on past the first match so that two selected companies give null: a slot order
    // needs exactly one addressee.
    return count == 1 ? pSingle : nullptr;
}
}  // namespace

const sFormationRecord& FormationRecord(int32_t iFormation)
{
    return gFormationTable[iFormation >= 0 && iFormation < kFormationTableSize ? iFormation : 0];
}

int32_t ClampFormationRequest(int32_t iFormation)
{
    // The bound is wider than the picture table: 12 passes here unchanged, while FormationRecord
    // would give it row 0's picture.
    return iFormation >= 0 && iFormation <= kLastRequestFormation ? iFormation : 0;
}

void HideFormationButtons()
{
    DlgItem* pTemplate = rli::Item(kButtonTemplate);
    if (!pTemplate || !g_pDlgSys)
        return;
    // The loop variable is a reference to the array's pointer, so a new copy is stored in
    // gFormationButtons. A failed copy leaves null there and is tried again at the next call.
    for (DlgButton*& pButton : gFormationButtons)
    {
        if (!pButton)
            pButton = dynamic_cast<DlgButton*>(g_pDlgSys->CopyItem(pTemplate));
        if (!pButton)
            continue;
        pButton->Reset();
        // Clearing the picture groups also wipes the formation number in kFormationSlot, so a
        // button that is not filled again carries no old formation.
        for (int32_t slot = DLG_BASE_IMP_1; slot <= DLG_BASE_IMP_3; ++slot)
            pButton->SetBaseImpId(slot, 0);
        pButton->DetachResourcesOfType(ResItem::RES_BITMAP);
        pButton->SetVisible(false);
    }
    pTemplate->SetVisible(false);
}

void SetupFormationButton(DlgButton* pButton, int32_t iFormation)
{
    if (!pButton)
        return;
    const sFormationRecord& record = FormationRecord(iFormation);
    // This number is what SF_set_knight_formation reads back on a press; it is stored as given,
    // even where the picture falls back to Box's.
    pButton->SetBaseImpId(kFormationSlot, iFormation);
    rli::SetBitmap(pButton, record.m_pBitmap);
    rli::SetHelpToken(pButton, record.m_pHelpKey);
    pButton->SetVisible(true);
}

void OpenFormationDialog(DlgItem* pCompanyButton)
{
    DlgItem* pDialog = rli::Item(kFormationDialog);
    if (!g_pClientBattle || !pCompanyButton)
        return;
    const cClientCompany* pCompany = g_pClientBattle->FindCompany(pCompanyButton->GetUserValue());
    if (!pCompany || !pCompany->m_pUnitType || !pDialog)
        return;
    const std::vector<int32_t>& formations = pCompany->m_pUnitType->m_Formations;
    const int32_t n = int32_t(formations.size());
    // Five formations with two disabled leave three; with none left the dialog stays shut.
    const int32_t enabled = n - pCompany->CountDisabledFormations();
    if (enabled <= 0)
        return;
    HideFormationButtons();
    // Without the first button there is no size to lay out the row with.
    if (!gFormationButtons[0])
        return;
    const int32_t w = gFormationButtons[0]->GetWidth(), h = gFormationButtons[0]->GetHeight();
    rli::CloseIfOpen(kFormationDialog);
    const RECT& at = pCompanyButton->GetRect();
    const int32_t x = at.left, y = at.top;
    pDialog->MoveTo(POINT{x, y}, false);
    // The dialog grows upwards from the company button's top edge: at x 100, y 500 with three
    // enabled buttons of 40 by 30 it covers 100,470 to 220,500.
    pDialog->SetRect(RECT{x, y - h, x + enabled * w, y}, false, false);
    int32_t o = 0, next = 0;
    // i walks the unit type's formations and next the buttons, so a disabled formation uses no
    // button and leaves no gap. If only the second of three is disabled, the first and third land
    // in buttons 0 and 1.
    for (int32_t i = 0; i < n && next < kFormationButtons; ++i)
    {
        // The test takes the position in the unit type's list, not the formation number.
        if (pCompany->IsFormationButtonDisabled(i))
            continue;
        DlgButton* pButton = gFormationButtons[next++];
        if (!pButton)
            continue;
        SetupFormationButton(pButton, formations[size_t(i)]);
        pButton->SetRect(RECT{x + o, y - h, x + o + w, y}, false, false);
        o += w;
        AdoptChild(*pDialog, *pButton);
        pButton->SetUserValue(pCompany->m_iCompanyId);
    }
    OpenGameDialog(kFormationDialog);
}

void cBattleLevelInterface::HideFormationButtons() { ::HideFormationButtons(); }

void cBattleLevelInterface::ChangeFormation(int32_t iCompanyID, int32_t iFormation)
{
    const int32_t formation = ClampFormationRequest(iFormation);
    cServerBattle* pBattle = g_pClientBattle ? GetServerGame().GetServerBattle(g_pClientBattle->m_iBattleID) : nullptr;
    const cServerBattleCompany* pCompany = pBattle ? pBattle->FindCompany(iCompanyID) : nullptr;
    // A company without a first unit gets neither the request nor the voice.
    if (!pCompany || !pCompany->GetFirstUnit())
        return;
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->RequestChangeFormation(pBattle->GetBattleID(), iCompanyID, formation);
    // The voice follows the request at once, without waiting for the change to take effect.
    PlayBattleObjectVoice(pBattle->GetBattleID(), iCompanyID, formation);
}

void cBattleLevelInterface::UseFormationSlot(int32_t iSlot)
{
    const cClientCompany* pCompany = g_pClientBattle ? SingleSelectedTroopCompany(*g_pClientBattle) : nullptr;
    if (!pCompany || iSlot < 0)
        return;
    const std::vector<int32_t>& formations = pCompany->m_pUnitType->m_Formations;
    // The slot is a position in the unit type's list; a slot past its end does nothing. Disabled
    // formations are not skipped in the counting, unlike in the dialog.
    if (size_t(iSlot) < formations.size())
        ChangeFormation(pCompany->m_iCompanyId, formations[size_t(iSlot)]);
}

int32_t SF_open_formation_dialog(GSInterpreter*)
{
    if (rli::IsOpen(kFormationDialog))
        rli::CloseIfOpen(kFormationDialog);
    else
        OpenFormationDialog(g_pDlgEventItem);
    return 0;
}

int32_t SF_set_knight_formation(GSInterpreter*)
{
    const DlgButton* pButton = dynamic_cast<const DlgButton*>(g_pDlgEventItem);
    if (pButton && !(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED))
        if (cBattleLevelInterface* pInterface = gGame.m_User.m_pBattleInterface.get())
            pInterface->ChangeFormation(pButton->GetUserValue(), pButton->GetBaseImpId(kFormationSlot));
    // The dialog closes even when the pause kept the press from having an effect.
    rli::CloseIfOpen(kFormationDialog);
    return 0;
}
