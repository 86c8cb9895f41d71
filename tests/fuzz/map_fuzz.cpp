// Fuzz entry point for the map readers of pelkar-level import: any byte string, read as TMX, as
// Tiled JSON and as CSV, is either refused with a MapFormatError (nothing else may escape) or
// read as a level that, written in the same format, reads back as the same level.
#include "tool/MapFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// An external tileset: one good .tsx for "pelkar.tsx", no file for any other name.
std::string ReadTileset(const std::string& source) {
    if (source == "pelkar.tsx")
        return "<tileset name=\"pelkar\" tilewidth=\"32\" tileheight=\"23\"/>";
    throw tool::MapFormatError("tileset '" + source + "': File not found");
}

template <typename Read, typename Write> void Check(std::string_view text, Read read, Write write) {
    level::LevelGrid grid;
    try {
        grid = read(text);
    } catch (const tool::MapFormatError& error) {
        if (error.reason().empty() || error.line() < 0)
            __builtin_trap();
        return;
    }
    if (read(write(grid)) != grid)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(
        text, [](std::string_view in) { return tool::ReadTmx(in, ReadTileset); },
        [](const level::LevelGrid& grid) { return tool::WriteTmx(grid, "pelkar-tiles.png"); });
    Check(
        text, [](std::string_view in) { return tool::ReadTiledJson(in, ReadTileset); },
        [](const level::LevelGrid& grid) {
            return tool::WriteTiledJson(grid, "pelkar-tiles.png");
        });
    Check(text, tool::ReadCsv, tool::WriteCsv);
    return 0;
}
