// The window part of the display in the browser: the window is the page's canvas, 800 x 600, the
// picture at scale 1. The page scales the canvas by a whole factor of device pixels and takes it
// to the browser's full screen (web/page.js), so nothing here switches a presentation or a
// display mode: setPresentation only records what was asked. The framebuffer part is the
// desktop's (platform/Framebuffer.h); SDL maps the page's pointer positions back onto the canvas.
#include "platform/Display.h"

#include "platform/DisplayCalls.h"
#include "platform/Sdl.h"
#include "platform/WindowCursor.h"

#include <stdexcept>
#include <string>

namespace platform {

struct Display::State {
    WindowPointer window;
    WindowCursor cursor;
};

Display::Display() : m_state(std::make_unique<State>()), m_calls(&DisplayCalls::Sdl()) {}
Display::~Display() {
    close();
}

bool Display::isOpen() const {
    return m_state->window != nullptr;
}

void Display::open(const std::string& title) {
    if (isOpen())
        return;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(ModeFailureMessage());
    WindowPointer window(
        SDL_CreateWindow(title.c_str(), 0, 0, kPictureSize.width, kPictureSize.height, 0));
    if (!window)
        throw std::runtime_error(ModeFailureMessage());
    m_state->window = std::move(window);
    m_framebuffer.forget();
    m_state->cursor.show(*m_calls);
}

void Display::close() {
    m_state->window.reset();
    m_framebuffer.forget();
}

void Display::setPresentation(Presentation presentation) {
    m_presentation = presentation;
}

void Display::enterWindow() {}
void Display::enterFullScreen() {}

// A page has no window icon of its own (the page's icon is the browser's business).
void Display::setIcon(const Image&) {}

void Display::setCursor(const Image& shape, Point hotSpot) {
    m_state->cursor.setShape(shape, hotSpot);
    if (isOpen())
        m_state->cursor.show(*m_calls);
}

PictureMapping Display::mapping() const {
    return PictureMapping::ForWindow(kPictureSize);
}

SDL_Window* Display::window() const {
    return m_state->window.get();
}

void Display::afterFrame() {}

} // namespace platform
