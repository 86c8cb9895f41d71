/*
 * Turns rows of 8-bit RGB pixels into the bytes of a PNG file with libpng, either in one call
 * (EncodeRgbPng) or a band of rows at a time (RgbPngStream). PngEncoder owns libpng's write and
 * info structures and collects every byte libpng writes into a vector through onWrite. It also
 * turns a libpng error into a stored message and a longjmp. Each entry point sets its own setjmp
 * before calling libpng, so a failure lands there and is rethrown as std::runtime_error with that
 * message. A stream must be constructed, fed exactly height rows by write, then finished.
 */
#include "tool/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>
#include <string>

namespace tool {

namespace {

// libpng's write and info structures, freed whatever happens.
class PngEncoder {
public:
    PngEncoder() {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngEncoder::onError, nullptr);
        if (m_png)
            m_info = png_create_info_struct(m_png);
        if (!m_png || !m_info)
            throw std::runtime_error("PNG encoder cannot start");
    }
    ~PngEncoder() { png_destroy_write_struct(&m_png, &m_info); }
    // Copies are deleted because libpng holds this object's address as its io and error pointer,
    // and two copies would free the same structures twice.
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }
    std::vector<unsigned char>& bytes() { return m_bytes; }
    const std::string& error() const { return m_error; }

    static void onWrite(png_structp png, png_bytep data, png_size_t length) {
        auto* encoder = static_cast<PngEncoder*>(png_get_io_ptr(png));
        encoder->m_bytes.insert(encoder->m_bytes.end(), data, data + length);
    }
    static void onFlush(png_structp) {}

private:
    // libpng's error handler must not return; png_longjmp goes back to the most recent setjmp on
    // png_jmpbuf, with the message already stored for the throw there.
    static void onError(png_structp png, png_const_charp message) {
        static_cast<PngEncoder*>(png_get_error_ptr(png))->m_error = message;
        png_longjmp(png, 1);
    }

    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    std::vector<unsigned char> m_bytes;
    std::string m_error;
};

} // namespace

std::vector<unsigned char> EncodeRgbPng(int width, int height, std::span<const unsigned char> rgb) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        throw std::invalid_argument("PNG pixels do not match the picture's size");
    PngEncoder encoder;
    // The row pointers are made before the jump point so that nothing with a destructor is made
    // past a longjmp.
    std::vector<png_bytep> rows;
    // png_set_rows takes non-const row pointers, hence the const_cast; with width 10, row 2 starts
    // at byte 60 of the span.
    rows.reserve(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows.push_back(const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * width * 3));

    // setjmp gives 0 on the first pass; a later libpng error comes back here with a nonzero value,
    // and the stored message is thrown.
    if (setjmp(png_jmpbuf(encoder.png())))
        throw std::runtime_error("PNG encoder failed: " + encoder.error());
    png_set_write_fn(encoder.png(), &encoder, &PngEncoder::onWrite, &PngEncoder::onFlush);
    png_set_IHDR(encoder.png(), encoder.info(), static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(encoder.png(), encoder.info(), rows.data());
    png_write_png(encoder.png(), encoder.info(), PNG_TRANSFORM_IDENTITY, nullptr);
    return std::move(encoder.bytes());
}

// Declared only by name in the header, so the stream can hold the anonymous PngEncoder while the
// header stays free of libpng types.
class RgbPngStream::Encoder : public PngEncoder {};

RgbPngStream::RgbPngStream(int width, int height)
    : m_encoder(std::make_unique<Encoder>()), m_width(width), m_height(height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("PNG pixels do not match the picture's size");
    Encoder& encoder = *m_encoder;
    if (setjmp(png_jmpbuf(encoder.png())))
        throw std::runtime_error("PNG encoder failed: " + encoder.error());
    png_set_write_fn(encoder.png(), &encoder, &PngEncoder::onWrite, &PngEncoder::onFlush);
    png_set_IHDR(encoder.png(), encoder.info(), static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The header chunks are written here, so write can send rows straight after construction.
    png_write_info(encoder.png(), encoder.info());
}

RgbPngStream::~RgbPngStream() = default;

void RgbPngStream::write(std::span<const unsigned char> rows) {
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 3;
    // Partial rows and rows past the last are refused before libpng sees them: with height 10 and
    // 8 written, at most 2 more rows fit.
    if (rows.size() % rowBytes != 0 ||
        static_cast<std::size_t>(m_height - m_written) < rows.size() / rowBytes)
        throw std::invalid_argument("PNG pixels do not match the picture's size");
    Encoder& encoder = *m_encoder;
    const int count = static_cast<int>(rows.size() / rowBytes);
    // The jump point is set again in each call, because one set in an earlier call is gone once
    // that call has returned.
    if (setjmp(png_jmpbuf(encoder.png())))
        throw std::runtime_error("PNG encoder failed: " + encoder.error());
    for (int row = 0; row < count; ++row)
        png_write_row(encoder.png(), rows.data() + static_cast<std::size_t>(row) * rowBytes);
    m_written += count;
}

std::vector<unsigned char> RgbPngStream::finish() {
    if (m_written != m_height)
        throw std::invalid_argument("PNG pixels do not match the picture's size");
    Encoder& encoder = *m_encoder;
    if (setjmp(png_jmpbuf(encoder.png())))
        throw std::runtime_error("PNG encoder failed: " + encoder.error());
    png_write_end(encoder.png(), encoder.info());
    return std::move(encoder.bytes());
}

} // namespace tool
