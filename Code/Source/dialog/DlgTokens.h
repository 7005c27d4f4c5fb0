// Text tokens: the keys ("T_ERROR_DlgInitError") by which dialogs, scripts and
// code name the texts shown to the player, the token table that maps a key to
// the number of its string in the text library, and the text library itself.
// This is the module state behind DlgSys::GetTokenText and DlgSys::LoadTextLibrary,
// which answer with ResolveTokenText and LoadTextLibraryFile.
//
// Key table file "stringtable.xfr" (little-endian):
//   4 bytes  count N (signed); the file is refused when N <= 0
//   N entries of: 4 bytes key length L (signed), L bytes of 8-bit key text (no
//   terminator), 4 bytes string id (signed).
// Keys are widened one character per byte (the system code page). An entry whose key
// is kMaxTokenKeyBytes bytes or longer is refused with a line on the debugger output
// and skipped; a length below 0 or past the end of the file, or a cut entry, ends the
// reading there: the entries before it are kept.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kTokenTableBuckets = 15000;
constexpr int32_t kMaxTokenKeyBytes = 1000;
constexpr int32_t kTokenTextCapacity = 10000;   // characters of the shared text buffer, terminator included
constexpr size_t kMaxStringTableFileSize = 64u << 20;

struct cStringTableEntry
{
    std::string key;   // 8-bit text
    int32_t id = 0;
};

// Parses a whole key table. Entries with over-long keys are left out (one line each
// on the debugger output). False, with error set, for a file that is refused (too
// short, N <= 0: out empty) or damaged (a negative or too large key length, a cut
// entry: out holds the entries before it).
bool ParseStringTable(const uint8_t* data, size_t size, std::vector<cStringTableEntry>& out, std::string& error);
// The bytes of a key table with these entries, in order.
std::vector<uint8_t> WriteStringTable(const std::vector<cStringTableEntry>& entries);

// The token table (created with the program, 15000 buckets, keys without regard
// to case, at most 255 characters compared; of two equal keys the later wins).
void AddTokenId(const char16_t* pKey, int32_t iId);
// The id of the key, 0 when absent (or for a null key).
int32_t LookupTokenId(const char16_t* pKey);
void ClearTokenTable();
// Empties the token table and fills it from "stringtable.xfr" in the folder
// ("\Dialogs\" form) when it is there, else in the current folder. False when
// the file cannot be opened, is refused (the table stays empty) or is damaged
// (the table holds the entries before the damage).
bool ReadStringTable(const char16_t* pFolder = nullptr);

// The owned copy of the loaded text library's file name (null when none).
void SetTextLibraryName(const char16_t* pName);
const char16_t* GetTextLibraryName();
HMODULE GetTextLibraryHandle();

// Frees a loaded library; then, with a name, remembers it, loads the library with
// OsLoadLibrary and reads the key table. With a folder (a project's, "\Dialogs\"
// form) both are looked for there first: a relative library name and the key
// table beside the project, else as named and in the current folder. A null name
// only frees.
void LoadTextLibraryFile(const char16_t* pFileName, const char16_t* pFolder = nullptr);
// Frees the library and forgets its name (the dialog manager's destructor).
void FreeTextLibrary();

// The text of a token in the shared buffer of kTokenTextCapacity characters (valid
// until the next call), or null: null key, key not in the table, id <= 0, or no
// such string in the library.
const char16_t* ResolveTokenText(const char16_t* pKey);
