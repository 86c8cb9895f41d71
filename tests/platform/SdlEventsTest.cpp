// The translation of SDL events into the program's own, as a table of synthetic SDL events:
// mouse presses inside and outside the picture on a plain, a centred and a scaled window,
// releases and moves anywhere, touch, the wheel and its flipped direction, keys and their
// modifiers, typed text, window events, and events the program has no use for.
#include "platform/SdlEvents.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <sstream>
#include <string>
#include <variant>

using namespace platform;

namespace {

// A window the size of the picture; one of 1024 x 768 with the picture centred at (112, 84);
// one of 1600 x 1200 with the picture at twice its size.
const PictureMapping kPlain = PictureMapping::ForWindow({800, 600});
// The centring offsets come from halving the spare room: (1024 - 800) / 2 = 112 and (768 - 600) /
// 2 = 84. So window (112, 84) is picture (0, 0), window (911, 683) is picture (799, 599), and
// column 912 is already past the picture.
const PictureMapping kCentred = PictureMapping::ForWindow({1024, 768});
// The table expects halving that rounds down, also below zero. Window (3, 5) becomes picture (1,
// 2), and window (-1, -3) becomes picture (-1, -2), not (0, -1).
const PictureMapping kDoubled = PictureMapping::ForWindow({1600, 1200});

// Gives the button words that appear in the expected strings. The return after the switch is
// reached only for a value outside the five listed buttons.
const char* ButtonName(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return "left";
    case MouseButton::Middle:
        return "middle";
    case MouseButton::Right:
        return "right";
    case MouseButton::Extra1:
        return "extra1";
    case MouseButton::Extra2:
        return "extra2";
    }
    return "?";
}

// Appends in the fixed order shift, control, alt, so an expected string must list them in that
// order, such as "+shift+control". No modifiers give an empty string, which leaves the description
// bare.
std::string ModifierNames(Modifiers modifiers) {
    std::string names;
    if (HasModifier(modifiers, Modifier::Shift))
        names += "+shift";
    if (HasModifier(modifiers, Modifier::Control))
        names += "+control";
    if (HasModifier(modifiers, Modifier::Alt))
        names += "+alt";
    return names;
}

// Formats a point as "(x, y)", the form every expected position in the table uses.
std::string At(Point point) {
    std::ostringstream out;
    out << "(" << point.x << ", " << point.y << ")";
    return out.str();
}

// One line for a translated event, "nothing" when there is none.
std::string Describe(const std::optional<Event>& event) {
    // No translated event gives "nothing", which is how the table expects an ignored SDL event to
    // read.
    if (!event)
        return "nothing";
    std::ostringstream out;
    // Picks the branch by the held alternative's type at compile time. An alternative with no
    // branch here writes nothing, and its line would be empty.
    std::visit(
        [&out](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, MouseButtonEvent>)
                out << (e.action == ButtonAction::Press ? "press " : "release ")
                    << ButtonName(e.button) << ModifierNames(e.modifiers) << " " << At(e.position)
                    << " clicks " << e.clicks;
            else if constexpr (std::is_same_v<T, MouseMoveEvent>)
                out << "move " << At(e.position);
            else if constexpr (std::is_same_v<T, WheelEvent>)
                out << "wheel " << e.steps << " " << At(e.position);
            else if constexpr (std::is_same_v<T, KeyEvent>)
                out << "key " << static_cast<int>(e.key) << ModifierNames(e.modifiers);
            else if constexpr (std::is_same_v<T, TextInputEvent>)
                out << "text \"" << e.text << "\"";
            else if constexpr (std::is_same_v<T, ActivationEvent>)
                out << (e.change == Activation::Activated ? "activated" : "deactivated");
            else if constexpr (std::is_same_v<T, ExposeEvent>)
                out << (e.kind == ExposeKind::Repaint ? "repaint" : "surface recreated");
            else if constexpr (std::is_same_v<T, QuitEvent>)
                out << (e.windowClosed ? "window closed" : "quit");
        },
        *event);
    // The visitor wrote into the shared stream, so the whole line is read out only here.
    return out.str();
}

// --- Synthetic SDL events ----------------------------------------------------------------------

SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1, Uint32 which = 0) {
    // Zero-initialised so every field the helper leaves alone, such as the timestamp and the
    // window id, is zero. The same event then translates the same way in every run.
    SDL_Event event{};
    event.type = type;
    // Rows from touch pass SDL_TOUCH_MOUSEID as `which`. The table expects those presses and
    // releases to give nothing.
    event.button.which = which;
    event.button.button = button;
    // The state follows the type, so a down event never carries a released state.
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}
// The click count reaches the translated event unchanged. A count of 2 is how the table stands for
// the second press of a double-click.
SDL_Event Press(Uint8 button, int x, int y, Uint8 clicks = 1) {
    return Button(SDL_MOUSEBUTTONDOWN, button, x, y, clicks);
}
// Releases always carry a count of 1, which is why every expected release line ends in "clicks 1".
SDL_Event Release(Uint8 button, int x, int y) {
    return Button(SDL_MOUSEBUTTONUP, button, x, y);
}

// Only the position and the device are set. Relative motion and button state stay zero, and the
// expected strings show only the position.
SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// A wheel turn with the pointer at (x, y) in the window.
SDL_Event Wheel(int steps, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0,
                int sideways = 0) {
    // Starts from a zeroed event so no leftover field is read by the translation.
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = which;
    // Sideways turns go into x. The "turned only sideways" row has y 0 and x 1 and expects
    // nothing, so horizontal turns alone give no wheel event.
    event.wheel.x = sideways;
    event.wheel.y = steps;
    // The precise fields get the same values as the whole-step fields, so a translation that reads
    // either one sees the same turn.
    event.wheel.preciseX = static_cast<float>(sideways);
    event.wheel.preciseY = static_cast<float>(steps);
    // With SDL_MOUSEWHEEL_FLIPPED the table expects the sign reversed: a reported -1 becomes 1,
    // and a reported 2 becomes -2.
    event.wheel.direction = direction;
    // The pointer position travels with the wheel event and goes through the picture mapping. On
    // kCentred, (911, 84) becomes (799, 0), while (50, 50) falls in the border and gives nothing.
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    return event;
}

// The scancode is looked up from the keycode so the two fields agree, whichever one the
// translation reads.
SDL_Event Keyboard(Uint32 type, SDL_Keycode code, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = code;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    // Keyboard modifiers come in the event itself. Mouse rows get theirs through the Case's `held`
    // field instead.
    event.key.keysym.mod = modifiers;
    return event;
}
SDL_Event KeyDown(SDL_Keycode code, Uint16 modifiers = KMOD_NONE) {
    return Keyboard(SDL_KEYDOWN, code, modifiers);
}

// Copies at most one byte fewer than the buffer holds. The zeroed event supplies the terminating
// byte, and longer text is cut short.
SDL_Event Text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

// Only the sub-event code is set. The window id and data fields stay zero.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// An event with nothing but its type, for types whose other fields the translation ignores.
SDL_Event OfType(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// One table row: the SDL event, the line its translation must describe to, and the picture mapping
// and keyboard state it is translated under.
struct Case {
    const char* name;
    SDL_Event event;
    std::string expected;
    // Rows that do not name a mapping use the window the size of the picture, where window and
    // picture coordinates are the same.
    PictureMapping mapping = kPlain;
    SDL_Keymod held = KMOD_NONE; // the keyboard's modifiers while a mouse event arrives
};

// Every row runs through the single test below, and the row's name labels a failing comparison.
const Case kCases[] = {
    // Presses: every button, in picture coordinates, only inside the picture.
    {"left press", Press(SDL_BUTTON_LEFT, 10, 20), "press left (10, 20) clicks 1"},
    {"middle press", Press(SDL_BUTTON_MIDDLE, 0, 0), "press middle (0, 0) clicks 1"},
    {"right press", Press(SDL_BUTTON_RIGHT, 799, 599), "press right (799, 599) clicks 1"},
    {"first extra button", Press(SDL_BUTTON_X1, 5, 6), "press extra1 (5, 6) clicks 1"},
    {"second extra button", Press(SDL_BUTTON_X2, 5, 6), "press extra2 (5, 6) clicks 1"},
    {"a button SDL has no name for", Press(8, 5, 6), "nothing"},
    {"second press of a double-click", Press(SDL_BUTTON_LEFT, 5, 6, 2),
     "press left (5, 6) clicks 2"},
    {"press with the keyboard's modifiers", Press(SDL_BUTTON_LEFT, 5, 6),
     "press left+shift+control (5, 6) clicks 1", kPlain, SDL_Keymod(KMOD_LSHIFT | KMOD_RCTRL)},
    {"press right of the picture", Press(SDL_BUTTON_LEFT, 800, 10), "nothing"},
    {"press below the picture", Press(SDL_BUTTON_LEFT, 10, 600), "nothing"},
    {"press in the black border, left", Press(SDL_BUTTON_LEFT, 111, 300), "nothing", kCentred},
    {"press in the black border, top", Press(SDL_BUTTON_LEFT, 300, 83), "nothing", kCentred},
    {"press at the centred picture's first pixel", Press(SDL_BUTTON_LEFT, 112, 84),
     "press left (0, 0) clicks 1", kCentred},
    {"press at the centred picture's last pixel", Press(SDL_BUTTON_LEFT, 911, 683),
     "press left (799, 599) clicks 1", kCentred},
    {"press just past the centred picture", Press(SDL_BUTTON_LEFT, 912, 683), "nothing", kCentred},
    {"press on a doubled picture", Press(SDL_BUTTON_LEFT, 3, 5), "press left (1, 2) clicks 1",
     kDoubled},
    {"press at a doubled picture's last pixel", Press(SDL_BUTTON_LEFT, 1599, 1199),
     "press left (799, 599) clicks 1", kDoubled},

    // Releases and moves: wherever the pointer is, inside the window or beyond its edges, so a
    // control that got the press always gets its release.
    {"release inside", Release(SDL_BUTTON_RIGHT, 10, 20), "release right (10, 20) clicks 1"},
    {"release left of and above the window", Release(SDL_BUTTON_LEFT, -5, -3),
     "release left (-5, -3) clicks 1"},
    {"release beyond the window's far corner", Release(SDL_BUTTON_MIDDLE, 2000, 900),
     "release middle (2000, 900) clicks 1"},
    {"release in the border of a centred picture", Release(SDL_BUTTON_LEFT, 100, 80),
     "release left (-12, -4) clicks 1", kCentred},
    {"release left of a doubled picture", Release(SDL_BUTTON_LEFT, -1, -3),
     "release left (-1, -2) clicks 1", kDoubled},
    {"move inside", Motion(400, 300), "move (400, 300)"},
    {"move beyond the window", Motion(-40, 700), "move (-40, 700)"},
    {"move over a centred picture", Motion(112, 84), "move (0, 0)", kCentred},

    // Touch: the mouse events SDL makes up from touches are not the mouse's.
    {"touch press", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 1, SDL_TOUCH_MOUSEID),
     "nothing"},
    {"touch release", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20, 1, SDL_TOUCH_MOUSEID),
     "nothing"},
    {"touch move", Motion(10, 20, SDL_TOUCH_MOUSEID), "nothing"},
    {"finger down", OfType(SDL_FINGERDOWN), "nothing"},
    {"finger up", OfType(SDL_FINGERUP), "nothing"},

    // The wheel: steps away from the user are positive, whichever way the system flips them;
    // only over the picture, at the pointer's position when it turned.
    {"wheel away from the user", Wheel(1, 30, 40), "wheel 1 (30, 40)"},
    {"wheel towards the user", Wheel(-3, 30, 40), "wheel -3 (30, 40)"},
    {"flipped wheel away from the user", Wheel(-1, 30, 40, SDL_MOUSEWHEEL_FLIPPED),
     "wheel 1 (30, 40)"},
    {"flipped wheel towards the user", Wheel(2, 30, 40, SDL_MOUSEWHEEL_FLIPPED),
     "wheel -2 (30, 40)"},
    {"wheel over a centred picture", Wheel(1, 912 - 1, 84), "wheel 1 (799, 0)", kCentred},
    {"wheel over the black border", Wheel(1, 50, 50), "nothing", kCentred},
    {"wheel outside the window", Wheel(1, -1, 10), "nothing"},
    {"wheel turned only sideways", Wheel(0, 30, 40, SDL_MOUSEWHEEL_NORMAL, 0, 1), "nothing"},
    {"wheel from touch", Wheel(1, 30, 40, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID), "nothing"},

    // Keys: the ones the controls react to, letters and digits as upper-case ASCII.
    {"Enter", KeyDown(SDLK_RETURN), "key 13"},
    {"keypad Enter", KeyDown(SDLK_KP_ENTER), "key 13"},
    {"the second Return key", KeyDown(SDLK_RETURN2), "key 13"},
    {"Escape", KeyDown(SDLK_ESCAPE), "key 27"},
    {"Backspace", KeyDown(SDLK_BACKSPACE), "key 8"},
    {"Tab", KeyDown(SDLK_TAB), "key 9"},
    {"Space", KeyDown(SDLK_SPACE), "key 32"},
    {"Page Up", KeyDown(SDLK_PAGEUP), "key 33"},
    {"Page Down", KeyDown(SDLK_PAGEDOWN), "key 34"},
    {"End", KeyDown(SDLK_END), "key 35"},
    {"Home", KeyDown(SDLK_HOME), "key 36"},
    {"Left", KeyDown(SDLK_LEFT), "key 37"},
    {"Up", KeyDown(SDLK_UP), "key 38"},
    {"Right", KeyDown(SDLK_RIGHT), "key 39"},
    {"Down", KeyDown(SDLK_DOWN), "key 40"},
    {"Insert", KeyDown(SDLK_INSERT), "key 45"},
    {"Delete", KeyDown(SDLK_DELETE), "key 46"},
    {"first letter", KeyDown(SDLK_a), "key 65"},
    {"last letter", KeyDown(SDLK_z), "key 90"},
    {"first digit", KeyDown(SDLK_0), "key 48"},
    {"last digit", KeyDown(SDLK_9), "key 57"},
    {"a key no control reacts to", KeyDown(SDLK_F1), "key 0"},
    {"F11, the switch between full screen and the window", KeyDown(SDLK_F11), "key 122"},
    {"F5, which plays the level", KeyDown(SDLK_F5), "key 116"},
    {"Enter with Alt, the same switch", KeyDown(SDLK_RETURN, KMOD_LALT), "key 13+alt"},
    {"Shift and Control on either side", KeyDown(SDLK_c, KMOD_RSHIFT | KMOD_LCTRL),
     "key 67+shift+control"},
    {"Alt", KeyDown(SDLK_x, KMOD_RALT), "key 88+alt"},
    {"Num Lock and Caps Lock are no modifiers", KeyDown(SDLK_v, KMOD_NUM | KMOD_CAPS), "key 86"},
    {"Enter with Shift", KeyDown(SDLK_KP_ENTER, KMOD_LSHIFT), "key 13+shift"},
    {"a key let go", Keyboard(SDL_KEYUP, SDLK_RETURN), "nothing"},

    // Typed text, as the input method gives it.
    {"typed digit", Text("7"), "text \"7\""},
    {"typed text beyond ASCII", Text("\xc3\xa9t\xc3\xa9"), "text \"\xc3\xa9t\xc3\xa9\""},

    // The window and the program.
    {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), "activated"},
    {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), "deactivated"},
    {"exposed", WindowEvent(SDL_WINDOWEVENT_EXPOSED), "repaint"},
    {"framebuffer size changed", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), "surface recreated"},
    {"window moved", WindowEvent(SDL_WINDOWEVENT_MOVED), "nothing"},
    {"pointer left the window", WindowEvent(SDL_WINDOWEVENT_LEAVE), "nothing"},
    {"quit", OfType(SDL_QUIT), "quit"},
    {"the window closed by its close button or the window manager",
     WindowEvent(SDL_WINDOWEVENT_CLOSE), "window closed"},
    {"a joystick", OfType(SDL_JOYAXISMOTION), "nothing"},
    {"a dropped file", OfType(SDL_DROPFILE), "nothing"},
};

// Each row sets SDL's keyboard modifier state before translating, because mouse rows take their
// modifiers from that state rather than from the event. A row with no `held` value resets it to
// none, so no row inherits the one before.
TEST(SdlEvents, EachSdlEventBecomesTheProgramsOwnOrNothing) {
    for (const Case& row : kCases) {
        SDL_SetModState(row.held);
        EXPECT_EQ(Describe(TranslateEvent(row.event, row.mapping)), row.expected) << row.name;
    }
    // Clears the modifier state after the last row so later tests in the process start with no
    // modifiers held.
    SDL_SetModState(KMOD_NONE);
}

} // namespace
