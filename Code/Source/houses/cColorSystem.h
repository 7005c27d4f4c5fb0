// The house colours: 18 colour records (0..17) and 2 trim records (0..1)
// that the start-up scripts define through the colorsystem_ operators, each
// with its red, green and blue, the display text of its name key, and for a
// colour an extra value, three similar colours and the packed colour word.
// Flags of a record: 0x01 defined, 0x04 taken by a house of this game (the
// setup screens set it), 0x02 and 0x08 further marks; colorsystem_clear
// clears 0x02..0x08 of the colours. The heraldry tints with the colours, the
// overview paints parcels with the packed colour of their owner's index.
#pragma once

#include <cstdint>
#include <string>

class cPlayerList;
struct GSOperatorEntry;

struct cColorRecord
{
    uint8_t m_uFlags = 0;
    uint8_t m_uExtra = 0;
    uint8_t m_uRed = 0, m_uGreen = 0, m_uBlue = 0;
    int32_t m_Similar[3] = {-1, -1, -1};
    std::u16string m_Name;
    uint32_t m_uPacked = 0;  // 255 in the top byte, then red, green, blue
};

class cColorSystem
{
public:
    static constexpr int32_t kColorCount = 18;
    static constexpr int32_t kTrimCount = 2;
    enum : uint8_t
    {
        FLAG_DEFINED = 0x01,
        FLAG_MARK_2 = 0x02,
        FLAG_TAKEN = 0x04,
        FLAG_MARK_8 = 0x08,
    };

    // 0xFFRRGGBB.
    static uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue)
    {
        return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    }

    // Colour record 0..17, trim record 0..1; null outside.
    cColorRecord* GetColor(int32_t i) { return i >= 0 && i < kColorCount ? &m_Colors[i] : nullptr; }
    const cColorRecord* GetColor(int32_t i) const { return i >= 0 && i < kColorCount ? &m_Colors[i] : nullptr; }
    cColorRecord* GetTrim(int32_t i) { return i >= 0 && i < kTrimCount ? &m_Trims[i] : nullptr; }
    // The flags of colour 0..17; null outside.
    uint8_t* Flags(int32_t i) { return i >= 0 && i < kColorCount ? &m_Colors[i].m_uFlags : nullptr; }
    void MarkTaken(int32_t i)
    {
        if (uint8_t* p = Flags(i))
            *p |= FLAG_TAKEN;
    }
    // The 18 colours lose 0x02, 0x04 and 0x08 (the trims keep theirs).
    void ClearMarks();

    // Packs the 18 colours and marks them packed.
    void PackColors();
    bool IsPacked() const { return m_bPacked != 0; }
    // The packed colour of colour 0..17 (packing first when not packed yet); 0 outside.
    uint32_t GetPackedColor(int32_t i);

    // The trim that keeps a colour apart from a similar colour a house of the
    // player list already bears: 1 when that house's trim is 0, else 0; 0 when
    // no similar colour is borne; -1 for no record.
    int32_t PickTrim(const cColorRecord* pRecord) const;
    int32_t PickTrim(const cColorRecord* pRecord, const cPlayerList& players) const;

    // The tint of the houses' neutral symbols.
    int32_t m_NeutralTint[3] = {230, 230, 230};

private:
    cColorRecord m_Colors[kColorCount];
    cColorRecord m_Trims[kTrimCount];
    uint8_t m_bPacked = 0;
};

cColorSystem& GetColorSystem();

extern const GSOperatorEntry g_ColorSystemFunctions[];
