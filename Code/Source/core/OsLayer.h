// The wide-character platform layer and the shared text helpers.
//
// On Windows each operation chose between the UTF-16 call and an 8-bit fallback (the
// platform "state" 2 unknown / 1 wide / 0 narrow). Linux has no UTF-16 system calls:
// every operation here converts to UTF-8 where it must and goes through cFileSystem
// for files and folders, so the states do not exist and the narrow conversion limits
// do not apply (this is the wide path, which has none). Results written into a
// caller's buffer still respect that buffer's capacity.
//
// Current folder: the layer keeps a process-wide current folder for game paths
// instead of calling chdir (the process's own working directory never changes and
// is never used for game files). It is a game path below the roots, "" at start-up
// (the root: user folder over installation folder). A relative path given to an
// operation of this layer (OsFileOpen, OsMakeDirectory, OsRenameFile, OsFindFirst,
// OsFullPath, OsChangeDirectory, OsLoadLibrary, OsGetDiskFreeSpace) is taken from the
// current folder; a path that starts with "\" or "/" or a drive letter is taken from
// the root. Folders are written as on Windows but without a drive: the root is "\",
// a folder "\Dialogs" (OsGetCurrentDirectory, in the case it was entered with, as
// Windows keeps it) and a full path "\Dialogs\Bitmaps\x.bmp" (OsFullPath). Since
// both are rooted, handing them back to the layer (or to cFileSystem) finds the same
// file whatever the current folder is then. cFileSystem itself always works from the
// root and ignores the current folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The Windows types come from the window layer.
#include "platform/win/WinTypes.h"

// Buffer sizes of the Windows C runtime's path functions (in characters, terminator
// included).
constexpr int OS_MAX_PATH = 260;
constexpr int OS_MAX_DRIVE = 3;
constexpr int OS_MAX_DIR = 256;
constexpr int OS_MAX_FNAME = 256;
constexpr int OS_MAX_EXT = 256;

// Attribute bits of a find record (the Windows _A_* values).
constexpr uint32_t OS_A_NORMAL = 0x00;
constexpr uint32_t OS_A_RDONLY = 0x01;
constexpr uint32_t OS_A_HIDDEN = 0x02; // a name starting with "." (the Linux convention)
constexpr uint32_t OS_A_SYSTEM = 0x04;
constexpr uint32_t OS_A_SUBDIR = 0x10;
constexpr uint32_t OS_A_ARCH = 0x20;   // set for every file, as Windows does for new files

// A file-search result (the fields of Windows' _wfinddata_t).
struct OsFindData
{
    uint32_t attrib = 0;
    int64_t time_create = 0; // seconds since 1970-01-01 UTC (birth time, else write time)
    int64_t time_access = 0;
    int64_t time_write = 0;
    uint64_t size = 0;
    char16_t name[OS_MAX_PATH] = {};
};

// --- Files and folders --------------------------------------------------------------

// fopen through cFileSystem. A null or empty name or a null mode gives null at once.
FILE* OsFileOpen(const char16_t* name, const char16_t* mode);
// The size in bytes of the file OsFileOpen would read; -1 when there is none.
int64_t OsFileSize(const char16_t* name);
// Creates the folder (and missing parents) in the user folder. Non-zero when the
// folder exists afterwards (an existing folder is no error), 0 on failure and for a
// null or empty path (CreateDirectoryW's convention).
int OsMakeDirectory(const char16_t* path);
// Renames a file or folder of the user folder; fails (silently) when the target exists.
void OsRenameFile(const char16_t* oldName, const char16_t* newName);
// 0 when the folder exists (in either root) and became the current folder, else -1.
int OsChangeDirectory(const char16_t* path);
// The current folder ("\" or "\Folder\Sub"), or null when capacity is too small. A
// null buffer allocates one with malloc (at least capacity characters; free it).
char16_t* OsGetCurrentDirectory(char16_t* buffer, int capacity);
// The absolute form of a path against the current folder ("\a\b", "." and ".."
// collapsed, a trailing separator kept); a null or empty path gives the current
// folder. Null when it does not fit in capacity characters or climbs above the root.
// A null out allocates with malloc (OS_MAX_PATH characters or more; free it).
char16_t* OsFullPath(char16_t* out, const char16_t* path, size_t capacity);

// Wildcard search ("Scenarios\*.scn"): the entries of the pattern's folder (both
// roots; "." and ".." never reported) whose names match (cFileSystem::MatchWildcard),
// in the listing's order. Returns a search handle (>= 1) and fills out with the first
// match, or -1 when nothing matches. OsFindNext: 0 and the next match, -1 when none
// is left. OsFindClose: 0, or -1 for an unknown handle.
intptr_t OsFindFirst(const char16_t* pattern, OsFindData* out);
int OsFindNext(intptr_t handle, OsFindData* out);
int OsFindClose(intptr_t handle);

// Windows _splitpath: drive ("C:" or ""), folder (up to and including the last "\" or
// "/"), name, extension (from the last "." after the folder, with its dot). Outputs
// hold OS_MAX_DRIVE, OS_MAX_DIR, OS_MAX_FNAME, OS_MAX_EXT characters; longer parts are
// cut; a null output is skipped.
void OsSplitPath(const char16_t* path, char16_t* drive, char16_t* dir, char16_t* fname, char16_t* ext);
// Windows _makepath into OS_MAX_PATH characters: drive letter + ":", the folder (a "\"
// added when it ends in neither "\" nor "/"), the name, and the extension (a "."
// added when it does not start with one). Null or empty parts are left out.
void OsMakePath(char16_t* out, const char16_t* drive, const char16_t* dir, const char16_t* fname,
                const char16_t* ext);

// statvfs of the folder's file system: bytes per sector (512 when the block size is a
// multiple of it), sectors per cluster (block size / bytes per sector), free clusters
// (available to this user) and total clusters, each capped at 0xFFFFFFFF. A null root
// is the current folder. False when the folder does not exist. Null outputs are skipped.
bool OsGetDiskFreeSpace(const char16_t* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                        DWORD* freeClusters, DWORD* totalClusters);

// --- Libraries and resources ---------------------------------------------------------

// dlopen of the library file, found through cFileSystem (from the current folder);
// a bare name that is not found there is searched by the system loader. Null on failure.
// A file in the text library format (core/TextLibrary.h) is read instead: it becomes a
// module without code whose texts OsLoadString serves; a refused text library gives null.
HMODULE OsLoadLibrary(const char16_t* name);
void* OsGetProcAddress(HMODULE module, const char* name);
bool OsFreeLibrary(HMODULE module);
// Native path (UTF-8 widened) of the executable (null module) or of a loaded library.
// As GetModuleFileNameW: a result that does not fit is cut to size - 1 characters,
// terminated, and size is returned; otherwise the length. 0 on failure.
DWORD OsGetModuleFileName(HMODULE module, char16_t* buffer, DWORD size);

// String resource id of a text library module, as LoadStringW: copies at most
// capacity - 1 characters and terminates them; returns the characters copied, 0 (and
// an empty text when capacity > 0) for an unknown id or a module without texts.
int OsLoadString(HMODULE module, UINT id, char16_t* buffer, int capacity);

// File version resources do not exist on Linux: size 0 (handle set to 0) and false.
DWORD OsGetFileVersionInfoSize(const char16_t* file, DWORD* handle);
bool OsGetFileVersionInfo(const char16_t* file, DWORD handle, DWORD length, void* data);
bool OsVerQueryValue(const void* block, const char16_t* subBlock, void** out, UINT* outLength);

// --- Dialog and drawing calls ----------------------------------------------------------
// The window layer is built in another issue; until then these do nothing: results
// are 0, text outputs empty, extents 0.
LRESULT OsSendDlgItemMessage(HWND dialog, int item, UINT message, WPARAM wparam, LPARAM lparam);
UINT OsGetDlgItemText(HWND dialog, int item, char16_t* buffer, int capacity);
void OsSetDlgItemText(HWND dialog, int item, const char16_t* text);
void OsDrawText(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
void OsGetTextExtentExPoint(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* extents,
                            SIZE* size);

// --- Text helpers ------------------------------------------------------------------------

// Ends the text at its first "." (in place) and returns its length before the cut; a
// text without "." is unchanged. A null text gives 0.
size_t StripFileExtension(char16_t* text);
// True when every character is 0..9; true for an empty text, false for a null text.
bool IsDigitString(const char16_t* text);
// True when every character is a space (U+0020); true for an empty or null text.
bool IsBlankString(const char16_t* text);
// 8-bit splitter for fields of the form name(a,b,c). When separator is not empty and
// occurs in text: output is cleared (outputSize bytes) and receives the part before
// the first occurrence (cut to outputSize - 1 bytes), and text is replaced in place by
// the part after it. Otherwise the whole text goes to output (cut likewise,
// terminated) and text is unchanged. Returns one past the terminating zero of text as
// it was before the call (null for a null text).
char* SplitAtToken(char* text, char* output, size_t outputSize, const char* separator);
// The token under the caret (the script debugger's source view): the run between
// separators around the caret, quoted runs kept whole. Always true. A negative caret
// column counts as 0.
bool FindTokenAtColumn(const char16_t* text, int caretColumn, int* start, int* end, const char16_t* separators,
                       const char16_t* quotes);
