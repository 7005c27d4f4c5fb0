// The houses of a game: 16 slots indexed by player ID and the house count,
// with the per-tick passes over the houses and the end-of-game questions of
// the resource-level update. A pass runs the step of every house still in
// the game, in slot order.
#pragma once

#include <cstdint>
#include <memory>

#include "houses/cPlayer.h"

class cByteReader;
class cByteWriter;

class cPlayerList;
// The game's player list.
cPlayerList& GetPlayerList();

class cPlayerList
{
public:
    static constexpr int32_t kMaxPlayers = 16;
    static constexpr int32_t kSaveVersion = 10;

    // The house of index 0..15 below the count, else null.
    cPlayer* GetPlayer(int32_t i) const { return i >= 0 && i < m_iCount ? m_Players[i].get() : nullptr; }
    int32_t GetCount() const { return m_iCount; }
    // A new house in the first empty slot below the count, else in slot count;
    // its player ID, or -1 when 16 houses exist.
    int32_t Add();
    // The same with the house given (null gives -1).
    int32_t Add(std::unique_ptr<cPlayer> pPlayer);
    // Deletes the house of slot 0..count-1 (an empty slot is allowed); the count
    // shrinks only when it was the last slot. False outside.
    bool Remove(int32_t index);
    // Deletes every house; the count becomes 0.
    void Clear();
    // Calls fn(house, data) for each house of the 16 slots until it answers false.
    bool AllPlayers(bool (*fn)(cPlayer&, void*), void* data);

    // The first house whose name is the text (any case); null when none.
    cPlayer* FindPlayerByName(const char16_t* pName) const;
    // The scenario file's house records: the identity records of every house
    // in slot order, then the political records of every house.
    void WriteHouseRecords(std::u16string& out) const;
    // cPlayer::ValidateHouse on every house; false when any found a fault.
    bool ValidateHouses(std::u16string& report) const;

    // "GamePlayerList": version, count, one house record per house in slot order.
    void Save(cByteWriter& out) const;
    // At most 16 houses; a failed load leaves the list empty.
    bool Load(cByteReader& in);
    int32_t GetVersion() const { return m_iVersion; }

    // ---- per-tick passes
    // Each house's common-vassal balance (on its own ticks) and rewards.
    void UpdateAllVassalBalances();
    // The balance pass as the resource-level update names it.
    void CheckAllVassalArrivals() { UpdateAllVassalBalances(); }
    // At the game's first two ticks and every game minute the houses draw new
    // special-vassal phases (arrival 1..count, leaving count + the same); then
    // every house takes its special-vassal step.
    void UpdateAllSpecialVassals();
    void DistributeAllFood();
    // Skips the houses with flag 0x10.
    void ReplenishAllUnassignedVassals();
    // Every house takes the holdings its scenario gives it.
    void ApplyStartingOwnership();
    // Only the houses out of the game: their armies and court go.
    void ReleaseDefeatedHouses();
    // After a saved game is read: every house turns its saved vassal IDs into its pools.
    void ResolveAllVassalPools();

    // ---- end of the game (player IDs, -1 for none)
    // Judges every house still in the game by the scenario's goals in slot order
    // and stops at the first winner; a house whose goals are lost leaves the game.
    // With a winner every other house still in the game is defeated (end code 5).
    // The winner, -1 when none.
    int32_t CheckVictoryConditions();
    // The only house still in the game.
    int32_t GetLastHouseStanding() const;
    // The first house still in the game.
    int32_t GetFirstActiveHouse() const;
    // The only house still in the game that is not computer-controlled.
    int32_t GetLastHumanHouse() const;
    // Every house still in the game other than the winner is defeated.
    void EndGame(int32_t iWinner, int32_t iEndCode);

private:
    // The one house matching the test, -1 for none or several.
    template <class tTest>
    int32_t OnlyHouse(tTest test) const
    {
        int32_t found = -1;
        for (int32_t i = 0; i < m_iCount; ++i)
            if (m_Players[i] && test(*m_Players[i]))
            {
                if (found != -1)
                    return -1;
                found = i;
            }
        return found;
    }

    std::unique_ptr<cPlayer> m_Players[kMaxPlayers];
    int32_t m_iCount = 0;
    int32_t m_iVersion = kSaveVersion;
};
