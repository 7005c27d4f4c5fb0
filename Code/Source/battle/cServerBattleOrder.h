// The orders a company of a tactical battle is given. Only what the battle
// reads of an order is here so far: its kind (a class of its own), the tick it
// applies on and its target; the companies carry orders out once they have
// units that move and fight.
#pragma once

#include <cstdint>

class cServerBattleOrder
{
public:
    virtual ~cServerBattleOrder() = default;
    int32_t m_iTick = 0;          // the tick the order applies on (now + 10)
    int32_t m_iCompanyID = -1;    // the company ordered
    cServerBattleOrder* m_pNext = nullptr;   // the pool's free list
};

// Attack the units of another company.
class cServerBattleOrderAttackCompany : public cServerBattleOrder
{
public:
    int32_t m_iTargetCompanyID = -1;
};

// Attack a castle component or building.
class cServerBattleOrderAttackObject : public cServerBattleOrder
{
public:
    int32_t m_iTargetObjectID = -1;
};

// Move to a point (world units) with a facing (turns; -1 none).
class cServerBattleOrderMove : public cServerBattleOrder
{
public:
    float m_Target[2] = {0.0f, 0.0f};
    float m_fFacing = -1.0f;
};

// The battle's recycled orders: one free list per kind of order. Orders are
// not recycled yet; the pool deletes whatever it holds.
class cServerBattleOrderPool
{
public:
    static constexpr int32_t kLists = 11;
    cServerBattleOrderPool() = default;
    ~cServerBattleOrderPool()
    {
        for (cServerBattleOrder*& head : m_FreeLists)
            while (cServerBattleOrder* o = head)
            {
                head = o->m_pNext;
                delete o;
            }
    }
    cServerBattleOrderPool(const cServerBattleOrderPool&) = delete;
    cServerBattleOrderPool& operator=(const cServerBattleOrderPool&) = delete;

    cServerBattleOrder* m_FreeLists[kLists] = {};
};

// The orders waiting for their tick in one company. Orders are not queued
// yet: the company's operations call the queue where it will execute, drop
// and clear them, and nothing is there to do.
class cServerBattleCompany;
class cServerBattleOrderQueue
{
public:
    explicit cServerBattleOrderQueue(cServerBattleCompany* company) : m_pCompany(company) {}
    // Executes the orders due by the tick.
    void Process(int32_t /*tick*/) {}
    // Drops the stop-on-engage moves due by the tick at the head.
    void DropDue(int32_t /*tick*/) {}
    void Clear() {}
    cServerBattleCompany* GetCompany() const { return m_pCompany; }

private:
    cServerBattleCompany* m_pCompany;
};
