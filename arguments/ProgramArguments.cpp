// POSIX: argv holds the names as the file system has them, UTF-8 on the systems we run on.
#include "arguments/ProgramArguments.h"

namespace arguments {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    if (argc < 1)
        return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace arguments
