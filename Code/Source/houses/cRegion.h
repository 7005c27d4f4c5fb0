// A region of the kingdom map (IDs 1..100; the same record serves a kingdom).
// Only what the kingdom map, its borders and the mouse cursor read is here so
// far: its name, kingdom, flags and parcels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cRegion
{
public:
    // Empties the record: name, parcel list, flags.
    void Reset();
    bool IsDefined() const { return (m_uFlags & 0x1) != 0; }
    const char16_t* GetName() const { return m_Name.c_str(); }

    int32_t m_iId = 0;
    uint32_t m_uFlags = 0;    // bit 0: defined on the map
    bool m_bExists = false;   // a record of this ID was made
    std::vector<int32_t> m_Parcels;
    std::u16string m_Name;
    int32_t m_iKingdomId = -1;
};
