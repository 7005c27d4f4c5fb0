// The heraldry colours houses bear: 18 entries (0..7 the first choices,
// 8..16 the further ones, 17 spare), each a packed ARGB colour and the marks
// of the setup screens (0x01 defined, 0x04 taken by a house in this game;
// 0x02 and 0x08 further marks). Entries 18 and 19 stand for the two trims
// (white, gold). Only what the player-setup screen uses is here so far: the
// colours are the game's own fixed tinctures.
#pragma once

#include <cstdint>

class cColorSystem
{
public:
    static constexpr int32_t kColorCount = 18;
    static constexpr int32_t kEntryCount = 20;  // the colours and the two trims
    enum : uint8_t
    {
        FLAG_DEFINED = 0x01,
        FLAG_MARK_2 = 0x02,
        FLAG_TAKEN = 0x04,
        FLAG_MARK_8 = 0x08,
    };

    cColorSystem();
    // The packed colour of entry 0..17; 0 outside.
    uint32_t GetPackedColor(int32_t i) const;
    // Null outside 0..19.
    uint8_t* Flags(int32_t i) { return i >= 0 && i < kEntryCount ? &m_Flags[i] : nullptr; }
    void MarkTaken(int32_t i)
    {
        if (uint8_t* p = Flags(i))
            *p |= FLAG_TAKEN;
    }
    // The 18 colour entries lose 0x02, 0x04 and 0x08 (the trims keep theirs).
    void ClearMarks();
    // The trim that goes with a colour: gold on the dark ones, white on the rest.
    int32_t GetTrimFor(int32_t i) const;

private:
    uint8_t m_Flags[kEntryCount] = {};
};

cColorSystem& GetColorSystem();
