// libFuzzer target for the two player files read from the user folder: the
// player options "gameinfo.dat" and a noble profile ".nif". A player options
// file never leaves the scenario name unterminated, and writes back as
// 568 + n bytes with n at most 127. An accepted profile holds a bounded name
// and heraldry in range and reads back the same after it is written; a
// refused one is cleared.
#include "shell/GameInfo.h"
#include "shell/NobleProfiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameInfo info;
    uint8_t field[160];
    info.Deserialize(data, size, field);
    if (info.m_Scenario[127] != 0 || info.m_PlayerName[79] != 0 || info.m_LanGameName[79] != 0)
        std::abort();
    std::string bytes;
    info.Serialize(bytes, field);
    if (bytes.size() < 568 || bytes.size() > 568 + 127)
        std::abort();

    cNobleInfo noble;
    if (noble.Deserialize(data, size))
    {
        if (noble.m_Name.size() > static_cast<size_t>(cNobleInfo::kMaxName) || noble.m_iColor < 0 ||
            noble.m_iColor > 7 || noble.m_iPattern < 0 || noble.m_iPattern > 39 || (noble.m_iTrim & ~1) != 0)
            std::abort();
        const std::vector<uint8_t> again = noble.Serialize();
        cNobleInfo back;
        if (!back.Deserialize(again.data(), again.size()) || back.Serialize() != again)
            std::abort();
    }
    else if (noble.HasName() || !noble.m_Campaigns.empty())
        std::abort();
    return 0;
}
