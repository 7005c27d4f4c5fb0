/*
 * Maps game paths, matched without regard to case, onto two native folder trees and does the file
 * work there. Reads look in the user folder first and then in the installation folder; writes,
 * renames and removals go to the user folder. A path is split into parts, each part is looked up
 * in a cached folder listing, and the native path found is opened, changed or listed. Roots,
 * listings and remembered answers share one state and one mutex, which the helpers taking an
 * sState expect to be held already. Code that changes a folder must drop its listing afterwards.
 */
#include "core/FileSystem.h"

#include "core/TextUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------
// State

// One cached folder listing: folded name -> names on disk (sorted).
struct sListing
{
    // Names that differ only in case, such as README and Readme, share one key, hence the vector.
    std::unordered_map<std::string, std::vector<std::string>> byFolded;
};

// A table that reaches its limit is emptied as a whole; no single entries are picked for removal.
constexpr size_t kMaxCachedFolders = 4096;
constexpr size_t kMaxRememberedPaths = 4096;

// Game paths looked up by a view of their text.
struct sPathHash
{
    using is_transparent = void;
    // With is_transparent and equal_to<>, find takes a view without building a string. The
    // standard guarantees that a string and a view of the same text hash alike.
    size_t operator()(std::u16string_view p) const { return std::hash<std::u16string_view>{}(p); }
};

struct sState
{
    // Guards the members below. It is not recursive, so a method that holds it must not call one
    // that locks it, such as ResolveRead.
    std::mutex mutex;
    // Both roots stay unset until they are first needed or set explicitly.
    std::optional<std::string> install;
    std::optional<std::string> user;
    // Keyed by native folder path. A listing pointer from GetListing holds until its entry is
    // erased or the cache is cleared.
    std::unordered_map<std::string, std::unique_ptr<sListing>> cache;
    // What a game path to read resolved to (empty: found nowhere), kept while
    // the listings it was resolved in stay cached: the same answer without
    // splitting, folding and walking the path again.
    std::unordered_map<std::u16string, std::optional<std::string>, sPathHash, std::equal_to<>> resolved;
    // A folder was read from the disk afresh or could not be read (and so is
    // asked again next time) since this was last cleared.
    bool listingMissed = false;
};

sState& State()
{
    static sState s;
    return s;
}

// ---------------------------------------------------------------------------
// Helpers

// Case folding of an on-disk (UTF-8) name, ASCII and Latin-1.
std::string FoldName(std::string_view name)
{
    // Plain ASCII names are folded byte by byte, which spares the conversion to UTF-16 and back.
    bool ascii = true;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string r(name);
        for (char& c : r) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 0x20);
        }
        return r;
    }
    // Other names are folded as UTF-16, because a letter outside ASCII takes several bytes in
    // UTF-8.
    std::u16string w = Utf8ToU16(name);
    for (char16_t& c : w)
        c = WToLower(c);
    return U16ToUtf8(w);
}

std::string TrimFolder(std::string p)
{
    // "/a/b//" becomes "/a/b"; a lone "/" is kept by the size test.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // A relative folder is fixed to the current directory now, so a later chdir does not move the
    // root. If getcwd fails, it stays relative.
    if (!p.empty() && p[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) {
            std::string abs = cwd;
            if (abs.back() != '/')
                abs.push_back('/');
            p = abs + p;
        }
    }
    return p;
}

std::string DefaultInstallFolder()
{
    if (const char* env = std::getenv("GAME_INSTALL_DIR"); env && *env)
        return TrimFolder(env);
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        std::string exe(buf, static_cast<size_t>(n));
        const size_t slash = exe.rfind('/');
        if (slash == 0)
            return "/";
        if (slash != std::string::npos)
            return exe.substr(0, slash);
    }
    return TrimFolder(".");
}

std::string DefaultUserFolder()
{
    if (const char* env = std::getenv("GAME_USER_DIR"); env && *env)
        return TrimFolder(env);
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return TrimFolder(std::string(xdg) + "/Tessarand");
    std::string home;
    // HOME comes first, then the password database entry of the user, then /tmp.
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = "/tmp";
    }
    return TrimFolder(home + "/.local/share/Tessarand");
}

const std::string& InstallRoot(sState& s)
{
    // Worked out once; a later change of the environment has no effect on the stored root.
    if (!s.install)
        s.install = DefaultInstallFolder();
    return *s.install;
}

const std::string& UserRoot(sState& s)
{
    if (!s.user)
        s.user = DefaultUserFolder();
    return *s.user;
}

std::string Join(const std::string& dir, std::string_view name)
{
    std::string r = dir;
    if (r.empty() || r.back() != '/')
        r.push_back('/');
    r.append(name);
    return r;
}

std::string ParentOf(const std::string& native)
{
    // "/a/b" gives "/a", "/a" gives "/", and "/" gives itself, which is how MakeDirs knows where
    // to stop climbing.
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return native.substr(0, slash);
}

// Splits a game path into UTF-8 components. False when refused.
bool SplitPath(std::u16string_view path, std::vector<std::string>& parts)
{
    parts.clear();
    if (path.size() > cFileSystem::kMaxPathLength)
        return false;
    size_t i = 0;
    // A drive letter is dropped, so C:\Data\x and Data\x name the same file below the roots.
    if (path.size() >= 2 && path[1] == u':' &&
        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')))
        i = 2;
    while (i < path.size()) {
        while (i < path.size() && (path[i] == u'\\' || path[i] == u'/'))
            ++i;
        const size_t start = i;
        while (i < path.size() && path[i] != u'\\' && path[i] != u'/')
            ++i;
        // Only separators were left, as after a trailing slash.
        if (i == start)
            break;
        const std::u16string_view comp = path.substr(start, i - start);
        if (comp == u".")
            continue;
        if (comp == u"..") {
            if (parts.empty())
                return false; // would climb above the root
            // Resolved on the text alone: Data\..\Maps gives Maps whether or not Data exists.
            parts.pop_back();
            continue;
        }
        // The native calls take C strings, where an embedded zero would cut the name short and
        // reach a different file.
        if (comp.find(u'\0') != std::u16string_view::npos)
            return false;
        parts.push_back(U16ToUtf8(comp));
    }
    return true;
}

// Every cached listing is dropped, and with them the paths resolved in them.
void ForgetListings(sState& s)
{
    s.cache.clear();
    s.resolved.clear();
}

// The cached listing of a native folder; null when it cannot be read (not cached).
const sListing* GetListing(sState& s, const std::string& dir)
{
    auto it = s.cache.find(dir);
    if (it != s.cache.end())
        return it->second.get();
    // Set before opendir, so that a fresh read and a failed one both keep ResolveReadRemembered
    // from storing its answer.
    s.listingMissed = true;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return nullptr;
    auto listing = std::make_unique<sListing>();
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        listing->byFolded[FoldName(n)].emplace_back(n);
    }
    closedir(d);
    // readdir gives names in no fixed order; sorting makes the choice of names.front() in
    // FindEntry repeatable.
    for (auto& [key, names] : listing->byFolded)
        std::sort(names.begin(), names.end());
    // Done before the new listing goes in, so that one survives. Pointers from earlier GetListing
    // calls end here.
    if (s.cache.size() >= kMaxCachedFolders)
        ForgetListings(s);
    // Taken before the move below empties the unique_ptr.
    const sListing* r = listing.get();
    s.cache.emplace(dir, std::move(listing));
    return r;
}

// The on-disk name in dir matching name without regard to case.
bool FindEntry(sState& s, const std::string& dir, const std::string& name, std::string& found)
{
    const sListing* l = GetListing(s, dir);
    if (!l)
        return false;
    auto it = l->byFolded.find(FoldName(name));
    if (it == l->byFolded.end())
        return false;
    const auto& names = it->second;
    // An exact spelling wins. Otherwise the first in byte order is taken: with README and Readme
    // on disk, readme finds README.
    if (std::find(names.begin(), names.end(), name) != names.end())
        found = name;
    else
        found = names.front();
    return true;
}

void InvalidateFolder(sState& s, const std::string& dir)
{
    // One listing goes, but all remembered paths do, since they do not record which folders they
    // were resolved through.
    s.cache.erase(dir);
    s.resolved.clear();
}

// Walks parts below root. Returns the number of components found; native receives the
// path of the part that was found.
size_t Walk(sState& s, const std::string& root, const std::vector<std::string>& parts, std::string& native)
{
    native = root;
    size_t i = 0;
    std::string found;
    for (; i < parts.size(); ++i) {
        // A file in the middle of the path also ends the walk, because it cannot be opened as a
        // folder on the next step. For data, maps, x with no x on disk, the result is 2 and native
        // is root/Data/Maps in the disk's spelling.
        if (!FindEntry(s, native, parts[i], found))
            break;
        native = Join(native, found);
    }
    return i;
}

bool IsDir(const std::string& native)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& native)
{
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
    return lstat(native.c_str(), &st) == 0;
}

bool MakeDirs(const std::string& native)
{
    if (IsDir(native))
        return true;
    const std::string parent = ParentOf(native);
    // Climbs to the nearest folder that exists, then creates the missing ones from the top down.
    if (parent != native && !MakeDirs(parent))
        return false;
    // Another process may create the folder between the test and mkdir, so EEXIST is fine when a
    // folder is there.
    return mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsDir(native));
}

bool ResolveReadLocked(sState& s, const std::vector<std::string>& parts, std::string& native)
{
    // The order matters: a file in the user folder hides the installed one of the same name.
    const std::string* roots[2] = {&UserRoot(s), &InstallRoot(s)};
    for (const std::string* root : roots) {
        if (parts.empty()) {
            if (IsDir(*root)) {
                native = *root;
                return true;
            }
            continue;
        }
        std::string p;
        // A partial match is no answer; the next root is tried with the whole path again.
        if (Walk(s, *root, parts, p) == parts.size()) {
            native = std::move(p);
            return true;
        }
    }
    return false;
}

// ResolveReadLocked for a game path, answered from the remembered paths when
// it was resolved before in listings that are still cached. An empty path
// (the root) answers the root only with rootAnswers; it is not remembered.
bool ResolveReadRemembered(sState& s, std::u16string_view path, std::string& native, bool rootAnswers)
{
    // The key is the path text as given, so two spellings of one path have separate entries. An
    // entry without a value is a remembered miss and returns false without a walk.
    if (const auto it = s.resolved.find(path); it != s.resolved.end()) {
        if (!it->second)
            return false;
        native = *it->second;
        return true;
    }
    std::vector<std::string> parts;
    if (!SplitPath(path, parts) || (parts.empty() && !rootAnswers))
        return false;
    if (parts.empty())
        return ResolveReadLocked(s, parts, native);
    // Cleared here so that the flag tells about this walk alone.
    s.listingMissed = false;
    const bool found = ResolveReadLocked(s, parts, native);
    // An answer that asked the disk is not kept: a folder that could not be
    // read is asked again next time, as the walk does.
    if (!s.listingMissed) {
        if (s.resolved.size() >= kMaxRememberedPaths)
            s.resolved.clear();
        // Reached when each listing used came from the cache. The first lookup in a new folder
        // thus only fills the cache, and a later one is remembered. Storing it sooner could keep
        // an answer whose listing is not cached.
        s.resolved.emplace(std::u16string(path), found ? std::optional<std::string>(native) : std::nullopt);
    }
    return found;
}

std::string ResolveWriteLocked(sState& s, const std::vector<std::string>& parts)
{
    // An empty result means failure. The root itself is refused too, since it is no target for a
    // write.
    if (parts.empty())
        return {};
    const std::string& root = UserRoot(s);
    if (!MakeDirs(root))
        return {};
    std::string native;
    // Parts that exist keep their spelling on disk and the rest are taken as given. Writing
    // saves\New\a.sav where only Saves exists gives Saves/New/a.sav: New is created here, while
    // a.sav is left to the caller.
    size_t found = Walk(s, root, parts, native);
    for (size_t i = found; i < parts.size(); ++i) {
        const std::string parent = native;
        native = Join(native, parts[i]);
        if (i + 1 < parts.size()) {
            if (mkdir(native.c_str(), 0755) != 0 && !(errno == EEXIST && IsDir(native)))
                return {};
            // The parent has gained a folder that its cached listing does not show.
            InvalidateFolder(s, parent);
        }
    }
    // Dropped even when nothing was created here, because the caller is about to create or change
    // the last part.
    InvalidateFolder(s, ParentOf(native));
    return native;
}

bool CopyFileContents(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        ssize_t done = 0;
        // write may take fewer bytes than asked for, so the rest is offered again from done.
        while (done < n) {
            const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    close(in);
    // close can report a write error that came late, so its result counts as well.
    if (close(out) != 0)
        ok = false;
    // A partial copy is removed, or later reads would find it in place of the complete installed
    // file.
    if (!ok)
        unlink(to.c_str());
    return ok;
}

// The mode fopen understands: r/w/a, then '+', 'b', 'x' as given, and 'e' (close on exec).
bool CleanMode(const char* mode, std::string& clean, bool& writes, char& kind)
{
    // The first of r, w or a sets the kind, and letters not listed here are skipped.
    // "rt+,ccs=UTF-8" becomes "r+e" with writes true.
    kind = 0;
    bool plus = false, binary = false, excl = false;
    for (const char* p = mode; *p; ++p) {
        const char c = *p;
        if (c == ',')
            break; // ",ccs=..." encoding suffix
        if ((c == 'r' || c == 'w' || c == 'a') && kind == 0)
            kind = c;
        else if (c == '+')
            plus = true;
        else if (c == 'b')
            binary = true;
        else if (c == 'x')
            excl = true;
    }
    if (kind == 0)
        return false;
    clean.assign(1, kind);
    if (plus)
        clean.push_back('+');
    if (binary)
        clean.push_back('b');
    // Exclusive creation is passed on for w alone.
    if (excl && kind == 'w')
        clean.push_back('x');
    clean.push_back('e');
    writes = kind != 'r' || plus;
    return true;
}

int64_t MTimeOf(const struct stat& st)
{
    return static_cast<int64_t>(st.st_mtim.tv_sec);
}

// Matching of the transformed wildcard pattern (FsRtlIsNameInExpression's rules).
enum : char32_t {
    // The values start just past the last Unicode code point, 0x10FFFF, so they cannot equal a
    // character of the pattern.
    kStar = 0x110000, // any run
    kDosStar,         // any run that does not pass the name's last '.'
    kDosQm,           // one character, or none at a '.' or at the end
    kDosDot,          // a '.' or the end of the name
};

// The pattern as a little automaton: state i waits at pattern element i, state
// pat.size() has matched the whole pattern. Moves that take no character only go
// forward, so one pass in ascending order closes a set over them. `c` is the name's
// character at this place, or 0 with atEnd at the end of the name.
void WildcardTakeFreeMoves(const std::vector<char32_t>& pat, std::vector<uint8_t>& states, char16_t c, bool atEnd)
{
    for (size_t i = 0; i < pat.size(); ++i) {
        if (!states[i])
            continue;
        switch (pat[i]) {
        case kStar:
        case kDosStar:
            // State i stays set as well, so the run can also go on with the next character.
            states[i + 1] = 1; // the run may be empty
            break;
        case kDosQm:
            if (atEnd || c == u'.') {
                size_t j = i;
                while (j < pat.size() && pat[j] == kDosQm)
                    ++j;
                states[j] = 1; // the whole run of '?' matches nothing here
            }
            break;
        case kDosDot:
            // This is the end of the name only; a real '.' is consumed in WildcardMatches.
            if (atEnd)
                states[i + 1] = 1;
            break;
        default:
            break;
        }
    }
}

bool WildcardMatches(const std::vector<char32_t>& pat, std::u16string_view name)
{
    const size_t lastDot = name.rfind(u'.');
    // One state more than there are elements: the last one stands for a completed match.
    std::vector<uint8_t> states(pat.size() + 1, 0), next(pat.size() + 1, 0);
    states[0] = 1;
    for (size_t ni = 0; ni < name.size(); ++ni) {
        const char16_t c = name[ni];
        WildcardTakeFreeMoves(pat, states, c, false);
        const char16_t lower = WToLower(c);
        // Without a dot in the name the run may cover all of it. In a.b.txt, *.txt lets the run
        // take "a.b" and stop at the last dot.
        const bool beforeLastDot = lastDot == std::u16string_view::npos || ni < lastDot;
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        // All live states advance together, so no backtracking is needed. The completed state is
        // left out of the loop: a match that ends before the name does is dropped.
        for (size_t i = 0; i < pat.size(); ++i) {
            if (!states[i])
                continue;
            const char32_t t = pat[i];
            size_t to = SIZE_MAX;
            if (t == kStar || (t == kDosStar && beforeLastDot))
                to = i; // the run takes this character
            else if ((t == kDosQm && c != u'.') || (t == kDosDot && c == u'.') || t == lower)
                to = i + 1;
            if (to != SIZE_MAX) {
                next[to] = 1;
                any = true;
            }
        }
        if (!any)
            return false;
        states.swap(next);
    }
    // Elements that can match nothing are used up here, so readme.* also matches readme: the '.'
    // matches the end and the '*' an empty run.
    WildcardTakeFreeMoves(pat, states, 0, true);
    return states[pat.size()] != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Roots

void cFileSystem::SetInstallFolder(std::string utf8)
{
    sState& s = State();
    std::lock_guard lock(s.mutex);
    s.install = TrimFolder(std::move(utf8));
    // Remembered paths hold native paths under the old root, so they cannot outlive the change.
    ForgetListings(s);
}

void cFileSystem::SetUserFolder(std::string utf8)
{
    sState& s = State();
    std::lock_guard lock(s.mutex);
    s.user = TrimFolder(std::move(utf8));
    ForgetListings(s);
}

std::string cFileSystem::InstallFolder()
{
    sState& s = State();
    std::lock_guard lock(s.mutex);
    // The return value is copied from the shared string while the lock is still held.
    return InstallRoot(s);
}

std::string cFileSystem::UserFolder()
{
    sState& s = State();
    std::lock_guard lock(s.mutex);
    return UserRoot(s);
}

void cFileSystem::InvalidateCache()
{
    sState& s = State();
    std::lock_guard lock(s.mutex);
    // Needed after folders were changed by something other than these methods, since cached
    // listings are not checked against the disk.
    ForgetListings(s);
}

// ---------------------------------------------------------------------------
// Resolution

bool cFileSystem::NormalizePath(std::u16string_view path, std::u16string& out)
{
    // C:/Data/./x/../Maps gives Data\Maps. Letter case is kept, and a path that names the root
    // gives an empty text with true.
    out.clear();
    std::vector<std::string> parts;
    if (!SplitPath(path, parts))
        return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out.push_back(u'\\');
        out += Utf8ToU16(parts[i]);
    }
    return true;
}

bool cFileSystem::ResolveRead(std::u16string_view path, std::string& native)
{
    sState& s = State();
    std::lock_guard lock(s.mutex);
    return ResolveReadRemembered(s, path, native, true);
}

std::string cFileSystem::ResolveWrite(std::u16string_view path)
{
    // Splitting touches no shared state, so it is done before locking.
    std::vector<std::string> parts;
    if (!SplitPath(path, parts))
        return {};
    sState& s = State();
    std::lock_guard lock(s.mutex);
    return ResolveWriteLocked(s, parts);
}

// ---------------------------------------------------------------------------
// Files

FILE* cFileSystem::Open(std::u16string_view path, const char* mode)
{
    if (!mode)
        return nullptr;
    std::string clean;
    bool writes;
    char kind;
    if (!CleanMode(mode, clean, writes, kind))
        return nullptr;
    sState& s = State();
    if (!writes) {
        std::lock_guard lock(s.mutex);
        std::string native;
        // Folders are refused explicitly, because fopen can succeed on a folder when opened for
        // reading.
        if (!ResolveReadRemembered(s, path, native, false) || IsDir(native))
            return nullptr;
        return std::fopen(native.c_str(), clean.c_str());
    }
    std::vector<std::string> parts;
    if (!SplitPath(path, parts) || parts.empty())
        return nullptr;
    std::lock_guard lock(s.mutex);
    // Missing parent folders are created at this point, before it is known whether the open
    // succeeds.
    const std::string native = ResolveWriteLocked(s, parts);
    if (native.empty() || IsDir(native))
        return nullptr;
    // Mode w starts from an empty file and needs no copy. A file already in the user folder is
    // used as it is.
    if ((kind == 'r' || kind == 'a') && !PathExists(native)) {
        // Update or append of a file that exists only in the installation folder:
        // start from a copy so that its content is kept.
        std::string installed;
        if (Walk(s, InstallRoot(s), parts, installed) == parts.size() && !IsDir(installed))
            CopyFileContents(installed, native);
    }
    FILE* f = std::fopen(native.c_str(), clean.c_str());
    // The walk through the installation folder may have cached this folder again when both roots
    // are the same, so it is dropped once more after the file is created.
    InvalidateFolder(s, ParentOf(native));
    return f;
}

bool cFileSystem::Exists(std::u16string_view path)
{
    std::string native;
    // Folders count as well, and so does an empty path when one of the roots is a folder.
    return ResolveRead(path, native);
}

bool cFileSystem::IsDirectory(std::u16string_view path)
{
    std::string native;
    return ResolveRead(path, native) && IsDir(native);
}

int64_t cFileSystem::FileSize(std::u16string_view path)
{
    std::string native;
    struct stat st;
    // -1 stands for a refused, missing or non-regular path, which keeps it apart from the 0 of an
    // empty file.
    if (!ResolveRead(path, native) || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return int64_t(st.st_size);
}

bool cFileSystem::Remove(std::u16string_view path)
{
    std::vector<std::string> parts;
    if (!SplitPath(path, parts) || parts.empty())
        return false;
    sState& s = State();
    std::lock_guard lock(s.mutex);
    std::string native;
    // A file found only in the installation folder is left alone and gives false. Once the user's
    // copy is removed, reads find the installed one again.
    if (Walk(s, UserRoot(s), parts, native) != parts.size())
        return false;
    struct stat st;
    if (lstat(native.c_str(), &st) != 0)
        return false;
    // rmdir removes a folder only when it is empty. Since lstat was used, a link is itself
    // unlinked and its target stays.
    const bool ok = S_ISDIR(st.st_mode) ? rmdir(native.c_str()) == 0 : unlink(native.c_str()) == 0;
    InvalidateFolder(s, ParentOf(native));
    // If the entry was a folder, it may have a cached listing of its own.
    InvalidateFolder(s, native);
    return ok;
}

bool cFileSystem::Rename(std::u16string_view from, std::u16string_view to)
{
    std::vector<std::string> src, dst;
    if (!SplitPath(from, src) || src.empty() || !SplitPath(to, dst) || dst.empty())
        return false;
    sState& s = State();
    std::lock_guard lock(s.mutex);
    std::string srcNative;
    // The source must be in the user folder; installed files are not renamed.
    if (Walk(s, UserRoot(s), src, srcNative) != src.size())
        return false;
    std::string dstNative = ResolveWriteLocked(s, dst);
    if (dstNative.empty())
        return false;
    // Renaming Save.dat to save.dat resolves both to Save.dat, because the walk ignores case. The
    // requested spelling is then put back for the last part.
    if (dstNative == srcNative) {
        // Same entry: only the case changes.
        dstNative = Join(ParentOf(srcNative), dst.back());
        if (dstNative == srcNative)
            return true;
    } else if (PathExists(dstNative)) {
        return false; // Windows does not replace an existing file
    }
    const bool ok = std::rename(srcNative.c_str(), dstNative.c_str()) == 0;
    InvalidateFolder(s, ParentOf(srcNative));
    InvalidateFolder(s, ParentOf(dstNative));
    // A renamed folder leaves a listing cached under its old path.
    InvalidateFolder(s, srcNative);
    return ok;
}

// The native path under the user folder that a write of the game path goes to,
// resolved with the state locked; false when the path is refused. The lock stays
// held for the caller's write.
static bool LockWriteTarget(std::u16string_view path, sState& s, std::unique_lock<std::mutex>& lock, std::string& native)
{
    std::vector<std::string> parts;
    if (!SplitPath(path, parts) || parts.empty())
        return false;
    // Assigned to the caller's lock object, so the mutex is released when that goes out of scope,
    // on failure too.
    lock = std::unique_lock<std::mutex>(s.mutex);
    native = ResolveWriteLocked(s, parts);
    return !native.empty();
}

bool cFileSystem::MakeDirectory(std::u16string_view path)
{
    sState& s = State();
    std::unique_lock<std::mutex> lock;
    std::string native;
    if (!LockWriteTarget(path, s, lock, native))
        return false;
    // The parents were made while resolving, so just the last folder is left to create. One that
    // exists already counts as success.
    if (IsDir(native))
        return true;
    const bool ok = mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsDir(native));
    InvalidateFolder(s, ParentOf(native));
    return ok;
}

bool cFileSystem::ReadWholeFile(std::u16string_view path, std::vector<uint8_t>& out)
{
    out.clear();
    std::string native;
    if (!ResolveRead(path, native))
        return false;
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Asked of the open descriptor, so the size belongs to the file being read even if the path is
    // replaced meanwhile.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    std::vector<uint8_t> data(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, data.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that the file ended before the size taken above; the length test below then
        // fails and out stays empty.
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got != size)
        return false;
    out = std::move(data);
    return true;
}

bool cFileSystem::WriteWholeFile(std::u16string_view path, const void* data, size_t size)
{
    // Null data with size 0 is accepted and writes an empty file.
    if (!data && size)
        return false;
    sState& s = State();
    std::unique_lock<std::mutex> lock;
    std::string native;
    if (!LockWriteTarget(path, s, lock, native))
        return false;
    const std::string dir = ParentOf(native);
    const std::string base = native.substr(native.rfind('/') + 1);
    // The temporary file lies in the target's own folder, because rename does not work across file
    // systems. mkostemp fills in the X characters in place, so tmp holds the real name afterwards.
    std::string tmp = Join(dir, "." + base + ".tmp-XXXXXX");
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // mkostemp creates the file for its owner alone (0600), so the usual mode is set here.
    if (ok && fchmod(fd, 0644) != 0)
        ok = false;
    // The bytes are flushed before the rename gives them the final name; in the other order a
    // crash could leave that name on an incomplete file.
    if (ok && fsync(fd) != 0)
        ok = false;
    if (close(fd) != 0)
        ok = false;
    // rename replaces an existing file in one step, so a reader opens either the old content or
    // the new.
    if (ok && std::rename(tmp.c_str(), native.c_str()) != 0)
        ok = false;
    if (!ok)
        unlink(tmp.c_str());
    InvalidateFolder(s, dir);
    return ok;
}

bool cFileSystem::ListDirectory(std::u16string_view path, std::vector<cDirEntry>& out)
{
    out.clear();
    std::vector<std::string> parts;
    if (!SplitPath(path, parts))
        return false;
    std::string dirs[2];
    bool has[2] = {false, false};
    {
        sState& s = State();
        std::lock_guard lock(s.mutex);
        const std::string* roots[2] = {&UserRoot(s), &InstallRoot(s)};
        for (int r = 0; r < 2; ++r) {
            // An empty path has no parts to walk, so it lists the roots themselves.
            has[r] = Walk(s, *roots[r], parts, dirs[r]) == parts.size() && IsDir(dirs[r]);
        }
        // When both roots lead to one folder it is read once.
        if (has[0] && has[1] && dirs[0] == dirs[1])
            has[1] = false;
    }
    std::unordered_map<std::string, size_t> seen; // folded name -> index in out
    bool any = false;
    // The lock is released by now; the scan works on its own copies of the native paths.
    for (int r = 0; r < 2; ++r) {
        if (!has[r])
            continue;
        DIR* d = opendir(dirs[r].c_str());
        if (!d)
            continue;
        // One readable folder is enough for success, even if it has no entries.
        any = true;
        while (dirent* e = readdir(d)) {
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            std::string folded = FoldName(n);
            if (seen.count(folded))
                continue; // the user folder's entry wins
            const std::string full = Join(dirs[r], n);
            struct stat st;
            // stat fails for a link whose target is gone; lstat then describes the link itself, so
            // it is still listed.
            if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0)
                continue;
            cDirEntry entry;
            entry.name = Utf8ToU16(n);
            entry.isDirectory = S_ISDIR(st.st_mode);
            entry.size = entry.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
            entry.writeTime = MTimeOf(st);
            seen.emplace(std::move(folded), out.size());
            out.push_back(std::move(entry));
        }
        closedir(d);
    }
    // Names equal except for case are ordered by exact comparison, which gives a fixed order
    // whatever readdir returned.
    std::sort(out.begin(), out.end(), [](const cDirEntry& a, const cDirEntry& b) {
        const int c = WStrICmp(std::u16string_view(a.name), std::u16string_view(b.name));
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return any;
}

bool cFileSystem::MatchWildcard(std::u16string_view pattern, std::u16string_view name)
{
    if (pattern.size() > kMaxPathLength)
        return false; // longer than any path a search could be given
    // *.* also matches names without a dot.
    if (pattern == u"*" || pattern == u"*.*")
        return true;
    std::vector<char32_t> pat;
    pat.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        // 0 marks the end of the pattern, so a final '.' becomes kDosDot and "readme." matches
        // readme. In *.txt the '*' sees the '.' and becomes kDosStar, while the '.' before t stays
        // literal.
        const char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
        if (c == u'?')
            pat.push_back(kDosQm);
        else if (c == u'*')
            pat.push_back(next == u'.' ? kDosStar : kStar);
        else if (c == u'.' && (next == u'?' || next == u'*' || next == 0))
            pat.push_back(kDosDot);
        else
            pat.push_back(WToLower(c));
    }
    // Literals in pat are already lower case; WildcardMatches folds the name to suit.
    return WildcardMatches(pat, name);
}
