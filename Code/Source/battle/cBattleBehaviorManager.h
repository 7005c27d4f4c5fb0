// The battle AI of one computer-controlled side of a tactical battle: a
// behavior manager holding the side's battle behavior ("Battle", every five
// seconds). The battle creates it when the side's AI starts and deletes it
// when a player takes the side over or the battle ends. The behavior itself
// (cBattleBehaviorImp) thinks for the side: its side controller measures the
// field and its battalions give the orders.
#pragma once

#include <cstdint>

#include "ai/cBaseBehavior.h"

class cPlayer;
class cServerBattle;

class cBattleBehavior : public cBaseBehavior
{
public:
    static constexpr float kPeriodSeconds = 5.0f;
    explicit cBattleBehavior(cBaseBehaviorManager* manager) : cBaseBehavior(manager, "Battle", kPeriodSeconds) {}
    // Halts the side's companies where they are (scripts switched the AI off).
    virtual void Stop() {}
    // The same before the manager is deleted.
    virtual void ShutDown() {}
};

class cBattleBehaviorManager : public cBaseBehaviorManager
{
public:
    cBattleBehaviorManager(int32_t player, cServerBattle* battle);

    void Stop();
    void ShutDown();

    int32_t GetPlayerID() const { return m_iPlayerID; }
    // The player record (null for an ID outside the player list).
    cPlayer* GetPlayer() const { return m_pPlayer; }
    cServerBattle* GetBattle() const { return m_pBattle; }
    cBattleBehavior* GetBattleBehavior() const { return m_pBattleBehavior; }

private:
    int32_t m_iPlayerID;
    cPlayer* m_pPlayer;
    cServerBattle* m_pBattle;
    cBattleBehavior* m_pBattleBehavior;   // owned through the manager's lists
};
