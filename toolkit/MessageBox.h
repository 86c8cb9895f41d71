// The program's modal error box, drawn over the screen: a caption bar with the application
// title, the error icon, the message wrapped to fit (cut with "…" where the screen has no room
// for more), and one OK button. It is closed by the OK button, Enter, Space or Escape. Painted
// onto any target, it draws only inside the target's pixels.
#pragma once

#include "pixels/Pixels.h"
#include "platform/Event.h"

#include <string>
#include <vector>

namespace platform {

// The text shown for an exception's message: a full stop is added when the message's last
// character sorts after "." ("File not found" becomes "File not found."; "(16bit)" stays).
std::string MessageBoxText(std::string_view message);

enum class MessageBoxState { Open, Closed };

class MessageBox {
public:
    MessageBox(std::string caption, std::string text);

    const std::string& caption() const { return m_caption; }
    const std::string& text() const { return m_text; }
    const std::vector<std::string>& lines() const { return m_lines; }
    Rect bounds() const { return m_bounds; }
    Rect okButtonBounds() const;
    MessageBoxState state() const { return m_state; }

    // Takes every input event while the box is open.
    void handleEvent(const Event& event);
    void paint(const PixelTarget& target) const;

private:
    std::string m_caption;
    std::string m_text;
    std::vector<std::string> m_lines;
    Rect m_bounds;
    Point m_textOrigin;
    bool m_okPressed = false;
    MessageBoxState m_state = MessageBoxState::Open;
};

} // namespace platform
