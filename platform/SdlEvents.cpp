/*
 * Turns raw SDL events into the program's own Event variant, or into nullopt for events it
 * ignores. Positions go through the PictureMapping. Presses and wheel turns outside the picture
 * are dropped, while motion and releases are mapped unclamped, so a drag that leaves the picture
 * still reports where it went and still ends. Mouse events that SDL makes up from touches are
 * dropped, and only key presses are passed on, never key releases.
 */
#include "platform/SdlEvents.h"

namespace platform {

namespace {

// SDL's KMOD_SHIFT, KMOD_CTRL and KMOD_ALT masks cover both the left and the right key, so either
// side sets the flag.
Modifiers TranslateModifiers(Uint16 state) {
    Modifiers modifiers = 0;
    if (state & KMOD_SHIFT)
        modifiers |= static_cast<unsigned>(Modifier::Shift);
    if (state & KMOD_CTRL)
        modifiers |= static_cast<unsigned>(Modifier::Control);
    if (state & KMOD_ALT)
        modifiers |= static_cast<unsigned>(Modifier::Alt);
    return modifiers;
}

Key TranslateKey(SDL_Keycode code) {
    switch (code) {
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_END:
        return Key::End;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_UP:
        return Key::Up;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_INSERT:
        return Key::Insert;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_F5:
        return Key::F5;
    case SDLK_F11:
        return Key::F11;
    default:
        break;
    }
    // Letters map to upper-case ASCII whatever the Shift state: SDLK_c gives 'A' + 2 = 'C'.
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<Key>('A' + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(code);
    return Key::Unknown;
}

// Buttons beyond the five that SDL names give nullopt, and their events are dropped.
std::optional<MouseButton> TranslateButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    case SDL_BUTTON_X1:
        return MouseButton::Extra1;
    case SDL_BUTTON_X2:
        return MouseButton::Extra2;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Event> TranslateEvent(const SDL_Event& event, const PictureMapping& mapping) {
    switch (event.type) {
    case SDL_QUIT:
        return QuitEvent{};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) // made up by SDL from a touch
            return std::nullopt;
        const std::optional<MouseButton> button = TranslateButton(event.button.button);
        if (!button)
            return std::nullopt;
        MouseButtonEvent result;
        result.action =
            event.type == SDL_MOUSEBUTTONDOWN ? ButtonAction::Press : ButtonAction::Release;
        result.button = *button;
        // Modifiers come from the keyboard state at translation time, since SDL button events
        // carry none.
        result.modifiers = TranslateModifiers(static_cast<Uint16>(SDL_GetModState()));
        result.clicks = event.button.clicks;
        if (result.action == ButtonAction::Press) {
            const std::optional<Point> inside = mapping.toPicture({event.button.x, event.button.y});
            if (!inside)
                return std::nullopt;
            result.position = *inside;
        } else {
            // A release is never dropped for its position, so a press that started inside the
            // picture still gets its release.
            result.position = mapping.toPictureUnclamped({event.button.x, event.button.y});
        }
        return result;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return std::nullopt;
        return MouseMoveEvent{mapping.toPictureUnclamped({event.motion.x, event.motion.y})};
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID)
            return std::nullopt;
        // Where the pointer was when the wheel turned, not where it is now.
        const std::optional<Point> inside =
            mapping.toPicture({event.wheel.mouseX, event.wheel.mouseY});
        // Turns with no vertical part, such as a purely horizontal scroll, are dropped.
        if (!inside || event.wheel.y == 0)
            return std::nullopt;
        // A flipped wheel reports reversed values, and negating restores the physical direction: y
        // = 2 flipped gives -2.
        const int steps =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        return WheelEvent{*inside, steps};
    }
    case SDL_KEYDOWN:
        // repeat marks presses that come from auto-repeat.
        return KeyEvent{TranslateKey(event.key.keysym.sym),
                        TranslateModifiers(event.key.keysym.mod), event.key.repeat != 0};
    case SDL_TEXTINPUT:
        return TextInputEvent{event.text.text};
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return ActivationEvent{Activation::Activated};
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return ActivationEvent{Activation::Deactivated};
        case SDL_WINDOWEVENT_EXPOSED:
            return ExposeEvent{ExposeKind::Repaint};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A size change is reported as a recreated surface, not just as a repaint.
            return ExposeEvent{ExposeKind::SurfaceRecreated};
        case SDL_WINDOWEVENT_CLOSE: // the close button, Alt+F4, the window manager's close
            // true marks a quit asked for through the window, as opposed to SDL_QUIT.
            return QuitEvent{true};
        default:
            return std::nullopt;
        }
    default:
        return std::nullopt;
    }
}

} // namespace platform
