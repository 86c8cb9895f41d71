// The message loop in the browser. The browser owns the loop: the program runs one pass per
// animation frame (emscripten_set_main_loop) while it has something to show, and none while it
// waits: the loop is paused then, and the next input event (an SDL event watch) or the caret's
// next blink (a timer) resumes it. An idle editor costs no CPU. When the program ends, the
// page is told (Module.editorEnded) and the loop stops for good.
#include "application/Application.h"

#include "platform/SdlEvents.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

Application* s_application = nullptr;
bool s_paused = false;

void Resume() {
    if (s_paused) {
        s_paused = false;
        emscripten_resume_main_loop();
    }
}

int ResumeOnEvent(void*, SDL_Event*) {
    Resume();
    return 1;
}

void ResumeAfterTimer(void*) {
    Resume();
}

} // namespace

int Application::loop() {
    s_application = this;
    SDL_AddEventWatch(ResumeOnEvent, nullptr);
    // Never returns: main's objects stay as they are while the browser calls the passes.
    emscripten_set_main_loop_arg(
        [](void* application) { static_cast<Application*>(application)->loopPass(); }, this, 0,
        true);
    return 0;
}

void Application::loopPass() {
    using Clock = FramePacing::Clock;
    // The page holds input while it reads the browser's clipboard for a paste key.
    if (EM_ASM_INT({ return Module.inputHeld ? 1 : 0; }) != 0)
        return;
    SDL_Event event;
    while (!m_quitting && SDL_PollEvent(&event) != 0) {
        if (auto translated = TranslateEvent(event, m_display.mapping()))
            deliver(*translated);
    }
    if (Control* caret = blinkingControl())
        caret->advanceCaret(Clock::now());
    if (!m_quitting)
        idlePass();
    if (m_quitting) {
        emscripten_cancel_main_loop();
        SDL_DelEventWatch(ResumeOnEvent, nullptr);
        EM_ASM(
            {
                if (Module.editorEnded)
                    Module.editorEnded($0);
            },
            static_cast<int>(m_exitStatus));
        return;
    }
    if (screenChanged() && m_active && m_idleHandler && m_idleHandler->isEnabled())
        return; // the next frame shows it
    s_paused = true;
    emscripten_pause_main_loop();
    if (const Control* caret = blinkingControl()) {
        const Clock::time_point now = Clock::now();
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            caret->nextCaretChange().value_or(now) - now);
        emscripten_async_call(ResumeAfterTimer, nullptr,
                              static_cast<int>(std::max<Clock::rep>(0, wait.count())));
    }
}

// A message from the page (a level not kept in the browser's storage, a file refused), shown
// in the editor's message box as the program's own failures are.
extern "C" EMSCRIPTEN_KEEPALIVE void pelkar_show_message(const char* message) {
    if (!s_application || s_application->isQuitting())
        return;
    s_application->showMessage(message);
    Resume();
}

} // namespace platform
