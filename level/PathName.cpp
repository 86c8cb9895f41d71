/*
 * Converts between UTF-8 names held in std::string and std::filesystem::path by reinterpreting the
 * same bytes as char8_t, so that the path's UTF-8 constructor and u8string accessors do the
 * encoding.
 */
#include "level/PathName.h"

namespace level {

namespace {

std::string FromUtf8(const std::u8string& name) {
    return std::string(name.begin(), name.end());
}

} // namespace

std::filesystem::path PathOfName(std::string_view name) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

std::string NameOfPath(const std::filesystem::path& path) {
    return FromUtf8(path.u8string());
}

std::string GenericNameOfPath(const std::filesystem::path& path) {
    return FromUtf8(path.generic_u8string());
}

} // namespace level
