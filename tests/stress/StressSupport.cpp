/*
 * Reads numbers and the replay seed from the environment, picks a memory-backed place for scratch
 * folders when it can, and reads and writes whole files. RunSeed prints the seed and hands it to
 * one listener that Google Test calls at the end of each test. The listener prints the seed again
 * under a failed test, then forgets it, so the reminder appears only under the test that drew the
 * seed.
 */
#include "StressSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace stress {

std::optional<long long> EnvironmentNumber(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    // Base 0 takes decimal, "0x" hex or a leading-0 octal; "12abc" leaves end on 'a' and an
    // out-of-range value sets ERANGE, and both give nothing.
    const long long value = std::strtoll(text, &end, 0);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

namespace {

// Names the seed again under a test that failed, after whatever the failure printed (an
// exception, a failed check outside the run's own report), so the replay line is always there.
class SeedReporter : public testing::EmptyTestEventListener {
public:
    void record(std::uint64_t seed) {
        m_seed = seed;
        m_drawn = true;
    }

private:
    void OnTestEnd(const testing::TestInfo& test) override {
        if (m_drawn && test.result()->Failed()) {
            std::printf("%s.%s failed; replay it with %s=%llu\n", test.test_suite_name(),
                        test.name(), kSeedVariable, static_cast<unsigned long long>(m_seed));
            std::fflush(stdout);
        }
        // Cleared after every test, so a later test that draws no seed never repeats an earlier
        // one's.
        m_drawn = false;
    }

    std::uint64_t m_seed = 0;
    bool m_drawn = false;
};

SeedReporter& Reporter() {
    // Owned by Google Test once appended.
    static SeedReporter* const reporter = [] {
        auto* created = new SeedReporter;
        testing::UnitTest::GetInstance()->listeners().Append(created);
        return created;
    }();
    return *reporter;
}

} // namespace

std::uint64_t RunSeed(const char* runName) {
    std::uint64_t seed = 0;
    if (const char* text = std::getenv(kSeedVariable); text != nullptr && *text != '\0') {
        // The text is not checked here: trailing characters are ignored and text with no leading
        // digits gives seed 0.
        seed = std::strtoull(text, nullptr, 0);
    } else {
        std::random_device device;
        // The first draw fills the high 32 bits and the second is xored into the low ones.
        seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
    std::printf("%s: seed %llu (replay with %s=%llu)\n", runName,
                static_cast<unsigned long long>(seed), kSeedVariable,
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    Reporter().record(seed);
    return seed;
}

namespace {

std::filesystem::path ScratchBase() {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code error;
    // The error_code keeps is_directory from throwing; /dev/shm is used only if it is writable and
    // searchable.
    if (std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK | X_OK) == 0)
        return memory;
    return std::filesystem::temp_directory_path();
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& prefix) : TemporaryFolder(prefix, ScratchBase()) {}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened also leaves the stream failed, so that case throws too.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::optional<Bytes> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives empty Bytes, not nothing.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace stress
