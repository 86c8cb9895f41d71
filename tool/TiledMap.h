// What the TMX and JSON readers have in common once a map's own syntax is read: the map's size,
// its tilesets by first global tile id, its tile layers' global ids and its properties, turned
// into a level here so that both readers refuse the same maps with the same reasons.
#pragma once

#include "level/LevelGrid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tool {

struct TiledTileset {
    std::uint32_t firstGid = 1;
    std::string name;
    int tileWidth = 0;
    int tileHeight = 0;
};

struct TiledMapContents {
    std::string orientation;
    bool infinite = false;
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    std::vector<TiledTileset> tilesets;
    int tileLayers = 0;
    std::vector<std::uint32_t> gids; // the first tile layer's, row-major
    std::vector<std::pair<std::string, std::string>> properties; // name, value as text
};

// The name and tile size of a .tsx tileset file; throws MapFormatError naming `source` (the
// tileset as the map names it) when it is not one.
void ReadTsxTileset(std::string_view text, const std::string& source, TiledTileset& tileset);

// Throws MapFormatError for a map the level cannot hold.
level::LevelGrid LevelFromTiledMap(const TiledMapContents& map);

// Layer data as Tiled stores it: base64, then zlib- or gzip-compressed or not ("", "zlib",
// "gzip"), little-endian 32-bit global ids. Throws MapFormatError.
std::vector<std::uint32_t> DecodeLayerData(std::string_view base64, std::string_view compression);

// Comma-separated global ids (TMX's "csv" encoding), whitespace allowed around them.
std::vector<std::uint32_t> ParseGidList(std::string_view text);

// One global id written in decimal, as TMX's csv encoding and its <tile gid="..."> elements hold
// it: the one check of both, so that they refuse the same values with the same reason.
std::uint32_t ParseGid(std::string_view text);

// Group layers inside group layers: more than this many is refused, so that no map's nesting
// takes the readers deeper than a level map ever goes.
inline constexpr int kGroupDepthLimit = 100;
// Throws MapFormatError saying that groups nest deeper than kGroupDepthLimit.
[[noreturn]] void RefuseGroupDepth();

// The global id of a cell value in the maps written here (0 for type 0 and for any value that is
// not a tile type, which goes into a property instead).
std::uint32_t GidForValue(level::TileType value);

// The map properties for the values that are not tile types: name "cell I", the value.
std::vector<std::pair<std::string, level::TileType>> OtherValueProperties(const level::LevelGrid&);

// Parses a whole decimal number in the 32-bit range (optional '-'); false for anything else.
bool ParseInt32(std::string_view text, std::int32_t& value);

} // namespace tool
