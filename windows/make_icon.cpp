// Build-time tool: turns an uncompressed, bottom-up BMP file into a Windows icon file holding
// that one picture, fully opaque, for the program's resource.
//   make_icon INPUT.bmp OUTPUT.ico
// An icon's picture is the BMP's own header, palette and pixels without the file header, with
// the height doubled to make room for the transparency mask that follows the pixels (all zero:
// every pixel shown).

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t Read32(const Bytes& bytes, std::size_t at) {
    if (at + 4 > bytes.size())
        throw std::runtime_error("BMP file cut short");
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Write32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte)
        bytes[at + byte] = static_cast<unsigned char>(value >> (8 * byte));
}

Bytes IconFrom(const Bytes& bmp) {
    constexpr std::size_t kFileHeader = 14;
    if (bmp.size() < kFileHeader + 40 || bmp[0] != 'B' || bmp[1] != 'M')
        throw std::runtime_error("not a BMP file");
    const std::uint32_t width = Read32(bmp, 18);
    const auto height = static_cast<std::int32_t>(Read32(bmp, 22));
    const std::uint32_t bitsPerPixel = bmp[28] | bmp[29] << 8;
    const std::uint32_t compression = Read32(bmp, 30);
    if (height <= 0 || width == 0 || width > 256 || height > 256 || compression != 0)
        throw std::runtime_error("the icon must be an uncompressed bottom-up BMP up to 256x256");
    const std::uint32_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    const std::uint32_t pixelsEnd = Read32(bmp, 10) + rowBytes * static_cast<std::uint32_t>(height);
    if (pixelsEnd > bmp.size())
        throw std::runtime_error("BMP file cut short");

    Bytes picture(bmp.begin() + kFileHeader, bmp.begin() + pixelsEnd);
    const std::uint32_t maskBytes = (width + 31) / 32 * 4 * static_cast<std::uint32_t>(height);
    picture.insert(picture.end(), maskBytes, 0);
    Write32(picture, 8, static_cast<std::uint32_t>(2 * height));                     // biHeight
    Write32(picture, 20, rowBytes * static_cast<std::uint32_t>(height) + maskBytes); // biSizeImage

    Bytes icon;
    Put16(icon, 0); // reserved
    Put16(icon, 1); // an icon
    Put16(icon, 1); // one picture
    icon.push_back(static_cast<unsigned char>(width == 256 ? 0 : width));
    icon.push_back(static_cast<unsigned char>(height == 256 ? 0 : height));
    icon.push_back(bitsPerPixel < 8 ? static_cast<unsigned char>(1u << bitsPerPixel) : 0);
    icon.push_back(0);
    Put16(icon, 1); // planes
    Put16(icon, bitsPerPixel);
    Put32(icon, static_cast<std::uint32_t>(picture.size()));
    Put32(icon, 6 + 16); // the picture follows this one entry
    icon.insert(icon.end(), picture.begin(), picture.end());
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_icon INPUT.bmp OUTPUT.ico\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const Bytes icon = IconFrom(Bytes(std::istreambuf_iterator<char>(in), {}));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(icon.data()),
                  static_cast<std::streamsize>(icon.size()));
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "make_icon: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
