// A fresh folder for one test, removed with everything in it afterwards, read-only folders a
// test left behind included.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TemporaryFolder {
public:
    explicit TemporaryFolder(
        std::string_view prefix = "pelkar-test",
        const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path of a name inside the folder, as a string.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace testsupport
