// Internal state of the win layer, shared by its source files and by the gl
// back end of the d3d layer (which draws into a window's SDL window).
#pragma once

#include <array>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

struct SDL_Window;

namespace platform::win {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HCURSOR cursor;
};

struct Window {
    uint16_t generation = 0;
    bool alive = false;
    int classIndex = -1;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // client area in screen coordinates
    bool visible = false;
    SDL_Window* sdl = nullptr;
    // The SDL window covers the whole display in the desktop's own mode; the
    // client area keeps its size and is shown scaled into it (PlaceClient).
    bool fullscreen = false;
    // Counts the times the window's picture was lost (exposed, restored,
    // resized): a device that keeps its last frame shows it again.
    uint32_t exposures = 0;
};

struct WinState {
    std::once_flag envOnce;
    bool headless = false;
    bool headlessChosen = false;
    bool videoStarted = false;

    std::vector<WindowClass> classes;
    std::vector<Window> windows;
    HWND focus;
    HWND active;
    HWND capture;

    std::mutex queueMutex;
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;

    std::array<BYTE, 256> keyDown{};
    std::array<BYTE, 256> keyPressedSince{};
    std::array<BYTE, 256> keyToggled{};
    std::array<BYTE, 256> keyDownAtMessage{};  // as of the last message taken from the queue
    POINT cursor{};  // screen coordinates

    std::vector<std::vector<ACCEL>> accelTables;  // slot i is handle i + 1; empty = free

    int cursorShowCount = 0;
    HCURSOR currentCursor{32512u};  // the arrow

    int messageBoxAnswer = 0;
    MessageBoxRecord lastBox;

    struct Timer {
        HWND hwnd;
        UINT_PTR id = 0;
        UINT period = 0;
        DWORD last = 0;
    };
    std::vector<Timer> timers;
    std::u16string composition;   // the input method's composition in progress
    std::u16string imeResult;     // its last result
    bool eventsStarted = false;   // SDL events without video (tests push events)

    int headlessDisplay[3] = {1024, 768, 32};  // width, height, bits per pixel
    DWORD executionState = 0x80000000u;        // ES_CONTINUOUS: nothing held

    bool manualClock = false;
    uint64_t manualMicros = 0;
};

// Where a client area of clientWidth x clientHeight is shown inside a window
// (or drawable) of windowWidth x windowHeight pixels: scaled by one factor so
// that it fills the window as far as its aspect allows, centred, black bars on
// the rest. The client area itself when both sizes match; all 0 when a size is
// not positive.
struct ClientPlacement {
    int x = 0, y = 0, width = 0, height = 0;
};
ClientPlacement PlaceClient(int clientWidth, int clientHeight, int windowWidth, int windowHeight);
// A point of the window (pixels) in client coordinates of that placement,
// clamped to the client area (a point on a bar goes to the nearest edge).
POINT WindowPointToClient(const ClientPlacement& placement, int clientWidth, int clientHeight, int x, int y);
// The placement of hwnd's client area in its SDL window (window pixels; for
// GL, the drawable's pixels with drawable); the client area itself without
// an SDL window.
ClientPlacement ClientPlacementOf(HWND hwnd, bool drawable);
// Puts hwnd's SDL window on the whole display in the desktop's own mode (no
// mode change), or back into a window of the client size. False when SDL
// refuses.
bool SetWindowFullscreen(HWND hwnd, bool fullscreen);

WinState& State();
bool Headless();
Window* FindWindowRecord(HWND hwnd);
// Window::exposures of hwnd (0 for a bad handle).
uint32_t WindowExposures(HWND hwnd);
// The SDL window behind hwnd, null in headless mode or for a bad handle.
SDL_Window* SdlWindow(HWND hwnd);
HWND WindowFromSdlId(uint32_t sdlWindowId);
// Starts SDL video once; false when no display can be opened.
bool StartVideo();
// Moves SDL events into the message queue.
void PumpSdlEvents();
// Our SIGINT and SIGTERM handlers in place of SDL's; before SDL starts.
void InstallQuitSignals();
// The window to close once after a quit signal came, else null (a quit signal
// with no window to close ends the process by the signal).
HWND TakeQuitSignal();
// While a modal message box runs, a quit signal ends the process at once.
void SetMessageBoxOpen(bool open);
void ApplyCursorVisibility();
DWORD MessageTime();
// A WM_TIMER of a due timer matching the filter, when there is one.
bool TakeDueTimer(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove);
std::string Utf16ToUtf8(LPCWSTR text);

}  // namespace platform::win
