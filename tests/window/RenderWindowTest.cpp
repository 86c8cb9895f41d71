// pelkar-level against the editor itself: the grid area of the editor's screen after it loads a
// level equals the tool's PNG of that level, pixel for pixel; and a level changed by one press in
// the editor shows, with the git set-up of docs/level-tool.md, as one changed row in git diff.
#include "PngPicture.h"
#include "WindowFixture.h"

#include "level/LevelText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace window_test {
namespace {

using namespace std::chrono_literals;

const std::string kTool = TOOL_PATH;
constexpr Rectangle gridArea{0, 0, 780, 260};

std::string levelFile(const std::vector<std::int32_t>& cells) {
    std::string bytes;
    for (std::int32_t value : cells) {
        auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((bits >> shift) & 0xff);
    }
    return bytes;
}

CommandResult runIn(const std::filesystem::path& folder, const std::string& script) {
    LaunchOptions options;
    options.arguments = {"/bin/sh", "-c", script};
    options.environment = {{"TOOL", kTool}, {"DISPLAY", std::nullopt}};
    options.workingFolder = folder;
    return runCommand(options);
}

class RenderWindow : public EditorWindowTest {
protected:
    testing::AssertionResult openFilePanel(layout::Command command) {
        click(layout::commandButton(command));
        Rectangle list = onScreen(layout::fileList);
        return waitForScreen([list](const RgbImage& shot) {
            if (shot.count(list, layout::fileListColour) > list.width * list.height / 2)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "the file panel's list is not showing";
        });
    }

    // The grid area of a screenshot.
    RgbImage gridAreaOf(const RgbImage& shot) const {
        const Rectangle area = onScreen(gridArea);
        RgbImage cut(area.width, area.height);
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                cut.set(x, y, shot.at(area.x + x, area.y + y));
        return cut;
    }
};

TEST_P(RenderWindow, GridAreaOfALoadedLevelIsTheToolsPictureAndOnePressIsOneChangedRow) {
    // Every tile type, values that are not tile types, and the last column and row, which the
    // grid area cuts off.
    std::vector<std::int32_t> cells(layout::cellCount, 0);
    for (int cell = 0; cell < layout::cellCount; ++cell) {
        const std::int32_t values[] = {1, 0, 2, 9, 3, -1, 4, INT_MIN, 0, 1, 4};
        cells[static_cast<std::size_t>(cell)] = values[(cell * 7) % 11];
    }
    const std::string original = levelFile(cells);
    writeWholeFile(programFile("level.pkr"), original);
    TemporaryFolder outside;
    const CommandResult rendered =
        runIn(outside.path(),
              "\"$TOOL\" render '" + programFile("level.pkr").string() + "' -o level.png");
    ASSERT_EQ(rendered.status, 0) << rendered.errors;
    const RgbImage expected = tool_test::readPng(outside.path() / "level.png");

    ASSERT_TRUE(openFilePanel(layout::Command::Load));
    doubleClick(layout::listEntry(0));
    EXPECT_TRUE(waitForScreen(
        [&](const RgbImage& shot) { return showsPicture(gridAreaOf(shot), expected); }));

    // The git set-up of docs/level-tool.md, the level committed, then one press in the editor and a
    // save.
    const CommandResult setUp = runIn(
        programFolder,
        "git init -q . && git config user.email t@example.com && git config user.name t && "
        "git config diff.pkr.textconv \"$TOOL show\" && echo '*.pkr diff=pkr' > .gitattributes "
        "&& git add .gitattributes level.pkr && git commit -qm level");
    ASSERT_EQ(setUp.status, 0) << setUp.errors;
    const int changedCell = 3 * layout::columns + 5;
    ASSERT_NE(cells[changedCell], 2);
    click(layout::paletteButton(2));
    click(layout::cellClickPoint(changedCell));
    ASSERT_TRUE(openFilePanel(layout::Command::Save));
    doubleClick(layout::listEntry(0)); // saves under the name in the field: level.pkr
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         readWholeFile(programFile("level.pkr")) == original &&
         std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(50ms);

    const CommandResult diff = runIn(programFolder, "git diff --no-color -U0 level.pkr");
    ASSERT_EQ(diff.status, 0) << diff.errors;
    std::vector<std::string> removed, added;
    std::istringstream lines(diff.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("-") && !line.starts_with("---"))
            removed.push_back(line);
        if (line.starts_with("+") && !line.starts_with("+++"))
            added.push_back(line);
    }
    // The row as show writes it, before and after the press.
    const auto rowText = [&](const std::vector<std::int32_t>& level) {
        level::LevelGrid grid;
        for (int cell = 0; cell < layout::cellCount; ++cell)
            grid.setCell(cell, level[static_cast<std::size_t>(cell)]);
        std::istringstream text(level::LevelToText(grid));
        std::string line;
        for (int skip = 0; skip <= 4; ++skip) // the header, then rows 1 to 4
            std::getline(text, line);
        return line;
    };
    std::vector<std::int32_t> changed = cells;
    changed[changedCell] = 2;
    EXPECT_EQ(removed, std::vector<std::string>{std::string("-") + rowText(cells)}) << diff.output;
    EXPECT_EQ(added, std::vector<std::string>{std::string("+") + rowText(changed)}) << diff.output;
}

INSTANTIATE_TEST_SUITE_P(Screens, RenderWindow,
                         testing::Values(ScreenMode{800, 600, 16}, ScreenMode{1024, 768, 24}),
                         screenModeName);

} // namespace
} // namespace window_test
