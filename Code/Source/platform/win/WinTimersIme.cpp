// Timers and the input method's composition strings.
#include <cstring>

#include "platform/win/WinInternal.h"

namespace platform::win {

// Hands out at most one timer per call, the first due one in list order. With remove false the
// timer stays due and the next call finds it again.
bool TakeDueTimer(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    // A range of 0 to 0 means no filter at all.
    if (!(filterMin == 0 && filterMax == 0) && (WM_TIMER < filterMin || WM_TIMER > filterMax))
        return false;
    WinState& s = State();
    const DWORD now = MessageTime();
    for (WinState::Timer& t : s.timers) {
        // Unsigned subtraction survives the clock's wrap: last 0xFFFFFFF0 and now 0x10 give 32
        // elapsed.
        if ((hwnd && t.hwnd != hwnd) || now - t.last < t.period)
            continue;
        // Restarts from now, so missed periods merge: a 100 ms timer taken after 350 ms gives one
        // message, not three.
        if (remove)
            t.last = now;
        if (msg)
            *msg = MSG{t.hwnd, WM_TIMER, t.id, 0, now, s.cursor};
        return true;
    }
    return false;
}

}  // namespace platform::win

using namespace platform::win;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC)
{
    // A null window is allowed, a dead one is not.
    if (hwnd && !FindWindowRecord(hwnd))
        return 0;
    WinState& s = State();
    const DWORD now = MessageTime();
    for (WinState::Timer& t : s.timers)
        if (t.hwnd == hwnd && t.id == id) {
            // Setting an existing timer again replaces its period and restarts its wait.
            t.period = elapse;
            t.last = now;
            return id;
        }
    s.timers.push_back({hwnd, id, elapse, now});
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = State().timers;
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            timers.erase(it);
            return TRUE;
        }
    return FALSE;
}

HIMC ImmGetContext(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    // The context is the window's own handle value, so there is nothing to allocate or release.
    return w ? HIMC{hwnd.value} : HIMC();
}

BOOL ImmReleaseContext(HWND, HIMC context) { return context ? TRUE : FALSE; }

LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bufferBytes)
{
    if (!context)
        return 0;
    const WinState& s = State();
    const std::u16string* text = index == GCS_COMPSTR ? &s.composition : index == GCS_RESULTSTR ? &s.imeResult : nullptr;
    if (!text)
        return 0;
    const DWORD bytes = static_cast<DWORD>(text->size() * sizeof(char16_t));
    // A size query: the answer is in bytes and counts no terminator.
    if (bufferBytes == 0 || !buffer)
        return static_cast<LONG>(bytes);
    // Copies whole UTF-16 units only: 10 bytes of text into a 7-byte buffer copies 6.
    const DWORD copied = bytes < bufferBytes ? bytes : (bufferBytes & ~1u);
    std::memcpy(buffer, text->data(), copied);
    return static_cast<LONG>(copied);
}
