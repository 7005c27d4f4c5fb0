// A network client's mirror of the host's choice of target for a hired agent.
#include <memory>

#include "houses/cVassal.h"
#include "resource/cAgentInfo.h"
#include "resource/cMercenary.h"
#include "resource/cMercenarySystem.h"

namespace
{
// The record of an agent whose work goes on over time; null for the others.
std::unique_ptr<cAgentInfo> LastingAgentRecord(int32_t subType, int32_t vassalID, int32_t player, int32_t target)
{
    switch (subType)
    {
    case cAgentInfo::SPY: return NewAgentRecord<cSpyInfo>(vassalID, player, target);
    case cAgentInfo::FAIR_MAIDEN: return NewAgentRecord<cWooInfo>(vassalID, player, target);
    case cAgentInfo::DISILLUSIONED_PEASANTRY:
        return NewAgentRecord<cDisillusionedPeasantryInfo>(vassalID, player, target);
    default: return nullptr;
    }
}
}  // namespace

void cMercenarySystem::ClientProcessSelectMercenaryTarget(int32_t mercID, int32_t player, int32_t target)
{
    cMercenary* m = FindMercenaryByID(mercID);
    const cVassal* vassal = m ? m->m_pVassal : nullptr;
    if (!vassal || vassal->m_iType != VASSAL_AGENT)
    {
        MercLog("ClientProcessSelectMercenaryTarget refused iMercID = %d \n", mercID);
        return;
    }
    if (std::unique_ptr<cAgentInfo> record = LastingAgentRecord(vassal->m_uSubType, vassal->m_iVassalID, player, target))
        m->m_pAgent = std::move(record);
    MercLog("ClientProcessSelectMercenaryTarget iMercID = %d iPlayerID = %d iTarget = %d \n", mercID, player, target);
}
