/*
 * Tests for level file names, collects names and sorts them ignoring case with byte order as the
 * tiebreak, and unpacks the sorted names into strings. Names are stored concatenated and addressed
 * by spans, not kept as separate strings.
 */
#include "level/LevelList.h"

#include "level/LetterCase.h"

#include <algorithm>

namespace level {

bool IsLevelFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".pkr";
    // The size must be strictly greater, so ".pkr" alone is refused, while "a.PKR" passes.
    return name.size() > kExtension.size() &&
           EqualIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension);
}

void LevelNameList::add(std::string_view name) {
    m_spans.push_back(
        {static_cast<std::uint32_t>(m_names.size()), static_cast<std::uint32_t>(name.size())});
    m_names += name;
    // The sort reads the folded form through the same span as the name, so each name must fold
    // byte for byte.
    for (const char c : name)
        m_folded += FoldCase(c);
}

PackedNames LevelNameList::sorted() {
    const auto at = [](const std::string& text, Span span) {
        return std::string_view(text).substr(span.start, span.length);
    };
    // The folded forms first, then the names themselves for names equal but for case.
    std::ranges::sort(m_spans, [&](Span a, Span b) {
        const int byFold = at(m_folded, a).compare(at(m_folded, b));
        // For example, "b.pkr" and "B.pkr" fold to the same text, so byte order then puts "B.pkr"
        // first.
        return byFold != 0 ? byFold < 0 : at(m_names, a) < at(m_names, b);
    });

    PackedNames packed;
    packed.text.reserve(m_names.size());
    packed.ends.reserve(m_spans.size());
    for (const Span span : m_spans) {
        packed.text += at(m_names, span);
        packed.ends.push_back(static_cast<std::uint32_t>(packed.text.size()));
    }
    return packed;
}

std::vector<std::string> ListLevelFiles(const std::filesystem::path& folder) {
    const PackedNames packed = ListLevelFilesPacked(folder);
    std::vector<std::string> names;
    names.reserve(packed.ends.size());
    std::uint32_t start = 0;
    for (const std::uint32_t end : packed.ends) {
        names.push_back(packed.text.substr(start, end - start));
        start = end;
    }
    return names;
}

} // namespace level
