#include "resource/cServerResourceArmyData.h"

#include "resource/cServerGame.h"

cServerResourceArmyData* FindServerArmyData(int32_t id)
{
    for (cServerResourceArmyData* army : GetServerGame().GetResourceLevel().m_ArmyData)
        if (army && army->GetID() == id)
            return army;
    return nullptr;
}

void cServerResourceArmyData::KnightGoHome(cKnight*) { m_uFlags |= FLAG_TO_BE_REMOVED; }

bool cServerResourceArmyData::CanMergeWith(const cServerResourceArmyData& other, int32_t& troops, int32_t& others,
                                           int32_t) const
{
    troops += GetTroopCompanyCount();
    others += GetCompanyCount() - GetTroopCompanyCount();
    return m_iOwnerPlayerId == other.m_iOwnerPlayerId;
}
