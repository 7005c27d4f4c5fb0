// Rules and the inference engine of an entity.
//
// A rule pairs a library condition (no arguments, answers bool) with a library
// action (no arguments, no result). The engine evaluates only its pending rules
// (created, or invalidated by a change of a variable they subscribed to), keeps
// the rules whose condition last answered true in its active set, and fires
// every active rule on every world tick. A rule's pointer is its identity for
// the library, which subscribes it to the variables its condition reads.
//
// All three sets are ordered by rule identity (a creation serial): neither
// creation order nor name decides the order of evaluation or firing, and every
// evaluation of a tick happens before any action of that tick.
//
// A rule deleted while the engine evaluates or fires stops at once and is
// deleted after the pass; a deleted rule leaves the dependents of every
// variable it was subscribed to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/AppendFast.h"

class cEntity;
class cHotType;
class cInferenceEngine;

typedef bool (*IERuleCondition)();
typedef void (*IERuleAction)();

class cIERule final
{
public:
    // Rules lie side by side in the runtime's pool, two to a cache line.
    static constexpr size_t kSlotBytes = 32;
    static void* operator new(size_t uBytes);
    static void operator delete(void* p);

    // Puts the rule back into its engine's pending set (once).
    void Invalidate();
    // Calls the condition when it must be called again; the cached answer.
    bool Evaluate()
    {
        if (m_bNeedsEvaluation)
        {
            m_bResult = m_pCondition();
            m_bNeedsEvaluation = false;
        }
        return m_bResult;
    }
    // Calls the action.
    void Fire();
    uint64_t GetIdentity() const { return m_uIdentity; }
    // The library's text given to CreateRule.
    const char* GetName() const;

    // The variables the rule is subscribed to (their dependents hold it).
    const std::vector<cHotType*>& GetSubscriptions() const;
    void AddSubscription(cHotType* pValue);
    void RemoveSubscription(cHotType* pValue);

    // The 32 bytes of a rule are what the world tick reads: the condition,
    // the engine it is queued on, the identity the pending set is ordered by
    // and the flags. The rest (action, name, subscriptions) is the rule's
    // record in its engine.
    IERuleCondition m_pCondition = nullptr;
    cInferenceEngine* m_pEngine = nullptr;
    uint64_t m_uIdentity = 0;
    bool m_bResult = false;
    bool m_bNeedsEvaluation = true;
    bool m_bActive = false;           // in its engine's active set
    bool m_bDeleted = false;          // deleted during a pass, freed after it
    uint32_t m_uRecord = 0;           // index of its record in the engine
};

class cInferenceEngine final
{
public:
    explicit cInferenceEngine(cEntity* pOwner) : m_pOwner(pOwner) {}
    cInferenceEngine(const cInferenceEngine&) = delete;
    cInferenceEngine& operator=(const cInferenceEngine&) = delete;
    // Deletes the rules it still holds (they leave their variables).
    ~cInferenceEngine();

    virtual void AddPending(cIERule* pRule)
    {
        // The pass sorts its rules only when they did not come in identity order.
        if (!m_Pending.empty() && pRule->m_uIdentity < m_Pending.back()->m_uIdentity) [[unlikely]]
            m_bPendingOutOfOrder = true;
        AppendFast(m_Pending, pRule);
    }
    // A new rule, pending, with cached answer false.
    virtual cIERule* CreateRule(IERuleCondition pCondition, IERuleAction pAction, const char* pName);
    // Erases the rule from the three sets and deletes it; a pointer the engine
    // does not hold is ignored.
    virtual void DeleteRule(cIERule* pRule);

    // Deletes every rule (those a library left behind when it was unloaded).
    void DeleteAllRules();

    // Evaluates every pending rule in identity order and updates the active
    // set; a rule invalidated meanwhile stays pending for the next pass.
    void EvaluatePending();
    // Fires every active rule in identity order.
    void FireActive();

    const std::vector<cIERule*>& GetPending() const { return m_Pending; }
    const std::vector<cIERule*>& GetActive() const { return m_Active; }
    const std::vector<cIERule*>& GetAllRules() const { return m_AllRules; }
    cEntity* GetOwner() const { return m_pOwner; }

private:
    friend class cIERule;
    // What a rule keeps apart from the fields the world tick reads.
    struct sRuleRecord
    {
        IERuleAction pAction = nullptr;
        const char* pName = nullptr;             // the library's text, not owned
        std::vector<cHotType*> subscriptions;   // the variables that hold the rule
    };

    void DeleteNow(cIERule* pRule);
    void FreeDeferred();
    // An evaluated rule whose answer differs from its place in the active set.
    void UpdateActive(cIERule* pRule, bool bTrue);

    std::vector<cIERule*> m_Pending;   // unordered until the pass sorts it
    bool m_bPendingOutOfOrder = false;
    std::vector<cIERule*> m_Evaluating;  // the pending rules of the running pass
    std::vector<cIERule*> m_Active;    // by identity
    std::vector<cIERule*> m_AllRules;  // by identity
    std::string m_Name;
    cEntity* m_pOwner;
    int32_t m_iPassDepth = 0;
    std::vector<cIERule*> m_Deferred;  // deleted during a pass
    std::vector<sRuleRecord> m_Records;     // by cIERule::m_uRecord
    std::vector<uint32_t> m_FreeRecords;    // records of freed rules, to reuse
};

inline void cIERule::Invalidate()
{
    if (!m_bNeedsEvaluation)
        m_pEngine->AddPending(this);
    m_bNeedsEvaluation = true;
}

inline void cIERule::Fire()
{
    // Read before the call: the action may make rules, and their records.
    const IERuleAction pAction = m_pEngine->m_Records[m_uRecord].pAction;
    pAction();
}
