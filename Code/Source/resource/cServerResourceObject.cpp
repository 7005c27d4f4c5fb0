/*
 * Implements the handles that tie a state record, an optional AI and a client object together.
 * Loading and saving pass straight to the record, and graphic changes go to the client object when
 * one is linked. The combat and ship handles create their own record and AI, which is what makes
 * their typed record access valid. A combat handle also sorts an army's companies into its three
 * groups.
 */
#include "resource/cServerResourceObject.h"

#include "ai/cServerResourceCombatAI.h"
#include "ai/cServerResourceShipAI.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientGameObject.h"
#include "resource/cKnightData.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceShipData.h"

cServerResourceObject::cServerResourceObject(int32_t objectId, int32_t typeId, const float position[3])
    : m_pData(std::make_unique<cServerResourceObjectData>(objectId, typeId, position[0], position[1], position[2]))
{
}

cServerResourceObject::~cServerResourceObject()
{
    // A client object still showing this one forgets it.
    if (m_pClientObject)
        m_pClientObject->DetachServerObject();
    // The AI holds a pointer to this object, so it goes while the record still exists.
    m_pAI.reset();
    m_pData.reset();
}

bool cServerResourceObject::Load(cByteReader& in, int32_t version) { return m_pData && m_pData->Load(in, version); }

void cServerResourceObject::Save(cByteWriter& out) const
{
    if (m_pData)
        m_pData->Save(out);
}

void cServerResourceBuilding::UpdateGraphic(int32_t ownerPlayerID, bool estate, bool vacant)
{
    if (m_pClientObject)
        m_pClientObject->UpdateGraphic(ownerPlayerID, estate, vacant);
}

cServerResourceBattleObject::cServerResourceBattleObject()
    : cServerResourceObject(std::make_unique<cServerResourceBattleData>())
{
    // The record learns its handle before the AI is made, so the AI starts with a linked pair.
    GetBattleData().m_pObject = this;
    m_pAI = std::make_unique<cServerResourceCombatAI>(this);
}

void cServerResourceBattleObject::AddArmyCompanies(int32_t armyIndex, const cServerResourceArmyData& army)
{
    for (int32_t k = 0; k < army.GetKnightCount(); ++k)
    {
        const cKnightData& knight = army.GetKnight(k)->GetData();
        for (int32_t c = 0; c < knight.GetCompanyCount(); ++c)
        {
            const cKnightCompany* company = knight.GetCompany(c);
            // The tests run left to right: an empty slot must be ruled out before its men are
            // read.
            if (!company || company->m_iCurrentMen < 1 || !company->IsTroop())
                continue;
            const cUnitStats& stats = company->m_pUnitType->m_Stats;
            // Mounted is tested first, so a mounted type with a ranged attack still goes to group
            // 3. On foot, a raw value of 0 gives group 2 and a value of 1 gives group 1.
            const int32_t group = stats.m_bMounted ? 3 : stats.m_RangedAttack.raw <= 0 ? 2 : 1;
            Group& g = m_Groups[group - 1];
            // The three arrays grow together; entry n of each describes the same company.
            g.m_KnightIndex.Add(k);
            g.m_CompanyIndex.Add(c);
            g.m_ArmyIndex.Add(armyIndex);
        }
    }
}

int32_t cServerResourceBattleObject::GetGroupSize(int32_t group) const
{
    // Groups count from 1, the array from 0. A number outside 1 to 3 gives size 0.
    return group >= 1 && group <= kGroups ? m_Groups[group - 1].m_ArmyIndex.Count() : 0;
}

// The record receives this pointer before the base class is constructed, so its constructor may
// store it but must not use the object through it.
cServerResourceShip::cServerResourceShip() : cServerResourceObject(std::make_unique<cServerResourceShipData>(this))
{
    m_pAI = std::make_unique<cServerResourceShipAI>(this);
}

cServerResourceShipData& cServerResourceShip::GetShipData() const
{
    return static_cast<cServerResourceShipData&>(*m_pData);
}
