#include "level/LevelFolder.h"

#include "level/IoError.h"
#include "level/LetterCase.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace level {

namespace {

bool IsLevelFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".pkr";
    return !name.starts_with('.') && name.size() > kExtension.size() &&
           EqualIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension);
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// Whether the entry is a regular file, symbolic links followed. The type comes from the
// directory read itself; only an entry whose type it does not tell, or a link, costs a stat.
// A dangling link is no regular file.
bool IsRegularFile(int folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return entry.d_type == DT_REG;
    struct stat status {};
    return ::fstatat(folder, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

} // namespace

PackedNames ListLevelFilesPacked(const std::filesystem::path& folder) {
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory)
        ThrowIoErrorFromErrno(errno);
    // Each name beside its case-folded form, which is what the order goes by.
    std::string folded;
    std::string names;
    struct Span {
        std::uint32_t start;
        std::uint32_t length;
    };
    std::vector<Span> spans;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                ThrowIoErrorFromErrno(errno);
            break;
        }
        const std::string_view name(entry->d_name);
        if (!IsLevelFileName(name) || !IsRegularFile(::dirfd(directory.get()), *entry))
            continue;
        spans.push_back(
            {static_cast<std::uint32_t>(names.size()), static_cast<std::uint32_t>(name.size())});
        names += name;
        for (const char c : name)
            folded += FoldCase(c);
    }
    // The folded forms first, then the names themselves for names equal but for case.
    const auto at = [](const std::string& text, Span span) {
        return std::string_view(text).substr(span.start, span.length);
    };
    std::ranges::sort(spans, [&](Span a, Span b) {
        const int byFold = at(folded, a).compare(at(folded, b));
        return byFold != 0 ? byFold < 0 : at(names, a) < at(names, b);
    });

    PackedNames packed;
    packed.text.reserve(names.size());
    packed.ends.reserve(spans.size());
    for (const Span span : spans) {
        packed.text += at(names, span);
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

void EnterFolder(const std::filesystem::path& folder) {
    if (::chdir(folder.c_str()) != 0) {
        ThrowIoErrorFromErrno(errno);
    }
}

} // namespace level
