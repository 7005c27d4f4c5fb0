#include "scenario/cEntityRegistry.h"

#include <algorithm>
#include <cstring>

#include "core/ByteStream.h"
#include "core/cFrameTimer.h"
#include "scenario/AppendFast.h"
#include "scenario/cHotType.h"
#include "scenario/cIEScript.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/util_Game.h"

namespace
{
cEntityRegistry s_EntityRegistry;
cEntityRegistry* s_pCurrentEntityRegistry = &s_EntityRegistry;

// Smallest saved script: a one-byte name and its position.
constexpr size_t kMinSavedScriptBytes = 1 + 8;
// Smallest saved entity: a one-byte name and its script count.
constexpr size_t kMinSavedEntityBytes = 1 + 4;
// The world tick waits for this many frames counted by the renderer's
// counter, which stands at 1 before the first frame.
constexpr int32_t kWorldTickFirstFrame = 3;


typedef void (*IEScriptBuilder)();

// Reads a saved script count; false when the block cannot hold that many.
bool ReadSavedScriptCount(cByteReader& in, int32_t& iCount)
{
    return in.ReadS32(iCount) && iCount >= 0 && size_t(iCount) <= in.Remaining() / kMinSavedScriptBytes;
}

bool SkipSavedScripts(cByteReader& in)
{
    int32_t iCount = 0;
    if (!ReadSavedScriptCount(in, iCount))
        return false;
    std::string name;
    for (int32_t i = 0; i < iCount; ++i)
        if (!ReadScriptName(in, name) || !in.Skip(8))
            return false;
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------
// cEntity

cEntity::cEntity(const char* pName) : m_Name(pName ? pName : ""), m_pEngine(new cInferenceEngine(this)) {}

cEntity::~cEntity()
{
    for (cIEScript* pScript : m_Scripts)
        delete pScript;
    delete m_pEngine;
}

cIEScript* cEntity::CreateScript(const char* pName)
{
    cIEScript* pScript = new cIEScript(pName);
    m_Scripts.push_back(pScript);   // the newest identity sorts last
    return pScript;
}

cIEScript* cEntity::FindScript(const char* pName)
{
    if (!pName)
        return nullptr;
    for (cIEScript* pScript : m_Scripts)
        if (!pScript->m_bDeleted && pScript->GetName() && std::strcmp(pScript->GetName(), pName) == 0)
            return pScript;
    return nullptr;
}

void cEntity::DeleteScript(cIEScript* pScript)
{
    const auto it = std::lower_bound(m_Scripts.begin(), m_Scripts.end(), pScript, cByIdentity());
    if (it == m_Scripts.end() || *it != pScript)
        return;
    m_Scripts.erase(it);
    GetScriptWaitList().RemoveScript(pScript);
    GetScriptInterface().ForgetScript(pScript);
    pScript->m_bDeleted = true;
    if (m_bRunning)
        m_Deferred.push_back(pScript);
    else
        delete pScript;
}

void cEntity::DeleteAllScripts()
{
    while (!m_Scripts.empty())
        DeleteScript(m_Scripts.back());
}

void cEntity::RunScripts()
{
    const bool bOuter = !m_bRunning;
    m_bRunning = true;
    // By index: a step may create scripts (they sort after every script
    // there is, and run in this pass) or delete them.
    for (size_t i = 0; i < m_Scripts.size();)
    {
        cIEScript* pScript = m_Scripts[i];
        const bool bFinished = pScript->Run();
        if (!pScript->m_bDeleted && bFinished && pScript->IsNotWaiting())
            DeleteScript(pScript);
        // Deleted scripts stay allocated to the end of the pass, so the
        // script's identity still tells where the next one lies.
        i = size_t(std::upper_bound(m_Scripts.begin(), m_Scripts.end(), pScript, cByIdentity()) - m_Scripts.begin());
    }
    if (bOuter)
    {
        m_bRunning = false;
        for (cIEScript* pScript : m_Deferred)
            delete pScript;
        m_Deferred.clear();
    }
}

bool cEntity::Save(cByteWriter& out) const
{
    cByteWriter block;
    block.WriteS32(int32_t(m_Scripts.size()));
    for (const cIEScript* pScript : m_Scripts)
    {
        if (!WriteScriptRef(block, pScript))
            return false;
        pScript->Save(block);
    }
    out.WriteBytes(block.Data(), block.Size());
    return true;
}

bool cEntity::Load(cByteReader& in)
{
    DeleteAllScripts();
    int32_t iCount = 0;
    if (!ReadSavedScriptCount(in, iCount))
        return false;
    for (int32_t i = 0; i < iCount; ++i)
    {
        std::string name;
        if (!ReadScriptName(in, name))
            return false;
        cIEScript* pScript = nullptr;
        if (!name.empty() && IsTriggerFunctionRegistered(name.c_str()))
        {
            if (auto pBuild = reinterpret_cast<IEScriptBuilder>(GetTriggerFunction(name.c_str())))
            {
                // The script this call built: with two saved scripts of one
                // name, each position goes to its own script.
                const uint64_t uLatest = m_Scripts.empty() ? 0 : m_Scripts.back()->m_uIdentity;
                pBuild();
                for (cIEScript* p : m_Scripts)
                    if (p->m_uIdentity > uLatest && p->GetName() && name == p->GetName())
                    {
                        pScript = p;
                        break;
                    }
            }
        }
        if (pScript)
        {
            if (!pScript->Load(in))
                return false;
        }
        else if (!in.Skip(8))   // no script to restore: its position is passed over
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// cEntityRegistry

cEntityRegistry::cEntityRegistry()
{
    auto world = std::make_unique<cEntity>(kWorldEntityName);
    m_pWorld = world.get();
    m_Entities.emplace(kWorldEntityName, std::move(world));
}

cEntityRegistry::~cEntityRegistry()
{
    m_pWorld = nullptr;
    m_Entities.clear();
    for (cHotType* pValue : m_Changed)
        pValue->m_bInChangedSet = false;
    m_Changed.clear();
}

cEntity* cEntityRegistry::GetEntity(const char* pName) const
{
    if (!pName)
        return nullptr;
    const auto it = m_Entities.find(pName);
    return it == m_Entities.end() ? nullptr : it->second.get();
}

void cEntityRegistry::AddChangedValue(cHotType* pValue)
{
    if (!pValue || pValue->m_bInChangedSet)
        return;
    pValue->m_bInChangedSet = true;
    AppendFast(m_Changed, pValue);
}

// Beside the changed set it enters, so that the entry is one call: the
// library's Set calls it, and it appends without calling further.
[[gnu::flatten]] void cHotType::MarkChanged()
{
    if (m_bChanged)
        return;
    m_bChanged = true;
    // The world tick reads the first reader next, once: fetched now, while
    // the library goes on, without displacing what stays in use.
    __builtin_prefetch(m_pFirstDependent, 0, 0);
    GetEntityRegistry().AddChangedValue(this);
}

void cEntityRegistry::RemoveChangedValue(cHotType* pValue)
{
    if (!pValue || !pValue->m_bInChangedSet)
        return;
    const auto it = std::find(m_Changed.begin(), m_Changed.end(), pValue);
    if (it != m_Changed.end())
    {
        m_Changed.erase(it);
        pValue->m_bInChangedSet = false;
    }
}

std::vector<cHotType*> cEntityRegistry::GetChangedValues() const
{
    std::vector<cHotType*> values = m_Changed;
    std::sort(values.begin(), values.end(), cByIdentity());
    return values;
}

void cEntityRegistry::Tick(float fSecondsPerTick)
{
    if (!(gGame.m_uFlags & GAME_FLAG_GAME_START))
        return;
    // The frame timer counts finished frames from 0; the renderer's counter
    // is one ahead of it.
    if (cFrameTimer::Instance().m_iFrameCount + 1 < kWorldTickFirstFrame)
        return;
    cTimerInt::TickAll(fSecondsPerTick);
    GetScriptInterface().Update(fSecondsPerTick);

    // The changed values in the order they changed: passing a change on only
    // queues rules, and the engines evaluate their queues in identity order,
    // so the order of this pass decides nothing.
    cHotType::PassOnChanges(m_Changed);
    for (auto& [name, pEntity] : m_Entities)
    {
        pEntity->GetEngine()->EvaluatePending();
        pEntity->GetEngine()->FireActive();
        pEntity->RunScripts();
    }
}

bool cEntityRegistry::Save(cByteWriter& out) const
{
    cByteWriter block;
    block.WriteS32(int32_t(m_Entities.size()));
    for (const auto& [name, pEntity] : m_Entities)
    {
        block.WriteBytes(name.c_str(), name.size() + 1);
        if (!pEntity->Save(block))
            return false;
    }
    out.WriteBytes(block.Data(), block.Size());
    return true;
}

bool cEntityRegistry::Load(cByteReader& in)
{
    int32_t iCount = 0;
    if (!in.ReadS32(iCount) || iCount < 0 || size_t(iCount) > in.Remaining() / kMinSavedEntityBytes)
        return false;
    for (int32_t i = 0; i < iCount; ++i)
    {
        std::string name;
        if (!ReadScriptName(in, name))
            return false;
        cEntity* pEntity = GetEntity(name.c_str());
        if (pEntity)
        {
            if (!pEntity->Load(in))
                return false;
            continue;
        }
        // An entity this game does not have: its scripts are passed over.
        if (!SkipSavedScripts(in))
            return false;
    }
    return true;
}

cEntityRegistry& GetEntityRegistry() { return *s_pCurrentEntityRegistry; }
void SetEntityRegistry(cEntityRegistry* p) { s_pCurrentEntityRegistry = p ? p : &s_EntityRegistry; }
