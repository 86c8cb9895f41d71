// The changed area of the screen, as rectangles that merge only where they overlap.
#include "toolkit/Redraw.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// The changed area: rectangles merge only where they overlap.
struct DirtyCase {
    const char* name;
    std::vector<Rect> added;
    std::vector<Rect> expected;
};

TEST(Redraw, MergesOnlyOverlappingRectangles) {
    // Rectangles that only share an edge stay apart, as {0, 0, 10, 10} ends at x 10 where the next
    // begins. The third rectangle overlaps both of the first two, so all three merge into their
    // bounds, x 0 to 30.
    const DirtyCase cases[] = {
        {"apart", {{0, 0, 10, 10}, {100, 100, 5, 5}}, {{0, 0, 10, 10}, {100, 100, 5, 5}}},
        {"touching edges", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 10, 10}, {10, 0, 10, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"inside another", {{0, 0, 50, 50}, {10, 10, 5, 5}}, {{0, 0, 50, 50}}},
        {"merge reaches a third",
         {{0, 0, 10, 10}, {20, 0, 10, 10}, {5, 0, 20, 5}},
         {{0, 0, 30, 10}}},
        {"empty adds nothing", {{0, 0, 0, 10}, {3, 3, 4, 4}}, {{3, 3, 4, 4}}},
    };
    for (const DirtyCase& row : cases) {
        Redraw area;
        for (const Rect& added : row.added)
            area.add(added);
        const std::vector<Rect> got(area.rectangles().begin(), area.rectangles().end());
        EXPECT_EQ(got, row.expected) << row.name;
    }
    Redraw many;
    // Adds one more disjoint square than MaximumRectangles allows, one every 20 pixels along x.
    for (int index = 0; index <= static_cast<int>(Redraw::MaximumRectangles); ++index)
        many.add({index * 20, 0, 10, 10});
    ASSERT_EQ(many.rectangles().size(), 1u) << "too many rectangles become their bounds";
    // The width 20 * 16 + 10 holds when MaximumRectangles is 16, the last square starting at x
    // 320.
    EXPECT_EQ(many.rectangles()[0], (Rect{0, 0, 20 * 16 + 10, 10}));
}

} // namespace
