// TemporaryFolder on Windows: a new folder under the user's temporary folder, and on removal the
// read-only, hidden and system attributes that a test set are cleared first.
#include "TemporaryFolder.h"

#include <windows.h>

#include <random>
#include <stdexcept>
#include <system_error>

namespace testsupport {

TemporaryFolder::TemporaryFolder(std::string_view prefix, const std::filesystem::path& parent) {
    std::mt19937 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            parent / (std::string(prefix) + "-" + std::to_string(generator() % 1000000000u));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + parent.string());
}

TemporaryFolder::~TemporaryFolder() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (auto entry = fs::recursive_directory_iterator(m_path, ignored);
         entry != fs::recursive_directory_iterator(); entry.increment(ignored))
        ::SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(m_path, ignored);
}

} // namespace testsupport
