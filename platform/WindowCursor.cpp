/*
 * Keeps the shape as a bitmap and makes the SDL cursor from it only when show() needs one, through
 * the display's call seam.
 */
#include "platform/WindowCursor.h"

#include "platform/DisplayCalls.h"
#include "platform/FailureReport.h"

namespace platform {

void WindowCursor::setShape(const Image& shape, Point hotSpot) {
    m_shape = CursorBitmap::FromImage(shape);
    m_hotSpot = hotSpot;
    // Dropping the old cursor makes the next show() build one from the new shape.
    m_cursor.reset();
}

void WindowCursor::show(DisplayCalls& calls) {
    if (!m_shape)
        return;
    if (!m_cursor) {
        m_cursor.reset(calls.createCursor(*m_shape, m_hotSpot));
        if (!m_cursor) {
            // `m_cursor` stays empty, so the next show() tries to make it again.
            ReportFailure(PlatformFailure::Cursor, SDL_GetError());
            return;
        }
    }
    SDL_SetCursor(m_cursor.get());
}

} // namespace platform
