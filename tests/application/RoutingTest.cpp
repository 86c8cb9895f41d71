// The application object's routing of events to a window of plain controls and to the message
// box, the presentation switch keys, and the frames it presents.
#include "BmpBytes.h"
#include "application/Application.h"
#include "pixels/Image.h"
#include "pixels/Pixels.h"
#include "platform/Display.h"
#include "platform/DisplayCalls.h"
#include "platform/FailureReport.h"
#include "platform/testing/DisplayProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Routing through the application object, with a window of plain controls.
class Recorder : public Control {
public:
    // Each event is appended as text in the order it arrives, so the tests compare whole
    // sequences, including the order of press, double click and release.
    std::vector<std::string> log;

protected:
    // The position is already in this control's own coordinates, so a press at (110, 105) on the
    // control placed at (100, 100) logs "down 10,5". The press is logged before the throw, so a
    // throwing press still shows in the log.
    void mouseDownEvent(const MouseButtonEvent& event) override {
        log.push_back("down " + std::to_string(event.position.x) + "," +
                      std::to_string(event.position.y));
        if (throwOnPress)
            throw std::runtime_error("File not found");
    }
    void mouseUpEvent(const MouseButtonEvent& event) override {
        log.push_back("up " + std::to_string(event.position.x) + "," +
                      std::to_string(event.position.y));
    }
    void doubleClickEvent() override { log.push_back("double"); }
    // The paint is only counted, which is why the count is mutable: paint is const, but a test can
    // still read whether a frame painted this control.
    void paint(const PixelTarget&, Point, Rect) const override { ++paints; }

public:
    // When set, every press throws after it is logged, so the application's handling of an
    // exception from a handler can be tested.
    bool throwOnPress = false;
    mutable int paints = 0;
};

// The window is 800 by 600. The bottom recorder covers all of it, and the top recorder covers only
// (100, 100) to (150, 140). The top one is added second and lies over the bottom one, so a press
// inside it tells which of the two overlapping controls is chosen.
class Routing : public testing::Test {
protected:
    Application application{"Pelkar_Editor"};
    DisplayProbe probe{application.display()};
    TopLevelWindow window;
    Recorder* bottom = nullptr;
    Recorder* top = nullptr;

    // start is called last, after the window has its size and both children and after the display
    // is open, so the first routed event already finds the finished layout.
    void SetUp() override {
        window.setSize({800, 600});
        bottom = &window.addChild<Recorder>();
        bottom->setSize({800, 600});
        top = &window.addChild<Recorder>();
        top->setPosition({100, 100});
        top->setSize({50, 40});
        application.display().open("Pelkar_Editor"); // the box is drawn on the program's screen
        application.start(window);
    }
    // Modifiers are always 0. A clicks count of 2 marks the second press of a double click.
    void press(Point at, MouseButton button = MouseButton::Left, int clicks = 1) {
        application.deliver(MouseButtonEvent{ButtonAction::Press, button, 0, at, clicks});
    }
    // A release always carries a clicks count of 1, whatever press it ends.
    void release(Point at, MouseButton button = MouseButton::Left) {
        application.deliver(MouseButtonEvent{ButtonAction::Release, button, 0, at, 1});
    }
};

// (110, 105) falls inside the top control, so the top control gets it at (10, 5) and the bottom
// control, also under that point, gets nothing.
TEST_F(Routing, TopmostControlGetsThePressInItsOwnCoordinates) {
    press({110, 105});
    release({110, 105});
    EXPECT_EQ(top->log, (std::vector<std::string>{"down 10,5", "up 10,5"}));
    EXPECT_TRUE(bottom->log.empty());
}

// The release at (400, 300) lies outside the top control, yet the top control still gets it, at
// (300, 200) in its own coordinates. This holds for each of the three buttons, and the bottom
// control is never told.
TEST_F(Routing, ReleaseOfAnyButtonGoesToTheControlThatGotThePress) {
    for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        top->log.clear();
        press({110, 105}, button);
        release({400, 300}, button);
        EXPECT_EQ(top->log, (std::vector<std::string>{"down 10,5", "up 300,200"}));
    }
    EXPECT_TRUE(bottom->log.empty());
}

// A press with clicks 2 reaches the control first as a plain press and then as a double click, and
// its release follows as usual.
TEST_F(Routing, SecondPressOfADoubleClickIsAPressAndThenADoubleClick) {
    press({110, 105});
    release({110, 105});
    press({110, 105}, MouseButton::Left, 2);
    release({110, 105});
    EXPECT_EQ(top->log,
              (std::vector<std::string>{"down 10,5", "up 10,5", "down 10,5", "double", "up 10,5"}));
}

// The exception's text "File not found" is shown with a full stop added, and the box's caption is
// the name the application was made with.
TEST_F(Routing, AnExceptionInAHandlerIsShownInTheBoxAndTheLoopGoesOn) {
    top->throwOnPress = true;
    press({110, 105});
    ASSERT_NE(application.messageBox(), nullptr);
    EXPECT_EQ(application.messageBox()->caption(), "Pelkar_Editor");
    EXPECT_EQ(application.messageBox()->text(), "File not found.");
    release({110, 105}); // the press's own release still reaches its control
    EXPECT_EQ(top->log.back(), "up 10,5");
    // While the box is open, it takes the input; Enter closes it.
    press({10, 10});
    // The press at (10, 10) lies over the bottom control, but it is swallowed because the box is
    // open.
    EXPECT_TRUE(bottom->log.empty());
    application.deliver(KeyEvent{Key::Enter, 0});
    EXPECT_EQ(application.messageBox(), nullptr);
    press({10, 10});
    EXPECT_EQ(bottom->log, (std::vector<std::string>{"down 10,10"}));
}

// For Escape and for Space, the box is shown again, an A key is sent and leaves it open, and then
// the key itself must close it.
TEST_F(Routing, MessageBoxClosesByOkButtonEscapeAndSpaceButNotOtherKeys) {
    for (Key key : {Key::Escape, Key::Space}) {
        application.showMessage("Disk full");
        application.deliver(KeyEvent{Key::A, 0});
        ASSERT_NE(application.messageBox(), nullptr);
        application.deliver(KeyEvent{key, 0});
        EXPECT_EQ(application.messageBox(), nullptr);
    }
    application.showMessage("Disk full");
    const Rect ok = application.messageBox()->okButtonBounds();
    // A press and release both inside the OK button close the box. A release 5 pixels left of the
    // button does not, even after a press in its middle.
    const Point middle{ok.x + ok.width / 2, ok.y + ok.height / 2};
    press(middle);
    release({ok.x - 5, ok.y}); // released off the button: still open
    ASSERT_NE(application.messageBox(), nullptr);
    press(middle);
    release(middle);
    EXPECT_EQ(application.messageBox(), nullptr);
}

// A control that takes the focus and records the keys and text it gets; with a caret, as a text
// field has, or without, as a list has.
class KeyRecorder : public Control {
public:
    // The control takes the focus by policy, so setFocusedControl can give it the keys.
    explicit KeyRecorder(bool caret) : m_caret(caret) { setFocusPolicy(FocusPolicy::TakesFocus); }
    std::vector<std::string> log;
    // This returns whatever was passed to the constructor: true for the field, false for the list.
    bool wantsCaret() const override { return m_caret; }

protected:
    // The key is logged as its enum's number, so the expected "key N" strings are built the same
    // way.
    void keyDownEvent(const KeyEvent& event) override {
        log.push_back("key " + std::to_string(static_cast<int>(event.key)));
    }
    void textInputEvent(const TextInputEvent& event) override {
        log.push_back("text " + event.text);
    }

private:
    bool m_caret;
};

// F11 and Alt+Enter switch between full screen and the window before any control sees them,
// whatever has the focus, and the text they may type goes nowhere; other keys go on as before.
// While the box is shown, every key is the box's.
TEST_F(Routing, PresentationSwitchKeysInEveryFocusState) {
    // The field at (300, 500) and the list at (300, 340) overlap neither the top control nor each
    // other.
    auto& field = window.addChild<KeyRecorder>(true);
    field.setPosition({300, 500});
    field.setSize({150, 20});
    auto& list = window.addChild<KeyRecorder>(false);
    list.setPosition({300, 340});
    list.setSize({150, 150});
    // The order of the enumerators matches focusNames below, which is indexed by the enum's number
    // in the trace message.
    enum class Focus { Nothing, Field, List, MessageBox };
    // The modifiers form a bitmask, so alt | shift below is both keys held at once.
    constexpr Modifiers alt = static_cast<unsigned>(Modifier::Alt);
    constexpr Modifiers shift = static_cast<unsigned>(Modifier::Shift);
    constexpr Modifiers control = static_cast<unsigned>(Modifier::Control);
    struct Row {
        Focus focus;
        KeyEvent key;
        bool switches;
    };
    std::vector<Row> rows;
    // Each of the four focus states gets the same seven rows, 28 in all. F11 switches with or
    // without Shift, and Enter switches with Alt, also with Alt and Shift. Plain Enter,
    // Control+Enter and Alt+A never switch, and while the box is shown no key switches.
    for (Focus focus : {Focus::Nothing, Focus::Field, Focus::List, Focus::MessageBox}) {
        const bool box = focus == Focus::MessageBox;
        rows.push_back({focus, {Key::F11, 0}, !box});
        rows.push_back({focus, {Key::F11, shift}, !box});
        rows.push_back({focus, {Key::Enter, alt}, !box});
        rows.push_back({focus, {Key::Enter, alt | shift}, !box});
        rows.push_back({focus, {Key::Enter, 0}, false});
        rows.push_back({focus, {Key::Enter, control}, false});
        rows.push_back({focus, {Key::A, alt}, false});
    }
    const char* focusNames[] = {"nothing", "field", "list", "message box"};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "focus on " << focusNames[static_cast<int>(row.focus)] << ", key "
                     << static_cast<int>(row.key.key) << " with modifiers " << row.key.modifiers);
        // Each row starts in full screen, so a switch shows as the window presentation and no
        // switch leaves it unchanged.
        application.display().setPresentation(Presentation::FullScreen);
        field.log.clear();
        list.log.clear();
        bottom->log.clear();
        // Both the nothing state and the box state leave the window with no focused control.
        window.setFocusedControl(row.focus == Focus::Field  ? static_cast<Control*>(&field)
                                 : row.focus == Focus::List ? &list
                                                            : nullptr);
        if (row.focus == Focus::MessageBox)
            application.showMessage("Disk full");
        application.deliver(row.key);
        // The text "x" follows every key, because a switch key may also produce text, and the row
        // checks whether that text is dropped too.
        application.deliver(TextInputEvent{"x"});
        EXPECT_EQ(application.display().presentation(),
                  row.switches ? Presentation::Window : Presentation::FullScreen);
        // A key and its text reach the focused control only when the key did not switch and no box
        // is shown. In that case the control logs both, in order.
        const bool reachesControls = !row.switches && row.focus != Focus::MessageBox;
        const std::vector<std::string> typed{"key " + std::to_string(static_cast<int>(row.key.key)),
                                             "text x"};
        EXPECT_EQ(field.log, reachesControls && row.focus == Focus::Field
                                 ? typed
                                 : std::vector<std::string>{});
        EXPECT_EQ(list.log,
                  reachesControls && row.focus == Focus::List ? typed : std::vector<std::string>{});
        EXPECT_TRUE(bottom->log.empty());
        if (row.focus == Focus::MessageBox) {
            // With the box shown, Enter closes it even with Alt held, which is why Alt+Enter does
            // not switch in that state.
            EXPECT_EQ(application.messageBox() == nullptr, row.key.key == Key::Enter)
                << "keys are the box's: Enter closes it, with any modifiers";
        }
        // Escape closes any box still open, so the next row starts without one.
        while (application.messageBox())
            application.deliver(KeyEvent{Key::Escape, 0});
    }
    // A second switch goes back.
    application.display().setPresentation(Presentation::FullScreen);
    // Two F11 presses in a row leave the presentation as it was.
    application.deliver(KeyEvent{Key::F11, 0});
    application.deliver(KeyEvent{Key::F11, 0});
    EXPECT_EQ(application.display().presentation(), Presentation::FullScreen);
}

// Switch keys in a row are counted before anything is switched: an even number is no switch, a
// held key's repeats are none; input between presses sees the switch made first, in order.
TEST_F(Routing, SwitchKeysInARowCountAndRepeatsSwitchNothing) {
    const KeyEvent f11{Key::F11, 0};
    // The third field marks this event as a repeat from a held key.
    const KeyEvent repeat{Key::F11, 0, true};
    const KeyEvent altEnter{Key::Enter, static_cast<unsigned>(Modifier::Alt)};
    struct Row {
        const char* name;
        std::vector<KeyEvent> keys;
        Presentation expected;
    };
    // Only presses are counted, and an odd count switches. Three presses mixing F11 and Alt+Enter
    // count as 3 and end in the window. Two hundred presses count as even and end in full screen.
    // Repeats add nothing.
    const Row rows[] = {
        {"one press", {f11}, Presentation::Window},
        {"two presses", {f11, f11}, Presentation::FullScreen},
        {"three presses", {f11, altEnter, f11}, Presentation::Window},
        {"two hundred presses", std::vector<KeyEvent>(200, f11), Presentation::FullScreen},
        {"held: one press and its repeats", {f11, repeat, repeat, repeat}, Presentation::Window},
        {"repeats alone", {repeat, repeat}, Presentation::FullScreen},
    };
    for (const Row& row : rows) {
        application.display().setPresentation(Presentation::FullScreen);
        for (const KeyEvent& key : row.keys)
            application.deliver(key);
        // present ends the run of events, so the counted switches are applied before the check.
        application.present(); // the end of the events at hand
        EXPECT_EQ(application.display().presentation(), row.expected) << row.name;
    }

    application.display().setPresentation(Presentation::FullScreen);
    // The single F11 is still pending when the press arrives, and the press is delivered only
    // after the switch is made. That is why the presentation is already the window without calling
    // present.
    application.deliver(f11);
    press({110, 105});
    EXPECT_EQ(application.display().presentation(), Presentation::Window)
        << "the press comes after the switch";
    release({110, 105});
    // One more F11 followed by present switches back. The top control's log shows the press and
    // release went through unchanged.
    application.deliver(KeyEvent{Key::F11, 0});
    application.present();
    EXPECT_EQ(application.display().presentation(), Presentation::FullScreen);
    EXPECT_EQ(top->log, (std::vector<std::string>{"down 10,5", "up 10,5"}));
}

// After quit, a press inside the top control never reaches it.
TEST_F(Routing, QuitStopsEveryFurtherEvent) {
    application.quit();
    press({110, 105});
    EXPECT_TRUE(top->log.empty());
}

// Lock and Update are each made to fail in turn.
TEST_F(Routing, AFrameTheFramebufferRefusedIsPresentedAgainNextTime) {
    for (const DisplayCall failing : {DisplayCall::Lock, DisplayCall::Update}) {
        // The first frames settle the framebuffer (the full-screen switch makes a new one).
        application.present();
        // Two presents are needed before the screen counts as unchanged.
        application.present();
        ASSERT_FALSE(application.screenChanged());
        application.invalidate({10, 20, 30, 40});
        application.invalidate({400, 300, 5, 5});
        bool failed = false;
        // The check refuses only the failing call, and it records that the call was asked for,
        // which proves the failure path was taken.
        probe.setCallCheck([&](DisplayCall call) {
            failed = failed || call == failing;
            return call != failing;
        });
        application.present();
        EXPECT_TRUE(failed);
        // After the refused frame, both invalidated rectangles are still kept, in the order given,
        // to be presented next time.
        const std::vector<Rect> kept(application.changedRectangles().begin(),
                                     application.changedRectangles().end());
        EXPECT_EQ(kept, (std::vector<Rect>{{10, 20, 30, 40}, {400, 300, 5, 5}}))
            << static_cast<int>(failing);
        // An empty check lets every call through again. The next present then succeeds and clears
        // the change.
        probe.setCallCheck({});
        application.present();
        EXPECT_FALSE(application.screenChanged()) << static_cast<int>(failing);
    }
}

// The framebuffer keeps what it showed: showing the screen again presents all of it but
// composes only what changed, while a framebuffer made anew is composed whole.
TEST_F(Routing, ShowingTheScreenAgainComposesOnlyWhatChanged) {
    struct Row {
        const char* name;
        std::function<void()> happen;
        // This true-or-false flag tells whether Lock was called and the top control painted during
        // the present.
        bool composed; // the framebuffer is written (locked) and the controls painted
    };
    // Uncovering the window or activating it again only shows the kept framebuffer. An
    // invalidation before uncovering, or a framebuffer made anew, also makes the frame be
    // composed.
    const std::vector<Row> rows{
        {"window uncovered", [&] { application.deliver(ExposeEvent{ExposeKind::Repaint}); }, false},
        {"active again", [&] { application.deliver(ActivationEvent{Activation::Activated}); },
         false},
        {"uncovered after a change",
         [&] {
             application.invalidate({100, 100, 10, 10});
             application.deliver(ExposeEvent{ExposeKind::Repaint});
         },
         true},
        {"framebuffer made anew",
         [&] { application.deliver(ExposeEvent{ExposeKind::SurfaceRecreated}); }, true},
    };
    // Two presents settle the screen so that each row starts unchanged.
    application.present();
    application.present();
    for (const Row& row : rows) {
        ASSERT_FALSE(application.screenChanged()) << row.name;
        row.happen();
        EXPECT_TRUE(application.screenChanged()) << row.name;
        // Every display call made during the one present is recorded and allowed.
        std::vector<DisplayCall> calls;
        probe.setCallCheck([&](DisplayCall call) {
            calls.push_back(call);
            return true;
        });
        // Resetting the count lets top->paints > 0 tell whether this present painted the controls.
        top->paints = 0;
        application.present();
        probe.setCallCheck({});
        const bool locked = std::find(calls.begin(), calls.end(), DisplayCall::Lock) != calls.end();
        EXPECT_EQ(locked, row.composed) << row.name;
        EXPECT_EQ(top->paints > 0, row.composed) << row.name;
        // In every row Update is called, so the screen is shown even when nothing is composed.
        EXPECT_NE(std::find(calls.begin(), calls.end(), DisplayCall::Update), calls.end())
            << row.name << ": the screen is shown";
        EXPECT_FALSE(application.screenChanged()) << row.name;
    }

    // A show that fails is tried again with the next frame.
    application.deliver(ExposeEvent{ExposeKind::Repaint});
    // Refusing only Update leaves the screen marked as changed, and the next present with all
    // calls allowed clears it.
    probe.setCallCheck([](DisplayCall call) { return call != DisplayCall::Update; });
    application.present();
    EXPECT_TRUE(application.screenChanged());
    probe.setCallCheck({});
    application.present();
    EXPECT_FALSE(application.screenChanged());
}

// A cursor SDL cannot make is told as the other platform failures are, once.
TEST_F(Routing, ACursorThatCannotBeMadeIsReported) {
    // An 8 by 8 black picture is used as the cursor's shape.
    const Image shape = Image::FromBmp(BlackBmp(8, 8));
    bool asked = false;
    // Only CreateCursor is refused, and asked records that it was attempted.
    probe.setCallCheck([&](DisplayCall call) {
        asked = asked || call == DisplayCall::CreateCursor;
        return call != DisplayCall::CreateCursor;
    });
    // The title set here is the prefix of the reported line.
    SetFailureReportTitle("Pelkar_Editor");
    testing::internal::CaptureStderr();
    // setCursor is called twice, yet the captured stderr holds one line, so the same failure is
    // reported once.
    application.display().setCursor(shape, {0, 0});
    application.display().setCursor(shape, {0, 0});
    EXPECT_TRUE(asked);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Pelkar_Editor: The cursor cannot be set: Out of memory\n");
}

} // namespace
