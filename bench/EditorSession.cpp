#include "EditorSession.h"

#include <SDL.h>

#include <stdexcept>

namespace bench {

namespace {

// The window SDL made for the display; the program never hands it out.
SDL_Window* EditorWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            return window;
    return nullptr;
}

} // namespace

EditorSession::EditorSession() : m_folder("editor-bench") {
    m_application = std::make_unique<platform::Application>(app::kApplicationTitle);
    m_form = std::make_unique<app::TForm1>(*m_application);
    m_form->setProgramFolder(m_folder.path() / "");
}

EditorSession::~EditorSession() {
    m_form.reset();
    m_application.reset();
}

void EditorSession::start() {
    m_application->start(*m_form);
    if (!m_application->display().isOpen())
        throw std::runtime_error("the editor's display did not open");
    m_application->idlePass();
}

std::string EditorSession::framebufferDescription() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string text = driver ? driver : "no driver";
    SDL_Window* window = EditorWindow();
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface)
        return text + ", no framebuffer";
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB565 &&
                        m_application->display().mapping().scale == 1;
    text += ", " + std::to_string(surface->w) + "x" + std::to_string(surface->h) + " " +
            SDL_GetPixelFormatName(surface->format->format) +
            (direct ? ", composed in place" : ", composed then converted");
    return text;
}

} // namespace bench
