// The floor the editor's start-up and memory are measured against: the smallest honest SDL2
// program that shows the same kind of first frame. SDL video and SDL_ttf with one font (the
// editor's own, built in), a borderless window covering the desktop, framebuffer acceleration
// off, one 800 x 600 RGB565 surface blitted to the window's framebuffer, then an idle
// SDL_WaitEvent loop that shows the surface again when the window is exposed. The surface is
// grey 145, the colour the probe waits for at the editor's first grid line.
#include "assets/Assets.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "floor: %s: %s\n", what, SDL_GetError());
    return 1;
}

} // namespace

int main() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Fail("SDL_Init");
    if (TTF_Init() != 0)
        return Fail("TTF_Init");
    const auto font = assets::Find("DejaVuSans.ttf");
    TTF_Font* face =
        TTF_OpenFontRW(SDL_RWFromConstMem(font.data(), static_cast<int>(font.size())), 1, 11);
    if (!face)
        return Fail("TTF_OpenFontRW");

    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return Fail("SDL_GetDesktopDisplayMode");
    SDL_Window* window =
        SDL_CreateWindow("floor", 0, 0, desktop.w, desktop.h, SDL_WINDOW_BORDERLESS);
    if (!window)
        return Fail("SDL_CreateWindow");
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 16, SDL_PIXELFORMAT_RGB565);
    if (!picture)
        return Fail("SDL_CreateRGBSurfaceWithFormat");
    SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 145, 145, 145));

    const auto show = [&] {
        SDL_Surface* framebuffer = SDL_GetWindowSurface(window);
        return framebuffer && SDL_BlitSurface(picture, nullptr, framebuffer, nullptr) == 0 &&
               SDL_UpdateWindowSurface(window) == 0;
    };
    if (!show())
        return Fail("first frame");
    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_QUIT)
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            show();

    SDL_FreeSurface(picture);
    SDL_DestroyWindow(window);
    TTF_CloseFont(face);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
