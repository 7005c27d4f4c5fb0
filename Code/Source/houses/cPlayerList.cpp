/*
 * Keeps the houses in slots whose index is the player ID, and runs the per-tick passes, saving and
 * the end of the game over them. Removing a house can leave a gap below the count, so the passes
 * test each slot's pointer, and most also ask whether the house is still in the game. Loading
 * builds the houses aside and moves them into the slots once all records are read. Defeat marks
 * the house first and then sends the message, both when goals are lost and when a winner ends the
 * game.
 */
#include "houses/cPlayerList.h"

#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
#include "houses/cVassalAbility.h"
#include "net/cMessageSystem.h"
#include "scenario/cScenarioGoalList.h"
#include "shell/util_Game.h"

namespace
{
// Does nothing without a message system; the callers have marked the house as defeated by then in
// any case.
void TellDefeated(int32_t player, int32_t reason)
{
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->GameServerMessagePlayerDefeated(player, reason);
}
}  // namespace

cPlayerList& GetPlayerList() { return gGame.m_PlayerList; }

int32_t cPlayerList::Add() { return Add(std::make_unique<cPlayer>()); }

int32_t cPlayerList::Add(std::unique_ptr<cPlayer> pPlayer)
{
    if (m_iCount >= kMaxPlayers || !pPlayer)
        return -1;
    int32_t slot = 0;
    // Reuses a gap before growing: with slots 0 and 2 filled and a count of 3, the new house gets
    // slot 1 and the count stays 3.
    while (slot < m_iCount && m_Players[slot])
        ++slot;
    if (slot == m_iCount)
        ++m_iCount;
    pPlayer->SetPlayerID(slot);
    // The heraldry system keeps its records by player ID: a new house starts
    // without the arms of the house that held the slot before.
    pPlayer->ResetHeraldry();
    m_Players[slot] = std::move(pPlayer);
    return slot;
}

bool cPlayerList::Remove(int32_t index)
{
    if (index < 0 || index >= m_iCount)
        return false;
    // The other houses are not moved up, because their slot is their player ID.
    m_Players[index].reset();
    if (index == m_iCount - 1)
        --m_iCount;
    return true;
}

void cPlayerList::Clear()
{
    for (auto& p : m_Players)
        p.reset();
    m_iCount = 0;
}

bool cPlayerList::AllPlayers(bool (*fn)(cPlayer&, void*), void* data)
{
    for (auto& p : m_Players)
        if (p && !fn(*p, data))
            return false;
    return true;
}

void cPlayerList::Save(cByteWriter& out) const
{
    // A slot emptied by the editor is closed up: the count written is the number
    // of records that follow.
    int32_t houses = 0;
    for (int32_t i = 0; i < m_iCount; ++i)
        houses += m_Players[i] ? 1 : 0;
    out.WriteU32(kSaveVersion);
    out.WriteU32(uint32_t(houses));
    // With slots 0 and 2 filled, two records follow the count, and Load puts them into slots 0 and
    // 1.
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i])
            m_Players[i]->Save(out, houses);
}

bool cPlayerList::Load(cByteReader& in)
{
    uint32_t version = 0, count = 0;
    in.ReadU32(version);
    // Clearing before the checks is what leaves the list empty after a refused header. The count
    // is checked before it bounds the loop over the 16-slot array.
    Clear();
    if (!in.ReadU32(count) || version > uint32_t(kSaveVersion) || count > uint32_t(kMaxPlayers))
        return false;
    m_iVersion = int32_t(version);
    // Houses are read into a local array, so a record that fails halfway discards those already
    // read and leaves the list untouched.
    std::unique_ptr<cPlayer> houses[kMaxPlayers];
    for (uint32_t i = 0; i < count; ++i)
    {
        houses[i] = std::make_unique<cPlayer>();
        if (!houses[i]->Load(in, int32_t(version), int32_t(count)))
            return false;
        // A house's player ID is its slot.
        houses[i]->SetPlayerID(int32_t(i));
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        m_Players[i] = std::move(houses[i]);
        // Runs after all records are read and the player IDs set, since heraldry is stored by
        // player ID.
        m_Players[i]->ApplyLoadedHeraldry();
    }
    m_iCount = int32_t(count);
    return true;
}

void cPlayerList::UpdateAllVassalBalances()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i] && m_Players[i]->IsInGame())
            m_Players[i]->UpdateVassalBalance();
}

void cPlayerList::UpdateAllSpecialVassals()
{
    const int64_t tick = gGame.m_Clock.m_iTickCount;
    // Ticks 0 and 1 and every multiple of kVassalTicksPerMinute draw new phases; in between the
    // houses keep the ones they have.
    if (tick < 2 || tick % kVassalTicksPerMinute == 0)
    {
        int32_t perm[kMaxPlayers];
        for (int32_t i = 0; i < m_iCount; ++i)
            perm[i] = i + 1;
        // Shuffling 1..count gives each slot a different number, so no two houses share a phase.
        // With three houses and 2, 3, 1 drawn, arrivals are 2, 3, 1 and departures 5, 6, 4.
        // Defeated houses and gaps use up a number too.
        g_randomGenerator.Shuffle(perm, m_iCount);
        for (int32_t i = 0; i < m_iCount; ++i)
            if (m_Players[i] && m_Players[i]->IsInGame())
            {
                m_Players[i]->m_iArrivalPhase = perm[i];
                m_Players[i]->m_iLeavingPhase = m_iCount + perm[i];
            }
    }
    // Runs on every call and after the draw, so new phases apply on the same tick.
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i] && m_Players[i]->IsInGame())
            m_Players[i]->UpdateSpecialVassals();
}

void cPlayerList::ReleaseDefeatedHouses()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i] && !m_Players[i]->IsInGame())
            m_Players[i]->ReleaseDefeatedHouse();
}

void cPlayerList::ResolveAllVassalPools()
{
    // Houses out of the game are included here, unlike in most passes.
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i])
            m_Players[i]->ResolveVassalPools();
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

void cPlayerList::ApplyStartingOwnership()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i])
            m_Players[i]->ApplyStartingOwnership();
}

int32_t cPlayerList::CheckVictoryConditions()
{
    const cScenarioGoalList& goals = GetScenarioGoalList();
    int32_t winner = -1;
    // The first winner ends the loop, so a lower slot wins a tie and the houses behind it are not
    // judged on this call.
    for (int32_t i = 0; i < m_iCount && winner == -1; ++i)
    {
        cPlayer* p = m_Players[i].get();
        if (!p || !p->IsInGame())
            continue;
        const cScenarioGoalList::eGoalState state = goals.CheckHouseGoals(*p);
        if (state == cScenarioGoalList::GOALS_WON)
            winner = i;
        else if (state == cScenarioGoalList::GOALS_LOST)
        {
            // A house that loses by its goals is told with reason 3. Being out of the game by
            // then, it is passed over by EndGame and gets no second message with code 5.
            p->SetDefeated();
            TellDefeated(i, 3);
        }
    }
    if (winner != -1)
        EndGame(winner, 5);
    return winner;
}

int32_t cPlayerList::GetLastHouseStanding() const
{
    // Gives -1 both when no house is left and when two or more are.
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
    // Outside multiplayer, or without a message system, the question is not asked and the answer
    // is -1.
    if (!gGame.GetMessageSystem() || !gGame.IsMultiplayer())
        return -1;
    return OnlyHouse([](const cPlayer& p) { return p.IsInGame() && !p.IsComputerControlled(); });
}

void cPlayerList::EndGame(int32_t iWinner, int32_t iEndCode)
{
    // A winner of -1 matches no slot, so every house still in the game would be defeated.
    for (int32_t i = 0; i < m_iCount; ++i)
        if (i != iWinner && m_Players[i] && m_Players[i]->IsInGame())
        {
            m_Players[i]->SetDefeated();
            TellDefeated(i, iEndCode);
        }
}
