// Time, message boxes and debug output.
#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/win/WinControl.h"
#include "platform/win/WinInternal.h"

namespace platform::win {

// Source of the time functions here. In manual mode it returns a stored value that moves only when
// told to; otherwise it reads the system's monotonic clock, which changes to the wall time don't
// affect.
static uint64_t MonotonicMicros()
{
    WinState& s = State();
    if (s.manualClock)
        return s.manualMicros;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The cut to 32 bits wraps after about 49.7 days; unsigned subtraction of two readings still gives
// the right interval across one wrap.
DWORD MessageTime() { return static_cast<DWORD>(MonotonicMicros() / 1000u); }

void SetManualClock(bool manual)
{
    WinState& s = State();
    if (manual && !s.manualClock) {
        // Starts the manual clock at the current real time so callers see no jump. It must run
        // before the flag is set, since MonotonicMicros would then return the old manual value.
        // Repeated calls with true keep the manual time.
        s.manualMicros = MonotonicMicros();
    }
    s.manualClock = manual;
}

// Has no visible effect while the real clock runs, as SetManualClock(true) overwrites the stored
// value.
void AdvanceClock(DWORD milliseconds) { State().manualMicros += static_cast<uint64_t>(milliseconds) * 1000u; }

std::string Utf16ToUtf8(LPCWSTR text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t* p = text; *p; ++p) {
        uint32_t cp = *p;
        // Reading p[1] is fine because *p is not the terminator, and a terminator there fails the
        // range test. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below
        // as F0 9F 98 80.
        if (cp >= 0xD800 && cp < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // Half of a pair on its own becomes the replacement character, which keeps the output
            // valid UTF-8.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Used only in headless mode. The answer holds for all later boxes until changed, and 0 goes back
// to the box's default button.
void SetMessageBoxAnswer(int answer) { State().messageBoxAnswer = answer; }

// The reference is to shared state, so the next box changes what it shows.
const MessageBoxRecord& LastMessageBox() { return State().lastBox; }

}  // namespace platform::win

using namespace platform::win;

DWORD GetTickCount() { return MessageTime(); }

DWORD timeGetTime() { return MessageTime(); }

// The counter runs at 10 MHz.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    // Ten ticks per microsecond: one second advances the count by 10000000, the value
    // QueryPerformanceFrequency reports.
    count->QuadPart = static_cast<LONGLONG>(MonotonicMicros() * 10u);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 10000000;
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    // Moves the manual clock instead of waiting, so a loop that sleeps until a tick count is
    // reached still ends, without real delay.
    if (State().manualClock) {
        AdvanceClock(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---------------------------------------------------------------------------
// Message boxes

namespace {

// Only the first count entries are meaningful; the rest are zero.
struct BoxButtons {
    int ids[3];
    const char* labels[3];
    int count;
};

BoxButtons ButtonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL}, {"OK", "Cancel"}, 2};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, {"Abort", "Retry", "Ignore"}, 3};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}, 3};
    case MB_YESNO: return {{IDYES, IDNO}, {"Yes", "No"}, 2};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL}, {"Retry", "Cancel"}, 2};
    default: return {{IDOK}, {"OK"}, 1};
    }
}

int DefaultAnswer(const BoxButtons& b, UINT type)
{
    // The default button number sits in bits 8 and up. MB_YESNO with the second button as default
    // gives index 1, so IDNO; an index past the last button falls back to the first.
    int index = static_cast<int>((type & MB_DEFMASK) >> 8);
    return b.ids[index < b.count ? index : 0];
}

// Gets an answer without a window in headless mode, or from a blocking SDL box otherwise, and
// records either in lastBox.
int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    WinState& s = State();
    BoxButtons buttons = ButtonsFor(type);
    int answer;
    if (Headless()) {
        answer = s.messageBoxAnswer ? s.messageBoxAnswer : DefaultAnswer(buttons, type);
        std::fprintf(stderr, "MessageBox [%s] %s -> %d\n", caption.c_str(), text.c_str(), answer);
    } else {
        // Open before its line is written: a quit signal from here on ends the
        // game instead of waiting behind the box.
        SetMessageBoxOpen(true);
        // The box's text goes to the log stream as well: a player who started
        // the game from a terminal, and a test, can read why it stopped.
        std::fprintf(stderr, "MessageBox [%s] %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        UINT icon = type & MB_ICONMASK;
        if (icon == MB_ICONERROR)
            flags = SDL_MESSAGEBOX_ERROR;
        else if (icon == MB_ICONWARNING)
            flags = SDL_MESSAGEBOX_WARNING;
        SDL_MessageBoxButtonData data[3];
        int defaultId = DefaultAnswer(buttons, type);
        for (int i = 0; i < buttons.count; ++i) {
            Uint32 bflags = 0;
            if (buttons.ids[i] == defaultId)
                bflags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            // Escape picks Cancel, or the only button. Yes/No and Abort/Retry/Ignore boxes have no
            // Escape button.
            if (buttons.ids[i] == IDCANCEL || (buttons.count == 1))
                bflags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            data[i] = {bflags, buttons.ids[i], buttons.labels[i]};
        }
        SDL_MessageBoxData box{flags, SdlWindow(owner), caption.c_str(), text.c_str(), buttons.count, data, nullptr};
        const int shown = SDL_ShowMessageBox(&box, &answer);
        SetMessageBoxOpen(false);
        if (shown != 0)
            std::fprintf(stderr, "MessageBox could not be shown: %s\n", SDL_GetError());
        // SDL reports -1 when the box is closed without a choice, and a failed call may leave
        // answer unset, so both take the default button. The caller thus gets one of the box's own
        // ids.
        if (shown != 0 || answer < 0)
            answer = defaultId;
    }
    // The new record is built before it is assigned, so count continues from the previous box.
    s.lastBox = {text, caption, type, answer, s.lastBox.count + 1};
    return answer;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return ShowBox(owner, text ? text : "", caption ? caption : "Error", type);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // Utf16ToUtf8 turns a null text into an empty string, but a null caption needs its own test to
    // become "Error".
    return ShowBox(owner, Utf16ToUtf8(text), caption ? Utf16ToUtf8(caption) : "Error", type);
}

void OutputDebugStringA(LPCSTR text)
{
    if (text)
        std::fputs(text, stderr);
}

void OutputDebugStringW(LPCWSTR text)
{
    if (text)
        std::fputs(Utf16ToUtf8(text).c_str(), stderr);
}
