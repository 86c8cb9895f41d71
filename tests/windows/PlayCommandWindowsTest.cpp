// The play command on Windows: the paths put into it reach the game through cmd.exe and the
// game's own reading of its command line exactly as they are, and the run's end is recorded.
#include "app/Playing.h"
#include "level/PathName.h"
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

// print_arguments.exe, built beside this program.
std::filesystem::path ArgumentPrinter() {
    wchar_t own[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    // Found beside the running test program, whose own path and its length GetModuleFileNameW
    // gives.
    return std::filesystem::path(std::wstring(own, length)).parent_path() / "print_arguments.exe";
}

// Starts the command in the current folder and polls every 10 ms for up to 60 s; a command still
// running then is a failure, and a default ChildEnd is returned so the checks after it fail
// instead of waiting.
platform::ChildEnd RunToEnd(const std::string& command) {
    platform::ChildProcess process(command, std::filesystem::current_path(), {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!process.end() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(process.end().has_value()) << "the command did not end";
    return process.end().value_or(platform::ChildEnd{});
}

TEST(PlayCommandWindows, PathsReachTheGameAsTheyAreWhateverTheyHold) {
    struct Row {
        const char* name;
        std::string level;
        std::optional<std::string> file;
    };
    // Each row holds characters that cmd.exe or the parsing of a command line treat specially:
    // &^()!;,= and %, runs of spaces, and backslashes at the end, which must be doubled before a
    // closing quote.
    const Row rows[] = {
        {"plain", "C:\\Temp\\play\\MyLev.pkr", "D:\\levels\\MyLev.pkr"},
        {"spaces", "C:\\Temp\\my play\\My Lev.pkr", "D:\\my levels\\  two  .pkr"},
        {"what cmd treats as its own", "C:\\Temp\\a&b^c(d)e!f;g,h=i.pkr", "D:\\x\\'%1 '&&x.pkr"},
        {"backslashes at the end and before a space", "C:\\Temp\\end\\\\", "D:\\a\\ b\\"},
        {"beyond one code page",
         "C:\\Temp\\\xC3\x84rger\\\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1.pkr",
         "D:\\\xD0\x96\xD1\x83\xD0\xBA \xE6\xBC\xA2.pkr"},
        {"no file", "C:\\Temp\\play\\Untitled.pkr", std::nullopt},
    };
    // Quoted in the template because the printer's path may hold spaces.
    const std::string printer = ArgumentPrinter().string();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<std::filesystem::path> file =
            row.file ? std::optional(level::PathOfName(*row.file)) : std::nullopt;
        // {level} and {file} are filled in; {x} is no placeholder and stays as written, and with
        // no file --file= is left empty.
        const std::string command = app::ExpandPlayCommand(
            "\"" + printer + "\" {level} --file={file} {x}", level::PathOfName(row.level), file);
        const platform::ChildEnd end = RunToEnd(command);
        EXPECT_EQ(end.how, platform::ChildEnd::How::Exited);
        EXPECT_EQ(end.status, 0);
        // print_arguments writes every argument followed by '|' on standard error, so the last
        // error line recorded is the arguments joined that way.
        EXPECT_EQ(end.lastErrorLine, row.level + "|--file=" + row.file.value_or("") + "|{x}|")
            << command;
    }
}

TEST(PlayCommandWindows, AFailedGameGivesItsStatusAndLastLine) {
    // cmd writes the line to standard error, then '&' runs exit 3.
    const platform::ChildEnd end = RunToEnd("echo the level has no start>&2& exit 3");
    EXPECT_EQ(end.how, platform::ChildEnd::How::Exited);
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.lastErrorLine, "the level has no start");
}

TEST(PlayCommandWindows, StopEndsAGameThatWouldRunForever) {
    // A loop that never ends by itself: only the job's end ends it, with status 1.
    platform::ChildProcess process("for /l %i in (1,0,2) do @rem", std::filesystem::current_path(),
                                   {});
    // Long enough for the loop to be running.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(process.end().has_value());
    process.stop();
    // The end is known as soon as stop returns.
    ASSERT_TRUE(process.end().has_value());
    EXPECT_EQ(process.end()->how, platform::ChildEnd::How::Stopped);
    EXPECT_EQ(process.end()->status, 1);
}

} // namespace
