// Checks the embedded pictures and font: their formats, the pictures whose pixels are fixed
// (grid overlay, palette frame, empty tile, cursor), the look of the textured tiles, and that
// the committed BMP files are what draw_assets draws.

#include "assets/Assets.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

// The components are ints and == is defaulted, so whole pictures compare pixel by pixel. The
// operator<< below lets gtest print a mismatched colour.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << '(' << colour.red << ", " << colour.green << ", " << colour.blue << ')';
}

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};

// An uncompressed 8- or 24-bit BMP with a BITMAPINFOHEADER, read into rows from the top.
struct Bitmap {
    // All four of these fields are read from the BITMAPINFOHEADER.
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<Rgb> palette;
    std::vector<int> indices; // palette index of each pixel (8-bit pictures only)
    // Pixels are stored row by row from the top, so At(x, y) reads index y * width + x. In a
    // 31-wide picture, (2, 1) is index 33.
    std::vector<Rgb> pixels;

    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    int IndexAt(int x, int y) const { return indices[static_cast<std::size_t>(y * width + x)]; }
};

// The value is built from the last byte to the first, so bytes 01 02 read as 0x0201. The range is
// checked before any byte is read, so a short span throws instead of reading past its end. count
// must be at most 4 to fit the result.
std::uint32_t ReadLittleEndian(std::span<const unsigned char> bytes, std::size_t offset,
                               int count) {
    if (offset + static_cast<std::size_t>(count) > bytes.size()) {
        throw std::runtime_error("BMP shorter than its headers");
    }
    std::uint32_t value = 0;
    for (int index = count - 1; index >= 0; --index) {
        value = (value << 8) | bytes[offset + static_cast<std::size_t>(index)];
    }
    return value;
}

// A BMP needs at least 54 bytes: a 14-byte file header followed by the 40-byte info header whose
// size field is checked below.
Bitmap ReadBmp(std::span<const unsigned char> bytes) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        throw std::runtime_error("not a BMP file");
    }
    // The size field at offset 2 must equal the whole span, so trailing or missing bytes are
    // refused.
    if (ReadLittleEndian(bytes, 2, 4) != bytes.size()) {
        throw std::runtime_error("BMP file size field does not match");
    }
    const std::uint32_t pixelOffset = ReadLittleEndian(bytes, 10, 4);
    // Offset 14 holds the info header size, which must be 40. Offset 26 holds the planes, which
    // must be 1. Offset 30 holds the compression, which must be 0.
    if (ReadLittleEndian(bytes, 14, 4) != 40 || ReadLittleEndian(bytes, 26, 2) != 1 ||
        ReadLittleEndian(bytes, 30, 4) != 0) {
        throw std::runtime_error("not an uncompressed BMP with a BITMAPINFOHEADER");
    }
    Bitmap bitmap;
    bitmap.width = static_cast<int>(ReadLittleEndian(bytes, 18, 4));
    bitmap.height = static_cast<int>(ReadLittleEndian(bytes, 22, 4));
    bitmap.bitsPerPixel = static_cast<int>(ReadLittleEndian(bytes, 28, 2));
    // The height is read unsigned and then cast, so a top-down file's negative height turns
    // negative here and is refused.
    if (bitmap.width <= 0 || bitmap.height <= 0) {
        throw std::runtime_error("BMP is not stored bottom-up");
    }
    if (bitmap.bitsPerPixel == 8) {
        std::uint32_t colours = ReadLittleEndian(bytes, 46, 4);
        // A colours-used field of 0 means a full 256-entry table.
        colours = colours == 0 ? 256 : colours;
        for (std::uint32_t entry = 0; entry < colours; ++entry) {
            // Palette entries follow the 54 header bytes, four bytes each, blue first. So offset +
            // 2 holds red and offset holds blue.
            const std::size_t offset = 54 + entry * 4;
            bitmap.palette.push_back({static_cast<int>(ReadLittleEndian(bytes, offset + 2, 1)),
                                      static_cast<int>(ReadLittleEndian(bytes, offset + 1, 1)),
                                      static_cast<int>(ReadLittleEndian(bytes, offset, 1))});
        }
    } else if (bitmap.bitsPerPixel != 24) {
        throw std::runtime_error("BMP is neither 8 nor 24 bits per pixel");
    }
    // Each stored row is padded to a multiple of 4 bytes. A 31-wide 24-bit row holds 93 bytes of
    // data: (744 + 31) / 32 = 24 words, so 96 bytes. A 769-wide 8-bit row is 772 bytes.
    const std::size_t rowSize =
        ((static_cast<std::size_t>(bitmap.width * bitmap.bitsPerPixel) + 31) / 32) * 4;
    if (pixelOffset + rowSize * static_cast<std::size_t>(bitmap.height) > bytes.size()) {
        throw std::runtime_error("BMP pixel data is cut short");
    }
    for (int y = 0; y < bitmap.height; ++y) {
        // Rows are stored bottom-up, so top row 0 is read from the last stored row.
        const std::size_t row =
            pixelOffset + rowSize * static_cast<std::size_t>(bitmap.height - 1 - y);
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.bitsPerPixel == 8) {
                const int index = bytes[row + static_cast<std::size_t>(x)];
                if (static_cast<std::size_t>(index) >= bitmap.palette.size()) {
                    throw std::runtime_error("BMP pixel outside its palette");
                }
                bitmap.indices.push_back(index);
                bitmap.pixels.push_back(bitmap.palette[static_cast<std::size_t>(index)]);
            } else {
                const std::size_t pixel = row + static_cast<std::size_t>(x) * 3;
                // Each 24-bit pixel is stored as blue, green, red, and is put back in red, green,
                // blue order.
                bitmap.pixels.push_back({bytes[pixel + 2], bytes[pixel + 1], bytes[pixel]});
            }
        }
    }
    return bitmap;
}

// An empty span from Find means the name is not embedded, and that is reported as its own error
// rather than as a bad BMP.
Bitmap ReadEmbedded(const std::string& name) {
    const std::span<const unsigned char> bytes = assets::Find(name);
    if (bytes.empty()) {
        throw std::runtime_error(name + " is not embedded");
    }
    return ReadBmp(bytes);
}

TEST(EmbeddedAssets, EveryPictureHasItsSizeAndFormatAndNothingElseIsEmbedded) {
    struct Expected {
        std::string name;
        int width;
        int height;
        int bitsPerPixel;
    };
    const std::vector<Expected> pictures{
        {"author.bmp", 123, 123, 24}, {"cells.bmp", 769, 255, 8}, {"cur.bmp", 31, 22, 24},
        {"typ0.bmp", 31, 22, 24},     {"typ1.bmp", 31, 22, 24},   {"typ2.bmp", 31, 22, 24},
        {"typ3.bmp", 31, 22, 24},     {"typ4.bmp", 31, 22, 24},   {"nw.bmp", 42, 31, 24},
        {"loa.bmp", 42, 31, 24},      {"sav.bmp", 42, 31, 24},    {"ext.bmp", 42, 31, 24},
        {"back.bmp", 197, 198, 24},   {"clos.bmp", 25, 21, 24},   {"cursor.bmp", 32, 32, 8},
        {"icon.bmp", 32, 32, 8},
    };
    // The font is the only expected asset that is not a picture.
    std::set<std::string> expectedNames{"DejaVuSans.ttf"};
    for (const Expected& picture : pictures) {
        SCOPED_TRACE(picture.name);
        expectedNames.insert(picture.name);
        const Bitmap bitmap = ReadEmbedded(picture.name);
        EXPECT_EQ(bitmap.width, picture.width);
        EXPECT_EQ(bitmap.height, picture.height);
        EXPECT_EQ(bitmap.bitsPerPixel, picture.bitsPerPixel);
        if (bitmap.bitsPerPixel == 8) {
            // Every 8-bit picture must carry a full 256-entry palette.
            EXPECT_EQ(bitmap.palette.size(), 256u);
        }
    }
    std::set<std::string> embeddedNames;
    for (const assets::Asset& asset : assets::All()) {
        embeddedNames.insert(std::string(asset.name));
    }
    // Comparing whole sets fails on any extra embedded asset as well as on any missing one.
    EXPECT_EQ(embeddedNames, expectedNames);
    EXPECT_TRUE(assets::Find("missing.bmp").empty());
    EXPECT_TRUE(assets::Find("CELLS.BMP").empty()) << "names are matched exactly";
}

TEST(EmbeddedAssets, PicturesWithFixedPixelsMatchEveryPixel) {
    constexpr Rgb gridLine{145, 145, 145};
    constexpr Rgb frame{255, 122, 122};
    struct Expected {
        std::string name;
        std::function<Rgb(int x, int y)> colourAt;
    };
    const std::vector<Expected> pictures{
        {"cells.bmp",
         [](int x, int y) { return x % 32 == 0 || (y % 23 == 0 && y <= 253) ? gridLine : black; }},
        {"cur.bmp",
         [](int x, int y) { return x == 0 || y == 0 || x == 30 || y == 21 ? frame : black; }},
        {"typ0.bmp", [](int, int) { return black; }},
    };
    for (const Expected& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const Bitmap bitmap = ReadEmbedded(picture.name);
        int wrong = 0;
        // At most five wrong pixels are reported per picture, so one bad picture does not flood
        // the output.
        for (int y = 0; y < bitmap.height && wrong < 5; ++y) {
            for (int x = 0; x < bitmap.width && wrong < 5; ++x) {
                if (bitmap.At(x, y) != picture.colourAt(x, y)) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << bitmap.At(x, y)
                                  << ", expected " << picture.colourAt(x, y);
                    ++wrong;
                }
            }
        }
    }
    // The overlay is drawn with black see-through; black must be its palette's first entry.
    EXPECT_EQ(ReadEmbedded("cells.bmp").palette[0], black);
}

TEST(EmbeddedAssets, TileTexturesAreNeverBlackAndDifferInColour) {
    std::vector<std::array<double, 3>> means;
    // The textures compared are typ1 to typ4. typ0 is the plain black one checked above.
    for (const std::string name : {"typ1.bmp", "typ2.bmp", "typ3.bmp", "typ4.bmp"}) {
        SCOPED_TRACE(name);
        const Bitmap bitmap = ReadEmbedded(name);
        std::array<double, 3> sum{};
        std::set<std::tuple<int, int, int>> colours;
        for (const Rgb& pixel : bitmap.pixels) {
            // A near-black pixel would read as a hole in the level, an empty cell.
            ASSERT_GT(pixel.red + pixel.green + pixel.blue, 30) << pixel;
            sum[0] += pixel.red;
            sum[1] += pixel.green;
            sum[2] += pixel.blue;
            colours.insert({pixel.red, pixel.green, pixel.blue});
        }
        EXPECT_GT(colours.size(), 16u) << "a texture, not a flat colour";
        for (double& channel : sum) {
            // Dividing by the pixel count turns each channel's sum into its mean.
            channel /= static_cast<double>(bitmap.pixels.size());
        }
        means.push_back(sum);
    }
    // Four textures give six pairs. The mean colours of each pair must be more than 20 apart as a
    // straight-line distance in RGB. first + 1 names the picture, because typ1 sits at index 0.
    for (std::size_t first = 0; first < means.size(); ++first) {
        for (std::size_t second = first + 1; second < means.size(); ++second) {
            double squared = 0;
            for (std::size_t channel = 0; channel < 3; ++channel) {
                const double difference = means[first][channel] - means[second][channel];
                squared += difference * difference;
            }
            EXPECT_GT(std::sqrt(squared), 20.0)
                << "typ" << first + 1 << " and typ" << second + 1 << " look alike";
        }
    }
}

TEST(EmbeddedAssets, CursorIsAnOutlinedArrowInTheTopLeftBoxWithItsTipAtTheOrigin) {
    const Bitmap cursor = ReadEmbedded("cursor.bmp");
    ASSERT_EQ(cursor.bitsPerPixel, 8);
    // Palette index 0 is magenta for see-through, 1 is black and 2 is white. The loop below tests
    // indices, not colours.
    EXPECT_EQ(cursor.palette[0], (Rgb{255, 0, 255})) << "see-through";
    EXPECT_EQ(cursor.palette[1], black);
    EXPECT_EQ(cursor.palette[2], white);
    constexpr int transparent = 0;
    constexpr int outline = 1;
    constexpr int fill = 2;
    EXPECT_EQ(cursor.IndexAt(0, 0), outline) << "the hot spot is the tip";
    int right = 0;
    int bottom = 0;
    int filled = 0;
    for (int y = 0; y < cursor.height; ++y) {
        for (int x = 0; x < cursor.width; ++x) {
            const int index = cursor.IndexAt(x, y);
            ASSERT_TRUE(index == transparent || index == outline || index == fill)
                << "(" << x << ", " << y << ")";
            if (index == transparent) {
                continue;
            }
            // right and bottom end as the largest x and y of any pixel that is not see-through, so
            // the arrow fills a box starting at (0, 0).
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            if (index == fill) {
                ++filled;
                // White never meets see-through by a side: the black outline is closed.
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    // The nx >= 0 and ny >= 0 tests guard the left and top edges for white pixels
                    // on column or row 0.
                    const int nx = x + dx;
                    const int ny = y + dy;
                    EXPECT_TRUE(nx >= 0 && ny >= 0 && cursor.IndexAt(nx, ny) != transparent)
                        << "white (" << x << ", " << y << ") is not outlined";
                }
            }
        }
    }
    EXPECT_EQ(right, 13) << "the arrow is 14 pixels wide";
    EXPECT_EQ(bottom, 12) << "the arrow is 13 pixels high";
    EXPECT_GT(filled, 20);
}

TEST(EmbeddedAssets, CloseButtonCornersMatchThePanelFaceBehindIt) {
    // Both are drawn opaque, the button at (164, 170) on the panel's back picture.
    const Bitmap back = ReadEmbedded("back.bmp");
    const Bitmap close = ReadEmbedded("clos.bmp");
    // The four corners of the 25 by 21 button must equal the back picture's pixels at (164 + x,
    // 170 + y).
    for (const auto& [x, y] : {std::pair{0, 0}, {24, 0}, {0, 20}, {24, 20}}) {
        EXPECT_EQ(close.At(x, y), back.At(164 + x, 170 + y)) << "(" << x << ", " << y << ")";
    }
}

TEST(EmbeddedAssets, FontIsATrueTypeFile) {
    const std::span<const unsigned char> font = assets::Find("DejaVuSans.ttf");
    ASSERT_GT(font.size(), 100'000u);
    // The header's bytes 00 01 00 00 read little-endian give 0x00000100.
    EXPECT_EQ(ReadLittleEndian(font, 0, 4), 0x00000100u) << "version 1.0 of the sfnt header";
}

TEST(EmbeddedAssets, CommittedPicturesAreWhatDrawAssetsDraws) {
    const testsupport::TemporaryFolder scratch("pelkar-draw-assets");
    const std::filesystem::path folder = scratch.path();
    // Both the program path, a build-time definition, and the folder are wrapped in single quotes
    // for the shell, and std::system returning 0 means the program succeeded.
    const std::string command =
        std::string("'") + DRAW_ASSETS_PROGRAM + "' '" + folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::set<std::string> drawn;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        drawn.insert(name);
        // Each drawn file is compared byte for byte with the embedded asset of the same name. A
        // name that is not embedded gives an empty span, so a non-empty drawing fails.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                               std::istreambuf_iterator<char>()};
        const std::span<const unsigned char> embedded = assets::Find(name);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), embedded.begin(), embedded.end()))
            << name << " differs from the program's drawing: run draw_assets again";
    }
    // Only embedded .bmp names are collected, so the font is left out, and the drawn set must
    // match these names exactly.
    std::set<std::string> embedded;
    for (const assets::Asset& asset : assets::All()) {
        if (asset.name.ends_with(".bmp")) {
            embedded.insert(std::string(asset.name));
        }
    }
    EXPECT_EQ(drawn, embedded);
}

} // namespace
