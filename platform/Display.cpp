#include "platform/Display.h"

#include "platform/FailureReport.h"
#include "platform/FullScreen.h"
#include "platform/Sdl.h"
#include "platform/SharedFramebuffer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

std::optional<DisplayMode> ChooseDisplayMode(std::span<const DisplayMode> modes) {
    std::vector<DisplayMode> sorted(modes.begin(), modes.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const DisplayMode& a, const DisplayMode& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.bitsPerPixel < b.bitsPerPixel;
    });
    const auto bigEnough = [](const DisplayMode& mode) {
        return mode.width >= kPictureSize.width && mode.height >= kPictureSize.height;
    };
    for (const DisplayMode& mode : sorted)
        if (mode.width == kPictureSize.width && mode.height == kPictureSize.height)
            return mode;
    for (const DisplayMode& mode : sorted)
        if (bigEnough(mode) && mode.width * kPictureSize.height == mode.height * kPictureSize.width)
            return mode;
    for (const DisplayMode& mode : sorted) {
        if (!bigEnough(mode))
            continue;
        if (mode.width > mode.height)
            return mode;
        DisplayMode tallest = mode;
        for (const DisplayMode& other : sorted)
            if (other.width == mode.width && other.height > tallest.height)
                tallest = other;
        return tallest;
    }
    return std::nullopt;
}

PictureMapping PictureMapping::ForWindow(Size window) {
    PictureMapping mapping;
    mapping.scale = std::max(
        1, std::min(window.width / kPictureSize.width, window.height / kPictureSize.height));
    mapping.offset = {(window.width - kPictureSize.width * mapping.scale) / 2,
                      (window.height - kPictureSize.height * mapping.scale) / 2};
    return mapping;
}

Rect OpeningWindowPlace(Rect usable) {
    const int scale = std::max(
        1, std::min(usable.width / kPictureSize.width, usable.height / kPictureSize.height));
    const Size size{kPictureSize.width * scale, kPictureSize.height * scale};
    // A desktop smaller than the picture gets the window from its top-left corner.
    return {usable.x + std::max(0, (usable.width - size.width) / 2),
            usable.y + std::max(0, (usable.height - size.height) / 2), size.width, size.height};
}

std::optional<Point> PictureMapping::toPicture(Point windowPosition) const {
    const Point inside = windowPosition - offset;
    if (inside.x < 0 || inside.y < 0)
        return std::nullopt;
    const Point picture{inside.x / scale, inside.y / scale};
    if (picture.x >= kPictureSize.width || picture.y >= kPictureSize.height)
        return std::nullopt;
    return picture;
}

struct Display::State {
    WindowPointer window;
    // The framebuffer the server reads by itself, when it has one; the window's own otherwise.
    // Made after the window and let go before it.
    std::unique_ptr<SharedFramebuffer> shared;
    CursorPointer cursor;
    SDL_Surface* lastSurface = nullptr; // owned by `shared` when there is one, else the window
    Size lastSurfaceSize;
    // Only for a framebuffer that is not 16-bit RGB565 at scale 1: the picture is composed
    // here, then scaled or converted into the framebuffer. Empty otherwise.
    Bitmap picture;
    std::vector<std::uint32_t> wideColours; // RGB565 to the framebuffer's 32-bit format
    bool direct = false;                    // composed straight into the framebuffer
    // What the pictures are composed into keeps its pixels until the framebuffer is made anew:
    // its number, and the number of the last composition into it.
    std::uint64_t keptTarget = 0;
    std::uint64_t compositions = 0;
    std::optional<DisplayMode> mode; // the mode chosen when the window last went full screen
    bool fullScreenPending = false;  // switch to full screen after the next present
    // Switched between full screen and the window since the last present: whatever the
    // framebuffer holds, the next frame composes all of it.
    bool switched = false;
    // Where the window and its frame were when the window last left the desktop: the frame's
    // top-left corner and the window's size.
    std::optional<Rect> windowPlace;
};

Display::Display() : m_state(std::make_unique<State>()) {}
Display::~Display() {
    close();
}

bool Display::isOpen() const {
    return m_state->window != nullptr;
}

namespace {

// A number for each framebuffer made, never the same twice in the program.
std::uint64_t NextKeptTarget() {
    static std::uint64_t last = 0;
    return ++last;
}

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
    m_state->shared = SharedFramebuffer::ForWindow(m_state->window.get());
    m_state->mode = chosen;
    m_state->lastSurface = nullptr;
    if (m_state->cursor)
        SDL_SetCursor(m_state->cursor.get());
}

void Display::close() {
    // Destroying a full-screen window gives the desktop its own display mode back.
    m_state->shared.reset();
    m_state->window.reset();
    m_state->lastSurface = nullptr;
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
    const int width = shape.width();
    const int height = shape.height();
    std::vector<Uint8> data(static_cast<std::size_t>(width / 8) * height);
    std::vector<Uint8> mask(data.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (shape.isTransparentAt(x, y))
                continue;
            const std::size_t byte = static_cast<std::size_t>(y) * (width / 8) + x / 8;
            const Uint8 bit = static_cast<Uint8>(0x80 >> (x % 8));
            mask[byte] |= bit;
            const Rgb colour = RgbFromPixel(shape.pixels().pixel(x, y));
            if (colour.red + colour.green + colour.blue < 384)
                data[byte] |= bit; // black
        }
    m_state->cursor.reset(
        SDL_CreateCursor(data.data(), mask.data(), width, height, hotSpot.x, hotSpot.y));
    if (m_state->cursor)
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
    SDL_Surface* surface = nullptr;
    if (m_state->shared) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(m_state->window.get(), &width, &height);
        surface = m_state->shared->surface({width, height});
        if (!surface) { // the window's own framebuffer from now on
            m_state->shared.reset();
            m_state->lastSurface = nullptr; // went with it
        }
    }
    if (!surface)
        surface = SDL_GetWindowSurface(m_state->window.get());
    if (!surface)
        return SurfaceState::Unchanged;
    const Size surfaceSize{surface->w, surface->h};
    if (surface == m_state->lastSurface && surfaceSize == m_state->lastSurfaceSize &&
        !m_state->switched)
        return SurfaceState::Unchanged;

    // Everything the new framebuffer needs is made before any state changes, so that a failed
    // allocation leaves the display as it was and the next frame asks again.
    const PictureMapping mapping = PictureMapping::ForWindow(surfaceSize);
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB565 && mapping.scale == 1;
    Bitmap picture;
    std::vector<std::uint32_t> wideColours;
    if (!direct) {
        picture = Bitmap(kPictureSize.width, kPictureSize.height);
        if (surface->format->BytesPerPixel == 4) {
            wideColours.resize(65536);
            for (int value = 0; value < 65536; ++value) {
                const Rgb rgb = RgbFromPixel(static_cast<Pixel>(value));
                wideColours[value] =
                    SDL_MapRGB(surface->format, static_cast<Uint8>(rgb.red),
                               static_cast<Uint8>(rgb.green), static_cast<Uint8>(rgb.blue));
            }
        }
    }

    const SurfaceState state =
        m_state->lastSurface != nullptr ? SurfaceState::Recreated : SurfaceState::New;
    m_state->lastSurface = surface;
    m_state->lastSurfaceSize = surfaceSize;
    m_state->switched = false;
    m_state->direct = direct;
    m_state->picture = std::move(picture);
    m_state->wideColours = std::move(wideColours);
    m_state->keptTarget = NextKeptTarget();
    m_windowSize = surfaceSize;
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
    SDL_Surface* surface = m_state->lastSurface;
    if (toShow.empty() || !surface)
        return toShow.empty() ? PresentResult::Shown : PresentResult::NotShown;

    if (!toCompose.empty()) {
        // The server may still be copying from a shared framebuffer.
        if (!callAllowed(FramebufferCall::Lock) ||
            (m_state->shared && !m_state->shared->waitUntilCopied()) ||
            (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0))
            return PresentResult::NotShown;
        ++m_state->compositions;
        if (m_state->direct)
            composeDirect(compose, toCompose);
        else
            composeConverted(compose, toCompose);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
    }
    return show(toShow) ? PresentResult::Shown : PresentResult::NotShown;
}

void Display::composeDirect(const Composer& compose, std::span<const Rect> areas) {
    // Straight into the framebuffer: no copy at all.
    SDL_Surface* surface = m_state->lastSurface;
    const PixelTarget target{reinterpret_cast<Pixel*>(static_cast<unsigned char*>(surface->pixels) +
                                                      m_mapping.offset.y * surface->pitch) +
                                 m_mapping.offset.x,
                             kPictureSize.width,
                             kPictureSize.height,
                             surface->pitch / 2,
                             m_state->keptTarget,
                             m_state->compositions};
    for (const Rect& area : areas)
        compose(target, area);
}

void Display::composeConverted(const Composer& compose, std::span<const Rect> areas) {
    SDL_Surface* surface = m_state->lastSurface;
    PixelTarget picture = m_state->picture.target();
    picture.keptTarget = m_state->keptTarget;
    picture.composition = m_state->compositions;
    const int scale = m_mapping.scale;
    auto* base = static_cast<unsigned char*>(surface->pixels);
    const bool wide = surface->format->BytesPerPixel == 4;
    if (!wide && surface->format->format != SDL_PIXELFORMAT_RGB565) {
        // Any other framebuffer format: let SDL convert and stretch the whole picture.
        for (const Rect& area : areas)
            compose(picture, area);
        SurfacePointer source{
            SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels, picture.width, picture.height, 16,
                                               picture.pitch * 2, SDL_PIXELFORMAT_RGB565)};
        if (!source)
            throw std::bad_alloc();
        SDL_Rect destination{m_mapping.offset.x, m_mapping.offset.y, kPictureSize.width * scale,
                             kPictureSize.height * scale};
        SDL_BlitScaled(source.get(), nullptr, surface, &destination);
        return;
    }
    for (const Rect& area : areas) {
        compose(picture, area);
        for (int y = area.y; y < area.bottom(); ++y) {
            const Pixel* from = &picture.at(0, y);
            for (int repeat = 0; repeat < scale; ++repeat) {
                unsigned char* row =
                    base + (m_mapping.offset.y + y * scale + repeat) * surface->pitch;
                if (wide) {
                    auto* to =
                        reinterpret_cast<std::uint32_t*>(row) + m_mapping.offset.x + area.x * scale;
                    for (int x = area.x; x < area.right(); ++x)
                        for (int step = 0; step < scale; ++step)
                            *to++ = m_state->wideColours[from[x]];
                } else {
                    auto* to = reinterpret_cast<Pixel*>(row) + m_mapping.offset.x + area.x * scale;
                    for (int x = area.x; x < area.right(); ++x)
                        for (int step = 0; step < scale; ++step)
                            *to++ = from[x];
                }
            }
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
    if (!callAllowed(FramebufferCall::Update))
        return false;
    if (m_state->shared)
        return m_state->shared->show(shown);
    return SDL_UpdateWindowSurfaceRects(m_state->window.get(), shown.data(),
                                        static_cast<int>(shown.size())) == 0;
}

void Display::waitUntilShown() {
    if (m_state->shared)
        m_state->shared->waitUntilCopied();
}

std::string Display::framebufferDescription() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string text = driver ? driver : "no driver";
    const SDL_Surface* surface = m_state->lastSurface;
    if (!isOpen() || !surface)
        return text + ", no framebuffer";
    text += m_state->shared ? " shared memory, " : ", ";
    text += std::to_string(surface->w) + "x" + std::to_string(surface->h) + " " +
            SDL_GetPixelFormatName(surface->format->format) +
            (m_state->direct ? ", composed in place" : ", composed then converted");
    return text;
}

Bitmap Display::shownPicture() const {
    SDL_Surface* surface = m_state->lastSurface;
    if (!isOpen() || !surface)
        return {};
    Bitmap picture(kPictureSize.width, kPictureSize.height);
    const PixelTarget target = picture.target();
    const int bytesPerPixel = surface->format->BytesPerPixel;
    for (int y = 0; y < kPictureSize.height; ++y)
        for (int x = 0; x < kPictureSize.width; ++x) {
            const unsigned char* at = static_cast<const unsigned char*>(surface->pixels) +
                                      (m_mapping.offset.y + y * m_mapping.scale) * surface->pitch +
                                      (m_mapping.offset.x + x * m_mapping.scale) * bytesPerPixel;
            Uint32 value = 0;
            std::memcpy(&value, at, static_cast<std::size_t>(bytesPerPixel)); // little-endian
            Uint8 red = 0;
            Uint8 green = 0;
            Uint8 blue = 0;
            SDL_GetRGB(value, surface->format, &red, &green, &blue);
            target.at(x, y) = Rgb565(red, green, blue);
        }
    return picture;
}

void Display::completeFullScreen() {
    if (!m_state->fullScreenPending)
        return;
    // The window keeps covering the screen should the switch be refused.
    m_state->fullScreenPending = false;
    if (FullScreenOnFittingDesktop() == FittingDesktopSwitch::DesktopAsItIs)
        SDL_SetWindowFullscreen(m_state->window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    else
        EnterFullScreen(m_state->window.get(), *m_state->mode);
}

} // namespace platform
