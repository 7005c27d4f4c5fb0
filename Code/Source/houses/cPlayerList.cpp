#include "houses/cPlayerList.h"

#include "scenario/cScenarioGoalList.h"

void cPlayerList::CheckAllVassalArrivals()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i] && m_Players[i]->IsInGame())
            m_Players[i]->CheckSpecialVassalArrivals();
}

void cPlayerList::DistributeAllFood()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i] && m_Players[i]->IsInGame())
            m_Players[i]->DistributeFood();
}

void cPlayerList::ReplenishAllUnassignedVassals()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i] && m_Players[i]->IsInGame() && !(m_Players[i]->m_uFlags & cPlayer::FLAG_NO_VASSAL_TOP_UP))
            m_Players[i]->ReplenishUnassignedVassals();
}

int32_t cPlayerList::CheckVictoryConditions()
{
    const cScenarioGoalList& goals = GetScenarioGoalList();
    int32_t winner = -1;
    for (int32_t i = 0; i < m_iCount && winner == -1; ++i)
    {
        cPlayer* p = m_Players[i].get();
        if (!p || !p->IsInGame())
            continue;
        const cScenarioGoalList::eGoalState state = goals.CheckHouseGoals(*p);
        if (state == cScenarioGoalList::GOALS_WON)
            winner = i;
        else if (state == cScenarioGoalList::GOALS_LOST)
            p->SetDefeated();
    }
    if (winner != -1)
        EndGame(winner, 5);
    return winner;
}

int32_t cPlayerList::GetLastHouseStanding() const
{
    return OnlyHouse([](const cPlayer& p) { return p.IsInGame(); });
}

int32_t cPlayerList::GetFirstActiveHouse() const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i] && m_Players[i]->IsInGame())
            return i;
    return -1;
}

int32_t cPlayerList::GetLastHumanHouse() const
{
    return OnlyHouse([](const cPlayer& p) { return p.IsInGame() && !p.IsComputerControlled(); });
}

void cPlayerList::EndGame(int32_t iWinner, int32_t /*iEndCode*/)
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (i != iWinner && m_Players[i] && m_Players[i]->IsInGame())
            m_Players[i]->SetDefeated();
}
