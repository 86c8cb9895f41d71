// The cost of a frame, each beside a plain copy of what it shows in the same run: the frame of the
// whole screen (overlay, credits, composition and present of all 800 x 600 pixels) beside a
// memcpy of the 960,000-byte frame, and the frame after a click, which shows only the changed
// rectangle, beside a copy of that rectangle's rows between two 800 x 600 frames. Also the pieces
// a frame or a load is made of, and what SDL's framebuffer costs by itself. The editor runs on
// whatever video driver the environment gives SDL: on a 16-bit X display the picture is composed
// straight into SDL's window framebuffer, and a frame returns once the server has copied it (SDL
// waits for the server after each update); on the dummy driver (1024 x 768, 32-bit) it is
// composed apart and then converted.
#include "EditorSession.h"

#include "level/LevelGrid.h"
#include "pixels/Pixels.h"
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

// The rectangle's rows copied from one 800 x 600 16-bit frame into another, as a present of only
// that rectangle would have to move them at the least.
void RectangleCopy(benchmark::State& state, platform::Rect area) {
    const std::size_t stride = platform::kPictureSize.width;
    std::vector<platform::Pixel> from(kFrameBytes / sizeof(platform::Pixel), 0x5a5a);
    std::vector<platform::Pixel> to(kFrameBytes / sizeof(platform::Pixel), 0);
    const std::size_t rowBytes = sizeof(platform::Pixel) * static_cast<std::size_t>(area.width);
    for (auto _ : state) {
        for (int row = area.y; row < area.y + area.height; ++row) {
            const std::size_t first =
                stride * static_cast<std::size_t>(row) + static_cast<std::size_t>(area.x);
            std::memcpy(to.data() + first, from.data() + first, rowBytes);
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// The area a click on cell 100 changes: what the frame after it composes and presents.
platform::Rect ChangedAreaOfATile(bench::EditorSession& editor) {
    const drawing::TilePictures pictures(editor.mainWindow().pictures());
    screen::DrawTile(editor.mainWindow().canvas(), pictures, 2, 100);
    const platform::Rect area = editor.application().changedArea();
    editor.mainWindow().drawFrame();
    return area;
}

// The frame callback as the idle pass runs it after a click: one cell shows a new tile, then
// grid lines and credits over the canvas, and the changed part of the screen composed (canvas,
// panels) and shown.
void ChangedFrame(benchmark::State& state, bench::EditorSession& editor) {
    const drawing::TilePictures pictures(editor.mainWindow().pictures());
    level::TileType type = 1;
    for (auto _ : state) {
        screen::DrawTile(editor.mainWindow().canvas(), pictures, type, 100);
        type = type == 1 ? 2 : 1;
        editor.mainWindow().drawFrame();
    }
}

// The same callback when the whole screen has to be shown again, as when the program becomes
// the active one again or its window is uncovered: the event as the program gets it, then the
// frame; nothing on the screen has changed.
void WholeScreenFrame(benchmark::State& state, bench::EditorSession& editor) {
    for (auto _ : state) {
        editor.application().deliver(platform::ExposeEvent{});
        editor.mainWindow().drawFrame();
    }
}

// New, then the frame after it: the canvas drawn black everywhere, so that the overlay is drawn
// whole again and all of the canvas is composed and presented.
void FrameAfterNew(benchmark::State& state, bench::EditorSession& editor) {
    for (auto _ : state) {
        editor.mainWindow().newLevel({});
        editor.mainWindow().drawFrame();
    }
}

// What the display's framebuffer costs by itself: all 800 x 600 shown with nothing composed,
// and with a 960,000-byte picture copied in first (the least a frame writing every pixel does).
void PresentAlone(benchmark::State& state, bench::EditorSession& editor) {
    const platform::Rect screen{0, 0, platform::kPictureSize.width, platform::kPictureSize.height};
    for (auto _ : state)
        editor.application().display().present([](const platform::PixelTarget&, platform::Rect) {},
                                               {}, std::span<const platform::Rect>(&screen, 1));
}

void CopyAndPresent(benchmark::State& state, bench::EditorSession& editor) {
    const platform::Rect screen{0, 0, platform::kPictureSize.width, platform::kPictureSize.height};
    const platform::Bitmap picture(platform::kPictureSize.width, platform::kPictureSize.height,
                                   0x5a5a);
    for (auto _ : state)
        editor.application().display().present(
            [&](const platform::PixelTarget& target, platform::Rect area) {
                platform::CopyBitmap(target, {0, 0}, picture, area);
            },
            screen);
    // What this left in the framebuffer is not the editor's screen: show that again.
    editor.application().invalidate();
    editor.mainWindow().drawFrame();
}

// Only the overlay: the two colour-keyed pictures onto the back surface.
void Overlay(benchmark::State& state, bench::EditorSession& editor) {
    screen::Canvas& surface = editor.mainWindow().canvas();
    const drawing::PictureCatalogue& pictures = editor.mainWindow().pictures();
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
    const drawing::TilePictures pictures(editor.mainWindow().pictures());
    for (auto _ : state)
        screen::RedrawAllCells(editor.mainWindow().canvas(), pictures, grid);
}

// Handling a click on the grid: press and release routed through the application object to
// PlaceTile, which draws one tile; no frame.
void ClickOnGrid(benchmark::State& state, bench::EditorSession& editor) {
    platform::Application& application = editor.application();
    platform::Point at{31, 22};
    application.setPointerReader([&at] { return at; });
    int cell = 0;
    for (auto _ : state) {
        at = bench::CellCentre(cell);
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
        editor.mainWindow().chooseTileType(1, {});
        benchmark::AddCustomContext("framebuffer", editor.framebufferDescription());
        const platform::Rect tile = ChangedAreaOfATile(editor);
        benchmark::AddCustomContext("changed_area",
                                    std::to_string(tile.width) + "x" + std::to_string(tile.height));

        benchmark::RegisterBenchmark("Memcpy960000", Memcpy)->UseRealTime();
        benchmark::RegisterBenchmark("ChangedAreaCopy", RectangleCopy, tile)->UseRealTime();
        benchmark::RegisterBenchmark("ChangedFrame", ChangedFrame, std::ref(editor))->UseRealTime();
        benchmark::RegisterBenchmark("WholeScreenFrame", WholeScreenFrame, std::ref(editor))
            ->UseRealTime();
        benchmark::RegisterBenchmark("FrameAfterNew", FrameAfterNew, std::ref(editor))
            ->UseRealTime();
        benchmark::RegisterBenchmark("PresentAlone", PresentAlone, std::ref(editor))->UseRealTime();
        benchmark::RegisterBenchmark("CopyAndPresent", CopyAndPresent, std::ref(editor))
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
