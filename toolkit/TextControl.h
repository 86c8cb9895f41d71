// The base of the controls that show text: the text colour and the colours of highlighted text,
// shared by the list box and the edit field, which draw in the program's one font.
#pragma once

#include "pixels/Palette.h"
#include "platform/Font.h"
#include "toolkit/Control.h"

namespace platform {

class TextControl : public Control {
public:
    Pixel textColour() const { return m_textColour; }
    void setTextColour(Pixel colour);
    Pixel highlightColour() const { return m_highlightColour; }
    Pixel highlightTextColour() const { return m_highlightTextColour; }
    const Font& font() const { return Font::Default(); }

private:
    Pixel m_textColour = Rgb565(192, 192, 192);
    Pixel m_highlightColour = kPalette.selection;
    Pixel m_highlightTextColour = kPalette.selectionText;
};

} // namespace platform
