/*
 * Decodes PNG bytes into an RgbImage with libpng's simplified API, asking for packed 8-bit RGB and
 * copying it pixel by pixel. readPng loads a file whole and passes it to decodePng, and any libpng
 * failure becomes a std::runtime_error carrying libpng's message.
 */
#include "PngPicture.h"

#include "ChildProcess.h"

#include <png.h>

#include <stdexcept>
#include <vector>

namespace tool_test {

window_test::RgbImage decodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(std::string("not a PNG file: ") + image.message);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error(std::string("PNG file cannot be read: ") + image.message);
    }
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    window_test::RgbImage picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are packed with no padding because finish_read was given a stride of 0: pixel
            // (2, 1) of a 4-wide picture starts at (1 * 4 + 2) * 3 = 18.
            const unsigned char* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            picture.set(x, y, {pixel[0], pixel[1], pixel[2]});
        }
    return picture;
}

window_test::RgbImage readPng(const std::filesystem::path& path) {
    return decodePng(window_test::readWholeFile(path));
}

} // namespace tool_test
