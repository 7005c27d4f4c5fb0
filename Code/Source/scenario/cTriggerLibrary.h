// The scenario's script library: at most one is loaded at a time. Its exports
// are found by exact name; the names the runtime calls back by (the builders of
// saved scripts, the callbacks of saved bindings) are called only when the
// library registered them, so a saved game can never make the program call
// any other export of the library.
#pragma once

#include <cstddef>

#include "platform/win/WinTypes.h"

struct GSOperatorEntry;

// The scenario's script library name (its row TRIGGER_EVENT_NAME), at most
// kScenarioTriggerLibraryChars - 1 characters; empty when the scenario names
// none.
constexpr size_t kScenarioTriggerLibraryChars = 260;
extern char16_t gScenarioTriggerLibrary[kScenarioTriggerLibraryChars];
// Unloads the current library and loads "Scenarios\IEScripts\" followed by
// gScenarioTriggerLibrary. A name that is not a plain file name (a separator,
// a drive colon or "..") loads nothing.
void LoadScenarioTriggerLibrary();

// The loaded library's module (null when none is loaded) and the path it was
// loaded from (null when none).
HMODULE GetTriggerLibraryHandle();
const char16_t* GetTriggerLibraryPath();
bool IsTriggerLibraryLoaded();
// Loads the library at path (a game path) unless one is loaded. A library that
// cannot be loaded leaves none, silently; one answering another interface
// version than 81 from "GetSIVersion", or without "GetSIVersion" or "Attach",
// is refused with a message box and freed. Otherwise "Attach" is given the
// script interface. True when the library is now loaded.
bool LoadTriggerLibrary(const char16_t* pPath);
// Frees the library, resets the script interface's state, deletes the rules
// the library left behind and forgets the registered names; nothing when no
// library is loaded.
void UnloadTriggerLibrary();
// The named export of the loaded library; null when no library is loaded or
// it has no such export.
void* GetTriggerFunction(const char* pName);

// The library names an export as the builder of the script of that name, or
// as a callback; forgotten when the library is unloaded.
void RegisterTriggerFunction(const char* pName);
bool IsTriggerFunctionRegistered(const char* pName);

// loadtriggerlibrary, unloadtriggerlibraries.
extern const GSOperatorEntry g_TriggerLibraryFunctions[];
