#include "application/Application.h"

#include "platform/SdlEvents.h"
#include "platform/SdlStart.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <new>

namespace platform {

namespace {

// Takes the next event the last wait already fetched, without asking the display server again
// (the next wait does that). SDL marks the end of what one pump fetched with an event of its own
// that it drops unseen; it is left in the queue, since a wait that finds it gone pumps twice.
bool TakeQueuedEvent(SDL_Event& event) {
    if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
        return false;
    // The first queued event of the type seen is the one seen.
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, event.type, event.type) > 0;
}

// Whether the event, arriving while a switch between full screen and the window waits, has to see
// the switch made first: input, in the order it came. Pointer motion, the window's own news and
// further switch keys let the switch wait, so that presses in a row cancel out in pairs.
bool NeedsSwitchMade(const Event& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event))
        return !IsPresentationSwitch(*key);
    return std::holds_alternative<MouseButtonEvent>(event) ||
           std::holds_alternative<WheelEvent>(event) ||
           std::holds_alternative<TextInputEvent>(event);
}

} // namespace

void ReportOutOfMemory(const std::string& title) {
    std::fputs(title.c_str(), stderr);
    std::fputs(": Out of memory\n", stderr);
}

Application::Application(std::string title)
    : m_title(std::move(title)), m_sdl(StartSdl()),
      m_router([this](const std::function<void()>& action) { guarded(action); },
               [this] { return m_quitting; }) {
    m_wakeEventType = SDL_RegisterEvents(1);
}

Application::~Application() = default;

void Application::start(TopLevelWindow& window) {
    m_window = &window;
    m_router.setWindow(&window);
    window.setInvalidationHandler([this](Rect area) { invalidate(area); });
    // Text input runs only while a control with a caret has the focus.
    SDL_StopTextInput();
    m_textInputOn = false;
    guarded([&] { window.activateEvent(); });
    guarded([&] { window.shownEvent(); });
    invalidate(); // nothing has been shown yet
}

int Application::run(TopLevelWindow& window) {
    start(window);
    if (!m_display.isOpen() && !m_quitting) {
        // Nothing can ever be shown: the failure has been reported; end rather than linger.
        return static_cast<int>(ExitStatus::DisplayUnavailable);
    }
    return loop();
}

void Application::quit(ExitStatus status) {
    m_quitting = true;
    m_exitStatus = status;
}

Control* Application::blinkingControl() const {
    Control* focused = m_window ? m_window->focusedControl() : nullptr;
    return focused && focused->wantsCaret() && m_active ? focused : nullptr;
}

void Application::waitAndDispatch() {
    using Clock = FramePacing::Clock;
    const Clock::time_point now = Clock::now();
    m_pacing.setRefreshRate(m_display.refreshRate());
    int timeout = -1; // no end
    if (screenChanged() && m_active && m_idleHandler && m_idleHandler->isEnabled())
        timeout = m_pacing.waitBeforeFrame(now);
    if (const Control* caret = blinkingControl()) {
        const auto untilCaret = std::chrono::floor<std::chrono::milliseconds>(
            caret->nextCaretChange().value_or(now) - now);
        const int caretTimeout = static_cast<int>(std::max<Clock::rep>(0, untilCaret.count()));
        timeout = timeout < 0 ? caretTimeout : std::min(timeout, caretTimeout);
    }

    SDL_Event event;
    bool got = (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) != 0;
    while (got && !m_quitting) {
        if (event.type == m_wakeEventType) {
            if (m_window)
                guarded([&] { m_window->wakeEvent(); });
            got = TakeQueuedEvent(event);
            continue;
        }
        std::optional<Event> translated = TranslateEvent(event, m_display.mapping());
        if (translated && m_switchPending && NeedsSwitchMade(*translated)) {
            // The window's positions after the switch map by the window as it is then.
            makePendingSwitch();
            translated = TranslateEvent(event, m_display.mapping());
        }
        if (translated)
            deliver(*translated);
        got = TakeQueuedEvent(event);
    }
    makePendingSwitch();
    if (Control* caret = blinkingControl())
        caret->advanceCaret(Clock::now());
}

void Application::wake() {
    if (m_wakeEventType == static_cast<std::uint32_t>(-1)) // SDL had no event type left
        return;
    SDL_Event event{};
    event.type = m_wakeEventType;
    SDL_PushEvent(&event);
}

void Application::idlePass() {
    if (!m_active || !m_idleHandler || !m_idleHandler->isEnabled() || !screenChanged())
        return;
    guarded([&] { m_idleHandler->idle(); });
}

void Application::makePendingSwitch() {
    if (!m_switchPending || m_quitting)
        return;
    m_switchPending = false;
    guarded([&] { m_display.togglePresentation(); });
    invalidate();
}

void Application::present() {
    makePendingSwitch();
    m_pacing.presented(FramePacing::Clock::now());
    m_redraw.present(m_display,
                     [this](const PixelTarget& target, Rect part) { compose(target, part); });
    m_display.afterFrame();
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
    showText(MessageBoxText(message));
}

void Application::showText(const std::string& text) {
    if (!m_display.isOpen()) {
        // No screen of our own to draw on: SDL's box, or the terminal when there is none.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, m_title.c_str(), text.c_str(),
                                     nullptr) != 0)
            std::fprintf(stderr, "%s: %s\n", m_title.c_str(), text.c_str());
        return;
    }
    invalidate(m_messageBoxes.add(m_title, text));
}

void Application::deliver(const Event& event) {
    if (m_quitting)
        return;
    if (const auto* move = std::get_if<MouseMoveEvent>(&event)) {
        m_lastPointer = move->position;
        if (!m_messageBoxes.shown())
            m_router.mouseMove(*move);
        if (m_window && !m_messageBoxes.shown())
            guarded([&] { m_window->pointerMoveEvent(move->position); });
        return;
    }
    if (m_messageBoxes.swallows(event))
        return;
    if (m_messageBoxes.takes(event)) {
        if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
            m_lastPointer = button->position;
            // A release of a press that began before the box opened still belongs to its control.
            if (button->action == ButtonAction::Release && m_router.hasCapture()) {
                m_router.mouseButton(*button);
                return;
            }
        }
        invalidate(m_messageBoxes.handle(event));
        return;
    }
    if (NeedsSwitchMade(event))
        makePendingSwitch();
    // The switch between full screen and the window takes its key whole, as a box does.
    if (m_switchTookKey.swallows(event))
        return;
    if (const auto* key = std::get_if<KeyEvent>(&event); key && IsPresentationSwitch(*key)) {
        // Before any control: whatever has the focus, the switch types and does nothing else. It
        // is made when input that needs it comes, or after the events at hand: two presses in a
        // row are no switch. A held key's repeats switch nothing.
        m_switchTookKey.take();
        if (!key->repeated)
            m_switchPending = !m_switchPending;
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
        m_router.mouseButton(*button);
    } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
        m_router.wheel(*wheel);
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
        m_router.key(*key);
    } else if (const auto* text = std::get_if<TextInputEvent>(&event)) {
        m_router.text(*text);
    } else if (const auto* activation = std::get_if<ActivationEvent>(&event)) {
        m_active = activation->change == Activation::Activated;
        showAgain();
    } else if (const auto* expose = std::get_if<ExposeEvent>(&event)) {
        // A framebuffer made anew holds nothing yet; one that was only uncovered holds it all.
        if (expose->kind == ExposeKind::SurfaceRecreated)
            invalidate();
        else
            showAgain();
    } else if (const auto* end = std::get_if<QuitEvent>(&event)) {
        m_windowClosed = end->windowClosed;
        quit(ExitStatus::Success);
    }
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
