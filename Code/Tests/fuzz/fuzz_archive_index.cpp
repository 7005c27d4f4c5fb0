// libFuzzer target for the archive index reader: arbitrary bytes as the
// beginning of an ".ipq" file, both as the whole file and as part of a longer
// one. A refused index must leave the archive empty; an accepted one must
// place every member it can find inside the file. Run with -close_fd_mask=2:
// every refusal writes a line to the debugger output (stderr).
#include "core/cArchive.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The first few names of an accepted index, checked against the file size.
void CheckMembers(const cArchive& archive, const uint8_t* data, size_t size, uint64_t fileSize)
{
    size_t pos = kArchiveHeaderSize;
    for (int n = 0; n < 8 && pos + 4 <= size; ++n) {
        const uint32_t length = data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16 | uint32_t{data[pos + 3]} << 24;
        pos += 4;
        if (length > kArchiveMaxName || pos + 2 * length > size)
            return;
        std::u16string name;
        for (uint32_t i = 0; i < length; ++i)
            name += static_cast<char16_t>(data[pos + 2 * i] | data[pos + 2 * i + 1] << 8);
        pos += 2 * length + 8;
        cArchiveMember member{};
        if (!archive.FindMember(name.c_str(), member))
            continue; // a name with a zero unit inside is found under its first part
        if (archive.DataStart() + uint64_t{member.offset} + member.size > fileSize)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (uint64_t fileSize : {uint64_t{size}, uint64_t{size} + 1000, uint64_t{0xFFFFFFFF} + 64}) {
        cArchive archive(u"fuzz.ipq");
        const bool accepted = archive.ParseIndex(data, size, fileSize);
        cArchiveMember member{};
        if (!accepted && (archive.DataStart() != 0 || archive.FindMember(u"a", member)))
            std::abort();
        if (accepted) {
            if (archive.DataStart() > size || archive.DataStart() < kArchiveHeaderSize)
                std::abort();
            CheckMembers(archive, data, size, fileSize);
        }
    }
    return 0;
}
