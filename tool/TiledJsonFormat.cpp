// The level as Tiled's JSON map (.tmj), read with nlohmann-json.
#include "level/TextExcerpt.h"
#include "tool/MapFormats.h"
#include "tool/TiledMap.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <type_traits>

namespace tool {

namespace {

using Json = nlohmann::json;

// The parser's reason with the input it quotes ("last read: '...'", "parsing '...'") cut to an
// excerpt, and the whole kept to one short line.
std::string ShortReason(std::string reason) {
    for (const std::string_view quoting : {"last read: '", "parsing '"}) {
        const std::size_t start = reason.find(quoting);
        if (start == std::string::npos)
            continue;
        const std::size_t from = start + quoting.size();
        std::size_t end = reason.rfind("'; expected");
        if (end == std::string::npos || end < from)
            end = reason.rfind('\'');
        if (end != std::string::npos && end >= from)
            reason = reason.substr(0, from) + level::Excerpt(reason.substr(from, end - from)) +
                     reason.substr(end);
    }
    return reason.size() > 4 * level::kExcerptLength
               ? level::Excerpt(std::string_view(reason).substr(0, 4 * level::kExcerptLength + 1))
               : reason;
}

// `tileset`: the external tileset the text is, "" for the map.
Json ParseJson(std::string_view text, const std::string& what, const std::string& tileset = {}) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) { // a syntax error, or a number out of range
        std::string reason = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without the
        // library's prefix.
        if (const std::size_t at = reason.find("] "); at != std::string::npos)
            reason = reason.substr(at + 2);
        throw MapFormatError(what + " is not JSON: " + ShortReason(reason), 0, tileset);
    }
}

// A value as a message quotes it: a string's excerpt in quotes, a number or a literal as JSON
// writes it, an array or an object by its opening only (never the whole value, however deep).
std::string Quoted(const Json& value) {
    if (value.is_string()) {
        std::string quoted(1, '"');
        quoted += level::Excerpt(value.get_ref<const std::string&>());
        return quoted += '"';
    }
    if (value.is_array())
        return "[\u2026";
    if (value.is_object())
        return "{\u2026";
    return value.dump();
}

// A member's value, or `fallback` when it is missing or of another type.
template <typename Value> Value Member(const Json& object, const char* name, Value fallback) {
    if (!object.is_object())
        return fallback;
    const auto found = object.find(name);
    if (found == object.end())
        return fallback;
    if constexpr (std::is_same_v<Value, std::string>) {
        return found->is_string() ? found->template get<std::string>() : fallback;
    } else if constexpr (std::is_same_v<Value, bool>) {
        return found->is_boolean() ? found->template get<bool>() : fallback;
    } else {
        if (!found->is_number_integer())
            return fallback;
        if (found->is_number_unsigned())
            return found->template get<std::uint64_t>() >
                           static_cast<std::uint64_t>(std::numeric_limits<Value>::max())
                       ? fallback
                       : static_cast<Value>(found->template get<std::uint64_t>());
        const std::int64_t value = found->template get<std::int64_t>();
        return value < static_cast<std::int64_t>(std::numeric_limits<Value>::min()) ||
                       value > static_cast<std::int64_t>(std::numeric_limits<Value>::max())
                   ? fallback
                   : static_cast<Value>(value);
    }
}

// Every tile layer of the map, those in group layers included, in document order; without
// recursion, so that no nesting of the input can exhaust the stack.
void CountTileLayers(const Json& layers, TiledMapContents& map, const Json*& firstLayer) {
    if (!layers.is_array())
        return;
    // The arrays of layers being walked, each with the index of its next layer.
    std::vector<std::pair<const Json*, std::size_t>> open{{&layers, 0}};
    while (!open.empty()) {
        const auto [array, index] = open.back();
        if (index == array->size()) {
            open.pop_back();
            continue;
        }
        ++open.back().second;
        const Json& layer = (*array)[index];
        const std::string type = Member(layer, "type", std::string());
        if (type == "tilelayer") {
            if (map.tileLayers++ == 0)
                firstLayer = &layer;
        } else if (type == "group") {
            if (const auto inner = layer.find("layers");
                inner != layer.end() && inner->is_array() && !inner->empty()) {
                if (static_cast<int>(open.size()) > kGroupDepthLimit)
                    RefuseGroupDepth();
                open.emplace_back(&*inner, 0);
            }
        }
    }
}

std::vector<std::uint32_t> ReadLayerData(const Json& layer) {
    if (layer.contains("chunks"))
        throw MapFormatError("an infinite map, not one of 24 x 11 cells");
    const auto data = layer.find("data");
    if (data == layer.end())
        throw MapFormatError("tile layer without data");
    if (data->is_string()) {
        const std::string encoding = Member(layer, "encoding", std::string());
        if (encoding != "base64")
            throw MapFormatError("layer encoding '" + level::Excerpt(encoding) +
                                 "' is not read (base64 or array)");
        return DecodeLayerData(data->get<std::string>(),
                               Member(layer, "compression", std::string()));
    }
    if (!data->is_array())
        throw MapFormatError("layer data is neither an array nor a string");
    std::vector<std::uint32_t> gids;
    for (const Json& gid : *data) {
        if (!gid.is_number_unsigned() ||
            gid.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
            throw MapFormatError("layer data '" + Quoted(gid) + "' is not a tile id");
        gids.push_back(gid.get<std::uint32_t>());
        if (gids.size() > static_cast<std::size_t>(level::kCellCount))
            throw MapFormatError("layer data holds more than 264 cells");
    }
    return gids;
}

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
    ReadTileset(ParseJson(text, "the tileset", source), tileset);
}

} // namespace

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
                {"tileheight", kMapTileHeight},
                {"tilesets", Json::array({{{"columns", kTilesetColumns},
                                           {"firstgid", 1},
                                           {"image", std::string(picture)},
                                           {"imageheight", kMapTileHeight},
                                           {"imagewidth", kMapTileWidth * kTilesetColumns},
                                           {"margin", 0},
                                           {"name", std::string(kTilesetName)},
                                           {"spacing", 0},
                                           {"tilecount", kTilesetColumns},
                                           {"tileheight", kMapTileHeight},
                                           {"tilewidth", kMapTileWidth}}})},
                {"tilewidth", kMapTileWidth},
                {"type", "map"},
                {"version", "1.8"},
                {"width", level::kColumns}};
    if (!names.empty()) {
        Json tiles = Json::array();
        for (const auto& [type, name] : names)
            tiles.push_back(
                {{"id", type},
                 {"properties",
                  Json::array({{{"name", "name"}, {"type", "string"}, {"value", name}}})}});
        map["tilesets"][0]["tiles"] = std::move(tiles);
    }
    const auto properties = OtherValueProperties(grid);
    if (!properties.empty()) {
        Json list = Json::array();
        for (const auto& [name, value] : properties)
            list.push_back({{"name", name}, {"type", "int"}, {"value", value}});
        map["properties"] = std::move(list);
    }
    return map.dump() + "\n";
}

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
            if (!source.empty())
                ReadExternalTileset(source, readTileset(source), tileset);
            else
                ReadTileset(entry, tileset);
            map.tilesets.push_back(std::move(tileset));
        }
    const Json* layer = nullptr;
    if (root.contains("layers"))
        CountTileLayers(root["layers"], map, layer);
    if (map.tileLayers == 1)
        map.gids = ReadLayerData(*layer);
    if (const auto properties = root.find("properties");
        properties != root.end() && properties->is_array())
        for (const Json& property : *properties) {
            const auto value = property.find("value");
            std::string valueText;
            if (value != property.end())
                valueText = value->is_string() ? value->get<std::string>() : Quoted(*value);
            map.properties.emplace_back(Member(property, "name", std::string()), valueText);
        }
    return LevelFromTiledMap(map);
}

} // namespace tool
