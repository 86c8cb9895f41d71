// A whole editor started the way the program starts it, for the benchmarks that drive it in the
// same process: the application object, the main window with its start-up steps and the first
// frame. The video driver is whatever SDL picks from the environment (x11 when DISPLAY names a
// server, dummy with SDL_VIDEODRIVER=dummy).
#pragma once

#include "TemporaryFolder.h"
#include "app/MainWindow.h"
#include "application/Application.h"
#include "level/LevelGrid.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bench {

class EditorSession {
public:
    EditorSession();
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    platform::Application& application() { return *m_application; }
    app::MainWindow& mainWindow() { return *m_mainWindow; }
    // The editor's program folder, where its level files are listed from.
    const std::filesystem::path& folder() const { return m_folder.path(); }

    // Runs the start-up steps (activation, show, surface initialisation) without the loop.
    void start();

    // "x11, 800x600 SDL_PIXELFORMAT_RGB565, composed in place" and the like: the driver, the
    // window's framebuffer and the way a composed picture reaches it.
    std::string framebufferDescription() const;

private:
    testsupport::TemporaryFolder m_folder; // the program folder, removed after the session
    std::unique_ptr<platform::Application> m_application;
    std::unique_ptr<app::MainWindow> m_mainWindow;
};

// The point a benchmark clicks or points at in a cell: inside its picture, near the middle.
platform::Point CellCentre(level::CellIndex cell);

} // namespace bench
