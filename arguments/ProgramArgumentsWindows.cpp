// Windows: the C runtime's argv is in the ANSI code page, which cannot hold every name, so the
// arguments are read from the UTF-16 command line (GetCommandLineW, split by
// CommandLineToArgvW) and turned into UTF-8. argv is the fallback should that fail.
#include "arguments/ProgramArguments.h"

#include "level/WindowsSystem.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <memory>

namespace arguments {

namespace {

struct LocalMemoryRelease {
    void operator()(LPWSTR* memory) const { ::LocalFree(memory); }
};

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalMemoryRelease> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide) {
        std::fprintf(stderr, "The command line cannot be read (error %lu)\n", ::GetLastError());
        return argc < 1 ? std::vector<std::string>()
                        : std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int index = 1; index < count; ++index)
        arguments.push_back(level::Utf8(wide.get()[index], level::InvalidSequences::Replaced));
    return arguments;
}

} // namespace arguments
