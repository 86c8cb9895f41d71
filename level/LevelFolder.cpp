// The level files of a folder: the listing's rule (level file names, their order) here, the
// reading of the folder through the FileSystem seam.
#include "level/LevelFolder.h"

#include "level/FileRules.h"
#include "level/FileSystem.h"
#include "level/LetterCase.h"

#include <algorithm>
#include <string_view>

namespace level {

namespace {

// Whether name ends in ".pkr" in any letter case with at least one byte before it.
bool IsLevelFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".pkr";
    return name.size() > kExtension.size() &&
           EqualIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension);
}

// The names a folder read collects, given back packed in the list's order: by name ignoring
// ASCII letter case, names equal but for case in plain byte order.
class LevelNameList {
public:
    void add(std::string_view name);
    // Sorts the names collected so far (in place, for folders of very many levels).
    PackedNames sorted();

private:
    struct Span {
        std::uint32_t start;
        std::uint32_t length;
    };
    // Each name beside its case-folded form, which is what the order goes by.
    std::string m_names;
    std::string m_folded;
    std::vector<Span> m_spans;
};

// Collects the level files of a listing; the name is looked at before the system is asked
// whether the entry is a regular file.
struct LevelCollector : FolderVisitor {
    LevelNameList levels;
    bool wanted(std::string_view name) override { return IsLevelFileName(name); }
    void add(std::string_view name) override { levels.add(name); }
};

} // namespace

void LevelNameList::add(std::string_view name) {
    m_spans.push_back(
        {static_cast<std::uint32_t>(m_names.size()), static_cast<std::uint32_t>(name.size())});
    m_names += name;
    for (const char c : name)
        m_folded += FoldCase(c);
}

PackedNames LevelNameList::sorted() {
    const auto at = [](const std::string& text, Span span) {
        return std::string_view(text).substr(span.start, span.length);
    };
    // The folded forms first, then the names themselves for names equal but for case.
    std::sort(m_spans.begin(), m_spans.end(), [&](Span a, Span b) {
        const int byFold = at(m_folded, a).compare(at(m_folded, b));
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

PackedNames ListLevelFilesPacked(const std::filesystem::path& folder) {
    FileSystem& fileSystem = SystemFileSystem();
    LevelCollector collector;
    if (fileSystem.listFolder(folder, collector) != 0)
        ThrowLastError(fileSystem);
    return collector.levels.sorted();
}

void EnterFolder(const std::filesystem::path& folder) {
    FileSystem& fileSystem = SystemFileSystem();
    if (fileSystem.enterFolder(folder) != 0)
        ThrowLastError(fileSystem);
}

} // namespace level
