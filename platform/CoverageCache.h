// The renderings of text that a font keeps for drawing again: for each string, how much of each
// pixel its glyphs cover. The coverage does not depend on the colour, so one rendering serves
// every colour a string is drawn in. What the renderings take is bounded in bytes of coverage
// and text: the least recently used go first beyond it; a rendering larger than the bound on its
// own is kept alone until the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// How much of each pixel of a rendered string its glyphs cover, 0 to 255, row by row.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;
};

class CoverageCache {
public:
    explicit CoverageCache(std::size_t capacity) : m_capacity(capacity) {}

    // The kept rendering of `text`, now the most recently used; nullptr when none is kept.
    const Coverage* find(const std::string& text);
    // Keeps the rendering of `text` (which is not kept yet) as the most recently used, letting
    // the least recently used go while the bound is passed.
    const Coverage& insert(std::string text, Coverage coverage);

    // The bytes the kept renderings take by the bound's count.
    std::size_t size() const { return m_bytes; }

private:
    using Entry = std::pair<std::string, Coverage>;
    static std::size_t CostOf(const Entry& entry);

    std::size_t m_capacity = 0;
    // Most recently used first.
    std::list<Entry> m_recentlyUsed;
    std::size_t m_bytes = 0;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

} // namespace platform
