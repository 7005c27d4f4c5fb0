// A noble's portrait: seven part indices (-1 unset) that the portrait
// builder assembles into sprite layers. Only the stored form is here so far:
// int32 version (written 4), then seven int32 parts. A record older than
// version 4 holds five parts, one dropped int32 and two more parts, and reads
// as all seven parts 0. A version above 4 is refused.
#pragma once

#include <cstdint>

class cByteReader;
class cByteWriter;

class cNoblePortrait
{
public:
    static constexpr int32_t kPartCount = 7;
    static constexpr int32_t kVersion = 4;

    void Clear();
    // False (parts cleared) for a short record or an unknown version.
    bool Read(cByteReader& r);
    void Write(cByteWriter& w) const;
    // Frees the sprite layers built from the parts (none are built yet).
    void FreeSprites() {}

    int32_t m_Parts[kPartCount] = {-1, -1, -1, -1, -1, -1, -1};
};
