// A list of text entries with one selectable entry, like a desktop list box: selection by click,
// by the arrow keys, Home, End, PageUp and PageDown, scrolling by the wheel and by a vertical
// scroll bar that appears when the entries do not fit.
//
// The control has a sunken border, 2 pixels wide, around its content. Entry i is drawn at
// y = border + (i - topIndex()) * itemHeight(), as wide as the content less the scroll bar.
#pragma once

#include "platform/Font.h"
#include "toolkit/ScrollBar.h"
#include "toolkit/TextControl.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ListBox : public TextControl {
public:
    static constexpr int ScrollBarWidth = ScrollBar::Width;
    static constexpr int WheelStepItems = 3;
    static constexpr int BorderWidth = 2;

    ListBox();

    // A copy of the entries (they are kept packed, not as strings).
    std::vector<std::string> items() const;
    int itemCount() const { return static_cast<int>(m_itemEnds.size()); }
    std::string_view item(int index) const;
    // Replaces the entries; afterwards nothing is selected and the first entry is at the top.
    void setItems(const std::vector<std::string>& items);
    // The same from packed entries: their texts one after another, and where each ends.
    void setItems(std::string text, std::vector<std::uint32_t> ends);

    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    // Selects an entry and scrolls it into view; std::nullopt, or an index that is not an
    // entry, selects nothing.
    void setSelectedIndex(std::optional<int> index);
    // The selected entry's text; empty when nothing is selected.
    std::string selectedText() const;

    // The entry shown in the first row.
    int topIndex() const { return m_topIndex; }
    // Scrolls so that `index` is in the first row, as far as the entries allow.
    void setTopIndex(int index);
    // How many entries fit whole in the list (at least 1).
    int pageSize() const;
    bool hasScrollBar() const;

    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int height);
    int borderWidth() const { return BorderWidth; }

    // Called whenever the selection changes, by the user or by setSelectedIndex().
    std::function<void()> onSelectionChange;

protected:
    void paint(const PixelTarget& target, Point origin, Rect clip) const override;
    void mouseDownEvent(const MouseButtonEvent& event) override;
    void mouseUpEvent(const MouseButtonEvent& event) override;
    void mouseMoveEvent(const MouseMoveEvent& event) override;
    // Reaches onDoubleClick only when the double-click lands in the entries' area.
    void doubleClickEvent() override;
    void wheelEvent(const WheelEvent& event) override;
    void keyDownEvent(const KeyEvent& event) override;

private:
    enum class Scrolling { None, IntoView };

    void select(std::optional<int> index, Scrolling scrolling);
    Rect contentArea() const;
    Rect itemArea() const;
    int maximumTopIndex() const;
    void scrollIntoView(int index);
    // The entry index of the row at `y` in the entries' area, whether or not an entry is there.
    int rowIndexAt(int y) const;
    void dragSelectionTo(Point position);

    Rect scrollBarArea() const;
    ScrollBar::Range scrollRange() const;
    void apply(const ScrollBar::Response& response);

    void paintItems(const PixelTarget& target, Point origin, Rect clip) const;

    // The entries' texts one after another, and where each ends: a few bytes per entry
    // beyond its text, whatever the number of entries.
    std::string m_itemText;
    std::vector<std::uint32_t> m_itemEnds;
    std::optional<int> m_selectedIndex;
    int m_topIndex = 0;
    int m_itemHeight = 13;

    ScrollBar m_scrollBar;
    // Whether the pointer drags the selection: after a press in the entries, until the release.
    bool m_selecting = false;
    bool m_lastPressInItems = false;
};

} // namespace platform
