// The level for the page in the browser: the page calls pelkar_current_level, which writes the
// level's bytes to kPageLevelPath, outside the level folder the page stores, and returns the name
// to hand them out under.
#include "app/PageLevel.h"

#include "level/FileSystem.h"
#include "level/IoError.h"
#include "level/SaveFile.h"

#include <emscripten.h>

#include <utility>

namespace app {

namespace {

constexpr char kPageLevelPath[] = "/tmp/page-level.pkr";

std::function<PageLevel()>& Current() {
    static std::function<PageLevel()> current;
    return current;
}

} // namespace

void OfferLevelToPage(std::function<PageLevel()> current) {
    Current() = std::move(current);
}

// The name of the level in the editor, its bytes in kPageLevelPath; null before the editor has
// offered it or when the bytes cannot be written.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelkar_current_level() {
    static std::string name;
    if (!Current())
        return nullptr;
    const PageLevel level = Current()();
    try {
        level::SaveFile file(kPageLevelPath, level::SystemFileSystem());
        file.write(level.bytes);
        file.commit();
    } catch (const level::IoError&) {
        return nullptr;
    }
    name = level.name;
    return name.c_str();
}

} // namespace app
