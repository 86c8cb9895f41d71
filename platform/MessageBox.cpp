/*
 * Draws and runs a modal error box in the style of a raised grey dialog: a caption bar, a round
 * red icon with a white cross, the wrapped message and one OK button. The constructor does all the
 * layout once. It wraps the text with the default font, centres the box in the picture and stores
 * the lines, the bounds and the text origin, which paint and handleEvent then only read.
 * okButtonBounds derives the button from m_bounds on every call, so painting and hit testing share
 * one rectangle. handleEvent moves the box to Closed, and paint draws the button sunken while
 * m_okPressed is set.
 */
#include "platform/MessageBox.h"

#include "platform/Display.h"
#include "platform/Font.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kCaptionHeight = 18;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kMaximumTextWidth = 420;
constexpr Size kButtonSize{75, 23};

constexpr Pixel kFace = Rgb565(192, 192, 192);
constexpr Pixel kLight = Rgb565(255, 255, 255);
constexpr Pixel kShadow = Rgb565(128, 128, 128);
constexpr Pixel kDark = Rgb565(0, 0, 0);
constexpr Pixel kCaptionColour = Rgb565(0, 0, 128);
constexpr Pixel kIconRed = Rgb565(220, 0, 0);

// Draws a two-pixel bevel inside area: the outer top and left edges in topLeft, the outer bottom
// and right edges in bottomRight, and one grey line just inside the bottom and right. Sunken swaps
// only the outer colours; the inner grey line stays at the bottom-right either way.
void RaisedFrame(const PixelTarget& target, Rect area, bool sunken) {
    const Pixel topLeft = sunken ? kDark : kLight;
    const Pixel bottomRight = sunken ? kLight : kDark;
    FillRect(target, {area.x, area.y, area.width, 1}, topLeft);
    FillRect(target, {area.x, area.y, 1, area.height}, topLeft);
    FillRect(target, {area.x, area.bottom() - 1, area.width, 1}, bottomRight);
    FillRect(target, {area.right() - 1, area.y, 1, area.height}, bottomRight);
    FillRect(target, {area.x + 1, area.bottom() - 2, area.width - 2, 1}, kShadow);
    FillRect(target, {area.right() - 2, area.y + 1, 1, area.height - 2}, kShadow);
}

void DrawErrorIcon(const PixelTarget& target, Point at) {
    const int radius = kIconSize / 2;
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            // dx and dy are twice the offset of the pixel's centre from the icon's centre, so they
            // stay whole numbers: for x = 0, dx = 1 - 32 = -31. Every squared distance is
            // therefore four times the true one, hence the factors of 4 below.
            const int dx = 2 * x + 1 - kIconSize;
            const int dy = 2 * y + 1 - kIconSize;
            const int distance = dx * dx + dy * dy;
            if (distance > 4 * radius * radius)
                continue;
            // Pixels whose doubled distance lies above 4·15² = 900 and up to 4·16² = 1024 form the
            // one-pixel dark rim; the rest of the disc is red.
            Pixel colour = distance > 4 * (radius - 1) * (radius - 1) ? kDark : kIconRed;
            // cross is small near either diagonal, so with both offsets under 17 this paints a
            // white X: x = y = 8 gives dx = dy = -15 and cross 0, so that pixel is white.
            const int cross = std::abs(std::abs(dx) - std::abs(dy));
            if (std::abs(dx) < 17 && std::abs(dy) < 17 && cross < 5)
                colour = kLight;
            target.at(at.x + x, at.y + y) = colour;
        }
}

} // namespace

std::string MessageBoxText(std::string_view message) {
    std::string text(message);
    // Appends a full stop when the last byte, taken as unsigned, is above '.': "Saved" becomes
    // "Saved.", while text ending in '.' or '!' is kept as is. Empty text stays empty.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

MessageBox::MessageBox(std::string caption, std::string text)
    : m_caption(std::move(caption)), m_text(std::move(text)) {
    const Font& font = Font::Default();
    m_lines = WrapText(font, m_text, kMaximumTextWidth);
    int textWidth = 0;
    for (const std::string& line : m_lines)
        textWidth = std::max(textWidth, font.textWidth(line));
    const int textHeight = static_cast<int>(m_lines.size()) * font.lineHeight();
    const int bodyHeight = std::max(kIconSize, textHeight);
    // The widest of three: the icon row (12 + 32 + 12 + text + 24, so 380 for 300-pixel text), the
    // caption plus 48, or 200.
    const int width = std::max({kMargin + kIconSize + kMargin + textWidth + 2 * kMargin,
                                font.textWidth(m_caption) + 4 * kMargin, 200});
    // The 2s are the frame, so a message no taller than the icon gives 81 + 32 = 113.
    const int height =
        kCaptionHeight + 2 + kMargin + bodyHeight + kMargin + kButtonSize.height + kMargin + 2;
    // Centred in kPictureSize by halving the spare room on each axis.
    m_bounds = {(kPictureSize.width - width) / 2, (kPictureSize.height - height) / 2, width,
                height};
    // Text starts right of the icon and, when shorter than the icon, is lowered by half the
    // difference so both share a centre line.
    m_textOrigin = {m_bounds.x + 2 + kMargin + kIconSize + kMargin,
                    m_bounds.y + 2 + kCaptionHeight + kMargin + (bodyHeight - textHeight) / 2};
}

Rect MessageBox::okButtonBounds() const {
    // Centred horizontally and placed just above the bottom margin and frame, so it follows
    // m_bounds.
    return {m_bounds.x + (m_bounds.width - kButtonSize.width) / 2,
            m_bounds.bottom() - 2 - kMargin - kButtonSize.height, kButtonSize.width,
            kButtonSize.height};
}

void MessageBox::handleEvent(const Event& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        // Enter, Space and Escape close at once; other keys do nothing.
        if (key->key == Key::Enter || key->key == Key::Space || key->key == Key::Escape)
            m_state = MessageBoxState::Closed;
    } else if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
        if (button->button != MouseButton::Left)
            return;
        const bool onButton = okButtonBounds().contains(button->position);
        // A press arms the button only when it lands on it. A release closes the box only when
        // both the press and the release were on the button, and every left release disarms it, so
        // dragging off before releasing cancels.
        if (button->action == ButtonAction::Press)
            m_okPressed = onButton;
        else {
            if (m_okPressed && onButton)
                m_state = MessageBoxState::Closed;
            m_okPressed = false;
        }
    }
}

void MessageBox::paint(const PixelTarget& target) const {
    const Font& font = Font::Default();
    FillRect(target, m_bounds, kFace);
    RaisedFrame(target, m_bounds, false);
    const Rect caption{m_bounds.x + 2, m_bounds.y + 2, m_bounds.width - 4, kCaptionHeight};
    FillRect(target, caption, kCaptionColour);
    font.drawText(target, {caption.x + 4, caption.y + (kCaptionHeight - font.lineHeight()) / 2},
                  m_caption, kLight, caption);
    DrawErrorIcon(target, {m_bounds.x + 2 + kMargin, m_bounds.y + 2 + kCaptionHeight + kMargin});
    Point line = m_textOrigin;
    for (const std::string& text : m_lines) {
        font.drawText(target, line, text, kDark, m_bounds);
        line.y += font.lineHeight();
    }
    const Rect button = okButtonBounds();
    FillRect(target, button, kDark); // the default button's black outline
    const Rect face{button.x + 1, button.y + 1, button.width - 2, button.height - 2};
    RaisedFrame(target, face, m_okPressed);
    // Fills the inside of the bevel, leaving one pixel at the top and left and two at the bottom
    // and right.
    FillRect(target, {face.x + 1, face.y + 1, face.width - 3, face.height - 3}, kFace);
    const int labelWidth = font.textWidth("OK");
    // The label moves one pixel right and down while the button is held.
    const int shift = m_okPressed ? 1 : 0;
    font.drawText(target,
                  {face.x + (face.width - labelWidth) / 2 + shift,
                   face.y + (face.height - font.lineHeight()) / 2 + shift},
                  "OK", kDark, face);
}

} // namespace platform
