/*
 * Holds text changes on an undo deque and a redo deque, with a running count of their cost against
 * the capacity. record drops the redo steps, tries to join the new change onto the last step, then
 * drops the oldest steps while over the bound. undo and redo move one step between the deques and
 * apply it to the text.
 */
#include "toolkit/EditHistory.h"

namespace platform {

std::size_t EditHistory::CostOf(const TextEdit& edit) {
    // Typing "abc" as one new step costs sizeof(TextEdit) plus 3.
    return sizeof(TextEdit) + edit.removed.size() + edit.inserted.size();
}

bool EditHistory::Merge(TextEdit& last, const TextEdit& next) {
    if (last.kind != next.kind)
        return false;
    switch (next.kind) {
    case EditKind::Typing:
        // Typing joins only where the last insertion ends: after inserting "ab" at 4, the next
        // keystroke joins only at 6.
        if (!next.removed.empty() || next.start != last.start + last.inserted.size())
            return false;
        last.inserted += next.inserted;
        return true;
    case EditKind::ErasingBackward:
        // A step removing "c" at 5 and a backspace removing "b" at 4 join as "bc" at 4.
        if (!last.inserted.empty() || !next.inserted.empty() ||
            next.start + next.removed.size() != last.start)
            return false;
        last.start = next.start;
        last.removed.insert(0, next.removed);
        return true;
    case EditKind::ErasingForward:
        if (!last.inserted.empty() || !next.inserted.empty() || next.start != last.start)
            return false;
        last.removed += next.removed;
        return true;
    case EditKind::Other:
        break;
    }
    return false;
}

void EditHistory::record(TextEdit edit) {
    for (const TextEdit& dropped : m_redoSteps)
        m_bytes -= CostOf(dropped);
    m_redoSteps.clear();
    bool merged = false;
    if (m_joinsLastStep && !m_undoSteps.empty()) {
        TextEdit& last = m_undoSteps.back();
        const std::size_t before = CostOf(last);
        merged = Merge(last, edit);
        if (merged)
            m_bytes += CostOf(last) - before;
    }
    if (!merged) {
        m_bytes += CostOf(edit);
        m_undoSteps.push_back(std::move(edit));
    }
    // A single step above the capacity still stays.
    while (m_bytes > m_capacity && m_undoSteps.size() > 1) {
        m_bytes -= CostOf(m_undoSteps.front());
        m_undoSteps.pop_front();
    }
    m_joinsLastStep = true;
}

void EditHistory::clear() {
    m_undoSteps.clear();
    m_redoSteps.clear();
    m_bytes = 0;
    m_joinsLastStep = false;
}

const TextEdit& EditHistory::MoveLast(std::deque<TextEdit>& from, std::deque<TextEdit>& to) {
    to.push_back(std::move(from.back()));
    from.pop_back();
    return to.back();
}

std::optional<EditSelection> EditHistory::undo(std::string& text) {
    if (m_undoSteps.empty())
        return std::nullopt;
    m_joinsLastStep = false;
    const TextEdit& edit = MoveLast(m_undoSteps, m_redoSteps);
    text.replace(edit.start, edit.inserted.size(), edit.removed);
    return EditSelection{edit.caretBefore, edit.anchorBefore};
}

std::optional<EditSelection> EditHistory::redo(std::string& text) {
    if (m_redoSteps.empty())
        return std::nullopt;
    m_joinsLastStep = false;
    const TextEdit& edit = MoveLast(m_redoSteps, m_undoSteps);
    text.replace(edit.start, edit.removed.size(), edit.inserted);
    const std::size_t end = edit.start + edit.inserted.size();
    return EditSelection{end, end};
}

} // namespace platform
