// The fixture of the recovery tests in a real window: the editor's state folder of the test, its
// recovery copies as files and as the level library reads them, and pelkar-level recover on them.
#pragma once

#include "WindowFixture.h"
#include "level/LevelFile.h"
#include "level/RecoveryCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace window_test {

// Fixture shared by the recovery tests: its helpers read the editor's copies and locks in
// recoveryFolder(), poll until they hold given bytes, and run the level tool's recover against the
// same state folder.
class RecoveryWindowTest : public EditorWindowTest {
protected:
    // The palette button comes first, so the clicked cell takes the type that was just chosen.
    void paint(int cell, int type) {
        click(layout::paletteButton(type));
        click(layout::cellClickPoint(cell));
    }

    // Save with the name typed into the field, then Enter.
    void saveAs(const std::string& name) {
        click(layout::commandButton(layout::Command::Save));
        click(layout::nameField());
        // Ctrl+A before typing, so the typed name is to replace the field's text rather than add
        // to it.
        pressKeys("ctrl+a");
        typeText(name);
        pressKeys("Return");
    }

    std::filesystem::path recoveryFolder() const { return stateFolder() / "pelkar-editor"; }

    std::vector<std::filesystem::path> filesEndingIn(const std::string& extension) const {
        std::vector<std::filesystem::path> files;
        // With the error code, a folder that does not exist yet gives an empty list instead of
        // throwing.
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator(recoveryFolder(), missing))
            if (entry.path().extension() == extension)
                files.push_back(entry.path());
        // Sorted by path, so two listings of the same files compare equal whatever order the
        // folder gives.
        std::sort(files.begin(), files.end());
        return files;
    }
    std::vector<std::filesystem::path> copyFiles() const {
        return filesEndingIn(level::kRecoveryCopyExtension);
    }
    // Lock files no running editor holds.
    std::vector<std::filesystem::path> lockFilesOfGoneEditors() const {
        std::vector<std::filesystem::path> locks = filesEndingIn(level::kRecoveryLockExtension);
        // Every lock that IsLockHeld reports as held is dropped; the rest are returned.
        std::erase_if(locks, [](const auto& lock) { return level::IsLockHeld(lock); });
        return locks;
    }
    // The contents of the copies that read back whole.
    std::vector<std::string> copyContents() const {
        std::vector<std::string> contents;
        for (const std::filesystem::path& file : copyFiles()) {
            const std::string bytes = readWholeFile(file);
            // A file that fails to decode with DamagedRecoveryCopy is skipped, so a cut or damaged
            // copy counts as holding nothing; other exceptions still propagate.
            try {
                const level::RecoveryCopy copy = level::DecodeRecoveryCopy(
                    std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
                contents.emplace_back(copy.content.begin(), copy.content.end());
            } catch (const level::DamagedRecoveryCopy&) {
            }
        }
        return contents;
    }

    // Polls every 20 ms for up to 30 s, then checks once more after the deadline, so a condition
    // that turns true at the last moment still passes.
    static bool waitFor(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    }
    testing::AssertionResult waitForCopyHolding(const std::string& levelBytes) const {
        // Succeeds as soon as any readable copy holds exactly these bytes; other copies, such as a
        // second editor's, may sit beside it.
        if (waitFor([&] {
                const std::vector<std::string> contents = copyContents();
                return std::find(contents.begin(), contents.end(), levelBytes) != contents.end();
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no recovery copy holds those cells";
    }
    static bool fileHolds(const std::filesystem::path& file, const std::string& bytes) {
        // The existence check comes first, so a missing file is false whatever readWholeFile
        // returns for it.
        return std::filesystem::exists(file) && readWholeFile(file) == bytes;
    }

    testing::AssertionResult waitForBox() {
        const Rectangle middle = onScreen({250, 200, 300, 140});
        return waitForScreen([middle](const RgbImage& shot) {
            const int caption = shot.count(middle, {0, 0, 128});
            const int face = shot.count(middle, {192, 192, 192});
            // A box counts when the 300×140 area, mapped by onScreen, has over 500 pixels of
            // (0,0,128) and over 5000 of (192,192,192).
            if (caption > 500 && face > 5000)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "no message box in the middle of the screen";
        });
    }

    // Cells not listed keep the grid's default value; the copy is marked as an unsaved change of
    // MyLev.pkr, stamped with the current time.
    static level::RecoveryCopy unsavedCopy(const std::vector<std::pair<int, int>>& cells) {
        level::LevelGrid grid;
        for (const auto& [cell, value] : cells)
            grid.setCell(cell, value);
        return level::UnsavedCopy(grid, "", "MyLev.pkr", level::MillisecondsNow());
    }
    static std::string encoded(const level::RecoveryCopy& copy) {
        const std::vector<unsigned char> bytes = level::EncodeRecoveryCopy(copy);
        return std::string(bytes.begin(), bytes.end());
    }

    std::string editorErrors() const {
        // The errors file sits beside the state folder, one level up, not inside it.
        return readWholeFile(stateFolder().parent_path() / "editor.errors");
    }

    CommandResult recover(const std::vector<std::string>& words) const {
        LaunchOptions options;
        options.arguments = {TOOL_PATH, "recover"};
        options.arguments.insert(options.arguments.end(), words.begin(), words.end());
        // XDG_STATE_HOME points the tool at this test's state folder, so it sees the same copies
        // as the editor; words such as {"--drop", "1"} follow "recover".
        options.environment = {{"XDG_STATE_HOME", stateFolder().string()}};
        return runCommand(options);
    }
};

} // namespace window_test
