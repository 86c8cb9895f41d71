/*
 * Keeps a picture-sized back bitmap that the drawing calls change and invalidate. It opens the
 * application's display on initialize, and paint copies the bitmap into the target the control
 * tree paints.
 */
#include "screen/Canvas.h"

namespace screen {

Canvas::Canvas(platform::Application& application) : m_application(application) {}

void Canvas::initialize() {
    if (m_initialized || m_initializing)
        return;
    // While this flag is set, a nested initialize() returns at once and canDraw() stays false.
    m_initializing = true;
    try {
        m_application.display().open(m_application.title());
    } catch (...) {
        m_initializing = false;
        throw;
    }
    m_initializing = false;
    m_initialized = true;
    setPosition({0, 0});
    setSize(platform::kPictureSize);
    // Blackened only if drawn on, so a canvas opened again after finalize() starts black.
    if (m_drawnOn) {
        m_back.fill(0);
        m_drawnOn = false;
    }
    invalidate();
    if (onInitialize)
        onInitialize();
}

void Canvas::finalize() {
    m_initialized = false;
    m_application.display().close();
}

bool Canvas::canDraw() const {
    return m_initialized && !m_initializing && m_application.display().isOpen();
}

void Canvas::fill(platform::Pixel colour) {
    m_back.fill(colour);
    m_drawnOn = true;
    invalidate();
}

void Canvas::fill(platform::Pixel colour, platform::Rect area) {
    const platform::Rect filled = area.intersected(m_back.target().bounds());
    platform::FillRect(m_back.target(), filled, colour);
    // A fill wholly outside the bitmap changes nothing and leaves the flag as it was.
    m_drawnOn = m_drawnOn || !filled.isEmpty();
    invalidate(area);
}

void Canvas::draw(const platform::Image& picture, platform::Point at) {
    m_drawnOn = true;
    invalidate(picture.draw(m_back.target(), at));
}

void Canvas::present() {
    if (canDraw())
        m_application.present();
}

void Canvas::paint(const platform::PixelTarget& target, platform::Point origin,
                   platform::Rect clip) const {
    platform::CopyBitmap(target, origin, m_back, clip);
}

} // namespace screen
