// The file panel: the list of level files in the program's folder and the name field, over the
// panel's back picture, with a close button. It is hidden, open for loading (list only) or open
// for saving (list and name field); PanelMode remembers which command opened it last.
#pragma once

#include "pixels/Image.h"
#include "toolkit/Control.h"
#include "toolkit/LineEdit.h"
#include "toolkit/ListBox.h"
#include "toolkit/Picture.h"
#include "toolkit/Window.h"
#include "ui/PictureButton.h"

#include <array>
#include <filesystem>
#include <string>

namespace ui {

enum class PanelState { Hidden, OpenForLoading, OpenForSaving };

struct PanelStateRow {
    PanelState state;
    platform::Visibility panel;
    platform::Visibility nameField;
};

// The states the Load and Save commands open the panel in.
inline constexpr std::array<PanelStateRow, 2> kOpenPanelStates{{
    {PanelState::OpenForLoading, platform::Visibility::Visible, platform::Visibility::Hidden},
    {PanelState::OpenForSaving, platform::Visibility::Visible, platform::Visibility::Visible},
}};

inline constexpr std::uint32_t kFilePanelColour = 10649899;  // RGB 43, 129, 162
inline constexpr std::uint32_t kFileControlColour = 7895160; // RGB 120, 120, 120
inline constexpr platform::Size kFilePanelSize{197, 198};
inline constexpr char kInitialFileName[] = "MyLev.pkr";

class FilePanel : public platform::Panel {
public:
    FilePanel();

    PanelState state() const;
    // The state the panel was last opened in, Hidden before the first open: what a double-click
    // in the list does.
    PanelState panelMode() const { return m_panelMode; }

    // Sets PanelMode, shows the panel, shows or hides the name field, gives the list the focus
    // and re-reads the list (which makes its folder the current folder again). A failure to
    // re-read throws with the panel open in its new mode and the list as it was.
    void open(PanelState state);

    // Points the list at a folder: when it is not the folder shown, that folder becomes the
    // current folder; its levels are listed when the panel next opens.
    void setFolder(const std::filesystem::path& folder);
    const std::filesystem::path& folder() const { return m_folder; }
    void rereadList();

    platform::ListBox& files() { return *m_files; }
    platform::LineEdit& nameField() { return *m_nameField; }
    PictureButton& closeButton() { return *m_closeButton; }

private:
    platform::Image m_backPicture;
    platform::Image m_closePicture;
    platform::ListBox* m_files = nullptr;
    platform::LineEdit* m_nameField = nullptr;
    PictureButton* m_closeButton = nullptr;
    std::filesystem::path m_folder;
    PanelState m_panelMode = PanelState::Hidden;
};

} // namespace ui
