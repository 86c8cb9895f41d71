// The plain SDL page the browser build is measured beside (bench/web/measure.cjs): built the same
// way as the editor (web/WebBuild.cmake), it shows an 800 x 600 surface filled once, then waits
// for events with its loop paused, as the editor does when idle.
#include <SDL.h>
#include <emscripten.h>

namespace {

int ResumeOnEvent(void*, SDL_Event*) {
    emscripten_resume_main_loop();
    return 1;
}

void Pass() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
    emscripten_pause_main_loop();
}

} // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("plain", 0, 0, 800, 600, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface)
        return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 40, 80, 120));
    SDL_UpdateWindowSurface(window);
    SDL_AddEventWatch(ResumeOnEvent, nullptr);
    emscripten_set_main_loop(Pass, 0, true);
    return 0;
}
