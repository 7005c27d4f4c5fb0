// A noble house, addressed by its player ID 0..15. Only the control flags,
// the battle statistics the game shell reads and the per-tick steps the
// resource-level update calls are here so far; the steps do nothing yet (the
// vassal pools, the food and the AI controller come with their subsystems).
#pragma once

#include <cstdint>
#include <vector>

#include "houses/cHouseHoldings.h"

class cGameClock;
class cVassal;
struct cVassalRanking;

class cPlayer
{
public:
    enum : uint32_t
    {
        FLAG_COMPUTER = 0x2,      // computer-controlled
        FLAG_VICTORIOUS = 0x4,
        FLAG_OUT_OF_GAME = 0x8,
        FLAG_NO_VASSAL_TOP_UP = 0x10,  // the unassigned vassals are not topped up
    };
    static constexpr int32_t kBattleStatCount = 9;

    // A new house starts without heraldry.
    explicit cPlayer(int32_t iPlayerId) : m_iPlayerId(iPlayerId) { ResetHeraldry(); }
    virtual ~cPlayer() = default;
    cPlayer(const cPlayer&) = delete;
    cPlayer& operator=(const cPlayer&) = delete;

    // Still in the game (not put out of it).
    bool IsInGame() const { return (m_uFlags & FLAG_OUT_OF_GAME) == 0; }
    // The per-tick steps of the resource-level update.
    virtual void UpdateAI(const cGameClock& /*clock*/) {}
    virtual void DistributeFood() {}
    // The house won (flag 0x04) at the server tick given.
    void SetVictorious(int32_t iEndTick)
    {
        m_uFlags |= FLAG_VICTORIOUS;
        m_iEndTick = iEndTick;
    }
    // The house is put out of the game.
    void SetDefeated() { m_uFlags |= FLAG_OUT_OF_GAME; }

    int32_t GetPlayerId() const { return m_iPlayerId; }
    bool IsComputerControlled() const { return (m_uFlags & FLAG_COMPUTER) != 0; }
    void SetComputerControlled() { m_uFlags |= FLAG_COMPUTER; }
    // Statistic 0..8; 0 for another index.
    int32_t GetBattleStat(int32_t i) const { return i >= 0 && i < kBattleStatCount ? m_BattleStats[i] : 0; }

    int32_t m_iPlayerId;
    uint32_t m_uFlags = 0;
    int32_t m_iEndTick = -1;  // the server tick of the victory, -1 none
    int32_t m_BattleStats[kBattleStatCount] = {};
    // The IDs of the regions the house holds, in the order it took them.
    std::vector<int32_t> m_Regions;
    // Heraldry, kept by the heraldry system under the player ID: the colour
    // (0..17 into the colour system), the trim (1 gold, else white) and the
    // pattern (0..39); -1 unset.
    void ResetHeraldry();
    void SetColorIndex(int32_t iColor);
    int32_t GetColorIndex() const;
    bool HasColorIndex(int32_t iColor) const { return GetColorIndex() == iColor; }
    bool HasValidColor() const;
    void SetHeraldryTrim(int32_t iTrim);
    int32_t GetHeraldryTrim() const;
    void SetHeraldryPattern(int32_t iPattern);
    int32_t GetHeraldryPattern() const;
    bool HasHeraldryPattern(int32_t iPattern) const { return GetHeraldryPattern() == iPattern; }
    bool HasCompleteHeraldry() const;
    // Toward each house 0..15: the disposition (0 gives no quarter; quarter is
    // given until a house says otherwise) and the fighting mode.
    static constexpr int32_t kHouses = 16;
    void SetFightingModes(const int32_t modes[kHouses])
    {
        for (int32_t i = 0; i < kHouses; ++i)
            m_FightingModes[i] = modes[i];
    }
    int32_t m_Dispositions[kHouses] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t m_FightingModes[kHouses] = {};

    // ---- vassal pools (cPlayerVassals.cpp) -------------------------------------------
    // The house's vassals: those holding a parcel (assigned) and those at court
    // (unassigned), in order of arrival; the vassal system owns them.
    std::vector<cVassal*> m_AssignedVassals;
    std::vector<cVassal*> m_UnassignedVassals;
    // The pools' vassal IDs as a saved game gave them, until ResolveVassalPools.
    std::vector<int32_t> m_AssignedLoadIDs;
    std::vector<int32_t> m_UnassignedLoadIDs;
    // The ticks of the minute on which special vassals arrive and leave.
    int32_t m_iArrivalPhase = 0;
    int32_t m_iLeavingPhase = 0;
    // Tuning (script commands): common vassals at court per owned region, and
    // one special vassal per so many candidates.
    static inline int32_t s_iNumUnassignedVassalsPerRegion = 10;
    static inline int32_t s_iOneSpecialVassalComingPerX = 5;
    // What of the house the vassal rules read.
    static constexpr int32_t kStatisticCount = 15;
    int32_t m_iNationality = -1;  // 0..7, -1 none
    int32_t m_iTreasury = 0;
    float m_fFoodSupply = 0.0f;
    int32_t m_Statistics[kStatisticCount] = {};
    std::vector<int32_t> m_OwnedKingdoms;
    cHouseHoldings m_Holdings;
    int32_t GetStatistic(int32_t i) const { return i >= 0 && i < kStatisticCount ? m_Statistics[i] : 0; }
    // The house bonuses of its vassals' abilities (none summed yet).
    int32_t GetDiplomaticBonus(int32_t /*ratingType*/) const { return 0; }
    int32_t GetNegotiatorBonus(int32_t /*mercenaryKind*/, int32_t /*parcel*/) const { return 0; }
    int32_t GetGoodEmployerBonus(int32_t /*parcel*/) const { return 0; }
    int32_t GetRenownBonus(int32_t /*parcel*/) const { return 0; }
    void WithdrawAbilityCompanies(cVassal* /*vassal*/) {}

    bool HasAssignedVassal(const cVassal* vassal) const;
    bool HasUnassignedVassal(const cVassal* vassal) const;
    cVassal* GetAssignedVassal(int32_t id) const;
    cVassal* GetUnassignedVassal(int32_t id) const;
    cVassal* GetBestUnassignedVassal(int32_t type, const cVassalRanking& ranking) const;
    int32_t CountUnassignedVassals(int32_t byType[8], int32_t byLevel[5]) const;
    int32_t CountLesserUnassignedVassals(int32_t byType[8]) const;
    bool AddVassal2UnassignedPool(cVassal* vassal, bool checks);
    bool mAddVassal2UnassignedPool(cVassal* vassal);
    bool AddVassal2AssignedPool(cVassal* vassal);
    bool RemoveAssignedVassal(cVassal* vassal);
    cVassal* RemoveAssignedVassal2UnassignedVassal(int32_t id, bool checks);
    cVassal* RemoveUnassignedVassal2AssignedVassal(int32_t id);
    cVassal* RemoveUnassignedVassal(int32_t id);
    bool ClientAddVassal2UnassignedPoolVassalID(cVassal* vassal);
    bool ClientRemoveAssignedVassal(cVassal* vassal);
    void ClientRemoveAssignedVassal2UnassignedVassal(cVassal* vassal);
    virtual void ReplenishUnassignedVassals();
    void UpdateVassalBalance();
    void DismissUnassignedVassal(int32_t counts[5]);
    void UpdateSpecialVassals();
    virtual void CheckSpecialVassalArrivals();
    void DoSpecialVassalLeaving();
    void ReleaseDefeatedHouse();
    void ResolveVassalPools();
    // ---- end of the vassal pools -------------------------------------------------------
};
