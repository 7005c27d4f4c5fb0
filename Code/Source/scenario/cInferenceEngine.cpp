#include "scenario/cInferenceEngine.h"

#include <algorithm>

#include "scenario/cHotType.h"

namespace
{
// The position of pRule in a set ordered by identity; end when absent.
std::vector<cIERule*>::iterator FindIERule(std::vector<cIERule*>& set, cIERule* pRule)
{
    const auto it = std::lower_bound(set.begin(), set.end(), pRule, cByIdentity());
    return it != set.end() && *it == pRule ? it : set.end();
}
}  // namespace

bool cIERule::Evaluate()
{
    if (m_bNeedsEvaluation)
    {
        m_bResult = m_pCondition();
        m_bNeedsEvaluation = false;
    }
    return m_bResult;
}

cInferenceEngine::~cInferenceEngine()
{
    for (cIERule* pRule : m_AllRules)
        DeleteNow(pRule);
    FreeDeferred();
}

cIERule* cInferenceEngine::CreateRule(IERuleCondition pCondition, IERuleAction pAction, const char* pName)
{
    cIERule* pRule = new cIERule;
    pRule->m_pCondition = pCondition;
    pRule->m_pAction = pAction;
    pRule->m_pName = pName;
    pRule->m_pEngine = this;
    pRule->m_uIdentity = NextRuntimeIdentity();
    pRule->m_bNeedsEvaluation = true;
    AddPending(pRule);
    m_AllRules.push_back(pRule);   // the newest identity sorts last
    return pRule;
}

void cInferenceEngine::DeleteRule(cIERule* pRule)
{
    if (!pRule)
        return;
    const auto it = FindIERule(m_AllRules, pRule);
    if (it == m_AllRules.end())
        return;
    m_AllRules.erase(it);
    if (pRule->m_bActive)
        m_Active.erase(FindIERule(m_Active, pRule));
    pRule->m_bActive = false;
    std::erase(m_Pending, pRule);
    DeleteNow(pRule);
    if (m_iPassDepth == 0)
        FreeDeferred();
}

// Unsubscribes the rule and hands it to the deferred list, which is freed
// when no pass is running.
void cInferenceEngine::DeleteAllRules()
{
    while (!m_AllRules.empty())
        DeleteRule(m_AllRules.back());
}

void cInferenceEngine::DeleteNow(cIERule* pRule)
{
    const std::vector<cHotType*> subscriptions = pRule->m_Subscriptions;
    for (cHotType* pValue : subscriptions)
        pValue->RemoveDependentRule(pRule);
    pRule->m_bDeleted = true;
    m_Deferred.push_back(pRule);
}

void cInferenceEngine::FreeDeferred()
{
    for (cIERule* pRule : m_Deferred)
        delete pRule;
    m_Deferred.clear();
}

void cInferenceEngine::EvaluatePending()
{
    // Taken out of the pending set first: a rule invalidated during the pass
    // stays pending for the next one.
    std::vector<cIERule*> pending;
    pending.swap(m_Evaluating);
    pending.swap(m_Pending);
    if (!std::is_sorted(pending.begin(), pending.end(), cByIdentity()))
        std::sort(pending.begin(), pending.end(), cByIdentity());
    ++m_iPassDepth;
    for (cIERule* pRule : pending)
    {
        if (pRule->m_bDeleted)
            continue;
        const bool bWasActive = pRule->m_bActive;
        const bool bTrue = pRule->Evaluate();
        if (pRule->m_bDeleted)
            continue;   // deleted by its own condition
        if (bTrue && !bWasActive)
            m_Active.insert(std::lower_bound(m_Active.begin(), m_Active.end(), pRule, cByIdentity()), pRule);
        else if (!bTrue && bWasActive)
            m_Active.erase(FindIERule(m_Active, pRule));
        pRule->m_bActive = bTrue;
    }
    --m_iPassDepth;
    pending.clear();
    if (m_Evaluating.empty())
        m_Evaluating.swap(pending);   // its buffer serves the next pass
    if (m_iPassDepth == 0)
        FreeDeferred();
}

void cInferenceEngine::FireActive()
{
    ++m_iPassDepth;
    // By index: an action may delete rules (they leave the set at once) or
    // create them (they are only pending).
    for (size_t i = 0; i < m_Active.size(); ++i)
    {
        cIERule* pRule = m_Active[i];
        pRule->Fire();
        if (i < m_Active.size() && m_Active[i] != pRule)
        {
            // The set changed under the action: go on after the last rule fired.
            i = size_t(std::upper_bound(m_Active.begin(), m_Active.end(), pRule, cByIdentity()) - m_Active.begin());
            --i;
        }
    }
    --m_iPassDepth;
    if (m_iPassDepth == 0)
        FreeDeferred();
}
