// export and import: a level to and from other tools' maps (TMX, Tiled JSON, CSV), the format
// chosen by the map file's extension; and tiled-extension: the files that let Tiled open levels.
#include "level/FileContents.h"
#include "level/IoError.h"
#include "level/TextExcerpt.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/ExtensionFolder.h"
#include "tool/MapFormats.h"
#include "tool/ProjectFiles.h"
#include "tool/TiledExtensionScript.h"
#include "tool/TilesetPicture.h"
#include "tool/ToolFiles.h"

#include <new>
#include <optional>

namespace tool {

namespace {

// The standard-stream name is refused even if MapFormatForName knows it, because the format can
// come only from a file name.
MapFormat FormatOf(const std::string& name) {
    if (const auto format = MapFormatForName(name); format && name != kStandardStream)
        return *format;
    throw UsageError{"cannot tell the format of '" + name +
                     "' from its name (.tmx, .tmj, .json or .csv)"};
}

// The folder part of a path, with its separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
    // Example: "maps/a.tmx" gives "maps/", and "a.tmx" gives "". Both '/' and '\\' count as
    // separators.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsAbsolute(const std::string& path) {
    // A leading slash or backslash counts as absolute, and so does any path whose second character
    // is ':', such as "C:".
    return path.starts_with('/') || path.starts_with('\\') || (path.size() > 1 && path[1] == ':');
}

std::string Text(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Checks the command line, and both outputs against the input, before reading the level. It then
// gathers every file in one OutputFiles and commits them together.
int Export(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Output};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 1, "level file operand");
    const std::string& output = RequiredOutput(arguments);
    const MapFormat format = FormatOf(output);
    const std::string picture = FolderOf(output) + std::string(kTilesetPictureName);
    // The tileset picture is a second output beside the map, so it too must not land on the level.
    // CSV writes no picture.
    RefuseOutputOverInput(output, arguments.operands);
    if (format != MapFormat::Csv)
        RefuseOutputOverInput(picture, arguments.operands);
    const level::LevelGrid grid = ReadLevel(arguments.operands[0], kFailure);
    // The types' names from the project file beside the level.
    ProjectFiles projectFiles;
    const level::ProjectFile* project = projectFiles.beside(arguments.operands[0]);
    // Without a project file the map gets no type names; it is still written.
    const TileNames names = project ? project->tileNames : TileNames{};
    OutputFiles files;
    switch (format) {
    case MapFormat::Csv:
        files.add(output, WriteCsv(grid));
        break;
    case MapFormat::Tmx:
    case MapFormat::TiledJson:
        // The tileset picture first, so that the map never names a picture that is not there.
        files.add(picture, TilesetPng());
        files.add(output, format == MapFormat::Tmx
                              ? WriteTmx(grid, kTilesetPictureName, names)
                              : WriteTiledJson(grid, kTilesetPictureName, names));
        break;
    }
    files.commit();
    return kSuccess;
}

// Reads the map within kMapInputLimit and parses it by format. A parse error becomes a Failure
// naming the file at fault, with its line when one is known.
int Import(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Output};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 1, "map file operand");
    const std::string& output = RequiredOutput(arguments);
    const std::string& input = arguments.operands[0];
    const MapFormat format = FormatOf(input);
    // inputs grows with every external tileset the map names, so the second refusal also covers
    // each tileset that was read.
    std::vector<std::string> inputs{input};
    // Checked first against the map alone, so nothing is read when the output would be the map
    // itself.
    RefuseOutputOverInput(output, inputs);
    const std::string text = Text(ReadInput(input, kMapInputLimit));
    // An external tileset, by its path: where the map names it, relative to the map's folder.
    const auto tilesetPath = [&](const std::string& source) {
        return IsAbsolute(source) ? source : FolderOf(input) + source;
    };
    const TilesetReader readTileset = [&](const std::string& source) {
        const std::string path = tilesetPath(source);
        inputs.push_back(path);
        std::optional<std::vector<unsigned char>> bytes;
        try {
            // No value back means the file is over the limit, reported as too large. A read error
            // becomes a MapFormatError, which the catch below reports like a parse error.
            bytes = level::ReadWholeFileUpTo(path, kMapInputLimit);
        } catch (const level::IoError& error) {
            throw MapFormatError("tileset '" + level::Excerpt(source) + "': " + error.what());
        }
        if (!bytes)
            throw Failure{kTrouble, path + ": too large"};
        return Text(*bytes);
    };
    level::LevelGrid grid;
    try {
        switch (format) {
        case MapFormat::Tmx:
            grid = ReadTmx(text, readTileset);
            break;
        case MapFormat::TiledJson:
            grid = ReadTiledJson(text, readTileset);
            break;
        case MapFormat::Csv:
            grid = ReadCsv(text);
            break;
        }
    } catch (const MapFormatError& error) {
        // The fault's own file: the map, or the external tileset it is in.
        const std::string where =
            error.tileset().empty() ? DisplayName(input) : tilesetPath(error.tileset());
        // A line of 0 is left out: "a.tmx:12: reason" against "a.tmx: reason".
        const std::string line = error.line() > 0 ? ":" + std::to_string(error.line()) : "";
        throw Failure{kFailure, where + line + ": " + error.reason()};
    } catch (const std::bad_alloc&) {
        throw Failure{kTrouble, DisplayName(input) + ": out of memory"};
    }
    // Checked again now that every tileset read is among the inputs.
    RefuseOutputOverInput(output, inputs);
    WriteLevel(output, grid);
    return kSuccess;
}

// Takes no options. An optional FOLDER operand replaces the default folder, and it must not be
// empty.
int TiledExtension(std::span<const std::string> words) {
    const Arguments arguments = Parse(words, {});
    if (arguments.operands.size() > 1)
        throw UsageError{"extra operand '" + arguments.operands[1] + "'"};
    if (!arguments.operands.empty() && arguments.operands[0].empty())
        throw UsageError{"the FOLDER operand is empty"};
    const std::string folder =
        arguments.operands.empty() ? TiledExtensionsFolder() : arguments.operands[0];
    // The folder and its parents are made before any file is added.
    MakeFolders(folder);
    // A separator is added only when missing, so "ext/" and "ext" give the same paths.
    const std::string prefix =
        folder.ends_with('/') || folder.ends_with('\\') ? folder : folder + "/";
    OutputFiles files;
    files.add(prefix + std::string(kTilesetPictureName), TilesetPng());
    files.add(prefix + std::string(kTiledExtensionScriptName), kTiledExtensionScript);
    files.commit();
    WriteStandardOutput("Tiled extension for levels (.pkr) written to " + level::Escaped(folder) +
                        "\n");
    return kSuccess;
}

} // namespace tool
