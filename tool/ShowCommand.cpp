// show: the level as text (with the names the project file gives the types), and from-text: text
// back as a level.
#include "level/LevelText.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/ProjectFiles.h"
#include "tool/ToolFiles.h"

namespace tool {

int Show(std::span<const std::string> words) {
    const Arguments arguments = Parse(words, {});
    ExpectOperands(arguments, 1, "level file operand");
    const std::string& name = arguments.operands[0];
    std::string text = level::LevelToText(ReadLevel(name, kFailure));
    // The names the project file gives the types, as a comment after the header.
    ProjectFiles projectFiles;
    if (const level::ProjectFile* project = projectFiles.beside(name);
        project && !project->tileNames.empty()) {
        std::string names = "# names:";
        for (const auto& [type, typeName] : project->tileNames)
            names += (names.size() > 8 ? ", " : " ") +
                     (type == 0 ? std::string(".") : std::to_string(type)) + " " + typeName;
        text.insert(text.find('\n') + 1, names + "\n");
    }
    WriteStandardOutput(text);
    return kSuccess;
}

int FromText(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Output};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 1, "text file operand");
    const std::string& output = RequiredOutput(arguments);
    const std::string& input = arguments.operands[0];
    const std::vector<unsigned char> bytes = ReadInput(input);
    level::LevelGrid grid;
    try {
        grid = level::LevelFromText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const level::LevelTextError& error) {
        throw Failure{kFailure, DisplayName(input) + ":" + std::to_string(error.line()) + ":" +
                                    std::to_string(error.column()) + ": " + error.reason()};
    }
    WriteLevel(output, grid);
    return kSuccess;
}

} // namespace tool
