/*
 * Runs scripts as lists of step functions, holds them back while they wait, and saves and restores
 * both. Run calls a step only while the script's wait counter is 0; the shared wait list raises
 * that counter with each entry in Add and lowers it in Tick when the entry's time is up. Saved
 * references are names looked up again on "WORLD", so the scripts must be in place before the wait
 * list is loaded.
 */
#include "scenario/cIEScript.h"

#include <cstring>

#include "core/ByteStream.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cHotType.h"

namespace
{
cScriptWaitList s_ScriptWaitList;
// Smallest wait list entry: seconds and a one-byte reference.
constexpr size_t kMinWaitEntryBytes = 5;
}  // namespace

cIEScript::cIEScript(const char* pName) : m_uIdentity(NextRuntimeIdentity()), m_pName(pName)
{
    m_Current = m_Steps.end();
}

void cIEScript::AddStep(IEScriptStep pStep)
{
    const bool bAtEnd = m_Current == m_Steps.end();
    m_Steps.push_back(pStep);
    if (bAtEnd)
        m_Current = m_Steps.begin();
}

bool cIEScript::Run()
{
    if (m_Current == m_Steps.end())
        return true;
    if (m_iWaitCount == 0)
    {
        (*m_Current)(this);
        // Moves on only after the call, so when the last step appends another, AddStep does not
        // yet see the end and the new step follows instead of the script starting over.
        ++m_Current;
    }
    return false;
}

int32_t cIEScript::GetStepIndex() const
{
    int32_t i = 0;
    for (auto it = m_Steps.begin(); it != m_Current; ++it)
        ++i;
    return i;
}

void cIEScript::Save(cByteWriter& out) const
{
    out.WriteS32(GetStepIndex());
    out.WriteS32(m_iWaitCount);
}

bool cIEScript::Load(cByteReader& in)
{
    int32_t iStep = 0, iWaits = 0;
    if (!in.ReadS32(iStep) || !in.ReadS32(iWaits))
        return false;
    m_Current = m_Steps.begin();
    for (int32_t i = 0; i < iStep && m_Current != m_Steps.end(); ++i)
        ++m_Current;
    // A negative count would hold the script back, as Run wants exactly 0 and ReleaseWait acts
    // only above 0.
    m_iWaitCount = iWaits > 0 ? iWaits : 0;
    return true;
}

// ---------------------------------------------------------------------------
// Script references

bool WriteScriptRef(cByteWriter& out, const cIEScript* pScript)
{
    const char* pName = !pScript ? "NULL" : pScript->GetName() ? pScript->GetName() : "";
    const size_t n = std::strlen(pName);
    if (n > kMaxScriptName)
        return false;
    out.WriteBytes(pName, n + 1);
    return true;
}

bool ReadScriptName(cByteReader& in, std::string& out)
{
    return in.ReadLine8(out, kMaxScriptName, true);
}

bool ReadScriptRef(cByteReader& in, cIEScript*& pScript)
{
    pScript = nullptr;
    std::string name;
    if (!ReadScriptName(in, name))
        return false;
    if (name != "NULL")
    {
        cEntity* pWorld = GetEntityRegistry().GetWorld();
        pScript = pWorld ? pWorld->FindScript(name.c_str()) : nullptr;
    }
    return true;
}

// ---------------------------------------------------------------------------
// cScriptWaitList

int32_t cScriptWaitList::Add(float fSeconds, cIEScript* pScript)
{
    if (pScript)
        pScript->AddWait();
    m_Entries.push_back({fSeconds, pScript});
    return int32_t(m_Entries.size());
}

void cScriptWaitList::Tick(float fSeconds)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        it->fSecondsLeft -= fSeconds;
        if (it->fSecondsLeft <= 0.0f)
        {
            if (it->pScript)
                it->pScript->ReleaseWait();
            it = m_Entries.erase(it);
        }
        else
            ++it;
    }
}

void cScriptWaitList::RemoveScript(const cIEScript* pScript)
{
    // Must happen before the script is deleted, or Tick would call ReleaseWait through a dangling
    // pointer.
    m_Entries.remove_if([pScript](const sEntry& e) { return e.pScript == pScript; });
}

bool cScriptWaitList::Save(cByteWriter& out) const
{
    // Built apart, so a name refused at a later entry leaves nothing half written in the caller's
    // stream.
    cByteWriter block;
    block.WriteS32(int32_t(m_Entries.size()));
    for (const sEntry& e : m_Entries)
    {
        block.WriteF32(e.fSecondsLeft);
        if (!WriteScriptRef(block, e.pScript))
            return false;
    }
    out.WriteBytes(block.Data(), block.Size());
    return true;
}

bool cScriptWaitList::Load(cByteReader& in)
{
    int32_t iCount = 0;
    // Dividing the remaining bytes bounds the count without a product that could overflow: 12
    // bytes allow 2 entries, so a count of 3 is refused.
    if (!in.ReadS32(iCount) || iCount < 0 || size_t(iCount) > in.Remaining() / kMinWaitEntryBytes)
        return false;
    std::list<sEntry> entries;
    for (int32_t i = 0; i < iCount; ++i)
    {
        sEntry e{0.0f, nullptr};
        if (!in.ReadF32(e.fSecondsLeft) || !ReadScriptRef(in, e.pScript))
            return false;
        // No AddWait here: cIEScript::Load restores the counter, and adding would count the wait
        // twice.
        entries.push_back(e);
    }
    m_Entries.swap(entries);
    return true;
}

cScriptWaitList& GetScriptWaitList()
{
    return s_ScriptWaitList;
}
