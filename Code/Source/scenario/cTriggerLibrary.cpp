/*
 * Loads a scenario's script library, checks it and hands it the script interface, keeping at most
 * one loaded. The handle, the path and the set of registered names are shared by all functions
 * here, and unloading clears the three together. LoadScenarioTriggerLibrary unloads first, because
 * LoadTriggerLibrary refuses while a handle is held. The two script functions at the end only wrap
 * loading and unloading.
 */
#include "scenario/cTriggerLibrary.h"

#include <set>
#include <string>

#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "core/cProfileTimerSet.h"
#include "core/WideFormat.h"
#include "platform/win/WinApi.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

char16_t gScenarioTriggerLibrary[kScenarioTriggerLibraryChars] = {};

namespace
{
HMODULE s_hTriggerLibrary = nullptr;
std::u16string s_TriggerLibraryPath;
// The names are copied into std::string, so the set holds no pointers into the library's memory.
std::set<std::string> s_RegisteredTriggerFunctions;

// These must match the signatures of the library's exports; the casts from OsGetProcAddress check
// nothing.
typedef int32_t (*TriggerVersionFn)();
typedef void (*TriggerAttachFn)(cScriptInterface*);
}  // namespace

bool LoadTriggerLibrary(const char16_t* pPath)
{
    if (s_hTriggerLibrary || !pPath)
        return false;
    const HMODULE hModule = OsLoadLibrary(pPath);
    if (!hModule)
        return false;
    auto pVersion = reinterpret_cast<TriggerVersionFn>(OsGetProcAddress(hModule, "GetSIVersion"));
    auto pAttach = reinterpret_cast<TriggerAttachFn>(OsGetProcAddress(hModule, "Attach"));
    // A library without either export is refused like one of another version.
    const int32_t iVersion = pVersion && pAttach ? pVersion() : 0;
    if (iVersion != kScriptInterfaceVersion)
    {
        const std::u16string text = WFormat(
            u"IEScript load Failure, %s was compiled with cScriptInterface version %ud, exe was compiled with "
            u"version %ud.",
            pPath, unsigned(iVersion), unsigned(kScriptInterfaceVersion));
        gGame.MessageBox(text.c_str(), u" Error", MB_OK, false);
        OsFreeLibrary(hModule);
        return false;
    }
    // The handle and path are stored before Attach runs, so a look-up made during Attach already
    // finds this library.
    s_hTriggerLibrary = hModule;
    s_TriggerLibraryPath = pPath;
    pAttach(&GetScriptInterface());
    return true;
}

HMODULE GetTriggerLibraryHandle()
{
    return s_hTriggerLibrary;
}

const char16_t* GetTriggerLibraryPath()
{
    return s_hTriggerLibrary ? s_TriggerLibraryPath.c_str() : nullptr;
}

bool IsTriggerLibraryLoaded()
{
    return s_hTriggerLibrary != nullptr;
}

void UnloadTriggerLibrary()
{
    // With no library loaded the script interface is not reset and the world's rules stay.
    if (!s_hTriggerLibrary)
        return;
    OsFreeLibrary(s_hTriggerLibrary);
    GetScriptInterface().Reset();
    // Rules the library left behind would call into its freed code.
    if (cEntity* pWorld = GetEntityRegistry().GetWorld())
        pWorld->GetEngine()->DeleteAllRules();
    s_hTriggerLibrary = nullptr;
    s_TriggerLibraryPath.clear();
    s_RegisteredTriggerFunctions.clear();
}

void* GetTriggerFunction(const char* pName)
{
    return s_hTriggerLibrary && pName ? OsGetProcAddress(s_hTriggerLibrary, pName) : nullptr;
}

void RegisterTriggerFunction(const char* pName)
{
    if (pName && *pName)
        s_RegisteredTriggerFunctions.insert(pName);
}

// The whole name must match, with the same case.
bool IsTriggerFunctionRegistered(const char* pName)
{
    return pName && s_RegisteredTriggerFunctions.count(pName) != 0;
}

void LoadScenarioTriggerLibrary()
{
    UnloadTriggerLibrary();
    const std::u16string name(gScenarioTriggerLibrary);
    // A name such as "a.dll" passes, while "sub\a.dll", "C:a.dll" and "..\a.dll" are refused. The
    // previous library is already gone by then, so a refusal leaves none loaded.
    if (name.find_first_of(u"\\/:") != std::u16string::npos || name.find(u"..") != std::u16string::npos)
        return;
    LoadTriggerLibrary((std::u16string(kTriggerLibraryFolder) + name).c_str());
}

namespace
{
int32_t SF_loadtriggerlibrary(GSInterpreter*)
{
    cProfileScope timer(u"SF_loadtriggerlibrary()");
    // The script is not told the outcome: the function returns 0 whether or not a library was
    // loaded.
    LoadScenarioTriggerLibrary();
    return 0;
}

int32_t SF_unloadtriggerlibraries(GSInterpreter*)
{
    cProfileScope timer(u"SF_unloadtriggerlibraries()");
    UnloadTriggerLibrary();
    return 0;
}
}  // namespace

// The pair of nulls marks the end of the table.
const GSOperatorEntry g_TriggerLibraryFunctions[] = {
    {"loadtriggerlibrary", SF_loadtriggerlibrary},
    {"unloadtriggerlibraries", SF_unloadtriggerlibraries},
    {nullptr, nullptr},
};
