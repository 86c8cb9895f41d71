/*
 * Reads binary PPM and 24-bit BMP files into row-major RgbImage pictures, writes PPM back, and
 * edits or inspects rectangles of a picture. ByteReader walks the text header of a PPM, and
 * littleEndian reads the numeric fields of a BMP header. sameOnScreen is the one colour comparison
 * shared by draw's transparency, count and showsPicture, so each of them treats colours that
 * differ only below RGB565 precision as equal. RgbImage::at and set index the pixel vector
 * directly, so fill, draw and count clip coordinates to the image before calling them.
 */
#include "RgbImage.h"

#include "ChildProcess.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace window_test {
namespace {

// Holds a reference to the bytes, so the string must outlive the reader; position moves forward
// past each header token as it is read.
struct ByteReader {
    const std::string& bytes;
    std::size_t position = 0;

    void skipSpaceAndComments() {
        while (position < bytes.size()) {
            char next = bytes[position];
            // A comment runs from '#' to the end of its line; the newline itself is then skipped
            // as white space on the next pass.
            if (next == '#') {
                while (position < bytes.size() && bytes[position] != '\n') {
                    ++position;
                }
            } else if (std::isspace(static_cast<unsigned char>(next))) {
                ++position;
            } else {
                return;
            }
        }
    }

    // Reads an unsigned decimal after any space or comments and leaves position on the first
    // non-digit, so "  600 480" gives 600 and stops at the space before 480.
    int number() {
        skipSpaceAndComments();
        int value = 0;
        bool any = false;
        while (position < bytes.size() &&
               std::isdigit(static_cast<unsigned char>(bytes[position]))) {
            value = value * 10 + (bytes[position] - '0');
            ++position;
            any = true;
        }
        // A sign, a letter or the end of the file where a number should be makes the header
        // invalid.
        if (!any) {
            throw std::runtime_error("malformed PPM header");
        }
        return value;
    }
};

// Builds the value from the highest byte down, so the bytes 36 00 00 00 at offset give 54;
// bytes.at throws if the field runs past the end.
std::uint32_t littleEndian(const std::string& bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int index = size - 1; index >= 0; --index) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + index));
    }
    return value;
}

} // namespace

// Drops the low 3 bits of red and blue and the low 2 of green, so red 200 and 207 both become 25
// and match, while 199 becomes 24 and does not.
bool sameOnScreen(Rgb first, Rgb second) {
    return (first.red >> 3) == (second.red >> 3) && (first.green >> 2) == (second.green >> 2) &&
           (first.blue >> 3) == (second.blue >> 3);
}

RgbImage::RgbImage(int width, int height, Rgb fill)
    : columns(width), rows(height), pixels(static_cast<std::size_t>(width * height), fill) {}

// The area is clipped to the image, so a rectangle partly or wholly outside it changes only the
// pixels it overlaps.
void RgbImage::fill(Rectangle area, Rgb colour) {
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, rows); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, columns); ++x) {
            set(x, y, colour);
        }
    }
}

void RgbImage::draw(const RgbImage& picture, int x, int y, std::optional<Rgb> transparent) {
    for (int row = 0; row < picture.height(); ++row) {
        for (int column = 0; column < picture.width(); ++column) {
            int targetX = x + column;
            int targetY = y + row;
            if (targetX < 0 || targetY < 0 || targetX >= columns || targetY >= rows) {
                continue;
            }
            Rgb colour = picture.at(column, row);
            // Transparency uses the 16-bit comparison, so colours close to the transparent one are
            // left out too.
            if (transparent && sameOnScreen(colour, *transparent)) {
                continue;
            }
            set(targetX, targetY, colour);
        }
    }
}

int RgbImage::count(Rectangle area, Rgb colour) const {
    int found = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, rows); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, columns); ++x) {
            found += sameOnScreen(at(x, y), colour) ? 1 : 0;
        }
    }
    return found;
}

RgbImage readPpm(const std::filesystem::path& path) {
    std::string bytes = readWholeFile(path);
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') {
        throw std::runtime_error("not a binary PPM: " + path.string());
    }
    ByteReader reader{bytes, 2};
    int width = reader.number();
    int height = reader.number();
    int maximum = reader.number();
    // The format allows exactly one white-space byte here; skipSpaceAndComments could also consume
    // sample bytes whose values look like space or '#'.
    ++reader.position; // the single white space before the samples
    // A maximum above 255 means each sample is two bytes, high byte first.
    int sampleSize = maximum > 255 ? 2 : 1;
    std::size_t needed = static_cast<std::size_t>(width) * height * 3 * sampleSize;
    // A maximum of zero is rejected here before it can reach the division in sample.
    if (maximum <= 0 || maximum > 65535 || bytes.size() - reader.position < needed) {
        throw std::runtime_error("truncated PPM: " + path.string());
    }
    auto sample = [&](std::size_t index) {
        std::size_t offset = reader.position + index * sampleSize;
        int value = static_cast<unsigned char>(bytes[offset]);
        if (sampleSize == 2) {
            value = value * 256 + static_cast<unsigned char>(bytes[offset + 1]);
        }
        // Rescales to 0..255, rounding to nearest: with maximum 100, a sample of 50 gives (12750 +
        // 50) / 100 = 128.
        return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
    };
    RgbImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The index counts samples, and there are three per pixel.
            std::size_t index = (static_cast<std::size_t>(y) * width + x) * 3;
            image.set(x, y, {sample(index), sample(index + 1), sample(index + 2)});
        }
    }
    return image;
}

void writePpm(const std::filesystem::path& path, const RgbImage& image) {
    // Always writes 8-bit samples with maximum 255 and rows from the top, so readPpm reads the
    // file back unchanged.
    std::string bytes =
        "P6\n" + std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            Rgb colour = image.at(x, y);
            bytes += static_cast<char>(colour.red);
            bytes += static_cast<char>(colour.green);
            bytes += static_cast<char>(colour.blue);
        }
    }
    writeWholeFile(path, bytes);
}

RgbImage readBmp(const std::filesystem::path& path) {
    std::string bytes = readWholeFile(path);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        throw std::runtime_error("not a BMP: " + path.string());
    }
    // The fields sit at fixed offsets: pixel-data start at 10, width at 18, height at 22, bits per
    // pixel at 28, compression at 30.
    std::uint32_t pixelOffset = littleEndian(bytes, 10, 4);
    int width = static_cast<std::int32_t>(littleEndian(bytes, 18, 4));
    int height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
    std::uint32_t bitsPerPixel = littleEndian(bytes, 28, 2);
    std::uint32_t compression = littleEndian(bytes, 30, 4);
    if (bitsPerPixel != 24 || compression != 0 || width <= 0 || height == 0) {
        throw std::runtime_error("not an uncompressed 24-bit BMP: " + path.string());
    }
    // A positive height means the rows are stored from the bottom of the picture upward; a
    // negative one means top-down.
    bool bottomUp = height > 0;
    height = std::abs(height);
    // Each row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (bytes.size() < pixelOffset + stride * height) {
        throw std::runtime_error("truncated BMP: " + path.string());
    }
    RgbImage image(width, height);
    for (int row = 0; row < height; ++row) {
        int y = bottomUp ? height - 1 - row : row;
        for (int x = 0; x < width; ++x) {
            // The file stores each pixel as blue, green, red, so the bytes are reversed below.
            std::size_t offset = pixelOffset + row * stride + static_cast<std::size_t>(x) * 3;
            image.set(x, y,
                      {static_cast<std::uint8_t>(bytes[offset + 2]),
                       static_cast<std::uint8_t>(bytes[offset + 1]),
                       static_cast<std::uint8_t>(bytes[offset])});
        }
    }
    return image;
}

testing::AssertionResult showsPicture(const RgbImage& screenshot, const RgbImage& expected,
                                      const std::vector<Rectangle>& leftOut) {
    // A size mismatch fails at once, before any pixel is compared.
    if (screenshot.width() != expected.width() || screenshot.height() != expected.height()) {
        return testing::AssertionFailure()
               << "screenshot is " << screenshot.width() << "x" << screenshot.height()
               << ", expected " << expected.width() << "x" << expected.height();
    }
    int differing = 0;
    std::ostringstream examples;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (std::any_of(leftOut.begin(), leftOut.end(),
                            [&](const Rectangle& area) { return area.contains(x, y); })) {
                continue;
            }
            Rgb seen = screenshot.at(x, y);
            Rgb wanted = expected.at(x, y);
            if (sameOnScreen(seen, wanted)) {
                continue;
            }
            // Every differing pixel is counted, but only the first five in row order are described
            // in the message.
            if (++differing <= 5) {
                examples << " (" << x << "," << y << ") shows " << int(seen.red) << ","
                         << int(seen.green) << "," << int(seen.blue) << " instead of "
                         << int(wanted.red) << "," << int(wanted.green) << "," << int(wanted.blue)
                         << ";";
            }
        }
    }
    if (differing == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << differing << " pixels differ, for example" << examples.str();
}

} // namespace window_test
