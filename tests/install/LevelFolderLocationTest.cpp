// Where levels live: the program's folder unless the install step's marker is there, then the
// user's data folder as XDG_DATA_HOME (or HOME) gives it.
#include "app/LevelFolderRule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using app::Installation;

// One expected outcome: the marker state, both variables with nullopt meaning unset, and the
// folder LevelFolderLocation must give, or nullopt where it must give none.
struct Row {
    const char* name;
    Installation installation;
    std::optional<std::string_view> dataHome;
    std::optional<std::string_view> home;
    std::optional<std::string_view> folder;
};

TEST(LevelFolderLocation, MarkerAndEnvironmentDecideTheFolder) {
    constexpr Installation unpacked = Installation::Unpacked;
    constexpr Installation installed = Installation::Installed;
    const Row rows[] = {
        // Without the marker the environment never matters.
        {"unpacked, XDG set", unpacked, "/data", "/home/u", "/opt/pelkar/"},
        {"unpacked, XDG unset", unpacked, std::nullopt, "/home/u", "/opt/pelkar/"},
        {"unpacked, XDG empty", unpacked, "", "/home/u", "/opt/pelkar/"},
        {"unpacked, XDG relative", unpacked, "data", "/home/u", "/opt/pelkar/"},
        {"unpacked, no home at all", unpacked, std::nullopt, std::nullopt, "/opt/pelkar/"},
        // With it: XDG_DATA_HOME when absolute, else HOME's default.
        {"installed, XDG set", installed, "/data", "/home/u", "/data/pelkar-editor/levels/"},
        {"installed, XDG with trailing slash", installed, "/data/", "/home/u",
         "/data/pelkar-editor/levels/"},
        {"installed, XDG unset", installed, std::nullopt, "/home/u",
         "/home/u/.local/share/pelkar-editor/levels/"},
        {"installed, XDG empty", installed, "", "/home/u",
         "/home/u/.local/share/pelkar-editor/levels/"},
        {"installed, XDG relative", installed, "data", "/home/u",
         "/home/u/.local/share/pelkar-editor/levels/"},
        {"installed, XDG set, no home", installed, "/data", std::nullopt,
         "/data/pelkar-editor/levels/"},
        {"installed, XDG unset, relative home", installed, std::nullopt, "home/u", std::nullopt},
        {"installed, nothing", installed, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        // Labels any failure with the row's name, since all rows run inside one test.
        SCOPED_TRACE(row.name);
        const auto folder =
            app::LevelFolderLocation(row.installation, "/opt/pelkar/", row.dataHome, row.home);
        if (row.folder) {
            // ASSERT ends the test at the first row without a folder, so the dereference below
            // never meets an empty optional.
            ASSERT_TRUE(folder.has_value());
            EXPECT_EQ(folder->string(), *row.folder);
        } else {
            // The message is built only when the check fails, that is when a folder came back, so
            // it shows the path that should not have been given.
            EXPECT_FALSE(folder.has_value()) << folder->string();
        }
    }
}

TEST(LevelFolderLocation, MarkerLiesInTheSharedDataBesideTheProgramsFolder) {
    // The marker is expected under share in the program folder's parent, so a staged prefix such
    // as /tmp/stage carries through.
    EXPECT_EQ(app::InstalledMarkerOf("/usr/bin/").string(), "/usr/share/pelkar-editor/installed");
    EXPECT_EQ(app::InstalledMarkerOf("/tmp/stage/usr/local/bin/").string(),
              "/tmp/stage/usr/local/share/pelkar-editor/installed");
}

} // namespace
