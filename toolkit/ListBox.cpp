/*
 * Keeps the entries packed in one string with their end offsets, an optional selected index and a
 * top index, and turns pointer, wheel and key input into selection and scrolling. Every selection
 * change goes through select(), which drops invalid indices, may scroll, and calls
 * onSelectionChange only on a real change; scrolling goes through setTopIndex(), which clamps.
 * Geometry is worked out from the current size on each call: contentArea() inside the border,
 * itemArea() less the scroll bar. Painting and hit tests use min(m_topIndex, maximumTopIndex()),
 * since the stored top is clamped only when set while pageSize() follows the height.
 */
#include "toolkit/ListBox.h"

#include "platform/FreedMemory.h"
#include "toolkit/StylePainter.h"
#include "toolkit/Window.h"

#include <algorithm>

namespace platform {

ListBox::ListBox() {
    setFillColour(Rgb565(120, 120, 120));
    setFocusPolicy(FocusPolicy::TakesFocus);
}

std::vector<std::string> ListBox::items() const {
    std::vector<std::string> copy;
    copy.reserve(m_itemEnds.size());
    for (int index = 0; index < itemCount(); ++index)
        copy.emplace_back(item(index));
    return copy;
}

std::string_view ListBox::item(int index) const {
    // Entry 0 starts at 0 and each later one where the previous ended: "ab", "" and "cde" pack to
    // "abcde" with ends {2, 2, 5}, so entry 1 is substr(2, 0) and entry 2 is substr(2, 3).
    const std::uint32_t start = index == 0 ? 0 : m_itemEnds[index - 1];
    return std::string_view(m_itemText).substr(start, m_itemEnds[index] - start);
}

void ListBox::setItems(const std::vector<std::string>& items) {
    // Summing the lengths first lets the packed string be allocated once.
    std::size_t length = 0;
    for (const std::string& text : items)
        length += text.size();
    std::string packed;
    packed.reserve(length);
    std::vector<std::uint32_t> ends;
    ends.reserve(items.size());
    for (const std::string& text : items) {
        packed += text;
        ends.push_back(static_cast<std::uint32_t>(packed.size()));
    }
    setItems(std::move(packed), std::move(ends));
}

void ListBox::setItems(std::string text, std::vector<std::uint32_t> ends) {
    // Noted before the reset so that onSelectionChange fires only when a selection is actually
    // dropped.
    const bool hadSelection = m_selectedIndex.has_value();
    m_itemText = std::move(text);
    m_itemEnds = std::move(ends);
    ReturnFreedMemory();
    m_selectedIndex.reset();
    // The old top, drag and scroll-bar state refer to the old entries, so all of them start
    // afresh.
    m_topIndex = 0;
    m_selecting = false;
    m_scrollBar.reset();
    invalidate();
    if (hadSelection && onSelectionChange)
        onSelectionChange();
}

void ListBox::setSelectedIndex(std::optional<int> index) {
    select(index, Scrolling::IntoView);
}

void ListBox::select(std::optional<int> index, Scrolling scrolling) {
    // An index outside the entries becomes "nothing selected" instead of failing.
    if (index && (*index < 0 || *index >= itemCount()))
        index.reset();
    // This scrolls even when the index is already selected, so setSelectedIndex() on the current
    // entry still brings it into view.
    if (index && scrolling == Scrolling::IntoView)
        scrollIntoView(*index);
    // An unchanged selection, including nothing to nothing, neither repaints nor calls back.
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    invalidate();
    if (onSelectionChange)
        onSelectionChange();
}

std::string ListBox::selectedText() const {
    return m_selectedIndex ? std::string(item(*m_selectedIndex)) : std::string();
}

void ListBox::setTopIndex(int index) {
    // With 10 entries and a page of 4 the largest top is 6, so setTopIndex(9) shows entries 6 to
    // 9.
    index = std::clamp(index, 0, maximumTopIndex());
    if (index == m_topIndex)
        return;
    m_topIndex = index;
    invalidate();
}

int ListBox::pageSize() const {
    // A content height of 40 with 13-pixel entries gives 3 whole rows; a list lower than one entry
    // still counts 1.
    return std::max(1, contentArea().height / m_itemHeight);
}

bool ListBox::hasScrollBar() const {
    // pageSize() depends only on the height, so the bar, which takes width, cannot change whether
    // it is needed.
    return itemCount() > pageSize();
}

void ListBox::setItemHeight(int height) {
    // At least 1, since pageSize() and rowIndexAt() divide by it; the top is then clamped again
    // because the page size may have changed.
    m_itemHeight = std::max(1, height);
    setTopIndex(m_topIndex);
    invalidate();
}

Rect ListBox::contentArea() const {
    return Rect{0, 0, size().width, size().height}.shrunk(BorderWidth);
}

Rect ListBox::itemArea() const {
    Rect area = contentArea();
    if (hasScrollBar())
        area.width = std::max(0, area.width - ScrollBar::Width);
    return area;
}

int ListBox::maximumTopIndex() const {
    return std::max(0, itemCount() - pageSize());
}

void ListBox::scrollIntoView(int index) {
    // The least scroll that shows the entry: with top 0 and a page of 4, entry 6 makes top 3, so
    // it lands in the last row.
    if (index < m_topIndex)
        setTopIndex(index);
    else if (index >= m_topIndex + pageSize())
        setTopIndex(index - pageSize() + 1);
}

int ListBox::rowIndexAt(int y) const {
    return std::min(m_topIndex, maximumTopIndex()) + (y - contentArea().y) / m_itemHeight;
}

void ListBox::dragSelectionTo(Point position) {
    if (itemCount() == 0)
        return;
    // Above or below the list, the selection moves on by one entry, scrolling the list.
    const Rect area = itemArea();
    const int top = std::min(m_topIndex, maximumTopIndex());
    int index = 0;
    // Each move above or below the entries steps the selection one past the top or bottom row, and
    // setSelectedIndex() scrolls to it.
    if (position.y < area.y)
        index = top - 1;
    else if (position.y >= area.bottom())
        index = top + pageSize();
    else
        index = std::min(rowIndexAt(position.y), top + pageSize() - 1);
    setSelectedIndex(std::clamp(index, 0, itemCount() - 1));
}

Rect ListBox::scrollBarArea() const {
    const Rect content = contentArea();
    return {content.right() - ScrollBar::Width, content.y, ScrollBar::Width, content.height};
}

ScrollBar::Range ListBox::scrollRange() const {
    return {itemCount(), pageSize(), m_topIndex};
}

void ListBox::apply(const ScrollBar::Response& response) {
    if (response.top)
        setTopIndex(*response.top);
    if (response.repaint == ScrollBar::Repaint::Yes)
        invalidate();
}

void ListBox::mouseDownEvent(const MouseButtonEvent& event) {
    // Cleared on every press, so doubleClickEvent() judges only by the latest press.
    m_lastPressInItems = false;
    if (event.button == MouseButton::Left) {
        SetFocus(*this);
        if (hasScrollBar() && m_scrollBar.hits(scrollBarArea(), scrollRange(), event.position)) {
            apply(m_scrollBar.press(scrollBarArea(), scrollRange(), event.position));
            // While the thumb is tracked, moves go to the scroll bar instead of the selection.
            if (m_scrollBar.isTracking())
                m_selecting = false;
        } else if (itemArea().contains(event.position)) {
            m_lastPressInItems = true;
            m_selecting = true;
            // Stopped here so that the moves until the release drag the selection.
            m_scrollBar.stopTracking();
            // A press below the last entry selects nothing. A partly shown entry is not
            // scrolled into view, so that the second press of a double-click lands on the
            // same entry as the first.
            if (const int index = rowIndexAt(event.position.y); index < itemCount())
                select(index, Scrolling::None);
        }
    }
    Control::mouseDownEvent(event);
}

void ListBox::mouseMoveEvent(const MouseMoveEvent& event) {
    // Without a selection drag every move goes to the scroll bar, which acts from its own tracking
    // state.
    if (m_selecting)
        dragSelectionTo(event.position);
    else
        apply(m_scrollBar.drag(scrollBarArea(), scrollRange(), event.position));
}

void ListBox::mouseUpEvent(const MouseButtonEvent& event) {
    if (event.button == MouseButton::Left) {
        // The release ends both a thumb drag and a selection drag.
        apply(m_scrollBar.release());
        m_selecting = false;
    }
    Control::mouseUpEvent(event);
}

void ListBox::doubleClickEvent() {
    if (m_lastPressInItems)
        Control::doubleClickEvent();
}

void ListBox::wheelEvent(const WheelEvent& event) {
    if (!hasScrollBar()) {
        Control::wheelEvent(event);
        return;
    }
    // Each step moves three entries, positive steps towards the top: top 10 with one step gives 7,
    // clamped at 0.
    setTopIndex(m_topIndex - event.steps * WheelStepItems);
}

void ListBox::keyDownEvent(const KeyEvent& event) {
    Control::keyDownEvent(event);
    if (itemCount() == 0)
        return;
    // One entry fewer than a page, so one stays in view: a page of 4 steps 3, and a page of 1
    // still steps 1.
    const int pageStep = std::max(1, pageSize() - 1);
    // With nothing selected, the moving keys start at the first entry in view.
    const int from = m_selectedIndex.value_or(-1);
    const int top = std::min(m_topIndex, maximumTopIndex());
    int to = 0;
    switch (event.key) {
    case Key::Up:
        to = from < 0 ? top : from - 1;
        break;
    case Key::Down:
        to = from < 0 ? top : from + 1;
        break;
    case Key::PageUp:
        to = from < 0 ? top : from - pageStep;
        break;
    case Key::PageDown:
        to = from < 0 ? top : from + pageStep;
        break;
    case Key::Home:
        to = 0;
        break;
    case Key::End:
        to = itemCount() - 1;
        break;
    default:
        // Other keys leave the selection alone.
        return;
    }
    // Clamped at both ends, so Down on the last entry keeps it selected.
    setSelectedIndex(std::clamp(to, 0, itemCount() - 1));
}

void ListBox::paint(const PixelTarget& target, Point origin, Rect clip) const {
    // Background, then frame, then entries, then the scroll bar over them.
    Control::paint(target, origin, clip);
    StylePainter(target, clip)
        .paintFrame({origin.x, origin.y, size().width, size().height}, FrameStyle::Field);
    paintItems(target, origin, clip);
    if (hasScrollBar())
        m_scrollBar.paint(target, origin, clip, scrollBarArea(), scrollRange());
}

void ListBox::paintItems(const PixelTarget& target, Point origin, Rect clip) const {
    const Rect area = itemArea().translated(origin);
    const Rect visible = area.intersected(clip);
    if (visible.isEmpty())
        return;
    const Font& textFont = font();
    const int textTop = textFont.centredLineTop(m_itemHeight);
    const int top = std::min(m_topIndex, maximumTopIndex());
    // Rows run from the effective top until one starts below the visible area; a partly shown last
    // row is drawn clipped.
    for (int index = top; index < itemCount(); ++index) {
        const Rect row{area.x, area.y + (index - top) * m_itemHeight, area.width, m_itemHeight};
        if (row.y >= visible.bottom())
            break;
        const Rect rowClip = row.intersected(visible);
        if (rowClip.isEmpty())
            continue;
        const bool selected = m_selectedIndex == index;
        if (selected)
            FillRect(target, row, highlightColour(), rowClip);
        // The text is indented 2 pixels within its row.
        textFont.drawText(target, {row.x + 2, row.y + textTop}, item(index),
                          selected ? highlightTextColour() : textColour(), rowClip);
    }
    if (hasFocus() && itemCount() > 0) {
        // The focus rectangle is on the selected entry, or on the top row when nothing is
        // selected; clipped to the visible area, it disappears when that entry is scrolled away.
        const int focusIndex = m_selectedIndex.value_or(top);
        const Rect row{area.x, area.y + (focusIndex - top) * m_itemHeight, area.width,
                       m_itemHeight};
        StylePainter(target, visible).paintFocusRectangle(row);
    }
}

} // namespace platform
