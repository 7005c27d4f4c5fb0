/*
 * Keeps pending battle events in a doubly linked list that owns its nodes: Insert allocates one,
 * PopFront and Clear free them. Find and Insert hand out pointers into the list, which dangle once
 * that node is popped or cleared. Head and tail are either both null or both set, and the methods
 * that change the links restore this before they return.
 */
#include "battle/cBattleControlEventQueue.h"

cBattleControlEvent* cBattleControlEventQueue::Find(int32_t kind, int32_t player, int32_t tick) const
{
    for (cBattleControlEvent* e = m_pHead; e; e = e->m_pNext)
        if (e->m_iKind == kind && e->m_iPlayerID == player && e->m_iTick == tick)
            return e;
    return nullptr;
}

cBattleControlEvent* cBattleControlEventQueue::Insert(int32_t kind, int32_t player, int32_t tick)
{
    cBattleControlEvent* added = new cBattleControlEvent;
    added->m_iKind = kind;
    added->m_iPlayerID = player;
    added->m_iTick = tick;
    cBattleControlEvent* at = m_pHead;
    // Reaching an equal event also stops the walk, so a duplicate is accepted and lands just ahead
    // of its twin.
    while (at && at->m_iTick <= tick && at->m_iKind <= kind && at->m_iPlayerID <= player &&
           !(at->m_iTick == tick && at->m_iKind == kind && at->m_iPlayerID == player))
        at = at->m_pNext;
    if (!at)
    {
        added->m_pPrev = m_pTail;
        (m_pTail ? m_pTail->m_pNext : m_pHead) = added;
        m_pTail = added;
        return added;
    }
    added->m_pNext = at;
    added->m_pPrev = at->m_pPrev;
    (at->m_pPrev ? at->m_pPrev->m_pNext : m_pHead) = added;
    at->m_pPrev = added;
    return added;
}

bool cBattleControlEventQueue::PopFront(int32_t& kind, int32_t& player, int32_t& tick)
{
    cBattleControlEvent* head = m_pHead;
    if (!head)
        return false;
    kind = head->m_iKind;
    player = head->m_iPlayerID;
    tick = head->m_iTick;
    m_pHead = head->m_pNext;
    (m_pHead ? m_pHead->m_pPrev : m_pTail) = nullptr;
    delete head;
    return true;
}

void cBattleControlEventQueue::Clear()
{
    while (cBattleControlEvent* head = m_pHead)
    {
        m_pHead = head->m_pNext;
        delete head;
    }
    // The loop moves only the head; a tail left behind would point at a freed node that the next
    // Insert would link to.
    m_pTail = nullptr;
}

int32_t cBattleControlEventQueue::Count() const
{
    int32_t n = 0;
    for (const cBattleControlEvent* e = m_pHead; e; e = e->m_pNext)
        ++n;
    return n;
}
