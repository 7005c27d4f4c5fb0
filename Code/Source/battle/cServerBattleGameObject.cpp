#include "battle/cServerBattleGameObject.h"

#include "battle/cBattleGrid.h"
#include "resource/cServerGame.h"

cServerBattleGameObject::~cServerBattleGameObject() = default;

void cServerBattleGameObject::Tick()
{
    TickContainer();
    // Fire burns on in steps of two seconds of game time.
    const int32_t tick = GetServerGame().m_iTick;
    if (tick > 0 && tick % (2 * cServerGame::kTicksPerSecond) == 0)
        DoBurnTick();
    if (m_pPendingAI)
        SetAI(m_pPendingAI.release());
}

void cServerBattleGameObject::QueueAI(cServerBattleGameObjectAI* ai)
{
    if (m_pAI && ai)
    {
        m_pPendingAI.reset(ai);
        return;
    }
    SetAI(ai);
}

void cServerBattleGameObject::SetAI(cServerBattleGameObjectAI* ai)
{
    m_pAI.reset(ai);
    if (ai)
        ai->SetOwner(this);
}

void cServerBattleGameObject::SetData(cServerBattleGameObjectData* data)
{
    m_pData.reset(data);
    if (data)
    {
        data->SetOwner(this);
        m_Position[0] = data->m_Position[0];
        m_Position[1] = data->m_Position[1];
    }
}

// Objects do not catch fire yet: nothing burns down.
void cServerBattleGameObject::DoBurnTick() {}
void cServerBattleGameObject::ApplyBurnAttack(int32_t) {}

void cServerBattleGameObjectData::SetPosition(const cVector2f& point)
{
    m_Position[0] = point.x;
    m_Position[1] = point.y;
    if (m_pOwner)
    {
        m_pOwner->m_Position[0] = point.x;
        m_pOwner->m_Position[1] = point.y;
        m_pOwner->m_iTileX = cBattleGrid::CellOf(point.x);
        m_pOwner->m_iTileY = cBattleGrid::CellOf(point.y);
    }
}

void cServerBattleGameObjectData::SetHitPoints(cFixed value)
{
    m_HitPoints = value;
    if (m_MaxHitPoints.raw < value.raw)
        m_MaxHitPoints = value;
}
