#include "platform/Application.h"

#include "platform/Sdl.h"
#include "platform/SdlEvents.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <thread>

namespace platform {

namespace {

constexpr std::chrono::milliseconds kCaretBlink{500};

unsigned ButtonBit(MouseButton button) {
    return 1u << static_cast<unsigned>(button);
}

MouseButtonEvent Localised(MouseButtonEvent event, const Control& control) {
    event.position = event.position - control.screenPosition();
    return event;
}

// Takes the next event the last wait already fetched, without asking the display server again
// (the next wait does that). SDL marks the end of what one pump fetched with an event of its own
// that it drops unseen; it is left in the queue, since a wait that finds it gone pumps twice.
bool TakeQueuedEvent(SDL_Event& event) {
    if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
        return false;
    // The first queued event of the type seen is the one seen.
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, event.type, event.type) > 0;
}

} // namespace

bool IsPresentationSwitch(const KeyEvent& key) {
    return key.key == Key::F11 ||
           (key.key == Key::Enter && HasModifier(key.modifiers, Modifier::Alt));
}

void ReportOutOfMemory(const std::string& title) {
    std::fputs(title.c_str(), stderr);
    std::fputs(": Out of memory\n", stderr);
}

namespace {

// SDL turns SIGINT and SIGTERM into a quit event, which the loop takes between two events: a
// save under way completes first. A hang-up (the terminal closed) ends the program the same way.
extern "C" void EndAsOnTerminate(int) {
    std::raise(SIGTERM);
}

// Not every library under SDL survives running out of memory while it starts (Xlib crashes
// building its locale database), so the room a start needs beyond the loaded libraries is asked
// for first; without it the start ends as any other allocation failure does.
constexpr std::size_t kStartRoom = 8 * 1024 * 1024;

std::unique_ptr<SdlSession> StartSdl() {
    // Kept where the compiler cannot see that the block goes unused.
    static void* volatile s_room = nullptr;
    s_room = ::operator new(kStartRoom);
    ::operator delete(s_room);
    s_room = nullptr;
    return std::make_unique<SdlSession>();
}

} // namespace

Application::Application(std::string title) : m_title(std::move(title)), m_sdl(StartSdl()) {
    m_redraw.addScreen(); // nothing has been shown yet
#ifdef SIGHUP
    m_previousHangUpHandler = std::signal(SIGHUP, EndAsOnTerminate);
    if (m_previousHangUpHandler == SIG_IGN) // started to outlive its terminal
        std::signal(SIGHUP, SIG_IGN);
#endif
}

Application::~Application() {
#ifdef SIGHUP
    if (m_previousHangUpHandler != SIG_ERR)
        std::signal(SIGHUP, m_previousHangUpHandler);
#endif
}

void Application::start(MainWindow& window) {
    m_window = &window;
    window.setInvalidationHandler([this](Rect area) { invalidate(area); });
    // Text input runs only while a control with a caret has the focus.
    SDL_StopTextInput();
    m_textInputOn = false;
    guarded([&] { window.activateEvent(); });
    guarded([&] { window.shownEvent(); });
    invalidate();
}

int Application::run(MainWindow& window) {
    start(window);
    if (!m_display.isOpen() && !m_quitting) {
        // Nothing can ever be shown: the failure has been reported; end rather than linger.
        return static_cast<int>(ExitStatus::DisplayUnavailable);
    }
    while (!m_quitting) {
        waitAndDispatch();
        // At most one present per refresh of the display.
        if (!m_quitting && std::chrono::steady_clock::now() >= m_lastPresent + frameInterval())
            idlePass();
    }
    return static_cast<int>(m_exitStatus);
}

void Application::quit(ExitStatus status) {
    m_quitting = true;
    m_exitStatus = status;
}

std::chrono::microseconds Application::frameInterval() const {
    return std::chrono::microseconds(1000000 / m_display.refreshRate());
}

void Application::waitAndDispatch() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    const bool frameWanted =
        screenChanged() && m_active && m_idleHandler && m_idleHandler->isEnabled();
    const bool blinking = m_window && m_window->focusedControl() &&
                          m_window->focusedControl()->wantsCaret() && m_active;
    int timeout = -1;
    if (frameWanted) {
        // The event wait counts whole milliseconds: it wakes up to 1 ms early, and the last
        // fraction is slept exactly, so that the frame is presented the moment it is due.
        const auto untilFrame = m_lastPresent + frameInterval() - now;
        if (untilFrame > Clock::duration::zero() && untilFrame < std::chrono::milliseconds(1))
            std::this_thread::sleep_for(untilFrame);
        timeout = static_cast<int>(std::max<Clock::rep>(
            0, std::chrono::floor<std::chrono::milliseconds>(untilFrame).count()));
    }
    if (blinking) {
        const auto untilBlink =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_nextBlink - now).count();
        const int blinkTimeout = static_cast<int>(std::max<decltype(untilBlink)>(0, untilBlink));
        timeout = timeout < 0 ? blinkTimeout : std::min(timeout, blinkTimeout);
    }

    SDL_Event event;
    bool got = (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) != 0;
    while (got && !m_quitting) {
        if (auto translated = TranslateEvent(event, m_display.mapping()))
            deliver(*translated);
        got = TakeQueuedEvent(event);
    }

    if (blinking && Clock::now() >= m_nextBlink) {
        m_caretShown = !m_caretShown;
        m_nextBlink = Clock::now() + kCaretBlink;
        if (Control* focused = m_window->focusedControl()) {
            focused->setCaretPhase(m_caretShown);
            focused->invalidate();
        }
    }
}

void Application::idlePass() {
    if (!m_active || !m_idleHandler || !m_idleHandler->isEnabled() || !screenChanged())
        return;
    guarded([&] { m_idleHandler->idle(); });
}

void Application::present() {
    m_lastPresent = std::chrono::steady_clock::now();
    m_redraw.present(m_display,
                     [this](const PixelTarget& target, Rect part) { compose(target, part); });
    m_display.completeFullScreen();
}

void Application::compose(const PixelTarget& target, Rect area) const {
    if (m_window)
        m_window->paintTree(target, {0, 0}, area);
    if (const MessageBox* box = messageBox(); box && !box->bounds().intersected(area).isEmpty())
        box->paint(target);
}

std::optional<Point> Application::pointerPosition() const {
    if (m_pointerReader)
        return m_pointerReader();
    if (std::optional<Point> fromDisplay = m_display.pointerPosition())
        return fromDisplay;
    return m_lastPointer;
}

void Application::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::bad_alloc&) {
        // Nothing that needs memory can be relied on now, a box on the screen included: the
        // terminal gets the message and the program ends.
        ReportOutOfMemory(m_title);
        quit(ExitStatus::OutOfMemory);
    } catch (const std::exception& error) {
        showMessage(error.what());
    } catch (...) {
        showMessage("");
    }
}

void Application::showMessage(const std::string& message) {
    const std::string text = MessageBoxText(message);
    if (!m_display.isOpen()) {
        // No screen of our own to draw on: SDL's box, or the terminal when there is none.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, m_title.c_str(), text.c_str(),
                                     nullptr) != 0)
            std::fprintf(stderr, "%s: %s\n", m_title.c_str(), text.c_str());
        return;
    }
    m_messageBoxes.emplace_back(m_title, text);
    invalidate(m_messageBoxes.back().bounds());
}

void Application::deliver(const Event& event) {
    if (m_quitting)
        return;
    if (const auto* move = std::get_if<MouseMoveEvent>(&event)) {
        m_lastPointer = move->position;
        if (m_capture && m_messageBoxes.empty()) {
            MouseMoveEvent local{move->position - m_capture->screenPosition()};
            guarded([&] { m_capture->dispatchMouseMove(local); });
        }
        return;
    }
    // A key the box or the switch took is taken whole: the text it types arrives as an event of
    // its own, after the key and often after the box has closed, and goes nowhere either. The
    // next key or press ends it.
    if (std::holds_alternative<TextInputEvent>(event) && m_keyTaken)
        return;
    if (std::holds_alternative<KeyEvent>(event) || std::holds_alternative<MouseButtonEvent>(event))
        m_keyTaken = false;
    if (!m_messageBoxes.empty() && (std::holds_alternative<KeyEvent>(event) ||
                                    std::holds_alternative<MouseButtonEvent>(event) ||
                                    std::holds_alternative<TextInputEvent>(event) ||
                                    std::holds_alternative<WheelEvent>(event))) {
        if (std::holds_alternative<KeyEvent>(event))
            m_keyTaken = true;
        if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
            m_lastPointer = button->position;
            // A release of a press that began before the box opened still belongs to its control.
            if (button->action == ButtonAction::Release && m_capture) {
                routeMouseButton(*button);
                return;
            }
        }
        m_messageBoxes.front().handleEvent(event);
        invalidate(m_messageBoxes.front().bounds()); // its OK button may look pressed now
        if (m_messageBoxes.front().state() == MessageBoxState::Closed)
            m_messageBoxes.pop_front();
        return;
    }
    if (const auto* key = std::get_if<KeyEvent>(&event); key && IsPresentationSwitch(*key)) {
        // Before any control: whatever has the focus, the switch types and does nothing else.
        m_keyTaken = true;
        guarded([&] { m_display.togglePresentation(); });
        invalidate();
        return;
    }
    routeEvent(event);
    if (m_window)
        m_window->dropFocusIfHidden();
    updateTextInput();
}

void Application::routeEvent(const Event& event) {
    if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
        m_lastPointer = button->position;
        routeMouseButton(*button);
    } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
        if (Control* target = m_window ? m_window->controlAt(wheel->position) : nullptr) {
            WheelEvent local{wheel->position - target->screenPosition(), wheel->steps};
            guarded([&] { target->dispatchWheel(local); });
        }
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
        m_caretShown = true;
        m_nextBlink = std::chrono::steady_clock::now() + kCaretBlink;
        if (Control* focused = m_window ? m_window->focusedControl() : nullptr) {
            focused->setCaretPhase(true);
            guarded([&] { focused->dispatchKeyDown(*key); });
        } else if (m_window) {
            guarded([&] { m_window->dispatchKeyDown(*key); });
        }
    } else if (const auto* text = std::get_if<TextInputEvent>(&event)) {
        if (Control* focused = m_window ? m_window->focusedControl() : nullptr) {
            focused->setCaretPhase(true);
            guarded([&] { focused->dispatchTextInput(*text); });
        }
    } else if (const auto* activation = std::get_if<ActivationEvent>(&event)) {
        m_active = activation->change == Activation::Activated;
        showAgain();
    } else if (const auto* expose = std::get_if<ExposeEvent>(&event)) {
        // A framebuffer made anew holds nothing yet; one that was only uncovered holds it all.
        if (expose->kind == ExposeKind::SurfaceRecreated)
            invalidate();
        else
            showAgain();
    } else if (std::holds_alternative<QuitEvent>(event)) {
        quit(ExitStatus::Success);
    }
}

void Application::routeMouseButton(const MouseButtonEvent& event) {
    if (!m_window)
        return;
    const unsigned bit = ButtonBit(event.button);
    if (event.action == ButtonAction::Press) {
        Control* target = m_capture ? m_capture : m_window->controlAt(event.position);
        if (!target)
            return;
        if (!m_capture)
            m_capture = target;
        m_buttonsDown |= bit;
        if (target->focusPolicy() == FocusPolicy::TakesFocus)
            m_window->setFocusedControl(target);
        const bool doubleClick =
            event.clicks >= 2 && event.clicks % 2 == 0 && target == m_lastPressed;
        m_lastPressed = target;
        const MouseButtonEvent local = Localised(event, *target);
        guarded([&] { target->dispatchMouseDown(local); });
        if (doubleClick && !m_quitting)
            guarded([&] { target->dispatchDoubleClick(); });
        return;
    }
    // A release goes to the control that got the press, for every button.
    Control* target = m_capture;
    if (!target || !(m_buttonsDown & bit))
        return;
    m_buttonsDown &= ~bit;
    if (m_buttonsDown == 0)
        m_capture = nullptr;
    const MouseButtonEvent local = Localised(event, *target);
    guarded([&] { target->dispatchMouseUp(local); });
}

void Application::updateTextInput() {
    const bool wanted =
        m_window && m_window->focusedControl() && m_window->focusedControl()->wantsCaret();
    if (wanted == m_textInputOn)
        return;
    m_textInputOn = wanted;
    if (wanted)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

} // namespace platform
