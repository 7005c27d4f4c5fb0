#pragma once

#include "ai/cServerResourceAI.h"

class cServerResourceBattleData;

// A resource-level combat's AI: it drives the combat from its announcement
// (the combat, then one army per tick) through the tactical-battle stage
// (once every army is in position: the no-defender and siege-only tests, the
// combat map and castle chosen, the battle opened, the sides told they are
// engaged) to its end (the battle decided or a side overwhelmed: battle over,
// then the post-combat step that deletes the combat).
class cServerResourceCombatAI : public cServerResourceAI
{
public:
    // Tactical battles are looked at every this many combat ticks.
    static constexpr int32_t kDecisionInterval = 50;
    // The tactical-battle event both sides get.
    static constexpr int32_t kEventEngaged = 0;

    using cServerResourceAI::cServerResourceAI;
    void Tick() override;

private:
    cServerResourceBattleData& Combat() const;
    void StartTacticalStage(cServerResourceBattleData& combat);
};
