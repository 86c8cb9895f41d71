// Lookup by name over the table that embed.cpp generates.
#include "assets/Assets.h"

namespace assets {

std::span<const unsigned char> Find(std::string_view name) {
    for (const Asset& asset : All()) {
        if (asset.name == name) {
            return asset.bytes;
        }
    }
    return {};
}

} // namespace assets
