#include "platform/Display.h"

#include "platform/CursorBitmap.h"
#include "platform/DisplayCalls.h"
#include "platform/FailureReport.h"
#include "platform/FullScreen.h"
#include "platform/Sdl.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

struct Display::State {
    WindowPointer window;
    // The arrow cursor asked for, made into an SDL cursor once there is a window.
    std::optional<CursorBitmap> cursorShape;
    Point cursorHotSpot;
    CursorPointer cursor;
    SDL_Surface* surface = nullptr; // the window's framebuffer as last seen; owned by the window
    Size surfaceSize;
    // Composed straight into the framebuffer: 16-bit RGB565 at scale 1. Otherwise the picture is
    // composed into `picture`, then converted through `colours` (each RGB565 value as the
    // framebuffer's pixel value) and scaled into the framebuffer.
    bool direct = false;
    Bitmap picture;
    std::vector<std::uint32_t> colours;
    std::optional<DisplayMode> mode; // the mode chosen when the window last went full screen
    bool fullScreenPending = false;  // switch to full screen after the next present
    // Switched between full screen and the window since the last present: whatever the
    // framebuffer holds, the next frame composes all of it.
    bool switched = false;
    // Where the window and its frame were when the window last left the desktop: the frame's
    // top-left corner and the window's size.
    std::optional<Rect> windowPlace;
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

std::string ModeFailureMessage() {
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "Display mode cannot be changed (%dx%d %dbit)",
                  kPictureSize.width, kPictureSize.height, kPictureBitsPerPixel);
    return text.data();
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

// The window manager's frame around the window as SDL knows it now: left and top.
Point FrameCorner(SDL_Window* window) {
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0)
        return {0, 0};
    return {left, top};
}

// A window on the desktop: resizable, with the window manager's decorations, never smaller than
// the picture.
void MakeDesktopWindow(SDL_Window* window) {
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowMinimumSize(window, kPictureSize.width, kPictureSize.height);
}

// Writes the picture's rows `area` converted and scaled into the framebuffer, `Bytes` bytes per
// framebuffer pixel (little-endian, as SDL stores them).
template <int Bytes>
void ConvertArea(const PixelTarget& picture, Rect area, SDL_Surface* surface,
                 const PictureMapping& mapping, const std::vector<std::uint32_t>& colours) {
    const int scale = mapping.scale;
    auto* base = static_cast<unsigned char*>(surface->pixels);
    for (int y = area.y; y < area.bottom(); ++y) {
        const Pixel* from = &picture.at(0, y);
        for (int repeat = 0; repeat < scale; ++repeat) {
            unsigned char* to = base + (mapping.offset.y + y * scale + repeat) * surface->pitch +
                                (mapping.offset.x + area.x * scale) * Bytes;
            for (int x = area.x; x < area.right(); ++x) {
                const std::uint32_t value = colours[from[x]];
                for (int step = 0; step < scale; ++step, to += Bytes) {
                    if constexpr (Bytes == 4 || Bytes == 2) {
                        using Word = std::conditional_t<Bytes == 4, std::uint32_t, std::uint16_t>;
                        const auto word = static_cast<Word>(value);
                        std::memcpy(to, &word, Bytes);
                    } else {
                        for (int byte = 0; byte < Bytes; ++byte)
                            to[byte] = static_cast<unsigned char>(value >> (8 * byte));
                    }
                }
            }
        }
    }
}

} // namespace

void Display::open(const std::string& title) {
    if (isOpen())
        return;
    // Video that could not start with the program (a display server still coming up) gets
    // one more try here.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(ModeFailureMessage());
    if (!VideoReachesADisplay())
        throw std::runtime_error(ModeFailureMessage());
    const std::vector<DisplayMode> modes = ListModes(0);
    const std::optional<DisplayMode> chosen = ChooseDisplayMode(modes);

    WindowPointer window;
    SDL_DisplayMode desktop{};
    const bool desktopFits = chosen && SDL_GetDesktopDisplayMode(0, &desktop) == 0 &&
                             desktop.w == chosen->width && desktop.h == chosen->height;
    if (m_presentation == Presentation::Window) {
        const Rect place = OpeningWindowPlace(UsableArea(0));
        window.reset(SDL_CreateWindow(title.c_str(), place.x, place.y, place.width, place.height,
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
        if (window)
            MakeDesktopWindow(window.get());
    } else if (desktopFits) {
        // The desktop already has the size wanted: a window covering it shows the first frame
        // at once, and becomes full screen right after that frame (asking the window manager
        // for full screen can take a tenth of a second).
        window.reset(SDL_CreateWindow(title.c_str(), 0, 0, chosen->width, chosen->height,
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS));
        m_state->fullScreenPending = window != nullptr;
    } else if (chosen) {
        // Without a window manager nothing moves the window when the mode changes: it starts at
        // the screen's top-left corner, where the screen of the smaller mode begins.
        const Point origin = DisplayOrigin(0);
        window.reset(SDL_CreateWindow(title.c_str(), origin.x, origin.y, chosen->width,
                                      chosen->height, SDL_WINDOW_HIDDEN));
        if (window && !EnterFullScreen(window.get(), *chosen))
            window.reset();
    }
    if (!window && m_presentation == Presentation::FullScreen) {
        // A desktop that cannot switch modes still gives a full-screen window at its own size.
        window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      kPictureSize.width, kPictureSize.height,
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
    }
    if (!window)
        throw std::runtime_error(ModeFailureMessage());

    SDL_ShowWindow(window.get());
    SDL_RaiseWindow(window.get());
    SDL_DisplayMode current{};
    if (SDL_GetWindowDisplayMode(window.get(), &current) == 0 && current.refresh_rate > 0)
        m_refreshRate = current.refresh_rate;
    m_state->window = std::move(window);
    m_state->mode = chosen;
    m_state->surface = nullptr;
    makeCursor();
}

void Display::close() {
    // Destroying a full-screen window gives the desktop its own display mode back.
    m_state->window.reset();
    m_state->surface = nullptr;
    m_state->fullScreenPending = false;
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
        m_state->switched = true;
        SDL_RaiseWindow(m_state->window.get());
    }
    m_presentation = presentation;
}

void Display::enterWindow() {
    SDL_Window* window = m_state->window.get();
    // Leaving exclusive full screen gives the desktop its own mode back.
    if (SDL_SetWindowFullscreen(window, 0) != 0)
        throw std::runtime_error(ModeFailureMessage());
    MakeDesktopWindow(window);
    if (!m_state->windowPlace) {
        const Rect place =
            OpeningWindowPlace(UsableArea(std::max(0, SDL_GetWindowDisplayIndex(window))));
        SDL_SetWindowSize(window, place.width, place.height);
        SDL_SetWindowPosition(window, place.x, place.y);
        return;
    }
    // SDL places the window by its inside, taking off the frame it knows of; right after full
    // screen it knows of none yet, so the frame would come on top and the window creep by it on
    // every switch. Asked for so that SDL asks the server for the frame's old corner either way.
    const Rect place = *m_state->windowPlace;
    const Point frame = FrameCorner(window);
    SDL_SetWindowSize(window, place.width, place.height);
    SDL_SetWindowPosition(window, place.x + frame.x, place.y + frame.y);
}

void Display::enterFullScreen() {
    SDL_Window* window = m_state->window.get();
    if (m_presentation == Presentation::Window) {
        Rect place;
        SDL_GetWindowPosition(window, &place.x, &place.y);
        SDL_GetWindowSize(window, &place.width, &place.height);
        const Point frame = FrameCorner(window);
        m_state->windowPlace =
            Rect{place.x - frame.x, place.y - frame.y, place.width, place.height};
    }

    const int displayIndex = std::max(0, SDL_GetWindowDisplayIndex(window));
    const std::vector<DisplayMode> modes = ListModes(displayIndex);
    const std::optional<DisplayMode> chosen = ChooseDisplayMode(modes);
    SDL_DisplayMode desktop{};
    const bool desktopFits = chosen && SDL_GetDesktopDisplayMode(displayIndex, &desktop) == 0 &&
                             desktop.w == chosen->width && desktop.h == chosen->height;
    bool entered = false;
    if (chosen) {
        // As at start: the window covers the screen of the mode it switches to from its top-left
        // corner, which nothing else sees to without a window manager.
        const Point origin = DisplayOrigin(displayIndex);
        SDL_SetWindowSize(window, chosen->width, chosen->height);
        SDL_SetWindowPosition(window, origin.x, origin.y);
        entered = desktopFits && FullScreenOnFittingDesktop() == FittingDesktopSwitch::DesktopAsItIs
                      ? SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0
                      : EnterFullScreen(window, *chosen);
    }
    if (!entered)
        entered = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    if (!entered)
        throw std::runtime_error(ModeFailureMessage());
    m_state->mode = chosen;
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
    m_state->cursorShape = CursorBitmap::FromImage(shape);
    m_state->cursorHotSpot = hotSpot;
    m_state->cursor.reset();
    if (isOpen())
        makeCursor();
}

void Display::makeCursor() {
    if (!m_state->cursorShape)
        return;
    if (!m_state->cursor) {
        m_state->cursor.reset(m_calls->createCursor(*m_state->cursorShape, m_state->cursorHotSpot));
        if (!m_state->cursor) {
            ReportFailure(PlatformFailure::Cursor, SDL_GetError());
            return;
        }
    }
    SDL_SetCursor(m_state->cursor.get());
}

std::optional<Point> Display::pointerPosition() const {
    if (!isOpen() || SDL_GetMouseFocus() != m_state->window.get())
        return std::nullopt;
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    return m_mapping.toPicture({x, y});
}

Display::SurfaceState Display::checkSurface() {
    if (!isOpen())
        return SurfaceState::Unchanged;
    SDL_Surface* surface = SDL_GetWindowSurface(m_state->window.get());
    if (!surface)
        return SurfaceState::Unchanged;
    const Size surfaceSize{surface->w, surface->h};
    if (surface == m_state->surface && surfaceSize == m_state->surfaceSize && !m_state->switched)
        return SurfaceState::Unchanged;

    // Everything the new framebuffer needs is made before any state changes, so that a failed
    // allocation leaves the display as it was and the next frame asks again.
    const PictureMapping mapping = PictureMapping::ForWindow(surfaceSize);
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB565 && mapping.scale == 1;
    Bitmap picture;
    std::vector<std::uint32_t> colours;
    if (!direct) {
        picture = Bitmap(kPictureSize.width, kPictureSize.height);
        colours.resize(65536);
        for (int value = 0; value < 65536; ++value) {
            const Rgb rgb = RgbFromPixel(static_cast<Pixel>(value));
            colours[value] =
                SDL_MapRGB(surface->format, static_cast<Uint8>(rgb.red),
                           static_cast<Uint8>(rgb.green), static_cast<Uint8>(rgb.blue));
        }
    }

    const SurfaceState state =
        m_state->surface != nullptr ? SurfaceState::Recreated : SurfaceState::New;
    m_state->surface = surface;
    m_state->surfaceSize = surfaceSize;
    m_state->switched = false;
    m_state->direct = direct;
    m_state->picture = std::move(picture);
    m_state->colours = std::move(colours);
    m_mapping = mapping;
    if (mapping.offset != Point{0, 0} || mapping.scale != 1)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)); // the border
    return state;
}

Display::PresentResult Display::present(const Composer& compose, std::span<const Rect> composed,
                                        std::span<const Rect> shown) {
    if (!isOpen())
        return PresentResult::Shown;
    checkSurface(); // the caller has asked already; this only keeps the state right
    const Rect screen{0, 0, kPictureSize.width, kPictureSize.height};
    const auto visible = [&screen](std::span<const Rect> areas) {
        std::vector<Rect> inside;
        inside.reserve(areas.size());
        for (const Rect& area : areas)
            if (const Rect part = area.intersected(screen); !part.isEmpty())
                inside.push_back(part);
        return inside;
    };
    const std::vector<Rect> toCompose = visible(composed);
    const std::vector<Rect> toShow = visible(shown);
    SDL_Surface* surface = m_state->surface;
    if (toShow.empty() || !surface)
        return toShow.empty() ? PresentResult::Shown : PresentResult::NotShown;

    if (!toCompose.empty()) {
        if (!m_calls->lock(surface))
            return PresentResult::NotShown;
        if (m_state->direct)
            composeDirect(compose, toCompose);
        else
            composeConverted(compose, toCompose);
        m_calls->unlock(surface);
    }
    return show(toShow) ? PresentResult::Shown : PresentResult::NotShown;
}

void Display::composeDirect(const Composer& compose, std::span<const Rect> areas) {
    // Straight into the framebuffer: no copy at all.
    SDL_Surface* surface = m_state->surface;
    const PixelTarget target{reinterpret_cast<Pixel*>(static_cast<unsigned char*>(surface->pixels) +
                                                      m_mapping.offset.y * surface->pitch) +
                                 m_mapping.offset.x,
                             kPictureSize.width, kPictureSize.height, surface->pitch / 2};
    for (const Rect& area : areas)
        compose(target, area);
}

void Display::composeConverted(const Composer& compose, std::span<const Rect> areas) {
    SDL_Surface* surface = m_state->surface;
    const PixelTarget picture = m_state->picture.target();
    for (const Rect& area : areas) {
        compose(picture, area);
        switch (surface->format->BytesPerPixel) {
        case 1:
            ConvertArea<1>(picture, area, surface, m_mapping, m_state->colours);
            break;
        case 2:
            ConvertArea<2>(picture, area, surface, m_mapping, m_state->colours);
            break;
        case 3:
            ConvertArea<3>(picture, area, surface, m_mapping, m_state->colours);
            break;
        default:
            ConvertArea<4>(picture, area, surface, m_mapping, m_state->colours);
            break;
        }
    }
}

bool Display::show(std::span<const Rect> areas) {
    std::vector<SDL_Rect> shown;
    shown.reserve(areas.size());
    for (const Rect& area : areas)
        shown.push_back({m_mapping.offset.x + area.x * m_mapping.scale,
                         m_mapping.offset.y + area.y * m_mapping.scale,
                         area.width * m_mapping.scale, area.height * m_mapping.scale});
    return m_calls->update(m_state->window.get(), shown);
}

SDL_Surface* Display::framebuffer() const {
    return isOpen() ? m_state->surface : nullptr;
}

bool Display::composesInPlace() const {
    return m_state->direct;
}

void Display::completeFullScreen() {
    if (!m_state->fullScreenPending)
        return;
    // The window keeps covering the screen should the switch be refused. SDL makes the
    // framebuffer anew, which can come back at the same address and size without its pixels.
    m_state->fullScreenPending = false;
    m_state->switched = true;
    if (FullScreenOnFittingDesktop() == FittingDesktopSwitch::DesktopAsItIs)
        SDL_SetWindowFullscreen(m_state->window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    else
        EnterFullScreen(m_state->window.get(), *m_state->mode);
}

} // namespace platform
