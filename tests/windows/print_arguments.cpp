// Writes its arguments, as UTF-8 and each followed by "|", on one line of standard error: what a
// game started by the play command would be given.
#include "arguments/ProgramArguments.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string line;
    for (const std::string& argument : arguments::ProgramArguments(argc, argv))
        line += argument + "|";
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 0;
}
