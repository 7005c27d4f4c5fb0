// The core file layer: every file the game reads or writes goes through it.
//
// The game names files as Windows paths ("Graphics\Unittypes.txt", "C:\x\y",
// "map\bmp\%sTerrain.bmp"). A game path is turned into a path below one of two roots:
// - "\" and "/" both separate; a drive letter ("C:") and leading separators are
//   stripped, empty and "." components dropped, and ".." takes the previous component
//   away. A ".." that would climb above the root makes the whole path resolve to
//   nothing (every operation on it fails), and so does a path longer than
//   kMaxPathLength units.
// - Each component is matched without regard to case (ASCII and Latin-1). An exact
//   match wins over a case-insensitive one; among several case-insensitive matches the
//   smallest name in byte order wins, so the choice never depends on listing order.
//   Directory listings are cached; every operation of this layer that changes a folder
//   invalidates its cached listing, and InvalidateCache() drops them all (for files
//   created by other means).
// - The installation folder (read-only use): GAME_INSTALL_DIR, else the folder holding
//   the running executable. The user folder (every write): GAME_USER_DIR, else
//   $XDG_DATA_HOME/Tessarand, else ~/.local/share/Tessarand; created on the first write.
//   A read looks in the user folder first, then in the installation folder.
//
// Paths given to the setters and returned as "native" are UTF-8 Linux paths. All
// members are static and safe to call from several threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct cDirEntry
{
    std::u16string name;      // the name as it is on disk
    bool isDirectory = false;
    uint64_t size = 0;        // bytes (0 for a folder)
    int64_t writeTime = 0;    // last modification, seconds since 1970-01-01 UTC
};

class cFileSystem
{
public:
    // The longest game path the layer resolves, in UTF-16 units: a Linux path holds
    // at most PATH_MAX (4096) bytes, so nothing longer could be opened anyway.
    static constexpr size_t kMaxPathLength = 4096;

    // Roots. The setters override the environment (tests use them) and drop the cache.
    static void SetInstallFolder(std::string utf8);
    static void SetUserFolder(std::string utf8);
    static std::string InstallFolder();
    static std::string UserFolder();

    // The normalised form of a game path: components joined with "\", no leading
    // separator ("" for the root). False when the path climbs above the root.
    static bool NormalizePath(std::u16string_view path, std::u16string& out);

    // Native path of an existing file or folder: the user folder first, then the
    // installation folder. False when it is in neither. The empty path is the root
    // itself (the user folder when it exists, else the installation folder).
    static bool ResolveRead(std::u16string_view path, std::string& native);

    // Native path below the user folder for writing: existing components are matched
    // without regard to case, missing ones keep the case given. Creates the user folder
    // and the missing parent folders. "" when the path is refused or a folder cannot be
    // made. Invalidates the cached listing of the target's folder.
    static std::string ResolveWrite(std::u16string_view path);

    // Opens a file. A mode without w, a or + reads (ResolveRead). Any other mode writes
    // to the user folder; "r+" and "a" of a file that exists only in the installation
    // folder copy it to the user folder first. Windows-only mode letters (t, c, n, S,
    // R, T, D, ",ccs=") are ignored. A folder is never opened. Null on failure.
    static FILE* Open(std::u16string_view path, const char* mode);

    static bool Exists(std::u16string_view path);      // a file or a folder
    static bool IsDirectory(std::u16string_view path);
    // The size of the file Open would read; -1 for none or a folder.
    static int64_t FileSize(std::u16string_view path);
    // In the user folder only: a file, or an empty folder.
    static bool Remove(std::u16string_view path);
    // In the user folder only. As on Windows, fails when the target already exists
    // (except for a change of case of the same name).
    static bool Rename(std::u16string_view from, std::u16string_view to);
    // Creates the folder (and its parents) in the user folder; true when it exists
    // afterwards.
    static bool MakeDirectory(std::u16string_view path);

    // The whole file; a short read is a failure (out is then empty).
    static bool ReadWholeFile(std::u16string_view path, std::vector<uint8_t>& out);
    // Atomic: writes a temporary file in the same folder, then renames it over the
    // target. A failed write leaves the old file as it was and no temporary behind.
    static bool WriteWholeFile(std::u16string_view path, const void* data, size_t size);

    // The entries of a folder ("." and ".." excluded), the union of both roots; on a
    // case-insensitive name clash the user folder's entry wins. Sorted by name without
    // regard to case (then by exact name), so the order is the same on every machine.
    // False when the folder exists in neither root.
    static bool ListDirectory(std::u16string_view path, std::vector<cDirEntry>& out);

    // Windows file-search wildcard rules, case-insensitive: "*" any run, "?" one
    // character (or none at a "." or at the end of the name), "*.*" and "*" match every
    // name, "name.*" also matches "name", "*." matches names without a dot. A pattern
    // longer than kMaxPathLength matches nothing. Takes time pattern x name and memory
    // linear in the pattern, whatever the pattern holds.
    static bool MatchWildcard(std::u16string_view pattern, std::u16string_view name);

    static void InvalidateCache();
};
