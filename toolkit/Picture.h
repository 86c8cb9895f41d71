// A control that shows one picture and sizes itself to it. With no picture it is empty.
#pragma once

#include "pixels/Image.h"
#include "toolkit/Control.h"

namespace platform {

class Picture : public Control {
public:
    Picture() = default;
    explicit Picture(const Image* image) { setImage(image); }

    const Image* image() const { return m_image; }
    void setImage(const Image* image);

protected:
    void paint(const PixelTarget& target, Point origin, Rect clip) const override;

private:
    const Image* m_image = nullptr;
};

} // namespace platform
