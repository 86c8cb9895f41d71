/*
 * Folds case byte by byte, for ASCII A to Z only, and compares names under that folding.
 */
#include "level/LetterCase.h"

#include <algorithm>

namespace level {

char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldCase(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return FoldCase(c); });
    return folded;
}

// Strings of different lengths are unequal, since std::equal compares both ranges in full.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

} // namespace level
