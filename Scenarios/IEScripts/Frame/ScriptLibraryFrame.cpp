/*
 * Ties a script library to the game's interface and takes that tie down again on unload.
 * AttachFrame has to run first: it stores the interface and empties two tables, which
 * CreateHotInts and CreateFrameRule then fill, variables before the rules that depend on them.
 * Frame-wide saving, loading and detaching walk those tables in the order they were filled. The
 * other helpers pass lists of values, names or steps to the interface one by one. On unload the
 * destructor goes through DllMain to DetachFrame, which empties the tables and nulls the globals.
 */
#include "ScriptLibraryFrame.h"

#include <cstdio>

extern "C" {
IE_DATA cScriptInterface* g_pSI = nullptr;
IE_DATA cEntity* g_pWORLD = nullptr;
IE_DATA cDirtyInt* g_pALWAYS_EVALUATE = nullptr;
}

namespace
{
// A rule as CreateRule answered it, with the variables that hold it.
struct sFrameRule
{
    cIERule* pRule;
    // The first uDependencies entries count; null dependencies are left out, so none of those is
    // null.
    cHotType* apDependencies[kMaxRuleDependencies];
    size_t uDependencies;
};

// Cleared by the first detach, so a second one, from DllMain or the destructor, does nothing.
bool s_bAttached = false;
cHotInt* s_apHotInts[kMaxLibraryHotInts] = {};
size_t s_uHotInts = 0;
sFrameRule s_aRules[kMaxLibraryRules] = {};
size_t s_uRules = 0;

// The library's process-detach entry: the system's call on unload.
__attribute__((destructor)) void OnLibraryUnload()
{
    DllMain(nullptr, kDllProcessDetach, nullptr);
}
}  // namespace

void AttachFrame(cScriptInterface* pSI)
{
    g_pSI = pSI;
    // Resetting the counts is enough, because no loop reads past them.
    s_uHotInts = s_uRules = 0;
    s_bAttached = true;
    g_pWORLD = g_pSI->GetEntity("WORLD");
    g_pALWAYS_EVALUATE = static_cast<cDirtyInt*>(g_pSI->CreateHotVariable("ALWAYS_EVALUATE", "cDirtyInt"));
}

void CreateHotInts(std::initializer_list<sLibraryHotInt> variables)
{
    for (const sLibraryHotInt& v : variables)
    {
        // When the table is full, this and every later global in the list stay as they were.
        if (s_uHotInts == kMaxLibraryHotInts)
            return;
        *v.ppVariable = static_cast<cHotInt*>(g_pSI->CreateHotVariable(v.pName, "cHotInt"));
        s_apHotInts[s_uHotInts++] = *v.ppVariable;
    }
}

cIERule* CreateFrameRule(IERuleCondition pCondition, IERuleAction pAction, const char* pName,
                         std::initializer_list<cHotType*> dependencies)
{
    // Everything is checked before a slot is taken. Null entries count towards the limit here, so
    // nine dependencies with one null are refused although eight would fit.
    if (!g_pWORLD || s_uRules == kMaxLibraryRules || dependencies.size() > kMaxRuleDependencies)
        return nullptr;
    sFrameRule& rule = s_aRules[s_uRules++];
    rule.pRule = g_pWORLD->GetEngine()->CreateRule(pCondition, pAction, pName);
    rule.uDependencies = 0;
    for (cHotType* pValue : dependencies)
        if (pValue)   // a variable the game refused
        {
            rule.apDependencies[rule.uDependencies++] = pValue;
            pValue->AddDependentRule(rule.pRule);
        }
    return rule.pRule;
}

void RegisterPhaseBuilders(std::initializer_list<const char*> names)
{
    for (const char* pName : names)
        g_pSI->RegisterScriptBuilder(pName);
}

void RegisterCallbacks(std::initializer_list<const char*> names)
{
    // The game keeps one list of the names it may call back by.
    RegisterPhaseBuilders(names);
}

void PrintClickedTile(int32_t x, int32_t y, bool bWithPitch)
{
    const double dDistance = g_pSI->GetCameraDistance();
    const double dYaw = g_pSI->GetCameraYaw();
    char acText[160];
    if (bWithPitch)
    {
        const double dPitch = g_pSI->GetCameraPitch();
        std::snprintf(acText, sizeof acText, "TilePos(%d, %d), zoom=%.2f, yaw=%.2f, pitch=%.2f", x, y, dDistance, dYaw,
                      dPitch);
    }
    else
        std::snprintf(acText, sizeof acText, "TilePos(%d, %d), zoom=%.2f, yaw=%.2f", x, y, dDistance, dYaw);
    g_pSI->DebugPrint(acText);
}

cIEScript* CreatePhaseScript(const char* pName, std::initializer_list<IEScriptStep> steps)
{
    if (!g_pWORLD)
        return nullptr;
    cIEScript* pScript = g_pWORLD->CreateScript(pName);
    for (IEScriptStep pStep : steps)
        pScript->AddStep(pStep);
    return pScript;
}

namespace
{
// One save or load operation of the interface on each value in turn.
template <class T, class Stream>
void Each(std::initializer_list<T> values, Stream* pStream, void (cScriptInterface::*pOperation)(T, Stream*))
{
    for (T p : values)
        (g_pSI->*pOperation)(p, pStream);
}
}  // namespace

void SaveHotInts(std::initializer_list<const cHotInt*> variables, cByteWriter* pOut)
{
    Each(variables, pOut, &cScriptInterface::SaveHotInt);
}

void LoadHotInts(std::initializer_list<cHotInt*> variables, cByteReader* pIn)
{
    Each(variables, pIn, &cScriptInterface::LoadHotInt);
}

void SaveFrameHotInts(cByteWriter* pOut)
{
    for (size_t i = 0; i < s_uHotInts; ++i)
        g_pSI->SaveHotInt(s_apHotInts[i], pOut);
}

void LoadFrameHotInts(cByteReader* pIn)
{
    // Reads as many values as there are variables in the table now, so a library that makes more
    // or fewer than at saving time shifts everything behind them.
    for (size_t i = 0; i < s_uHotInts; ++i)
        g_pSI->LoadHotInt(s_apHotInts[i], pIn);
}

void SaveInts(std::initializer_list<const int32_t*> values, cByteWriter* pOut)
{
    Each(values, pOut, &cScriptInterface::SaveInt);
}

void LoadInts(std::initializer_list<int32_t*> values, cByteReader* pIn)
{
    Each(values, pIn, &cScriptInterface::LoadInt);
}

void SaveBools(std::initializer_list<const bool*> values, cByteWriter* pOut)
{
    Each(values, pOut, &cScriptInterface::SaveBool);
}

void LoadBools(std::initializer_list<bool*> values, cByteReader* pIn)
{
    Each(values, pIn, &cScriptInterface::LoadBool);
}

void DetachFrame()
{
    if (!s_bAttached)
        return;
    s_bAttached = false;
    cInferenceEngine* pEngine = g_pWORLD ? g_pWORLD->GetEngine() : nullptr;
    for (size_t r = 0; r < s_uRules; ++r)
    {
        sFrameRule& rule = s_aRules[r];
        if (!rule.pRule || !pEngine)
            continue;
        // Unsubscribing comes before DeleteRule, or a variable would keep pointing at a deleted
        // rule. The variables are deleted after this loop, because it calls through them.
        for (size_t d = 0; d < rule.uDependencies; ++d)
            rule.apDependencies[d]->RemoveDependentRule(rule.pRule);
        pEngine->DeleteRule(rule.pRule);
    }
    for (size_t i = 0; i < s_uHotInts; ++i)
        g_pSI->DeleteHotVariable("cHotInt", s_apHotInts[i]);
    // Deleted on its own, because it is a cDirtyInt and not in s_apHotInts.
    g_pSI->DeleteHotVariable("cDirtyInt", g_pALWAYS_EVALUATE);
    s_uRules = s_uHotInts = 0;
    g_pALWAYS_EVALUATE = nullptr;
    g_pWORLD = nullptr;
    g_pSI = nullptr;
}

int DllMain(void*, uint32_t uReason, void*)
{
    if (uReason == kDllProcessDetach)
        DetachFrame();
    return 1;
}
