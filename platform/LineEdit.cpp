/*
 * Implements a one-line text field over a UTF-8 string, holding a caret and an anchor (byte
 * positions with the selection between them), a horizontal scroll offset in pixels and a caret
 * blink phase. Every edit goes through insertText, which replaces the selection, collapses caret
 * and anchor after the inserted text, and runs textChanged; that re-scrolls the caret into view
 * and then calls onTextChange. Every caret move goes through setCaretPosition, which clamps and
 * snaps the position and either collapses the anchor onto it or keeps it. Pointer, key and
 * text-input events map onto these two paths. paint draws the text, and the selection band and
 * caret only while the field has focus.
 */
#include "platform/LineEdit.h"

#include "platform/Clipboard.h"
#include "platform/Window.h"

#include <algorithm>

namespace platform {

namespace {

// Only space and tab separate words, for the word moves and for double-click selection.
bool IsSpaceAt(std::string_view text, std::size_t position) {
    return position < text.size() && (text[position] == ' ' || text[position] == '\t');
}

// Typed or pasted line breaks are dropped so the text stays one line: "a\r\nb" becomes "ab".
std::string WithoutLineBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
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

// Puts caret, anchor and scroll back at the start, and reports the change through textChanged.
void LineEdit::setText(std::string text) {
    m_text = std::move(text);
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
    // Moving the caret alone calls caretChanged but not onTextChange.
    m_caret = position;
    if (extent == SelectionExtent::Collapse)
        m_anchor = position;
    caretChanged();
}

void LineEdit::select(std::size_t anchor, std::size_t caret) {
    // The anchor is placed first, collapsing, and the caret is then extended from it; both
    // positions are snapped to code points.
    setCaretPosition(anchor);
    setCaretPosition(caret, SelectionExtent::Extend);
}

std::string LineEdit::selectedText() const {
    return m_text.substr(selectionStart(), selectionEnd() - selectionStart());
}

void LineEdit::insertText(std::string_view text) {
    const std::string insertion = WithoutLineBreaks(text);
    // With no selection an empty insertion changes nothing and fires no notification. With a
    // selection it deletes it, which is how eraseSelection works.
    if (insertion.empty() && !hasSelection())
        return;
    const std::size_t start = selectionStart();
    m_text.replace(start, selectionEnd() - start, insertion);
    // Caret and anchor both land just after the inserted text, so no selection remains.
    m_caret = m_anchor = start + insertion.size();
    textChanged();
}

void LineEdit::eraseSelection() {
    insertText({});
}

// Copies and then erases; without a selection neither happens.
void LineEdit::cutToClipboard() {
    if (!hasSelection())
        return;
    copyToClipboard();
    eraseSelection();
}

void LineEdit::copyToClipboard() const {
    if (hasSelection())
        SetClipboardText(selectedText());
}

// Goes through insertText, so a paste replaces the selection and loses its line breaks.
void LineEdit::pasteFromClipboard() {
    insertText(GetClipboardText());
}

void LineEdit::fontChangeEvent() {
    // Text widths change with the font, so the scroll offset is worked out again.
    caretChanged();
}

void LineEdit::setCaretPhase(bool shown) {
    // The window is redrawn only when the phase changes, and only while focused, because paint
    // draws the caret only then.
    if (shown == m_caretShown)
        return;
    m_caretShown = shown;
    if (hasFocus())
        invalidate();
}

int LineEdit::textTop() const {
    return font().centredLineTop(size().height);
}

// Walks the code points, measuring the width of each prefix, and stops before the first code point
// whose middle lies right of x. Previous width 10 and width 16 give a midpoint of (10 + 16 + 1) /
// 2 = 13: offset 12 returns the earlier position, offset 13 moves on. Right of everything, the end
// of the text.
std::size_t LineEdit::positionAt(int x) const {
    const int offset = x - textLeft();
    int previousWidth = 0;
    for (std::size_t position = 0; position < m_text.size();) {
        const std::size_t next = NextCodePoint(m_text, position);
        const int width = font().textWidth(std::string_view(m_text).substr(0, next));
        if (offset < (previousWidth + width + 1) / 2)
            return position;
        previousWidth = width;
        position = next;
    }
    return m_text.size();
}

// Skips spaces backwards, then the word before them. In "ab  cd" the end (6) gives 4 and position
// 4 gives 0.
std::size_t LineEdit::previousWordStart(std::size_t position) const {
    while (position > 0 && IsSpaceAt(m_text, PreviousCodePoint(m_text, position)))
        position = PreviousCodePoint(m_text, position);
    while (position > 0 && !IsSpaceAt(m_text, PreviousCodePoint(m_text, position)))
        position = PreviousCodePoint(m_text, position);
    return position;
}

// Skips the rest of the current word, then the spaces after it. In "ab  cd" position 0 gives 4.
std::size_t LineEdit::nextWordStart(std::size_t position) const {
    while (position < m_text.size() && !IsSpaceAt(m_text, position))
        position = NextCodePoint(m_text, position);
    while (position < m_text.size() && IsSpaceAt(m_text, position))
        position = NextCodePoint(m_text, position);
    return position;
}

void LineEdit::caretChanged() {
    // Also resets the blink to shown, as the end of the measuring path does.
    if (m_caret == 0 && m_scrollOffset == 0) {
        // The text shows from its start, the caret at the left edge: nothing to measure.
        m_caretShown = true;
        invalidate();
        return;
    }
    const int caretX = font().textWidth(std::string_view(m_text).substr(0, m_caret));
    // The room keeps one column free for the caret itself.
    const int room = std::max(0, size().width - LeftMargin - RightMargin - 1);
    // Scrolls just far enough to bring the caret into view: room 100, caretX 150 and offset 0 give
    // offset 50.
    if (caretX - m_scrollOffset > room)
        m_scrollOffset = caretX - room;
    if (caretX < m_scrollOffset)
        m_scrollOffset = caretX;
    // No empty room on the right while text is scrolled out on the left.
    m_scrollOffset = std::clamp(m_scrollOffset, 0, std::max(0, font().textWidth(m_text) - room));
    m_caretShown = true;
    invalidate();
}

void LineEdit::textChanged() {
    // The scroll is settled before onTextChange runs, so the handler sees the final state.
    caretChanged();
    if (onTextChange)
        onTextChange();
}

void LineEdit::mouseDownEvent(const MouseButtonEvent& event) {
    if (event.button == MouseButton::Left) {
        SetFocus(*this);
        const std::size_t position = positionAt(event.position.x);
        // Any count of two or more selects, so a triple-click selects the word as well.
        if (event.clicks >= 2) {
            // A double-click selects the word (or the run of spaces) under the pointer.
            std::size_t start = position;
            std::size_t end = position;
            // Past the end of the text, the last code point is probed, so a double-click right of
            // the text selects the last word or run of spaces.
            const std::size_t probe = position < m_text.size() || position == 0
                                          ? position
                                          : PreviousCodePoint(m_text, position);
            const bool space = IsSpaceAt(m_text, probe);
            start = probe;
            // Grows both ways while the neighbouring character is of the same kind (space or not
            // space) as the probed one.
            while (start > 0 && IsSpaceAt(m_text, PreviousCodePoint(m_text, start)) == space)
                start = PreviousCodePoint(m_text, start);
            end = probe;
            while (end < m_text.size() && IsSpaceAt(m_text, end) == space)
                end = NextCodePoint(m_text, end);
            select(start, end);
        } else {
            // Shift extends from the existing anchor; otherwise the press collapses the selection
            // onto the new position.
            const bool extend = HasModifier(event.modifiers, Modifier::Shift);
            setCaretPosition(position,
                             extend ? SelectionExtent::Extend : SelectionExtent::Collapse);
            // Set only by a single press, and cleared by the left button's release or a focus
            // change.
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
    // The base handler runs first, before the field's own keys.
    Control::keyDownEvent(event);
    const bool shift = HasModifier(event.modifiers, Modifier::Shift);
    const bool control = HasModifier(event.modifiers, Modifier::Control);
    const SelectionExtent extent = shift ? SelectionExtent::Extend : SelectionExtent::Collapse;
    switch (event.key) {
    case Key::Left:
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
        // With no selection, the anchor is moved one code point back so that erasing the selection
        // deletes that character.
        if (!hasSelection())
            m_anchor = PreviousCodePoint(m_text, m_caret);
        eraseSelection();
        break;
    case Key::Delete:
        // Shift-Delete cuts, Control-Insert copies and Shift-Insert pastes, as the classic desktop
        // keys do; the same actions are on Control-X, C and V.
        if (shift && !control) {
            cutToClipboard();
            break;
        }
        if (!hasSelection())
            m_anchor = NextCodePoint(m_text, m_caret);
        eraseSelection();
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
    default:
        break;
    }
}

void LineEdit::textInputEvent(const TextInputEvent& event) {
    // Typed text replaces any selection.
    insertText(event.text);
}

void LineEdit::focusChangeEvent() {
    // Ends any drag selection and shows the caret at once.
    m_selectingWithPointer = false;
    m_caretShown = true;
}

void LineEdit::paint(const PixelTarget& target, Point origin, Rect clip) const {
    Control::paint(target, origin, clip);
    const Font& textFont = font();
    // Text is clipped to the room between the margins, so scrolled-out text never overlaps the
    // edges.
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
        FillRect(target, band, highlightColour(), band);
        // The selected letters are drawn a second time in the highlight text colour, clipped to
        // the band over the fill.
        textFont.drawText(target, textOrigin, m_text, highlightTextColour(), band);
    }
    if (m_caretShown) {
        const Rect caret{xOf(m_caret), inkTop, 1, inkHeight};
        // The caret is clipped to the whole control rather than to the text room, so a caret at
        // the edge of the room still shows.
        FillRect(target, caret, textColour(),
                 Rect{origin.x, origin.y, size().width, size().height}.intersected(clip));
    }
}

} // namespace platform
