// A whole editor on SDL's dummy video driver, with a temporary program folder, driven by
// synthetic events through the application object and read back from the composed screen.
#pragma once

#include "TemporaryFolder.h"
#include "app/MainWindow.h"
#include "application/Application.h"
#include "level/LevelGrid.h"
#include "pixels/Pixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class EditorFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void press(platform::Point at, platform::MouseButton button = platform::MouseButton::Left,
               int clicks = 1);
    void release(platform::Point at, platform::MouseButton button = platform::MouseButton::Left);
    void click(platform::Point at, platform::MouseButton button = platform::MouseButton::Left);
    void doubleClick(platform::Point at);
    void moveTo(platform::Point at);
    void key(platform::Key key, platform::Modifiers modifiers = 0);
    void type(const std::string& text);
    // One idle pass: the frame is drawn and presented when anything changed.
    void frame();
    platform::Bitmap screen() const;

    // Centre of a control on screen.
    static platform::Point centreOf(const platform::Control& control);
    platform::Point listEntry(int index) const;
    void pickType(level::TileType type);

    std::filesystem::path file(const std::string& name) const { return m_folder / name; }
    void writeLevel(const std::string& name, const level::LevelGrid& grid) const;
    std::vector<unsigned char> bytesOf(const std::string& name) const;

    std::unique_ptr<testsupport::TemporaryFolder> m_temporary;
    std::filesystem::path m_folder;
    std::filesystem::path m_startFolder;
    std::unique_ptr<platform::Application> m_application;
    std::unique_ptr<app::MainWindow> m_mainWindow;
};

// Every picture pixel of `image` equals the screen at `at`, where the image is not see-through.
testing::AssertionResult ShowsPicture(const platform::Bitmap& screen, const platform::Image& image,
                                      platform::Point at, platform::Rect skip = {});
