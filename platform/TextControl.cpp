/*
 * Each setter stores the new value and invalidates the control, so the next paint uses it.
 */
#include "platform/TextControl.h"

namespace platform {

void TextControl::setTextColour(Pixel colour) {
    m_textColour = colour;
    invalidate();
}

void TextControl::setHighlightColour(Pixel colour) {
    m_highlightColour = colour;
    invalidate();
}

void TextControl::setHighlightTextColour(Pixel colour) {
    m_highlightTextColour = colour;
    invalidate();
}

void TextControl::setFont(const Font& font) {
    // Only the address is kept, so the font has to outlive its use by this control.
    m_font = &font;
    fontChangeEvent();
    invalidate();
}

} // namespace platform
