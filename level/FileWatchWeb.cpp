// The browser's watch: the level folder is the page's own storage, which no other program
// writes, so there is nothing to watch and nothing is ever reported.
#include "level/FileWatch.h"

namespace level {

struct FileWatch::Watching {};

FileWatch::FileWatch(const std::filesystem::path& file, std::function<void()>)
    : m_file(file), m_watching(std::make_unique<Watching>()) {}

FileWatch::~FileWatch() = default;

bool FileWatch::takeChange() {
    return false;
}

bool FileWatch::isGone() const {
    return false;
}

} // namespace level
