// The behavior manager of a computer house: it creates the house's four
// behaviors ("Vassal", "Army", "Purchasing", "Politics", in this order), keeps
// the think countdown the vassal, army and purchasing behaviors wait on, and
// the hold marker: while the manager is switched on (the house's AI disabled
// by a script) the behaviors do nothing in their steps.
//
// Saved state: version 3, the switched-on flag (one byte), the political
// behavior's state, the vassal behavior's state. Version 1 has no flag,
// versions below 3 no vassal state.
#pragma once

#include <cstdint>

#include "ai/cBaseBehavior.h"

class cAIPlayer;
class cArmyBehaviorImp;
class cByteReader;
class cByteWriter;
class cPoliticalBehaviorImp;
class cPurchasingBehaviorImp;
class cVassalBehaviorImp;

class cResourceBehaviorManager : public cBaseBehaviorManager
{
public:
    static constexpr int32_t kSaveVersion = 3;

    explicit cResourceBehaviorManager(cAIPlayer* controller);
    ~cResourceBehaviorManager() override;

    void Tick(float dt) override;
    void SetActive(bool flag);
    bool IsActive() const { return m_pHold != nullptr; }
    // The think countdown becomes exp(u), u uniform in [ln(minimum), ln(maximum)],
    // when both are positive.
    void SetRandomDelay(float minimum, float maximum);
    float GetThinkCountdown() const { return m_fThinkCountdown; }
    void SetThinkCountdown(float seconds) { m_fThinkCountdown = seconds; }

    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);

    cAIPlayer* GetController() const { return m_pController; }
    cVassalBehaviorImp* GetVassalBehavior() const { return m_pVassal; }
    cArmyBehaviorImp* GetArmyBehavior() const { return m_pArmy; }
    cPurchasingBehaviorImp* GetPurchasingBehavior() const { return m_pPurchasing; }
    cPoliticalBehaviorImp* GetPoliticalBehavior() const { return m_pPolitics; }

private:
    cAIPlayer* m_pController;
    cVassalBehaviorImp* m_pVassal = nullptr;
    cPurchasingBehaviorImp* m_pPurchasing = nullptr;
    cArmyBehaviorImp* m_pArmy = nullptr;
    cPoliticalBehaviorImp* m_pPolitics = nullptr;
    const void* m_pHold = nullptr;
    float m_fThinkCountdown = 0.0f;
};
