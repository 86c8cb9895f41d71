// Build tool: writes the program's icon picture (an uncompressed BMP, 8-bit with a palette or
// 24-bit) as a square PNG of the given size for the desktop's icon theme, each pixel taken from
// the nearest picture pixel, so that the menu shows the same picture as the window.
//   icon_png icon.bmp SIZE out.png

#include "tool/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgb {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // rows from the top

    // Rows are stored one after another, so callers must keep x below width and y below height.
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads `count` bytes at `at` as an unsigned little-endian number, starting from the last byte so
// that the first byte ends up lowest; bytes 36 00 00 00 give 54. Every field and pixel read goes
// through here, so a truncated file is reported wherever it runs short.
std::uint32_t LittleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
    if (at + static_cast<std::size_t>(count) > bytes.size())
        throw std::runtime_error("truncated BMP file");
    std::uint32_t value = 0;
    for (int index = count - 1; index >= 0; --index)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(index)];
    return value;
}

Picture ReadBmp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    // 54 bytes is the 14-byte file header plus a 40-byte info header, which holds every field read
    // below.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        throw std::runtime_error(path + " is not a BMP file");
    const std::uint32_t pixelOffset = LittleEndian(bytes, 10, 4);
    const std::uint32_t headerSize = LittleEndian(bytes, 14, 4);
    const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
    const std::uint32_t bitsPerPixel = LittleEndian(bytes, 28, 2);
    const std::uint32_t compression = LittleEndian(bytes, 30, 4);
    if (width <= 0 || height == 0 || compression != 0 || (bitsPerPixel != 8 && bitsPerPixel != 24))
        throw std::runtime_error(path + ": only uncompressed 8- and 24-bit BMP files are read");
    // A positive height means the rows are stored bottom-up; a negative one means top-down, and
    // its magnitude is the real height.
    const bool bottomUp = height > 0;
    Picture picture;
    picture.width = width;
    picture.height = bottomUp ? height : -height;
    // Each stored row is padded to a multiple of 4 bytes: a width of 5 at 24 bits is 15 bytes, (15
    // + 3) & ~3 gives 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel / 8 + 3) & ~3u;
    // The palette begins right after the 14-byte file header and the info header, whatever size
    // the info header says it is.
    const std::size_t palette = 14 + headerSize;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        // In a bottom-up file, picture row y is stored as row height - 1 - y.
        const std::size_t row = pixelOffset + rowBytes * (bottomUp ? picture.height - 1 - y : y);
        for (int x = 0; x < picture.width; ++x) {
            // At 24 bits a pixel is three bytes in the row itself; at 8 bits its one byte indexes
            // 4-byte palette entries instead.
            std::size_t colour = row + static_cast<std::size_t>(x) * 3;
            if (bitsPerPixel == 8)
                colour = palette + 4 * LittleEndian(bytes, row + static_cast<std::size_t>(x), 1);
            // Pixels and palette entries are both stored blue, green, red, so the little-endian
            // read puts red in the top byte.
            const std::uint32_t bgr = LittleEndian(bytes, colour, 3);
            picture.pixels[static_cast<std::size_t>(y * picture.width + x)] =
                Rgb{static_cast<unsigned char>(bgr >> 16), static_cast<unsigned char>(bgr >> 8),
                    static_cast<unsigned char>(bgr)};
        }
    }
    return picture;
}

void WriteScaledPng(const Picture& picture, int size, const std::string& path) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Nearest-neighbour sampling that rounds down: with a 32-pixel picture and size 64,
            // target x 0 and 1 both take source x 0. Because x < size, the index always stays
            // below the width.
            const Rgb& colour = picture.at(x * picture.width / size, y * picture.height / size);
            unsigned char* out = &rgb[(static_cast<std::size_t>(y) * size + x) * 3];
            out[0] = colour.red;
            out[1] = colour.green;
            out[2] = colour.blue;
        }
    }
    const std::vector<unsigned char> png = tool::EncodeRgbPng(size, size, rgb);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // The stream is closed before it is checked, so a failure while flushing also shows up as an
    // error.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: icon_png ICON.bmp SIZE OUT.png\n";
        // Exit code 2 means wrong usage; 1 means any failure caught below.
        return 2;
    }
    try {
        // std::stoi throws on text that does not start with a number, and the catch below reports
        // that like any other failure.
        const int size = std::stoi(argv[2]);
        if (size <= 0)
            throw std::runtime_error("the size must be positive");
        WriteScaledPng(ReadBmp(argv[1]), size, argv[3]);
    } catch (const std::exception& error) {
        std::cerr << "icon_png: " << error.what() << "\n";
        // Deletes whatever is at the output path, so no partial or earlier PNG is left behind
        // after a failure.
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
