// The undo and redo history of a one-line text: each step is a stretch of the text replaced by
// another, with the caret and selection from before it. A run of typing, of erasing backwards or
// of erasing forwards joins one step until the run is ended. What the steps hold is bounded in
// bytes of text and bookkeeping: beyond the bound the oldest steps go, the newest always stays.
// Positions are byte offsets into the text.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace platform {

// How a change came about: runs of each of the first three join into one step.
enum class EditKind { Typing, ErasingBackward, ErasingForward, Other };

// One change of the text: `removed` at `start` was replaced by `inserted`.
struct TextEdit {
    std::size_t start = 0;
    std::string removed;
    std::string inserted;
    std::size_t caretBefore = 0;
    std::size_t anchorBefore = 0;
    EditKind kind = EditKind::Other;
};

// Where the caret and the other end of the selection go after an undo or a redo.
struct EditSelection {
    std::size_t caret = 0;
    std::size_t anchor = 0;
    friend bool operator==(EditSelection, EditSelection) = default;
};

class EditHistory {
public:
    explicit EditHistory(std::size_t capacity) : m_capacity(capacity) {}

    // A change just made to the text: it drops the steps that could have been redone and joins
    // the last step when both belong to one run.
    void record(TextEdit edit);
    // The next change starts a step of its own (the caret moved, the focus went).
    void endRun() { m_joinsLastStep = false; }
    // Forgets every step.
    void clear();

    bool canUndo() const { return !m_undoSteps.empty(); }
    bool canRedo() const { return !m_redoSteps.empty(); }
    // Takes the last step back in `text`, or makes the last step taken back again; std::nullopt
    // when there is none. Either ends the run.
    std::optional<EditSelection> undo(std::string& text);
    std::optional<EditSelection> redo(std::string& text);

private:
    static bool Merge(TextEdit& last, const TextEdit& next);
    static std::size_t CostOf(const TextEdit& edit);
    // Moves the last step of `from` to the end of `to`, and gives it.
    static const TextEdit& MoveLast(std::deque<TextEdit>& from, std::deque<TextEdit>& to);

    std::size_t m_capacity = 0;
    std::deque<TextEdit> m_undoSteps;
    std::deque<TextEdit> m_redoSteps;
    std::size_t m_bytes = 0;
    bool m_joinsLastStep = false;
};

} // namespace platform
