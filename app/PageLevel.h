// The level as it is in the editor, for the page around it: in the browser the page's "Download
// level" button hands it out. Each system has its file (PageLevel.cpp everywhere but the browser,
// where no page asks and nothing is kept; PageLevelWeb.cpp for the browser).
#pragma once

#include "level/LevelFile.h"

#include <functional>
#include <string>

namespace app {

struct PageLevel {
    std::string name; // as the file panel's name field holds it
    level::LevelFileBytes bytes;
};

// Gives the page the way to ask for the level at any moment; the last one offered counts.
void OfferLevelToPage(std::function<PageLevel()> current);

} // namespace app
