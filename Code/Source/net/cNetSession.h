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

    Slot m_Slots[kPlayerSlots];
};
