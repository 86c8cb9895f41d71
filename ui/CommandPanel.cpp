/*
 * Builds one PictureButton for each kCommandButtons row, storing its picture and button at the
 * index of its Command, so button() finds them by command.
 */
#include "ui/CommandPanel.h"

#include "drawing/PictureCatalogue.h"

namespace ui {

CommandPanel::CommandPanel() : Panel(platform::Rgb565(0, 0, 0)) {
    setSize(kCommandPanelSize);
    for (const CommandButtonRow& row : kCommandButtons) {
        const int index = static_cast<int>(row.command);
        // The picture is loaded into the panel's own array, and the button keeps that element's
        // address.
        m_pictures[index] = drawing::LoadBuiltInPicture(row.pictureFile);
        PictureButton& button = addChild<PictureButton>(&m_pictures[index]);
        button.setRestingPosition(row.position);
        m_buttons[index] = &button;
    }
}

} // namespace ui
