#include "interface/cCombatRating.h"

#include "interface/cBattleLevelInterface.h"

int32_t GetOffenceRatingClass(float) { return 1; }
int32_t GetDefenceRatingClass(float) { return 1; }
int32_t GetHealthRatingClass(int32_t) { return 1; }
const char16_t* CombatRatingImage(int32_t) { return nullptr; }
cCombatRating RateCompany(const cClientBattle&, const cClientCompany&, int32_t) { return {}; }
void cBattleLevelInterface::UpdateCombatRating(cClientBattle*, cClientCompany*) {}

const GSOperatorEntry g_CombatRatingFunctions[] = {
    {nullptr, nullptr},
};
