// The recording interface's game side: a registry of its own with the entity
// "WORLD", the game's script implementation (its Update counts the timed
// waits down), and the game flag and frame count the world tick waits for.
#include "scenario/RecordingInterface78.h"

#include "core/cFrameTimer.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cIEScript.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

namespace scripttest
{
struct cRecordingInterface78::sWorld
{
    cEntityRegistry registry;
    cScriptImplementation game;
    uint32_t uSavedFlags = gGame.m_uFlags;
    int32_t iSavedFrames = cFrameTimer::Instance().m_iFrameCount;

    sWorld()
    {
        SetEntityRegistry(&registry);
        SetScriptInterface(&game);
        GetScriptWaitList().Clear();
        gGame.m_uFlags |= GAME_FLAG_GAME_START;
        cFrameTimer::Instance().m_iFrameCount = 2;
    }
    ~sWorld()
    {
        registry.GetWorld()->DeleteAllScripts();
        registry.GetWorld()->GetEngine()->DeleteAllRules();
        GetScriptWaitList().Clear();
        SetScriptInterface(nullptr);
        SetEntityRegistry(nullptr);
        gGame.m_uFlags = uSavedFlags;
        cFrameTimer::Instance().m_iFrameCount = iSavedFrames;
    }
};

cRecordingInterface78::sWorld* cRecordingInterface78::NewWorld() { return new sWorld(); }

void cRecordingInterface78::DeleteWorld(sWorld* pWorld) { delete pWorld; }

void cRecordingInterface78::TickWorld(float fSeconds) { GetEntityRegistry().Tick(fSeconds); }
}  // namespace scripttest
