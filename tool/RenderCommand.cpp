// render: the level's grid area as the editor shows it, as a PNG file.
#include "drawing/GridArea.h"
#include "drawing/PictureCatalogue.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/PngFile.h"
#include "tool/ToolFiles.h"

namespace tool {

namespace {

// Reads the scale digit by digit; when no scale is given it is 1.
int ParseScale(const std::optional<std::string>& text) {
    if (!text)
        return 1;
    int scale = 0;
    for (const char c : *text) {
        // Checking the value before each new digit keeps the int from overflowing: "170" is
        // refused at its last digit, with scale already 17.
        if (c < '0' || c > '9' || scale > kMaximumScale)
            throw UsageError{"invalid scale '" + *text + "' (1 to 16)"};
        scale = scale * 10 + (c - '0');
    }
    // Empty text and "0" are caught here, as the loop found no bad digit in them.
    if (text->empty() || scale < 1 || scale > kMaximumScale)
        throw UsageError{"invalid scale '" + *text + "' (1 to 16)"};
    return scale;
}

} // namespace

int Render(std::span<const std::string> words) {
    constexpr Option kOptions[] = {Option::Output, Option::Scale, Option::NoGrid};
    const Arguments arguments = Parse(words, kOptions);
    ExpectOperands(arguments, 1, "level file operand");
    const std::string& output = RequiredOutput(arguments);
    const int scale = ParseScale(arguments.scale);
    RefuseOutputOverInput(output, arguments.operands);
    const level::LevelGrid grid = ReadLevel(arguments.operands[0], kFailure);
    const drawing::PictureCatalogue catalogue;
    const drawing::TilePictures pictures(catalogue);
    const drawing::GridLines lines =
        arguments.noGrid ? drawing::GridLines::Hidden : drawing::GridLines::Shown;
    // The grid area is drawn at its own size and enlarged only while being encoded.
    WriteOutput(output, EncodePng(drawing::DrawGridArea(catalogue, pictures, grid, lines), scale));
    return kSuccess;
}

} // namespace tool
