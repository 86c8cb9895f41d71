// The program's own input events. The SDL layer turns each SDL event into one of these; the
// controls, the screen and the application see nothing else. Positions are in screen pixels of
// the 800 x 600 picture.
#pragma once

#include "pixels/Geometry.h"

#include <string>
#include <variant>

namespace platform {

enum class MouseButton { Left, Middle, Right, Extra1, Extra2 };

enum class Modifier : unsigned { None = 0, Shift = 1, Control = 2, Alt = 4 };
using Modifiers = unsigned;
constexpr bool HasModifier(Modifiers modifiers, Modifier modifier) {
    return (modifiers & static_cast<unsigned>(modifier)) != 0;
}

enum class ButtonAction { Press, Release };

struct MouseButtonEvent {
    ButtonAction action = ButtonAction::Press;
    MouseButton button = MouseButton::Left;
    Modifiers modifiers = 0;
    Point position;
    int clicks = 1; // 2 on the second press of a double-click
};

struct MouseMoveEvent {
    Point position;
};

struct WheelEvent {
    Point position;
    int steps = 0; // positive away from the user (scrolls up)
};

// Key codes of the keys the controls react to; letters and digits are their upper-case ASCII.
enum class Key : int {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    F5 = 116,
    F11 = 122,
    A = 'A',
    C = 'C',
    F = 'F',
    H = 'H',
    M = 'M',
    Q = 'Q',
    V = 'V',
    X = 'X',
    Y = 'Y',
    Z = 'Z',
};

struct KeyEvent {
    Key key = Key::Unknown;
    Modifiers modifiers = 0;
    bool repeated = false; // made by the key being held down
};

struct TextInputEvent {
    std::string text; // UTF-8
};

enum class Activation { Activated, Deactivated };
struct ActivationEvent {
    Activation change = Activation::Activated;
};

// The window's framebuffer has to be repainted, or was dropped and made anew.
enum class ExposeKind { Repaint, SurfaceRecreated };
struct ExposeEvent {
    ExposeKind kind = ExposeKind::Repaint;
};

// The program is asked to end: by the user closing its window, or by the system (SIGTERM, a
// hang-up), which is no choice of the user's.
struct QuitEvent {
    bool windowClosed = false;
};

using Event = std::variant<MouseButtonEvent, MouseMoveEvent, WheelEvent, KeyEvent, TextInputEvent,
                           ActivationEvent, ExposeEvent, QuitEvent>;

// A key taken whole (by a message box, by the switch between full screen and the window): the
// text it types arrives as an event of its own, after the key and often after whatever took it
// is gone, and goes nowhere either; the next key or press ends that.
class KeyTakenWhole {
public:
    void take() { m_taken = true; }
    // Whether the event is the text of the key taken, which nothing gets.
    bool swallows(const Event& event) {
        if (std::holds_alternative<TextInputEvent>(event) && m_taken)
            return true;
        if (std::holds_alternative<KeyEvent>(event) ||
            std::holds_alternative<MouseButtonEvent>(event))
            m_taken = false;
        return false;
    }

private:
    bool m_taken = false;
};

} // namespace platform
