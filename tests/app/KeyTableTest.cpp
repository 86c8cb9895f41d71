// The table of keys: the README's table of keys is it written out, key for key and action for
// action; a lookup finds one row or none for a key in each focus; and the editor tells the focus
// a key arrives in as the table means it.
#include "application/KeyTable.h"
#include "DocumentText.h"
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using platform::Key;
using platform::KeyAction;
using platform::KeyBinding;
using platform::KeyEvent;
using platform::KeyFocus;

namespace {

// Each modifier is a single bit, so sets of modifiers combine with |.
constexpr auto kShift = static_cast<platform::Modifiers>(platform::Modifier::Shift);
constexpr auto kControl = static_cast<platform::Modifiers>(platform::Modifier::Control);
constexpr auto kAlt = static_cast<platform::Modifiers>(platform::Modifier::Alt);
// This order is also the order of the Row columns in DispatchInEachFocus, which pairs them by
// index.
constexpr std::array kFocuses{KeyFocus::Level, KeyFocus::FileList, KeyFocus::NameField,
                              KeyFocus::MessageBox};

std::string FocusName(KeyFocus focus) {
    switch (focus) {
    case KeyFocus::Level:
        return "level";
    case KeyFocus::FileList:
        return "file list";
    case KeyFocus::NameField:
        return "name field";
    case KeyFocus::MessageBox:
        return "message box";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

// What the README says each action does, in words its row holds.
const std::map<KeyAction, std::string> kReadmeWords{
    {KeyAction::SwitchPresentation, "switches between full screen and a window"},
    {KeyAction::Undo, "takes back the last change"},
    {KeyAction::Redo, "applies the last change taken back again"},
    {KeyAction::ChooseTileType, "chooses tile type "}, // and the digit
    {KeyAction::ChoosePointedType, "chooses the type of the cell under the pointer"},
    {KeyAction::Play, "plays the level"},
    {KeyAction::StopGame, "ends the running game and what it started"},
    {KeyAction::Fill, "flood fill"},
    {KeyAction::ReplacePointedValue, "every cell holding the value of the cell under the pointer"},
    {KeyAction::SetMark, "sets the mark"},
    {KeyAction::DropMark, "drops the mark"},
    {KeyAction::EmptySelection, "empties the selection"},
    {KeyAction::Copy, "copies the whole level"},
    {KeyAction::Cut, "copies the selection, then empties it"},
    {KeyAction::Paste, "pastes the copied cells"},
    {KeyAction::ShiftLeft, "one cell left"},
    {KeyAction::ShiftRight, "one cell right"},
    {KeyAction::ShiftUp, "one cell up"},
    {KeyAction::ShiftDown, "one cell down"},
    {KeyAction::MirrorLeftRight, "mirrors the whole level left-right"},
    {KeyAction::MirrorTopBottom, "mirrors the whole level top-bottom"},
    {KeyAction::SaveUnderFieldName, "saves the level under the name in the field"},
};

struct ReadmeRow {
    std::string key;
    // Joining both columns lets a phrase be looked for in either column with a single find.
    std::string text; // both columns, with no mark set and with a mark set
};

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    // Only spaces are cut: "  F5 " has first 2 and last 3, giving substr(2, 2) = "F5". A line of
    // spaces only gives an empty string.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The rows of the table of keys in the README's section on keys.
std::vector<ReadmeRow> ReadmeKeyRows() {
    const std::string readme =
        testsupport::ReadText(std::filesystem::path(SOURCE_FOLDER) / "README.md");
    // With no such heading, find returns npos and substr throws, which fails the test.
    std::istringstream lines(readme.substr(readme.find("\n## Keys\n")));
    std::vector<ReadmeRow> rows;
    bool inTable = false;
    for (std::string line; std::getline(lines, line);) {
        // Rows count only after this exact header. Separator lines are skipped, and the first line
        // after the table that does not start with '|' ends the table.
        if (line == "| key | with no mark set | with a mark set |") {
            inTable = true;
            continue;
        }
        if (!inTable || line.starts_with("|---"))
            continue;
        if (!line.starts_with('|'))
            break;
        std::vector<std::string> cells;
        // Dropping the leading '|' lets getline split on the rest: " a | b | c |" yields " a ", "
        // b " and " c ". Nothing follows the final '|', so it adds no empty cell.
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');)
            cells.push_back(Trimmed(cell));
        EXPECT_EQ(cells.size(), 3u) << line;
        if (cells.size() == 3)
            rows.push_back({cells[0], cells[1] + " | " + cells[2]});
    }
    return rows;
}

TEST(KeyTable, TheReadmesTableOfKeysHasTheTablesKeysAndSaysWhatEachDoes) {
    const std::vector<ReadmeRow> readme = ReadmeKeyRows();
    ASSERT_FALSE(readme.empty()) << "no table of keys in the README's section on keys";
    std::vector<std::string> readmeKeys;
    for (const ReadmeRow& row : readme)
        readmeKeys.push_back(row.key);
    std::vector<std::string> tableKeys;
    for (const KeyBinding& binding : platform::kKeyTable)
        tableKeys.push_back(platform::KeyName(binding));
    std::ranges::sort(readmeKeys);
    std::ranges::sort(tableKeys);
    EXPECT_EQ(std::ranges::adjacent_find(readmeKeys), readmeKeys.end())
        << "a key has two rows in the README";
    // The table may hold one key name in several rows, for other modifiers or focuses, while the
    // README must hold each name exactly once.
    tableKeys.erase(std::ranges::unique(tableKeys).begin(), tableKeys.end());
    EXPECT_EQ(readmeKeys, tableKeys);

    for (const KeyBinding& binding : platform::kKeyTable) {
        const std::string name = platform::KeyName(binding);
        // Finds the README row by its key column, through the projection onto ReadmeRow::key.
        const auto row = std::ranges::find(readme, name, &ReadmeRow::key);
        const auto words = kReadmeWords.find(binding.action);
        ASSERT_NE(words, kReadmeWords.end())
            << name << ": its action has no words of the README to look for";
        // A key with no README row already failed the comparison of key lists above.
        if (row == readme.end())
            continue; // told above
        std::string said = words->second;
        if (binding.action == KeyAction::ChooseTileType)
            said += name;
        EXPECT_NE(row->text.find(said), std::string::npos)
            << "the README's row of " << name << " does not say \"" << said << "\": " << row->text;
    }
}

// A lookup is one row or none: for every key of the table, with every set of modifiers, in every
// focus; and each row is the one found for its key in each focus it names.
TEST(KeyTable, NoTwoRowsMatchOneKeyInOneFocus) {
    for (const KeyBinding& binding : platform::kKeyTable) {
        // Counting from 0 up to all three bits together passes through every subset of them.
        for (platform::Modifiers modifiers = 0; modifiers <= (kShift | kControl | kAlt);
             ++modifiers) {
            for (const KeyFocus focus : kFocuses) {
                const KeyEvent key{binding.key, modifiers};
                const auto matching =
                    std::ranges::count_if(platform::kKeyTable, [&](const KeyBinding& row) {
                        // A row's focus is a bit mask of the focuses it serves, and each KeyFocus
                        // is one bit of it.
                        return (row.focus & static_cast<unsigned>(focus)) != 0 &&
                               platform::Matches(row, key);
                    });
                EXPECT_LE(matching, 1) << platform::KeyName(binding) << " with modifiers "
                                       << modifiers << " in the " << FocusName(focus);
            }
        }
        for (const KeyFocus focus : kFocuses) {
            if ((binding.focus & static_cast<unsigned>(focus)) != 0) {
                // Comparing addresses requires the row itself to be found, not just an equal one.
                EXPECT_EQ(platform::FindKeyBinding({binding.key, binding.modifiers}, focus),
                          &binding)
                    << platform::KeyName(binding) << " in the " << FocusName(focus);
            }
        }
    }
}

// Which action a key stands for in each focus, or none.
TEST(KeyTable, DispatchInEachFocus) {
    const std::optional<KeyAction> none;
    struct Row {
        KeyEvent key;
        std::optional<KeyAction> level, fileList, nameField, messageBox;
    };
    // Each row gives the expected action per focus. The message box takes no key actions, and
    // arrow keys act only on the level.
    const Row rows[] = {
        {{Key::F11, 0},
         KeyAction::SwitchPresentation,
         KeyAction::SwitchPresentation,
         KeyAction::SwitchPresentation,
         none},
        {{Key::F11, kShift | kControl},
         KeyAction::SwitchPresentation,
         KeyAction::SwitchPresentation,
         KeyAction::SwitchPresentation,
         none},
        {{Key::Enter, kAlt},
         KeyAction::SwitchPresentation,
         KeyAction::SwitchPresentation,
         KeyAction::SwitchPresentation,
         none},
        {{Key::Enter, kAlt | kShift},
         KeyAction::SwitchPresentation,
         KeyAction::SwitchPresentation,
         KeyAction::SwitchPresentation,
         none},
        {{Key::Enter, 0}, none, none, KeyAction::SaveUnderFieldName, none},
        {{Key::Enter, kControl}, none, none, KeyAction::SaveUnderFieldName, none},
        {{Key::Z, kControl}, KeyAction::Undo, KeyAction::Undo, none, none},
        {{Key::Z, kControl | kShift}, KeyAction::Redo, KeyAction::Redo, none, none},
        {{Key::Z, kControl | kAlt}, none, none, none, none},
        {{Key::Z, 0}, none, none, none, none},
        {{platform::DigitKey(4), 0},
         KeyAction::ChooseTileType,
         KeyAction::ChooseTileType,
         none,
         none},
        {{platform::DigitKey(5), 0}, none, none, none, none},
        {{platform::DigitKey(1), kShift}, none, none, none, none},
        {{Key::V, 0}, KeyAction::MirrorTopBottom, KeyAction::MirrorTopBottom, none, none},
        {{Key::V, kControl}, KeyAction::Paste, KeyAction::Paste, none, none},
        {{Key::F, kShift},
         KeyAction::ReplacePointedValue,
         KeyAction::ReplacePointedValue,
         none,
         none},
        {{Key::Left, 0}, KeyAction::ShiftLeft, none, none, none},
        {{Key::Down, 0}, KeyAction::ShiftDown, none, none, none},
        {{Key::Home, 0}, none, none, none, none},
        {{Key::Escape, 0}, KeyAction::DropMark, KeyAction::DropMark, none, none},
        {{Key::Delete, 0}, KeyAction::EmptySelection, KeyAction::EmptySelection, none, none},
        {{Key::F5, 0}, KeyAction::Play, KeyAction::Play, none, none},
        {{Key::F5, kShift}, KeyAction::StopGame, KeyAction::StopGame, none, none},
    };
    for (const Row& row : rows) {
        const std::optional<KeyAction> expected[] = {row.level, row.fileList, row.nameField,
                                                     row.messageBox};
        // FindKeyAction gives an empty optional when no row matches.
        for (std::size_t index = 0; index < kFocuses.size(); ++index)
            EXPECT_EQ(platform::FindKeyAction(row.key, kFocuses[index]), expected[index])
                << "key " << static_cast<int>(row.key.key) << " with modifiers "
                << row.key.modifiers << " in the " << FocusName(kFocuses[index]);
    }
}

// Named only so that these tests get their own suite name.
class KeyFocusOfEditor : public EditorFixture {};

// The focus the editor looks keys up in, as the panel opens, the name field is clicked, a box
// shows and the panel closes.
TEST_F(KeyFocusOfEditor, FollowsThePanelTheNameFieldAndTheBox) {
    EXPECT_EQ(m_mainWindow->keyFocus(), KeyFocus::Level);
    // Opening the panel with Save gives the file list the keys.
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Save)));
    EXPECT_EQ(m_mainWindow->keyFocus(), KeyFocus::FileList);
    click(centreOf(m_mainWindow->filePanel().nameField()));
    EXPECT_EQ(m_mainWindow->keyFocus(), KeyFocus::NameField);
    // A box takes the keys from whatever had them.
    m_application->showMessage("Disk full");
    EXPECT_EQ(m_mainWindow->keyFocus(), KeyFocus::MessageBox);
    // Escape closes the box, and the keys go back to the name field that had them before.
    key(Key::Escape);
    EXPECT_EQ(m_mainWindow->keyFocus(), KeyFocus::NameField);
    // Load, with the panel already open, gives the file list the keys again.
    click(centreOf(m_mainWindow->commandPanel().button(ui::Command::Load)));
    EXPECT_EQ(m_mainWindow->keyFocus(), KeyFocus::FileList);
    // Closing the panel gives the keys back to the level.
    click(centreOf(m_mainWindow->filePanel().closeButton()));
    EXPECT_EQ(m_mainWindow->keyFocus(), KeyFocus::Level);
}

} // namespace
