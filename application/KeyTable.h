// The editor's keys as one table: each row a key with its modifiers, the focus it acts in and the
// action it stands for. Dispatch is a lookup in it: the application object takes the rows of the
// switch between full screen and the window before any control sees the key, the main window
// carries out every other action with a handler of its own. The README's table of keys is this
// table written out; a test keeps the two equal.
#pragma once

#include "platform/Event.h"

#include <array>
#include <optional>
#include <string>

namespace platform {

enum class KeyAction {
    SwitchPresentation, // between full screen and the window
    Undo,
    Redo,
    ChooseTileType, // the type the digit names, as a press on its palette picture
    ChoosePointedType,
    Play,
    StopGame, // the running game and what it started
    Fill,     // the selection, or a flood fill from the cell under the pointer
    ReplacePointedValue,
    SetMark,
    DropMark,
    EmptySelection,
    Copy,
    Cut,
    Paste,
    ShiftLeft,
    ShiftRight,
    ShiftUp,
    ShiftDown,
    MirrorLeftRight,
    MirrorTopBottom,
    SaveUnderFieldName,
};

// Where a key goes: to the level (no control has the focus), to the file list (while the file
// panel is shown: the focus is then in its list unless it is in the name field), to the name
// field, or to a message box, which takes every key itself: no row acts there.
enum class KeyFocus : unsigned { Level = 1, FileList = 2, NameField = 4, MessageBox = 8 };
using KeyFocuses = unsigned;
constexpr KeyFocuses operator|(KeyFocus first, KeyFocus second) {
    return static_cast<unsigned>(first) | static_cast<unsigned>(second);
}
inline constexpr KeyFocuses kLevelAndFileList = KeyFocus::Level | KeyFocus::FileList;
inline constexpr KeyFocuses kLevelOnly = static_cast<unsigned>(KeyFocus::Level);
inline constexpr KeyFocuses kInNameField = static_cast<unsigned>(KeyFocus::NameField);
inline constexpr KeyFocuses kEveryControl =
    kLevelAndFileList | static_cast<unsigned>(KeyFocus::NameField);

inline constexpr Modifiers kNoModifier = 0;
inline constexpr Modifiers kShiftHeld = static_cast<Modifiers>(Modifier::Shift);
inline constexpr Modifiers kControlHeld = static_cast<Modifiers>(Modifier::Control);
inline constexpr Modifiers kAltHeld = static_cast<Modifiers>(Modifier::Alt);
inline constexpr Modifiers kAnyModifier = kShiftHeld | kControlHeld | kAltHeld;

constexpr Key DigitKey(int digit) {
    return static_cast<Key>('0' + digit);
}

struct KeyBinding {
    Key key;
    Modifiers modifiers; // held
    Modifiers ignored;   // held or not, these change nothing; any other one held: no match
    KeyFocuses focus;    // where the key acts
    KeyAction action;
};

// In the README's order. No two rows match one key in one focus.
inline constexpr std::array kKeyTable = std::to_array<KeyBinding>({
    {DigitKey(0), kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::ChooseTileType},
    {DigitKey(1), kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::ChooseTileType},
    {DigitKey(2), kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::ChooseTileType},
    {DigitKey(3), kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::ChooseTileType},
    {DigitKey(4), kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::ChooseTileType},
    {Key::Q, kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::ChoosePointedType},
    {Key::F, kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::Fill},
    {Key::F, kShiftHeld, kNoModifier, kLevelAndFileList, KeyAction::ReplacePointedValue},
    {Key::M, kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::SetMark},
    {Key::Escape, kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::DropMark},
    {Key::Delete, kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::EmptySelection},
    {Key::C, kControlHeld, kNoModifier, kLevelAndFileList, KeyAction::Copy},
    {Key::X, kControlHeld, kNoModifier, kLevelAndFileList, KeyAction::Cut},
    {Key::V, kControlHeld, kNoModifier, kLevelAndFileList, KeyAction::Paste},
    // In the file list the arrows move in the list.
    {Key::Left, kNoModifier, kNoModifier, kLevelOnly, KeyAction::ShiftLeft},
    {Key::Right, kNoModifier, kNoModifier, kLevelOnly, KeyAction::ShiftRight},
    {Key::Up, kNoModifier, kNoModifier, kLevelOnly, KeyAction::ShiftUp},
    {Key::Down, kNoModifier, kNoModifier, kLevelOnly, KeyAction::ShiftDown},
    {Key::H, kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::MirrorLeftRight},
    {Key::V, kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::MirrorTopBottom},
    {Key::Z, kControlHeld, kNoModifier, kLevelAndFileList, KeyAction::Undo},
    {Key::Y, kControlHeld, kNoModifier, kLevelAndFileList, KeyAction::Redo},
    {Key::Z, kControlHeld | kShiftHeld, kNoModifier, kLevelAndFileList, KeyAction::Redo},
    {Key::F5, kNoModifier, kNoModifier, kLevelAndFileList, KeyAction::Play},
    {Key::F5, kShiftHeld, kNoModifier, kLevelAndFileList, KeyAction::StopGame},
    {Key::F11, kNoModifier, kAnyModifier, kEveryControl, KeyAction::SwitchPresentation},
    {Key::Enter, kAltHeld, kShiftHeld | kControlHeld, kEveryControl, KeyAction::SwitchPresentation},
    {Key::Enter, kNoModifier, kShiftHeld | kControlHeld, kInNameField,
     KeyAction::SaveUnderFieldName},
});

bool Matches(const KeyBinding& binding, const KeyEvent& key);

// The row for the key in that focus, if any.
const KeyBinding* FindKeyBinding(const KeyEvent& key, KeyFocus focus);
std::optional<KeyAction> FindKeyAction(const KeyEvent& key, KeyFocus focus);

// F11, or Enter with Alt held: the keys that switch between full screen and the window, whatever
// has the focus (not while a message box is shown: its keys are its own).
bool IsPresentationSwitch(const KeyEvent& key);

// The row's key as the README writes it: "Ctrl+Shift+Z", "Alt+Enter", "Left", "0".
std::string KeyName(const KeyBinding& binding);

} // namespace platform
