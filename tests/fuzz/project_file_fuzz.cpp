// Fuzz entry point for the game's project file reader: any byte string is either read as a
// project file, or refused with a ProjectFileError whose message is one short line that quotes no
// control character; nothing else is thrown. What is read names its types with names that hold
// no control character, and its rules' texts hold none either.
#include "level/ProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool HasControlCharacter(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const level::ProjectFile project = level::ParseProjectFile(text, "game/pelkar.toml");
        for (const auto& [type, name] : project.tileNames)
            if (type < 0 || type >= level::kTileTypeCount || name.empty() ||
                HasControlCharacter(name))
                __builtin_trap();
        for (const level::ProjectRule& rule : project.rules)
            if (rule.line < 1 || HasControlCharacter(rule.text))
                __builtin_trap();
    } catch (const level::ProjectFileError& error) {
        // Each quote is at most a 40-byte excerpt, escaped: a few hundred bytes in all.
        if (error.reason().empty() || error.reason().size() > 400 || error.line() < 0 ||
            HasControlCharacter(error.what()))
            __builtin_trap();
    }
    return 0;
}
