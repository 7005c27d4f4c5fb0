#include "interface/cUnitPortrait.h"

#include "interface/cBattleLevelInterface.h"

uint8_t gBLIShowUnitPortrait = 0;
const cUnitType* gBLIPortraitUnitType = nullptr;
cBillboardSprite* gBLIPortraitSprite = nullptr;
cMaterial* gBLIPortraitMaterial = nullptr;

std::u16string UnitPortraitFile(const cUnitType&) { return {}; }
void ReleaseUnitPortrait() {}
void cBattleLevelInterface::DrawUnitPortrait() {}
