// Turns SDL's events into the program's own (platform/Event.h).
#pragma once

#include "platform/Display.h"
#include "platform/Event.h"

#include <SDL.h>

#include <optional>

namespace platform {

// Mouse positions are mapped into picture coordinates; presses and wheel turns outside the
// picture give nothing, and so do the mouse events SDL makes up from touches. Events the program
// has no use for give nothing.
std::optional<Event> TranslateEvent(const SDL_Event& event, const PictureMapping& mapping);

} // namespace platform
