/*
 * Queues error boxes and routes input to the front one: add() builds a box and returns its area,
 * takes() picks key, button, text and wheel events while any box is open, and handle() passes them
 * on, removing a closed box.
 */
#include "toolkit/MessageBoxQueue.h"

#include <variant>

namespace platform {

Rect MessageBoxQueue::add(const std::string& caption, const std::string& text) {
    m_boxes.emplace_back(caption, text);
    return m_boxes.back().bounds();
}

bool MessageBoxQueue::takes(const Event& event) const {
    return !m_boxes.empty() && (std::holds_alternative<KeyEvent>(event) ||
                                std::holds_alternative<MouseButtonEvent>(event) ||
                                std::holds_alternative<TextInputEvent>(event) ||
                                std::holds_alternative<WheelEvent>(event));
}

Rect MessageBoxQueue::handle(const Event& event) {
    if (m_boxes.empty())
        return {};
    if (std::holds_alternative<KeyEvent>(event))
        m_keyTaken.take();
    MessageBox& box = m_boxes.front();
    box.handleEvent(event);
    const Rect covered = box.bounds(); // its OK button may look pressed now
    // The area was taken before the pop, because the reference dies with the box, and it must be
    // redrawn whether the box closed or not.
    if (box.state() == MessageBoxState::Closed)
        m_boxes.pop_front();
    return covered;
}

} // namespace platform
