// The application object: owns SDL, the display and the message loop. It turns SDL events into
// the program's events and hands them to the message boxes or the main window's controls
// (toolkit/EventRouter.h) after F11 and Alt+Enter, which switch between full screen and the
// window whatever has the focus (their rows of application/KeyTable.h), runs the idle handler on
// idle passes while the program is active, at most once per refresh (platform/FramePacing.h),
// wakes for the focused control's caret, and is the one place where an exception escaping a
// handler or an idle pass is caught and shown.
#pragma once

#include "application/KeyTable.h"
#include "platform/Display.h"
#include "platform/Event.h"
#include "platform/FramePacing.h"
#include "platform/HangUp.h"
#include "toolkit/EventRouter.h"
#include "toolkit/MessageBox.h"
#include "toolkit/MessageBoxQueue.h"
#include "toolkit/Redraw.h"
#include "toolkit/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {

class SdlSession;

// The root window of the program, told when it is first activated and when it has been shown,
// and of every pointer motion while no message box is shown. Its control coordinates are the
// screen's.
class TopLevelWindow : public Window {
public:
    virtual void activateEvent() {}
    virtual void shownEvent() {}
    virtual void pointerMoveEvent(Point position) { (void)position; }
    // Another thread woke the loop (Application::wake); runs on the loop's thread.
    virtual void wakeEvent() {}
};

// Runs on idle passes while enabled and while the program is active.
class IdleHandler {
public:
    virtual ~IdleHandler() = default;
    virtual bool isEnabled() const = 0;
    virtual void idle() = 0;
};

enum class ExitStatus : int { Success = 0, DisplayUnavailable = 1, OutOfMemory = 1 };

// Tells the user on standard error that memory ran out, needing no memory itself.
void ReportOutOfMemory(const std::string& title);

class Application {
public:
    explicit Application(std::string title);
    ~Application();

    const std::string& title() const { return m_title; }
    Display& display() { return m_display; }

    // First activation and show of the window, then the message loop until quit().
    int run(TopLevelWindow& window);
    // The start-up steps without the loop: activation, then the shown event.
    void start(TopLevelWindow& window);
    // Ends the program at once: no further event is handled.
    void quit(ExitStatus status = ExitStatus::Success);
    bool isQuitting() const { return m_quitting; }
    // The user closed the window (not the system's request to end).
    bool windowClosed() const { return m_windowClosed; }
    ExitStatus exitStatus() const { return m_exitStatus; }

    // Safe from any thread: the loop wakes from its wait and tells the main window (wakeEvent),
    // once for each call or fewer.
    void wake();

    // Routes one input event, as the loop does. A switch between full screen and the window is
    // made when the next input comes, at the end of the events at hand, or at the next present.
    void deliver(const Event& event);
    // One idle pass: the idle handler runs when enabled and the program is active.
    void idlePass();
    void setIdleHandler(IdleHandler* handler) { m_idleHandler = handler; }

    // Something on screen changed; the next idle pass composes and presents that area.
    void invalidate() { m_redraw.addScreen(); }
    void invalidate(Rect area) { m_redraw.add(area); }
    // The whole screen has to be shown again although nothing on it changed (the window was
    // uncovered, the program is the active one again): the next idle pass presents all of it
    // from what the framebuffer holds, composing only what changed.
    void showAgain() { m_redraw.showAgain(); }
    // Whether the next idle pass has anything to compose or show.
    bool screenChanged() const { return m_redraw.isPending(); }
    // The area that has changed since the last present, in screen coordinates: its bounds, and
    // the rectangles it is made of.
    Rect changedArea() const { return m_redraw.bounds(); }
    std::span<const Rect> changedRectangles() const { return m_redraw.rectangles(); }
    // Composes the changed area of the screen (window, then the message box) and shows it
    // (toolkit/Redraw.h).
    void present();
    void compose(const PixelTarget& target) const { compose(target, target.bounds()); }
    void compose(const PixelTarget& target, Rect area) const;

    // The pointer's position over the picture as the program reads it at this moment.
    std::optional<Point> pointerPosition() const;
    void setPointerReader(std::function<std::optional<Point>()> reader) {
        m_pointerReader = std::move(reader);
    }

    // Runs `action`, catching and showing any exception it throws.
    void guarded(const std::function<void()>& action);
    void showMessage(const std::string& message);
    // The text exactly as given, with no full stop added (another program's own words).
    void showText(const std::string& text);
    const MessageBox* messageBox() const { return m_messageBoxes.shown(); }

private:
    // The message loop until quit(), one for each system: ApplicationLoop.cpp waits for events
    // itself, ApplicationLoopWeb.cpp lets the browser call loopPass() when there is input.
    int loop();
    void loopPass();
    void waitAndDispatch();
    void makePendingSwitch();
    void routeEvent(const Event& event);
    void updateTextInput();
    // The focused control while it shows a blinking caret and the program is active.
    Control* blinkingControl() const;

    std::string m_title;
    std::unique_ptr<SdlSession> m_sdl;
    HangUpAsTerminate m_hangUp;
    Display m_display;
    TopLevelWindow* m_window = nullptr;
    IdleHandler* m_idleHandler = nullptr;
    MessageBoxQueue m_messageBoxes;
    EventRouter m_router;
    FramePacing m_pacing;
    std::function<std::optional<Point>()> m_pointerReader;

    Point m_lastPointer;
    bool m_active = true;
    Redraw m_redraw;
    bool m_quitting = false;
    bool m_windowClosed = false;
    ExitStatus m_exitStatus = ExitStatus::Success;
    bool m_textInputOn = false;
    KeyTakenWhole m_switchTookKey; // the last key switched between full screen and the window
    // A switch between full screen and the window asked for and not made yet.
    bool m_switchPending = false;
    std::uint32_t m_wakeEventType = 0;
};

} // namespace platform
