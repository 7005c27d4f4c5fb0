/*
 * Creates the four behaviors of a computer house and holds the two things that make them wait: a
 * think countdown that Tick runs down and a hold marker that SetActive sets. Save and Load carry
 * the marker, then the politics and vassal state, in one fixed order; the countdown is not
 * written.
 */
#include "ai/cResourceBehaviorManager.h"

#include <cmath>

#include "ai/cArmyBehavior.h"
#include "ai/cPoliticalBehavior.h"
#include "ai/cPurchasingBehavior.h"
#include "ai/cVassalBehavior.h"
#include "core/ByteStream.h"
#include "core/RandomGenerator.h"

cResourceBehaviorManager::cResourceBehaviorManager(cAIPlayer* controller) : m_pController(controller)
{
    // Each registers itself; the manager deletes them.
    m_pVassal = new cVassalBehaviorImp(this);
    m_pArmy = new cArmyBehaviorImp(this);
    m_pPurchasing = new cPurchasingBehaviorImp(this);
    m_pPolitics = new cPoliticalBehaviorImp(this);
}

cResourceBehaviorManager::~cResourceBehaviorManager() = default;

void cResourceBehaviorManager::Tick(float dt)
{
    if (m_fThinkCountdown > 0.0f)
        m_fThinkCountdown -= dt;
}

void cResourceBehaviorManager::SetActive(bool flag)
{
    if (flag)
    {
        m_pArmy->TakeControlOfArmies();
        m_pHold = this;
    }
    else
        m_pHold = nullptr;
}

void cResourceBehaviorManager::SetRandomDelay(float minimum, float maximum)
{
    // Drawing the logarithm evenly favours short delays: with 1 and 100, a delay of 1 to 10 is as
    // likely as one of 10 to 100.
    if (minimum > 0.0f && maximum > 0.0f)
        m_fThinkCountdown =
            float(std::exp(g_randomGenerator.FloatRange(std::log(minimum), std::log(maximum))));
}

void cResourceBehaviorManager::Save(cByteWriter& out) const
{
    out.WriteS32(kSaveVersion);
    out.WriteU8(IsActive() ? 1 : 0);
    m_pPolitics->Save(out);
    m_pVassal->Save(out);
}

bool cResourceBehaviorManager::Load(cByteReader& in)
{
    int32_t version = 0;
    if (!in.ReadS32(version))
        return false;
    // Version 1 goes straight on to the politics state and leaves the marker as it was.
    if (version >= 2)
    {
        uint8_t on = 0;
        if (!in.ReadU8(on))
            return false;
        m_pHold = on ? this : nullptr;
    }
    if (!m_pPolitics->Load(in))
        return false;
    if (version >= 3 && !m_pVassal->Load(in))
        return false;
    return !in.Failed();
}
