#include "interface/cBattleLevelActionButton.h"

#include "interface/cBattleLevelInterface.h"

namespace
{
cAttackButton s_Attack;
cChargeButton s_Charge;
cHoldButton s_Hold;
cStopButton s_Stop;
cShootButton s_Shoot;
cLeadCommandButton s_LeadCommand;
}  // namespace

cBattleLevelActionButton* const gBattleActionButtons[kBattleActionButtonCount] = {
    &s_Attack, &s_Charge, &s_Hold, &s_Stop, &s_Shoot, &s_LeadCommand,
};

bool IsUserSelectedCompany(const cClientCompany&) { return false; }
void cAttackButton::Execute() const {}
void cChargeButton::Execute() const {}
void cChargeButton::Refresh() {}
void cHoldButton::Execute() const {}
void cHoldButton::Refresh() {}
void cStopButton::Execute() const {}
void cShootButton::Execute() const {}
void cShootButton::Refresh() {}
void cLeadCommandButton::Execute() const {}
void cLeadCommandButton::Refresh() {}
void cBattleLevelInterface::PressActionButton(int32_t) {}
void cBattleLevelInterface::UpdateActionButtons() {}
