// The message boxes waiting to be seen, the first one shown: each takes the input events while
// it is the one shown, and goes when it is closed. A key a box took is taken whole
// (KeyTakenWhole in platform/Event.h).
#pragma once

#include "pixels/Geometry.h"
#include "platform/Event.h"
#include "toolkit/MessageBox.h"

#include <deque>
#include <string>

namespace platform {

class MessageBoxQueue {
public:
    // The box on screen, or nullptr.
    const MessageBox* shown() const { return m_boxes.empty() ? nullptr : &m_boxes.front(); }
    // Adds a box; returns its bounds, in screen coordinates.
    Rect add(const std::string& caption, const std::string& text);

    // Whether the event is the text of a key a box took, which nothing gets.
    bool swallows(const Event& event) { return m_keyTaken.swallows(event); }
    // Whether the event is input a shown box takes.
    bool takes(const Event& event) const;
    // Hands the event to the shown box, which may close; returns the area that box covered,
    // since it may look different now.
    Rect handle(const Event& event);

private:
    std::deque<MessageBox> m_boxes;
    KeyTakenWhole m_keyTaken; // the last key went to a box
};

} // namespace platform
