#include "pixels/Geometry.h"

namespace platform {

namespace {

// What of `area` lies outside `cut`: up to four pieces, the bands above and below the overlap
// and the parts left and right of it.
void AddOutside(const Rect& area, const Rect& cut, std::vector<Rect>& pieces) {
    const Rect overlap = area.intersected(cut);
    if (overlap.isEmpty()) {
        pieces.push_back(area);
        return;
    }
    const Rect parts[] = {
        {area.x, area.y, area.width, overlap.y - area.y},
        {area.x, overlap.bottom(), area.width, area.bottom() - overlap.bottom()},
        {area.x, overlap.y, overlap.x - area.x, overlap.height},
        {overlap.right(), overlap.y, area.right() - overlap.right(), overlap.height},
    };
    for (const Rect& part : parts)
        if (!part.isEmpty())
            pieces.push_back(part);
}

} // namespace

std::vector<Rect> ApartPieces(std::span<const Rect> areas) {
    std::vector<Rect> result;
    for (std::size_t index = 0; index < areas.size(); ++index) {
        std::vector<Rect> pieces{areas[index]};
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            std::vector<Rect> outside;
            for (const Rect& piece : pieces)
                AddOutside(piece, areas[earlier], outside);
            pieces = std::move(outside);
        }
        for (const Rect& piece : pieces)
            if (!piece.isEmpty())
                result.push_back(piece);
    }
    return result;
}

} // namespace platform
