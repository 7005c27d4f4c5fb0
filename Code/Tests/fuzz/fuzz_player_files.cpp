// libFuzzer target for the two player files read from the user folder: the
// player options "gameinfo.dat" and a noble profile ".nif". A player options
// file never leaves the scenario name unterminated, and writes back as
// 568 + n bytes with n at most 127. Every version is read by the version rules
// (the record takes the version the file names), and a file cut short leaves
// the fields after its end as they were: no prefix of 567 bytes reaches the
// autosave switch, none of 563 the selected noble. An accepted profile holds a bounded name
// and heraldry in range and reads back the same after it is written; a
// refused one is cleared.
#include "shell/GameInfo.h"
#include "shell/NobleProfiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameInfo info;
    uint8_t field[160];
    info.Deserialize(data, size, field);
    if (size >= 4)
    {
        const int32_t version = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                        uint32_t(data[3]) << 24);
        if (info.m_iVersion != version)
            std::abort();
    }
    {
        GameInfo cut;
        cut.m_bAutosaveOn = 0x5A;
        cut.m_iSelectedNoble = 0x5A5A;
        uint8_t cutField[160];
        cut.Deserialize(data, std::min<size_t>(size, 563), cutField);
        if (size >= 4 && cut.m_iSelectedNoble != 0x5A5A)
            std::abort();
        cut.Deserialize(data, std::min<size_t>(size, 567), cutField);
        if (size >= 4 && cut.m_bAutosaveOn != 0x5A)
            std::abort();
    }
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
