/*
 * Loads an archive's member index into a hash table and fetches single members by name. ReadIndex
 * reads as many bytes as the index could need and hands them to ParseIndex, which fills the table
 * and sets the data start and the scrambled flag. ReadMember opens the file anew on each call,
 * finds the entry and adds its offset to that data start, so it finds nothing until an index has
 * been read. Refuse empties the table when an index is turned down.
 */
#include "core/cArchive.h"

#include "core/ByteStream.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "core/cFileLoader.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// The longest index entry: its fixed fields and a name of 255 units.
constexpr uint64_t kMaxEntrySize = kArchiveEntryFixedSize + 2 * kArchiveMaxName;

// Reads the header and as much of what follows as the index can take up:
// never more than the file holds. False on a read error.
bool ReadIndexBytes(FILE* pFile, std::vector<uint8_t>& bytes, uint64_t& fileSize)
{
    if (!GetFileLength(pFile, fileSize))
        return false;
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(fileSize, kArchiveHeaderSize)));
    if (!ReadFileBytes(pFile, bytes.data(), bytes.size()))
        return false;
    if (bytes.size() < kArchiveHeaderSize)
        return true; // ParseIndex refuses it

    // The nine header bytes are known to be present, so the results of these reads need no test.
    cByteReader header(bytes.data(), bytes.size());
    uint32_t word = 0, count = 0;
    uint8_t flag = 0;
    header.ReadU32(word);
    header.ReadU8(flag);
    header.ReadU32(count);
    // The same limits as in ParseIndex; keep them in step. If only this one refused a count,
    // ParseIndex would see the header alone and take the index for one cut short.
    if (count > (fileSize - kArchiveHeaderSize) / kArchiveEntryFixedSize || count > kArchiveMaxMembers)
        return true; // ParseIndex refuses it
    // Name lengths are not known yet, so each entry counts at its longest, 522 bytes: ten members
    // ask for 9 + 5220 = 5229 bytes, or the whole file if it is shorter.
    const uint64_t wanted = std::min(fileSize, kArchiveHeaderSize + count * kMaxEntrySize);
    bytes.resize(static_cast<size_t>(wanted));
    return ReadFileBytes(pFile, bytes.data() + kArchiveHeaderSize, bytes.size() - kArchiveHeaderSize);
}

} // namespace

void ScrambleArchiveMember(uint8_t* pData, size_t size)
{
    // Starting at 1 leaves the first byte plain; a size of 0 or 1 changes nothing.
    for (size_t i = 1; i < size; ++i)
        pData[i] ^= kArchiveScrambleKey;
}

cArchive::cArchive(const char16_t* pFileName)
    : m_Index(kArchiveIndexBuckets, false)
{
    if (pFileName)
        m_FileName = pFileName;
}

cArchive::~cArchive() = default;

// Returns false so that callers can refuse and return in one statement.
bool cArchive::Refuse(const std::u16string& reason)
{
    m_Index.RemoveAll();
    m_uDataStart = 0;
    FileLoadLog(u"Archive \"%s\" refused: %s\r\n", m_FileName.c_str(), reason.c_str());
    return false;
}

bool cArchive::ReadIndex()
{
    // Set before the file is opened, so IndexRead tells that a read was tried, not that it
    // succeeded.
    m_uIndexRead = 1;
    m_Index.RemoveAll();
    m_uDataStart = 0;

    FILE* pFile = OsFileOpen(m_FileName.c_str(), u"rb");
    if (!pFile)
        return false;
    std::vector<uint8_t> bytes;
    uint64_t fileSize = 0;
    const bool read = ReadIndexBytes(pFile, bytes, fileSize);
    std::fclose(pFile);
    if (!read)
        return Refuse(u"its index cannot be read");
    return ParseIndex(bytes.data(), bytes.size(), fileSize);
}

bool cArchive::ParseIndex(const uint8_t* pData, size_t size, uint64_t fileSize)
{
    m_Index.RemoveAll();
    m_uDataStart = 0;
    if (size > fileSize)
        size = static_cast<size_t>(fileSize);

    cByteReader in(pData, size);
    uint32_t word = 0, count = 0;
    if (!in.ReadU32(word) || !in.ReadU8(m_uScrambled) || !in.ReadU32(count))
        return Refuse(WFormat(u"the file (%llu bytes) is too short for its header", fileSize));
    // The header was read, so fileSize is at least 9 and the subtraction cannot wrap. A file of
    // 100 bytes has room for 91 / 12 = 7 entries at most.
    if (count > (fileSize - kArchiveHeaderSize) / kArchiveEntryFixedSize)
        return Refuse(WFormat(u"%u members cannot fit in a file of %llu bytes", count, fileSize));
    if (count > kArchiveMaxMembers)
        return Refuse(WFormat(u"%u members are more than an archive holds (at most %u)", count, kArchiveMaxMembers));

    char16_t name[kArchiveMaxName + 1];
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        in.ReadU32(length);
        // Must come before the name is copied: 255 units and the terminator just fill the array.
        if (!in.Failed() && length > kArchiveMaxName)
            return Refuse(WFormat(u"the name of index entry %u is %u units long (at most %u)", i, length,
                                  kArchiveMaxName));
        cArchiveMember member{};
        for (uint32_t c = 0; c < length && !in.Failed(); ++c) {
            uint16_t unit = 0;
            in.ReadU16(unit);
            name[c] = static_cast<char16_t>(unit);
        }
        name[length] = 0;
        in.ReadU32(member.size);
        in.ReadU32(member.offset);
        // One test covers the reads of the whole entry, so a half-read entry is not inserted.
        if (in.Failed()) {
            // A damaged index keeps the entries read before the damage; the
            // data then starts where the index was cut, and the read of a
            // member that lies beyond the file refuses that member alone.
            FileLoadLog(u"Archive \"%s\": index entry %u of %u is cut short; %u entries kept\r\n",
                        m_FileName.c_str(), i, count, i);
            break;
        }
        if (!m_Index.Insert(cNameHashKey(name), member))
            return Refuse(u"no memory for its index");
    }

    // A member whose offset or size lies past the end of the file is refused
    // when it is read (ReadMember), and only that member.
    const uint64_t dataStart = in.Failed() ? size : in.Position();
    // The data start is kept in 32 bits; a larger value would be cut off and point into the wrong
    // place.
    if (dataStart > UINT32_MAX)
        return Refuse(WFormat(u"its index ends past 4 GiB (%llu bytes)", dataStart));
    m_uDataStart = static_cast<uint32_t>(dataStart);
    return true;
}

bool cArchive::FindMember(const char16_t* pName, cArchiveMember& member) const
{
    if (!pName || WStrLen(pName) > kArchiveMaxName)
        return false;
    return m_Index.Find(cNameHashKey(pName), member);
}

std::unique_ptr<uint8_t[]> cArchive::ReadMember(const char16_t* pName, uint32_t& size) const
{
    size = 0;
    FILE* pFile = OsFileOpen(m_FileName.c_str(), u"rb");
    if (!pFile)
        return nullptr;
    cArchiveMember member{};
    if (!FindMember(pName, member)) {
        std::fclose(pFile);
        return nullptr;
    }

    // The file may have changed since its index was read.
    uint64_t fileSize = 0;
    // Summed in 64 bits: in 32 bits, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass the check
    // below.
    const uint64_t start = uint64_t{m_uDataStart} + member.offset;
    if (!GetFileLength(pFile, fileSize) || start + member.size > fileSize) {
        std::fclose(pFile);
        FileLoadLog(u"Archive \"%s\": member \"%s\" lies beyond the end of the file\r\n", m_FileName.c_str(), pName);
        return nullptr;
    }

    // Widened before adding 1, so the largest 32-bit size does not wrap to 0. Failed memory gives
    // null here instead of an exception.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t{member.size} + 1]);
    bool ok = data != nullptr && fseeko(pFile, static_cast<off_t>(start), SEEK_SET) == 0 &&
              ReadFileBytes(pFile, data.get(), member.size);
    // The close stands first, so the file is closed even when an earlier step failed.
    ok = (std::fclose(pFile) == 0) && ok;
    if (!ok) {
        FileLoadLog(u"Archive \"%s\": member \"%s\" cannot be read\r\n", m_FileName.c_str(), pName);
        return nullptr;
    }
    data[member.size] = 0;
    if (m_uScrambled)
        ScrambleArchiveMember(data.get(), member.size);
    // Set only on success; the failure returns above leave it 0.
    size = member.size;
    return data;
}
