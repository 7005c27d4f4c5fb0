// Basic types of the Windows-era platform the game code is written against:
// integer widths, 32-bit handles, HRESULTs, points, rectangles and messages.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BOOL = int32_t;
using FLOAT = float;
using CHAR = char;
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPVOID = void*;
using LPCVOID = const void*;
using HRESULT = int32_t;
using ATOM = WORD;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;

// Message parameters keep their 64-bit widths so that a pointer fits.
using WPARAM = uintptr_t;
using UINT_PTR = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define WINAPI
#define CALLBACK

// Both views share the same 8 bytes. On a little-endian machine a QuadPart of 0x100000002 reads as
// HighPart 1 and LowPart 2.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

// A handle is a 32-bit value, never a pointer. 0 (NULL) is "no handle".
template <typename Tag>
struct Handle32 {
    uint32_t value = 0;
    constexpr Handle32() = default;
    // Implicit on purpose of use: functions returning a handle can say "return nullptr", and a
    // handle can be assigned or compared with nullptr.
    constexpr Handle32(std::nullptr_t) {}
    // Explicit, so a plain integer does not turn into a handle unnoticed. The Tag makes each
    // handle family its own type, so an HWND cannot be passed as an HDC.
    constexpr explicit Handle32(uint32_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(Handle32, Handle32) = default;
};

using HWND = Handle32<struct HWND_Tag>;
using HINSTANCE = Handle32<struct HINSTANCE_Tag>;
using HMODULE = HINSTANCE;
using HACCEL = Handle32<struct HACCEL_Tag>;
using HCURSOR = Handle32<struct HCURSOR_Tag>;
using HICON = Handle32<struct HICON_Tag>;
using HMENU = Handle32<struct HMENU_Tag>;
using HDC = Handle32<struct HDC_Tag>;
using HBRUSH = Handle32<struct HBRUSH_Tag>;
using HRGN = Handle32<struct HRGN_Tag>;
using HMONITOR = Handle32<struct HMONITOR_Tag>;
using HIMC = Handle32<struct HIMC_Tag>;

struct POINT {
    LONG x;
    LONG y;
};

// right and bottom lie just outside the area, so the width is right - left.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

// Built by position in places, for example in TakeDueTimer, so the order of the fields matters.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// HRESULTs
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
// Only the sign decides: S_FALSE is 1 and therefore a success, while the E_ codes have the top bit
// set and become negative.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Word and byte packing
#define MAKEWORD(lo, hi) (static_cast<WORD>((static_cast<DWORD>(lo) & 0xFF) | ((static_cast<DWORD>(hi) & 0xFF) << 8)))
// MAKELONG(640, 480) is 0x01E00280: 480 is 0x1E0 in the high half and 640 is 0x280 in the low
// half. Higher bits of either argument are dropped.
#define MAKELONG(lo, hi) (static_cast<LONG>((static_cast<DWORD>(lo) & 0xFFFF) | ((static_cast<DWORD>(hi) & 0xFFFF) << 16)))
#define LOWORD(l) (static_cast<WORD>(static_cast<uintptr_t>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xFFFF))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<uintptr_t>(w) & 0xFF))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<uintptr_t>(w) >> 8) & 0xFF))
// The step through DWORD stops sign extension. With a high word of 0x8000 the LONG is negative,
// and widening it directly would fill the upper 32 bits with ones.
#define MAKEWPARAM(lo, hi) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKELRESULT(lo, hi) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(lo, hi))))
// The cast to SHORT restores the sign: a low word of 0xFFF6 gives -10, which happens when the
// mouse is captured left of the client area.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
// Signed as well: a high word of 0xFF88 is -120.
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<SHORT>(HIWORD(wp)))
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))
