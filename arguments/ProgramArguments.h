// The arguments the program was started with, after the program's own name, as UTF-8: file
// names given on the command line reach the level library in the encoding it speaks. No SDL:
// the editor and the level tool (pelkar-level) both read their command lines with it.
#pragma once

#include <string>
#include <vector>

namespace arguments {

std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace arguments
