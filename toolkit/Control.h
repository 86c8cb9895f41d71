// The base of every on-screen control: a rectangle in its parent's coordinates, an optional
// fill colour, children drawn in order (the last one on top), and the mouse and keyboard event
// handlers that the event router (toolkit/EventRouter.h) calls. Positions of events reach the
// handlers in the control's own coordinates.
#pragma once

#include "pixels/Pixels.h"
#include "platform/Event.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

enum class Visibility { Hidden, Visible };
enum class FocusPolicy { NoFocus, TakesFocus };
// A control that passes the mouse through is never the one under the pointer: presses and wheel
// turns go to what lies beneath it.
enum class MouseInput { Takes, PassesThrough };

class Control {
public:
    Control() = default;
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    template <typename ControlType, typename... Arguments>
    ControlType& addChild(Arguments&&... arguments) {
        auto child = std::make_unique<ControlType>(std::forward<Arguments>(arguments)...);
        ControlType& reference = *child;
        adopt(std::move(child));
        return reference;
    }

    Control* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<Control>>& children() const { return m_children; }

    Point position() const { return m_position; }
    void setPosition(Point position);
    void setLeft(int left) { setPosition({left, m_position.y}); }
    void setTop(int top) { setPosition({m_position.x, top}); }
    Size size() const { return m_size; }
    void setSize(Size size);
    Rect bounds() const { return {m_position.x, m_position.y, m_size.width, m_size.height}; }
    // Top-left corner in screen coordinates.
    Point screenPosition() const;

    Visibility visibility() const { return m_visibility; }
    bool isVisible() const { return m_visibility == Visibility::Visible; }
    // Visible itself and every parent visible.
    bool isShowing() const;
    void setVisibility(Visibility visibility);
    void show() { setVisibility(Visibility::Visible); }
    void hide() { setVisibility(Visibility::Hidden); }

    std::optional<Pixel> fillColour() const { return m_fillColour; }
    void setFillColour(std::optional<Pixel> colour);

    FocusPolicy focusPolicy() const { return m_focusPolicy; }
    void setFocusPolicy(FocusPolicy policy) { m_focusPolicy = policy; }
    bool hasFocus() const { return m_hasFocus; }

    MouseInput mouseInput() const { return m_mouseInput; }
    void setMouseInput(MouseInput input) { m_mouseInput = input; }

    // The topmost showing control under `point` (in this control's parent coordinates), this
    // control included; nullptr when the point is outside.
    Control* controlAt(Point point);

    // Draws this control and its children; `origin` is where this control's top-left lands.
    void paintTree(const PixelTarget& target, Point origin, Rect clip) const;

    // Something visible about this control changed; its area has to be composed again.
    void invalidate() { invalidate({0, 0, m_size.width, m_size.height}); }
    // Only part of it changed, given in the control's own coordinates.
    void invalidate(Rect area);
    // Several parts changed that may cross, such as thin lines: only they are composed again,
    // not what lies between them.
    void invalidate(std::span<const Rect> areas);
    // Set on the root control: receives, in screen coordinates, every area invalidated anywhere
    // in the tree.
    void setInvalidationHandler(std::function<void(Rect)> handler) {
        m_invalidationHandler = std::move(handler);
    }

    std::function<void(const MouseButtonEvent&)> onMouseDown;
    std::function<void(const MouseButtonEvent&)> onMouseUp;
    std::function<void()> onDoubleClick;
    std::function<void(const KeyEvent&)> onKeyDown;

    // Entry points for the event router, which routes events to controls.
    void dispatchMouseDown(const MouseButtonEvent& event) { mouseDownEvent(event); }
    void dispatchMouseUp(const MouseButtonEvent& event) { mouseUpEvent(event); }
    void dispatchMouseMove(const MouseMoveEvent& event) { mouseMoveEvent(event); }
    void dispatchDoubleClick() { doubleClickEvent(); }
    void dispatchWheel(const WheelEvent& event) { wheelEvent(event); }
    // A key or typed text shows the caret anew, before the control handles it.
    void dispatchKeyDown(const KeyEvent& event) {
        restartCaretBlink();
        keyDownEvent(event);
    }
    void dispatchTextInput(const TextInputEvent& event) {
        restartCaretBlink();
        textInputEvent(event);
    }
    void dispatchFocusChange(bool focused);

    // Whether this control shows a blinking caret while it has the focus.
    virtual bool wantsCaret() const { return false; }
    virtual void setCaretPhase(bool shown) { (void)shown; }
    // The caret blinks: shown for half a second, hidden for half a second, shown anew when the
    // control gets the focus, a key or text. When its look next changes (nothing for a control
    // without a caret), and the change made once that time has come.
    std::optional<std::chrono::steady_clock::time_point> nextCaretChange() const;
    void advanceCaret(std::chrono::steady_clock::time_point now);

protected:
    virtual void paint(const PixelTarget& target, Point origin, Rect clip) const;
    virtual void mouseDownEvent(const MouseButtonEvent& event);
    virtual void mouseUpEvent(const MouseButtonEvent& event);
    virtual void mouseMoveEvent(const MouseMoveEvent& event) { (void)event; }
    virtual void doubleClickEvent();
    virtual void wheelEvent(const WheelEvent& event);
    virtual void keyDownEvent(const KeyEvent& event);
    virtual void textInputEvent(const TextInputEvent& event) { (void)event; }
    virtual void focusChangeEvent() {}

private:
    void adopt(std::unique_ptr<Control> child);
    void restartCaretBlink();

    Control* m_parent = nullptr;
    std::vector<std::unique_ptr<Control>> m_children;
    Point m_position;
    Size m_size;
    Visibility m_visibility = Visibility::Visible;
    std::optional<Pixel> m_fillColour;
    FocusPolicy m_focusPolicy = FocusPolicy::NoFocus;
    MouseInput m_mouseInput = MouseInput::Takes;
    bool m_hasFocus = false;
    std::function<void(Rect)> m_invalidationHandler;
    bool m_caretShown = true;
    std::chrono::steady_clock::time_point m_nextCaretChange{};
};

// A plain rectangle of one colour that holds other controls.
class Panel : public Control {
public:
    explicit Panel(Pixel colour = 0) { setFillColour(colour); }
};

} // namespace platform
