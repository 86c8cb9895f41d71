#include "screen/Canvas.h"

namespace screen {

DXDraw::DXDraw(platform::Application& application) : m_application(application) {}

void DXDraw::initialize() {
    if (m_initialized || m_initializing)
        return;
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
    if (m_drawnOn) {
        m_back.fill(0);
        m_drawnOn = false;
    }
    invalidate();
    if (onInitialize)
        onInitialize();
}

void DXDraw::finalize() {
    m_initialized = false;
    m_application.display().close();
}

bool DXDraw::canDraw() const {
    return m_initialized && !m_initializing && m_application.display().isOpen();
}

void DXDraw::fill(platform::Pixel colour) {
    m_back.fill(colour);
    m_drawnOn = true;
    invalidate();
}

void DXDraw::fill(platform::Pixel colour, platform::Rect area) {
    const platform::Rect filled = area.intersected(m_back.target().bounds());
    platform::FillRect(m_back.target(), filled, colour);
    m_drawnOn = m_drawnOn || !filled.isEmpty();
    invalidate(area);
}

void DXDraw::draw(const platform::Image& picture, platform::Point at) {
    m_drawnOn = true;
    invalidate(picture.draw(m_back.target(), at));
}

void DXDraw::present() {
    if (canDraw())
        m_application.present();
}

void DXDraw::paint(const platform::PixelTarget& target, platform::Point origin,
                   platform::Rect clip) const {
    platform::CopyBitmap(target, origin, m_back, clip);
}

} // namespace screen
