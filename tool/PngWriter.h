// The one PNG writer of the project: 8-bit RGB pixels, rows from the top, as the bytes of a PNG
// file. Both the level tool's pictures and the icon build step write through it.
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace tool {

// `rgb` holds width * height * 3 bytes. Throws std::runtime_error when libpng fails and
// std::invalid_argument for a size that does not match.
std::vector<unsigned char> EncodeRgbPng(int width, int height, std::span<const unsigned char> rgb);

// The same picture given a band of rows at a time, so that a large one never has to be whole in
// memory. Throws as EncodeRgbPng does.
class RgbPngStream {
public:
    RgbPngStream(int width, int height);
    ~RgbPngStream();
    RgbPngStream(const RgbPngStream&) = delete;
    RgbPngStream& operator=(const RgbPngStream&) = delete;

    // Whole rows of width * 3 bytes, continuing from the last row written.
    void write(std::span<const unsigned char> rows);
    // The file's bytes, once all `height` rows are written.
    std::vector<unsigned char> finish();

private:
    class Encoder;
    std::unique_ptr<Encoder> m_encoder;
    int m_width;
    int m_height;
    int m_written = 0;
};

} // namespace tool
