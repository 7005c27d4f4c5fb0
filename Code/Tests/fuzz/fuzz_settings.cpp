// libFuzzer target for the two fixed-size records the game shell reads from
// outside: the graphics settings file and the "GameTime" chunk of a saved
// game. A settings record that is accepted holds only values in range and
// writes back the same bytes (with version 2); a refused one changes nothing.
// A "GameTime" chunk that loads keeps a positive tick length.
#include "core/ByteStream.h"
#include "shell/BaseConfig.h"
#include "shell/cGameClock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BaseConfig config;
    const std::vector<uint8_t> before = config.ToBytes();
    if (config.ReadFromBytes(data, size, nullptr))
    {
        if (config.m_iTextureFiltering < 0 || config.m_iTextureFiltering > 2 || config.m_iWidth < 100 ||
            !(config.m_fGamma > 0.0f) || !std::isfinite(config.m_fParticleScale))
            std::abort();
        std::vector<uint8_t> again = config.ToBytes();
        if (again.size() != size || std::memcmp(again.data() + 4, data + 4, size - 4) != 0)
            std::abort();
    }
    else if (config.ToBytes() != before)
        std::abort();

    cGameClock clock;
    cByteReader in(data, size);
    if (clock.Load(in) && !(clock.m_dSecondsPerTick > 0.0))
        std::abort();
    return 0;
}
