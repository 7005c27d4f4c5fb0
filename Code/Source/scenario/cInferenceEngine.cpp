#include "scenario/cInferenceEngine.h"

#include <algorithm>

#include "scenario/cHotType.h"
#include "scenario/cRuntimePool.h"

namespace
{
constinit cRuntimePool s_RulePool(cIERule::kSlotBytes);
static_assert(sizeof(cIERule) <= cIERule::kSlotBytes);

// The position of pRule in a set ordered by identity; end when absent.
std::vector<cIERule*>::iterator FindIERule(std::vector<cIERule*>& set, cIERule* pRule)
{
    const auto it = std::lower_bound(set.begin(), set.end(), pRule, cByIdentity());
    return it != set.end() && *it == pRule ? it : set.end();
}
}  // namespace

void* cIERule::operator new(size_t)
{
    return s_RulePool.Allocate();
}

void cIERule::operator delete(void* p)
{
    s_RulePool.Free(p);
}

const char* cIERule::GetName() const
{
    return m_pEngine->m_Records[m_uRecord].pName;
}

const std::vector<cHotType*>& cIERule::GetSubscriptions() const
{
    return m_pEngine->m_Records[m_uRecord].subscriptions;
}

void cIERule::AddSubscription(cHotType* pValue)
{
    m_pEngine->m_Records[m_uRecord].subscriptions.push_back(pValue);
}

void cIERule::RemoveSubscription(cHotType* pValue)
{
    std::erase(m_pEngine->m_Records[m_uRecord].subscriptions, pValue);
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
    pRule->m_pEngine = this;
    pRule->m_uIdentity = NextRuntimeIdentity();
    pRule->m_bNeedsEvaluation = true;
    if (m_FreeRecords.empty())
    {
        pRule->m_uRecord = uint32_t(m_Records.size());
        m_Records.emplace_back();
    }
    else
    {
        pRule->m_uRecord = m_FreeRecords.back();
        m_FreeRecords.pop_back();
    }
    sRuleRecord& record = m_Records[pRule->m_uRecord];
    record.pAction = pAction;
    record.pName = pName;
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
    const std::vector<cHotType*> subscriptions = pRule->GetSubscriptions();
    for (cHotType* pValue : subscriptions)
        pValue->RemoveDependentRule(pRule);
    pRule->m_bDeleted = true;
    m_Deferred.push_back(pRule);
}

void cInferenceEngine::FreeDeferred()
{
    for (cIERule* pRule : m_Deferred)
    {
        m_Records[pRule->m_uRecord] = sRuleRecord();
        m_FreeRecords.push_back(pRule->m_uRecord);
        delete pRule;
    }
    m_Deferred.clear();
}

void cInferenceEngine::EvaluatePending()
{
    // Taken out of the pending set first: a rule invalidated during the pass
    // stays pending for the next one.
    std::vector<cIERule*> pending;
    pending.swap(m_Evaluating);
    pending.swap(m_Pending);
    if (m_bPendingOutOfOrder)
        std::sort(pending.begin(), pending.end(), cByIdentity());
    m_bPendingOutOfOrder = false;
    ++m_iPassDepth;
    for (cIERule* pRule : pending)
    {
        // A rule deleted meanwhile, or evaluated by a nested pass, is passed over.
        if (pRule->m_bDeleted || !pRule->m_bNeedsEvaluation) [[unlikely]]
            continue;
        const bool bTrue = pRule->Evaluate();
        if (bTrue != pRule->m_bActive) [[unlikely]]
            UpdateActive(pRule, bTrue);
    }
    --m_iPassDepth;
    pending.clear();
    if (m_Evaluating.empty())
        m_Evaluating.swap(pending);   // its buffer serves the next pass
    if (m_iPassDepth == 0)
        FreeDeferred();
}

void cInferenceEngine::UpdateActive(cIERule* pRule, bool bTrue)
{
    if (pRule->m_bDeleted)
        return;   // deleted by its own condition
    if (bTrue)
        m_Active.insert(std::lower_bound(m_Active.begin(), m_Active.end(), pRule, cByIdentity()), pRule);
    else
        m_Active.erase(FindIERule(m_Active, pRule));
    pRule->m_bActive = bTrue;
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
