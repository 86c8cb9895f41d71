#include "platform/Display.h"

#include "platform/DisplayCalls.h"
#include "platform/FailureReport.h"
#include "platform/FullScreen.h"
#include "platform/Sdl.h"
#include "platform/WindowCursor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

struct Display::State {
    WindowPointer window;
    // The arrow cursor asked for, made into an SDL cursor once there is a window.
    WindowCursor cursor;
    FullScreenChoice fullScreen;    // as chosen when the window last went full screen
    bool fullScreenPending = false; // switch to full screen after the next present
    // Where the window and its frame were when the window last left the desktop: the frame's
    // top-left corner and the window's size; and whether it was maximised.
    std::optional<Rect> windowPlace;
    bool windowMaximised = false;
    // When the window was last given back its place on the desktop.
    std::optional<std::chrono::steady_clock::time_point> placedAt;
    // Until when the window opened on the desktop waits for its frame to be known, to fit it.
    std::optional<std::chrono::steady_clock::time_point> fitFrameUntil;
};

Display::Display() : m_state(std::make_unique<State>()), m_calls(&DisplayCalls::Sdl()) {}
Display::~Display() {
    close();
}

bool Display::isOpen() const {
    return m_state->window != nullptr;
}

namespace {

std::vector<DisplayMode> ListModes(int displayIndex) {
    std::vector<DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(displayIndex);
    for (int index = 0; index < count; ++index) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(displayIndex, index, &mode) == 0)
            modes.push_back({mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
                             mode.refresh_rate});
    }
    return modes;
}

// What failed, with SDL's own words for why when it has any.
std::string WithSdlReason(std::string message) {
    const char* reason = SDL_GetError();
    if (reason != nullptr && *reason != '\0')
        message += std::string(": ") + reason;
    return message;
}

// No mode to show the picture in full screen.
std::string ModeFailure() {
    return WithSdlReason(ModeFailureMessage());
}

// No window on the desktop, where no mode is asked for.
std::string WindowFailureMessage() {
    return WithSdlReason("Window cannot be made");
}

// Switches the window to exclusive full screen in the given mode.
bool EnterFullScreen(SDL_Window* window, const DisplayMode& mode) {
    const SDL_DisplayMode request{0, mode.width, mode.height, 0, nullptr};
    SDL_DisplayMode closest{};
    const int displayIndex = std::max(0, SDL_GetWindowDisplayIndex(window));
    return SDL_GetClosestDisplayMode(displayIndex, &request, &closest) != nullptr &&
           SDL_SetWindowDisplayMode(window, &closest) == 0 &&
           SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

// Whether the video driver shows anything. Without a reachable display SDL falls back to
// drivers that draw into memory only; those count as a display only when asked for by name
// (SDL_VIDEODRIVER, a comma-separated list), as the tests do.
bool VideoReachesADisplay() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (current == nullptr)
        return false;
    const std::string_view driver(current);
    if (driver != "offscreen" && driver != "dummy")
        return true;
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view names(requested ? requested : "");
    while (!names.empty()) {
        const std::size_t comma = std::min(names.find(','), names.size());
        const std::string_view name = names.substr(0, comma);
        if (name.size() == driver.size() &&
            SDL_strncasecmp(name.data(), driver.data(), name.size()) == 0)
            return true;
        names.remove_prefix(std::min(comma + 1, names.size()));
    }
    return false;
}

// The top-left corner of the display's screen, in desktop coordinates.
Point DisplayOrigin(int displayIndex) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(displayIndex, &bounds) != 0)
        return {0, 0};
    return {bounds.x, bounds.y};
}

// The part of the desktop a window may cover: all of it but panels and docks.
Rect UsableArea(int displayIndex) {
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(displayIndex, &area) != 0 &&
        SDL_GetDisplayBounds(displayIndex, &area) != 0) {
        ReportFailure(PlatformFailure::DesktopArea, SDL_GetError());
        return {0, 0, kPictureSize.width, kPictureSize.height};
    }
    return {area.x, area.y, area.w, area.h};
}

// The window manager's frame around the window as SDL knows it now.
FrameExtents Frame(SDL_Window* window) {
    FrameExtents frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        return {};
    return frame;
}

Point FrameCorner(SDL_Window* window) {
    const FrameExtents frame = Frame(window);
    return {frame.left, frame.top};
}

// The size of the display's desktop mode, none when SDL does not tell.
std::optional<Size> DesktopSize(int displayIndex) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(displayIndex, &desktop) != 0)
        return std::nullopt;
    return Size{desktop.w, desktop.h};
}

// Makes the window full screen as chosen; false when the system refuses.
bool EnterChosenFullScreen(SDL_Window* window, const FullScreenChoice& choice) {
    if (choice.mode && choice.way == FullScreenWay::ExclusiveMode)
        return EnterFullScreen(window, *choice.mode);
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// SDL puts the pointer back where it last saw it once a window has become full screen; on X11
// the switch first waits up to a tenth of a second for a window manager, and reads no events
// meanwhile, so a move made then would be undone. Noted before the switch, the moves that came
// in during it tell where the pointer was left, and it goes back there. For a window that stays
// where it is: the moves' positions are inside it.
class PointerKeptOverSwitch {
public:
    explicit PointerKeptOverSwitch(SDL_Window* window)
        : m_window(window), m_queuedBefore(QueuedMoves(m_moves)) {
        SDL_GetMouseState(&m_seen.x, &m_seen.y);
    }
    PointerKeptOverSwitch(const PointerKeptOverSwitch&) = delete;
    PointerKeptOverSwitch& operator=(const PointerKeptOverSwitch&) = delete;
    ~PointerKeptOverSwitch() {
        if (SDL_GetMouseFocus() != m_window)
            return; // SDL put nothing back
        SDL_PumpEvents();
        const int queued = QueuedMoves(m_moves);
        const Uint32 windowId = SDL_GetWindowID(m_window);
        std::optional<Point> left;
        for (int index = std::min(m_queuedBefore, queued); index < queued; ++index) {
            const SDL_MouseMotionEvent& move = m_moves[index].motion;
            if (move.windowID == windowId && Point{move.x, move.y} != m_seen)
                left = Point{move.x, move.y};
        }
        Point now;
        SDL_GetMouseState(&now.x, &now.y);
        // Put back after the last move: the pointer is where SDL last saw it before the switch.
        if (left && now == m_seen) {
            SDL_WarpMouseInWindow(m_window, left->x, left->y);
            // SDL waits for the server to make the warp, so its move is in by now: read, it
            // puts the pointer where it is also for the events already queued (a key pressed
            // just after the move acts on the pointer as the user left it).
            SDL_PumpEvents();
        }
    }

private:
    static constexpr int kMovesLooked = 256;
    static int QueuedMoves(std::vector<SDL_Event>& moves) {
        moves.resize(kMovesLooked);
        return std::max(0, SDL_PeepEvents(moves.data(), kMovesLooked, SDL_PEEKEVENT,
                                          SDL_MOUSEMOTION, SDL_MOUSEMOTION));
    }

    SDL_Window* m_window;
    std::vector<SDL_Event> m_moves;
    int m_queuedBefore;
    Point m_seen;
};

// A window opened before its frame was known: once the window manager has framed it, the
// window gets the factor and place at which the frame fits too. False while no frame is known
// (none yet, or no window manager).
bool FitFrame(SDL_Window* window) {
    const FrameExtents frame = Frame(window);
    if (frame == FrameExtents{})
        return false;
    const Rect place =
        OpeningWindowPlace(UsableArea(std::max(0, SDL_GetWindowDisplayIndex(window))), frame);
    Rect now;
    SDL_GetWindowPosition(window, &now.x, &now.y);
    SDL_GetWindowSize(window, &now.width, &now.height);
    if (now != place) {
        SDL_SetWindowSize(window, place.width, place.height);
        SDL_SetWindowPosition(window, place.x, place.y);
    }
    return true;
}

// A window on the desktop: resizable, with the window manager's decorations, never smaller than
// the picture.
void MakeDesktopWindow(SDL_Window* window) {
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowMinimumSize(window, kPictureSize.width, kPictureSize.height);
}

} // namespace

void Display::open(const std::string& title) {
    if (isOpen())
        return;
    const bool onDesktop = m_presentation == Presentation::Window;
    const auto failure = [onDesktop] {
        return std::runtime_error(onDesktop ? WindowFailureMessage() : ModeFailure());
    };
    // Video that could not start with the program (a display server still coming up) gets
    // one more try here.
    SDL_ClearError();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw failure();
    if (!VideoReachesADisplay()) {
        SDL_SetError("no display: the video driver \"%s\" shows nothing",
                     SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
        throw failure();
    }

    WindowPointer window;
    FullScreenChoice choice;
    if (onDesktop) {
        // A window on the desktop as it is: no display mode is asked for or listed.
        const Rect place = OpeningWindowPlace(UsableArea(0));
        window.reset(SDL_CreateWindow(title.c_str(), place.x, place.y, place.width, place.height,
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
        if (!window)
            throw failure();
        MakeDesktopWindow(window.get());
    } else {
        choice = ChooseFullScreen(ListModes(0), DesktopSize(0), FullScreenOnFittingDesktop(),
                                  FullScreenMoment::Opening);
        if (choice.afterFirstFrame) {
            window.reset(SDL_CreateWindow(title.c_str(), 0, 0, choice.mode->width,
                                          choice.mode->height,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS));
            m_state->fullScreenPending = window != nullptr;
        } else if (choice.mode) {
            // Without a window manager nothing moves the window when the mode changes: it
            // starts at the screen's top-left corner, where the screen of the smaller mode
            // begins.
            const Point origin = DisplayOrigin(0);
            window.reset(SDL_CreateWindow(title.c_str(), origin.x, origin.y, choice.mode->width,
                                          choice.mode->height, SDL_WINDOW_HIDDEN));
            if (window && !EnterChosenFullScreen(window.get(), choice))
                window.reset();
        }
        if (!window) {
            // A desktop that cannot switch modes still gives a full-screen window at its own
            // size.
            window.reset(SDL_CreateWindow(
                title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPictureSize.width,
                kPictureSize.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
        }
        if (!window)
            throw failure();
    }

    SDL_ShowWindow(window.get());
    SDL_RaiseWindow(window.get());
    if (m_presentation == Presentation::Window && !FitFrame(window.get()))
        m_state->fitFrameUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    SDL_DisplayMode current{};
    if (SDL_GetWindowDisplayMode(window.get(), &current) == 0 && current.refresh_rate > 0)
        m_refreshRate = current.refresh_rate;
    m_state->window = std::move(window);
    m_state->fullScreen = choice;
    m_framebuffer.forget();
    m_state->cursor.show(*m_calls);
}

void Display::close() {
    // Destroying a full-screen window gives the desktop its own display mode back.
    m_state->window.reset();
    m_framebuffer.forget();
    m_state->fullScreenPending = false;
    m_state->fitFrameUntil.reset();
}

void Display::setPresentation(Presentation presentation) {
    if (presentation == m_presentation)
        return;
    if (isOpen()) {
        m_state->fullScreenPending = false;
        if (presentation == Presentation::Window)
            enterWindow();
        else
            enterFullScreen();
        m_framebuffer.markSwitched();
        SDL_RaiseWindow(m_state->window.get());
    }
    m_presentation = presentation;
}

void Display::enterWindow() {
    SDL_Window* window = m_state->window.get();
    // Leaving exclusive full screen gives the desktop its own mode back.
    if (SDL_SetWindowFullscreen(window, 0) != 0)
        throw std::runtime_error(WithSdlReason("Full screen cannot be left"));
    MakeDesktopWindow(window);
    m_state->placedAt = std::chrono::steady_clock::now();
    const int displayIndex = std::max(0, SDL_GetWindowDisplayIndex(window));
    // SDL places the window by its inside, taking off the frame it knows of; right after full
    // screen it knows of none yet, so the frame would come on top and the window creep by it on
    // every switch. Asked for so that SDL asks the server for the frame's old corner either way.
    const FrameExtents frame = Frame(window);
    const Rect place =
        m_state->windowPlace
            ? Rect{m_state->windowPlace->x + frame.left, m_state->windowPlace->y + frame.top,
                   m_state->windowPlace->width, m_state->windowPlace->height}
            : OpeningWindowPlace(UsableArea(displayIndex), frame);
    SDL_SetWindowSize(window, place.width, place.height);
    SDL_SetWindowPosition(window, place.x, place.y);
    if (m_state->windowMaximised)
        SDL_MaximizeWindow(window);
}

void Display::enterFullScreen() {
    SDL_Window* window = m_state->window.get();
    // The window's place is kept for the way back. Right after the window got its place back
    // the window manager may not have framed and placed it yet, and what SDL tells is not where
    // it will be: a quick switch keeps the place it was given. A maximised window keeps the
    // place it has when it is no longer maximised.
    constexpr auto kSettling = std::chrono::seconds(1);
    const bool settled =
        !m_state->placedAt || std::chrono::steady_clock::now() - *m_state->placedAt >= kSettling;
    if (m_presentation == Presentation::Window && settled) {
        m_state->windowMaximised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
        if (!m_state->windowMaximised) {
            Rect place;
            SDL_GetWindowPosition(window, &place.x, &place.y);
            SDL_GetWindowSize(window, &place.width, &place.height);
            const Point frame = FrameCorner(window);
            m_state->windowPlace =
                Rect{place.x - frame.x, place.y - frame.y, place.width, place.height};
        }
    }
    if (m_state->windowMaximised)
        SDL_RestoreWindow(window);

    const int displayIndex = std::max(0, SDL_GetWindowDisplayIndex(window));
    const FullScreenChoice choice =
        ChooseFullScreen(ListModes(displayIndex), DesktopSize(displayIndex),
                         FullScreenOnFittingDesktop(), FullScreenMoment::FromWindow);
    bool entered = false;
    if (choice.mode) {
        // As at start: the window covers the screen of the mode it switches to from its top-left
        // corner, which nothing else sees to without a window manager.
        if (PlaceWindowBeforeModeSwitch()) {
            const Point origin = DisplayOrigin(displayIndex);
            SDL_SetWindowSize(window, choice.mode->width, choice.mode->height);
            SDL_SetWindowPosition(window, origin.x, origin.y);
        }
        entered = EnterChosenFullScreen(window, choice);
    }
    if (!entered)
        entered = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    if (!entered)
        throw std::runtime_error(ModeFailure());
    m_state->fullScreen = choice;
}

void Display::setIcon(const Image& icon) {
    if (!isOpen())
        return;
    SurfacePointer surface{
        SDL_CreateRGBSurfaceWithFormat(0, icon.width(), icon.height(), 16, SDL_PIXELFORMAT_RGB565)};
    if (!surface) {
        ReportFailure(PlatformFailure::WindowIcon, SDL_GetError());
        return;
    }
    for (int y = 0; y < icon.height(); ++y)
        std::memcpy(static_cast<unsigned char*>(surface->pixels) + y * surface->pitch,
                    icon.pixels().row(y), sizeof(Pixel) * icon.width());
    SDL_SetWindowIcon(m_state->window.get(), surface.get());
}

void Display::setCursor(const Image& shape, Point hotSpot) {
    m_state->cursor.setShape(shape, hotSpot);
    if (isOpen())
        m_state->cursor.show(*m_calls);
}

PictureMapping Display::mapping() const {
    if (!isOpen())
        return m_framebuffer.mapping();
    Size size;
    SDL_GetWindowSize(m_state->window.get(), &size.width, &size.height);
    return PictureMapping::ForWindow(size);
}

SDL_Window* Display::window() const {
    return m_state->window.get();
}

void Display::afterFrame() {
    if (m_state->fitFrameUntil) {
        if (m_presentation != Presentation::Window ||
            std::chrono::steady_clock::now() >= *m_state->fitFrameUntil ||
            FitFrame(m_state->window.get()))
            m_state->fitFrameUntil.reset();
    }
    if (!m_state->fullScreenPending)
        return;
    // The window keeps covering the screen should the switch be refused. SDL makes the
    // framebuffer anew, which can come back at the same address and size without its pixels.
    m_state->fullScreenPending = false;
    m_framebuffer.markSwitched();
    const PointerKeptOverSwitch pointer(m_state->window.get());
    EnterChosenFullScreen(m_state->window.get(), m_state->fullScreen);
}

} // namespace platform
