/*
 * Moves named behaviors between a manager's lists and steps them from Update. A behavior registers
 * itself from its constructor into the pending list, gets OnStart at the next step or at its first
 * activation, and then stands in the list its period selects. The priority stack decides which
 * behavior is activated or suspended, and Activate, Suspend and Deactivate do the list moves for
 * it. A deactivated behavior stays alive in the retired list until the next step begins, so
 * pointers copied for a walk stay valid through that walk.
 */
#include "ai/cBaseBehavior.h"

#include <algorithm>

#include <cctype>

namespace
{
// The sizes are compared first so that std::equal stays inside the second name. The casts are
// needed because std::tolower is undefined for negative char values.
bool SameNameNoCase(const std::string& a, const char* b)
{
    if (!b)
        return false;
    const std::string_view s(b);
    return a.size() == s.size() && std::equal(a.begin(), a.end(), s.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

cBaseBehavior::cBaseBehavior(cBaseBehaviorManager* manager, const char* name, float period)
    : m_fPeriod(period), m_pManager(manager), m_Name(name ? name : ""), m_dCountdown(period)
{
    if (m_pManager)
        m_bRegistered = m_pManager->Register(this);
}

// The hook runs before the list move, so a first activation calls OnActivate and then OnStart. A
// false from OnActivate does not stop the move: the behavior runs all the same and just the return
// value reports it.
bool cBaseBehavior::Activate()
{
    if (m_bRunning)
        return false;
    const bool own = OnActivate();
    const bool done = m_pManager && m_pManager->ActivateBehavior(this);
    if (done)
        m_bRunning = 1;
    return own && done;
}

bool cBaseBehavior::Suspend()
{
    const bool own = OnSuspend();
    if (!m_pManager)
        return false;
    m_pManager->Leave(this);
    m_bRunning = 0;
    m_pManager->Join(this, cBaseBehaviorManager::LIST_SUSPENDED);
    return own;
}

bool cBaseBehavior::Deactivate()
{
    const bool own = OnDeactivate();
    m_bRunning = 0;
    if (!m_pManager)
        return false;
    m_pManager->Leave(this);
    m_pManager->Join(this, cBaseBehaviorManager::LIST_RETIRED);
    return own;
}

cBaseBehaviorManager::~cBaseBehaviorManager()
{
    if (!m_bOwnsBehaviors)
        return;
    for (auto& list : m_Lists)
    {
        for (cBaseBehavior* b : list)
            delete b;
        list.clear();
    }
}

void cBaseBehaviorManager::Join(cBaseBehavior* b, int32_t list)
{
    auto& l = m_Lists[list];
    l.insert(l.empty() ? l.end() : l.begin() + 1, b);
    b->m_iList = list;
}

void cBaseBehaviorManager::Leave(cBaseBehavior* b)
{
    if (b->m_iList < 0)
        return;
    auto& l = m_Lists[b->m_iList];
    l.erase(std::remove(l.begin(), l.end(), b), l.end());
    b->m_iList = -1;
}

bool cBaseBehaviorManager::Register(cBaseBehavior* b)
{
    if (!b || FindByName(b->GetName().c_str(), true))
        return false;
    Join(b, LIST_PENDING);
    return true;
}

// Pending and retired behaviors are not looked at, so a deactivated behavior frees its name at
// once.
cBaseBehavior* cBaseBehaviorManager::FindByName(const char* name, bool includeSuspended) const
{
    for (int32_t list : {LIST_EVERY_TICK, LIST_PERIODIC, LIST_NEVER, LIST_SUSPENDED})
    {
        if (list == LIST_SUSPENDED && !includeSuspended)
            break;
        for (cBaseBehavior* b : m_Lists[list])
            if (SameNameNoCase(b->GetName(), name))
                return b;
    }
    return nullptr;
}

void cBaseBehaviorManager::Start(cBaseBehavior* b)
{
    Leave(b);
    b->OnStart();
    Join(b, ListForPeriod(b->m_fPeriod));
    b->m_bRunning = 1;
}

bool cBaseBehaviorManager::ActivateBehavior(cBaseBehavior* b)
{
    if (b->m_iList == LIST_PENDING)
        Start(b);
    else if (b->m_iList == LIST_SUSPENDED)
    {
        Leave(b);
        Join(b, ListForPeriod(b->m_fPeriod));
    }
    else
        return false;
    b->m_dCountdown = b->m_fPeriod;
    return true;
}

void cBaseBehaviorManager::Update(float dt)
{
    std::vector<cBaseBehavior*> retired;
    retired.swap(m_Lists[LIST_RETIRED]);
    for (cBaseBehavior* b : retired)
        delete b;
    // OnStart may register further behaviors; they land in the pending list and are started by
    // this same loop, which advances because Start takes each one out first.
    while (!m_Lists[LIST_PENDING].empty())
        Start(m_Lists[LIST_PENDING].front());
    Tick(dt);
    // A behavior's step may move behaviors between lists: each runs only while
    // it still stands in the list walked (a copy in storage kept between steps).
    m_Walk.assign(m_Lists[LIST_EVERY_TICK].begin(), m_Lists[LIST_EVERY_TICK].end());
    for (cBaseBehavior* b : m_Walk)
        if (b->m_iList == LIST_EVERY_TICK)
            b->Update();
    m_Walk.assign(m_Lists[LIST_PERIODIC].begin(), m_Lists[LIST_PERIODIC].end());
    for (cBaseBehavior* b : m_Walk)
    {
        if (b->m_iList != LIST_PERIODIC)
            continue;
        b->m_dCountdown -= double(dt);
        if (b->m_dCountdown <= 0.0)
        {
            b->Update();
            // The overshoot is dropped, not carried over: with a period of 0.25 and steps of 0.1
            // the countdown goes 0.15, 0.05, -0.05, so the update comes at every third step.
            b->m_dCountdown = b->m_fPeriod;
        }
    }
    PostUpdate(dt);
}

bool cBaseBehaviorManager::PushBehavior(cBaseBehavior* b)
{
    if (!b || m_iStackCount >= kStackSlots)
        return false;
    const float p = b->GetPriority();
    if (m_iStackCount == 0)
    {
        m_Stack[0] = b;
        m_iStackCount = 1;
        b->Activate();
        return true;
    }
    // Finds the slot above the highest entry whose priority is not greater, so equal priorities go
    // on top. With priorities 1, 3, 5 from the bottom, a push of 3 gets index 2 and slips in below
    // the 5 without being activated; a push of 5 gets index 3, so the old top is suspended first.
    int32_t index = 0;
    for (int32_t i = m_iStackCount - 1; i >= 0; --i)
        if (m_Stack[i]->GetPriority() <= p)
        {
            index = i + 1;
            break;
        }
    if (index == m_iStackCount)
    {
        m_Stack[m_iStackCount - 1]->Suspend();
        m_Stack[m_iStackCount++] = b;
        b->Activate();
        return true;
    }
    for (int32_t i = m_iStackCount; i > index; --i)
        m_Stack[i] = m_Stack[i - 1];
    m_Stack[index] = b;
    ++m_iStackCount;
    return true;
}

void cBaseBehaviorManager::RemoveStackEntry(int32_t index)
{
    for (int32_t i = index; i + 1 < m_iStackCount; ++i)
        m_Stack[i] = m_Stack[i + 1];
    m_Stack[--m_iStackCount] = nullptr;
}

bool cBaseBehaviorManager::PopBehavior(cBaseBehavior* b)
{
    int32_t found = -1;
    for (int32_t i = m_iStackCount - 1; i >= 0; --i)
        if (m_Stack[i] == b)
        {
            found = i;
            break;
        }
    if (found < 0)
        return false;
    // Taken before the removal changes the count. Losing a lower entry leaves the active top as it
    // is, so no activation follows.
    const bool top = found == m_iStackCount - 1;
    b->Deactivate();
    RemoveStackEntry(found);
    if (top && m_iStackCount > 0)
        m_Stack[m_iStackCount - 1]->Activate();
    return true;
}

bool cBaseBehaviorManager::PopBehaviorByName(const char* name)
{
    if (!name)
        return false;
    for (int32_t i = 0; i < m_iStackCount; ++i)
        if (m_Stack[i]->GetName() == name)
            return PopBehavior(m_Stack[i]);
    return false;
}
