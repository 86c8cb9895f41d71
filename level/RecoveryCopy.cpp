/*
 * Turns a RecoveryCopy into the byte layout described below and back, and writes, lists and names
 * these copies in a folder through the FileSystem seam. EncodeRecoveryCopy appends the fields in
 * order with PutNumber and seals them with Crc32. DecodeRecoveryCopy walks the same fields with a
 * Reader, which throws DamagedRecoveryCopy at the first field that is bad or cut short.
 * ListRecoveryCopies reads every copy back, keeping damaged ones with a reason rather than
 * dropping them.
 */
#include "level/RecoveryCopy.h"

#include "level/FileContents.h"
#include "level/IoError.h"
#include "level/LevelFile.h"
#include "level/SaveFile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

namespace level {

namespace {

// The file: magic, version (u32), kind (u8), three zero bytes, time (i64), then the level file,
// the name field and the content, each a u32 length and its bytes, then the CRC-32 (u32) of all
// bytes before it. Numbers are little-endian.
constexpr std::array<unsigned char, 8> kMagic{'P', 'K', 'R', 'R', 'E', 'C', 'V', '\n'};
// Paths and names longer than this are not what the editor writes.
constexpr std::size_t kLongestText = 64 * 1024;

// Appends the low `bytes` bytes of value, least significant first: PutNumber(out, 0x0102, 4)
// appends 02 01 00 00.
void PutNumber(std::vector<unsigned char>& out, std::uint64_t value, int bytes) {
    for (int index = 0; index < bytes; ++index)
        out.push_back(static_cast<unsigned char>(value >> (8 * index)));
}

// Reads fields front to back, with m_at holding the offset of the next unread byte; each read
// first checks that enough bytes remain, so a cut file ends in DamagedRecoveryCopy naming the
// field.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

    std::uint64_t number(int bytes, const char* what) {
        need(static_cast<std::size_t>(bytes), what);
        std::uint64_t value = 0;
        for (int index = 0; index < bytes; ++index)
            value |= static_cast<std::uint64_t>(m_bytes[m_at + static_cast<std::size_t>(index)])
                     << (8 * index);
        m_at += static_cast<std::size_t>(bytes);
        return value;
    }
    // Reads a u32 length, then that many bytes, returned as a span into the input. The limit is
    // checked before need(), so a huge length is reported as too long rather than as cut short.
    std::span<const unsigned char> block(std::size_t limit, const char* what) {
        const std::uint64_t size = number(4, what);
        if (size > limit)
            throw DamagedRecoveryCopy(std::string(what) + " is too long");
        need(static_cast<std::size_t>(size), what);
        const std::span<const unsigned char> result =
            m_bytes.subspan(m_at, static_cast<std::size_t>(size));
        m_at += static_cast<std::size_t>(size);
        return result;
    }
    std::size_t at() const { return m_at; }

private:
    void need(std::size_t size, const char* what) const {
        if (m_bytes.size() - m_at < size)
            throw DamagedRecoveryCopy(std::string("cut short in the ") + what);
    }

    std::span<const unsigned char> m_bytes;
    std::size_t m_at = 0;
};

std::string Text(std::span<const unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Keeps each listed name ending in the extension, so ".recovery" keeps "editor-42-1000.recovery"
// but not "editor-42-1000.lock".
struct CopyNames : FolderVisitor {
    explicit CopyNames(std::string_view wantedExtension) : extension(wantedExtension) {}
    std::string_view extension;
    std::vector<std::string> names;
    bool wanted(std::string_view name) override { return name.ends_with(extension); }
    void add(std::string_view name) override { names.emplace_back(name); }
};

std::filesystem::path PathOfText(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string TextOfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

// Content of any other size, which a ReplacedBySave copy may hold, gives a default LevelGrid.
LevelGrid RecoveryCopy::cells() const {
    LevelGrid grid;
    if (content.size() == kLevelFileSize)
        grid = DecodeLevel(
            std::span<const unsigned char, kLevelFileSize>(content.data(), kLevelFileSize));
    return grid;
}

RecoveryCopy UnsavedCopy(const LevelGrid& cells, std::string levelFile, std::string nameField,
                         std::int64_t writtenAt) {
    const LevelFileBytes bytes = EncodeLevel(cells);
    return RecoveryCopy{RecoveryKind::Unsaved, writtenAt, std::move(levelFile),
                        std::move(nameField),
                        std::vector<unsigned char>(bytes.begin(), bytes.end())};
}

// Table-driven: the 256 entries are built once, on the first call, from the reflected polynomial,
// so each input byte costs one lookup. The register starts at all ones and is inverted at the end.
std::uint32_t Crc32(std::span<const unsigned char> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t index = 0; index < 256; ++index) {
            std::uint32_t value = index;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            entries[index] = value;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// An empty copy encodes to 40 bytes: 24 of header (8 magic, 4 version, 1 kind, 3 zero, 8 time),
// then three 4-byte lengths, then the CRC over everything before it, magic included.
std::vector<unsigned char> EncodeRecoveryCopy(const RecoveryCopy& copy) {
    std::vector<unsigned char> out(kMagic.begin(), kMagic.end());
    PutNumber(out, kRecoveryFormatVersion, 4);
    PutNumber(out, static_cast<std::uint8_t>(copy.kind), 1);
    PutNumber(out, 0, 3);
    PutNumber(out, static_cast<std::uint64_t>(copy.writtenAt), 8);
    for (const std::string* text : {&copy.levelFile, &copy.nameField}) {
        PutNumber(out, text->size(), 4);
        out.insert(out.end(), text->begin(), text->end());
    }
    PutNumber(out, copy.content.size(), 4);
    out.insert(out.end(), copy.content.begin(), copy.content.end());
    PutNumber(out, Crc32(out), 4);
    return out;
}

// Fields are checked in file order, so the first problem found is the one reported; the checksum
// comes last because its position depends on the lengths read before it.
RecoveryCopy DecodeRecoveryCopy(std::span<const unsigned char> bytes) {
    if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        throw DamagedRecoveryCopy("not a recovery copy");
    Reader reader(bytes.subspan(kMagic.size()));
    const std::uint64_t version = reader.number(4, "header");
    if (version != kRecoveryFormatVersion)
        throw DamagedRecoveryCopy("format version " + std::to_string(version) + ", not " +
                                  std::to_string(kRecoveryFormatVersion));
    RecoveryCopy copy;
    const std::uint64_t kind = reader.number(1, "header");
    if (kind > static_cast<std::uint8_t>(RecoveryKind::ReplacedBySave))
        throw DamagedRecoveryCopy("unknown kind " + std::to_string(kind));
    copy.kind = static_cast<RecoveryKind>(kind);
    if (reader.number(3, "header") != 0)
        throw DamagedRecoveryCopy("damaged header");
    copy.writtenAt = static_cast<std::int64_t>(reader.number(8, "header"));
    copy.levelFile = Text(reader.block(kLongestText, "level file's name"));
    copy.nameField = Text(reader.block(kLongestText, "name field"));
    const std::span<const unsigned char> content =
        reader.block(kLargestRecoveredContent, "content");
    copy.content.assign(content.begin(), content.end());
    // The reader's offsets start after the magic, so the magic's length is added back to count the
    // bytes the CRC covers.
    const std::size_t checked = kMagic.size() + reader.at();
    const std::uint32_t expected = static_cast<std::uint32_t>(reader.number(4, "checksum"));
    if (kMagic.size() + reader.at() != bytes.size())
        throw DamagedRecoveryCopy("bytes after the end");
    if (Crc32(bytes.first(checked)) != expected)
        throw DamagedRecoveryCopy("checksum does not match");
    // Only an Unsaved copy must be exactly a level file, so that cells() can decode it.
    if (copy.kind == RecoveryKind::Unsaved && copy.content.size() != kLevelFileSize)
        throw DamagedRecoveryCopy("an editor's copy of " + std::to_string(copy.content.size()) +
                                  " bytes, not a level's");
    return copy;
}

// The copy is encoded whole before the file is opened; if writing or commit() throws, the SaveFile
// destructor removes its temporary file.
void WriteRecoveryCopy(const std::filesystem::path& path, const RecoveryCopy& copy,
                       FileSystem& fileSystem) {
    const std::vector<unsigned char> bytes = EncodeRecoveryCopy(copy);
    SaveFile file(TextOfPath(path), fileSystem);
    file.write(bytes);
    file.commit();
}

// A folder that cannot be listed gives an empty list; every other matching file gives one entry,
// damaged or not, unless it vanished before being read.
std::vector<StoredRecoveryCopy> ListRecoveryCopies(const std::filesystem::path& folder,
                                                   FileSystem& fileSystem) {
    CopyNames visitor(kRecoveryCopyExtension);
    if (fileSystem.listFolder(folder, visitor) != 0)
        return {};
    std::vector<StoredRecoveryCopy> copies;
    for (const std::string& name : visitor.names) {
        StoredRecoveryCopy stored;
        stored.path = folder / PathOfText(name);
        // "editor-42-1000.recovery" pairs with "editor-42-1000.lock"; replaced- copies keep lock
        // empty and editorRunning false.
        if (name.starts_with("editor-")) {
            std::filesystem::path lock = stored.path;
            lock.replace_extension(kRecoveryLockExtension);
            stored.lock = lock;
            stored.editorRunning = IsLockHeld(lock);
        }
        try {
            // The limit fits the largest valid copy: content plus two names of kLongestText, with
            // the third kLongestText covering the 40 fixed bytes. A longer file is marked damaged
            // without being read whole.
            const std::optional<std::vector<unsigned char>> bytes = ReadWholeFileUpTo(
                TextOfPath(stored.path), kLargestRecoveredContent + 3 * kLongestText, fileSystem);
            if (!bytes)
                throw DamagedRecoveryCopy("too long");
            stored.copy = DecodeRecoveryCopy(*bytes);
        } catch (const DamagedRecoveryCopy& damage) {
            stored.damage = damage.what();
        } catch (const IoError& error) {
            if (error.code() == kFileNotFound)
                continue; // removed meanwhile
            stored.damage = error.what();
        }
        copies.push_back(std::move(stored));
    }
    // Decoded copies come first, ordered by writtenAt and then by path; damaged ones come after,
    // ordered by path alone because they carry no time.
    std::stable_sort(copies.begin(), copies.end(), [](const auto& left, const auto& right) {
        if (left.copy.has_value() != right.copy.has_value())
            return left.copy.has_value();
        if (!left.copy)
            return left.path < right.path;
        if (left.copy->writtenAt != right.copy->writtenAt)
            return left.copy->writtenAt < right.copy->writtenAt;
        return left.path < right.path;
    });
    return copies;
}

// A lock is removed only when its .recovery partner is gone and no process holds it; a lock beside
// a copy stays, so ListRecoveryCopies can still tell whether that editor runs. Failures are
// ignored.
void RemoveStaleLocks(const std::filesystem::path& folder, FileSystem& fileSystem) {
    CopyNames visitor(kRecoveryLockExtension);
    if (fileSystem.listFolder(folder, visitor) != 0)
        return;
    for (const std::string& name : visitor.names) {
        const std::filesystem::path lock = folder / PathOfText(name);
        std::filesystem::path copy = lock;
        copy.replace_extension(kRecoveryCopyExtension);
        std::error_code ignored;
        if (!std::filesystem::exists(copy, ignored) && !IsLockHeld(lock))
            fileSystem.remove(TextOfPath(lock).c_str());
    }
}

// EditorCopyStem(42, 1000) gives "editor-42-1000", without an extension, which serves both the
// .recovery and the .lock name.
std::string EditorCopyStem(long processNumber, std::int64_t startedAt) {
    return "editor-" + std::to_string(processNumber) + "-" + std::to_string(startedAt);
}

// ReplacedCopyName(1000, 42) gives "replaced-1000-42.recovery".
std::string ReplacedCopyName(std::int64_t writtenAt, long processNumber) {
    return "replaced-" + std::to_string(writtenAt) + "-" + std::to_string(processNumber) +
           kRecoveryCopyExtension;
}

std::int64_t MillisecondsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string LocalTimeText(std::int64_t milliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm local{};
    const std::tm* converted = std::localtime(&seconds);
    if (converted)
        local = *converted;
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace level
