// The control events a tactical battle applies on given ticks: a player
// withdrawing, surrendering, entering or leaving the battle. Kept in a doubly
// linked list ordered for the battle's tick, which pops the events whose tick
// has come from the front.
#pragma once

#include <cstdint>

class cServerBattle;

struct cBattleControlEvent
{
    enum : int32_t
    {
        KIND_WITHDRAW = 0,
        KIND_SURRENDER = 1,
        KIND_PLAYER_ENTERS = 2,
        KIND_PLAYER_EXITS = 3,
    };
    int32_t m_iKind = 0;
    int32_t m_iPlayerID = -1;
    int32_t m_iTick = 0;
    cBattleControlEvent* m_pNext = nullptr;
    cBattleControlEvent* m_pPrev = nullptr;
};

class cBattleControlEventQueue
{
public:
    explicit cBattleControlEventQueue(cServerBattle* pBattle) : m_pBattle(pBattle) {}
    ~cBattleControlEventQueue() { Clear(); }
    cBattleControlEventQueue(const cBattleControlEventQueue&) = delete;
    cBattleControlEventQueue& operator=(const cBattleControlEventQueue&) = delete;

    // The pending event of exactly this kind, player and tick, or null.
    cBattleControlEvent* Find(int32_t kind, int32_t player, int32_t tick) const;
    // Walks from the head past every event whose tick, kind and player are each
    // at most the new one's (and that is not the same event) and inserts the new
    // event before the first that stops the walk, or at the tail.
    cBattleControlEvent* Insert(int32_t kind, int32_t player, int32_t tick);
    // Copies the head out and deletes it; false when the queue is empty.
    bool PopFront(int32_t& kind, int32_t& player, int32_t& tick);
    void Clear();

    const cBattleControlEvent* GetHead() const { return m_pHead; }
    const cBattleControlEvent* GetTail() const { return m_pTail; }
    int32_t Count() const;
    cServerBattle* GetBattle() const { return m_pBattle; }

private:
    cServerBattle* m_pBattle;
    cBattleControlEvent* m_pHead = nullptr;
    cBattleControlEvent* m_pTail = nullptr;
};
