// A company's morale: what casualties cost it and how a resting company
// rallies. The morale values stay as the company was given them until the
// battle's morale rules are in; a company neither loses heart nor breaks.
#include "battle/cServerBattleCompany.h"

void cServerBattleCompany::LoseMorale(cServerBattleCompany* /*other*/, float /*amount*/) {}

void cServerBattleCompany::BreakCheck(cServerBattleCompany* /*other*/, float /*morale*/, float /*factor*/) {}

float cServerBattleCompany::GetKnightLoss() const { return 0.0f; }

void cServerBattleCompany::RallyStep() {}
