/*
 * Edits one line of text with a caret and an anchor as byte offsets at letter starts, a horizontal
 * scroll offset in pixels, and an undo history. Every change passes through replaceRange, which
 * strips line breaks, keeps the length within MaximumLength, records the step and calls
 * textChanged. textChanged scrolls the caret into view through caretChanged and invalidates.
 * Presses place the caret or select a word, and drags extend the selection; keys move, erase, use
 * the clipboard or undo. Painting draws the text and, with the focus, the selection band and the
 * caret.
 */
#include "toolkit/LineEdit.h"

#include "platform/Clipboard.h"
#include "platform/Utf8.h"
#include "toolkit/Window.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

bool IsSpaceAt(std::string_view text, std::size_t position) {
    // Only spaces and tabs separate words.
    return position < text.size() && (text[position] == ' ' || text[position] == '\t');
}

std::string WithoutLineBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // Both breaks are dropped, so "a\r\nb" becomes "ab".
    for (const char character : text)
        if (character != '\r' && character != '\n')
            result.push_back(character);
    return result;
}

} // namespace

LineEdit::LineEdit() {
    setFillColour(Rgb565(120, 120, 120));
    setFocusPolicy(FocusPolicy::TakesFocus);
}

void LineEdit::setText(std::string text) {
    if (text.size() > MaximumLength)
        text.resize(FittingStart(text, MaximumLength).size());
    m_text = std::move(text);
    // The steps' offsets belong to the old text, so the history is forgotten.
    m_history.clear();
    m_caret = 0;
    m_anchor = 0;
    m_scrollOffset = 0;
    textChanged();
}

void LineEdit::setCaretPosition(std::size_t position, SelectionExtent extent) {
    position = std::min(position, m_text.size());
    // Never inside a code point: back to the start of the one it falls in.
    if (position < m_text.size())
        position = PreviousCodePoint(m_text, NextCodePoint(m_text, position));
    m_caret = position;
    if (extent == SelectionExtent::Collapse)
        m_anchor = position;
    // Any caret move ends the run, so typing after a click or an arrow key is undone separately.
    m_history.endRun();
    caretChanged();
}

void LineEdit::select(std::size_t anchor, std::size_t caret) {
    // Collapsing at the anchor first, then extending, leaves the anchor where asked.
    setCaretPosition(anchor);
    setCaretPosition(caret, SelectionExtent::Extend);
}

std::string LineEdit::selectedText() const {
    return m_text.substr(selectionStart(), selectionEnd() - selectionStart());
}

void LineEdit::insertText(std::string_view text) {
    replaceSelection(text, EditKind::Other);
}

void LineEdit::replaceSelection(std::string_view text, EditKind kind) {
    replaceRange(selectionStart(), selectionEnd(), text, kind);
}

void LineEdit::replaceRange(std::size_t start, std::size_t end, std::string_view text,
                            EditKind kind) {
    const std::string cleaned = WithoutLineBreaks(text);
    // Room left once the range is gone: with MaximumLength 10, 8 bytes of text and 2 of them
    // replaced, at most 4 bytes go in.
    const std::string_view insertion =
        FittingStart(cleaned, MaximumLength - (m_text.size() - (end - start)));
    // Removing nothing and inserting nothing records no step.
    if (insertion.empty() && end == start)
        return;
    // The replaced text and the caret and anchor from before are kept for undo.
    TextEdit edit{
        start, m_text.substr(start, end - start), std::string(insertion), m_caret, m_anchor, kind};
    m_text.replace(start, end - start, insertion);
    // The caret lands after the insertion with the selection collapsed.
    m_caret = m_anchor = start + insertion.size();
    m_history.record(std::move(edit));
    textChanged();
}

void LineEdit::undo() {
    restore(m_history.undo(m_text));
}

void LineEdit::redo() {
    restore(m_history.redo(m_text));
}

void LineEdit::restore(std::optional<EditSelection> selection) {
    if (!selection)
        return;
    m_caret = selection->caret;
    m_anchor = selection->anchor;
    // textChanged rather than caretChanged, so onTextChange hears of undo and redo too.
    textChanged();
}

void LineEdit::cutToClipboard() {
    if (!hasSelection())
        return;
    // Copied first, because the replacement clears the selection.
    copyToClipboard();
    replaceSelection({}, EditKind::Other);
}

void LineEdit::copyToClipboard() const {
    if (hasSelection())
        SetClipboardText(selectedText());
}

void LineEdit::pasteFromClipboard() {
    // A name or a line of text ends at a NUL.
    const std::string text = GetClipboardText();
    // With no NUL, find gives npos and the whole text is inserted.
    insertText(std::string_view(text).substr(0, text.find('\0')));
}

void LineEdit::setCaretPhase(bool shown) {
    if (shown == m_caretShown)
        return;
    m_caretShown = shown;
    // The caret is drawn only with the focus, so only then is there anything to redraw.
    if (hasFocus())
        invalidate();
}

int LineEdit::textTop() const {
    return font().centredLineTop(size().height);
}

std::size_t LineEdit::positionAt(int x) const {
    // The letter boundary whose neighbours' middles enclose `x`: the font's one-pass guess of
    // what fits left of `x`, then a step or two to the exact boundary. Each measurement costs
    // the length of the text, so only a handful are made, however long it is.
    const int offset = x - textLeft();
    const std::string_view text(m_text);
    std::unordered_map<std::size_t, int> widths;
    const auto widthTo = [&](std::size_t end) {
        // Each boundary is measured at most once per call.
        const auto [known, added] = widths.try_emplace(end, 0);
        if (added)
            known->second = font().textWidth(text.substr(0, end));
        return known->second;
    };
    const auto middleAfter = [&](std::size_t position) {
        // Midway across the letter starting at `position`, rounded up: boundaries at 10 and 17
        // pixels give 14.
        return (widthTo(position) + widthTo(NextCodePoint(text, position)) + 1) / 2;
    };
    std::size_t position = font().fittingLength(text, offset);
    for (int step = 0; step < 8; ++step) {
        // Step left while the pointer lies left of the previous letter's middle, right while it
        // lies at or past the next letter's middle; otherwise this boundary is the answer.
        if (position > 0 && offset < middleAfter(PreviousCodePoint(text, position)))
            position = PreviousCodePoint(text, position);
        else if (position < text.size() && offset >= middleAfter(position))
            position = NextCodePoint(text, position);
        else
            return position;
    }
    // A guess far off (text that is no valid UTF-8 counts its letters otherwise): a binary
    // search over the letters, since the middles grow from left to right.
    std::vector<std::size_t> starts;
    for (std::size_t start = 0; start < text.size(); start = NextCodePoint(text, start))
        starts.push_back(start);
    std::size_t low = 0;
    std::size_t high = starts.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        // Ends at the first letter whose middle lies right of the pointer, and the caret goes
        // before it; past every middle it goes to the end.
        if (offset < middleAfter(starts[middle]))
            high = middle;
        else
            low = middle + 1;
    }
    return low < starts.size() ? starts[low] : text.size();
}

std::size_t LineEdit::previousWordStart(std::size_t position) const {
    // Spaces first, then the word: in "ab cd" this stops at 3 from 5, and at 0 from 3.
    while (position > 0 && IsSpaceAt(m_text, PreviousCodePoint(m_text, position)))
        position = PreviousCodePoint(m_text, position);
    while (position > 0 && !IsSpaceAt(m_text, PreviousCodePoint(m_text, position)))
        position = PreviousCodePoint(m_text, position);
    return position;
}

std::size_t LineEdit::nextWordStart(std::size_t position) const {
    // The rest of the word, then the spaces: in "ab cd" from 0 this stops at 3.
    while (position < m_text.size() && !IsSpaceAt(m_text, position))
        position = NextCodePoint(m_text, position);
    while (position < m_text.size() && IsSpaceAt(m_text, position))
        position = NextCodePoint(m_text, position);
    return position;
}

void LineEdit::caretChanged() {
    if (m_caret == 0 && m_scrollOffset == 0) {
        // The text shows from its start, the caret at the left edge: nothing to measure.
        m_caretShown = true;
        invalidate();
        return;
    }
    const int caretX = font().textWidth(std::string_view(m_text).substr(0, m_caret));
    // The last pixel column is kept for the caret itself.
    const int room = std::max(0, size().width - LeftMargin - RightMargin - 1);
    // Caret past the right edge: with the caret at 150, room 100 and offset 20, the offset becomes
    // 50 before the clamp below.
    if (caretX - m_scrollOffset > room)
        m_scrollOffset = caretX - room;
    // Caret left of the shown part: scroll so it sits at the left edge.
    if (caretX < m_scrollOffset)
        m_scrollOffset = caretX;
    // No empty room on the right while text is scrolled out on the left.
    m_scrollOffset = std::clamp(m_scrollOffset, 0, std::max(0, font().textWidth(m_text) - room));
    m_caretShown = true;
    invalidate();
}

void LineEdit::textChanged() {
    caretChanged();
    if (onTextChange)
        onTextChange();
}

void LineEdit::mouseDownEvent(const MouseButtonEvent& event) {
    if (event.button == MouseButton::Left) {
        SetFocus(*this);
        const std::size_t position = positionAt(event.position.x);
        if (event.clicks >= 2) {
            // A double-click selects the word (or the run of spaces) under the pointer.
            std::size_t start = position;
            std::size_t end = position;
            // Past the end the last letter is probed, so a double-click beyond the text selects
            // its last word.
            const std::size_t probe = position < m_text.size() || position == 0
                                          ? position
                                          : PreviousCodePoint(m_text, position);
            const bool space = IsSpaceAt(m_text, probe);
            start = probe;
            // Both walks stay within the run of the same kind as the probed letter, spaces or not.
            while (start > 0 && IsSpaceAt(m_text, PreviousCodePoint(m_text, start)) == space)
                start = PreviousCodePoint(m_text, start);
            end = probe;
            while (end < m_text.size() && IsSpaceAt(m_text, end) == space)
                end = NextCodePoint(m_text, end);
            select(start, end);
        } else {
            const bool extend = HasModifier(event.modifiers, Modifier::Shift);
            setCaretPosition(position,
                             extend ? SelectionExtent::Extend : SelectionExtent::Collapse);
            // Later motions extend the selection until the left button is released or the focus
            // changes.
            m_selectingWithPointer = true;
        }
    }
    Control::mouseDownEvent(event);
}

void LineEdit::mouseMoveEvent(const MouseMoveEvent& event) {
    if (m_selectingWithPointer)
        setCaretPosition(positionAt(event.position.x), SelectionExtent::Extend);
}

void LineEdit::mouseUpEvent(const MouseButtonEvent& event) {
    if (event.button == MouseButton::Left)
        m_selectingWithPointer = false;
    Control::mouseUpEvent(event);
}

void LineEdit::keyDownEvent(const KeyEvent& event) {
    // onKeyDown runs before the key's own action.
    Control::keyDownEvent(event);
    const bool shift = HasModifier(event.modifiers, Modifier::Shift);
    const bool control = HasModifier(event.modifiers, Modifier::Control);
    const SelectionExtent extent = shift ? SelectionExtent::Extend : SelectionExtent::Collapse;
    switch (event.key) {
    case Key::Left:
        // With a selection and no Shift, Left collapses to its start and Right to its end rather
        // than stepping a letter.
        if (control)
            setCaretPosition(previousWordStart(m_caret), extent);
        else if (hasSelection() && !shift)
            setCaretPosition(selectionStart());
        else
            setCaretPosition(PreviousCodePoint(m_text, m_caret), extent);
        break;
    case Key::Right:
        if (control)
            setCaretPosition(nextWordStart(m_caret), extent);
        else if (hasSelection() && !shift)
            setCaretPosition(selectionEnd());
        else
            setCaretPosition(NextCodePoint(m_text, m_caret), extent);
        break;
    case Key::Home:
        setCaretPosition(0, extent);
        break;
    case Key::End:
        setCaretPosition(m_text.size(), extent);
        break;
    case Key::Backspace:
        // Backspace and Delete erase the selection when there is one, else one letter before or
        // after the caret, each kind joining its own run.
        if (hasSelection())
            replaceSelection({}, EditKind::ErasingBackward);
        else
            replaceRange(PreviousCodePoint(m_text, m_caret), m_caret, {},
                         EditKind::ErasingBackward);
        break;
    case Key::Delete:
        // Shift+Delete cuts; below, Control+Insert copies and Shift+Insert pastes.
        if (shift && !control) {
            cutToClipboard();
            break;
        }
        if (hasSelection())
            replaceSelection({}, EditKind::ErasingForward);
        else
            replaceRange(m_caret, NextCodePoint(m_text, m_caret), {}, EditKind::ErasingForward);
        break;
    case Key::Insert:
        if (control && !shift)
            copyToClipboard();
        else if (shift && !control)
            pasteFromClipboard();
        break;
    case Key::A:
        if (control)
            selectAll();
        break;
    case Key::C:
        if (control)
            copyToClipboard();
        break;
    case Key::X:
        if (control)
            cutToClipboard();
        break;
    case Key::V:
        if (control)
            pasteFromClipboard();
        break;
    case Key::Z:
        // Control+Shift+Z and Control+Y redo, Control+Z undoes.
        if (control && shift)
            redo();
        else if (control)
            undo();
        break;
    case Key::Y:
        if (control && !shift)
            redo();
        break;
    default:
        break;
    }
}

void LineEdit::textInputEvent(const TextInputEvent& event) {
    // Typing lets consecutive keystrokes join one undo step.
    replaceSelection(event.text, EditKind::Typing);
}

void LineEdit::focusChangeEvent() {
    // A drag does not survive a focus change, and the next change starts its own step.
    m_selectingWithPointer = false;
    m_history.endRun();
    m_caretShown = true;
}

void LineEdit::paint(const PixelTarget& target, Point origin, Rect clip) const {
    Control::paint(target, origin, clip);
    const Font& textFont = font();
    // The text stays inside the margins.
    const Rect textClip = Rect{origin.x + LeftMargin, origin.y,
                               size().width - LeftMargin - RightMargin, size().height}
                              .intersected(clip);
    const Point textOrigin{origin.x + textLeft(), origin.y + textTop()};
    textFont.drawText(target, textOrigin, m_text, textColour(), textClip);

    if (!hasFocus())
        return;
    // The selection band and the caret cover the rows the letters cover.
    const int inkTop = textOrigin.y + textFont.inkTop();
    const int inkHeight = textFont.inkBottom() - textFont.inkTop();
    const auto xOf = [&](std::size_t position) {
        return textOrigin.x + textFont.textWidth(std::string_view(m_text).substr(0, position));
    };
    if (hasSelection()) {
        const int left = xOf(selectionStart());
        const Rect band =
            Rect{left, inkTop, xOf(selectionEnd()) - left, inkHeight}.intersected(textClip);
        // The band is filled, then the text is drawn again in the highlight colour clipped to the
        // band, so only the selected letters change colour.
        FillRect(target, band, highlightColour(), band);
        textFont.drawText(target, textOrigin, m_text, highlightTextColour(), band);
    }
    if (m_caretShown) {
        const Rect caret{xOf(m_caret), inkTop, 1, inkHeight};
        // The caret is clipped to the whole control rather than the text area, so at the right
        // edge it may fall in the margin.
        FillRect(target, caret, textColour(),
                 Rect{origin.x, origin.y, size().width, size().height}.intersected(clip));
    }
}

} // namespace platform
