#include "tool/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>
#include <string>

namespace tool {

namespace {

// libpng's write and info structures, freed whatever happens.
class PngWriter {
public:
    PngWriter() {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngWriter::onError, nullptr);
        if (m_png)
            m_info = png_create_info_struct(m_png);
        if (!m_png || !m_info)
            throw std::runtime_error("PNG encoder cannot start");
    }
    ~PngWriter() { png_destroy_write_struct(&m_png, &m_info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }
    std::vector<unsigned char>& bytes() { return m_bytes; }
    const std::string& error() const { return m_error; }

    static void onWrite(png_structp png, png_bytep data, png_size_t length) {
        auto* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
        writer->m_bytes.insert(writer->m_bytes.end(), data, data + length);
    }
    static void onFlush(png_structp) {}

private:
    static void onError(png_structp png, png_const_charp message) {
        static_cast<PngWriter*>(png_get_error_ptr(png))->m_error = message;
        png_longjmp(png, 1);
    }

    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    std::vector<unsigned char> m_bytes;
    std::string m_error;
};

std::vector<unsigned char> WidenedRow(const platform::Bitmap& picture, int y, int scale) {
    std::vector<unsigned char> row;
    row.reserve(static_cast<std::size_t>(picture.width()) * scale * 3);
    for (int x = 0; x < picture.width(); ++x) {
        const platform::Rgb colour = platform::RgbFromPixel(picture.pixel(x, y));
        for (int copy = 0; copy < scale; ++copy) {
            row.push_back(static_cast<unsigned char>(colour.red));
            row.push_back(static_cast<unsigned char>(colour.green));
            row.push_back(static_cast<unsigned char>(colour.blue));
        }
    }
    return row;
}

} // namespace

std::vector<unsigned char> EncodePng(const platform::Bitmap& picture, int scale) {
    if (scale < 1 || scale > kMaximumScale)
        throw std::invalid_argument("scale outside 1 to " + std::to_string(kMaximumScale));
    PngWriter writer;
    // Rows are made before the jump point so that nothing with a destructor lives past a longjmp.
    std::vector<std::vector<unsigned char>> rows;
    rows.reserve(static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        rows.push_back(WidenedRow(picture, y, scale));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < picture.height(); ++y)
        for (int copy = 0; copy < scale; ++copy)
            rowPointers.push_back(rows[static_cast<std::size_t>(y)].data());

    if (setjmp(png_jmpbuf(writer.png())))
        throw std::runtime_error("PNG encoder failed: " + writer.error());
    png_set_write_fn(writer.png(), &writer, &PngWriter::onWrite, &PngWriter::onFlush);
    png_set_IHDR(writer.png(), writer.info(), static_cast<png_uint_32>(picture.width() * scale),
                 static_cast<png_uint_32>(picture.height() * scale), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(writer.png(), writer.info(), rowPointers.data());
    png_write_png(writer.png(), writer.info(), PNG_TRANSFORM_IDENTITY, nullptr);
    return std::move(writer.bytes());
}

} // namespace tool
