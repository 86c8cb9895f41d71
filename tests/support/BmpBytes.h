// Small BMP files built in memory, for the tests that decode and draw pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A 4 x 3 BMP, 24-bit: row 0 white, black, white, black; rows 1 and 2 black but for (3, 2).
inline std::vector<unsigned char> SmallBmp() {
    const int width = 4;
    const int height = 3;
    const int rowBytes = 12;
    std::vector<unsigned char> file(54 + rowBytes * height, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int byte = 0; byte < 4; ++byte)
            file[at + byte] = static_cast<unsigned char>(value >> (8 * byte));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    file[26] = 1;
    file[28] = 24;
    const auto pixel = [&](int x, int y, unsigned char red, unsigned char green,
                           unsigned char blue) {
        const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * rowBytes + x * 3;
        file[at] = blue;
        file[at + 1] = green;
        file[at + 2] = red;
    };
    pixel(0, 0, 255, 255, 255);
    pixel(2, 0, 255, 255, 255);
    pixel(3, 2, 10, 200, 30);
    return file;
}

// A black 24-bit BMP of the given size (a width that needs no row padding: a multiple of 4).
inline std::vector<unsigned char> BlackBmp(int width, int height) {
    std::vector<unsigned char> file = SmallBmp();
    file.resize(54); // its header, with the sizes set below
    file.resize(54 + static_cast<std::size_t>(width) * 3 * height, 0);
    for (int byte = 0; byte < 4; ++byte) {
        file[2 + byte] = static_cast<unsigned char>(file.size() >> (8 * byte));
        file[18 + byte] = static_cast<unsigned char>(width >> (8 * byte));
        file[22 + byte] = static_cast<unsigned char>(height >> (8 * byte));
    }
    return file;
}
