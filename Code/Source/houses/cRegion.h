// A region of the kingdom map (the same record serves a kingdom). Only its
// name and kingdom, which the mouse cursor shows, are here so far.
#pragma once

#include <cstdint>
#include <string>

class cRegion
{
public:
    const char16_t* GetName() const { return m_Name.c_str(); }

    std::u16string m_Name;
    int32_t m_iKingdomId = -1;
};
