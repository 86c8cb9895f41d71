// The name field's undo history on its own: which changes join one step, what undo and redo do
// to the text and the selection, and what the history really holds against its bound.
#include "toolkit/EditHistory.h"
#include "HeapInUse.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

using namespace platform;

namespace {

// `length` bytes at `start` replaced by `inserted`, with the caret after the replaced bytes and
// the selection from `start`.
struct Change {
    // Byte offset where the change begins. Make reads the removed bytes from here, so start +
    // length must lie within the text when Make runs.
    std::size_t start;
    std::size_t length;
    std::string inserted;
    // Together with the previous change, this decides whether the history joins the two into one
    // step. The cases below show Typing, ErasingBackward and ErasingForward runs joining, and
    // Other changes never joining.
    EditKind kind;
};
// Step markers: EndRun calls endRun, while Undo and Redo call undo or redo on the text the test
// keeps.
struct EndRun {};
struct Undo {};
struct Redo {};
using Step = std::variant<Change, EndRun, Undo, Redo>;

// One case: the starting text, the steps applied in order, and what the text, the last returned
// selection, canUndo and canRedo must be afterwards.
struct HistoryCase {
    const char* name;
    std::string text;
    std::vector<Step> steps;
    std::string expectedText;
    // The selection the last undo or redo gave; std::nullopt when it had nothing to do.
    std::optional<EditSelection> lastSelection;
    bool canUndo;
    bool canRedo;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const HistoryCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

// Makes the change in `text` and records it.
void Make(EditHistory& history, std::string& text, const Change& change) {
    // The removed bytes are copied from the text before it changes, so this must come before the
    // replace below. start + length and start give the selection to restore; Change{3, 1, ...}
    // gives 4 and 3.
    TextEdit edit{change.start,    text.substr(change.start, change.length),
                  change.inserted, change.start + change.length,
                  change.start,    change.kind};
    text.replace(change.start, change.length, change.inserted);
    // The history only stores the edit: the test changes the text itself, and undo or redo later
    // change the string passed to them.
    history.record(std::move(edit));
}

class EditHistoryCases : public testing::TestWithParam<HistoryCase> {};

TEST_P(EditHistoryCases, UndoAndRedoGiveBackTheTextAndTheSelection) {
    const HistoryCase& historyCase = GetParam();
    // A 64 KB bound is far above anything these short cases record, so no step is dropped here.
    EditHistory history(64 * 1024);
    std::string text = historyCase.text;
    // Stays std::nullopt when a case never undoes or redoes; otherwise it holds the result of the
    // last undo or redo, even an empty one.
    std::optional<EditSelection> lastSelection;
    for (const Step& step : historyCase.steps) {
        if (const auto* change = std::get_if<Change>(&step))
            Make(history, text, *change);
        else if (std::holds_alternative<EndRun>(step))
            history.endRun();
        else if (std::holds_alternative<Undo>(step))
            lastSelection = history.undo(text);
        else
            lastSelection = history.redo(text);
    }
    EXPECT_EQ(text, historyCase.expectedText);
    EXPECT_EQ(lastSelection, historyCase.lastSelection);
    EXPECT_EQ(history.canUndo(), historyCase.canUndo);
    EXPECT_EQ(history.canRedo(), historyCase.canRedo);
}

using K = EditKind;

// In TypingRunIsOneStep, "c" at 2 and "d" at 3 continue one run, so one undo takes "abcd" back to
// "ab" with the first change's selection {2, 2}. In BackspaceRunIsOneStep the erases at 3 and then
// 2 join, and undo gives {4, 3}: the first erase's start + length and start.
INSTANTIATE_TEST_SUITE_P(
    Steps, EditHistoryCases,
    testing::Values(
        HistoryCase{"NothingToUndo", "ab", {Undo{}}, "ab", std::nullopt, false, false},
        HistoryCase{"NothingToRedo", "ab", {Redo{}}, "ab", std::nullopt, false, false},
        HistoryCase{"TypingRunIsOneStep",
                    "ab",
                    {Change{2, 0, "c", K::Typing}, Change{3, 0, "d", K::Typing}, Undo{}},
                    "ab",
                    EditSelection{2, 2},
                    false,
                    true},
        HistoryCase{"TypingElsewhereIsAStepOfItsOwn",
                    "ab",
                    {Change{2, 0, "c", K::Typing}, Change{0, 0, "d", K::Typing}, Undo{}},
                    "abc",
                    EditSelection{0, 0},
                    true,
                    true},
        HistoryCase{"TypingOverASelectionStartsAStep",
                    "abcd",
                    {Change{4, 0, "x", K::Typing}, Change{0, 2, "y", K::Typing}, Undo{}},
                    "abcdx",
                    EditSelection{2, 0},
                    true,
                    true},
        HistoryCase{"EndedRunStartsAStep",
                    "ab",
                    {Change{2, 0, "c", K::Typing}, EndRun{}, Change{3, 0, "d", K::Typing}, Undo{}},
                    "abc",
                    EditSelection{3, 3},
                    true,
                    true},
        HistoryCase{
            "BackspaceRunIsOneStep",
            "abcd",
            {Change{3, 1, "", K::ErasingBackward}, Change{2, 1, "", K::ErasingBackward}, Undo{}},
            "abcd",
            EditSelection{4, 3},
            false,
            true},
        HistoryCase{
            "DeleteRunIsOneStep",
            "abcd",
            {Change{1, 1, "", K::ErasingForward}, Change{1, 1, "", K::ErasingForward}, Undo{}},
            "abcd",
            EditSelection{2, 1},
            false,
            true},
        HistoryCase{
            "BackspaceThenDeleteAreTwoSteps",
            "abcd",
            {Change{3, 1, "", K::ErasingBackward}, Change{2, 1, "", K::ErasingForward}, Undo{}},
            "abc",
            EditSelection{3, 2},
            true,
            true},
        HistoryCase{"OtherChangesNeverJoin",
                    "",
                    {Change{0, 0, "a", K::Other}, Change{1, 0, "b", K::Other}, Undo{}},
                    "a",
                    EditSelection{1, 1},
                    true,
                    true},
        HistoryCase{"RedoPutsTheCaretAfterTheInsertion",
                    "abcd",
                    {Change{1, 2, "xyz", K::Other}, Undo{}, Redo{}},
                    "axyzd",
                    EditSelection{4, 4},
                    true,
                    false},
        HistoryCase{"AChangeAfterUndoDropsTheRedo",
                    "a",
                    {Change{1, 0, "b", K::Typing}, Undo{}, Change{1, 0, "c", K::Typing}, Redo{}},
                    "ac",
                    std::nullopt,
                    true,
                    false},
        HistoryCase{"UndoEndsTheRun",
                    "",
                    {Change{0, 0, "a", K::Typing}, Change{1, 0, "b", K::Typing}, Undo{}, Redo{},
                     Change{2, 0, "c", K::Typing}, Undo{}},
                    "ab",
                    EditSelection{2, 2},
                    true,
                    true},
        HistoryCase{"StepsGoBackOneByOne",
                    "",
                    {Change{0, 0, "ab", K::Other}, Change{0, 0, "x", K::Typing}, Undo{}, Undo{}},
                    "",
                    EditSelection{0, 0},
                    false,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// The undo and the change after it leave an undo step in place; clear must leave neither an undo
// nor a redo.
TEST(EditHistory, ClearForgetsEveryStep) {
    EditHistory history(1024);
    std::string text = "ab";
    Make(history, text, {2, 0, "c", K::Typing});
    history.undo(text);
    Make(history, text, {0, 0, "d", K::Typing});
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

TEST(EditHistory, HoldsNoMoreThanItsBoundAndKeepsTheNewestSteps) {
    // What the history really holds is measured on the heap beside it: each step replaces a
    // whole 4,096-byte text, so it holds 8 KB of text; a little room is left for the queue's
    // blocks.
    constexpr std::size_t capacity = 64 * 1024;
    // Slack for the history's own allocations beside the text it stores.
    const std::size_t bookkeeping = 4 * 1024;
    std::string text(4096, '@');
    // Taken after the 4 KB text exists, so the difference counts only what the loop and the
    // history add.
    const std::size_t before = heap_use::BytesInUse();
    std::size_t mostHeld = 0;
    {
        EditHistory history(capacity);
        for (int step = 0; step < 100; ++step) {
            // Each step replaces all 4,096 bytes with another letter, so a step stores 4,096
            // removed and 4,096 inserted bytes. Step n leaves the letter 'a' + n % 26.
            Make(history, text, {0, text.size(), std::string(4096, 'a' + step % 26), K::Other});
            mostHeld = std::max(mostHeld, heap_use::BytesInUse() - before);
        }
        EXPECT_LE(mostHeld, capacity + bookkeeping);
        int undone = 0;
        while (history.canUndo()) {
            history.undo(text);
            ++undone;
            // After step 99 and `undone` undos, the text must be step 99 - undone's letter, so
            // undo walks back through the newest steps in order. One undo gives step 98's letter,
            // 'a' + 98 % 26 = 'u'.
            ASSERT_EQ(text, std::string(4096, 'a' + (99 - undone) % 26)) << undone;
        }
        // At least six steps survive the bound, but fewer than all 100.
        EXPECT_GT(undone, 5);
        EXPECT_LT(undone, 100) << "the oldest steps are dropped";
    }
    // A single step larger than the bound is kept, alone.
    EditHistory history(capacity);
    // 100 KB on its own already exceeds the 64 KB bound.
    std::string large(100 * 1024, 'l');
    Make(history, large, {0, 0, "x", K::Other});
    // Removes the whole 100 KB + 1 text, so this step alone is over the bound. The earlier "x"
    // step goes and this one is kept.
    Make(history, large, {0, large.size(), "y", K::Other});
    EXPECT_TRUE(history.undo(large));
    EXPECT_EQ(large.size(), 100 * 1024 + 1);
    // Only the large step was left, so the "x" insertion can no longer be undone.
    EXPECT_FALSE(history.canUndo());
}

} // namespace
