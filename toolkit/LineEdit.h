// A one-line text field without a border: a caret, a selection, typing, the usual editing keys,
// the clipboard, and undo and redo of its own editing. Text wider than the field scrolls sideways
// to keep the caret in view. It holds at most MaximumLength bytes: longer text is cut there.
//
// Positions in the text (caret, selection) are byte offsets into the UTF-8 text, always at the
// start of a code point.
#pragma once

#include "platform/Font.h"
#include "toolkit/EditHistory.h"
#include "toolkit/TextControl.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class SelectionExtent { Collapse, Extend };

class LineEdit : public TextControl {
public:
    // Room left of the text, and right of it for the caret at the end.
    static constexpr int LeftMargin = 1;
    static constexpr int RightMargin = 1;

    // No path is longer; whatever would make the text longer is cut at a letter boundary.
    static constexpr std::size_t MaximumLength = 4096;
    // What the editing history may hold, in bytes of text and bookkeeping; the oldest steps go
    // first beyond it.
    static constexpr std::size_t HistoryCapacity = 64 * 1024;

    LineEdit();

    const std::string& text() const { return m_text; }
    // Replaces the text (cut to MaximumLength) and forgets the editing history; the caret goes
    // to its start, with nothing selected.
    void setText(std::string text);

    std::size_t caretPosition() const { return m_caret; }
    // Moves the caret; with Extend the other end of the selection stays where it is.
    void setCaretPosition(std::size_t position, SelectionExtent extent = SelectionExtent::Collapse);
    // Selects from `anchor` to `caret` (the caret end is where typing continues).
    void select(std::size_t anchor, std::size_t caret);
    void selectAll() { select(0, m_text.size()); }
    bool hasSelection() const { return m_anchor != m_caret; }
    std::size_t selectionStart() const { return std::min(m_anchor, m_caret); }
    std::size_t selectionEnd() const { return std::max(m_anchor, m_caret); }
    std::string selectedText() const;

    // Replaces the selection (or inserts at the caret) with `text`, leaving the caret after it.
    // Line breaks are dropped, and what does not fit in MaximumLength.
    void insertText(std::string_view text);

    // Takes back the last change of the text (a run of typing or erasing counts as one), with
    // the caret and selection it had before; redo makes it again.
    void undo();
    void redo();
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }

    void cutToClipboard();
    void copyToClipboard() const;
    void pasteFromClipboard();

    // How far the text is scrolled to the left, in pixels.
    int scrollOffset() const { return m_scrollOffset; }

    // Called after every change of the text, by the user or by the program.
    std::function<void()> onTextChange;

    bool wantsCaret() const override { return true; }
    void setCaretPhase(bool shown) override;

protected:
    void paint(const PixelTarget& target, Point origin, Rect clip) const override;
    void mouseDownEvent(const MouseButtonEvent& event) override;
    void mouseUpEvent(const MouseButtonEvent& event) override;
    void mouseMoveEvent(const MouseMoveEvent& event) override;
    // The owner's onKeyDown sees every key first; then the editing keys take effect.
    void keyDownEvent(const KeyEvent& event) override;
    void textInputEvent(const TextInputEvent& event) override;
    void focusChangeEvent() override;

private:
    void replaceSelection(std::string_view text, EditKind kind);
    void replaceRange(std::size_t start, std::size_t end, std::string_view text, EditKind kind);
    // After an undo or a redo: the caret and selection it gives, if it did anything.
    void restore(std::optional<EditSelection> selection);

    // The text position nearest to `x` in the control's coordinates.
    std::size_t positionAt(int x) const;
    int textLeft() const { return LeftMargin - m_scrollOffset; }
    int textTop() const;
    std::size_t previousWordStart(std::size_t position) const;
    std::size_t nextWordStart(std::size_t position) const;
    // Keeps the caret in view and shows it at once after it moved or the text changed.
    void caretChanged();
    void textChanged();

    std::string m_text;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    int m_scrollOffset = 0;
    bool m_caretShown = true;
    bool m_selectingWithPointer = false;

    EditHistory m_history{HistoryCapacity};
};

} // namespace platform
