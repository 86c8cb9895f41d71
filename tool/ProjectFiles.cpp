#include "tool/ProjectFiles.h"

#include "level/LevelRules.h"
#include "tool/ToolFiles.h"

namespace tool {

std::filesystem::path PathOf(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string NameOf(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

const level::ProjectFile* ProjectFiles::beside(const std::string& levelName) {
    const std::filesystem::path folder =
        levelName == kStandardStream ? std::filesystem::path() : PathOf(levelName).parent_path();
    auto known = m_byFolder.find(folder);
    if (known == m_byFolder.end()) {
        try {
            known = m_byFolder.emplace(folder, level::ReadProjectFile(folder)).first;
        } catch (const level::ProjectFileError& error) {
            throw Failure{kTrouble, error.what()};
        }
    }
    return known->second ? &*known->second : nullptr;
}

std::string BrokenRules(const std::string& shown, const level::ProjectFile& project,
                        const level::LevelGrid& grid) {
    std::string lines;
    for (std::size_t index = 0; index < project.rules.size(); ++index) {
        const level::ProjectRule& rule = project.rules[index];
        if (const std::optional<std::string> problem = level::RuleProblem(project, rule, grid))
            lines += shown + ": rule " + std::to_string(index + 1) + " (" + rule.text +
                     "): " + *problem + "\n";
    }
    return lines;
}

level::ProjectFile ReadNamedProjectFile(const std::string& name) {
    try {
        return level::ReadProjectFileAt(PathOf(name));
    } catch (const level::ProjectFileError& error) {
        throw Failure{kTrouble, error.what()};
    }
}

} // namespace tool
