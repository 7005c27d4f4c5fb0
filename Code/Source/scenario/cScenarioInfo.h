// The identity of the loaded scenario, one set per process: its name, map,
// castle, script library (gScenarioTriggerLibrary, with the library loader),
// kind and house counts. The scenario reader fills it; the script library
// loader, the campaigns and the scenario texts read it, and it travels with
// every saved game.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scenario/cTriggerLibrary.h"

constexpr size_t kScenarioInfoChars = 260;  // at most 259 characters and the terminator

enum : int32_t
{
    eScenarioType_Resource = 0,
    eScenarioType_Battle = 1,
};

extern char16_t gScenarioFileName[kScenarioInfoChars];
extern char16_t gScenarioMapName[kScenarioInfoChars];
extern char16_t gScenarioCastleName[kScenarioInfoChars];
extern int32_t gScenarioType;
extern uint8_t gbBattleTutorial;
extern uint8_t gbBattleMultiplayer;
extern uint8_t gbRelationsInitialised;
extern uint8_t gbScenarioInvalid;
extern int32_t gScenarioCastleOwner;
extern int32_t gScenarioAIHouseCount;
extern int32_t gScenarioHumanHouseCount;
extern int32_t gScenarioDefaultHouse;
