// The on-screen message log that game events post to. Only its hold flag
// (Space holds the messages on screen) and clearing are here so far.
#pragma once

#include <cstdint>

class cUIMessageSystem
{
public:
    static cUIMessageSystem& Get();

    void Clear() {}

    uint8_t m_bHold = 0;
};
