// Fuzz entry point for reading a level's text and a block of cells' text (what the editor pastes
// from the clipboard): any byte string is either refused with a line and column inside the text,
// or read as a level, or a block, whose text reads back as the same.
#include "level/LevelText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The place of a refusal is a line of the text (or the one after its last) and a column of it.
void CheckPlace(const level::LevelTextError& error, std::string_view text) {
    std::size_t lines = 1;
    for (const char c : text)
        lines += c == '\n';
    if (error.line() < 1 || static_cast<std::size_t>(error.line()) > lines + 1 ||
        error.column() < 1 || static_cast<std::size_t>(error.column()) > text.size() + 1) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const level::LevelGrid grid = level::LevelFromText(text);
        if (level::LevelFromText(level::LevelToText(grid)) != grid) {
            __builtin_trap();
        }
    } catch (const level::LevelTextError& error) {
        CheckPlace(error, text);
    }
    try {
        const level::CellBlock block = level::BlockFromText(text);
        if (block.width() < 1 || block.width() > level::kColumns || block.height() < 1 ||
            block.height() > level::kRows ||
            level::BlockFromText(level::BlockToText(block)) != block) {
            __builtin_trap();
        }
    } catch (const level::LevelTextError& error) {
        CheckPlace(error, text);
    }
    return 0;
}
