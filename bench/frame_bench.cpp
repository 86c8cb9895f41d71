// The cost of one frame that changes the screen, beside a plain copy of a whole 800 x 600 x 16-bit
// frame (960,000 bytes) in the same run, and the pieces a frame or a load is made of. The editor
// runs on whatever video driver the environment gives SDL: on a 16-bit X display the picture is
// composed straight into the window's framebuffer; on the dummy driver (1024 x 768, 32-bit) it is
// composed apart and then converted.
#include "EditorSession.h"

#include "level/LevelGrid.h"
#include "platform/Pixels.h"
#include "screen/Tiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace {

constexpr std::size_t kFrameBytes =
    sizeof(platform::Pixel) * platform::kPictureSize.width * platform::kPictureSize.height;

void Memcpy(benchmark::State& state) {
    std::vector<unsigned char> from(kFrameBytes, 0x5a);
    std::vector<unsigned char> to(kFrameBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}

// The frame callback as the idle pass runs it after a click: one cell shows a new tile, then
// grid lines and credits over the canvas, and the changed part of the screen composed (canvas,
// panels) and shown.
void ChangedFrame(benchmark::State& state, bench::EditorSession& editor) {
    const screen::TilePictures pictures(editor.form().imageList());
    level::TileType type = 1;
    for (auto _ : state) {
        screen::DrawTile(editor.form().dxDraw(), pictures, type, 100);
        type = type == 1 ? 2 : 1;
        editor.form().DXTimerTimer(0);
    }
}

// The same callback when the whole screen has to be shown again (after New, a load, or when
// the program becomes the active one again).
void WholeScreenFrame(benchmark::State& state, bench::EditorSession& editor) {
    for (auto _ : state) {
        editor.application().invalidate();
        editor.form().DXTimerTimer(0);
    }
}

// Only the overlay: the two colour-keyed pictures onto the back surface.
void Overlay(benchmark::State& state, bench::EditorSession& editor) {
    screen::DXDraw& surface = editor.form().dxDraw();
    const screen::DXImageList& pictures = editor.form().imageList();
    const platform::Image& cells = pictures.find("cells");
    const platform::Image& author = pictures.find("Author");
    for (auto _ : state) {
        surface.draw(cells, {16, 11});
        surface.draw(author, {600, 380});
    }
}

// Only the composition: canvas and panels into an 800 x 600 picture in memory.
void Compose(benchmark::State& state, bench::EditorSession& editor) {
    platform::Bitmap picture(platform::kPictureSize.width, platform::kPictureSize.height);
    for (auto _ : state) {
        editor.application().compose(picture.target());
        benchmark::DoNotOptimize(picture);
    }
}

// All 264 cells hold a tile, as after loading a full level.
void RedrawAllCells(benchmark::State& state, bench::EditorSession& editor) {
    level::LevelGrid grid;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        grid.setCell(cell, 1 + cell % (level::kTileTypeCount - 1));
    const screen::TilePictures pictures(editor.form().imageList());
    for (auto _ : state)
        screen::RedrawAllCells(editor.form().dxDraw(), pictures, grid);
}

// Handling a click on the grid: press and release routed through the application object to
// PlaceTile, which draws one tile; no frame.
void ClickOnGrid(benchmark::State& state, bench::EditorSession& editor) {
    platform::Application& application = editor.application();
    platform::Point at{31, 22};
    application.setPointerReader([&at] { return at; });
    int cell = 0;
    for (auto _ : state) {
        at = {16 + 32 * (cell % 24) + 15, 11 + 23 * (cell / 24) + 11};
        application.deliver(platform::MouseButtonEvent{platform::ButtonAction::Press,
                                                       platform::MouseButton::Left, 0, at, 1});
        application.deliver(platform::MouseButtonEvent{platform::ButtonAction::Release,
                                                       platform::MouseButton::Left, 0, at, 1});
        cell = (cell + 1) % level::kCellCount;
    }
    application.setPointerReader({});
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        bench::EditorSession editor;
        editor.start();
        editor.form().typMouseDown(1, {});
        benchmark::AddCustomContext("framebuffer", editor.framebufferDescription());

        benchmark::RegisterBenchmark("Memcpy960000", Memcpy)->UseRealTime();
        benchmark::RegisterBenchmark("ChangedFrame", ChangedFrame, std::ref(editor))->UseRealTime();
        benchmark::RegisterBenchmark("WholeScreenFrame", WholeScreenFrame, std::ref(editor))
            ->UseRealTime();
        benchmark::RegisterBenchmark("Overlay", Overlay, std::ref(editor))->UseRealTime();
        benchmark::RegisterBenchmark("Compose", Compose, std::ref(editor))->UseRealTime();
        benchmark::RegisterBenchmark("RedrawAllCells", RedrawAllCells, std::ref(editor))
            ->UseRealTime();
        benchmark::RegisterBenchmark("ClickOnGrid", ClickOnGrid, std::ref(editor))->UseRealTime();
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frame_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
