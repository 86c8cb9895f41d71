/*
 * Shows one image at the control's origin, clipped, sizing the control to it; a null image keeps
 * the size.
 */
#include "toolkit/Picture.h"

namespace platform {

void Picture::setImage(const Image* image) {
    m_image = image;
    if (m_image)
        setSize(m_image->size());
    invalidate();
}

void Picture::paint(const PixelTarget& target, Point origin, Rect clip) const {
    Control::paint(target, origin, clip);
    if (m_image)
        m_image->draw(target, origin, clip);
}

} // namespace platform
