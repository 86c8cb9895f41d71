// In the browser the program is no file of a folder: its folder is the root of the page's file
// system, which holds nothing of the editor's (the levels are in LevelFolderRuleWeb.cpp's folder).
#include "app/ProgramFolder.h"

namespace app {

std::filesystem::path ProgramFolder() {
    return "/";
}

} // namespace app
