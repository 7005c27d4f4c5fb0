// The 40 heraldry patterns houses can bear and which of them are taken.
// Flags of an entry: 0x01 defined (by patternsystem_setdata), 0x04 taken by
// a house in this game; 0x02 and 0x08 keep an entry out of the least-used
// choice. The game object's instance is GetPatternSystem().
#pragma once

#include <cstdint>
#include <string>

class cPlayerList;
class RandomGenerator;
struct GSOperatorEntry;

class cPatternSystem
{
public:
    static constexpr int32_t kPatternCount = 40;
    enum : uint8_t
    {
        FLAG_DEFINED = 0x01,
        FLAG_MARK_2 = 0x02,
        FLAG_TAKEN = 0x04,
        FLAG_MARK_8 = 0x08,
    };

    struct Entry
    {
        uint8_t m_uFlags = 0;
        std::u16string m_DisplayText;
        std::u16string m_Name;
    };

    // Every entry loses 0x02, 0x04 and 0x08; defined entries stay defined.
    void Clear();
    // A defined pattern that is not taken, chosen with the generator among
    // them in index order; -1 when there is none.
    int32_t RandomFreePattern(RandomGenerator& random) const;
    // The defined pattern without 0x02 and 0x08 that the fewest houses still
    // in the game bear; the lowest index on ties, -1 when none qualifies.
    int32_t LeastUsedPattern(const cPlayerList& players) const;
    // Null outside 0..39.
    Entry* GetEntry(int32_t i) { return i >= 0 && i < kPatternCount ? &m_Entries[i] : nullptr; }
    void MarkTaken(int32_t i)
    {
        if (Entry* p = GetEntry(i))
            p->m_uFlags |= FLAG_TAKEN;
    }

private:
    Entry m_Entries[kPatternCount];
};

cPatternSystem& GetPatternSystem();
// The game's own random generator that the setup screens draw from.
RandomGenerator& GetSetupRandom();

extern const GSOperatorEntry g_PatternFunctions[];
