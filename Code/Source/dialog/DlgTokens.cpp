/*
 * Maps text keys to string numbers read from stringtable.xfr and turns a key into text by asking
 * the loaded library for that number. LoadTextLibraryFile drives it: it frees the old library,
 * tries the new one, then refills the table, whether or not a library was found. The table, the
 * library handle, the name copy and the text buffer are module globals used without a lock here.
 */
#include "dialog/DlgTokens.h"

#include "core/ByteStream.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "core/cNameHashTable.h"
#include "platform/win/WinApi.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
cNameHashTable<int32_t>& TokenTable()
{
    // Built on the first call, so code that adds tokens during static start-up elsewhere still
    // finds a constructed table.
    static cNameHashTable<int32_t> table(kTokenTableBuckets, false);
    return table;
}

HMODULE g_hTextLibrary = nullptr;
std::unique_ptr<char16_t[]> g_pTextLibraryName;
char16_t g_TokenText[kTokenTextCapacity];

void Log(const std::string& line)
{
    OutputDebugStringA(("stringtable.xfr: " + line + "\n").c_str());
}

// Takes the size by seeking to the end and checks it before the buffer grows. The sign test comes
// first because ftell answers -1 on failure. An empty file succeeds with an empty buffer.
bool ReadFileBounded(FILE* f, std::vector<uint8_t>& out)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(f);
    if (size < 0 || static_cast<size_t>(size) > kMaxStringTableFileSize || std::fseek(f, 0, SEEK_SET) != 0)
        return false;
    out.resize(static_cast<size_t>(size));
    return std::fread(out.data(), 1, out.size(), f) == out.size();
}
}

bool ParseStringTable(const uint8_t* data, size_t size, std::vector<cStringTableEntry>& out, std::string& error)
{
    out.clear();
    cByteReader in(data, size);
    int32_t count = 0;
    if (!in.ReadS32(count)) {
        error = "no count";
        return false;
    }
    if (count <= 0) {
        error = "count " + std::to_string(count) + " is not above 0";
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        if (!in.ReadS32(length)) {
            error = "entry " + std::to_string(i) + " of " + std::to_string(count) + " is missing";
            return false;
        }
        // Checked before the resize, so a damaged length allocates nothing, and the ReadBytes
        // below needs no check of its own.
        if (length < 0 || static_cast<size_t>(length) > in.Remaining()) {
            error = "entry " + std::to_string(i) + ": key length " + std::to_string(length) + " exceeds the file";
            return false;
        }
        cStringTableEntry e;
        e.key.resize(static_cast<size_t>(length));
        in.ReadBytes(e.key.data(), e.key.size());
        if (!in.ReadS32(e.id)) {
            error = "entry " + std::to_string(i) + ": id cut short";
            return false;
        }
        // The id has already been read, so the reader stands at the next entry when this one is
        // skipped. A key of 999 bytes is kept, one of 1000 is not.
        if (length >= kMaxTokenKeyBytes) {
            Log("entry " + std::to_string(i) + ": key of " + std::to_string(length) + " bytes refused");
            continue;
        }
        out.push_back(std::move(e));
    }
    return true;
}

// An entry with the key "AB" takes 4 + 2 + 4 = 10 bytes, so a table of that one entry is 14 bytes.
// An empty list gives a count of 0, which ParseStringTable refuses.
std::vector<uint8_t> WriteStringTable(const std::vector<cStringTableEntry>& entries)
{
    cByteWriter w;
    w.WriteS32(static_cast<int32_t>(entries.size()));
    for (const cStringTableEntry& e : entries) {
        w.WriteS32(static_cast<int32_t>(e.key.size()));
        w.WriteBytes(e.key.data(), e.key.size());
        w.WriteS32(e.id);
    }
    return w.Take();
}

void AddTokenId(const char16_t* pKey, int32_t iId)
{
    if (pKey)
        TokenTable().Insert(cNameHashKey(pKey), iId);
}

// An id stored as 0 looks the same to the caller as a missing key.
int32_t LookupTokenId(const char16_t* pKey)
{
    int32_t id = 0;
    if (!pKey || !TokenTable().Find(cNameHashKey(pKey), id))
        return 0;
    return id;
}

void ClearTokenTable()
{
    TokenTable().RemoveAll();
}

bool ReadStringTable(const char16_t* pFolder)
{
    // Emptied before the file is looked for, so no keys of an earlier library survive a missing
    // file.
    ClearTokenTable();
    FILE* f = nullptr;
    if (pFolder && *pFolder)
        f = OsFileOpen((std::u16string(pFolder) + u"stringtable.xfr").c_str(), u"rb");
    if (!f)
        f = OsFileOpen(u"stringtable.xfr", u"rb");
    if (!f)
        return false;
    std::vector<uint8_t> bytes;
    const bool read = ReadFileBounded(f, bytes);
    std::fclose(f);
    if (!read) {
        Log("cannot be read");
        return false;
    }
    std::vector<cStringTableEntry> entries;
    std::string error;
    const bool whole = ParseStringTable(bytes.data(), bytes.size(), entries, error);
    if (!whole)
        Log(error + (entries.empty() ? "" : "; the " + std::to_string(entries.size()) + " entries before it are kept"));
    std::u16string key;
    for (const cStringTableEntry& e : entries) {
        key.clear();
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        for (char c : e.key)
            key.push_back(Cp1252ToU16Char(static_cast<unsigned char>(c)));
        AddTokenId(key.c_str(), e.id);
    }
    return whole;
}

void SetTextLibraryName(const char16_t* pName)
{
    // The old copy is freed before pName is read, so pName must not be the pointer from
    // GetTextLibraryName.
    g_pTextLibraryName.reset();
    if (!pName)
        return;
    const size_t n = WStrLen(pName);
    g_pTextLibraryName = std::make_unique<char16_t[]>(n + 1);
    WStrCopy(g_pTextLibraryName.get(), n + 1, pName);
}

const char16_t* GetTextLibraryName()
{
    return g_pTextLibraryName.get();
}

HMODULE GetTextLibraryHandle()
{
    return g_hTextLibrary;
}

void LoadTextLibraryFile(const char16_t* pFileName, const char16_t* pFolder)
{
    if (g_hTextLibrary) {
        OsFreeLibrary(g_hTextLibrary);
        g_hTextLibrary = nullptr;
    }
    // A null name leaves here, with the token table and the remembered name untouched.
    if (!pFileName)
        return;
    SetTextLibraryName(pFileName);
    // A relative name is looked for beside the project first.
    const char16_t c = *pFileName;
    // "C:\a.dll" and "\a.dll" count as rooted. Testing c first keeps an empty name from being read
    // past its terminator. The folder is joined as it stands, so it must end in a separator.
    const bool rooted = c == u'\\' || c == u'/' || (c && pFileName[1] == u':');
    if (pFolder && *pFolder && !rooted)
        g_hTextLibrary = OsLoadLibrary((std::u16string(pFolder) + pFileName).c_str());
    if (!g_hTextLibrary)
        g_hTextLibrary = OsLoadLibrary(pFileName);
    ReadStringTable(pFolder);
}

void FreeTextLibrary()
{
    LoadTextLibraryFile(nullptr);
    SetTextLibraryName(nullptr);
}

const char16_t* ResolveTokenText(const char16_t* pKey)
{
    if (!pKey)
        return nullptr;
    const int32_t id = LookupTokenId(pKey);
    // The test for above 0 drops both a missing key and a negative id before the cast to unsigned.
    if (id > 0 && OsLoadString(g_hTextLibrary, static_cast<UINT>(id), g_TokenText, kTokenTextCapacity) != 0)
        return g_TokenText;
    return nullptr;
}
