// Stand-ins for the operations of the battle screen that belong to the combat
// rating panel, the unit portrait and the formation dialog. The files that
// build those define them and this file goes.
#include "interface/cBattleLevelInterface.h"

uint8_t gBLIShowUnitPortrait = 0;

void cBattleLevelInterface::UpdateCombatRating(cClientBattle*, cClientCompany*) {}
void cBattleLevelInterface::DrawUnitPortrait() {}
void cBattleLevelInterface::ChangeFormation(int32_t, int32_t) {}
void cBattleLevelInterface::UseFormationSlot(int32_t) {}
void cBattleLevelInterface::HideFormationButtons() {}
