#include "resource/cServerResourceArmyData.h"

bool cServerResourceArmyData::CanMergeWith(const cServerResourceArmyData& other, int32_t& troops, int32_t& others,
                                           int32_t) const
{
    troops += GetTroopCompanyCount();
    others += GetCompanyCount() - GetTroopCompanyCount();
    return m_iOwnerPlayerId == other.m_iOwnerPlayerId;
}
