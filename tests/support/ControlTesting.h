// What the tests of drawn text and controls share: SDL's video (for the clipboard) and font
// subsystems for each suite, the colours the controls paint with, and checks over a bitmap's
// pixels.
#pragma once

#include "pixels/Geometry.h"
#include "pixels/Pixels.h"
#include "platform/Event.h"
#include "platform/Sdl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace control_testing {

using namespace platform;

inline constexpr Pixel Grey = Rgb565(120, 120, 120);
inline constexpr Pixel Silver = Rgb565(192, 192, 192);
inline constexpr Pixel Navy = Rgb565(0, 0, 128);
inline constexpr Pixel White = Rgb565(255, 255, 255);
inline constexpr Pixel Magenta = Rgb565(255, 0, 255);
inline constexpr Modifiers ShiftKey = static_cast<Modifiers>(Modifier::Shift);
inline constexpr Modifiers ControlKey = static_cast<Modifiers>(Modifier::Control);

// SDL's video (for the clipboard) and font subsystems for each suite.
class WithSdl : public testing::Test {
protected:
    static void SetUpTestSuite() { s_session = std::make_unique<SdlSession>(); }
    static void TearDownTestSuite() { s_session.reset(); }

private:
    static inline std::unique_ptr<SdlSession> s_session;
};

inline std::vector<Point> PixelsOf(const Bitmap& bitmap, Pixel colour) {
    std::vector<Point> found;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) == colour)
                found.push_back({x, y});
    return found;
}

// The smallest rectangle around every pixel that is not `background`.
inline Rect InkBounds(const Bitmap& bitmap, Pixel background) {
    int left = bitmap.width(), top = bitmap.height(), right = 0, bottom = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) != background) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    return right > left ? Rect{left, top, right - left, bottom - top} : Rect{};
}

// Every pixel outside `area` still has the colour `colour`.
inline ::testing::AssertionResult UntouchedOutside(const Bitmap& bitmap, Rect area, Pixel colour) {
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (!area.contains({x, y}) && bitmap.pixel(x, y) != colour)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") drawn";
    return ::testing::AssertionSuccess();
}

} // namespace control_testing
