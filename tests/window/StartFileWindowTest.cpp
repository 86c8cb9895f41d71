// A level named on the command line with letters beyond ASCII, beyond any one ANSI code page
// too: the editor shows it from the start and saves it back under the same name.
#include "WindowFixture.h"

#include "level/PathName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace window_test {
namespace {

using layout::Command;

class StartedWithNamedLevel : public EditorWindowTest {
protected:
    // Latin-1, Greek and Cyrillic letters and a space.
    const std::string name = "\xC3\x84rger \xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1 "
                             "\xD0\x96\xD1\x83\xD0\xBA.pkr";
    std::filesystem::path levelFolder() const { return workingFolder / "levels"; }
    std::filesystem::path levelFile() const { return levelFolder() / level::PathOfName(name); }

    static ExpectedEditor startLevel() {
        ExpectedEditor level(ASSETS_FOLDER);
        for (auto [cell, type] : {std::pair{0, 1}, {23, 2}, {131, 3}, {263, 4}})
            level.paint(cell, type);
        return level;
    }

    void prepareLaunch(LaunchOptions& options) override {
        std::filesystem::create_directories(levelFolder());
        writeWholeFile(levelFile(), startLevel().levelFile());
        options.arguments.push_back("levels/" + name);
        // The terminal's names are UTF-8 (Wine reads the arguments in the locale's encoding).
        options.environment["LANG"] = "C.UTF-8";
        options.environment["LC_ALL"] = std::nullopt;
    }
};

TEST_P(StartedWithNamedLevel, ShowsItAndSavesItBackUnderTheSameName) {
    ExpectedEditor expected = startLevel();
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the named level is not on the screen";

    click(layout::paletteButton(2));
    click(layout::cellClickPoint(100));
    expected.paint(100, 2);
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the press did not paint";

    // The name field holds the file's full path: Enter saves it there.
    click(layout::commandButton(Command::Save));
    Rectangle list = onScreen(layout::fileList);
    ASSERT_TRUE(waitForScreen([list](const RgbImage& shot) {
        if (shot.count(list, layout::fileListColour) > list.width * list.height / 2)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the file panel's list is not showing";
    }));
    click(layout::nameField());
    pressKeys("Return");
    ASSERT_TRUE(waitForPicture(expected.screen())) << "the file panel did not close";

    EXPECT_EQ(readWholeFile(levelFile()), expected.levelFile());
    std::set<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(levelFolder()))
        names.insert(entry.path().filename());
    EXPECT_EQ(names, std::set<std::filesystem::path>{levelFile().filename()});
}

INSTANTIATE_TEST_SUITE_P(Screens, StartedWithNamedLevel, testing::Values(ScreenMode{1024, 768, 24}),
                         screenModeName);

} // namespace
} // namespace window_test
