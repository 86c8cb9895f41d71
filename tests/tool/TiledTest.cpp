// Levels in the real Tiled (Debian's tiled and tmxrasterizer, headless): the extension that
// pelkar-level tiled-extension installs reads and writes .pkr files, Tiled opens the maps that
// pelkar-level export writes, the maps Tiled writes import, and maps the level cannot hold are
// refused on both ways without touching the target file. Each test has a HOME of its own.
#include "ChildProcess.h"
#include "PngPicture.h"
#include "RgbImage.h"

#include "level/LevelFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using window_test::CommandResult;
using window_test::LaunchOptions;
using window_test::readWholeFile;
using window_test::writeWholeFile;
namespace fs = std::filesystem;

std::string Bytes(const level::LevelGrid& grid) {
    const level::LevelFileBytes bytes = level::EncodeLevel(grid);
    return std::string(bytes.begin(), bytes.end());
}

level::LevelGrid Filled(level::TileType value) {
    level::LevelGrid grid;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        grid.setCell(cell, value);
    return grid;
}

// Every tile type, and values that are not tile types among them.
level::LevelGrid Mixed() {
    level::LevelGrid grid;
    const level::TileType values[] = {0, 1, 2, 3, 4, 9, -1, INT_MIN, INT_MAX, 4, 3};
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        grid.setCell(cell, values[cell % 11]);
    return grid;
}

class Tiled : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder.path() / "home");
        fs::create_directories(folder.path() / "run");
        fs::permissions(folder.path() / "run", fs::perms::owner_all);
        const CommandResult installed =
            tool({"tiled-extension", (folder.path() / "home/.config/tiled/extensions").string()});
        ASSERT_EQ(installed.status, 0) << installed.errors;
    }

    CommandResult tool(std::vector<std::string> arguments) {
        LaunchOptions options;
        options.arguments = {TOOL_PATH};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.workingFolder = folder.path();
        return window_test::runCommand(options);
    }
    // A program of Tiled's package, headless, with this test's HOME.
    CommandResult tiledProgram(std::vector<std::string> arguments) {
        LaunchOptions options;
        options.arguments = std::move(arguments);
        options.environment = {{"HOME", (folder.path() / "home").string()},
                               {"XDG_CONFIG_HOME", std::nullopt},
                               {"XDG_RUNTIME_DIR", (folder.path() / "run").string()},
                               {"QT_QPA_PLATFORM", "offscreen"},
                               {"DISPLAY", std::nullopt},
                               {"WAYLAND_DISPLAY", std::nullopt}};
        options.workingFolder = folder.path();
        return window_test::runCommand(options, std::chrono::seconds(60));
    }
    CommandResult exportMap(const std::string& source, const std::string& target) {
        return tiledProgram({"tiled", "--export-map", source, target});
    }
    std::string file(const std::string& name) const { return (folder.path() / name).string(); }
    void write(const std::string& name, const std::string& bytes) {
        writeWholeFile(file(name), bytes);
    }
    std::string read(const std::string& name) const { return readWholeFile(file(name)); }

    window_test::TemporaryFolder folder{"pelkar-tiled-test"};
};

TEST_F(Tiled, ExtensionTakesLevelsToTmxAndBackByteForByte) {
    std::string longFile = Bytes(Mixed());
    for (int extra = 0; extra < 2000 - 1056; ++extra)
        longFile += static_cast<char>(extra * 7);
    const struct {
        const char* name;
        std::string bytes;
    } levels[] = {{"empty", Bytes(level::LevelGrid{})},
                  {"every type", Bytes(Mixed())},
                  {"9", Bytes(Filled(9))},
                  {"-1", Bytes(Filled(-1))},
                  {"INT_MIN", Bytes(Filled(INT_MIN))},
                  {"INT_MAX", Bytes(Filled(INT_MAX))},
                  {"2000-byte file", longFile}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.name);
        // What the editor saves after loading the file: its first 1,056 bytes.
        const std::string saved = level.bytes.substr(0, level::kLevelFileSize);
        write("level.pkr", level.bytes);
        const CommandResult toTmx = exportMap("level.pkr", "level.tmx");
        ASSERT_EQ(toTmx.status, 0) << toTmx.errors;
        const CommandResult back = exportMap("level.tmx", "back.pkr");
        ASSERT_EQ(back.status, 0) << back.errors;
        EXPECT_TRUE(read("back.pkr") == saved);
        // Opened and saved without edits.
        const CommandResult same = exportMap("level.pkr", "same.pkr");
        ASSERT_EQ(same.status, 0) << same.errors;
        EXPECT_TRUE(read("same.pkr") == saved);
        // The map Tiled wrote imports to the same level.
        const CommandResult imported = tool({"import", "level.tmx", "-o", "imported.pkr"});
        ASSERT_EQ(imported.status, 0) << imported.errors;
        EXPECT_TRUE(read("imported.pkr") == saved);
    }
}

TEST_F(Tiled, OpensOurTmxAndJsonExportsWithTheSameCells) {
    write("level.pkr", Bytes(Mixed()));
    for (const char* exported : {"ours.tmx", "ours.tmj"}) {
        SCOPED_TRACE(exported);
        ASSERT_EQ(tool({"export", "level.pkr", "-o", exported}).status, 0);
        const CommandResult opened = exportMap(exported, "tiled.json");
        ASSERT_EQ(opened.status, 0) << opened.errors;
        const std::string json = read("tiled.json");
        // Tiled's own JSON: the first row's tiles as Tiled read them (gid = 1 + tile type, 0 for
        // an empty cell), the other values as properties.
        EXPECT_NE(json.find("\"data\":[0, 2, 3, 4, 5, 0, 0, 0, 0, 5, 4, 0, 2, 3"),
                  std::string::npos)
            << json;
        EXPECT_NE(json.find("\"name\":\"cell 5\""), std::string::npos);
        const CommandResult imported = tool({"import", "tiled.json", "-o", "back.pkr"});
        ASSERT_EQ(imported.status, 0) << imported.errors;
        EXPECT_TRUE(read("back.pkr") == Bytes(Mixed()));
    }
}

// The names of the game's project file beside the level reach Tiled: on the tiles of the maps
// export writes (TMX and JSON), and on the tiles of the maps the extension reads from levels.
TEST_F(Tiled, ShowsTheProjectFilesNamesOnTheTiles) {
    write("pelkar.toml", "[tiles]\n0 = \"floor\"\n1 = \"brick\"\n4 = 'exit & door'\n");
    write("level.pkr", Bytes(Mixed()));
    ASSERT_EQ(tool({"export", "level.pkr", "-o", "ours.tmx"}).status, 0);
    ASSERT_EQ(tool({"export", "level.pkr", "-o", "ours.tmj"}).status, 0);
    // Tiled reads each map and writes it as its own TMX, tiles' properties included.
    const struct {
        const char* source;
        const char* target;
    } opened[] = {{"ours.tmx", "tiled-from-tmx.tmx"},
                  {"ours.tmj", "tiled-from-json.tmx"},
                  {"level.pkr", "tiled-from-level.tmx"}};
    for (const auto& map : opened) {
        SCOPED_TRACE(map.source);
        const CommandResult result = exportMap(map.source, map.target);
        ASSERT_EQ(result.status, 0) << result.errors;
        const std::string tmx = read(map.target);
        const struct {
            int id;
            const char* value;
        } names[] = {{0, "floor"}, {1, "brick"}, {4, "exit &amp; door"}};
        for (const auto& name : names) {
            const std::size_t tile = tmx.find("<tile id=\"" + std::to_string(name.id) + "\">");
            ASSERT_NE(tile, std::string::npos) << name.value << "\n" << tmx;
            const std::size_t end = tmx.find("</tile>", tile);
            EXPECT_NE(
                tmx.substr(tile, end - tile)
                    .find("<property name=\"name\" value=\"" + std::string(name.value) + "\"/>"),
                std::string::npos)
                << tmx;
        }
        EXPECT_EQ(tmx.find("<tile id=\"2\">"), std::string::npos) << "type 2 has no name";
    }
}

// A level remapped by name (bricks and exits swapped, floor to type 2) and exported: Tiled reads
// the new types in the map's cells, named as the project names them.
TEST_F(Tiled, OpensTheMapOfARemappedLevelWithTheNewTypes) {
    write("pelkar.toml", "[tiles]\n0 = \"floor\"\n1 = \"brick\"\n2 = \"moss\"\n4 = \"exit\"\n");
    level::LevelGrid grid;
    const level::TileType firstRow[] = {0, 1, 2, 3, 4, 1, 4};
    for (level::CellIndex cell = 0; cell < 7; ++cell)
        grid.setCell(cell, firstRow[cell]);
    write("level.pkr", Bytes(grid));
    const CommandResult remapped = tool({"remap", "brick=exit,exit=1,floor=moss", "level.pkr"});
    ASSERT_EQ(remapped.status, 0) << remapped.errors;
    ASSERT_EQ(tool({"export", "level.pkr", "-o", "ours.tmx"}).status, 0);
    const CommandResult opened = exportMap("ours.tmx", "tiled.json");
    ASSERT_EQ(opened.status, 0) << opened.errors;
    const std::string json = read("tiled.json");
    // gid = 1 + tile type: 2, 4, 2, 3, 1, 4 and 1, then moss (type 2) everywhere else.
    EXPECT_NE(json.find("\"data\":[3, 5, 3, 4, 2, 5, 2, 3, 3"), std::string::npos) << json;
    EXPECT_NE(json.find("\"value\":\"moss\""), std::string::npos) << json;
}

std::string Base64(const std::string& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        unsigned value = static_cast<unsigned char>(bytes[at]) << 16;
        if (at + 1 < bytes.size())
            value |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        if (at + 2 < bytes.size())
            value |= static_cast<unsigned char>(bytes[at + 2]);
        text += alphabet[(value >> 18) & 63];
        text += alphabet[(value >> 12) & 63];
        text += at + 1 < bytes.size() ? alphabet[(value >> 6) & 63] : '=';
        text += at + 2 < bytes.size() ? alphabet[value & 63] : '=';
    }
    return text;
}

std::string Compressed(const std::string& bytes, bool gzip) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    std::string packed(compressBound(static_cast<uLong>(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

// A map as Tiled keeps it after an edit: compressed layer data, the tileset in a .tsx file of its
// own behind another tileset, so at another firstgid. Tiled reads it and writes it again as TMX
// and JSON, keeping compression and external tileset; both import to the level.
TEST_F(Tiled, MapsTiledWroteCompressedWithAnExternalTilesetImport) {
    write("level.pkr", Bytes(Mixed()));
    ASSERT_EQ(tool({"export", "level.pkr", "-o", "ours.tmx"}).status, 0);
    fs::create_directories(file("tilesets"));
    write("tilesets/pelkar.tsx",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<tileset version=\"1.8\" name=\"pelkar\" tilewidth=\"32\" tileheight=\"23\" "
          "tilecount=\"5\" columns=\"5\">\n <image source=\"../pelkar-tiles.png\" width=\"160\" "
          "height=\"23\"/>\n</tileset>\n");
    std::string gids;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
        const level::TileType value = Mixed().cell(cell);
        const std::uint32_t gid =
            value > 0 && value < 5 ? static_cast<std::uint32_t>(value) + 3 : 0;
        for (int shift = 0; shift < 32; shift += 8)
            gids += static_cast<char>((gid >> shift) & 0xff);
    }
    std::string properties = read("ours.tmx");
    properties = properties.substr(properties.find(" <properties>"));
    properties = properties.substr(0, properties.find(" <tileset"));
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "zlib");
        const std::string compression = gzip ? "gzip" : "zlib";
        write("edited.tmx",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" "
              "width=\"24\" height=\"11\" tilewidth=\"32\" tileheight=\"23\" infinite=\"0\" "
              "nextlayerid=\"2\" nextobjectid=\"1\">\n" +
                  properties +
                  " <tileset firstgid=\"1\" name=\"other\" tilewidth=\"32\" tileheight=\"23\" "
                  "tilecount=\"2\" columns=\"2\">\n  <image source=\"pelkar-tiles.png\" "
                  "width=\"64\" height=\"23\"/>\n </tileset>\n"
                  " <tileset firstgid=\"3\" source=\"tilesets/pelkar.tsx\"/>\n"
                  " <layer id=\"1\" name=\"level\" width=\"24\" height=\"11\">\n"
                  "  <data encoding=\"base64\" compression=\"" +
                  compression + "\">" + Base64(Compressed(gids, gzip)) +
                  "</data>\n </layer>\n</map>\n");
        for (const char* written : {"tiled.tmx", "tiled.json"}) {
            SCOPED_TRACE(written);
            const CommandResult saved = exportMap("edited.tmx", written);
            ASSERT_EQ(saved.status, 0) << saved.errors;
            const std::string text = read(written);
            EXPECT_NE(text.find(compression), std::string::npos) << text;
            EXPECT_NE(text.find("pelkar.tsx"), std::string::npos) << text;
            const CommandResult imported = tool({"import", written, "-o", "back.pkr"});
            ASSERT_EQ(imported.status, 0) << imported.errors;
            EXPECT_TRUE(read("back.pkr") == Bytes(Mixed()));
        }
    }
}

// A kept value goes back into its cell unless a tile was painted there, through the extension
// and through import alike.
TEST_F(Tiled, KeptValuesGoBackUnlessTheCellWasPainted) {
    level::LevelGrid kept;
    kept.setCell(0, 9);
    kept.setCell(1, -5);
    write("level.pkr", Bytes(kept));
    ASSERT_EQ(tool({"export", "level.pkr", "-o", "level.tmx"}).status, 0);
    std::string map = read("level.tmx");
    const std::string firstRow = "<data encoding=\"csv\">\n0,0,";
    ASSERT_NE(map.find(firstRow), std::string::npos) << map;
    map.replace(map.find(firstRow), firstRow.size(), "<data encoding=\"csv\">\n3,0,");
    write("painted.tmx", map);
    level::LevelGrid expected;
    expected.setCell(0, 2);
    expected.setCell(1, -5);
    const CommandResult saved = exportMap("painted.tmx", "saved.pkr");
    ASSERT_EQ(saved.status, 0) << saved.errors;
    EXPECT_TRUE(read("saved.pkr") == Bytes(expected));
    const CommandResult imported = tool({"import", "painted.tmx", "-o", "imported.pkr"});
    ASSERT_EQ(imported.status, 0) << imported.errors;
    EXPECT_TRUE(read("imported.pkr") == Bytes(expected));
}

// tmxrasterizer's picture of the exported map is the editor's canvas without its grid lines,
// wherever the two overlap: the canvas's grid area starts at the cell origin (16, 11) and ends at
// x 780, y 260, inside the last column and row.
TEST_F(Tiled, RasterizerDrawsTheEditorsCanvasWithoutGridLines) {
    write("level.pkr", Bytes(Mixed()));
    ASSERT_EQ(tool({"export", "level.pkr", "-o", "level.tmx"}).status, 0);
    const CommandResult rasterized = tiledProgram({"tmxrasterizer", "level.tmx", "map.png"});
    ASSERT_EQ(rasterized.status, 0) << rasterized.errors;
    ASSERT_EQ(tool({"render", "--no-grid", "level.pkr", "-o", "canvas.png"}).status, 0);
    const window_test::RgbImage map = tool_test::readPng(file("map.png"));
    const window_test::RgbImage canvas = tool_test::readPng(file("canvas.png"));
    ASSERT_EQ(map.width(), 24 * 32);
    ASSERT_EQ(map.height(), 11 * 23);
    int wrong = 0, tilePixels = 0;
    for (int y = 11; y < 260; ++y)
        for (int x = 16; x < 780; ++x) {
            wrong += !(map.at(x - 16, y - 11) == canvas.at(x, y));
            tilePixels += !(canvas.at(x, y) == window_test::black);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(tilePixels, 10000) << "the level shows tiles";
}

// Maps the level cannot hold: refused by the extension (Tiled's failed export, the reason on its
// console) and by import (FILE: reason, status 1), the target left as it was.
TEST_F(Tiled, MapsTheLevelCannotHoldAreRefusedAndTheTargetKept) {
    write("level.pkr", Bytes(Mixed()));
    ASSERT_EQ(tool({"export", "level.pkr", "-o", "good.tmx"}).status, 0);
    const std::string good = read("good.tmx");
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string emptyLayer = " <layer id=\"2\" name=\"more\" width=\"24\" height=\"11\">\n"
                                   "  <data encoding=\"csv\">\n" +
                                   [] {
                                       std::string zeros = "0";
                                       for (int cell = 1; cell < 264; ++cell)
                                           zeros += ",0";
                                       return zeros;
                                   }() +
                                   "\n</data>\n </layer>\n</map>";
    const struct {
        const char* name;
        std::string map;
        std::string reason;
    } cases[] = {
        {"wrong size",
         replaced("width=\"24\" height=\"11\" tilewidth", "width=\"25\" height=\"11\" tilewidth"),
         "map of 25 x 11 cells, not 24 x 11"},
        {"two layers", replaced("</map>", emptyLayer), "2 tile layers, not 1"},
        {"flipped tile",
         replaced("<data encoding=\"csv\">\n0,2,", "<data encoding=\"csv\">\n0,2147483650,"),
         "flipped or rotated tile at row 1, column 2"},
        {"layer in 101 groups",
         [&] {
             std::string map = good, open, close;
             for (int group = 0; group < 101; ++group) {
                 open += "<group id=\"" + std::to_string(group + 2) + "\" name=\"g\">";
                 close += "</group>";
             }
             map.insert(map.find(" <layer "), open);
             map.insert(map.find("</map>"), close);
             return map;
         }(),
         "group layers nested more than 100 deep"},
    };
    const std::string target = Bytes(Filled(3));
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        write("bad.tmx", bad.map);
        write("target.pkr", target);
        const CommandResult tiled = exportMap("bad.tmx", "target.pkr");
        EXPECT_NE(tiled.status, 0);
        EXPECT_NE(tiled.errors.find("Failed to export map"), std::string::npos) << tiled.errors;
        EXPECT_NE(tiled.errors.find("target.pkr: " + bad.reason), std::string::npos)
            << tiled.errors;
        EXPECT_TRUE(read("target.pkr") == target);
        const CommandResult imported = tool({"import", "bad.tmx", "-o", "target.pkr"});
        EXPECT_EQ(imported.status, 1);
        EXPECT_EQ(imported.errors, "pelkar-level: bad.tmx: " + bad.reason + "\n");
        EXPECT_TRUE(read("target.pkr") == target);
    }
}

} // namespace

// A tile Tiled cannot give the extension, its tileset's picture being missing: kept by its id
// when the level's tileset is the map's only one, else the save refused with the reason on the
// console and the target left as it was; and a level is not read without the tileset's picture.
TEST_F(Tiled, TilesWhosePictureIsMissingAreKeptOrTheSaveRefused) {
    write("level.pkr", Bytes(Mixed()));
    ASSERT_EQ(tool({"export", "level.pkr", "-o", "level.tmx"}).status, 0);
    fs::remove(file("pelkar-tiles.png"));
    const CommandResult kept = exportMap("level.tmx", "saved.pkr");
    ASSERT_EQ(kept.status, 0) << kept.errors;
    EXPECT_TRUE(read("saved.pkr") == Bytes(Mixed())) << "every tile kept by its id";

    // Another tileset before the level's: the ids alone no longer say whose tiles they are.
    std::string map = read("level.tmx");
    const std::string data = "<data encoding=\"csv\">\n";
    const std::size_t start = map.find(data) + data.size(), end = map.find("</data>");
    std::string gids;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
        const level::TileType value = Mixed().cell(cell);
        gids += std::to_string(value > 0 && value < 5 ? value + 3 : 0) + (cell < 263 ? "," : "\n");
    }
    map.replace(start, end - start, gids);
    map.replace(map.find(" <tileset firstgid=\"1\""), 22,
                " <tileset firstgid=\"1\" name=\"other\" tilewidth=\"32\" tileheight=\"23\" "
                "tilecount=\"2\" columns=\"2\">\n  <image source=\"gone.png\" width=\"64\" "
                "height=\"23\"/>\n </tileset>\n <tileset firstgid=\"3\"");
    write("two.tmx", map);
    const std::string target = Bytes(Filled(3));
    write("target.pkr", target);
    const CommandResult refused = exportMap("two.tmx", "target.pkr");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.errors.find("target.pkr: the tile at row 1, column 2 cannot be read (is a "
                                  "tileset's picture missing?)"),
              std::string::npos)
        << refused.errors;
    EXPECT_TRUE(read("target.pkr") == target);

    fs::remove(file("home/.config/tiled/extensions/pelkar-tiles.png"));
    const CommandResult unread = exportMap("level.pkr", "unread.tmx");
    EXPECT_NE(unread.status, 0);
    EXPECT_NE(unread.errors.find("level.pkr: the tileset picture "), std::string::npos)
        << unread.errors;
    EXPECT_FALSE(fs::exists(file("unread.tmx")));
}
