#include "screen/DXDraw.h"

#include <algorithm>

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
    m_recentDraws.clear();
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
    for (RecentDraw& recent : m_recentDraws)
        recent.changedSince = recent.area;
    invalidate();
}

void DXDraw::fill(platform::Pixel colour, platform::Rect area) {
    const platform::Rect filled = area.intersected(m_back.target().bounds());
    platform::FillRect(m_back.target(), filled, colour);
    m_drawnOn = m_drawnOn || !filled.isEmpty();
    for (RecentDraw& recent : m_recentDraws)
        recent.changedSince = recent.changedSince.united(filled.intersected(recent.area));
    invalidate(area);
}

void DXDraw::draw(const platform::Image& picture, platform::Point at) {
    const platform::PixelTarget target = m_back.target();
    const platform::Rect area =
        platform::Rect{at.x, at.y, picture.width(), picture.height()}.intersected(target.bounds());
    const auto same = [&](const RecentDraw& recent) {
        return picture.identity() != 0 && recent.picture == picture.identity() && recent.at == at;
    };
    auto found = std::find_if(m_recentDraws.begin(), m_recentDraws.end(), same);
    // Where nothing changed since this picture was drawn here, its pixels are all still there.
    const platform::Rect clip = found != m_recentDraws.end() ? found->changedSince : area;
    // Only pixels that change need composing again.
    const platform::Rect changed =
        clip.isEmpty() ? platform::Rect{} : picture.draw(target, at, clip);
    m_drawnOn = true;
    if (found != m_recentDraws.end())
        m_recentDraws.erase(found);
    for (RecentDraw& recent : m_recentDraws)
        recent.changedSince = recent.changedSince.united(changed.intersected(recent.area));
    if (picture.identity() != 0) {
        m_recentDraws.insert(m_recentDraws.begin(), {picture.identity(), at, area, {}});
        if (m_recentDraws.size() > RecentDrawCount)
            m_recentDraws.pop_back();
    }
    invalidate(changed);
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
