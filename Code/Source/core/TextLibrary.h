// The text library file: the numbered interface texts that the library and
// string calls of the platform layer serve (OsLoadLibrary, OsLoadString). On
// Windows the texts were the string table of a resource-only library; here the
// library is a data file of this format under the library's name.
//
// Layout (little-endian):
//   4 bytes   magic "QXTL"
//   4 bytes   version, 1
//   4 bytes   count N of texts
//   N records of:
//     4 bytes   string id (1..65535 as a Windows string table allows; ids strictly ascending)
//     4 bytes   length L in UTF-16 units (at most kTextLibraryMaxText)
//     2L bytes  the text, UTF-16 (no terminator)
// Nothing may follow the last record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kTextLibraryVersion = 1;
constexpr uint32_t kTextLibraryMaxId = 65535;
constexpr uint32_t kTextLibraryMaxText = 65535;
// Files above this size are refused before they are read.
constexpr size_t kTextLibraryMaxFileSize = 64u << 20;

struct cTextLibraryEntry
{
    uint32_t id = 0;
    std::u16string text;
};

// True when the bytes start with the magic of a text library.
bool IsTextLibrary(const uint8_t* data, size_t size);

// Reads a whole text library. On failure the answer is false, out is empty and
// error names what is wrong (bad magic, version, count, id order, length, bytes left).
bool ParseTextLibrary(const uint8_t* data, size_t size, std::vector<cTextLibraryEntry>& out, std::string& error);

// Writes the entries in the layout above. False (and error set) when an id is
// 0, above kTextLibraryMaxId or not above the one before, or a text is too long.
bool WriteTextLibrary(const std::vector<cTextLibraryEntry>& entries, std::vector<uint8_t>& out, std::string& error);
