// A noble house, addressed by its player ID 0..15. Only the control flags and
// the battle statistics the game shell reads are here so far.
#pragma once

#include <cstdint>
#include <vector>

class cPlayer
{
public:
    enum : uint32_t
    {
        FLAG_COMPUTER = 0x2,      // computer-controlled
        FLAG_OUT_OF_GAME = 0x8,
    };
    static constexpr int32_t kBattleStatCount = 9;

    explicit cPlayer(int32_t iPlayerId) : m_iPlayerId(iPlayerId) {}

    int32_t GetPlayerId() const { return m_iPlayerId; }
    bool IsComputerControlled() const { return (m_uFlags & FLAG_COMPUTER) != 0; }
    void SetComputerControlled() { m_uFlags |= FLAG_COMPUTER; }
    // Statistic 0..8; 0 for another index.
    int32_t GetBattleStat(int32_t i) const { return i >= 0 && i < kBattleStatCount ? m_BattleStats[i] : 0; }

    int32_t m_iPlayerId;
    uint32_t m_uFlags = 0;
    int32_t m_BattleStats[kBattleStatCount] = {};
    // The IDs of the regions the house holds, in the order it took them.
    std::vector<int32_t> m_Regions;
    // The house colour: its index into the colour table (the heraldry colour), -1 unset.
    int32_t GetColorIndex() const { return m_iHeraldryColor; }
    // Heraldry: colour-system index, pattern index 0..39, trim 0 white 1 gold; -1 unset.
    int32_t m_iHeraldryColor = -1;
    int32_t m_iHeraldryPattern = -1;
    int32_t m_iHeraldryTrim = 0;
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
