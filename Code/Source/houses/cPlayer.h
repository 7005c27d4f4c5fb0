// A noble house, addressed by its player ID 0..15. Only the control flags,
// the battle statistics the game shell reads and the per-tick steps the
// resource-level update calls are here so far; the steps do nothing yet (the
// vassal pools, the food and the AI controller come with their subsystems).
#pragma once

#include <cstdint>
#include <vector>

class cGameClock;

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
    virtual void CheckSpecialVassalArrivals() {}
    virtual void DistributeFood() {}
    virtual void ReplenishUnassignedVassals() {}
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
};
