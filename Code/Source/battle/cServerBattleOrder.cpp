/*
 * Holds a company's timed orders in a linked queue and turns the due ones into calls on the
 * company. The Add methods take an order from the battle's pool, or from new without one, fill it
 * in and link it at the tail. Process first thins out the due orders, then runs the rest from the
 * head through Execute and releases them for reuse. An order sits in one list at a time, the queue
 * or a free list, because both chain through the same m_pNext.
 */
#include "battle/cServerBattleOrder.h"

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cVector2f.h"

// ---------------------------------------------------------------------------
// what each order does to its company

void cServerBattleOrderMove::Execute(cServerBattleCompany& company)
{
    // A move to (-1, -1) is the stop order; the company tells the two apart.
    company.OrderMove(m_Target, m_fxFacing, m_bStopOnEngage, m_fSpeedLimit);
}

void cServerBattleOrderEnterContainer::Execute(cServerBattleCompany& company)
{
    // A siege tower does not go in: it drives to the wall.
    if (company.GetUnitClass() == BASIC_TOWER)
        company.OrderSiegeTowerTo(m_pContainer);
    else
        company.OrderEnterContainer(m_pContainer);
}

void cServerBattleOrderAttackCompany::Execute(cServerBattleCompany& company) { company.OrderAttackCompany(m_pTarget); }
void cServerBattleOrderAttackObject::Execute(cServerBattleCompany& company) { company.OrderAttackObject(m_pTarget); }
void cServerBattleOrderChangeFormation::Execute(cServerBattleCompany& company)
{
    company.OrderChangeFormation(m_iFormationKind);
}
void cServerBattleOrderSetMeleeMode::Execute(cServerBattleCompany& company) { company.SetMeleeMode(m_iMeleeMode != 0); }
void cServerBattleOrderAttack::Execute(cServerBattleCompany& company) { company.OrderAttack(); }
void cServerBattleOrderToggleKnightPos::Execute(cServerBattleCompany& company) { company.OrderToggleKnightPos(); }
void cServerBattleOrderFillMoat::Execute(cServerBattleCompany& company) { company.OrderFillMoat(m_Target); }
void cServerBattleOrderHold::Execute(cServerBattleCompany& company) { company.OrderHold(); }
void cServerBattleOrderCharge::Execute(cServerBattleCompany& company) { company.OrderCharge(); }

// The order files itself by its own m_iPoolList, so the queue can release it through a base
// pointer without knowing the type.
void cServerBattleOrder::ReleaseToPool(cServerBattleOrderPool& pool) { pool.Push(m_iPoolList, this); }

// ---------------------------------------------------------------------------
// the pool

namespace
{
cServerBattleOrder* NewOrder(int32_t list)
{
    switch (list)
    {
    case cServerBattleOrderMove::kPoolList: return new cServerBattleOrderMove;
    case cServerBattleOrderEnterContainer::kPoolList: return new cServerBattleOrderEnterContainer;
    case cServerBattleOrderAttackCompany::kPoolList: return new cServerBattleOrderAttackCompany;
    case cServerBattleOrderAttackObject::kPoolList: return new cServerBattleOrderAttackObject;
    case cServerBattleOrderChangeFormation::kPoolList: return new cServerBattleOrderChangeFormation;
    case cServerBattleOrderSetMeleeMode::kPoolList: return new cServerBattleOrderSetMeleeMode;
    case cServerBattleOrderAttack::kPoolList: return new cServerBattleOrderAttack;
    case cServerBattleOrderToggleKnightPos::kPoolList: return new cServerBattleOrderToggleKnightPos;
    case cServerBattleOrderFillMoat::kPoolList: return new cServerBattleOrderFillMoat;
    case cServerBattleOrderHold::kPoolList: return new cServerBattleOrderHold;
    // A list number without a case above ends here, so a new order type needs its own case or
    // Prefill stocks its list with charge orders.
    default: return new cServerBattleOrderCharge;
    }
}
}  // namespace

void cServerBattleOrderPool::Prefill(int32_t n)
{
    // Each list gets 3 * n orders on top of what it holds: n = 4 adds 12 per type.
    for (int32_t list = 0; list < kLists; ++list)
        for (int32_t i = 0; i < 3 * n; ++i)
            Push(list, NewOrder(list));
}

int32_t cServerBattleOrderPool::CountFree(int32_t list) const
{
    int32_t n = 0;
    for (const cServerBattleOrder* o = m_FreeLists[list]; o; o = o->m_pNext)
        ++n;
    return n;
}

void cServerBattleOrderPool::Clear()
{
    // head refers to the array slot itself, so each list ends as null and can be filled again.
    // Orders still in a queue are not touched.
    for (cServerBattleOrder*& head : m_FreeLists)
        while (cServerBattleOrder* o = head)
        {
            head = o->m_pNext;
            delete o;
        }
}

// ---------------------------------------------------------------------------
// the queue

cServerBattleOrderQueue::cServerBattleOrderQueue(cServerBattleCompany* company)
    : m_pCompany(company),
      m_pPool(company && company->GetBattle() ? &company->GetBattle()->GetOrderPool() : nullptr)
{
}

template <class T> inline T* cServerBattleOrderQueue::Take() const
{
    cServerBattleOrderPool* pool = Pool();
    return pool ? pool->Acquire<T>() : new T;
}

inline void cServerBattleOrderQueue::Release(cServerBattleOrder* order) const
{
    // Pairs with Take: the same Pool() test decides whether the order goes to a free list or is
    // deleted. The caller must have unlinked it first, since the free list reuses m_pNext.
    if (cServerBattleOrderPool* pool = Pool())
        order->ReleaseToPool(*pool);
    else
        delete order;
}

void cServerBattleOrderQueue::Append(cServerBattleOrder* order) { Link(order); }

inline void cServerBattleOrderQueue::Link(cServerBattleOrder* order)
{
    // Orders stay in the sequence given and are not sorted by tick. Process stops at a head that
    // is not due, so ticks should not fall: with 50 queued before 40, nothing runs at tick 45.
    order->m_pNext = nullptr;
    if (m_pTail)
        m_pTail->m_pNext = order;
    else
        m_pHead = order;
    m_pTail = order;
    if (m_pCompany)
        m_pCompany->SetMoveCompleted(true);
}

// prev must be the direct predecessor, or null for the head. The order is only detached: the
// caller still has to release it, and a caller that walks on must read m_pNext beforehand, as it
// is cleared here.
inline void cServerBattleOrderQueue::Unlink(cServerBattleOrder* prev, cServerBattleOrder* order)
{
    cServerBattleOrder* next = order->m_pNext;
    if (prev)
        prev->m_pNext = next;
    else
        m_pHead = next;
    if (m_pTail == order)
        m_pTail = prev;
    order->m_pNext = nullptr;
}

namespace
{
// A point of an order kept inside the battle's grid (a battle without a grid
// leaves it as it is).
void ClampOrderPoint(const cServerBattleCompany* company, const float point[2], float out[2])
{
    cVector2f p(point[0], point[1]);
    const cServerBattle* battle = company ? company->GetBattle() : nullptr;
    if (const cBattleGrid* grid = battle ? battle->GetBattleGrid() : nullptr)
        grid->ClampToWorld(p);
    out[0] = p.x;
    out[1] = p.y;
}
}  // namespace

void cServerBattleOrderQueue::AddMove(const float point[2], cFixed fxFacing, int32_t tick, bool bStopOnEngage,
                                      float fSpeedLimit)
{
    auto* order = Take<cServerBattleOrderMove>();
    // The stop point (-1, -1) is no place on the field.
    if (point[0] == -1.0f && point[1] == -1.0f)
    {
        // Stored as it is, because clamping could pull it onto the field and turn the stop into a
        // real move. Both values must be exactly -1; (-1, 5) is clamped like other points.
        order->m_Target[0] = order->m_Target[1] = -1.0f;
    }
    else
        ClampOrderPoint(m_pCompany, point, order->m_Target);
    order->m_fxFacing = fxFacing;
    order->m_bStopOnEngage = bStopOnEngage;
    order->m_fSpeedLimit = fSpeedLimit;
    order->m_iTick = tick;
    Link(order);
}

void cServerBattleOrderQueue::AddFillMoat(const float point[2], int32_t tick)
{
    auto* order = Take<cServerBattleOrderFillMoat>();
    ClampOrderPoint(m_pCompany, point, order->m_Target);
    order->m_iTick = tick;
    Link(order);
}

void cServerBattleOrderQueue::AddEnterContainer(cServerBattleContainer* container, int32_t tick)
{
    if (!container)
        return;
    auto* order = Take<cServerBattleOrderEnterContainer>();
    order->m_pContainer = container;
    order->m_iTick = tick;
    Link(order);
}

void cServerBattleOrderQueue::AddAttackCompany(cServerBattleCompany* target, int32_t tick)
{
    auto* order = Take<cServerBattleOrderAttackCompany>();
    order->m_pTarget = target;
    order->m_iTick = tick;
    Link(order);
}

void cServerBattleOrderQueue::AddAttackObject(cServerBattleGameObject* target, int32_t tick)
{
    auto* order = Take<cServerBattleOrderAttackObject>();
    order->m_pTarget = target;
    order->m_iTick = tick;
    Link(order);
}

void cServerBattleOrderQueue::AddChangeFormation(int32_t kind, int32_t tick)
{
    // Both ends, 0 and kMaxFormationKind, are accepted; other values are ignored before an order
    // is taken from the pool.
    if (kind < 0 || kind > cServerBattleOrderPool::kMaxFormationKind)
        return;
    auto* order = Take<cServerBattleOrderChangeFormation>();
    order->m_iFormationKind = kind;
    order->m_iTick = tick;
    Link(order);
}

void cServerBattleOrderQueue::AddSetMeleeMode(int32_t mode, int32_t tick)
{
    auto* order = Take<cServerBattleOrderSetMeleeMode>();
    order->m_iMeleeMode = mode;
    order->m_iTick = tick;
    Link(order);
}

template <class T> inline void cServerBattleOrderQueue::AddPlain(int32_t tick)
{
    T* order = Take<T>();
    order->m_iTick = tick;
    Link(order);
}

void cServerBattleOrderQueue::AddAttack(int32_t tick) { AddPlain<cServerBattleOrderAttack>(tick); }
void cServerBattleOrderQueue::AddToggleKnightPos(int32_t tick) { AddPlain<cServerBattleOrderToggleKnightPos>(tick); }
void cServerBattleOrderQueue::AddHold(int32_t tick) { AddPlain<cServerBattleOrderHold>(tick); }
void cServerBattleOrderQueue::AddCharge(int32_t tick) { AddPlain<cServerBattleOrderCharge>(tick); }

// Runs what is due in two passes, the first deciding what is still worth running. Take a
// stop-on-engage move W at tick 5, a modifier M at 6 and another order P at 7: Process(10) applies
// M at once, P then drops W unrun, and the second pass runs only P.
void cServerBattleOrderQueue::Process(int32_t tick)
{
    if (!m_pHead || m_pHead->m_iTick > tick || !m_pCompany)
        return;
    cServerBattleCompany& company = *m_pCompany;
    // Pass 1 over the due orders: modifiers behind the head apply at once,
    // any other order but a stop-on-engage move supersedes those before it
    // (nothing to do for a lone order).
    cServerBattleOrder* prev = nullptr;
    cServerBattleOrder* cur = m_pHead->m_pNext ? m_pHead : nullptr;
    while (cur && cur->m_iTick <= tick)
    {
        if (cur->IsStopOnEngageMove())
        {
            // Such a move does not drop the ones before it, so several in a row survive as legs of
            // a route.
            prev = cur;
            cur = cur->m_pNext;
            continue;
        }
        if (cur->IsModifier())
        {
            // A modifier at the head has nothing before it to overtake. The second pass runs it in
            // turn, and the orders behind it follow without being thinned out.
            if (cur == m_pHead)
                break;
            cServerBattleOrder* next = cur->m_pNext;
            Unlink(prev, cur);
            cur->Execute(company);
            Release(cur);
            cur = next;
            continue;
        }
        cServerBattleOrder* keep = nullptr;
        for (cServerBattleOrder* o = m_pHead; o != cur;)
        {
            cServerBattleOrder* next = o->m_pNext;
            // Only orders no later than cur are superseded. keep trails as the last survivor,
            // which Unlink needs as the predecessor.
            if (o->m_iTick <= cur->m_iTick)
            {
                Unlink(keep, o);
                Release(o);
            }
            else
                keep = o;
            o = next;
        }
        prev = cur;
        cur = cur->m_pNext;
    }
    // Pass 2: the due head runs, unless it is a stop-on-engage move and the
    // company is still busy with an order given with stop-on-engage.
    bool executedStopOnEngage = false;
    while (cServerBattleOrder* head = m_pHead)
    {
        if (head->m_iTick > tick)
            break;
        // Read now, because head is already released when the flag is needed below.
        const bool stopOnEngage = head->IsStopOnEngageMove();
        // The move stays queued and holds back everything behind it until a later call finds the
        // company idle or its m_bStopOnEngage off.
        if (stopOnEngage && company.GetState() != cServerBattleCompany::STATE_IDLE && company.m_bStopOnEngage)
            break;
        // Reported while the order is still intact; once released, it may be handed out again or
        // deleted.
        if (cServerBattle* battle = company.GetBattle())
            battle->OnOrderGiven(company.GetPlayerID(), head);
        Unlink(nullptr, head);
        head->Execute(company);
        Release(head);
        executedStopOnEngage |= stopOnEngage;
    }
    if (executedStopOnEngage)
        company.SetMoveCompleted(true);
}

void cServerBattleOrderQueue::DropDue(int32_t tick)
{
    while (cServerBattleOrder* head = m_pHead)
    {
        // Stops at the first order of another kind: with due moves W1 and W2, another order P and
        // a move W3, only W1 and W2 go, without being run.
        if (head->m_iTick > tick || !head->IsStopOnEngageMove())
            break;
        Unlink(nullptr, head);
        Release(head);
        if (m_pCompany)
            m_pCompany->SetMoveCompleted(true);
    }
}

void cServerBattleOrderQueue::Clear()
{
    while (cServerBattleOrder* o = m_pHead)
    {
        m_pHead = o->m_pNext;
        delete o;
    }
    // Without this the next Link would write into a deleted order.
    m_pTail = nullptr;
}

int32_t cServerBattleOrderQueue::Count() const
{
    int32_t n = 0;
    for (const cServerBattleOrder* o = m_pHead; o; o = o->m_pNext)
        ++n;
    return n;
}
