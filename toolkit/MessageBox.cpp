/*
 * Lays out and draws the error box and turns input into closing it. The constructor does all the
 * layout once: it wraps the text to as many lines as the screen height allows, sizes the box
 * around the icon, text, caption and button, centres it on the screen and fixes where the text
 * starts. okButtonBounds() and paint() derive the rest from m_bounds. handleEvent() changes only
 * m_okPressed and m_state, which paint() and the owner read.
 */
#include "toolkit/MessageBox.h"

#include "platform/Display.h"
#include "platform/Font.h"
#include "toolkit/StylePainter.h"
#include "toolkit/WordWrap.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kCaptionHeight = 18;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kMaximumTextWidth = 420;
constexpr Size kButtonSize{75, 23};

// The error icon's own colours: a red disc with a dark rim and a light cross.
constexpr Pixel kIconRim = Rgb565(0, 0, 0);
constexpr Pixel kIconRed = Rgb565(220, 0, 0);
constexpr Pixel kIconCross = Rgb565(255, 255, 255);

// Works in doubled coordinates, dx = 2x + 1 - 32, so distances are measured from pixel centres
// without fractions: x = 0 gives -31 and x = 31 gives 31.
void DrawErrorIcon(const PixelTarget& target, Point at) {
    const int radius = kIconSize / 2;
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            const int dx = 2 * x + 1 - kIconSize;
            const int dy = 2 * y + 1 - kIconSize;
            const int distance = dx * dx + dy * dy;
            // Pixels outside the disc are skipped, so the square's corners keep what is under
            // them.
            if (distance > 4 * radius * radius)
                continue;
            // A ring one pixel wide, between radius 15 and 16, forms the rim.
            Pixel colour = distance > 4 * (radius - 1) * (radius - 1) ? kIconRim : kIconRed;
            const int cross = std::abs(std::abs(dx) - std::abs(dy));
            // Within 17 half-pixels of the centre, where |dx| and |dy| differ by less than 5, the
            // pixel lies near a diagonal, so the two diagonals form the cross.
            if (std::abs(dx) < 17 && std::abs(dy) < 17 && cross < 5)
                colour = kIconCross;
            // Each pixel is checked, so an icon partly off the target is cut off.
            if (target.bounds().contains({at.x + x, at.y + y}))
                target.at(at.x + x, at.y + y) = colour;
        }
}

} // namespace

std::string MessageBoxText(std::string_view message) {
    std::string text(message);
    // The unsigned cast makes every byte of a multi-byte UTF-8 character sort after '.', so a
    // message ending in one gets a full stop too; an empty message stays empty.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

MessageBox::MessageBox(std::string caption, std::string text)
    : m_caption(std::move(caption)), m_text(std::move(text)) {
    const Font& font = Font::Default();
    // As many lines as leave the box inside the screen with a margin around it.
    const int chromeHeight =
        kCaptionHeight + 2 + kMargin + kMargin + kButtonSize.height + kMargin + 2;
    // Everything besides the text: caption 18, frame border 2 at top and bottom, margins 12 above
    // and below the body and below the button, and the 23-pixel button, 81 pixels in all.
    const int mostLines =
        std::max(1, (kPictureSize.height - 2 * kMargin - chromeHeight) / font.lineHeight());
    m_lines = WrapText(font, m_text, kMaximumTextWidth, static_cast<std::size_t>(mostLines));
    int textWidth = 0;
    for (const std::string& line : m_lines)
        textWidth = std::max(textWidth, font.textWidth(line));
    const int textHeight = static_cast<int>(m_lines.size()) * font.lineHeight();
    // The body is at least as tall as the icon.
    const int bodyHeight = std::max(kIconSize, textHeight);
    // The widest of the icon and text with their margins, the caption with margins, and 200
    // pixels, but no wider than the screen.
    const int width = std::min(std::max({kMargin + kIconSize + kMargin + textWidth + 2 * kMargin,
                                         font.textWidth(m_caption) + 4 * kMargin, 200}),
                               kPictureSize.width);
    const int height = chromeHeight + bodyHeight;
    m_bounds = {(kPictureSize.width - width) / 2, (kPictureSize.height - height) / 2, width,
                height};
    // The text starts right of the icon and is centred in the body: a single 13-pixel line beside
    // the 32-pixel icon starts (32 - 13) / 2 = 9 pixels down.
    m_textOrigin = {m_bounds.x + 2 + kMargin + kIconSize + kMargin,
                    m_bounds.y + 2 + kCaptionHeight + kMargin + (bodyHeight - textHeight) / 2};
}

Rect MessageBox::okButtonBounds() const {
    // Centred horizontally, one margin above the bottom border.
    return {m_bounds.x + (m_bounds.width - kButtonSize.width) / 2,
            m_bounds.bottom() - 2 - kMargin - kButtonSize.height, kButtonSize.width,
            kButtonSize.height};
}

void MessageBox::handleEvent(const Event& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        if (key->key == Key::Enter || key->key == Key::Space || key->key == Key::Escape)
            m_state = MessageBoxState::Closed;
    } else if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
        if (button->button != MouseButton::Left)
            return;
        const bool onButton = okButtonBounds().contains(button->position);
        // A press arms the button only on it; the release closes the box only if it was armed and
        // is still on it, and disarms it wherever it lands.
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
    // Clipped to the whole target, so the box draws only where the target has pixels.
    const StylePainter painter(target, target.bounds());
    const Palette& palette = painter.palette();
    painter.paintButton(m_bounds, FrameStyle::Box);
    const Rect caption{m_bounds.x + 2, m_bounds.y + 2, m_bounds.width - 4, kCaptionHeight};
    FillRect(target, caption, palette.caption);
    font.drawText(target, {caption.x + 4, caption.y + (kCaptionHeight - font.lineHeight()) / 2},
                  m_caption, palette.captionText, caption);
    DrawErrorIcon(target, {m_bounds.x + 2 + kMargin, m_bounds.y + 2 + kCaptionHeight + kMargin});
    Point line = m_textOrigin;
    for (const std::string& text : m_lines) {
        // Lines are clipped to the box.
        font.drawText(target, line, text, palette.buttonText, m_bounds);
        line.y += font.lineHeight();
    }
    // The default button: a dark outline around a raised push button.
    const Rect button = okButtonBounds();
    painter.paintFrame(button, FrameStyle::Outline);
    const Rect face = button.shrunk(1);
    // The face shows pressed while the armed button is held, and the label moves with it by
    // ContentShift().
    const ButtonLook look = m_okPressed ? ButtonLook::Pressed : ButtonLook::Raised;
    painter.paintButton(face, look == ButtonLook::Pressed ? FrameStyle::PushButtonPressed
                                                          : FrameStyle::Box);
    const int labelWidth = font.textWidth("OK");
    const Point shift = StylePainter::ContentShift(look);
    font.drawText(target,
                  {face.x + (face.width - labelWidth) / 2 + shift.x,
                   face.y + (face.height - font.lineHeight()) / 2 + shift.y},
                  "OK", palette.buttonText, face);
}

} // namespace platform
