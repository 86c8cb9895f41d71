// The desktop editor's pictures for the browser tests (tests/web/run): each flow is driven here
// through the application object on SDL's dummy video driver, as the editor tests drive it, and
// written as steps with their screen coordinates taken from the real controls (flows.json) and
// the composed picture after them (<flow>.ppm), beside the level files the flows put in the
// folder. The browser test replays the same steps in the page and compares its screenshots.
//   web_screens OUTPUT-FOLDER
#include "EditorFixture.h"

#include "level/LevelFile.h"
#include "level/LevelGrid.h"
#include "pixels/Pixels.h"
#include "ui/CommandPanel.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

using platform::Key;
using platform::Point;

std::filesystem::path g_output;

class WebScreens : public EditorFixture {
protected:
    // One flow: what it does, recorded as it is done, then the picture.
    void flow(const std::string& name, const std::function<void()>& steps) {
        TearDown();
        SetUp();
        m_steps = nlohmann::json::array();
        steps();
        frame();
        m_flows.push_back({{"name", name}, {"steps", m_steps}});
        writePicture(g_output / (name + ".ppm"));
    }

    void clickAt(Point at) {
        m_steps.push_back({{"do", "click"}, {"x", at.x}, {"y", at.y}});
        moveTo(at);
        click(at);
        frame();
    }
    void doubleClickAt(Point at) {
        m_steps.push_back({{"do", "doubleclick"}, {"x", at.x}, {"y", at.y}});
        moveTo(at);
        doubleClick(at);
        frame();
    }
    void pointAt(Point at) {
        m_steps.push_back({{"do", "move"}, {"x", at.x}, {"y", at.y}});
        moveTo(at);
        frame();
    }
    // A key by the name the browser gives it (KeyboardEvent.code), Control held or not.
    void press(const std::string& code, Key which, bool control = false) {
        m_steps.push_back({{"do", "key"}, {"code", code}, {"control", control}});
        key(which, control ? static_cast<platform::Modifiers>(platform::Modifier::Control) : 0);
        frame();
    }
    void typeText(const std::string& text) {
        m_steps.push_back({{"do", "type"}, {"text", text}});
        for (const char c : text)
            type(std::string(1, c));
        frame();
    }
    // A level file put in the folder before the steps after it; the browser test brings the
    // same bytes into the page's folder.
    void levelFile(const std::string& name, const std::vector<unsigned char>& bytes) {
        m_steps.push_back({{"do", "file"}, {"name", name}});
        std::ofstream(file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::ofstream(g_output / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    static Point cellPoint(level::CellIndex cell) {
        const level::ScreenPoint origin = level::CellOrigin(cell);
        return {origin.x + 10, origin.y + 10};
    }
    Point commandButton(ui::Command command) const {
        return centreOf(m_mainWindow->commandPanel().button(command));
    }

    void writeFlows() const {
        std::ofstream(g_output / "flows.json") << nlohmann::json(m_flows).dump(1) << '\n';
    }

private:
    void writePicture(const std::filesystem::path& path) const {
        const platform::Bitmap picture = screen();
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << picture.width() << ' ' << picture.height() << "\n255\n";
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const platform::Rgb rgb = platform::RgbFromPixel(picture.pixel(x, y));
                out.put(static_cast<char>(rgb.red))
                    .put(static_cast<char>(rgb.green))
                    .put(static_cast<char>(rgb.blue));
            }
    }

    nlohmann::json m_steps;
    std::vector<nlohmann::json> m_flows;
};

std::vector<unsigned char> NumberedLevel(int seed) {
    level::LevelGrid grid;
    for (int cell = 0; cell < level::kCellCount; ++cell)
        grid.setCell(cell, static_cast<level::TileType>((cell * 7 + seed) % level::kTileTypeCount));
    const level::LevelFileBytes bytes = level::EncodeLevel(grid);
    return {bytes.begin(), bytes.end()};
}

TEST_F(WebScreens, Flows) {
    flow("empty", [] {});
    flow("painted", [&] {
        for (int type = 0; type < level::kTileTypeCount; ++type) {
            clickAt(
                centreOf(m_mainWindow->tilePalette().button(static_cast<level::TileType>(type))));
            clickAt(cellPoint(static_cast<level::CellIndex>(30 + type * 3)));
            clickAt(cellPoint(static_cast<level::CellIndex>(100 + type * 5)));
        }
    });
    flow("load-panel", [&] {
        levelFile("Alpha.pkr", NumberedLevel(1));
        levelFile("beta.pkr", NumberedLevel(2));
        clickAt(commandButton(ui::Command::Load));
    });
    flow("loaded", [&] {
        levelFile("Alpha.pkr", NumberedLevel(1));
        clickAt(commandButton(ui::Command::Load));
        doubleClickAt(listEntry(0));
    });
    flow("save-panel", [&] {
        clickAt(commandButton(ui::Command::Save));
        clickAt(centreOf(m_mainWindow->filePanel().nameField()));
        press("KeyA", Key::A, true);
        typeText("web level");
    });
    flow("error-box", [&] {
        levelFile("broken.pkr", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        clickAt(commandButton(ui::Command::Load));
        doubleClickAt(listEntry(0));
    });
    // A save whose store the browser refuses (a full storage): the page puts its message in the
    // editor's box over the level, which stays as it was.
    flow("store-refused", [&] {
        clickAt(centreOf(m_mainWindow->tilePalette().button(static_cast<level::TileType>(2))));
        clickAt(cellPoint(level::CellIndex{40}));
        clickAt(commandButton(ui::Command::Save));
        clickAt(centreOf(m_mainWindow->filePanel().nameField()));
        press("KeyA", Key::A, true);
        typeText("full.pkr");
        press("Enter", Key::Enter);
        m_application->showMessage("Level not kept in the browser's storage (QuotaExceededError): "
                                   "the editor keeps it open");
    });
    flow("selection", [&] {
        pointAt(cellPoint(level::CellIndex{26}));
        press("KeyM", Key::M);
        pointAt(cellPoint(level::CellIndex{100}));
    });
    writeFlows();
    // Where the command buttons and the first cell are, for the page test's own steps.
    nlohmann::json places;
    for (const auto& [command, name] :
         {std::pair{ui::Command::New, "New"}, std::pair{ui::Command::Load, "Load"},
          std::pair{ui::Command::Save, "Save"}, std::pair{ui::Command::Exit, "Exit"}}) {
        const Point at = commandButton(command);
        places[name] = {{"x", at.x}, {"y", at.y}};
    }
    const Point field = centreOf(m_mainWindow->filePanel().nameField());
    places["nameField"] = {{"x", field.x}, {"y", field.y}};
    const Point first = cellPoint(level::CellIndex{0});
    places["firstCell"] = {{"x", first.x}, {"y", first.y}};
    std::ofstream(g_output / "commands.json") << places.dump(1) << '\n';
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_screens OUTPUT-FOLDER\n");
        return 2;
    }
    g_output = argv[1];
    std::filesystem::create_directories(g_output);
    return RUN_ALL_TESTS();
}
