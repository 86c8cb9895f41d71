/*
 * Changing the text colour invalidates the control so it repaints.
 */
#include "toolkit/TextControl.h"

namespace platform {

void TextControl::setTextColour(Pixel colour) {
    m_textColour = colour;
    invalidate();
}

} // namespace platform
