#include "app/TForm1.h"

#include "level/LevelFile.h"
#include "platform/ProgramFolder.h"

#include <string>

namespace app {

namespace {

constexpr platform::Size kDesignedClientArea{507, 328};
constexpr platform::Point kDesignedPosition{202, 150};
constexpr int kOffScreenLeft = 10000;
constexpr platform::Pixel kBlack = 0;

} // namespace

TForm1::TForm1(platform::Application& application)
    : m_application(application),
      m_cursorPicture(screen::LoadBuiltInPicture("cursor.bmp", platform::Transparency::ColourKeyed,
                                                 {255, 0, 255})),
      m_iconPicture(screen::LoadBuiltInPicture("icon.bmp")),
      m_programFolder(platform::LevelFolder()) {
    moveOnDesktop(kDesignedPosition);
    setSize(kDesignedClientArea);

    DXDraw = &addChild<screen::DXDraw>(application);
    DXDraw->setSize(kDesignedClientArea);
    DXDraw->onInitialize = [this] { DXDrawInitialize(); };
    DXDraw->onMouseDown = [this](const platform::MouseButtonEvent& event) {
        DXDrawMouseDown(event);
    };

    pnl = &addChild<ui::FilePanel>();
    pnl2 = &addChild<ui::TilePalette>();
    pnl3 = &addChild<ui::CommandPanel>();

    for (level::TileType type = 0; type < level::kTileTypeCount; ++type) {
        ui::PictureButton& button = pnl2->button(type);
        button.onMouseDown = [this, type](const platform::MouseButtonEvent& event) {
            typMouseDown(type, event);
        };
        button.onMouseUp = [this, type](const platform::MouseButtonEvent& event) {
            typMouseUp(type, event);
        };
    }

    const auto pressedLookOnly = [](const platform::MouseButtonEvent&) {};
    const auto wire = [&](ui::PictureButton& button,
                          void (TForm1::*release)(const platform::MouseButtonEvent&)) {
        button.onMouseDown = pressedLookOnly;
        button.onMouseUp = [this, release](const platform::MouseButtonEvent& event) {
            (this->*release)(event);
        };
    };
    wire(pnl3->button(ui::Command::New), &TForm1::nwMouseUp);
    wire(pnl3->button(ui::Command::Load), &TForm1::loaMouseUp);
    wire(pnl3->button(ui::Command::Save), &TForm1::savMouseUp);
    wire(pnl3->button(ui::Command::Exit), &TForm1::extMouseUp);
    wire(pnl->closeButton(), &TForm1::closMouseUp);
    pnl->files().onDoubleClick = [this] { filesDblClick(); };
    pnl->nameField().onKeyDown = [this](const platform::KeyEvent& event) { namefKeyDown(event); };

    DXTimer.onTimer = [this](int lagCount) { DXTimerTimer(lagCount); };
    application.setIdleHandler(&DXTimer);
}

void TForm1::FormActivate() {
    moveOnDesktop({kOffScreenLeft, desktopPosition().y});
    m_application.display().setCursor(m_cursorPicture, {0, 0});
    DXDraw->addOption(screen::DrawOption::FullScreen);
    pnl->hide();
    pnl->setPosition({280, 340});
    pnl2->setPosition({50, 360});
    pnl3->setPosition({520, 355});
    pnl2->button(0).setImage(&DXImageList.find("cur"));
    for (level::TileType type = 1; type < level::kTileTypeCount; ++type)
        pnl2->button(type).setImage(&DXImageList.find("typ" + std::to_string(type)));
    pnl->setFolder(m_programFolder);
}

void TForm1::shownEvent() {
    // The surface initialises once, when the window is first shown.
    DXDraw->initialize();
    if (m_startFile)
        loadLevelNamed(m_startFile->string());
}

void TForm1::DXDrawInitialize() {
    // The window now covers the screen.
    setSize(platform::kPictureSize);
    m_application.display().setIcon(m_iconPicture);
    if (DXDraw->canDraw())
        DXTimer.setState(screen::DXTimer::State::Enabled);
}

void TForm1::DXTimerTimer(int /*lagCount*/) {
    DXDraw->draw(DXImageList.find("cells"), {16, 11});
    DXDraw->draw(DXImageList.find("Author"), {600, 380});
    DXDraw->present();
}

void TForm1::DXDrawMouseDown(const platform::MouseButtonEvent& event) {
    screen::PlaceTile(*DXDraw, m_tilePictures, m_levelGrid, m_selectedType, event.position,
                      m_application.pointerPosition());
}

void TForm1::typMouseDown(level::TileType type, const platform::MouseButtonEvent&) {
    m_selectedType = type;
}

void TForm1::typMouseUp(level::TileType, const platform::MouseButtonEvent&) {}

void TForm1::nwMouseUp(const platform::MouseButtonEvent&) {
    newLevel();
}

void TForm1::loaMouseUp(const platform::MouseButtonEvent&) {
    pnl->open(ui::PanelState::OpenForLoading);
}

void TForm1::savMouseUp(const platform::MouseButtonEvent&) {
    pnl->open(ui::PanelState::OpenForSaving);
}

void TForm1::extMouseUp(const platform::MouseButtonEvent&) {
    Quit();
}

void TForm1::closMouseUp(const platform::MouseButtonEvent&) {
    pnl->hide();
}

void TForm1::filesDblClick() {
    if (pnl->panelMode() == "load")
        loadLevelNamed(pnl->files().selectedText());
    if (pnl->panelMode() == "save")
        saveUnderFieldName();
}

void TForm1::loadLevelNamed(const std::string& name) {
    pnl->nameField().setText(name);
    DXDraw->fill(kBlack);
    level::LoadLevel(pnl->nameField().text(), m_levelGrid);
    screen::RedrawAllCells(*DXDraw, m_tilePictures, m_levelGrid);
    pnl->hide();
}

void TForm1::namefKeyDown(const platform::KeyEvent& event) {
    if (event.key == platform::Key::Enter)
        saveUnderFieldName();
}

void TForm1::saveUnderFieldName() {
    level::SaveLevel(pnl->nameField().text(), m_levelGrid);
    pnl->hide();
}

void TForm1::newLevel() {
    DXDraw->fill(kBlack);
    level::ClearGrid(m_levelGrid);
}

void TForm1::Quit() {
    moveOnDesktop({kOffScreenLeft, desktopPosition().y});
    DXDraw->finalize();
    m_application.quit(platform::ExitStatus::Success);
}

} // namespace app
