// The part of the Windows drawing interface the game's own tool windows use
// (the script debugger): a device context per window that paints into the
// window's client area, solid brushes, the system colours, fonts and text.
//
// A window's device context is a 32-bit canvas of its client size, kept for
// the window's life; ReleaseDC shows it in the window (the SDL window's
// surface). In headless mode nothing is shown and the canvas stays readable
// for tests. Fonts are drawn with FreeType (platform/font): CreateFontA
// chooses the face as the system-font path does, and the stock fixed-pitch
// font is the monospaced face at 12 pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/WinApi.h"

using COLORREF = DWORD;  // 0x00BBGGRR
using HGDIOBJ = Handle32<struct HGDIOBJ_Tag>;
using HFONT = HGDIOBJ;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }

enum : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
};
enum : int { ANSI_FIXED_FONT = 11, DEFAULT_GUI_FONT = 17 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : DWORD { FW_NORMAL = 400, FW_BOLD = 700 };
enum : DWORD { FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_SWISS = 0x20, FF_MODERN = 0x30 };

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int index);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
BOOL DeleteObject(HGDIOBJ object);
BOOL DeleteObject(HBRUSH brush);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Clips later drawing to the rectangle (null: the whole canvas).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);  // null region: no clipping
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
// Draws at (x, y), the top of the text cell; with OPAQUE the cell is filled
// with the background colour first.
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmAveCharWidth;
};
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);

namespace platform::win {
// Tests: the window's canvas as 0x00RRGGBB pixels, top row first; false
// when the window never painted.
bool ReadWindowCanvas(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height);
}  // namespace platform::win
