// Reading the PNG files pelkar-level writes, for the tests that compare them with pictures.
#pragma once

#include "RgbImage.h"

#include <filesystem>
#include <string>

namespace tool_test {

// An 8-bit RGB PNG file (as the tool writes them). Throws std::runtime_error on anything else.
window_test::RgbImage readPng(const std::filesystem::path& path);
window_test::RgbImage decodePng(const std::string& bytes);

} // namespace tool_test
