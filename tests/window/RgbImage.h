// Plain 24-bit pictures for the real-window tests: screenshots (binary PPM as ImageMagick's
// import writes it) and the editor's own BMP files, compared the way a 16-bit screen shows them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace window_test {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb black{0, 0, 0};

// Equal once both are rounded to RGB565, which is all a 16-bit screen can tell apart.
bool sameOnScreen(Rgb first, Rgb second);

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool contains(int pointX, int pointY) const {
        return pointX >= x && pointX < x + width && pointY >= y && pointY < y + height;
    }
};

class RgbImage {
public:
    RgbImage() = default;
    RgbImage(int width, int height, Rgb fill = black);

    int width() const { return columns; }
    int height() const { return rows; }
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * columns + x)]; }
    void set(int x, int y, Rgb colour) {
        pixels[static_cast<std::size_t>(y * columns + x)] = colour;
    }
    void fill(Rectangle area, Rgb colour);
    // Copies the whole picture with its top-left corner at (x, y), clipped to this image; pixels
    // of the transparent colour, if one is given, are left out.
    void draw(const RgbImage& picture, int x, int y, std::optional<Rgb> transparent = std::nullopt);

    // How many pixels of the area show the colour (compared as on a 16-bit screen).
    int count(Rectangle area, Rgb colour) const;

private:
    int columns = 0;
    int rows = 0;
    std::vector<Rgb> pixels;
};

// Binary PPM (P6) with 8- or 16-bit samples. Throws on anything else.
RgbImage readPpm(const std::filesystem::path& path);
void writePpm(const std::filesystem::path& path, const RgbImage& image);
// Uncompressed 24-bit BMP, bottom-up or top-down. Throws on anything else.
RgbImage readBmp(const std::filesystem::path& path);

// Whether the screenshot equals the expected picture (same size) as a 16-bit screen shows it,
// leaving out the given areas; on failure, says how many pixels differ and where.
testing::AssertionResult showsPicture(const RgbImage& screenshot, const RgbImage& expected,
                                      const std::vector<Rectangle>& leftOut = {});

} // namespace window_test
