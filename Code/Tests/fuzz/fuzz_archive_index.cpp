// libFuzzer target for the archive index reader: arbitrary bytes as the
// beginning of an ".ipq" file, both as the whole file and as part of a longer
// one. The bytes are walked beside the reader by the rules of the format: a
// header that cannot be read, a count the file (or an archive) cannot hold or
// a name longer than 255 units must refuse the index and leave it empty; any
// other index is accepted and keeps the entries read before a cut. A member
// that lies past the end of the file stays in the index (its own read fails).
// Run with -close_fd_mask=2: every refusal writes a line to the debugger
// output (stderr).
#include "core/cArchive.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

uint32_t ArchiveFuzzU32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

// What the reader must make of the bytes.
struct sArchiveFuzzExpected {
    bool accepted = false;
    uint64_t dataStart = 0;
    uint32_t entries = 0;         // entries read whole
    std::u16string lastName;      // of the last entry read whole
    cArchiveMember lastMember{};  // its size and offset
};

sArchiveFuzzExpected ArchiveFuzzWalk(const uint8_t* data, size_t size, uint64_t fileSize)
{
    sArchiveFuzzExpected e;
    if (size < kArchiveHeaderSize)
        return e;
    const uint32_t count = ArchiveFuzzU32(data + 5);
    if (count > (fileSize - kArchiveHeaderSize) / kArchiveEntryFixedSize || count > kArchiveMaxMembers)
        return e;
    size_t pos = kArchiveHeaderSize;
    bool cut = false;
    for (uint32_t i = 0; i < count && !cut; ++i) {
        if (pos + 4 > size) {
            cut = true;
            break;
        }
        const uint32_t length = ArchiveFuzzU32(data + pos);
        if (length > kArchiveMaxName)
            return e;
        if (pos + 4 + 2 * size_t{length} + 8 > size) {
            cut = true;
            break;
        }
        pos += 4;
        e.lastName.clear();
        for (uint32_t c = 0; c < length; ++c)
            e.lastName += static_cast<char16_t>(data[pos + 2 * c] | data[pos + 2 * c + 1] << 8);
        pos += 2 * size_t{length};
        e.lastMember.size = ArchiveFuzzU32(data + pos);
        e.lastMember.offset = ArchiveFuzzU32(data + pos + 4);
        pos += 8;
        ++e.entries;
    }
    e.accepted = true;
    e.dataStart = cut ? size : pos;
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (uint64_t fileSize : {uint64_t{size}, uint64_t{size} + 1000, uint64_t{0xFFFFFFFF} + 64}) {
        cArchive archive(u"fuzz.ipq");
        const bool accepted = archive.ParseIndex(data, size, fileSize);
        const sArchiveFuzzExpected expected = ArchiveFuzzWalk(data, size, fileSize);
        if (accepted != expected.accepted)
            std::abort();
        cArchiveMember member{};
        if (!accepted) {
            if (archive.DataStart() != 0 || archive.FindMember(u"a", member) || archive.FindMember(u"", member))
                std::abort();
            continue;
        }
        if (archive.DataStart() != expected.dataStart)
            std::abort();
        // The newest entry of a name is the one found; nothing later can hide the
        // last entry (a name with a zero unit inside is found under its first part).
        if (expected.entries > 0) {
            if (!archive.FindMember(expected.lastName.c_str(), member) || member.size != expected.lastMember.size ||
                member.offset != expected.lastMember.offset)
                std::abort();
        } else if (archive.FindMember(u"", member) || archive.FindMember(u"a", member)) {
            std::abort();
        }
    }
    return 0;
}
