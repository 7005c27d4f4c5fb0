// The network session. Only its 20 player slots are here so far.
#pragma once

#include <cstdint>
#include <string>

class cNetSession
{
public:
    static constexpr int32_t kPlayerSlots = 20;

    struct Slot
    {
        bool m_bUsed = false;
        int32_t m_iPlayerId = -1;
        std::u16string m_Nickname;
    };

    // Slot 0..19, null for another number.
    const Slot* GetPlayerSlot(int32_t i) const { return i >= 0 && i < kPlayerSlots ? &m_Slots[i] : nullptr; }

    Slot m_Slots[kPlayerSlots];
};
