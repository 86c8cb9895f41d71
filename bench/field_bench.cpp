// The name field holding 4,096 bytes, the most it holds: what a click, a caret move, a typed
// letter and a Backspace cost, each with the paint of the field that shows it, beside one paint
// alone. Each has to stay well within one frame (16.7 ms at 60 Hz). SDL's dummy video driver is
// enough: the field paints into memory.
#include "pixels/Pixels.h"
#include "platform/Event.h"
#include "platform/Sdl.h"
#include "toolkit/LineEdit.h"
#include "toolkit/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// The file panel's name field, focused, with a long name of mixed letters and the caret at its
// end, as after a long paste.
class FullField {
public:
    FullField() {
        window.setSize({170, 25});
        field.setPosition({8, 5});
        field.setSize({150, 13});
        std::string text;
        while (text.size() < platform::LineEdit::MaximumLength)
            text += "level_Name-";
        text.resize(platform::LineEdit::MaximumLength);
        field.setText(text);
        platform::SetFocus(field);
        field.setCaretPosition(text.size());
        paint();
    }

    void paint() { window.paintTree(bitmap.target(), {0, 0}, bitmap.target().bounds()); }
    void key(platform::Key key) { field.dispatchKeyDown({key, 0}); }

    platform::Window window;
    platform::LineEdit& field = window.addChild<platform::LineEdit>();
    platform::Bitmap bitmap{170, 25};
};

platform::SdlSession& Session() {
    static platform::SdlSession session;
    return session;
}

void Paint(benchmark::State& state) {
    Session();
    FullField full;
    for (auto _ : state)
        full.paint();
}

// A press in the middle of the visible text: the caret goes to the nearest letter boundary.
void Click(benchmark::State& state) {
    Session();
    FullField full;
    int x = 40;
    for (auto _ : state) {
        full.field.dispatchMouseDown(
            {platform::ButtonAction::Press, platform::MouseButton::Left, 0, {x, 6}, 1});
        full.field.dispatchMouseUp(
            {platform::ButtonAction::Release, platform::MouseButton::Left, 0, {x, 6}, 1});
        full.paint();
        x = x == 40 ? 100 : 40;
    }
}

void CaretMove(benchmark::State& state) {
    Session();
    FullField full;
    bool left = true;
    for (auto _ : state) {
        full.key(left ? platform::Key::Left : platform::Key::Right);
        full.paint();
        left = !left;
    }
}

// A letter typed at the end of 4,095 bytes, which fills the field.
void Typing(benchmark::State& state) {
    Session();
    FullField full;
    full.key(platform::Key::Backspace);
    for (auto _ : state) {
        full.field.dispatchTextInput({"x"});
        full.paint();
        state.PauseTiming();
        full.key(platform::Key::Backspace);
        full.paint();
        state.ResumeTiming();
    }
}

void Backspace(benchmark::State& state) {
    Session();
    FullField full;
    for (auto _ : state) {
        full.key(platform::Key::Backspace);
        full.paint();
        state.PauseTiming();
        full.field.dispatchTextInput({"x"});
        full.paint();
        state.ResumeTiming();
    }
}

BENCHMARK(Paint)->Unit(benchmark::kMicrosecond);
BENCHMARK(Click)->Unit(benchmark::kMicrosecond);
BENCHMARK(CaretMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(Typing)->Unit(benchmark::kMicrosecond);
BENCHMARK(Backspace)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
