/*
 * Reads and writes a list of numbered UTF-16 texts as one little block of bytes, with a magic,
 * version and count in front. The parser treats every number in the data as unproven: each count
 * or length is compared with the bytes that remain before memory is sized by it. Both directions
 * hold ids and text lengths to the same limits, so the parser accepts what the writer produces.
 * Neither keeps state between calls, and on failure both leave the output empty with the reason in
 * the error string.
 */
#include "core/TextLibrary.h"

#include "core/ByteStream.h"

#include <cstring>

namespace
{
constexpr char kMagic[4] = {'Q', 'X', 'T', 'L'};

std::string Describe(const char* what, size_t index)
{
    return std::string(what) + " (text " + std::to_string(index) + ")";
}
}

bool IsTextLibrary(const uint8_t* data, size_t size)
{
    return data && size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

bool ParseTextLibrary(const uint8_t* data, size_t size, std::vector<cTextLibraryEntry>& out, std::string& error)
{
    out.clear();
    if (!IsTextLibrary(data, size)) {
        error = "not a text library (bad magic)";
        return false;
    }
    cByteReader in(data, size);
    in.Skip(sizeof kMagic);
    uint32_t version = 0, count = 0;
    in.ReadU32(version);
    in.ReadU32(count);
    if (in.Failed()) {
        error = "text library header cut short";
        return false;
    }
    if (version != kTextLibraryVersion) {
        error = "text library version " + std::to_string(version) + " is not " + std::to_string(kTextLibraryVersion);
        return false;
    }
    // Every record takes at least 8 bytes: a count beyond that cannot be true.
    if (count > in.Remaining() / 8) {
        error = "text library count " + std::to_string(count) + " exceeds the file";
        return false;
    }
    std::vector<cTextLibraryEntry> entries;
    // Because count was held to an eighth of the remaining bytes, a damaged header cannot make
    // this reserve far more than the input justifies.
    entries.reserve(count);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        cTextLibraryEntry e;
        uint32_t length = 0;
        in.ReadU32(e.id);
        in.ReadU32(length);
        if (in.Failed()) {
            error = Describe("text library record cut short", i);
            return false;
        }
        // Since previous starts at 0 and each id must exceed it, this also rules out duplicates:
        // ids 5, 9, 9 fail at index 2.
        if (e.id == 0 || e.id > kTextLibraryMaxId || e.id <= previous) {
            error = Describe("text library id out of order or range", i);
            return false;
        }
        // Halving the remainder instead of doubling length keeps the comparison free of 32-bit
        // overflow. With 7 bytes left, 3 units pass and 4 fail. The ReadU16 loop below relies on
        // this and does not test for failure again.
        if (length > kTextLibraryMaxText || length > in.Remaining() / 2) {
            error = Describe("text library text length exceeds the limit or the file", i);
            return false;
        }
        e.text.resize(length);
        for (uint32_t k = 0; k < length; ++k) {
            uint16_t c = 0;
            in.ReadU16(c);
            e.text[k] = static_cast<char16_t>(c);
        }
        previous = e.id;
        entries.push_back(std::move(e));
    }
    if (in.Remaining() != 0) {
        error = "text library has bytes after its last text";
        return false;
    }
    // Entries are handed over only once the whole input has passed, so a caller never sees part of
    // a library.
    out = std::move(entries);
    return true;
}

bool WriteTextLibrary(const std::vector<cTextLibraryEntry>& entries, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    cByteWriter w(out);
    w.WriteBytes(kMagic, sizeof kMagic);
    w.WriteU32(kTextLibraryVersion);
    w.WriteU32(static_cast<uint32_t>(entries.size()));
    uint32_t previous = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const cTextLibraryEntry& e = entries[i];
        if (e.id == 0 || e.id > kTextLibraryMaxId || e.id <= previous) {
            error = "id " + std::to_string(e.id) + " is 0, too large or not above the id before it";
            // The header and earlier records are already in out by now, so they are dropped rather
            // than left as a truncated library.
            out.clear();
            return false;
        }
        if (e.text.size() > kTextLibraryMaxText) {
            error = "text of id " + std::to_string(e.id) + " is too long";
            out.clear();
            return false;
        }
        w.WriteU32(e.id);
        w.WriteU32(static_cast<uint32_t>(e.text.size()));
        // Units are written one by one as they stand, so surrogates, paired or not, come back
        // unchanged from the parser.
        for (char16_t c : e.text)
            w.WriteU16(static_cast<uint16_t>(c));
        previous = e.id;
    }
    return true;
}
