// The caret's blinking in the control that shows it.
#include "toolkit/Control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace platform;

namespace {

// The caret blinks in the control that shows it: shown for half a second, hidden for half a
// second, shown anew on focus, a key or text; a control without a caret never asks to wake.
TEST(CaretBlink, FlipsEveryHalfSecondAndShowsAnewOnFocusKeysAndText) {
    using namespace std::chrono_literals;
    class Field : public Control {
    public:
        std::vector<bool> phases;
        bool wantsCaret() const override { return true; }
        void setCaretPhase(bool shown) override { phases.push_back(shown); }
    };
    EXPECT_EQ(Control().nextCaretChange(), std::nullopt);
    Field field;
    const auto before = std::chrono::steady_clock::now();
    field.dispatchFocusChange(true);
    ASSERT_TRUE(field.nextCaretChange());
    const auto next = *field.nextCaretChange();
    EXPECT_GE(next - before, 500ms);
    EXPECT_LE(next - std::chrono::steady_clock::now(), 500ms);
    field.advanceCaret(next - 1ms);
    EXPECT_EQ(field.phases, (std::vector<bool>{true})) << "not yet";
    field.advanceCaret(next);
    field.advanceCaret(next + 500ms);
    EXPECT_EQ(field.phases, (std::vector<bool>{true, false, true}));
    field.advanceCaret(next + 1000ms);
    const auto beforeKey = std::chrono::steady_clock::now();
    field.dispatchKeyDown(KeyEvent{Key::Left, 0});
    const auto afterKey = *field.nextCaretChange();
    EXPECT_GE(afterKey - beforeKey, 500ms) << "the blink starts again from the key";
    field.advanceCaret(afterKey - 1ms);
    field.dispatchTextInput(TextInputEvent{"a"});
    EXPECT_EQ(field.phases, (std::vector<bool>{true, false, true, false, true, true}));
}

} // namespace
