// A running game for the scenario-script runtime: a registry of its own with
// the entity "WORLD", the game flag and frame count the world tick waits for,
// and a library stand-in whose conditions, actions and steps count their calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/cFrameTimer.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cHotType.h"
#include "scenario/cIEScript.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

namespace scripttest
{
// What the stand-in library's functions read and count.
struct sLibrary
{
    cHotInt* pValue = nullptr;        // read by ValueIsPositive
    cIERule* pRule = nullptr;         // deleted by DeleteOwnRule
    cIEScript* pScript = nullptr;     // made by MakeScript
    int32_t iThreshold = 0;
    int32_t iEvaluations = 0;
    int32_t iFirings = 0;
    std::vector<std::string> steps;   // the steps run, in order
    bool bAnswer = false;             // what Answer answers
};
inline sLibrary g_Library;

inline bool Answer()
{
    ++g_Library.iEvaluations;
    return g_Library.bAnswer;
}
inline bool ValueIsPositive()
{
    ++g_Library.iEvaluations;
    return g_Library.pValue->Get() > g_Library.iThreshold;
}
inline void CountFiring() { ++g_Library.iFirings; }
// An action that ends its own rule: the next tick evaluates the condition false.
inline void ResetValue()
{
    ++g_Library.iFirings;
    g_Library.pValue->Set(0);
}
inline void DeleteOwnRule()
{
    ++g_Library.iFirings;
    GetEntityRegistry().GetWorld()->GetEngine()->DeleteRule(g_Library.pRule);
}
// A condition that deletes the rule pRule (its own or another) and answers true.
inline bool DeletingCondition()
{
    ++g_Library.iEvaluations;
    GetEntityRegistry().GetWorld()->GetEngine()->DeleteRule(g_Library.pRule);
    return true;
}
inline void StepA(cIEScript*) { g_Library.steps.push_back("A"); }
inline void StepB(cIEScript*) { g_Library.steps.push_back("B"); }
inline void StepWait(cIEScript* p)
{
    g_Library.steps.push_back("wait");
    GetScriptInterface().Wait(0.0f, p);
}
inline void MakeScript()
{
    ++g_Library.iFirings;
    g_Library.pScript = GetEntityRegistry().GetWorld()->CreateScript("Script_Test");
    g_Library.pScript->AddStep(StepA);
    g_Library.pScript->AddStep(StepB);
}

// One drawn frame for the scripted camera: the renderer's clock moves on by
// the seconds and the running animations advance, as the scene's camera
// update does.
inline void RunCameraFrame(cScriptImplementation& script, float fSeconds)
{
    gGame.m_Clock.m_fRenderTime += fSeconds;
    typedef bool (cScriptImplementation::*Running)() const;
    typedef void (cScriptImplementation::*Advance)(float);
    const std::pair<Running, Advance> kinds[] = {
        {&cScriptImplementation::IsCameraYawAnimating, &cScriptImplementation::UpdateCameraYawAnimation},
        {&cScriptImplementation::IsCameraPitchAnimating, &cScriptImplementation::UpdateCameraPitchAnimation},
        {&cScriptImplementation::IsCameraPanAnimating, &cScriptImplementation::UpdateCameraPanAnimation},
        {&cScriptImplementation::IsCameraZoomAnimating, &cScriptImplementation::UpdateCameraZoomAnimation}};
    for (const auto& [running, advance] : kinds)
        if ((script.*running)())
            (script.*advance)(fSeconds);
}

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Library = sLibrary();
        SetEntityRegistry(&m_Registry);
        SetScriptInterface(&m_Interface);
        GetScriptWaitList().Clear();
        m_uSavedFlags = gGame.m_uFlags;
        m_iSavedFrames = cFrameTimer::Instance().m_iFrameCount;
        gGame.m_uFlags |= GAME_FLAG_GAME_START;
        cFrameTimer::Instance().m_iFrameCount = 2;
    }
    void TearDown() override
    {
        for (auto& [type, p] : m_Variables)
            m_Interface.DeleteHotVariable(type.c_str(), p);
        m_Variables.clear();
        World().DeleteAllScripts();
        GetScriptWaitList().Clear();
        SetScriptInterface(nullptr);
        SetEntityRegistry(nullptr);
        gGame.m_uFlags = m_uSavedFlags;
        cFrameTimer::Instance().m_iFrameCount = m_iSavedFrames;
    }

    // A variable the fixture deletes at the end.
    template <class T>
    T* Make(const char* pType, const char* pName = "v")
    {
        cHotType* p = m_Interface.CreateHotVariable(pName, pType);
        m_Variables.emplace_back(pType, p);
        return static_cast<T*>(p);
    }
    cEntity& World() { return *m_Registry.GetWorld(); }
    cInferenceEngine& Engine() { return *World().GetEngine(); }
    void Tick(int32_t n = 1)
    {
        for (int32_t i = 0; i < n; ++i)
            m_Registry.Tick(1.0f / 15.0f);
    }
    bool InChangedSet(const cHotType* p) const
    {
        const std::vector<cHotType*> changed = m_Registry.GetChangedValues();
        return std::find(changed.begin(), changed.end(), p) != changed.end();
    }

    cEntityRegistry m_Registry;
    cScriptImplementation m_Interface;
    std::vector<std::pair<std::string, cHotType*>> m_Variables;
    uint32_t m_uSavedFlags = 0;
    int32_t m_iSavedFrames = 0;
};
}  // namespace scripttest
