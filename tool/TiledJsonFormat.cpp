// The level as Tiled's JSON map (.tmj), read with nlohmann-json.
#include "tool/MapFormats.h"
#include "tool/TiledMap.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <type_traits>

namespace tool {

namespace {

using Json = nlohmann::json;

Json ParseJson(std::string_view text, const std::string& what) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) { // a syntax error, or a number out of range
        std::string reason = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without the
        // library's prefix.
        if (const std::size_t at = reason.find("] "); at != std::string::npos)
            reason = reason.substr(at + 2);
        throw MapFormatError(what + " is not JSON: " + reason);
    }
}

// A member's value, or `fallback` when it is missing or of another type.
template <typename Value> Value Member(const Json& object, const char* name, Value fallback) {
    // A value that is not an object reads as if every member were missing, so a stray number or
    // array in a list of layers or properties gives fallbacks instead of failing here.
    if (!object.is_object())
        return fallback;
    const auto found = object.find(name);
    if (found == object.end())
        return fallback;
    // Only strings, booleans and integer types are read; a float such as 32.0 fails
    // is_number_integer and gives the fallback.
    if constexpr (std::is_same_v<Value, std::string>) {
        return found->is_string() ? found->template get<std::string>() : fallback;
    } else if constexpr (std::is_same_v<Value, bool>) {
        return found->is_boolean() ? found->template get<bool>() : fallback;
    } else {
        if (!found->is_number_integer())
            return fallback;
        // Non-negative numbers arrive as unsigned and are range-checked in 64 bits before the
        // cast, so 4294967296 read as std::uint32_t gives the fallback rather than wrapping to 0.
        if (found->is_number_unsigned())
            return found->template get<std::uint64_t>() >
                           static_cast<std::uint64_t>(std::numeric_limits<Value>::max())
                       ? fallback
                       : static_cast<Value>(found->template get<std::uint64_t>());
        // Negative numbers parsed from the text reach this branch: a firstgid of -1 is below the
        // std::uint32_t minimum and falls back to 1.
        const std::int64_t value = found->template get<std::int64_t>();
        return value < static_cast<std::int64_t>(std::numeric_limits<Value>::min()) ||
                       value > static_cast<std::int64_t>(std::numeric_limits<Value>::max())
                   ? fallback
                   : static_cast<Value>(value);
    }
}

// Walks the layers depth-first through groups, counting every tile layer and pointing firstLayer
// at the first one met; other layer types, and groups without a "layers" member, add nothing.
void CountTileLayers(const Json& layers, TiledMapContents& map, const Json*& firstLayer) {
    if (!layers.is_array())
        return;
    for (const Json& layer : layers) {
        const std::string type = Member(layer, "type", std::string());
        if (type == "tilelayer") {
            if (map.tileLayers++ == 0)
                firstLayer = &layer;
        } else if (type == "group" && layer.contains("layers")) {
            CountTileLayers(layer["layers"], map, firstLayer);
        }
    }
}

// Returns the layer's ids in stored order, at most one past level::kCellCount of them from an
// array; LevelFromTiledMap checks for the exact count.
std::vector<std::uint32_t> ReadLayerData(const Json& layer) {
    if (layer.contains("chunks"))
        throw MapFormatError("an infinite map, not one of 24 x 11 cells");
    const auto data = layer.find("data");
    if (data == layer.end())
        throw MapFormatError("tile layer without data");
    // String data must say "encoding": "base64"; a missing encoding reads as empty and is refused
    // with it.
    if (data->is_string()) {
        const std::string encoding = Member(layer, "encoding", std::string());
        if (encoding != "base64")
            throw MapFormatError("layer encoding '" + encoding + "' is not read (base64 or array)");
        return DecodeLayerData(data->get<std::string>(),
                               Member(layer, "compression", std::string()));
    }
    if (!data->is_array())
        throw MapFormatError("layer data is neither an array nor a string");
    std::vector<std::uint32_t> gids;
    for (const Json& gid : *data) {
        // Negative, fractional and non-number entries fail is_number_unsigned, and the bound is
        // checked before get<std::uint32_t> so a large id is refused instead of truncated.
        if (!gid.is_number_unsigned() ||
            gid.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
            throw MapFormatError("layer data '" + gid.dump() + "' is not a tile id");
        gids.push_back(gid.get<std::uint32_t>());
        if (gids.size() > static_cast<std::size_t>(level::kCellCount))
            throw MapFormatError("layer data holds more than 264 cells");
    }
    return gids;
}

// Reads only what LevelFromTiledMap checks; a missing name or size becomes empty or 0 and fails
// there. firstGid comes from the map's entry, not from here.
void ReadTileset(const Json& object, TiledTileset& tileset) {
    tileset.name = Member(object, "name", std::string());
    tileset.tileWidth = Member(object, "tilewidth", 0);
    tileset.tileHeight = Member(object, "tileheight", 0);
}

// A .tsx file (XML) or a JSON tileset, whichever the text is.
void ReadExternalTileset(const std::string& source, const std::string& text,
                         TiledTileset& tileset) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '<')
        return ReadTsxTileset(text, source, tileset);
    ReadTileset(ParseJson(text, "tileset '" + source + "'"), tileset);
}

} // namespace

// Writes one orthogonal tile layer and one embedded tileset with firstgid 1, so a cell of type t >
// 0 gets gid t + 1 and reads back as tile id t; type 0 and values that are not tile types get gid
// 0.
std::string WriteTiledJson(const level::LevelGrid& grid, std::string_view picture,
                           const TileNames& names) {
    Json data = Json::array();
    for (const level::TileType value : grid.cells())
        data.push_back(GidForValue(value));
    Json map = {{"compressionlevel", -1},
                {"height", level::kRows},
                {"infinite", false},
                {"layers", Json::array({{{"data", std::move(data)},
                                         {"height", level::kRows},
                                         {"id", 1},
                                         {"name", "level"},
                                         {"opacity", 1},
                                         {"type", "tilelayer"},
                                         {"visible", true},
                                         {"width", level::kColumns},
                                         {"x", 0},
                                         {"y", 0}}})},
                {"nextlayerid", 2},
                {"nextobjectid", 1},
                {"orientation", "orthogonal"},
                {"renderorder", "right-down"},
                {"tiledversion", "1.8.2"},
                {"tileheight", kTileHeight},
                {"tilesets", Json::array({{{"columns", kTilesetColumns},
                                           {"firstgid", 1},
                                           {"image", std::string(picture)},
                                           {"imageheight", kTileHeight},
                                           {"imagewidth", kTileWidth * kTilesetColumns},
                                           {"margin", 0},
                                           {"name", std::string(kTilesetName)},
                                           {"spacing", 0},
                                           {"tilecount", kTilesetColumns},
                                           {"tileheight", kTileHeight},
                                           {"tilewidth", kTileWidth}}})},
                {"tilewidth", kTileWidth},
                {"type", "map"},
                {"version", "1.8"},
                {"width", level::kColumns}};
    // Each name becomes a string property "name" on the tile whose id is the type, the same id the
    // layer's gid - 1 gives.
    if (!names.empty()) {
        Json tiles = Json::array();
        for (const auto& [type, name] : names)
            tiles.push_back(
                {{"id", type},
                 {"properties",
                  Json::array({{{"name", "name"}, {"type", "string"}, {"value", name}}})}});
        map["tilesets"][0]["tiles"] = std::move(tiles);
    }
    // A value that is not a tile type has no tile, so its cell keeps gid 0 and its value goes in
    // an int property "cell N" that LevelFromTiledMap applies.
    const auto properties = OtherValueProperties(grid);
    if (!properties.empty()) {
        Json list = Json::array();
        for (const auto& [name, value] : properties)
            list.push_back({{"name", name}, {"type", "int"}, {"value", value}});
        map["properties"] = std::move(list);
    }
    return map.dump() + "\n";
}

// Gathers the map into TiledMapContents without judging it; a missing member takes 0, false or
// empty text, so LevelFromTiledMap refuses it with a message naming the wrong size, orientation or
// count.
level::LevelGrid ReadTiledJson(std::string_view text, const TilesetReader& readTileset) {
    const Json root = ParseJson(text, "the map");
    if (!root.is_object() || Member(root, "type", std::string()) != "map")
        throw MapFormatError("not a Tiled JSON map (no \"type\": \"map\")");
    TiledMapContents map;
    map.orientation = Member(root, "orientation", std::string());
    map.infinite = Member(root, "infinite", false);
    map.width = Member(root, "width", 0);
    map.height = Member(root, "height", 0);
    map.tileWidth = Member(root, "tilewidth", 0);
    map.tileHeight = Member(root, "tileheight", 0);
    if (const auto tilesets = root.find("tilesets"); tilesets != root.end() && tilesets->is_array())
        for (const Json& entry : *tilesets) {
            TiledTileset tileset;
            tileset.firstGid = Member(entry, "firstgid", std::uint32_t{1});
            const std::string source = Member(entry, "source", std::string());
            // An external tileset's text comes from the readTileset callback with the source as
            // written; its name and tile size come from that file, its firstgid from this entry.
            if (!source.empty())
                ReadExternalTileset(source, readTileset(source), tileset);
            else
                ReadTileset(entry, tileset);
            map.tilesets.push_back(std::move(tileset));
        }
    // layer stays null unless a tile layer is found, and it is read only when exactly one was
    // counted, so it is set whenever it is dereferenced.
    const Json* layer = nullptr;
    if (root.contains("layers"))
        CountTileLayers(root["layers"], map, layer);
    if (map.tileLayers == 1)
        map.gids = ReadLayerData(*layer);
    if (const auto properties = root.find("properties");
        properties != root.end() && properties->is_array())
        for (const Json& property : *properties) {
            // Property values are kept as text: a string as it is, anything else as its JSON, so 7
            // and "7" both give "7" and a missing value gives empty text.
            const auto value = property.find("value");
            std::string valueText;
            if (value != property.end())
                valueText = value->is_string() ? value->get<std::string>() : value->dump();
            map.properties.emplace_back(Member(property, "name", std::string()), valueText);
        }
    return LevelFromTiledMap(map);
}

} // namespace tool
