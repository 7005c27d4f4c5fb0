// Packed archives (".ipq"): a member index followed by the members' data.
//
// File layout, little-endian, the whole index before the data:
//   u32 header word (skipped by the reader; the writer puts kArchiveHeaderWord)
//   u8  scrambled flag: 0 = members stored plain, any other value = scrambled
//   u32 member count N
//   N index entries: u32 name length L (UTF-16 units, no terminator, L <= 255),
//                    L UTF-16LE units of the name (file name and extension only),
//                    u32 member size, u32 member offset from the data start
//   member data; its first byte is the data start.
// A scrambled member keeps its first byte plain; every later byte is XORed
// with kArchiveScrambleKey.
#pragma once

#include "core/cNameHashTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Where one member lies.
struct cArchiveMember {
    uint32_t size;
    uint32_t offset; // from the data start
};

constexpr uint32_t kArchiveIndexBuckets = 1500;
constexpr uint32_t kArchiveMaxName = 255;        // UTF-16 units of a member name
constexpr uint32_t kArchiveHeaderSize = 9;       // header word, scrambled flag, member count
constexpr uint32_t kArchiveEntryFixedSize = 12;  // name length, size and offset of an entry
// The most members an archive holds. An index entry takes some 540 bytes in
// memory whatever its length in the file, so the count is bounded by this as
// well as by what the file can hold: an index stays under 40 MB.
constexpr uint32_t kArchiveMaxMembers = 65536;
constexpr uint32_t kArchiveHeaderWord = 0x31515049u; // "IPQ1"
constexpr uint8_t kArchiveScrambleKey = 0xA5;

// Scrambles or unscrambles (the same operation) a member's bytes in place.
void ScrambleArchiveMember(uint8_t* pData, size_t size);

class cArchive {
public:
    // An empty index of 1500 buckets, scrambled flag 1, data start 0, index
    // not read. A null name gives an archive without a file.
    explicit cArchive(const char16_t* pFileName = nullptr);
    ~cArchive();
    cArchive(const cArchive&) = delete;
    cArchive& operator=(const cArchive&) = delete;

    // Reads the index of the archive file. False when the file cannot be
    // opened, or when its header is damaged: a file too short for the header,
    // a count of more entries than the file can hold or than kArchiveMaxMembers,
    // or a name longer than 255 units refuses the whole archive with a line on
    // the debugger output,
    // and the index is empty after a false return. An index cut short keeps
    // the entries read before the cut (with a line on the debugger output). A
    // member whose offset or size lies past the end of the file stays in the
    // index; its own read fails, and the other members read as they are.
    bool ReadIndex();

    // The index part of ReadIndex over bytes already read: the first size
    // bytes of an archive file of fileSize bytes (size <= fileSize). The bytes
    // need to cover the header and every index entry.
    bool ParseIndex(const uint8_t* pData, size_t size, uint64_t fileSize);

    // The member's bytes (unscrambled) in a new buffer of size + 1 bytes whose
    // last byte is 0, and its size. Null when the file cannot be opened, the
    // name is not in the index (names longer than 255 units never are), the
    // member no longer lies inside the file, or the read falls short.
    std::unique_ptr<uint8_t[]> ReadMember(const char16_t* pName, uint32_t& size) const;

    // The index entry of a name (without case); false when absent.
    bool FindMember(const char16_t* pName, cArchiveMember& member) const;

    bool IsScrambled() const { return m_uScrambled != 0; }
    uint32_t DataStart() const { return m_uDataStart; }
    bool IndexRead() const { return m_uIndexRead != 0; }
    const std::u16string& FileName() const { return m_FileName; }

private:
    // Empties the index and writes why the archive was refused.
    bool Refuse(const std::u16string& reason);

    uint8_t m_uScrambled = 1;
    cNameHashTable<cArchiveMember> m_Index;
    std::u16string m_FileName; // empty: no file
    uint32_t m_uDataStart = 0;
    uint8_t m_uIndexRead = 0;
};
