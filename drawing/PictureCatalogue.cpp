/*
 * Decodes the built-in BMP pictures listed in a fixed table into named images when the catalogue
 * is built, and finds them by name ignoring letter case. LoadBuiltInPicture is the one path from
 * built-in bytes to an image, used both for the catalogue and for pictures outside it.
 */
#include "drawing/PictureCatalogue.h"

#include "assets/Assets.h"
#include "level/LetterCase.h"

#include <array>
#include <stdexcept>

namespace drawing {

namespace {

struct CatalogueRow {
    const char* name;
    platform::Transparency transparency;
};

// The catalogue: transparent entries see through black.
constexpr std::array<CatalogueRow, 8> kCatalogue{{
    {"author", platform::Transparency::ColourKeyed},
    {"cells", platform::Transparency::ColourKeyed},
    {"cur", platform::Transparency::Opaque},
    {"typ0", platform::Transparency::Opaque},
    {"typ1", platform::Transparency::Opaque},
    {"typ2", platform::Transparency::Opaque},
    {"typ3", platform::Transparency::Opaque},
    {"typ4", platform::Transparency::Opaque},
}};

} // namespace

platform::Image LoadBuiltInPicture(std::string_view fileName, platform::Transparency transparency,
                                   platform::Rgb key) {
    // An empty span means the asset is not built in, which is reported here rather than left to
    // the BMP decoder.
    const std::span<const unsigned char> bytes = assets::Find(fileName);
    if (bytes.empty())
        throw std::runtime_error("Picture '" + std::string(fileName) + "' is not built in");
    return platform::Image::FromBmp(bytes, transparency, key);
}

// Construction throws if any listed picture is missing or fails to decode, so a catalogue always
// holds all eight entries.
PictureCatalogue::PictureCatalogue() {
    m_entries.reserve(kCatalogue.size());
    // The file name is the row name plus ".bmp", so "typ2" loads "typ2.bmp", using the default
    // key.
    for (const CatalogueRow& row : kCatalogue)
        m_entries.push_back(
            {row.name, LoadBuiltInPicture(std::string(row.name) + ".bmp", row.transparency)});
}

const platform::Image& PictureCatalogue::find(std::string_view name) const {
    // Linear search over the eight entries; the first one matching without regard to case is
    // returned.
    for (const CatalogueEntry& entry : m_entries)
        if (level::EqualIgnoringCase(entry.name, name))
            return entry.image;
    throw std::runtime_error("Image '" + std::string(name) + "' not found");
}

} // namespace drawing
