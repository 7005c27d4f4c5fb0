// Window classes, windows and the window procedure's default handling.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/win/WinControl.h"
#include "platform/win/WinInternal.h"

namespace platform::win {

// The one state shared by the whole platform layer, built on the first call, so no static
// initialisation order has to be respected.
WinState& State()
{
    static WinState state;
    return state;
}

// The environment is read once at most. GAME_HEADLESS counts as set for anything but an empty
// value or exactly "0". An earlier SetHeadless wins, because headlessChosen makes the lambda skip
// the variable.
bool Headless()
{
    WinState& s = State();
    std::call_once(s.envOnce, [&s] {
        if (!s.headlessChosen) {
            const char* env = std::getenv("GAME_HEADLESS");
            s.headless = env && std::strcmp(env, "0") != 0 && *env != '\0';
        }
    });
    return s.headless;
}

// Takes effect at any time: before the first Headless call it blocks the environment, and
// afterwards it overwrites the result.
void SetHeadless(bool headless)
{
    WinState& s = State();
    s.headlessChosen = true;
    s.headless = headless;
}

bool IsHeadless() { return Headless(); }

// Starts SDL video on first need and can be called repeatedly. A failure leaves videoStarted
// false, so the next call tries again. In headless mode it is always false, and callers use that
// to take their own fallback.
bool StartVideo()
{
    WinState& s = State();
    if (s.videoStarted)
        return true;
    if (Headless())
        return false;
    InstallQuitSignals();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return false;
    }
    // When no display can be opened SDL falls back on drivers that draw
    // nowhere; a game nobody can see must end with its message instead of
    // running on. A driver the user names in SDL_VIDEODRIVER stands.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // Both driver names are refused only when SDL_VIDEODRIVER is unset or empty.
    if (driver && (!asked || !*asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        std::fprintf(stderr, "SDL video: no display could be opened (DISPLAY=%s), only the %s driver\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "", driver);
        // Undoes the successful SDL_InitSubSystem above, so that a later attempt starts from a
        // clean count.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s.videoStarted = true;
    return true;
}

// Handles: low 16 bits the slot + 1, high 16 bits its generation.
static HWND MakeHwnd(size_t slot, uint16_t generation)
{
    // Slot 2 with generation 5 gives 0x00050003. Adding 1 to the slot keeps the low half nonzero,
    // so slot 0 never produces a handle whose low half means "none".
    return HWND{static_cast<uint32_t>(slot + 1) | (static_cast<uint32_t>(generation) << 16)};
}

// Turns a handle into its record, or null when the handle is zero, out of range, destroyed or
// stale. If slot 0 is reused, 0x00010001 becomes 0x00020001; the old handle still reaches the slot
// but fails the generation test. Look the record up again after sending a message, since a window
// procedure may destroy windows.
Window* FindWindowRecord(HWND hwnd)
{
    WinState& s = State();
    size_t slot = (hwnd.value & 0xFFFF);
    if (slot == 0 || slot > s.windows.size())
        return nullptr;
    Window& w = s.windows[slot - 1];
    if (!w.alive || w.generation != (hwnd.value >> 16))
        return nullptr;
    return &w;
}

SDL_Window* SdlWindow(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    return w ? w->sdl : nullptr;
}

uint32_t WindowExposures(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    return w ? w->exposures : 0;
}

// Walks every live window. Headless windows have no SDL window and are never matched.
HWND WindowFromSdlId(uint32_t sdlWindowId)
{
    WinState& s = State();
    for (size_t i = 0; i < s.windows.size(); ++i) {
        Window& w = s.windows[i];
        if (w.alive && w.sdl && SDL_GetWindowID(w.sdl) == sdlWindowId)
            return MakeHwnd(i, w.generation);
    }
    return nullptr;
}

// A popup window without a caption covers the screen.
static bool IsFullscreenStyle(DWORD style) { return (style & WS_POPUP) && !(style & WS_CAPTION); }

// The first display's area; the area given stays when SDL names none.
static void DisplayArea(SDL_Rect* area)
{
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        *area = bounds;
}

// Fits the client area into the window as large as its proportions allow and centres it. A size of
// zero or less gives an all-zero placement, which WindowPointToClient treats as unscaled.
ClientPlacement PlaceClient(int clientWidth, int clientHeight, int windowWidth, int windowHeight)
{
    if (clientWidth <= 0 || clientHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {};
    if (clientWidth == windowWidth && clientHeight == windowHeight)
        return {0, 0, clientWidth, clientHeight};
    // The width limits the scale when windowWidth / clientWidth is the smaller ratio.
    int width = windowWidth, height = windowHeight;
    // Compares the two ratios by cross multiplication, in 64 bits so the products cannot overflow.
    // A client of 800x600 in a window of 1920x1080 gives 1152000 against 864000, so the height
    // limits: the width becomes 800 * 1080 / 600 = 1440, placed at x = 240.
    if (int64_t(windowWidth) * clientHeight <= int64_t(windowHeight) * clientWidth)
        height = int(int64_t(clientHeight) * windowWidth / clientWidth);
    else
        width = int(int64_t(clientWidth) * windowHeight / clientHeight);
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

POINT WindowPointToClient(const ClientPlacement& p, int clientWidth, int clientHeight, int x, int y)
{
    // Unscaled, a point stays as it is (with the mouse captured it may lie
    // outside the client area, as on Windows).
    if (p.width <= 0 || p.height <= 0 || (p.x == 0 && p.y == 0 && p.width == clientWidth && p.height == clientHeight))
        return {x, y};
    auto map = [](int v, int origin, int shown, int size) {
        // Reverses PlaceClient for one axis. With 800 shown as 1440 from x = 240, a mouse x of 960
        // maps to 720 * 800 / 1440 = 400. Points on the bars are clamped to the edge: x = 100
        // gives 0 and x = 1680 gives 799.
        const int64_t c = (int64_t(v) - origin) * size / shown;
        return LONG(std::clamp<int64_t>(c, 0, size - 1));
    };
    return {map(x, p.x, p.width, clientWidth), map(y, p.y, p.height, clientHeight)};
}

// With drawable set the answer is in pixels of the GL surface, otherwise in window units, the ones
// SDL reports the mouse in. The two differ on high-density displays. Without an SDL window the
// client area fills itself unscaled.
ClientPlacement ClientPlacementOf(HWND hwnd, bool drawable)
{
    const Window* w = FindWindowRecord(hwnd);
    if (!w)
        return {};
    const int cw = w->rect.right - w->rect.left, ch = w->rect.bottom - w->rect.top;
    if (!w->sdl)
        return PlaceClient(cw, ch, cw, ch);
    int ww = 0, wh = 0;
    if (drawable)
        SDL_GL_GetDrawableSize(w->sdl, &ww, &wh);
    else
        SDL_GetWindowSize(w->sdl, &ww, &wh);
    return PlaceClient(cw, ch, ww, wh);
}

// Changes only the SDL window. The record's rect keeps the client area throughout, which is why
// leaving full screen can restore the old size from it.
bool SetWindowFullscreen(HWND hwnd, bool fullscreen)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return false;
    if (w->sdl && fullscreen != ((SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)) {
        if (fullscreen) {
            // Over the whole display first: a window manager then makes it
            // full screen, and without one it covers the display as it is.
            SDL_Rect area{w->rect.left, w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
            DisplayArea(&area);
            SDL_SetWindowBordered(w->sdl, SDL_FALSE);
            SDL_SetWindowPosition(w->sdl, area.x, area.y);
            SDL_SetWindowSize(w->sdl, area.w, area.h);
        }
        if (SDL_SetWindowFullscreen(w->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            std::fprintf(stderr, "SDL_SetWindowFullscreen: %s\n", SDL_GetError());
            // Returns before w->fullscreen changes, so the record does not claim a state SDL
            // refused.
            return false;
        }
        if (!fullscreen) {
            SDL_SetWindowBordered(w->sdl, (w->style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
            SDL_SetWindowSize(w->sdl, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
        }
    }
    w->fullscreen = fullscreen;
    return true;
}

// Null once the class has been unregistered; SendMessage then falls back on DefWindowProc.
static WNDPROC ProcOf(const Window& w)
{
    const WinState& s = State();
    return w.classIndex >= 0 ? s.classes[w.classIndex].proc : nullptr;
}

}  // namespace platform::win

using namespace platform::win;

// Names compare without regard to case, and a name in use is refused with 0. Entries blanked by
// UnregisterClass are skipped, so a released name can be registered again under a new index.
ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    WinState& s = State();
    for (const WindowClass& c : s.classes)
        if (!c.name.empty() && strcasecmp(c.name.c_str(), wc->lpszClassName) == 0)
            return 0;
    s.classes.push_back({wc->lpszClassName, wc->style, wc->lpfnWndProc, wc->hCursor});
    // The atom is 0xC000 plus the class index: the first class gets 0xC000.
    return static_cast<ATOM>(0xC000 + s.classes.size() - 1);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    for (WindowClass& c : State().classes)
        if (!c.name.empty() && strcasecmp(c.name.c_str(), className) == 0) {
            // The entry is emptied, not erased, because windows hold their class by index and
            // erasing would shift the later ones.
            c.name.clear();
            c.proc = nullptr;
            return TRUE;
        }
    return FALSE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    WinState& s = State();
    int classIndex = -1;
    for (size_t i = 0; i < s.classes.size(); ++i)
        if (className && !s.classes[i].name.empty() && strcasecmp(s.classes[i].name.c_str(), className) == 0)
            classIndex = static_cast<int>(i);
    if (classIndex < 0)
        return nullptr;
    // A default x sets both coordinates, whatever y says.
    if (x == CW_USEDEFAULT)
        x = y = 32;
    // One unusable dimension replaces both, so 800x0 becomes 640x480.
    if (width == CW_USEDEFAULT || width <= 0 || height <= 0)
        width = 640, height = 480;

    SDL_Window* sdl = nullptr;
    // Headless windows have a record and receive messages but own no SDL window. Hence the test of
    // w->sdl throughout this code.
    if (!Headless()) {
        if (!StartVideo())
            return nullptr;
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (!(style & WS_CAPTION))
            flags |= SDL_WINDOW_BORDERLESS;
        // A full-screen window takes the display as it is: the desktop's own
        // mode, with the client area scaled into it. It covers the display
        // from the start, so that it does so without a window manager too.
        SDL_Rect area{x, y, width, height};
        if (IsFullscreenStyle(style)) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            DisplayArea(&area);
        }
        sdl = SDL_CreateWindow(windowName ? windowName : "", area.x, area.y, area.w, area.h, flags);
        if (!sdl) {
            std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
            return nullptr;
        }
    }

    size_t slot = 0;
    // Takes the first dead slot before growing the list; this reuse is what makes the generation
    // necessary.
    while (slot < s.windows.size() && s.windows[slot].alive)
        ++slot;
    if (slot == s.windows.size())
        s.windows.emplace_back();
    Window& w = s.windows[slot];
    // A new generation for each use of a slot. After 65535 the counter wraps to 0, which is passed
    // over in favour of 1.
    w.generation = static_cast<uint16_t>(w.generation + 1);
    if (w.generation == 0)
        w.generation = 1;
    w.alive = true;
    w.classIndex = classIndex;
    w.style = style;
    w.exStyle = exStyle;
    // The rect stores the size the game asked for, even if the SDL window covers the whole
    // display.
    w.rect = {x, y, x + width, y + height};
    w.visible = false;
    w.sdl = sdl;
    w.fullscreen = IsFullscreenStyle(style);
    HWND hwnd = MakeHwnd(slot, w.generation);

    CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                    windowName, className, exStyle};
    // The record is filled in and alive by now, because SendMessage looks the handle up and the
    // procedure may use it during WM_CREATE. An answer of -1 refuses the creation, and the window
    // goes through the normal destruction.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return FALSE;
    // Sent while the record is still alive, so the procedure can use its handle for the last time.
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    w = FindWindowRecord(hwnd);  // the procedure may have run anything
    // The procedure has already destroyed the window itself; the work is done.
    if (!w)
        return TRUE;
    if (w->sdl)
        SDL_DestroyWindow(w->sdl);
    w->sdl = nullptr;
    w->alive = false;
    WinState& s = State();
    // The shared state must not keep naming a window that is gone.
    if (s.focus == hwnd)
        s.focus = nullptr;
    if (s.active == hwnd)
        s.active = nullptr;
    if (s.capture == hwnd)
        s.capture = nullptr;
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowRecord(hwnd) ? TRUE : FALSE; }

// Handles the few messages whose default has an effect. Closing destroys the window, and over the
// client area the cursor becomes that of the window's class. Everything else answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            Window* w = FindWindowRecord(hwnd);
            if (w && w->classIndex >= 0)
                SetCursor(State().classes[w->classIndex].cursor);
            return TRUE;
        }
        return FALSE;
    case WM_ERASEBKGND:
        // Claims the background as erased, though nothing is drawn.
        return 1;
    default:
        return 0;
    }
}

static void SendSize(HWND hwnd, const Window& w)
{
    // Width in the low word, height in the high word: 640x480 travels as 0x01E00280.
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w.rect.right - w.rect.left, w.rect.bottom - w.rect.top));
}

// Returns whether the window was visible before, not whether the call worked. Minimising leaves
// the visible flag alone.
BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return FALSE;
    BOOL wasVisible = w->visible ? TRUE : FALSE;
    switch (cmdShow) {
    case SW_HIDE:
        w->visible = false;
        if (w->sdl)
            SDL_HideWindow(w->sdl);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (w->sdl)
            SDL_MinimizeWindow(w->sdl);
        SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    default:
        w->visible = true;
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            if (cmdShow == SW_RESTORE)
                SDL_RestoreWindow(w->sdl);
        }
        // Only a change from hidden to shown makes the window active and focused and reports its
        // size; showing it again sends nothing.
        if (!wasVisible) {
            State().active = State().focus = hwnd;
            SendSize(hwnd, *FindWindowRecord(hwnd));
        }
        break;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) { return FindWindowRecord(hwnd) ? TRUE : FALSE; }

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return FALSE;
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        // right and bottom move first, while r.left and r.top still hold the old position. Moving
        // {32, 32, 672, 512} to (100, 50) adds 68 and 18, giving 740 and 530, so the size stays
        // 640x480.
        r.right += x - r.left;
        r.bottom += y - r.top;
        r.left = x;
        r.top = y;
    }
    // A size that is not positive in both directions is ignored, and the position still applies.
    if (!(flags & SWP_NOSIZE) && cx > 0 && cy > 0) {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    bool resized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                   (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    w->rect = r;
    // A full-screen window stays over the whole display whatever its client area.
    if (w->sdl && !w->fullscreen) {
        SDL_SetWindowPosition(w->sdl, r.left, r.top);
        if (resized)
            SDL_SetWindowSize(w->sdl, r.right - r.left, r.bottom - r.top);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    if (resized)
        SendSize(hwnd, *w);
    return TRUE;
}

// Always starts at 0, 0 and gives the client size the game chose, not the scaled size on the
// screen.
BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

// The same rectangle in screen coordinates; no frame or caption is added.
BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = w->rect;
    return TRUE;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return FALSE;
    if (w->sdl)
        SDL_SetWindowTitle(w->sdl, text ? text : "");
    return TRUE;
}

// A dead handle leaves the active window as it is. The return value is the previous one in either
// case.
HWND SetActiveWindow(HWND hwnd)
{
    HWND previous = State().active;
    if (FindWindowRecord(hwnd))
        State().active = hwnd;
    // Without a display no focus events come: a window that becomes active
    // hears of it as Windows tells it, the application first.
    if (IsHeadless() && hwnd != previous && FindWindowRecord(hwnd)) {
        SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
        SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return previous;
}

HWND GetActiveWindow() { return State().active; }

// Unlike SetActiveWindow it moves the focus too and sends no activation messages.
BOOL SetForegroundWindow(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return FALSE;
    if (w->sdl)
        SDL_RaiseWindow(w->sdl);
    State().active = State().focus = hwnd;
    return TRUE;
}

HWND GetForegroundWindow() { return State().active; }

HWND SetFocus(HWND hwnd)
{
    HWND previous = State().focus;
    // Null clears the focus, while a dead handle changes nothing.
    if (!hwnd || FindWindowRecord(hwnd))
        State().focus = hwnd;
    return previous;
}

HWND GetFocus() { return State().focus; }

BOOL ValidateRgn(HWND hwnd, HRGN) { return FindWindowRecord(hwnd) ? TRUE : FALSE; }

int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    SDL_DisplayMode mode;
    // Starts video if needed. Headless, or when video cannot start, the sizes set through
    // SetHeadlessDisplayMode answer instead.
    if (StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0)
        return index == SM_CXSCREEN ? mode.w : mode.h;
    const int* headless = State().headlessDisplay;
    return index == SM_CXSCREEN ? headless[0] : headless[1];
}

void platform::win::SetHeadlessDisplayMode(int width, int height, int bitsPerPixel)
{
    int* headless = State().headlessDisplay;
    headless[0] = width;
    headless[1] = height;
    headless[2] = bitsPerPixel;
}

BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNum, DEVMODEW* mode)
{
    if (!mode || deviceName)
        return FALSE;
    if (Headless()) {
        // Exactly one mode exists without a display, so a caller counting up from 0 ends at 1.
        if (modeNum != ENUM_CURRENT_SETTINGS && modeNum != 0)
            return FALSE;
        const int* headless = State().headlessDisplay;
        *mode = {DWORD(headless[2]), DWORD(headless[0]), DWORD(headless[1]), 60};
        return TRUE;
    }
    if (!StartVideo())
        return FALSE;
    SDL_DisplayMode sdlMode;
    // Index -1 stands for failure here: a number past the last mode returns FALSE, which ends the
    // caller's enumeration.
    const int result = modeNum == ENUM_CURRENT_SETTINGS ? SDL_GetCurrentDisplayMode(0, &sdlMode)
                       : modeNum < DWORD(SDL_GetNumDisplayModes(0)) ? SDL_GetDisplayMode(0, int(modeNum), &sdlMode)
                                                                    : -1;
    if (result != 0)
        return FALSE;
    *mode = {DWORD(SDL_BITSPERPIXEL(sdlMode.format)), DWORD(sdlMode.w), DWORD(sdlMode.h),
             DWORD(sdlMode.refresh_rate)};
    return TRUE;
}

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags)
{
    WinState& s = State();
    const EXECUTION_STATE before = s.executionState;
    if (!(flags & ES_CONTINUOUS))
        return before;  // a one-time request: nothing to hold
    s.executionState = flags;
    // Before video starts the flags are only remembered; the screen saver is not touched.
    if (s.videoStarted) {
        if (flags & ES_DISPLAY_REQUIRED)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    return before;
}

DWORD platform::win::ExecutionState() { return State().executionState; }

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = State().cursor;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w || !point)
        return FALSE;
    // A plain offset in client units. Scaling is not involved, as the cursor and the rect share
    // one coordinate system.
    point->x -= w->rect.left;
    point->y -= w->rect.top;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w || !point)
        return FALSE;
    point->x += w->rect.left;
    point->y += w->rect.top;
    return TRUE;
}

// A null window releases the capture. While it is held, SDL goes on reporting the mouse outside
// the window.
HWND SetCapture(HWND hwnd)
{
    HWND previous = State().capture;
    State().capture = hwnd;
    if (!Headless() && State().videoStarted)
        SDL_CaptureMouse(hwnd ? SDL_TRUE : SDL_FALSE);
    return previous;
}

BOOL ReleaseCapture()
{
    SetCapture(nullptr);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Cursor: visible while the show count is 0 or more and a cursor is set.

namespace platform::win {

// Must not be zero: a zero handle reads as "no cursor" and would hide the pointer.
static constexpr HCURSOR kArrowCursor{32512u};

void ApplyCursorVisibility()
{
    const WinState& s = State();
    if (s.videoStarted)
        SDL_ShowCursor(s.cursorShowCount >= 0 && s.currentCursor ? SDL_ENABLE : SDL_DISABLE);
}

int CursorShowCount() { return State().cursorShowCount; }

}  // namespace platform::win

int ShowCursor(BOOL show)
{
    WinState& s = State();
    // A counter, not a switch: from 0, two hides lead to -2 and it takes two shows to bring the
    // cursor back.
    s.cursorShowCount += show ? 1 : -1;
    ApplyCursorVisibility();
    return s.cursorShowCount;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    WinState& s = State();
    HCURSOR previous = s.currentCursor;
    s.currentCursor = cursor;
    // Called for each WM_SETCURSOR by the default procedure, so SDL is bothered only when the
    // cursor really changes.
    if (previous != cursor)
        ApplyCursorVisibility();
    return previous;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    if (!instance && name == IDC_ARROW)
        return kArrowCursor;
    return nullptr;
}

// Calls the procedure directly and returns its answer; nothing is queued. A dead window answers 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return 0;
    WNDPROC proc = ProcOf(*w);
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DispatchMessage(const MSG* msg)
{
    // Messages without a window, such as those of a timer set for none, go nowhere.
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
