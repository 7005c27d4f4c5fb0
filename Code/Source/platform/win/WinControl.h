// Controls of the win layer that the Windows calls do not have: the headless
// mode (no display; tests inject input), the message-box answer for headless
// runs, and a manual clock for tests.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

namespace platform::win {

// Headless: windows exist only as records, no SDL video is started, input
// comes from Inject*, message boxes write a line to stderr and return their
// answer. On when SetHeadless(true) was called or GAME_HEADLESS=1 is set.
// Choose it before the first window is created.
void SetHeadless(bool headless);
bool IsHeadless();

// The display mode that headless runs report (EnumDisplaySettingsW,
// GetSystemMetrics); 1024 x 768 at 32 bits per pixel until set.
void SetHeadlessDisplayMode(int width, int height, int bitsPerPixel);
// The state SetThreadExecutionState holds.
DWORD ExecutionState();

// Queues an input message as the window system would: key and button
// messages update the key state that GetAsyncKeyState reads, mouse messages
// the cursor position. A null hwnd means the window that has the focus.
void InjectMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Key down or up with its virtual key (WM_KEYDOWN / WM_KEYUP, or the
// WM_SYS* forms while Alt is held), with the lParam bits Windows sets.
void InjectKey(int vk, bool down);
// WM_CHAR for one UTF-16 code unit.
void InjectChar(char16_t ch);
// WM_MOUSEMOVE, or the button message for vk VK_LBUTTON / VK_RBUTTON /
// VK_MBUTTON, at client position (x, y).
void InjectMouseMove(int x, int y);
void InjectMouseButton(int vk, bool down, int x, int y);
void InjectWheel(int delta, int x, int y);

// Real SDL input events for headless tests: StartTestEvents starts SDL's event
// queue without video; the Push* calls build SDL events and SDL_PushEvent
// them, and the next PeekMessage turns them into messages for the window
// that has the focus, as it does for a real window. vk is a virtual key
// (letters, digits, F-keys, the editing and modifier keys); button is
// VK_LBUTTON, VK_RBUTTON or VK_MBUTTON; clicks is SDL's click count.
bool StartTestEvents();
bool PushKeyEvent(int vk, bool down);
bool PushMouseMotionEvent(int x, int y);
bool PushMouseButtonEvent(int button, bool down, int x, int y, int clicks = 1);
bool PushMouseWheelEvent(int lines);
bool PushTextInputEvent(const char* utf8);
bool PushTextEditingEvent(const char* utf8);

// Answer of the next message boxes in headless mode; 0 restores the default
// answer (that of the default button).
void SetMessageBoxAnswer(int answer);
struct MessageBoxRecord {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    UINT type = 0;
    int answer = 0;
    int count = 0;        // message boxes shown so far
};
const MessageBoxRecord& LastMessageBox();

// Manual clock: GetTickCount, timeGetTime and QueryPerformanceCounter return
// the manual time, and Sleep advances it instead of waiting.
void SetManualClock(bool manual);
void AdvanceClock(DWORD milliseconds);

// The show count that ShowCursor keeps (the cursor shows at 0 and above).
int CursorShowCount();

// The exit status of a run that a quit signal (SIGINT, SIGTERM) closed:
// 128 + the signal's number, the status a quit signal that cannot close a
// window gives at once; 0 when none came. The run still goes through its
// whole exit order and the destruction of its statics.
int QuitSignalExitStatus();

// Single instance over a lock file (in the user folder) held for the run:
// AcquireInstanceLock is false when another process holds it; the holder's
// process id is in the file, and RaiseLockHolder asks that process to bring
// its window to the front (it does so at its next PeekMessage). No lock file
// can be made: true (nothing to guard against).
bool AcquireInstanceLock(const std::string& path);
void ReleaseInstanceLock();
bool RaiseLockHolder(const std::string& path);
void ServeRaiseRequest();

// Forgets every window, class, accelerator table, queued message and key
// state, and closes the display connection (between tests).
void ResetForTests();

}  // namespace platform::win
