// The level as a TMX map (Tiled's XML), read with pugixml.
#include "tool/MapFormats.h"
#include "tool/TiledMap.h"

#include <pugixml.hpp>

namespace tool {

namespace {

pugi::xml_document ParseXml(std::string_view text, std::string_view what) {
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        int line = 1;
        for (std::ptrdiff_t at = 0; at < result.offset && at < std::ptrdiff_t(text.size()); ++at)
            line += text[static_cast<std::size_t>(at)] == '\n';
        throw MapFormatError(std::string(what) + " is not XML: " + result.description(), line);
    }
    return document;
}

// The tileset element's own values (an embedded tileset, or the root of a .tsx file).
void ReadTilesetElement(const pugi::xml_node& element, TiledTileset& tileset) {
    // Absent attributes read as an empty name and zero sizes, pugixml's defaults for as_string and
    // as_int.
    tileset.name = element.attribute("name").as_string();
    tileset.tileWidth = element.attribute("tilewidth").as_int();
    tileset.tileHeight = element.attribute("tileheight").as_int();
}

// Counts <layer> elements in document order, descending into every <group>, and keeps the first
// one found; other children such as object layers are passed over.
void CountTileLayers(const pugi::xml_node& parent, TiledMapContents& map,
                     pugi::xml_node& firstLayer) {
    for (const pugi::xml_node& child : parent.children()) {
        if (std::string_view(child.name()) == "layer") {
            // The count is still 0 only when the first layer is met, so firstLayer is set once.
            if (map.tileLayers++ == 0)
                firstLayer = child;
        } else if (std::string_view(child.name()) == "group") {
            CountTileLayers(child, map, firstLayer);
        }
    }
}

std::vector<std::uint32_t> ReadLayerData(const pugi::xml_node& layer) {
    const pugi::xml_node data = layer.child("data");
    if (!data)
        throw MapFormatError("tile layer without data");
    // Chunks hold the data of an infinite map.
    if (data.child("chunk"))
        throw MapFormatError("an infinite map, not one of 24 x 11 cells");
    const std::string_view encoding = data.attribute("encoding").as_string();
    const std::string_view compression = data.attribute("compression").as_string();
    if (encoding == "csv")
        return ParseGidList(data.text().as_string());
    if (encoding == "base64")
        return DecodeLayerData(data.text().as_string(), compression);
    if (!encoding.empty())
        throw MapFormatError("layer encoding '" + std::string(encoding) +
                             "' is not read (csv, base64 or XML)");
    // With no encoding attribute there is one <tile> element per cell, and a missing gid reads as
    // 0. The count is checked as each tile is added, so a list longer than the grid throws at the
    // first tile past kCellCount, the 265th, before the rest are stored.
    std::vector<std::uint32_t> gids;
    for (const pugi::xml_node& tile : data.children("tile")) {
        gids.push_back(tile.attribute("gid").as_uint());
        if (gids.size() > static_cast<std::size_t>(level::kCellCount))
            throw MapFormatError("layer data holds more than 264 cells");
    }
    return gids;
}

// Escapes the characters that could end a double-quoted attribute value or start markup; every
// value written through it sits in double quotes.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

void ReadTsxTileset(std::string_view text, const std::string& source, TiledTileset& tileset) {
    // The source name appears in both messages, so a failing external tileset is named as the map
    // names it.
    const pugi::xml_document tsx = ParseXml(text, "tileset '" + source + "'");
    const pugi::xml_node root = tsx.child("tileset");
    if (!root)
        throw MapFormatError("tileset '" + source + "' is not a TSX tileset");
    ReadTilesetElement(root, tileset);
}

// Writes a fixed 24 x 11 orthogonal map: properties for the cell values that are not tile types,
// an embedded tileset pointing at `picture` with one named <tile> per entry of `names`, then one
// csv layer with a row of cells per line.
std::string WriteTmx(const level::LevelGrid& grid, std::string_view picture,
                     const TileNames& names) {
    std::string out;
    out.reserve(4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"24\" height=\"11\" tilewidth=\"32\" "
           "tileheight=\"23\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n";
    const auto properties = OtherValueProperties(grid);
    if (!properties.empty()) {
        out += " <properties>\n";
        for (const auto& [name, value] : properties)
            out += "  <property name=\"" + name + "\" type=\"int\" value=\"" +
                   std::to_string(value) + "\"/>\n";
        out += " </properties>\n";
    }
    out += " <tileset firstgid=\"1\" name=\"pelkar\" tilewidth=\"32\" tileheight=\"23\" "
           "tilecount=\"5\" columns=\"5\">\n  <image source=\"";
    AppendEscaped(out, picture);
    out += "\" width=\"160\" height=\"23\"/>\n";
    for (const auto& [type, name] : names) {
        out += "  <tile id=\"" + std::to_string(type) +
               "\">\n   <properties>\n    <property name=\"name\" value=\"";
        AppendEscaped(out, name);
        out += "\"/>\n   </properties>\n  </tile>\n";
    }
    out += " </tileset>\n"
           " <layer id=\"1\" name=\"level\" width=\"24\" height=\"11\">\n"
           "  <data encoding=\"csv\">\n";
    for (int row = 0; row < level::kRows; ++row) {
        for (int column = 0; column < level::kColumns; ++column) {
            out += std::to_string(GidForValue(grid.cell(row * level::kColumns + column)));
            // A comma follows every cell except the very last, so each line but the last ends in
            // one: row 0, column 23 still gets ',' because another row follows.
            if (row + 1 < level::kRows || column + 1 < level::kColumns)
                out += ',';
        }
        out += '\n';
    }
    out += "</data>\n </layer>\n</map>\n";
    return out;
}

// Copies the root's attributes into TiledMapContents (absent ones read as 0 or empty) and resolves
// external tilesets through readTileset, which supplies the .tsx text for a source;
// LevelFromTiledMap then judges the whole map.
level::LevelGrid ReadTmx(std::string_view text, const TilesetReader& readTileset) {
    const pugi::xml_document document = ParseXml(text, "the map");
    const pugi::xml_node root = document.child("map");
    if (!root)
        throw MapFormatError("not a TMX map (no <map> element)");
    TiledMapContents map;
    map.orientation = root.attribute("orientation").as_string();
    map.infinite = root.attribute("infinite").as_int() != 0;
    map.width = root.attribute("width").as_int();
    map.height = root.attribute("height").as_int();
    map.tileWidth = root.attribute("tilewidth").as_int();
    map.tileHeight = root.attribute("tileheight").as_int();
    for (const pugi::xml_node& element : root.children("tileset")) {
        TiledTileset tileset;
        // A tileset without firstgid counts as starting at 1.
        tileset.firstGid = element.attribute("firstgid").as_uint(1);
        if (const pugi::xml_attribute source = element.attribute("source")) {
            ReadTsxTileset(readTileset(source.as_string()), source.as_string(), tileset);
        } else {
            ReadTilesetElement(element, tileset);
        }
        map.tilesets.push_back(std::move(tileset));
    }
    pugi::xml_node layer;
    CountTileLayers(root, map, layer);
    // With no tile layer or with several, gids stays empty and only the count goes on to
    // LevelFromTiledMap.
    if (map.tileLayers == 1)
        map.gids = ReadLayerData(layer);
    for (const pugi::xml_node& property : root.child("properties").children("property"))
        map.properties.emplace_back(property.attribute("name").as_string(),
                                    property.attribute("value").as_string());
    return LevelFromTiledMap(map);
}

} // namespace tool
