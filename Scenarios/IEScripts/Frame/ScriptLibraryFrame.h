// The frame every tutorial script library is built with. A library reaches the
// game only through the cScriptInterface its Attach is given and through the
// objects the interface hands out (the entity "WORLD" with its rule engine and
// step scripts, and the hot variables); it links against nothing of the game.
//
// The frame holds the library's exported data g_pSI, g_pWORLD and
// g_pALWAYS_EVALUATE, the library's integer variables in creation order and
// its rules in creation order, each with its dependencies in the order they
// were added. The detach routine takes all of it down again when the library
// is unloaded; it does nothing when Attach never ran (the game refused the
// library). The tables are fixed arrays of plain values, so that nothing of
// them is destroyed before the detach routine has run.
//
// Each library writes its own exports GetSIVersion, Attach, save and load, the
// phase builders Script_<Phase>, their steps Script_WORLD_<Phase>_step_<n> and
// its callbacks, with the helpers below. Its Attach, in this order:
//   1, 2. AttachFrame: g_pSI, g_pWORLD = GetEntity("WORLD"), then
//         g_pALWAYS_EVALUATE = CreateHotVariable("ALWAYS_EVALUATE", "cDirtyInt");
//   3.    CreateHotInts: each integer variable, in the library's order;
//   4.    the initial values and start-up restrictions (every integer variable
//         gets a value: the game gives a new variable none);
//   5.    CreateFrameRule for each rule, in the library's order;
// then RegisterPhaseBuilders names every Script_<Phase> export, so that a
// saved game's scripts are built again by the export of their name, and
// RegisterCallbacks every callback a saved game may have installed.
//
// The library checks no result of the interface, and everything runs on the
// game's main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "scenario/cEntityRegistry.h"
#include "scenario/cHotType.h"
#include "scenario/cIEScript.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cScriptInterface.h"

#ifndef IE_SCRIPT_INTERFACE_VERSION
#error "a script library is built with add_script_library, which names its interface version"
#endif

// The interface version the library answers from GetSIVersion.
constexpr int32_t kLibraryInterfaceVersion = IE_SCRIPT_INTERFACE_VERSION;

// A function exported under its plain name.
#define IE_EXPORT extern "C" __attribute__((visibility("default")))
// Data exported under its plain name, defined inside extern "C" { }.
#define IE_DATA __attribute__((visibility("default")))
// A step function: exported under its decorated name, never looked up.
#define IE_STEP __attribute__((visibility("default")))

// The phase builder Script_<Phase>: a new script named "Script_<Phase>" on
// "WORLD" with the steps appended in the order given, nothing else.
#define IE_PHASE(Phase, ...) \
    IE_EXPORT void Script_##Phase() { CreatePhaseScript("Script_" #Phase, {__VA_ARGS__}); }

// The library's globals, exported as data under these names.
extern "C" {
IE_DATA extern cScriptInterface* g_pSI;
IE_DATA extern cEntity* g_pWORLD;
IE_DATA extern cDirtyInt* g_pALWAYS_EVALUATE;
}

// Capacities of the frame's tables; a variable or rule past them is not made.
constexpr size_t kMaxLibraryHotInts = 64;
constexpr size_t kMaxLibraryRules = 64;
constexpr size_t kMaxRuleDependencies = 8;

// One integer variable of a library: its name and the global that holds it.
struct sLibraryHotInt
{
    const char* pName;
    cHotInt** ppVariable;
};

// Steps 1 and 2 of Attach.
void AttachFrame(cScriptInterface* pSI);
// Step 3: a "cHotInt" of each name into its global, in the order given.
void CreateHotInts(std::initializer_list<sLibraryHotInt> variables);
// Step 5, one rule: created on the engine of g_pWORLD and stored, then each
// dependency in the order given subscribes it (AddDependentRule). Null, and
// nothing made, when the rule table or a dependency list is full.
cIERule* CreateFrameRule(IERuleCondition pCondition, IERuleAction pAction, const char* pName,
                         std::initializer_list<cHotType*> dependencies);
// A rule's action: it calls the phase export and returns.
template <void (*Phase)()>
void StartPhase()
{
    Phase();
}
// Names the phase builders to the game (after the rules).
void RegisterPhaseBuilders(std::initializer_list<const char*> names);
// Names the library's map click and dialog item callbacks to the game, so
// that the callback and the bindings a saved game restores call them again
// once it is loaded (the game calls back only names the library gave it).
void RegisterCallbacks(std::initializer_list<const char*> names);
// The body of Script_<Phase> (IE_PHASE): CreateScript on g_pWORLD, then
// AddStep for each step in ascending order. A new script on every call.
cIEScript* CreatePhaseScript(const char* pName, std::initializer_list<IEScriptStep> steps);

// The body of the lessons' map-click callback DoRightClickOutputParcelCoords on
// a right click: "TilePos(x, y), zoom=.., yaw=.." (and ", pitch=.." when asked
// for) through DebugPrint, the camera's distance, yaw and pitch asked in that
// order.
void PrintClickedTile(int32_t x, int32_t y, bool bWithPitch);

// The save and load helpers: the stream is the game's, passed on untouched.
// One int32 per variable or constant, one byte per bool, in the order given;
// no header, no count. g_pALWAYS_EVALUATE is never saved.
void SaveHotInts(std::initializer_list<const cHotInt*> variables, cByteWriter* pOut);
void LoadHotInts(std::initializer_list<cHotInt*> variables, cByteReader* pIn);
// Every integer variable the frame made, in creation order.
void SaveFrameHotInts(cByteWriter* pOut);
void LoadFrameHotInts(cByteReader* pIn);
void SaveInts(std::initializer_list<const int32_t*> values, cByteWriter* pOut);
void LoadInts(std::initializer_list<int32_t*> values, cByteReader* pIn);
void SaveBools(std::initializer_list<const bool*> values, cByteWriter* pOut);
void LoadBools(std::initializer_list<bool*> values, cByteReader* pIn);

// The detach routine, in this order: each rule in creation order leaves each
// of its dependencies in the order they were added and is deleted from the
// engine of g_pWORLD; each integer variable is deleted in creation order;
// then g_pALWAYS_EVALUATE. Nothing when Attach never ran. The scripts the
// library made are the game's to clear.
void DetachFrame();

// The library's entry point: the detach routine on process detach (reason 0);
// nothing on the other reasons; always true. The frame calls it when the
// library is unloaded.
constexpr uint32_t kDllProcessDetach = 0;
int DllMain(void* hInstance, uint32_t uReason, void* pReserved);
