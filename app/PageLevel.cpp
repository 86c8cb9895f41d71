// Outside the browser no page asks for the level: nothing is kept.
#include "app/PageLevel.h"

namespace app {

void OfferLevelToPage(std::function<PageLevel()>) {}

} // namespace app
