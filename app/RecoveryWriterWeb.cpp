// The recovery copy in the browser: written to the page's file system at once, on the loop's
// thread (there is no other), into the folder the page keeps in the browser's storage; the page
// stores that folder at most once a second (web/page.js). The page asks whether the editor holds
// changes (pelkar_holds_changes) before it lets the user leave.
#include "app/RecoveryWriter.h"

#include <emscripten.h>

#include <system_error>

namespace app {

namespace {

bool s_keepsCopy = false;

} // namespace

struct RecoveryWriter::State {
    std::function<void(const std::string&)> failed;
    level::FileSystem* fileSystem = nullptr;
    std::vector<std::filesystem::path> replacedFiles;
};

RecoveryWriter::RecoveryWriter(std::filesystem::path copyPath,
                               std::function<void(const std::string& reason)> failed,
                               level::FileSystem& fileSystem)
    : m_copyPath(std::move(copyPath)), m_state(std::make_unique<State>()) {
    m_state->failed = std::move(failed);
    m_state->fileSystem = &fileSystem;
}

RecoveryWriter::~RecoveryWriter() = default;

void RecoveryWriter::startThread() {}

void RecoveryWriter::keep(std::optional<level::RecoveryCopy> copy) {
    s_keepsCopy = copy.has_value();
    std::error_code ignored;
    if (!copy) {
        std::filesystem::remove(m_copyPath, ignored);
        return;
    }
    try {
        level::WriteRecoveryCopy(m_copyPath, *copy, *m_state->fileSystem);
    } catch (const std::exception& error) {
        m_state->failed(error.what());
        return;
    }
    for (const std::filesystem::path& replaced : m_state->replacedFiles)
        std::filesystem::remove(replaced, ignored);
    m_state->replacedFiles.clear();
}

void RecoveryWriter::removeAfterFirstWrite(std::vector<std::filesystem::path> files) {
    m_state->replacedFiles = std::move(files);
}

void RecoveryWriter::flush() {}

void RecoveryWriter::finish() {
    s_keepsCopy = false;
    std::error_code ignored;
    std::filesystem::remove(m_copyPath, ignored);
}

// Whether leaving the page now would lose changes not saved.
extern "C" EMSCRIPTEN_KEEPALIVE int pelkar_holds_changes() {
    return s_keepsCopy ? 1 : 0;
}

} // namespace app
