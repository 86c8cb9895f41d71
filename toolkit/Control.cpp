/*
 * Keeps a tree of controls, each owning its children and placed in its parent's coordinates, and
 * sends every changed area up to the root's invalidation handler in screen coordinates. Hit
 * testing visits children from last to first, so the one drawn on top wins. Painting visits them
 * first to last, each clipped to its parent's area. The caret blink advances only when a caller
 * polls nextCaretChange and advanceCaret.
 */
#include "toolkit/Control.h"

namespace platform {

void Control::adopt(std::unique_ptr<Control> child) {
    // Linked before invalidating, so invalidate reaches the new root and uses the right screen
    // position.
    child->m_parent = this;
    m_children.push_back(std::move(child));
    m_children.back()->invalidate();
}

void Control::setPosition(Point position) {
    if (position == m_position)
        return;
    invalidate(); // where it was
    m_position = position;
    // And where it is now: moving a 40-wide control from x 0 to x 50 under an unmoved parent
    // reports both columns 0 to 40 and 50 to 90.
    invalidate();
}

void Control::setSize(Size size) {
    if (size == m_size)
        return;
    // Old and new extents both go out, so shrinking from 100 to 60 wide still redraws the 40
    // columns left bare.
    invalidate();
    m_size = size;
    invalidate();
}

Point Control::screenPosition() const {
    Point result = m_position;
    // A control at (5, 5) in a parent at (10, 20) under a root at (0, 0) lands at (15, 25).
    for (const Control* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
        result = result + ancestor->m_position;
    return result;
}

bool Control::isShowing() const {
    for (const Control* control = this; control; control = control->m_parent)
        if (!control->isVisible())
            return false;
    return true;
}

void Control::setVisibility(Visibility visibility) {
    if (visibility == m_visibility)
        return;
    m_visibility = visibility;
    invalidate();
}

void Control::setFillColour(std::optional<Pixel> colour) {
    m_fillColour = colour;
    invalidate();
}

Control* Control::controlAt(Point point) {
    if (!isVisible() || !bounds().contains(point))
        return nullptr;
    // Children are placed in this control's coordinates, so the point is shifted before they are
    // asked.
    const Point local = point - m_position;
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child)
        if (Control* hit = (*child)->controlAt(local))
            return hit;
    // A pass-through control can still yield a hit child, but never itself.
    return m_mouseInput == MouseInput::PassesThrough ? nullptr : this;
}

void Control::paintTree(const PixelTarget& target, Point origin, Rect clip) const {
    if (!isVisible())
        return;
    // Children get the narrowed area as their clip, so none paints outside its ancestors.
    const Rect area = Rect{origin.x, origin.y, m_size.width, m_size.height}.intersected(clip);
    if (area.isEmpty())
        return;
    paint(target, origin, area);
    for (const auto& child : m_children)
        child->paintTree(target, origin + child->m_position, area);
}

void Control::paint(const PixelTarget& target, Point origin, Rect clip) const {
    if (m_fillColour)
        FillRect(target, {origin.x, origin.y, m_size.width, m_size.height}, *m_fillColour, clip);
}

void Control::invalidate(Rect area) {
    // Only the root's handler counts; a detached subtree or a root without a handler drops the
    // area.
    Control* root = this;
    while (root->m_parent)
        root = root->m_parent;
    if (root->m_invalidationHandler && !area.isEmpty())
        root->m_invalidationHandler(area.translated(screenPosition()));
}

void Control::invalidate(std::span<const Rect> areas) {
    // The screen merges overlapping areas into their bounds (toolkit/Redraw.h): given as pieces
    // that only touch, they stay apart.
    for (const Rect& piece : ApartPieces(areas))
        invalidate(piece);
}

namespace {

constexpr std::chrono::milliseconds kCaretBlink{500};

} // namespace

std::optional<std::chrono::steady_clock::time_point> Control::nextCaretChange() const {
    if (!wantsCaret())
        return std::nullopt;
    return m_nextCaretChange;
}

void Control::advanceCaret(std::chrono::steady_clock::time_point now) {
    // An early poll changes nothing; the next change counts from `now`, so a late poll shifts
    // every later one.
    if (!wantsCaret() || now < m_nextCaretChange)
        return;
    m_caretShown = !m_caretShown;
    m_nextCaretChange = now + kCaretBlink;
    setCaretPhase(m_caretShown);
}

void Control::restartCaretBlink() {
    if (!wantsCaret())
        return;
    m_caretShown = true;
    m_nextCaretChange = std::chrono::steady_clock::now() + kCaretBlink;
    setCaretPhase(true);
}

void Control::dispatchFocusChange(bool focused) {
    if (focused == m_hasFocus)
        return;
    m_hasFocus = focused;
    if (focused)
        restartCaretBlink();
    focusChangeEvent();
    invalidate();
}

void Control::mouseDownEvent(const MouseButtonEvent& event) {
    if (onMouseDown)
        onMouseDown(event);
}

void Control::mouseUpEvent(const MouseButtonEvent& event) {
    if (onMouseUp)
        onMouseUp(event);
}

void Control::doubleClickEvent() {
    if (onDoubleClick)
        onDoubleClick();
}

void Control::wheelEvent(const WheelEvent& event) {
    // Unhandled wheel turns go to the parent, as with nested scrolling areas.
    if (m_parent)
        m_parent->dispatchWheel(event);
}

void Control::keyDownEvent(const KeyEvent& event) {
    if (onKeyDown)
        onKeyDown(event);
}

} // namespace platform
