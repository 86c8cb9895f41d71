// The command panel: a black panel with the New, Load, Save and Exit buttons. Positions are in
// the panel's coordinates.
#pragma once

#include "pixels/Image.h"
#include "toolkit/Control.h"
#include "ui/PictureButton.h"

#include <array>

namespace ui {

enum class Command { New, Load, Save, Exit };

struct CommandButtonRow {
    Command command;
    const char* pictureFile;
    platform::Point position;
};

inline constexpr platform::Size kCommandPanelSize{57, 169};
inline constexpr std::array<CommandButtonRow, 4> kCommandButtons{{
    {Command::New, "nw.bmp", {8, 8}},
    {Command::Load, "loa.bmp", {8, 48}},
    {Command::Save, "sav.bmp", {8, 88}},
    {Command::Exit, "ext.bmp", {8, 128}},
}};

class CommandPanel : public platform::Panel {
public:
    CommandPanel();

    PictureButton& button(Command command) { return *m_buttons[static_cast<int>(command)]; }

private:
    std::array<platform::Image, 4> m_pictures;
    std::array<PictureButton*, 4> m_buttons{};
};

} // namespace ui
