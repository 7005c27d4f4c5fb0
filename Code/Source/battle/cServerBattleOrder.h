// The orders a company of a tactical battle is given. Every order, from a
// player through the message system or from the battle AI, is an object of
// one of the eleven classes below, stamped with the tick it takes effect on
// (the message system stamps now + 10 so that every machine applies it on the
// same tick). Each company queues its orders in its cServerBattleOrderQueue;
// the company tick processes the queue, which carries the due orders out
// through the company's order entry points. Executed, superseded and dropped
// orders go back to the battle's cServerBattleOrderPool, one free list per
// class, from which new orders are taken.
//
// Charge, ChangeFormation and ToggleKnightPos are modifier orders: they change
// how a company does what it does and never replace its current order.
#pragma once

#include <cstdint>

#include "core/cFixed.h"

class cServerBattleCompany;
class cServerBattleContainer;
class cServerBattleGameObject;
class cServerBattleOrderPool;

class cServerBattleOrder
{
public:
    explicit cServerBattleOrder(int32_t poolList) : m_iPoolList(poolList) {}
    virtual ~cServerBattleOrder() = default;
    cServerBattleOrder(const cServerBattleOrder&) = delete;
    cServerBattleOrder& operator=(const cServerBattleOrder&) = delete;

    // A Move whose stop-on-engage flag is set.
    virtual bool IsStopOnEngageMove() const { return false; }
    // A Move's target point; null for every other order.
    virtual const float* GetTargetPoint() const { return nullptr; }
    virtual bool IsCharge() const { return false; }
    virtual bool IsChangeFormation() const { return false; }
    virtual bool IsToggleKnightPos() const { return false; }
    // Applies the order to the company through its order entry points.
    virtual void Execute(cServerBattleCompany& company) = 0;
    // Pushes the order on the front of its class's free list.
    virtual void ReleaseToPool(cServerBattleOrderPool& pool);

    // One of the modifier orders.
    bool IsModifier() const { return IsCharge() || IsChangeFormation() || IsToggleKnightPos(); }
    // The order's class by its free list (the classes' kPoolList).
    int32_t GetPoolList() const { return m_iPoolList; }

    int32_t m_iTick = 0;                      // the tick the order is due on
    cServerBattleOrder* m_pNext = nullptr;    // the queue's or the free list's link

private:
    int32_t m_iPoolList;
};

// Move to a point (world units) with a facing; (-1, -1) stops the company.
class cServerBattleOrderMove : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 0;
    cServerBattleOrderMove() : cServerBattleOrder(kPoolList) {}
    bool IsStopOnEngageMove() const override { return m_bStopOnEngage; }
    const float* GetTargetPoint() const override { return m_Target; }
    void Execute(cServerBattleCompany& company) override;

    float m_Target[2] = {0.0f, 0.0f};
    cFixed m_fxFacing;
    bool m_bStopOnEngage = false;
    float m_fSpeedLimit = -1.0f;
};

// Enter a castle component's or a siege tower's container (a siege tower
// company drives to the wall instead).
class cServerBattleOrderEnterContainer : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 1;
    cServerBattleOrderEnterContainer() : cServerBattleOrder(kPoolList) {}
    void Execute(cServerBattleCompany& company) override;

    cServerBattleContainer* m_pContainer = nullptr;
};

// Attack the units of another company.
class cServerBattleOrderAttackCompany : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 2;
    cServerBattleOrderAttackCompany() : cServerBattleOrder(kPoolList) {}
    void Execute(cServerBattleCompany& company) override;

    cServerBattleCompany* m_pTarget = nullptr;
};

// Attack a castle component, a building or a unit.
class cServerBattleOrderAttackObject : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 3;
    cServerBattleOrderAttackObject() : cServerBattleOrder(kPoolList) {}
    void Execute(cServerBattleCompany& company) override;

    cServerBattleGameObject* m_pTarget = nullptr;
};

class cServerBattleOrderChangeFormation : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 4;
    cServerBattleOrderChangeFormation() : cServerBattleOrder(kPoolList) {}
    bool IsChangeFormation() const override { return true; }
    void Execute(cServerBattleCompany& company) override;

    int32_t m_iFormationKind = 0;
};

class cServerBattleOrderSetMeleeMode : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 5;
    cServerBattleOrderSetMeleeMode() : cServerBattleOrder(kPoolList) {}
    void Execute(cServerBattleCompany& company) override;

    int32_t m_iMeleeMode = 0;
};

// Give up holding and charging: fight as ordered.
class cServerBattleOrderAttack : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 6;
    cServerBattleOrderAttack() : cServerBattleOrder(kPoolList) {}
    void Execute(cServerBattleCompany& company) override;
};

class cServerBattleOrderToggleKnightPos : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 7;
    cServerBattleOrderToggleKnightPos() : cServerBattleOrder(kPoolList) {}
    bool IsToggleKnightPos() const override { return true; }
    void Execute(cServerBattleCompany& company) override;
};

// Carry fill to the moat at a point (world units).
class cServerBattleOrderFillMoat : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 8;
    cServerBattleOrderFillMoat() : cServerBattleOrder(kPoolList) {}
    void Execute(cServerBattleCompany& company) override;

    float m_Target[2] = {0.0f, 0.0f};
};

class cServerBattleOrderHold : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 9;
    cServerBattleOrderHold() : cServerBattleOrder(kPoolList) {}
    void Execute(cServerBattleCompany& company) override;
};

class cServerBattleOrderCharge : public cServerBattleOrder
{
public:
    static constexpr int32_t kPoolList = 10;
    cServerBattleOrderCharge() : cServerBattleOrder(kPoolList) {}
    bool IsCharge() const override { return true; }
    void Execute(cServerBattleCompany& company) override;
};

// The battle's recycled orders: one free list per order class, by the
// classes' kPoolList numbers.
class cServerBattleOrderPool
{
public:
    static constexpr int32_t kLists = 11;
    // Formation kinds an order may name.
    static constexpr int32_t kMaxFormationKind = 20;

    cServerBattleOrderPool() = default;
    ~cServerBattleOrderPool() { Clear(); }
    cServerBattleOrderPool(const cServerBattleOrderPool&) = delete;
    cServerBattleOrderPool& operator=(const cServerBattleOrderPool&) = delete;

    // Makes 3 x n orders of every class ahead of need.
    void Prefill(int32_t n);
    // The head of the class's list, or a new order when the list is empty.
    template <class T> T* Acquire()
    {
        cServerBattleOrder*& head = m_FreeLists[T::kPoolList];
        if (!head)
            return new T;
        T* order = static_cast<T*>(head);
        head = order->m_pNext;
        order->m_pNext = nullptr;
        return order;
    }
    // Pushes the order on the front of the list.
    void Push(int32_t list, cServerBattleOrder* order)
    {
        order->m_pNext = m_FreeLists[list];
        m_FreeLists[list] = order;
    }
    // The orders on the class's list.
    int32_t CountFree(int32_t list) const;
    // Deletes every pooled order.
    void Clear();

    cServerBattleOrder* m_FreeLists[kLists] = {};
};

// The orders waiting for their tick in one company, in the order they were
// added. Orders come from, and go back to, the pool of the company's battle
// (a company outside a battle makes and deletes its own).
class cServerBattleOrderQueue
{
public:
    // The company's battle (when it has one) gives the pool.
    explicit cServerBattleOrderQueue(cServerBattleCompany* company);
    ~cServerBattleOrderQueue() { Clear(); }
    cServerBattleOrderQueue(const cServerBattleOrderQueue&) = delete;
    cServerBattleOrderQueue& operator=(const cServerBattleOrderQueue&) = delete;

    // ---- adding orders for their tick. A point is kept inside the battle's
    // grid; a null container and a formation kind outside 0..20 add nothing.
    void AddMove(const float point[2], cFixed fxFacing, int32_t tick, bool bStopOnEngage, float fSpeedLimit);
    void AddFillMoat(const float point[2], int32_t tick);
    void AddEnterContainer(cServerBattleContainer* container, int32_t tick);
    void AddAttackCompany(cServerBattleCompany* target, int32_t tick);
    void AddAttackObject(cServerBattleGameObject* target, int32_t tick);
    void AddChangeFormation(int32_t kind, int32_t tick);
    void AddAttack(int32_t tick);
    void AddSetMeleeMode(int32_t mode, int32_t tick);
    void AddToggleKnightPos(int32_t tick);
    void AddHold(int32_t tick);
    void AddCharge(int32_t tick);
    // The order goes to the tail; the company's waypoints are to be redrawn.
    void Append(cServerBattleOrder* order);

    // Carries out the orders due by the tick (once per company tick).
    void Process(int32_t tick);
    // Drops the due stop-on-engage moves at the head (a company that routs,
    // surrenders or withdraws).
    void DropDue(int32_t tick);
    // Deletes every queued order (the company is deleted).
    void Clear();

    cServerBattleCompany* GetCompany() const { return m_pCompany; }
    cServerBattleOrder* GetHead() const { return m_pHead; }
    int32_t Count() const;

private:
    cServerBattleOrderPool* Pool() const { return m_pPool; }
    template <class T> T* Take() const;
    template <class T> void AddPlain(int32_t tick);
    void Release(cServerBattleOrder* order) const;
    void Link(cServerBattleOrder* order);
    // Unlinks the order after prev (null: the head).
    void Unlink(cServerBattleOrder* prev, cServerBattleOrder* order);

    cServerBattleCompany* m_pCompany;
    cServerBattleOrderPool* m_pPool;
    cServerBattleOrder* m_pHead = nullptr;
    cServerBattleOrder* m_pTail = nullptr;
};
