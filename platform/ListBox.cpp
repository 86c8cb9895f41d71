/*
 * Implements a list of text entries with one selection at most, a scroll position kept as the
 * index of the top row, and a vertical scroll bar drawn when the entries outnumber the rows that
 * fit. Entries are packed into one string with a vector of end offsets, so entry i runs from the
 * end of entry i - 1 to its own end. setItems replaces them and clears the selection, the scroll
 * and any tracking. The layout of rows and scroll bar is worked out on each call from the size,
 * border width and item height. A press records a tracking mode (selecting, thumb or arrow) that
 * later moves and the release act on, and keys move the selection and scroll it into view.
 */
#include "platform/ListBox.h"

#include "platform/Window.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

// A long list arrives built from buffers freed just before it (the folder read, its sort, the
// list it replaces). glibc's allocator keeps freed memory resident for later use: a folder of
// 100,000 levels opened a few times left the program 12 MB larger for as long as it ran, six
// times what the list holds. What is free goes back to the system at once.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

// Colours for the desktop-style scroll bar and border.
constexpr Pixel ButtonFace = Rgb565(192, 192, 192);
constexpr Pixel ButtonHighlight = Rgb565(255, 255, 255);
constexpr Pixel ButtonShadow = Rgb565(128, 128, 128);
constexpr Pixel ButtonDarkShadow = Rgb565(0, 0, 0);
constexpr Pixel ArrowColour = Rgb565(0, 0, 0);
constexpr int MinimumThumbLength = 8;

// A one-pixel frame: the top and left lines in one colour, the bottom and right in another.
void DrawEdge(const PixelTarget& target, Rect area, Pixel topLeft, Pixel bottomRight, Rect clip) {
    // The bottom and right lines are drawn last, so they win the top-right and bottom-left corners
    // they share with the other two.
    if (area.isEmpty())
        return;
    FillRect(target, {area.x, area.y, area.width, 1}, topLeft, clip);
    FillRect(target, {area.x, area.y, 1, area.height}, topLeft, clip);
    FillRect(target, {area.x, area.bottom() - 1, area.width, 1}, bottomRight, clip);
    FillRect(target, {area.right() - 1, area.y, 1, area.height}, bottomRight, clip);
}

Rect Shrunk(Rect area, int by) {
    // The same amount comes off each side: 2 from a 10 by 10 area leaves 6 by 6, moved 2 in.
    return {area.x + by, area.y + by, area.width - 2 * by, area.height - 2 * by};
}

enum class ButtonLook { Raised, Pressed };

void DrawButton(const PixelTarget& target, Rect area, ButtonLook look, Rect clip) {
    // A raised button has two nested frames, dark on the outside bottom-right and light on the
    // inside top-left; a pressed one has a single flat shadow frame.
    FillRect(target, area, ButtonFace, clip);
    if (look == ButtonLook::Pressed) {
        DrawEdge(target, area, ButtonShadow, ButtonShadow, clip);
        return;
    }
    DrawEdge(target, area, ButtonFace, ButtonDarkShadow, clip);
    DrawEdge(target, Shrunk(area, 1), ButtonHighlight, ButtonShadow, clip);
}

enum class ArrowDirection { Up, Down };

// A solid triangle 7 pixels wide and 4 high, centred in `area`.
void DrawArrow(const PixelTarget& target, Rect area, ArrowDirection direction, Point shift,
               Rect clip) {
    // Centring a 7-wide arrow in a 16-wide area puts it (16 - 7) / 2 = 4 pixels in. The rows widen
    // 1, 3, 5, 7 from the tip, and `shift` moves the arrow one pixel down-right when the button is
    // pressed.
    const int left = area.x + (area.width - 7) / 2 + shift.x;
    const int top = area.y + (area.height - 4) / 2 + shift.y;
    for (int row = 0; row < 4; ++row) {
        const int halfWidth = direction == ArrowDirection::Up ? row : 3 - row;
        FillRect(target, {left + 3 - halfWidth, top + row, 2 * halfWidth + 1, 1}, ArrowColour,
                 clip);
    }
}

// The checkered track of a scroll bar.
void DrawTrack(const PixelTarget& target, Rect area, Rect clip) {
    const Rect visible = area.intersected(clip).intersected(target.bounds());
    // The checker follows the parity of x + y in target coordinates, so the pattern does not shift
    // as the track moves.
    for (int y = visible.y; y < visible.bottom(); ++y)
        for (int x = visible.x; x < visible.right(); ++x)
            target.at(x, y) = (x + y) % 2 == 0 ? ButtonHighlight : ButtonFace;
}

// A dotted rectangle that inverts every other pixel of its outline, as desktop focus marks do.
void DrawFocusRectangle(const PixelTarget& target, Rect area, Rect clip) {
    const Rect visible = clip.intersected(target.bounds());
    const auto invert = [&](int x, int y) {
        // Parity is taken from the area's corner, so the dots start on the corner pixel. Bitwise
        // inversion means drawing twice restores the pixel.
        if ((x - area.x + y - area.y) % 2 == 0 && visible.contains({x, y}))
            target.at(x, y) = static_cast<Pixel>(~target.at(x, y));
    };
    if (area.isEmpty())
        return;
    for (int x = area.x; x < area.right(); ++x) {
        invert(x, area.y);
        if (area.height > 1)
            invert(x, area.bottom() - 1);
    }
    // The side loops leave out the top and bottom rows, so no pixel is inverted twice, which would
    // undo it.
    for (int y = area.y + 1; y < area.bottom() - 1; ++y) {
        invert(area.x, y);
        if (area.width > 1)
            invert(area.right() - 1, y);
    }
}

} // namespace

ListBox::ListBox() {
    setFillColour(Rgb565(120, 120, 120));
    setFocusPolicy(FocusPolicy::TakesFocus);
}

std::vector<std::string> ListBox::items() const {
    std::vector<std::string> copy;
    // Unpacks a copy of every entry.
    copy.reserve(m_itemEnds.size());
    for (int index = 0; index < itemCount(); ++index)
        copy.emplace_back(item(index));
    return copy;
}

std::string_view ListBox::item(int index) const {
    // With text "abcde" and ends {3, 5}, entry 1 starts at 3 and is 2 long: "de".
    const std::uint32_t start = index == 0 ? 0 : m_itemEnds[index - 1];
    return std::string_view(m_itemText).substr(start, m_itemEnds[index] - start);
}

void ListBox::setItems(const std::vector<std::string>& items) {
    // The total length is reserved first, so packing does not reallocate.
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
    const bool hadSelection = m_selectedIndex.has_value();
    // item() trusts the ends to rise and to stay within the text.
    m_itemText = std::move(text);
    m_itemEnds = std::move(ends);
    // Run once the old list is gone, so its buffers go back to the system.
    ReturnFreedMemory();
    m_selectedIndex.reset();
    m_topIndex = 0;
    m_tracking = Tracking::None;
    m_pressedArrow = ScrollBarPart::None;
    invalidate();
    // Clearing a selection is a change, so the handler is called only when there was one.
    if (hadSelection && onSelectionChange)
        onSelectionChange();
}

void ListBox::setSelectedIndex(std::optional<int> index) {
    select(index, Scrolling::IntoView);
}

void ListBox::select(std::optional<int> index, Scrolling scrolling) {
    // An index out of range means no selection.
    if (index && (*index < 0 || *index >= itemCount()))
        index.reset();
    // Scrolling comes before the equality check, so choosing the already selected entry still
    // brings it into view.
    if (index && scrolling == Scrolling::IntoView)
        scrollIntoView(*index);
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
    // Clamped to 0 through maximumTopIndex, and nothing is redrawn when it is unchanged.
    index = std::clamp(index, 0, maximumTopIndex());
    if (index == m_topIndex)
        return;
    m_topIndex = index;
    invalidate();
}

int ListBox::pageSize() const {
    // Whole rows only, at least one: 100 pixels of content with rows 16 high give 6.
    return std::max(1, contentArea().height / m_itemHeight);
}

bool ListBox::hasScrollBar() const {
    return itemCount() > pageSize();
}

void ListBox::setItemHeight(int height) {
    m_itemHeight = std::max(1, height);
    // A new height changes the page size and so the largest top index; setTopIndex clamps the
    // current top to it.
    setTopIndex(m_topIndex);
    invalidate();
}

void ListBox::setBorderWidth(int width) {
    m_borderWidth = std::max(0, width);
    setTopIndex(m_topIndex);
    invalidate();
}

Rect ListBox::contentArea() const {
    return Shrunk({0, 0, size().width, size().height}, m_borderWidth);
}

Rect ListBox::itemArea() const {
    Rect area = contentArea();
    // The scroll bar takes its width from the entries' room.
    if (hasScrollBar())
        area.width = std::max(0, area.width - ScrollBarWidth);
    return area;
}

int ListBox::maximumTopIndex() const {
    return std::max(0, itemCount() - pageSize());
}

void ListBox::scrollIntoView(int index) {
    // Scrolls as little as will show the entry: top 0, page 6 and entry 8 give top 3.
    if (index < m_topIndex)
        setTopIndex(index);
    else if (index >= m_topIndex + pageSize())
        setTopIndex(index - pageSize() + 1);
}

int ListBox::rowIndexAt(int y) const {
    // The top row actually shown is m_topIndex capped at the largest allowed, the same value
    // painting uses.
    return std::min(m_topIndex, maximumTopIndex()) + (y - contentArea().y) / m_itemHeight;
}

void ListBox::dragSelectionTo(Point position) {
    if (itemCount() == 0)
        return;
    // Above or below the list, the selection moves on by one entry, scrolling the list.
    const Rect area = itemArea();
    const int top = std::min(m_topIndex, maximumTopIndex());
    int index = 0;
    // Past the top or bottom the selection goes one row beyond the view, and selecting it scrolls
    // the list by one, so each move event outside the list steps once. With top 10 and page 6, a
    // pointer below selects entry 16.
    if (position.y < area.y)
        index = top - 1;
    else if (position.y >= area.bottom())
        index = top + pageSize();
    else
        index = std::min(rowIndexAt(position.y), top + pageSize() - 1);
    setSelectedIndex(std::clamp(index, 0, itemCount() - 1));
}

ListBox::ScrollBarLayout ListBox::scrollBarLayout() const {
    const Rect content = contentArea();
    ScrollBarLayout layout;
    layout.bar = {content.right() - ScrollBarWidth, content.y, ScrollBarWidth, content.height};
    // Arrows are square unless the content is shorter than two of them, in which case each takes
    // half.
    const int arrowLength = std::min(ScrollBarWidth, content.height / 2);
    layout.upArrow = {layout.bar.x, layout.bar.y, ScrollBarWidth, arrowLength};
    layout.downArrow = {layout.bar.x, layout.bar.bottom() - arrowLength, ScrollBarWidth,
                        arrowLength};
    layout.track = {layout.bar.x, layout.upArrow.bottom(), ScrollBarWidth,
                    layout.downArrow.y - layout.upArrow.bottom()};
    const int trackLength = layout.track.height;
    // The thumb's share of the track is the page's share of the entries, at least 8 pixels. A
    // track of 100, a page of 6 and 60 entries give 10.
    const int thumbLength =
        std::max(MinimumThumbLength, trackLength * pageSize() / std::max(1, itemCount()));
    const int travel = trackLength - thumbLength;
    // With no room to travel or nothing to scroll, the thumb stays as constructed and counts as
    // empty.
    if (travel >= 0 && maximumTopIndex() > 0) {
        const int top = std::min(m_topIndex, maximumTopIndex());
        // Rounded to the nearest pixel. Travel 90, largest top 54 and top 27 give (2430 + 27) / 54
        // = 45 pixels down the track.
        const int thumbTop =
            layout.track.y + (travel * top + maximumTopIndex() / 2) / maximumTopIndex();
        layout.thumb = {layout.bar.x, thumbTop, ScrollBarWidth, thumbLength};
    }
    return layout;
}

ListBox::ScrollBarPart ListBox::scrollBarPartAt(Point position) const {
    if (!hasScrollBar())
        return ScrollBarPart::None;
    const ScrollBarLayout layout = scrollBarLayout();
    if (!layout.bar.contains(position))
        return ScrollBarPart::None;
    // The arrows are checked before the thumb; without a thumb the track does nothing.
    if (layout.upArrow.contains(position))
        return ScrollBarPart::UpArrow;
    if (layout.downArrow.contains(position))
        return ScrollBarPart::DownArrow;
    if (layout.thumb.isEmpty())
        return ScrollBarPart::None;
    if (position.y < layout.thumb.y)
        return ScrollBarPart::TrackAbove;
    if (position.y >= layout.thumb.bottom())
        return ScrollBarPart::TrackBelow;
    return ScrollBarPart::Thumb;
}

void ListBox::dragThumbTo(int pointerY) {
    const ScrollBarLayout layout = scrollBarLayout();
    const int travel = layout.track.height - layout.thumb.height;
    if (layout.thumb.isEmpty() || travel <= 0)
        return;
    // The grab offset keeps the pressed point of the thumb under the pointer, and the result is
    // clamped to the track.
    const int thumbOffset = std::clamp(pointerY - m_thumbGrabOffset - layout.track.y, 0, travel);
    // Reverses the layout's mapping with rounding: offset 45, largest top 54 and travel 90 give
    // (2430 + 45) / 90 = 27.
    setTopIndex((thumbOffset * maximumTopIndex() + travel / 2) / travel);
}

void ListBox::mouseDownEvent(const MouseButtonEvent& event) {
    // Reset on each press, so only a press on the entries can lead to a double-click.
    m_lastPressInItems = false;
    if (event.button == MouseButton::Left) {
        SetFocus(*this);
        const ScrollBarPart part = scrollBarPartAt(event.position);
        switch (part) {
        case ScrollBarPart::UpArrow:
        case ScrollBarPart::DownArrow:
            m_tracking = Tracking::Arrow;
            m_pressedArrow = part;
            m_pointerOnPressedArrow = true;
            // An arrow press scrolls one row at once, then tracks whether the pointer stays on it
            // for the pressed look.
            setTopIndex(m_topIndex + (part == ScrollBarPart::UpArrow ? -1 : 1));
            invalidate();
            break;
        case ScrollBarPart::TrackAbove:
            // A press on the track moves a whole page toward the pressed side.
            setTopIndex(m_topIndex - pageSize());
            break;
        case ScrollBarPart::TrackBelow:
            setTopIndex(m_topIndex + pageSize());
            break;
        case ScrollBarPart::Thumb:
            m_tracking = Tracking::Thumb;
            // Where on the thumb it was grabbed, for dragThumbTo.
            m_thumbGrabOffset = event.position.y - scrollBarLayout().thumb.y;
            break;
        case ScrollBarPart::None:
            if (itemArea().contains(event.position)) {
                m_lastPressInItems = true;
                m_tracking = Tracking::Selecting;
                // A press below the last entry selects nothing. A partly shown entry is not
                // scrolled into view, so that the second press of a double-click lands on the
                // same entry as the first.
                if (const int index = rowIndexAt(event.position.y); index < itemCount())
                    select(index, Scrolling::None);
            }
            break;
        }
    }
    Control::mouseDownEvent(event);
}

void ListBox::mouseMoveEvent(const MouseMoveEvent& event) {
    switch (m_tracking) {
    case Tracking::None:
        break;
    case Tracking::Selecting:
        dragSelectionTo(event.position);
        break;
    case Tracking::Thumb:
        dragThumbTo(event.position.y);
        break;
    case Tracking::Arrow: {
        const ScrollBarLayout layout = scrollBarLayout();
        const Rect arrow =
            m_pressedArrow == ScrollBarPart::UpArrow ? layout.upArrow : layout.downArrow;
        const bool onArrow = arrow.contains(event.position);
        // Redrawn only when the pointer crosses the arrow's edge; the arrow looks pressed only
        // while the pointer is on it.
        if (onArrow != m_pointerOnPressedArrow) {
            m_pointerOnPressedArrow = onArrow;
            invalidate();
        }
        break;
    }
    }
}

void ListBox::mouseUpEvent(const MouseButtonEvent& event) {
    if (event.button == MouseButton::Left) {
        // Redrawn so a pressed arrow goes back to its raised look.
        if (m_tracking == Tracking::Arrow)
            invalidate();
        m_tracking = Tracking::None;
        m_pressedArrow = ScrollBarPart::None;
    }
    Control::mouseUpEvent(event);
}

void ListBox::doubleClickEvent() {
    // Double-clicks on the scroll bar or below the entries are not passed on.
    if (m_lastPressInItems)
        Control::doubleClickEvent();
}

void ListBox::wheelEvent(const WheelEvent& event) {
    if (!hasScrollBar()) {
        Control::wheelEvent(event);
        return;
    }
    // Each step moves WheelStepItems rows, a positive count toward the top. With no scroll bar the
    // wheel is left to the base handler.
    setTopIndex(m_topIndex - event.steps * WheelStepItems);
}

void ListBox::keyDownEvent(const KeyEvent& event) {
    Control::keyDownEvent(event);
    if (itemCount() == 0)
        return;
    // One row less than a page, so one row stays in view: a page of 6 moves 5.
    const int pageStep = std::max(1, pageSize() - 1);
    // With nothing selected, the moving keys start at the first entry in view.
    const int from = m_selectedIndex.value_or(-1);
    // With nothing selected, the first moving key selects the top row in view.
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
        return;
    }
    // Clamped to the list, and setSelectedIndex scrolls the new entry into view.
    setSelectedIndex(std::clamp(to, 0, itemCount() - 1));
}

void ListBox::paint(const PixelTarget& target, Point origin, Rect clip) const {
    Control::paint(target, origin, clip);
    const Rect outer{origin.x, origin.y, size().width, size().height};
    // A sunken edge, as around a desktop list.
    if (m_borderWidth >= 1)
        DrawEdge(target, outer, ButtonShadow, ButtonHighlight, clip);
    if (m_borderWidth >= 2)
        DrawEdge(target, Shrunk(outer, 1), ButtonDarkShadow, ButtonFace, clip);
    paintItems(target, origin, clip);
    if (hasScrollBar())
        paintScrollBar(target, origin, clip);
}

void ListBox::paintItems(const PixelTarget& target, Point origin, Rect clip) const {
    const Rect area = itemArea().translated(origin);
    const Rect visible = area.intersected(clip);
    if (visible.isEmpty())
        return;
    const Font& textFont = font();
    const int textTop = textFont.centredLineTop(m_itemHeight);
    // Rows start at the capped top, and the loop stops at the first row below the visible part.
    const int top = std::min(m_topIndex, maximumTopIndex());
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
        // Text is inset 2 pixels and clipped to its own row, so no entry draws into its neighbour.
        textFont.drawText(target, {row.x + 2, row.y + textTop}, item(index),
                          selected ? highlightTextColour() : textColour(), rowClip);
    }
    if (hasFocus() && itemCount() > 0) {
        // The focus mark goes on the selected entry, or on the top row when nothing is selected. A
        // selection scrolled out of view lies outside `visible`, so no mark is drawn.
        const int focusIndex = m_selectedIndex.value_or(top);
        const Rect row{area.x, area.y + (focusIndex - top) * m_itemHeight, area.width,
                       m_itemHeight};
        DrawFocusRectangle(target, row, visible);
    }
}

void ListBox::paintScrollBar(const PixelTarget& target, Point origin, Rect clip) const {
    const ScrollBarLayout layout = scrollBarLayout();
    // An arrow looks pressed only while it is being tracked and the pointer is on it.
    const auto arrowLook = [this](ScrollBarPart arrow) {
        return m_pressedArrow == arrow && m_pointerOnPressedArrow ? ButtonLook::Pressed
                                                                  : ButtonLook::Raised;
    };
    const auto drawArrowButton = [&](Rect area, ScrollBarPart part, ArrowDirection direction) {
        const ButtonLook look = arrowLook(part);
        DrawButton(target, area.translated(origin), look, clip);
        const Point shift = look == ButtonLook::Pressed ? Point{1, 1} : Point{0, 0};
        DrawArrow(target, area.translated(origin), direction, shift, clip);
    };
    drawArrowButton(layout.upArrow, ScrollBarPart::UpArrow, ArrowDirection::Up);
    drawArrowButton(layout.downArrow, ScrollBarPart::DownArrow, ArrowDirection::Down);
    DrawTrack(target, layout.track.translated(origin), clip);
    if (!layout.thumb.isEmpty())
        DrawButton(target, layout.thumb.translated(origin), ButtonLook::Raised, clip);
}

} // namespace platform
