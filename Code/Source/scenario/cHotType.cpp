/*
 * Keeps each variable's subscribed rules and passes its changes on to them, and counts timers
 * down. A change puts the variable into the registry's changed set; PassOnChanges invalidates the
 * dependents of each entry and drops those no longer changed. Running timers also sit in one
 * shared set that TickAll walks, and an expiry enters the same change path. Subscriptions are
 * recorded on both sides, so adding, removing or destroying here also tells the rule.
 */
#include "scenario/cHotType.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/ByteStream.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cRuntimePool.h"

namespace
{
uint64_t s_uNextIdentity = 1;

// The running timers, in identity order.
std::set<cTimerInt*, cByIdentity> s_RunningTimers;

// The index is the kind number CreateHotType switches on, so both must keep one order: "cTimerInt"
// is entry 3 and case 3.
const char* const kHotTypeNames[] = {"cHotInt", "cHotFloat", "cDirtyInt", "cTimerInt", "cPeriodicInt"};
}  // namespace

uint64_t NextRuntimeIdentity()
{
    return s_uNextIdentity++;
}

// What a variable keeps apart from the fields the world tick reads.
struct sHotTypeRecord
{
    sHotTypeRecord(uint64_t uIdentity_, const char* pName) : uIdentity(uIdentity_), name(pName) {}
    uint64_t uIdentity;
    std::string name;
    // The dependents after the first, in identity order.
    std::vector<cIERule*> moreDependents;
};

// ---------------------------------------------------------------------------
// cHotType

namespace
{
constinit cRuntimePool s_ValuePool(cHotType::kPooledBytes);
static_assert(sizeof(cHotInt) == cHotType::kPooledBytes && sizeof(cHotFloat) == cHotType::kPooledBytes &&
              sizeof(cDirtyInt) == cHotType::kPooledBytes);
}  // namespace

void* cHotType::operator new(size_t uBytes)
{
    return uBytes <= kPooledBytes ? s_ValuePool.Allocate() : ::operator new(uBytes);
}

// The size must pick the same route as in operator new. The virtual destructor makes it the size
// of the actual kind, so a timer deleted through a cHotType pointer goes back to the heap.
void cHotType::operator delete(void* p, size_t uBytes)
{
    if (uBytes <= kPooledBytes)
        s_ValuePool.Free(p);
    else
        ::operator delete(p);
}

cHotType::cHotType(const char* pName)
    : m_pRecord(std::make_unique<sHotTypeRecord>(NextRuntimeIdentity(), pName ? pName : ""))
{
    // A new variable starts out changed, so rules subscribed before its first pass are invalidated
    // by it. For cDirtyInt this is the way into the set, where its IsChanged then keeps it.
    MarkChanged();
}

cHotType::~cHotType()
{
    // The set holds plain pointers, so an entry left behind would be used after the variable is
    // gone.
    if (m_bInChangedSet)
        GetEntityRegistry().RemoveChangedValue(this);
    for (cIERule* pRule : GetDependents())
        pRule->RemoveSubscription(this);
}

uint64_t cHotType::GetIdentity() const
{
    return m_pRecord->uIdentity;
}

const char* cHotType::GetName() const
{
    return m_pRecord->name.c_str();
}

std::vector<cIERule*> cHotType::GetDependents() const
{
    std::vector<cIERule*> rules;
    if (m_pFirstDependent)
        rules.push_back(m_pFirstDependent);
    rules.insert(rules.end(), m_pRecord->moreDependents.begin(), m_pRecord->moreDependents.end());
    return rules;
}

// Keeps the rule with the lowest identity in m_pFirstDependent and the others sorted in the
// record. With 5 first and 9 in the record, adding 3 gives 3 first and 5, 9 behind it; adding 7
// instead places it before 9.
void cHotType::AddDependentRule(cIERule* pRule)
{
    if (!pRule || pRule == m_pFirstDependent)
        return;
    std::vector<cIERule*>& more = m_pRecord->moreDependents;
    if (!m_pFirstDependent || cByIdentity()(pRule, m_pFirstDependent))
    {
        if (m_pFirstDependent)
            more.insert(more.begin(), m_pFirstDependent);
        m_pFirstDependent = pRule;
    }
    else
    {
        const auto it = std::lower_bound(more.begin(), more.end(), pRule, cByIdentity());
        if (it != more.end() && *it == pRule)
            return;
        more.insert(it, pRule);
    }
    m_bMoreDependents = !more.empty();
    pRule->AddSubscription(this);
}

void cHotType::RemoveDependentRule(cIERule* pRule)
{
    if (!pRule)
        return;
    std::vector<cIERule*>& more = m_pRecord->moreDependents;
    if (pRule == m_pFirstDependent)
    {
        m_pFirstDependent = nullptr;
        if (!more.empty())
        {
            m_pFirstDependent = more.front();
            more.erase(more.begin());
        }
    }
    else
    {
        const auto it = std::find(more.begin(), more.end(), pRule);
        if (it == more.end())
            return;
        more.erase(it);
    }
    m_bMoreDependents = !more.empty();
    pRule->RemoveSubscription(this);
}

// cHotType::MarkChanged is in cEntityRegistry.cpp, beside the changed set it
// enters.

void cHotType::InvalidateDependents()
{
    if (m_pFirstDependent)
        m_pFirstDependent->Invalidate();
    if (m_bMoreDependents) [[unlikely]]
        for (cIERule* pRule : m_pRecord->moreDependents)
            pRule->Invalidate();
}

void cHotType::NotifyDependents()
{
    InvalidateDependents();
    ClearChanged();
}

[[gnu::flatten]] void cHotType::PassOnChanges(std::vector<cHotType*>& changed)
{
    // Values and rules lie apart in memory: the value twice a few places
    // ahead, and the first rule of the value a few places ahead, are fetched
    // while this one is passed on. Passing a change on enters no value into
    // the set (a value still changed is in it already), so the set stays put.
    constexpr size_t kAhead = 8;
    cHotType* const* const apValues = changed.data();
    const size_t uCount = changed.size();
    size_t uKept = 0;
    for (size_t i = 0; i < uCount; ++i)
    {
        if (i + 2 * kAhead < uCount)
            __builtin_prefetch(apValues[i + 2 * kAhead]);
        if (i + kAhead < uCount)
            __builtin_prefetch(apValues[i + kAhead]->m_pFirstDependent);
        cHotType* const pValue = apValues[i];
        pValue->InvalidateDependents();
        bool bStillChanged = false;
        if (pValue->m_bPlainChangeFlag) [[likely]]
            pValue->m_bChanged = false;
        else
        {
            pValue->ClearChanged();
            bStillChanged = pValue->IsChanged();
        }
        // uKept never exceeds i, so survivors only overwrite slots already handled. Of a changed
        // int, a just expired timer and a dirty int, the last two move to slots 0 and 1, and the
        // erase below cuts slot 2.
        if (bStillChanged)
            changed[uKept++] = pValue;
        else
            pValue->m_bInChangedSet = false;
    }
    changed.erase(changed.begin() + ptrdiff_t(uKept), changed.end());
}

// ---------------------------------------------------------------------------
// cTimerInt

cTimerInt::cTimerInt(const char* pName) : cHotInt(pName), m_TimerName(GetName())
{
    m_bPlainChangeFlag = false;   // its change outlives the pass (ClearChanged)
    SetState(TIMER_IDLE);
}

cTimerInt::~cTimerInt()
{
    // Done here and not in the base: the set's comparison reads the identity from the record,
    // which goes with the base part.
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
    // Entered before the expiry test, because Expire takes the timer out again through Stop; the
    // reverse order would leave a timer without time in the set.
    Run();
    if (IsTimeUp())
        Expire();
}

void cTimerInt::Stop()
{
    m_fTimeLeft = 0.0f;
    s_RunningTimers.erase(this);
}

// Touches only the state: the time left and the place among the running timers stay, so a running
// timer counts on.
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

// Steps an expiry through successive passes. The first turns state 1 into 2 and the second turns 2
// into 0, both with the changed flag still set, so the timer stays in the set. If nothing restarts
// it, the third finds 0, clears the flag and lets it leave.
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
        // Virtual, so a cPeriodicInt starts its next period here.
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
    // A timer that was running before the load may get no time left, so it must also be taken out.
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
        // Advanced before the call, since an expiring timer erases itself from the set, which
        // invalidates the iterator to it.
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

// The -1 of FindHotTypeName falls to the default, so an unknown name gives null.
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
