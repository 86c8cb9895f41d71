// Draws every picture of the editor (tiles, grid overlay, buttons, file panel, credits picture,
// mouse cursor and window icon) and writes them as uncompressed BMP files into the folder named
// on the command line. The output is committed beside this file; after changing a picture here,
// draw them again with
//   cmake --build build --target draw_assets && build/assets/draw_assets assets

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Colour&) const = default;
};

Colour MakeColour(int red, int green, int blue) {
    return {std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)};
}

Colour Brighten(Colour colour, int amount) {
    return MakeColour(colour.red + amount, colour.green + amount, colour.blue + amount);
}

Colour Mix(Colour from, Colour to, double amount) {
    amount = std::clamp(amount, 0.0, 1.0);
    auto channel = [amount](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * amount));
    };
    return MakeColour(channel(from.red, to.red), channel(from.green, to.green),
                      channel(from.blue, to.blue));
}

constexpr Colour black{0, 0, 0};
constexpr Colour white{255, 255, 255};

class Picture {
public:
    Picture(int width, int height, Colour fill = black)
        : width_(width), height_(height),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Colour Get(int x, int y) const { return pixels_[Index(x, y)]; }

    void Set(int x, int y, Colour colour) {
        if (Contains(x, y)) {
            pixels_[Index(x, y)] = colour;
        }
    }

    // Lays `colour` over the pixel with the given opacity (0 keeps it, 1 replaces it).
    void Blend(int x, int y, Colour colour, double opacity) {
        if (Contains(x, y)) {
            Set(x, y, Mix(Get(x, y), colour, opacity));
        }
    }

    void FillRectangle(int left, int top, int width, int height, Colour colour) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                Set(x, y, colour);
            }
        }
    }

    Picture Crop(int left, int top, int width, int height) const {
        Picture part(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                part.Set(x, y, Get(left + x, top + y));
            }
        }
        return part;
    }

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

// SplitMix64: small, fast and the same on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint32_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t mixed = state_;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((mixed ^ (mixed >> 31)) >> 32);
    }

    // A whole number from `low` to `high`, both included.
    int Between(int low, int high) {
        return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1));
    }

    bool Chance(int oneIn) { return Next() % static_cast<std::uint32_t>(oneIn) == 0; }

private:
    std::uint64_t state_;
};

// Paints every pixel for which `inside(x, y)` holds with `paint(x, y)`, and gives the pixels that
// are not inside but touch an inside pixel (by side or corner) the outline colour.
template <typename Inside, typename Paint>
void DrawOutlined(Picture& picture, Inside inside, Paint paint, Colour outline) {
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            if (inside(x, y)) {
                picture.Set(x, y, paint(x, y));
                continue;
            }
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    touches = inside(x + dx, y + dy);
                }
            }
            if (touches) {
                picture.Set(x, y, outline);
            }
        }
    }
}

// How much of the pixel at (x, y) a shape given on continuous coordinates covers, from 4 × 4
// samples; pixel (x, y) spans x to x + 1.
template <typename Inside> double Coverage(Inside inside, int x, int y) {
    int hits = 0;
    for (int sampleY = 0; sampleY < 4; ++sampleY) {
        for (int sampleX = 0; sampleX < 4; ++sampleX) {
            if (inside(x + (sampleX + 0.5) / 4.0, y + (sampleY + 0.5) / 4.0)) {
                ++hits;
            }
        }
    }
    return hits / 16.0;
}

double DistanceToSegment(double x, double y, double fromX, double fromY, double toX, double toY) {
    const double alongX = toX - fromX;
    const double alongY = toY - fromY;
    const double t = std::clamp(((x - fromX) * alongX + (y - fromY) * alongY) /
                                    (alongX * alongX + alongY * alongY),
                                0.0, 1.0);
    const double offsetX = x - (fromX + t * alongX);
    const double offsetY = y - (fromY + t * alongY);
    return std::sqrt(offsetX * offsetX + offsetY * offsetY);
}

// Where a pixel lies in a box (left, top)-(right, bottom): `ring` counts pixels in from the box's
// edge, and `lit` tells the top and left sides of that ring (the lit sides of a raised edge) from
// the bottom and right ones; the top-right and bottom-left corners count as unlit.
struct RingPlace {
    int ring;
    bool lit;
};

RingPlace PlaceInBox(int x, int y, int left, int top, int right, int bottom) {
    const int ring = std::min({x - left, y - top, right - x, bottom - y});
    const bool onTop = y - top == ring;
    const bool onLeft = x - left == ring;
    const bool onBottomOrRight = bottom - y == ring || right - x == ring;
    return {ring, (onTop || onLeft) && (!onBottomOrRight || (onTop && onLeft))};
}

// ---- Pixel lettering ------------------------------------------------------------------------

struct Glyph {
    char letter;
    std::array<std::string_view, 7> rows;
};

constexpr std::array glyphs{
    Glyph{'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    Glyph{'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    Glyph{'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    Glyph{'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    Glyph{'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    Glyph{'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    Glyph{'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    Glyph{'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    Glyph{'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    Glyph{'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    Glyph{'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};
constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;

const Glyph* FindGlyph(char letter) {
    for (const Glyph& glyph : glyphs) {
        if (glyph.letter == letter) {
            return &glyph;
        }
    }
    return nullptr; // spaces and unknown letters leave a gap
}

int TextWidth(std::string_view text, int scale, int spacing) {
    return static_cast<int>(text.size()) * (glyphWidth * scale + spacing) - spacing;
}

// Writes `text` in the 5 × 7 pixel letters, each letter pixel `scale` pixels square, with a one
// pixel outline; `paint(row)` colours a letter pixel by its height in the line (0 top, 1 bottom).
template <typename Paint>
void DrawText(Picture& picture, std::string_view text, int left, int top, int scale, int spacing,
              Paint paint, Colour outline) {
    std::vector<bool> mask(static_cast<std::size_t>(picture.Width() * picture.Height()), false);
    for (std::size_t index = 0; index < text.size(); ++index) {
        const Glyph* glyph = FindGlyph(text[index]);
        if (glyph == nullptr) {
            continue;
        }
        const int glyphLeft = left + static_cast<int>(index) * (glyphWidth * scale + spacing);
        for (int row = 0; row < glyphHeight * scale; ++row) {
            for (int column = 0; column < glyphWidth * scale; ++column) {
                const int x = glyphLeft + column;
                const int y = top + row;
                if (glyph->rows[row / scale][column / scale] == '#' && picture.Contains(x, y)) {
                    mask[static_cast<std::size_t>(y * picture.Width() + x)] = true;
                }
            }
        }
    }
    const double lineHeight = glyphHeight * scale - 1;
    DrawOutlined(
        picture,
        [&](int x, int y) {
            return picture.Contains(x, y) &&
                   mask[static_cast<std::size_t>(y * picture.Width() + x)];
        },
        [&](int, int y) { return paint((y - top) / lineHeight); }, outline);
}

// ---- Tiles ----------------------------------------------------------------------------------
// A tile is 31 × 22 and is drawn at a cell origin; the grid overlay covers its top row and left
// column, and one black pixel separates its right and bottom edges from the next grid line. So
// every tile is shaded for the visible area from (1, 1) to (30, 21).

constexpr int tileWidth = 31;
constexpr int tileHeight = 22;

Picture DrawCursorTile() {
    Picture tile(tileWidth, tileHeight, black);
    constexpr Colour frame{255, 122, 122};
    for (int x = 0; x < tileWidth; ++x) {
        tile.Set(x, 0, frame);
        tile.Set(x, tileHeight - 1, frame);
    }
    for (int y = 0; y < tileHeight; ++y) {
        tile.Set(0, y, frame);
        tile.Set(tileWidth - 1, y, frame);
    }
    return tile;
}

// Orange-brown bricks in three courses, laid in running bond.
Picture DrawBrickTile() {
    Random random(0x0B51C4);
    constexpr Colour mortar{118, 92, 74};
    Picture tile(tileWidth, tileHeight, mortar);
    for (int y = 0; y < tileHeight; ++y) {
        for (int x = 0; x < tileWidth; ++x) {
            tile.Set(x, y, Brighten(mortar, random.Between(-10, 8)));
        }
    }
    struct Course {
        int top;
        std::vector<int> joints; // mortar columns; a brick lies between two of them
    };
    const std::array<Course, 3> courses{Course{1, {0, 15, 31}}, Course{8, {0, 7, 23, 31}},
                                        Course{15, {0, 15, 31}}};
    constexpr int brickHeight = 6;
    for (const Course& course : courses) {
        for (std::size_t joint = 0; joint + 1 < course.joints.size(); ++joint) {
            const int left = course.joints[joint] + 1;
            const int right = course.joints[joint + 1] - 1;
            // One draw per statement: the order in which arguments are worked out is not fixed,
            // and the same seed must give the same bricks with every compiler.
            const int redness = 172 + random.Between(-16, 16);
            const int green = redness * 52 / 100 + random.Between(-6, 6);
            const int blue = redness * 27 / 100 + random.Between(-5, 5);
            const Colour base = MakeColour(redness, green, blue);
            for (int y = course.top; y < course.top + brickHeight; ++y) {
                for (int x = left; x <= right; ++x) {
                    int shade = random.Between(-9, 9);
                    if (y == course.top) {
                        shade += 30;
                    } else if (y == course.top + brickHeight - 1) {
                        shade -= 32;
                    }
                    if (x == left) {
                        shade += 14;
                    } else if (x == right) {
                        shade -= 20;
                    }
                    if (random.Chance(13)) {
                        shade -= 26; // pitting in the fired clay
                    }
                    tile.Set(x, y, Brighten(base, shade));
                }
            }
        }
    }
    return tile;
}

// A blue glass block set in a grey steel frame.
Picture DrawGlassTile() {
    Random random(0x61A55);
    Picture tile(tileWidth, tileHeight);
    const int right = tileWidth - 1;
    const int bottom = tileHeight - 1;
    for (int y = 0; y < tileHeight; ++y) {
        for (int x = 0; x < tileWidth; ++x) {
            // Rings counted from the visible edge of the tile, (1, 1) to (right, bottom).
            const auto [ring, lit] = PlaceInBox(x, y, 1, 1, right, bottom);
            Colour colour;
            if (ring <= 0) {
                colour = lit || ring < 0 ? Colour{214, 219, 226} : Colour{88, 94, 106};
            } else if (ring == 1) {
                colour = Colour{158, 164, 174};
            } else if (ring == 2) {
                colour = lit ? Colour{82, 88, 100} : Colour{196, 202, 212};
            } else {
                const double across =
                    static_cast<double>((x - 4) + (y - 4)) / ((right - 7) + (bottom - 7));
                colour = Mix(Colour{104, 168, 240}, Colour{30, 70, 156}, across);
                const int diagonal = x + y;
                if (diagonal >= 13 && diagonal <= 15) {
                    colour = Brighten(colour, diagonal == 14 ? 58 : 34);
                } else if (diagonal == 19) {
                    colour = Brighten(colour, 26);
                } else if (diagonal >= 37 && diagonal <= 38) {
                    colour = Brighten(colour, 16);
                }
                colour = Brighten(colour, random.Between(-5, 5));
            }
            tile.Set(x, y, colour);
        }
    }
    tile.Set(6, 5, Colour{236, 246, 255}); // a glint on the glass
    tile.Set(7, 5, Colour{190, 220, 252});
    tile.Set(6, 6, Colour{190, 220, 252});
    return tile;
}

// Irregular grey cobbles: a Voronoi pattern of jittered seeds, each stone lit from the top left.
Picture DrawStoneTile() {
    Random random(0x570E5);
    struct Seed {
        double x;
        double y;
        int grey;
    };
    std::vector<Seed> seeds;
    for (int row = -1; row <= 3; ++row) {
        for (int column = -1; column <= 3; ++column) {
            const double x = 4 + column * 10.5 + (row % 2 != 0 ? 5.0 : 0.0);
            const double y = 4 + row * 7.0;
            seeds.push_back({x + random.Between(-20, 20) / 10.0, y + random.Between(-12, 12) / 10.0,
                             random.Between(126, 164)});
        }
    }
    Picture tile(tileWidth, tileHeight);
    for (int y = 0; y < tileHeight; ++y) {
        for (int x = 0; x < tileWidth; ++x) {
            const double pixelX = x + 0.5;
            const double pixelY = y + 0.5;
            std::size_t nearest = 0;
            std::size_t second = 1;
            auto squared = [&](const Seed& seed) {
                const double dx = (pixelX - seed.x) * 0.85; // stones a little wider than tall
                const double dy = pixelY - seed.y;
                return dx * dx + dy * dy;
            };
            for (std::size_t index = 0; index < seeds.size(); ++index) {
                if (squared(seeds[index]) < squared(seeds[nearest])) {
                    second = nearest;
                    nearest = index;
                } else if (index != nearest &&
                           (second == nearest || squared(seeds[index]) < squared(seeds[second]))) {
                    second = index;
                }
            }
            const Seed& stone = seeds[nearest];
            const double seedGapX = (seeds[second].x - stone.x) * 0.85;
            const double seedGapY = seeds[second].y - stone.y;
            // Distance to the border between the two nearest stones.
            const double edge = (squared(seeds[second]) - squared(stone)) /
                                (2.0 * std::sqrt(seedGapX * seedGapX + seedGapY * seedGapY));
            Colour colour;
            if (edge < 0.75) {
                colour = Brighten(Colour{72, 72, 76}, random.Between(-6, 6));
            } else {
                const double dx = pixelX - stone.x;
                const double dy = pixelY - stone.y;
                const double distance = std::max(std::sqrt(dx * dx + dy * dy), 0.5);
                double shade = -distance * 1.3;
                if (edge < 2.3) {
                    shade -= (dx + dy) / distance * 30.0 * (2.3 - edge) / 1.55;
                }
                colour = Brighten(Colour{stone.grey, stone.grey, stone.grey + 3},
                                  static_cast<int>(std::lround(shade)) + random.Between(-7, 7));
                if (random.Chance(17)) {
                    colour = Brighten(colour, -24);
                }
            }
            tile.Set(x, y, colour);
        }
    }
    return tile;
}

// Grey stone blocks with grass growing over the top and moss in the joints.
Picture DrawMossTile() {
    Random random(0x6055);
    constexpr Colour mortar{86, 90, 82};
    Picture tile(tileWidth, tileHeight, mortar);
    for (int y = 0; y < tileHeight; ++y) {
        for (int x = 0; x < tileWidth; ++x) {
            tile.Set(x, y, Brighten(mortar, random.Between(-6, 6)));
        }
    }
    struct Course {
        int top;
        int bottom;
        std::vector<int> joints;
    };
    const std::array<Course, 2> courses{Course{1, 10, {0, 11, 22, 31}},
                                        Course{12, 20, {0, 6, 17, 28, 31}}};
    for (const Course& course : courses) {
        for (std::size_t joint = 0; joint + 1 < course.joints.size(); ++joint) {
            const int left = course.joints[joint] + 1;
            const int right = course.joints[joint + 1] - 1;
            const int grey = random.Between(128, 150);
            const Colour base{grey, grey + 2, grey - 3};
            for (int y = course.top; y <= course.bottom; ++y) {
                for (int x = left; x <= right; ++x) {
                    int shade = random.Between(-8, 8);
                    if (y == course.top) {
                        shade += 22;
                    } else if (y == course.bottom) {
                        shade -= 26;
                    }
                    if (x == left) {
                        shade += 10;
                    } else if (x == right) {
                        shade -= 16;
                    }
                    tile.Set(x, y, Brighten(base, shade));
                }
            }
        }
    }
    // Moss in the joints and on the stone just below the grass.
    for (int y = 1; y < tileHeight; ++y) {
        for (int x = 1; x < tileWidth; ++x) {
            const bool joint = tile.Get(x, y).red < 100;
            if ((joint && random.Chance(3)) || (y < 13 && random.Chance(9))) {
                tile.Set(x, y, random.Chance(2) ? Colour{76, 128, 56} : Colour{58, 104, 48});
            }
        }
    }
    // Grass over the top: a band four to six pixels deep with blades hanging lower.
    std::array<int, tileWidth> depth{};
    for (int x = 0; x < tileWidth; ++x) {
        depth[static_cast<std::size_t>(x)] = 4 + random.Between(0, 2);
    }
    for (int x = 2; x < tileWidth; x += random.Between(3, 6)) {
        depth[static_cast<std::size_t>(x)] += random.Between(2, 4); // a longer blade
    }
    for (int x = 0; x < tileWidth; ++x) {
        const int grassBottom = depth[static_cast<std::size_t>(x)];
        for (int y = 0; y <= grassBottom; ++y) {
            Colour colour = Mix(Colour{118, 204, 74}, Colour{44, 126, 42},
                                static_cast<double>(y) / grassBottom);
            if (y == 1) {
                colour = Colour{156, 224, 96};
            } else if (y == grassBottom) {
                colour = Colour{34, 96, 36};
            }
            tile.Set(x, y, Brighten(colour, random.Between(-8, 8)));
        }
    }
    return tile;
}

// ---- Grid overlay ---------------------------------------------------------------------------

Picture DrawCells() {
    constexpr Colour line{145, 145, 145};
    Picture cells(769, 255, black);
    for (int y = 0; y < cells.Height(); ++y) {
        for (int x = 0; x < cells.Width(); ++x) {
            if (x % 32 == 0 || (y % 23 == 0 && y <= 253)) {
                cells.Set(x, y, line);
            }
        }
    }
    return cells;
}

// ---- Command buttons ------------------------------------------------------------------------

constexpr int buttonWidth = 42;
constexpr int buttonHeight = 31;

// A raised grey button face: white and dark outer edges, a softer inner bevel, a slight gradient.
Picture DrawButtonFace() {
    Picture button(buttonWidth, buttonHeight);
    const int right = buttonWidth - 1;
    const int bottom = buttonHeight - 1;
    for (int y = 0; y < buttonHeight; ++y) {
        const Colour face =
            Mix(Colour{216, 217, 221}, Colour{180, 181, 187}, static_cast<double>(y) / bottom);
        for (int x = 0; x < buttonWidth; ++x) {
            button.Set(x, y, face);
        }
    }
    for (int x = 0; x < buttonWidth; ++x) {
        button.Set(x, 1, Colour{236, 237, 240});
        button.Set(x, bottom - 1, Colour{130, 131, 138});
    }
    for (int y = 1; y < bottom; ++y) {
        button.Set(1, y, Colour{236, 237, 240});
        button.Set(right - 1, y, Colour{130, 131, 138});
    }
    for (int x = 0; x < buttonWidth; ++x) {
        button.Set(x, 0, white);
        button.Set(x, bottom, Colour{58, 58, 64});
    }
    for (int y = 0; y < buttonHeight; ++y) {
        button.Set(0, y, white);
        button.Set(right, y, Colour{58, 58, 64});
    }
    button.Set(right, 0, Colour{150, 150, 156});
    button.Set(0, bottom, Colour{150, 150, 156});
    return button;
}

// A right-pointing arrow with its tail at `tailX`, its tip at `tipX` and its middle on row
// `middleY`.
void DrawArrowRight(Picture& picture, int tailX, int tipX, int middleY) {
    constexpr int shaftHalfHeight = 2;
    constexpr int headHalfHeight = 6;
    const int headLength = headHalfHeight + 1;
    auto inside = [=](int x, int y) {
        const int offset = std::abs(y - middleY);
        if (x >= tailX && x < tipX - headLength && offset <= shaftHalfHeight) {
            return true;
        }
        return x >= tipX - headLength && x <= tipX && offset <= tipX - x;
    };
    auto paint = [=](int x, int y) {
        Colour colour = Mix(Colour{110, 170, 250}, Colour{24, 70, 182},
                            (y - (middleY - headHalfHeight)) / (2.0 * headHalfHeight));
        if (x == tailX || (y == middleY - shaftHalfHeight && x < tipX - headLength)) {
            colour = Brighten(colour, 24);
        }
        return colour;
    };
    DrawOutlined(picture, inside, paint, Colour{16, 30, 78});
}

// A 3.5-inch diskette, 17 × 17 with its outline, the given body colour, top-left at (left, top).
void DrawDiskette(Picture& picture, int left, int top, Colour body) {
    const int bodyLeft = left + 1;
    const int bodyTop = top + 1;
    constexpr int size = 15;
    auto local = [=](int x, int y) { return std::pair{x - bodyLeft, y - bodyTop}; };
    auto inside = [=](int x, int y) {
        const auto [u, v] = local(x, y);
        return u >= 0 && v >= 0 && u < size && v < size && u - v < size - 3; // cut corner
    };
    auto paint = [=](int x, int y) {
        const auto [u, v] = local(x, y);
        if (u >= 3 && u <= 10 && v <= 5) { // the sliding metal shutter with its window
            if (u >= 7 && u <= 9 && v >= 1 && v <= 4) {
                return Colour{64, 68, 78};
            }
            return v == 5   ? Colour{150, 153, 162}
                   : u == 3 ? Colour{236, 238, 242}
                            : Colour{204, 207, 214};
        }
        if (u >= 2 && u <= 12 && v >= 8) { // the paper label
            if ((v == 10 || v == 12) && u >= 4 && u <= 10) {
                return Colour{140, 152, 190};
            }
            return v == 8 ? Colour{222, 220, 210} : Colour{246, 244, 234};
        }
        Colour colour = Mix(Brighten(body, 40), Brighten(body, -30), static_cast<double>(v) / 14);
        if (u == 0) {
            colour = Brighten(colour, 36);
        }
        return colour;
    };
    DrawOutlined(picture, inside, paint,
                 MakeColour(body.red * 3 / 10, body.green * 3 / 10, body.blue * 3 / 10));
}

Picture DrawNewButton() {
    Picture button = DrawButtonFace();
    // An empty level: dark cells between light grid lines, 4 × 3 cells of 7 × 6.
    constexpr int left = 6;
    constexpr int top = 6;
    constexpr int width = 29;
    constexpr int height = 19;
    button.FillRectangle(left - 1, top - 1, width + 2, height + 2, Colour{44, 46, 56});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool line = x % 7 == 0 || y % 6 == 0;
            button.Set(left + x, top + y,
                       line ? Colour{170, 174, 184}
                            : Mix(Colour{34, 38, 52}, Colour{14, 16, 24}, (x + y) / 46.0));
        }
    }
    // A sparkle at the top right corner: this level is new.
    constexpr int sparkleX = 35;
    constexpr int sparkleY = 6;
    auto inside = [](int x, int y) {
        const int dx = std::abs(x - sparkleX);
        const int dy = std::abs(y - sparkleY);
        return (dx == 0 && dy <= 3) || (dy == 0 && dx <= 3) || (dx == 1 && dy == 1);
    };
    auto paint = [](int x, int y) {
        return x == sparkleX && y == sparkleY ? Colour{255, 255, 230} : Colour{255, 222, 72};
    };
    DrawOutlined(button, inside, paint, Colour{170, 96, 16});
    return button;
}

Picture DrawLoadButton() {
    Picture button = DrawButtonFace();
    DrawDiskette(button, 5, 7, Colour{60, 176, 74});
    DrawArrowRight(button, 24, 37, 15);
    return button;
}

Picture DrawSaveButton() {
    Picture button = DrawButtonFace();
    DrawArrowRight(button, 4, 17, 15);
    DrawDiskette(button, 21, 7, Colour{214, 56, 50});
    return button;
}

Picture DrawExitButton() {
    Picture button = DrawButtonFace();
    DrawArrowRight(button, 4, 17, 15);
    // A square of four coloured quarters, 7 × 7 each with a dark gap between them.
    constexpr int left = 22;
    constexpr int top = 8;
    const std::array<Colour, 4> quarters{Colour{232, 70, 44}, Colour{250, 196, 40},
                                         Colour{46, 108, 222}, Colour{62, 176, 70}};
    button.FillRectangle(left - 1, top - 1, 17, 17, Colour{36, 36, 44});
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int quarterLeft = left + (quarter % 2) * 8;
        const int quarterTop = top + (quarter / 2) * 8;
        const Colour colour = quarters[static_cast<std::size_t>(quarter)];
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                int shade = 12 - (x + y) * 2;
                if (x == 0 || y == 0) {
                    shade += 34;
                } else if (x == 6 || y == 6) {
                    shade -= 34;
                }
                button.Set(quarterLeft + x, quarterTop + y, Brighten(colour, shade));
            }
        }
    }
    return button;
}

// ---- File panel -----------------------------------------------------------------------------

constexpr Colour panelTop{202, 204, 209};
constexpr Colour panelBottom{182, 184, 190};

// The file panel's face: a grey sheet in a blue border with four ring-binder holes along its
// left edge, recessed around the file list at (14, 4) 177 × 161 and the name field at (8, 175)
// 150 × 13. The close button sits on the plain face at (164, 170).
Picture DrawPanelBack() {
    constexpr int width = 197;
    constexpr int height = 198;
    Picture back(width, height);
    const int right = width - 1;
    const int bottom = height - 1;
    // Blue border, three pixels: raised outside, recessed towards the face.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto [ring, lit] = PlaceInBox(x, y, 0, 0, right, bottom);
            if (ring == 0) {
                back.Set(x, y, lit ? Colour{128, 196, 228} : Colour{14, 58, 82});
            } else if (ring == 1) {
                back.Set(x, y, Colour{43, 129, 162});
            } else if (ring == 2) {
                back.Set(x, y, lit ? Colour{22, 86, 116} : Colour{92, 168, 204});
            } else {
                back.Set(x, y, Mix(panelTop, panelBottom, static_cast<double>(y) / bottom));
            }
        }
    }
    // Recess lines: dark above and left, light below and right.
    auto recess = [&back](int left, int top, int recessRight, int recessBottom) {
        for (int x = left; x <= recessRight; ++x) {
            back.Set(x, top, Colour{118, 120, 128});
            back.Set(x, recessBottom, Colour{238, 239, 243});
        }
        for (int y = top; y <= recessBottom; ++y) {
            back.Set(left, y, Colour{118, 120, 128});
            back.Set(recessRight, y, Colour{238, 239, 243});
        }
        // The two corners where dark meets light take the face colour.
        back.Set(recessRight, top, back.Get(recessRight + 1, top));
        back.Set(left, recessBottom, back.Get(left, recessBottom + 1));
    };
    recess(13, 3, 191, 165);
    recess(7, 174, 158, 188);
    back.FillRectangle(8, 175, 150, 13, Colour{120, 120, 120}); // shows while the field is hidden
    // Four half-circle holes with their flat side on the left edge, a shaded rim around each.
    constexpr double radius = 6.5;
    for (int hole = 0; hole < 4; ++hole) {
        const double middleY = 26 + 42 * hole; // spread along the list, clear of the name field
        for (int y = static_cast<int>(middleY) - 9; y <= static_cast<int>(middleY) + 9; ++y) {
            for (int x = 0; x <= 9; ++x) {
                const double dx = x + 0.5;
                const double dy = y + 0.5 - middleY;
                const double distance = std::sqrt(dx * dx + dy * dy);
                auto inHole = [middleY](double sampleX, double sampleY) {
                    return sampleX * sampleX + (sampleY - middleY) * (sampleY - middleY) <=
                           radius * radius;
                };
                const double covered = Coverage(inHole, x, y);
                if (covered > 0.0) {
                    back.Blend(x, y, black, covered);
                } else if (distance <= radius + 1.6) {
                    // Above the hole its edge falls away into shadow; below it catches the light.
                    back.Blend(x, y, dy < 0 ? Colour{60, 62, 70} : white, dy < 0 ? 0.45 : 0.55);
                }
            }
        }
    }
    return back;
}

// The close button: a dark round button with a light cross, on the panel face it covers.
Picture DrawCloseButton(const Picture& back) {
    Picture button = back.Crop(164, 170, 25, 21);
    constexpr double middleX = 12.5;
    constexpr double middleY = 10.5;
    constexpr double radius = 9.8;
    for (int y = 0; y < button.Height(); ++y) {
        for (int x = 0; x < button.Width(); ++x) {
            auto inCircle = [](double sampleX, double sampleY) {
                const double dx = sampleX - middleX;
                const double dy = sampleY - middleY;
                return dx * dx + dy * dy <= radius * radius;
            };
            const double covered = Coverage(inCircle, x, y);
            if (covered == 0.0) {
                continue;
            }
            const double dx = x + 0.5 - middleX;
            const double dy = y + 0.5 - middleY;
            const double distance = std::sqrt(dx * dx + dy * dy);
            Colour colour = Mix(Colour{92, 96, 110}, Colour{28, 30, 38}, (dx + dy + 14.0) / 28.0);
            if (distance > radius - 1.4) {
                colour = Colour{18, 18, 24}; // rim
            } else if (distance > radius - 2.6 && dx + dy < -3.0) {
                colour = Brighten(colour, 40); // light on the upper left of the rim
            }
            // The cross: two strokes, blended by their distance for smooth edges.
            const double stroke =
                std::min(DistanceToSegment(x + 0.5, y + 0.5, 8.5, 6.5, 16.5, 14.5),
                         DistanceToSegment(x + 0.5, y + 0.5, 16.5, 6.5, 8.5, 14.5));
            colour = Mix(colour, Colour{238, 240, 246}, 1.9 - stroke);
            button.Blend(x, y, colour, covered);
        }
    }
    return button;
}

// ---- Credits picture ------------------------------------------------------------------------

// A diamond of four bevelled tiles (the textures of tile types 1 to 4) in a golden frame, with
// the name below it. Drawn over the canvas with black see-through, so everything else is black.
Picture DrawAuthor(const std::array<Picture, 4>& tiles) {
    Picture author(123, 123, black);
    constexpr int middleX = 61;
    constexpr int middleY = 41;
    constexpr int reach = 30; // half the diagonal of the diamond of tiles
    constexpr int gap = 2;
    constexpr int bevel = 5;
    for (int y = 0; y < author.Height(); ++y) {
        for (int x = 0; x < author.Width(); ++x) {
            // Coordinates along the diamond's two diagonals: u grows to the lower right, v to the
            // upper right.
            const int u = (x - middleX) + (y - middleY);
            const int v = (x - middleX) - (y - middleY);
            const int outer = std::max(std::abs(u), std::abs(v));
            if (outer >= reach + 5 && outer <= reach + 8) {
                const Colour gold = outer == reach + 5   ? Colour{122, 80, 20}
                                    : outer == reach + 8 ? Colour{150, 100, 28}
                                                         : Colour{238, 190, 72};
                author.Set(x, y, Brighten(gold, u < 0 ? 18 : -18));
                continue;
            }
            if (outer > reach || std::abs(u) < gap || std::abs(v) < gap) {
                continue;
            }
            // Top tile bricks, right glass, bottom moss, left stone.
            const int tileIndex = u < 0 ? (v < 0 ? 2 : 0) : (v < 0 ? 3 : 1);
            const Picture& tile = tiles[static_cast<std::size_t>(tileIndex)];
            Colour colour = tile.Get(5 + (x + 40) % 21, 4 + (y + 40) % 14);
            const int lowU = u < 0 ? -reach : gap;
            const int highU = u < 0 ? -gap : reach;
            const int lowV = v < 0 ? -reach : gap;
            const int highV = v < 0 ? -gap : reach;
            const int toUpperLeft = u - lowU;
            const int toLowerRight = highU - u;
            const int toLowerLeft = v - lowV;
            const int toUpperRight = highV - v;
            const int nearest = std::min({toUpperLeft, toLowerRight, toLowerLeft, toUpperRight});
            if (nearest < bevel) {
                if (nearest == toUpperLeft) {
                    colour = Mix(colour, white, 0.45);
                } else if (nearest == toUpperRight) {
                    colour = Mix(colour, white, 0.2);
                } else if (nearest == toLowerLeft) {
                    colour = Mix(colour, Colour{8, 8, 8}, 0.3);
                } else {
                    colour = Mix(colour, Colour{8, 8, 8}, 0.5);
                }
            }
            author.Set(x, y, colour);
        }
    }
    const std::string_view name = "PELKAR";
    const int nameWidth = TextWidth(name, 2, 2);
    DrawText(
        author, name, (author.Width() - nameWidth) / 2, 87, 2, 2,
        [](double height) {
            return Mix(Colour{255, 236, 140}, Colour{226, 118, 26}, height);
        },
        Colour{96, 48, 8});
    const std::string_view subtitle = "LEVEL EDITOR";
    DrawText(
        author, subtitle, (author.Width() - TextWidth(subtitle, 1, 1)) / 2, 108, 1, 1,
        [](double height) {
            return Mix(Colour{226, 230, 238}, Colour{150, 156, 170}, height);
        },
        Colour{40, 42, 50});
    return author;
}

// ---- Cursor and icon ------------------------------------------------------------------------

// The arrow pointer: '#' outline, 'o' white, '.' see-through; the tip (0, 0) is the hot spot.
constexpr std::array<std::string_view, 13> arrowRows{
    "########......", //
    "#oooooo#......", //
    "#ooooo#.......", //
    "#oooo#........", //
    "#ooooo#.......", //
    "#oo#ooo#......", //
    "#o#.#ooo#.....", //
    "##...#ooo#....", //
    "......#ooo#...", //
    ".......#ooo#..", //
    "........#ooo#.", //
    ".........#ooo#", //
    "..........####", //
};

constexpr Colour cursorSeeThrough{255, 0, 255};

Picture DrawCursor() {
    Picture cursor(32, 32, cursorSeeThrough);
    for (std::size_t row = 0; row < arrowRows.size(); ++row) {
        for (std::size_t column = 0; column < arrowRows[row].size(); ++column) {
            const char mark = arrowRows[row][column];
            if (mark != '.') {
                cursor.Set(static_cast<int>(column), static_cast<int>(row),
                           mark == '#' ? black : white);
            }
        }
    }
    return cursor;
}

// A small level on the editor's grid: grass ground, a brick ledge, a glass block and a stone.
Picture DrawIcon() {
    Picture icon(32, 32, Colour{10, 12, 18});
    constexpr Colour line{120, 124, 134};
    for (int i = 0; i < 32; ++i) {
        for (int k = 0; k < 32; k += 8) {
            icon.Set(k, i, line);
            icon.Set(i, k, line);
        }
        icon.Set(31, i, line);
        icon.Set(i, 31, line);
    }
    struct Block {
        int column;
        int row;
        Colour colour;
        bool grassy;
    };
    const std::array<Block, 9> blocks{
        Block{2, 0, {60, 120, 228}, false},  Block{1, 1, {196, 104, 54}, false},
        Block{2, 1, {196, 104, 54}, false},  Block{0, 2, {150, 150, 156}, false},
        Block{3, 2, {150, 150, 156}, false}, Block{0, 3, {140, 142, 136}, true},
        Block{1, 3, {140, 142, 136}, true},  Block{2, 3, {140, 142, 136}, true},
        Block{3, 3, {140, 142, 136}, true},
    };
    constexpr Colour mortar{110, 60, 36};
    for (const Block& block : blocks) {
        const int left = block.column * 8 + 1;
        const int top = block.row * 8 + 1;
        const int width = block.column == 3 ? 6 : 7; // the last column and row end at the frame
        const int height = block.row == 3 ? 6 : 7;
        const bool bricks = block.colour == Colour{196, 104, 54};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Colour colour = block.colour;
                if (x == 0 || y == 0) {
                    colour = Brighten(colour, 44);
                } else if (x == width - 1 || y == height - 1) {
                    colour = Brighten(colour, -48);
                }
                if (bricks && (y == 3 || (y < 3 && x == 4) || (y > 3 && x == 1))) {
                    colour = mortar;
                }
                if (block.grassy && y < 3) {
                    colour = y == 0             ? Colour{150, 222, 92}
                             : (x + y) % 3 == 0 ? Colour{40, 120, 40}
                                                : Colour{84, 180, 60};
                }
                icon.Set(left + x, top + y, colour);
            }
        }
    }
    icon.Set(19, 3, Colour{220, 238, 255}); // a glint on the glass
    icon.Set(20, 2, Colour{220, 238, 255});
    return icon;
}

// ---- BMP files ------------------------------------------------------------------------------

void AppendLittleEndian(std::vector<unsigned char>& bytes, std::uint32_t value, int count) {
    for (int index = 0; index < count; ++index) {
        bytes.push_back(static_cast<unsigned char>((value >> (8 * index)) & 0xFF));
    }
}

// An uncompressed BMP: file header, BITMAPINFOHEADER, palette, then the rows from the bottom up,
// each padded to a multiple of four bytes. `row(y)` gives the bytes of row y counted from the top.
template <typename Row>
std::vector<unsigned char> EncodeBmp(int width, int height, int bitsPerPixel,
                                     const std::vector<Colour>& palette, Row row) {
    const std::uint32_t rowSize =
        ((static_cast<std::uint32_t>(width * bitsPerPixel) + 31) / 32) * 4;
    const std::uint32_t pixelOffset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
    const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(height);
    std::vector<unsigned char> bytes{'B', 'M'};
    AppendLittleEndian(bytes, pixelOffset + imageSize, 4);
    AppendLittleEndian(bytes, 0, 4); // reserved
    AppendLittleEndian(bytes, pixelOffset, 4);
    AppendLittleEndian(bytes, 40, 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(width), 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(height), 4); // positive: bottom-up
    AppendLittleEndian(bytes, 1, 2);                                  // planes
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(bitsPerPixel), 2);
    AppendLittleEndian(bytes, 0, 4); // no compression
    AppendLittleEndian(bytes, imageSize, 4);
    AppendLittleEndian(bytes, 2835, 4); // 72 dots per inch
    AppendLittleEndian(bytes, 2835, 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(palette.size()), 4);
    AppendLittleEndian(bytes, 0, 4); // all colours important
    for (const Colour& colour : palette) {
        bytes.push_back(static_cast<unsigned char>(colour.blue));
        bytes.push_back(static_cast<unsigned char>(colour.green));
        bytes.push_back(static_cast<unsigned char>(colour.red));
        bytes.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<unsigned char> line = row(y);
        line.resize(rowSize, 0);
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

std::vector<unsigned char> EncodeTrueColour(const Picture& picture) {
    return EncodeBmp(picture.Width(), picture.Height(), 24, {}, [&picture](int y) {
        std::vector<unsigned char> line;
        for (int x = 0; x < picture.Width(); ++x) {
            const Colour colour = picture.Get(x, y);
            line.push_back(static_cast<unsigned char>(colour.blue));
            line.push_back(static_cast<unsigned char>(colour.green));
            line.push_back(static_cast<unsigned char>(colour.red));
        }
        return line;
    });
}

// An 8-bit BMP with a 256-entry palette: `leading` first, in that order, then every other colour
// of the picture in the order met, the rest black.
std::vector<unsigned char> EncodePaletted(const Picture& picture, std::vector<Colour> leading) {
    std::vector<Colour> palette = std::move(leading);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            if (std::find(palette.begin(), palette.end(), picture.Get(x, y)) == palette.end()) {
                palette.push_back(picture.Get(x, y));
            }
        }
    }
    if (palette.size() > 256) {
        throw std::runtime_error("more than 256 colours in a paletted picture");
    }
    const std::size_t used = palette.size();
    palette.resize(256, black);
    return EncodeBmp(picture.Width(), picture.Height(), 8, palette, [&](int y) {
        std::vector<unsigned char> line;
        for (int x = 0; x < picture.Width(); ++x) {
            const auto found =
                std::find(palette.begin(), palette.begin() + used, picture.Get(x, y));
            line.push_back(static_cast<unsigned char>(found - palette.begin()));
        }
        return line;
    });
}

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: draw_assets FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        auto write = [&folder](std::string_view name, const std::vector<unsigned char>& bytes) {
            WriteFile(folder / (std::string(name) + ".bmp"), bytes);
        };
        const std::array<Picture, 4> tiles{DrawBrickTile(), DrawGlassTile(), DrawStoneTile(),
                                           DrawMossTile()};
        const Picture back = DrawPanelBack();
        write("author", EncodeTrueColour(DrawAuthor(tiles)));
        write("cells", EncodePaletted(DrawCells(), {black, {145, 145, 145}}));
        write("cur", EncodeTrueColour(DrawCursorTile()));
        write("typ0", EncodeTrueColour(Picture(tileWidth, tileHeight, black)));
        for (std::size_t index = 0; index < tiles.size(); ++index) {
            write("typ" + std::to_string(index + 1), EncodeTrueColour(tiles[index]));
        }
        write("nw", EncodeTrueColour(DrawNewButton()));
        write("loa", EncodeTrueColour(DrawLoadButton()));
        write("sav", EncodeTrueColour(DrawSaveButton()));
        write("ext", EncodeTrueColour(DrawExitButton()));
        write("back", EncodeTrueColour(back));
        write("clos", EncodeTrueColour(DrawCloseButton(back)));
        write("cursor", EncodePaletted(DrawCursor(), {cursorSeeThrough, black, white}));
        write("icon", EncodePaletted(DrawIcon(), {black}));
    } catch (const std::exception& error) {
        std::cerr << "draw_assets: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
