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

#include <cstdint>
#include <string>
#include <vector>

class cEntity;
class cHotType;
class cInferenceEngine;

typedef bool (*IERuleCondition)();
typedef void (*IERuleAction)();

class cIERule
{
public:
    // Puts the rule back into its engine's pending set (once).
    void Invalidate();
    // Calls the condition when it must be called again; the cached answer.
    bool Evaluate();
    void Fire() { m_pAction(); }

    IERuleCondition m_pCondition = nullptr;
    IERuleAction m_pAction = nullptr;
    bool m_bResult = false;
    bool m_bNeedsEvaluation = true;
    const char* m_pName = nullptr;    // the library's text, not owned
    cInferenceEngine* m_pEngine = nullptr;

    uint64_t m_uIdentity = 0;
    bool m_bDeleted = false;          // deleted during a pass, freed after it
    bool m_bActive = false;           // in its engine's active set
    // The variables the rule is subscribed to (their dependents hold it).
    std::vector<cHotType*> m_Subscriptions;
};

class cInferenceEngine final
{
public:
    explicit cInferenceEngine(cEntity* pOwner) : m_pOwner(pOwner) {}
    cInferenceEngine(const cInferenceEngine&) = delete;
    cInferenceEngine& operator=(const cInferenceEngine&) = delete;
    // Deletes the rules it still holds (they leave their variables).
    ~cInferenceEngine();

    virtual void AddPending(cIERule* pRule) { m_Pending.push_back(pRule); }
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
    void DeleteNow(cIERule* pRule);
    void FreeDeferred();

    std::vector<cIERule*> m_Pending;   // unordered until the pass sorts it
    std::vector<cIERule*> m_Evaluating;  // the pending rules of the running pass
    std::vector<cIERule*> m_Active;    // by identity
    std::vector<cIERule*> m_AllRules;  // by identity
    std::string m_Name;
    cEntity* m_pOwner;
    int32_t m_iPassDepth = 0;
    std::vector<cIERule*> m_Deferred;  // deleted during a pass
};

inline void cIERule::Invalidate()
{
    if (!m_bNeedsEvaluation)
        m_pEngine->AddPending(this);
    m_bNeedsEvaluation = true;
}
