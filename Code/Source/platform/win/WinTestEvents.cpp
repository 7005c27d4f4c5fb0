// SDL events pushed by tests through SDL's own queue, headless.
#include <SDL.h>

#include <cstring>

#include "platform/win/WinControl.h"
#include "platform/win/WinInternal.h"

namespace platform::win {

namespace {

// Letters, digits and F1 to F12 run consecutively in both numberings, so an offset is enough: 'C'
// is 'A' + 2 and gives SDLK_a + 2, the lower-case code SDL uses for letter keys.
SDL_Keycode KeycodeOf(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return SDLK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return SDLK_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12)
        return SDLK_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return SDLK_BACKSPACE;
    case VK_TAB: return SDLK_TAB;
    case VK_RETURN: return SDLK_RETURN;
    // The codes for shift, control and alt that name no side count as the left key.
    case VK_SHIFT: case VK_LSHIFT: return SDLK_LSHIFT;
    case VK_RSHIFT: return SDLK_RSHIFT;
    case VK_CONTROL: case VK_LCONTROL: return SDLK_LCTRL;
    case VK_RCONTROL: return SDLK_RCTRL;
    case VK_MENU: case VK_LMENU: return SDLK_LALT;
    case VK_RMENU: return SDLK_RALT;
    case VK_ESCAPE: return SDLK_ESCAPE;
    case VK_SPACE: return SDLK_SPACE;
    case VK_PRIOR: return SDLK_PAGEUP;
    case VK_NEXT: return SDLK_PAGEDOWN;
    case VK_END: return SDLK_END;
    case VK_HOME: return SDLK_HOME;
    case VK_LEFT: return SDLK_LEFT;
    case VK_UP: return SDLK_UP;
    case VK_RIGHT: return SDLK_RIGHT;
    case VK_DOWN: return SDLK_DOWN;
    case VK_INSERT: return SDLK_INSERT;
    case VK_DELETE: return SDLK_DELETE;
    default: return SDLK_UNKNOWN;
    }
}

// Fails unless StartTestEvents or StartVideo has succeeded. SDL_PushEvent returns 1 only when the
// event was queued; 0 means a filter dropped it and a negative value is an error, so both give
// false.
bool Push(SDL_Event& e)
{
    if (!State().eventsStarted && !State().videoStarted)
        return false;
    e.common.timestamp = SDL_GetTicks();
    return SDL_PushEvent(&e) == 1;
}

void CopyText(char* out, size_t capacity, const char* utf8)
{
    // strncpy writes no terminator when the source fills the space, hence the explicit zero in the
    // last byte. Null counts as empty text, and longer text is cut to capacity - 1 bytes.
    std::strncpy(out, utf8 ? utf8 : "", capacity - 1);
    out[capacity - 1] = '\0';
}

}  // namespace

// Call this before pushing anything. It can be repeated, and it does nothing once video runs,
// because SDL's video subsystem brings the event queue with it.
bool StartTestEvents()
{
    WinState& s = State();
    if (s.eventsStarted || s.videoStarted)
        return true;
    InstallQuitSignals();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return false;
    s.eventsStarted = true;
    return true;
}

bool PushKeyEvent(int vk, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = KeycodeOf(vk);
    // A key without an SDL counterpart is not queued and reports false.
    return e.key.keysym.sym != SDLK_UNKNOWN && Push(e);
}

bool PushMouseMotionEvent(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return Push(e);
}

bool PushMouseButtonEvent(int button, bool down, int x, int y, int clicks)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // Any button other than left or right is sent as the middle one.
    e.button.button = button == VK_LBUTTON ? SDL_BUTTON_LEFT : button == VK_RBUTTON ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
    return Push(e);
}

bool PushMouseWheelEvent(int lines)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // Whole wheel steps, not multiples of the Windows wheel delta.
    e.wheel.y = lines;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return Push(e);
}

bool PushTextInputEvent(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    CopyText(e.text.text, sizeof e.text.text, utf8);
    return Push(e);
}

bool PushTextEditingEvent(const char* utf8)
{
    // Zero-initialised, so the edit's start and length stay 0.
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    CopyText(e.edit.text, sizeof e.edit.text, utf8);
    return Push(e);
}

}  // namespace platform::win
