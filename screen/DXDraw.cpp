/*
 * Like the canvas, keeps a picture-sized back bitmap that is drawn into and shown through the
 * application. Its paint, however, copies only what a target that keeps its pixels is missing.
 * StaleBlocks holds one flag byte per square block of the bitmap: fills, draws and other controls
 * mark blocks, and paint copies only runs of marked blocks and clears the blocks it covered whole.
 * A short list of recent draws records, for each picture and position, the area changed since, so
 * drawing the same picture again composes only that area.
 */
#include "screen/DXDraw.h"

#include <algorithm>
#include <cstring>

namespace screen {

namespace {

constexpr platform::Rect kSurfaceBounds{0, 0, platform::kPictureSize.width,
                                        platform::kPictureSize.height};

} // namespace

void DXDraw::StaleBlocks::mark(platform::Rect area) {
    const platform::Rect inside = area.intersected(kSurfaceBounds);
    if (inside.isEmpty())
        return;
    // Any block the area touches, even in part, is marked. With a side of 16, x from 10 to 40
    // (right 41) marks columns 0 to 2.
    const int firstColumn = inside.x / Side;
    const int lastColumn = (inside.right() - 1) / Side;
    for (int row = inside.y / Side; row <= (inside.bottom() - 1) / Side; ++row)
        std::fill(m_stale.begin() + row * Columns + firstColumn,
                  m_stale.begin() + row * Columns + lastColumn + 1, 1);
}

// Calls `copy` once for each run of marked blocks in each block row, clipped to the area. Blocks
// the area only partly covers stay marked, so the rest of them is copied later.
template <typename Copy> void DXDraw::StaleBlocks::take(platform::Rect area, const Copy& copy) {
    const platform::Rect inside = area.intersected(kSurfaceBounds);
    if (inside.isEmpty())
        return;
    const int firstColumn = inside.x / Side;
    const int endColumn = (inside.right() - 1) / Side + 1;
    // The columns of blocks that lie wholly inside `area` (a last block cut short by the
    // surface's edge counts as whole when the area reaches that edge).
    const int firstWholeColumn = (inside.x + Side - 1) / Side;
    const int endWholeColumn =
        inside.right() == kSurfaceBounds.width ? Columns : inside.right() / Side;
    for (int row = inside.y / Side; row <= (inside.bottom() - 1) / Side; ++row) {
        std::uint8_t* blocks = m_stale.data() + row * Columns;
        const platform::Rect band =
            platform::Rect{0, row * Side, kSurfaceBounds.width, Side}.intersected(inside);
        // The band has to span the block row from top to bottom (or to the surface's bottom edge).
        // If it does not, nothing in this row is cleared.
        const bool wholeRow = band.y == row * Side &&
                              band.bottom() == std::min((row + 1) * Side, kSurfaceBounds.height);
        int column = firstColumn;
        while (column < endColumn) {
            // memchr finds the next marked block; the next clean block after it ends the run.
            const auto* stale = static_cast<const std::uint8_t*>(
                std::memchr(blocks + column, 1, static_cast<std::size_t>(endColumn - column)));
            if (stale == nullptr)
                break;
            column = static_cast<int>(stale - blocks);
            const auto* clean = static_cast<const std::uint8_t*>(
                std::memchr(blocks + column, 0, static_cast<std::size_t>(endColumn - column)));
            const int end = clean == nullptr ? endColumn : static_cast<int>(clean - blocks);
            // One copy covers the whole run, cut to the band, so neighbouring stale blocks are
            // copied together.
            copy(platform::Rect{column * Side, band.y, (end - column) * Side, band.height}
                     .intersected(band));
            const int firstCleared = std::max(column, firstWholeColumn);
            const int endCleared = std::min(end, endWholeColumn);
            if (wholeRow && firstCleared < endCleared)
                std::fill(blocks + firstCleared, blocks + endCleared, 0);
            column = end;
        }
    }
}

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
        // A freshly blackened bitmap may differ from whatever a kept target holds, so every block
        // is stale.
        m_stale.markAll();
    }
    // The recorded draws describe pixels that are no longer in the bitmap.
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
    m_stale.markAll();
    // After a full fill, every recorded picture has to be drawn whole again.
    for (RecentDraw& recent : m_recentDraws)
        recent.changedSince = recent.area;
    invalidate();
}

void DXDraw::fill(platform::Pixel colour, platform::Rect area) {
    const platform::Rect filled = area.intersected(m_back.target().bounds());
    platform::FillRect(m_back.target(), filled, colour);
    m_drawnOn = m_drawnOn || !filled.isEmpty();
    m_stale.mark(filled);
    for (RecentDraw& recent : m_recentDraws)
        recent.changedSince = recent.changedSince.united(filled.intersected(recent.area));
    invalidate(area);
}

void DXDraw::draw(const platform::Image& picture, platform::Point at) {
    const platform::PixelTarget target = m_back.target();
    const platform::Rect area =
        platform::Rect{at.x, at.y, picture.width(), picture.height()}.intersected(target.bounds());
    // A picture with identity 0 is never matched or recorded, so it is always drawn over its whole
    // area.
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
    m_stale.mark(changed);
    // The matched record is removed before the loop, so this draw's own change is not charged to
    // it. It comes back at the front with an empty changed area.
    if (found != m_recentDraws.end())
        m_recentDraws.erase(found);
    for (RecentDraw& recent : m_recentDraws)
        recent.changedSince = recent.changedSince.united(changed.intersected(recent.area));
    if (picture.identity() != 0) {
        // The newest record goes first; past RecentDrawCount records, the oldest is dropped.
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
    // A target that keeps nothing between compositions gets the whole clip copied.
    if (target.keptTarget == 0) {
        platform::CopyBitmap(target, origin, m_back, clip);
        return;
    }
    // The target still holds what the last composition into it left, when this is that
    // composition or the next one and the surface has not moved.
    const bool continues =
        target.keptTarget == m_kept.target && origin == m_kept.origin &&
        (target.composition == m_kept.composition || target.composition == m_kept.composition + 1);
    // The target's pixels cannot be trusted, so every block is copied again.
    if (!continues)
        m_stale.markAll();
    m_kept = {target.keptTarget, target.composition, origin};
    markCoveredByOthers(origin, clip); // what was painted beneath
    // take copies the marked runs and clears them. The second marking leaves the areas other
    // controls paint over stale, so the next composition copies them again.
    m_stale.take(clip.translated({-origin.x, -origin.y}), [&](platform::Rect part) {
        platform::CopyBitmap(target, origin, m_back, part.translated(origin));
    });
    markCoveredByOthers(origin, clip); // what will be painted over
}

// Marks, in surface coordinates, each part of the clip that something else paints in this
// composition: visible children, visible siblings at each level up, ancestors that have a fill
// colour, and any message box.
void DXDraw::markCoveredByOthers(platform::Point origin, platform::Rect clip) const {
    const auto mark = [&](platform::Rect screenArea) {
        m_stale.mark(screenArea.intersected(clip).translated({-origin.x, -origin.y}));
    };
    const auto markTree = [&](const platform::Control& control) {
        if (control.isVisible())
            mark({control.screenPosition().x, control.screenPosition().y, control.size().width,
                  control.size().height});
    };
    for (const auto& child : children())
        markTree(*child);
    // Parents paint only their fill colour; their other children paint before or after this.
    for (const platform::Control* level = this; level->parent() != nullptr;
         level = level->parent()) {
        const platform::Control& parent = *level->parent();
        if (parent.fillColour())
            mark({parent.screenPosition().x, parent.screenPosition().y, parent.size().width,
                  parent.size().height});
        for (const auto& sibling : parent.children())
            if (sibling.get() != level)
                markTree(*sibling);
    }
    // A message box is painted whole once any of it is composed.
    if (const platform::MessageBox* box = m_application.messageBox())
        m_stale.mark(box->bounds().translated({-origin.x, -origin.y}));
}

} // namespace screen
