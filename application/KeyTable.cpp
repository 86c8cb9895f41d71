/*
 * Looks up key events in kKeyTable and names its rows. A row matches when the key is equal and the
 * held modifiers, once the row's ignored ones are masked off, equal the row's modifiers.
 * FindKeyBinding takes the first matching row whose focus bits include the given focus, and
 * FindKeyAction reduces it to its action.
 */
#include "application/KeyTable.h"

namespace platform {

namespace {

// Letters and digits name themselves because their Key value is their character code. Any key
// without a case becomes "key " plus its number.
std::string NameOfKey(Key key) {
    const int code = static_cast<int>(key);
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return std::string(1, static_cast<char>(code));
    switch (key) {
    case Key::Backspace:
        return "Backspace";
    case Key::Tab:
        return "Tab";
    case Key::Enter:
        return "Enter";
    case Key::Escape:
        return "Escape";
    case Key::Space:
        return "Space";
    case Key::PageUp:
        return "PageUp";
    case Key::PageDown:
        return "PageDown";
    case Key::End:
        return "End";
    case Key::Home:
        return "Home";
    case Key::Left:
        return "Left";
    case Key::Up:
        return "Up";
    case Key::Right:
        return "Right";
    case Key::Down:
        return "Down";
    case Key::Insert:
        return "Insert";
    case Key::Delete:
        return "Delete";
    case Key::F5:
        return "F5";
    case Key::F11:
        return "F11";
    default:
        return "key " + std::to_string(code);
    }
}

} // namespace

bool Matches(const KeyBinding& binding, const KeyEvent& key) {
    // Example: the Alt+Enter row ignores Shift and Ctrl, so Ctrl+Alt+Enter masks to Alt and
    // matches, while plain Enter does not.
    return key.key == binding.key && (key.modifiers & ~binding.ignored) == binding.modifiers;
}

const KeyBinding* FindKeyBinding(const KeyEvent& key, KeyFocus focus) {
    // No row has the MessageBox bit, so that focus always gives nullptr.
    for (const KeyBinding& binding : kKeyTable)
        if ((binding.focus & static_cast<unsigned>(focus)) != 0 && Matches(binding, key))
            return &binding;
    return nullptr;
}

std::optional<KeyAction> FindKeyAction(const KeyEvent& key, KeyFocus focus) {
    if (const KeyBinding* binding = FindKeyBinding(key, focus))
        return binding->action;
    return std::nullopt;
}

bool IsPresentationSwitch(const KeyEvent& key) {
    // Focus is not checked here, unlike FindKeyBinding.
    for (const KeyBinding& binding : kKeyTable)
        if (binding.action == KeyAction::SwitchPresentation && Matches(binding, key))
            return true;
    return false;
}

std::string KeyName(const KeyBinding& binding) {
    std::string name;
    // The prefixes always come in the order Ctrl, Shift, Alt, whatever the bit order.
    if (HasModifier(binding.modifiers, Modifier::Control))
        name += "Ctrl+";
    if (HasModifier(binding.modifiers, Modifier::Shift))
        name += "Shift+";
    if (HasModifier(binding.modifiers, Modifier::Alt))
        name += "Alt+";
    return name + NameOfKey(binding.key);
}

} // namespace platform
