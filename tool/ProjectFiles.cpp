/*
 * Finds and reads project files for the commands, turning level::ProjectFileError into a Failure
 * with kTrouble. ProjectFiles keeps one result per folder, an empty optional included, so each
 * folder is read at most once however many of its levels ask.
 */
#include "tool/ProjectFiles.h"

#include "level/LevelRules.h"
#include "level/PathName.h"
#include "tool/ToolFiles.h"

namespace tool {

const level::ProjectFile* ProjectFiles::beside(const std::string& levelName) {
    // Standard input is looked up under the empty path, which stands for the current folder.
    const std::filesystem::path folder = levelName == kStandardStream
                                             ? std::filesystem::path()
                                             : level::PathOfName(levelName).parent_path();
    auto known = m_byFolder.find(folder);
    if (known == m_byFolder.end()) {
        try {
            known = m_byFolder.emplace(folder, level::ReadProjectFile(folder)).first;
        } catch (const level::ProjectFileError& error) {
            throw Failure{kTrouble, error.what()};
        }
    }
    // A folder whose read returned no file yields nullptr.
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
        return level::ReadProjectFileAt(level::PathOfName(name));
    } catch (const level::ProjectFileError& error) {
        throw Failure{kTrouble, error.what()};
    }
}

} // namespace tool
