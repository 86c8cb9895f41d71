// The text a message box shows for a message: the full stop rule.
#include "toolkit/MessageBox.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A full stop is added only when the last character sorts after '.' (46): '/' is 47 and so gets
// one, while '-' (45) and ')' (41) do not, nor does a text already ending in '.'. The empty
// message stays empty.
TEST(MessageBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    struct Row {
        const char* message;
        const char* shown;
    };
    const Row rows[] = {
        {"File not found", "File not found."},
        {"Display mode cannot be changed (800x600 16bit)",
         "Display mode cannot be changed (800x600 16bit)"},
        {"I/O error 28", "I/O error 28."},
        {"Already a sentence.", "Already a sentence."},
        {"Ends in a dash -", "Ends in a dash -"},
        {"Ends in a slash/", "Ends in a slash/."},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MessageBoxText(row.message), row.shown) << row.message;
}

} // namespace
