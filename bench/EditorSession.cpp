/*
 * Builds a temporary program folder, then the application object and the main window over it, and
 * destroys them in reverse. start runs the start-up steps and one idle pass.
 */
#include "EditorSession.h"

#include "platform/testing/DisplayProbe.h"

#include <stdexcept>

namespace bench {

EditorSession::EditorSession() : m_folder("editor-bench") {
    m_application = std::make_unique<platform::Application>(app::kApplicationTitle);
    m_mainWindow = std::make_unique<app::MainWindow>(*m_application);
    m_mainWindow->setProgramFolder(m_folder.path() / "");
}

EditorSession::~EditorSession() {
    // The main window was built over the application, so it is destroyed first.
    m_mainWindow.reset();
    m_application.reset();
}

void EditorSession::start() {
    m_application->start(*m_mainWindow);
    if (!m_application->display().isOpen())
        throw std::runtime_error("the editor's display did not open");
    // One idle pass, so the first frame is drawn before start returns.
    m_application->idlePass();
}

std::string EditorSession::framebufferDescription() const {
    return platform::DisplayProbe(m_application->display()).framebufferDescription();
}

platform::Point CellCentre(level::CellIndex cell) {
    const level::ScreenPoint origin = level::CellOrigin(cell);
    return {origin.x + 15, origin.y + 11};
}

} // namespace bench
