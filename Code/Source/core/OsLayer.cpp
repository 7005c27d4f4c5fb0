/*
 * Gives the program Windows-style file, search, library and text calls on Linux. Paths that must
 * reach the disk are first joined to the shared current folder by FromCurrent, then handed to
 * cFileSystem, which normalises them or finds the native file. A search is listed in full when it
 * starts and stays in a table under its handle until it is closed. Libraries sit in a second table
 * holding both system and text libraries, where a handle lasts until its loads have been matched
 * by frees. The current folder and the search table each have their own mutex.
 */
#include "core/OsLayer.h"

#include "core/FileSystem.h"
#include "core/TextLibrary.h"
#include "core/TextUtil.h"
#include "platform/win/WinApi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------
// The current folder (see OsLayer.h): a normalised game path, "" for the root.

std::mutex g_cwdMutex;
std::u16string g_cwd;

// Returns a copy, so the caller can go on using the text after the lock is released. The mutex is
// not recursive, so neither this nor FromCurrent may be called while g_cwdMutex is held.
std::u16string CurrentFolder()
{
    std::lock_guard lock(g_cwdMutex);
    return g_cwd;
}

bool IsSep(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// A drive letter counts as rooted even without a separator behind it, so "C:x.txt" is never joined
// to the current folder.
bool IsRooted(std::u16string_view p)
{
    if (!p.empty() && IsSep(p[0]))
        return true;
    return p.size() >= 2 && p[1] == u':' && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'));
}

// The game path of a path given to the layer: from the root, or from the current folder.
std::u16string FromCurrent(std::u16string_view p)
{
    // The result is only joined, not normalised: "." and ".." are still in it and are left to
    // cFileSystem. With the current folder "Dialogs", "x.bmp" becomes "Dialogs\x.bmp" while
    // "\x.bmp" stays as it is.
    if (IsRooted(p))
        return std::u16string(p);
    const std::u16string cwd = CurrentFolder();
    // At the root nothing is put in front, as a leading "\" is not part of the normalised form.
    if (cwd.empty())
        return std::u16string(p);
    std::u16string r = cwd;
    r.push_back(u'\\');
    r.append(p);
    return r;
}

// Turns null into an empty view, so callers need no check of their own. The view points into the
// caller's buffer and must not outlive it.
std::u16string_view View(const char16_t* s)
{
    return s ? std::u16string_view(s, WStrLen(s)) : std::u16string_view();
}

// Copies text into buf (capacity characters); false when it does not fit.
bool CopyOut(char16_t* buf, size_t capacity, std::u16string_view text)
{
    // The + 1 is room for the terminator: a text of 5 characters needs a capacity of 6. On failure
    // the buffer is left untouched, and a capacity of 0 always fails.
    if (!buf || text.size() + 1 > capacity)
        return false;
    std::memcpy(buf, text.data(), text.size() * sizeof(char16_t));
    buf[text.size()] = 0;
    return true;
}

// Copies at most limit - 1 characters of [from, to) and terminates.
void CopyPart(char16_t* out, size_t limit, const char16_t* from, const char16_t* to)
{
    if (!out)
        return;
    size_t n = static_cast<size_t>(to - from);
    // limit counts the terminator and must be at least 1, or limit - 1 would wrap round. Passing
    // from equal to to writes an empty text, which OsSplitPath uses for missing parts.
    if (n > limit - 1)
        n = limit - 1;
    std::memcpy(out, from, n * sizeof(char16_t));
    out[n] = 0;
}

// ---------------------------------------------------------------------------
// File searches

struct sSearch
{
    std::u16string folder; // normalised game path of the searched folder
    std::vector<cDirEntry> matches;
    // Index of the match OsFindNext hands out next; equal to matches.size() when the search is
    // used up.
    size_t next = 0;
};

// Guards both the table and the handle counter below.
std::mutex g_findMutex;
std::map<intptr_t, sSearch> g_searches;
intptr_t g_nextHandle = 1; // never reused, so a stale handle finds nothing

// Fills the record in two passes: first from the directory listing, then from statx on the native
// file. If the file can no longer be resolved or queried, the listing's values stay, so a search
// does not fail because a file has vanished meanwhile.
void FillFindData(const std::u16string& folder, const cDirEntry& e, OsFindData* out)
{
    if (!out)
        return;
    *out = OsFindData{};
    WStrCopy(out->name, OS_MAX_PATH, std::u16string_view(e.name));
    out->size = e.size;
    out->time_write = out->time_access = out->time_create = e.writeTime;
    out->attrib = e.isDirectory ? OS_A_SUBDIR : OS_A_ARCH;
    if (!e.name.empty() && e.name[0] == u'.')
        out->attrib |= OS_A_HIDDEN;
    // The entry holds a bare name, so it is joined to the searched folder to find the native file;
    // the root folder is "" and gets no separator.
    std::u16string game = folder;
    if (!game.empty())
        game.push_back(u'\\');
    game += e.name;
    std::string native;
    if (!cFileSystem::ResolveRead(game, native))
        return;
    struct statx stx;
    if (statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx) == 0) {
        out->time_access = stx.stx_atime.tv_sec;
        out->time_write = stx.stx_mtime.tv_sec;
        // Not every file system records a birth time. The returned mask tells whether it was
        // filled in; without it the write time is used.
        out->time_create = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime.tv_sec : stx.stx_mtime.tv_sec;
        // Read-only is judged by the owner's write bit alone, not by whether this process could
        // write the file.
        if (!(stx.stx_mode & S_IWUSR))
            out->attrib |= OS_A_RDONLY;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Files and folders

FILE* OsFileOpen(const char16_t* name, const char16_t* mode)
{
    if (!name || !*name || !mode)
        return nullptr;
    const std::string m = NarrowToBytes(View(mode));
    return cFileSystem::Open(FromCurrent(View(name)), m.c_str());
}

int64_t OsFileSize(const char16_t* name)
{
    if (!name || !*name)
        return -1;
    return cFileSystem::FileSize(FromCurrent(View(name)));
}

int OsMakeDirectory(const char16_t* path)
{
    if (!path || !*path)
        return 0;
    return cFileSystem::MakeDirectory(FromCurrent(View(path))) ? 1 : 0;
}

void OsRenameFile(const char16_t* oldName, const char16_t* newName)
{
    if (!oldName || !newName)
        return;
    cFileSystem::Rename(FromCurrent(View(oldName)), FromCurrent(View(newName)));
}

int OsChangeDirectory(const char16_t* path)
{
    if (!path || !*path)
        return -1;
    // Normalising and the folder check run before the lock is taken: FromCurrent locks the same
    // mutex, and a failure must leave the old folder in place.
    std::u16string normal;
    if (!cFileSystem::NormalizePath(FromCurrent(View(path)), normal))
        return -1;
    if (!cFileSystem::IsDirectory(normal))
        return -1;
    std::lock_guard lock(g_cwdMutex);
    g_cwd = std::move(normal);
    return 0;
}

char16_t* OsGetCurrentDirectory(char16_t* buffer, int capacity)
{
    // The stored folder has no leading separator; adding one gives the rooted form, so the root ""
    // becomes "\" and "Dialogs" becomes "\Dialogs".
    std::u16string text = u"\\" + CurrentFolder();
    if (!buffer) {
        size_t n = capacity > 0 ? static_cast<size_t>(capacity) : 0;
        // The capacity is only a minimum for an allocated buffer. It grows to fit the text, so the
        // CopyOut below cannot fail.
        if (n < text.size() + 1)
            n = text.size() + 1;
        buffer = static_cast<char16_t*>(std::malloc(n * sizeof(char16_t)));
        if (!buffer)
            return nullptr;
        CopyOut(buffer, n, text);
        return buffer;
    }
    if (capacity <= 0 || !CopyOut(buffer, static_cast<size_t>(capacity), text))
        return nullptr;
    return buffer;
}

char16_t* OsFullPath(char16_t* out, const char16_t* path, size_t capacity)
{
    std::u16string normal;
    bool trailing = false;
    if (!path || !*path) {
        normal = CurrentFolder();
    } else {
        const std::u16string_view p = View(path);
        // Remembered here because the stored normalised form is rebuilt below without its closing
        // separator. p is not empty in this branch, which back() requires.
        trailing = IsSep(p.back());
        if (!cFileSystem::NormalizePath(FromCurrent(p), normal))
            return nullptr;
    }
    std::u16string text = u"\\" + normal;
    // The root is already "\" at this point, so a second separator is added only below it: "a\"
    // gives "\a\", but "\" stays "\".
    if (trailing && !normal.empty())
        text.push_back(u'\\');
    if (!out) {
        size_t n = static_cast<size_t>(OS_MAX_PATH);
        if (n < text.size() + 1)
            n = text.size() + 1;
        out = static_cast<char16_t*>(std::malloc(n * sizeof(char16_t)));
        if (!out)
            return nullptr;
        CopyOut(out, n, text);
        return out;
    }
    return CopyOut(out, capacity, text) ? out : nullptr;
}

// Takes a snapshot: the folder is listed and filtered once, and OsFindNext only walks the stored
// matches. Files created later do not show up. The handle stays in the table, even after the last
// match, until OsFindClose is called.
intptr_t OsFindFirst(const char16_t* pattern, OsFindData* out)
{
    if (!pattern || !*pattern)
        return -1;
    const std::u16string full = FromCurrent(View(pattern));
    // Walks back to just after the last separator, splitting folder from name pattern. For
    // "Scenarios\*.scn" cut ends at 10, giving the folder "Scenarios\" and the pattern "*.scn".
    // Wildcards therefore work only in the last part.
    size_t cut = full.size();
    while (cut > 0 && !IsSep(full[cut - 1]))
        --cut;
    // A drive without a separator ("C:*.txt") belongs to the folder part.
    if (cut == 0 && full.size() >= 2 && full[1] == u':')
        cut = 2;
    const std::u16string_view namePattern = std::u16string_view(full).substr(cut);
    // A pattern ending in a separator names a folder and has nothing to match.
    if (namePattern.empty())
        return -1;
    sSearch search;
    if (!cFileSystem::NormalizePath(std::u16string_view(full).substr(0, cut), search.folder))
        return -1;
    std::vector<cDirEntry> entries;
    if (!cFileSystem::ListDirectory(search.folder, entries))
        return -1;
    for (cDirEntry& e : entries) {
        if (cFileSystem::MatchWildcard(namePattern, e.name))
            search.matches.push_back(std::move(e));
    }
    if (search.matches.empty())
        return -1;
    // Must come before the search is moved into the table, as it reads the folder and the first
    // match. It also keeps the file query outside the lock. next starts at 1 because match 0 is
    // delivered here.
    FillFindData(search.folder, search.matches[0], out);
    search.next = 1;
    std::lock_guard lock(g_findMutex);
    const intptr_t handle = g_nextHandle++;
    g_searches.emplace(handle, std::move(search));
    return handle;
}

int OsFindNext(intptr_t handle, OsFindData* out)
{
    std::u16string folder;
    cDirEntry entry;
    {
        // The entry is copied out and the position advanced under the lock; the slower file query
        // then runs without it. Even if another thread closes the search in between, the copies
        // stay valid.
        std::lock_guard lock(g_findMutex);
        auto it = g_searches.find(handle);
        if (it == g_searches.end() || it->second.next >= it->second.matches.size())
            return -1;
        folder = it->second.folder;
        entry = it->second.matches[it->second.next++];
    }
    FillFindData(folder, entry, out);
    return 0;
}

int OsFindClose(intptr_t handle)
{
    std::lock_guard lock(g_findMutex);
    return g_searches.erase(handle) ? 0 : -1;
}

// Works on the text alone and never looks at the disk. "C:\a\b.txt" gives "C:", "\a\", "b" and
// ".txt".
void OsSplitPath(const char16_t* path, char16_t* drive, char16_t* dir, char16_t* fname, char16_t* ext)
{
    if (!path)
        path = u"";
    const char16_t* p = path;
    if (p[0] && p[1] == u':') {
        CopyPart(drive, OS_MAX_DRIVE, p, p + 2);
        p += 2;
    } else {
        CopyPart(drive, OS_MAX_DRIVE, p, p);
    }
    // lastSlash points one past the separator, so the folder part includes it and the name starts
    // there.
    const char16_t* lastSlash = nullptr;
    const char16_t* dot = nullptr;
    const char16_t* q = p;
    for (; *q; ++q) {
        if (IsSep(*q))
            lastSlash = q + 1;
        else if (*q == u'.')
            dot = q;
    }
    const char16_t* end = q;
    if (lastSlash) {
        CopyPart(dir, OS_MAX_DIR, p, lastSlash);
        p = lastSlash;
    } else {
        CopyPart(dir, OS_MAX_DIR, p, p);
    }
    // A dot before the name belongs to a folder and is ignored: "a.b\c" has the name "c" and no
    // extension. A name such as ".txt" gives an empty name and the extension ".txt".
    if (dot && dot >= p) {
        CopyPart(fname, OS_MAX_FNAME, p, dot);
        CopyPart(ext, OS_MAX_EXT, dot, end);
    } else {
        CopyPart(fname, OS_MAX_FNAME, p, end);
        CopyPart(ext, OS_MAX_EXT, end, end);
    }
}

void OsMakePath(char16_t* out, const char16_t* drive, const char16_t* dir, const char16_t* fname,
                const char16_t* ext)
{
    if (!out)
        return;
    std::u16string r;
    if (drive && *drive) {
        // Only the first character is used, so "C" and "C:" give the same result.
        r.push_back(drive[0]);
        r.push_back(u':');
    }
    if (dir && *dir) {
        r.append(dir);
        if (!IsSep(r.back()))
            r.push_back(u'\\');
    }
    if (fname)
        r.append(fname);
    if (ext && *ext) {
        if (ext[0] != u'.')
            r.push_back(u'.');
        r.append(ext);
    }
    WStrCopy(out, OS_MAX_PATH, std::u16string_view(r));
}

bool OsGetDiskFreeSpace(const char16_t* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                        DWORD* totalClusters)
{
    std::string native;
    const std::u16string game = (root && *root) ? FromCurrent(View(root)) : CurrentFolder();
    if (!cFileSystem::ResolveRead(game, native))
        return false;
    struct statvfs vfs;
    if (statvfs(native.c_str(), &vfs) != 0)
        return false;
    uint64_t block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    // Reports 512-byte sectors where the block size allows it: a block of 4096 gives 8 sectors of
    // 512, a block of 1000 gives one sector of 1000. A block size of 0 falls back to 512 and one
    // sector, which also keeps the division below from dividing by zero.
    uint64_t sector = (block >= 512 && block % 512 == 0) ? 512 : (block ? block : 512);
    // DWORD holds 32 bits, so larger counts are held at the maximum instead of wrapping to a small
    // number.
    auto cap = [](uint64_t v) { return static_cast<DWORD>(v > 0xFFFFFFFFull ? 0xFFFFFFFFull : v); };
    if (bytesPerSector)
        *bytesPerSector = cap(sector);
    if (sectorsPerCluster)
        *sectorsPerCluster = cap(block / sector ? block / sector : 1);
    if (freeClusters)
        *freeClusters = cap(vfs.f_bavail);
    if (totalClusters)
        *totalClusters = cap(vfs.f_blocks);
    return true;
}

// ---------------------------------------------------------------------------
// Libraries and resources

namespace {
// Loaded libraries; a module handle is its index + 1. The system loader counts
// loads of the same library, and so does the table. A text library (a data file,
// see TextLibrary.h) has no system handle: its entry holds its texts instead.
struct LoadedLibrary {
    void* library = nullptr;
    // Loads not yet matched by OsFreeLibrary; at 0 the slot is cleared for reuse.
    int loads = 0;
    std::map<uint32_t, std::u16string> texts;
    // Marks the slot as taken although library is null; without it FreeSlot would give the slot
    // away.
    bool textLibrary = false;
};
std::vector<LoadedLibrary> g_Libraries;

// Reuses the first empty slot before growing the table. Entries are never erased, since that would
// shift the indexes behind the handles in use. Growing may move the entries, so references into
// the table must be taken after this call.
size_t FreeSlot()
{
    for (size_t i = 0; i < g_Libraries.size(); ++i) {
        if (!g_Libraries[i].library && !g_Libraries[i].textLibrary)
            return i;
    }
    g_Libraries.emplace_back();
    return g_Libraries.size() - 1;
}

// Turns a dlopen result into a handle. dlopen returns the same pointer for a library that is
// already open, so a repeated load finds its entry, raises the count and gives the same handle
// again.
HMODULE ModuleHandle(void* library)
{
    if (!library)
        return nullptr;
    for (size_t i = 0; i < g_Libraries.size(); ++i) {
        if (g_Libraries[i].library == library) {
            ++g_Libraries[i].loads;
            return HMODULE(static_cast<uint32_t>(i + 1));
        }
    }
    const size_t free = FreeSlot();
    g_Libraries[free] = {library, 1, {}, false};
    return HMODULE(static_cast<uint32_t>(free + 1));
}

// Gives null for a text library as well, so symbol and file name lookups fail for it without a
// separate check.
void* LibraryOf(HMODULE module)
{
    if (!module || module.value > g_Libraries.size())
        return nullptr;
    // Handles start at 1 so that 0 can mean no module; hence the - 1.
    return g_Libraries[module.value - 1].library;
}

const LoadedLibrary* TextLibraryOf(HMODULE module)
{
    if (!module || module.value > g_Libraries.size() || !g_Libraries[module.value - 1].textLibrary)
        return nullptr;
    return &g_Libraries[module.value - 1];
}

// A text library file becomes a module of its own on every load (each load reads
// the file again, as a newly built library would be). Null, with a line on the
// debugger output, when the file is refused.
HMODULE LoadTextLibraryModule(const std::string& native, const std::vector<uint8_t>& bytes)
{
    std::vector<cTextLibraryEntry> entries;
    std::string error;
    // Parsing comes before a slot is taken, so a refused file leaves the table unchanged.
    if (!ParseTextLibrary(bytes.data(), bytes.size(), entries, error)) {
        OutputDebugStringA(("OsLoadLibrary: " + native + ": " + error + "\n").c_str());
        return nullptr;
    }
    const size_t free = FreeSlot();
    LoadedLibrary& slot = g_Libraries[free];
    slot = {};
    slot.textLibrary = true;
    slot.loads = 1;
    // emplace keeps an existing key: if an id occurs twice, the first text stays.
    for (cTextLibraryEntry& e : entries)
        slot.texts.emplace(e.id, std::move(e.text));
    return HMODULE(static_cast<uint32_t>(free + 1));
}

// Reads the file when it starts as a text library; false for any other file.
bool ReadTextLibraryFile(const std::string& native, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return false;
    char magic[4] = {};
    // The first four bytes decide, so an ordinary library is recognised as such without being read
    // whole.
    const bool isText = std::fread(magic, 1, 4, f) == 4 && IsTextLibrary(reinterpret_cast<uint8_t*>(magic), 4);
    bool ok = false;
    if (isText && std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        // The size limit is checked before the buffer is allocated, so an oversized file costs no
        // memory.
        if (size >= 0 && static_cast<size_t>(size) <= kTextLibraryMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<size_t>(size));
            ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        }
    }
    std::fclose(f);
    if (isText && !ok) {
        // A text library that cannot be read whole is refused, never handed to dlopen.
        bytes.clear();
        // True means "treat as a text library", not "read successfully". The caller then passes
        // the emptied buffer to the parser.
        return true;
    }
    return isText;
}
}

HMODULE OsLoadLibrary(const char16_t* name)
{
    if (!name || !*name)
        return nullptr;
    const std::u16string_view n = View(name);
    std::string native;
    // A folder of that name does not count as a find; the name then goes on to the search by the
    // system loader below.
    if (cFileSystem::ResolveRead(FromCurrent(n), native) && !cFileSystem::IsDirectory(FromCurrent(n))) {
        std::vector<uint8_t> bytes;
        if (ReadTextLibraryFile(native, bytes))
            return LoadTextLibraryModule(native, bytes);
        // RTLD_NOW resolves the symbols at load time, so a missing one makes the load fail here
        // rather than at a later call. RTLD_LOCAL keeps the library's symbols from serving
        // libraries loaded afterwards.
        return ModuleHandle(dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL));
    }
    bool bare = true;
    for (char16_t c : n) {
        if (IsSep(c) || c == u':')
            bare = false;
    }
    // A name with a folder or drive is a game path. dlopen would take it as a native path, so it
    // ends here when cFileSystem did not find it.
    if (!bare)
        return nullptr;
    return ModuleHandle(dlopen(U16ToUtf8(n).c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* OsGetProcAddress(HMODULE module, const char* name)
{
    void* library = LibraryOf(module);
    if (!library || !name)
        return nullptr;
    return dlsym(library, name);
}

// A slot emptied here is handed out again by a later load, so a handle must not be used after its
// last free: the same number may then mean another library.
bool OsFreeLibrary(HMODULE module)
{
    if (TextLibraryOf(module)) {
        LoadedLibrary& entry = g_Libraries[module.value - 1];
        // Clearing the whole entry drops the texts along with the text library mark.
        if (--entry.loads == 0)
            entry = {};
        return true;
    }
    void* library = LibraryOf(module);
    // The count goes down only when dlclose succeeds, which keeps it in step with the loader's own
    // count.
    if (!library || dlclose(library) != 0)
        return false;
    LoadedLibrary& entry = g_Libraries[module.value - 1];
    if (--entry.loads == 0)
        entry.library = nullptr;
    return true;
}

DWORD OsGetModuleFileName(HMODULE module, char16_t* buffer, DWORD size)
{
    std::string native;
    if (!module) {
        char buf[4096];
        // readlink does not terminate its result, so the returned length is used to build the
        // string.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return 0;
        native.assign(buf, static_cast<size_t>(n));
    } else {
        link_map* lm = nullptr;
        void* library = LibraryOf(module);
        if (!library || dlinfo(library, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !lm->l_name || !*lm->l_name)
            return 0;
        native = lm->l_name;
    }
    if (!buffer || size == 0)
        return 0;
    const std::u16string w = Utf8ToU16(native);
    // A text of exactly size characters counts as too long, as the terminator needs a place.
    // Returning size tells the caller that the path was cut, since a complete one returns less.
    if (w.size() >= size) {
        WStrCopy(buffer, size, std::u16string_view(w));
        return size;
    }
    WStrCopy(buffer, size, std::u16string_view(w));
    return static_cast<DWORD>(w.size());
}

int OsLoadString(HMODULE module, UINT id, char16_t* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    // Emptied first, so the failure returns below leave a valid empty text.
    buffer[0] = 0;
    const LoadedLibrary* library = TextLibraryOf(module);
    if (!library)
        return 0;
    const auto it = library->texts.find(id);
    if (it == library->texts.end())
        return 0;
    // As LoadStringW: at most capacity - 1 characters, always terminated.
    const size_t n = std::min(it->second.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(it->second.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

DWORD OsGetFileVersionInfoSize(const char16_t*, DWORD* handle)
{
    if (handle)
        *handle = 0;
    return 0;
}

bool OsGetFileVersionInfo(const char16_t*, DWORD, DWORD, void*)
{
    return false;
}

bool OsVerQueryValue(const void*, const char16_t*, void** out, UINT* outLength)
{
    if (out)
        *out = nullptr;
    if (outLength)
        *outLength = 0;
    return false;
}

// ---------------------------------------------------------------------------
// Dialog and drawing calls: the window layer is built in another issue.

LRESULT OsSendDlgItemMessage(HWND, int, UINT, WPARAM, LPARAM)
{
    return 0;
}

UINT OsGetDlgItemText(HWND, int, char16_t* buffer, int capacity)
{
    if (buffer && capacity > 0)
        buffer[0] = 0;
    return 0;
}

void OsSetDlgItemText(HWND, int, const char16_t*) {}

void OsDrawText(HDC, const char16_t*, int, RECT*, UINT) {}

void OsGetTextExtentExPoint(HDC, const char16_t*, int, int, int* fit, int*, SIZE* size)
{
    if (fit)
        *fit = 0;
    if (size)
        *size = SIZE{0, 0};
}

// ---------------------------------------------------------------------------
// Text helpers

size_t StripFileExtension(char16_t* text)
{
    if (!text)
        return 0;
    const size_t len = WStrLen(text);
    for (size_t i = 0; i < len; ++i) {
        if (text[i] == u'.') {
            text[i] = 0;
            break;
        }
    }
    return len;
}

bool IsDigitString(const char16_t* text)
{
    if (!text)
        return false;
    for (; *text; ++text) {
        if (*text < u'0' || *text > u'9')
            return false;
    }
    return true;
}

bool IsBlankString(const char16_t* text)
{
    if (!text)
        return true;
    for (; *text; ++text) {
        if (*text != u' ')
            return false;
    }
    return true;
}

char* SplitAtToken(char* text, char* output, size_t outputSize, const char* separator)
{
    if (!text)
        return nullptr;
    const size_t len = std::strlen(text);
    // Fixed before the text is changed. Callers get the position behind the original text, even
    // though the remaining text may now be shorter.
    char* const result = text + len + 1;
    const char* hit = (separator && *separator) ? std::strstr(text, separator) : nullptr;
    if (hit) {
        if (output && outputSize) {
            // Clearing the whole buffer also supplies the terminator, since at most outputSize - 1
            // bytes are copied into it.
            std::memset(output, 0, outputSize);
            size_t n = static_cast<size_t>(hit - text);
            if (n > outputSize - 1)
                n = outputSize - 1;
            std::memcpy(output, text, n);
        }
        // With "name(a,b)" and "(" the output becomes "name" and text becomes "a,b)". The
        // remainder overlaps its new place, hence memmove; the + 1 takes the terminator along.
        const char* rest = hit + std::strlen(separator);
        std::memmove(text, rest, std::strlen(rest) + 1);
    } else if (output && outputSize) {
        size_t n = len;
        if (n > outputSize - 1)
            n = outputSize - 1;
        std::memmove(output, text, n);
        output[n] = 0;
    }
    return result;
}

// start and end are indexes of the first and last character, both inclusive. For "foo bar" with a
// space as separator, a caret at 5 gives 4 and 6; a caret at 3, on the space, gives 0 and 2. A
// text of fewer than two characters gives 0 and 0.
bool FindTokenAtColumn(const char16_t* text, int caretColumn, int* start, int* end, const char16_t* separators,
                       const char16_t* quotes)
{
    int s = 0, e = 0;
    const int len = static_cast<int>(WStrLen(text));
    const std::u16string_view seps = View(separators);
    const std::u16string_view quoteSet = View(quotes);
    auto isSep = [&](char16_t c) { return seps.find(c) != std::u16string_view::npos; };

    if (len > 1) {
        int col = caretColumn < 0 ? 0 : caretColumn;
        // A caret behind the end counts as standing on the last character.
        if (col >= len)
            col = len - 1;
        // Left over separators from the caret.
        int i = col;
        while (i >= 0 && isSep(text[i]))
            --i;
        // Only separators lie from the caret to the start of the text, so there is no token; both
        // ends are set to the caret.
        if (i < 0) {
            s = e = col;
        } else {
            // Left to just after the nearest separator: the start.
            s = i;
            while (s > 0 && !isSep(text[s - 1]))
                --s;
            // Right from the start; quotes nest by depth, one open flag per quote character.
            std::vector<bool> open(quoteSet.size(), false);
            int depth = 0;
            // Used when no closing separator follows: the token then runs to the end of the text,
            // as it also does when a quote stays open.
            e = len - 1;
            for (int j = s; j < len; ++j) {
                const char16_t c = text[j];
                const size_t q = quoteSet.find(c);
                if (q != std::u16string_view::npos) {
                    // The same character opens and closes: each occurrence flips its flag and
                    // moves the depth by one.
                    open[q] = !open[q];
                    depth += open[q] ? 1 : -1;
                }
                // A separator ends the token only outside quotes. In a "b c" d with the caret at
                // 2, the space at 4 is skipped because the depth is 1, and the space at 7 ends the
                // token at 6.
                if (isSep(c) && depth <= 0) {
                    e = j - 1;
                    break;
                }
            }
        }
    }
    if (start)
        *start = s;
    if (end)
        *end = e;
    return true;
}
