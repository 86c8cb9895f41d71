// The catalogue of named pictures drawn onto the back surface: the credits picture, the grid
// overlay, the palette frame and the five tile pictures, all built into the program.
#pragma once

#include "pixels/Image.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drawing {

struct CatalogueEntry {
    std::string name;
    platform::Image image;
};

class PictureCatalogue {
public:
    PictureCatalogue(); // decodes every picture of the catalogue

    // Lookup ignores letter case; a name not in the catalogue throws "Image '<name>' not found".
    const platform::Image& find(std::string_view name) const;
    std::span<const CatalogueEntry> entries() const { return m_entries; }

private:
    std::vector<CatalogueEntry> m_entries;
};

// A picture built into the program that is not in the catalogue (buttons, the file panel).
platform::Image
LoadBuiltInPicture(std::string_view fileName,
                   platform::Transparency transparency = platform::Transparency::Opaque,
                   platform::Rgb key = {});

} // namespace drawing
