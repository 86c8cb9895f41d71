// The base of the controls that show text: the text colours, the colours of highlighted text
// and the font, shared by the list box and the edit field.
#pragma once

#include "platform/Control.h"
#include "platform/Font.h"

namespace platform {

class TextControl : public Control {
public:
    Pixel textColour() const { return m_textColour; }
    void setTextColour(Pixel colour);
    Pixel highlightColour() const { return m_highlightColour; }
    void setHighlightColour(Pixel colour);
    Pixel highlightTextColour() const { return m_highlightTextColour; }
    void setHighlightTextColour(Pixel colour);
    const Font& font() const { return m_font ? *m_font : Font::Default(); }
    void setFont(const Font& font);

protected:
    // After the font changed, for controls whose layout follows it.
    virtual void fontChangeEvent() {}

private:
    Pixel m_textColour = Rgb565(192, 192, 192);
    Pixel m_highlightColour = Rgb565(0, 0, 128);
    Pixel m_highlightTextColour = Rgb565(255, 255, 255);
    const Font* m_font = nullptr;
};

} // namespace platform
