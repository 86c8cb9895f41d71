// The browser's child process: a page can start no program, so a command never starts and says
// why. No play command can be given there either (no command line, no project file in the page's
// storage), so this is only reached by a mistake.
#include "platform/ChildProcess.h"

#include <stdexcept>

namespace platform {

struct ChildProcess::Running {};

ChildProcess::ChildProcess(const std::string&, const std::filesystem::path&,
                           std::function<void()>) {
    throw std::runtime_error("a page in a browser cannot start programs");
}

ChildProcess::~ChildProcess() = default;

std::optional<ChildEnd> ChildProcess::end() const {
    return std::nullopt;
}

void ChildProcess::stop() {}

// Nothing is ever run through a shell here, so a word is passed on as it is.
std::string QuoteForShell(std::string_view text) {
    return std::string(text);
}

} // namespace platform
