// The battle behavior of a computer-controlled side: every five seconds it
// refreshes the side controller's picture of the field, decides whether the
// side gives up and withdraws, opens the gates the side has captured and lets
// the side's battalions give their orders. Stopping it (scripts switched the
// battle AI off) or shutting it down (a player takes the side over) halts the
// side's companies where they stand.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/cBattleBehaviorManager.h"
#include "battle/cBattleSideController.h"

struct GSOperatorEntry;
class cBattalionSet;
class cServerBattle;

// The battle AI's settings of the battle tuning script (whole seconds).
struct cBattleAITuning
{
    // SecondsUntilAIWithdrawsFromStalemate: a besieger with foot soldiers
    // gives up this long after the siege timer started counting.
    int32_t m_iSecondsUntilAIWithdrawsFromStalemate = 240;
    // SecondsUntilAIWithdrawsFromHopelessSiege: a besieger of only cavalry,
    // rams and siege towers gives up after this.
    int32_t m_iSecondsUntilAIWithdrawsFromHopelessSiege = 20;
};
extern cBattleAITuning g_BattleAITuning;
// SetSecondsUntilAIWithdrawsFromStalemate,
// SetSecondsUntilAIWithdrawsFromHopelessSiege and SetStrengthRatioForSallyForth.
extern const GSOperatorEntry g_BattleAIFunctions[];

class cBattleBehaviorImp : public cBattleBehavior
{
public:
    // Registers with the manager (the manager's battle).
    explicit cBattleBehaviorImp(cBattleBehaviorManager* manager);
    ~cBattleBehaviorImp() override;

    // The named profile timer that times every think.
    static constexpr const char16_t* kThinkTimerName = u"cBattleBehaviorImp::Update";

    // The think, every five seconds.
    void Update() override;
    // Every own company that has a lead unit halts: one in a container stays
    // in it, one with a leader moves to its leader's place.
    void Stop() override;
    // The same, with the containers other objects provide and the companies'
    // own facings.
    void ShutDown() override;

    cBattleSideController& GetSideController() { return m_SideController; }
    const cBattleSideController& GetSideController() const { return m_SideController; }
    cBattalionSet* GetBattalionSet() const { return m_pBattalions.get(); }
    bool IsInitialised() const { return m_bInitialised != 0; }
    bool HasWithdrawn() const { return m_bWithdrawn != 0; }

    // Whether the side gives up now (the withdrawal rule of a think).
    bool ShouldWithdraw() const;

private:
    void Halt(bool shutDown);

    cBattleSideController m_SideController;
    cServerBattle* m_pBattle;
    uint8_t m_bInitialised = 0;
    uint8_t m_bWithdrawn = 0;
    std::unique_ptr<cBattalionSet> m_pBattalions;
};
