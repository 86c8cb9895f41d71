// The whole editor under a long stream of random input: mouse presses and releases of every
// button, double-clicks, moves, wheel turns, keys, typed names, pastes of long texts (beyond what
// the name field holds), activation changes and exposes,
// with idle passes in between, in a scratch program folder seeded with level files of every kind
// (whole, cut short, too long, read-only, hidden, linked, a pipe, folders). Exit is pressed now
// and then; the run then goes on with a fresh editor on the same folder.
//
// The run is repeatable: its seed is printed and PELKAR_SEED replays it. PELKAR_STRESS_EVENTS
// sets the number of events; fewer than 100,000 only in a sanitizer build, where each is slower.
//
// What must hold whatever the input:
// - after every event and idle pass, each cell that changed holds 0 to 4 (a click), the record
//   for that cell of a level file in the folder (a load), its old value with the low-order
//   bytes of a record cut short, or, after an undo or redo key, a value it has held;
// - after every step that may have saved, every file in the scratch folder is a seeded file as
//   it was, or a level saved under a name that was in the name field: exactly 1056 bytes, each
//   record a value its cell has held. A read-only level is never written, and no temporary file
//   of a save is left behind;
// - the name field never holds more than 4,096 bytes;
// - Escape closes a message box, mostly sent as soon as one is open; Space, Enter or Escape
//   closing it, with the text the key types, leave the name field as it was;
// - every 10,000 events and at each Exit: once every mouse button is up, every picture button is
//   back in its place with no press pending, and Escape closes every message box left open.
#include "StressSupport.h"

#include "app/MainWindow.h"
#include "application/Application.h"
#include "level/LevelFile.h"
#include "level/LevelGrid.h"
#include "level/LevelText.h"
#include "platform/Clipboard.h"
#include "platform/Event.h"
#include "toolkit/LineEdit.h"
#include "toolkit/ListBox.h"
#include "ui/CommandPanel.h"
#include "ui/FilePanel.h"
#include "ui/PictureButton.h"
#include "ui/TilePalette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using level::TileType;
using platform::Event;
using platform::Key;
using platform::Modifier;
using platform::MouseButton;
using platform::Point;
using platform::Rect;
using stress::Bytes;

constexpr char kEventsVariable[] = "PELKAR_STRESS_EVENTS";
constexpr long long kEvents = 100'000;
constexpr long long kCheckpointEvery = 10'000;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

long long EventCount() {
    const long long wanted = stress::EnvironmentNumber(kEventsVariable).value_or(kEvents);
    return kSanitized ? std::max(1LL, wanted) : std::max(kEvents, wanted);
}

constexpr std::array<MouseButton, 5> kMouseButtons{MouseButton::Left, MouseButton::Middle,
                                                   MouseButton::Right, MouseButton::Extra1,
                                                   MouseButton::Extra2};
constexpr unsigned Bit(MouseButton button) {
    return 1u << static_cast<unsigned>(button);
}

Rect ScreenRect(const platform::Control& control) {
    const Point at = control.screenPosition();
    return {at.x, at.y, control.size().width, control.size().height};
}

// --- What the folder was seeded with, and what the level files may hold -----------------------

enum class SeedKind { File, Folder, Link, Pipe };

struct SeedEntry {
    const char* name;
    SeedKind kind;
    std::size_t size = 0;        // File: bytes, filled by Content()
    const char* linkTarget = ""; // Link: where it points, relative to the program folder
    bool readOnly = false;
};

// Whole levels with values of every kind in every cell (types, values outside 0 to 4, negative,
// extreme), files cut inside a record, too long, empty, read-only, hidden, without extension,
// links (one dangling), a pipe and folders. Enough level names that the list has to scroll.
const SeedEntry kSeeds[] = {
    {"a.pkr", SeedKind::File, 1056},
    {"b.pkr", SeedKind::File, 1056},
    {"Capital.PKR", SeedKind::File, 1056},
    {"short.pkr", SeedKind::File, 1055},
    {"seven.pkr", SeedKind::File, 7},
    {"empty.pkr", SeedKind::File, 0},
    {"long.pkr", SeedKind::File, 2000},
    {"readonly.pkr", SeedKind::File, 1056, "", true},
    {".hidden.pkr", SeedKind::File, 1056},
    {"noext", SeedKind::File, 1056},
    {"lev00.pkr", SeedKind::File, 1056},
    {"lev01.pkr", SeedKind::File, 1056},
    {"lev02.pkr", SeedKind::File, 1056},
    {"lev03.pkr", SeedKind::File, 1056},
    {"lev04.pkr", SeedKind::File, 1056},
    {"lev05.pkr", SeedKind::File, 1056},
    {"lev06.pkr", SeedKind::File, 1056},
    {"lev07.pkr", SeedKind::File, 1056},
    {"lev08.pkr", SeedKind::File, 1056},
    {"link.pkr", SeedKind::Link, 0, "b.pkr"},
    {"dangling.pkr", SeedKind::Link, 0, "nowhere.pkr"},
    {"pipe.pkr", SeedKind::Pipe},
    {"sub", SeedKind::Folder},
    {"dir.pkr", SeedKind::Folder},
};

// The seeded file's bytes: records whose value depends on the file and on the cell, so that a
// value loaded into the wrong cell shows.
Bytes Content(const SeedEntry& seed, std::size_t fileIndex) {
    level::LevelGrid grid;
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell) {
        TileType value = 0;
        switch ((cell + static_cast<int>(fileIndex)) % 6) {
        case 0:
            value = 1000 * static_cast<TileType>(fileIndex + 1) + cell; // unique per cell
            break;
        case 1:
            value = -1 - cell;
            break;
        case 2:
            value = cell % 2 == 0 ? INT32_MAX - cell : INT32_MIN + cell;
            break;
        default:
            value = (cell * 7 + static_cast<int>(fileIndex)) % level::kTileTypeCount;
            break;
        }
        grid.setCell(cell, value);
    }
    // A high byte in the last cell, which a file cut inside that cell's record must keep.
    grid.setCell(level::kCellCount - 1, -0x5A5A5A5A + static_cast<TileType>(fileIndex));
    Bytes bytes = stress::LevelBytes(grid);
    // Beyond 1056 bytes: more records, which a load must ignore.
    for (std::size_t i = 0; bytes.size() < seed.size; ++i)
        bytes.push_back(static_cast<unsigned char>(0xA0 + i % 17));
    bytes.resize(seed.size);
    return bytes;
}

// What each cell may come to hold. A click puts 0 to 4 there; a load puts the file's record for
// the cell there, from a seeded file or from one the editor saved; a file cut inside the cell's
// record replaces only the cell's low-order bytes. A level the editor saves holds, in each
// record, a value that its cell has held. An undo or redo puts back values the cells have held.
// A key may also be a painting tool, which moves values from cell to cell (shift, mirror) or
// pastes them from the clipboard.
enum class Change { Any, UndoOrRedo, Key };

class CellValues {
public:
    CellValues() {
        for (auto& held : m_heldValues)
            held.insert(0);
    }

    // A level file that a load may read: its whole records, and the part of a record it ends in.
    void addFile(const Bytes& bytes) {
        const std::size_t whole = std::min<std::size_t>(bytes.size() / 4, level::kCellCount);
        for (std::size_t cell = 0; cell < whole; ++cell)
            m_fromFiles[cell].insert(RecordAt(bytes, cell * 4, 4));
        if (whole < level::kCellCount && bytes.size() % 4 != 0) {
            const std::size_t count = bytes.size() % 4;
            m_partials[whole].push_back(
                {(1u << (8 * count)) - 1,
                 static_cast<std::uint32_t>(RecordAt(bytes, whole * 4, count))});
        }
    }

    // Whether one event may change the cell from `before` to `after`; remembers what it held.
    // `movable`: the values a tool key may bring into any cell (those the level or the
    // clipboard held before the key).
    bool change(std::size_t cell, TileType before, TileType after, Change kind,
                const std::set<TileType>& movable) {
        if (before == after)
            return true;
        bool allowed = level::IsTileType(after) || m_fromFiles[cell].count(after) != 0 ||
                       (kind == Change::UndoOrRedo && hasHeld(cell, after)) ||
                       (kind == Change::Key && movable.count(after) != 0);
        for (const Partial& partial : m_partials[cell])
            allowed |= ((static_cast<std::uint32_t>(before) & ~partial.mask) | partial.bits) ==
                       static_cast<std::uint32_t>(after);
        if (allowed)
            m_heldValues[cell].insert(after);
        return allowed;
    }

    bool hasHeld(std::size_t cell, TileType value) const {
        return m_heldValues[cell].count(value) != 0;
    }

    static TileType RecordAt(const Bytes& bytes, std::size_t offset, std::size_t count) {
        std::uint32_t value = 0;
        for (std::size_t byte = 0; byte < count; ++byte)
            value |= static_cast<std::uint32_t>(bytes[offset + byte]) << (8 * byte);
        return static_cast<TileType>(value);
    }

private:
    struct Partial {
        std::uint32_t mask; // the bytes the file has of the record
        std::uint32_t bits;
    };
    std::array<std::set<TileType>, level::kCellCount> m_fromFiles;
    std::array<std::vector<Partial>, level::kCellCount> m_partials;
    std::array<std::set<TileType>, level::kCellCount> m_heldValues;
};

// Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z.
bool IsUndoOrRedo(const Event& event) {
    const auto* key = std::get_if<platform::KeyEvent>(&event);
    if (key == nullptr)
        return false;
    constexpr auto control = static_cast<platform::Modifiers>(Modifier::Control);
    constexpr auto shift = static_cast<platform::Modifiers>(Modifier::Shift);
    return (key->modifiers == control && (key->key == Key::Z || key->key == Key::Y)) ||
           (key->modifiers == (control | shift) && key->key == Key::Z);
}

// The kind of an event, for the counts printed at the end.
const char* KindOf(const Event& event) {
    static const char* const kinds[] = {"mouse button", "move",       "wheel",  "key",
                                        "text",         "activation", "expose", "quit"};
    return kinds[event.index()];
}

std::string Describe(const Event& event) {
    std::ostringstream out;
    const auto point = [&](Point at) { out << "(" << at.x << ", " << at.y << ")"; };
    if (const auto* button = std::get_if<platform::MouseButtonEvent>(&event)) {
        out << (button->action == platform::ButtonAction::Press ? "press " : "release ")
            << "button " << static_cast<int>(button->button) << " at ";
        point(button->position);
        if (button->clicks != 1)
            out << " clicks " << button->clicks;
        if (button->modifiers != 0)
            out << " modifiers " << button->modifiers;
    } else if (const auto* move = std::get_if<platform::MouseMoveEvent>(&event)) {
        out << "move to ";
        point(move->position);
    } else if (const auto* wheel = std::get_if<platform::WheelEvent>(&event)) {
        out << "wheel " << wheel->steps << " at ";
        point(wheel->position);
    } else if (const auto* key = std::get_if<platform::KeyEvent>(&event)) {
        out << "key " << static_cast<int>(key->key) << " modifiers " << key->modifiers;
    } else if (const auto* text = std::get_if<platform::TextInputEvent>(&event)) {
        out << "text \"" << text->text << "\"";
    } else if (const auto* activation = std::get_if<platform::ActivationEvent>(&event)) {
        out << (activation->change == platform::Activation::Activated ? "activated"
                                                                      : "deactivated");
    } else if (const auto* expose = std::get_if<platform::ExposeEvent>(&event)) {
        out << (expose->kind == platform::ExposeKind::Repaint ? "expose repaint"
                                                              : "expose surface recreated");
    } else {
        out << "quit";
    }
    return out.str();
}

// --- The run ------------------------------------------------------------------------------------

class RandomRun {
public:
    RandomRun(std::uint64_t seed, long long events)
        : m_seed(seed), m_events(events), m_random(seed), m_scratch("pelkar-stress"),
          m_program(m_scratch.path() / "program") {
        fs::create_directory(m_program);
        seedFolder();
    }

    ~RandomRun() {
        stopEditor();
        std::error_code ignored;
        fs::current_path(m_startFolder, ignored);
    }

    void run();

private:
    // The editor.
    void startEditor();
    void stopEditor();
    void deliver(const Event& event);

    // The input.
    enum class Gesture {
        PressLoad,
        PressSave,
        PressField,
        SelectAll,
        TypeName,
        Enter,
        DoubleClickEntry
    };
    std::vector<Event> nextEvents();
    std::vector<Event> gestureStep(Gesture step);
    std::vector<Event> click(Point at);
    Event press(MouseButton button, Point at, int clicks = 1);
    Event release(MouseButton button, Point at);
    Point somewhere();
    Point inside(Rect area);
    Point listRow();
    std::string randomName();
    std::string randomWord();
    Key randomKey(platform::Modifiers& modifiers);
    std::optional<Point> pointerNow();
    // Whether a save now would write inside the scratch folder.
    bool savingStaysInside();
    bool nameIsSafe(const std::string& name) const;
    void noteSaveTarget();

    // The rules.
    void seedFolder();
    // Checks the changes of the grid since `before`, made by an event of that kind.
    std::vector<std::string> gridProblems(const level::LevelGrid& before,
                                          Change kind = Change::Any);
    void idlePass();
    std::vector<std::string> folderProblems();
    std::vector<std::string> buttonProblems() const;
    std::vector<std::string> closeMessageBoxes();
    // Closes the box in front with Space, Enter or Escape as SDL sends them.
    std::vector<std::string> closeBoxWithAKey();
    std::vector<Event> pasteLongText();
    void releaseHeldButtons();
    // Releases every button, closes the message boxes and checks; false (after reporting) when
    // a rule is broken.
    bool checkpoint(const std::string& when);
    bool report(const std::string& when, const std::vector<std::string>& problems);

    int uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    template <typename T> const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(uniform(0, static_cast<int>(items.size()) - 1))];
    }

    std::uint64_t m_seed;
    long long m_events;
    std::mt19937_64 m_random;
    fs::path m_startFolder = fs::current_path();
    stress::ScratchFolder m_scratch;
    fs::path m_program; // the editor's program folder; "../" names land in the scratch folder

    std::unique_ptr<platform::Application> m_application;
    std::unique_ptr<app::MainWindow> m_mainWindow;

    CellValues m_cellValues;
    std::set<TileType> m_movable;          // for the event being delivered: see CellValues::change
    std::map<fs::path, Bytes> m_seedFiles; // seeded regular files and their bytes
    std::set<fs::path> m_seedOthers;       // seeded folders, links and the pipe
    std::map<fs::path, fs::path> m_seedLinks; // link -> what a save through it writes
    std::set<fs::path> m_saveTargets;         // every name that was in the field at a save
    struct FileStamp {
        ino_t inode;
        off_t size;
        std::int64_t modified, modifiedNanoseconds, changed, changedNanoseconds;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    std::map<fs::path, FileStamp> m_checked; // files found right, as they were then
    fs::path m_readOnly;

    long long m_delivered = 0;
    unsigned m_buttonsDown = 0; // mouse buttons down
    Point m_pointer;            // where the pointer was last seen
    std::deque<std::string> m_recent;
    std::deque<Gesture> m_gesture; // steps still to come
    std::map<std::string, long long> m_counts;
    std::map<std::string, long long> m_messages;
    bool m_mayHaveSaved = false;
    bool m_failed = false;
};

void RandomRun::seedFolder() {
    std::size_t fileIndex = 0;
    for (const SeedEntry& seed : kSeeds) {
        const fs::path path = (m_program / seed.name).lexically_normal();
        switch (seed.kind) {
        case SeedKind::File: {
            const Bytes bytes = Content(seed, fileIndex++);
            stress::WriteBytes(path, bytes);
            if (seed.readOnly) {
                fs::permissions(path, fs::perms::owner_read | fs::perms::group_read |
                                          fs::perms::others_read);
                m_readOnly = path;
            }
            m_seedFiles[path] = bytes;
            m_cellValues.addFile(bytes);
            break;
        }
        case SeedKind::Folder:
            fs::create_directory(path);
            m_seedOthers.insert(path);
            break;
        case SeedKind::Link:
            fs::create_symlink(seed.linkTarget, path);
            m_seedOthers.insert(path);
            m_seedLinks[path] = (m_program / seed.linkTarget).lexically_normal();
            break;
        case SeedKind::Pipe:
            if (::mkfifo(path.c_str(), 0644) != 0)
                throw std::runtime_error("cannot make the pipe " + path.string());
            m_seedOthers.insert(path);
            break;
        }
    }
}

void RandomRun::startEditor() {
    m_application = std::make_unique<platform::Application>(app::kApplicationTitle);
    m_mainWindow = std::make_unique<app::MainWindow>(*m_application);
    m_mainWindow->setProgramFolder(m_program / "");
    // Where PlaceTile reads the pointer: mostly where the last event left it, sometimes moved
    // on since the press, sometimes not over the picture at all.
    m_application->setPointerReader([this] { return pointerNow(); });
    m_application->start(*m_mainWindow);
    m_buttonsDown = 0;
    m_gesture.clear();
    ++m_counts["editor starts"];
}

void RandomRun::stopEditor() {
    m_mainWindow.reset();
    m_application.reset();
}

std::optional<Point> RandomRun::pointerNow() {
    const int roll = uniform(0, 99);
    if (roll < 90)
        return m_pointer;
    if (roll < 97)
        return Point{m_pointer.x + uniform(-40, 40), m_pointer.y + uniform(-40, 40)};
    return std::nullopt;
}

void RandomRun::deliver(const Event& event) {
    if (const auto* move = std::get_if<platform::MouseMoveEvent>(&event))
        m_pointer = move->position;
    if (const auto* button = std::get_if<platform::MouseButtonEvent>(&event)) {
        m_pointer = button->position;
        if (button->action == platform::ButtonAction::Press)
            m_buttonsDown |= Bit(button->button);
        else
            m_buttonsDown &= ~Bit(button->button);
    }
    m_recent.push_back(Describe(event));
    if (m_recent.size() > 40)
        m_recent.pop_front();
    const level::LevelGrid gridBefore = m_mainWindow->levelGrid();
    const platform::MessageBox* boxBefore = m_application->messageBox();
    const Change kind = IsUndoOrRedo(event)                                 ? Change::UndoOrRedo
                        : std::holds_alternative<platform::KeyEvent>(event) ? Change::Key
                                                                            : Change::Any;
    m_movable.clear();
    if (kind == Change::Key) {
        for (const TileType value : gridBefore.cells())
            m_movable.insert(value);
        try {
            const level::CellBlock pasted = level::BlockFromText(platform::GetClipboardText());
            for (int row = 0; row < pasted.height(); ++row)
                for (int column = 0; column < pasted.width(); ++column)
                    m_movable.insert(pasted.value(column, row));
        } catch (const level::LevelTextError&) {
        }
    }
    const bool savingByEnter =
        std::holds_alternative<platform::KeyEvent>(event) &&
        std::get<platform::KeyEvent>(event).key == Key::Enter && boxBefore == nullptr &&
        m_mainWindow->focusedControl() == &m_mainWindow->filePanel().nameField();
    m_application->deliver(event);
    ++m_delivered;
    // What the run reached, printed at the end.
    if (savingByEnter)
        ++m_counts["Enter in the name field"];
    const platform::MessageBox* box = m_application->messageBox();
    if (box != nullptr && box != boxBefore)
        ++m_messages[box->text()];
    if (const std::size_t length = m_mainWindow->filePanel().nameField().text().size();
        length > platform::LineEdit::MaximumLength)
        report("after an event: name field",
               {"the name field holds " + std::to_string(length) + " bytes"});
    if (kind == Change::UndoOrRedo && !(gridBefore == m_mainWindow->levelGrid()))
        ++m_counts["undos and redos that changed the level"];
    if (report("after an event: level grid", gridProblems(gridBefore, kind))) {
        int changed = 0;
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
            changed += gridBefore.cell(cell) != m_mainWindow->levelGrid().cell(cell) ? 1 : 0;
        if (changed > 1)
            ++m_counts["loads and News (events changing several cells)"];
    }
}

void RandomRun::idlePass() {
    const level::LevelGrid gridBefore = m_mainWindow->levelGrid();
    m_application->idlePass();
    report("after an idle pass: level grid", gridProblems(gridBefore));
}

Event RandomRun::press(MouseButton button, Point at, int clicks) {
    const auto modifiers = chance(0.1) ? static_cast<platform::Modifiers>(uniform(1, 7)) : 0u;
    return platform::MouseButtonEvent{platform::ButtonAction::Press, button, modifiers, at, clicks};
}

Event RandomRun::release(MouseButton button, Point at) {
    return platform::MouseButtonEvent{platform::ButtonAction::Release, button, 0, at, 1};
}

Point RandomRun::inside(Rect area) {
    // Now and then just outside the edge, where one pixel decides.
    const int slack = chance(0.1) ? 3 : 0;
    return {uniform(area.x - slack, area.right() - 1 + slack),
            uniform(area.y - slack, area.bottom() - 1 + slack)};
}

Point RandomRun::listRow() {
    platform::ListBox& list = m_mainWindow->filePanel().files();
    const Rect area = ScreenRect(list);
    const int rows = std::max(1, static_cast<int>(list.items().size()) - list.topIndex());
    const int row = uniform(0, std::min(rows, list.pageSize() + 1));
    return {uniform(area.x + 2, area.right() - 3),
            area.y + list.borderWidth() + row * list.itemHeight() + uniform(0, 12)};
}

Point RandomRun::somewhere() {
    ui::FilePanel& panel = m_mainWindow->filePanel();
    const bool panelOpen = panel.isVisible();
    const platform::MessageBox* box = m_application->messageBox();
    const int roll = uniform(0, 999);
    if (box != nullptr && roll < 300)
        return inside(box->okButtonBounds());
    if (roll < 300) // the grid and just past its edges
        return {uniform(0, 799), chance(0.85) ? uniform(0, 259) : uniform(250, 280)};
    if (roll < 450)
        return inside(
            ScreenRect(m_mainWindow->tilePalette().button(uniform(0, level::kTileTypeCount - 1))));
    if (roll < 599) {
        const ui::Command commands[] = {ui::Command::New, ui::Command::Load, ui::Command::Save};
        return inside(ScreenRect(m_mainWindow->commandPanel().button(commands[uniform(0, 2)])));
    }
    if (roll < 600) // Exit, rarely: the run goes on with a fresh editor
        return inside(ScreenRect(m_mainWindow->commandPanel().button(ui::Command::Exit)));
    if (roll < (panelOpen ? 750 : 650))
        return chance(0.7) ? listRow() : inside(ScreenRect(panel.files()));
    if (roll < (panelOpen ? 820 : 680))
        return inside(ScreenRect(panel.nameField()));
    if (roll < (panelOpen ? 870 : 700))
        return inside(ScreenRect(panel.closeButton()));
    if (roll < 990)
        return {uniform(0, 799), uniform(0, 599)};
    return {uniform(-50, 850), uniform(-50, 650)}; // off the picture
}

std::string RandomRun::randomWord() {
    static const std::string letters = "abcdefghijklmnopqrstuvwxyzABCXYZ0123456789_- .";
    std::string word;
    for (int i = uniform(1, 8); i > 0; --i)
        word += letters[static_cast<std::size_t>(uniform(0, static_cast<int>(letters.size()) - 1))];
    return word;
}

std::string RandomRun::randomName() {
    static const std::vector<std::string> whole = {"",
                                                   " ",
                                                   ".",
                                                   "..",
                                                   "/",
                                                   "sub",
                                                   "sub/",
                                                   "dir.pkr",
                                                   "pipe.pkr",
                                                   "readonly.pkr",
                                                   "link.pkr",
                                                   "dangling.pkr",
                                                   "a.pkr",
                                                   "short.pkr",
                                                   "MyLev.pkr",
                                                   "noext",
                                                   ".hidden.pkr",
                                                   "../",
                                                   "../program/b.pkr",
                                                   "nosuch/x.pkr",
                                                   "\xC3\xA9t\xC3\xA9.pkr"};
    static const std::vector<std::string> prefixes = {"sub/", "../", "nosuch/", "./", "sub/../"};
    if (chance(0.25))
        return pick(whole);
    std::string name;
    if (chance(0.15))
        name += pick(prefixes);
    name += chance(0.1) ? "MyLev" : randomWord();
    if (chance(0.02))
        name += std::string(static_cast<std::size_t>(uniform(200, 300)), 'n'); // too long
    const int ending = uniform(0, 9);
    if (ending < 5)
        name += ".pkr";
    else if (ending == 5)
        name += ".PKR";
    return name;
}

Key RandomRun::randomKey(platform::Modifiers& modifiers) {
    static const std::vector<Key> keys = {
        Key::Enter,  Key::Enter, Key::Enter,  Key::Escape,   Key::Space,  Key::Left,
        Key::Right,  Key::Up,    Key::Down,   Key::Home,     Key::End,    Key::Backspace,
        Key::Delete, Key::Tab,   Key::PageUp, Key::PageDown, Key::Insert, Key::Unknown};
    static const std::vector<Key> clipboard = {Key::A, Key::C, Key::X, Key::V};
    modifiers = 0;
    // Undo, redo (both ways), a tile type by its digit (and the digits past the last type), the
    // type under the pointer; now and then with a modifier too many.
    if (chance(0.2)) {
        const int which = uniform(0, 4);
        if (which <= 1)
            modifiers = static_cast<unsigned>(Modifier::Control);
        if (which == 2)
            modifiers =
                static_cast<unsigned>(Modifier::Control) | static_cast<unsigned>(Modifier::Shift);
        if (chance(0.05))
            modifiers |= static_cast<unsigned>(Modifier::Alt);
        switch (which) {
        case 0:
        case 2:
            return Key::Z;
        case 1:
            return Key::Y;
        case 3:
            return static_cast<Key>('0' + uniform(0, 9));
        default:
            return Key::Q;
        }
    }
    if (chance(0.15))
        modifiers |= static_cast<unsigned>(Modifier::Shift);
    if (chance(0.1))
        modifiers |= static_cast<unsigned>(Modifier::Alt);
    const int roll = uniform(0, 9);
    if (roll < 2) {
        modifiers |= chance(0.9) ? static_cast<unsigned>(Modifier::Control) : 0u;
        return pick(clipboard);
    }
    if (chance(0.1))
        modifiers |= static_cast<unsigned>(Modifier::Control);
    if (roll < 3)
        return static_cast<Key>('A' + uniform(0, 25));
    return pick(keys);
}

// Saves must stay inside the scratch folder: a name that climbs out of it, or starts at the
// root, is never saved under. Names are judged as the folder names read, with no links to
// folders in the way.
bool RandomRun::savingStaysInside() {
    // Bare names resolve against the current folder, which the editor keeps at its program
    // folder; anywhere else a save would write outside the scratch folder.
    std::error_code error;
    if (!fs::equivalent(fs::current_path(error), m_program, error)) {
        report("before a save", {"the current folder is " + fs::current_path(error).string() +
                                 ", not the program folder " + m_program.string()});
        return false;
    }
    return nameIsSafe(m_mainWindow->filePanel().nameField().text());
}

bool RandomRun::nameIsSafe(const std::string& name) const {
    if (name.starts_with('/'))
        return false;
    int depth = 0; // 0: the program folder, -1: the scratch folder
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        if (part == "..")
            --depth;
        else if (!part.empty() && part != ".")
            ++depth;
        if (depth < -1)
            return false;
        start = slash + 1;
    }
    return true;
}

void RandomRun::noteSaveTarget() {
    const std::string& name = m_mainWindow->filePanel().nameField().text();
    if (m_mainWindow->filePanel().state() == ui::PanelState::OpenForSaving &&
        m_application->messageBox() == nullptr)
        m_mayHaveSaved = true;
    if (name.empty())
        return;
    fs::path target = (m_program / name).lexically_normal();
    if (const auto link = m_seedLinks.find(target); link != m_seedLinks.end())
        target = link->second;
    m_saveTargets.insert(target);
}

std::vector<Event> RandomRun::click(Point at) {
    return {press(MouseButton::Left, at), release(MouseButton::Left, at)};
}

std::vector<Event> RandomRun::gestureStep(Gesture step) {
    ui::FilePanel& panel = m_mainWindow->filePanel();
    switch (step) {
    case Gesture::PressLoad:
        return click(inside(ScreenRect(m_mainWindow->commandPanel().button(ui::Command::Load))));
    case Gesture::PressSave:
        return click(inside(ScreenRect(m_mainWindow->commandPanel().button(ui::Command::Save))));
    case Gesture::PressField:
        return click(inside(ScreenRect(panel.nameField())));
    case Gesture::SelectAll:
        return {platform::KeyEvent{Key::A, static_cast<unsigned>(Modifier::Control)}};
    case Gesture::TypeName:
        return {platform::TextInputEvent{randomName()}};
    case Gesture::Enter:
        if (!savingStaysInside())
            return {};
        noteSaveTarget();
        return {platform::KeyEvent{Key::Enter, 0}};
    case Gesture::DoubleClickEntry: {
        if (!savingStaysInside())
            return {};
        const Point at = listRow();
        noteSaveTarget();
        return {press(MouseButton::Left, at), release(MouseButton::Left, at),
                press(MouseButton::Left, at, 2), release(MouseButton::Left, at)};
    }
    }
    return {};
}

std::vector<Event> RandomRun::nextEvents() {
    // Now and then what a person does on purpose, one step at a time and mixed with the rest, so
    // that loads and saves under all kinds of names happen often.
    if (!m_gesture.empty() && chance(0.7)) {
        const Gesture step = m_gesture.front();
        m_gesture.pop_front();
        if (m_buttonsDown == 0)
            return gestureStep(step);
    }
    if (m_gesture.empty() && chance(0.02)) {
        if (chance(0.5))
            m_gesture = {Gesture::PressLoad, Gesture::DoubleClickEntry};
        else if (chance(0.8))
            m_gesture = {Gesture::PressSave, Gesture::PressField, Gesture::SelectAll,
                         Gesture::TypeName, Gesture::Enter};
        else
            m_gesture = {Gesture::PressSave, Gesture::DoubleClickEntry};
    }

    const bool fieldSafe = savingStaysInside();
    if (m_failed)
        return {};
    const int roll = uniform(0, 999);

    if (roll < 220) { // a press of a button that is up
        std::vector<MouseButton> up;
        for (const MouseButton button : kMouseButtons)
            if ((m_buttonsDown & Bit(button)) == 0)
                up.push_back(button);
        if (!up.empty()) {
            // The left button most, as people use it.
            const MouseButton button = chance(0.6) ? MouseButton::Left : pick(up);
            if ((m_buttonsDown & Bit(button)) == 0) {
                int clicks = chance(0.05) ? uniform(2, 3) : 1;
                if (clicks > 1 && !fieldSafe)
                    clicks = 1;
                if (clicks > 1)
                    noteSaveTarget();
                return {press(button, somewhere(), clicks)};
            }
        }
    }
    if (roll < 400) { // a release: mostly of a button that is down, now and then a stray one
        if (m_buttonsDown != 0 && chance(0.9)) {
            std::vector<MouseButton> down;
            for (const MouseButton button : kMouseButtons)
                if ((m_buttonsDown & Bit(button)) != 0)
                    down.push_back(button);
            return {release(pick(down), somewhere())};
        }
        return {release(kMouseButtons[static_cast<std::size_t>(uniform(0, 4))], somewhere())};
    }
    if (roll < 450) { // a double-click, mostly on an entry of the list
        if ((m_buttonsDown & Bit(MouseButton::Left)) != 0 || !fieldSafe)
            return {release(MouseButton::Left, somewhere())};
        const Point at =
            m_mainWindow->filePanel().isVisible() && chance(0.7) ? listRow() : somewhere();
        noteSaveTarget();
        return {press(MouseButton::Left, at), release(MouseButton::Left, at),
                press(MouseButton::Left, at, 2), release(MouseButton::Left, at)};
    }
    if (roll < 600) {
        const Point at =
            chance(0.5) ? somewhere()
                        : Point{m_pointer.x + uniform(-20, 20), m_pointer.y + uniform(-20, 20)};
        return {platform::MouseMoveEvent{at}};
    }
    if (roll < 640) {
        const Point at =
            chance(0.7) ? inside(ScreenRect(m_mainWindow->filePanel().files())) : somewhere();
        return {platform::WheelEvent{at, uniform(-4, 4)}};
    }
    if (roll < 840) {
        platform::Modifiers modifiers = 0;
        const Key key = randomKey(modifiers);
        if (key == Key::Enter) {
            if (!fieldSafe) // replace the name instead of saving under it
                return {platform::KeyEvent{Key::A, static_cast<unsigned>(Modifier::Control)},
                        platform::TextInputEvent{"MyLev.pkr"}};
            noteSaveTarget();
        }
        return {platform::KeyEvent{key, modifiers}};
    }
    if (roll < 945)
        return {platform::TextInputEvent{randomName()}};
    if (roll < 950)
        return pasteLongText();
    if (roll < 975)
        return {platform::ActivationEvent{chance(0.6) ? platform::Activation::Activated
                                                      : platform::Activation::Deactivated}};
    return {platform::ExposeEvent{chance(0.5) ? platform::ExposeKind::Repaint
                                              : platform::ExposeKind::SurfaceRecreated}};
}

std::vector<std::string> RandomRun::gridProblems(const level::LevelGrid& before, Change kind) {
    std::vector<std::string> problems;
    const level::LevelGrid& grid = m_mainWindow->levelGrid();
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        if (!m_cellValues.change(static_cast<std::size_t>(cell), before.cell(cell), grid.cell(cell),
                                 kind, m_movable))
            problems.push_back("cell " + std::to_string(cell) + " went from " +
                               std::to_string(before.cell(cell)) + " to " +
                               std::to_string(grid.cell(cell)) +
                               ", which neither a click, a level file nor a tool puts there");
    return problems;
}

std::vector<std::string> RandomRun::folderProblems() {
    std::vector<std::string> problems;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(m_scratch.path(), error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path path = it->path().lexically_normal();
        const fs::file_status status = it->symlink_status();
        if (path == m_program || m_seedOthers.count(path) != 0)
            continue;
        if (!fs::is_regular_file(status)) {
            problems.push_back(path.string() + ": not a file the folder was seeded with");
            continue;
        }
        // Only files that changed since they were last found right are read again.
        struct stat now {};
        if (::lstat(path.c_str(), &now) != 0) {
            problems.push_back(path.string() + ": cannot be looked at");
            continue;
        }
        const FileStamp stamp{now.st_ino,          now.st_size,        now.st_mtim.tv_sec,
                              now.st_mtim.tv_nsec, now.st_ctim.tv_sec, now.st_ctim.tv_nsec};
        if (const auto known = m_checked.find(path);
            known != m_checked.end() && known->second == stamp)
            continue;
        const std::optional<Bytes> bytes = stress::ReadBytes(path);
        if (!bytes) {
            problems.push_back(path.string() + ": cannot be read");
            continue;
        }
        const auto seed = m_seedFiles.find(path);
        if (seed != m_seedFiles.end() && seed->second == *bytes) {
            m_checked[path] = stamp;
            continue;
        }
        if (path == m_readOnly) {
            problems.push_back(path.string() + ": a read-only level was written");
            continue;
        }
        if (m_saveTargets.count(path) == 0) {
            const bool hidden = path.filename().string().starts_with('.');
            problems.push_back(path.string() + ": " + std::to_string(bytes->size()) +
                               " bytes written, though no save was made under this name" +
                               (hidden ? " (a temporary file of a save left behind?)" : ""));
            continue;
        }
        if (bytes->size() != level::kLevelFileSize) {
            problems.push_back(path.string() + ": a saved level of " +
                               std::to_string(bytes->size()) + " bytes, not 1056");
            continue;
        }
        for (std::size_t cell = 0; cell < level::kCellCount; ++cell) {
            const TileType value = CellValues::RecordAt(*bytes, cell * 4, 4);
            if (!m_cellValues.hasHeld(cell, value)) {
                problems.push_back(path.string() + ": record " + std::to_string(cell) + " holds " +
                                   std::to_string(value) + ", which that cell never held");
                break;
            }
        }
        if (problems.empty()) {
            m_cellValues.addFile(*bytes); // a later load may read it
            m_checked[path] = stamp;
        }
    }
    if (error)
        problems.push_back("cannot list " + m_scratch.path().string() + ": " + error.message());
    return problems;
}

std::vector<std::string> RandomRun::buttonProblems() const {
    std::vector<std::pair<std::string, const ui::PictureButton*>> buttons = {
        {"New", &m_mainWindow->commandPanel().button(ui::Command::New)},
        {"Load", &m_mainWindow->commandPanel().button(ui::Command::Load)},
        {"Save", &m_mainWindow->commandPanel().button(ui::Command::Save)},
        {"Exit", &m_mainWindow->commandPanel().button(ui::Command::Exit)},
        {"close", &m_mainWindow->filePanel().closeButton()},
    };
    for (TileType type = 0; type < level::kTileTypeCount; ++type)
        buttons.emplace_back("typ" + std::to_string(type),
                             &m_mainWindow->tilePalette().button(type));
    std::vector<std::string> problems;
    for (const auto& [name, button] : buttons) {
        const Point at = button->position();
        const Point rest = button->restingPosition();
        if (button->pressDepth() != 0 || at != rest)
            problems.push_back(name + " button: press depth " +
                               std::to_string(button->pressDepth()) + ", at (" +
                               std::to_string(at.x) + ", " + std::to_string(at.y) +
                               ") instead of (" + std::to_string(rest.x) + ", " +
                               std::to_string(rest.y) + ") with every mouse button up");
    }
    return problems;
}

std::vector<std::string> RandomRun::closeBoxWithAKey() {
    static const std::vector<std::pair<Key, std::string>> keys = {
        {Key::Space, " "}, {Key::Enter, ""}, {Key::Escape, ""}};
    const auto& [key, typed] = pick(keys);
    const platform::LineEdit& field = m_mainWindow->filePanel().nameField();
    const std::string textBefore = field.text();
    const std::size_t caretBefore = field.caretPosition();
    ++m_counts["message boxes closed by a key that types"];
    deliver(platform::KeyEvent{key, 0});
    if (!typed.empty() && !m_failed)
        deliver(platform::TextInputEvent{typed});
    if (m_failed)
        return {};
    if (field.text() != textBefore || field.caretPosition() != caretBefore)
        return {"closing the box with key " + std::to_string(static_cast<int>(key)) +
                " changed the name field from \"" + textBefore.substr(0, 40) + "\" to \"" +
                field.text().substr(0, 40) + "\""};
    return {};
}

std::vector<Event> RandomRun::pasteLongText() {
    // Letters of one, two and three bytes, so that the cut at 4,096 bytes falls inside letters.
    static const std::vector<std::string> letters = {"a", "b",        "x",
                                                     "_", "\xC3\xA9", "\xE2\x82\xAC"};
    const std::size_t length =
        static_cast<std::size_t>(chance(0.2) ? uniform(0, 1 << 16) : uniform(3500, 4 * 1024 + 600));
    std::string text;
    while (text.size() < length)
        text += chance(0.9) ? pick(letters) : randomWord();
    ++m_counts["long pastes"];
    platform::SetClipboardText(text);
    return {platform::KeyEvent{Key::V, static_cast<unsigned>(Modifier::Control)}};
}

std::vector<std::string> RandomRun::closeMessageBoxes() {
    std::vector<std::string> problems;
    for (int escapes = 0; m_application->messageBox() != nullptr; ++escapes) {
        const platform::MessageBox* open = m_application->messageBox();
        const std::string text = open->text();
        if (escapes == 1000) {
            problems.push_back("message boxes still open after 1000 Escapes");
            break;
        }
        ++m_counts["message boxes closed by Escape"];
        deliver(platform::KeyEvent{Key::Escape, 0});
        if (m_failed)
            break;
        // A closed box is gone from the queue; only a box still at the front is looked at.
        if (m_application->messageBox() == open &&
            open->state() == platform::MessageBoxState::Open) {
            problems.push_back("Escape did not close the message box \"" + text + "\"");
            break;
        }
    }
    return problems;
}

void RandomRun::releaseHeldButtons() {
    for (const MouseButton button : kMouseButtons)
        if ((m_buttonsDown & Bit(button)) != 0 && !m_application->isQuitting())
            deliver(release(button, somewhere()));
    m_buttonsDown = 0;
}

bool RandomRun::report(const std::string& when, const std::vector<std::string>& problems) {
    if (problems.empty())
        return true;
    if (m_failed)
        return false; // only the first broken rule: what follows from it tells nothing new
    std::ostringstream out;
    out << when << " (seed " << m_seed << ", replay with " << stress::kSeedVariable << "=" << m_seed
        << "), after " << m_delivered << " events:\n";
    for (const std::string& problem : problems)
        out << "  " << problem << "\n";
    out << "last events:\n";
    for (const std::string& event : m_recent)
        out << "  " << event << "\n";
    ADD_FAILURE() << out.str();
    m_failed = true;
    return false;
}

bool RandomRun::checkpoint(const std::string& when) {
    if (!m_application->isQuitting()) {
        releaseHeldButtons();
        idlePass();
    }
    if (!m_failed && !m_application->isQuitting()) {
        if (!report(when + ": picture buttons", buttonProblems()))
            return false;
        if (!report(when + ": message boxes", closeMessageBoxes()))
            return false;
    }
    return !m_failed && report(when + ": program folder", folderProblems());
}

void RandomRun::run() {
    startEditor();
    long long nextCheckpoint = kCheckpointEvery;
    while (m_delivered < m_events && !m_failed) {
        for (const Event& event : nextEvents()) {
            deliver(event);
            ++m_counts[KindOf(event)];
            if (m_failed)
                return;
            if (m_application->isQuitting())
                break;
            if (chance(0.35))
                idlePass();
        }
        // Escape closes a message box: mostly sent as soon as one is open; now and then a key
        // that also types closes it.
        if (!m_application->isQuitting() && m_application->messageBox() != nullptr && chance(0.2) &&
            !report("closing a message: name field", closeBoxWithAKey()))
            return;
        if (!m_application->isQuitting() && m_application->messageBox() != nullptr && chance(0.5) &&
            !report("after a message: message boxes", closeMessageBoxes()))
            return;
        // The folder after every step that may have saved.
        if (m_mayHaveSaved) {
            m_mayHaveSaved = false;
            if (!report("after a save: program folder", folderProblems()))
                return;
        }
        if (m_application->isQuitting()) {
            ++m_counts["quits"];
            m_buttonsDown = 0;
            if (!checkpoint("after Exit"))
                return;
            stopEditor();
            startEditor();
        }
        if (m_delivered >= nextCheckpoint) {
            nextCheckpoint += kCheckpointEvery;
            if (!checkpoint("checkpoint"))
                return;
        }
    }
    if (!m_failed)
        checkpoint("at the end");

    std::printf("delivered %lld events; names saved under or tried: %zu;", m_delivered,
                m_saveTargets.size());
    for (const auto& [what, count] : m_counts)
        std::printf(" %s %lld;", what.c_str(), count);
    std::printf("\nmessages shown:");
    for (const auto& [text, count] : m_messages)
        std::printf(" \"%s\" %lld;", text.c_str(), count);
    std::printf("\n");
}

TEST(RandomInput, TheEditorKeepsItsRulesUnderRandomEventsFromEveryDevice) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::uint64_t seed = stress::RunSeed("random input");
    const long long events = EventCount();
    std::printf("random input: %lld events\n", events);
    RandomRun run(seed, events);
    run.run();
}

} // namespace
