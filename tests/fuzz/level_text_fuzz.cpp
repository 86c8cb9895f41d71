// Fuzz entry point for reading a level's text: any byte string is either refused with a line and
// column inside the text, or read as a level whose text reads back as the same level.
#include "level/LevelText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    level::LevelGrid grid;
    try {
        grid = level::LevelFromText(text);
    } catch (const level::LevelTextError& error) {
        // The place is a line of the text (or the one after its last) and a column of it.
        std::size_t lines = 1;
        for (const char c : text)
            lines += c == '\n';
        if (error.line() < 1 || static_cast<std::size_t>(error.line()) > lines + 1 ||
            error.column() < 1 || static_cast<std::size_t>(error.column()) > size + 1) {
            __builtin_trap();
        }
        return 0;
    }
    if (level::LevelFromText(level::LevelToText(grid)) != grid) {
        __builtin_trap();
    }
    return 0;
}
