// Builds ".ipq" archive files in the layout cArchive reads (see cArchive.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class cArchiveWriter {
public:
    // scrambled: the members are stored scrambled (flag 1) or plain (flag 0).
    explicit cArchiveWriter(bool scrambled = true) : m_bScrambled(scrambled) {}

    // Appends a member. False when the name is empty or longer than 255
    // units, when the archive already holds kArchiveMaxMembers members, or
    // when it would pass the 32-bit sizes and offsets of its format. A name given twice is stored twice; the reader then finds
    // the later one.
    bool AddMember(std::u16string_view name, const uint8_t* pData, size_t size);

    // True when a member of that name (without regard to case) was added.
    bool HasMember(std::u16string_view name) const;
    int32_t Count() const { return static_cast<int32_t>(m_Members.size()); }

    // The whole archive file: header, index in the order the members were
    // added, then their data, scrambled when the flag is set.
    std::vector<uint8_t> Build() const;

private:
    struct Member {
        std::u16string name;
        std::vector<uint8_t> data;
        uint32_t offset;
    };

    bool m_bScrambled;
    std::vector<Member> m_Members;
    uint64_t m_uIndexSize = 0; // header and entries so far
    uint64_t m_uDataSize = 0;
};
