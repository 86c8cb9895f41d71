/*
 * Reads the project file. ReadProjectFile and ReadProjectFileAt load its bytes through ReadText,
 * ParseProjectFile turns them into a toml++ table, and a Reader walks that table into a
 * ProjectFile, checking each key, kind and tile type as it goes. Every problem becomes a
 * ProjectFileError carrying the path, the line where toml++ placed the offending key or value, and
 * a reason; the first problem stops the read. Rules are read after [tiles] because they may name
 * types by its names, and each rule keeps a one-line TOML text rebuilt from the values read.
 */
#include "level/ProjectFile.h"

#include "level/FileContents.h"
#include "level/IoError.h"
#include "level/PathName.h"
#include "level/TextExcerpt.h"

#include <charconv>
#include <system_error>

// TOML through toml++, header-only and from this file alone, so that nothing else of the
// program sees it and no build needs a library of it.
#define TOML_HEADER_ONLY 1
// Only parsing is used, so toml++'s writers are left out.
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

namespace level {

namespace {

// toml++ records where each node and key begins; messages report that start line.
int LineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}

int LineOf(const toml::key& key) {
    return static_cast<int>(key.source().begin.line);
}

// What the user is told a value is.
std::string KindOf(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::string:
        return "a string";
    case toml::node_type::integer:
        return "a whole number";
    case toml::node_type::floating_point:
        return "a number with a fraction";
    case toml::node_type::boolean:
        return "true or false";
    case toml::node_type::array:
        return "a list";
    case toml::node_type::table:
        return "a table";
    default:
        // Every other node type lands here, dates and times among them.
        return "a date or time";
    }
}

// A string as TOML writes it, between double quotes, cut to an excerpt for a message.
std::string Quoted(std::string_view text) {
    // Quotes and backslashes are escaped before the cut, so the excerpt is taken from the text as
    // it would appear in the file.
    std::string quoted;
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return "\"" + Excerpt(quoted) + "\"";
}

// A key as a message quotes it.
std::string KeyText(const toml::key& key) {
    return "'" + Excerpt(key.str()) + "'";
}

// The first control character of the text, escaped, if it has one.
std::optional<std::string> ControlCharacter(std::string_view text) {
    // Stops at the first position where ControlCharacterLength reports a non-zero length and
    // escapes exactly that many bytes.
    for (std::size_t at = 0; at < text.size(); ++at)
        if (const std::size_t length = ControlCharacterLength(text, at))
            return Escaped(text.substr(at, length));
    return std::nullopt;
}

// Holds a reference to the ProjectFile being filled, so it must not outlive it; read() appends
// rules to whatever the project already holds.
class Reader {
public:
    explicit Reader(ProjectFile& project) : m_project(project) {}

    void read(const toml::table& document) {
        // [tiles] first: the rules may name types by the names it gives.
        if (const toml::node* tiles = document.get("tiles"))
            readTiles(*tiles);
        // Keys arrive in the table's iteration order. "tiles" is skipped here because it was read
        // above, and any other unknown key stops the read at its own line.
        for (auto&& [key, node] : document) {
            if (key == "play") {
                m_project.play = expect<std::string>(node, "`play`", "a string");
            } else if (key == "rules") {
                readRules(node);
            } else if (key != "tiles") {
                fail(LineOf(key), "unknown key " + KeyText(key));
            }
        }
    }

private:
    // Because it is [[noreturn]], readType can end after its last fail call without a return.
    [[noreturn]] void fail(int line, const std::string& reason) const {
        throw ProjectFileError(m_project.path, line, reason);
    }

    template <typename Value>
    Value expect(const toml::node& node, const std::string& what, const std::string& kind) const {
        // value_exact accepts only the exact TOML kind, so an integer where a string is expected,
        // or a fraction where a whole number is expected, is refused rather than converted.
        const std::optional<Value> value = node.value_exact<Value>();
        if (!value)
            fail(LineOf(node), what + " must be " + kind + ", not " + KindOf(node));
        return *value;
    }

    void readTiles(const toml::node& node) {
        const toml::table* tiles = node.as_table();
        if (!tiles)
            fail(LineOf(node), "[tiles] must be a table, not " + KindOf(node));
        for (auto&& [key, name] : *tiles) {
            const std::string_view text = key.str();
            TileType type = 0;
            // The key must be a decimal number that fills the whole key: "3" is read, while "3x",
            // "+3" or a number too large for TileType stop here. A parsed number outside the tile
            // types, such as "-1", is refused by requireTileType.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
            if (error != std::errc{} || end != text.data() + text.size())
                fail(LineOf(key), "[tiles] key " + KeyText(key) + " is not a tile type's number");
            requireTileType(type, LineOf(key));
            const std::string given = expect<std::string>(
                name, "the name of tile type " + std::to_string(type), "a string");
            if (given.empty())
                fail(LineOf(name), "the name of tile type " + std::to_string(type) + " is empty");
            // Names go into one-line messages, tables and the level's text.
            if (const std::optional<std::string> control = ControlCharacter(given))
                fail(LineOf(name), "the name of tile type " + std::to_string(type) + ", " +
                                       Quoted(given) + ", holds a control character (" + *control +
                                       ")");
            // A name may belong to only one type; a match against an earlier entry names both type
            // numbers in the message.
            for (const auto& [other, otherName] : m_project.tileNames)
                if (otherName == given)
                    fail(LineOf(name), "tile types " + std::to_string(other) + " and " +
                                           std::to_string(type) + " have the same name " +
                                           Quoted(given));
            m_project.tileNames[type] = given;
        }
    }

    // Takes a 64-bit value so that a TOML integer is range-checked before it is narrowed to
    // TileType.
    void requireTileType(std::int64_t type, int line) const {
        if (type < 0 || type >= kTileTypeCount)
            fail(line, "unknown tile type " + std::to_string(type) + " (0 to " +
                           std::to_string(kTileTypeCount - 1) + ")");
    }

    // A tile type given by its number or by its name.
    TileType readType(const toml::node& node, const std::string& what) const {
        // A number is tried first, then a name. A name is looked up only among the entries [tiles]
        // gave, which is why read() handles [tiles] before `rules`.
        if (const std::optional<std::int64_t> number = node.value_exact<std::int64_t>()) {
            requireTileType(*number, LineOf(node));
            return static_cast<TileType>(*number);
        }
        if (const std::optional<std::string> name = node.value_exact<std::string>()) {
            for (const auto& [type, typeName] : m_project.tileNames)
                if (typeName == *name)
                    return type;
            fail(LineOf(node),
                 what + " " + Quoted(*name) + " names no tile type" +
                     (m_project.tileNames.empty() ? " ([tiles] names none)" : " in [tiles]"));
        }
        fail(LineOf(node),
             what + " must be a tile type (its number or its name), not " + KindOf(node));
    }

    // Rule texts name a type the way the file could: as a quoted name when [tiles] gives one, else
    // as its number.
    std::string typeText(TileType type) const {
        const auto name = m_project.tileNames.find(type);
        return name == m_project.tileNames.end() ? std::to_string(type) : Quoted(name->second);
    }

    int readBound(const toml::node& node, const std::string& what) const {
        const std::int64_t bound = expect<std::int64_t>(node, what, "a whole number");
        // No count can exceed the grid's cell count, so bounds are limited to 0 to kCellCount, and
        // the cast to int cannot lose value.
        if (bound < 0 || bound > kCellCount)
            fail(LineOf(node), what + " must be 0 to " + std::to_string(kCellCount) + ", not " +
                                   std::to_string(bound));
        return static_cast<int>(bound);
    }

    void readRules(const toml::node& node) {
        const toml::array* rules = node.as_array();
        if (!rules)
            fail(LineOf(node), "`rules` must be a list of tables ([[rules]]), not " + KindOf(node));
        for (const toml::node& entry : *rules) {
            const toml::table* rule = entry.as_table();
            if (!rule)
                fail(LineOf(entry), "each of `rules` must be a table, not " + KindOf(entry));
            m_project.rules.push_back(readRule(*rule));
        }
    }

    ProjectRule readRule(const toml::table& rule) const {
        ProjectRule read;
        read.line = LineOf(rule);
        const toml::node* count = rule.get("count");
        const toml::node* reach = rule.get("reach");
        // This first pass only checks keys. A `min` or `max` in a rule without `count` is refused
        // at its own line, even beside a `reach`.
        for (auto&& [key, value] : rule) {
            const bool countKey = key == "count" || key == "min" || key == "max";
            if (!countKey && key != "reach")
                fail(LineOf(key), "unknown key " + KeyText(key) + " in a rule");
            if (countKey && key != "count" && !count)
                fail(LineOf(key), "`" + std::string(key.str()) + "` belongs to a count rule");
        }
        if (count && reach)
            fail(read.line, "a rule is a `count` or a `reach`, not both");
        if (count) {
            CountRule countRule;
            countRule.type = readType(*count, "`count`");
            // For count = "start", min = 1, max = 1 with [tiles] 3 = "start", the type read is 3
            // and the text comes back as count = "start", min = 1, max = 1; count = 4 with no name
            // for type 4 stays count = 4.
            read.text = "count = " + typeText(countRule.type);
            if (const toml::node* min = rule.get("min")) {
                countRule.min = readBound(*min, "`min`");
                read.text += ", min = " + std::to_string(*countRule.min);
            }
            if (const toml::node* max = rule.get("max")) {
                countRule.max = readBound(*max, "`max`");
                read.text += ", max = " + std::to_string(*countRule.max);
            }
            if (!countRule.min && !countRule.max)
                fail(read.line, "a count rule needs `min` or `max`");
            // Equal bounds pass, as in min = max = 1 for exactly one cell.
            if (countRule.min && countRule.max && *countRule.min > *countRule.max)
                fail(read.line, "`min` (" + std::to_string(*countRule.min) +
                                    ") is greater than `max` (" + std::to_string(*countRule.max) +
                                    ")");
            read.rule = countRule;
        } else if (reach) {
            // readReach writes read.text through its reference parameter.
            read.rule = readReach(*reach, read.text);
        } else {
            fail(read.line, "a rule needs `count` or `reach`");
        }
        return read;
    }

    ReachRule readReach(const toml::node& node, std::string& text) const {
        const toml::table* reach = node.as_table();
        if (!reach)
            fail(LineOf(node),
                 "`reach` must be a table { from, to, through }, not " + KindOf(node));
        for (auto&& [key, value] : *reach)
            if (key != "from" && key != "to" && key != "through")
                fail(LineOf(key), "unknown key " + KeyText(key) + " in `reach`");
        ReachRule rule;
        // Both ends are required and read alike; the first letter of the key picks the field to
        // fill.
        for (const char* end : {"from", "to"}) {
            const toml::node* given = reach->get(end);
            if (!given)
                fail(LineOf(node), "`reach` needs `" + std::string(end) + "`");
            (end[0] == 'f' ? rule.from : rule.to) = readType(*given, "`" + std::string(end) + "`");
        }
        // The example reach = { from = "start", to = 4, through = ["floor"] } comes back in the
        // same form once [tiles] names "start" and "floor"; an empty list gives through = [].
        text = "reach = { from = " + typeText(rule.from) + ", to = " + typeText(rule.to);
        if (const toml::node* through = reach->get("through")) {
            const toml::array* types = through->as_array();
            if (!types)
                fail(LineOf(*through),
                     "`through` must be a list of tile types, not " + KindOf(*through));
            text += ", through = [";
            for (const toml::node& type : *types) {
                rule.through.push_back(readType(type, "`through`"));
                // A separator goes before every type but the first.
                text += (rule.through.size() > 1 ? ", " : "") + typeText(rule.through.back());
            }
            text += "]";
        }
        text += " }";
        return rule;
    }

    ProjectFile& m_project;
};

std::string ErrorText(const std::filesystem::path& path, int line, const std::string& reason) {
    return Escaped(NameOfPath(path)) + (line > 0 ? ":" + std::to_string(line) : std::string()) +
           ": " + reason;
}

// The file's text, or nullopt for a missing file when `mayBeMissing`.
std::optional<std::vector<unsigned char>> ReadText(const std::filesystem::path& file,
                                                   bool mayBeMissing, FileSystem& fileSystem) {
    // An empty result from ReadWholeFileUpTo is reported below as a file that is too large.
    std::optional<std::vector<unsigned char>> bytes;
    try {
        bytes = ReadWholeFileUpTo(NameOfPath(file), kProjectFileLimit, fileSystem);
    } catch (const IoError& error) {
        if (error.code() == kFileNotFound && mayBeMissing)
            return std::nullopt;
        std::error_code ignored;
        // When a read is denied and the path is a folder, the folder is named as the reason. The
        // error_code overload of is_directory keeps this check from throwing.
        if (error.code() == kFileAccessDenied && std::filesystem::is_directory(file, ignored))
            throw ProjectFileError(file, 0, "a folder, not a file");
        throw ProjectFileError(file, 0, error.what());
    }
    if (!bytes)
        throw ProjectFileError(
            file, 0, "too large (more than " + std::to_string(kProjectFileLimit) + " bytes)");
    return bytes;
}

} // namespace

std::string TileName(const ProjectFile& project, TileType type) {
    const auto name = project.tileNames.find(type);
    // Unlike typeText inside Reader, this returns the name without quotes.
    return name == project.tileNames.end() ? std::to_string(type) : name->second;
}

ProjectFileError::ProjectFileError(std::filesystem::path path, int line, const std::string& reason)
    : std::runtime_error(ErrorText(path, line, reason)), m_path(std::move(path)), m_line(line),
      m_reason(reason) {}

ProjectFile ParseProjectFile(std::string_view text, const std::filesystem::path& path) {
    ProjectFile project;
    project.path = path;
    toml::table document;
    try {
        // The path's name is given to toml++ as the source name it keeps with each node. A syntax
        // error becomes a ProjectFileError at the error's start line.
        document = toml::parse(text, NameOfPath(path));
    } catch (const toml::parse_error& error) {
        throw ProjectFileError(path, static_cast<int>(error.source().begin.line),
                               ExcerptQuotes(error.description()));
    }
    // Reader throws on the first problem, so any project returned here has passed every check.
    Reader(project).read(document);
    return project;
}

std::optional<ProjectFile> ReadProjectFile(const std::filesystem::path& folder,
                                           FileSystem& fileSystem) {
    // Joined with '/' on every system, so that messages name it alike.
    std::string name = GenericNameOfPath(folder);
    // For folder "levels" the name becomes "levels/pelkar.toml". "levels/" gets no second slash,
    // and an empty folder gives just "pelkar.toml".
    if (!name.empty() && !name.ends_with('/'))
        name += '/';
    name += kProjectFileName;
    const std::filesystem::path file = PathOfName(name);
    const std::optional<std::vector<unsigned char>> bytes = ReadText(file, true, fileSystem);
    if (!bytes)
        return std::nullopt;
    return ParseProjectFile(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), file);
}

ProjectFile ReadProjectFileAt(const std::filesystem::path& file, FileSystem& fileSystem) {
    // With mayBeMissing false, ReadText throws instead of returning nullopt, so the dereference
    // always has bytes.
    const std::vector<unsigned char> bytes = *ReadText(file, false, fileSystem);
    return ParseProjectFile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file);
}

} // namespace level
