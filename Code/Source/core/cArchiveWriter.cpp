/*
 * Collects named members in memory and lays them out as one archive image. AddMember checks each
 * member, copies its bytes and gives it an offset counted from the start of the data block, so
 * members of 10 and 5 bytes get offsets 0 and 10. Build writes the data in that same order, which
 * keeps the offsets true.
 */
#include "core/cArchiveWriter.h"

#include "core/ByteStream.h"
#include "core/NameHash.h"
#include "core/cArchive.h"

bool cArchiveWriter::AddMember(std::u16string_view name, const uint8_t* pData, size_t size)
{
    if (name.empty() || name.size() > kArchiveMaxName || name.find(u'\0') != name.npos ||
        m_Members.size() >= kArchiveMaxMembers)
        return false;
    const uint64_t indexSize =
        (m_Members.empty() ? kArchiveHeaderSize : m_uIndexSize) + kArchiveEntryFixedSize + 2 * name.size();
    // Testing size by itself first keeps the 64-bit sum from wrapping.
    if (size > UINT32_MAX || m_uDataSize + size > UINT32_MAX || indexSize > UINT32_MAX)
        return false;
    m_Members.push_back({std::u16string(name), std::vector<uint8_t>(pData, pData + size),
                         static_cast<uint32_t>(m_uDataSize)});
    m_uIndexSize = indexSize;
    m_uDataSize += size;
    return true;
}

bool cArchiveWriter::HasMember(std::u16string_view name) const
{
    // A view need not end in a terminator, which the comparison through c_str relies on.
    const std::u16string key(name);
    for (const Member& member : m_Members)
        if (NameEqualsNoCase(member.name.c_str(), key.c_str()))
            return true;
    return false;
}

std::vector<uint8_t> cArchiveWriter::Build() const
{
    cByteWriter out;
    out.WriteU32(kArchiveHeaderWord);
    out.WriteU8(m_bScrambled ? 1 : 0);
    out.WriteU32(static_cast<uint32_t>(m_Members.size()));
    for (const Member& member : m_Members) {
        out.WriteU32(static_cast<uint32_t>(member.name.size()));
        for (char16_t c : member.name)
            out.WriteU16(c);
        out.WriteU32(static_cast<uint32_t>(member.data.size()));
        out.WriteU32(member.offset);
    }
    for (const Member& member : m_Members) {
        // Scrambling works in place, so a copy keeps the stored member plain for later Build
        // calls.
        std::vector<uint8_t> data = member.data;
        if (m_bScrambled)
            ScrambleArchiveMember(data.data(), data.size());
        out.WriteBytes(data.data(), data.size());
    }
    return out.Take();
}
