/*
 * Loads whole files into memory and serves them as raw data, items or text lines. Open hands the
 * request to the installed hook, or straight to LoadFromDisk when there is none; OpenFromArchives
 * is such a hook and tries the disk before a mounted archive. The hook and the search folder are
 * shared by all loaders. The caller-buffer bit in m_uFlags records who owns the data, and Release
 * depends on it. Read and ReadLine advance the same read position, so calls to them can be mixed.
 */
#include "core/cFileLoader.h"

#include "core/GSPlatform.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "core/cArchive.h"
#include "core/cArchiveList.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

namespace {

cFileLoaderHook g_pFallbackHook = nullptr;
uintptr_t g_uFallbackContext = 0;
std::u16string g_SearchFolder;

const char16_t* SearchFolder()
{
    // An unset folder becomes null, the form in which hooks are told there is none.
    return g_SearchFolder.empty() ? nullptr : g_SearchFolder.c_str();
}

} // namespace

bool GetFileLength(FILE* pFile, uint64_t& length)
{
    length = 0;
    const off_t here = ftello(pFile);
    if (here < 0 || fseeko(pFile, 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(pFile);
    // The position is put back before end is judged, so a later read starts where the file stood
    // even if the length could not be told.
    if (fseeko(pFile, here, SEEK_SET) != 0 || end < 0)
        return false;
    length = static_cast<uint64_t>(end);
    return true;
}

bool ReadFileBytes(FILE* pFile, void* pData, size_t size)
{
    return size == 0 || std::fread(pData, 1, size, pFile) == size;
}

void FileLoadLog(const char16_t* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    const std::u16string line = WFormatV(pFormat, args);
    va_end(args);
    GSDebugOutput(line.c_str());
}

void cFileLoader::SetFallbackHook(cFileLoaderHook hook, uintptr_t context)
{
    g_pFallbackHook = hook;
    g_uFallbackContext = context;
}

void cFileLoader::SetSearchFolder(const char16_t* pFolder)
{
    g_SearchFolder = pFolder ? pFolder : u"";
}

void cFileLoader::Open(const char16_t* pPath, uint32_t flags, uint8_t* pBuffer, int32_t bufferSize,
                       int32_t archiveIndex)
{
    // An installed hook replaces the disk load completely; loose files are tried only if the hook
    // calls LoadFromDisk itself.
    if (g_pFallbackHook)
        g_pFallbackHook(*this, pPath, flags, pBuffer, bufferSize, archiveIndex, g_uFallbackContext, SearchFolder());
    else
        LoadFromDisk(pPath, flags, pBuffer, bufferSize, archiveIndex, SearchFolder());
}

bool cFileLoader::LoadFromDisk(const char16_t* pPath, uint32_t flags, uint8_t* pBuffer, int32_t bufferSize,
                               int32_t /*archiveIndex*/, const char16_t* pSearchFolder)
{
    // Must run before m_uFlags is overwritten, because the old caller-buffer bit decides whether
    // the previous data is deleted.
    Release();
    m_pData = nullptr;
    m_iSize = 0;
    m_iReadPos = 0;
    m_iStatus = FILELOADER_NOTHING;
    // If the caller's own bit were kept, Release would take an allocated buffer for a borrowed one
    // and leak it.
    m_uFlags = flags & ~uint32_t{FILELOADER_CALLER_BUFFER}; // only the loader sets it
    const int32_t nul = (flags & FILELOADER_ADD_ZERO) ? 1 : 0;
    if (!(flags & FILELOADER_LOAD))
        return false;

    FILE* pFile = OpenWithSearchFolder(pPath, pSearchFolder);
    if (!pFile) {
        m_iStatus = FILELOADER_NOT_FOUND;
        return false;
    }

    uint64_t length = 0;
    if (!GetFileLength(pFile, length)) {
        std::fclose(pFile);
        FileLoadLog(u"\"%s\": the length of the file cannot be told\r\n", pPath);
        m_iStatus = FILELOADER_NOT_FOUND;
        return false;
    }
    // The limit of INT32_MAX - 1 leaves room for the zero byte, so size + nul cannot overflow.
    if (length > static_cast<uint64_t>(INT32_MAX - 1)) {
        std::fclose(pFile);
        FileLoadLog(u"\"%s\": %llu bytes are too many to load\r\n", pPath, length);
        m_iStatus = FILELOADER_NO_MEMORY;
        return false;
    }
    int32_t size = static_cast<int32_t>(length);
    // With a 64-byte buffer and the zero byte asked for, a 100-byte file is cut to 63 bytes and
    // the zero goes to index 63. A buffer with no room for even one data byte is not cut to, and
    // the whole file goes to a new allocation instead.
    if ((flags & FILELOADER_CUT_TO_BUFFER) && pBuffer && bufferSize > nul && size > bufferSize - nul)
        size = bufferSize - nul;

    if (pBuffer && bufferSize >= size + nul) {
        m_pData = pBuffer;
        m_uFlags |= FILELOADER_CALLER_BUFFER;
    } else {
        m_pData = new (std::nothrow) uint8_t[static_cast<size_t>(size + nul)];
    }

    if (!m_pData) {
        m_iStatus = FILELOADER_NO_MEMORY;
    } else if (!ReadFileBytes(pFile, m_pData, static_cast<size_t>(size))) {
        FileLoadLog(u"\"%s\": short read (%d bytes expected)\r\n", pPath, size);
        // Drops the partly filled data; m_iSize is still 0 here, so the loader reports nothing
        // loaded.
        Release();
        m_iStatus = FILELOADER_NOT_FOUND;
    } else {
        m_iSize = size;
        if (nul)
            m_pData[size] = 0;
        m_iStatus = FILELOADER_LOADED;
    }
    std::fclose(pFile);
    return m_iStatus == FILELOADER_LOADED;
}

void cFileLoader::Release()
{
    // Clearing the pointer and the bit afterwards makes a second call harmless, as when the
    // destructor follows an explicit Release.
    if (!(m_uFlags & FILELOADER_CALLER_BUFFER))
        delete[] m_pData;
    m_pData = nullptr;
    m_uFlags &= ~uint32_t{FILELOADER_CALLER_BUFFER};
}

size_t cFileLoader::Read(void* pDestination, size_t itemSize, size_t itemCount)
{
    if (!m_pData || itemSize == 0 || itemCount == 0)
        return 0;
    const size_t remaining = m_iReadPos < m_iSize ? static_cast<size_t>(m_iSize - m_iReadPos) : 0;
    size_t bytes = 0;
    size_t items = 0;
    // Dividing avoids the overflow that itemSize * itemCount could cause. With 10 bytes left and
    // items of 4, a request for 2 copies 8 bytes and returns 2, while a request for 3 copies all
    // 10 and still returns 2.
    if (itemCount <= remaining / itemSize) {
        bytes = itemSize * itemCount;
        items = itemCount;
    } else if (remaining >= itemSize) {
        bytes = remaining; // a trailing partial item comes along
        items = remaining / itemSize;
    } else {
        return 0;
    }
    std::memcpy(pDestination, m_pData + m_iReadPos, bytes);
    m_iReadPos += static_cast<int32_t>(bytes);
    return items;
}

char16_t* cFileLoader::ReadLine(char16_t* pDestination, int32_t capacity)
{
    if (!m_pData || !pDestination || capacity < 1 || m_iReadPos >= m_iSize)
        return nullptr;
    int32_t stored = 0;
    // The read position moves even when the character no longer fits. With capacity 4, "abcdef"
    // and a line feed store "abc", and the next call starts after the line feed.
    auto take = [&](uint8_t c) {
        if (stored < capacity - 1)
            pDestination[stored++] = c;
        ++m_iReadPos;
    };
    while (m_iReadPos < m_iSize) {
        const uint8_t c = m_pData[m_iReadPos];
        take(c);
        if (c == '\r' || c == '\n') {
            // The other half of a CR LF or LF CR pair belongs to this ending.
            const uint8_t pair = (c == '\r') ? '\n' : '\r';
            // Only the opposite character is joined, so two line feeds in a row end two lines and
            // the empty line between them is kept.
            if (m_iReadPos < m_iSize && m_pData[m_iReadPos] == pair)
                take(pair);
            break;
        }
    }
    pDestination[stored] = 0;
    return pDestination;
}

bool OpenFromArchives(cFileLoader& loader, const char16_t* pPath, uint32_t flags, uint8_t* pBuffer,
                      int32_t bufferSize, int32_t archiveIndex, uintptr_t /*context*/, const char16_t* pSearchFolder)
{
    if (loader.LoadFromDisk(pPath, flags, pBuffer, bufferSize, archiveIndex, pSearchFolder))
        return true;
    // Whenever the disk load fails the archive is asked; a loose file that
    // loads always wins.
    const cArchive* pArchive = cArchiveList::Global().Get(archiveIndex);
    // The status left by the disk load stands when no archive has this index.
    if (!pArchive)
        return false;

    char16_t name[OS_MAX_FNAME];
    char16_t extension[OS_MAX_EXT];
    OsSplitPath(pPath, nullptr, nullptr, name, extension);
    char16_t member[OS_MAX_PATH];
    // The sum must stay below OS_MAX_PATH so that the terminator fits too.
    if (WStrLen(name) + WStrLen(extension) >= OS_MAX_PATH) {
        loader.m_iStatus = FILELOADER_NOT_FOUND; // names no member
        return false;
    }
    WFormatBuf(member, OS_MAX_PATH, u"%s%s", name, extension);

    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data = pArchive->ReadMember(member, size);
    if (!data) {
        loader.m_iStatus = FILELOADER_NOT_FOUND;
        return false;
    }
    if (size > static_cast<uint32_t>(INT32_MAX - 1)) {
        loader.m_iStatus = FILELOADER_NO_MEMORY;
        return false;
    }
    // Writes one byte past the member's data, so the buffer from ReadMember has to be at least
    // size + 1 long.
    if (flags & FILELOADER_ADD_ZERO)
        data[size] = 0;
    // The failed disk load left m_pData null and the caller-buffer bit clear, so nothing is leaked
    // here and Release will delete this array.
    loader.m_pData = data.release();
    loader.m_iSize = static_cast<int32_t>(size);
    loader.m_iStatus = FILELOADER_LOADED;
    return true;
}

FILE* OpenWithSearchFolder(const char16_t* pPath, const char16_t* pSearchFolder)
{
    FILE* pFile = OsFileOpen(pPath, u"rb");
    if (!pFile && pSearchFolder && *pSearchFolder)
        pFile = OsFileOpen(JoinSearchPath(pPath, pSearchFolder).c_str(), u"rb");
    return pFile;
}

std::u16string JoinSearchPath(const char16_t* pPath, const char16_t* pFolder)
{
    std::u16string joined = pFolder ? pFolder : u"";
    // Folder "d" and path "a.txt" give "d:\a.txt", folder "data" gives "data\a.txt", and an empty
    // folder gives "\a.txt". The path is appended as it stands, even if it already names a drive.
    if (joined.size() == 1)
        joined += u":\\";
    else if (joined.empty() || (joined.back() != u'\\' && joined.back() != u'/'))
        joined += u'\\';
    if (pPath)
        joined += pPath;
    return joined;
}

bool FileExists(const char16_t* pPath)
{
    if (!pPath)
        return false;
    // Tests the path exactly as given; neither the search folder nor the archives are consulted,
    // so a file that Open can load may still be reported as absent.
    FILE* pFile = OsFileOpen(pPath, u"rb");
    if (!pFile)
        return false;
    std::fclose(pFile);
    return true;
}
