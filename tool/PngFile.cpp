/*
 * Widens each 16-bit pixel to 8-bit RGB through platform::RgbFromPixel and repeats it as a scale
 * by scale square. The packed rows go to EncodeRgbPng, whose bytes are returned.
 */
#include "tool/PngFile.h"

#include "tool/PngWriter.h"

#include <stdexcept>
#include <string>

namespace tool {

std::vector<unsigned char> EncodePng(const platform::Bitmap& picture, int scale) {
    if (scale < 1 || scale > kMaximumScale)
        throw std::invalid_argument("scale outside 1 to " + std::to_string(kMaximumScale));
    const int width = picture.width() * scale, height = picture.height() * scale;
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const platform::Rgb colour =
                platform::RgbFromPixel(picture.pixel(x / scale, y / scale));
            rgb.push_back(static_cast<unsigned char>(colour.red));
            rgb.push_back(static_cast<unsigned char>(colour.green));
            rgb.push_back(static_cast<unsigned char>(colour.blue));
        }
    return EncodeRgbPng(width, height, rgb);
}

} // namespace tool
