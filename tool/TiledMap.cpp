/*
 * Converts between a level grid and the raw contents of a Tiled map. Layer data decodes from
 * base64, optionally zlib or gzip, or from a comma list into 32-bit tile ids; LevelFromTiledMap
 * checks the map's shape, applies "cell N" properties, then maps each id through its tileset to a
 * tile type. GidForValue and OtherValueProperties give a writer the ids and properties this
 * reading expects.
 */
#include "tool/TiledMap.h"

#include "level/TextExcerpt.h"
#include "tool/MapFormats.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace tool {

namespace {

constexpr std::uint32_t kFlipFlags = 0xf0000000u; // flips, rotation of hexagonal maps
// Four bytes per little-endian id: the most a compressed layer may inflate to.
constexpr std::size_t kLayerBytes = level::kCellCount * 4;

// Standard alphabet; whitespace is skipped and '=' ends the data. Each character adds 6 bits and a
// byte is taken once 8 are held: in "TQ==", T = 19 and Q = 16 make 12 bits, one byte 19 << 2 | 16
// >> 4 = 77, and 4 bits left over.
std::vector<unsigned char> Base64Decode(std::string_view text) {
    std::array<int, 256> values{};
    values.fill(-1);
    const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t index = 0; index < alphabet.size(); ++index)
        values[static_cast<unsigned char>(alphabet[index])] = static_cast<int>(index);
    std::vector<unsigned char> bytes;
    unsigned int bits = 0;
    int count = 0;
    bool padded = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const int value = values[static_cast<unsigned char>(c)];
        if (value < 0 || padded)
            throw MapFormatError("layer data is not base64");
        bits = (bits << 6) | static_cast<unsigned int>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<unsigned char>((bits >> count) & 0xff));
        }
    }
    // After whole characters 0, 2, 4 or 6 bits remain; 6 means one character of a final group
    // stood alone, which holds no whole byte.
    if (count >= 6)
        throw MapFormatError("layer data is not base64");
    return bytes;
}

// At most `limit` bytes inflated from zlib or gzip data; more is an error.
std::vector<unsigned char> Inflate(const std::vector<unsigned char>& packed, std::size_t limit) {
    z_stream stream{};
    // 15 + 32: a zlib or a gzip header, whichever the data has.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        throw MapFormatError("zlib cannot start");
    // One byte past the limit lets an oversized layer show as made > limit instead of as merely
    // unfinished output.
    std::vector<unsigned char> bytes(limit + 1);
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = bytes.data();
    stream.avail_out = static_cast<uInt>(bytes.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t made = bytes.size() - stream.avail_out;
    inflateEnd(&stream);
    // Tested first: output cut off at the full buffer also ends without Z_STREAM_END, and this
    // gives the size as the reason.
    if (made > limit)
        throw MapFormatError("layer data holds more than 264 cells");
    if (result != Z_STREAM_END)
        throw MapFormatError("layer data is not complete compressed data");
    bytes.resize(made);
    return bytes;
}

} // namespace

MapFormatError::MapFormatError(const std::string& reason, int line, std::string tileset)
    : std::runtime_error(reason), m_reason(reason), m_line(line), m_tileset(std::move(tileset)) {}

// The extension after the last '.', only when no '/' or '\' follows it, lowercased in ASCII:
// "Level.TMJ" gives TiledJson, "maps.v2/level" gives nothing.
std::optional<MapFormat> MapFormatForName(std::string_view fileName) {
    const std::size_t dot = fileName.find_last_of("./\\");
    if (dot == std::string_view::npos || fileName[dot] != '.')
        return std::nullopt;
    std::string extension(fileName.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (extension == "tmx")
        return MapFormat::Tmx;
    if (extension == "tmj" || extension == "json")
        return MapFormat::TiledJson;
    if (extension == "csv")
        return MapFormat::Csv;
    return std::nullopt;
}

// The whole text must be one decimal number in 32 bits: "-5" passes, while "+5", "7 " and
// "2147483648" fail.
bool ParseInt32(std::string_view text, std::int32_t& value) {
    if (text.empty() || text[0] == '+')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// An empty compression means plain base64; zlib and gzip both go through the same inflater, which
// caps them at kLayerBytes. The number of ids is left for LevelFromTiledMap to check.
std::vector<std::uint32_t> DecodeLayerData(std::string_view base64, std::string_view compression) {
    const bool compressed = compression == "zlib" || compression == "gzip";
    if (!compressed && !compression.empty())
        throw MapFormatError("layer compression '" + level::Excerpt(compression) +
                             "' is not read (zlib, gzip or none)");
    std::vector<unsigned char> bytes = Base64Decode(base64);
    if (compressed)
        bytes = Inflate(bytes, kLayerBytes);
    if (bytes.size() % 4 != 0)
        throw MapFormatError("layer data is " + std::to_string(bytes.size()) +
                             " bytes, not whole 32-bit tiles");
    std::vector<std::uint32_t> gids(bytes.size() / 4);
    // Little-endian whatever the host: bytes 03 00 00 00 give gid 3.
    for (std::size_t index = 0; index < gids.size(); ++index)
        gids[index] = static_cast<std::uint32_t>(bytes[4 * index]) |
                      static_cast<std::uint32_t>(bytes[4 * index + 1]) << 8 |
                      static_cast<std::uint32_t>(bytes[4 * index + 2]) << 16 |
                      static_cast<std::uint32_t>(bytes[4 * index + 3]) << 24;
    return gids;
}

// from_chars for an unsigned type takes no sign or leading space, so "-1", " 3" and the
// out-of-range "4294967296" are all refused.
std::uint32_t ParseGid(std::string_view text) {
    std::uint32_t gid = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), gid);
    if (text.empty() || error != std::errc{} || stop != text.data() + text.size())
        throw MapFormatError("layer data '" + level::Excerpt(text) + "' is not a tile id");
    return gid;
}

void RefuseGroupDepth() {
    throw MapFormatError("group layers nested more than " + std::to_string(kGroupDepthLimit) +
                         " deep");
}

// Ids separated by commas with any whitespace around them; blank text gives no ids. " 1 , 2,3 "
// gives 1, 2, 3, while "1 2" lacks a comma and "1,,2" or a trailing "1," hands ParseGid an empty
// id.
std::vector<std::uint32_t> ParseGidList(std::string_view text) {
    std::vector<std::uint32_t> gids;
    std::size_t at = 0;
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at == text.size())
        return gids;
    while (true) {
        std::size_t end = at;
        while (end < text.size() && text[end] != ',' && !isSpace(text[end]))
            ++end;
        gids.push_back(ParseGid(text.substr(at, end - at)));
        if (gids.size() > static_cast<std::size_t>(level::kCellCount))
            throw MapFormatError("layer data holds more than 264 cells");
        at = end;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at == text.size())
            return gids;
        if (text[at] != ',')
            throw MapFormatError("layer data: ',' expected between tile ids");
        ++at;
        while (at < text.size() && isSpace(text[at]))
            ++at;
    }
}

// The map-wide checks run in a fixed order and the first that fails is reported; an empty gid
// list, say, is only reached once the layer count is 1.
level::LevelGrid LevelFromTiledMap(const TiledMapContents& map) {
    if (map.orientation != "orthogonal")
        throw MapFormatError("orientation '" + level::Excerpt(map.orientation) +
                             "', not orthogonal");
    if (map.infinite)
        throw MapFormatError("an infinite map, not one of 24 x 11 cells");
    if (map.width != level::kColumns || map.height != level::kRows)
        throw MapFormatError("map of " + std::to_string(map.width) + " x " +
                             std::to_string(map.height) + " cells, not 24 x 11");
    if (map.tileWidth != kMapTileWidth || map.tileHeight != kMapTileHeight)
        throw MapFormatError("tiles of " + std::to_string(map.tileWidth) + " x " +
                             std::to_string(map.tileHeight) + " pixels, not 32 x 23");
    if (map.tileLayers != 1)
        throw MapFormatError(std::to_string(map.tileLayers) + " tile layers, not 1");
    if (map.gids.size() != static_cast<std::size_t>(level::kCellCount))
        throw MapFormatError("layer data of " + std::to_string(map.gids.size()) +
                             " cells, not 264");

    level::LevelGrid grid;
    // Cell properties go in before the tiles, so a nonzero gid overrides its cell's property; a
    // later property for the same cell overrides an earlier one, and other names are ignored.
    for (const auto& [name, text] : map.properties) {
        if (!name.starts_with("cell "))
            continue;
        std::int32_t cell = 0, value = 0;
        // substr(5) drops "cell ", so "cell 07" is cell 7, while "cell +1" and "cell -1" are
        // refused.
        if (!ParseInt32(std::string_view(name).substr(5), cell) || cell < 0 ||
            cell >= level::kCellCount)
            throw MapFormatError("property '" + level::Excerpt(name) +
                                 "' names no cell (cell 0 to 263)");
        if (!ParseInt32(text, value))
            throw MapFormatError("property '" + level::Excerpt(name) + "': '" +
                                 level::Excerpt(text) + "' is not a 32-bit whole number");
        grid.setCell(cell, value);
    }
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
        const std::uint32_t gid = map.gids[static_cast<std::size_t>(cell)];
        if (gid == 0)
            continue; // empty: type 0, or the value of its property
        if (gid & kFlipFlags)
            throw MapFormatError("flipped or rotated tile at " + level::RowAndColumn(cell));
        const TiledTileset* owner = nullptr;
        // The owner is the tileset with the greatest firstGid not above the gid, whatever the list
        // order: with firstgids 1 and 6, gid 7 is tile 1 of the second. On equal firstGids the
        // first listed stays.
        for (const TiledTileset& tileset : map.tilesets)
            if (tileset.firstGid <= gid && (!owner || tileset.firstGid > owner->firstGid))
                owner = &tileset;
        if (!owner)
            throw MapFormatError("tile " + std::to_string(gid) + " at " +
                                 level::RowAndColumn(cell) + " belongs to no tileset");
        if (owner->name != kTilesetName || owner->tileWidth != kMapTileWidth ||
            owner->tileHeight != kMapTileHeight)
            throw MapFormatError("tile of tileset '" + level::Excerpt(owner->name) + "' at " +
                                 level::RowAndColumn(cell) +
                                 " (cells are tiles of the 32 x 23 tileset 'pelkar')");
        const std::uint32_t id = gid - owner->firstGid;
        if (id >= static_cast<std::uint32_t>(level::kTileTypeCount))
            throw MapFormatError("tile " + std::to_string(id) + " of tileset 'pelkar' at " +
                                 level::RowAndColumn(cell) + " is not a tile type (0 to 4)");
        grid.setCell(cell, static_cast<level::TileType>(id));
    }
    return grid;
}

// Gid for a type when the tileset has firstgid 1: type 4 gives 5, which reads back as id 4; type 0
// and values that are not tile types give 0, an empty cell.
std::uint32_t GidForValue(level::TileType value) {
    return value > 0 && level::IsTileType(value) ? static_cast<std::uint32_t>(value) + 1 : 0;
}

// One "cell N" entry per cell whose value is not a tile type, in cell order, with the value
// LevelFromTiledMap's property loop parses back.
std::vector<std::pair<std::string, level::TileType>>
OtherValueProperties(const level::LevelGrid& grid) {
    std::vector<std::pair<std::string, level::TileType>> properties;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        if (!level::IsTileType(grid.cell(cell)))
            properties.emplace_back("cell " + std::to_string(cell), grid.cell(cell));
    return properties;
}

} // namespace tool
