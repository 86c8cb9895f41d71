#include "ui/FilePanel.h"

#include "drawing/PictureCatalogue.h"
#include "level/LevelFolder.h"

#include <system_error>

namespace ui {

namespace {

constexpr platform::Pixel kBlack = platform::Rgb565(0, 0, 0);
constexpr platform::Pixel kSilver = platform::Rgb565(192, 192, 192);

} // namespace

FilePanel::FilePanel()
    : Panel(platform::PixelFromColourValue(kFilePanelColour)),
      m_backPicture(drawing::LoadBuiltInPicture("back.bmp")),
      m_closePicture(drawing::LoadBuiltInPicture("clos.bmp")) {
    setSize(kFilePanelSize);
    addChild<platform::Picture>(&m_backPicture);

    m_closeButton = &addChild<PictureButton>(&m_closePicture);
    m_closeButton->setRestingPosition({164, 170});

    auto& frame = addChild<platform::Panel>(kBlack);
    frame.setPosition({14, 4});
    frame.setSize({177, 161});
    // The list sits 2 pixels up and left in its frame and is 4 pixels larger, hiding its border.
    m_files = &frame.addChild<platform::ListBox>();
    m_files->setPosition({-2, -2});
    m_files->setSize({181, 165});
    m_files->setFillColour(platform::PixelFromColourValue(kFileControlColour));
    m_files->setTextColour(kSilver);
    m_files->setItemHeight(13);

    m_nameField = &addChild<platform::LineEdit>();
    m_nameField->setPosition({8, 175});
    m_nameField->setSize({150, 13});
    m_nameField->setFillColour(platform::PixelFromColourValue(kFileControlColour));
    m_nameField->setTextColour(kSilver);
    m_nameField->setText(kInitialFileName);

    std::error_code error;
    m_folder = std::filesystem::current_path(error);
}

PanelState FilePanel::state() const {
    if (!isVisible())
        return PanelState::Hidden;
    return m_nameField->isVisible() ? PanelState::OpenForSaving : PanelState::OpenForLoading;
}

void FilePanel::open(PanelState state) {
    for (const PanelStateRow& row : kOpenPanelStates) {
        if (row.state != state)
            continue;
        // The one step that can fail comes last: the panel is in the mode it was opened in
        // even when its folder cannot be read, so that a double-click does what was asked.
        m_panelMode = row.state;
        setVisibility(row.panel);
        m_nameField->setVisibility(row.nameField);
        platform::SetFocus(*m_files);
        rereadList();
    }
}

void FilePanel::setFolder(const std::filesystem::path& folder) {
    const auto withoutTrailingSeparator = [](const std::filesystem::path& path) {
        std::filesystem::path normal = path.lexically_normal();
        return normal.has_filename() ? normal : normal.parent_path();
    };
    if (withoutTrailingSeparator(folder) == withoutTrailingSeparator(m_folder))
        return;
    m_folder = folder;
    // The list itself is read when the panel opens, which it does on every open.
    level::EnterFolder(m_folder);
}

void FilePanel::rereadList() {
    level::EnterFolder(m_folder);
    level::PackedNames names = level::ListLevelFilesPacked(m_folder);
    m_files->setItems(std::move(names.text), std::move(names.ends));
}

} // namespace ui
