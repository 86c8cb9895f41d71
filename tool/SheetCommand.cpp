// sheet: many levels in one PNG file, each drawn as render draws it, in name order, with its file
// name beneath it in the editor's font. A file that is not a level gets a cell saying why.
#include "drawing/GridArea.h"
#include "drawing/PictureCatalogue.h"
#include "level/IoError.h"
#include "level/LetterCase.h"
#include "level/LevelFile.h"
#include "level/LevelFolder.h"
#include "level/PathName.h"
#include "tool/ChangedLevels.h"
#include "tool/CommandLine.h"
#include "tool/Commands.h"
#include "tool/LabelFont.h"
#include "tool/PngWriter.h"
#include "tool/ProjectFiles.h"
#include "tool/SheetLayout.h"
#include "tool/ToolFiles.h"
#include "tool/ValueOptions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

namespace tool {

namespace {

constexpr std::uint32_t kBackground = 0x787878; // the editor's grey
constexpr std::uint32_t kLabelColour = 0xffffff;
// Fills the cell of a file that is not a level.
constexpr std::uint32_t kDamagedColour = 0x800000;
// The most pixels a sheet may have (three bytes each in memory).
constexpr std::int64_t kMaximumPixels = 500'000'000;

// The scale: "N" for N x N squares, "1/2" and "1/4" for averages of squares.
SheetScale ParseSheetScale(const std::optional<std::string>& text) {
    // No --scale means one to one, {times, over} = {1, 1}.
    if (!text)
        return {1, 1};
    // The fraction's third character is its divisor: "1/4" gives over 4.
    if (*text == "1/2" || *text == "1/4")
        return {1, (*text)[2] - '0'};
    int scale = 0;
    for (const char c : *text) {
        // Checking the value before each new digit keeps the int from overflowing.
        if (c < '0' || c > '9' || scale > kMaximumSheetScale)
            throw UsageError{"invalid scale '" + *text + "' (1 to 16, 1/2 or 1/4)"};
        scale = scale * 10 + (c - '0');
    }
    if (text->empty() || scale < 1 || scale > kMaximumSheetScale)
        throw UsageError{"invalid scale '" + *text + "' (1 to 16, 1/2 or 1/4)"};
    return {scale, 1};
}

std::optional<int> ParseColumns(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    int columns = 0;
    for (const char c : *text) {
        // The same guard for columns: once past 100000, another digit is refused before it could
        // overflow.
        if (c < '0' || c > '9' || columns > 100000)
            throw UsageError{"invalid number of columns '" + *text + "'"};
        columns = columns * 10 + (c - '0');
    }
    // An empty value or 0 columns is refused.
    if (text->empty() || columns < 1)
        throw UsageError{"invalid number of columns '" + *text + "'"};
    return columns;
}

// The operands' files: a folder stands for its level files (.pkr), the whole list in name
// order (ASCII letters compared as lower case, then byte order).
std::vector<std::string> SheetFiles(const std::vector<std::string>& operands) {
    std::vector<std::string> files;
    for (const std::string& operand : operands) {
        std::error_code error;
        // Standard input and anything that is not a folder, a name that does not exist included,
        // are kept as given, so reading them reports the problem later.
        if (operand == kStandardStream ||
            !std::filesystem::is_directory(level::PathOfName(operand), error)) {
            files.push_back(operand);
            continue;
        }
        try {
            // Folder and name are joined as paths and turned back into a name, so each entry can
            // be opened from the current folder.
            for (const std::string& name : level::ListLevelFiles(level::PathOfName(operand)))
                files.push_back(
                    level::NameOfPath(level::PathOfName(operand) / level::PathOfName(name)));
        } catch (const level::IoError& failure) {
            throw Failure{kTrouble, DisplayName(operand) + ": " + failure.what()};
        }
    }
    // Case-folded names decide first and exact bytes break ties, so "a.pkr" comes before "B.pkr",
    // and "A.pkr" before "a.pkr".
    std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        const std::string foldedA = level::FoldCase(a), foldedB = level::FoldCase(b);
        return foldedA != foldedB ? foldedA < foldedB : a < b;
    });
    return files;
}

// The level's picture, from its 16-bit pixels, into the sheet with its top-left corner at `at`.
void PlacePicture(RgbPicture& sheet, const platform::Bitmap& picture, SheetScale scale,
                  platform::Point at) {
    // The drawn size: a 200-pixel side at scale {3, 1} becomes 600, and at {1, 2} it becomes 100.
    const int width = picture.width() * scale.times / scale.over;
    const int height = picture.height() * scale.times / scale.over;
    const int over = scale.over, area = scale.over * scale.over;
    for (int y = 0; y < height; ++y) {
        // Pointer to the row's first pixel at column at.x; each pixel takes three bytes after it.
        unsigned char* out = sheet.at(at.x, at.y + y);
        for (int x = 0; x < width; ++x, out += 3) {
            // Enlarging repeats each source pixel: x / times picks its column.
            if (over == 1) {
                const platform::Rgb colour =
                    platform::RgbFromPixel(picture.pixel(x / scale.times, y / scale.times));
                out[0] = static_cast<unsigned char>(colour.red);
                out[1] = static_cast<unsigned char>(colour.green);
                out[2] = static_cast<unsigned char>(colour.blue);
                continue;
            }
            // Shrinking averages an over by over square: for 1/2, the four pixels from (2x, 2y) to
            // (2x + 1, 2y + 1).
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < over; ++dy)
                for (int dx = 0; dx < over; ++dx) {
                    const platform::Rgb colour =
                        platform::RgbFromPixel(picture.pixel(x * over + dx, y * over + dy));
                    sum[0] += colour.red;
                    sum[1] += colour.green;
                    sum[2] += colour.blue;
                }
            for (int channel = 0; channel < 3; ++channel)
                out[channel] = static_cast<unsigned char>((sum[channel] + area / 2) / area);
        }
    }
}

std::string LabelOf(const std::string& name) {
    // Only the file name is shown, so "levels/a.pkr" is labelled "a.pkr"; standard input keeps its
    // own name.
    return DisplayName(
        name == kStandardStream ? name : level::NameOfPath(level::PathOfName(name).filename()));
}

} // namespace

int Sheet(std::span<const std::string> given) {
    std::vector<std::string> words(given.begin(), given.end());
    // --changed and its value are taken out of the words before Parse sees them.
    const std::optional<std::string> changed = TakeValueOption(words, "changed");
    constexpr Option kOptions[] = {Option::Output, Option::Scale, Option::Columns};
    const Arguments arguments = Parse(words, kOptions);
    if (arguments.operands.empty() && !changed)
        throw UsageError{"missing level file or folder operand"};
    if (!arguments.operands.empty() && changed)
        throw UsageError{"--changed takes the levels from git: name no FILE or FOLDER"};
    const std::string& output = RequiredOutput(arguments);
    const SheetScale scale = ParseSheetScale(arguments.scale);
    const std::optional<int> columns = ParseColumns(arguments.columns);
    // The files named, or those git lists as changed (labelled by their paths in the repository).
    std::function<std::vector<unsigned char>(const std::string&)> read =
        [](const std::string& name) { return ReadInput(name, kLevelInputLimit); };
    // With --changed, both reading and labelling come from FindChangedLevels, and labels are the
    // repository paths unchanged.
    std::function<std::string(const std::string&)> labelOf = LabelOf;
    std::vector<std::string> files;
    if (changed) {
        ChangedLevels levels = FindChangedLevels(*changed);
        files = std::move(levels.paths);
        read = std::move(levels.read);
        labelOf = [](const std::string& path) { return path; };
        if (files.empty())
            throw Failure{kTrouble, *changed + ": no level files (.pkr) changed"};
    } else {
        files = SheetFiles(arguments.operands);
    }
    // Reached empty only without --changed, since that branch throws first, so operands.front()
    // exists here.
    if (files.empty())
        throw Failure{kTrouble,
                      DisplayName(arguments.operands.front()) + ": no level files (.pkr) there"};
    // The folders' levels count as inputs as much as the files named.
    RefuseOutputOverInput(output, files);

    const LabelFont font;
    const SheetLayout layout(static_cast<int>(files.size()), scale, font.lineHeight(), columns);
    // Each side alone first: their product may not fit in 64 bits.
    if (layout.width() > kMaximumPixels || layout.height() > kMaximumPixels ||
        layout.width() * layout.height() > kMaximumPixels)
        throw Failure{kTrouble, "the sheet would be " + std::to_string(layout.width()) + " x " +
                                    std::to_string(layout.height()) +
                                    " pixels, too large: give a smaller --scale or fewer levels"};
    const drawing::PictureCatalogue catalogue;
    const drawing::TilePictures pictures(catalogue);
    // Any file that is not a level turns the exit status into kFailure, yet the sheet is still
    // written.
    int status = kSuccess;
    // One row of cells at a time, each row's band from the margin above it; the last band also
    // holds the margin below the last row.
    const int width = static_cast<int>(layout.width());
    // The stream is sized for the whole sheet but fed one band at a time, so only one band is in
    // memory.
    RgbPngStream png(width, static_cast<int>(layout.height()));
    // The band is bandHeight + kSheetMargin rows tall so that the last row can also carry the
    // bottom margin.
    RgbPicture band(width, layout.bandHeight() + kSheetMargin, kBackground);
    for (int row = 0; row < layout.rows(); ++row) {
        // Sheet coordinates from the layout are made band-relative by subtracting top.
        const int top = row * layout.bandHeight();
        // The whole band is cleared for each row, as the previous row's cells would otherwise
        // stay.
        band.fill(0, 0, band.width, band.height, kBackground);
        // The last row may be short: 7 files in 3 columns give row 2 only index 6.
        const int end = std::min(static_cast<int>(files.size()), (row + 1) * layout.columns());
        for (int index = row * layout.columns(); index < end; ++index) {
            const std::string& name = files[index];
            const platform::Point at{layout.pictureAt(index).x, layout.pictureAt(index).y - top};
            std::optional<std::string> problem;
            std::vector<unsigned char> bytes;
            try {
                bytes = read(name);
                if (bytes.size() != level::kLevelFileSize)
                    problem = SizeProblem(bytes.size());
            } catch (const Failure& failure) {
                // Only the text after the last ": " is kept, the reason without the file name
                // before it.
                problem = failure.message.substr(failure.message.rfind(": ") + 2);
            }
            if (problem) {
                // The cell is filled with kDamagedColour and its reason drawn inside, inset 4
                // pixels from each side.
                band.fill(at.x, at.y, layout.pictureWidth(), layout.pictureHeight(),
                          kDamagedColour);
                font.draw(band, at.x + 4, at.y + 4, layout.pictureWidth() - 8,
                          "Not a level: " + *problem, kLabelColour);
                // The same reason goes to standard error for each such file.
                std::fputs((std::string(kProgram) + ": " + DisplayName(name) + ": " + *problem +
                            " (not a level)\n")
                               .c_str(),
                           stderr);
                status = kFailure;
            } else {
                const level::LevelGrid grid =
                    level::DecodeLevel(std::span<const unsigned char, level::kLevelFileSize>(
                        bytes.data(), bytes.size()));
                // The grid area comes at its own size, and PlacePicture scales it into the band.
                PlacePicture(band, drawing::DrawGridArea(catalogue, pictures, grid), scale, at);
            }
            const platform::Point label = layout.labelAt(index);
            // Each label is limited to its picture's width.
            font.draw(band, label.x, label.y - top, layout.pictureWidth(), labelOf(name),
                      kLabelColour);
        }
        // Each band sends bandHeight rows; the last also sends kSheetMargin, so the bottom margin
        // reaches the file.
        const int rows = layout.bandHeight() + (row + 1 == layout.rows() ? kSheetMargin : 0);
        png.write(std::span<const unsigned char>(band.rgb.data(),
                                                 static_cast<std::size_t>(rows) * band.width * 3));
    }
    // finish throws unless the bands together gave exactly layout.height() rows.
    WriteOutput(output, png.finish());
    return status;
}

} // namespace tool
