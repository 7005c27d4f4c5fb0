// The army AI living off the land: pillaging, razing and foraging.
#include "ai/cServerResourceArmyAI.h"

#include "ai/ArmyAIShared.h"

using namespace army_ai;

// Still to come: until then the order stands and nothing is taken.
bool cServerResourceArmyAI::DoForaging() { return false; }
void cServerResourceArmyAI::mRazeBuilding(int32_t /*parcelID*/) {}
void cServerResourceArmyAI::DoOrderPillaging() {}
