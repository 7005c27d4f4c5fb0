#include "scenario/cHotType.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/ByteStream.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cInferenceEngine.h"

namespace
{
uint64_t s_uNextIdentity = 1;

// The running timers, in identity order.
std::set<cTimerInt*, cByIdentity> s_RunningTimers;

const char* const kHotTypeNames[] = {"cHotInt", "cHotFloat", "cDirtyInt", "cTimerInt", "cPeriodicInt"};
}  // namespace

uint64_t NextRuntimeIdentity()
{
    return s_uNextIdentity++;
}

// ---------------------------------------------------------------------------
// cHotType

cHotType::cHotType() : m_uIdentity(NextRuntimeIdentity())
{
    MarkChanged();
}

cHotType::~cHotType()
{
    if (m_bInChangedSet)
        GetEntityRegistry().RemoveChangedValue(this);
    for (cIERule* pRule : GetDependents())
        std::erase(pRule->m_Subscriptions, this);
}

std::vector<cIERule*> cHotType::GetDependents() const
{
    std::vector<cIERule*> rules;
    if (m_pFirstDependent)
        rules.push_back(m_pFirstDependent);
    rules.insert(rules.end(), m_MoreDependents.begin(), m_MoreDependents.end());
    return rules;
}

void cHotType::AddDependentRule(cIERule* pRule)
{
    if (!pRule || pRule == m_pFirstDependent)
        return;
    if (!m_pFirstDependent || cByIdentity()(pRule, m_pFirstDependent))
    {
        if (m_pFirstDependent)
            m_MoreDependents.insert(m_MoreDependents.begin(), m_pFirstDependent);
        m_pFirstDependent = pRule;
    }
    else
    {
        const auto it = std::lower_bound(m_MoreDependents.begin(), m_MoreDependents.end(), pRule, cByIdentity());
        if (it != m_MoreDependents.end() && *it == pRule)
            return;
        m_MoreDependents.insert(it, pRule);
    }
    pRule->m_Subscriptions.push_back(this);
}

void cHotType::RemoveDependentRule(cIERule* pRule)
{
    if (!pRule)
        return;
    if (pRule == m_pFirstDependent)
    {
        m_pFirstDependent = nullptr;
        if (!m_MoreDependents.empty())
        {
            m_pFirstDependent = m_MoreDependents.front();
            m_MoreDependents.erase(m_MoreDependents.begin());
        }
    }
    else
    {
        const auto it = std::find(m_MoreDependents.begin(), m_MoreDependents.end(), pRule);
        if (it == m_MoreDependents.end())
            return;
        m_MoreDependents.erase(it);
    }
    std::erase(pRule->m_Subscriptions, this);
}

// cHotType::MarkChanged is in cEntityRegistry.cpp, beside the changed set it
// enters.

void cHotType::InvalidateDependents()
{
    if (m_pFirstDependent)
    {
        m_pFirstDependent->Invalidate();
        for (cIERule* pRule : m_MoreDependents)
            pRule->Invalidate();
    }
}

void cHotType::NotifyDependents()
{
    InvalidateDependents();
    ClearChanged();
}

bool cHotType::PassOnChange()
{
    InvalidateDependents();
    if (m_bPlainChangeFlag)
    {
        m_bChanged = false;
        return false;
    }
    ClearChanged();
    return IsChanged();
}

// ---------------------------------------------------------------------------
// cTimerInt

cTimerInt::cTimerInt(const char* pName) : cHotInt(pName), m_TimerName(pName ? pName : "")
{
    m_bPlainChangeFlag = false;   // its change outlives the pass (ClearChanged)
    SetState(TIMER_IDLE);
}

cTimerInt::~cTimerInt()
{
    s_RunningTimers.erase(this);
}

void cTimerInt::Run()
{
    s_RunningTimers.insert(this);
}

void cTimerInt::Start(float fSeconds)
{
    m_fTimeLeft = fSeconds;
    if (m_iValue != TIMER_IDLE)
        MarkChanged();
    m_iValue = TIMER_IDLE;
    Run();
    if (IsTimeUp())
        Expire();
}

void cTimerInt::Stop()
{
    m_fTimeLeft = 0.0f;
    s_RunningTimers.erase(this);
}

void cTimerInt::Reset()
{
    if (m_iValue != TIMER_IDLE)
        MarkChanged();
    m_iValue = TIMER_IDLE;
}

void cTimerInt::Tick(float fSeconds)
{
    if (!(m_fTimeLeft > 0.0f))
        return;
    m_fTimeLeft -= fSeconds;
    if (IsTimeUp())
        Expire();
}

void cTimerInt::Expire()
{
    Stop();
    if (m_iValue != TIMER_EXPIRED)
        MarkChanged();
    m_iValue = TIMER_EXPIRED;
}

void cTimerInt::SetState(int32_t iState)
{
    if (iState != m_iValue)
        MarkChanged();
    m_iValue = iState;
}

void cTimerInt::ClearChanged()
{
    switch (m_iValue)
    {
    case TIMER_IDLE:
        m_bChanged = false;
        break;
    case TIMER_EXPIRED:
        MarkChanged();
        m_iValue = TIMER_PASSED_ON;
        break;
    default:
        Reset();
        break;
    }
}

void cTimerInt::Save(cByteWriter& out)
{
    out.WriteS32(m_iValue);
    out.WriteF32(m_fTimeLeft);
}

bool cTimerInt::Load(cByteReader& in)
{
    int32_t iState = 0;
    float fTimeLeft = 0.0f;
    if (!in.ReadS32(iState) || !in.ReadF32(fTimeLeft))
        return false;
    m_iValue = iState;
    m_fTimeLeft = fTimeLeft;
    if (m_fTimeLeft > 0.0f)
        Run();
    else
        s_RunningTimers.erase(this);
    return true;
}

void cTimerInt::TickAll(float fSeconds)
{
    for (auto it = s_RunningTimers.begin(); it != s_RunningTimers.end();)
    {
        cTimerInt* pTimer = *it;
        ++it;
        pTimer->Tick(fSeconds);
    }
}

std::vector<cTimerInt*> cTimerInt::GetRunningTimers()
{
    return {s_RunningTimers.begin(), s_RunningTimers.end()};
}

// ---------------------------------------------------------------------------
// cPeriodicInt

void cPeriodicInt::Reset()
{
    Start(m_fPeriod);
}

void cPeriodicInt::Save(cByteWriter& out)
{
    cTimerInt::Save(out);
    out.WriteF32(m_fPeriod);
}

bool cPeriodicInt::Load(cByteReader& in)
{
    float fPeriod = 0.0f;
    if (!cTimerInt::Load(in) || !in.ReadF32(fPeriod))
        return false;
    m_fPeriod = fPeriod;
    return true;
}

// ---------------------------------------------------------------------------

int32_t FindHotTypeName(const char* pTypeName)
{
    if (!pTypeName)
        return -1;
    for (int32_t i = 0; i < int32_t(std::size(kHotTypeNames)); ++i)
        if (std::strcmp(pTypeName, kHotTypeNames[i]) == 0)
            return i;
    return -1;
}

cHotType* CreateHotType(int32_t iKind, const char* pName)
{
    switch (iKind)
    {
    case 0:
        return new cHotInt(pName);
    case 1:
        return new cHotFloat(pName);
    case 2:
        return new cDirtyInt(pName);
    case 3:
        return new cTimerInt(pName);
    case 4:
        return new cPeriodicInt(pName);
    default:
        return nullptr;
    }
}
