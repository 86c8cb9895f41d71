// The one-line edit field: editing around the caret, the clipboard, the history, the pointer,
// and what it paints.
#include "toolkit/LineEdit.h"
#include "ControlTesting.h"
#include "HeapInUse.h"
#include "platform/Clipboard.h"
#include "platform/Font.h"
#include "platform/Utf8.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

using namespace platform;
using namespace control_testing;

namespace {

// ---------------------------------------------------------------------------------------------
// One-line edit field, 150 x 13 as the file panel's name field.

class LineEditTest : public WithSdl {
protected:
    // The field sits at (8, 5) in a 170 x 25 window, so it covers columns 8 to 157 and rows 5 to
    // 17. The corner checks in the painting test use these numbers.
    LineEditTest() {
        window.setSize({170, 25});
        field.setPosition({8, 5});
        field.setSize({150, 13});
    }

    Bitmap paintWindow() const {
        // Magenta marks every pixel nothing painted, so UntouchedOutside can find any painting
        // beyond the field.
        Bitmap bitmap(170, 25, Magenta);
        window.paintTree(bitmap.target(), {0, 0}, bitmap.target().bounds());
        return bitmap;
    }

    // The column where the caret shows: what changes when the caret phase flips.
    std::vector<int> caretColumns() {
        // Painting once with the caret shown and once hidden leaves only the caret's pixels
        // different. The phase is set back to shown so later paints still see the caret.
        field.setCaretPhase(true);
        const Bitmap shown = paintWindow();
        field.setCaretPhase(false);
        const Bitmap hidden = paintWindow();
        field.setCaretPhase(true);
        std::vector<int> columns;
        for (int x = 0; x < shown.width(); ++x)
            for (int y = 0; y < shown.height(); ++y)
                if (shown.pixel(x, y) != hidden.pixel(x, y)) {
                    // Gives one entry per differing column, in field coordinates, since the loop
                    // breaks at the first differing row; an unfocused field gives an empty vector.
                    columns.push_back(x - field.position().x);
                    break;
                }
        return columns;
    }

    void press(int x, Modifiers modifiers = 0, int clicks = 1) {
        // Row 6 lies inside the 13-pixel-high field. `clicks` counts presses for a double-click,
        // while the release always reports one.
        field.dispatchMouseDown(
            {ButtonAction::Press, MouseButton::Left, modifiers, {x, 6}, clicks});
        field.dispatchMouseUp({ButtonAction::Release, MouseButton::Left, modifiers, {x, 6}, 1});
    }

    // Declared before the field: members are initialised in declaration order, and the field
    // reference comes from window.addChild, so the window must exist first.
    Window window;
    LineEdit& field = window.addChild<LineEdit>();
};

using Input = std::variant<KeyEvent, std::string>;

// Builds a key press with no modifiers unless some are given; used to build the inputs for Apply.
KeyEvent Press(Key key, Modifiers modifiers = 0) {
    return {key, modifiers};
}

// Runs inputs in order: a KeyEvent goes to dispatchKeyDown, and a string goes to dispatchTextInput
// as typed text.
void Apply(LineEdit& field, const std::vector<Input>& inputs) {
    for (const Input& input : inputs) {
        if (const auto* key = std::get_if<KeyEvent>(&input))
            field.dispatchKeyDown(*key);
        else
            field.dispatchTextInput({std::get<std::string>(input)});
    }
}

// anchor and caret are byte offsets handed to select before the inputs. The expected pair is
// checked through caretPosition plus selectionStart and selectionEnd, which take the smaller and
// larger of the two whatever the selection's direction.
struct EditCase {
    const char* name;
    std::string text;
    std::size_t anchor;
    std::size_t caret;
    std::vector<Input> inputs;
    std::string expectedText;
    std::size_t expectedCaret;
    std::size_t expectedAnchor;
};

void PrintTo(const EditCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class LineEditKeys : public LineEditTest, public testing::WithParamInterface<EditCase> {};

TEST_P(LineEditKeys, EditTheTextAroundTheCaret) {
    const EditCase& editCase = GetParam();
    field.setText(editCase.text);
    field.select(editCase.anchor, editCase.caret);
    Apply(field, editCase.inputs);
    EXPECT_EQ(field.text(), editCase.expectedText);
    EXPECT_EQ(field.caretPosition(), editCase.expectedCaret);
    EXPECT_EQ(field.selectionStart(), std::min(editCase.expectedAnchor, editCase.expectedCaret));
    EXPECT_EQ(field.selectionEnd(), std::max(editCase.expectedAnchor, editCase.expectedCaret));
}

// "é" is 2 bytes, "€" 3 and "😀" 4: in "aé€😀b" the letters start at 0, 1, 3, 6 and 10.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditKeys,
    testing::Values(
        EditCase{"TypingInsertsAtTheCaret", "abc", 1, 1, {"XY"}, "aXYbc", 3, 3},
        EditCase{"TypingReplacesTheSelection", "abcdef", 4, 1, {"Z"}, "aZef", 2, 2},
        EditCase{"TypedLineBreaksAreDropped", "ab", 2, 2, {"c\r\nd"}, "abcd", 4, 4},
        EditCase{"BackspaceErasesBeforeTheCaret", "abc", 3, 3, {Press(Key::Backspace)}, "ab", 2, 2},
        EditCase{"BackspaceAtTheStart", "abc", 0, 0, {Press(Key::Backspace)}, "abc", 0, 0},
        EditCase{"BackspaceErasesTheSelection", "abcd", 1, 3, {Press(Key::Backspace)}, "ad", 1, 1},
        EditCase{"DeleteErasesAfterTheCaret", "abc", 0, 0, {Press(Key::Delete)}, "bc", 0, 0},
        EditCase{"DeleteAtTheEnd", "abc", 3, 3, {Press(Key::Delete)}, "abc", 3, 3},
        EditCase{"DeleteErasesTheSelection", "abcd", 3, 1, {Press(Key::Delete)}, "ad", 1, 1},
        EditCase{"BackspaceErasesAWholeMultiByteLetter",
                 "aé€😀b",
                 10,
                 10,
                 {Press(Key::Backspace)},
                 "aé€b",
                 6,
                 6},
        EditCase{
            "DeleteErasesAWholeMultiByteLetter", "aé€😀b", 1, 1, {Press(Key::Delete)}, "a€😀b", 1, 1},
        EditCase{
            "RightStepsOverAMultiByteLetter", "aé€😀b", 3, 3, {Press(Key::Right)}, "aé€😀b", 6, 6},
        EditCase{
            "LeftStepsOverAMultiByteLetter", "aé€😀b", 10, 10, {Press(Key::Left)}, "aé€😀b", 6, 6},
        EditCase{"RightAtTheEnd", "abc", 3, 3, {Press(Key::Right)}, "abc", 3, 3},
        EditCase{"LeftAtTheStart", "abc", 0, 0, {Press(Key::Left)}, "abc", 0, 0},
        EditCase{"ShiftLeftExtendsTheSelection",
                 "abc",
                 3,
                 3,
                 {Press(Key::Left, ShiftKey), Press(Key::Left, ShiftKey)},
                 "abc",
                 1,
                 3},
        EditCase{"ShiftRightThenTypeReplaces",
                 "abc",
                 0,
                 0,
                 {Press(Key::Right, ShiftKey), Press(Key::Right, ShiftKey), "Q"},
                 "Qc",
                 1,
                 1},
        EditCase{
            "LeftCollapsesTheSelectionToItsStart", "abcd", 1, 3, {Press(Key::Left)}, "abcd", 1, 1},
        EditCase{
            "RightCollapsesTheSelectionToItsEnd", "abcd", 3, 1, {Press(Key::Right)}, "abcd", 3, 3},
        EditCase{"HomeGoesToTheStart", "abc", 2, 2, {Press(Key::Home)}, "abc", 0, 0},
        EditCase{"EndGoesToTheEnd", "abc", 1, 1, {Press(Key::End)}, "abc", 3, 3},
        EditCase{
            "ShiftHomeSelectsToTheStart", "abc", 2, 2, {Press(Key::Home, ShiftKey)}, "abc", 0, 2},
        EditCase{"ShiftEndSelectsToTheEnd", "abc", 1, 1, {Press(Key::End, ShiftKey)}, "abc", 3, 1},
        EditCase{"ControlLeftGoesToTheWordStart",
                 "one two  three",
                 14,
                 14,
                 {Press(Key::Left, ControlKey)},
                 "one two  three",
                 9,
                 9},
        EditCase{"ControlRightGoesToTheNextWord",
                 "one two",
                 0,
                 0,
                 {Press(Key::Right, ControlKey)},
                 "one two",
                 4,
                 4},
        EditCase{"ControlASelectsAllAndTypingReplacesIt",
                 "MyLev.pkr",
                 3,
                 3,
                 {Press(Key::A, ControlKey), "x.pkr"},
                 "x.pkr",
                 5,
                 5},
        EditCase{"LetterKeysWithoutControlDoNothingThemselves",
                 "abc",
                 1,
                 1,
                 {Press(Key::A), Press(Key::V), Press(Key::X), Press(Key::Z), Press(Key::Y)},
                 "abc",
                 1,
                 1},
        EditCase{"EnterLeavesTheTextAlone", "abc", 1, 1, {Press(Key::Enter)}, "abc", 1, 1},
        // Undo and redo of the field's own editing.
        EditCase{"UndoTakesBackARunOfTyping",
                 "ab",
                 2,
                 2,
                 {"c", "d", "e", Press(Key::Z, ControlKey)},
                 "ab",
                 2,
                 2},
        EditCase{"UndoBringsBackTheSelectionTypedOver",
                 "abcdef",
                 1,
                 4,
                 {"Z", "Q", Press(Key::Z, ControlKey)},
                 "abcdef",
                 4,
                 1},
        EditCase{"ControlYRedoes",
                 "ab",
                 2,
                 2,
                 {"cd", Press(Key::Z, ControlKey), Press(Key::Y, ControlKey)},
                 "abcd",
                 4,
                 4},
        EditCase{"ControlShiftZRedoes",
                 "ab",
                 0,
                 2,
                 {"x", Press(Key::Z, ControlKey), Press(Key::Z, ControlKey | ShiftKey)},
                 "x",
                 1,
                 1},
        EditCase{"MovingTheCaretEndsTheRun",
                 "ab",
                 2,
                 2,
                 {"c", Press(Key::Left), Press(Key::Right), "d", Press(Key::Z, ControlKey)},
                 "abc",
                 3,
                 3},
        EditCase{
            "StepsAreTakenBackOneByOne",
            "",
            0,
            0,
            {"ab", Press(Key::Home), "x", Press(Key::Z, ControlKey), Press(Key::Z, ControlKey)},
            "",
            0,
            0},
        EditCase{"ARunOfBackspacesIsOneStep",
                 "aé€😀b",
                 10,
                 10,
                 {Press(Key::Backspace), Press(Key::Backspace), Press(Key::Backspace),
                  Press(Key::Z, ControlKey)},
                 "aé€😀b",
                 10,
                 10},
        EditCase{"ARunOfDeletesIsOneStep",
                 "abcd",
                 1,
                 1,
                 {Press(Key::Delete), Press(Key::Delete), Press(Key::Z, ControlKey)},
                 "abcd",
                 1,
                 1},
        EditCase{"BackspaceThenTypingAreTwoSteps",
                 "abc",
                 3,
                 3,
                 {Press(Key::Backspace), "X", Press(Key::Z, ControlKey)},
                 "ab",
                 2,
                 2},
        EditCase{"CutIsUndone",
                 "abc",
                 0,
                 3,
                 {Press(Key::X, ControlKey), Press(Key::Z, ControlKey)},
                 "abc",
                 3,
                 0},
        EditCase{"AChangeAfterUndoDropsTheRedo",
                 "a",
                 1,
                 1,
                 {"b", Press(Key::Z, ControlKey), "c", Press(Key::Y, ControlKey)},
                 "ac",
                 2,
                 2},
        EditCase{"NothingToUndoOrRedo",
                 "ab",
                 1,
                 1,
                 {Press(Key::Z, ControlKey), Press(Key::Y, ControlKey)},
                 "ab",
                 1,
                 1},
        // The field holds at most 4,096 bytes: "€" is 3 bytes, so 1,365 of them take 4,095.
        EditCase{"TypingIntoAFullFieldDoesNothing",
                 std::string(4096, 'a'),
                 5,
                 5,
                 {"x"},
                 std::string(4096, 'a'),
                 5,
                 5},
        EditCase{"TypingOverTheSelectionOfAFullFieldFitsWhatFreesUp",
                 std::string(4096, 'a'),
                 0,
                 2,
                 {"xyz"},
                 "xy" + std::string(4094, 'a'),
                 2,
                 2},
        EditCase{"ALetterThatDoesNotFitWholeIsLeftOut",
                 std::string(4094, 'a'),
                 4094,
                 4094,
                 {"b€"},
                 std::string(4094, 'a') + "b",
                 4095,
                 4095},
        EditCase{"LineBreaksAreDroppedBeforeTheCut",
                 std::string(4093, 'a'),
                 4093,
                 4093,
                 {"\n\n\nbcde"},
                 std::string(4093, 'a') + "bcd",
                 4096,
                 4096}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineEditTest, AMegabytePasteIsCutTo4096BytesAtALetterBoundary) {
    // After "a", 4,096 bytes of "é" would end inside a letter: 4,095 bytes are kept.
    std::string twoByte = "a";
    // Grows "a" by 2-byte letters until it reaches at least 1 MB, so every "é" starts at an odd
    // offset.
    while (twoByte.size() < (1 << 20))
        twoByte += "é";
    // Three pastes. Plain letters are cut at exactly 4,096 bytes. In the "a"-led text, byte 4,096
    // would split the "é" starting at 4,095, so 4,095 bytes are kept. The same text without "a"
    // fits 2,048 whole letters into 4,096 bytes.
    for (const auto& [clipboard, expected] : std::vector<std::pair<std::string, std::string>>{
             {std::string(1 << 20, 'w'), std::string(4096, 'w')},
             {twoByte, twoByte.substr(0, 4095)},
             {twoByte.substr(1), twoByte.substr(1, 4096)}}) {
        SetClipboardText(clipboard);
        field.setText("");
        field.dispatchKeyDown(Press(Key::V, ControlKey));
        EXPECT_EQ(field.text(), expected);
        EXPECT_EQ(field.caretPosition(), expected.size());
        // One undo must empty the field, so the whole clamped paste is recorded as a single step.
        field.dispatchKeyDown(Press(Key::Z, ControlKey));
        EXPECT_EQ(field.text(), "") << "the paste is one step";
    }
    // setText clamps too: 5,000 one-byte letters come back as MaximumLength bytes.
    field.setText(std::string(5000, 'n'));
    EXPECT_EQ(field.text().size(), LineEdit::MaximumLength);
}

TEST_F(LineEditTest, HistoryStaysWithinItsBoundAndKeepsTheNewestSteps) {
    // What the field really holds is measured on the heap beside it: its history, its text and
    // a little room for the history's queue. Each step replaces the whole 4,096 bytes, so it
    // holds 8 KB of text: 7 such steps fill the 64 KB bound.
    field.setText("start");
    const std::size_t bookkeeping = 4 * 1024;
    const std::size_t before = heap_use::BytesInUse();
    std::size_t mostHeld = 0;
    const auto letterOf = [](int step) { return static_cast<char>('a' + step % 26); };
    for (int step = 0; step < 100; ++step) {
        // Selecting all first makes each input replace the whole text. Typing over a selection
        // starts a new step, so each of the 100 inputs is a step of its own.
        field.selectAll();
        field.dispatchTextInput({std::string(4096, letterOf(step))});
        mostHeld = std::max(mostHeld, heap_use::BytesInUse() - before);
    }
    // Besides the history's capacity, the field's own text of up to MaximumLength bytes is
    // counted.
    EXPECT_LE(mostHeld, LineEdit::HistoryCapacity + LineEdit::MaximumLength + bookkeeping);
    int undone = 0;
    while (field.canUndo()) {
        field.undo();
        ++undone;
        // Undo number k gives back step 99 - k's letter. Reaching "start" would mean all 100 steps
        // survived, which the check below rules out.
        const std::string expected =
            undone < 100 ? std::string(4096, letterOf(99 - undone)) : std::string("start");
        ASSERT_EQ(field.text(), expected) << undone;
    }
    EXPECT_GT(undone, 5);
    EXPECT_LT(undone, 100) << "the oldest steps are dropped";
    // Redoing every undone step must end at the newest step's text.
    while (field.canRedo())
        field.redo();
    EXPECT_EQ(field.text(), std::string(4096, letterOf(99)));
}

TEST_F(LineEditTest, CaretStepsOverWholeCodePoints) {
    field.setText("aé€😀b");
    std::vector<std::size_t> rightwards{field.caretPosition()};
    for (int step = 0; step < 6; ++step) {
        field.dispatchKeyDown(Press(Key::Right));
        rightwards.push_back(field.caretPosition());
    }
    // Each Right moves past one whole letter, 0, 1, 3, 6, 10, 11, and then stays at the end, 11.
    EXPECT_EQ(rightwards, (std::vector<std::size_t>{0, 1, 3, 6, 10, 11, 11}));
    std::vector<std::size_t> leftwards;
    for (int step = 0; step < 6; ++step) {
        field.dispatchKeyDown(Press(Key::Left));
        leftwards.push_back(field.caretPosition());
    }
    EXPECT_EQ(leftwards, (std::vector<std::size_t>{10, 6, 3, 1, 0, 0}));
    // Byte 8 lies inside "😀", which spans bytes 6 to 9.
    field.setCaretPosition(8);
    EXPECT_EQ(field.caretPosition(), 6u) << "a position inside a letter goes to its start";
}

TEST_F(LineEditTest, OwnerSeesEveryKeyBeforeTheFieldActsOnIt) {
    field.setText("abc");
    field.setCaretPosition(3);
    std::vector<std::pair<Key, std::string>> seen;
    // The handler records the field's text at the moment it runs.
    field.onKeyDown = [&](const KeyEvent& event) { seen.emplace_back(event.key, field.text()); };
    // Backspace is seen while the text is still "abc", and Shift+Enter sees "ab" once the
    // Backspace has acted. So the handler runs before the field's own action on each key, and
    // modifiers do not keep a key from it.
    Apply(field, {Press(Key::Backspace), Press(Key::Enter, ShiftKey)});
    EXPECT_EQ(seen, (std::vector<std::pair<Key, std::string>>{{Key::Backspace, "abc"},
                                                              {Key::Enter, "ab"}}));
}

// The three key chords of one clipboard binding, each sent through dispatchKeyDown.
struct ClipboardKeys {
    const char* name;
    KeyEvent copy;
    KeyEvent cut;
    KeyEvent paste;
};

void PrintTo(const ClipboardKeys& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class LineEditClipboard : public LineEditTest, public testing::WithParamInterface<ClipboardKeys> {};

TEST_P(LineEditClipboard, CopyCutAndPasteGoThroughTheDesktopClipboard) {
    // A second field in the same window, so the paste must read what the first field copied
    // through the desktop clipboard.
    LineEdit& other = window.addChild<LineEdit>();
    field.setText("hello world");
    field.select(6, 11);
    field.dispatchKeyDown(GetParam().copy);
    EXPECT_EQ(GetClipboardText(), "world");
    EXPECT_EQ(field.text(), "hello world");

    other.setText("say ");
    other.setCaretPosition(4);
    other.dispatchKeyDown(GetParam().paste);
    EXPECT_EQ(other.text(), "say world");
    // 4 + 5: the caret ends after the pasted "world".
    EXPECT_EQ(other.caretPosition(), 9u);

    field.select(0, 5);
    field.dispatchKeyDown(GetParam().cut);
    EXPECT_EQ(field.text(), " world");
    EXPECT_EQ(GetClipboardText(), "hello");

    // Copy and cut with nothing selected leave the clipboard as it was.
    field.setCaretPosition(2);
    // A caret with no selection leaves copy and cut nothing to act on.
    field.dispatchKeyDown(GetParam().copy);
    field.dispatchKeyDown(GetParam().cut);
    EXPECT_EQ(GetClipboardText(), "hello");
    EXPECT_EQ(field.text(), " world");
}

// The Control-letter chords and the Control+Insert, Shift+Delete, Shift+Insert chords must behave
// alike.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditClipboard,
    testing::Values(ClipboardKeys{"ControlLetters", Press(Key::C, ControlKey),
                                  Press(Key::X, ControlKey), Press(Key::V, ControlKey)},
                    ClipboardKeys{"InsertAndDelete", Press(Key::Insert, ControlKey),
                                  Press(Key::Delete, ShiftKey), Press(Key::Insert, ShiftKey)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineEditTest, PastedLineBreaksAreDropped) {
    // CR LF and LF both vanish: "onetwothree" is 11 bytes inserted at 1, so the caret ends at 12.
    SetClipboardText("one\r\ntwo\nthree");
    field.setText("[]");
    field.setCaretPosition(1);
    field.dispatchKeyDown(Press(Key::V, ControlKey));
    EXPECT_EQ(field.text(), "[onetwothree]");
    EXPECT_EQ(field.caretPosition(), 12u);
}

TEST_F(LineEditTest, ClickPlacesTheCaretAtTheNearestLetterBoundary) {
    const Font& font = Font::Default();
    field.setText("abcd");
    // Boundaries in field coordinates: the left margin plus the width of the letters before them.
    const int afterB = LineEdit::LeftMargin + font.textWidth("ab");
    const int afterC = LineEdit::LeftMargin + font.textWidth("abc");
    // Clicks one pixel either side of c's middle must go to the boundaries before and after "c", 2
    // and 3.
    const int middleOfC = (afterB + afterC) / 2;
    const std::vector<std::pair<int, std::size_t>> cases{
        {0, 0}, {afterB, 2}, {middleOfC - 1, 2}, {middleOfC + 1, 3}, {afterC, 3}, {149, 4}};
    for (const auto& [x, expected] : cases) {
        press(x);
        EXPECT_EQ(field.caretPosition(), expected) << x;
        EXPECT_FALSE(field.hasSelection());
    }
    // Clicking also gives the field the focus.
    EXPECT_EQ(window.focusedControl(), &field);

    press(afterB);
    // The plain click left the caret at 2. A shift-click after "d" moves the caret to 4 and keeps
    // the anchor, selecting "cd".
    press(LineEdit::LeftMargin + font.textWidth("abcd"), ShiftKey);
    EXPECT_EQ(field.selectedText(), "cd") << "shift-click extends the selection";
}

TEST_F(LineEditTest, ClickInALongTextFindsTheNearestBoundaryOfTheVisibleLetters) {
    // The caret lands where the middles of the letters on either side enclose the click.
    const Font& font = Font::Default();
    std::string longName;
    // Built past MaximumLength, so setText cuts it and the text is longer than the field shows.
    while (longName.size() < LineEdit::MaximumLength)
        longName += "Wide_ilé€-";
    // Stray continuation bytes make the font count letters otherwise than the field.
    const std::string strayBytes =
        std::string("x") + std::string(300, '\x80') + "yz" + std::string(40, 'w');
    for (const std::string& text : {longName, strayBytes}) {
        field.setText(text);
        // With the caret at the end, the text's start is scrolled out on the left; scrollOffset
        // then turns click columns into text columns.
        field.setCaretPosition(text.size());
        const std::string_view shown(field.text());
        // The rounded-up middle of the letter starting at `position`: the mean of the widths up to
        // its start and up to its end. Widths 10 and 15 give (10 + 15 + 1) / 2 = 13.
        const auto middleAfter = [&](std::size_t position) {
            return (font.textWidth(shown.substr(0, position)) +
                    font.textWidth(shown.substr(0, NextCodePoint(shown, position))) + 1) /
                   2;
        };
        for (int x = 0; x < 150; x += 7) {
            press(x);
            const std::size_t caret = field.caretPosition();
            // Converts the click column into a text column: minus the left margin, plus what has
            // scrolled out on the left.
            const int offset = x - LineEdit::LeftMargin + field.scrollOffset();
            // The caret is right only if the click lies at or past the middle of the letter before
            // it and before the middle of the letter after it. A caret at either end of the text
            // has only one side to check.
            if (caret > 0) {
                EXPECT_GE(offset, middleAfter(PreviousCodePoint(shown, caret))) << x;
            }
            if (caret < shown.size()) {
                EXPECT_LT(offset, middleAfter(caret)) << x;
            }
        }
    }
}

TEST_F(LineEditTest, DoubleClickSelectsTheWord) {
    field.setText("save my level");
    const int insideMy = LineEdit::LeftMargin + Font::Default().textWidth("save m");
    // A plain click first puts the caret between "m" and "y"; the second press, with two clicks,
    // selects the word around it.
    press(insideMy);
    press(insideMy, 0, 2);
    EXPECT_EQ(field.selectedText(), "my");
}

TEST_F(LineEditTest, PaintsTheFieldTheCaretAndTheSelectionOnlyInsideItself) {
    // The field's rectangle in window coordinates; nothing outside it may be painted, even when a
    // long text is scrolled.
    const Rect inWindow = field.bounds();
    field.setText("MyLev.pkr");
    Bitmap bitmap = paintWindow();
    EXPECT_TRUE(UntouchedOutside(bitmap, inWindow, Magenta));
    // The field's four corner pixels, from (8, 5) to (157, 17), must be grey.
    for (const Point corner : {Point{8, 5}, Point{157, 5}, Point{8, 17}, Point{157, 17}})
        EXPECT_EQ(bitmap.pixel(corner.x, corner.y), Grey) << corner.x << ", " << corner.y;
    EXPECT_FALSE(PixelsOf(bitmap, Silver).empty());
    // Without the focus, flipping the caret phase changes nothing in the picture.
    EXPECT_TRUE(caretColumns().empty()) << "no caret without the focus";

    SetFocus(field);
    // Everything is selected and the caret is at the text's end, so Navy and White appear. The
    // caret's single column is the margin plus the text's width.
    field.selectAll();
    bitmap = paintWindow();
    EXPECT_TRUE(UntouchedOutside(bitmap, inWindow, Magenta));
    EXPECT_FALSE(PixelsOf(bitmap, Navy).empty());
    EXPECT_FALSE(PixelsOf(bitmap, White).empty());
    EXPECT_EQ(caretColumns(),
              std::vector<int>{LineEdit::LeftMargin + Font::Default().textWidth("MyLev.pkr")});

    // 80 W's are wider than the field; with the caret at the end, painting must still stay inside
    // it.
    field.setText(std::string(80, 'W'));
    field.setCaretPosition(80);
    EXPECT_TRUE(UntouchedOutside(paintWindow(), inWindow, Magenta));
}

TEST_F(LineEditTest, TextScrollsToKeepTheCaretInsideTheField) {
    SetFocus(field);
    // Alternating "a" and "w" for 40 letters makes the text wider than the 150-pixel field, as the
    // assert checks.
    for (int letter = 0; letter < 40; ++letter)
        field.dispatchTextInput({letter % 2 ? "w" : "a"});
    ASSERT_GT(Font::Default().textWidth(field.text()), 150);
    // The rightmost field column the caret may take, keeping RightMargin columns free on the
    // right.
    const int lastColumn = 150 - 1 - LineEdit::RightMargin;

    // Fails unless the caret is exactly one column between the margins. Returns that column, or -1
    // after a failure.
    const auto expectCaretInside = [&](const char* when) {
        const std::vector<int> columns = caretColumns();
        if (columns.size() != 1) {
            ADD_FAILURE() << "the caret is not one column " << when;
            return -1;
        }
        EXPECT_GE(columns[0], LineEdit::LeftMargin) << when;
        EXPECT_LE(columns[0], lastColumn) << when;
        return columns[0];
    };
    // Typing keeps the caret on the last allowed column, so some text has scrolled out on the
    // left.
    EXPECT_EQ(expectCaretInside("after typing"), lastColumn) << "the text ends at the caret";
    EXPECT_GT(field.scrollOffset(), 0);

    field.dispatchKeyDown(Press(Key::Home));
    // Home scrolls all the way back, putting the caret on the left margin.
    EXPECT_EQ(expectCaretInside("at the start"), LineEdit::LeftMargin);
    EXPECT_EQ(field.scrollOffset(), 0);

    for (int step = 0; step < 30; ++step) {
        field.dispatchKeyDown(Press(Key::Right));
        expectCaretInside("moving right");
    }
    field.dispatchKeyDown(Press(Key::End));
    EXPECT_EQ(expectCaretInside("at the end"), lastColumn);
    for (int step = 0; step < 30; ++step) {
        // Erasing 30 of the 40 letters leaves 10, short enough that scrollOffset must return to 0.
        field.dispatchKeyDown(Press(Key::Backspace));
        expectCaretInside("erasing");
    }
    EXPECT_EQ(field.scrollOffset(), 0) << "short text again, nothing scrolled out";
}

} // namespace
