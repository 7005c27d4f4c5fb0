/*
 * Defines the scenario's shared globals with their start values: empty names, the resource type,
 * cleared flags, zero house counts and -1 for no house.
 */
#include "scenario/cScenarioInfo.h"

char16_t gScenarioFileName[kScenarioInfoChars] = {};
char16_t gScenarioMapName[kScenarioInfoChars] = {};
char16_t gScenarioCastleName[kScenarioInfoChars] = {};
int32_t gScenarioType = eScenarioType_Resource;
uint8_t gbBattleTutorial = 0;
uint8_t gbBattleMultiplayer = 0;
uint8_t gbRelationsInitialised = 0;
uint8_t gbScenarioInvalid = 0;
int32_t gScenarioCastleOwner = -1;
int32_t gScenarioAIHouseCount = 0;
int32_t gScenarioHumanHouseCount = 0;
int32_t gScenarioDefaultHouse = -1;
