// The letter-case rule for names (level file names, picture names): the ASCII letters A to Z
// fold to a to z; every other byte, UTF-8 sequences included, stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace level {

char FoldCase(char c);
std::string FoldCase(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

} // namespace level
