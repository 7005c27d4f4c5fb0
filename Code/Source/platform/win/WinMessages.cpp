// The message queue, input messages (from SDL events or injected by tests),
// key state and accelerator tables.
#include <SDL.h>

#include <atomic>
#include <csignal>

#include "platform/win/WinControl.h"
#include "platform/win/WinInternal.h"

namespace platform::win {

// Resolves the window a message goes to. A non-null hwnd comes back unchecked; null falls to the
// focus window if its record still exists, then to the first live window, and last to null. The
// handle built here packs the slot index plus one in the low 16 bits and the generation in the
// high 16: slot 2 with generation 5 gives 0x00050003. The plus one keeps slot 0 from producing the
// null handle.
static HWND TargetWindow(HWND hwnd)
{
    if (hwnd)
        return hwnd;
    WinState& s = State();
    if (s.focus && FindWindowRecord(s.focus))
        return s.focus;
    for (size_t i = 0; i < s.windows.size(); ++i)
        if (s.windows[i].alive)
            return HWND{static_cast<uint32_t>(i + 1) | (static_cast<uint32_t>(s.windows[i].generation) << 16)};
    return nullptr;
}

// Stamps the message with the time and cursor position of this moment. Callers that move the
// cursor do so before calling, because PeekMessage later puts this stored position back. It takes
// queueMutex itself, and std::mutex is not recursive, so it must not be called with that mutex
// held.
static void Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WinState& s = State();
    MSG msg{hwnd, message, wParam, lParam, MessageTime(), s.cursor};
    std::lock_guard lock(s.queueMutex);
    s.queue.push_back(msg);
}

static bool IsDown(int vk) { return State().keyDown[vk & 0xFF] != 0; }

// The pressed-since mark and the toggle change on an up-to-down transition, not on auto-repeat:
// down, down, down, up flips the toggle once. Masking with 0xFF keeps the index inside the
// 256-entry arrays.
static void SetKey(int vk, bool down)
{
    WinState& s = State();
    BYTE& k = s.keyDown[vk & 0xFF];
    if (down && !k) {
        s.keyPressedSince[vk & 0xFF] = 1;
        s.keyToggled[vk & 0xFF] ^= 1;
    }
    k = down ? 1 : 0;
}

// Sided modifier keys also drive their generic key.
static void SetKeyWithGeneric(int vk, bool down)
{
    SetKey(vk, down);
    auto generic = [](int vk, int left, int right, int both) {
        // The generic key stays down while either side is held: releasing left Shift with right
        // Shift still pressed leaves VK_SHIFT down. SetKey(vk) has to run first, since both sides
        // are read back here.
        if (vk == left || vk == right)
            SetKey(both, IsDown(left) || IsDown(right));
    };
    generic(vk, VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
    generic(vk, VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
    generic(vk, VK_LMENU, VK_RMENU, VK_MENU);
}

// Builds the wParam flags from the live key state. Button handlers update that state first, so a
// press message includes its own button and a release message does not.
static WPARAM MouseKeyFlags()
{
    WPARAM flags = 0;
    if (IsDown(VK_LBUTTON)) flags |= MK_LBUTTON;
    if (IsDown(VK_RBUTTON)) flags |= MK_RBUTTON;
    if (IsDown(VK_MBUTTON)) flags |= MK_MBUTTON;
    if (IsDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (IsDown(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// The stored cursor is in screen coordinates, while callers have client ones, hence the
// conversion.
static void SetCursorFromClient(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    State().cursor = p;
}

// A point of the SDL window in the client coordinates the game sees: a client
// area shown scaled (full screen) maps back through its placement.
static POINT SdlPointToClient(HWND hwnd, int x, int y)
{
    const Window* w = FindWindowRecord(hwnd);
    // Without a record there is no client size to scale by, so the point passes through unchanged.
    if (!w)
        return {x, y};
    return WindowPointToClient(ClientPlacementOf(hwnd, false), w->rect.right - w->rect.left,
                               w->rect.bottom - w->rect.top, x, y);
}

// Key messages carry the repeat count 1, bit 29 while Alt is held, bit 30 when
// the key was down before and bit 31 for a release. (Sided modifiers arrive as
// their generic key, as on Windows.)
static void PostKey(HWND hwnd, int vk, int sidedVk, bool down)
{
    hwnd = TargetWindow(hwnd);
    // Read before the state changes, or a first press would look like a repeat.
    bool wasDown = IsDown(vk);
    SetKeyWithGeneric(sidedVk ? sidedVk : vk, down);
    bool alt = IsDown(VK_MENU);
    // Alt and F10 count as system keys by themselves. For the release of Alt this test is what
    // gives WM_SYSKEYUP, because the state update above has already cleared VK_MENU.
    bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Example for one key without Alt: the first press gives 1, an auto-repeat 0x40000001, and a
    // release has bits 30 and 31 set as well. A first press with Alt held gives 0x20000001.
    LPARAM lParam = 1;
    if (alt)
        lParam |= 1 << 29;
    if (wasDown || !down)
        lParam |= 1 << 30;
    if (!down)
        lParam |= static_cast<LPARAM>(1u << 31);
    Enqueue(hwnd, message, static_cast<WPARAM>(vk), lParam);
}

// Shared by the SDL path and InjectMouseButton; x and y are client coordinates. Cursor and key
// state are updated before Enqueue, which copies the cursor, and before MouseKeyFlags, which reads
// the buttons.
static void PostMouseButton(HWND hwnd, int vk, bool down, int x, int y, bool doubleClick)
{
    hwnd = TargetWindow(hwnd);
    SetCursorFromClient(hwnd, x, y);
    SetKey(vk, down);
    // The three messages of a button are consecutive: down, up, double click. For the left button
    // they are 0x201, 0x202 and 0x203, so base + 1 is the release and base + 2 the double click.
    UINT base = vk == VK_LBUTTON ? WM_LBUTTONDOWN : vk == VK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    UINT message = down ? (doubleClick ? base + 2 : base) : base + 1;
    Enqueue(hwnd, message, MouseKeyFlags(), MAKELPARAM(x, y));
}

// A character that arrives while Alt is held becomes WM_SYSCHAR, matching the WM_SYS* form of its
// key message.
static void PostChar(HWND hwnd, char16_t ch)
{
    Enqueue(TargetWindow(hwnd), IsDown(VK_MENU) ? WM_SYSCHAR : WM_CHAR, ch, 1);
}

// ---------------------------------------------------------------------------
// SDL events

static int VirtualKey(SDL_Keycode key, int* sided)
{
    *sided = 0;
    // SDL's letter keycodes are lower-case ASCII, virtual keys use the upper-case codes: SDLK_c
    // becomes 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    // A range of its own, because SDL's keycodes for F13 to F24 do not follow directly on F12.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return VK_F13 + (key - SDLK_F13);
    // Keypad 0 is not part of this range: SDL places it after keypad 9, Windows before keypad 1.
    // It has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD1 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_CLEAR: return VK_CLEAR;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    // Modifiers return the generic key for the message and put the sided key in *sided, which
    // PostKey uses for the key state.
    case SDLK_LSHIFT: *sided = VK_LSHIFT; return VK_SHIFT;
    case SDLK_RSHIFT: *sided = VK_RSHIFT; return VK_SHIFT;
    case SDLK_LCTRL: *sided = VK_LCONTROL; return VK_CONTROL;
    case SDLK_RCTRL: *sided = VK_RCONTROL; return VK_CONTROL;
    case SDLK_LALT: *sided = VK_LMENU; return VK_MENU;
    case SDLK_RALT: *sided = VK_RMENU; return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_SELECT: return VK_SELECT;
    case SDLK_EXECUTE: return VK_EXECUTE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HELP: return VK_HELP;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_LESS: return VK_OEM_102;
    // 0 means no virtual key; the pump then drops the event.
    default: return 0;
    }
}

// Decodes UTF-8 up to the terminating zero. The lead byte gives the number of continuation bytes
// and the mask for its own payload bits.
static std::u16string Utf8ToUtf16(const char* utf8)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        uint32_t cp = *p++;
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        // Stops at the first byte that is not a continuation byte. The terminating zero is such a
        // byte, so a sequence cut short at the end of the string does not read past it.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra)
            cp = (cp << 6) | (*p++ & 0x3F);
        // Code points above the 16-bit range become a surrogate pair. U+1F600 leaves 0xF600 after
        // the subtraction; its upper part 0x3D gives 0xD83D and its low ten bits 0x200 give
        // 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// A character outside the 16-bit range arrives as two character messages, high surrogate first.
static void PostText(HWND hwnd, const char* utf8)
{
    for (char16_t ch : Utf8ToUtf16(utf8))
        PostChar(hwnd, ch);
}

// Keeps the window record in step with SDL and tells the window procedure. State changes go out
// through SendMessage during the pump, while a close request is queued like input. Events for a
// window without a record are ignored.
static void OnWindowEvent(const SDL_WindowEvent& e)
{
    HWND hwnd = WindowFromSdlId(e.windowID);
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return;
    // Counted in a switch of its own, since SIZE_CHANGED and RESTORED also need their message
    // handling in the second switch.
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        ++w->exposures;
        break;
    default:
        break;
    }
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Set before the messages go out, so a handler that reads the focus sees the new window.
        // Losing the focus does not clear these fields, so TargetWindow keeps choosing this window
        // while its record exists.
        State().focus = State().active = hwnd;
        SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
        SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessage(hwnd, WM_ACTIVATEAPP, FALSE, 0);
        break;
    case SDL_WINDOWEVENT_MOVED: {
        // A move event carries just the new origin; the size is taken from the old rectangle
        // before it is overwritten.
        LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
        w->rect = {e.data1, e.data2, e.data1 + width, e.data2 + height};
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2));
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A full-screen window's client area keeps its size; the display shows it scaled.
        if (!w->fullscreen &&
            (e.data1 != w->rect.right - w->rect.left || e.data2 != w->rect.bottom - w->rect.top)) {
            // The origin stays and the right and bottom edges follow the new size. An event that
            // reports the size already recorded does not get here and sends no WM_SIZE.
            w->rect.right = w->rect.left + e.data1;
            w->rect.bottom = w->rect.top + e.data2;
            SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(e.data1, e.data2));
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The rectangle is left alone, so the restore below can report the size from before the
        // window was minimized.
        SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Enqueue(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Quit signals. SDL's own handlers would turn SIGINT and SIGTERM into a quit
// event that nothing reads while a modal message box runs its own loop, or
// while no window exists to close; ours let the pump close the window, and end
// the process by the signal's default action when no quit can be delivered: a
// message box is open, no window exists, or a second signal came.

namespace {
// Number of the first quit signal recorded, 0 while there is none. It is not cleared afterwards,
// because QuitSignalExitStatus reads it at the end of the run.
std::atomic<int> gQuitSignal{0};
// Atomic because the signal handler reads it.
std::atomic<bool> gBoxOpen{false};
// Set once the pump has taken the recorded signal, so that one signal asks for one close.
bool gQuitDelivered = false;  // pump only

// The default action must be restored first, or the raise would run our own handler again. Called
// from inside the handler, the raised signal is blocked until the handler returns and ends the
// process then.
void EndBySignal(int sig)
{
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The exchange succeeds only while gQuitSignal is 0, so the first signal is recorded and left to
// the pump. A later one, even of the other kind, finds the number taken and ends the process. With
// a message box open the signal is not recorded at all.
extern "C" void OnQuitSignal(int sig)
{
    int none = 0;
    if (gBoxOpen.load() || !gQuitSignal.compare_exchange_strong(none, sig))
        EndBySignal(sig);
}
}  // namespace

void InstallQuitSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // SDL looks at this hint when its event handling starts, so it must be set by then for our
    // handlers to stay in place.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void SetMessageBoxOpen(bool open)
{
    // The flag is stored before the signal is read. A signal after the store is ended by the
    // handler, and one before it is seen by the load below; the reverse order would leave a gap
    // between the two.
    gBoxOpen = open;
    // A quit signal that came just before the box opened, and that the pump has
    // not yet turned into a close, would wait behind the box: it ends the game now.
    const int sig = gQuitSignal.load();
    if (open && sig && !gQuitDelivered)
        EndBySignal(sig);
}

// SIGINT (2) gives 130, SIGTERM (15) gives 143.
int QuitSignalExitStatus()
{
    const int sig = gQuitSignal.load();
    return sig ? 128 + sig : 0;
}

// Hands out a recorded signal once. The window is the focus window or else the first live one;
// with no window at all the process ends here.
HWND TakeQuitSignal()
{
    const int sig = gQuitSignal.load();
    if (!sig || gQuitDelivered)
        return HWND();
    gQuitDelivered = true;
    const HWND hwnd = TargetWindow(nullptr);
    if (!hwnd)
        EndBySignal(sig);
    return hwnd;
}

// Drains SDL's event queue, translating input into queued messages and passing window events to
// OnWindowEvent. With neither video nor the test event queue started it returns before touching
// SDL.
void PumpSdlEvents()
{
    WinState& s = State();
    if (!s.videoStarted && !s.eventsStarted)
        return;
    // Queued ahead of the SDL events that this pump is about to translate.
    if (HWND hwnd = TakeQuitSignal())
        Enqueue(hwnd, WM_CLOSE, 0, 0);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int sided = 0;
            int vk = VirtualKey(e.key.keysym.sym, &sided);
            if (vk)
                PostKey(WindowFromSdlId(e.key.windowID), vk, sided, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT:
            // Text that ends a composition is the composition's result.
            if (!s.composition.empty()) {
                // Cleared first, so the next text without a composition goes out as characters
                // again. The message carries no text; GCS_RESULTSTR says that the result string,
                // kept in imeResult, has changed.
                s.composition.clear();
                s.imeResult = Utf8ToUtf16(e.text.text);
                Enqueue(TargetWindow(WindowFromSdlId(e.text.windowID)), WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
            } else {
                PostText(WindowFromSdlId(e.text.windowID), e.text.text);
            }
            break;
        case SDL_TEXTEDITING:
            // An empty editing text leaves no composition, so text input that follows it is posted
            // as characters and not as a result.
            s.composition = Utf8ToUtf16(e.edit.text);
            Enqueue(TargetWindow(WindowFromSdlId(e.edit.windowID)), WM_IME_COMPOSITION, 0, GCS_COMPSTR);
            break;
        case SDL_MOUSEMOTION: {
            HWND hwnd = TargetWindow(WindowFromSdlId(e.motion.windowID));
            // Mapped through the placement first, so that the cursor and the message hold the
            // client position even when a full-screen picture is scaled.
            const POINT p = SdlPointToClient(hwnd, e.motion.x, e.motion.y);
            SetCursorFromClient(hwnd, p.x, p.y);
            Enqueue(hwnd, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(p.x, p.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int vk = e.button.button == SDL_BUTTON_LEFT ? VK_LBUTTON
                     : e.button.button == SDL_BUTTON_RIGHT ? VK_RBUTTON
                     : e.button.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON : 0;
            // Buttons other than left, right and middle have no message here and are dropped.
            if (!vk)
                break;
            HWND hwnd = TargetWindow(WindowFromSdlId(e.button.windowID));
            Window* w = FindWindowRecord(hwnd);
            // A double click needs exactly the second click and a class with CS_DBLCLKS; a third
            // quick click is a plain press again. The classIndex test guards the lookup, since a
            // record starts with -1.
            bool dblClk = e.type == SDL_MOUSEBUTTONDOWN && e.button.clicks == 2 && w && w->classIndex >= 0 &&
                          (s.classes[w->classIndex].style & CS_DBLCLKS);
            const POINT p = SdlPointToClient(hwnd, e.button.x, e.button.y);
            PostMouseButton(hwnd, vk, e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y, dblClk);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // One wheel step is WHEEL_DELTA (120): y = -2 gives -240, and a flipped device has its
            // sign reversed. The position sent with it is in screen coordinates, unlike that of
            // the other mouse messages.
            int delta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * WHEEL_DELTA;
            Enqueue(TargetWindow(WindowFromSdlId(e.wheel.windowID)), WM_MOUSEWHEEL,
                    MAKEWPARAM(MouseKeyFlags(), delta), MAKELPARAM(s.cursor.x, s.cursor.y));
            break;
        }
        case SDL_WINDOWEVENT:
            OnWindowEvent(e.window);
            break;
        // Becomes a close request to a window, not WM_QUIT, so the window procedure decides what
        // closing does.
        case SDL_QUIT:
            if (HWND hwnd = TargetWindow(nullptr))
                Enqueue(hwnd, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Injection

void InjectMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Resolved before the switch, because the cursor conversion below needs the real window and
    // not null.
    hwnd = TargetWindow(hwnd);
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SetKeyWithGeneric(static_cast<int>(wParam), message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
        break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: SetKey(VK_LBUTTON, true); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: SetKey(VK_RBUTTON, true); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: SetKey(VK_MBUTTON, true); break;
    case WM_LBUTTONUP: SetKey(VK_LBUTTON, false); break;
    case WM_RBUTTONUP: SetKey(VK_RBUTTON, false); break;
    case WM_MBUTTONUP: SetKey(VK_MBUTTON, false); break;
    default: break;
    }
    // The range ends before WM_MOUSEWHEEL, whose lParam holds screen coordinates and must not go
    // through the client conversion. An injected wheel message therefore leaves the cursor where
    // it is.
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK)
        SetCursorFromClient(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    Enqueue(hwnd, message, wParam, lParam);
}

void InjectKey(int vk, bool down) { PostKey(nullptr, vk, 0, down); }

void InjectChar(char16_t ch) { PostChar(nullptr, ch); }

void InjectMouseMove(int x, int y)
{
    HWND hwnd = TargetWindow(nullptr);
    SetCursorFromClient(hwnd, x, y);
    Enqueue(hwnd, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(x, y));
}

void InjectMouseButton(int vk, bool down, int x, int y) { PostMouseButton(nullptr, vk, down, x, y, false); }

// x and y are client coordinates, but the message carries the screen position that results from
// them. delta is passed on unscaled, so one notch is 120.
void InjectWheel(int delta, int x, int y)
{
    HWND hwnd = TargetWindow(nullptr);
    SetCursorFromClient(hwnd, x, y);
    const POINT& p = State().cursor;
    Enqueue(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyFlags(), delta), MAKELPARAM(p.x, p.y));
}

// Resets the shared state in place. SDL windows are destroyed first, while the video subsystem
// they belong to is still running.
void ResetForTests()
{
    WinState& s = State();
    for (size_t i = 0; i < s.windows.size(); ++i)
        if (s.windows[i].alive && s.windows[i].sdl)
            SDL_DestroyWindow(s.windows[i].sdl);
    // Records are marked dead instead of being erased, so the slots keep their generation numbers.
    for (Window& w : s.windows) {
        w.alive = false;
        w.sdl = nullptr;
    }
    s.classes.clear();
    s.focus = s.active = s.capture = nullptr;
    {
        // The queue and the quit flag are shared under this mutex; the remaining fields are reset
        // without it.
        std::lock_guard lock(s.queueMutex);
        s.queue.clear();
        s.quitPosted = false;
    }
    s.keyDown.fill(0);
    s.keyPressedSince.fill(0);
    s.keyToggled.fill(0);
    s.keyDownAtMessage.fill(0);
    s.cursor = {};
    s.accelTables.clear();
    s.cursorShowCount = 0;
    s.currentCursor = HCURSOR{32512u};
    s.messageBoxAnswer = 0;
    s.lastBox = {};
    s.manualClock = false;
    s.headlessDisplay[0] = 1024;
    s.headlessDisplay[1] = 768;
    s.headlessDisplay[2] = 32;
    s.executionState = ES_CONTINUOUS;
    s.timers.clear();
    s.composition.clear();
    s.imeResult.clear();
    // Pending events are flushed before the subsystem is released, so that those pushed by one
    // test do not reach the next.
    if (s.eventsStarted) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        s.eventsStarted = false;
    }
    if (s.videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        s.videoStarted = false;
    }
}

}  // namespace platform::win

using namespace platform::win;

// ---------------------------------------------------------------------------
// Queue

// GetKeyState follows the messages as they are taken from the queue.
static void FollowKeyState(const MSG& m)
{
    // This array lags behind keyDown on purpose. If a key was pressed and released before the
    // program took the press message, keyDown already says up, while this still says down until
    // the release message is taken.
    auto& down = State().keyDownAtMessage;
    switch (m.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: down[m.wParam & 0xFF] = 1; break;
    case WM_KEYUP: case WM_SYSKEYUP: down[m.wParam & 0xFF] = 0; break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: down[VK_LBUTTON] = 1; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: down[VK_RBUTTON] = 1; break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: down[VK_MBUTTON] = 1; break;
    case WM_LBUTTONUP: down[VK_LBUTTON] = 0; break;
    case WM_RBUTTONUP: down[VK_RBUTTON] = 0; break;
    case WM_MBUTTONUP: down[VK_MBUTTON] = 0; break;
    default: break;
    }
}

// A null hwnd matches messages for every window, and a range of 0 to 0 matches every message.
// Otherwise both ends of the range are included.
static bool Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (hwnd && m.hwnd != hwnd)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return m.message >= filterMin && m.message <= filterMax;
}

// Looks in a fixed order: queued messages, then due timers, then a pending quit. The first match
// wins, and earlier messages that the filter rejects stay in place. Without PM_REMOVE the message
// stays queued and neither key state nor cursor follows it.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    ServeRaiseRequest();
    PumpSdlEvents();
    WinState& s = State();
    // Taken after the pump, because the pump's Enqueue calls lock the same mutex.
    std::unique_lock lock(s.queueMutex);
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!Matches(*it, hwnd, filterMin, filterMax))
            continue;
        // Copied first, since erasing invalidates the iterator.
        MSG m = *it;
        if (removeMsg & PM_REMOVE)
            s.queue.erase(it);
        // Released before SendMessage below: a window procedure that posts a message would
        // otherwise block on the mutex this thread already holds.
        lock.unlock();
        if (removeMsg & PM_REMOVE)
            FollowKeyState(m);
        if ((removeMsg & PM_REMOVE) && m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK) {
            // While a mouse message is handled the cursor is where it was
            // for that message: events pumped behind it (the mouse moved on
            // while the game was busy) do not move a click that reads
            // GetCursorPos.
            s.cursor = m.pt;
            // The window learns about the cursor before it gets the mouse message.
            SendMessage(m.hwnd, WM_SETCURSOR, m.hwnd.value, MAKELPARAM(HTCLIENT, m.message));
        }
        if (msg)
            *msg = m;
        return TRUE;
    }
    // Reached when no queued message matched, so a busy queue holds timers back. The mutex is free
    // during the timer check and taken again for the quit flag.
    lock.unlock();
    if (TakeDueTimer(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0))
        return TRUE;
    lock.lock();
    // WM_QUIT waits until no matching message and no due timer is left. Its test uses the message
    // range alone and ignores hwnd.
    if (s.quitPosted && ((filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax))) {
        if (msg)
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, MessageTime(), s.cursor};
        if (removeMsg & PM_REMOVE)
            s.quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

// Waits by polling PeekMessage, which also serves raise requests, quit signals and timers. Returns
// FALSE for WM_QUIT, so a loop that tests the result ends there, and -1 for a null msg.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return -1;
    while (!PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE)) {
        // With video the wait ends early on an SDL event; the null argument leaves that event in
        // SDL's queue for the next pump. The 10 ms limit lets timers and posted messages be
        // noticed without one.
        if (State().videoStarted)
            SDL_WaitEventTimeout(nullptr, 10);
        else
            SDL_Delay(1);
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Makes characters just for the control keys and Ctrl with a letter. Printable text comes from
// SDL's text input through PostText, so translating those keys here as well would deliver it
// twice.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    int vk = static_cast<int>(msg->wParam);
    char16_t ch = 0;
    // The virtual-key codes of these four keys equal their control characters: 8, 9, 13 and 27.
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        ch = static_cast<char16_t>(vk);
    else if (vk >= 'A' && vk <= 'Z' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)
        ch = static_cast<char16_t>(vk - 'A' + 1);
    // Ctrl+A to Ctrl+Z give 1 to 26, so Ctrl+C is 67 - 65 + 1 = 3. With Alt also down nothing is
    // made, which keeps Ctrl+Alt combinations from turning into control characters.
    if (!ch)
        return FALSE;
    Enqueue(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, msg->lParam);
    return TRUE;
}

// A non-null handle without a record is refused. A null hwnd is accepted and queued as null,
// without the focus lookup that input messages get.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !FindWindowRecord(hwnd))
        return FALSE;
    Enqueue(hwnd, msg, wParam, lParam);
    return TRUE;
}

// Sets a flag instead of queuing, so messages already waiting are delivered first. A second call
// before the quit is taken replaces the exit code.
void PostQuitMessage(int exitCode)
{
    WinState& s = State();
    std::lock_guard lock(s.queueMutex);
    s.quitPosted = true;
    s.quitCode = exitCode;
}

// ---------------------------------------------------------------------------
// Accelerators

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    // An empty table is refused because an empty slot means a free one.
    if (!entries || count <= 0)
        return nullptr;
    auto& tables = State().accelTables;
    // Takes the first free slot or adds one at the end. With tables 1 and 2 in use and 1
    // destroyed, the next table gets handle 1 again.
    size_t slot = 0;
    while (slot < tables.size() && !tables[slot].empty())
        ++slot;
    if (slot == tables.size())
        tables.emplace_back();
    tables[slot].assign(entries, entries + count);
    return HACCEL{static_cast<uint32_t>(slot + 1)};
}

// Empties the slot without erasing it, so the handles of later tables stay valid. Destroying the
// same table twice returns FALSE the second time.
BOOL DestroyAcceleratorTable(HACCEL table)
{
    auto& tables = State().accelTables;
    if (!table || table.value > tables.size() || tables[table.value - 1].empty())
        return FALSE;
    tables[table.value - 1].clear();
    return TRUE;
}

// Sends WM_COMMAND for the first entry that matches and returns 1, otherwise 0. A destroyed table
// is an empty slot and matches nothing.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg)
{
    auto& tables = State().accelTables;
    if (!msg || !table || table.value > tables.size())
        return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool isChar = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !isChar)
        return 0;
    // GetKeyState reports the keys as of the last message taken from the queue, so the modifiers
    // belong to this key press even if they have been released since.
    BYTE modifiers = (GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
                     (GetKeyState(VK_MENU) < 0 ? FALT : 0);
    for (const ACCEL& a : tables[table.value - 1]) {
        bool match;
        // Virtual-key entries need exactly the same modifiers: an entry for Ctrl+S does not fire
        // on Ctrl+Shift+S. Character entries compare Alt alone, since Shift and Ctrl are already
        // part of the character.
        if (a.fVirt & FVIRTKEY)
            match = keyDown && a.key == msg->wParam && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == modifiers;
        else
            match = isChar && a.key == msg->wParam && ((a.fVirt & FALT) != 0) == (msg->message == WM_SYSCHAR);
        if (match) {
            // The 1 in the high word marks the command as coming from an accelerator.
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Key state

SHORT GetAsyncKeyState(int vk)
{
    // Bit 15 is the live state, ahead of the messages still queued. Bit 0 reports a press since
    // the last call and is cleared by reading: a key tapped between two calls gives 1 and then 0,
    // a held key 0x8001 and then 0x8000.
    WinState& s = State();
    int k = vk & 0xFF;
    SHORT result = static_cast<SHORT>((s.keyDown[k] ? 0x8000 : 0) | (s.keyPressedSince[k] ? 1 : 0));
    s.keyPressedSince[k] = 0;
    return result;
}

// Bit 15 is the sign bit of SHORT, so a key that is down gives a negative value, which
// TranslateMessage and TranslateAccelerator test with < 0. Reading changes nothing here.
SHORT GetKeyState(int vk)
{
    const WinState& s = State();
    int k = vk & 0xFF;
    return static_cast<SHORT>((s.keyDownAtMessage[k] ? 0x8000 : 0) | (s.keyToggled[k] ? 1 : 0));
}
