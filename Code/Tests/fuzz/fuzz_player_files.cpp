// libFuzzer target for the two player files read from the user folder: the
// player options "gameinfo.dat" and a noble profile ".nif". A player options
// file never leaves the scenario name unterminated, and writes back as
// 568 + n bytes with n at most 127. Every version is read by the version rules
// (the record takes the version the file names), and the file written back
// cut short leaves the fields after its end as they were: its last 4 + 1 bytes
// are the selected noble and the autosave switch. An accepted profile holds a bounded name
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
    if (info.m_Scenario[127] != 0 || info.m_PlayerName[79] != 0 || info.m_LanGameName[79] != 0)
        std::abort();
    std::string bytes;
    info.Serialize(bytes, field);
    if (bytes.size() < 568 || bytes.size() > 568 + 127)
        std::abort();
    {
        // The file as written (version 14, n name bytes, 20 message flags)
        // cut short: its last two fields stand at 563 + n and 567 + n, and a
        // cut before a field leaves it as it was.
        const size_t n = bytes.size() - 568;
        const auto* written = reinterpret_cast<const uint8_t*>(bytes.data());
        GameInfo cut;
        cut.m_bAutosaveOn = 0x5A;
        cut.m_iSelectedNoble = 0x5A5A;
        uint8_t cutField[160];
        cut.Deserialize(written, 563 + n, cutField);
        if (cut.m_iSelectedNoble != 0x5A5A || cut.m_bAutosaveOn != 0x5A)
            std::abort();
        cut.Deserialize(written, 567 + n, cutField);
        if (cut.m_iSelectedNoble != info.m_iSelectedNoble || cut.m_bAutosaveOn != 0x5A)
            std::abort();
    }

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
