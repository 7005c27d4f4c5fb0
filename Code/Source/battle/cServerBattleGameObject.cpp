/*
 * Runs the per-tick upkeep that battle objects share and keeps an object in step with the AI and
 * data it owns. Tick drives the fire: DoBurnTick costs hit points through the data half, then
 * feeds the flames back in through ApplyBurnAttack, which sets the level the next round reads.
 */
#include "battle/cServerBattleGameObject.h"

#include "battle/cBattleBurnTuning.h"
#include "battle/cBattleGrid.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "resource/cServerGame.h"

cServerBattleGameObject::~cServerBattleGameObject() = default;

void cServerBattleGameObject::Tick()
{
    TickContainer();
    // Fire burns on in steps of two seconds of game time.
    const int32_t tick = GetServerGame().m_iTick;
    // Tick 0 is left out because its remainder is 0 too and would count as a burn step.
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
    // The old AI is deleted here, so ai must not be the one already installed.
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

void cServerBattleGameObject::DoBurnTick()
{
    const int32_t level = m_iBurnLevel;
    const cBattleBurnTuning& t = g_BattleBurnTuning;
    if (level <= 0 || !t.IsFilled())
        return;
    if (m_pData)
        m_pData->TakeDamage(nullptr, cFixed::FromFloat(cBattleBurnTuning::At(t.m_BurnDamagePerRound, level)), 0);
    // The round is counted before the test: with a check value of 3, two rounds only do damage and
    // the third goes on.
    if (++m_iBurnRounds < cBattleBurnTuning::At(t.m_BurnUpgradeCheck, level))
        return;
    if (!IsAlive())
    {
        // A dead object's fire dies down one level a round.
        m_iBurnLevel = level - 1;
        return;
    }
    ApplyBurnAttack(cBattleBurnTuning::At(t.m_BurnSpreadRating, level));
    SpreadFire();
    m_iBurnRounds = 0;
}

void cServerBattleGameObject::ApplyBurnAttack(int32_t attack)
{
    const cBattleBurnTuning& t = g_BattleBurnTuning;
    if (m_iBurnDefense == -1 || !t.IsFilled())
        return;
    const int32_t defense = cBattleBurnTuning::At(t.m_BurnDefenseModifier, m_iBurnLevel) + m_iBurnDefense;
    // Strength as a percentage of defense: 30 against 60 gives 50. The product is 64-bit so that a
    // large attack cannot overflow, and a defense of 0 or less skips the division.
    const int32_t ratio = defense > 0 ? int32_t(int64_t(attack) * 100 / defense) : attack;
    for (int32_t i = 0; i < cBattleBurnTuning::kLevels; ++i)
    {
        if (ratio <= t.m_MaxBurnRatio[size_t(i)])
            break;
        // The last limit exceeded sets the level: with limits 10, 20, 40 and a ratio of 30 it
        // becomes 1. A ratio within the first limit changes nothing.
        m_iBurnLevel = i;
    }
    if (cServerBattleContainer* container = GetContainer())
        for (cServerBattleUnit* u = container->GetFirstOccupant(); u; u = u->m_pNextOccupant)
            u->ApplyBurnAttack(attack);
}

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
