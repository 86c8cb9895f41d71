// export and import: a level to and from other tools' maps (TMX, Tiled JSON, CSV), the format
// chosen by the map file's extension; and tiled-extension: the files that let Tiled open levels.
#include "level/FileContents.h"
#include "level/IoError.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/ExtensionFolder.h"
#include "tool/MapFormats.h"
#include "tool/ProjectFiles.h"
#include "tool/TiledExtensionScript.h"
#include "tool/TilesetPicture.h"
#include "tool/ToolFiles.h"

namespace tool {

namespace {

MapFormat FormatOf(const std::string& name) {
    if (const auto format = MapFormatForName(name); format && name != kStandardStream)
        return *format;
    throw UsageError{"cannot tell the format of '" + name +
                     "' from its name (.tmx, .tmj, .json or .csv)"};
}

// The folder part of a path, with its separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsAbsolute(const std::string& path) {
    return path.starts_with('/') || path.starts_with('\\') || (path.size() > 1 && path[1] == ':');
}

std::string Text(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

int Export(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Output};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 1, "level file operand");
    const std::string& output = RequiredOutput(arguments);
    const MapFormat format = FormatOf(output);
    const level::LevelGrid grid = ReadLevel(arguments.operands[0], kFailure);
    // The types' names from the project file beside the level.
    ProjectFiles projectFiles;
    const level::ProjectFile* project = projectFiles.beside(arguments.operands[0]);
    const TileNames names = project ? project->tileNames : TileNames{};
    switch (format) {
    case MapFormat::Csv:
        WriteOutput(output, WriteCsv(grid));
        break;
    case MapFormat::Tmx:
    case MapFormat::TiledJson:
        // The tileset picture first, so that the map never names a picture that is not there.
        WriteOutput(FolderOf(output) + std::string(kTilesetPictureName), TilesetPng());
        WriteOutput(output, format == MapFormat::Tmx
                                ? WriteTmx(grid, kTilesetPictureName, names)
                                : WriteTiledJson(grid, kTilesetPictureName, names));
        break;
    }
    return kSuccess;
}

int Import(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Output};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 1, "map file operand");
    const std::string& output = RequiredOutput(arguments);
    const std::string& input = arguments.operands[0];
    const MapFormat format = FormatOf(input);
    const std::string text = Text(ReadInput(input));
    const TilesetReader readTileset = [&](const std::string& source) {
        const std::string path = IsAbsolute(source) ? source : FolderOf(input) + source;
        try {
            return Text(level::ReadWholeFile(path));
        } catch (const level::IoError& error) {
            throw MapFormatError("tileset '" + source + "': " + error.what());
        }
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
        const std::string line = error.line() > 0 ? ":" + std::to_string(error.line()) : "";
        throw Failure{kFailure, DisplayName(input) + line + ": " + error.reason()};
    }
    WriteLevel(output, grid);
    return kSuccess;
}

int TiledExtension(std::span<const std::string> words) {
    const Arguments arguments = Parse(words, {});
    if (arguments.operands.size() > 1)
        throw UsageError{"extra operand '" + arguments.operands[1] + "'"};
    const std::string folder =
        arguments.operands.empty() ? TiledExtensionsFolder() : arguments.operands[0];
    MakeFolders(folder);
    const std::string prefix =
        folder.ends_with('/') || folder.ends_with('\\') ? folder : folder + "/";
    WriteOutput(prefix + std::string(kTilesetPictureName), TilesetPng());
    WriteOutput(prefix + std::string(kTiledExtensionScriptName), kTiledExtensionScript);
    WriteStandardOutput("Tiled extension for levels (.pkr) written to " + folder + "\n");
    return kSuccess;
}

} // namespace tool
