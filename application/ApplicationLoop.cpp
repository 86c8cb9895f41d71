// The message loop of a desktop system: waits for the next event or the next frame, whichever
// comes first.
#include "application/Application.h"

namespace platform {

int Application::loop() {
    while (!m_quitting) {
        waitAndDispatch();
        if (!m_quitting && m_pacing.isDue(FramePacing::Clock::now()))
            idlePass();
    }
    return static_cast<int>(m_exitStatus);
}

} // namespace platform
