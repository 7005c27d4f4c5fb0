/*
 * Paints windows in memory with device contexts, brushes and fonts addressed by number. GetDC
 * finds or makes the window's pixel canvas and hands out a context holding colours, font and clip;
 * drawing calls look up context and canvas by handle, clip to both and write pixels; ReleaseDC
 * copies the result to the screen and drops the context. All of this lives in one shared
 * PaintState. Drawing therefore has to happen between GetDC and ReleaseDC, and drawing state set
 * on one context is gone with it, while the canvas pixels carry over to the next one.
 */
#include "platform/win/WinPaint.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/font/FontFace.h"
#include "platform/win/WinInternal.h"

namespace
{
using namespace platform::win;

struct Canvas
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// A device context: the window's canvas and the drawing state.
struct Context
{
    HWND window;
    RECT clip{};
    bool clipped = false;
    COLORREF text = 0, back = 0xFFFFFF;
    int mode = OPAQUE;
    HGDIOBJ font;
};

// Brush and font handles are table positions plus one, which leaves 0 to mean no object. Slots are
// not removed, because that would renumber the handles after them.
struct PaintState
{
    std::map<uint32_t, Canvas> canvases;  // by window handle
    std::map<uint32_t, Context> contexts;  // by device context handle
    uint32_t nextContext = 1;
    std::vector<COLORREF> brushes;                    // handle i + 1
    std::vector<std::unique_ptr<cFontFace>> fonts;    // handle i + 1
    HGDIOBJ stockFixed, stockGui;
};

PaintState& Paint()
{
    static PaintState state;
    return state;
}

// Swaps red and blue between the two layouts. The button face RGB(212, 208, 200) is 0xC8D0D4 as a
// COLORREF and becomes pixel 0xD4D0C8.
uint32_t ToPixel(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Null for handle 0, a handle past the table and a deleted font, whose slot is empty. Callers test
// the result before drawing or measuring.
cFontFace* Font(HGDIOBJ font)
{
    PaintState& p = Paint();
    if (!font.value || font.value > p.fonts.size())
        return nullptr;
    return p.fonts[font.value - 1].get();
}

// A face that failed to open gives the null handle and takes no slot.
HGDIOBJ AddFont(std::unique_ptr<cFontFace> face)
{
    if (!face)
        return HGDIOBJ();
    PaintState& p = Paint();
    p.fonts.push_back(std::move(face));
    return HGDIOBJ(uint32_t(p.fonts.size()));
}

Context* FindContext(HDC dc)
{
    auto it = Paint().contexts.find(dc.value);
    return it == Paint().contexts.end() ? nullptr : &it->second;
}

// Sets one drawing state of the context; the previous value (0 for a bad context).
template <typename T>
T Exchange(HDC dc, T Context::*field, T value)
{
    Context* c = FindContext(dc);
    if (!c)
        return T();
    // The swap leaves the old value in the by-value parameter, which is then returned.
    std::swap(c->*field, value);
    return value;
}

// Looked up by handle on each call instead of stored in the context, so a context that outlives
// its window's canvas gets null here and its drawing calls fail cleanly.
Canvas* CanvasOf(const Context& c)
{
    auto it = Paint().canvases.find(c.window.value);
    return it == Paint().canvases.end() ? nullptr : &it->second;
}

// The canvas rectangle the context may draw into.
RECT Limits(const Context& c, const Canvas& canvas)
{
    // Starting from the canvas bounds keeps the result inside the pixel array whatever clip was
    // set. A clip that misses the canvas gives left >= right or top >= bottom, which the drawing
    // code treats as empty.
    RECT r{0, 0, canvas.width, canvas.height};
    if (c.clipped)
        r = RECT{std::max(r.left, c.clip.left), std::max(r.top, c.clip.top), std::min(r.right, c.clip.right),
                 std::min(r.bottom, c.clip.bottom)};
    return r;
}

// Right and bottom are exclusive: a rectangle from 10 to 20 covers columns 10 to 19. Cutting to
// the limits comes first, since the pixel offset below relies on coordinates inside the canvas.
void Fill(Canvas& canvas, const RECT& limits, RECT r, uint32_t pixel)
{
    r.left = std::max(r.left, limits.left), r.top = std::max(r.top, limits.top);
    r.right = std::min(r.right, limits.right), r.bottom = std::min(r.bottom, limits.bottom);
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    for (LONG y = r.top; y < r.bottom; ++y)
        std::fill_n(canvas.pixels.begin() + ptrdiff_t(size_t(y) * size_t(canvas.width) + size_t(r.left)),
                    r.right - r.left, pixel);
}

// Mixes each 8-bit channel by coverage; adding 127 rounds to nearest. Alpha 0 returns under and
// 255 returns over exactly. Black over white at alpha 128 gives (255 * 127 + 127) / 255 = 127.
uint32_t Blend(uint32_t under, uint32_t over, uint32_t alpha)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const uint32_t a = under >> shift & 0xFF, b = over >> shift & 0xFF;
        out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

// Shows the canvas in the window's SDL window.
void Present(HWND hwnd, const Canvas& canvas)
{
    SDL_Window* sdl = SdlWindow(hwnd);
    if (!sdl)
        return;
    // Fetched anew for each showing, because SDL invalidates the window surface when the window is
    // resized.
    SDL_Surface* surface = SDL_GetWindowSurface(sdl);
    if (!surface)
        return;
    // The surface borrows the canvas memory without copying it, so freeing it later leaves the
    // pixels alone. The format matches 0x00RRGGBB, with rows of width * 4 bytes.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(canvas.pixels.data()), canvas.width,
                                                              canvas.height, 32, canvas.width * 4,
                                                              SDL_PIXELFORMAT_RGB888);
    if (source)
    {
        SDL_BlitSurface(source, nullptr, surface, nullptr);
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(sdl);
}
}  // namespace

HDC GetDC(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return HDC();
    PaintState& p = Paint();
    // Drops the canvases of windows that no longer exist. This happens only here, so such a canvas
    // stays until the next successful GetDC.
    for (auto it = p.canvases.begin(); it != p.canvases.end();)
        it = FindWindowRecord(HWND(it->first)) ? std::next(it) : p.canvases.erase(it);
    Canvas& canvas = p.canvases[hwnd.value];
    const int width = int(w->rect.right - w->rect.left), height = int(w->rect.bottom - w->rect.top);
    // A new or resized canvas starts over in the button face colour and loses its old drawing; at
    // an unchanged size the pixels are kept. Negative window sizes count as 0.
    if (canvas.width != width || canvas.height != height)
    {
        canvas.width = std::max(width, 0), canvas.height = std::max(height, 0);
        canvas.pixels.assign(size_t(canvas.width) * size_t(canvas.height), ToPixel(GetSysColor(COLOR_BTNFACE)));
    }
    // Counting starts at 1, as 0 is the null context. Two contexts of one window share its canvas
    // but have their own colours, font and clip.
    const uint32_t handle = p.nextContext++;
    Context c;
    c.window = hwnd;
    c.font = GetStockObject(DEFAULT_GUI_FONT);
    p.contexts[handle] = c;
    return HDC(handle);
}

// The window must be the one the context was made for, otherwise 0 is returned and the context
// stays alive. Presenting comes before the erase, which invalidates c.
int ReleaseDC(HWND hwnd, HDC dc)
{
    Context* c = FindContext(dc);
    if (!c || !(c->window == hwnd))
        return 0;
    if (Canvas* canvas = CanvasOf(*c))
        Present(hwnd, *canvas);
    Paint().contexts.erase(dc.value);
    return 1;
}

DWORD GetSysColor(int index)
{
    switch (index)
    {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 84, 153);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    default: return 0;
    }
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    PaintState& p = Paint();
    p.brushes.push_back(color);
    return HBRUSH(uint32_t(p.brushes.size()));
}

HBRUSH GetSysColorBrush(int index)
{
    // One brush per colour index, made on first use.
    static std::map<int, HBRUSH> brushes;
    auto it = brushes.find(index);
    if (it == brushes.end())
        it = brushes.emplace(index, CreateSolidBrush(GetSysColor(index))).first;
    return it->second;
}

HGDIOBJ GetStockObject(int index)
{
    // Each stock font is opened on first request and its handle kept. If opening fails the handle
    // stays null, and the next request tries again.
    PaintState& p = Paint();
    if (index == ANSI_FIXED_FONT)
    {
        if (!p.stockFixed)
            p.stockFixed = AddFont(cFontFace::OpenSystemFont("Courier", -12, FW_NORMAL, false, FIXED_PITCH | FF_MODERN));
        return p.stockFixed;
    }
    if (index == DEFAULT_GUI_FONT)
    {
        if (!p.stockGui)
            p.stockGui = AddFont(cFontFace::OpenSystemFont("Tahoma", -11, FW_NORMAL, false, VARIABLE_PITCH | FF_SWISS));
        return p.stockGui;
    }
    return HGDIOBJ();
}

// Width, escapement, orientation and the other unnamed parameters have no effect on the face. A
// face that can't be opened yields the null handle.
HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD pitchAndFamily, LPCSTR faceName)
{
    return AddFont(cFontFace::OpenSystemFont(faceName ? faceName : "", height, weight, italic != 0,
                                             uint8_t(pitchAndFamily)));
}

BOOL DeleteObject(HGDIOBJ object)
{
    PaintState& p = Paint();
    // Stock fonts are refused because their handles are cached and given to each new context.
    if (!object.value || object.value > p.fonts.size() || object == p.stockFixed || object == p.stockGui)
        return FALSE;
    // Frees the face but keeps the slot, so other handles stay valid. A context that still has
    // this font selected fails its text calls until another is selected.
    p.fonts[object.value - 1].reset();
    return TRUE;
}

// Only checks the handle; the colour stays in the table, so the brushes cached by GetSysColorBrush
// go on working after this call.
BOOL DeleteObject(HBRUSH brush) { return brush.value && brush.value <= Paint().brushes.size() ? TRUE : FALSE; }

// Accepts only fonts that are still open. The returned old handle lets the caller put the previous
// font back.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Context* c = FindContext(dc);
    if (!c || !Font(object))
        return HGDIOBJ();
    const HGDIOBJ old = c->font;
    c->font = object;
    return old;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    Context* c = FindContext(dc);
    Canvas* canvas = c ? CanvasOf(*c) : nullptr;
    if (!canvas || !rect || !brush.value || brush.value > Paint().brushes.size())
        return 0;
    Fill(*canvas, Limits(*c, *canvas), *rect, ToPixel(Paint().brushes[brush.value - 1]));
    return 1;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    Context* c = FindContext(dc);
    if (!c)
        return 0;
    // The clip can only shrink: columns 0 to 100 followed by 50 to 150 leave 50 to 100. Widening
    // it again takes SelectClipRgn with a null region.
    const RECT r{left, top, right, bottom};
    if (!c->clipped)
        c->clip = r;
    else
        c->clip = RECT{std::max(c->clip.left, r.left), std::max(c->clip.top, r.top), std::min(c->clip.right, r.right),
                       std::min(c->clip.bottom, r.bottom)};
    c->clipped = true;
    return 2;
}

int SelectClipRgn(HDC dc, HRGN region)
{
    Context* c = FindContext(dc);
    if (!c || region)
        return 0;
    // The old rectangle stays in clip but is ignored, and the next IntersectClipRect overwrites it
    // instead of intersecting.
    c->clipped = false;
    return 1;
}

COLORREF SetTextColor(HDC dc, COLORREF color) { return Exchange(dc, &Context::text, color); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return Exchange(dc, &Context::back, color); }
int SetBkMode(HDC dc, int mode) { return Exchange(dc, &Context::mode, mode); }

// Uses the same width and cell height as the opaque fill in TextOutW, so the measured size is the
// area that fill covers.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size)
{
    Context* c = FindContext(dc);
    cFontFace* face = c ? Font(c->font) : nullptr;
    if (!face || !size || length < 0 || (length > 0 && !text))
        return FALSE;
    *size = SIZE{face->TextWidth(text, length), face->CellHeight()};
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    Context* c = FindContext(dc);
    cFontFace* face = c ? Font(c->font) : nullptr;
    if (!face || !metrics)
        return FALSE;
    *metrics = TEXTMETRICW{face->CellHeight(), face->Ascent(), face->Descent(), std::max(1, face->Advance('x'))};
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length)
{
    Context* c = FindContext(dc);
    Canvas* canvas = c ? CanvasOf(*c) : nullptr;
    cFontFace* face = c ? Font(c->font) : nullptr;
    if (!canvas || !face || length < 0 || (length > 0 && !text))
        return FALSE;
    // Lies within the canvas, so a pixel that passes the tests against it has a valid index.
    const RECT limits = Limits(*c, *canvas);
    if (c->mode == OPAQUE)
        Fill(*canvas, limits, RECT{x, y, x + face->TextWidth(text, length), y + face->CellHeight()}, ToPixel(c->back));
    const uint32_t ink = ToPixel(c->text);
    // Glyphs hang from the baseline. With y = 10, an ascent of 9 and a glyph top of 7, the
    // baseline is 19 and the first glyph row is 12.
    const int baseline = y + face->Ascent();
    cGlyphBitmap glyph;
    int pen = x;
    for (int i = 0; i < length; ++i)
    {
        // Each UTF-16 unit is drawn as its own character; surrogate pairs are not joined.
        const uint32_t code = text[i];
        if (face->Render(code, glyph))
            for (int gy = 0; gy < glyph.height; ++gy)
            {
                const int py = baseline - glyph.top + gy;
                if (py < limits.top || py >= limits.bottom)
                    continue;
                for (int gx = 0; gx < glyph.width; ++gx)
                {
                    const int px = pen + glyph.left + gx;
                    const uint32_t a = glyph.coverage[size_t(gy) * size_t(glyph.width) + size_t(gx)];
                    if (a == 0 || px < limits.left || px >= limits.right)
                        continue;
                    uint32_t& pixel = canvas->pixels[size_t(py) * size_t(canvas->width) + size_t(px)];
                    pixel = Blend(pixel, ink, a);
                }
            }
        // Moves on even when nothing was rendered, so a missing glyph still takes up its width.
        pen += face->Advance(code);
    }
    return TRUE;
}

namespace platform::win
{
// Copies the pixels out, so later drawing doesn't change the caller's vector. No output is written
// on failure.
bool ReadWindowCanvas(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height)
{
    auto it = Paint().canvases.find(hwnd.value);
    if (it == Paint().canvases.end() || !pixels || !width || !height)
        return false;
    *pixels = it->second.pixels;
    *width = it->second.width;
    *height = it->second.height;
    return true;
}
}  // namespace platform::win
