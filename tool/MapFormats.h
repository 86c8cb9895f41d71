// A level as other tools' maps: Tiled's TMX (XML) and JSON maps, and plain CSV. Each speaks of
// the one level model (level::LevelGrid). In the maps a cell is one tile of the tileset "pelkar"
// (32 x 23 pixel tiles, tile N the picture of tile type N), an empty cell is type 0, and a value
// that is not a tile type is a map property "cell I" (I the CellIndex) holding the value, over an
// empty cell. CSV holds the cells' values as stored, 11 lines of 24 values from the top-left.
#pragma once

#include "drawing/GridGeometry.h"
#include "level/LevelGrid.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tool {

enum class MapFormat { Tmx, TiledJson, Csv };

// By the name's extension (.tmx; .tmj or .json; .csv), whatever its letter case.
std::optional<MapFormat> MapFormatForName(std::string_view fileName);

inline constexpr std::string_view kTilesetName = "pelkar";
inline constexpr int kTilesetColumns = 5; // one tile per tile type, in one row
// A map's tile is one cell's pitch on the canvas: the cell's 31 x 22 picture and the one-pixel
// strip right of and below it.
inline constexpr int kMapTileWidth = drawing::kScreenGrid.pitch.width,
                     kMapTileHeight = drawing::kScreenGrid.pitch.height;
// The tileset picture's file name, beside the maps written here.
inline constexpr std::string_view kTilesetPictureName = "pelkar-tiles.png";

// A map the level cannot hold: why, the 1-based line of the input when there is one (0
// otherwise), and the external tileset (its `source`, as the map names it) when the fault is in
// that file rather than in the map itself ("" otherwise).
class MapFormatError : public std::runtime_error {
public:
    MapFormatError(const std::string& reason, int line = 0, std::string tileset = {});
    const std::string& reason() const noexcept { return m_reason; }
    int line() const noexcept { return m_line; }
    const std::string& tileset() const noexcept { return m_tileset; }

private:
    std::string m_reason;
    int m_line;
    std::string m_tileset;
};

// The text of an external tileset a map names (its `source`, as written in the map); throws
// MapFormatError when it cannot be read.
using TilesetReader = std::function<std::string(const std::string& source)>;

// The names the game gives its tile types (the project file's [tiles]).
using TileNames = std::map<level::TileType, std::string>;

// The map files. The tileset is embedded, its picture named `picture` (relative to the map); each
// named tile type's tile carries Tiled's property "name" with its name.
std::string WriteTmx(const level::LevelGrid& grid, std::string_view picture,
                     const TileNames& names = {});
std::string WriteTiledJson(const level::LevelGrid& grid, std::string_view picture,
                           const TileNames& names = {});
std::string WriteCsv(const level::LevelGrid& grid);

// The level a map describes, as written here or by Tiled (CSV, base64, zlib- or gzip-compressed
// layer data; embedded or external tilesets at any firstgid). Throws MapFormatError.
level::LevelGrid ReadTmx(std::string_view text, const TilesetReader& readTileset);
level::LevelGrid ReadTiledJson(std::string_view text, const TilesetReader& readTileset);
level::LevelGrid ReadCsv(std::string_view text);

} // namespace tool
