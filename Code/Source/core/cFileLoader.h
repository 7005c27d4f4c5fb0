// Whole-file loads: from a loose file on disk or, through the fallback hook,
// from a mounted archive. Loose files always win.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// cFileLoader flags.
enum : uint32_t
{
    FILELOADER_LOAD = 1,           // load the file
    FILELOADER_ADD_ZERO = 2,       // append a zero byte after the data
    FILELOADER_CALLER_BUFFER = 4,  // the data lies in the caller's buffer (set by the loader)
    FILELOADER_CUT_TO_BUFFER = 8,  // with a caller's buffer, cut the file to what fits into it
};

// cFileLoader status.
enum : int32_t
{
    FILELOADER_NOTHING = 0,
    FILELOADER_NOT_FOUND = 1,      // the file could not be opened (or read)
    FILELOADER_NO_MEMORY = 2,
    FILELOADER_LOADED = 3,
};

class cFileLoader;

// The fallback hook: the arguments of cFileLoader::Open, the hook's context
// word and the search folder (null when none). True when loaded.
using cFileLoaderHook = bool (*)(cFileLoader& loader, const char16_t* pPath, uint32_t flags, uint8_t* pBuffer,
                                 int32_t bufferSize, int32_t archiveIndex, uintptr_t context,
                                 const char16_t* pSearchFolder);

class cFileLoader {
public:
    cFileLoader() = default;
    ~cFileLoader() { Release(); }
    cFileLoader(const cFileLoader&) = delete;
    cFileLoader& operator=(const cFileLoader&) = delete;

    // Loads through the fallback hook when one is installed, else from disk.
    // The result is read from the status.
    void Open(const char16_t* pPath, uint32_t flags, uint8_t* pBuffer, int32_t bufferSize, int32_t archiveIndex);

    // Loads a loose file (the archive index is not used). Data that fits in
    // the caller's buffer (with the zero byte of FILELOADER_ADD_ZERO) lands
    // there, else in a new allocation. A file that cannot be opened or read
    // in full gives status 1. True when the status is 3.
    bool LoadFromDisk(const char16_t* pPath, uint32_t flags, uint8_t* pBuffer, int32_t bufferSize,
                      int32_t archiveIndex, const char16_t* pSearchFolder);

    // Frees the data unless it lies in the caller's buffer.
    void Release();

    bool OpenFailed() const { return m_iStatus == FILELOADER_NOT_FOUND; }
    int32_t Status() const { return m_iStatus; }
    int32_t Size() const { return m_iSize; }
    uint32_t Flags() const { return m_uFlags; }
    const uint8_t* Data() const { return m_pData; }
    uint8_t* Data() { return m_pData; }

    // Copies up to itemSize * itemCount bytes from the read position and
    // returns the number of whole items copied. When fewer bytes remain but
    // at least one whole item, every remaining byte is copied; with less than
    // one whole item left nothing is. 0 when nothing is loaded.
    size_t Read(void* pDestination, size_t itemSize, size_t itemCount);

    // The next line with its ending (CR, LF, CR LF or LF CR), each byte
    // widened; at most capacity - 1 characters are stored (the rest of the
    // line is skipped), always terminated. Null at the end of the data, with
    // nothing loaded, a null destination or a capacity below 1.
    char16_t* ReadLine(char16_t* pDestination, int32_t capacity);

    // Process-wide configuration.
    static void SetFallbackHook(cFileLoaderHook hook, uintptr_t context = 0);
    // A folder tried when a path cannot be opened as given; null or "" for none.
    static void SetSearchFolder(const char16_t* pFolder);

private:
    friend bool OpenFromArchives(cFileLoader&, const char16_t*, uint32_t, uint8_t*, int32_t, int32_t, uintptr_t,
                                 const char16_t*);

    uint8_t* m_pData = nullptr;
    int32_t m_iStatus = FILELOADER_NOTHING;
    int32_t m_iSize = 0;
    uint32_t m_uFlags = 0;
    int32_t m_iReadPos = 0;
};

// The fallback hook of the game: the loose file first, else the member of
// archive archiveIndex (cArchiveList::Global) named by the path's file name
// and extension, folders dropped. An archive member always lands in a new
// buffer; with FILELOADER_ADD_ZERO a zero byte follows it.
bool OpenFromArchives(cFileLoader& loader, const char16_t* pPath, uint32_t flags, uint8_t* pBuffer,
                      int32_t bufferSize, int32_t archiveIndex, uintptr_t context, const char16_t* pSearchFolder);

// Opens the path for binary reading; when that fails and a search folder is
// given, tries the path joined to the folder. Null when neither opens.
FILE* OpenWithSearchFolder(const char16_t* pPath, const char16_t* pSearchFolder);

// The folder, then ":\" when the folder is one character (a drive letter),
// else "\" unless the folder ends in "\" or "/", then the path.
std::u16string JoinSearchPath(const char16_t* pPath, const char16_t* pFolder);

// True when the file can be opened for binary reading; false for a null path.
bool FileExists(const char16_t* pPath);

// Helpers of the file loading code.
// The length of an open file; false when it cannot be told.
bool GetFileLength(FILE* pFile, uint64_t& length);
// Reads exactly size bytes; false on a short read.
bool ReadFileBytes(FILE* pFile, void* pData, size_t size);
// Writes one formatted line to the debugger output.
void FileLoadLog(const char16_t* pFormat, ...);
